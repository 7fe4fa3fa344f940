#pragma once
// The menu item a command has in the program's own language file, for scripts that choose it
// as a user does (MENU_SELECT menu << 16 | item).
#include "app/menu_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace programrun {

// The items of each (menu, command) pair, in order; 0 for a command the menu does not list, and
// every item 0 when the language file cannot be opened. The language file the caller had is
// current again afterwards.
inline std::vector<int16_t> ProgramMenuItems(const std::vector<std::pair<int16_t, int32_t>>& commands) {
  std::vector<int16_t> items(commands.size(), 0);
  const int16_t lang = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  if (lang <= 0) return items;
  const int16_t savedLang = refnums.lumStrRefNum;
  refnums.lumStrRefNum = lang;
  LoadMenuCommandTables();
  for (size_t i = 0; i < commands.size(); ++i) items[i] = CommandToMenuItem(commands[i].first, commands[i].second);
  DisposeMenuCommandTables();
  refnums.lumStrRefNum = savedLang;
  CloseResFile(lang);
  return items;
}

}  // namespace programrun
