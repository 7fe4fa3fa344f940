#include "tools/part/tool_undo_states.h"

#include "document/undo/list_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "tools/part/tool_table.h"

#include <memory>
#include <utility>

void ToolListSnapshot::Capture() {
  table_ = CopyToolCellList();
  SwapNewReleasedLists(newCells_, releasedCells_);
  // The tool tile list, its flags and current tool, the cell moves of a tool copy-on-write and
  // the user attribute tables come with their owners: nothing is held for them yet.
}

void ToolListSnapshot::Swap() {
  SwapToolCellList(table_);
  SwapNewReleasedLists(newCells_, releasedCells_);
  nextIsUndo_ = !nextIsUndo_;
  UndoRefresh("ToolDlgBridgeReload", 4101);
  UndoRefresh("UpdateCurToolFromSel");
}

void ToolListSnapshot::DiscardAbandoned() {
  for (int32_t cell : newCells_) ReleaseCell(cell);
  newCells_.clear();
}

void ToolListSnapshot::DiscardExpired() {
  for (int32_t cell : releasedCells_) ReleaseCell(cell);
  releasedCells_.clear();
  newCells_.clear();
}

int32_t ToolListSnapshot::MemorySize() const {
  return 1125 + int32_t(table_.capacity()) * 2 +
         int32_t(newCells_.capacity() + releasedCells_.capacity()) * 2;
}

namespace {

class ToolNewDelUndoState : public UndoState {
 public:
  ToolNewDelUndoState() : UndoState(3, "ToolNewDelUndoState") {}
  void Capture() override {
    tools_.Capture();
    create_ = IsToolCreateUndo();
  }
  // Undoing a creation touches only the tool windows; its redo (and undoing a deletion) the
  // operation and process windows too, since operations may name the tool again.
  void Swap() override {
    tools_.Swap();
    RefreshAfterToolSwap(!create_);
    RefreshListWindows(create_);
    RefreshSyncAndCAMPalette();
    create_ = !create_;
  }
  void DiscardAbandoned() override { tools_.DiscardAbandoned(); }
  void DiscardExpired() override { tools_.DiscardExpired(); }
  int32_t MemorySize() const override { return tools_.MemorySize() + 33 + AttributeEditBytes(); }

 private:
  ToolListSnapshot tools_;
  bool create_ = false;
};

class ToolMoveUndoState : public UndoState {
 public:
  ToolMoveUndoState() : UndoState(4, "ToolMoveUndoState") {}
  void Capture() override {
    tools_.Capture();
    procs_.Capture();
    ops_.Capture();
  }
  void Swap() override {
    tools_.Swap();
    procs_.Swap();
    ops_.Swap();
    ops_.RestoreOpListExtras();
    RefreshAfterToolSwap(false);
    RefreshListWindows(false);
    UndoRefresh("RefreshToolDialog");
    RefreshSyncAndCAMPalette();
  }
  void DiscardAbandoned() override {
    tools_.DiscardAbandoned();
    procs_.DiscardAbandoned();
    ops_.DiscardAbandoned();
  }
  void DiscardExpired() override {
    tools_.DiscardExpired();
    procs_.DiscardExpired();
    ops_.DiscardExpired();
  }
  int32_t MemorySize() const override {
    return tools_.MemorySize() + procs_.MemorySize() + ops_.MemorySize() + 32 +
           AttributeEditBytes();
  }
  void CollectOpSlots(std::vector<int16_t>& slots) const override { ops_.CollectSlots(slots); }

 private:
  ToolListSnapshot tools_;
  ProcListSnapshot procs_;
  OpListSnapshot ops_;
};

class ProcReadUndoState : public UndoState {
 public:
  ProcReadUndoState() : UndoState(16, "ProcReadUndoState") {}
  void Capture() override {
    tools_.Capture();
    procs_.Capture();
  }
  void Swap() override {
    tools_.Swap();
    procs_.Swap();
    RefreshListWindows(false);
  }
  void DiscardAbandoned() override {
    tools_.DiscardAbandoned();
    procs_.DiscardAbandoned();
  }
  void DiscardExpired() override {
    tools_.DiscardExpired();
    procs_.DiscardExpired();
  }
  int32_t MemorySize() const override {
    return tools_.MemorySize() + procs_.MemorySize() + AttributeEditBytes();
  }

 private:
  ToolListSnapshot tools_;
  ProcListSnapshot procs_;
};

template <class T>
std::unique_ptr<UndoState> Make() {
  return std::make_unique<T>();
}

}  // namespace

void RegisterToolUndoStates() {
  UndoStateFactoryRegistry::Register(3, &Make<ToolNewDelUndoState>);
  UndoStateFactoryRegistry::Register(4, &Make<ToolMoveUndoState>);
  UndoStateFactoryRegistry::Register(16, &Make<ProcReadUndoState>);
  SetCommitToolSlotsHook(&CommitCellReleases);
}
