/*
 * Answers queries about turret groups by component id, from a table that the first query builds: a
 * record holds the group's node index and its world matrices in both directions. Axis queries walk
 * up the definition's node tree from that node, and rotary answers are remembered for ids 1 to 32.
 * The definition keeps lengths in metres, so they are converted to document units on the way out
 * and back on the way in. Node indices go stale when nodes are added or deleted, so RelinkTGTable
 * must follow such a change. Shank size and back-end type are loaded from the part, the machine's
 * stored setting or the definition.
 */
#include "machine/workpieces/tg_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/op_services.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace {

const ResType kTlhd = FourCC("tlhd");
constexpr size_t kTlhdBytes = 16;

// A node of -1 marks an id that no group uses, since ids may have gaps. The translations of both
// matrices are in document units.
struct TGRecord {
  int32_t node = -1;
  trMatrix worldToTG;
  trMatrix tgToWorld;
};
// Indexed by id minus one.
std::vector<TGRecord> gTable;
bool gBuilt = false;

// What is known of the rotary axes above one group; each part has its own "known" flag.
struct TGAxisEntry {
  // Set once the walk for the two nearest rotary axes has run. Both indices may still be -1 then,
  // which means the group has none.
  bool axesKnown = false;
  int32_t first = -1, second = -1;
  bool hasKnown[3] = {};
  bool has[3] = {};
  bool limitsKnown[3] = {};
  bool limited[3] = {};
  // Minimum and maximum as the definition gives them. They belong to rotary axes, so no length
  // factor is applied.
  double limits[3][2] = {};
  bool dirKnown[3] = {};
  TPt3d dir[3];
  bool posKnown[3] = {};
  TPt3d pos[3];  // metres
  bool zeroKnown[3] = {};
  double zero[3] = {};
};
// Valid for the current node tree and emptied by RelinkTGTable. Positions stay in metres here and
// are scaled at each read, so a cached entry does not depend on the document's unit.
TGAxisEntry gAxisCache[32];

void EnsureBuilt() {
  if (!gBuilt) BuildTGTable();
}

// With groups 1 and 3 the table has three entries and id 2 gives null. The pointer leads into the
// vector, so it must not be kept across a build or relink.
TGRecord* Rec(int32_t n) {
  EnsureBuilt();
  if (n < 1 || n > static_cast<int32_t>(gTable.size())) return nullptr;
  TGRecord& r = gTable[static_cast<size_t>(n - 1)];
  return r.node >= 0 ? &r : nullptr;
}

CTGDef* MutableDef(int32_t n) {
  TGRecord* r = Rec(n);
  return r ? dynamic_cast<CTGDef*>(the_machine_def.node(r->node)) : nullptr;
}


// The cache entry of a group, null above 32 (answered without caching).
TGAxisEntry* Cache(int32_t n) { return n >= 1 && n <= 32 ? &gAxisCache[n - 1] : nullptr; }

// The rotary axis node of index i above the group's node, -1 when none.
int RotAxisNode(int32_t n, int i) {
  const TGRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return -1;
  return FindAxisAbove(r->node, CAxisDef::kRotary, i);
}

// The node type is checked first because the static cast itself checks nothing.
const CAxisDef* AxisAt(int node) {
  const CNodeDef* d = the_machine_def.node(node);
  return d && d->node_type() == CNodeDef::kAxisNode ? static_cast<const CAxisDef*>(d) : nullptr;
}

// A direction or point of an axis node carried into the group's frame.
TPt3d ToGroupFrame(int32_t n, int axisNode, TPt3d v, bool direction) {
  // The point goes from the axis node's frame to the world and from there into the group's.
  // Matrices are taken fresh from the definition, not from the record, so a point stays in metres.
  // With unrotated frames, an axis point at world Z 0.5 and a group at 0.2 give 0.3. The group
  // must have a record: the result of Rec is used unchecked, and the callers test it beforehand.
  trMatrix axisWorld, groupWorld;
  GetWorldMatrix(the_machine_def, axisNode, axisWorld);
  GetWorldMatrix(the_machine_def, Rec(n)->node, groupWorld);
  InvertMatrix(groupWorld);
  if (direction) {
    TransformNorm(v, axisWorld);
    TransformNorm(v, groupWorld);
  } else {
    TransformPos(v, axisWorld);
    TransformPos(v, groupWorld);
  }
  return v;
}

TPt3d UnitOf(int i) { return TPt3d{i == 0 ? 1.0 : 0, i == 1 ? 1.0 : 0, i == 2 ? 1.0 : 0}; }

#pragma pack(push, 1)
// This layout is copied byte for byte into parts and settings, so changing a field's order or size
// would misread stored blocks. Packing gives 4 + 8 + 4 = 16 bytes; natural alignment of the double
// would normally pad it to 24.
struct TlhdRecord {
  int32_t id;
  double shank;  // metres
  int32_t backend;
};
#pragma pack(pop)
static_assert(sizeof(TlhdRecord) == kTlhdBytes);

// The sources are tried in order: the part's block, the machine's stored setting, then the
// definition's own values. It walks the nodes directly and needs no table record.
void LoadTGHolders() {
  for (int i = 0; i < the_machine_def.node_count(); ++i) {
    if (the_machine_def.comp_type(i) != CComponentDef::kTurretGroup) continue;
    auto* tg = dynamic_cast<CTGDef*>(the_machine_def.node(i));
    if (!tg) continue;
    const int32_t n = tg->get_id();
    TlhdRecord rec{};
    bool found = false, fromPart = false;
    // Resource ids are 16-bit, so a larger group id cannot name a block.
    if (machtables::PartIsOpen() && n >= 1 && n <= 32767) {
      Handle h = GetDocRes(kTlhd, static_cast<int16_t>(n), true);
      // The first 16 bytes are the record; a shorter block cannot hold it.
      if (h && *h && GetHandleSize(h) >= static_cast<Size>(kTlhdBytes)) {
        std::memcpy(&rec, *h, kTlhdBytes);
        found = fromPart = true;
      }
    }
    std::vector<uint8_t> bytes;
    // A setting must match the record size exactly, while a longer block from the part is accepted
    // and its tail ignored.
    if (!found && GetCustomSetting(TGHoldersKey(n), bytes) && bytes.size() == kTlhdBytes) {
      std::memcpy(&rec, bytes.data(), kTlhdBytes);
      found = true;
    }
    // Outside a generic machine a locked holder overrides whatever was stored. The definition's
    // values then replace the setting, and a part's block no longer counts as the source.
    if (!found || (!IsGeneric() && tg->get_holder_lock())) {
      rec = TlhdRecord{n, tg->get_shank_size(), tg->get_backend()};
      RemoveCustomSetting(TGHoldersKey(n));
      PutCustomSetting(TGHoldersKey(n), &rec, sizeof rec);
      fromPart = false;
    }
    tg->set_backend(rec.backend);
    // The shank size is taken over only from a part's block on a generic machine. A stored setting
    // changes the back end alone.
    if (IsGeneric() && fromPart) tg->set_shank_size(rec.shank);
  }
}

}  // namespace

// ---- Table ----------------------------------------------------------------------------------

void BuildTGTable() {
  // The flag must be set first, because RelinkTGTable returns at once while it is false.
  gBuilt = true;
  gTable.clear();
  RelinkTGTable();
  LoadTGHolders();
}

// Before the first build there is nothing to relink, and the build will read the current nodes
// anyway. Pointers from GetWorldToTGMatrix and GetTGToWorldMatrix into the old table end here.
void RelinkTGTable() {
  if (!gBuilt) return;
  gTable.clear();
  for (auto& e : gAxisCache) e = TGAxisEntry{};
  // The length is the highest id, not the number of groups; entries for unused ids keep node -1.
  gTable.resize(static_cast<size_t>(HiCompID(the_machine_def, CComponentDef::kTurretGroup)));
  for (int i = 0; i < the_machine_def.node_count(); ++i) {
    if (the_machine_def.comp_type(i) != CComponentDef::kTurretGroup) continue;
    const int32_t n = static_cast<const CComponentDef*>(the_machine_def.node(i))->get_id();
    if (n < 1 || n > static_cast<int32_t>(gTable.size())) continue;
    // If two nodes share an id, the later one overwrites the record.
    TGRecord& r = gTable[static_cast<size_t>(n - 1)];
    r.node = i;
    GetWorldMatrix(the_machine_def, i, r.tgToWorld);
    // Only the translation column carries a length; the rotation part has no unit. At 1000
    // document units per metre, 0.25 becomes 250.
    if (r.tgToWorld.cls & kMatTranslate)
      for (int k = 0; k < 3; ++k) r.tgToWorld.m[k][3] *= MetresToDoc();
    // Inverting after the scaling puts the inverse in document units too.
    r.worldToTG = r.tgToWorld;
    InvertMatrix(r.worldToTG);
  }
}

bool TGTableBuilt() { return gBuilt; }

int32_t TGTableCount() {
  EnsureBuilt();
  return static_cast<int32_t>(gTable.size());
}

const CTGDef* GetTGDef(int32_t n) { return MutableDef(n); }

// Asks the definition by name instead of the table, so it neither triggers a build nor depends on
// the records being relinked.
int GetTGNode(int32_t n) { return FindMachNode(the_machine_def, MakeCompName(CComponentDef::kTurretGroup, n)); }

int32_t GetFlowCount() { return the_machine_def.flows(); }

double GetTGBZeroOffset(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d ? d->get_b_zero_offset() : 0;
}

// The text is emptied first, so a missing group never leaves an old name behind.
bool GetTGName(int32_t n, std::string& text) {
  text.clear();
  const CTGDef* d = GetTGDef(n);
  if (!d) return false;
  text = d->user_name().str();
  return true;
}

bool TGCrossCL(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d && d->get_cross_cl();
}
bool TGHolderLocked(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d && d->get_holder_lock();
}
bool TGMillEnabled(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d && d->get_mill_enabled();
}
bool TGReversedB(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d && d->get_reversed_b();
}
bool TGSupportsTCPOf(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return d && d->get_supportsTCP();
}
// Outside lathe parts the group's flag is not consulted and the answer is true, even for a missing
// group.
bool TGCalcToolOffsets(int32_t n) {
  if (!LathePart()) return true;
  const CTGDef* d = GetTGDef(n);
  return d && d->get_calc_tl_offsets();
}
double GetTGShankSize(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  return (d ? d->get_shank_size() : 0.0254) * MetresToDoc();
}

// ---- Axes above a group -------------------------------------------------------------------------

bool TGHasLinAxis(int32_t n, int i) {
  // Linear axes are not cached: each query walks up the tree again.
  const TGRecord* r = Rec(n);
  return r && machtables::ValidAxisIndex(i) && FindAxisAbove(r->node, CAxisDef::kLinear, i) >= 0;
}

// On false the caller's variables are left untouched, unlike the rotary limits query, which fills
// in neutral values.
bool GetTGLinAxisLimits(int32_t n, int i, bool* limited, double limits[2]) {
  const TGRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return false;
  return machtables::LinAxisLimitsInDoc(AxisAt(FindAxisAbove(r->node, CAxisDef::kLinear, i)), limited, limits);
}

bool GetTGLinAxisMaxRapid(int32_t n, int i, double* rate) {
  const TGRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return false;
  return machtables::LinAxisMaxRapidInDoc(AxisAt(FindAxisAbove(r->node, CAxisDef::kLinear, i)), rate);
}

bool TGHasRotAxis(int32_t n, int i) {
  if (!Rec(n) || !machtables::ValidAxisIndex(i)) return false;
  TGAxisEntry* e = Cache(n);
  // The separate known flag lets the absence of an axis be remembered as well.
  if (e && e->hasKnown[i]) return e->has[i];
  const bool has = RotAxisNode(n, i) >= 0;
  if (e) {
    e->hasKnown[i] = true;
    e->has[i] = has;
  }
  return has;
}

// True means that the group exists, not that an axis was found: a group without rotary axes gives
// true with both indices -1. A missing group gives false, also with -1.
bool GetTGRotAxes(int32_t n, int32_t* first, int32_t* second) {
  int32_t f = -1, s = -1;
  bool ok = false;
  TGAxisEntry* e = n >= 1 ? Cache(n) : nullptr;
  if (n >= 1 && e && e->axesKnown) {
    f = e->first;
    s = e->second;
    ok = true;
  } else if (const TGRecord* r = n >= 1 ? Rec(n) : nullptr) {
    // Nearest first, walking up from the group's parent.
    const CNodeDef* node = the_machine_def.node(r->node);
    // The walk ends at the top or once two rotary axes are found. The step limit stops it when
    // parent names form a loop.
    for (int steps = 0; node && !node->parent().empty() && steps <= the_machine_def.node_count() && s < 0; ++steps) {
      const int idx = FindMachNode(the_machine_def, node->parent());
      node = the_machine_def.node(idx);
      const CAxisDef* a = AxisAt(idx);
      // Other nodes are passed over. For a group hanging on a B axis that hangs on a C axis, first
      // becomes 1 and second 2.
      if (!a || a->axis_type() != CAxisDef::kRotary) continue;
      (f < 0 ? f : s) = a->axis();
    }
    ok = true;
    if (e) {
      e->axesKnown = true;
      e->first = f;
      e->second = s;
    }
  }
  if (first) *first = f;
  if (second) *second = s;
  return ok;
}

// The answer is true in any case. Without such an axis the direction is the principal one of the
// index, or Z for an invalid index, and for an existing group that default is cached too.
bool GetTGRotAxisDir(int32_t n, int i, TPt3d& direction) {
  direction = machtables::ValidAxisIndex(i) ? UnitOf(i) : TPt3d{0, 0, 1};
  if (!Rec(n) || !machtables::ValidAxisIndex(i)) return true;
  TGAxisEntry* e = Cache(n);
  if (e && e->dirKnown[i]) {
    direction = e->dir[i];
    return true;
  }
  if (const int ax = RotAxisNode(n, i); ax >= 0) direction = ToGroupFrame(n, ax, AxisAt(ax)->get_axis_vec(), true);
  if (e) {
    e->dirKnown[i] = true;
    e->dir[i] = direction;
  }
  return true;
}

bool GetTGRotAxisPos(int32_t n, int i, TPt3d& point) {
  point = {};
  if (!Rec(n) || !machtables::ValidAxisIndex(i)) return true;
  TGAxisEntry* e = Cache(n);
  TPt3d metres{};
  if (e && e->posKnown[i]) {
    metres = e->pos[i];
  } else {
    if (const int ax = RotAxisNode(n, i); ax >= 0) metres = ToGroupFrame(n, ax, AxisAt(ax)->get_pos(), false);
    if (e) {
      e->posKnown[i] = true;
      e->pos[i] = metres;
    }
  }
  // The conversion comes after the cache, which must hold metres.
  point = metres * MetresToDoc();
  return true;
}

// A missing group or axis reads as unlimited with both limits 0, and the result is still true.
bool GetTGRotAxisLimits(int32_t n, int i, bool* limited, double limits[2]) {
  bool lim = false;
  double lo = 0, hi = 0;
  if (Rec(n) && machtables::ValidAxisIndex(i)) {
    TGAxisEntry* e = Cache(n);
    if (e && e->limitsKnown[i]) {
      lim = e->limited[i];
      lo = e->limits[i][0];
      hi = e->limits[i][1];
    } else {
      if (const CAxisDef* a = AxisAt(RotAxisNode(n, i))) {
        lim = a->get_limited();
        lo = a->get_min_limit();
        hi = a->get_max_limit();
      }
      if (e) {
        e->limitsKnown[i] = true;
        e->limited[i] = lim;
        e->limits[i][0] = lo;
        e->limits[i][1] = hi;
      }
    }
  }
  if (limited) *limited = lim;
  if (limits) {
    limits[0] = lo;
    limits[1] = hi;
  }
  return true;
}

double GetTGRotAxisZero(int32_t n, int i) {
  if (!Rec(n) || !machtables::ValidAxisIndex(i)) return 0;
  TGAxisEntry* e = Cache(n);
  if (e && e->zeroKnown[i]) return e->zero[i];
  const CAxisDef* a = AxisAt(RotAxisNode(n, i));
  const double z = a ? a->get_zero() : 0;
  if (e) {
    e->zeroKnown[i] = true;
    e->zero[i] = z;
  }
  return z;
}

// Without the axis the zero direction is Z whatever the index. This answer is not cached.
bool GetTGRotAxisZeroDir(int32_t n, int i, TPt3d* direction) {
  TPt3d out{0, 0, 1};
  if (Rec(n) && machtables::ValidAxisIndex(i))
    if (const int ax = RotAxisNode(n, i); ax >= 0) out = ToGroupFrame(n, ax, AxisAt(ax)->get_zero_vec(), true);
  if (direction) *direction = out;
  return true;
}

// ---- Tool positions ---------------------------------------------------------------------------

CToolPos& GetTGToolPos(const CTGDef* def, int32_t p, CToolPos& out) {
  // Positions are numbered from the group's minimum, but the definition indexes them from 0: with
  // a minimum of 5, position 7 is read at index 2. The reset leaves a default position when the
  // range check fails.
  out = CToolPos{};
  if (!def || p < def->get_min_tool_pos() || p > def->get_max_tool_pos()) return out;
  def->get_tool_pos(p - def->get_min_tool_pos(), out);
  return out;
}

CToolPos& GetTGToolPosDef(int32_t n, int32_t p, CToolPos& out) { return GetTGToolPos(GetTGDef(n), p, out); }

namespace {
// Without a tool the id is 0, which no record has, so the queries built on it fall to their
// neutral answers.
int32_t ToolTG(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetTG() : 0;
}
int32_t ToolPosOf(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetTGPos() : 0;
}
}  // namespace

CToolPos& GetToolTGPosDef(int32_t tool, CToolPos& out) { return GetTGToolPosDef(ToolTG(tool), ToolPosOf(tool), out); }

// The group is tested separately because GetTGToolPosDef also returns a default position for a
// missing group, whose flag would otherwise be the answer.
bool TGAllowLatheSubPos(int32_t n, int32_t p) {
  CToolPos pos;
  return GetTGDef(n) && GetTGToolPosDef(n, p, pos).allow_lathe_sub_pos();
}
bool TGAllowMillSubPos(int32_t n, int32_t p) {
  CToolPos pos;
  return GetTGDef(n) && GetTGToolPosDef(n, p, pos).allow_mill_sub_pos();
}
bool ToolPosSingleOrient(int32_t tool) {
  CToolPos pos;
  return GetTGDef(ToolTG(tool)) && GetToolTGPosDef(tool, pos).single_orientation();
}

bool ToolPosInRange(int32_t tool) {
  const CTGDef* d = GetTGDef(ToolTG(tool));
  const int32_t p = ToolPosOf(tool);
  return d && p >= d->get_min_tool_pos() && p <= d->get_max_tool_pos();
}

// The point is the translation column of the position's matrix, scaled from metres. An existing
// group gives true even when the position is outside its range; the default position's matrix is
// used then.
bool GetTGHolderAttachPos(int32_t n, int32_t p, TPt3d& point) {
  point = {};
  if (!GetTGDef(n)) return false;
  CToolPos pos;
  const trMatrix& m = GetTGToolPosDef(n, p, pos).matrix();
  point = TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]} * MetresToDoc();
  return true;
}

bool GetToolHolderAttachPos(int32_t tool, TPt3d& point) {
  return GetTGHolderAttachPos(ToolTG(tool), ToolPosOf(tool), point);
}

// A missing group and types 3 and 4 answer true. Otherwise the position's atc flag decides,
// provided that the highest group id is 1 and the group has a single position; in other cases the
// answer is false.
bool TGUseToolID(int32_t n) {
  const CTGDef* d = GetTGDef(n);
  if (!d || d->get_type() == 3 || d->get_type() == 4) return true;
  if (HiCompID(the_machine_def, CComponentDef::kTurretGroup) == 1 && d->get_min_tool_pos() == d->get_max_tool_pos()) {
    CToolPos pos;
    return GetTGToolPos(d, d->get_min_tool_pos(), pos).atc();
  }
  return false;
}

// ---- Work pieces a group reaches -----------------------------------------------------------------

void GetTGAccessWPs(int32_t n, std::vector<int32_t>& list) {
  list.clear();
  const CTGDef* d = GetTGDef(n);
  if (!d) return;
  for (int32_t i = 0; i < d->get_access_wps(); ++i) list.push_back(d->access_wp(i).wp_id());
}

// Falls back to work piece 1 when the group is missing or reaches none.
int32_t GetTGFirstAccessWP(int32_t n) {
  std::vector<int32_t> list;
  GetTGAccessWPs(n, list);
  return list.empty() ? 1 : list.front();
}

bool TGCanAccessWP(int32_t n, int32_t wp) {
  std::vector<int32_t> list;
  GetTGAccessWPs(n, list);
  for (int32_t w : list)
    if (w == wp) return true;
  return false;
}

// Returns the place in the group's access list, not an id: if the list holds work pieces 3 and 1,
// work piece 1 is at 1.
int32_t FindTGAccessWP(int32_t wp, int32_t n) {
  const CTGDef* d = GetTGDef(n);
  if (!d) return -1;
  for (int32_t i = 0; i < d->get_access_wps(); ++i)
    if (d->access_wp(i).wp_id() == wp) return i;
  return -1;
}

const char* GetTGDefaultAxisSet(int32_t n, int32_t wp) {
  const int node = GetTGNode(n);
  const auto* d = node >= 0 ? dynamic_cast<const CTGDef*>(the_machine_def.node(node)) : nullptr;
  if (!d) return nullptr;
  for (int32_t i = 0; i < d->get_access_wps(); ++i) {
    if (d->access_wp(i).wp_id() != wp) continue;
    // The entry lives in the definition, so the text stays valid until it changes.
    static thread_local std::string text;
    // The pointer leads to this thread's copy, which the next successful call on the same thread
    // overwrites. A caller needing two names must copy the first.
    text = d->access_wp(i).default_axis_set().str();
    return text.c_str();
  }
  return nullptr;
}

// ---- Matrices --------------------------------------------------------------------------------------


const trMatrix* GetWorldToTGMatrix(int32_t tg) {
  // The pointer leads into the table and holds until the next build or relink.
  const TGRecord* r = Rec(tg);
  return r ? &r->worldToTG : &machtables::NoRecordMatrix();
}
const trMatrix* GetTGToWorldMatrix(int32_t tg) {
  const TGRecord* r = Rec(tg);
  return r ? &r->tgToWorld : &machtables::NoRecordMatrix();
}

trMatrix& GetTGToWPMatrix(int32_t tg, int32_t wp, trMatrix& out) {
  // The right-hand matrix acts first: a point goes from the group to the world, then into the work
  // piece, as in TransformTGPosToWP.
  out = *GetWorldToWPMatrix(wp);
  return ConcatMatrices(out, *GetTGToWorldMatrix(tg));
}

trMatrix& GetWPToTGMatrix(int32_t wp, int32_t tg, trMatrix& out) {
  out = *GetWorldToTGMatrix(tg);
  return ConcatMatrices(out, *GetWPToWorldMatrix(wp));
}

TPt3d& TransformTGPosToWP(int32_t tg, int32_t wp, TPt3d& point) {
  TransformPos(point, *GetTGToWorldMatrix(tg));
  return TransformPos(point, *GetWorldToWPMatrix(wp));
}
TPt3d& TransformTGDirToWP(int32_t tg, int32_t wp, TPt3d& direction) {
  TransformNorm(direction, *GetTGToWorldMatrix(tg));
  return TransformNorm(direction, *GetWorldToWPMatrix(wp));
}
TPt3d& TransformWPPosToTG(int32_t wp, int32_t tg, TPt3d& point) {
  TransformPos(point, *GetWPToWorldMatrix(wp));
  return TransformPos(point, *GetWorldToTGMatrix(tg));
}
TPt3d& TransformWPDirToTG(int32_t wp, int32_t tg, TPt3d& direction) {
  TransformNorm(direction, *GetWPToWorldMatrix(wp));
  return TransformNorm(direction, *GetWorldToTGMatrix(tg));
}

// ---- Setters and saving --------------------------------------------------------------------------

namespace {
void (*NotifyHook)() = nullptr;
}

// Takes document units and stores metres. The change is made in the definition in memory;
// SaveTGHolders writes it to the part and the settings.
bool SetTGShankSize(int32_t n, double size) {
  CTGDef* d = MutableDef(n);
  if (!d) return false;
  d->set_shank_size(size / MetresToDoc());
  if (NotifyHook) NotifyHook();
  return true;
}

bool SetTGBackend(int32_t n, int32_t type) {
  CTGDef* d = MutableDef(n);
  if (!d) return false;
  d->set_backend(type);
  if (NotifyHook) NotifyHook();
  return true;
}

bool SetTGHolderLock(int32_t n, bool flag) {
  CTGDef* d = MutableDef(n);
  if (!d) return false;
  d->set_holder_lock(flag);
  return true;
}

bool SetTGMillEnabled(int32_t n, bool flag) {
  CTGDef* d = MutableDef(n);
  if (!d) return false;
  d->set_mill_enabled(flag);
  return true;
}

// The key holds the machine's name, so equal group ids on different machines keep separate
// settings. Changing the format would orphan the stored ones.
std::string TGHoldersKey(int32_t n) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "MRK Holders, TG #%d, '%s'", n, the_machine_def.machine_name);
  return buf;
}

void SaveTGHolders() {
  EnsureBuilt();
  if (gTable.empty()) return;
  // The old blocks go first, so a group that no longer exists leaves none behind. With an empty
  // table the return above keeps them.
  if (machtables::PartIsOpen()) DeleteAllResOfType(refnums.docRefNum, kTlhd, true);
  for (int32_t n = 1; n <= static_cast<int32_t>(gTable.size()); ++n) {
    const CTGDef* d = GetTGDef(n);
    if (!d) continue;
    const TlhdRecord rec{d->get_id(), d->get_shank_size(), d->get_backend()};
    if (machtables::PartIsOpen()) {
      // If no memory is available the part gets no block for this group, but the machine's setting
      // is still written.
      if (Handle h = NewHandle(static_cast<Size>(kTlhdBytes))) {
        std::memcpy(*h, &rec, kTlhdBytes);
        AddDocResCk(h, kTlhd, static_cast<int16_t>(n), "");
      }
    }
    PutCustomSetting(TGHoldersKey(n), &rec, sizeof rec);
  }
}

// Does nothing before a build. The keys of the whole id range are removed, gaps included, and
// SaveTGHolders then rewrites those of existing groups, along with the part's blocks when one is
// open.
void SaveTGHoldersToApp() {
  if (!gBuilt) return;
  for (int32_t n = 1; n <= static_cast<int32_t>(gTable.size()); ++n) RemoveCustomSetting(TGHoldersKey(n));
  SaveTGHolders();
}

// A unit vector within about 0.04 degrees of a negative axis is turned around, so (0, 0, -1)
// becomes (0, 0, 1), while a slanted direction keeps its sign. False means that neither the work
// piece nor turret group 1 has a rotary axis.
bool GetWPSpindleDir(int32_t n, TPt3d& direction) {
  if (!GetWPFirstRotAxisDir(n, direction)) {
    int32_t first = -1;
    GetTGRotAxes(1, &first, nullptr);
    if (first < 0) return false;
    GetTGRotAxisDir(1, first, direction);
  }
  // A direction along a negative axis is taken as that positive axis.
  if (direction.x < -0.99999974) direction = {1, 0, 0};
  else if (direction.y < -0.99999974) direction = {0, 1, 0};
  else if (direction.z < -0.99999974) direction = {0, 0, 1};
  return true;
}
