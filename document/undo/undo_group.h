#pragma once
// The undo states every kind builds on: a group of states replayed as one step, the plug-in
// driven custom step, and the two routines that keep whole part resources by handle.
#include "document/undo_registry.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class MultipleUndoState : public UndoState {
 public:
  MultipleUndoState() : UndoState(0, "MultipleUndoState") {}
  int32_t Kind() const override { return 0; }
  void WriteKind(std::vector<uint8_t>&) const override {}
  // Members last to first when undoing (event 2 each), first to last when redoing (event 3).
  void Swap() override;
  void DiscardAbandoned() override;  // first to last
  void DiscardExpired() override;    // last to first
  void CollectOpSlots(std::vector<int16_t>& slots) const override;
  void CollectSolidTables(std::vector<const std::vector<uint8_t>*>& tables) const override;
  // A list move or tool move right after another of the same kind is dropped: the earlier
  // snapshot already holds the state before both.
  void AddMember(std::shared_ptr<UndoState> state);
  size_t MemberCount() const { return members_.size(); }
  const UndoState& Member(size_t i) const { return *members_[i]; }
  bool NextIsUndo() const { return nextIsUndo_; }

 private:
  std::vector<std::shared_ptr<UndoState>> members_;
  bool nextIsUndo_ = true;
};

// Kind 30: the plug-in saves its data into the step and restores it on every swap.
class CustomDataUndo : public UndoState {
 public:
  CustomDataUndo() : UndoState(30, "CustomDataUndo") {}
  ~CustomDataUndo() override;
  void WriteKind(std::vector<uint8_t>&) const override {}
  void Capture() override;
  void Swap() override;
  void AfterReplay(bool undone) override;
  void DiscardAbandoned() override { DisposeHeld(); }
  void DiscardExpired() override { DisposeHeld(); }
  int32_t MemorySize() const override;
  Handle Held() const { return held_; }
  // The bytes a plug-in handed over (no callback): a copy is held; null data or a count below 1
  // holds nothing. False when the copy cannot be made.
  bool Hold(const void* data, int64_t size);

 private:
  Handle Save();
  void DisposeHeld();
  Handle held_ = nullptr;
};

// Makes held the part's resource (type, id, name) in place of live. live becomes a plain
// handle, or, when both are resources, the resource of id -1 named "Undo " and the name.
// Resource errors are shown with "Undo resource error" and the swap goes on.
void SwapUndoResource(Handle live, Handle held, ResType type, int16_t id, const char* name);
// Takes a resource handle out of its file so that it survives as a plain handle.
void DetachUndoResource(Handle h);
