#pragma once
// The automatic park moves between two operations of a flow. The machine definition ties park
// events (a tool change, a turret index, a program stop, the end of the flow, ...) of a flow
// axis set to park locations with an order; between two operations the events that apply are
// collected, their locations ordered into groups (equal first order number) around the pivot
// (the on-part or off-part location), and each group is written into the link path: a
// MoveToEvtLocCT feature, the move to the group's location (one AXIS MOVE per run of equal axis
// order), the exit events, then the event actions of the group (AutoParkEvtCT features, the
// tool-change markers and the turret's own moves). "MRK.PI.InterOp Op Switch" is placed among
// the groups as the axis set's operation-change position says.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"

class CPath;
class ProgItr;
struct InterOpEvents;
namespace MachTree {
class AxisNode;
}

enum teAutoParkEvent : int32_t {
  OnPartParkEvent = 0,
  OffPartParkEvent = 1,
  TGChange = 2,
  ToolPosChange = 3,
  ToolIDChange = 4,
  ToolOffsetChange = 5,
  ToolSubPosChange = 6,
  ProgStop = 7,
  NonToolUtilOp = 8,
  Diff1stAngle = 9,
  Diff2ndAngle = 10,
  DiffRotSide = 11,
  BeforeWPJump = 12,
  AfterWPJump = 13,
  FlowEnd = 14,
  TurningMillingSpindleTransition = 15,
  ForcedOffPart = 16,
  ProgramEnd = 17,
};

// Control codes of the features that tag park events (event at byte 42).
inline constexpr int32_t kMoveToEvtLocCT = 7;
inline constexpr int32_t kAutoParkEvtCT = 8;
inline constexpr const char* kMrkTCUnlock = "MRK.PI.InterOp TC Unlock";
inline constexpr const char* kMrkTCIndex = "MRK.PI.InterOp TC Index";
inline constexpr const char* kMrkTCLock = "MRK.PI.InterOp TC Lock";
inline constexpr const char* kMrkTCIDChange = "MRK.PI.InterOp TC ID Change";

// ---- Tool and operation tests (tools below 1 are missing) --------------------------------------

bool ToolsDifferTG(int32_t a, int32_t b);
bool ToolsDifferStation(int32_t a, int32_t b);
bool ToolsDifferID(int32_t a, int32_t b);
bool ToolChangeNeeded(int32_t a, int32_t b);
bool OpsNeedToolChange(int16_t a, int16_t b);
bool OpTLOffsetsDiffer(int16_t a, int16_t b);
bool OpWorkpiecesDiffer(int16_t a, int16_t b);
bool OpIsProgStop(int16_t a);
bool OpsNeedToolStop(int16_t a, int16_t b, bool ignoreOffsets);
bool OpsNeedLeavePart(int16_t a, int16_t b, bool ignoreOffsets);
bool WPJumpNeeded(ProgItr* itr, int32_t flow, int16_t op);
// Index steps of a turret group from station a to station b (the group's timing data).
int32_t IndexSteps(int32_t tg, int32_t fromStation, int32_t toStation);

struct ParkState {
  int16_t tool = 0;
  int32_t tg = 0;
  int32_t wp = 0;
};
int16_t ParkToolFor(int16_t fromOp, int16_t toOp, bool useFrom, const ParkState& state);
// The entry side's park state: the flow's next tool (else the current tool of the next turret
// group), the next turret group and the next work piece.
ParkState EntryParkState(ProgItr* itr, int32_t flow);

// ---- Park lists ---------------------------------------------------------------------------------------

struct ParkRecord {
  int32_t order0 = 0;
  int32_t order1 = 0;
  std::string loc;
  int32_t event = 0;
};
// Ordered by (order0, order1); equal keys keep their insertion order.
using ParkList = std::vector<ParkRecord>;
void InsertParkRecord(ParkList& list, const ParkRecord& r);
int FindPivot(const ParkList& list);  // -1 when none

struct OpChangePos {
  int32_t mode = 0;  // 0 none, 1 before the items of its order, 2 after them
  int32_t order0 = 0;
  int32_t order1 = 0;
};
OpChangePos GetOpChangePos(const CMachDef& def, const FlowAxisSetID& fas);

// The park events between two operations of a flow, in their collection order. The rotary ones
// (Diff1stAngle, Diff2ndAngle) compare the rotary axes of the next interpolation set (with the
// machine's rotary parking; without it the current set's, and only between two cuts that stay
// on one work piece) with the position after the entry path (none: an empty one).
void CollectParkEvents(ProgItr* itr, int32_t flow, int16_t fromOp, int16_t toOp, std::vector<int32_t>& events,
                       CPath* entryPath = nullptr);
bool AddAutoParkLoc(const CMachDef& def, const FlowAxisSetID& fas, int32_t event, ParkList& list);
void CollectAutoParkLocs(const CMachDef& def, const FlowAxisSetID& fas, const std::vector<int32_t>& events,
                         bool offPart, ParkList& list);
bool CollectFlowEndParkLocs(ProgItr* itr, int32_t flow, const FlowAxisSetID& fas, ParkList& list);
bool CollectProgramEndParkLocs(ProgItr* itr, int32_t flow, const FlowAxisSetID& fas, ParkList& list);

// ---- Writers ------------------------------------------------------------------------------------------

void WriteAutoParkEvtFeature(int32_t event, CPath& path);
void WriteMoveToEvtLocFeature(int32_t event, CPath& path);
void WriteTCIDChangeMarker(int16_t tool, ProgItr* itr, CPath& path);
void WriteTCIndexMarkers(int16_t tool, ProgItr* itr, int32_t flow, CPath& path);
bool WriteToolPosChangeAxisMove(int16_t tool, ProgItr* itr, int32_t flow, CPath& path);
bool WriteToolSubPosAxisMove(int16_t tool, ProgItr* itr, CPath& path);

struct ParkEventItem {
  int32_t event = 0;
  int32_t order0 = 0;
  int32_t order1 = 0;
};
int32_t ParkEventRank(int32_t event);
// The items of a group in action order.
std::vector<ParkEventItem> OrderParkEventItems(const std::vector<ParkEventItem>& items);
void WriteParkEventAction(const ParkEventItem& item, ProgItr* itr, int32_t flow, int16_t toOp, ParkState& state,
                          CPath& path);
void WriteParkGroupEvents(const ParkList& list, size_t first, size_t end, ProgItr* itr, int32_t flow, int16_t toOp,
                          const OpChangePos& ocp, ParkState& state, InterOpEvents& events, CPath& path);

// Decides whether an axis of a park location takes part in a move (told the node and the park
// type); empty: every axis.
using ParkAxisFilter = std::function<bool(const MachTree::AxisNode& node, int32_t parkType)>;
// The move to a park location: one AXIS MOVE per run of equal axis order (the first order
// number when the move leaves the part, else the second), with move class moveMode. The linear
// axes whose park type is part-relative (2 the park tool's tip, 3 the work piece's part offset, 4
// the park tool's offset, 6 the whole point from the part offset less the tool's offset) set the
// park tool's node position instead, written after the moves as one node-position element of the
// same class. False when the location does not exist; true otherwise, even when no axis is
// written.
// An axis that entryPath (when given) moves takes its last target there instead.
bool WriteParkLocationMove(ProgItr* itr, const ParkLocID& id, int16_t parkTool, int32_t wp, bool onPartLeft,
                           int32_t moveMode, const ParkAxisFilter& filter, CPath& path, CPath* entryPath = nullptr);

// The moves to a park location as a park block, for the entry side's park state: the initial
// node position of the part-relative axes first (when there are any), then one axis-state feature
// with every axis item the filter keeps (none when it keeps none). False when the location does
// not exist.
bool WriteParkLocMoves(ProgItr* itr, const ParkLocID& id, const ParkAxisFilter& filter, CPath& path);
// The park block an operation's toolpath begins with, read up to its first axis-state or
// node-position feature or "MRK.PI.ParkLoc" marker (other features are passed over): such a
// feature is copied to path (true); a marker naming a location of the axis set writes that
// location's moves (WriteParkLocMoves' answer), an empty one gives false. False when the path
// holds none.
bool ReadLeadingParkLoc(CPath& opPath, ProgItr* itr, const FlowAxisSetID& fas, CPath& path);

// The exit side of an operation change: true when at least one park group was written.
bool WriteExitParkMoves(ProgItr* itr, int32_t flow, CPath& entryPath, InterOpEvents& events, CPath& path);
// The spindle elements the entry side writes for the next operation while its start is pending:
// SpindleModeCT and LatheRPMCT for an operation that sets the spindle, unless a sync point
// starts it (a start sync point, or a first sync position when the flow left without a park);
// ToolRPMCT with the operation's speed for a mill operation.
void WriteEntrySpindleFeatures(int16_t toOp, bool leftWithoutPark, CPath& path);
// The entry side: the move to the on-part or off-part location of the next axis set.
void WriteEntryParkMove(ProgItr* itr, int32_t flow, bool leftWithoutPark, CPath& entryPath, InterOpEvents& events,
                        CPath& path);
