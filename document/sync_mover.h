#pragma once
// The operation list's synchronised move: the group of operations tied to the moved ones by sync
// points, and its placement flow by flow, each flow's share landing next to what runs in that
// flow at the time of the place the user chose. Entries are identified by what created their
// operation, since the numbers change while the tiles move.
//
// The timing comes from the sync list of the synchronisation chart, which lies above this layer:
// the chart fills SyncMoverHooks at start-up (ui/syncchart/sync_chart.h, InstallSyncChart).
#include "document/op_setters.h"

#include <cstdint>
#include <vector>

// What identifies an operation across renumbering: its process and the geometry it came from.
struct OpSourceKey {
  int16_t processId = 0;
  int16_t processItem = 0;
  int16_t processOffset = 0;
  CProcGeoID origin;
};
OpSourceKey GetOpSourceKey(int16_t op);
// The process fields and origin kinds equal; kind 1 also the first two data words (the shape's
// entity), kind 2 the fourth (the profile value), kind 0 nothing more; other kinds never equal.
bool SourceKeysEqual(const OpSourceKey& a, const OpSourceKey& b);
// The first existing operation 1..16000 with the key; -1 when none.
int16_t FindOpBySourceKey(const OpSourceKey& key);

// The entry's operation is the one that still holds its record slot (which renumbering carries
// along) with the same key, else the first with the key: operations made without a process share
// one key, and the slot tells them apart.
struct SyncGroupEntry {
  OpSourceKey key;
  int16_t dataIndex = -1;
  uint8_t placed = 0;
  uint8_t selected = 0;  // selected in the list when the move began
};

// One timed item of a flow of the sync list, as the placement reads it.
struct SyncListItem {
  int16_t op = 0;
  bool secondary = false;  // the moves and changes around the operations
  int32_t startSync = 0;
  int32_t endSync = 0;
  double start = 0;
  double end = 0;
};
// Index i is the machine's flow i + 1 (GetOpFlow).
struct SyncPlacementList {
  std::vector<std::vector<SyncListItem>> flows;
};

struct SyncMoverHooks {
  // A fresh sync list of the part with timing set 0 (the estimate) or 1 (the schematic timing).
  // Unset or false: there is no list and a synchronised move is refused.
  bool (*buildSyncList)(int32_t timingSet, SyncPlacementList& out) = nullptr;
  void (*setSyncChartUpdate)(bool on) = nullptr;
  // The open operation windows after operations were renumbered.
  void (*refreshOpViews)() = nullptr;
};
void SetSyncMoverHooks(const SyncMoverHooks& hooks);
const SyncMoverHooks& GetSyncMoverHooks();

struct SyncMover {
  uint8_t after = 0;  // the group goes after the anchor
  int16_t targetMode = 0;
  int16_t targetPosition = 0;
  int16_t anchorOp = -1;
  int16_t anchorFlow = -1;
  int16_t anchorItem = -1;
  double anchorTime = -1.0;
  OpSourceKey anchorKey;
  uint8_t afterCreation = 0;
  std::vector<int16_t> flowPositions;  // per flow index, -1 none
  std::vector<SyncGroupEntry> group;
};
SyncMover& GetSyncMover();

void AddSyncGroupEntry(int16_t op, bool selected);
bool IsSyncGroupOp(int16_t op);
bool SyncGroupEntrySelected(size_t index);
void SortSyncGroup();
// Every selected operation and, transitively, every operation sharing a sync id with a member in
// slots 0, 1, 4 or 5, each with its selection, in number order.
void CollectSyncGroup();

// Where each flow's share of the group goes (flowPositions), for the drop target. False when the
// target holds a group operation or there is no sync list.
bool ComputeSyncInsertion();
// Places the group. False, nothing moved, when ComputeSyncInsertion fails.
bool PlaceSyncGroup();
// The drop target becomes (1, target), the selection is cleared, the chart refreshed, and the
// group placed.
bool MoveSyncGroup(int16_t target, bool afterCreation);

// The operation list's move of the selected operations to stand before position. With sync the
// group moves flow by flow and the operations that were selected are selected again, whether the
// move happened or not (false: nothing moved). Without sync the selection moves as one block.
bool MoveOpsWithSync(int16_t position, bool sync, bool afterCreation);

// The creation run's two ends: the mark taken as the new operations' drop target before the
// outermost run, and the new (selected) operations moved there after it; a target on an empty
// slot that got an operation meanwhile becomes the place before it. The move keeps sync groups
// together when the first new operation waits at a sync point of slot 5.
void RememberOpListInsertion();
void MoveNewOpsToInsertion();
