#pragma once
// The program iterator replays the part's operations as machine motion, every machine flow at
// once. One ProgItr holds, per flow, the operations it is in and starts next, the turret group,
// work piece and axis set in force and the stepping state; beside the flows the state of every
// turret group, work piece and accessory, its own machine tree, the named axis values before
// and after the last step and the errors met so far. This is the record with its lifecycle
// (construction, clearing, copy) and its queries; the reset and the stepping fill it.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "machine/progitr/flow_itr.h"
#include "machine/progitr/flow_pos.h"
#include "machine/progitr/pos_key.h"
#include "machine/progitr/prog_itr_errors.h"
#include "machine/progitr/sync_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"

class CMachDef;
struct ParkLocID;
class ProgItr;

// A position on a flow's path: feature index, parameter from 0 to 1 and a sequence number that
// orders events at one place. The start of a path is (0, 0, -1); 1000 lies past every record.
struct PathPos {
  int32_t index = 0;
  double t = 0;
  int32_t seq = -1;
};
bool operator<(const PathPos& a, const PathPos& b);

// A state change that fires at a position of the path: the body is a tool-control element whose
// code selects the handler.
struct PathEvent {
  PathPos pos;
  CFeature body;
};

// A point of a tool-axis path where the rotary solution changes side.
struct SingularPt {
  int32_t index = -1;
  double t = 0;
};

// The inter-operation events of a flow's current operation: event kind to its value. Posting
// takes a copy of each flow's map at the end of its replay.
using FlowEventMap = std::map<int32_t, int32_t>;

// The settings a caller hands to a reset; the iterator keeps a copy.
struct StepLimitRecord {
  double linear = 0;   // the largest distance of a step from the element
  double angular = 0;  // the largest turn of the tool axis in one step
  // Room for what a client callback keeps beyond the two limits; zeroed before each call.
  double extra[4] = {0, 0, 0, 0};
};

struct ProgItrSettings {
  // The sixteen switches; 0, 1 and 2 are on for a new iterator.
  uint8_t TrackTime = 1;
  uint8_t Switch1 = 1;
  uint8_t Switch2 = 1;
  uint8_t FastForward = 0;
  uint8_t ExpandDrillOps = 0;
  uint8_t PreferCannedPath = 0;
  uint8_t PreferEdgePath = 0;
  uint8_t MultiFlow = 0;
  uint8_t ReportErrors = 0;
  uint8_t Switch9 = 0;
  uint8_t Switch10 = 0;
  uint8_t OpposedSpindleStart = 0;
  uint8_t Switch12 = 0;
  uint8_t UseOpInstances = 0;
  uint8_t SelectedOnly = 0;
  uint8_t Switch15 = 0;
  // 0 and 1 may start from the saved end state; 2, a partial run (one operation, a plug-in's own
  // order), looks ahead and saves nothing.
  int32_t StartMode = 0;
  int32_t Version = 0;
  int32_t MinTCIndexFrames = 0;
  double MaxFeedLength = 0, MaxRapidLength = 0, MaxOnPartRapidLength = 0;
  double MaxFeedPartAngle = 0, MaxRapidPartAngle = 0, MaxOnPartRapidPartAngle = 0;
  double MaxFeedMachAngle = 0, MaxRapidMachAngle = 0, MaxOnPartRapidMachAngle = 0;
  double MaxThreadRevs = 0, MaxCustomLength = 0, MaxCustomAngle = 0;
  double MaxFeedRate = 0, FastFeedRate = 0;
  double SingularityLinkTol = 0;  // 0: the part machining tolerance
  const std::vector<int32_t>* FlowFilter = nullptr;  // null: every flow
  std::shared_ptr<FlowItrMaker> Maker;               // null: the default maker
  void* DrillPathHook = nullptr;
  void* DrillHoleHook = nullptr;
  // The client callbacks fill the step limits of a flow's current element (a linear and an
  // angular tolerance) and answer whether it is to be divided by them; the second is asked when
  // the first is missing or answers false.
  bool (*ClientCallback1)(ProgItr*, int32_t flow, StepLimitRecord* result) = nullptr;
  bool (*ClientCallback2)(ProgItr*, int32_t flow, StepLimitRecord* result) = nullptr;
  bool (*OnReset)(ProgItr*) = nullptr;
  // The single flow's plain steps are posed only when something reads the machine: a step whose
  // posing would mount no tool, change no group's work piece and move only its set's linear axes
  // keeps its target, and the tree and the axis list are brought to it before the next reader
  // (the accessors, the step's own timing and limits, a load that calls out, an event). A pose
  // is a function of the step's target and the chains' fixed part, so the machine read is the one
  // posing every step gives, bit for bit. The list of the step before (GetPrevAxisVals) is then
  // the last one read, which may lie further back: for runs that read the current list alone.
  uint8_t LazyPose = 0;
};

// Installs a maker of operation op alone (OneOpItrMaker) in place of the settings' maker and
// makes the run a partial one (start mode 2: it looks ahead and records no end state).
void SelectOneOpMaker(ProgItrSettings& settings, int16_t op);

// One machine flow's state while the iterator steps it.
struct FlowInfo {
  int32_t FlowNum = 0;  // 1-based
  ProgItr* owner = nullptr;
  uint8_t Active = 0;
  std::shared_ptr<FlowItr> Itr;
  int64_t Blocked = 0;  // the sync id the flow waits at; 0 none
  CFeature HeldFeat;
  uint8_t SyncKind = 0;
  uint8_t FeatOriginOffset = 0, FeatToEdge = 0, FeatCanned = 0, FeatWrapped = 0, FeatPolar = 0;
  int32_t FeatState = 1;
  OpInst CurOp, NextOp, LookOp;
  int32_t OpCounter = -1;
  std::shared_ptr<std::vector<int16_t>> OpCSList, CSList;
  int32_t CurTG = 0, CurWP = 0, NextTG = 0, NextWP = 0, StartTG = 0, StartWP = 0;
  int32_t ZPasses = 1, ZPassIndex = 0, Origins = 1, OriginIndex = 0, Rotations = 1, RotationIndex = 0;
  int32_t PathIndex = -1, FeatIndex = 0, EventIndex = -1, CacheIndex = -1;
  int32_t TLOffset = 0;
  double ToolSubPos = 0;
  int32_t NextEventIndex = -1;
  double StepStart = 0, StepEnd = 1, PrevStepEnd = 0;
  double FeedFactor = 1.0, SavedFeedFactor = -1.0;
  CFeature StepFeat, CurFeat;
  uint8_t FeatWasRapid = 0;
  std::string CurAxisSet, NextAxisSet, StartAxisSet;
  std::pair<int32_t, int32_t> AxisSetKey{0, 0};
  InterpSet CurInterp, NextInterp;
  int32_t LastEventKind = 18;  // 18: none
  std::vector<int32_t> EventKinds;
  uint8_t AtHome = 0;

  // ---- Paths and events of the replay ----
  CPath OpPath;      // the working path of the current segment
  CPath SavedPath;   // the interrupted path while an inserted path is read
  int32_t SavedPathIndex = -1;
  CPath LinkPath;    // the link moves of the next transition
  uint8_t LinkFlag = 0;
  CPath PendingPath;  // the path a custom operation generated for NextOp
  std::vector<PathEvent> PathEvents;
  double NextEventParam = 0;  // with NextEventIndex, the path index of the next event
  std::vector<SingularPt> SingularPts;
  int32_t SingularIndex = -1;
  SingularPt NextSingular;
  int32_t LastMoveIndex = -1;
  uint8_t HasReparent = 0, EdgePathFailed = 0;
  FlowEventMap Events;
  // Rotary solutions remembered per coordinate system (pre-positioned rotaries).
  InterpAngleMap AngleMemory;
  // The rotary axes of the tree outside CurInterp.
  std::set<MachTree::NodeID> OtherRotAxes;

  // ---- Stepping state ----
  uint8_t HasStep = 0, CachedTarget = 0;
  TPt3d CachedTargetPoint;
  double StepFeed = 0, ProgFeed = 0;
  // Where the client callbacks' limits divide the current feature (sorted parameters), and
  // whether they are still to be asked for it (set when a feature is loaded).
  std::vector<double> CustomSplits;
  uint8_t CustomLimitPending = 0;
  // The quantities of the settings' step limits along the current feature, as (parameter,
  // accumulated value) pairs from (0, 0): length, part angle, and the machine angles of the
  // interpolation set's first and second rotary axis. Emptied when a feature is loaded.
  std::vector<std::pair<double, double>> SplitTables[4];
  uint8_t FeedPerRev = 0;
  double ZOffset = 0;
  TPt3d OriginOffset;
  double WrapStartAngle = 0, WrapDepth = 0;
  trRotHint RotHint;
  uint8_t PosBranch = 0, SavedPosBranch = 0, LoadBranch = 0, SavedLoadBranch = 0;
  int32_t CRCState = 0;
  double DrillPlanes[2] = {0, 0};

  uint64_t PostBlock[2] = {0, 0};  // read and written by posting

  // Back to the state of a cleared iterator for flow number n.
  void clear(int32_t n, ProgItr* itr);

  // Set-up of the start and of the next operation (reset and stepping).
  void SetStartTGWP();
  bool SetStartAxisSet();
  void UpdateNextTGWP();
  void UpdateNextAxisSet();
  void UpdateNextInterp(bool force);
  bool InterpFromAxisSet(int32_t tg, int32_t wp);
  bool MustDeduceInterp(const MachTree::NodePtr& tg, const MachTree::NodePtr& wp);
  void TakeNextInterp();
  // The flow's operations still fit the state it stands in (statuses, repeat counts, events).
  bool StillValid() const;
};

// The head of the turret-group, work-piece and accessory states.
struct CompState {
  MachTree::NodeID ID;
  ProgItr* owner = nullptr;
  MachTree::NodePtr Node;
  int32_t CompNum = 0;  // 0: bound to no component
  InterpSet Interp;
  // The component's own axis moves: the point its set's end node reaches and the kinds of the
  // positioning.
  int32_t Kinds = 0;
  TPt3d Target;
  int32_t MovingAxes = 0, NewlyMoving = 0, MovingFlow = 0;
  // The node position set by the last set-node-position element of a path that this component
  // owns: the 180-byte record as the element carried it, and the node it names and its related
  // nodes (the interpolation set's end nodes and axes) found in the iterator's tree. Null nodes
  // stand for ids the tree does not have.
  struct NodeSet {
    bool held = false;
    std::array<uint8_t, kNodePosRecSize> rec{};
    MachTree::NodePtr node;
    std::array<MachTree::NodePtr, 7> related;
  } NodePos;

  // Binds the state to number n of its kind and to the iterator's tree; a held node set is found
  // again in that tree.
  void link(int32_t n, ProgItr* itr, const MachTree::NodePtr& tree);
  // Takes a node-position record and resolves its nodes against tree.
  void SetNodePos(const uint8_t* rec, const MachTree::NodePtr& tree);
};

// The indexing data of a turret group.
struct TurretIndexData {
  uint8_t changer = 0;  // the turret indexes (definition types 0 and 3)
  uint8_t bidirectional = 1;
  int32_t first = 0, last = 0;
  double lock = 0, unlock = 0, per_index = 0;
};

struct TGState : CompState {
  TGState() { ID = MachTree::NodeID{MachTree::NodeID::TurretGroup, -1, 0}; }
  TurretIndexData Index;
  MachTree::NodePtr Tool;
  uint8_t ToolValid = 0;
  int32_t CurWP = -1;
  uint8_t TCPState = 0;
  double RPM = 0;
  uint8_t Dir = 0;
  int32_t AliasGroup = 0;

  void clear(int32_t n, ProgItr* itr, const MachTree::NodePtr& tree, const CMachDef& def);
  // Inline for the posing of every step, which asks it of the tool already mounted: a mounted
  // tool is a plain tool node nearly always, and its class alone answers, without the search of
  // the class tree a cast makes.
  int32_t tool_number() const {
    const MachTree::Node* n = Tool.get();
    if (n && typeid(*n) == typeid(MachTree::ToolNode)) return static_cast<const MachTree::ToolNode*>(n)->tool;
    return tool_number_by_cast();
  }
  // Mounts tool in the group and makes it the group's valid current tool; nothing when it
  // already is. Reports a tool that does not suit the turret's plane when errors are reported.
  void SetTool(int32_t tool) {
    if (!MountsTool(tool)) return;
    MountTool(tool);
  }
  // Whether SetTool(tool) would mount it: not when it is the valid current tool already.
  bool MountsTool(int32_t tool) const { return !(Tool && ToolValid && tool_number() == tool); }
  void SetCurWP(int32_t wp) { CurWP = wp; }
  void SetToolAtPos(int32_t tool);
  void SelectTool(int32_t tool);
  void ReloadTool(int32_t tool);
  void LoadPosition(int32_t pos, int32_t tool);

 private:
  int32_t tool_number_by_cast() const;
  void MountTool(int32_t tool);
};

struct WPState : CompState {
  WPState() { ID = MachTree::NodeID{MachTree::NodeID::WorkPiece, -1, 0}; }
  int32_t SpinMode = 0;
  uint8_t RPMSet = 0, RPMFixed = 1, Dir = 0;
  int32_t SpinKind = -1;
  double RPM = -1, SUPM = -1, MaxSpeed = -1;
  double BushTotalZ = 0, BushInnerZ = 0;
  MachTree::AxisNodePtr SpindleAxis;
  uint8_t SpindleResolved = 0;
  int32_t LinkDir = 1;
  int32_t LinkedWP = -1;
  std::vector<double> Clearances;

  void clear(int32_t n, ProgItr* itr, const MachTree::NodePtr& tree);
  // Links this work piece and other both ways (nothing for itself): each records the other,
  // both turn the same way or, with reversed Z axes, opposite ways; their spindle axes are
  // coupled when both have one.
  void Link(WPState& other);
};

// One axis following another, keyed by the follower's ID: the leader, both values when the
// coupling was made (or last updated) and the ratio (+1 or -1).
struct CouplingRecord {
  MachTree::NodeID leader;
  double follower_base = 0;
  double leader_base = 0;
  double ratio = 1;
};
using CouplingMap = std::map<MachTree::NodeID, CouplingRecord>;

// follower follows leader: mode 1 ratio +1, mode 0 from the axis directions (parallel axes of
// one type only), other modes -1. False, and nothing stored, when they cannot be coupled.
bool CoupleAxes(const MachTree::NodePtr& follower, const MachTree::NodePtr& leader, int32_t mode,
                CouplingMap& couplings);
// Couples each of the two to the other with mode 0; nothing when either is missing.
void CoupleBoth(const MachTree::NodePtr& a, const MachTree::NodePtr& b, CouplingMap& couplings);
void Uncouple(const MachTree::NodePtr& node, CouplingMap& couplings);

// Who may cut what without it being a collision: kind 6, tool a may cut work piece part; kind 5,
// tool position b of turret group a may cut work piece part.
struct IncidentalRule {
  int32_t kind = 0, a = 0, b = 0, part = 0;
  auto operator<=>(const IncidentalRule&) const = default;
};

struct AccessoryState : CompState {
  AccessoryState() { ID = MachTree::NodeID{MachTree::NodeID::Component, -1, 0}; }
};

class ProgItr {
 public:
  struct impl {
    ProgItr* owner = nullptr;
    ProgItrSettings Settings;
    double ElapsedTime = 0;
    void* SimState = nullptr;
    int32_t StepCount = -1;
    std::vector<FlowInfo> Flows;
    std::vector<TGState> TGStates;
    std::vector<WPState> WPStates;
    std::vector<AccessoryState> AccessoryStates;
    MachTree::NodePtr Tree;
    MachTree::NamedAxisVals CurAxisVals, PrevAxisVals;
    // While a step runs, the last step's list is the previous list as well as the current one:
    // the previous list reads as CurAxisVals then, and the step hands the list over when it
    // reads its own instead of copying it when it starts.
    bool PrevIsCur = false;
    // A step's posing put off under LazyPose: its flow's place in Flows (-1: none), the target
    // and the posing's kinds, as the step found them, and the flow's operation instance, phase,
    // group and work piece then (the next plain step in the same ones is put off on them).
    int32_t PendingPoseFlow = -1;
    int32_t PendingPoseKinds = 0;
    TPt3d PendingPoseTarget;
    OpInstID PendingPoseOp;
    int32_t PendingPoseState = 0, PendingPoseTG = 0, PendingPoseWP = 0;
    std::map<std::string, MachTree::AxisNodePtr> AxisNodes;
    // Axes plug-ins add by name, beside the machine's own: they live as long as the iterator
    // (no reset or clearing drops them), each entry holding one reference to its node.
    std::map<std::string, MachTree::AxisNodePtr> CustomAxes;
    CouplingMap Couplings;
    std::unique_ptr<SyncData> Sync = std::make_unique<SyncData>();
    std::vector<std::pair<int64_t, uint8_t>> ReleasedSyncs;
    CErrList Errors;
    uint8_t UseSavedStart = 0, InResetCallback = 0, MachDefTouched = 0;
    std::unique_ptr<std::array<MachTree::AxisNodePtr, 6>> SystemAxes;
    // The incidental-cutting instances at this position and at the one before, four words each
    // (kind 6, tool, 0, work piece), sorted.
    std::vector<int32_t> Incidental, IncidentalBefore, IncidentalAfter;
    std::vector<IncidentalRule> IncidentalRules;  // sorted, without duplicates
    std::unique_ptr<CMachDef> OwnMachDef;

    impl();
    ~impl();
  };

  // A cleared iterator over the flows, turret groups, work pieces and accessories of the current
  // machine definition.
  ProgItr();
  // A cleared iterator of flowCount flows and no components.
  explicit ProgItr(int32_t flowCount);
  ~ProgItr();
  ProgItr(const ProgItr&) = delete;
  ProgItr& operator=(const ProgItr&) = delete;

  impl& get_impl() { return *impl_; }
  const impl& get_impl() const { return *impl_; }
  // The posing LazyPose put off, done now (PosMachine::SettlePose).
  static void SettlePendingPose(impl& d);

  // Clearing: what construction and every reset start from.
  void Clear();

  // Restarts over all flows: tree built, flows on their first operations, start state posed.
  void Reset(const ProgItrSettings& settings);
  // One step of every flow that can move; false when nothing moved.
  bool Next();
  bool IsDone() const;

  // ---- Reset pieces ----
  static bool OpTGWP(int16_t op, ProgItr& itr, int32_t& tg, int32_t& wp);
  void SetStartState();
  static void RunCustomOpPath(ProgItr& itr, int32_t flowIndex);

  // ---- Stepping (0-based flow indices) ----
  static int StepFlows(ProgItr& itr, int moved[32]);
  static bool AdvanceFlow(ProgItr& itr, int flow);
  static bool LoadNextFeature(ProgItr& itr, int flow);
  static void FireDueEvents(FlowInfo& f);
  static void FireAllEvents(FlowInfo& f);
  static void NextEvent(FlowInfo& f);
  static void FireEvent(FlowInfo& f);
  static void TrimStepAt(FlowInfo& f, double t);
  static void ScaleStep(FlowInfo& f, double factor);
  static void ScaleStepTo(FlowInfo& f, double factor);
  static void CompleteRotaryTargets(CFeature& feat, FlowInfo& f);
  static void CarryRotaryEnds(ProgItr& itr);
  static void ResolveAxisMove(CFeature& feat, int32_t flowNum, ProgItr& itr);
  static bool ConsumeSpecialFeature(ProgItr& itr, const CFeature& feat, int32_t flowNum, CPath& inserted);

  // ---- Operation sequence of a flow ----
  static bool NextSegment(ProgItr& itr, int flow);
  static bool CheckToolAtTG(ProgItr& itr, int32_t flowNum);
  static bool ToolsDiffer(int32_t a, int32_t b);
  static bool CheckParkLocPath(int16_t op, CPath& custom, CPath& buffer);
  static double FeedFactor(int16_t op);
  static void PrepositionRotaries(FlowInfo& f);

  // ---- Sync points ----
  // A flow reached a sync point (a tool-control element of code 9): when it takes part, it waits
  // there (or, with switch 12, holds the element until it loads its next feature: false).
  static bool ReachSync(const CFeature& body, FlowInfo& f, impl& d);
  // Registers the held sync element; true when the flow now waits.
  static bool TakeHeldSync(ProgItr& itr, FlowInfo& f);
  static void FillParticipant(const CFeature& body, SyncParticipant& p);
  // Releases every sync point all of whose flows wait, again and again while releasing moves a
  // flow onto a point that is complete too; the released flows are appended to moved.
  static void ReleaseReadySyncs(ProgItr& itr, int& k, int moved[32]);
  // True when the first flow's sync kind is not 0 or the kinds differ (reported once).
  static bool CheckSyncKinds(const SyncEntry& e, impl& d);
  static void ReportSyncConflict(const SyncEntry& e, impl& d);
  // Couples the feeds of a released feed-coupled section so its flows take the same time.
  static void SyncFeeds(impl& d, SyncEntry& e);
  static void ReleaseSyncFlows(ProgItr& itr, SyncEntry& e, int& k, int moved[32]);
  // Every waiting flow is let go and its arrival forgotten; false when no flow waited.
  static bool RecoverDeadLock(ProgItr& itr);

  // ---- Pieces of later stepping subsystems, with the neutral behaviour until they land ----
  // Step limits along a feature, in order: thread revolutions, turret index frames, the client
  // callbacks' divisions, the settings' length and angle limits, an axis move's step maxima.
  static void LimitStep(ProgItr& itr, FlowInfo& f);
  // A thread's steps end at whole multiples of MaxThreadRevs revolutions from its start.
  static void LimitThreadRevs(ProgItr& itr, FlowInfo& f);
  // A turret index marker is shown in MinTCIndexFrames steps per index position.
  static void LimitIndexFrames(ProgItr& itr, FlowInfo& f);
  // Fills the current feature's split tables (length, part angle, the two machine angles) once
  // per feature; false when the feature's kind has no limit set.
  static bool BuildSplitTables(ProgItr& itr, FlowInfo& f);
  // Cuts the step where the table's quantity has grown by limit since the step start.
  static void LimitByTable(FlowInfo& f, const std::vector<std::pair<double, double>>& table, double limit);
  // An axis move's step is cut so that no target axis travels more than its step maximum.
  static void LimitAxisMove(ProgItr& itr, FlowInfo& f);
  // Asks the client callbacks once per feature for their limits and, when they give any, fills
  // the flow's custom split parameters by stepping the feature within them.
  static void BuildCustomSplits(ProgItr& itr, FlowInfo& f);
  // Step feed: the feed factor times the programmed feed (the machine's maximum feed for a rapid
  // run as a feed), then, except for tapping, the settings' fast feed and feed limit.
  static void SetStepFeed(ProgItr& itr, FlowInfo& f);
  // The spindle speed a feed per revolution of the flow turns with (0 when none is known).
  static double FlowRPM(ProgItr& itr, FlowInfo& f);
  static bool UseRapidAsFeed(ProgItr& itr, FlowInfo& f);
  // A cutting step's length over the step feed (minutes); 0 for every other step.
  static double StepTime(ProgItr& itr, FlowInfo& f);
  // Flows that moved together take one duration, the quickest one's: every other flow's step is
  // shortened to it (lathe cuts on one work piece by revolutions); with time tracking it is added.
  static void BalanceSteps(ProgItr& itr, int k, const int moved[32]);
  // Speeds of constant-surface-speed work pieces, bar stock, step checks: nothing yet.
  static void UpdateCSSSpeeds(ProgItr& itr);
  static void TrackBarStock(ProgItr& itr);
  // The saved end state is not kept yet: nothing is recorded and there is none to use.
  static void RecordEndState(ProgItr& itr);
  static void RecordOpState(ProgItr& itr, FlowInfo& f, int32_t kind);
  static bool HasSavedEndState(bool opInstances);

  // ---- Handlers of the tool, state-change and turret-lock events ----
  static bool OnToolEvent(const CFeature& body, FlowInfo& f, impl& d);
  static bool OnStateChangeEvent(const CFeature& body, FlowInfo& f, impl& d);
  static bool OnTCLock(const CFeature& body, FlowInfo& f, impl& d);

  int32_t flow_count() const { return int32_t(impl_->Flows.size()); }
  // The flow of number n (from 1); null outside 1 to flow_count(). Asked at every step by the
  // posting and its pre-pass, so answered inline.
  FlowInfo* flow_info(int32_t n) {
    return n < 1 || n > flow_count() ? nullptr : &impl_->Flows[size_t(n - 1)];
  }
  const FlowInfo* flow_info(int32_t n) const {
    return n < 1 || n > flow_count() ? nullptr : &impl_->Flows[size_t(n - 1)];
  }

  // Iterator-wide queries.
  int32_t GetStepCount() const { return impl_->StepCount; }
  double GetTime() const { return impl_->Settings.TrackTime ? impl_->ElapsedTime : -1; }
  void* GetSimState() const { return impl_->SimState; }
  bool UsedSavedStart() const { return impl_->UseSavedStart != 0; }
  const MachTree::NamedAxisVals& GetCurAxisVals() const {
    SettlePose();
    return impl_->CurAxisVals;
  }
  const MachTree::NamedAxisVals& GetPrevAxisVals() const {
    SettlePose();
    return impl_->PrevIsCur ? impl_->CurAxisVals : impl_->PrevAxisVals;
  }
  const CErrList& GetErrors() const { return impl_->Errors; }
  CErrList& GetErrors() { return impl_->Errors; }
  const MachTree::NodePtr& GetTree() const {
    SettlePose();
    return impl_->Tree;
  }
  // Brings the tree and the axis list to a step whose posing LazyPose put off; nothing when none
  // waits.
  void SettlePose() const {
    if (impl_->PendingPoseFlow >= 0) SettlePendingPose(*impl_);
  }
  const CMachDef& GetMachDef() const;
  CMachDef& GetMutableMachDef();

  // Settings changed after a reset.
  void SetMaxRapidPartAngle(double v) { impl_->Settings.MaxRapidPartAngle = v; }
  void SetMaxThreadRevs(double v) { impl_->Settings.MaxThreadRevs = v; }
  void SetMinTCIndexFrames(int32_t v) { impl_->Settings.MinTCIndexFrames = v; }
  void SetMaxFeedLength(double v) { impl_->Settings.MaxFeedLength = v; }
  void SetMaxRapidLength(double v) { impl_->Settings.MaxRapidLength = v; }
  double GetMaxFeedLength() const { return impl_->Settings.MaxFeedLength; }
  double GetMaxRapidLength() const { return impl_->Settings.MaxRapidLength; }
  int32_t GetMinTCIndexFrames() const { return impl_->Settings.MinTCIndexFrames; }
  void SetPreferCannedPath(bool on) { impl_->Settings.PreferCannedPath = on; }
  void SetPreferEdgePath(bool on) { impl_->Settings.PreferEdgePath = on; }
  void SetReportErrors(bool on) { impl_->Settings.ReportErrors = on; }
  void SetSingularityLinkTol(double v) { impl_->Settings.SingularityLinkTol = v; }
  void SetExpandDrillOps(bool on) { impl_->Settings.ExpandDrillOps = on; }

  // Per-flow queries: neutral answers for a flow that is not valid (out of range or inactive).
  bool FlowIsDone(int32_t flow) const { return valid_flow(flow) == nullptr; }
  bool FlowHasPending(int32_t flow) const {
    const FlowInfo* f = valid_flow(flow);
    return f && f->Blocked != 0;
  }
  int32_t GetFlowPosKind(int32_t flow) const;
  bool GetFlowFeat(int32_t flow, CFeature& out) const;
  OpInst GetCurOpInst(int32_t flow) const;
  OpInst GetNextOpInst(int32_t flow) const;
  int16_t GetCurOp(int32_t flow) const { return GetCurOpInst(flow).id.op; }
  int16_t GetNextOp(int32_t flow) const { return GetNextOpInst(flow).id.op; }
  int32_t GetFlowTG(int32_t flow) const;
  int32_t GetFlowWP(int32_t flow) const;
  // Fills pos for a flow between 1 and the flow count (active or not); else FlowNum 0 and false.
  bool GetFlowInfo(int32_t flow, FlowPos& pos) const;
  // The position GetFlowInfo reports, from a flow already at hand.
  void FlowPosOf(const FlowInfo& f, FlowPos& pos) const;
  const InterpSet* GetFlowInterpSet(int32_t flow) const;
  const InterpSet* GetFlowInterpSet2(int32_t flow) const;
  // The flow's inter-operation events; null outside 1 to flow_count().
  const FlowEventMap* GetFlowEvents(int32_t flow) const;
  // The flow's remembered rotary solutions by coordinate system; null outside 1 to flow_count().
  const InterpAngleMap* GetFlowAngleMemory(int32_t flow) const;
  // False (kind untouched) outside 1 to flow_count() and for the no-event kind 18.
  bool GetLastEventKind(int32_t flow, int32_t& kind) const {
    const FlowInfo* f = flow_info(flow);
    if (!f || f->LastEventKind == 18) return false;
    kind = f->LastEventKind;
    return true;
  }
  FlowItr* CloneFlowItr(int32_t flow) const;

  // ---- Queries of the toolpath display (prog_itr_display.cpp) ----
  // The key of the stretch the flow's position lies in: a toolpath feature gives Body with the
  // current operation and its instance indices, after an operation OpEnd, between operations
  // OpLink (previous, next), before an operation OpStart, any other position InstanceLink.
  PathCacheKey& GetPosKey(PathCacheKey& key, int32_t flow) const;
  // The flow's position holds a feature to hand out.
  bool FlowHasFeature(int32_t flow) const;
  // The flow moves at rapid (a rapid run as a feed included).
  bool FlowIsRapid(int32_t flow) const;
  bool FlowIsWrapped(int32_t flow) const;
  // The flow's feature with its wrap data.
  struct WrappedFeature {
    CFeature feat;
    int16_t wrap_cs = 0;
    uint8_t wrapped = 0;
    double wrap_value = 0;  // the wrap radius
  };
  void GetFlowWrappedFeature(int32_t flow, WrappedFeature& out) const;
  // The coordinate systems of the flow's position (first entry the drawing CS); empty when the
  // flow is inactive.
  std::shared_ptr<std::vector<int16_t>>& GetFlowCS(std::shared_ptr<std::vector<int16_t>>& out, int32_t flow) const;

  // ---- Queries of the cut-part render (prog_itr_display.cpp) ----
  // The coordinate systems the flow renders in: those of its operation (first entry the render
  // CS), while GetFlowCS gives those of the feature's coordinates; empty when the flow is
  // inactive.
  std::shared_ptr<std::vector<int16_t>>& GetFlowRenderCS(std::shared_ptr<std::vector<int16_t>>& out,
                                                         int32_t flow) const;
  // The parameter interval of the flow's current step along its feature: {0, 1} for an
  // inactive flow; the second value is 1 exactly when the step reaches the feature's end.
  std::pair<double, double>& GetFeatParam(int32_t flow, std::pair<double, double>& out) const;
  // The flow's position at the end of its current step: the point in the feature's CS and the
  // rotary values (by axis index: the XYZABC move's own, else those of the flow's interpolation
  // set). False, and out untouched, for an inactive flow or one without a feature.
  bool GetFlowAxisPos(int32_t flow, ProgAxisPos& out) const;
  // The iterator was reset since it was last cleared and every active flow has its operation
  // iterator: the render can go on from where it stands.
  bool AllFlowsReady() const;
  // Moves the flow to the last feature of its current operation instance and advances, when
  // every other flow is done or pending and the flow stands on an ordinary toolpath before that
  // feature; false when nothing was done. Replays that need no more of an instance save its
  // steps this way, and the flows stay synchronised because no other one can move meanwhile.
  bool SkipToInstanceEnd(int32_t flow);
  // The machine's axis values at the current and at the previous position; changed when they
  // differ.
  const MachTree::NamedAxisVals& GetAxisState() const { return GetCurAxisVals(); }
  const MachTree::NamedAxisVals& GetPrevAxisState() const { return GetPrevAxisVals(); }
  bool AxisStateChanged() const;

  // ---- Queries of the run-time estimation (prog_itr_timing.cpp) ----
  // The tool of the flow's current operation; 0 when none.
  int32_t GetFlowTool(int32_t flow) const;
  // The state-change event kinds the flow met (recorded with switch 9); null outside 1 to
  // flow_count(). ClearFlowEvents empties them.
  const std::vector<int32_t>* GetFlowEventKinds(int32_t flow) const;
  void ClearFlowEvents(int32_t flow);
  // The sync points released in the last step: id and flag.
  const std::vector<std::pair<int64_t, uint8_t>>& GetReleasedSyncs() const { return impl_->ReleasedSyncs; }
  // What the flow stands in: the kind of its position, its operation instance and the repeat it
  // runs; equal keys mean the flow is still in the same toolpath.
  struct FlowStateKey {
    int32_t kind = 0;
    int16_t op = 0;
    int32_t inst = 0;
    int32_t repeat = 0;
    int32_t code = 0;
    bool operator==(const FlowStateKey&) const = default;
  };
  FlowStateKey GetFlowStateKey(int32_t flow) const;
  // Fast-forward (switch 3): when this flow is the only active one and stands on an ordinary
  // toolpath before its last feature, moves it to that last feature, adds 1 to the clock and
  // steps once. False when nothing was done.
  bool SkipFlowToPathEnd(int32_t flow);
  // Replaces the time a step takes (minutes) for every iterator; null restores the built-in
  // time. For callers whose clock must follow a rule of their own.
  using StepTimeHook = double (*)(ProgItr& itr, FlowInfo& f);
  static void SetStepTimeHook(StepTimeHook hook);
  static StepTimeHook GetStepTimeHook();

  // Component queries: a number the machine lacks answers the neutral value (null node, 0
  // tool, work piece 1, false).
  MachTree::NodePtr GetTGNode(int32_t tg) const;
  MachTree::NodePtr GetWPNode(int32_t wp) const;
  int32_t GetTGCurWP(int32_t tg) const;
  int32_t GetTGToolNum(int32_t tg) const;
  bool SetTGAngle(int32_t tg, int32_t index, double angle);
  bool SetWPAngle(int32_t wp, int32_t index, double angle);
  TGState* tg_state(int32_t tg);
  WPState* wp_state(int32_t wp);
  // Every other group of tg's alias group takes the tool at the position its tool-change axis
  // stands at.
  void SyncAliasTGs(int32_t tg);
  // The flow reaches the park location without moves of its own: the simulation module wrote
  // the move into path, or the flow stands at home in the location's axis set.
  bool MoveToParkLoc(const ParkLocID& id, CPath& path);
  // Finds the work piece's spindle axis in the tree. Not built yet: leaves the state as it is.
  void ResolveSpindleAxis(WPState& wp);

 private:
  friend ProgItr* CloneProgItr(const ProgItr& src);
  void Construct(int32_t flows, int32_t tgs, int32_t wps, int32_t accessories);
  const FlowInfo* valid_flow(int32_t flow) const {
    const FlowInfo* f = flow_info(flow);
    return f && f->FlowNum > 0 && f->Active ? f : nullptr;
  }
  std::unique_ptr<impl> impl_;
};

// A new iterator holding a deep copy of src: its own tree, machine definition and states.
ProgItr* CloneProgItr(const ProgItr& src);

// Plug-ins' custom axes. Kind 1 makes a linear axis node, 2 a rotary one, any other a plain
// axis node, named name, with the flag as its user flag. False (nothing changed) when the
// iterator has an axis of that name already.
bool AddProgItrCustomAxis(ProgItr& itr, const std::string& name, int32_t kind, int32_t flag);
// The custom axis of that name; null when there is none.
MachTree::AxisNodePtr FindProgItrCustomAxis(ProgItr& itr, const std::string& name);
const MachTree::AxisNode* FindProgItrCustomAxis(const std::map<std::string, MachTree::AxisNodePtr>& axes,
                                                const std::string& name);

// The motion features the render and the iterator's move classes know: types 0 to 3, 5, 12,
// 16 to 19, 32 to 38 and 44.
bool IsMoveClassMotion(int32_t type);
// A positioning-class move: a motion feature (IsMoveClassMotion), an
// AXIS MOVE or a SET NODE POS whose attribute field 5 is unset or has neither of the bits of
// value 4 and 8 (the moves around an operation that do not cut: approach, link, park).
bool IsMoveClassPositioning(const CFeature& f);

// The reset options of every toolpath display replay: fast-forward, drill expansion and the
// operation markers in the links on, the saved end state neither used nor recorded (start mode
// 2), and each drill hole written by cycle. With selectedOnly the default maker walks only the
// selected operations.
struct MDrillPos;
using DrillCycleFn = int32_t (*)(int16_t op, MDrillPos& pos);
ProgItrSettings DisplayResetSettings(bool selectedOnly, DrillCycleFn cycle);

// The number of values of an operation's position index: its positions (at least 1), else 1.
int32_t GetOpPosCount(int16_t op);
// One flow, at most one axis set, component ids at most 1 and no spinning work piece.
bool IsSimpleMachine(const CMachDef& def);
