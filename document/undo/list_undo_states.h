#pragma once
// Undo of whole lists: the operation table, the process list and (in the tools area) the tool
// table. A state keeps a copy of the list's index handle and of the window values that show it,
// and takes over the list's pending slot lists; under a copy-on-write undo kind no record slot
// is overwritten or freed during an action, so swapping the index handle back brings the old
// records back without copying them. Discarding a state frees the slots no one can reach.
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class OpListSnapshot {
 public:
  OpListSnapshot() = default;
  ~OpListSnapshot();
  OpListSnapshot(const OpListSnapshot&) = delete;
  OpListSnapshot& operator=(const OpListSnapshot&) = delete;

  void Capture();
  void Swap();
  // The windows that show the list (refresh A) and the extras held beside it (refresh B).
  void RefreshAfterOpListSwap();
  void RestoreOpListExtras();
  static void RefreshCurrentOp();
  void DiscardAbandoned();
  void DiscardExpired();
  int32_t MemorySize() const;
  void CollectSlots(std::vector<int16_t>& slots) const;
  Handle HeldList() const { return list_; }

 private:
  Handle list_ = nullptr;
  std::vector<uint8_t> tileFlags_;
  int16_t current_ = 0;
  int16_t dialog_ = 0;
  int16_t openedFrom_ = 0;
  Handle holes_ = nullptr;
  Handle utoolRecords_ = nullptr;  // the utility tools' records and text pool
  Handle utoolPool_ = nullptr;
  int16_t markMode_ = 0;
  int16_t markPosition_ = 0;
  std::vector<int16_t> newSlots_, releaseSlots_, movedTo_, movedFrom_;
  bool nextIsUndo_ = true;
};

class ProcListSnapshot {
 public:
  ProcListSnapshot() = default;
  ~ProcListSnapshot();
  ProcListSnapshot(const ProcListSnapshot&) = delete;
  ProcListSnapshot& operator=(const ProcListSnapshot&) = delete;

  void Capture();
  void Swap();
  void DiscardAbandoned();
  void DiscardExpired();
  int32_t MemorySize() const;
  int16_t HeldWorkgroup() const { return workgroup_; }

 private:
  Handle list_ = nullptr;
  uint8_t flags_[100] = {};
  int16_t current_ = 0;
  int16_t anchor_ = -1;
  int16_t workgroup_ = -1;
  std::vector<int16_t> newSlots_, freeSlots_;
  void* markers_ = nullptr;  // the chain markers' table and shape list (MarkerSnapshotHooks)
};

// The chain markers' piece of the process list snapshot: their table and shape list, held as an
// opaque copy. Without hooks nothing is held.
struct MarkerSnapshotHooks {
  void* (*capture)() = nullptr;
  void (*swap)(void* held) = nullptr;  // exchanged with the current table and list
  int32_t (*memorySize)(const void* held) = nullptr;
  void (*release)(void* held) = nullptr;
};
void SetMarkerSnapshotHooks(const MarkerSnapshotHooks& hooks);

// The solid half of the selection snapshot: the solids layer's face-and-edge list, held as an
// opaque copy. Without hooks nothing is held.
struct SolidSelectionSnapshotHooks {
  void* (*capture)() = nullptr;                        // a copy of the current list
  void (*swap)(void* held) = nullptr;                  // exchanged with the current list
  int32_t (*memorySize)(const void* held) = nullptr;
  void (*release)(void* held) = nullptr;
};
void SetSolidSelectionSnapshotHooks(const SolidSelectionSnapshotHooks& hooks);

// The geometry selection and the solid selection list.
class SelectionSnapshot {
 public:
  void Capture();
  void Swap();
  int32_t MemorySize() const;

 private:
  static constexpr int32_t kSolidSelectionWindow = 226;
  std::unique_ptr<CSelectList> list_;
  std::shared_ptr<void> solids_;
};

// The sync chart as far as undo reaches it: whether its window and chart object exist, a copy of
// its synchronisation data, and the exchange of that data with a held copy. The chart's owner
// fills the hooks; without them there is no chart, so nothing is copied or exchanged.
struct SyncChartHooks {
  bool (*chartExists)() = nullptr;
  void (*copyData)(std::vector<uint8_t>& out) = nullptr;
  void (*swapData)(std::vector<uint8_t>& held) = nullptr;
};
void SetSyncChartHooks(const SyncChartHooks& hooks);
const SyncChartHooks& GetSyncChartHooks();

// The sync chart's data, or none when the chart was not there at capture. A swap with something
// held opens the chart first when it is closed (actions palette item 15), then exchanges the data
// while that item is on; with nothing held it does nothing.
class SyncSnapshot {
 public:
  void Capture();
  void Swap();
  int32_t MemorySize() const;  // the copy's size + 8; 8 when none is held
  bool Holds() const { return held_ != nullptr; }

 private:
  static constexpr int32_t kSyncChartItem = 15;
  std::unique_ptr<std::vector<uint8_t>> held_;
};

// Closes the process windows after a process swap; with palette, the CAM palette's items too.
void CloseProcessWindowsForUndo(bool palette);

// Window refreshes shared by the tool kinds.
void RefreshAfterToolSwap(bool all);
void RefreshListWindows(bool toolsOnly);
void RefreshSyncAndCAMPalette();

// Frees a handle a state holds, taking it out of its resource file first when it is in one.
void DisposeUndoHandle(Handle& h);

// Registers the states of kinds 5, 6, 7, 8, 18, 20, 27 and 30.
void RegisterDocumentUndoStates();
