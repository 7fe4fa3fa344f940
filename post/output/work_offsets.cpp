/*
 * Hands out numbered work offsets for a posting run and turns them into NC code texts and axis
 * shifts. BuildWFOs fills one static set of tables, work pieces first and operations second,
 * reading the part and the machine through replaceable sources. The lookups, code texts and shifts
 * read those tables afterwards, so a build has to come before them. When the ranges offer too few
 * numbers, the build falls back to fewer offsets instead of raising. The CS offset functions at
 * the end measure frames directly and do not use the tables.
 */
#include "post/output/work_offsets.h"

#include <cmath>
#include <utility>

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/cs_find.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/wp_table.h"
#include "post/definition/post_lookups.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/op_frames.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "services/log.h"

using namespace Korvanex::PostEngine;
using MachTree::NodePtr;

namespace {

// Differences up to and including the tolerance count as equal: linear offsets of 10.00000 and
// 10.00003 match, 10.00000 and 10.00010 do not.
constexpr double kOffsetTolerance = 0.00005;
constexpr double kAngleTolerance = 0.00000026;

// Sorts by operation, then by instance. Walking byOp therefore follows the ids and not the posting
// order, which decides which of several matching WFOs is found first.
struct OpInstLess {
  bool operator()(const OpInstID& a, const OpInstID& b) const {
    return a.op != b.op ? a.op < b.op : a.inst < b.inst;
  }
};

// One WFO can be held by the list, by a work piece and by several operations at once. A change
// made through one pointer shows in all of them.
struct WFOTables {
  std::vector<WFOPtr> list;
  std::map<int32_t, WFOPtr> byWorkPiece;
  std::map<OpInstID, WFOPtr, OpInstLess> byOp;
  // -1 means not counted yet; 0 is a real result, for a post that offers no offsets.
  int32_t availableCount = -1;
  bool workPiecesFit = true;
  bool roomForOps = true;
  bool badRangeLogged = false;
  NodePtr tree;  // the build's private copy of the iterator's machine tree
};
WFOTables& Tables() {
  static WFOTables t;
  return t;
}

const WFOData* Settings() {
  const auto& def = PostFormPtr();
  return def ? &def->formInfo.wfos : nullptr;
}
int32_t WfoUse() {
  const WFOData* s = Settings();
  return s ? s->wfoUse : 0;
}
bool Combine() {
  const WFOData* s = Settings();
  return s && s->combineIdenticalWfos;
}

WFOBuildSources& Sources() {
  static WFOBuildSources s = DefaultWFOBuildSources();
  return s;
}

// The tree the build poses: its own deep copy, released when the build leaves, also through a
// post error.
struct BuildTree {
  BuildTree() {
    // Without a main iterator or a tree root the copy stays null, and DefaultBuildOpWFO then
    // returns a WFO that has only its coordinate system.
    if (PostProgItr* main = PostMainItr()) {
      const NodePtr& root = main->Itr().GetTree();
      if (root) Tables().tree = MachTree::CopyTree(root);
    }
  }
  ~BuildTree() { Tables().tree.reset(); }
  BuildTree(const BuildTree&) = delete;
  BuildTree& operator=(const BuildTree&) = delete;
};

// The translation of the CS origin of op in frame R: R's frame taken with every rotary axis at
// zero, the part node at the posed values, then the operation's CS.
TPt3d OriginIn(const NodePtr& root, const NodePtr& ref, const NodePtr& part, const OpInstID& op, int32_t wp) {
  trMatrix toRef;
  {
    // The inner block limits the zeroing to the reference frame. If it lasted longer, the part
    // transform below would lose the rotary position the operation starts at.
    MachTree::TempZeroer zero(root, MachTree::Down, MachTree::RotAxes{});
    MachTree::GetNodeTransform(*root, *ref, toRef);
  }
  trMatrix partToRoot;
  MachTree::GetNodeTransform(*part, *root, partToRoot);
  AxisStateContext c;
  c.op = op;
  c.workPiece = wp;
  trMatrix cs;
  PostOpCSMatrix(cs, c);
  trMatrix m = toRef;
  ConcatMatrices(m, partToRoot);
  ConcatMatrices(m, cs);
  // The CS origin is the zero point of its own frame, so after the three transforms its position
  // is simply the translation column.
  return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]};
}

// Poses the private tree at the operation's start values, measures the CS origin there and files
// each component under the name of a linear axis. If the start state cannot be had, offsets and
// angles stay empty. If only the part or station node is missing, the axes are still listed, with
// zeros. The index stays -1 until BuildTables accepts the candidate.
WFOPtr DefaultBuildOpWFO(const OpInstID& op, bool withAngles) {
  auto w = std::make_shared<WFO>();
  w->cs = GetOpCS(op.op);
  const WFOData* s = Settings();
  const NodePtr& root = Tables().tree;
  PostOpStartState start;
  InterpSet set;
  bool haveSet = false;
  if (root && GetOpStartState(op, start)) {
    const NodePtr part = MachTree::FindNodeByName("MARSK PART " + std::to_string(start.workpiece), root);
    const CWPDef* def = GetWPDef(start.workpiece);
    const NodePtr station = def ? MachTree::FindNodeByName(def->name().str(), root) : nullptr;
    TPt3d set1{0, 0, 0}, set2{0, 0, 0};
    if (part && station) {
      // The pose has to be set before either origin is measured, since OriginIn reads the part's
      // position from the tree as it stands.
      MachTree::SetNamedAxisVals(root, MachTree::Down, MachTree::AllAxes{}, start.axisValues);
      set2 = OriginIn(root, part, part, op, start.workpiece);
      set1 = s && s->wfoOffsetsFromPartStation ? OriginIn(root, station, part, op, start.workpiece) : set2;
    }
    ResolveInterpSetIDs(start.interp, root, set);
    haveSet = true;
    const double c1[3] = {set1.x, set1.y, set1.z}, c2[3] = {set2.x, set2.y, set2.z};
    // The set lists its linear axes in the order it found them (Z second on an X-Z slide), so
    // each axis takes the origin's component along its own axis, as the output writes it.
    for (int i = 0; i < 3; ++i) {
      if (!set.linear[i].node) continue;
      const int32_t own = set.linear[i].node->axis_index();
      // Example: on an X-Z slide the second slot holds Z, whose own axis index is 2, so it takes
      // c1[2] and not c1[1]. An index outside 0 to 2 falls back to the slot number.
      const int32_t k = own >= 0 && own < 3 ? own : i;
      const std::string& name = set.linear[i].node->name();
      w->stationOffsets[name] = c1[k];
      w->offsets[name] = c2[k];
    }
  }
  if (withAngles && haveSet && (set.rotary[0].node || set.rotary[1].node)) {
    MachRot rot;
    GetOpMachRot(op, rot);
    if (PostProgItr* main = PostMainItr()) {
      const int32_t flow = GetOpFlow(op.op);
      const InterpAngleMap* memory = main->Itr().GetFlowAngleMemory(flow);
      // When the flow has no angle memory, an empty map replaces whatever GetOpMachRot put there,
      // so the solution starts without remembered angles.
      rot.interp_angles = memory ? *memory : InterpAngleMap{};
    }
    rot.SetFromCS(int16_t(w->cs), trRotHint{}, false);
    const TPt3d a = rot.GetAngles();
    const double triple[3] = {a.x, a.y, a.z};
    for (const InterpSetAxis& r : set.rotary) {
      if (!r.node) continue;
      const int32_t k = r.node->axis_index();
      // Unlike the linear axes there is no fallback to the slot: a rotary axis with an index
      // outside 0 to 2 gets no angle entry.
      if (k >= 0 && k < 3) w->angles[r.node->name()] = triple[k];
    }
  }
  return w;
}

// The order of the tests decides which setting counts. A milling path with IJK follows the N-axis
// setting even if it also uses polar or cylindrical interpolation, and those two count only when
// the post definition supports them; otherwise the 3-axis setting applies. Without a post
// definition no operation gets its own WFO.
bool DefaultNeedsOwnWFO(const OpInstID& op) {
  const WFOData* s = Settings();
  const auto& def = PostFormPtr();
  if (!s || !def) return false;
  if (op.op >= 1 && GetOpMachineType(op.op) == 0) {
    if (OpPathHasIJK(op.op)) return s->useWfoForNAxisMilling;
    if ((def->formInfo.supportPolarMilling && OpUsesPolarInterp(op.op)) ||
        (def->formInfo.supportCylindricalUnwrap && OpUsesCylInterp(op.op)))
      return s->useWfoForRotaryInterp;
    return s->useWfoFor3AMilling;
  }
  const bool postableLathe = op.op >= 1 && GetOpMachineType(op.op) == 1 && GetOpTool(op.op) > 0 && OpHasToolpath(op.op);
  if (!postableLathe || IsLUtilityOp(op.op)) return false;
  if (OpPathHasIJK(op.op)) return s->useWfoFor3AxisTurning;
  return s->useWfoFor2ATurning;
}

int32_t DefaultOpWorkPiece(const OpInstID& op) {
  // An instance without a post record is also counted to work piece 1.
  const trPostOperation* rec = FindPostOpRecord(op);
  return rec && rec->workpiece > 0 ? rec->workpiece : 1;
}

std::vector<OpInstID> DefaultFlowInstances(int32_t flow) {
  std::vector<OpInstID> out;
  PostOpItr it(flow);
  for (it.init(flow, nullptr); !it.done(); ++it) {
    OpInst cur;
    it.get_op(cur);
    out.push_back(cur.id);
  }
  return out;
}

bool RotationsAreZero(const WFO& w) {
  // Angles are part of an offset only with wfoUse 2; otherwise they cannot stand in the way of
  // sharing one.
  if (WfoUse() != 2) return true;
  for (const auto& [name, a] : w.angles)
    if (std::fabs(a) > kAngleTolerance) return false;
  return true;
}

// On a match cand is redirected to the WFO already in the table, so both operations share one
// number. Without a match cand is left as it was, and the caller relies on that.
bool FindMatchingOpWFO(WFOPtr& cand, int32_t cs) {
  for (const auto& [id, w] : Tables().byOp)
    if (w && WFOMatches(*w, *cand, cs)) {
      cand = w;
      return true;
    }
  return false;
}

bool FindMatchingWPWFO(WFOPtr& cand, int32_t cs) {
  for (const auto& [wp, w] : Tables().byWorkPiece) {
    // Null entries can exist because WorkPieceEntry creates one for a work piece number it does
    // not know.
    if (!w) continue;
    if (WFOMatches(*w, *cand, cs)) {
      cand = w;
      return true;
    }
    // A work-piece WFO starts without offsets, so the first candidate without rotation that
    // reaches it fills it in and uses its number. Only the offsets are copied, which is why a
    // candidate with angles is refused. Entries are tried in ascending work piece order, and an
    // empty one is taken before later ones are compared.
    if (w->offsets.empty() && RotationsAreZero(*cand)) {
      w->offsets = cand->offsets;
      w->stationOffsets = cand->stationOffsets;
      cand = w;
      return true;
    }
  }
  return false;
}

WFOPtr& WorkPieceEntry(int32_t wp) { return Tables().byWorkPiece[wp]; }

// Fallback for more work pieces than offsets: a single WFO with index 0 replaces all entries, and
// each operation instance of each flow points to it. The own-offset settings are not consulted.
void BuildSingleWFO() {
  WFOTables& t = Tables();
  auto w = std::make_shared<WFO>();
  w->cs = Sources().workPieceCS(1);
  w->index = 0;
  t.list = {w};
  t.byWorkPiece.clear();
  t.byWorkPiece[1] = w;
  t.byOp.clear();
  const int32_t flows = Sources().flowCount();
  for (int32_t f = 1; f <= flows; ++f)
    for (const OpInstID& id : Sources().flowInstances(f)) t.byOp[id] = w;
  // A post without ranges does not use offsets: nothing to tell.
  const WFOData* s = Settings();
  if (s && !s->wfoRanges.empty())
    KvLogInfo("work offsets: %d work pieces but %d offsets available; every operation uses one offset",
              Sources().workPieceCount(), t.availableCount);
}

// Numbers the work pieces from 0 and continues with the operations' own WFOs. With 5 offsets and 2
// work pieces, the pieces take 0 and 1 and the operations 2, 3 and 4; a fourth distinct operation
// WFO finds no room and triggers the second fallback.
void BuildTables() {
  WFOTables& t = Tables();
  // The cached count has to be dropped before GetAvailableWFOCount is called, or the ranges of the
  // previous run would still decide how many offsets fit.
  t.availableCount = -1;
  t.byOp.clear();
  t.byWorkPiece.clear();
  t.list.clear();
  t.badRangeLogged = false;
  const int32_t count = GetAvailableWFOCount();
  t.workPiecesFit = true;
  t.roomForOps = true;
  WFOBuildSources& src = Sources();

  for (int32_t i = 1; i <= src.workPieceCount(); ++i) {
    if (!t.workPiecesFit) break;
    if (count < i) {
      t.workPiecesFit = false;
      continue;
    }
    auto w = std::make_shared<WFO>();
    w->cs = src.workPieceCS(i);
    w->index = i - 1;
    w->isWorkpieceWFO = true;
    t.byWorkPiece[i] = w;
    t.list.push_back(w);
  }
  if (!t.workPiecesFit) {
    BuildSingleWFO();
    return;
  }
  // The next free index. It equals the list's size throughout the operation pass, which keeps the
  // list in index order.
  int32_t j = int32_t(t.list.size());

  const int32_t use = WfoUse();
  const int32_t flows = src.flowCount();
  for (int32_t k = 1; k <= flows && t.roomForOps; ++k) {
    for (const OpInstID& id : src.flowInstances(k)) {
      if (!t.roomForOps) break;
      WFOPtr cur = WorkPieceEntry(src.opWorkPiece(id));
      if (use != 0 && src.opNeedsOwnWFO(id)) {
        WFOPtr cand = src.buildOpWFO(id, use == 2);  // angles only where they are part of an offset
        // cur and cand start as the same WFO. A match redirects only cur, so the freshly built
        // candidate is dropped; without a match cur still is the candidate that gets numbered and
        // stored.
        cur = cand;
        const int32_t cs = src.opCS(id);
        if (!FindMatchingOpWFO(cur, cs) && !FindMatchingWPWFO(cur, cs)) {
          if (count < j + 1) {
            t.roomForOps = false;
          } else {
            cand->index = j++;
            t.list.push_back(cand);
          }
        }
      }
      t.byOp[id] = cur;
    }
  }
  if (!t.roomForOps) {
    // Drops the operation WFOs accepted so far, so that no operation keeps an own offset while
    // later ones go without. Work-piece WFOs keep their indexes. Operations the stopped loop never
    // reached have no entry in byOp; GetOpWFO finds their offset through the work piece.
    t.list.clear();
    for (const auto& [wp, w] : t.byWorkPiece)
      if (w) t.list.push_back(w);
    for (auto& [id, w] : t.byOp) w = WorkPieceEntry(src.opWorkPiece(id));
    KvLogInfo("work offsets: the %d offsets available are too few for the operations' own; "
              "every operation uses its work piece's offset", count);
  }
}

// Lays the ranges end to end and counts index through them. With ranges 10 to 12 and 20 to 25,
// index 4 skips the first three numbers and gives 20 + (4 - 3) = 21. Empty and reversed ranges
// take no part, as in GetAvailableWFOCount; the two must agree, or accepted indexes would have no
// code. On null, number is left unchanged.
const Command* RangeCode(int32_t index, int32_t& number) {
  const WFOData* s = Settings();
  if (!s || index < 0) return nullptr;
  int32_t first = 0;
  for (const WFORange& r : s->wfoRanges) {
    const int32_t size = r.endNumber - r.startNumber + 1;
    if (size <= 0) continue;
    if (index < first + size) {
      number = r.startNumber + (index - first);
      return &r.code;
    }
    first += size;
  }
  return nullptr;
}

// The stepper state that stands for op, entered so that its axis outputs are the ones found.
int32_t OpState(const OpInstID& op) {
  const int32_t state = GetOpContextStep(op);
  EnterStepState(state);
  return state;
}

}  // namespace

WFOBuildSources DefaultWFOBuildSources() {
  WFOBuildSources s;
  s.workPieceCount = [] { return GetWPCount(); };
  s.workPieceCS = [](int32_t wp) {
    CSMatchRec rec;
    return int32_t(FindCSLikeCS(rec, GetWPRefCS(wp), 1).cs);
  };
  s.flowCount = [] { return FlowCount(); };
  s.flowInstances = DefaultFlowInstances;
  s.opWorkPiece = DefaultOpWorkPiece;
  s.opCS = [](const OpInstID& op) { return int32_t(GetOpCS(op.op)); };
  s.opNeedsOwnWFO = DefaultNeedsOwnWFO;
  s.buildOpWFO = DefaultBuildOpWFO;
  return s;
}

void SetWFOBuildSources(const WFOBuildSources& sources) {
  const WFOBuildSources d = DefaultWFOBuildSources();
  WFOBuildSources s = sources;
  // Each member is called without a check during the build and the lookups, and calling an empty
  // std::function throws, so gaps are filled here.
  if (!s.workPieceCount) s.workPieceCount = d.workPieceCount;
  if (!s.workPieceCS) s.workPieceCS = d.workPieceCS;
  if (!s.flowCount) s.flowCount = d.flowCount;
  if (!s.flowInstances) s.flowInstances = d.flowInstances;
  if (!s.opWorkPiece) s.opWorkPiece = d.opWorkPiece;
  if (!s.opCS) s.opCS = d.opCS;
  if (!s.opNeedsOwnWFO) s.opNeedsOwnWFO = d.opNeedsOwnWFO;
  if (!s.buildOpWFO) s.buildOpWFO = d.buildOpWFO;
  Sources() = std::move(s);
}
void ResetWFOBuildSources() { Sources() = DefaultWFOBuildSources(); }

void BuildWFOs() {
  AxisWFOShifts().clear();
  // Has to stay alive until BuildTables returns, because DefaultBuildOpWFO reads the copied tree
  // through the tables.
  BuildTree tree;
  BuildTables();
}

void ClearWFOTables() {
  WFOTables& t = Tables();
  t.list.clear();
  t.byWorkPiece.clear();
  t.byOp.clear();
  t.availableCount = -1;
  t.workPiecesFit = t.roomForOps = true;
  t.tree.reset();
}

int32_t GetAvailableWFOCount() {
  WFOTables& t = Tables();
  if (t.availableCount != -1) return t.availableCount;
  int32_t sum = 0;
  if (const WFOData* s = Settings())
    for (const WFORange& r : s->wfoRanges) {
      // Both ends belong to the range, so 10 to 12 offers 3 offsets and 10 to 10 offers one.
      const int32_t size = r.endNumber - r.startNumber + 1;
      if (size > 0) {
        sum += size;
      } else if (!t.badRangeLogged) {
        // A reversed range would otherwise take offsets from the good ones.
        t.badRangeLogged = true;
        KvLogInfo("work offsets: the range %s%d to %d offers no offset", r.code.letter.c_str(), r.startNumber,
                  r.endNumber);
      }
    }
  t.availableCount = sum;
  return sum;
}

std::string WFOCodeText(int32_t index) {
  int32_t number = 0;
  const Command* code = RangeCode(index, number);
  if (!code || code->letter.empty()) return {};
  std::string text = code->letter;
  // A code without a number gives the same text for every index in its range.
  if (code->useNumber) {
    const FormatPtr f = GetLabelFormat(code->letter, PostOutputIsMetric());
    text += FormatInt(number, f ? *f : *Format::Empty()).str();
  }
  return text;
}

WFOPtr GetOpWFO(const OpInstID& op) {
  WFOTables& t = Tables();
  auto found = t.byOp.find(op);
  if (found != t.byOp.end() && found->second) return found->second;
  // Second chance for an operation the build did not list: it takes its work piece's WFO. The
  // lookup uses find so that asking does not add an entry.
  auto wp = t.byWorkPiece.find(Sources().opWorkPiece(op));
  if (wp != t.byWorkPiece.end() && wp->second) return wp->second;
  ThrowPostException("Unable to locate WFO for requested Op");
}

WFOPtr GetWPWFO(int32_t workPiece) {
  WFOTables& t = Tables();
  auto found = t.byWorkPiece.find(workPiece);
  if (found != t.byWorkPiece.end() && found->second) return found->second;
  ThrowPostException("Unable to locate WFO for requested WP");
}

int32_t GetOpWFOIndex(const OpInstID& op) { return GetOpWFO(op)->index; }
int32_t GetWPWFOIndex(const OpInstID& op) { return GetWPWFO(Sources().opWorkPiece(op))->index; }
std::string GetOpWFOCode(const OpInstID& op) { return WFOCodeText(GetOpWFOIndex(op)); }
std::string GetWPWFOCode(const OpInstID& op) { return WFOCodeText(GetWPWFOIndex(op)); }

bool HasOpSpecificWFOs() {
  const WFOTables& t = Tables();
  // After either fallback no operation has an offset of its own. The flag test is needed because
  // the single WFO is not marked as a work-piece WFO and would count as one below.
  if (!t.workPiecesFit || !t.roomForOps) return false;
  for (const WFOPtr& w : t.list)
    if (!w->isWorkpieceWFO) return true;
  return false;
}

const std::vector<WFOPtr>& WFOList() { return Tables().list; }

bool WFOMatches(const WFO& existing, const WFO& candidate, int32_t cs) {
  // Offsets must agree in both directions: the same number of axes, and each axis of the candidate
  // present in the existing WFO within tolerance. Angles are checked from the candidate's side
  // only, so a candidate without angles agrees with any existing ones.
  bool offsetsEqual = existing.offsets.size() == candidate.offsets.size();
  for (const auto& [name, v] : candidate.offsets) {
    if (!offsetsEqual) break;
    auto e = existing.offsets.find(name);
    offsetsEqual = e != existing.offsets.end() && std::fabs(e->second - v) <= kOffsetTolerance;
  }
  bool anglesEqual = true;
  for (const auto& [name, v] : candidate.angles) {
    auto e = existing.angles.find(name);
    if (e == existing.angles.end() || std::fabs(e->second - v) > kAngleTolerance) {
      anglesEqual = false;
      break;
    }
  }
  // When combining, the coordinate system is ignored, so operations in different systems can share
  // a number if their offsets agree. Otherwise the system has to be the same as well.
  if (Combine()) return offsetsEqual && (WfoUse() != 2 || anglesEqual);
  return existing.cs == cs && offsetsEqual && anglesEqual;
}

void ApplyOpWFOShifts(const OpInstID& op) {
  const WFOPtr w = GetOpWFO(op);
  std::map<std::string, double>& store = AxisWFOShifts();
  // Emptied before the wfoUse test, so with wfoUse 0 the shifts of the previous operation are
  // still removed. A failed lookup above raises before the store is touched.
  store.clear();
  const int32_t use = WfoUse();
  if (use == 0) return;
  const int32_t state = OpState(op);
  auto put = [&](const std::map<std::string, double>& values) {
    for (const auto& [name, v] : values) {
      const PostAxisOutputPtr out = FindAxisOutputByNameAt(name, state);
      // Stored under the name of the output's axis node, the key WFOShiftOf looks up. A name
      // without an output in this state is left out, and its shift reads as 0.
      if (out && out->axisNode) store[out->axisNode->name()] = v;
    }
  };
  put(w->offsets);
  if (use == 2) put(w->angles);
}

void ClearWFOShifts(const OpInstID&) { AxisWFOShifts().clear(); }

double WFOShiftOf(const CPostAxisOutputInfo& output) {
  if (!output.axisNode) return 0.0;
  const auto& store = AxisWFOShifts();
  auto found = store.find(output.axisNode->name());
  return found == store.end() ? 0.0 : found->second;
}

// Returns the linear words as text but adds the rotary words to the output line itself, so those
// are already in the line before the caller can place the returned text. A single offset without
// wfoUse 2 gets no trailing space.
std::string GetWFOShiftText(const OpInstID& op) {
  const WFOPtr w = GetOpWFO(op);
  const int32_t use = WfoUse();
  const int32_t state = OpState(op);
  const bool single = w->offsets.size() == 1;
  std::string text;
  for (const auto& [name, v] : w->offsets) {
    const PostAxisOutputPtr out = FindAxisOutputByNameAt(name, state);
    if (!out) continue;
    text += AxisOutputLabel(*out);
    text += FormatScaled(v, AxisOutputFormat(*out)).str();
    if (use == 2 || !single) text += ' ';
  }
  if (use == 2) {
    for (const auto& [name, v] : w->angles) {
      const PostAxisOutputPtr out = FindAxisOutputByNameAt(name, state);
      if (!out) continue;
      const std::string& word = AxisOutputLabel(*out);
      if (word.empty()) continue;
      Add(word + FormatValue(AxisOutputFormat(*out), v).str(), false);
    }
    if (!single) text += ' ';
  }
  return text;
}

bool NoExtendedWFOModes() {
  const WFOData* s = Settings();
  // No post definition counts as having none of the extended modes.
  return !s || (s->wfoUse == 0 && !s->combineIdenticalWfos && !s->automaticlyApplyWFOShifts);
}

namespace {

bool CurrentOpIsRotaryMill() {
  const OpInstID cur = GetPostCurOp();
  if (cur.op < 1 || !OpHasToolpath(cur.op)) return false;
  const trPostOperation* rec = FindPostOpRecord(cur);
  return rec && rec->rotaryMill;
}

// Gives a zero vector for a rotary milling operation and when no start state is known. The rotary
// test looks at the post's current operation, not at op. The offset is measured with the post's
// current axis values.
TPt3d CSOffsetTowards(const OpInstID& op, const std::string& target) {
  if (CurrentOpIsRotaryMill()) return TPt3d{0, 0, 0};
  PostOpStartState start;
  if (!GetOpStartState(op, start)) return TPt3d{0, 0, 0};
  const AxisStateRecord r = OpContextRecord(op);
  MachTree::NamedAxisVals values;
  GetPostAxisVals(values);
  return FrameOffset(r, "PostEngine.OPSTART.OP", target, values);
}

}  // namespace

AxisStateRecord OpContextRecord(const OpInstID& op) {
  AxisStateRecord r = GetStepState(GetOpContextStep(op));
  r.op = op;
  if (const trPostOperation* rec = FindPostOpRecord(op))
    if (rec->workpiece > 0) r.partSpindle = rec->workpiece;
  return r;
}

TPt3d GetCSOffsetVector(const OpInstID& op) { return CSOffsetTowards(op, "PostEngine.STRAIGHT.PART"); }

double GetCSOffsetComponent(const OpInstID& op, int32_t component) {
  const int32_t mode = PostOutput().originMode;
  const char* target = mode == 3   ? "PostEngine.FIXED.TOOL.GROUP"
                       : mode == 1 ? "PostEngine.STRAIGHT.WP"
                                   : "PostEngine.STRAIGHT.PART";
  const TPt3d v = CSOffsetTowards(op, target);
  // 0 selects X and 1 selects Y; any other component number gives Z.
  return component == 0 ? v.x : component == 1 ? v.y : v.z;
}

void ResetCSOffsetShifts(const OpInstID& op) {
  const TPt3d v = GetCSOffsetVector(op);
  std::map<std::string, double>& store = AxisWFOShifts();
  store.clear();
  const int32_t state = GetOpContextStep(op);
  const double c[3] = {v.x, v.y, v.z};
  for (int32_t i = 0; i < 3; ++i) {
    if (!PostInterpolationSet().CheckLinear(i, state)) continue;
    const PostAxisOutputPtr out = LinearOutputAt(i, state);
    // Stored with the opposite sign because the axis output adds the shift: an offset of 12.5
    // becomes -12.5, so a position of 20 is written as 7.5. Wrapped outputs and axes that fail the
    // linear check get no entry.
    if (out && !out->wrapped) store[out->name] = -c[i];
  }
}
