/*
 * Replays grouped undo states as one step, keeps a data block saved and restored through a
 * callback, and exchanges resources between the document and an undo state. Groups and callback
 * data both work by exchange, so the same swap serves undo and redo: a group flips its direction
 * after each swap, and the callback data is saved afresh before the held copy goes back.
 */
#include "document/undo/undo_group.h"

#include "document/undo/undo_manager.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kUndoResourceError = "Undo resource error";

// ResError reports the latest Resource Manager call, so this has to run before another call
// replaces the result.
void AlertResError() {
  const OSErr err = ResError();
  if (err != noErr) AlertOnError(err, kUndoResourceError);
}

}  // namespace

// ---- Groups -----------------------------------------------------------------------------------

void MultipleUndoState::Swap() {
  // Members A, B, C are swapped as C, B, A on undo and as A, B, C on redo.
  if (nextIsUndo_) {
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
      const int32_t kind = (*it)->Kind();
      (*it)->Swap();
      NotifyGroupedUndo(kind, 2);
    }
  } else {
    for (const auto& m : members_) {
      const int32_t kind = m->Kind();
      m->Swap();
      NotifyGroupedUndo(kind, 3);
    }
  }
  nextIsUndo_ = !nextIsUndo_;
}

void MultipleUndoState::DiscardAbandoned() {
  for (const auto& m : members_) m->DiscardAbandoned();
}

void MultipleUndoState::DiscardExpired() {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) (*it)->DiscardExpired();
}

void MultipleUndoState::CollectOpSlots(std::vector<int16_t>& slots) const {
  for (const auto& m : members_) m->CollectOpSlots(slots);
}

void MultipleUndoState::CollectSolidTables(std::vector<const std::vector<uint8_t>*>& tables) const {
  for (const auto& m : members_) m->CollectSolidTables(tables);
}

void MultipleUndoState::AddMember(std::shared_ptr<UndoState> state) {
  const int32_t kind = state->Kind();
  // A repeat of kind 4 or 6 directly after its own kind is dropped and the earlier capture stands:
  // 4, 4 keeps one member, but 4, 6, 4 keeps three.
  if (!members_.empty() && members_.back()->Kind() == kind && (kind == 4 || kind == 6)) return;
  members_.push_back(std::move(state));
}

// ---- Custom data -------------------------------------------------------------------------------

CustomDataUndo::~CustomDataUndo() { DisposeHeld(); }

void CustomDataUndo::DisposeHeld() {
  if (held_) DisposeHandle(held_);
  held_ = nullptr;
}

Handle CustomDataUndo::Save() {
  int64_t count = 0;
  // Without a buffer this call only asks for the size; the second one fills the block.
  callback_(1, &count, nullptr, userData_);
  if (count <= 0) return nullptr;
  Handle h = NewHandleClear(Size(count));
  if (!h) return nullptr;
  callback_(1, &count, *h, userData_);
  return h;
}

void CustomDataUndo::Capture() {
  if (!callback_) return;
  DisposeHeld();
  held_ = Save();
}

void CustomDataUndo::Swap() {
  if (!callback_) return;
  int64_t count = held_ ? GetHandleSize(held_) : 0;
  callback_(0, &count, held_ ? *held_ : nullptr, userData_);
  // Must precede the hand-back below, or it would save the restored data instead of the data being
  // replaced.
  Handle fresh = Save();
  if (held_) {
    count = GetHandleSize(held_);
    callback_(2, &count, *held_, userData_);
  }
  // What the plug-in holds now is what the next swap gives back; a save of no bytes leaves the
  // old data held.
  if (fresh) {
    DisposeHeld();
    held_ = fresh;
  }
}

void CustomDataUndo::AfterReplay(bool undone) {
  if (callback_) callback_(undone ? 3 : 4, nullptr, nullptr, userData_);
}

// Earlier data is gone even when this returns false, which means the allocation failed; null or
// empty input succeeds with nothing held.
bool CustomDataUndo::Hold(const void* data, int64_t size) {
  DisposeHeld();
  if (!data || size <= 0) return true;
  Handle h = NewHandle(Size(size));
  if (!h) return false;
  std::memcpy(*h, data, size_t(size));
  held_ = h;
  return true;
}

int32_t CustomDataUndo::MemorySize() const { return held_ ? int32_t(GetHandleSize(held_)) : 0; }

// ---- Resources ----------------------------------------------------------------------------------

void SwapUndoResource(Handle live, Handle held, ResType type, int16_t id, const char* name) {
  const bool liveIsRes = live && IsResourceHandle(live);
  const int16_t saved = CurResFile();
  if (held && IsResourceHandle(held)) {
    UseResFile(HomeResFile(held));
    LoadResource(held);
    HNoPurge(held);
    if (liveIsRes) {
      // Live gives up its number first, so that held can take id without both sharing it.
      setresinfo(live, -2, "");
      AlertResError();
      setresinfo(held, id, name);
      AlertResError();
      setresinfo(live, -1, ("Undo " + std::string(name)).c_str());
    } else {
      RemoveResource(held);
    }
    AlertResError();
    UseResFile(saved);
    return;
  }
  if (!liveIsRes) return;
  UseResFile(HomeResFile(live));
  RemoveResource(live);
  AlertResError();
  UseResFile(saved);
  if (held) AddDocResCk(held, type, id, name);
}

void DetachUndoResource(Handle h) {
  if (!h || !IsResourceHandle(h)) return;
  const int16_t saved = CurResFile();
  UseResFile(HomeResFile(h));
  // Loaded while still a resource, because once removed the handle can no longer be refilled from
  // its file.
  LoadResource(h);
  HNoPurge(h);
  RemoveResource(h);
  AlertResError();
  UseResFile(saved);
}
