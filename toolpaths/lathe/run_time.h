#pragma once
// Run-time estimation: the whole program of the current machine replayed through the program
// iterator and cut, flow by flow, into timed items of four phases per operation instance
// (approach, machining, retract, link), with optional cut and rapid lengths, the part moves met
// on the way, the iterator's errors and the times at which sync points were released. Times are
// minutes of machine time; lengths are part units. The records are exported to plug-ins: their
// layouts are fixed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/progitr/prog_itr_errors.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

class FlowItrMaker;

#pragma pack(push, 1)

// An operation instance as the exported records hold it: operation, then instance. "No
// operation" is operation 0, instance 1.
struct PackedOpInstID {
  int16_t op = 0;
  int32_t inst = 1;
};
static_assert(sizeof(PackedOpInstID) == 6);

enum RunPhase : uint32_t { kRunMachining = 0, kRunRetract = 1, kRunLink = 2, kRunApproach = 3, kRunNoPhase = 4 };

// Event codes of items: the flow's opening link, a flow that waited, and "none".
inline constexpr uint32_t kRunEventOpening = 17;
inline constexpr uint32_t kRunEventWaited = 14;
inline constexpr uint32_t kRunEventNone = 18;

struct RunTimeItemKey {
  uint32_t phase = kRunLink;
  PackedOpInstID from;  // the instance machined, ended, or come from
  PackedOpInstID to;    // the instance gone to (no operation for Machining)
  uint32_t event = kRunEventNone;
};
static_assert(sizeof(RunTimeItemKey) == 20);

struct RTBlockInfo {
  RunTimeItemKey key;
  double start = 0;
  double end = 0;
  double cut = 0;    // length of the features that are not rapids
  double rapid = 0;  // length of the rapids (types 3, 19 and 33)
};
static_assert(sizeof(RTBlockInfo) == 52);

// A part-move feature met in the replay: the flow's operation, the clock, the record's own index
// and the feature's ten values (source and destination work piece, origin and two axes).
struct CPartMove {
  int16_t op = 0;
  double time = 0;
  int32_t seq = 0;
  PartMoveFeat move{};
};
static_assert(sizeof(CPartMove) == 94);
static_assert(offsetof(CPartMove, move) == 14);

// A released sync point: its id (number, then coupling; look-ups compare the number) and the time.
struct SyncTime {
  int32_t id = 0;
  int32_t coupling = 0;
  double time = 0;
};
static_assert(sizeof(SyncTime) == 16);

#pragma pack(pop)

PackedOpInstID PackOpInst(const OpInstID& id);
OpInstID UnpackOpInst(const PackedOpInstID& id);

// What the caller asks of one estimation.
struct RTCalcParams {
  // 0 full timing; 1 timing in which the iterator may skip ahead (quick mode when lengths are
  // off); 2 no clock readings (lengths only).
  int32_t mode = 0;
  uint8_t lengths = 0;
  uint8_t partMoves = 0;
  uint8_t errors = 0;
  uint8_t syncs = 0;
  uint8_t flagA = 0;  // handed to the iterator's settings
  uint8_t flagB = 0;
  int32_t choice = 0;  // the iterator's flow-iterator choice
  std::shared_ptr<FlowItrMaker> maker;  // null: the iterator's default maker
};
// The one-operation maker of operation op and choice 2, as SelectOneOpMaker does for the full
// settings record.
void SelectOneOpMaker(RTCalcParams& params, int16_t op);

struct RunTimeCalc {
  double total = 0;
  std::vector<RTBlockInfo> items;
  std::vector<CPartMove> moves;
  CErrList errors;
  std::vector<SyncTime> syncs;
};

// The iterator as the estimation reads it; flows are numbered from 1. ReplayForRunTime gives the
// program iterator of the current machine behind it.
class RunTimeReplay {
 public:
  struct StateKey {
    int32_t v[5] = {0, 0, 0, 0, 0};
    bool operator==(const StateKey&) const = default;
  };
  virtual ~RunTimeReplay() = default;
  virtual int32_t FlowCount() const = 0;
  virtual int32_t TGCount() const = 0;
  virtual bool Next() = 0;
  virtual double Clock() const = 0;
  virtual bool FlowIsDone(int32_t flow) const = 0;
  virtual bool FlowHasPending(int32_t flow) const = 0;
  virtual bool FlowFeat(int32_t flow, CFeature& out) const = 0;
  virtual int32_t FlowPosKind(int32_t flow) const = 0;
  virtual OpInstID CurOpInst(int32_t flow) const = 0;
  virtual OpInstID NextOpInst(int32_t flow) const = 0;
  virtual int32_t FlowTool(int32_t flow) const = 0;
  // The flow's current event code; false when it is 18 (none).
  virtual bool FlowEventCode(int32_t flow, int32_t& code) const = 0;
  // The event kinds the flow met in the last step, then emptied.
  virtual bool FlowMetEvent(int32_t flow, int32_t kind) const = 0;
  virtual void ClearFlowEvents(int32_t flow) = 0;
  virtual std::vector<int64_t> ReleasedSyncs() const = 0;
  virtual StateKey FlowStateKey(int32_t flow) const = 0;
  virtual bool SkipFlowToPathEnd(int32_t flow) = 0;
  virtual int32_t ToolTG(int32_t tool) const = 0;
  virtual double TGIndexTime(int32_t tg, int32_t fromTool, int32_t toTool) const = 0;
  virtual CErrList Errors() const = 0;
};

// The program iterator of the current machine, reset with the settings the options give; or
// what the installed factory makes (null restores the iterator).
std::unique_ptr<RunTimeReplay> ReplayForRunTime(const RTCalcParams& params);
using RunTimeReplayFactory = std::unique_ptr<RunTimeReplay> (*)(const RTCalcParams& params);
void SetRunTimeReplayFactory(RunTimeReplayFactory factory);

// Fills info (items, part moves and sync times emptied first; errors replaced when asked) from a
// replay of the whole program.
void BuildRunTimeInfo(RunTimeCalc& info, const RTCalcParams& params);
// The same over a given replay.
void BuildRunTimeInfoFrom(RunTimeReplay& replay, RunTimeCalc& info, const RTCalcParams& params);

// Item queries.
bool RunTimeItemKeyMatches(const RunTimeItemKey& a, const RunTimeItemKey& b);
// The machine flow of the from-operation when there is one, else of the to-operation.
int32_t RunTimeItemFlow(const RTBlockInfo& item);
// Sequence order within the program: by flow, the opening link first, then by anchor instance
// and phase (Approach, Machining, Retract, Link).
bool RunTimeItemBefore(const RTBlockInfo& a, const RTBlockInfo& b);
bool RunTimeItemStartsBefore(const RTBlockInfo& a, const RTBlockInfo& b);
// The first item whose key matches; on success key becomes the item's key and the values are
// copied to the outs that are given.
bool FindRunTimeItem(const RunTimeCalc& info, RunTimeItemKey& key, double* start, double* end, double* cut,
                     double* rapid);
// The time of the first pair with that id; -1 when none.
double FindSyncTime(int32_t id, const std::vector<SyncTime>& list);
// False unless the feature is one of the four timeline markers; then its code (0 operation
// start, 1 operation end, 2 last sync position, 3 first sync position).
bool GetTimelineMarkerCode(const CFeature& feat, int32_t& code);

// One operation's figures from a replay (on a part that is not a lathe part, of that operation
// alone): the time of its Machining item in seconds, and the cut plus rapid length of that item.
// False when the operation has no Machining item.
bool OpRunTimeSeconds(int16_t op, double& seconds);
bool OpRunPathLength(int16_t op, double& length);

// The exported queries. No exception leaves them.
// Exported to plug-ins as they stand (plugins/api/qv_plugin.h), the object opaque to them.
extern "C" {
int32_t qv_GetRunTimeInfo(RunTimeCalc** info);
// instances non-zero: the replay runs operation instances.
int32_t qv_GetRunTimeInfoEx(RunTimeCalc** info, int32_t instances);
// Times in seconds; -1 without an object, -3 when the operation has no Machining item. The
// operation number is taken as 16 bits.
int32_t qv_GetOpRunTimeInfo(const RunTimeCalc* info, int32_t op, double* start, double* end, double* cut,
                            double* rapid);
int32_t qv_DeleteRunTimeInfo(RunTimeCalc* info);
}
