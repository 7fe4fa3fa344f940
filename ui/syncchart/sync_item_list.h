#pragma once
// The model behind the synchronisation chart: the operations of every machine flow laid out as
// timed items (change, move in, operation, move out, change, ...), the sync ids of the
// operations carried on those items, the nodes that join equal ids across flows, the dead-lock
// test over them and the edits the chart makes. The sync points themselves live in the
// operations (GetOpSync / SetOpSync); the list is rebuilt from them and written back into them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/progitr/prog_itr_errors.h"
#include "toolpaths/lathe/run_time.h"

// The node lists have one head per flow index: a machine with more flows shows its first ones.
inline constexpr int32_t kSyncMaxFlows = 32;
inline constexpr int32_t kSyncLastOp = 16000;
// The string list of the chart's texts (alerts, checker lines).
inline constexpr int16_t kSyncChartStrings = 201;
inline constexpr int16_t kFlowTextStrings = 533;
inline constexpr int16_t kChangeLabelStrings = 534;
// A total above one day writes the too-long notice and hides the time axis.
inline constexpr double kSyncTooLongSeconds = 86400.0;

enum SyncItemKind : int32_t { kSyncItemOp = 0, kSyncItemMoveOut = 1, kSyncItemChange = 2, kSyncItemMoveIn = 3 };

#pragma pack(push, 1)
struct SyncItem {
  int16_t op = 0;  // the two leading items of a flow hold the negated first operation
  double start = -1;
  double end = -1;
  uint8_t stroke = 0;
  struct Slot {
    int32_t id = 0;
    uint8_t valid = 1;
  } slots[6];
  uint8_t selected = 0;
  uint8_t selEnd = 0;  // 1 start (top of the block), 0 end
  uint8_t spindle = 0;
  int32_t kind = kSyncItemOp;
  int32_t label = 0;
};
static_assert(sizeof(SyncItem) == 60);

struct SyncNode {
  int32_t id = 0;
  uint8_t stroke = 0;
  int16_t flow = 0;  // flow index
  int16_t item = 0;
  int32_t slot = 0;
  double time = -1;  // minutes; -1 when the id has no time
};

struct SyncIdCount {
  int32_t id = 0;
  int16_t count = 0;  // -1: dropped
};
#pragma pack(pop)

struct SyncFlow {
  int16_t number = 0;  // 1-based machine flow
  std::vector<SyncItem> items;
};

struct SyncTimeOfId {
  int32_t id = 0;
  double time = 0;  // minutes
};

// Where a checker line goes: the sync checker window by default; tests and the chart may read it.
struct SyncCheckerLine {
  std::string text;
  int16_t level = 0;  // 1 heading, 0 detail
  int32_t action = 0;  // 0 plain; else what a click does (kSyncLinkOwner, kSyncLinkSummary, kSyncLinkSelectOp)
  int32_t data = 0;    // the operation of the action
};
enum : int32_t { kSyncLinkOwner = 1, kSyncLinkSummary = 2, kSyncLinkSelectOp = 3 };
using SyncCheckerSink = void (*)(const SyncCheckerLine& line);
// Null: the lines go to window 216 (ui/dialogs/checker.h).
void SetSyncCheckerSink(SyncCheckerSink sink);
void WriteSyncCheckerLine(const SyncCheckerLine& line);
// Text n of the chart's string list ("" when missing).
std::string SyncChartString(int16_t n);

// Where RunEstimate takes its estimate from: null, the run-time estimate of the current machine
// (BuildRunTimeInfo); else the given source (a preview's or a test's timing).
using SyncEstimateSource = void (*)(RunTimeCalc& out);
void SetSyncEstimateSource(SyncEstimateSource source);

class SyncItemList {
 public:
  SyncItemList();
  SyncItemList(const SyncItemList& o);
  SyncItemList& operator=(const SyncItemList& o);
  ~SyncItemList();

  // ---- Building ----
  void BuildItems();
  // Also for tests and the chart's own layouts: appends to flow index f.
  void AppendItem(int32_t flow, int16_t op, int32_t kind);
  // Sets the flow records (numbers 1 to count, at most 32) with no items.
  void SetFlows(int32_t count);
  void RunEstimate();
  // Hands over an estimate made elsewhere (RunEstimate's own, or a test's).
  void TakeEstimate(RunTimeCalc&& calc);
  void Simulate(bool schematic, bool showChanges);
  void UpdateTimes(bool schematic);
  double RebuildNodes();
  void FreeNodes();
  void DropSingleSyncs();
  void DropRepeatedSyncs();
  int32_t Validate(bool mark);
  bool PlaceSync(bool stroke, int32_t* outCount, int32_t* outId);
  bool RemoveSelectedSyncs();
  void ClearSync(int32_t id, bool remove);
  void WriteBack() const;

  // ---- Queries ----
  bool FindItemOfOp(int16_t op, int32_t* outFlow, int32_t* outItem) const;
  bool FirstSelected(int32_t flow, int32_t* outItem, uint8_t* outEnd) const;
  int16_t OpWithSync(int32_t flow, int32_t id) const;
  int16_t NextOp(int32_t flow, int32_t item) const;
  int16_t PrevOp(int32_t flow, int32_t item) const;
  int16_t PrevOpWithTool(int32_t flow, int32_t item) const;

  int32_t FlowCount() const { return int32_t(flows_.size()); }
  int16_t FlowNumber(int32_t flow) const;
  int32_t ItemCount(int32_t flow) const;
  int32_t SelectedCount(int32_t flow) const;
  // Null outside the list.
  SyncItem* Item(int32_t flow, int32_t item);
  const SyncItem* Item(int32_t flow, int32_t item) const;
  double TotalTime() const { return total_; }
  double EndTime() const { return endTime_; }
  const std::vector<SyncIdCount>& IdTable() const { return ids_; }
  const std::vector<SyncNode>& Nodes(int32_t flow) const;
  const std::vector<RTBlockInfo>& EstimatedTiming() const { return estimated_; }
  const std::vector<RTBlockInfo>& SchematicTiming() const { return schematic_; }
  const std::vector<SyncTimeOfId>& SyncTimes() const { return syncTimes_; }
  const CErrList& Errors() const { return errors_; }
  // The machine flows that are not laid out (above 32).
  int32_t HiddenFlows() const { return hiddenFlows_; }
  void ClearSelection();
  size_t ByteSize() const;

  // ---- Checker lines ----
  int32_t ReportProblems(bool recompute, bool schematic, bool showChanges);
  int32_t ReportTooLong() const;

  // ---- Undo snapshot: the flows and their items, the total and the timing ----
  void Serialize(std::vector<uint8_t>& out) const;
  // False (the list unchanged) when the bytes are not a whole snapshot.
  bool Deserialize(const std::vector<uint8_t>& in);

 private:
  std::vector<SyncFlow> flows_;
  std::vector<SyncIdCount> ids_;
  std::array<std::vector<SyncNode>, kSyncMaxFlows> nodes_;
  std::vector<RTBlockInfo> estimated_;
  std::vector<RTBlockInfo> schematic_;
  CErrList errors_;
  double total_ = 0;
  double endTime_ = 0;
  std::vector<SyncTimeOfId> syncTimes_;
  std::vector<SyncTimeOfId> estimatedSyncs_;
  int32_t hiddenFlows_ = 0;
};

// The operation list's synchronised move reads the list through this (document/sync_mover.h):
// a fresh list of the part timed with the estimate (timing set 0) or the schematic timing (1),
// each flow's operation items primary and its moves and changes secondary; an operation item's
// start and end ids are the sync points at its top (positions 4, then 5) and bottom (1, then 0).
struct SyncPlacementList;
bool BuildSyncPlacementList(int32_t timingSet, SyncPlacementList& out);
