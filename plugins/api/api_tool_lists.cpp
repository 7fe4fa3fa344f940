#include "plugins/api/api_tool_lists.h"

#include <cstring>

#include "document/op_services.h"

namespace {
constexpr int32_t kLastToolNumber = 999;
bool InUse(int32_t tool, bool allTools) {
  const int32_t status = GetToolStatus(tool);
  return allTools ? status != 0 : status == 2;
}
// A submenu that names itself (or a parent) would never end the walk.
constexpr int kMaxMenuDepth = 16;

void Collect(const char* title, MenuHandle menu, CmdTable* table, int depth) {
  if (!menu || !table || depth > kMaxMenuDepth) return;
  const int16_t n = CountMItems(menu);
  for (int16_t item = 1; item <= n; ++item) {
    int16_t cmd = 0;
    GetItemCmd(menu, item, &cmd);
    if (cmd < 32) {
      // Below 32 no command key: a submenu item (its id is the item's mark) is walked in its
      // place; any other such item is not a command.
      if (cmd == hMenuCmd) {
        int16_t sub = 0;
        GetMenuItemHierarchicalID(menu, item, &sub);
        Collect(title, GetMenuHandle(sub), table, depth + 1);
      }
      continue;
    }
    char text[256] = {};
    getmenuitemtext(menu, item, text);
    text[255] = 0;
    CmdTableEntry e;
    e.title = title ? title : "";
    e.text = text;
    e.value1 = cmd;
    table->push_back(std::move(e));
  }
}
}  // namespace

int32_t CountToolsInUse(int32_t* count, bool allTools) {
  int32_t n = 0;
  for (int32_t t = 1; t <= kLastToolNumber; ++t) n += InUse(t, allTools);
  if (count) *count = n;
  return 0;
}

int32_t ListToolsInUse(int32_t* out, bool allTools) {
  if (!out) return 0;
  for (int32_t t = 1; t <= kLastToolNumber; ++t)
    if (InUse(t, allTools)) *out++ = t;
  return 0;
}

void CollectMenuCommands(const char* title, MenuHandle menu, CmdTable* table) { Collect(title, menu, table, 0); }
