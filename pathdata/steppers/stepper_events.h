#pragma once
// Named stepper events of the posting run: whether the state the post is in sits at a named
// event (AtStepEvent) or heads for a named inter-operation event (GoingToInterOpEvent).
// Names are matched upper-cased in the event table; a name that is not there is taken, exactly
// as given, as the text of a marker element.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/flow_pos.h"
#include "pathdata/steppers/mach_tree.h"

// The auto-park event numbers shared by CTOOL code 8 elements and a state's target event.
enum AutoParkEvent : int32_t {
  OnPartParkEvent = 0,
  OffPartParkEvent,
  TGChange,
  ToolPosChange,
  ToolIDChange,
  ToolOffsetChange,
  ToolSubPosChange,
  ProgStop,
  NonToolUtilOp,
  Diff1stAngle,
  Diff2ndAngle,
  DiffRotSide,
  BeforeWPJump,
  AfterWPJump,
  FlowEnd,
  TurningMillingSpindleTransition,
  ForcedOffPart,
  ProgramEnd,
  NoAutoParkEvent = 18,  // a fresh state heads for nothing
};

// The element a step record stands on: the element converted for posting, the stepping
// geometry it shares with the iterator (copies of a record share it, never duplicate it), the
// element's operation instance, four flag bytes of the flow (the third marks polar
// interpolation, the fourth a wrapped element) and the wrap radius.
struct StepFeatureRecord {
  CFeature feature;  // an empty element is NOTHING (type 11)
  std::shared_ptr<const void> geometry;
  std::shared_ptr<const void> geometry2;
  OpInstID op;
  uint8_t flags[4] = {0, 0, 0, 0};
  double wrapRadius = 0;
};

// The snapshot of the posted flow at one step. Copying a record duplicates everything it holds
// except the shared stepping geometry of its element.
struct AxisStateRecord {
  AxisStateRecord() { Reset(); }

  // Back to an empty step. Feed rate, feed per revolution, tool spindle speed, both direction
  // codes, the flow word and the flow value are carried over: they describe the machine, not
  // the step.
  void Reset();

  // Operation context (compared by SameOpContext; the next operation is not part of it).
  OpInstID op;        // {0, 1}: none
  OpInstID nextOp;
  int32_t turretGroup = 0;
  int32_t station = 0;    // the turret group's current tool-position record; 0 none
  int32_t partSpindle = 0;  // work piece whose spindle applies
  MachTree::NamedAxisVals axisValues;
  StepFeatureRecord feat;
  double stepNumber = -1;  // marker steps differ by 0.01
  FlowPos position;        // position.FeatState is the phase of the step
  FlowPos eventPosition;   // last step at which the post had something to do
  double wrapDepth = 0;
  double feedRate = -1;
  double partSpindleSpeed = -1;  // rpm
  double toolSpindleSpeed = -1;  // rpm
  double partSurfaceSpeed = -1;
  uint8_t partDirChanged = 0;
  uint8_t toolDirChanged = 0;
  uint8_t partSpeedChanged = 0;
  uint8_t toolSpeedChanged = 0;
  uint8_t partSpeedFixed = 1;  // 0 under constant surface speed
  uint8_t feedPerRev = 0;
  int32_t partSpindleDir = 2;  // 0 or 1 the spindle's direction flag, 2 stopped
  int32_t toolSpindleDir = 2;
  int32_t flowWord = 0;
  double flowValue = 0;
  uint8_t tcpState = 0;
  int32_t crcState = 0;  // 0 when the flow is finished
  double time = 0;       // -1 before the iterator has started
  int32_t targetEvent = NoAutoParkEvent;  // inter-operation event kind of the move
  InterpSetInfo interp;  // the angle map is the record's own block
  std::string axisSetName;
  // The flow's axis set identifier (flow number and name of the machine's flow axis set), held
  // as its two parts because the machine layer's identifier type sits above this one.
  int32_t axisSetFlow = 0;
  std::string axisSetIdName;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  int32_t pathIndex = -1;  // index of the element in the operation's stored path
};

// Inline: the post asks it of a state at every word it writes.
inline bool HasAxisValues(const AxisStateRecord& s) { return !s.axisValues.empty(); }
// Equal operation instances, turret groups, station values and part spindles.
bool SameOpContext(const AxisStateRecord& a, const AxisStateRecord& b);

// The posting run's services the tests use. Unset: no current state (every test false), no
// part clearance, no toolpath iteration of the post's own, the flow not finished.
struct StepperPostServices {
  const AxisStateRecord* (*currentState)() = nullptr;          // GetStepState(GetCurStepStateID(false, true))
  const AxisStateRecord* (*stepState)(int32_t id) = nullptr;   // GetStepState
  bool (*partClearanceApplies)(const AxisStateRecord& s) = nullptr;
  bool (*postTPIterActive)() = nullptr;
  bool (*postTPIterAtEnd)() = nullptr;
  bool (*currentFlowDone)() = nullptr;                         // ProgItr::FlowIsDone of the post's flow
  // The posting run's post error (it does not return); unset, a failed lookup only answers false.
  void (*postError)(const std::string& message) = nullptr;
};
void SetStepperPostServices(const StepperPostServices& services);
const StepperPostServices& GetStepperPostServices();

namespace StepperPosts {

using EventTest = std::function<bool(const AxisStateRecord&)>;

struct NamedEvent {
  std::string name;  // upper case
  EventTest test;
};

// The current element is a marker whose text equals the held one (case-sensitive).
struct EventCustomFeat {
  std::string text;
  bool operator()(const AxisStateRecord& s) const;
};
// The current element is a CTOOL of the held code.
struct EventCTool {
  int32_t code;
  bool operator()(const AxisStateRecord& s) const;
};
// The current element is a CTOOL code 8 of the held auto-park event.
struct AutoParkCTool {
  int32_t event;
  bool operator()(const AxisStateRecord& s) const;
};
// The state heads for the held auto-park event.
struct TargetTest {
  int32_t event;
  bool operator()(const AxisStateRecord& s) const;
};

extern const std::vector<NamedEvent> EventTable;   // 46 entries
extern const std::vector<NamedEvent> TargetTable;  // 18 entries
extern std::map<std::string, EventTest> EventMap;   // filled on first use
extern std::map<std::string, EventTest> TargetMap;

std::string UpperName(const std::string& name);
const char* AutoParkEventName(int32_t event);  // null outside 0 to 17

}  // namespace StepperPosts

// The current element is a marker whose text (up to its first zero) is exactly `text`.
bool MarkerEventMatches(const std::string& text, const AxisStateRecord& s);
// Whether the current state is at the named event: the name is looked up upper-cased in the
// event table; a name the table does not hold is the text of a marker, compared as given.
bool AtStepEvent(const std::string& name);
// The name the older callers use.
bool IsStepperEvent(const std::string& name);
// The automatic park event an element carries: the event of a CTOOL code 8, else -1.
int32_t AutoParkEventOf(const CFeature& f);
// The record argument is not read: the current state is fetched again. A name the target table
// does not hold (compared as given: callers pass upper case) is a post error through the
// services' hook, "Event <name> not found in GoingToInterOpEvent"; without the hook it is false.
bool GoingToInterOpEvent(const std::string& name, const AxisStateRecord* record = nullptr);
