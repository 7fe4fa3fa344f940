/*
 * Builds and reads the axis items and node-position records of link paths, writes the short moves
 * around interpolation markers, and replays the axis elements on a machine tree. ApplyAxisItem
 * maps a tree node to one of six value slots, and the position visitors, the position table and
 * the replay go through it, so the three item modes mean the same in each. Node positions are
 * matched by normalised id, so records for two stations of one turret group concern the same
 * entry. The replay sets axis states in the tree and does not put them back: a caller that needs
 * the old pose must save it first.
 */
#include "machine/interop/axis_items.h"

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "document/op_setters.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/position_machine.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

using lecodec::GetF64;
using lecodec::GetI32;
using lecodec::PutF64;
using lecodec::PutI32;

// The index of an axis node among x, y, z, A, B, C; -1 for none.
int32_t SlotIndex(const MachTree::AxisNode& node) {
  // Linear axis 1 gives 1 (y) and rotary axis 1 gives 4 (B). The -1 for other axes has to be
  // tested before the result is used as an array index.
  const int32_t i = node.axis_index();
  if (i < 0 || i > 2) return -1;
  if (node.axis_type() == MachTree::AxisNode::Linear) return i;
  if (node.axis_type() == MachTree::AxisNode::Rotary) return 3 + i;
  return -1;
}

bool IsAxisItemsKind(int32_t type) { return type == kFeatAxisMove || type == kFeatInitAxisState; }
bool IsNodePosKind(int32_t type) { return type == kFeatSetNodePos || type == kFeatInitNodePos; }

}  // namespace

// ---- Axis items ----

AxisMoveEntry MakeAxisItem(const std::string& name, int32_t mode, double value, double step) {
  // AxisMoveValue takes the value before the mode, the other way round from this function. Both
  // are numbers, so a mix-up here would still compile.
  return AxisMoveValue(name, value, mode, step);
}

// The stored name uses 16-bit characters and ends at the first zero or at the end of the array.
// Characters from 0x80 up become '?', so names that differ in such characters alone come out the
// same.
std::string AxisItemName(const AxisMoveEntry& item) {
  std::string out;
  for (char16_t c : item.name) {
    if (c == 0) break;
    out.push_back(c < 0x80 ? char(c) : '?');
  }
  return out;
}

// The step lies as eight raw bytes from extra[0] on. Copying them avoids the alignment and
// aliasing trouble of reading a double through a cast pointer.
double AxisItemStep(const AxisMoveEntry& item) {
  double step;
  std::memcpy(&step, &item.extra[0], 8);
  return step;
}

// Absolute and short-way items are not empty even at value 0, since 0 is then a target to go to
// and not a distance.
bool AxisItemIsEmpty(const AxisMoveEntry& item) {
  return item.kind == kAxisItemIncremental && std::fabs(item.value) <= 1e-15;
}

bool AddAxisItem(AxisMoveList& list, const AxisMoveEntry& item) {
  if (AxisItemIsEmpty(item)) return false;
  list.entries.push_back(item);
  return true;
}

// Names must match exactly and the first match wins. A second item for the same axis is therefore
// ignored by ApplyItemsToPos, while ReplayPathAxes walks the entries and applies both. The pointer
// leads into the list and is good while the list stays unchanged.
const AxisMoveEntry* FindAxisItem(const AxisMoveList& items, const MachTree::AxisNode& node) {
  for (const AxisMoveEntry& e : items.entries)
    if (AxisItemName(e) == node.name()) return &e;
  return nullptr;
}

// With the node at 350 and a target of 10 the nearest equal angle is 370. Limits of 0 to 360 then
// bring it back to 10, although that is the longer way round.
double ShortWayTarget(double target, const MachTree::AxisNode& node) {
  double v = NormalizeAngleToRef(node.state(), target);
  if (node.limits.limited && node.limits.max >= node.limits.min) {
    const double tol = InterOpAngleTol();
    // Whole turns into the range, as long as the range can hold the angle at all.
    for (int i = 0; i < 8 && v < node.limits.min - tol && v + 360.0 <= node.limits.max + tol; ++i) v += 360.0;
    // A turn is taken only if the result stays within the opposite limit. With limits of 0 to 90
    // an angle of 200 stays 200, because 200 - 360 = -160 lies below the range, so the result can
    // still be outside the limits.
    for (int i = 0; i < 8 && v > node.limits.max + tol && v - 360.0 >= node.limits.min - tol; ++i) v -= 360.0;
  }
  return v;
}

// An unknown mode answers false and leaves the values as they were.
bool ApplyAxisItem(const AxisMoveEntry& item, const MachTree::AxisNode& node, double values[6]) {
  const int32_t k = SlotIndex(node);
  if (k < 0) return false;
  switch (item.kind) {
    case kAxisItemAbsolute: values[k] = item.value; break;
    case kAxisItemIncremental: values[k] += item.value; break;
    // The short way is measured from the node's state in the tree, not from values[k] as the
    // incremental mode is. The tree's pose therefore matters for this mode.
    case kAxisItemShortWay: values[k] = ShortWayTarget(item.value, node); break;
    default: return false;
  }
  return true;
}

// ---- Node positions ----

void WriteNodePosRec(const NodePosition& p, uint8_t* rec) {
  // The fields do not fill the record: bytes 40 to 75, 160 to 167 and 176 to 179 are not written
  // here. A new record must be initialised beforehand, or those bytes hold whatever was in memory.
  PutI32(rec + kNodePosValid, p.valid ? 1 : 0);
  PutF64(rec + kNodePosPoint, p.pos.x);
  PutF64(rec + kNodePosPoint + 8, p.pos.y);
  PutF64(rec + kNodePosPoint + 16, p.pos.z);
  PutI32(rec + kNodePosID, int32_t(p.id.type));
  PutI32(rec + kNodePosID + 4, p.id.val.a);
  PutI32(rec + kNodePosID + 8, p.id.val.b);
  for (int i = 0; i < 7; ++i) {
    // Seven ids of 12 bytes each take up bytes 76 to 159; the id for i = 2 starts at 100.
    uint8_t* id = rec + kNodePosRelated + 12 * i;
    PutI32(id, int32_t(p.related[i].type));
    PutI32(id + 4, p.related[i].val.a);
    PutI32(id + 8, p.related[i].val.b);
  }
  // Six bits, one for each of x, y, z, A, B and C. The reader cuts the mask in the same way.
  PutI32(rec + kNodePosMask, p.mask & 63);
  PutI32(rec + kNodePosMode, p.mode);
}

NodePosition ReadNodePosRec(const uint8_t* rec) {
  NodePosition p;
  p.valid = GetI32(rec + kNodePosValid) != 0;
  p.pos = {GetF64(rec + kNodePosPoint), GetF64(rec + kNodePosPoint + 8), GetF64(rec + kNodePosPoint + 16)};
  const int32_t t = GetI32(rec + kNodePosID);
  // The type is a raw integer, so its range is tested before the cast to the enum. A value outside
  // 0 to 10 becomes Custom, and writing the position back then stores Custom in its place.
  p.id.type = t >= 0 && t <= 10 ? MachTree::NodeID::Type(t) : MachTree::NodeID::Custom;
  p.id.val = {GetI32(rec + kNodePosID + 4), GetI32(rec + kNodePosID + 8)};
  for (int i = 0; i < 7; ++i) {
    const uint8_t* id = rec + kNodePosRelated + 12 * i;
    const int32_t k = GetI32(id);
    p.related[i].type = k >= 0 && k <= 10 ? MachTree::NodeID::Type(k) : MachTree::NodeID::Custom;
    p.related[i].val = {GetI32(id + 4), GetI32(id + 8)};
  }
  p.mask = GetI32(rec + kNodePosMask) & 63;
  p.mode = GetI32(rec + kNodePosMode);
  return p;
}

// The second number is set to 0 so that ids of one group compare equal: stations {2, 5} and {2, 7}
// both become turret group {2, 0}. For tool nodes the group is looked up from the tool number. Ids
// must be normalised on both sides of a comparison.
MachTree::NodeID NormaliseNodeID(const MachTree::NodeID& id) {
  using T = MachTree::NodeID;
  T out = id;
  switch (id.type) {
    case T::ToolPos: out = T{T::TurretGroup, {id.val.a, 0}}; break;
    case T::Tool:
    case T::TouchOff:
    case T::HolderAttach: out = T{T::TurretGroup, {StepSvc::GetToolTG(id.val.a), 0}}; break;
    case T::Part: out = T{T::WorkPiece, {id.val.a, 0}}; break;
    default: break;
  }
  return out;
}

// ---- Move classes ----

void SetMoveClass(CFeature& f, int32_t value) { SetMoveNibbles(f, value); }

// Fields 5 and 6 are set as a pair, the same two that WriteMarkerMove sets when setField6 is true.
void MarkAxisMoveClass(CFeature& f, int32_t moveClass) {
  f.set_nibble(5, moveClass, true);
  f.set_nibble(6, 1, true);
}

// ---- Moves around interpolation markers ----

void WriteMarkerMove(int32_t rapidFlag, int32_t moveClass, const TPt3d& from, const TPt3d& to, PathBuffer& buf,
                     bool setField6) {
  CFeature f;
  // Just the value 1 gives a rapid; other values give a line.
  f.set_type(rapidFlag == 1 ? kFeatRapid : kFeatLine);
  f.init_attributes();
  f.set_start(from);
  f.set_end(to);
  f.set_nibble(5, moveClass, true);
  if (setField6) f.set_nibble(6, 1, true);
  // For the approach class AddApproachMove gets the buffer and takes over the adding. Adding the
  // feature here as well would bring the move in a second time.
  if (moveClass == kMoveApproach)
    AddApproachMove(f, buf);
  else
    buf.add(f);
}

void WriteMoveToXY(int32_t rapidFlag, const TPt3d& point, const TPt3d& xy, PathBuffer& buf) {
  WriteMarkerMove(rapidFlag, kMoveToXY, point, TPt3d{xy.x, xy.y, point.z}, buf, false);
}

void WriteMoveToZ(int32_t rapidFlag, int32_t moveClass, const TPt3d& point, double z, PathBuffer& buf, bool flag) {
  WriteMarkerMove(rapidFlag, moveClass, point, TPt3d{point.x, point.y, z}, buf, flag);
}

// The mirror of WriteMoveToZ: z is the height the move starts from and the point is its end. With
// z 50 and a point at z 2 the move runs from 50 down to 2 at the point's x and y.
void WriteMoveFromZ(int32_t rapidFlag, int32_t moveClass, double z, const TPt3d& point, PathBuffer& buf, bool flag) {
  WriteMarkerMove(rapidFlag, moveClass, TPt3d{point.x, point.y, z}, point, buf, flag);
}

// Class 13 here and class 14 in WritePlungeFromZ both have bits of 12 set, so IsPlainMoveClass
// answers false for these moves.
void WriteRetractToZ(int32_t rapidFlag, const TPt3d& point, double z, PathBuffer& buf) {
  WriteMoveToZ(rapidFlag, 13, point, z, buf, false);
}

void WritePlungeFromZ(int32_t rapidFlag, double z, const TPt3d& point, PathBuffer& buf) {
  WriteMoveFromZ(rapidFlag, 14, z, point, buf, false);
}

int32_t OpRapidIn(int16_t op) { return OpPathHasIJK(op) || GetMOpRapidIn(op) ? 1 : 0; }

// The order of the arguments matters: a is the operation being left and is tested at its end, b is
// the one being entered and is tested at its start.
bool LatheOpsLinkable(int16_t a, int16_t b) {
  if (!IsLatheOpWithTool(a) || !IsLatheOpWithTool(b) || !OpHasToolpath(a) || !OpHasToolpath(b)) return false;
  if (OpEndsOffPart(a) || OpStartsOffPart(b)) return false;
  if (IsOpToolCutDirMatch(a) != IsOpToolCutDirMatch(b)) return false;
  trOpInfo ia, ib;
  GetOpInfo(&ia, a);
  GetOpInfo(&ib, b);
  return ia.get(OpInfoCommon::kInsideOutside) == ib.get(OpInfoCommon::kInsideOutside);
}

// A depth per cut of 2 and n = 3 give 6, and a negative n turns the sign. An operation number
// below 1 gives 0 before anything is looked up.
double RepeatDepthShift(int16_t op, int32_t n) {
  if (op < 1 || GetOpBaseCSList(op) != GetOpCSList(op)) return 0;
  trOpInfo info;
  GetOpInfo(&info, op);
  return info.GetDepthPerCut() * n;
}

// ---- Tests on machine-axis moves ----

void ClearMachineAxisMasks(CFeature& f) {
  // With both masks at 0, AnyRotaryAxisMoves takes no axis out and compares the values of all
  // three.
  uint8_t* b = f.abc_block();
  if (!b) return;
  PutI32(b + kABCMaskStart, 0);
  PutI32(b + kABCMaskEnd, 0);
}

bool AnyRotaryAxisMoves(const CFeature& f) {
  // The cast is there to call abc_block(), and the block is only read. A feature without the block
  // has no machine-axis values and so no rotary move.
  uint8_t* b = const_cast<CFeature&>(f).abc_block();
  if (!b) return false;
  const int32_t m0 = GetI32(b + kABCMaskStart), m1 = GetI32(b + kABCMaskEnd);
  for (int i = 0; i < 3; ++i) {
    const int32_t bit = 8 << i;
    // A bit set at one end alone counts as a move whatever the angles are. A bit set at both ends
    // takes the axis out of the comparison. Otherwise the start angle, from byte 0 on, is compared
    // with the end angle, from byte 24 on.
    const bool s = (m0 & bit) != 0, e = (m1 & bit) != 0;
    if (s != e) return true;
    if (!s && std::fabs(GetF64(b + 8 * i) - GetF64(b + 24 + 8 * i)) > InterOpAngleTol()) return true;
  }
  return false;
}

bool IsNullMotion(const CFeature& f) {
  // Elements that are not motions count as null too, so a true answer does not mean that the
  // element is a motion.
  if (!IsPathMotionType(f.type)) return true;
  const double tol = 2e-4 * xAccuracy;
  const TPt3d s = f.start(), e = f.end();
  if (std::fabs(s.x - e.x) > tol || std::fabs(s.y - e.y) > tol || std::fabs(s.z - e.z) > tol) return false;
  // Equal end points are not enough: a full circle ends where it starts and still moves. Rotary
  // values play no part here; AnyRotaryAxisMoves answers for those.
  return !f.is_closed();
}

bool IsPlainMoveClass(const CFeature& f) {
  if (!IsPathMotionType(f.type) && f.type != kFeatAxisMove && !IsNodePosKind(f.type)) return false;
  const int c = f.nibble(5);
  // Classes 0 to 3 pass, while kMoveToXY fails because 7 & 12 is 4. A negative value passes as
  // well.
  return c < 0 || (c & 12) == 0;
}

int32_t RotaryAxisBit(const InterpSetAxis& slot) {
  if (!slot.node || slot.node->axis_index() < 0 || slot.node->axis_index() > 2) return 0;
  return 8 << slot.node->axis_index();
}

bool AxisValueDiffers(const MachTree::AxisNode& node, const double values[6]) {
  const int32_t k = SlotIndex(node);
  if (k < 0) return false;
  // The tolerance is 2.6e-5 radians turned into degrees, about 0.0015. The same number is used for
  // linear axes.
  return std::fabs(node.state() - values[k]) > 2.6e-5 * 180.0 / M_PI;
}

// The span between the tree's value and the wanted one, low end first: a state of 40 and a value
// of -10 give -10 to 40. An axis without a slot gives an interval of no length at its state.
void AxisInterval(const MachTree::AxisNode& node, const double values[6], double out[2]) {
  const int32_t k = SlotIndex(node);
  const double v = k < 0 ? node.state() : values[k];
  out[0] = std::min(node.state(), v);
  out[1] = std::max(node.state(), v);
}

// ---- Visitors ----

void ApplyItemsToPos(double pos[6], const AxisMoveList& items, const InterpSet& set) {
  // The walk goes over the set's slots and not over the items, so items for axes outside the set's
  // linear and rotary slots have no effect.
  auto apply = [&](const InterpSetAxis& slot) {
    if (!slot.node) return;
    if (const AxisMoveEntry* e = FindAxisItem(items, *slot.node)) ApplyAxisItem(*e, *slot.node, pos);
  };
  for (const InterpSetAxis& s : set.linear) apply(s);
  for (const InterpSetAxis& s : set.rotary) apply(s);
}

void ApplyPathItemsToPos(double pos[6], CPath& path, const InterpSet& set) {
  if (!path.is_open()) return;
  CFeature f;
  // The tree stays as it is while the position changes. Incremental items add up from element to
  // element, so 10 with two items of 5 becomes 20, but a short-way item is still measured from the
  // node's unchanged state.
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsAxisItemsKind(f.type)) continue;
    AxisMoveList items;
    if (f.unpack_custom(items)) ApplyItemsToPos(pos, items, set);
  }
}

void CollectNodePositions(std::vector<NodePosition>& list, CFeature& f) {
  if (const uint8_t* rec = f.node_pos_block()) list.push_back(ReadNodePosRec(rec));
}

bool AppendNodePositionFeature(const NodePosition& rec, int32_t type, int32_t mode, CPath& path) {
  uint8_t block[kNodePosRecSize];
  // WriteNodePosRec leaves part of the record alone, so the block has to be initialised first or
  // stack contents would go into the path.
  InitNodePosRec(block);
  NodePosition r = rec;
  r.mode = mode;
  WriteNodePosRec(r, block);
  CFeature f;
  if (!f.set_node_pos(type, block)) return false;
  path.append(f);
  return true;
}

bool WriteNodePosition(const NodePosition& rec, int32_t mode, CPath& path) {
  if (!rec.valid || !path.is_open()) return false;
  return AppendNodePositionFeature(rec, kFeatSetNodePos, mode, path);
}

bool WriteNodeRelease(const NodePosition& rec, int32_t mode, CPath& path) {
  if (!rec.valid) return false;
  // The fresh record keeps the id and leaves the related ids at none. TakeNodePosition drops the
  // node's earlier hold on reading it and, with no interpolation set to resolve, starts no new
  // one.
  NodePosition r;
  r.valid = true;
  r.id = rec.id;
  return WriteNodePosition(r, mode, path);
}

namespace {
// A single settings object, made on the first call, so its use does not depend on the order in
// which static objects are set up.
InterpMarkerSettings& MarkerSettings() {
  static InterpMarkerSettings s;
  return s;
}
}  // namespace

void SetInterpMarkerSettings(const InterpMarkerSettings& s) { MarkerSettings() = s; }
const InterpMarkerSettings& GetInterpMarkerSettings() { return MarkerSettings(); }

bool PolarInterpEnabledAt(int16_t op, int32_t position) {
  // The range is tested before the position is used as an index into the five entries, so -1 or 5
  // gives false.
  return position >= 0 && position < 5 && OpUsesPolarInterp(op) && MarkerSettings().polar[position];
}
bool CylInterpEnabledAt(int16_t op, int32_t position) {
  return position >= 0 && position < 5 && OpUsesCylInterp(op) && MarkerSettings().cyl[position];
}

void NodePositionTable::apply(CFeature& f, const MachTree::NodePtr& tree) {
  if (const uint8_t* rec = f.node_pos_block()) {
    NodePosition p = ReadNodePosRec(rec);
    p.id = NormaliseNodeID(p.id);
    // Replacing in place keeps at most one entry per normalised id, which lets find stop at its
    // first match.
    for (NodePosition& kept : positions_)
      if (kept.id == p.id) {
        kept = p;
        return;
      }
    positions_.push_back(p);
    return;
  }
  // Without a tree the axis names cannot be resolved. Node-position elements are handled above and
  // need no tree.
  if (!IsAxisItemsKind(f.type) || !tree) return;
  AxisMoveList items;
  if (!f.unpack_custom(items)) return;
  for (const AxisMoveEntry& e : items.entries) {
    auto* axis = dynamic_cast<MachTree::AxisNode*>(MachTree::FindNodeByName(AxisItemName(e), tree).get());
    // The cast gives null both for an unknown name and for a node that is not an axis. Rotary
    // items are passed over because a kept position holds just x, y and z.
    if (!axis || axis->axis_type() != MachTree::AxisNode::Linear) continue;
    for (NodePosition& kept : positions_) {
      // Each kept position is its own starting value: an incremental X item of 5 takes one at x 10
      // to 15 and another at x 20 to 25.
      double v[6] = {kept.pos.x, kept.pos.y, kept.pos.z, 0, 0, 0};
      if (!ApplyAxisItem(e, *axis, v)) continue;
      kept.pos = {v[0], v[1], v[2]};
    }
  }
}

const NodePosition* NodePositionTable::find(const MachTree::NodeID& id) const {
  const MachTree::NodeID n = NormaliseNodeID(id);
  for (const NodePosition& p : positions_)
    if (p.id == n) return &p;
  return nullptr;
}

MachTree::NodePtr NormaliseFeatureNodes(CFeature& f, const MachTree::NodePtr& tree) {
  uint8_t* rec = f.node_pos_block();
  if (!rec) return nullptr;
  NodePosition p = ReadNodePosRec(rec);
  p.id = NormaliseNodeID(p.id);
  p.mode = 2;
  // The record is rewritten inside f even without a tree. The path that f was read from must get
  // the feature back with put for the change to last, as in SetEntryStart.
  WriteNodePosRec(p, rec);
  return tree ? MachTree::FindNodeByID(p.id, tree) : nullptr;
}

void TransformFeaturePoints(CFeature& f, const trMatrix& m) {
  if (!IsPathMotionType(f.type)) return;
  if (!f.abc_block()) {
    f.transform(m);
    return;
  }
  TPt3d s = f.start(), e = f.end();
  TransformPos(s, m);
  TransformPos(e, m);
  f.set_start(s);
  f.set_end(e);
}

namespace {

// A node position being replayed: the node, the interpolation set it was written for and the
// point the node stands at in the frame of the set's part-side end (for a work piece, its part
// datum).
struct HeldNodePos {
  MachTree::NodeID id;  // normalised
  MachTree::NodePtr node, frame;
  InterpSet set;
  TPt3d pos;
};

bool IsHeldLinearAxis(const HeldNodePos& h, const MachTree::AxisNode* axis) {
  for (const InterpSetAxis& slot : h.set.linear)
    if (slot.node && slot.node.get() == axis) return true;
  return false;
}

// Moves the set's linear axes until the node stands at the held point. One step is exact for
// straight axes; a few more take up what a tilted chain leaves.
void PoseHeldNode(HeldNodePos& h) {
  // The node's origin in the frame is the last column of the transform. The loop ends once it is
  // within 1e-10 of the held point (1e-20 squared), or after four steps wherever it then stands.
  for (int k = 0; k < 4; ++k) {
    PositionInterpLinearAxes(h.node, h.frame, h.set, 0, 0, h.pos);
    trMatrix m;
    MachTree::GetNodeTransform(*h.node, *h.frame, m);
    const TPt3d at{m.m[0][3], m.m[1][3], m.m[2][3]};
    const TPt3d d = at - h.pos;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= 1e-20) return;
  }
}

// A node-position element: a valid record for a node whose interpolation set resolves in the
// tree holds that node at its point until another record for the same node replaces it; a
// record without a set (a release) lets the node go.
void TakeNodePosition(const uint8_t* rec, const MachTree::NodePtr& tree, std::vector<HeldNodePos>& held) {
  const NodePosition p = ReadNodePosRec(rec);
  const MachTree::NodeID id = NormaliseNodeID(p.id);
  // The old hold goes before the validity test, so an invalid record also lets its node go.
  std::erase_if(held, [&](const HeldNodePos& h) { return h.id == id; });
  if (!p.valid) return;
  InterpSetInfo ids;
  for (int i = 0; i < 7; ++i) ids.ids[i] = p.related[i];
  HeldNodePos h;
  h.id = id;
  h.set = MakeInterpSet(ids, tree);
  // The node is looked up by the record's own id and not by the normalised one, so a tool is held
  // at its own point and not at its turret group's. If the tree lacks it, the set's first end node
  // takes its place.
  h.node = MachTree::FindNodeByID(p.id, tree, MachTree::Down);
  if (!h.node) h.node = MachTree::FindNodeByID(ids.ids[0], tree, MachTree::Down);
  // A work piece's points are read in its part datum's frame, as the replay poses toolpaths.
  h.frame = FrameNodeFor(MachTree::FindNodeByID(ids.ids[1], tree, MachTree::Down));
  if (!h.node || !h.frame || !h.set.linear[0].node) return;
  h.pos = p.pos;
  // Posed at once, so that the elements that follow find the linear axes where this record puts
  // them.
  PoseHeldNode(h);
  held.push_back(std::move(h));
}

}  // namespace

void ReplayPathAxes(CPath& path, const MachTree::NodePtr& tree) {
  if (!tree || !path.is_open()) return;
  std::vector<HeldNodePos> held;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (IsNodePosKind(f.type)) {
      if (const uint8_t* rec = f.node_pos_block()) TakeNodePosition(rec, tree, held);
      continue;
    }
    if (!IsAxisItemsKind(f.type)) continue;
    AxisMoveList items;
    if (!f.unpack_custom(items)) continue;
    // Posing waits until the element's items have all been read. Separate X and Z items then make
    // one target, and rotary axes named after them are already turned when the node is placed.
    std::vector<bool> moved(held.size(), false);
    for (const AxisMoveEntry& e : items.entries) {
      MachTree::NodePtr n = MachTree::FindNodeByName(AxisItemName(e), tree);
      auto* axis = dynamic_cast<MachTree::AxisNode*>(n.get());
      if (!axis) continue;
      double v[6] = {0, 0, 0, 0, 0, 0};
      const int32_t k = SlotIndex(*axis);
      // A linear axis of a held node's set carries that node's coordinate, not a machine value.
      bool taken = false;
      // One linear axis can belong to the sets of several held nodes. Each gets the item in its
      // own frame, and the axis is then not set from the item as a machine value.
      for (size_t h = 0; h < held.size() && k >= 0 && k <= 2; ++h) {
        if (!IsHeldLinearAxis(held[h], axis)) continue;
        double p[6] = {held[h].pos.x, held[h].pos.y, held[h].pos.z, 0, 0, 0};
        if (ApplyAxisItem(e, *axis, p)) held[h].pos = {p[0], p[1], p[2]};
        moved[h] = true;
        taken = true;
      }
      if (taken) continue;
      if (k >= 0) {
        // Starting from the axis's state makes incremental items add to it: 30 with an item of 15
        // becomes 45.
        v[k] = axis->state();
        ApplyAxisItem(e, *axis, v);
        axis->set_state(v[k]);
      } else if (e.kind == kAxisItemIncremental) {
        axis->set_state(axis->state() + e.value);
      } else {
        // An axis without a slot takes the value as it stands, for short-way items too.
        axis->set_state(e.value);
      }
    }
    // The rotary and other axes of the element first, then the held nodes to their points.
    for (size_t h = 0; h < held.size(); ++h)
      if (moved[h]) PoseHeldNode(held[h]);
  }
}
