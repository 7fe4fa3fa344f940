/*
 * Turns marker, tool-control, axis-synch and set-node-position elements of a flow's path into
 * changes of the iterator's state. CallMarkerHandler and CallCToolHandler look an element up by
 * text or code, fetch the flow, and pass both with the working state to one of the small handlers.
 * Facts about the flow, such as feed, offset and current operation, go into FlowInfo; turret-group
 * and work-piece facts go into the state vectors, which the flows share. The change-over handlers
 * need the flow's Next fields to be filled beforehand, and copy them to the Cur fields or load the
 * tool they lead to. Couplings and incidental-cutting rules live in containers of the same working
 * state.
 */
#include "machine/progitr/prog_itr_handlers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/machine_def_seam.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/drill_expand.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/elements/axis_records.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"

using MachTree::AxisNode;
using MachTree::NodePtr;

namespace {

// "go on": the element is consumed unless switch 12 asks for it to be delivered as well.
bool GoOn(const ProgItr::impl& d) { return d.Settings.Switch12 == 0; }

// Work-piece numbers count from 1 and the vector from 0, so number 2 gives WPStates[1]. Null also
// covers a number inside the vector whose work piece does not exist.
WPState* WP(ProgItr::impl& d, int32_t wp) {
  return wp >= 1 && wp <= int32_t(d.WPStates.size()) && WPExists(wp) ? &d.WPStates[size_t(wp - 1)] : nullptr;
}
// Numbered from 1 like WP, but only the range is tested here.
TGState* TG(ProgItr::impl& d, int32_t tg) {
  return tg >= 1 && tg <= int32_t(d.TGStates.size()) ? &d.TGStates[size_t(tg - 1)] : nullptr;
}

// Work-piece spindle setters that carry over to the linked work piece.
template <class Fn>
void ForWPAndLinked(ProgItr::impl& d, WPState& w, Fn fn) {
  // LinkedWP is an index from 0 with -1 for none, unlike the numbers in the elements. The flag
  // tells fn whether to reverse the direction: the work piece itself gets false, the linked one
  // gets true when LinkDir is 0 or less.
  fn(w, false);
  if (w.LinkedWP >= 0 && w.LinkedWP < int32_t(d.WPStates.size())) fn(d.WPStates[size_t(w.LinkedWP)], w.LinkDir <= 0);
}

// ---- Tool-control handlers ----

bool OnTurretSpindle(const CFeature& b, FlowInfo&, ProgItr::impl& d) {  // code 4
  const int32_t a = ctool::A(b);
  // Below 1 no group is named and the element is done. A number above the range changes nothing
  // either, but the answer is then false.
  if (a < 1) return true;
  if (TGState* g = TG(d, a)) {
    g->RPM = ctool::C(b);
    g->Dir = ctool::B(b) != 0 ? 1 : 0;
  }
  return false;
}

bool OnRotHint(const CFeature& b, FlowInfo& f, ProgItr::impl&) {  // code 5
  f.RotHint.preference = ctool::A(b);
  return true;
}

bool OnUserFeed(const CFeature& b, FlowInfo& f, ProgItr::impl&) {  // code 37
  // A programmed feed replaces the operation's feed outright, so the factor returns to 1 and an
  // earlier percentage does not scale it.
  f.ProgFeed = ctool::At<double>(b, 42);
  f.FeedFactor = 1.0;
  return true;
}

bool OnCRC(const CFeature& b, FlowInfo& f, ProgItr::impl& d) {  // codes 11, 12, 13
  // After a failed edge path the element is swallowed and CRCState keeps its value.
  if (f.EdgePathFailed) return true;
  const int32_t code = ctool::Code(b);
  f.CRCState = code == 11 ? 1 : (code == 12 ? 2 : 0);
  return GoOn(d);
}

bool OnEntryFeed(const CFeature&, FlowInfo& f, ProgItr::impl&) {  // code 15
  trOpInfo info;
  const int16_t op = f.CurOp.id.op;
  // Without an operation or its info the feed becomes 0, so the previous operation's feed does not
  // linger. The test of op comes first so that GetOpInfo is not asked about operation 0.
  f.ProgFeed = op >= 1 && GetOpInfo(&info, op) ? info.GetEntryFeed(GetOpTool(op)) : 0.0;
  f.FeedFactor = ProgItr::FeedFactor(op);
  return true;
}

bool OnEndEntry(const CFeature&, FlowInfo& f, ProgItr::impl&) {  // code 16
  trOpInfo info;
  const int16_t op = f.CurOp.id.op;
  // Ends what code 15 began: the normal feed for the operation's tool replaces the entry feed, and
  // the factor below returns to 1.
  f.ProgFeed = op >= 1 && GetOpInfo(&info, op) ? info.GetFeed(GetOpTool(op)) : 0.0;
  f.FeedFactor = 1.0;
  return true;
}

bool OnFeedPct(const CFeature& b, FlowInfo& f, ProgItr::impl&) {  // code 17
  // ProgFeed stays as it is. Codes 15, 16 and 37 set both values and so end the effect of this
  // one.
  f.FeedFactor = ctool::At<double>(b, 42);
  return true;
}

// Mode, on/off state and direction are stored first, for the work piece and its linked one; the
// speed follows, either as fixed RPM or as surface speed. True means the element does not apply to
// this operation or names no usable work piece.
bool OnWPSpindle(const CFeature& b, FlowInfo& f, ProgItr::impl& d) {  // code 53
  const int16_t op = f.CurOp.id.op;
  const bool util = IsLUtilityOp(op);
  // An operation that does not control the work-piece spindle gets past this test only as a lathe
  // utility operation while FeatState is 0.
  if (!OpControlsWPSpindle(op) && (!util || f.FeatState != 0)) return true;
  WPState* w = WP(d, ctool::A(b));
  if (!w) return true;
  const double speed = ctool::C(b);
  const bool cw = ctool::B(b) != 0;
  ForWPAndLinked(d, *w, [&](WPState& s, bool invert) {
    s.SpinMode = f.FlowNum;
    s.RPMSet = speed > 0 ? 1 : 0;
    // The linked spindle turns the other way when invert is set: cw true with invert true gives 0,
    // cw false with invert true gives 1.
    s.Dir = (cw != invert) ? 1 : 0;
  });
  // In these cases the value is taken as plain RPM, whatever OpUsesCSS would say of the operation.
  if (util || f.FeatState != 0) {
    ForWPAndLinked(d, *w, [&](WPState& s, bool) {
      s.RPMFixed = 1;
      s.RPM = speed;
    });
    return false;
  }
  // A speed of 0 or less has just set RPMSet to 0. The stop then leaves RPM, SUPM and RPMFixed
  // with their last values.
  if (!w->RPMSet) return false;
  const bool fixed = !OpUsesCSS(op);
  ForWPAndLinked(d, *w, [&](WPState& s, bool) {
    // One of the two speed fields is written and the other keeps its old value, so RPMFixed must
    // be read to know which one counts.
    s.RPMFixed = fixed ? 1 : 0;
    if (fixed)
      s.RPM = speed;
    else
      s.SUPM = speed;
  });
  return false;
}

bool OnSpinKind(const CFeature& b, FlowInfo&, ProgItr::impl& d) {  // code 54
  if (WPState* w = WP(d, ctool::A(b))) w->SpinKind = ctool::B(b) != 0 ? 1 : 0;
  return GoOn(d);
}

bool OnDrillPlanes(const CFeature& b, FlowInfo& f, ProgItr::impl&) {  // code 55
  f.DrillPlanes[0] = ctool::At<double>(b, 42);
  f.DrillPlanes[1] = ctool::At<double>(b, 50);
  return true;
}

bool OnTCP(const CFeature& b, FlowInfo& f, ProgItr::impl& d) {  // code 56
  // The element's first field is the on/off value, not a group number, so the flow's current group
  // is meant. With no such group the change is dropped.
  if (TGState* g = TG(d, f.CurTG)) g->TCPState = ctool::A(b) != 0 ? 1 : 0;
  return GoOn(d);
}

bool OnLinkWPs(const CFeature& b, FlowInfo&, ProgItr::impl& d) {  // code 57
  WPState* a = WP(d, ctool::A(b));
  WPState* c = WP(d, ctool::B(b));
  // Both work pieces must exist, otherwise no link is made.
  if (a && c) a->Link(*c);
  return GoOn(d);
}

bool OnUnlinkWP(const CFeature& b, FlowInfo&, ProgItr::impl& d) {  // code 58
  WPState* a = WP(d, ctool::A(b));
  // The second number has to name an existing work piece, but the partner released below is found
  // through the first one's own link.
  if (a && ctool::B(b) >= 0 && WP(d, ctool::B(b))) {
    if (a->LinkedWP >= 0 && a->LinkedWP < int32_t(d.WPStates.size())) {
      // The partner must be reset before the first work piece's LinkedWP is overwritten, as that
      // index is the way to it. -1 and 1 are the values Reset gives an unlinked work piece.
      WPState& other = d.WPStates[size_t(a->LinkedWP)];
      other.LinkedWP = -1;
      other.LinkDir = 1;
    }
    a->LinkedWP = -1;
    a->LinkDir = 1;
  }
  return GoOn(d);
}

bool OnSpinMode(const CFeature& b, FlowInfo& f, ProgItr::impl& d) {  // code 59
  WPState* w = WP(d, ctool::A(b));
  if (!w) return GoOn(d);
  // Zero means fixed RPM, and SUPM and MaxSpeed then keep their old values. Unlike code 53, this
  // one leaves the linked work piece alone.
  const uint8_t css = ctool::At<uint8_t>(b, 46);
  w->SpinMode = f.FlowNum;
  w->RPMFixed = css == 0 ? 1 : 0;
  if (css != 0) {
    w->SUPM = ctool::At<double>(b, 47);
    w->MaxSpeed = ctool::At<double>(b, 55);
  }
  return GoOn(d);
}

// ---- Marker handlers ----

bool OnAxisSetChange(const CFeature&, FlowInfo& f, ProgItr::impl& d) {
  const bool sameSet = f.NextAxisSet == f.CurAxisSet;
  // The same axis set can come with different interpolation axes, so both must match before the
  // marker is dropped as changing nothing.
  const bool sameInterp = InterpSetIDsEqual(MakeInterpSetIDs(f.NextInterp), MakeInterpSetIDs(f.CurInterp));
  if (sameSet && sameInterp) return true;
  f.CurAxisSet = f.NextAxisSet;
  // Goes through TakeNextInterp because OtherRotAxes has to be collected again for the new set.
  f.TakeNextInterp();
  return GoOn(d);
}

bool OnOpSwitch(const CFeature&, FlowInfo& f, ProgItr::impl& d) {
  // Number and instance together identify an operation: going from operation 5 instance 0 to
  // operation 5 instance 1 counts as a switch and raises OpCounter.
  if (!(f.CurOp.id.op == f.NextOp.id.op && f.CurOp.id.inst == f.NextOp.id.inst)) {
    f.CurOp = f.NextOp;
    ++f.OpCounter;
  }
  return GoOn(d);
}

bool OnTCIDChange(const CFeature&, FlowInfo& f, ProgItr::impl& d) {
  TGState* g = TG(d, f.NextTG);
  const int32_t t = GetOpTool(f.NextOp.id.op);
  // The change is made for the operation to come, so group and tool are those of the Next fields.
  // An operation without a tool leaves the loaded one in place.
  if (!g || t <= 0) return false;
  g->SetTool(t);
  // Offset and sub-position follow only once the group reports t as its tool, so that they
  // describe what is really loaded.
  if (g->tool_number() == t) {
    f.TLOffset = GetOpTLOffset(f.NextOp.id.op);
    f.ToolSubPos = GetToolSubPos(t);
  }
  return false;
}

bool OnTlOffset(const CFeature& m, FlowInfo& f, ProgItr::impl&) {
  const uint8_t* data = nullptr;
  // The payload need not be aligned for a 4-byte read, hence memcpy. A shorter payload leaves the
  // offset unchanged.
  if (m.marker_data(&data) >= 4 && data) std::memcpy(&f.TLOffset, data, 4);
  return false;
}

bool OnSubPos(const CFeature& m, FlowInfo& f, ProgItr::impl&) {
  const uint8_t* data = nullptr;
  if (m.marker_data(&data) >= 2 && data) {
    // Going through an int16_t lets the assignment below convert the value, sign included, to the
    // field's own type.
    int16_t v = 0;
    std::memcpy(&v, data, 2);
    f.ToolSubPos = v;
  }
  return false;
}

bool OnPolarOn(const CFeature&, FlowInfo& f, ProgItr::impl& d) {
  if (f.FeatPolar) return true;
  // Polar interpolation needs a rotary axis in the current set. Without one an error is recorded
  // and FeatPolar stays 0, so the matching off marker is swallowed too.
  if (f.CurInterp.rotary[0].node) {
    f.FeatPolar = 1;
    return false;
  }
  d.Errors.add(ProgItrErr_RotAxisNeeded(f.CurOp.id.op));
  return true;
}

bool OnPolarOff(const CFeature&, FlowInfo& f, ProgItr::impl&) {
  if (!f.FeatPolar) return true;
  f.FeatPolar = 0;
  // Branches chosen during polar interpolation must not carry over into the motion after it.
  f.LoadBranch = f.PosBranch = 0;
  return false;
}

bool OnCylOn(const CFeature&, FlowInfo& f, ProgItr::impl&) {
  if (f.FeatWrapped) return true;
  f.FeatWrapped = 1;
  // The depth is taken once, from the operation current when wrapping starts. OnCylOff leaves it
  // in place, so FeatWrapped tells whether wrapping is on.
  f.WrapDepth = OpCylValue(f.CurOp.id.op);
  return false;
}

bool OnCylOff(const CFeature&, FlowInfo& f, ProgItr::impl&) {
  if (!f.FeatWrapped) return true;
  f.FeatWrapped = 0;
  return false;
}

bool OnFeedPerMin(const CFeature&, FlowInfo& f, ProgItr::impl&) {
  f.FeedPerRev = 0;
  return true;
}

bool OnFeedPerRev(const CFeature&, FlowInfo& f, ProgItr::impl&) {
  f.FeedPerRev = 1;
  return true;
}

bool OnUtilOpError(const CFeature& m, FlowInfo& f, ProgItr::impl& d) {
  const uint8_t* data = nullptr;
  const int32_t n = m.marker_data(&data);
  if (n > 0 && data) {
    // The search for the NUL is bounded by the payload's length, so a text without one is still
    // read inside the marker.
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size_t(n)));
    if (!text.empty()) d.Errors.add(ProgItrErr_UtilOpErr(f.CurOp.id.op, text));
  }
  return true;
}

bool OnParkLoc(const CFeature&, FlowInfo&, ProgItr::impl&) { return true; }

bool OnClearIncidental(const CFeature&, FlowInfo&, ProgItr::impl& d) {
  d.IncidentalRules.clear();
  return true;
}

// Its named fields ("tool", "part", "tg", "tool_pos", "remove") are read from the marker's
// custom fields, which no marker writer fills yet: the marker changes nothing.
bool OnModIncidental(const CFeature&, FlowInfo&, ProgItr::impl&) { return true; }

bool OnToolEventEntry(const CFeature& b, FlowInfo& f, ProgItr::impl& d) { return ProgItr::OnToolEvent(b, f, d); }
bool OnStateChangeEntry(const CFeature& b, FlowInfo& f, ProgItr::impl& d) {
  return ProgItr::OnStateChangeEvent(b, f, d);
}
bool OnTCLockEntry(const CFeature& b, FlowInfo& f, ProgItr::impl& d) { return ProgItr::OnTCLock(b, f, d); }
bool OnSyncEntry(const CFeature& b, FlowInfo& f, ProgItr::impl& d) { return ProgItr::ReachSync(b, f, d); }

}  // namespace

// The array size is fixed in the header, so a new row needs kMarkerHandlerCount raised with it. A
// row too many does not compile, and a row too few leaves a null name that GetMarkerHandlerMap
// would try to make a string from.
const MarkerHandlerEntry MarkerHandlerTable[kMarkerHandlerCount] = {
    {"MRK.PI.InterOp AxisSet Change", OnAxisSetChange},
    {"MRK.PI.InterOp Op Switch", OnOpSwitch},
    {"MRK.PI.InterOp TC Lock", OnTCLockEntry},
    {"MRK.PI.InterOp TC ID Change", OnTCIDChange},
    {"MRK.UTool.TlOffset", OnTlOffset},
    {"MRK.UTool.SubPos", OnSubPos},
    {"MRK.PI.PolarInterpOn", OnPolarOn},
    {"MRK.PI.PolarInterpOff", OnPolarOff},
    {"MRK.PI.CylInterpOn", OnCylOn},
    {"MRK.PI.CylInterpOff", OnCylOff},
    {"MRK.PI.FeedPerMin", OnFeedPerMin},
    {"MRK.PI.FeedPerRev", OnFeedPerRev},
    {"MRK.PI.UtilOpError", OnUtilOpError},
    {"MRK.PI.ParkLoc", OnParkLoc},
    {"MRK.PI.ClearIncidental", OnClearIncidental},
    {"MRK.PI.ModIncidental", OnModIncidental},
};

// Codes in table order; several have no name of their own in eCToolType.
const CToolHandlerEntry CToolHandlerTable[kCToolHandlerCount] = {
    {7, OnToolEventEntry},
    {8, OnStateChangeEntry},
    {UserFeedCT, OnUserFeed},
    {StartEntryCT, OnEntryFeed},
    {EndEntryCT, OnEndEntry},
    {FeedPctCT, OnFeedPct},
    {LatheRPMCT, OnWPSpindle},
    {ToolRPMCT, OnTurretSpindle},
    {59, OnSpinMode},
    {SpindleModeCT, OnSpinKind},
    {TCPModeCT, OnTCP},
    {57, OnLinkWPs},
    {58, OnUnlinkWP},
    {9, OnSyncEntry},
    {13, OnCRC},
    {11, OnCRC},
    {12, OnCRC},
    {5, OnRotHint},
    {RLevelCT, OnDrillPlanes},
};

const std::map<std::string, ProgItrHandler>& GetMarkerHandlerMap() {
  static const std::map<std::string, ProgItrHandler> map = [] {
    std::map<std::string, ProgItrHandler> m;
    // emplace keeps the first entry for a key, so a name repeated further down the table would
    // have no effect.
    for (const MarkerHandlerEntry& e : MarkerHandlerTable) m.emplace(e.name, e.handler);
    return m;
  }();
  return map;
}

const std::map<int32_t, ProgItrHandler>& GetCToolHandlerMap() {
  static const std::map<int32_t, ProgItrHandler> map = [] {
    std::map<int32_t, ProgItrHandler> m;
    // Codes may share a handler, as 11, 12 and 13 do, but a code leads to one handler.
    for (const CToolHandlerEntry& e : CToolHandlerTable) m.emplace(e.code, e.handler);
    return m;
  }();
  return map;
}

bool CallMarkerHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber) {
  if (element.type != kFeatMarker) return false;
  // A damaged record may lack the name's NUL: such a name matches nothing.
  const size_t n = strnlen(element.u.custom_feat.name, kMarkerNameSize);
  if (n == kMarkerNameSize) return false;
  const auto& map = GetMarkerHandlerMap();
  const auto it = map.find(std::string(element.u.custom_feat.name, n));
  if (it == map.end()) return false;
  // The flow is looked up after the handler, so a marker with no handler causes no log line even
  // when the flow does not exist.
  FlowInfo* flow = itr.flow_info(flowNumber);
  if (flow == nullptr) {
    KvLogInfo("program iterator: marker \"%s\" for flow %d, which does not exist", it->first.c_str(),
              flowNumber);
    return false;
  }
  return it->second(element, *flow, itr.get_impl());
}

bool CallCToolHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber) {
  if (element.type != kFeatCTool) return false;
  const int32_t code = element.u.ctool.code;
  // This answer and the one for a code without a handler come before the flow is looked up, so
  // they are true even for a flow number that does not exist.
  if (code == kIteratorOwnCToolCode) return true;
  const auto& map = GetCToolHandlerMap();
  const auto it = map.find(code);
  if (it == map.end()) return true;
  FlowInfo* flow = itr.flow_info(flowNumber);
  if (flow == nullptr) {
    KvLogInfo("program iterator: tool-control code %d for flow %d, which does not exist", code,
              flowNumber);
    return false;
  }
  return it->second(element, *flow, itr.get_impl());
}

// ---- Couplings ----

bool CoupleAxes(const NodePtr& follower, const NodePtr& leader, int32_t mode, CouplingMap& couplings) {
  const AxisNode* fa = MachTree::AsAxis(follower.get());
  const AxisNode* la = MachTree::AsAxis(leader.get());
  if (!fa || !la) return false;
  // Mode 1 gives a ratio of 1 and other modes -1, except that mode 0 works the sign out below from
  // the axis directions.
  double ratio = mode == 1 ? 1.0 : -1.0;
  if (mode == 0) {
    // Directions can be compared only between two axes of the same type, and the type Other is
    // ruled out as well.
    if (fa->axis_type() != la->axis_type() || fa->axis_type() == AxisNode::Other) return false;
    auto dirOf = [](const AxisNode& a, const NodePtr& n) {
      TPt3d dir{0, 0, 1};
      if (const auto* l = dynamic_cast<const MachTree::LinearAxisNode*>(&a)) dir = l->direction;
      if (const auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(&a)) dir = r->direction;
      // Into machine coordinates: the frame of the axis in the frame of the tree's root.
      NodePtr root = MachTree::FindNodeByType(MachTree::NodeID::Root, n, MachTree::Up);
      // With no root above it, the axis keeps its direction in its own frame.
      if (!root) return dir;
      trMatrix m;
      MachTree::GetNodeTransform(*n, *root, m);
      return TransformNorm(dir, m);
    };
    const TPt3d a = dirOf(*fa, follower), b = dirOf(*la, leader);
    const TPt3d c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // For unit directions the cross product's length is the sine of the angle between them. The
    // limit applies to its square: 6.76e-14 is 2.6e-7 squared, so axes more than about 0.000015
    // degrees out of parallel are refused.
    if (c.x * c.x + c.y * c.y + c.z * c.z > 6.76e-14) return false;
    // Only the sense is left to decide: (0,0,1) with (0,0,-1) has a dot product of -1, which gives
    // a ratio of -1.
    ratio = a.x * b.x + a.y * b.y + a.z * b.z > 0 ? 1.0 : -1.0;
  }
  // The key is the follower, so an axis follows one leader at a time and a new coupling replaces
  // the old one. The states of both axes at this moment are stored with the ratio.
  couplings[follower->id()] = CouplingRecord{leader->id(), fa->state(), la->state(), ratio};
  return true;
}

void CoupleBoth(const NodePtr& a, const NodePtr& b, CouplingMap& couplings) {
  if (!a || !b) return;
  // Each axis becomes the follower of the other. Mode 0 treats the two alike, so an unsuitable
  // pair is refused both ways and leaves the map unchanged.
  CoupleAxes(a, b, 0, couplings);
  CoupleAxes(b, a, 0, couplings);
}

// Removes the record in which the node is the follower; records that name it as leader stay.
void Uncouple(const NodePtr& node, CouplingMap& couplings) {
  if (node) couplings.erase(node->id());
}

bool HandleAxisSynch(ProgItr& itr, const CFeature& element, int32_t) {
  ProgItr::impl& d = itr.get_impl();
  AxisSynchRec rec;
  if (d.Tree && element.axis_synch(rec)) {
    // A name may fill its field completely, with no NUL at the end, so the length is bounded by
    // the field's size.
    const std::string first(rec.name, strnlen(rec.name, sizeof rec.name));
    const std::string second(rec.name2, strnlen(rec.name2, sizeof rec.name2));
    // Kind 3 needs just the first name. For the other kinds the first axis follows the second.
    if (rec.kind == 3)
      Uncouple(MachTree::FindNodeByName(first, d.Tree), d.Couplings);
    else
      CoupleAxes(MachTree::FindNodeByName(first, d.Tree), MachTree::FindNodeByName(second, d.Tree), rec.kind,
                 d.Couplings);
  }
  return GoOn(d);
}

CompState* NodePosOwnerState(ProgItr& itr, const MachTree::NodeID& id) {
  using T = MachTree::NodeID;
  ProgItr::impl& d = itr.get_impl();
  // Generic because the three vectors hold different state types. The number counts from 1.
  auto at = [](auto& states, int32_t n) -> CompState* {
    return n >= 1 && n <= int32_t(states.size()) ? &states[size_t(n - 1)] : nullptr;
  };
  switch (id.type) {
    case T::TurretGroup:
    case T::ToolPos: return at(d.TGStates, id.val.a);
    case T::WorkPiece:
    case T::Part: return at(d.WPStates, id.val.a);
    case T::Tool:
    case T::TouchOff:
    // These ids carry a tool number, so the tool's group is found first and its state is the
    // owner.
    case T::HolderAttach: return at(d.TGStates, StepSvc::GetToolTG(id.val.a));
    case T::Component: return at(d.AccessoryStates, id.val.a);
    default: return nullptr;
  }
}

bool HandleSetNodePos(ProgItr& itr, const CFeature& element, int32_t) {
  CFeature f = element;
  const uint8_t* rec = f.node_pos_block();
  if (!rec) return true;
  if (CompState* state = NodePosOwnerState(itr, ReadNodePosRec(rec).id))
    state->SetNodePos(rec, itr.get_impl().Tree);
  return true;
}

// ---- Incidental cutting ----

namespace {
// Kind 6 reads a as a tool, which must have status 2. Kind 5 reads a as a turret group and b as a
// tool position within that group's range. Other kinds are refused.
bool RuleValid(const IncidentalRule& r) {
  if (!WPExists(r.part)) return false;
  if (r.kind == 6) return GetToolStatus(r.a) == 2;
  if (r.kind == 5) return TGExists(r.a) && r.b >= GetTGMinToolPos(r.a) && r.b <= GetTGMaxToolPos(r.a);
  return false;
}
}  // namespace

bool AddIncidentalRule(ProgItr::impl& d, const IncidentalRule& rule) {
  if (!RuleValid(rule)) return false;
  // The rules stay sorted, so one search finds both a possible equal rule and the place for a new
  // one. Appending at the end would break the search here and in RemoveIncidentalRule.
  auto it = std::lower_bound(d.IncidentalRules.begin(), d.IncidentalRules.end(), rule);
  if (it != d.IncidentalRules.end() && *it == rule) return false;
  d.IncidentalRules.insert(it, rule);
  return true;
}

bool RemoveIncidentalRule(ProgItr::impl& d, const IncidentalRule& rule) {
  if (!RuleValid(rule)) return false;
  auto it = std::lower_bound(d.IncidentalRules.begin(), d.IncidentalRules.end(), rule);
  // lower_bound stops at the first rule not less than the one sought, which may be a different
  // rule, so equality is tested before anything is erased.
  if (it == d.IncidentalRules.end() || !(*it == rule)) return false;
  d.IncidentalRules.erase(it);
  return true;
}
