/*
 * Fills and answers the context menus of several windows and registers these procedures as the
 * windows' owners. For each menu a prepare procedure adjusts the entries before it is shown, and a
 * choose procedure later maps the picked entry to a command. The two must agree on entry numbers;
 * the profiler pair shares its appended commands and base count through globals for this. Rows are
 * found through the same hooks that chose the menu, so those must be set for rows to be
 * recognised.
 */
#include "ui/dialogs/context_menu_owners.h"

#include "display/geowindow/font_dialog_module.h"
#include "display/playback/playback_menu.h"
#include "document/op_services.h"
#include "document/processes/process_list_menu.h"
#include "geometry/coord_systems.h"
#include "geometry/geo_context_menu.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "services/alerts.h"
#include "solids/profiles/profile_commands.h"
#include "solids/windows/history_options.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal_menu.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/managers.h"
#include "ui/framework/tile_dialogs.h"

#include <vector>

namespace {

ToolRowMenuHooks gToolHooks;
// The commands of the entries the profiler appended to menu 503, from its first appended entry.
std::vector<int32_t> gProfilerAppended;
int16_t gProfilerBaseCount = 0;

constexpr int16_t kToolsList = 4;
constexpr int16_t kProcessList = 5;
constexpr int16_t kOpsList = 3;
constexpr int16_t kFindWindow = 166;
constexpr int16_t kProfilerEntries = 7;

// The list row (from 1) of a row's item; -1 for the header items.
int16_t RowOf(int16_t window, int16_t item) {
  if (item < 3) return -1;
  const ContextMenuHooks& h = GetContextMenuHooks();
  return h.rowOfItem ? h.rowOfItem(window, item) : int16_t(item - 2);
}

int16_t IndexOf(int16_t window, int16_t item) {
  if (item < 3) return 0;
  const ContextMenuHooks& h = GetContextMenuHooks();
  return h.rowIndex ? h.rowIndex(window, item) : int16_t(0);
}

// Applies the same index and status test that picked the filled or empty menu, so the choice is
// read against the menu that was shown.
int16_t ToolAt(int16_t item) {
  const int16_t tool = IndexOf(kToolsList, item);
  return tool > 0 && GetToolStatus(tool) != 0 ? tool : int16_t(0);
}

bool MultiTask() {
  const ContextMenuHooks& h = GetContextMenuHooks();
  return h.isMultiTaskMachine ? h.isMultiTaskMachine() : IsMultiTaskMachine();
}

void AppendText(MenuHandle menu, const char* text) {
  // Literal: a text holding ";" or "(" is not read as markup.
  appendmenu(menu, " ");
  // The count is taken after the append, so it is the number of the new item, whose blank text is
  // replaced here.
  setmenuitemtext(menu, CountMItems(menu), text);
}

void AppendExtension(MenuHandle menu) {
  if (const GeoMenuExtension& x = GetGeoMenuExtension(); x.append) x.append(menu, ContextMenuClickPoint());
}

bool ExtensionTakes(int16_t entry, int16_t menuId) {
  const GeoMenuExtension& x = GetGeoMenuExtension();
  return x.choose && x.choose(menuId, entry);
}

}  // namespace

void GeoEntityMenuPrepare(MenuHandle menu, int16_t, int16_t) {
  BuildGeoContextMenu(menu);
  AppendExtension(menu);
}

void GeoEntityMenuChoose(int16_t entry, int16_t menuId) {
  if (ExtensionTakes(entry, menuId)) return;
  // The id test drops entries of submenus the extension did not take, whose numbers could
  // otherwise pass for entries of menu 311.
  if (menuId == 311) HandleGeoContextMenu(entry, nullptr);  // the pop-up's menu is gone with its host
}

void GeoProfilerMenuPrepare(MenuHandle menu, int16_t, int16_t) {
  const int32_t packed = GetContextMenuPoint();
  // Undoes the packing: 0x0002FFFF gives v 2 and h -1, the cast to int16_t bringing back the sign.
  SetProfilerMenuPoint(Point{int16_t(packed >> 16), int16_t(packed & 0xFFFF)});
  ProfilerMenu fill;
  FillProfilerContextMenu(fill);
  // Must be counted before anything is appended, since GeoProfilerMenuChoose takes entries above
  // this number as appended ones.
  gProfilerBaseCount = CountMItems(menu);
  for (int16_t entry : {3, 5, 6, 7}) {
    if (fill.enabled[entry])
      EnableItem(menu, entry);
    else
      DisableItem(menu, entry);
  }
  gProfilerAppended.clear();
  for (const ProfilerMenuEntry& e : fill.appended) {
    if (e.text == "-")
      appendmenu(menu, "-");
    else
      AppendText(menu, e.text.c_str());
    // Dividers are recorded too, so that positions in the vector keep step with the menu's
    // entries.
    gProfilerAppended.push_back(e.command);
  }
  AppendExtension(menu);
}

// With a base count of 7, entry 9 gives at = 9 - 7 - 1 = 1, the second appended command. The
// extension's items lie past the end of the vector, so one it does not claim is ignored, as is an
// entry with command 0.
void GeoProfilerMenuChoose(int16_t entry, int16_t menuId) {
  if (ExtensionTakes(entry, menuId) || menuId != 503) return;
  if (entry <= kProfilerEntries && entry <= gProfilerBaseCount) {
    ProfilerMenuCommand(entry);
    return;
  }
  const int32_t at = entry - gProfilerBaseCount - 1;
  if (at >= 0 && at < int32_t(gProfilerAppended.size()) && gProfilerAppended[size_t(at)] != 0)
    ProfilerMenuCommand(gProfilerAppended[size_t(at)]);
}

void SetToolRowMenuHooks(const ToolRowMenuHooks& hooks) { gToolHooks = hooks; }
const ToolRowMenuHooks& GetToolRowMenuHooks() { return gToolHooks; }

void ToolRowMenuPrepare(MenuHandle menu, int16_t, int16_t hotItem) {
  if (!menu) return;
  appendmenu(menu, "- ");
  const bool tool = ToolAt(hotItem) > 0;
  char text[256] = {};
  getlocalresstr(text, 6, tool ? 133 : 134);
  AppendText(menu, text[0] ? text : (tool ? "Save Tools..." : "Open Tools..."));
  AppendManagerItems(menu, 2);
}

void ToolRowMenuChoose(int16_t entry, int16_t hotItem) {
  // Manager items share the menu with the tool entries, so they are offered the entry first; if
  // they take it, the switches below must not act on it as well.
  if (ManagerMenuCommand(entry, 3, 2)) return;
  const int16_t tool = ToolAt(hotItem);
  const bool mt = MultiTask();
  // No tool at the item, which covers the header items 1 and 2 as well as empty rows. Entry 2
  // sorts on a multi-task machine only.
  if (tool == 0) {
    switch (entry) {
      // From a header item the row is -1 and the last argument false.
      case 1: OpenTileFind(kToolsList, RowOf(kToolsList, hotItem), hotItem >= 3); break;
      case 2:
        if (mt && gToolHooks.sortTools) gToolHooks.sortTools();
        break;
      case 3:
      case 4:
        if (gToolHooks.loadToolList) gToolHooks.loadToolList();
        break;
      default: break;
    }
    return;
  }
  switch (entry) {
    case 1: OpenTileMoveTo(kToolsList, tool, true); break;
    case 2: OpenTileFind(kToolsList, RowOf(kToolsList, hotItem), true); break;
    case 3:
      // The same entry number differs by machine: menu 332 of a multi-task machine sorts here,
      // menu 317 saves.
      if (mt) {
        if (gToolHooks.sortTools) gToolHooks.sortTools();
      } else if (gToolHooks.saveToolList) {
        gToolHooks.saveToolList();
      }
      break;
    case 4:
    case 5:
      if (gToolHooks.saveToolList) gToolHooks.saveToolList();
      break;
    default: break;
  }
}

void ProcessRowMenuPrepare(MenuHandle menu, int16_t, int16_t hotItem) {
  BuildProcessListMenu(menu, RowOf(kProcessList, hotItem));
}

void ProcessRowMenuChoose(int16_t entry, int16_t hotItem) {
  ProcessListMenuCommand(entry, RowOf(kProcessList, hotItem));
}

// Serves the two header items only; clicks on rows share this owner but are left to its other
// procedures.
void OpsListFindChoose(int16_t entry, int16_t hotItem) {
  if (hotItem != 1 && hotItem != 2) return;
  if (ManagerMenuCommand(entry, hotItem, -1)) return;
  // A find window that is already open is closed first, so the new one opens for the header item
  // just clicked.
  if (GetWindowOfNumber(kFindWindow)) CloseTileDialog(kFindWindow);
  OpenTileFind(kOpsList, hotItem, true);
}

void CSListMenuPrepare(MenuHandle menu, int16_t, int16_t) {
  // Both branches are needed, so the entry's state follows the current coordinate system whatever
  // it was before.
  if (CanModifyCS(GetCurCS()))
    EnableItem(menu, 3);
  else
    DisableItem(menu, 3);
}

void HistoryMenuPrepare(MenuHandle menu, int16_t, int16_t) {
  CheckItem(menu, 4, HistoryDisplayOptionA(-1));
  CheckItem(menu, 5, HistoryDisplayOptionB(-1));
}

// Windows 3, 57 and 127 are read, changed and stored again, so procedures registered for them
// earlier survive. Those registrations have to come first: a later one that stores a fresh owner
// would drop what is added here.
void RegisterContextMenuOwners() {
  ContextMenuOwner o;
  o.prepare = SimModeMenuPrepare;
  o.choose = SimModeMenuChoose;
  SetContextMenuOwner(2, false, o);

  // The rows' preparation and at-point choice belong to the shell's operation list.
  ContextMenuOwner ops = GetContextMenuOwner(3, false);
  ops.chooseItem = OpsListFindChoose;
  SetContextMenuOwner(3, false, ops);

  o = {};
  o.prepare = ToolRowMenuPrepare;
  o.chooseItem = ToolRowMenuChoose;
  SetContextMenuOwner(4, false, o);

  o = {};
  o.prepare = ProcessRowMenuPrepare;
  o.chooseItem = ProcessRowMenuChoose;
  SetContextMenuOwner(5, false, o);

  o = {};
  o.prepare = GeoEntityMenuPrepare;
  o.chooseSub = GeoEntityMenuChoose;
  SetContextMenuOwner(9, false, o);
  // The owner is reused for the second case; both of its procedures are replaced, so nothing of
  // the first case carries over.
  o.prepare = GeoProfilerMenuPrepare;
  o.chooseSub = GeoProfilerMenuChoose;
  SetContextMenuOwner(9, true, o);

  o = {};
  o.prepare = [](MenuHandle menu, int16_t, int16_t) { ProcessManagerMenuCallback(menu); };
  o.choose = CamPalToggleTaskManager;
  SetContextMenuOwner(13, false, o);

  o = {};
  o.prepare = [](MenuHandle menu, int16_t, int16_t) { FillPlaybackMenu(menu); };
  o.choose = DoPlaybackMenu;
  SetContextMenuOwner(17, false, o);

  o = {};
  o.prepare = CSListMenuPrepare;
  // Only the choose procedure is carried over for window 57, whereas window 127 below keeps
  // everything except its prepare procedure.
  o.choose = GetContextMenuOwner(57, false).choose;
  SetContextMenuOwner(57, false, o);

  o = GetContextMenuOwner(127, false);
  o.prepare = HistoryMenuPrepare;
  SetContextMenuOwner(127, false, o);

  o = {};
  o.prepare = [](MenuHandle, int16_t, int16_t) { OnFontMenuFill(); };
  o.choose = [](int16_t entry) { OnFontMenuItem(entry); };
  SetContextMenuOwner(172, false, o);
}
