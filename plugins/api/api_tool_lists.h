#pragma once
// Tool numbers in use and the walk of a menu into command-table entries.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/menus.h"

// Tool numbers 1 to 999 whose tool-list status is 2, or any non-zero status with allTools.
int32_t CountToolsInUse(int32_t* count, bool allTools);
// The same numbers in ascending order; `out` has room for what CountToolsInUse reports.
int32_t ListToolsInUse(int32_t* out, bool allTools);

// One command of a menu.
struct CmdTableEntry {
  std::string title;
  std::string text;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};
using CmdTable = std::vector<CmdTableEntry>;

// One entry per command item of the menu (an item with a command key), with a submenu item's
// menu walked in its place, depth first. A null title is the empty text.
void CollectMenuCommands(const char* title, MenuHandle menu, CmdTable* table);
