/*
 * Keeps the undo steps in one deque and uses a cursor to part the steps that can be undone from
 * those that can be redone. A push builds a state through the factory registry, lets it capture,
 * then hands it to the open group or records it. Recording drops the redo side first and then
 * trims the oldest steps. Undo and redo swap a step in place and only move the cursor, so the same
 * object serves the opposite direction next.
 */
#include "document/undo/undo_manager.h"

#include "document/operations.h"
#include "document/processes.h"
#include "document/undo/undo_group.h"
#include "document/undo/undo_seams.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/run_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace {

// A second trigger for trimming in RecordStep: at this many resources in the part's file old steps
// go even when the byte budget is kept.
constexpr int32_t kResourceTrimCount = 12000;
// At this ceiling the limit is 2^20 megabytes, or 2^40 bytes, which fits easily in the int64_t
// result.
constexpr double kMaxLimitMegabytes = 1048576.0;

struct Listener {
  UndoCallback function;
  void* userData;
};

struct Manager {
  std::deque<std::shared_ptr<UndoState>> history;
  // With 5 entries and the cursor at 3, undo swaps entry 2 and redo swaps entry 3.
  size_t cursor = 0;  // entries before it can be undone, from it on redone
  // True while a step is swapped. ManagerPush and qv_CreateCustomUndo then record nothing, so code
  // run by a swap cannot drop the redo side or shift the cursor.
  bool replaying = false;
  bool groupOpen = false;
  // Set exactly while groupOpen is true; opening, closing and resetting change the two together.
  std::shared_ptr<MultipleUndoState> group;
  int32_t lastKind = 0;
  bool toolCreate = false;
  // Empty until a kind 23 push first asks; the answer is then kept until ResetUndoManager, so the
  // disk is searched once.
  std::optional<bool> selectionUndoAllowed;
  std::vector<Listener> listeners;
};

Manager& M() {
  static Manager m;
  return m;
}

// Tool-slot commit step; the tools area installs it (tools sit above this area).
void (*gCommitToolSlots)() = nullptr;

// The mere presence of the file forbids selection steps; its content is not read. When the folder
// cannot be found the file counts as absent and the steps are allowed.
bool SelectionUndoAllowed() {
  Manager& m = M();
  if (!m.selectionUndoAllowed) {
    // The switch file is looked for by its full path: the current folder stays as it is.
    char folder[1024] = {};
    bool present = false;
    if (qv_GetFolderPath(0, folder, sizeof folder) == 0) {
      const std::string path = std::string(folder) + "DisallowSelUndo";
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        present = true;
        std::fclose(f);
      }
    }
    m.selectionUndoAllowed = !present;
  }
  return *m.selectionUndoAllowed;
}

bool IsUndoRecordingAllowed(int32_t kind) {
  if (qvi_GetSilent()) return false;
  if (IsSpreadWalkerActive()) return false;
  if (kind == 0) return false;
  if (kind == 23) return SelectionUndoAllowed();
  return true;
}

// The Count1 and Get1 calls look only at the current resource file, so the part's file is made
// current for the count and the previous one is put back afterwards. Type indexes start at 1.
int32_t PartResourceCount() {
  const int16_t doc = refnums.docRefNum;
  if (doc <= 0) return 0;
  const int16_t saved = CurResFile();
  UseResFile(doc);
  int32_t total = 0;
  const int16_t types = Count1Types();
  for (int16_t i = 1; i <= types; ++i) {
    ResType type = 0;
    Get1IndType(&type, i);
    total += Count1Resources(type);
  }
  UseResFile(saved);
  return total;
}

// Discards from the newest step down to the cursor: with 4 entries and the cursor at 2, entry 3
// goes before entry 2. Each step leaves the deque before its discard runs, and the local pointer
// keeps it alive until then.
void DropRedoSteps() {
  Manager& m = M();
  while (m.history.size() > m.cursor) {
    std::shared_ptr<UndoState> s = m.history.back();
    m.history.pop_back();
    s->DiscardAbandoned();
  }
  m.cursor = m.history.size();
}

int64_t HistoryBytes() {
  int64_t total = 0;
  for (const auto& s : M().history) total += s->MemorySize();
  return total;
}

// Adds a finished step as the newest entry, then trims. With a 20 MB limit and steps of 8, 8 and
// 10 MB the total is 26, so the oldest is dropped and the loop stops at 18.
void RecordStep(std::shared_ptr<UndoState> state) {
  Manager& m = M();
  DropRedoSteps();
  m.history.push_back(std::move(state));
  m.cursor = m.history.size();
  int64_t total = HistoryBytes();
  const int64_t limit = UndoMemoryLimitBytes();
  // The newest step always stays, however large it is.
  while (m.history.size() >= 2 && (total > limit || PartResourceCount() >= kResourceTrimCount)) {
    std::shared_ptr<UndoState> front = m.history.front();
    // The size is read before DiscardExpired, which may release the very data it counts.
    total -= front->MemorySize();
    m.history.pop_front();
    // The resource count is taken again on each pass of the loop, so resources given up by this
    // discard can end the trimming.
    front->DiscardExpired();
    m.cursor = m.history.size();
  }
}

void ManagerPush(int32_t kind, CustomUndoCallback callback, void* userData) {
  std::unique_ptr<UndoState> made = UndoStateFactoryRegistry::Create(kind);
  if (!made) return;
  Manager& m = M();
  if (m.replaying) return;
  std::shared_ptr<UndoState> state(std::move(made));
  if (callback) state->SetCustomCallback(callback, userData);
  // The callback has to be in place by now, because a capture may be done through it. Capturing
  // comes before storing, so the size measured by RecordStep includes the captured data.
  state->Capture();
  if (m.group)
    m.group->AddMember(std::move(state));
  else
    RecordStep(std::move(state));
}

void UpdateMenuStates() {
  if (GetUndoRefreshHooks().updateMenuStates) GetUndoRefreshHooks().updateMenuStates();
}

// Undo walks the edits backwards and inverts each one; redo repeats them in order. For "create A,
// delete A", undo creates A and then deletes it, and redo does the same from the other end of the
// list.
void ReplayEdits(const UndoState& s, bool undo) {
  const std::vector<UndoAttributeEdit>* edits = s.AttributeEdits();
  const auto apply = GetUndoRefreshHooks().applyAttributeEdit;
  if (!edits || !apply) return;
  if (undo) {
    for (auto it = edits->rbegin(); it != edits->rend(); ++it) apply(*it, it->action == 1);
  } else {
    for (const UndoAttributeEdit& e : *edits) apply(e, e.action == 0);
  }
}

// Undoes the step before the cursor; its kind, or -1 when there was none.
int32_t UndoStep() {
  Manager& m = M();
  if (!CanUndo()) return -1;
  // The shared copy keeps the step alive for the whole replay, even if the history lets go of it
  // meanwhile.
  std::shared_ptr<UndoState> s = m.history[m.cursor - 1];
  const int32_t kind = s->Kind();
  m.replaying = true;
  // Moved before the swap here but after it in RedoNextStep, so in both directions the cursor
  // stands at the replayed step's own index while it swaps.
  --m.cursor;
  s->Swap();
  ReplayEdits(*s, true);
  s->AfterReplay(true);
  m.replaying = false;
  return kind;
}

}  // namespace

void SetCommitToolSlotsHook(void (*hook)()) { gCommitToolSlots = hook; }

void RecordUndoStep(int32_t kind) {
  if (!IsUndoRecordingAllowed(kind)) return;
  // Kinds 1 and 2 have no factory and are both recorded as kind 3; toolCreate keeps which one it
  // was. Pushing 1 stores a kind 3 step with toolCreate true, pushing 2 the same with false.
  if (kind == 1 || kind == 2) {
    M().toolCreate = kind == 1;
    kind = 3;
  }
  M().lastKind = kind;
  ManagerPush(kind, nullptr, nullptr);
  UpdateMenuStates();
}

void PushCustomUndoState(CustomUndoCallback callback, void* userData) {
  if (!IsUndoRecordingAllowed(30)) return;
  M().lastKind = 30;
  ManagerPush(30, callback, userData);
  UpdateMenuStates();
}

void OpenUndoGroup() {
  Manager& m = M();
  // Groups do not nest: a second open is ignored, and the first close ends the group for both.
  if (m.groupOpen || m.group) return;
  m.groupOpen = true;
  m.group = std::make_shared<MultipleUndoState>();
}

void CloseUndoGroup() {
  Manager& m = M();
  if (!m.groupOpen || !m.group) return;
  // The group is detached before it is recorded, so later pushes go to the history again. A group
  // without members leaves no step and keeps the redo side intact.
  std::shared_ptr<MultipleUndoState> g = std::move(m.group);
  m.group.reset();
  m.groupOpen = false;
  if (g->MemberCount() > 0) RecordStep(std::move(g));
}

bool IsMultipleUndoOpen() { return M().groupOpen; }

void CommitUndoStates() {
  Manager& m = M();
  // The redo side goes first because its steps need DiscardAbandoned; what remains is undoable and
  // is expired from oldest to newest.
  DropRedoSteps();
  while (!m.history.empty()) {
    std::shared_ptr<UndoState> s = m.history.front();
    m.history.pop_front();
    s->DiscardExpired();
  }
  m.cursor = 0;
  // Slots are committed only after the history is empty, when no step in it refers to them any
  // longer.
  CommitProcessSlots();
  if (gCommitToolSlots) gCommitToolSlots();
  CommitOpSlots();
}

void CommitUndoStates(int32_t flag) {
  if (flag != 0)
    CommitUndoStates();
  else
    CloseUndoGroup();
}

void RevertLastUndo() {
  Manager& m = M();
  if (UndoStep() < 0) return;
  // UndoStep left the cursor on the step it undid, so that is the entry erased: 3 steps with the
  // cursor at 3 become 2 with the cursor at 2.
  m.history.erase(m.history.begin() + std::ptrdiff_t(m.cursor));
}

void AttachAttributeEdit(const UndoAttributeEdit& edit) {
  if (!CanUndo()) return;
  M().history[M().cursor - 1]->AddAttributeEdit(edit);
}

namespace {
SyncWindowHoldProc gSyncHold = nullptr;

// The chart rebuilds nothing while a step swaps its list and its operations; it is brought up
// to date once, when the step is over.
class SyncWindowHold {
 public:
  // The hook is copied once, so hold and release reach the same function even if another is
  // installed in between.
  SyncWindowHold() : proc_(gSyncHold), previous_(proc_ && proc_(true, false)) {}
  ~SyncWindowHold() {
    if (proc_) proc_(false, previous_);
  }
  SyncWindowHold(const SyncWindowHold&) = delete;
  SyncWindowHold& operator=(const SyncWindowHold&) = delete;

 private:
  // Must stay declared before previous_, whose initialiser calls it.
  SyncWindowHoldProc proc_;
  bool previous_;
};
}  // namespace

void SetSyncWindowHold(SyncWindowHoldProc proc) { gSyncHold = proc; }

void UndoLastStep() {
  // Released on return, which is after the listeners were told, and also when there was nothing to
  // undo.
  SyncWindowHold hold;
  const int32_t kind = UndoStep();
  if (kind < 0) return;
  NotifyUndoCallbacks(0, kind, 0);
}

void RedoNextStep() {
  SyncWindowHold hold;
  Manager& m = M();
  if (!CanRedo()) return;
  std::shared_ptr<UndoState> s = m.history[m.cursor];
  const int32_t kind = s->Kind();
  m.replaying = true;
  s->Swap();
  ReplayEdits(*s, false);
  s->AfterReplay(false);
  ++m.cursor;
  m.replaying = false;
  NotifyUndoCallbacks(0, kind, 1);
}

bool CanUndo() { return !M().history.empty() && M().cursor > 0; }
bool CanRedo() { return !M().history.empty() && M().cursor < M().history.size(); }

void CollectUndoOpSlots(std::vector<int16_t>& slots) {
  for (const auto& s : M().history) s->CollectOpSlots(slots);
}

void CollectUndoSolidTables(std::vector<const std::vector<uint8_t>*>& tables) {
  for (const auto& s : M().history) s->CollectSolidTables(tables);
  if (M().group) M().group->CollectSolidTables(tables);
}

void SetLastUndoKind(int32_t kind) { M().lastKind = kind; }
int32_t UndoManagerLastKind() { return M().lastKind; }
bool IsToolCreateUndo() { return M().toolCreate; }

bool AddUndoCallback(int32_t type, UndoCallback function, void* userData) {
  if (type != 0) return false;
  std::vector<Listener>& l = M().listeners;
  for (const Listener& x : l)
    if (x.function == function && x.userData == userData) return true;
  l.push_back({function, userData});
  return true;
}

bool RemoveUndoCallback(int32_t type, UndoCallback function, void* userData) {
  if (type != 0) return false;
  std::vector<Listener>& l = M().listeners;
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->function == function && it->userData == userData) {
      // Erasing invalidates the iterator, so the search ends here; pairs are unique, so one
      // removal is enough.
      l.erase(it);
      return true;
    }
  }
  return false;
}

void NotifyUndoCallbacks(int32_t type, int32_t kind, int32_t event) {
  (void)type;  // one row only
  // A copy: a listener may register or remove listeners while it is told.
  const std::vector<Listener> listeners = M().listeners;
  // A listener removed during this round is still called once from the copy, so its user data must
  // outlive the round.
  for (const Listener& x : listeners)
    if (x.function) x.function(0, ApiUndoTypeFromKind(kind), event, x.userData);
}

void NotifyGroupedUndo(int32_t kind, int32_t event) { NotifyUndoCallbacks(0, kind, event); }

int32_t qv_SetUndoCallBack(int32_t type, UndoCallback function, void* userData) {
  return AddUndoCallback(type, function, userData) ? 0 : -1;
}

int32_t qv_ClearUndoCallBack(int32_t type, UndoCallback function, void* userData) {
  if (type != 0) return -1;
  return RemoveUndoCallback(type, function, userData) ? 0 : -2;
}

bool qv_GetMultiUndo() { return IsMultipleUndoOpen(); }

int32_t qv_CreateCustomUndo(const void* data, int32_t size) {
  if (!IsUndoRecordingAllowed(30) || M().replaying) return 0;
  // Capture is not run for this state: Hold fills it directly from the caller's bytes.
  auto state = std::make_shared<CustomDataUndo>();
  // A copy that cannot be made records no step rather than one that holds nothing.
  if (!state->Hold(data, size)) return 0;
  M().lastKind = 30;
  Manager& m = M();
  if (m.group)
    m.group->AddMember(std::move(state));
  else
    RecordStep(std::move(state));
  UpdateMenuStates();
  return 0;
}

// Read afresh for each recorded step, so a changed preference applies from the next one. Fractions
// are cut: 20.7 gives 20 * 1048576 = 20971520 bytes, and 0.5 gives 0.
int64_t UndoMemoryLimitBytes() {
  FileIOPrefs prefs;
  LoadFileIOPrefs(prefs);
  // Clamped first: converting a stored value beyond the integer range would be undefined.
  double mb = prefs.undoMemoryLimit;
  if (!(mb >= 0)) mb = 0;  // negative or not a number
  if (mb > kMaxLimitMegabytes) mb = kMaxLimitMegabytes;
  return int64_t(std::trunc(mb)) * 1048576;
}

// The pointer is borrowed and is good only while the step stays in the history.
const UndoState* LatestUndoStep() { return CanUndo() ? M().history[M().cursor - 1].get() : nullptr; }

int64_t UndoHistoryBytes() { return HistoryBytes(); }
int32_t UndoHistoryCount() { return int32_t(M().history.size()); }

// The tool-slot and chart hooks are not part of the manager object and stay installed.
void ResetUndoManager() {
  Manager& m = M();
  m.history.clear();
  m.cursor = 0;
  m.replaying = false;
  m.groupOpen = false;
  m.group.reset();
  m.lastKind = 0;
  m.toolCreate = false;
  m.selectionUndoAllowed.reset();
  m.listeners.clear();
}
