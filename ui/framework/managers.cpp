/*
 * Adds the manager commands to a menu and forwards them to the plug-in module that owns the
 * manager windows. AppendManagerItems stores the item numbers in gItems, and ManagerMenuCommand
 * matches a chosen item against them, so a command is recognised only after its item was appended.
 * The module is looked up again on each call, and requests go through CallPlugInGetInfo with a
 * command code and the manager's type.
 */
#include "ui/framework/managers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "display/opengl/plugin_lookup.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/usage_stats.h"

namespace {

// Indexed by type - 1, with 0 for an item not appended. Appending a single manager rewrites only
// its own slot; the others keep their numbers until ResetManagerItems.
int16_t gItems[3] = {0, 0, 0};  // operation, tool, process manager

constexpr int16_t kUsageManagers = 13;

const char* ManagerName(int32_t type) {
  switch (type) {
    case 1: return "Operation Manager";
    case 2: return "Tool Manager";
    case 3: return "Process Manager";
    default: return "";
  }
}

// The file name of a path, compared without regard to case.
bool SameModule(const std::string& reported, const char* name) {
  const size_t slash = reported.find_last_of('/');
  const std::string file = slash == std::string::npos ? reported : reported.substr(slash + 1);
  if (file.size() != std::strlen(name)) return false;
  // The uint8_t casts matter: std::tolower is undefined for a negative char other than EOF.
  for (size_t i = 0; i < file.size(); ++i)
    if (std::tolower(uint8_t(file[i])) != std::tolower(uint8_t(name[i]))) return false;
  return true;
}

bool FindModule(int32_t* entry) { return FindPlugInModuleEntry(kManagersModule, entry) == 0; }

std::string ItemText(int16_t stringId, const char* fallback) {
  Handle h = GetResource(FourCC("STR "), stringId);
  if (!h || !*h || GetHandleSize(h) < 1) return fallback;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  // The first byte is the text's length, limited to the bytes that follow it: a 5-byte handle
  // claiming 9 characters yields 4. An empty text gives the fallback.
  const size_t n = std::min<size_t>(p[0], size_t(GetHandleSize(h) - 1));
  return n > 0 ? std::string(reinterpret_cast<const char*>(p + 1), n) : std::string(fallback);
}

}  // namespace

int32_t FindPlugInModuleEntry(const char* moduleName, int32_t* entry) {
  if (!moduleName) return -1;
  const int32_t n = GetNumPlugIns();
  for (int32_t i = 0; i < n; ++i) {
    PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(i, &info) || !SameModule(info.name, moduleName)) continue;
    if (entry) *entry = i;
    return 0;
  }
  return -1;
}

void AppendManagerItems(MenuHandle menu, int32_t which) {
  int32_t entry = -1;
  if (!menu || !FindModule(&entry)) return;
  // Checked before the separator is appended, so a bad value leaves the menu unchanged.
  if (which != -1 && (which < 1 || which > 3)) return;
  appendmenu(menu, "- ");
  // The Tool Manager comes before the Process Manager, whatever their string numbers.
  static const struct {
    int32_t type;
    int16_t stringId;
    const char* text;
  } kItems[] = {{1, 1071, "Operation Manager..."}, {2, 1073, "Tool Manager..."}, {3, 1072, "Process Manager..."}};
  for (const auto& item : kItems) {
    if (which != -1 && which != item.type) continue;
    const std::string text = ItemText(item.stringId, item.text);
    appendmenu(menu, text.c_str());
    // The item just appended is the last one, so the count is its number. In a menu of 5 items the
    // separator becomes 6 and the three managers 7, 8 and 9.
    const int16_t number = CountMItems(menu);
    gItems[item.type - 1] = number;
  }
}

bool ManagerMenuCommand(int32_t menuItem, int32_t context, int32_t which) {
  for (int32_t type = 1; type <= 3; ++type) {
    // The test for 0 keeps a menuItem of 0 from matching a manager that was never appended.
    if (gItems[type - 1] == 0 || gItems[type - 1] != menuItem) continue;
    if (which != -1 && which != type) continue;
    // In context 3 a which of -1 opens nothing, and neither does the Operation Manager's item.
    if (context == 3 && !((which == 2 && type == 2) || (which == 3 && type == 3))) continue;
    return OpenManager(type);
  }
  return false;
}

bool OpenManager(int32_t type) {
  int32_t entry = -1;
  if (!FindModule(&entry)) return false;
  // Recorded only once the module is found, so attempts without it leave no usage entry.
  RecordData(kUsageManagers, "Opening Manager", ManagerName(type));
  int32_t show = 1;
  CallPlugInGetInfo(entry, kManagerOpen, type, &show);
  return true;
}

bool CloseManager(int32_t type) {
  int32_t entry = -1;
  if (!FindModule(&entry)) return false;
  RecordData(kUsageManagers, "Closing Manager", ManagerName(type));
  CallPlugInGetInfo(entry, kManagerClose, type, nullptr);
  return true;
}

bool IsManagerFront(int32_t type) {
  int32_t entry = -1;
  if (!FindModule(&entry)) return false;
  // Starts at 0 so that a module that writes no window counts as not in front.
  intptr_t window = 0;
  CallPlugInGetInfo(entry, kManagerWindow, type, &window);
  WindowPtr front = FrontWindow();
  return window != 0 && front && ZMKXGetNativeWindowHandle(front) == window;
}

int16_t ManagerItemNumber(int32_t type) { return type >= 1 && type <= 3 ? gItems[type - 1] : int16_t(0); }

void ResetManagerItems() { gItems[0] = gItems[1] = gItems[2] = 0; }
