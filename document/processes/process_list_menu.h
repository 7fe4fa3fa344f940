#pragma once
// The process list window's context menu: its items (Save or Open of process files, then the
// list manager's items) and its commands. The window itself, its Move To and Find tools and the
// list manager come with the window framework; they are reached through the hooks, which answer
// "no process at the row", "not taken" and do nothing while empty.
#include <cstdint>

#include "platform/menus.h"

struct ProcessListMenuHooks {
  int16_t (*processAtRow)(int32_t row) = nullptr;  // 0: none
  // The list manager (list 3) takes the command first; true when it did.
  bool (*managerTakes)(int32_t command, int32_t row) = nullptr;
  void (*appendManagerItems)(MenuHandle menu, int32_t row) = nullptr;
  void (*closeWindow)(int16_t windowNumber) = nullptr;
  void (*openMoveTo)(int32_t row) = nullptr;
  void (*openFind)(int32_t row) = nullptr;
  // The process file dialogs; empty: the dialogs of the process files.
  void (*openProcessFile)() = nullptr;
  void (*saveProcessFile)() = nullptr;
};
void SetProcessListMenuHooks(const ProcessListMenuHooks& hooks);
const ProcessListMenuHooks& GetProcessListMenuHooks();

// Appends "- ", then Save (text 135 of list 6) for a row with a process or Open (136), then the
// list manager's items.
void BuildProcessListMenu(MenuHandle menu, int32_t row);
// With a process at the row: 1 Move To, 2 Find, 4 Save; without: 1 Find, 3 Open.
void ProcessListMenuCommand(int32_t command, int32_t row);
