/*
 * Carries the rotary axes of work piece 1 from the table's block into the definition's node tree,
 * and compares work-piece frames to find two that face each other. Setters edit a record; for work
 * piece 1, ApplyWPRotAxes then checks the chain, rebuilds the axis nodes and refreshes the flow
 * axis sets and park locations that name them. A rebuild moves node indices, so the tables are
 * relinked and nodes are looked up again by name. The later functions treat the sub piece of an
 * opposed pair, and those facing its way, as one dependent group that shares display-frame
 * changes.
 */
#include "machine/workpieces/wp_rot_axes.h"

#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "machine/workpieces/table_support.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

const ResType kAxis = FourCC("aXis");
const ResType kNohd = FourCC("Nohd");
// An old part's 'Nohd' 0 holds the points of work piece 1's first two rotary axes as three
// doubles each, at offsets 10 and 34; a block that ends before the second point holds neither.
constexpr size_t kNohdFirstPoint = 10;
constexpr size_t kNohdSecondPoint = 34;
// 34 + 24 = 58 bytes, the end of the second point.
constexpr size_t kNohdMinBytes = kNohdSecondPoint + 3 * sizeof(double);

// Rotary home: the park type a location keeps for the rotary axes above work piece 1.
constexpr int32_t kParkRotaryHome = 5;


TPt3d P3(const double v[3]) { return {v[0], v[1], v[2]}; }
void Put3(double v[3], const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// Looked up by name at each use, because adding or deleting nodes moves the indices.
int WP1Node() { return FindMachNode(the_machine_def, MakeCompName(CComponentDef::kWorkPiece, 1)); }

// The nodes above node, nearest first. Ends at the top (true), or at a parent name that names
// no node or closes a cycle (false).
bool NodesAbove(int node, std::vector<int>& out) {
  // On false the list still holds the nodes gathered up to the break.
  out.clear();
  const CNodeDef* n = the_machine_def.node(node);
  if (!n) return false;
  std::vector<bool> seen(static_cast<size_t>(the_machine_def.node_count()), false);
  seen[static_cast<size_t>(node)] = true;
  while (!n->parent().empty()) {
    const int p = FindMachNode(the_machine_def, n->parent());
    if (p < 0 || seen[static_cast<size_t>(p)]) return false;
    seen[static_cast<size_t>(p)] = true;
    out.push_back(p);
    n = the_machine_def.node(p);
  }
  return true;
}

const CAxisDef* AxisAt(int node) {
  const CNodeDef* n = the_machine_def.node(node);
  return n && n->node_type() == CNodeDef::kAxisNode ? static_cast<const CAxisDef*>(n) : nullptr;
}

// Names of the axis nodes above a node, nearest first; rotary ones only when asked.
std::vector<MTKString> AxisNamesAbove(int node, bool rotaryOnly) {
  std::vector<int> above;
  // The result is ignored on purpose: a broken chain still gives the names found below the break.
  NodesAbove(node, above);
  std::vector<MTKString> names;
  for (int i : above) {
    const CAxisDef* a = AxisAt(i);
    if (a && (!rotaryOnly || a->axis_type() == CAxisDef::kRotary)) names.push_back(a->name());
  }
  return names;
}

// Applies work piece 1's block of the table to the definition (a copy: the rebuild re-points
// the table).
void ApplyWP1Block() {
  const WPRecord* r = GetWPRecord(1);
  if (!r) return;
  const WPRotAxes copy = r->rotAxes;
  ApplyWPRotAxes(&copy);
}

void AfterSet(int32_t n) {
  if (n == 1) ApplyWP1Block();
}

// Puts the rotary axis of index idx (record rec, metres) directly above work piece 1.
void InsertWPRotAxis(const WPRotAxisRec& rec, int idx) {
  // Looks for an axis to reuse, first under the generated name, then anywhere above the work
  // piece, and adds a new node if there is neither.
  const int w = WP1Node();
  if (w < 0) return;
  const MTKString name = MakeAxisName(CAxisDef::kRotary, idx, CComponentDef::kWorkPiece, 1);
  const AxisMatch match(CAxisDef::kRotary, idx);
  int ax = FindMachNode(the_machine_def, name);
  // The generated name taken by another kind of node: adding a second node of that name
  // would make the definition unreadable, so this axis is left out.
  if (ax >= 0 && !match.match(ax)) return;
  if (ax < 0) {
    int below = -1;
    if (!match.find(the_machine_def.node(w)->name(), ax, below)) ax = -1;
  }
  if (ax < 0) ax = the_machine_def.add_axis(CAxisDef(name, CAxisDef::kRotary, idx, TPt3d{0, 0, 1}));
  auto* axis = static_cast<CAxisDef*>(the_machine_def.node(ax));
  auto* wp = static_cast<CComponentDef*>(the_machine_def.node(w));
  // The axis takes over the work piece's parent and becomes its parent in turn. If it already sits
  // there, this must be skipped, or the axis would become its own parent.
  if (!(axis->name() == wp->parent())) {
    axis->set_parent(wp->parent());
    wp->set_parent(axis->name());
  }
  // The record's point and direction are in the work piece's frame; its component matrix carries
  // them into the frame of the parent, where the axis node now sits.
  TPt3d p = P3(rec.point), d = P3(rec.dir);
  TransformPos(p, wp->get_matrix());
  TransformNorm(d, wp->get_matrix());
  axis->set_pos(p);
  axis->set_axis_vec(d);
  // An unlimited record clears the flag but keeps the limit values already on the node.
  const bool limited = rec.limited != 0;
  axis->set_limits(limited, limited ? rec.minLimit : axis->get_min_limit(),
                   limited ? rec.maxLimit : axis->get_max_limit());
}

// A CS number of 0 means that the work piece has no base CS, and the pair is refused.
bool BaseCSPair(int32_t a, int32_t b, int16_t& csA, int16_t& csB) {
  csA = WPStdCS(a, kStdXY);
  csB = WPStdCS(b, kStdXY);
  return csA != 0 && csB != 0;
}

}  // namespace

// ---- Matching definition nodes -----------------------------------------------------------------

bool AxisMatch::match(int node) const { return AxisDefMatches(the_machine_def.node(node), axisType, axisIndex); }

// The start node itself is tested too. On success, below is the last node passed before the match,
// or -1 if the start matched at once.
bool AxisMatch::find(const MTKString& start, int& found, int& below) const {
  found = -1;
  below = -1;
  int cur = FindMachNode(the_machine_def, start);
  std::vector<bool> seen(static_cast<size_t>(the_machine_def.node_count()), false);
  // The marks end the walk when parent names form a loop.
  while (cur >= 0 && !seen[static_cast<size_t>(cur)]) {
    if (match(cur)) {
      found = cur;
      return true;
    }
    seen[static_cast<size_t>(cur)] = true;
    below = cur;
    const CNodeDef* n = the_machine_def.node(cur);
    if (n->parent().empty()) break;
    cur = FindMachNode(the_machine_def, n->parent());
  }
  return false;
}

// Rotary index 2 of work piece 1 gives C101, and linear index 0 of turret group 1 gives X1. The
// added 100 keeps the two apart; an invalid type or index gives an empty name.
std::string MakeAxisName(int32_t axisType, int32_t axisIndex, int32_t compType, int32_t compId) {
  if (!machtables::ValidAxisIndex(axisIndex) || (axisType != CAxisDef::kLinear && axisType != CAxisDef::kRotary)) return {};
  const char letter = (axisType == CAxisDef::kRotary ? "ABC" : "XYZ")[axisIndex];
  const int32_t number = compType == CComponentDef::kWorkPiece ? compId + 100 : compId;
  return std::string(1, letter) + std::to_string(number);
}

// ---- Setting the blocks ------------------------------------------------------------------------

bool CompleteWPRotAxes(int32_t n) {
  if (!IsGeneric()) return false;
  WPRecord* r = EditWPRecord(n);
  if (!r) return false;
  CompleteRotAxisFrame(r->rotAxes);
  return true;
}

// The direction is stored as given, without normalising it.
bool SetWPRotAxisDir(int32_t n, int i, const TPt3d& direction) {
  if (!IsGeneric() || !machtables::ValidAxisIndex(i)) return false;
  WPRecord* r = EditWPRecord(n);
  if (!r) return false;
  // Needed here because AfterSet carries only work piece 1 into the definition; for other work
  // pieces nothing further down resets the cached answers.
  ResetMachDefQueryCache();
  Put3(r->rotAxes.rec[i].dir, direction);
  AfterSet(n);
  return true;
}

bool SetWPRotAxisPos(int32_t n, int i, const TPt3d& point) {
  if (!IsGeneric() || !machtables::ValidAxisIndex(i)) return false;
  WPRecord* r = EditWPRecord(n);
  if (!r) return false;
  // The block stores points with the part offset included, in document units; RebuildWPRotAxes
  // converts them to metres.
  Put3(r->rotAxes.rec[i].point, point + GetWPPartOffsetVec(n));
  AfterSet(n);
  return true;
}

// Depends on the rotary limits being enabled, not on a generic machine. A null argument leaves
// that half of the record unchanged.
bool SetWPRotAxisLimits(int32_t n, int i, const bool* limited, const double* limits) {
  if (!RotaryAxisLimitsEnabled() || !machtables::ValidAxisIndex(i)) return false;
  WPRecord* r = EditWPRecord(n);
  if (!r) return false;
  WPRotAxisRec& rec = r->rotAxes.rec[i];
  if (limited) rec.limited = *limited ? 1 : 0;
  if (limits) {
    rec.minLimit = limits[0];
    rec.maxLimit = limits[1];
  }
  AfterSet(n);
  return true;
}

bool SetWPRotAxes(int32_t n, int32_t first, int32_t second, int32_t third, bool keepCount) {
  if (!IsGeneric()) return false;
  WPRecord* r = EditWPRecord(n);
  if (!r) return false;
  int32_t list[3];
  int count = 0;
  for (int32_t v : {first, second, third}) {
    // The first invalid index ends the list, so 2, -1, 0 sets axis 2 alone.
    if (!machtables::ValidAxisIndex(v)) break;
    list[count++] = v;
  }
  return ReorderWPRotAxes(r->rotAxes, count, list, keepCount);
}

bool ReorderWPRotAxes(WPRotAxes& block, int count, const int32_t* list, bool keepCount) {
  // A count of 0 is allowed with a null list and empties the chain.
  if (count < 0 || count > 3 || (count > 0 && !list)) return false;
  // A repeated axis would link a record to itself and put one node twice into the chain.
  for (int k = 0; k < count; ++k) {
    if (!machtables::ValidAxisIndex(list[k])) return false;
    for (int j = 0; j < k; ++j)
      if (list[j] == list[k]) return false;
  }
  int old[3];
  const int oldCount = ChainOrder(block, old);
  // With keepCount the new chain must be as long as the old one and have at most two axes. Nothing
  // has been changed yet at this point.
  if (keepCount && (count != oldCount || count > 2)) return false;
  struct Limits {
    bool limited = false;
    double min = 0, max = 0;
  } kept[3];
  // Limits are kept by place in the chain, not by axis. If the old order is 2, 0 and axis 2 is
  // limited to -90 and 90, the new order 0, 2 gives those limits to axis 0. They must be read
  // before the next loop clears the flags.
  for (int k = 0; k < oldCount; ++k) {
    const WPRotAxisRec& rec = block.rec[old[k]];
    kept[k] = Limits{rec.limited != 0, rec.minLimit, rec.maxLimit};
  }
  for (WPRotAxisRec& rec : block.rec) {
    rec.inUse = 0;
    rec.next = -1;
    rec.limited = 0;
  }
  for (int k = 0; k < count; ++k) {
    WPRotAxisRec& rec = block.rec[list[k]];
    rec.inUse = 1;
    // The list 2, 0 links record 2 to 0 and ends record 0 with -1.
    rec.next = k + 1 < count ? list[k + 1] : -1;
    if (kept[k].limited) {
      rec.limited = 1;
      rec.minLimit = kept[k].min;
      rec.maxLimit = kept[k].max;
    }
  }
  // Only work piece 1's block is carried into the definition.
  const WPRecord* wp1 = GetWPRecord(1);
  // The comparison is by address, so reordering a caller's own copy leaves the definition alone.
  if (wp1 && &wp1->rotAxes == &block) ApplyWP1Block();
  return true;
}

// ---- Work piece 1 of a generic machine ---------------------------------------------------------

bool CheckGenericWPChain() {
  // Accepts a chain in which, going up from the work piece, rotary axes come first and linear ones
  // after, with no index repeated within a kind. C, X, Y passes; X, C fails because a rotary axis
  // follows a linear one.
  if (!IsGeneric() || MachDefQuery::LathePart()) return false;
  const int w = WP1Node();
  if (w < 0) return false;
  std::vector<int> above;
  if (!NodesAbove(w, above)) return false;
  bool seenRot[3] = {}, seenLin[3] = {};
  bool linearPart = false;
  for (int i : above) {
    const CAxisDef* a = AxisAt(i);
    // A node that is not an axis, such as another component in between, also rules the chain out.
    if (!a || !machtables::ValidAxisIndex(a->axis())) return false;
    if (a->axis_type() == CAxisDef::kRotary) {
      if (linearPart || seenRot[a->axis()]) return false;
      seenRot[a->axis()] = true;
    } else if (a->axis_type() == CAxisDef::kLinear) {
      if (seenLin[a->axis()]) return false;
      seenLin[a->axis()] = true;
      linearPart = true;
    } else {
      return false;
    }
  }
  return true;
}

bool ApplyWPRotAxes(const WPRotAxes* block) {
  // The check precedes any edit, so false leaves the definition as it was.
  if (!CheckGenericWPChain()) return false;
  if (block) RebuildWPRotAxes(*block);
  // The cached rotation tree was built with the old axes.
  DropCachedMachTree();
  // Both refreshes read axis names from the definition and must come after the rebuild. With a
  // null block they are still done for the axes already there.
  RefreshFlowAxisSets();
  RefreshParkLocs();
  return true;
}

void RebuildWPRotAxes(const WPRotAxes& block) {
  // Works on a copy so that the table's block stays in document units. Points alone are scaled;
  // directions and angle limits have no length.
  WPRotAxes copy = block;
  for (WPRotAxisRec& rec : copy.rec)
    for (double& v : rec.point) v *= DocToMetres();
  if (WP1Node() < 0) return;

  for (int idx = 0; idx < 3; ++idx) {
    const AxisMatch match(CAxisDef::kRotary, idx);
    // Each pass deletes one node, so the definition bounds the passes.
    for (int pass = the_machine_def.node_count(); pass > 0; --pass) {
      // Fetched again in each pass, since the previous deletion moved the indices.
      const CNodeDef* wp = the_machine_def.node(WP1Node());
      int found = -1, below = -1;
      if (wp->parent().empty() || !match.find(wp->parent(), found, below)) break;
      // Copied before the deletion, because the children are matched by this name and take over
      // this parent.
      const MTKString name = the_machine_def.node(found)->name();
      const MTKString parent = the_machine_def.node(found)->parent();
      // The node below it on the way up, and any other child, hangs on its parent instead:
      // no node is left naming a parent that is gone.
      for (int k = 0; k < the_machine_def.node_count(); ++k)
        if (CNodeDef* child = the_machine_def.node(k); child->parent() == name) child->set_parent(parent);
      the_machine_def.delete_node(found);
    }
  }

  // For the order 2, 1 the B axis is put above the work piece first and C is then slipped in below
  // it, so the way up reads work piece, C, B.
  int order[3];
  const int count = ChainOrder(copy, order);
  // The second entry first: the head then goes between it and the work piece. A third entry
  // is not carried into the definition. A chain of one axis keeps that axis.
  if (count >= 2) InsertWPRotAxis(copy.rec[order[1]], order[1]);
  if (count >= 1) InsertWPRotAxis(copy.rec[order[0]], order[0]);

  // Node indices moved: the tables and the cached answers follow the definition. (The rotation
  // states keep no cached machine tree yet; once they do, it is dropped here too.)
  ResetMachDefQueryCache();
  RelinkWPTable();
  RelinkTGTable();
}

// Rewrites the axis sets of flow 1 with the axes above work piece 1 followed by those above turret
// group 1, nearest first in both parts. Other flows keep theirs.
void RefreshFlowAxisSets() {
  const int w = WP1Node();
  std::vector<MTKString> names;
  if (w >= 0) names = AxisNamesAbove(w, false);
  // Without turret group 1 the sets hold the work piece's axes alone.
  if (const int tg = GetTGNode(1); tg >= 0) {
    const std::vector<MTKString> tgNames = AxisNamesAbove(tg, false);
    names.insert(names.end(), tgNames.begin(), tgNames.end());
  }
  for (int i = 0; i < the_machine_def.axis_set_count(); ++i) {
    CFlowAxisSet* set = the_machine_def.axis_set(i);
    if (!set || set->id().flow != 1) continue;
    set->clear();
    for (const MTKString& n : names) set->add_axis(n);
  }
}

void RefreshParkLocs() {
  const int w = WP1Node();
  const std::vector<MTKString> rotary = w >= 0 ? AxisNamesAbove(w, true) : std::vector<MTKString>{};
  for (int i = 0; i < the_machine_def.park_loc_count(); ++i) {
    CParkLoc* loc = the_machine_def.park_loc(i);
    if (!loc || loc->id().fas.flow != 1) continue;
    bool rotaryHome = false;
    // Runs backwards because removing an entry shifts the ones after it.
    for (int k = loc->n_axes() - 1; k >= 0; --k) {
      // Noted before the entry may be removed, since it decides whether the new rotary axes are
      // entered at all.
      if (loc->axis_info(k).type == kParkRotaryHome) rotaryHome = true;
      const int node = FindMachNode(the_machine_def, loc->axis_name(k));
      // Drops names that no longer lead to a node as well as the rotary axes. Linear axes keep
      // their park data.
      if (node < 0 || AxisDefIsType(the_machine_def.node(node), CAxisDef::kRotary)) loc->remove_axis(k);
    }
    // A location that did not park a rotary axis at home ends up with no rotary axes.
    if (!rotaryHome) continue;
    CAxisParkInfo info;
    info.type = kParkRotaryHome;
    info.value = 0.0;
    info.order0 = 1;
    info.order1 = 1;
    for (const MTKString& n : rotary) loc->set_axis(n, info);
  }
}

void LoadGenericWPRotAxes() {
  ResetMachDefQueryCache();
  if (!IsGeneric() || MachDefQuery::LathePart()) return;

  // Neutral start: nothing in use, no links, and each axis pointing along its own principal
  // direction.
  WPRotAxes block{};
  for (int i = 0; i < 3; ++i) {
    block.rec[i].next = -1;
    block.rec[i].dir[i] = 1;
  }
  int inUse = 0;
  const bool read = ReadWPRotAxesRes(1, block);
  for (const WPRotAxisRec& rec : block.rec) inUse += rec.inUse ? 1 : 0;
  const int w = WP1Node();
  const int rotaryAbove = w >= 0 ? static_cast<int>(AxisNamesAbove(w, true).size()) : 0;
  // The part's block counts only if it uses as many axes as the definition has above work piece 1.
  // A block with two against a definition with one is dropped.
  const bool valid = read && inUse == rotaryAbove;

  bool legacy = false;
  TPt3d legacyPoint[2];
  if (refnums.docRefNum > 0) {
    // The old block is consulted only when the part has no newer one.
    Handle axis = GetDocRes(kAxis, 1, true);
    if (!axis || !*axis) {
      Handle h = GetDocRes(kNohd, 0, true);
      if (h && *h && static_cast<size_t>(GetHandleSize(h)) >= kNohdMinBytes) {
        double v[6];
        // Copied bytewise because offsets 10 and 34 are not multiples of 8, so the doubles are not
        // aligned.
        std::memcpy(v, reinterpret_cast<const uint8_t*>(*h) + kNohdFirstPoint, 3 * sizeof(double));
        std::memcpy(v + 3, reinterpret_cast<const uint8_t*>(*h) + kNohdSecondPoint, 3 * sizeof(double));
        legacyPoint[0] = P3(v);
        legacyPoint[1] = P3(v + 3);
        legacy = true;
      }
    }
  }

  if (!valid) {
    if (!legacy) {
      // With nothing usable in the part, the definition's axes stay and only the dependent data is
      // refreshed.
      ApplyWPRotAxes(nullptr);
      return;
    }
    ComputeWPRotAxes(1, block);
  }
  if (legacy) {
    int order[3];
    const int count = ChainOrder(block, order);
    // The old points go by place in the chain: the first to the head, the second to the axis after
    // it. A third axis keeps its point.
    for (int k = 0; k < count && k < 2; ++k) Put3(block.rec[order[k]].point, legacyPoint[k]);
  }
  ApplyWPRotAxes(&block);
}

// ---- Opposed and dependent work pieces ---------------------------------------------------------

bool CompareWPFrames(int32_t a, int32_t b, bool* reversed, bool* coaxial) {
  // Returns whether the Z axes are parallel in either sense; reversed tells which. Coaxial is
  // worked out separately and can be true without them being parallel.
  if (reversed) *reversed = false;
  if (coaxial) *coaxial = false;
  const WPRecord* ra = GetWPRecord(a);
  const WPRecord* rb = GetWPRecord(b);
  if (!ra || !rb) return false;
  // A work piece compared with itself needs no base CS: it is parallel, coaxial and not reversed.
  if (a == b) {
    if (coaxial) *coaxial = true;
    return true;
  }
  int16_t csA = 0, csB = 0;
  // Work pieces beyond the machine-side CS table have no base CS to compare.
  if (!BaseCSPair(a, b, csA, csB)) return false;
  bool rev = false;
  const bool parallel = CSZAxesParallel(csA, csB, &rev);
  if (reversed) *reversed = rev;
  if (coaxial) {
    trMatrix m, wb;
    GetWorldMatrix(the_machine_def, ra->node, m);
    GetWorldMatrix(the_machine_def, rb->node, wb);
    // The inverse of a's matrix times b's gives b's origin in a's frame. Its X and Y must be near
    // 0 and Z is free, so an origin at (0, 0, 0.8) is coaxial.
    InvertMatrix(m);
    ConcatMatrices(m, wb);
    const double f = MetresToDoc();
    *coaxial = std::fabs(m.m[0][3] * f) <= xAccuracy && std::fabs(m.m[1][3] * f) <= xAccuracy;
  }
  return parallel;
}

bool WPsReversed(int32_t a, int32_t b) {
  bool rev = false;
  // The reversed flag counts only when the axes are parallel.
  return CompareWPFrames(a, b, &rev, nullptr) && rev;
}

// Takes the first pair in id order that is both reversed and coaxial. The outputs are written only
// when one is found.
bool FindOpposedWPPair(int32_t* main, int32_t* sub) {
  const int32_t count = GetWPCount();
  for (int32_t i = 1; i <= count; ++i) {
    if (!GetWPRecord(i)) continue;
    for (int32_t j = i + 1; j <= count; ++j) {
      if (!GetWPRecord(j)) continue;
      bool rev = false, coax = false;
      if (!CompareWPFrames(i, j, &rev, &coax) || !rev || !coax) continue;
      bool revToFirst = false;
      // The member facing the same way as work piece 1 becomes the main one. With work piece 1 in
      // the pair, it is main itself.
      const bool withFirst = CompareWPFrames(1, i, &revToFirst, nullptr) && !revToFirst;
      if (main) *main = withFirst ? i : j;
      if (sub) *sub = withFirst ? j : i;
      return true;
    }
  }
  return false;
}

// The sub piece comes first, followed by the others that face its way. Without an opposed pair the
// list stays empty.
void CollectDependentWPs(std::vector<int32_t>& list) {
  list.clear();
  int32_t main = 0, sub = 0;
  if (!FindOpposedWPPair(&main, &sub)) return;
  list.push_back(sub);
  const int32_t count = GetWPCount();
  for (int32_t n = 1; n <= count; ++n) {
    if (n == main || n == sub || !GetWPRecord(n)) continue;
    bool rev = false;
    if (CompareWPFrames(sub, n, &rev, nullptr) && !rev) list.push_back(n);
  }
}

// If one dependent piece has a display frame, the whole dependent group gets the flag; the
// remaining work pieces lose it.
void ResetDependentWPFrames() {
  std::vector<int32_t> deps;
  CollectDependentWPs(deps);
  bool anyFrame = false;
  for (int32_t n : deps) anyFrame = anyFrame || HasDisplayFrame(n);
  const int32_t count = GetWPCount();
  for (int32_t n = 1; n <= count; ++n) {
    bool dependent = false;
    for (int32_t d : deps) dependent = dependent || d == n;
    SetWPDisplayFrameFlag(n, anyFrame && dependent);
  }
}

void SetDependentWPsDisplayFrame(bool flag) {
  std::vector<int32_t> deps;
  CollectDependentWPs(deps);
  for (int32_t n : deps) SetWPDisplayFrameFlag(n, flag);
}

// The gap between the two stock faces, measured along the sub piece's Z. With the main face at 50
// and the sub's base CS 300 away and reversed, the face lies at 250 in that CS; a sub stock up to
// 40 leaves 210.
double GetDependentWPDistance() {
  int32_t main = 0, sub = 0;
  if (!FindOpposedWPPair(&main, &sub)) return 0;
  int16_t csMain = 0, csSub = 0;
  if (!BaseCSPair(main, sub, csMain, csSub)) return 0;
  TPt3d face{0, 0, GetWPStockMax(main, 2)};
  TransformPosCS(face, csMain, csSub, true);
  return face.z - GetWPStockMax(sub, 2);
}

void SetDependentWPDistance(double distance) {
  std::vector<int32_t> deps;
  CollectDependentWPs(deps);
  if (deps.empty()) return;
  // Current minus wanted: from 210 to 100 the shift is 110 along Z. The same shift goes to the
  // whole dependent group, so its members keep their places to each other.
  const double d = GetDependentWPDistance() - distance;
  // A difference below the accuracy changes no flag and sends no notification.
  if (std::fabs(d) < xAccuracy) return;
  for (int32_t n : deps) {
    SetWPDisplayFrameFlag(n, true);
    trMatrix m;
    GetWPDisplayMatrix(n, m);
    TranslateMatrix(m, TPt3d{0, 0, d});
    SetWPDisplayMatrix(n, m);
  }
  NotifyMachineDataChanged();
}

// True for either member of the pair as soon as one of them has a display frame.
bool IsOpposedWP(int32_t n) {
  int32_t main = 0, sub = 0;
  if (!FindOpposedWPPair(&main, &sub)) return false;
  return (HasDisplayFrame(main) || HasDisplayFrame(sub)) && (n == main || n == sub);
}

bool OpposedWPHasDisplayFrame() {
  int32_t sub = 0;
  return FindOpposedWPPair(nullptr, &sub) && HasDisplayFrame(sub);
}
