/*
 * Finds a plug-in by number, menu item, title or file name and runs it. The lookups yield a table
 * index for DispatchPlugInCommand, which calls the entry through CallInto, then flushes window
 * events and records the file name for the statistics. Menu choices, the start-up option and the
 * run over all plug-ins take this route; unloading calls the entries directly and empties the
 * table last.
 */
#include "plugins/host/plugin_dispatch.h"

#include "platform/events.h"
#include "platform/in_win_dialog.h"
#include "platform/os.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "services/usage_stats.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Holds the entry for the length of the call: a plug-in may remove its own entry while it runs.
// The current number is saved and restored (calls nest); the flag is not.
template <typename Call>
int32_t CallInto(int32_t n, Call call, std::string* fileName) {
  PlugInEntryRef entry = PlugInRefAt(n);
  if (!entry) return -1;
  // Copied before the call, because the entry may be gone by the time the caller records the name.
  if (fileName) *fileName = entry->fileName;
  bInWinDialog = true;
  const int32_t saved = GetCurrentPlugIn();
  SetCurrentPlugIn(n);
  const int32_t result = call(*entry);
  SetCurrentPlugIn(saved);
  bInWinDialog = false;
  return result;
}

}  // namespace

int32_t DispatchPlugInCommand(int32_t n, const int32_t* command) {
  const CPluginInfo* e = PlugInAt(n);
  if (!e) return -1;
  // A null pointer and a pointer to 0 differ: the first sends the entry's own id, the second sends
  // 0. The code is read before the call, so e is not needed once the plug-in may have removed its
  // entry.
  const int32_t code = command ? *command : e->dispatchId;
  std::string fileName;
  const int32_t result = CallInto(n, [code](CPluginInfo& p) { return p.doDispatch(code); }, &fileName);
  ZMKXFlushWinEvents(everyEvent);
  RecordData(3, "Plugin Dispatch", fileName.c_str());
  return result;
}

// Works like a dispatch with a null command, except that window events are not flushed afterwards.
int32_t CallPlugInEntryImpl(int32_t n) {
  const CPluginInfo* e = PlugInAt(n);
  if (!e) return -1;
  const int32_t code = e->dispatchId;
  std::string fileName;
  const int32_t result = CallInto(n, [code](CPluginInfo& p) { return p.doDispatch(code); }, &fileName);
  RecordData(3, "Plugin Dispatch", fileName.c_str());
  return result;
}

int32_t CallPlugInGetInfo(int32_t n, int32_t code, intptr_t a, intptr_t b) {
  return CallInto(n, [&](CPluginInfo& p) { return p.doGetInfo(code, a, b); }, nullptr);
}

int32_t FindPlugInByMenuItem(int16_t menuId, int16_t item) {
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    const CPluginInfo* e = PlugInAt(n);
    if (e->menuId == menuId && e->menuItem == item) return n;
  }
  return -1;
}

bool HandlePlugInMenuCommand(int16_t menuId, int16_t item) {
  if (menuId != kPlugInsMenuId && !IsPlugInMenuRangeId(menuId)) return false;
  // A removed entry dispatches nothing (-1); the choice is taken either way.
  DispatchPlugInCommand(FindPlugInByMenuItem(menuId, item), nullptr);
  return true;
}

int32_t FindPlugInByTitleOrFile(int32_t mode, const char* text) {
  if (!text || (mode != 0 && mode != 1)) return -1;
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    const CPluginInfo* e = PlugInAt(n);
    if (mode == 0 ? std::strcmp(e->title, text) == 0 : strcasecmp(e->fileName, text) == 0) return n;
  }
  return -1;
}

int32_t DispatchPlugInByName(int32_t mode, const char* text, const int32_t* command) {
  const int32_t n = FindPlugInByTitleOrFile(mode, text);
  return n < 0 ? -1 : DispatchPlugInCommand(n, command);
}

int32_t DispatchPlugInByName(int32_t mode, const char* text) { return DispatchPlugInByName(mode, text, nullptr); }

int32_t RunAllPlugIns() {
  int32_t result = 0;
  // The count is read again on each pass, since a plug-in may add or remove entries while it runs.
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    result = DispatchPlugInCommand(n, nullptr);
    if (result != 0) break;
  }
  return result;
}

bool RunStartupPlugIn() {
  char name[260] = {};
  if (!OSKGetCommandLineOption("-p", 1, name, sizeof name) || !name[0]) return false;
  char second[260] = {};
  int32_t command = 0;
  const int32_t* commandPtr = nullptr;
  // The second value is a command only if it starts with a digit: "12" sends 12, while "-5" or
  // "abc" leaves the pointer null and the entry's own id is used.
  if (OSKGetCommandLineOption("-p", 2, second, sizeof second) &&
      std::isdigit(static_cast<unsigned char>(second[0]))) {
    command = int32_t(std::strtol(second, nullptr, 10));
    commandPtr = &command;
  }
  if (DispatchPlugInByName(0, name, commandPtr) == 0) return true;
  // Reached both when no title matches and when the plug-in with that title answered non-zero.
  return DispatchPlugInByName(1, name, commandPtr) == 0;
}

int32_t UnloadAllPlugIns() {
  // The answers are ignored, so one failing unload does not stop the others.
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    bInWinDialog = true;
    PlugInAt(n)->doUnload();
    bInWinDialog = false;
  }
  ClearPlugInTable();
  return 0;
}
