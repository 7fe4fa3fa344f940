/*
 * Decides whether the posting run's current state sits at a named event or heads for one. Two
 * tables pair upper-cased names with predicates over an AxisStateRecord; the first lookup copies a
 * table into its map, and later calls find the predicate there and run it on the state fetched
 * through the service hooks. The predicates read the element the state stands on, its position or
 * its target event, and some ask the hooks as well, so SetStepperPostServices has to come before
 * any useful answer. A name missing from the event map falls back to a marker comparison, while
 * one missing from the target map is an error.
 */
#include "pathdata/steppers/stepper_events.h"

#include <cctype>
#include <cstring>

#include "pathdata/elements/axis_records.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"

namespace {

// Each hook may be null, so the code here tests a hook before calling it.
StepperPostServices gServices;

constexpr int32_t kCToolToolSpindle = 4;
constexpr int32_t kCToolAutoPark = 8;
constexpr int32_t kCToolPartSpindle = 53;
constexpr int32_t kSyncModeOff = 3;
constexpr int32_t kEntryFeat = 3;
constexpr int32_t kExitFeat = 1;
constexpr int32_t kLastHoleState = 16;

// Byte offsets in the element record: the auto-park event number (32-bit at 42) and the
// reference index (32-bit at 96), read from the union that starts at byte 8.
constexpr size_t kUnionStart = 8;
constexpr size_t kAutoParkEventAt = 42;
constexpr size_t kRefIndexAt = 96;

// Turns a record offset into an index in the raw union: 42 becomes byte 34 and 96 becomes byte 88.
// memcpy is used because 34 is not a multiple of four, so a direct int32_t read could be
// misaligned.
int32_t UnionI32(const CFeature& f, size_t recordOffset) {
  int32_t v;
  std::memcpy(&v, f.u.raw + (recordOffset - kUnionStart), sizeof v);
  return v;
}

bool IsCTool(const AxisStateRecord& s, int32_t code) {
  return s.feat.feature.type == kFeatCTool && s.feat.feature.u.ctool.code == code;
}

bool IsMarker(const AxisStateRecord& s, const char* text) {
  return StepperPosts::EventCustomFeat{text}(s);
}

// Motion element types whose reference index names the hole they drill.
bool IsHoleMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || t == 24 ||
         (t >= 32 && t <= 38) || t == 44;
}

// Gives -1 both for an element of another type and for a synch record that cannot be read.
// AxisSyncOn therefore has to test m >= 0 as well as "not off"; without it every ordinary element
// would count as sync on.
int32_t SyncMode(const AxisStateRecord& s) {
  if (s.feat.feature.type != kFeatAxisSynch) return -1;
  AxisSynchRec rec;
  if (!s.feat.feature.axis_synch(rec)) return -1;
  return rec.kind;
}

bool FlowDone() { return gServices.currentFlowDone && gServices.currentFlowDone(); }

// Holds at the hole-end marker when the hole last drilled is the last one in the operation's
// stored path. The marker itself does not supply the hole, so its index comes from the separate
// state kLastHoleState. Indexes count from 0: with 5 path elements, only index 4 answers true.
bool FinalHoleEnd(const AxisStateRecord& s) {
  if (!IsMarker(s, "MRK.PI.EndMillDrillHole")) return false;
  const AxisStateRecord* last = gServices.stepState ? gServices.stepState(kLastHoleState) : nullptr;
  int32_t hole = -1;
  if (last && IsHoleMotionType(last->feat.feature.type)) hole = UnionI32(last->feat.feature, kRefIndexAt);
  CPath path;
  OpenStoredPathIfAny(path, pathops::GetOpDataIndex(s.op.op), 0);
  const int32_t count = path.count();
  if (path.is_open()) path.close();
  return hole == count - 1;
}

using StepperPosts::AutoParkCTool;
using StepperPosts::EventCTool;
using StepperPosts::EventCustomFeat;
using StepperPosts::NamedEvent;

NamedEvent Entry(const char* name, StepperPosts::EventTest test) {
  return NamedEvent{StepperPosts::UpperName(name), std::move(test)};
}

// Indexed by AutoParkEvent value, so the order must follow that enum: entry 2 is TGChange in both.
// Both tables and AutoParkEventName read it.
const char* const kAutoParkNames[] = {
    "OnPartParkEvent", "OffPartParkEvent", "TGChange", "ToolPosChange", "ToolIDChange",
    "ToolOffsetChange", "ToolSubPosChange", "ProgStop", "NonToolUtilOp", "Diff1stAngle",
    "Diff2ndAngle", "DiffRotSide", "BeforeWPJump", "AfterWPJump", "FlowEnd",
    "TurningMillingSpindleTransition", "ForcedOffPart", "ProgramEnd",
};

std::vector<NamedEvent> BuildEventTable() {
  std::vector<NamedEvent> t;
  t.push_back(Entry("AxisSyncOn", [](const AxisStateRecord& s) {
    const int32_t m = SyncMode(s);
    return m >= 0 && m != kSyncModeOff;
  }));
  t.push_back(Entry("AxisSyncOff", [](const AxisStateRecord& s) { return SyncMode(s) == kSyncModeOff; }));
  // No operation is current yet, but one is coming up.
  t.push_back(Entry("FlowStart", [](const AxisStateRecord& s) {
    return s.position.CurOp.op <= 0 && s.position.NextOp.op > 0;
  }));
  t.push_back(Entry("OpChange", EventCustomFeat{"MRK.PI.InterOp Op Switch"}));
  t.push_back(Entry("ApproachStart", EventCustomFeat{"MRK.PI.InterOp Approach Start"}));
  // Shares its marker with ApproachStart, so both events hold at the same step when the clearance
  // hook agrees.
  t.push_back(Entry("ApproachPartClearance", [](const AxisStateRecord& s) {
    return IsMarker(s, "MRK.PI.InterOp Approach Start") && gServices.partClearanceApplies &&
           gServices.partClearanceApplies(s);
  }));
  t.push_back(Entry("RetractPartClearance", [](const AxisStateRecord& s) {
    return IsMarker(s, "MRK.PI.InterOp Op End") && gServices.partClearanceApplies &&
           gServices.partClearanceApplies(s);
  }));
  t.push_back(Entry("RetractEnd", EventCustomFeat{"MRK.PI.InterOp Retract End"}));
  t.push_back(Entry("ToolChange", EventCustomFeat{"MRK.PI.InterOp TC ID Change"}));
  t.push_back(Entry("ToolpathStart", EventCustomFeat{"MRK.PI.Toolpath Start"}));
  // While the post runs its own toolpath iteration, that iteration alone decides and the marker is
  // ignored.
  t.push_back(Entry("ToolpathEnd", [](const AxisStateRecord& s) {
    if (gServices.postTPIterActive && gServices.postTPIterActive())
      return gServices.postTPIterAtEnd && gServices.postTPIterAtEnd();
    return IsMarker(s, "MRK.PI.Toolpath End");
  }));
  t.push_back(Entry("OpStart", EventCustomFeat{"MRK.PI.InterOp Op Start"}));
  t.push_back(Entry("OpEnd", EventCustomFeat{"MRK.PI.InterOp Op End"}));
  t.push_back(Entry("CannedPathEnd", EventCustomFeat{"MRK.PI.EndCannedPath"}));
  t.push_back(Entry("PartSpindleState", EventCTool{kCToolPartSpindle}));
  t.push_back(Entry("ToolSpindleState", EventCTool{kCToolToolSpindle}));
  t.push_back(Entry("AxisSetChange", EventCustomFeat{"MRK.PI.InterOp AxisSet Change"}));
  t.push_back(Entry("PolarInterpOn", EventCustomFeat{"MRK.PI.PolarInterpOn"}));
  t.push_back(Entry("PolarInterpOff", EventCustomFeat{"MRK.PI.PolarInterpOff"}));
  t.push_back(Entry("CylindricalInterpOn", EventCustomFeat{"MRK.PI.CylInterpOn"}));
  t.push_back(Entry("CylindricalInterpOff", EventCustomFeat{"MRK.PI.CylInterpOff"}));
  // The same CTOOL code as PartSpindleState, narrowed by the phase of the step: entry here, exit
  // for PartSpindleRetract.
  t.push_back(Entry("PartSpindleApproach", [](const AxisStateRecord& s) {
    return IsCTool(s, kCToolPartSpindle) && s.position.FeatState == kEntryFeat;
  }));
  t.push_back(Entry("PartSpindleRetract", [](const AxisStateRecord& s) {
    return IsCTool(s, kCToolPartSpindle) && s.position.FeatState == kExitFeat;
  }));
  // Stops at AfterWPJump (13) because FlowEnd (14) and ProgramEnd (17) need a wider test than
  // AutoParkCTool; 15 and 16 follow one by one.
  for (int32_t e = OnPartParkEvent; e <= AfterWPJump; ++e)
    t.push_back(Entry(kAutoParkNames[e], AutoParkCTool{e}));
  t.push_back(Entry("TurningMillingSpindleTransition", AutoParkCTool{TurningMillingSpindleTransition}));
  t.push_back(Entry("ForcedOffPart", AutoParkCTool{ForcedOffPart}));
  // A finished flow satisfies this whatever the current element is, and ProgramEnd then holds too.
  t.push_back(Entry("FlowEnd", [](const AxisStateRecord& s) {
    return FlowDone() || AutoParkCTool{FlowEnd}(s);
  }));
  t.push_back(Entry("ProgramEnd", [](const AxisStateRecord& s) {
    return FlowDone() || AutoParkCTool{ProgramEnd}(s);
  }));
  t.push_back(Entry("HoleStart", EventCustomFeat{"MRK.PI.StartMillDrillHole"}));
  t.push_back(Entry("HoleEnd", EventCustomFeat{"MRK.PI.EndMillDrillHole"}));
  t.push_back(Entry("RepeatStart", EventCustomFeat{"MRK.PI.Repeat Start"}));
  t.push_back(Entry("RepeatEnd", EventCustomFeat{"MRK.PI.Repeat End"}));
  t.push_back(Entry("FinalHoleEnd", FinalHoleEnd));
  return t;
}

// Every entry compares only the state's targetEvent, so FlowEnd and ProgramEnd do not ask here
// whether the flow is done. NoAutoParkEvent (18) has no entry, which is why a freshly reset state
// matches no name.
std::vector<NamedEvent> BuildTargetTable() {
  std::vector<NamedEvent> t;
  for (int32_t e = OnPartParkEvent; e <= ProgramEnd; ++e)
    t.push_back(Entry(kAutoParkNames[e], StepperPosts::TargetTest{e}));
  return t;
}

const AxisStateRecord* CurrentState() {
  return gServices.currentState ? gServices.currentState() : nullptr;
}

}  // namespace

// Replaces the whole set: a hook left null in the argument is unset afterwards, even if an earlier
// call had supplied it.
void SetStepperPostServices(const StepperPostServices& services) { gServices = services; }
const StepperPostServices& GetStepperPostServices() { return gServices; }

namespace StepperPosts {

// Built before the process entry, the event table first.
const std::vector<NamedEvent> EventTable = BuildEventTable();
const std::vector<NamedEvent> TargetTable = BuildTargetTable();
// An empty map means "not filled yet", so clearing one makes the next lookup rebuild it from its
// table.
std::map<std::string, EventTest> EventMap;
std::map<std::string, EventTest> TargetMap;

std::string UpperName(const std::string& name) {
  std::string out = name;
  // toupper is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const char* AutoParkEventName(int32_t event) {
  return event >= 0 && event <= ProgramEnd ? kAutoParkNames[event] : nullptr;
}

bool EventCustomFeat::operator()(const AxisStateRecord& s) const { return MarkerEventMatches(text, s); }

bool EventCTool::operator()(const AxisStateRecord& s) const { return IsCTool(s, code); }

// The element check has to come first: the bytes at the event offset are an auto-park number only
// in a CTOOL of that code.
bool AutoParkCTool::operator()(const AxisStateRecord& s) const {
  return IsCTool(s, kCToolAutoPark) && UnionI32(s.feat.feature, kAutoParkEventAt) == event;
}

bool TargetTest::operator()(const AxisStateRecord& s) const { return s.targetEvent == event; }

}  // namespace StepperPosts

int32_t AutoParkEventOf(const CFeature& f) {
  return f.type == kFeatCTool && f.u.ctool.code == kCToolAutoPark ? UnionI32(f, kAutoParkEventAt) : -1;
}

// The name field may be full with no terminating zero, hence the bounded length. Comparing lengths
// first keeps a prefix from matching: "MRK.PI.Toolpath" does not match "MRK.PI.Toolpath End". A
// text longer than kMarkerNameSize can never match.
bool MarkerEventMatches(const std::string& text, const AxisStateRecord& s) {
  if (s.feat.feature.type != kFeatMarker) return false;
  const char* name = s.feat.feature.u.custom_feat.name;
  const size_t len = strnlen(name, kMarkerNameSize);
  return len == text.size() && std::memcmp(name, text.data(), len) == 0;
}

bool IsStepperEvent(const std::string& name) { return AtStepEvent(name); }

bool AtStepEvent(const std::string& name) {
  using namespace StepperPosts;
  const AxisStateRecord* s = CurrentState();
  if (EventMap.empty())
    for (const NamedEvent& e : EventTable) EventMap.emplace(e.name, e.test);
  if (!s) return false;
  // The table takes precedence: "opstart" becomes OPSTART and tests for the marker "MRK.PI.InterOp
  // Op Start", never for a marker called "opstart". The fallback passes the name unchanged because
  // marker texts are case-sensitive.
  if (auto it = EventMap.find(UpperName(name)); it != EventMap.end()) return it->second(*s);
  return MarkerEventMatches(name, *s);
}

bool GoingToInterOpEvent(const std::string& name, const AxisStateRecord* /*record*/) {
  using namespace StepperPosts;
  if (TargetMap.empty())
    for (const NamedEvent& e : TargetTable) TargetMap.emplace(e.name, e.test);
  // The lookup runs before the state is fetched, so an unknown name is reported even when there is
  // no current state.
  const auto it = TargetMap.find(name);  // callers pass upper case
  if (it == TargetMap.end()) {
    if (gServices.postError) gServices.postError("Event " + name + " not found in GoingToInterOpEvent");
    return false;
  }
  const AxisStateRecord* s = CurrentState();
  return s && it->second(*s);
}

// The constructor calls this after the member initializers, so the carried-over fields start from
// those, such as feedRate -1 and partSpindleDir 2. Of the two positions only FlowNum is cleared;
// their other fields keep their values, so do not rely on them after a reset.
void AxisStateRecord::Reset() {
  feat = StepFeatureRecord{};
  targetEvent = NoAutoParkEvent;
  op = OpInstID{};
  nextOp = OpInstID{};
  turretGroup = 0;
  station = 0;
  partSpindle = 0;
  axisValues.clear();
  pathIndex = -1;
  stepNumber = -1;
  partSpindleSpeed = -1;
  partSurfaceSpeed = -1;
  position.FlowNum = 0;
  eventPosition.FlowNum = 0;
  wrapDepth = 0;
  time = 0;
  crcState = 0;
  tcpState = 0;
  partSpeedFixed = 1;
  flagA = 0;
  flagB = 0;
  axisSetName.clear();
  interp = InterpSetInfo{};
  axisSetFlow = 0;
  axisSetIdName.clear();
  partDirChanged = toolDirChanged = partSpeedChanged = toolSpeedChanged = 0;
}

bool SameOpContext(const AxisStateRecord& a, const AxisStateRecord& b) {
  return a.op.op == b.op.op && a.op.inst == b.op.inst && a.turretGroup == b.turretGroup &&
         a.station == b.station && a.partSpindle == b.partSpindle;
}
