#include "tools/part/tool_undo_states.h"

#include "document/undo/list_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/op_services.h"
#include "tools/part/tool_list.h"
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

// The turret group of the tool list's current tool, with the sync chart (kinds 21 for a mill
// tool, 22 for a lathe tool). Each swap gives the current tool the held group and holds the one
// it had, so the tool goes back and forth between the two groups; the chart's synchronisation
// follows, since moving a tool between turrets moves its operations between flows.
class TGUndoState : public UndoState {
 public:
  TGUndoState(int32_t kind, const char* name, int32_t extraBytes) : UndoState(kind, name), extra_(extraBytes) {}
  void Capture() override {
    sync_.Capture();
    tool_ = AnchorToolNumber();
    group_ = GetToolTG(tool_);
  }
  void Swap() override {
    sync_.Swap();
    const int32_t old = group_;
    tool_ = AnchorToolNumber();
    group_ = GetToolTG(tool_);
    SetToolTG(tool_, old);  // nothing when there is no such tool
    UndoRefresh("ToolDlgBridgeReload", 4101);
    if (!UndoQuery("TKIsItemEnabled", kToolsItem)) UndoRefresh("ToggleActionsItem", kToolsItem);
    UndoRefresh("OpenToolTile", tool_ + 2);
  }
  int32_t MemorySize() const override { return sync_.MemorySize() + extra_ + AttributeEditBytes(); }

 private:
  static constexpr int32_t kToolsItem = 3;  // the actions palette's tool list item
  SyncSnapshot sync_;
  int32_t tool_ = -1;
  int32_t group_ = 0;
  int32_t extra_;
};

class MillTGUndoState : public TGUndoState {
 public:
  MillTGUndoState() : TGUndoState(21, "MillTGUndoState", 4) {}
};
class LatheTGUndoState : public TGUndoState {
 public:
  LatheTGUndoState() : TGUndoState(22, "LatheTGUndoState", 44) {}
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
  UndoStateFactoryRegistry::Register(21, &Make<MillTGUndoState>);
  UndoStateFactoryRegistry::Register(22, &Make<LatheTGUndoState>);
  SetCommitToolSlotsHook(&CommitCellReleases);
}
