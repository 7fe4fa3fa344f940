#pragma once
// Operation questions of the built-ins: the turret group and work piece of an operation with
// their defaults, the tool of the addressed operation, and the spindle speed the post writes
// (stopped, constant surface speed, clamped to the post's limits).
#include <array>
#include <cstdint>
#include <string>

struct OpInstID;

// The turret group of the addressed operation's record and the work piece of op's record, at
// least 1; 1 outside the operation loop.
int32_t GetPostOpTG();
int32_t GetPostOpWP(const OpInstID& op);
// The turret group of op's tool, or the post's current flow when the tool has none.
int32_t GetOpTGOrFlow(const OpInstID& op);
// The tool of the addressed operation; "Invalid use of a tool command before the operation
// loop." outside the loop.
int32_t GetCurOpTool();
// The literal at the current place of the post program, upper-cased.
std::string GetLiteralUpper();

// Spindle direction switches: 0 and 1 swapped for lathe (or mill) operations.
struct SpindleReversal {
  bool lathe = false;
  bool mill = false;
};
SpindleReversal& SpindleDirectionReversal();
// The running spindle direction of op's record (0 forward, 1 reverse, 2 stopped) after the
// reversal switch of its kind.
int32_t OpSpindleDirCode(const OpInstID& op);
// x limited to the post's maximum and minimum spindle speeds.
double ClampRPM(double x);
// The running rpm in the feature loops, the programmed one otherwise.
double GetOpRPMNow(const OpInstID& op);
double GetOpTurnRPM(const OpInstID& op);
double GetOpTurnSurfaceSpeed(const OpInstID& op);
// The speed the post writes: 0 for a stopped spindle, the surface speed (converted, not clamped)
// for a lathe operation under constant surface speed, else the clamped rpm.
int32_t GetOpSpindleSpeed(const OpInstID& op);

// The turning cycle a lathe operation is posted with. Threading is 7; a roughing operation is
// chosen by its cycle style (the lathe record's cycle code: 1 the contour roughing cycle, 2 the
// pattern shift, 3 the third roughing style, 4 none) and, for the contour roughing cycle, by the
// side it cuts from (the lathe record's side code: 0 and 1 turn, 2 and 3 face): 3 rough turn,
// 4 rough face, 5 pattern shift, 6 the third style; everything else is 0.
int32_t TurnCycleCode(int32_t latheKind, int32_t side, int32_t style);
// That code for op: 0 unless op is a postable lathe operation that is neither a lathe utility
// operation nor walked hole by hole as a drilling operation.
int32_t GetOpTurnCycleCode(const OpInstID& op);
// The same for the operation the running command addresses.
int32_t GetTurnCycleCode();
// The turning cycle kind of the working operation (0 none, 3 rough turn, 4 rough face,
// 5 pattern shift, 6 the third roughing style, 7 threading).
inline int32_t GetCycleKind() { return GetTurnCycleCode(); }

// The post writes the operation's cylindrical (polar) interpolation: the post supports it and
// the operation uses it.
bool OpUsesCylInterpForPost(const OpInstID& op);
bool OpUsesPolarInterpForPost(const OpInstID& op);
// Repeats the post writes as repeats (not long-hand): depth cuts, rotary and origin repeats.
bool HasDepthRepeatsToPost(const OpInstID& op);
bool HasRotaryRepeatsToPost(const OpInstID& op);
bool HasOriginRepeatsToPost(const OpInstID& op);
// The tool length offset: of the current stepper state in the feature loops, else of the
// addressed operation's record.
int32_t GetCurTLOffset();
// Only the tool axis moves at the current stepper state: its output is not 0 and the two
// others are (within 0.00005, in output terms).
bool OnlyToolAxisMoves();

// Where the operation's Z value comes from: the value recorded in its post record while
// `recorded` is set (each run starts with it set; a built-in clears it), otherwise its part-zero
// Z, shifted by `shift` while `shiftOn` is set.
struct PostOpZSource {
  bool recorded = true;
  bool shiftOn = false;
  double shift = 0.0;
};
PostOpZSource& PostOpZValueSource();
// Back to the start of a run.
void ResetPostOpQueries();
double GetPostOpZValue(const OpInstID& op);
// Whether the posting run's program iterator recorded the pair (op, other): always when other
// is no operation or the operation's toolpath has been passed.
bool IsOpPairRecorded(const OpInstID& op, const OpInstID& other);
// The sub-position the post writes for the tool of the addressed operation, when that tool
// uses one: the run's current value (`PostSubPosition`) in the feature loops, else the tool's
// own; 0 otherwise.
double& PostSubPosition();
// The sub-position last written into the NC text (0 at a run's start).
double& PostWrittenSubPosition();
double GetCurToolSubPos();
// The tool-change shift of the addressed operation's tool, turned into the machine by work piece
// 1 and the turret group of the tool; (0, 0, 0) without a tool. Outside the operation loop the
// tool query's post error.
std::array<double, 3> GetCurToolTCShift();
double GetCurToolTCShiftAt(int32_t i);
