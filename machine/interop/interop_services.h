#pragma once
// What the moves between operations ask of the program iterator and the machine: the flows'
// operation instances, counters and interpolation sets, the machine states at the ends of
// pieces of toolpath, the exit and entry states of an operation change. The iterator fills
// these hooks; an empty hook gives the neutral answer written beside it.
//
// Also here: the registry of the link calculators (InterOpCalc, MakeInterOpCalc) and of the
// machine link builders (MakeMachineLinkPath). Until a calculator is registered the default
// one writes nothing, and the machine link builder gives no path.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

class CPath;
class ProgItr;

// A machine-axis state of the iterator, shared between the iterator and the link builders.
using MachAxisState = MachTree::NamedAxisVals;
using MachAxisStatePtr = std::shared_ptr<MachAxisState>;

// Where a flow stands in machine terms: tool tip in the work piece's reference CS, the three
// rotary values (degrees), the further axes of the interpolation set and the mask of the axes
// (bits 0 to 5: X, Y, Z, A, B, C) the position does not fix.
struct FlowMachinePos {
  TPt3d pos;
  TPt3d rot;
  std::vector<double> extra;
  int32_t mask = 0;
  // The flow stands here after its automatic park moves: an approach starts from this position
  // (elsewhere the program may not know where the flow stands, and the approach starts over the
  // operation).
  bool parked = false;

  // The flow's position in its current (next = false) or next state, read from the iterator's
  // machine tree; the tree is left as it was.
  static FlowMachinePos OfState(ProgItr* itr, int32_t flow, bool next);
  // The position after the path's axis moves are applied to the tree (then undone).
  static FlowMachinePos AfterPath(CPath& path, ProgItr* itr, int32_t flow, bool next);
  // A copy whose mask leaves free the linear axes that the set does not move (several flows only).
  static FlowMachinePos WithInterpSet(const FlowMachinePos& pos, const InterpSet* set);
};

// The flow's piece counters: depth cut, pattern instance and wrap repeat.
struct FlowCounters {
  int32_t ZPassIndex = 0;
  int32_t OriginIndex = 0;
  int32_t RotationIndex = 0;
};

// A request for the machine state at the start or end of a piece of toolpath.
struct PieceStateRequest {
  bool at_start = false;
  double value = 0;  // the flow's current value
  int32_t flag = 0;  // the flow's state flag
  OpInstID inst;
  FlowCounters counters;
  bool has_hint = false;
  trRotHint hint;
};

struct InterOpServices {
  // ---- Machine ----
  int32_t (*GetMachFlowCount)() = nullptr;  // 1
  bool (*MachHasRotHead)() = nullptr;       // false
  bool (*LathePart)() = nullptr;            // false
  // Sets up the rotation state of the flow's axis set from its current operation instance.
  void (*InitMachRotForFlow)(MachRot& rot, ProgItr* itr, int32_t flow) = nullptr;  // rot unchanged
  double (*ToolOrientAngle)(int32_t tool) = nullptr;  // 0 degrees
  int32_t (*GetWPAxisDirSign)(int32_t wp) = nullptr;  // 1

  // ---- The flows of the iterator ----
  OpInstID (*GetCurOpInst)(ProgItr* itr, int32_t flow) = nullptr;   // operation 0
  OpInstID (*GetNextOpInst)(ProgItr* itr, int32_t flow) = nullptr;  // operation 0
  FlowCounters (*GetFlowCounters)(ProgItr* itr, int32_t flow) = nullptr;  // all 0
  double (*GetFlowValue)(ProgItr* itr, int32_t flow) = nullptr;          // 0
  int32_t (*GetFlowStateFlag)(ProgItr* itr, int32_t flow) = nullptr;     // 0
  double (*GetFlowSavedAngle)(ProgItr* itr, int32_t flow) = nullptr;     // 0
  const InterpSet* (*GetFlowInterpSet)(ProgItr* itr, int32_t flow) = nullptr;   // none
  const InterpSet* (*GetFlowInterpSet2)(ProgItr* itr, int32_t flow) = nullptr;  // none
  bool (*GetItrEventFlag)(ProgItr* itr) = nullptr;                              // false
  // Unwraps a point from the wrap cylinder by a rotary delta (degrees).
  void (*UnwrapByDelta)(TPt3d& p, double delta, const MachRot& rot) = nullptr;  // unchanged

  // ---- Positions ----
  // The machine point and state at the start or end of a piece of toolpath (the operation's
  // own toolpath when none is given); fills the state record and the rotation state.
  bool (*GetPieceMachineState)(const PieceStateRequest& req, CPath* toolpath, MachAxisStatePtr& state,
                               TPt3d& point, MachRot& rot) = nullptr;  // false: no state, point 0

  // ---- Exit and entry of an operation change ----
  std::vector<int16_t> (*ComputeExitState)(ProgItr* itr, int32_t flow, MachRot& rot) = nullptr;  // empty
  void (*BuildEntryPath)(ProgItr* itr, int32_t flow, const TPt3d* rot, std::vector<int16_t>& cs,
                         MachRot& entryRot, CPath& path) = nullptr;  // nothing
  bool (*FlowPosOfState)(ProgItr* itr, int32_t flow, bool next, FlowMachinePos& out) = nullptr;  // false
  bool (*FlowPosAfterPath)(CPath& path, ProgItr* itr, int32_t flow, bool next,
                           FlowMachinePos& out) = nullptr;  // false
  bool (*LastMotionPos)(CPath& path, bool isMill, int16_t cs, MachRot& rot,
                        FlowMachinePos& out) = nullptr;  // false
  bool (*FirstMotionPos)(CPath& path, bool isMill, int16_t cs, MachRot& rot,
                         FlowMachinePos& out) = nullptr;  // false
  void (*SetEntryStart)(CPath& entry, const FlowMachinePos& pos) = nullptr;      // nothing
  void (*CarryEntryAxisMoves)(CPath& entry, CPath& exitSide, ProgItr* itr) = nullptr;  // nothing
  bool (*AxisSetChanges)(ProgItr* itr, int32_t flow) = nullptr;                  // false
  // The flow's machine-axis state at the end of its current (next = false) or the start of its
  // next operation.
  MachAxisStatePtr (*GetFlowAxisState)(ProgItr* itr, int32_t flow, bool next) = nullptr;  // none
};

void SetInterOpServices(const InterOpServices& s);
const InterOpServices& GetInterOpServices();

// Neutral-answer wrappers.
namespace InterOpSvc {
int32_t GetMachFlowCount();
bool MachHasRotHead();
bool LathePart();
void InitMachRotForFlow(MachRot& rot, ProgItr* itr, int32_t flow);
double ToolOrientAngle(int32_t tool);
int32_t GetWPAxisDirSign(int32_t wp);
OpInstID GetCurOpInst(ProgItr* itr, int32_t flow);
OpInstID GetNextOpInst(ProgItr* itr, int32_t flow);
FlowCounters GetFlowCounters(ProgItr* itr, int32_t flow);
double GetFlowValue(ProgItr* itr, int32_t flow);
int32_t GetFlowStateFlag(ProgItr* itr, int32_t flow);
double GetFlowSavedAngle(ProgItr* itr, int32_t flow);
const InterpSet* GetFlowInterpSet(ProgItr* itr, int32_t flow);
const InterpSet* GetFlowInterpSet2(ProgItr* itr, int32_t flow);
bool GetItrEventFlag(ProgItr* itr);
bool GetPieceMachineState(const PieceStateRequest& req, CPath* toolpath, MachAxisStatePtr& state, TPt3d& point,
                          MachRot& rot);
}  // namespace InterOpSvc

// ---- Link calculators ----

// The link between two operations of a flow. Slot 0 writes the whole link, slot 1 the move that
// leaves the current operation (towards target, or with none when nothing follows), slot 2 the
// move that enters the next one from start. The base class writes nothing.
class InterOpCalc {
 public:
  InterOpCalc() = default;
  InterOpCalc(ProgItr* itr, int32_t flow_, bool markers_) : iterator(itr), flow(flow_), markers(markers_) {}
  virtual ~InterOpCalc() = default;
  virtual void LinkOps(const FlowMachinePos& exit, int16_t exitCS, MachRot& exitRot, const FlowMachinePos& entry,
                       int16_t entryCS, MachRot& entryRot, CPath& result);
  virtual void RetractFromOp(const FlowMachinePos& exit, int16_t exitCS, MachRot& exitRot,
                             const FlowMachinePos* target, CPath& result);
  virtual void ApproachToOp(const FlowMachinePos& entry, int16_t entryCS, MachRot& entryRot,
                            const FlowMachinePos& start, CPath& result);

  ProgItr* iterator = nullptr;  // whose flow is linked; not owned
  int32_t flow = 0;
  bool markers = false;  // the iterator's marker setting: Op End, Op Start, First and Last Clear
};

// The calculator of the part (lathe, rotary head or rotary table, chosen by whoever registers);
// owned by the caller. Without a registered factory: the base class, which writes nothing.
using InterOpCalcFactory = std::unique_ptr<InterOpCalc> (*)(ProgItr* itr, int32_t flow, bool eventFlag);
void SetInterOpCalcFactory(InterOpCalcFactory f);
std::unique_ptr<InterOpCalc> MakeInterOpCalc(ProgItr* itr, int32_t flow, bool eventFlag);

// The machine link builders: a complete link path between two pieces of an operation, with its
// own "Retract End" and "Approach Start" markers.
enum class MachineLinkKind : int32_t { Lathe = 0, RotaryHead = 1, RotaryTable = 2 };
struct MachineLinkRequest {
  MachineLinkKind kind = MachineLinkKind::RotaryTable;
  OpInstID inst;
  TPt3d end;
  TPt3d start;
  MachRot* end_rot = nullptr;
  MachRot* start_rot = nullptr;
  const InterpSet* interp = nullptr;
  ProgItr* itr = nullptr;
  int32_t flag = 0;
  // The link buffers' conversion mode: 0 keeps moves in part terms where they allow it (the step
  // from one instance to the next on a rotary head), 1 writes machine moves (a change of machine
  // state inside an operation).
  int32_t mode = 1;
};
using MachineLinkBuilder = bool (*)(const MachineLinkRequest& req, CPath& out);
void SetMachineLinkBuilder(MachineLinkBuilder f);
// Opens out as a new temporary path and has the registered builder fill it; without one, out is
// left closed (no path) and the answer is false.
bool MakeMachineLinkPath(const MachineLinkRequest& req, CPath& out);
// Lathe on a lathe part, else rotary head on a machine with one, else rotary table.
MachineLinkKind MachineLinkKindOfPart();
