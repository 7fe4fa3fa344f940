/*
 * Builds the coordinate-system and workgroup menus, tracks them at a window's item and carries out
 * the choice. Each tracking call builds a fresh menu, disposes it after use and hands the entry
 * number to the matching Choose function, with 0 for no choice. A choice either pushes an undo
 * state and makes a new object, or switches the current one and tells the layers above through
 * gHooks. Menu entries and the workgroup list count from 1, but the CS list counts from 0.
 */
#include "ui/framework/cs_wg_popups.h"

#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/shell_updates.h"

#include <string>

namespace {

CSWGPopUpHooks gHooks;

void Run(void (*hook)()) {
  if (hook) hook();
}

constexpr int16_t kCSListWindow = 57;
constexpr int16_t kCSWindow = 59;
constexpr int16_t kCADPaletteWindow = 10;
constexpr int32_t kUndoNewWG = 9;

// The "new" entry: its text in italics ("<I" is the menu's style code, read by appendmenu).
void AppendNewEntry(MenuHandle menu, int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  appendmenu(menu, " <I");
  setmenuitemtext(menu, CountMItems(menu), text);
}

// A name set literally: no character of it is read as a menu code.
void AppendName(MenuHandle menu, const std::string& name) {
  appendmenu(menu, " ");
  // An empty name still gets a blank entry: entries must match the list one to one, because a
  // choice is turned back into a list position by its number alone.
  setmenuitemtext(menu, CountMItems(menu), name.empty() ? " " : name.c_str());
}

int16_t Track(MenuHandle menu, int16_t window, int16_t item, int16_t current) {
  Rect r = TKGetItemRecRect(window, item);
  Point corner{r.top, r.left};
  // The item's corner is converted with its own window's port set, and the caller's port is put
  // back at once.
  if (WindowPtr w = GetWindowOfNumber(window)) {
    GrafPtr keep = nullptr;
    GetPort(&keep);
    SetPort(w);
    LocalToGlobal(&corner);
    SetPort(keep);
  }
  InsertMenu(menu, hierMenu);
  // When the current object is not in the list, the menu opens at entry 1.
  const int32_t choice = PopUpMenuSelect(menu, corner.v, corner.h, current > 0 ? current : 1);
  DeleteMenu((**menu).menuID);
  // The high word names the menu, the low word the entry; another id counts as no choice. The id
  // is read from the menu itself, so the caller may dispose it only after this returns.
  return int16_t(choice >> 16) == (**menu).menuID ? int16_t(choice & 0xFFFF) : int16_t(0);
}

void Redraw(int16_t window, int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(window)) {
    const Rect r = TKGetItemRecRect(window, item);
    InvalWindowRect(w, &r);
  }
}

}  // namespace

void SetCSWGPopUpHooks(const CSWGPopUpHooks& hooks) { gHooks = hooks; }
const CSWGPopUpHooks& GetCSWGPopUpHooks() { return gHooks; }

std::vector<int16_t>& CSMenuList() {
  static std::vector<int16_t> list;
  return list;
}

void FillCSMenuList() {
  std::vector<int16_t>& list = CSMenuList();
  list.clear();
  for (int16_t i = 0; i < GetCSListCount(); ++i) list.push_back(GetCSListEntry(i));
}

int16_t CS2MenuCS(int16_t cs) {
  const std::vector<int16_t>& list = CSMenuList();
  // The search uses the table as last filled; a CS added since then is not found until
  // FillCSMenuList runs again.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == cs) return int16_t(i + 1);
  OK_Alert("CS2MenuCS - Cannot find CS Match");
  return 1;
}

MenuHandle BuildCSPopUpMenu() {
  FillCSMenuList();
  MenuHandle menu = newmenu(kCSPopUpMenuID, "CS");
  for (int16_t i = 0; i < GetCSListCount(); ++i) AppendName(menu, GetCSNameString(GetCSListEntry(i), false));
  AppendNewEntry(menu, 14, 25);
  return menu;
}

MenuHandle BuildWGPopUpMenu() {
  MenuHandle menu = newmenu(kWGPopUpMenuID, "WG");
  for (int16_t i = 1; i <= GetWGListCount(); ++i) AppendName(menu, GetWGNameString(GetWGListEntry(i), false, false));
  AppendNewEntry(menu, 15, 4);
  return menu;
}

void SelectCSByIndex(int16_t index) {
  const int16_t cs = GetCSListEntry(index);
  if (cs == 0) return;
  SetCurCSListIndex(index);
  if (GetWindowOfNumber(kCSListWindow) && gHooks.selectCSRow) gHooks.selectCSRow(index);
  SetCurCS(cs, true);
  if (!GetWindowOfNumber(kCSWindow)) Run(gHooks.refreshConstructionPlane);
  EnsureDisplayBarItemOn(9);
  Run(gHooks.updateAxisLabels);
  RefreshCSPaletteItems();
  DrawCADPalettePictures(kCADPaletteWindow);
  Run(gHooks.refreshGeoWindow);
  Run(gHooks.redrawCSWGLabel);
}

void ChooseCSPopUpEntry(int16_t entry) {
  const int16_t count = GetCSListCount();
  if (entry < 1 || entry > count + 1) return;
  // With 3 coordinate systems, entries 1 to 3 are list indices 0 to 2 and entry 4 makes a new one.
  if (entry == count + 1) {
    GeoPushUndoState(kUndoCSCopy);
    int16_t position = 0;
    NewCS(&position);
    return;
  }
  if (GetCSListEntry(int16_t(entry - 1)) != GetCurCS()) SelectCSByIndex(int16_t(entry - 1));
}

void ChooseWGPopUpEntry(int16_t entry) {
  const int16_t count = GetWGListCount();
  if (entry < 1 || entry > count + 1) return;
  if (entry == count + 1) {
    GeoPushUndoState(kUndoNewWG);
    int16_t place = 0;
    NewWorkgroup(&place);
    return;
  }
  const int16_t wg = GetWGListEntry(entry);
  if (wg == GetCurWG()) return;
  // Runs before the switch, so the tool state is reset even when SetCurWG refuses; the hooks below
  // need a switch that succeeded.
  Run(gHooks.resetPaletteState);
  if (!SetCurWG(wg)) return;
  Run(gHooks.refreshGeoWindow);
  Run(gHooks.updateWGWindowTitle);
  Run(gHooks.redrawCSWGLabel);
  Run(gHooks.tellWGSummary);
}

void TrackCSPopUp(int16_t window, int16_t item) {
  MenuHandle menu = BuildCSPopUpMenu();
  const int16_t chosen = Track(menu, window, item, int16_t(CSNumberToListIndex(GetCurCS()) + 1));
  DisposeMenu(menu);
  if (chosen) ChooseCSPopUpEntry(chosen);
  Redraw(window, item);
  Run(gHooks.redrawCSWGLabel);
  Run(gHooks.refreshConstructionPlane);
}

void TrackWGPopUp(int16_t window, int16_t item) {
  MenuHandle menu = BuildWGPopUpMenu();
  int16_t current = 0;
  for (int16_t i = 1; i <= GetWGListCount(); ++i)
    if (GetWGListEntry(i) == GetCurWG()) current = i;
  const int16_t chosen = Track(menu, window, item, current);
  DisposeMenu(menu);
  if (chosen) ChooseWGPopUpEntry(chosen);
  Redraw(window, item);
  Run(gHooks.redrawCSWGLabel);
}
