#pragma once
// Undo states that hold the part's tool table: tool creation and deletion (kind 3), tool moves
// (kind 4, with the process and operation lists), reading processes with their tools (kind 16)
// and moving the current tool to another turret group (kinds 21 and 22, mill and lathe tools).
#include <cstdint>
#include <vector>

class ToolListSnapshot {
 public:
  void Capture();
  void Swap();
  void DiscardAbandoned();
  void DiscardExpired();
  int32_t MemorySize() const;

 private:
  std::vector<uint16_t> table_;
  std::vector<int32_t> newCells_, releasedCells_;
  bool nextIsUndo_ = true;
};

// Registers kinds 3, 4, 16, 21 and 22 and gives the undo manager the table's commit step.
void RegisterToolUndoStates();
