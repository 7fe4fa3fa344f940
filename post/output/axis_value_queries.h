#pragma once
// Axis values at stepper states and the tracking of the written machine position: the value of
// an output at a state (measured on the post kinematic tree), the machine's current axis values
// that follow what was written (pending outputs applied at a flush), the tracked outputs whose
// position nothing has established yet, the forced-axes list, and the motion tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "post/output/axis_val.h"

struct CPostAxisOutputInfo;
struct AxisStateRecord;
struct OpInstID;
struct TPt3d;
using PostAxisOutput = std::shared_ptr<CPostAxisOutputInfo>;

// ---- Output values at states ----
// The value of an output with the tree as it stands: a raw output's axis node value, a wrapped
// output's arc length round its rotary axis, otherwise coordinate `component` of the reference
// frame measured in the origin frame (withTool: the tool group frame in place of the reference).
AxisVal OutputValueAtState(const PostAxisOutput& output, const AxisStateRecord& rec, bool withTool = false);
// The same after setting the tree to the given axis values (or the record's own).
AxisVal OutputValueAtAxes(const PostAxisOutput& output, const AxisStateRecord& rec,
                          const MachTree::NamedAxisVals& values, bool withTool = false);
AxisVal OutputValueAtStateAxes(const PostAxisOutput& output, const AxisStateRecord& rec);
AxisVal OutputValueOfStateNumber(const PostAxisOutput& output, int32_t state);
// How the position of `ref` in the frame of `origin` moves per unit of each of the n linear axes
// (column j for axes[j]), from the tree as it stands; the linear-axis solve takes it in place of
// moving each axis and measuring again. False when an axis is not linear.
bool LinearAxisJacobian(const MachTree::Node& ref, const MachTree::Node& origin, MachTree::AxisNode* const* axes,
                        size_t n, double (&J)[3][3]);
// +1 or -1 for a wrapped linear component (0 or 1) round rotary axis r; "Invalid wrap axis".
double WrapSign(int32_t component, int32_t rotary, const AxisStateRecord& rec);
double WrapReferenceAngle(int32_t rotary);

// ---- Pending outputs and tracking ----
// The machine's axis values after the last output (run-wide). Each call counts as a change of
// them: what is written through the reference is written before any value is asked again.
MachTree::NamedAxisVals& CurrentMachineAxisValues();
// Queues a written value; applied to the current machine axis values at the next flush.
void RecordPendingOutput(const AxisVal& value, bool inExpression);
// Applies the queued axis outputs to the tracked machine position.
void FlushPendingOutputs();
bool OutputPending(const PostAxisOutput& output);
bool IsOutputTracked(const std::string& name);
void TrackOutput(const std::string& name);
void ResetTracking();
// Forgets every tracked output (the set of outputs written at their next output whatever their
// position), with nothing re-marked.
void ClearTrackedOutputs();
// Tracking reset, the machine at the program's start, no rotation direction.
void RestartTracking();
// Whether written values are tracked (two built-ins switch it).
bool& OutputTrackingOn();
// The rotation direction of the last polar move: 2 none yet, 1 increasing, 0 decreasing.
int32_t CurrentRotationDirection();
int32_t PreviousRotationDirection();
// Places the machine of a stepper state so that the tool stands at a point of its operation.
void PlaceStepStateAtPoint(const TPt3d& point, int32_t state);
// Places a record of a wrapped element at a point of the flat element: the plain linear outputs
// take the point's coordinates, the wrapped one turns its rotary axis by the angle the point's
// distance from `from` (where the record's machine stands) stands for. `state` is entered first.
void PlaceWrappedRecordAtPoint(AxisStateRecord& rec, int32_t state, const TPt3d& point, const TPt3d& from);
// Places the machine of a stepper state by the interpolation set alone: the tool centre reaches the point in the part frame,
// the rotary axes held.
void PlaceStepStateDirect(const TPt3d& point, int32_t state);
// One output of a state takes a value: a raw output's axis node directly; any other output by
// moving the tool along its frame coordinate through the interpolation set's linear axes. The
// state's axis values are read back from the tree.
void SetStepStateAxis(int32_t state, double value, const CPostAxisOutputInfo& axis);
// Places the machine of a state record at a point of its operation (the point in the
// operation's coordinate system).
void PlaceRecordAtPoint(AxisStateRecord& rec, const TPt3d& point);

// ---- Forced axes ----
struct ForcedAxesList {
  std::vector<std::string> names;
  bool on = false;
  void Add(const std::string& name);
  void Remove(const std::string& name);
  void Clear();
  bool Contains(const std::string& name) const;
};
ForcedAxesList& ForcedAxes();

// ---- Values ----
AxisVal CurrentAxisValue(const PostAxisOutput& output);
// The same, carrying v's pass-shift and start-frame flags (0 on v's axis when v has none).
AxisVal CurrentAxisValueLike(const AxisVal& v);
AxisVal LinearCurrentValue(int32_t i, int32_t s);
AxisVal RotaryCurrentValue(int32_t i, int32_t s);
// The output's value at a state's own axis values (entering the state).
AxisVal OutputValueAt(const PostAxisOutput& output, int32_t s);
AxisVal LinearValueAt(int32_t i, int32_t s);
AxisVal RotaryValueAt(int32_t i, int32_t s);
// The value of slot i at stepper state s; a value 0 without output when the slot is empty.
AxisVal LinearValueAtIfPresent(int32_t i, int32_t s);
AxisVal RotaryValueAtIfPresent(int32_t i, int32_t s);
AxisVal LinearMove(int32_t i, int32_t s);
AxisVal RotaryMove(int32_t i, int32_t s);
TPt3d RotaryValuesAt(int32_t s);
// The output value of linear slot i at state s when the first frame stands at x along the
// output's coordinate in the second frame (the interpolation set solved for it); a value 0
// without output for an empty slot. ToolTipValue: the tool tip in the cutting frame.
AxisVal ValueInFrames(double x, int32_t i, int32_t s, const std::string& first, const std::string& second);
AxisVal ToolTipValue(double x, int32_t i, int32_t s);
// In incremental mode the value less the current one; in absolute mode unchanged.
AxisVal RelativeValue(const AxisVal& v);

// ---- Motion tests ----
// The output's value at a state's pose as a motion test that found the output moving measured
// it, converted and rounded by the output's format; empty when the test measured nothing or found
// no move. inOrder: the pose names every axis of the tree in walk order while the shape count
// stands at shape.
struct MotionTestValue {
  std::optional<AxisVal> value;
  bool inOrder = false;
  uint64_t shape = 0;
};
bool OutputChanged(const PostAxisOutput& output, const AxisStateRecord& rec, const MachTree::NamedAxisVals& previous,
                   bool check, MotionTestValue* measured = nullptr);
// Whether an output moves at a stepper state (with check: only an output the state involves).
bool OutputMoves(const PostAxisOutput& output, int32_t state, bool check, MotionTestValue* measured = nullptr);
// The output's value at state s straight after OutputMoves(output, s, ..., &measured) answered
// true with nothing run in between: what OutputValueAt(output, s) gives, the tree left alike.
// The value may come converted for output by the output's format (a conversion then changes
// nothing); it is taken out of measured.
AxisVal OutputValueAfterMotionTest(const PostAxisOutput& output, int32_t state, MotionTestValue& measured);
bool ValueDiffersFromCurrent(const AxisVal& v);
bool LinearAxisMoves(int32_t i, int32_t s, int32_t second);
bool RotaryAxisMoves(int32_t i, int32_t s, int32_t second);
bool AnyAxisMoves(int32_t s, int32_t second);
bool AxisInvolved(const AxisStateRecord& rec, const PostAxisOutput& output);

// ---- Axis words ----
// A value to write for an output: kind 0 one value (held in both places), kind 1 two values;
// for a rotary output the first is the absolute target and the second the value to write.
struct AxisValuePair {
  uint8_t kind = 0;
  AxisVal first;
  AxisVal second;
};
// The label of an output for the motion mode (rapid or feed) and absolute/incremental mode.
const std::string& AxisOutputLabel(const CPostAxisOutputInfo& output);
const Korvanex::PostEngine::Format& AxisOutputFormat(const CPostAxisOutputInfo& output);
// Suppress-Z: Z words are neither written nor remembered while set.
bool& SuppressZ();
bool IsSuppressedZ(const PostAxisOutput& output);
// The sign of linear slot 0 to 2 (the scale conversion's byte of a linear-slot axis).
void SetAxisNegateFlag(int32_t index, bool on);
double AxisNegateSign(int32_t index);
// Writes v as its output's word (mode 1 always, else only when it differs from the current
// value) and remembers it as output when asked.
void OutputAxisWord(AxisVal v, int32_t mode, bool remember);
// Keeps the tool of a stepper state mounted in the post kinematic tree for the life of the
// scope, so that the axis words written inside it measure against one mount (mounting builds
// tool nodes; the words of one block share the state's tool).
class StateToolMount;
class StateToolScope {
 public:
  explicit StateToolScope(int32_t state);
  ~StateToolScope();
  StateToolScope(const StateToolScope&) = delete;
  StateToolScope& operator=(const StateToolScope&) = delete;

 private:
  // The mount is made in place (a scope opens for every block); the scope neither copies nor
  // moves, so the mount keeps its address, which the nested mounts hold.
  static constexpr std::size_t kMountBytes = 192;
  alignas(std::max_align_t) std::byte mountStorage_[kMountBytes];
  StateToolMount* mount_ = nullptr;
};
void OutputAxis(const PostAxisOutput& output, int32_t state, int32_t mode);
void OutputLinearAxis(int32_t i, int32_t state, int32_t mode);
void OutputRotaryAxis(int32_t i, int32_t state, int32_t mode);
// The linear axis an operation's depth runs along: Y (1) for a postable lathe operation, else
// the axis along its tool; and its word for the addressed operation.
int32_t DepthAxisIndex(const OpInstID& op);
void OutputDepthAxis(int32_t state, int32_t mode);
// The value a rotary output writes at a stepper state.
AxisValuePair RotaryOutputValue(const PostAxisOutput& output, int32_t state, bool useCommandFormat);
AxisVal RotaryDirection(AxisVal target, AxisVal current, bool reverse, bool negateCheck);
// Whether a rotary direction has been computed in this run.
bool& RotaryDirectionComputed();
void WriteAxisPair(AxisValuePair& pair);
void FormatAxisPair(AxisValuePair& pair, std::string& out);
// Remembers v as output: the machine's current value for that axis becomes v.
void RememberAxisOutput(const AxisVal& v);

// Back to a run's start: nothing pending or forced, suppress-Z and the negate flags off.
void ResetAxisWordState();
// Fills the flow hooks' axis value and axis word entries.
void InstallAxisWordHooks();
