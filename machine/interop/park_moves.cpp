/*
 * Works out which events lie between two consecutive operations of a flow, finds the park location
 * the machine definition gives each one, and appends the axis moves, markers and tool-change
 * elements to a path. The tool and operation tests feed CollectParkEvents, whose events become a
 * list sorted by order0, then order1, with the on-part or off-part event as its pivot.
 * WriteExitParkMoves writes the records behind the exit pivot, then those ahead of the entry
 * pivot; WriteEntryParkMove moves to the entry pivot's own location. ParkState carries tool, tool
 * group and work piece from event to event, so groups must be written in list order.
 */
#include "machine/interop/park_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_services.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/tg_index_time.h"
#include "machine/simbridge/qsx_bridge.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

// The upcast to trFeature comes first, so the byte offsets used below count from that base part
// wherever it sits inside CFeature.
uint8_t* Bytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }

void AppendCTool(int32_t code, int32_t value, CPath& path) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  // Offset 42 is not a multiple of four, so the value is copied bytewise rather than stored
  // through an int32_t pointer.
  std::memcpy(Bytes(f) + 42, &value, 4);
  path.append(f);
}

void AppendValueMarker(const char* name, double value, CPath& path) {
  CFeature f;
  MakeMarkerFeature(name, f);
  std::memcpy(Bytes(f) + 72, &value, 8);
  path.append(f);
}

// The timing of a tool's turret group; a group without a definition is a one-way turret with
// stations 0 and times 0.
struct TGTiming {
  bool turret = true;
  bool bidirectional = false;
  int32_t first = 0, last = 0;
  double lock = 0, unlock = 0, perIndex = 0;
};
TGTiming TimingOf(int32_t tg) {
  TGTiming t;
  const CTGDef* d = GetTGDef(tg);
  if (!d) return t;
  // Types 0 and 3 count as turrets. IndexSteps hands this flag to TGIndexSteps as the record's
  // changer field, 1 for a turret and 0 for any other type.
  t.turret = d->get_type() == 0 || d->get_type() == 3;
  t.bidirectional = d->get_bidirectional();
  t.first = d->get_min_tool_pos();
  t.last = d->get_max_tool_pos();
  t.lock = d->get_tool_change_lock();
  t.unlock = d->get_tool_change_unlock();
  t.perIndex = d->get_tool_change_per_index();
  return t;
}

// A null iterator gives a null result, so the callers only have to test the pointer they get back.
FlowInfo* FlowOf(ProgItr* itr, int32_t flow) { return itr ? itr->flow_info(flow) : nullptr; }

// Without flow information the axis set name is empty, but the ID still carries the flow number.
FlowAxisSetID CurFAS(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = FlowOf(itr, flow);
  return FlowAxisSetID{f ? f->CurAxisSet : std::string(), flow};
}
FlowAxisSetID NextFAS(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = FlowOf(itr, flow);
  return FlowAxisSetID{f ? f->NextAxisSet : std::string(), flow};
}

const CMachDef& DefOf(ProgItr* itr) { return itr ? itr->GetMachDef() : the_machine_def; }

bool Exists(int16_t op) { return op > 0; }
int32_t ToolOf(int16_t op) { return op > 0 ? int32_t(GetOpTool(op)) : 0; }

MachTree::AxisNode* AxisNamed(ProgItr* itr, const std::string& name) {
  if (!itr || !itr->GetTree()) return nullptr;
  MachTree::NodePtr n = MachTree::FindNodeByName(name, itr->GetTree());
  // The cast gives null for a node that is not an axis. The pointer does not own the node: the
  // local NodePtr ends here, so the result is valid only as long as the tree keeps the node.
  return dynamic_cast<MachTree::AxisNode*>(n.get());
}

// Factor for linear values held in metres: 0.1 becomes 100 in a metric part and about 3.937 in an
// inch part. Rotary values must not go through it.
double MetresToPart() { return PartUnitsInches() ? 39.37007874 : 1000.0; }

}  // namespace

// ---- Tool and operation tests ----------------------------------------------------------------------------

bool ToolsDifferTG(int32_t a, int32_t b) { return a > 0 && b > 0 && a != b && GetToolTG(a) != GetToolTG(b); }

// Asks only within one tool group; tools of different groups are ToolsDifferTG's case, so the two
// tests are never both true.
bool ToolsDifferStation(int32_t a, int32_t b) {
  return a > 0 && b > 0 && a != b && GetToolTG(a) == GetToolTG(b) && GetToolTGPos(a) != GetToolTGPos(b);
}

// Expects both tools in one group, as only a's group is looked up. A station difference returns
// false here because ToolsDifferStation already covers it.
bool ToolsDifferID(int32_t a, int32_t b) {
  if (a <= 0 || b <= 0 || a == b || ToolsDifferStation(a, b)) return false;
  const int32_t tg = GetToolTG(a);
  const CTGDef* d = GetTGDef(tg);
  const bool changer = d && (d->get_type() == 3 || d->get_type() == 4);
  // The special case needs the highest group number to be 1 and the group to have one station.
  // There, one tool failing IsToolATC is enough to force a change without comparing IDs; in every
  // other group the same situation means no ID change.
  const bool single = GetTGMaxID() == 1 && d && d->tool_pos_count() == 1;
  if (changer && single) {
    if (!IsToolATC(a) || !IsToolATC(b)) return true;
  } else if (!IsToolATC(a) || !IsToolATC(b)) {
    return false;
  }
  return GetToolID(a) != GetToolID(b);
}

// A missing tool on either side counts as a change. Two different tool numbers may still need
// none: same group, same station and no ID difference give false.
bool ToolChangeNeeded(int32_t a, int32_t b) {
  if (a <= 0 || b <= 0) return true;
  return a != b && (ToolsDifferTG(a, b) || ToolsDifferStation(a, b) || ToolsDifferID(a, b));
}

bool OpsNeedToolChange(int16_t a, int16_t b) {
  if (!Exists(a) || !Exists(b)) return true;
  return ToolChangeNeeded(ToolOf(a), ToolOf(b));
}

// A missing operation or tool gives false here, the opposite of OpsNeedToolChange, because there
// are no two offsets to compare.
bool OpTLOffsetsDiffer(int16_t a, int16_t b) {
  return Exists(a) && Exists(b) && ToolOf(a) > 0 && ToolOf(b) > 0 && GetOpTLOffset(a) != GetOpTLOffset(b);
}

bool OpWorkpiecesDiffer(int16_t a, int16_t b) {
  return Exists(a) && Exists(b) && GetOpWorkpiece(a) != GetOpWorkpiece(b);
}

// The operations keep no program-stop flag yet.
bool OpIsProgStop(int16_t) { return false; }

// ignoreOffsets switches off the program stop test together with the offset test; tool and work
// piece changes still count.
bool OpsNeedToolStop(int16_t a, int16_t b, bool ignoreOffsets) {
  if (!Exists(a) || !Exists(b)) return true;
  if (OpsNeedToolChange(a, b) || OpWorkpiecesDiffer(a, b)) return true;
  return !ignoreOffsets && (OpTLOffsetsDiffer(a, b) || OpIsProgStop(a));
}

// The arguments are not interchangeable: the end of a and the start of b are what is tested.
bool OpsNeedLeavePart(int16_t a, int16_t b, bool ignoreOffsets) {
  return OpsNeedToolStop(a, b, ignoreOffsets) || OpEndsOffPart(a) || OpStartsOffPart(b);
}

bool WPJumpNeeded(ProgItr* itr, int32_t flow, int16_t op) {
  if (!itr || !Exists(op)) return false;
  const int32_t w = GetOpWorkpiece(op);
  const int32_t g = GetToolTG(ToolOf(op));
  const int32_t held = itr->GetTGCurWP(g);
  // First ask the group that will cut: if it stands at work piece 1 and op is on 2, that is a
  // jump. A held value of 0 proves nothing, so the test goes on to the group the flow uses now,
  // and only if that is another group.
  if (g > 0 && held > 0 && held != w) return true;
  const FlowInfo* f = FlowOf(itr, flow);
  if (!f || f->CurTG <= 0 || f->CurTG == g) return false;
  const int32_t cur = itr->GetTGCurWP(f->CurTG);
  return cur > 0 && cur != w;
}

int32_t IndexSteps(int32_t tg, int32_t fromStation, int32_t toStation) {
  const TGTiming t = TimingOf(tg);
  TurretIndexData rec;
  rec.changer = t.turret ? 1 : 0;
  rec.bidirectional = t.bidirectional ? 1 : 0;
  rec.first = t.first;
  rec.last = t.last;
  return TGIndexSteps(rec, fromStation, toStation);
}

// Picks the tool that part-relative park types are measured from. With useFrom set, from tool 3
// and to tool 5, a machine that is not multi-task gives 5, since the next tool wins regardless of
// useFrom. A multi-task machine gives 3 when the state's work piece is 1 and 0 otherwise. A result
// of 0 makes RecordPartRelative decline, so the axes park at machine values.
int16_t ParkToolFor(int16_t fromOp, int16_t toOp, bool useFrom, const ParkState& state) {
  const int16_t chosen = useFrom ? fromOp : toOp;
  int32_t sel, from, to;
  if (!Exists(chosen)) {
    // With the chosen operation missing, the tool in the state stands in for both sides.
    sel = from = to = state.tool;
  } else {
    sel = ToolOf(chosen);
    from = ToolOf(fromOp);
    to = ToolOf(toOp);
  }
  if (sel <= 0) return 0;
  if (!MachDefQuery::IsMultiTaskMachine()) return int16_t(to > 0 ? to : from);
  return state.wp == 1 ? int16_t(sel) : 0;
}

// ---- Park lists ----------------------------------------------------------------------------------------

void InsertParkRecord(ParkList& list, const ParkRecord& r) {
  // upper_bound places a record behind those with equal orders, so ties keep the order of
  // insertion: adding A (10, 0), B (5, 0) and C (10, 0) gives B, A, C.
  auto it = std::upper_bound(list.begin(), list.end(), r, [](const ParkRecord& a, const ParkRecord& b) {
    return a.order0 != b.order0 ? a.order0 < b.order0 : a.order1 < b.order1;
  });
  list.insert(it, r);
}

int FindPivot(const ParkList& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].event == OnPartParkEvent || list[i].event == OffPartParkEvent) return int(i);
  // No pivot means the machine definition has no usable on-part or off-part location for this axis
  // set, and the callers then write no parks around it.
  return -1;
}

OpChangePos GetOpChangePos(const CMachDef& def, const FlowAxisSetID& fas) {
  OpChangePos p;
  const OpChangeInfo info = def.get_op_change_info(fas);
  const CAutoParkInfo* a = def.auto_park_loc(CAutoParkID{info.park_event, fas});
  if (!a) return p;
  // Mode 1 puts the operation change ahead of park events with the same two orders, mode 2 behind
  // them.
  p.mode = info.before ? 1 : 2;
  p.order0 = a->order0;
  p.order1 = a->order1;
  return p;
}

namespace {

// A lathe drilling operation (lathe kind 3) with a toolpath.
bool LatheDrillWithPath(int16_t op) {
  if (!Exists(op) || GetOpMachineType(op) != 1 || !OpHasToolpath(op)) return false;
  trOpInfo info;
  return GetOpInfo(&info, op) && info.kind() == 3;
}

}  // namespace

namespace {

// A rotary value differs when it is more than a hundred angle tolerances (2.6e-7 radian) away.
constexpr double kRotParkTolDeg = 2.6e-7 * 100 * 180.0 / 3.14159265358979323846;

// Both interpolation sets turn the same rotary axes (by name, slot by slot).
bool SameRotaryAxes(const InterpSet& a, const InterpSet& b) {
  for (int i = 0; i < 2; ++i) {
    const auto& x = a.rotary[i].node;
    const auto& y = b.rotary[i].node;
    // A slot filled on one side only is a difference; two empty slots match.
    if (bool(x) != bool(y)) return false;
    if (x && x->name() != y->name()) return false;
  }
  return true;
}

// Diff1stAngle and Diff2ndAngle: a rotary axis of the set stands elsewhere than where the
// position after the entry path puts it.
void CollectRotaryDiffs(const InterpSet& set, const FlowMachinePos& pos, std::vector<int32_t>& events) {
  const double rot[3] = {pos.rot.x, pos.rot.y, pos.rot.z};
  for (int i = 0; i < 2; ++i) {
    const auto& n = set.rotary[i].node;
    if (!n) continue;
    const int idx = n->axis_index();
    // The axis index selects the x, y or z angle of the position, so a rotary axis with an index
    // outside 0 to 2 is not compared.
    if (idx < 0 || idx > 2) continue;
    if (std::fabs(n->state() - rot[idx]) > kRotParkTolDeg) events.push_back(i == 0 ? Diff1stAngle : Diff2ndAngle);
  }
}

// F's cut joins T's on one work piece with the same rotary axes: only their angles can ask for a
// park between them.
bool StaysOnPart(ProgItr* itr, int32_t flow, int16_t F, int16_t T) {
  const FlowInfo* f = FlowOf(itr, flow);
  return f && OpHasToolpath(F) && !OpEndsOffPart(F) && OpHasToolpath(T) && !OpStartsOffPart(T) &&
         GetOpWorkpiece(F) == GetOpWorkpiece(T) && SameRotaryAxes(f->CurInterp, f->NextInterp);
}

bool PositionAfterEntry(ProgItr* itr, int32_t flow, CPath* entryPath, FlowMachinePos& pos) {
  const InterOpServices& svc = GetInterOpServices();
  CPath empty;
  // The position service takes a path by reference, so a missing or closed entry path is replaced
  // by an opened empty one. The service itself is optional: if it is not set the result is false
  // and no angle event is collected.
  empty.open(2, -1);
  CPath& path = entryPath && entryPath->is_open() ? *entryPath : empty;
  return svc.FlowPosAfterPath && svc.FlowPosAfterPath(path, itr, flow, true, pos);
}

}  // namespace

// The order of the pushes matters. Events with equal orders stay in push order in the park list,
// and the first record of a group decides which location the group moves to.
void CollectParkEvents(ProgItr* itr, int32_t flow, int16_t F, int16_t T, std::vector<int32_t>& events,
                       CPath* entryPath) {
  events.clear();
  if (Exists(F) && OpIsProgStop(F)) events.push_back(ProgStop);
  if (!Exists(T)) {
    // With no next operation there is no tool or angle to compare. Changes of group and work piece
    // are picked up later by CollectFlowEndParkLocs and CollectProgramEndParkLocs.
    events.push_back(FlowEnd);
    return;
  }
  const FlowInfo* flowInfo = FlowOf(itr, flow);
  // Selects one of two angle checks that never both run: with rotary parking the next set's axes
  // are compared here, without it the current set's axes are compared at the end, under stricter
  // conditions.
  const bool rotaryPark = DefOf(itr).rotary_park != 0;
  FlowMachinePos after;
  const bool haveAfter = flowInfo && PositionAfterEntry(itr, flow, entryPath, after);
  // The side-change angles of T's rotation state that DiffRotSide reads are not kept by the
  // rotation state, so that event is never collected.
  if (rotaryPark && haveAfter) CollectRotaryDiffs(flowInfo->NextInterp, after, events);
  if (Exists(F)) events.push_back(ForcedOffPart);
  const int32_t tool = ToolOf(T);
  if (tool <= 0) {
    // The remaining tests all depend on T's tool, so an operation without one ends here; it still
    // asks for its own event when it follows another operation.
    if (Exists(F)) events.push_back(NonToolUtilOp);
    return;
  }
  const FlowInfo* f = FlowOf(itr, flow);
  const int32_t tg = GetToolTG(tool);
  if (f && f->CurTG > 0 && f->CurTG != tg) events.push_back(TGChange);
  const int32_t current = itr ? itr->GetTGToolNum(tg) : 0;
  const int32_t station = GetToolTGPos(tool);
  // A group holding no tool counts as standing at station 0, so a first tool at station 3 gives
  // ToolPosChange.
  const int32_t curStation = current > 0 ? GetToolTGPos(current) : 0;
  if (station != curStation) events.push_back(ToolPosChange);
  // Needs the station to be unchanged, so at most one of ToolPosChange, ToolIDChange and
  // ToolSubPosChange is collected. An ID change takes precedence over a sub-position change.
  if (current > 0 && current != tool && station == curStation) {
    if (ToolsDifferID(current, tool)) {
      events.push_back(ToolIDChange);
    } else if (std::fabs(GetToolSubPos(current) - GetToolSubPos(tool)) > xAccuracy) {
      events.push_back(ToolSubPosChange);
    }
  }
  // Compared with the offset the flow holds now, not with F's, so the test also works when there
  // is no previous operation.
  if (f && f->TLOffset != GetOpTLOffset(T)) events.push_back(ToolOffsetChange);
  if (WPJumpNeeded(itr, flow, T)) {
    // The two events are collected as a pair, but the state's work piece switches at BeforeWPJump;
    // groups written after that are measured from the new work piece.
    events.push_back(BeforeWPJump);
    events.push_back(AfterWPJump);
  }
  // One tool drilling on the turning spindle, then milling on its own (or the other way round):
  // the spindle the tool turns with changes.
  if (Exists(F) && ToolOf(F) == tool &&
      ((LatheDrillWithPath(F) && IsMillOp(T)) || (IsMillOp(F) && LatheDrillWithPath(T))))
    events.push_back(TurningMillingSpindleTransition);
  // Without rotary parking the angles are compared only between two cuts that stay on the part,
  // against the axes that turn now.
  if (!rotaryPark && haveAfter && StaysOnPart(itr, flow, F, T)) CollectRotaryDiffs(flowInfo->CurInterp, after, events);
}

bool AddAutoParkLoc(const CMachDef& def, const FlowAxisSetID& fas, int32_t event, ParkList& list) {
  const CAutoParkInfo* a = def.auto_park_loc(CAutoParkID{event, fas});
  // Both the event's entry and the location it names must exist. An event that fails here is left
  // out of the list, and because actions are written from the list, its tag and action are left
  // out too.
  if (!a || def.find_park_loc(ParkLocID{a->park_loc, fas}) < 0) return false;
  InsertParkRecord(list, ParkRecord{a->order0, a->order1, a->park_loc.str(), event});
  return true;
}

void CollectAutoParkLocs(const CMachDef& def, const FlowAxisSetID& fas, const std::vector<int32_t>& events,
                         bool offPart, ParkList& list) {
  list.clear();
  // The pivot goes in first, so events sharing its orders land behind it and are handled while
  // leaving the previous operation.
  AddAutoParkLoc(def, fas, offPart ? OffPartParkEvent : OnPartParkEvent, list);
  for (int32_t e : events) AddAutoParkLoc(def, fas, e, list);
}

// This list has no pivot; the caller writes it whole, from index 0. False means there is nothing
// to write, not a failure.
bool CollectFlowEndParkLocs(ProgItr* itr, int32_t flow, const FlowAxisSetID& fas, ParkList& list) {
  list.clear();
  const FlowInfo* f = FlowOf(itr, flow);
  if (f && f->CurTG != f->NextTG) AddAutoParkLoc(DefOf(itr), fas, TGChange, list);
  if (f && f->CurWP != f->NextWP) AddAutoParkLoc(DefOf(itr), fas, BeforeWPJump, list);
  return !list.empty();
}

// Completes the work piece change begun by the flow-end list: BeforeWPJump belongs there,
// AfterWPJump here. WriteExitParkMoves asks for it with the next axis set.
bool CollectProgramEndParkLocs(ProgItr* itr, int32_t flow, const FlowAxisSetID& fas, ParkList& list) {
  list.clear();
  const FlowInfo* f = FlowOf(itr, flow);
  if (f && f->CurWP != f->NextWP) AddAutoParkLoc(DefOf(itr), fas, AfterWPJump, list);
  AddAutoParkLoc(DefOf(itr), fas, ProgramEnd, list);
  return !list.empty();
}

// ---- Event actions ---------------------------------------------------------------------------------------

void WriteAutoParkEvtFeature(int32_t event, CPath& path) { AppendCTool(kAutoParkEvtCT, event, path); }
void WriteMoveToEvtLocFeature(int32_t event, CPath& path) { AppendCTool(kMoveToEvtLocCT, event, path); }

void WriteTCIDChangeMarker(int16_t tool, ProgItr*, CPath& path) {
  double t = 0;
  if (const CTGDef* d = GetTGDef(GetToolTG(tool))) {
    CToolPos p;
    // get_tool_pos takes an index counted from the group's first station: station 5 in a group
    // starting at 1 is index 4. If the group or station is not found, the marker is still written
    // with a time of 0.
    if (d->get_tool_pos(GetToolTGPos(tool) - d->get_min_tool_pos(), p)) t = p.id_change_time();
  }
  AppendValueMarker(kMrkTCIDChange, t, path);
}

void WriteTCIndexMarkers(int16_t tool, ProgItr* itr, int32_t flow, CPath& path) {
  const int32_t tg = GetToolTG(tool);
  const TGTiming t = TimingOf(tg);
  AppendValueMarker(kMrkTCUnlock, t.unlock, path);
  // The turn must sit between the unlock and lock markers. A real axis move is preferred, and the
  // timed marker is the fallback: three steps at 0.4 per index give 1.2. With no current tool in
  // the group the steps, and so the time, are 0.
  if (!WriteToolPosChangeAxisMove(tool, itr, flow, path)) {
    const int32_t current = itr ? itr->GetTGToolNum(tg) : 0;
    const int32_t steps = current > 0 ? IndexSteps(tg, GetToolTGPos(current), GetToolTGPos(tool)) : 0;
    AppendValueMarker(kMrkTCIndex, t.perIndex * steps, path);
  }
  AppendValueMarker(kMrkTCLock, t.lock, path);
}

bool WriteToolPosChangeAxisMove(int16_t tool, ProgItr* itr, int32_t flow, CPath& path) {
  const int32_t tg = GetToolTG(tool);
  {
    // The bridge's moves are collected in a scratch path, so nothing reaches the caller's path
    // unless the bridge reports success.
    CPath written;
    written.open(2, -1);
    bool byModule;
    {
      // buf writes into written, so its scope ends before written is read back.
      PathBuffer buf(&written, PathBufParams());
      byModule = QSX::MakeToolPosChangeAxisMoves(tool, flow, itr, &buf);
    }
    if (byModule) {
      CFeature f;
      for (int32_t i = 0; i < written.count(); ++i)
        if (written.get(i, f)) path.append(f);
      return true;
    }
  }
  const CTGDef* d = GetTGDef(tg);
  // From here on, each false return leaves path untouched, and WriteTCIndexMarkers then writes the
  // index time instead.
  if (!d || d->get_tc_axis().empty()) return false;
  MachTree::AxisNode* axis = AxisNamed(itr, d->get_tc_axis().str());
  if (!axis) return false;
  CToolPos station;
  if (!d->get_tool_pos(GetToolTGPos(tool) - d->get_min_tool_pos(), station)) return false;
  double target = station.tc_axis_val();
  int32_t mode = kAxisItemAbsolute;
  if (axis->axis_type() == MachTree::AxisNode::Rotary) {
    // Whole turns are added or removed until the target lies within one turn upwards of the
    // present angle, so the axis runs in the increasing direction. At 300 degrees a station at 30
    // becomes 390; at 10 degrees a target of 400 becomes 40. The tolerance keeps a station that is
    // already reached from costing a full turn.
    const double cur = axis->state();
    while (target < cur - InterOpAngleTol()) target += 360.0;
    while (target >= cur + 360.0 - InterOpAngleTol()) target -= 360.0;
  } else {
    target *= MetresToPart();
  }
  AxisMoveList items;
  items.entries.push_back(MakeAxisItem(axis->name(), mode, target));
  CFeature f;
  if (!f.set_axis_move_list(kFeatAxisMove, items)) return false;
  MarkAxisMoveClass(f, kMoveOffPart);
  path.append(f);
  return true;
}

bool WriteToolSubPosAxisMove(int16_t tool, ProgItr* itr, CPath& path) {
  const CTGDef* d = GetTGDef(GetToolTG(tool));
  CToolPos station;
  if (!d || !d->get_tool_pos(GetToolTGPos(tool) - d->get_min_tool_pos(), station)) return false;
  // The station names the axis, the tool supplies the target. When no move can be made the result
  // is false and only the event's tag remains in the path, as WriteParkEventAction does not use
  // the result.
  if (station.get_sub_pos_axis().empty()) return false;
  MachTree::AxisNode* axis = AxisNamed(itr, station.get_sub_pos_axis().str());
  if (!axis) return false;
  const bool rotary = axis->axis_type() == MachTree::AxisNode::Rotary;
  AxisMoveList items;
  items.entries.push_back(MakeAxisItem(axis->name(), rotary ? kAxisItemShortWay : kAxisItemAbsolute, GetToolSubPos(tool)));
  CFeature f;
  if (!f.set_axis_move_list(kFeatAxisMove, items)) return false;
  MarkAxisMoveClass(f, kMoveOffPart);
  path.append(f);
  return true;
}

// Used only to break ties between items with equal orders: a ToolIDChange (2) then goes ahead of a
// ToolOffsetChange (4).
int32_t ParkEventRank(int32_t event) {
  switch (event) {
    case ToolPosChange: return 1;
    case ToolIDChange: return 2;
    case ToolSubPosChange: return 3;
    default: return 4;
  }
}

std::vector<ParkEventItem> OrderParkEventItems(const std::vector<ParkEventItem>& items) {
  std::vector<ParkEventItem> out = items;
  // The sort is stable, so items equal in orders and rank keep their place in the park list.
  std::stable_sort(out.begin(), out.end(), [](const ParkEventItem& a, const ParkEventItem& b) {
    if (a.order0 != b.order0) return a.order0 < b.order0;
    if (a.order1 != b.order1) return a.order1 < b.order1;
    return ParkEventRank(a.event) < ParkEventRank(b.event);
  });
  return out;
}

void WriteParkEventAction(const ParkEventItem& item, ProgItr* itr, int32_t flow, int16_t toOp, ParkState& state,
                          CPath& path) {
  // The tag comes ahead of the action and is written even for events that have no action of their
  // own.
  WriteAutoParkEvtFeature(item.event, path);
  const int16_t toTool = int16_t(ToolOf(toOp));
  switch (item.event) {
    case TGChange:
      if (Exists(toOp)) {
        state.tool = toTool;
        state.tg = GetToolTG(toTool);
      } else {
        // At the end of a flow there is no next operation to name a tool, so the state takes the
        // next group and whatever tool that group holds.
        const FlowInfo* f = FlowOf(itr, flow);
        state.tg = f ? f->NextTG : 0;
        state.tool = state.tg > 0 && itr ? int16_t(itr->GetTGToolNum(state.tg)) : 0;
      }
      break;
    case ToolPosChange:
      state.tool = toTool;
      WriteTCIndexMarkers(toTool, itr, flow, path);
      break;
    case ToolIDChange:
      state.tool = toTool;
      WriteTCIDChangeMarker(toTool, itr, path);
      break;
    case ToolSubPosChange:
      state.tool = toTool;
      WriteToolSubPosAxisMove(toTool, itr, path);
      break;
    case BeforeWPJump: {
      const FlowInfo* f = FlowOf(itr, flow);
      // Later part-relative parks of this link are measured from the next work piece; without flow
      // information the old one stays.
      state.wp = f ? f->NextWP : state.wp;
      break;
    }
    case FlowEnd: {
      CFeature s;
      MakeSyncPointFeature(-1, 0, false, true, s);
      path.append(s);
      break;
    }
    default:
      break;
  }
}

void WriteParkGroupEvents(const ParkList& list, size_t first, size_t end, ProgItr* itr, int32_t flow, int16_t toOp,
                          const OpChangePos& ocp, ParkState& state, InterOpEvents& events, CPath& path) {
  std::vector<ParkEventItem> items;
  for (size_t i = first; i < end && i < list.size(); ++i)
    items.push_back(ParkEventItem{list[i].event, list[i].order0, list[i].order1});
  auto before = [&](const ParkEventItem& it) {
    return ocp.order0 != it.order0 ? ocp.order0 < it.order0 : ocp.order1 < it.order1;
  };
  auto same = [&](const ParkEventItem& it) { return ocp.order0 == it.order0 && ocp.order1 == it.order1; };
  // Places event 4, the operation change, among the actions. With ocp at (20, 0), an item at (10,
  // 0) asks for nothing; one at (30, 0) lies beyond it, so event 4 is asked for ahead of the
  // action and again after it. An item at (20, 0) gets it before its action in mode 1 and after it
  // in mode 2. Mode 0 leaves event 4 to the caller.
  for (const ParkEventItem& it : OrderParkEventItems(items)) {
    if (ocp.mode != 0 && (before(it) || (same(it) && ocp.mode == 1))) events.Emit(4, path);
    WriteParkEventAction(it, itr, flow, toOp, state, path);
    if (ocp.mode != 0 && (before(it) || (same(it) && ocp.mode != 1))) events.Emit(4, path);
  }
}

// ---- Park moves ------------------------------------------------------------------------------------------

ParkState EntryParkState(ProgItr* itr, int32_t flow) {
  ParkState st;
  const FlowInfo* f = FlowOf(itr, flow);
  if (!f) return st;
  st.tg = f->NextTG;
  const int32_t nextTool = ToolOf(f->NextOp.id.op);
  // The next operation's own tool comes first, then the tool the next group holds, then 0.
  st.tool = int16_t(nextTool > 0 ? nextTool : (itr && f->NextTG > 0 ? itr->GetTGToolNum(f->NextTG) : 0));
  st.wp = f->NextWP;
  return st;
}

namespace {

// An axis item of a park location with the order it moves in.
struct ParkItem {
  int32_t order;
  AxisMoveEntry entry;
};

// What the part-relative park types are measured from: the park tool and the work piece.
struct ParkFrame {
  int16_t tool = 0;
  int32_t wp = 0;
};

// The park tool's offset (its reference offset) for a mill-class tool; 0 for any other.
TPt3d ParkToolOffset(int16_t tool) {
  const QVTools::QV_MarskTool* t = tool > 0 ? QVTools::GetTool(tool) : nullptr;
  if (!t || QVTools::GetToolClass(tool) != QVTools::kMillClass) return TPt3d{};
  return ToolRefOffset(t);
}

// Unlike ParkToolOffset, this is not limited to mill-class tools.
TPt3d ParkToolTip(int16_t tool) {
  const QVTools::QV_MarskTool* t = tool > 0 ? QVTools::GetTool(tool) : nullptr;
  return t ? GetToolTipOffset(t) : TPt3d{};
}

double& Coord(TPt3d& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }
double CoordOf(const TPt3d& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// The node position the part-relative types of a location set: the park tool's node in its
// work piece's frame, one coordinate per linear axis index (its mask bit set).
struct ParkNodeRecord {
  NodePosition rec;
  bool used = false;
};

// Writes a part-relative park type of a linear axis into the record; false when the type is not
// one of them (or the axis has no linear index), so the caller makes an axis item instead.
bool RecordPartRelative(const CAxisParkInfo& info, const MachTree::AxisNode& node, const ParkFrame& frame,
                        ParkNodeRecord& out) {
  const int idx = node.axis_index();
  const bool linear = node.axis_type() != MachTree::AxisNode::Rotary && idx >= 0 && idx <= 2;
  if (!linear || frame.tool <= 0) return false;
  const double v = info.value * MetresToPart();
  TPt3d& p = out.rec.pos;
  // Each type shifts the wanted coordinate v into the position of the tool's node. In a metric
  // part a value of 0.1 is 100: with a part offset of 30 along the axis type 3 gives 70, and with
  // a tool offset of 20 type 4 gives 80. Type 2 adds the tip offset instead.
  switch (info.type) {
    case 2: Coord(p, idx) = v + CoordOf(ParkToolTip(frame.tool), idx); break;
    case 3: Coord(p, idx) = v - CoordOf(GetWPPartOffsetVec(frame.wp), idx); break;
    case 4: Coord(p, idx) = v - CoordOf(ParkToolOffset(frame.tool), idx); break;
    case 6: {
      // The whole point: the work piece's part offset, less the tool's offset, with the value
      // along this axis.
      const TPt3d base = GetWPPartOffsetVec(frame.wp);
      const TPt3d off = ParkToolOffset(frame.tool);
      // Overwrites all three coordinates, including any that earlier axes of the location put in.
      // With a part offset of 30, a tool offset of 5 and v at 100, this axis ends at 125 and the
      // other two at offset differences alone.
      for (int k = 0; k < 3; ++k) Coord(p, k) = CoordOf(base, k) - CoordOf(off, k);
      Coord(p, idx) += v;
      out.rec.mask |= 7;
      break;
    }
    default: return false;
  }
  out.rec.mask |= 1 << idx;
  out.used = true;
  return true;
}

// The axis items of a location that the filter keeps, in the location's order, each with its
// first order number (onPartLeft) or its second. Type 0 leaves the axis where it stands; 1 parks
// it at the machine value; 5 takes a rotary axis the short way home. The part-relative types (2,
// 3, 4, 6) of a linear axis go into the node record instead (a rotary axis, or a move without a
// park tool, falls back to the machine value).
// The last target an entry path gives the axis (its AXIS MOVE and axis-state elements).
bool EntryTarget(CPath* entry, const MachTree::AxisNode& axis, AxisMoveEntry& out) {
  if (!entry || !entry->is_open()) return false;
  bool found = false;
  CFeature f;
  // The search does not stop at the first hit, since a later element may give the axis a newer
  // target.
  for (int32_t i = 0; i < entry->count(); ++i) {
    if (!entry->get(i, f) || (f.type != kFeatAxisMove && f.type != kFeatInitAxisState)) continue;
    AxisMoveList list;
    if (!f.unpack_custom(list)) continue;
    if (const AxisMoveEntry* e = FindAxisItem(list, axis)) {
      out = *e;
      found = true;
    }
  }
  return found;
}

std::vector<ParkItem> ParkItems(ProgItr* itr, const CParkLoc& loc, bool onPartLeft, const ParkAxisFilter& filter,
                                const ParkFrame& frame, ParkNodeRecord& node, CPath* entry = nullptr) {
  std::vector<ParkItem> items;
  for (int i = 0; i < loc.n_axes(); ++i) {
    MachTree::AxisNode* axis = AxisNamed(itr, loc.axis_name(i).str());
    // A location may name an axis that the tree lacks; it is skipped and the other axes still
    // park.
    if (!axis) continue;
    const CAxisParkInfo info = loc.axis_info(i);
    if (filter && !filter(*axis, info.type)) continue;
    // An axis the next operation's entry moves goes straight to where the entry takes it.
    AxisMoveEntry target;
    // Tested ahead of type 0, so an entry target also moves an axis the location itself would
    // leave where it stands.
    if (EntryTarget(entry, *axis, target)) {
      items.push_back(ParkItem{onPartLeft ? info.order0 : info.order1, target});
      continue;
    }
    if (info.type == 0) continue;
    // An axis taken into the node record must not get an item as well, or it would be given two
    // targets.
    if (RecordPartRelative(info, *axis, frame, node)) continue;
    const bool rotary = axis->axis_type() == MachTree::AxisNode::Rotary;
    const double value = rotary ? info.value : info.value * MetresToPart();
    const int32_t mode = info.type == 5 && rotary ? kAxisItemShortWay : kAxisItemAbsolute;
    items.push_back(ParkItem{onPartLeft ? info.order0 : info.order1, MakeAxisItem(axis->name(), mode, value)});
  }
  return items;
}

ParkNodeRecord NewParkNodeRecord(ProgItr* itr, const ParkLocID& id, const ParkFrame& frame) {
  ParkNodeRecord r;
  r.rec.valid = true;
  r.rec.id = MachTree::NodeID{MachTree::NodeID::Tool, {frame.tool, 0}};
  const FlowInfo* f = FlowOf(itr, id.fas.flow);
  if (f) {
    // The related IDs come from the current interpolation set only when the location's axis set is
    // the flow's current one; any other name selects the next set.
    const InterpSet& set = f->CurAxisSet == id.fas.name.str() ? f->CurInterp : f->NextInterp;
    const InterpSetInfo ids = MakeInterpSetIDs(set);
    for (int i = 0; i < 7; ++i) r.rec.related[i] = ids.ids[i];
  }
  return r;
}

}  // namespace

bool WriteParkLocationMove(ProgItr* itr, const ParkLocID& id, int16_t parkTool, int32_t wp, bool onPartLeft,
                           int32_t moveMode, const ParkAxisFilter& filter, CPath& path, CPath* entryPath) {
  const CMachDef& def = DefOf(itr);
  const CParkLoc* loc = def.park_loc(def.find_park_loc(id));
  if (!loc) return false;
  const ParkFrame frame{parkTool, wp};
  ParkNodeRecord node = NewParkNodeRecord(itr, id, frame);
  std::vector<ParkItem> items = ParkItems(itr, *loc, onPartLeft, filter, frame, node, entryPath);
  // Axes with the same order number move together in one element: orders 2, 1, 1 become one move
  // of two axes followed by one of a single axis. The stable sort keeps the location's axis order
  // within a move.
  std::stable_sort(items.begin(), items.end(), [](const ParkItem& a, const ParkItem& b) { return a.order < b.order; });
  for (size_t i = 0; i < items.size();) {
    AxisMoveList run;
    size_t j = i;
    for (; j < items.size() && items[j].order == items[i].order; ++j) run.entries.push_back(items[j].entry);
    CFeature f;
    if (f.set_axis_move_list(kFeatAxisMove, run)) {
      MarkAxisMoveClass(f, moveMode);
      path.append(f);
    }
    i = j;
  }
  // The part-relative axes share one node position, written after the axis moves whatever their
  // own order numbers are.
  if (node.used) AppendNodePositionFeature(node.rec, kFeatSetNodePos, moveMode, path);
  // True means the location was found, even if the filter or the axis types left nothing to write.
  return true;
}

bool WriteParkLocMoves(ProgItr* itr, const ParkLocID& id, const ParkAxisFilter& filter, CPath& path) {
  const CMachDef& def = DefOf(itr);
  const CParkLoc* loc = def.park_loc(def.find_park_loc(id));
  if (!loc) return false;
  const ParkState st = EntryParkState(itr, id.fas.flow);
  const ParkFrame frame{st.tool, st.wp};
  ParkNodeRecord node = NewParkNodeRecord(itr, id, frame);
  AxisMoveList state;
  // This sets a state instead of moving: the items go into a single element and their order
  // numbers play no part. No entry path is passed, so the location's own values apply.
  for (const ParkItem& item : ParkItems(itr, *loc, false, filter, frame, node)) state.entries.push_back(item.entry);
  if (node.used) AppendNodePositionFeature(node.rec, kFeatInitNodePos, kMoveEnterOp, path);
  CFeature f;
  if (!state.entries.empty() && f.set_axis_move_list(kFeatInitAxisState, state)) path.append(f);
  return true;
}

bool ReadLeadingParkLoc(CPath& opPath, ProgItr* itr, const FlowAxisSetID& fas, CPath& path) {
  if (!opPath.is_open()) return false;
  CFeature f;
  for (int32_t i = 0; i < opPath.count(); ++i) {
    if (!opPath.get(i, f)) continue;
    // The first deciding element ends the search: a ready-made initial state is copied as it is,
    // while a park marker is resolved by name. Elements ahead of it are passed over.
    if (f.type == kFeatInitAxisState || f.type == kFeatInitNodePos) {
      path.append(f);
      return true;
    }
    if (!f.is_marker(kMrkParkLoc)) continue;
    const uint8_t* data = nullptr;
    const int32_t n = f.marker_data(&data);
    // A park marker without a payload ends the search with false; later elements are not tried.
    if (n <= 0 || !data) return false;
    // The payload is the location's name, with or without its terminating NUL.
    const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size_t(n)));
    if (name.empty()) return false;
    return WriteParkLocMoves(itr, ParkLocID{name.c_str(), fas}, nullptr, path);
  }
  return false;
}

namespace {

// Passed by reference through the groups of one link, so changes to the axis set, state and
// written flag last from one group to the next.
struct LinkSide {
  ProgItr* itr;
  int32_t flow;
  int16_t F, T;
  FlowAxisSetID fas;
  OpChangePos ocp;
  ParkState state;
  bool written = false;  // a group of this link was written
  CPath* entry = nullptr;  // the next operation's entry moves the park moves take over
};

void WriteParkGroup(LinkSide& s, const ParkList& list, size_t first, size_t end, bool firstGroup, bool firstSide,
                    InterOpEvents& events, CPath& path) {
  // A group is one stop: the machine goes to the first record's location, and the other records
  // only add their events there.
  const ParkRecord& r = list[first];
  WriteMoveToEvtLocFeature(r.event, path);
  const bool onPartLeft = firstGroup && OpHasToolpath(s.F) && !OpEndsOffPart(s.F);
  const ParkLocID id{r.loc, s.fas};
  CPath bySim;
  bySim.open(2, -1);
  // The iterator gets the first chance to produce the move, into a scratch path that is dropped if
  // it declines.
  const bool done = s.itr && s.itr->MoveToParkLoc(id, bySim);
  if (done) {
    CFeature f;
    for (int32_t i = 0; i < bySim.count(); ++i)
      if (bySim.get(i, f)) path.append(f);
  } else {
    // The move class is read while event 0 may still be pending, before the emits below. The park
    // tool is likewise chosen from the state as it was before this group's events change it.
    WriteParkLocationMove(s.itr, id, ParkToolFor(s.F, s.T, firstSide, s.state), s.state.wp, onPartLeft,
                          events.pending[0] ? kMoveLeavePart : kMoveOffPart, nullptr, path, s.entry);
  }
  // Events 1 and 2 come after the move and ahead of the group's own actions.
  events.Emit(1, path);
  events.Emit(2, path);
  WriteParkGroupEvents(list, first, end, s.itr, s.flow, s.T, s.ocp, s.state, events, path);
}

void WriteParkGroups(LinkSide& s, const ParkList& list, size_t first, size_t end, bool firstSide,
                     InterOpEvents& events, CPath& path) {
  // Records with equal order0 form one group: (10, 1), (10, 5), (20, 0) make two stops. A group
  // also ends at the given end, so records on the two sides of a pivot are never joined.
  for (size_t i = first; i < end && i < list.size();) {
    size_t j = i + 1;
    while (j < end && j < list.size() && list[j].order0 == list[i].order0) ++j;
    // Only the first group written in a link may leave the part.
    WriteParkGroup(s, list, i, j, !s.written, firstSide, events, path);
    s.written = true;
    i = j;
  }
}

ParkState ExitState(ProgItr* itr, int32_t flow) {
  ParkState st;
  const FlowInfo* f = FlowOf(itr, flow);
  if (!f) return st;
  st.tg = f->CurTG;
  // Takes the tool the current group holds, not F's tool, so it also works when there is no
  // previous operation.
  st.tool = itr && f->CurTG > 0 ? int16_t(itr->GetTGToolNum(f->CurTG)) : 0;
  st.wp = f->CurWP;
  return st;
}


}  // namespace

bool WriteExitParkMoves(ProgItr* itr, int32_t flow, CPath& entryPath, InterOpEvents& events, CPath& path) {
  LinkSide s{itr, flow, events.from_op, events.to_op, CurFAS(itr, flow), {}, ExitState(itr, flow)};
  const CMachDef& def = DefOf(itr);
  // While event 0 is pending, event 1 is held back; the first park group then emits it after its
  // move.
  if (!events.pending[0]) events.Emit(1, path);
  std::vector<int32_t> parkEvents;
  CollectParkEvents(itr, flow, s.F, s.T, parkEvents, &entryPath);
  // A missing previous operation, or one without a toolpath, counts as being off the part.
  const bool offPart = !OpHasToolpath(s.F) || OpEndsOffPart(s.F);
  s.ocp = GetOpChangePos(def, s.fas);
  ParkList list;
  CollectAutoParkLocs(def, s.fas, parkEvents, offPart, list);
  int pivot = FindPivot(list);
  if (pivot < 0) return false;
  if (Exists(s.F)) {
    WriteParkGroups(s, list, size_t(pivot) + 1, list.size(), true, events, path);
  } else if (size_t(pivot) + 1 < list.size() && list[size_t(pivot) + 1].event == BeforeWPJump) {
    // With no previous operation the records behind the pivot are not written, so the work piece
    // switch that BeforeWPJump would make is done by hand.
    s.state.wp = GetOpWorkpiece(s.T);
  }
  if (!Exists(s.T)) {
    // Mode 0 keeps the flow-end groups from emitting event 4. It is set pending and sent after
    // them, before the axis set changes for the program-end parks.
    s.ocp.mode = 0;
    ParkList end;
    if (CollectFlowEndParkLocs(itr, flow, s.fas, end)) WriteParkGroups(s, end, 0, end.size(), true, events, path);
    events.pending[4] = true;
    events.EmitRange(1, 4, path);
    s.fas = NextFAS(itr, flow);
    if (CollectProgramEndParkLocs(itr, flow, s.fas, end)) WriteParkGroups(s, end, 0, end.size(), false, events, path);
    return s.written;
  }
  const bool offNext = !OpHasToolpath(s.T) || OpStartsOffPart(s.T);
  const FlowAxisSetID B = NextFAS(itr, flow);
  // The list built for leaving is used again only if the axis set and the on-part or off-part side
  // are both unchanged. Otherwise it is rebuilt, and its pivot may then be gone.
  if (!(offNext == offPart && B == s.fas)) {
    if (!(B == s.fas)) {
      // Events 1 and 2 go out before the axis set switches; the place of the operation change is
      // read again because it belongs to the axis set.
      events.Emit(1, path);
      events.Emit(2, path);
      s.ocp = GetOpChangePos(def, B);
    }
    s.fas = B;
    CollectAutoParkLocs(def, s.fas, parkEvents, offNext, list);
    pivot = FindPivot(list);
  }
  if (!events.pending[0]) {
    events.Emit(1, path);
    events.Emit(2, path);
  }
  events.Emit(3, path);
  if (pivot < 0) return s.written;
  // After a park, an operation that takes its tool home is entered as its entry path says: the
  // parks before the pivot take over its moves, carried over to the node positions written so far.
  CPath entry;
  entry.open(2, -1);
  if (s.written && OpMovesToolHome(s.T) && entryPath.is_open()) {
    // The carry step works on a copy, so the caller's entry path stays as it was. The hook is
    // optional; without it the copied targets are used unchanged.
    entryPath.copy_to(entry);
    if (const auto carry = GetInterOpServices().CarryEntryAxisMoves) carry(entry, path, itr);
    s.entry = &entry;
  }
  // Stops short of the pivot, whose location WriteEntryParkMove handles.
  WriteParkGroups(s, list, 0, size_t(pivot), false, events, path);
  return s.written;
}

void WriteEntrySpindleFeatures(int16_t T, bool leftWithoutPark, CPath& path) {
  if (!Exists(T)) return;
  CFeature f;
  // A spindle that a sync point starts is set by the sync, not here: neither a start sync point
  // nor, after a park, a first sync position.
  const bool synced = GetOpSync(T, 7) > 0 || (leftWithoutPark && GetOpSync(T, 3) > 0);
  if (!synced && !IsMillOp(T) && OpSetsSpindle(T)) {
    // f is reused for each element, so each one is appended before the next is made.
    path.append(MakeSpindleModeFeature(T, f));
    path.append(MakeLatheRPMFeature(T, f));
  }
  // Mill operations get their tool speed even when synced is true; the sync test governs only the
  // lathe elements.
  if (IsMillOp(T)) path.append(MakeToolRPMFeature(T, true, f));
}

void WriteEntryParkMove(ProgItr* itr, int32_t flow, bool leftWithoutPark, CPath&, InterOpEvents& events,
                        CPath& path) {
  const int16_t F = events.from_op, T = events.to_op;
  const bool onPartLeft = leftWithoutPark && OpHasToolpath(F) && !OpEndsOffPart(F);
  // After a park the events up to 5 go out ahead of the move. Without one they wait for the places
  // below.
  if (!leftWithoutPark) events.EmitRange(1, 5, path);
  // With event 7 pending, the spindle must be set before the move, so events 1 to 6 go out first
  // and the move gets its own class further down.
  if (events.pending[7]) {
    events.EmitRange(1, 6, path);
    WriteEntrySpindleFeatures(T, leftWithoutPark, path);
  }
  const bool offNext = !OpHasToolpath(T) || OpStartsOffPart(T);
  const CMachDef& def = DefOf(itr);
  const FlowAxisSetID fas = NextFAS(itr, flow);
  const int32_t event = offNext ? OffPartParkEvent : OnPartParkEvent;
  // An axis set without that entry parks nothing automatically: no tags, no move.
  const CAutoParkInfo* a = def.auto_park_loc(CAutoParkID{event, fas});
  if (a) {
    WriteMoveToEvtLocFeature(event, path);
    const ParkState state = EntryParkState(itr, flow);
    // Event 7 takes precedence over event 0 here. The choice has to be made before the emits that
    // follow the move.
    const int32_t moveMode = events.pending[7] ? 2 : (events.pending[0] ? 1 : 3);
    WriteParkLocationMove(itr, ParkLocID{a->park_loc, fas}, ParkToolFor(F, T, false, state), state.wp, onPartLeft,
                          moveMode, nullptr, path);
  }
  events.Emit(1, path);
  events.Emit(2, path);
  // Written only with the move, so the two tags stay paired, while the events around it are
  // emitted in either case.
  if (a) WriteAutoParkEvtFeature(event, path);
  events.EmitRange(4, 6, path);
}
