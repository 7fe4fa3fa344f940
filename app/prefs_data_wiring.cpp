#include "app/prefs_data_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "app/material_wiring.h"
#include "app/menu_tables.h"
#include "app/startup_hooks.h"
#include "display/opengl/opengl_render.h"
#include "document/partio/file_dialogs.h"
#include "exchange/part_units.h"
#include "platform/menus.h"
#include "platform/window_slots.h"
#include "plugins/simbridge/sim_bridge.h"
#include "services/log.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/prefs/prefs_data.h"

namespace {

constexpr int16_t kFileMenu = 2;
constexpr int32_t kPrefsCommand = 140;

bool PrefsMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "CallPrefsPlugInGetInfo") != 0 || command != kPrefsCommand) return false;
  CallPrefsPlugInGetInfo(GetPrefsData(), kPrefsMsgOpen, 0, nullptr);
  return true;
}

// The item keeps its command: only its text becomes the module's.
void ReplacePrefsMenuItem(const char* text) {
  const int16_t item = CommandToMenuItem(kFileMenu, kPrefsCommand);
  MenuHandle menu = GetMenuHandle(kFileMenu);
  if (item < 1 || !menu || !text || !*text) return;
  Str255 counted;
  const size_t n = strnlen(text, 255);
  counted[0] = uint8_t(n);
  std::memcpy(counted + 1, text, n);
  SetMenuItemText(menu, item, counted);
  Str255 shown;
  GetMenuItemText(menu, item, shown);
  KvLogInfo("preferences module: menu %d item %d reads \"%.*s\"", int(kFileMenu), int(item), int(shown[0]),
            reinterpret_cast<const char*>(shown + 1));
}

void TellPrefsPlugIn(int32_t request) { CallPrefsPlugInGetInfo(GetPrefsData(), request, 0, nullptr); }

}  // namespace

void WirePrefsData() {
  RegisterMenuCommandHandler(PrefsMenuCommand);
  RegisterAppStep("RegisterPrefsPlugIn", [] {
    RegisterPrefsPlugIn(GetPrefsData());
    return true;
  });
  RegisterAppStep("NotifyPrefsPlugInShutdown", [] {
    CallPrefsPlugInGetInfo(GetPrefsData(), kPrefsMsgShutdown, 0, nullptr);
    return true;
  });
  PrefsDataHooks hooks = GetPrefsDataHooks();
  hooks.replacePrefsMenuItem = ReplacePrefsMenuItem;
  hooks.simSessionPresent = IsSimSessionPresent;
  hooks.geomWinControlMode = IsGeomWinControlMode;
  hooks.simDrawsOpenGL = SimDrawsGeomWindow;
  hooks.simSessionSettings = [](int32_t flag) { SimShowSimWindow(SlotWindow(0), flag); };
  hooks.chooseMaterialFile = [] {
    Str255 name;
    if (ChooseMaterialDatabaseFile(name) >= 0) MaterialFileLocationChanged();
  };
  SetPrefsDataHooks(hooks);
  // A unit switch and the actions palette's simulation modes change what the module shows.
  UnitsToggleHooks units = GetUnitsToggleHooks();
  units.tellPrefsPlugIn = TellPrefsPlugIn;
  SetUnitsToggleHooks(units);
  ActionsPalHooks pal = GetActionsPalHooks();
  pal.tellPrefs = TellPrefsPlugIn;
  SetActionsPalHooks(pal);
  SetPrefsObjectNotice(TellPrefsPlugIn);
}
