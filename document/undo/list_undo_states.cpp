/*
 * Holds the operation list, process list, selection, utility tools and sync chart for undo and
 * exchanges them with the live data. The state classes defined here, apart from the utility tool
 * one, forward Capture and Swap to snapshots and add the refreshes their step needs. A snapshot
 * takes the live data once in Capture and then trades places with it on each Swap, so one object
 * serves both undo and redo. Slots noted for release stay allocated through the swaps until a
 * Discard call frees them. Hooks reach data kept by other modules, and an unset hook leaves that
 * data out.
 */
#include "document/undo/list_undo_states.h"

#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/undo_group.h"
#include "document/undo/undo_seams.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const ResType kOcel = FourCC("ocel");
const ResType kPhol = FourCC("phol");

int32_t HandleBytes(Handle h) { return h ? int32_t(GetHandleSize(h)) : 0; }

// Counts the reserved capacity, two bytes an entry, not just the entries in use.
int32_t ListBytes(const std::vector<int16_t>& v) { return int32_t(v.capacity()) * 2; }

// HandToHand replaces the handle it is given by a duplicate, so it works on a local variable and
// the original stays with its owner. A resource is loaded first, as its data may not be in memory.
// Null comes back for a null handle and for a failed copy.
Handle CopyOf(Handle h) {
  if (!h) return nullptr;
  Handle copy = h;
  if (IsResourceHandle(h)) LoadResource(h);
  if (HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

// A copy of the part's hole data of the current process group, null when it has none.
Handle CopyPartHoles() {
  // Get1Resource searches only the current resource file, so the part's file is made current for
  // the lookup and the former one is put back.
  if (refnums.docRefNum <= 0) return nullptr;
  const int16_t saved = CurResFile();
  UseResFile(refnums.docRefNum);
  Handle h = Get1Resource(kPhol, GetCurrentGroupId());
  Handle copy = CopyOf(h);
  UseResFile(saved);
  return copy;
}

// Writes held hole data back as the part's plain resource; none removes the part's. The hole
// wizard's own refresh comes with the wizard.
void RestoreProcHoles(Handle held) {
  if (refnums.docRefNum <= 0) return;
  const int16_t saved = CurResFile();
  UseResFile(refnums.docRefNum);
  const int16_t group = GetCurrentGroupId();
  if (Handle old = Get1Resource(kPhol, group)) {
    // RemoveResource takes the resource out of the file's map but leaves its memory allocated, so
    // the handle is disposed separately and only after that.
    RemoveResource(old);
    DisposeHandle(old);
  }
  UseResFile(saved);
  if (held) {
    // The file gets a copy of its own, so held still belongs to the caller, who disposes it.
    Handle copy = CopyOf(held);
    if (copy) AddDocResCk(copy, kPhol, group, "");
  }
}

void RefreshGeoWindow() {
  if (GetOpServiceHooks().refreshGeoWindow) GetOpServiceHooks().refreshGeoWindow();
}

void SetRenderCurrent() {
  if (GetOpServiceHooks().setRenderCurrent) GetOpServiceHooks().setRenderCurrent(-1);
}

void NoteSimOpListChanged() {
  if (GetOpServiceHooks().noteSimOpListChanged) GetOpServiceHooks().noteSimOpListChanged();
}

// ---- Kinds --------------------------------------------------------------------------------------

class OpNewDelUndoState : public UndoState {
 public:
  OpNewDelUndoState() : UndoState(5, "OpNewDelUndoState") {}
  void Capture() override { ops_.Capture(); }
  void Swap() override {
    if (UndoQuery("IsWindowOpen", 171)) UndoRefresh("CloseWindowByNumber", 171);
    ops_.Swap();
    OpListSnapshot::RefreshCurrentOp();
    ops_.RefreshAfterOpListSwap();
    ops_.RestoreOpListExtras();
  }
  // Writes four bytes, low byte first, with the number fixed at 5. Kind 27 inherits this and
  // writes 5 as well.
  void WriteKind(std::vector<uint8_t>& out) const override {
    for (uint8_t b : {5, 0, 0, 0}) out.push_back(b);
  }
  void DiscardAbandoned() override { ops_.DiscardAbandoned(); }
  void DiscardExpired() override { ops_.DiscardExpired(); }
  int32_t MemorySize() const override { return ops_.MemorySize() + AttributeEditBytes(); }
  void CollectOpSlots(std::vector<int16_t>& slots) const override { ops_.CollectSlots(slots); }

 protected:
  OpNewDelUndoState(int32_t kind, const char* name) : UndoState(kind, name) {}

 private:
  OpListSnapshot ops_;
};

// Behaves exactly as kind 5; only the number and the name differ.
class OpModCopyUndoState : public OpNewDelUndoState {
 public:
  OpModCopyUndoState() : OpNewDelUndoState(27, "OpModCopyUndoState") {}
};

class OpMoveUndoState : public UndoState {
 public:
  OpMoveUndoState() : UndoState(6, "OpMoveUndoState") {}
  void Capture() override { ops_.Capture(); }
  void Swap() override {
    ops_.Swap();
    OpListSnapshot::RefreshCurrentOp();
    ops_.RestoreOpListExtras();
    ops_.RefreshAfterOpListSwap();
  }
  void DiscardAbandoned() override { ops_.DiscardAbandoned(); }
  void DiscardExpired() override { ops_.DiscardExpired(); }
  int32_t MemorySize() const override { return ops_.MemorySize() + AttributeEditBytes(); }
  void CollectOpSlots(std::vector<int16_t>& slots) const override { ops_.CollectSlots(slots); }

 private:
  OpListSnapshot ops_;
};

class ProcNewDelUndoState : public UndoState {
 public:
  ProcNewDelUndoState() : UndoState(7, "ProcNewDelUndoState") {}
  void Capture() override {
    selection_.Capture();
    procs_.Capture();
  }
  void Swap() override {
    // The process swap also makes the recorded workgroup current, so the selection is exchanged
    // after it.
    procs_.Swap();
    selection_.Swap();
    CloseProcessWindowsForUndo(true);
  }
  void DiscardAbandoned() override { procs_.DiscardAbandoned(); }
  void DiscardExpired() override { procs_.DiscardExpired(); }
  int32_t MemorySize() const override {
    return procs_.MemorySize() + selection_.MemorySize() - 16 + AttributeEditBytes();
  }

 private:
  SelectionSnapshot selection_;
  ProcListSnapshot procs_;
};

class ProcMoveUndoState : public UndoState {
 public:
  ProcMoveUndoState() : UndoState(8, "ProcMoveUndoState") {}
  void Capture() override { procs_.Capture(); }
  void Swap() override {
    procs_.Swap();
    // Passing false leaves the palette items and the delete button as they are, unlike in the
    // create and delete kind.
    CloseProcessWindowsForUndo(false);
  }
  void DiscardAbandoned() override { procs_.DiscardAbandoned(); }
  void DiscardExpired() override { procs_.DiscardExpired(); }
  int32_t MemorySize() const override { return procs_.MemorySize() + AttributeEditBytes(); }

 private:
  ProcListSnapshot procs_;
};

// An edit of utility tools: the records and text pool of every set, exchanged with the live
// sets on undo and on redo.
class UTEditUndoState : public UndoState {
 public:
  UTEditUndoState() : UndoState(18, "UTEditUndoState") {}
  // The state owns both handles, whichever side of the last exchange they came from.
  ~UTEditUndoState() override {
    DisposeUndoHandle(records_);
    DisposeUndoHandle(pool_);
  }
  void Capture() override {
    if (const auto build = GetUToolServiceHooks().buildSnapshot) build(&records_, &pool_);
  }
  // The hook gets the addresses of the handles, so it can leave the replaced records and pool in
  // this state for the next swap.
  void Swap() override {
    if (const auto swap = GetUToolServiceHooks().swapSnapshot) swap(&records_, &pool_);
  }
  int32_t MemorySize() const override {
    return HandleBytes(records_) + HandleBytes(pool_) + 32 + AttributeEditBytes();
  }

 private:
  Handle records_ = nullptr;
  Handle pool_ = nullptr;
};

template <class T>
std::unique_ptr<UndoState> Make() {
  return std::make_unique<T>();
}

}  // namespace

// A resource handle is detached first and disposed only if it is then no resource any more; one
// that is still a resource belongs to the resource file. The variable is nulled in either case, so
// a second call does nothing.
void DisposeUndoHandle(Handle& h) {
  if (!h) return;
  if (IsResourceHandle(h)) DetachUndoResource(h);
  if (!IsResourceHandle(h)) DisposeHandle(h);
  h = nullptr;
}

// ---- Operation list snapshot --------------------------------------------------------------------

OpListSnapshot::~OpListSnapshot() {
  // Only memory is freed here. The operations named in the slot lists are released by
  // DiscardAbandoned or DiscardExpired, which have to run before the state is destroyed.
  DisposeUndoHandle(list_);
  DisposeUndoHandle(holes_);
  DisposeUndoHandle(utoolRecords_);
  DisposeUndoHandle(utoolPool_);
}

// Expects a fresh state. The handles are overwritten without being disposed, and the exchanges of
// the slot lists empty the table's only because this state's own are still empty.
void OpListSnapshot::Capture() {
  const OpListInsertionMark& mark = GetOpListInsertionMark();
  markMode_ = mark.mode;
  markPosition_ = mark.position;
  OpListState& st = GetOpListState();
  list_ = CopyOf(st.list);
  // The flags are indexed by operation number from 0 to kMaxOps, so kOpListEntries has to be at
  // least kMaxOps + 1.
  tileFlags_.resize(kOpListEntries);
  for (int16_t op = 0; op <= kMaxOps; ++op) tileFlags_[size_t(op)] = GetOpTileFlags(op);
  current_ = GetCurrentOp();
  dialog_ = GetDialogOp();
  openedFrom_ = GetOpenedFromGroupId();
  // The lists gathered since the previous capture pass to this state; the table starts anew.
  std::swap(newSlots_, st.newSlots);
  std::swap(releaseSlots_, st.releaseSlots);
  std::swap(movedTo_, st.movedTo);
  std::swap(movedFrom_, st.movedFrom);
  holes_ = CopyPartHoles();
  if (const auto build = GetUToolServiceHooks().buildSnapshot) build(&utoolRecords_, &utoolPool_);
}

// Exchanges everything Capture took except the hole data and the utility tools, which
// RestoreOpListExtras handles. The callers run the refreshes afterwards, when the list, the
// current operation and the slots agree again.
void OpListSnapshot::Swap() {
  for (int16_t op = 0; op <= kMaxOps; ++op) {
    const uint8_t live = GetOpTileFlags(op);
    SetOpTileFlags(op, tileFlags_[size_t(op)]);
    tileFlags_[size_t(op)] = live;
  }
  int16_t v = GetCurrentOp();
  SetCurrentOp(current_);
  current_ = v;
  v = GetDialogOp();
  SetDialogOp(dialog_);
  dialog_ = v;

  const OpListInsertionMark& mark = GetOpListInsertionMark();
  // Copied out now because SetOpListInsertion below replaces the live mark, and this state needs
  // the old values for the next swap.
  const int16_t liveMode = mark.mode;
  const int16_t livePosition = mark.position;
  v = GetOpenedFromGroupId();
  SetOpenedFromGroupId(openedFrom_);
  openedFrom_ = v;

  OpListState& st = GetOpListState();
  // The handles themselves change places, with no copying: the held list becomes the live one, and
  // this state now owns the list that was live.
  Handle previous = st.list;
  st.list = list_;
  list_ = previous;
  SwapUndoResource(previous, st.list, kOcel, 0, "Operation cell list");
  st.listChanged = 1;

  std::swap(newSlots_, st.newSlots);
  std::swap(releaseSlots_, st.releaseSlots);
  // Undoing, the table's moves are this state's own: revert them first, then hand them over.
  if (nextIsUndo_) {
    // The revert has to run while the table holds this step's moves. Say the table holds B and the
    // state A. Undo reverts B, then leaves A in the table and B here. Redo first brings B back
    // into the table and then reverts it, which turns the same moves round again.
    RevertOpSlotMoves();
    std::swap(movedTo_, st.movedTo);
    std::swap(movedFrom_, st.movedFrom);
  } else {
    std::swap(movedTo_, st.movedTo);
    std::swap(movedFrom_, st.movedFrom);
    RevertOpSlotMoves();
  }
  UndoRefresh("UpdateCAMPaletteItems");
  SetOpListInsertion(markMode_, markPosition_);
  markMode_ = liveMode;
  markPosition_ = livePosition;
  // The direction is not passed in but alternates, so a state must be swapped exactly once for
  // each undo or redo.
  nextIsUndo_ = !nextIsUndo_;
}

void OpListSnapshot::RefreshAfterOpListSwap() {
  UndoRefresh("UpdateDeleteButton");
  UndoRefresh("UpdateRedoButton");
  UndoRefresh("UpdateActionsItems");
  UndoRefresh("InvalTileRect", 2, 7);
  RefreshGeoWindow();
  SetRenderCurrent();
  UndoRefresh("ResetPathCaches");
  // An open operation dialog is closed and opened again, as it may show an operation the swap
  // replaced. The dialog operation was exchanged in Swap, so this is the restored one; with 0 or
  // less the dialog stays closed.
  if (UndoQuery("DlogModuleOpen", 1)) {
    UndoRefresh("CloseDlogModule", 1);
    const int16_t op = GetDialogOp();
    if (op > 0) UndoRefresh("OpenOpDialog", op);
  }
}

// This exchanges data as well as redrawing, so it must run exactly once for each Swap. A second
// call would put the replaced tools and holes back.
void OpListSnapshot::RestoreOpListExtras() {
  // The utility tools go back with the list; the state keeps the ones it replaced.
  if (const auto swap = GetUToolServiceHooks().swapSnapshot) swap(&utoolRecords_, &utoolPool_);
  // The part's present holes are copied before the held ones are written, because RestoreProcHoles
  // removes the present resource. The held handle can be disposed afterwards since the file
  // received a copy.
  Handle fresh = CopyPartHoles();
  RestoreProcHoles(holes_);
  DisposeUndoHandle(holes_);
  holes_ = fresh;
  UndoRefresh("InvalWindowRect", 3, 0);
  UndoRefresh("DrawTileListNeighbours", 3);
  UndoRefresh("RetitleUtilOpWindow");
  UndoRefresh("SelectWindowSlot", 3, 1);
  UndoRefresh("UpdateDeleteButton");
}

void OpListSnapshot::RefreshCurrentOp() {
  UpdateCurOpFromSel();
  NoteSimOpListChanged();
}

// Frees the operations in newSlots_. After an undo these are the slots the table had gathered when
// the undo ran, which only a redo could bring back into the list. Clearing the list keeps a second
// call from freeing a slot twice.
void OpListSnapshot::DiscardAbandoned() {
  for (int16_t s : newSlots_) FreeOpSlot(s);
  newSlots_.clear();
}

// Here the slots waiting for release are freed, while newSlots_ is only forgotten: its operations
// stay allocated.
void OpListSnapshot::DiscardExpired() {
  for (int16_t s : releaseSlots_) FreeOpSlot(s);
  releaseSlots_.clear();
  newSlots_.clear();
}

int32_t OpListSnapshot::MemorySize() const {
  return 16132 + HandleBytes(list_) + HandleBytes(holes_) + HandleBytes(utoolRecords_) +
         HandleBytes(utoolPool_) + ListBytes(newSlots_) +
         ListBytes(releaseSlots_) + ListBytes(movedTo_) + ListBytes(movedFrom_);
}

// Adds the slots used by the held list, so that a caller can tell which operations this state
// still refers to. Without a list nothing is added.
void OpListSnapshot::CollectSlots(std::vector<int16_t>& slots) const {
  if (list_) CollectUsedOpSlots(list_, slots);
}

// ---- Process list snapshot ----------------------------------------------------------------------

namespace {
MarkerSnapshotHooks gMarkerSnapshot;
}  // namespace

void SetMarkerSnapshotHooks(const MarkerSnapshotHooks& hooks) { gMarkerSnapshot = hooks; }

ProcListSnapshot::~ProcListSnapshot() {
  DisposeUndoHandle(list_);
  // The marker copy is opaque here and can be given up only through the release hook, so the hooks
  // have to stay installed as long as states exist.
  if (markers_ && gMarkerSnapshot.release) gMarkerSnapshot.release(markers_);
}

void ProcListSnapshot::Capture() {
  // The live list is reached by exchanging a null handle for it and is put back after copying. In
  // between the process module has no list, so nothing that reads it may be called there.
  Handle live = nullptr;
  SwapProcessListHandle(live);
  list_ = CopyOf(live);
  SwapProcessListHandle(live);
  for (int16_t n = 0; n <= kMaxProcesses; ++n) flags_[n] = GetProcessFlag(n);
  current_ = GetCurrentProcess();
  anchor_ = GetProcessAnchor();
  workgroup_ = GetCurWG();
  // Takes over the slot lists gathered so far and leaves this fresh state's empty ones in their
  // place, as the operation snapshot does.
  SwapProcessSlotLists(newSlots_, freeSlots_);
  // The profiler's selections come with their owner.
  if (gMarkerSnapshot.capture) markers_ = gMarkerSnapshot.capture();
}

void ProcListSnapshot::Swap() {
  SwapProcessFlags(flags_);
  int16_t v = GetCurrentProcess();
  SetCurrentProcess(current_);
  current_ = v;
  v = GetProcessAnchor();
  SetProcessAnchor(anchor_);
  anchor_ = v;
  SwapProcessListHandle(list_);
  // After the exchange list_ is the list that was live and may be a resource of the part.
  // Detaching it gives it to this state, which can then keep and dispose it.
  DetachUndoResource(list_);
  SwapProcessSlotLists(newSlots_, freeSlots_);
  if (markers_ && gMarkerSnapshot.swap) gMarkerSnapshot.swap(markers_);
  SetProcessListClassCache(-1);
  UndoRefresh("SyncCamPaletteMachineType");
  RefreshGeoWindow();
  UndoRefresh("InvalWindowRect", 5, 0);
  UndoRefresh("DrawTileListNeighbours", 5);
  // The workgroup is not exchanged: undo and redo both go to the one that was current at capture.
  if (workgroup_ != GetCurWG()) SetCurWG(workgroup_);
  if (UndoQuery("WGListDlgOpen")) UndoRefresh("RefreshWGList");
}

void ProcListSnapshot::DiscardAbandoned() {
  for (int16_t s : newSlots_) ReleaseProcessSlot(s);
  newSlots_.clear();
}

// As with operations, the slots waiting for release are freed and the new ones only forgotten,
// since their processes remain.
void ProcListSnapshot::DiscardExpired() {
  for (int16_t s : freeSlots_) ReleaseProcessSlot(s);
  freeSlots_.clear();
  newSlots_.clear();
}

int32_t ProcListSnapshot::MemorySize() const {
  const int32_t markers = markers_ && gMarkerSnapshot.memorySize ? gMarkerSnapshot.memorySize(markers_) : 0;
  return 172 + int32_t(newSlots_.size() + freeSlots_.size()) * 2 + markers;
}

void CloseProcessWindowsForUndo(bool palette) {
  for (int32_t w : {68, 69, 70, 71, 208, 214, 131}) UndoRefresh("CloseWindowByNumber", w);
  if (palette) {
    UndoRefresh("UpdateCAMPaletteItems");
    UndoRefresh("UpdateDeleteButton");
  }
  // -1 means that no process dialog is noted. Otherwise event 27 goes out for that process, and
  // resetting the number keeps the next undo from sending it again.
  const int32_t last = GetLastDialogProcess();
  if (last != -1) {
    OpCallEventCallbacks(27, last, 0, nullptr);
    OpCustomTypeEvent("", 27, last, 0, nullptr);
    OpCustomTypeEvent(GetProcessName(int16_t(last)).c_str(), 27, last, 0, nullptr);
    SetLastDialogProcess(-1);
  }
}

void RefreshAfterToolSwap(bool all) {
  UndoRefresh("UpdateDeleteButton");
  if (!all) return;
  OpListSnapshot::RefreshCurrentOp();
  UndoRefresh("UpdateRedoButton");
  UndoRefresh("UpdateActionsItems");
  UndoRefresh("InvalTileRect", 2, 7);
  RefreshGeoWindow();
  SetRenderCurrent();
}

// Window 4 is redrawn in either case; 3 and 5, the ones the operation and process snapshots
// redraw, are skipped when only tools changed.
void RefreshListWindows(bool toolsOnly) {
  UndoRefresh("InvalWindowRect", 4, 0);
  UndoRefresh("DrawTileListNeighbours", 4);
  if (toolsOnly) return;
  UndoRefresh("InvalWindowRect", 3, 0);
  UndoRefresh("DrawTileListNeighbours", 3);
  UndoRefresh("InvalWindowRect", 5, 0);
  UndoRefresh("DrawTileListNeighbours", 5);
}

void RefreshSyncAndCAMPalette() {
  UndoRefresh("UpdateSyncWindow");
  if (UndoQuery("CAMDialogOpen")) UndoRefresh("UpdateCAMPaletteItems");
}

// ---- Selection snapshot ------------------------------------------------------------------------

namespace {
SolidSelectionSnapshotHooks gSolidSel;
}  // namespace

void SetSolidSelectionSnapshotHooks(const SolidSelectionSnapshotHooks& hooks) { gSolidSel = hooks; }

void SelectionSnapshot::Capture() {
  list_ = std::make_unique<CSelectList>();
  // While the queried palette tool state is on, the held list stays empty rather than null, so a
  // swap then puts an empty selection in place of the live one.
  if (!UndoQuery("PaletteToolState", 34)) list_->Assign(GetGeoSelectList());
  solids_.reset();
  // Nothing is captured unless it can also be released. The shared pointer stores the release
  // function itself, so the held selection is freed by it even if the hooks are replaced later.
  if (gSolidSel.capture && gSolidSel.release)
    if (void* held = gSolidSel.capture()) solids_ = std::shared_ptr<void>(held, gSolidSel.release);
}

void SelectionSnapshot::Swap() {
  // The contents change places while the live list object stays the same, so references to it
  // remain valid.
  if (list_) GetGeoSelectList().Swap(*list_);
  if (solids_ && gSolidSel.swap) gSolidSel.swap(solids_.get());
  // The post selection is not part of the snapshot and is reset, as its entries may refer to
  // geometry the swap has changed.
  GetPostSelList().UnhighlightAndReset(false);
  if (UndoQuery("IsWindowOpen", kSolidSelectionWindow)) UndoRefresh("RefreshSolidSelWindow");
  if (GetOpServiceHooks().refreshGeoWindow) GetOpServiceHooks().refreshGeoWindow();
}

int32_t SelectionSnapshot::MemorySize() const {
  int32_t n = list_ ? list_->MemorySize() : 0;
  if (solids_ && gSolidSel.memorySize) n += gSolidSel.memorySize(solids_.get());
  return n;
}

namespace {
SyncChartHooks gSyncChart;
}  // namespace

void SetSyncChartHooks(const SyncChartHooks& hooks) { gSyncChart = hooks; }
const SyncChartHooks& GetSyncChartHooks() { return gSyncChart; }

void SyncSnapshot::Capture() {
  // A null held_ means there was no chart to copy; a chart without data gives an empty vector
  // instead. Swap relies on the difference.
  held_.reset();
  if (!gSyncChart.chartExists || !gSyncChart.chartExists() || !gSyncChart.copyData) return;
  held_ = std::make_unique<std::vector<uint8_t>>();
  gSyncChart.copyData(*held_);
}

void SyncSnapshot::Swap() {
  // With data held and no chart, the chart is opened first so that there is something to exchange
  // with. With no data held nothing changes, and a chart opened since the capture stays open.
  const bool open = gSyncChart.chartExists && gSyncChart.chartExists();
  if (!open) {
    if (!held_) return;
    UndoRefresh("ToggleActionsItem", kSyncChartItem);  // opens the chart
  }
  // The actions palette's item (palette 2) is on while the chart stands open.
  if (held_ && UndoQuery("TKIsItemEnabled", kSyncChartItem) && gSyncChart.swapData) gSyncChart.swapData(*held_);
}

int32_t SyncSnapshot::MemorySize() const { return (held_ ? int32_t(held_->size()) : 0) + 8; }

namespace {
// The sync chart's data.
class SyncUndoState : public UndoState {
 public:
  SyncUndoState() : UndoState(20, "SyncUndoState") {}
  void Capture() override { sync_.Capture(); }
  void Swap() override { sync_.Swap(); }
  int32_t MemorySize() const override { return sync_.MemorySize() + 32 + AttributeEditBytes(); }

 private:
  SyncSnapshot sync_;
};
}  // namespace

// Each number has to match the kind its class passes to UndoState. Running this again does no
// harm, since a later registration replaces the earlier one.
void RegisterDocumentUndoStates() {
  UndoStateFactoryRegistry::Register(5, &Make<OpNewDelUndoState>);
  UndoStateFactoryRegistry::Register(6, &Make<OpMoveUndoState>);
  UndoStateFactoryRegistry::Register(7, &Make<ProcNewDelUndoState>);
  UndoStateFactoryRegistry::Register(8, &Make<ProcMoveUndoState>);
  UndoStateFactoryRegistry::Register(18, &Make<UTEditUndoState>);
  UndoStateFactoryRegistry::Register(20, &Make<SyncUndoState>);
  UndoStateFactoryRegistry::Register(27, &Make<OpModCopyUndoState>);
  UndoStateFactoryRegistry::Register(30, &Make<CustomDataUndo>);
}
