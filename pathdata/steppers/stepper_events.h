#pragma once
// Named stepper events of the posting run: whether the state the post is in sits at a named
// event (IsStepperEvent) or heads for a named inter-operation event (GoingToInterOpEvent).
// Names are matched upper-cased in the event table; a name that is not there is taken, exactly
// as given, as the text of a marker element.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"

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

// The fields of a post stepper state that the event tests read; the operation flow owns the
// full record and keeps these current.
struct FlowOpInstance {
  int16_t op = 0;
  int32_t instance = 0;
};
struct FlowSummary {  // from the program iterator
  FlowOpInstance current;
  FlowOpInstance next;
};
struct AxisStateRecord {
  int16_t op = 0;
  CFeature feature;
  FlowSummary flow;
  int32_t featureKind = 0;  // 0 eOpPathFeat, 1 eOpExitFeat, 2 eInterOpFeat, 3 eOpEntryFeat, ...
  int32_t targetEvent = NoAutoParkEvent;
};

// The posting run's services the tests use. Unset: no current state (every test false), no
// part clearance, no toolpath iteration of the post's own, the flow not finished.
struct StepperPostServices {
  const AxisStateRecord* (*currentState)() = nullptr;          // GetStepState(GetCurStepStateID(false, true))
  const AxisStateRecord* (*stepState)(int32_t id) = nullptr;   // GetStepState
  bool (*partClearanceApplies)(const AxisStateRecord& s) = nullptr;
  bool (*postTPIterActive)() = nullptr;
  bool (*postTPIterAtEnd)() = nullptr;
  bool (*currentFlowDone)() = nullptr;                         // ProgItr::FlowIsDone of the post's flow
};
void SetStepperPostServices(const StepperPostServices& services);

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

bool IsStepperEvent(const std::string& name);
// The record argument is not read: the current state is fetched again.
bool GoingToInterOpEvent(const std::string& name, const AxisStateRecord* record = nullptr);
