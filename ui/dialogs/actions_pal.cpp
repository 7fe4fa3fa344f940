/*
 * Runs a palette of picture switches and holds the process-wide simulation mode. A plain click is
 * passed to the toggleItem hook, while the update functions push enabling and on/off state into
 * the items from the hooks, the window table and the machine definition. The preferred mode is
 * read on first use and checked again on each read; the active mode is separate and decides where
 * SimulationSwitch sends a start or stop. The mode menu is built and read back through the same
 * MenuModes list, so entry numbers match whether or not the simulation module is loaded.
 */
#include "ui/dialogs/actions_pal.h"

#include "display/geowindow/geo_repaint.h"
#include "display/opengl/plugin_lookup.h"
#include "display/playback/playback_control.h"
#include "document/operations.h"
#include "display/viewports/viewport_manager.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/port_utils.h"
#include "services/usage_stats.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

ActionsPalHooks gHooks;

// Process-wide simulation state.
int32_t gSimModePref = -1;     // -1 until read from the preferences
// SimulationSwitch goes by this value, so it must still hold the old mode for a stop and already
// hold the new one for a start.
int32_t gActiveSimMode = -1;   // -1 while nothing runs
// Links the menu's opening to its choice: SimModeMenuChoose acts only while this is the simulation
// button, and clears it afterwards.
int16_t gSimMenuHotItem = -1;  // the open context menu's hot item
// Filled by the first SimulationSwitch that finds the module; while it is negative the search is
// repeated.
int32_t gMachineSimEntry = -1; // the machine-simulation module's plug-in index

// Preferences stored before this version kept machine simulation as mode 2.
constexpr int32_t kModeRenumberVersion = 416;
constexpr int32_t kCurrentPrefsVersion = 416;
constexpr int16_t kSeparator = -1;

constexpr int16_t kCSListItem = 9;
constexpr int16_t kWorkPieceItem = 16;

bool Ask(bool (*f)()) { return f && f(); }

// A window that exists but is hidden counts as not shown.
bool Visible(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  return w != nullptr && w->visible;
}

bool PaletteOpen() { return GetWindowOfNumber(kActionsPalWindow) != nullptr; }

std::string ModeText(int16_t id, const char* builtIn) {
  const std::vector<std::string> text = LoadStringList(id, false);
  return text.empty() || text[0].empty() ? std::string(builtIn) : text[0];
}

// The modes of the menu's entries in order; the separator is kSeparator.
std::vector<int16_t> MenuModes() {
  std::vector<int16_t> modes{1};
  // With the module the entries are 1, 4, separator, 2, 3, 0; without it 1, separator, 2, 3, 0.
  // Entry 4 is therefore mode 2 in the first case and mode 3 in the second.
  if (FindMachineSimPlugin(nullptr) >= 0) modes.push_back(4);
  modes.insert(modes.end(), {kSeparator, 2, 3, 0});
  return modes;
}

// The mode of a menu entry; -1 for the separator or an entry beyond the menu.
int32_t EntryMode(int16_t entry) {
  const std::vector<int16_t> modes = MenuModes();
  // Entries count from 1, and 0 is what a menu left without a choice gives. The separator needs no
  // test of its own because its marker is already -1.
  if (entry < 1 || entry > int16_t(modes.size())) return -1;
  return modes[size_t(entry - 1)];
}

// The module numbers its modes differently: 1, 4, 2 and 3 become 0, 1, 2 and 3. SimulationSwitch
// calls this for modes 1 to 4 only, so the default stands for mode 3.
int32_t SubMode(int32_t mode) {
  switch (mode) {
    case 1: return 0;
    case 4: return 1;
    case 2: return 2;
    default: return 3;
  }
}

void BuildSimModeEntries(MenuHandle menu) {
  if (!menu) return;
  while (CountMItems(menu) > 0) DeleteMenuItem(menu, 1);
  const std::vector<int16_t> modes = MenuModes();
  // Reading the preference also validates it, so the check mark cannot land on a rapid cut entry
  // that is disabled below. A preference of 4 without the module leaves no entry checked.
  const int32_t pref = GetSimModePref();
  for (size_t i = 0; i < modes.size(); ++i) {
    const int16_t entry = int16_t(i + 1);
    std::string text = "-";
    switch (modes[i]) {
      case 1: text = ModeText(119, "Op Sim"); break;
      case 4: FindMachineSimPlugin(&text); break;
      case 2: text = ModeText(118, "Tool Sim"); break;
      case 3: text = ModeText(120, "Rapid Cut"); break;
      case 0: text = ModeText(111, "Legacy CPR"); break;
      default: break;
    }
    // Appended as literal text so that a name holding ";" or "(" is not read as markup.
    appendmenu(menu, " ");
    setmenuitemtext(menu, entry, text.c_str());
    if (modes[i] == kSeparator) DisableItem(menu, entry);
    if (modes[i] == 3 && !IsRapidCutAllowed()) DisableItem(menu, entry);
    CheckItem(menu, entry, modes[i] == pref);
  }
}

// The pop-up of the simulation-mode menu at the item: the chosen entry, 0 when none. The item
// is a picture switch again afterwards, in the state it was in.
int16_t TrackSimModeMenu(int16_t window, int16_t item, bool keepState) {
  // Read before the item is turned into a pop-up, as the picture switch is built anew from it
  // below.
  const bool wasOn = TKGetItemValue(window, item) != 0;
  TKInitPopUp(true, kSimModeMenu, 0, window, item, -1, false);
  // The entries go in after TKInitPopUp and before tracking, because the menu is fetched from the
  // pop-up item.
  BuildSimModeEntries(TKGetPopUpMenu(window, item));
  const int16_t entry = TKTrackPopUp(window, item, false, nullptr);
  TKDisposePopUp(window, item);
  TKInitPictureCOCO(true, keepState && wasOn, window, item, 6, true);
  return entry;
}

}  // namespace

void SetActionsPalHooks(const ActionsPalHooks& hooks) { gHooks = hooks; }
const ActionsPalHooks& GetActionsPalHooks() { return gHooks; }

namespace {

// The window each switch stands for (0: the switch follows something else).
constexpr int16_t kSwitchWindow[kActionsPalItems + 1] = {0, 0, 10, 4, 13, 12, 0, 0, 52, 57, 122, 116, 105, 0, 172, 0, 0};

// Items 15 and 16 have neither a window in the table nor a case here, so they start off.
bool SwitchShouldBeOn(int16_t item) {
  if (kSwitchWindow[item] != 0) return Visible(kSwitchWindow[item]);
  switch (item) {
    case 1: return Ask(gHooks.digitizerUp);
    case 6: return gActiveSimMode != -1;
    case 7: return Ask(gHooks.postDialogUp);
    case 13: return Ask(gHooks.stashShown);
    default: return false;
  }
}

}  // namespace

CActions::CActions() : CDlog(kActionsPalDialog, kActionsPalWindow, false) {
  if (!window) return;
  ZMKXSetToolbarMode(window, true);
  for (int16_t item = 1; item <= kActionsPalItems; ++item)
    TKInitPictureCOCO(true, SwitchShouldBeOn(item), kActionsPalWindow, item, 3, true);
  SetLiveWindowFlag(kActionsPalWindow, false);
  // Needs the items set up above, since it reads the value of item 9 as well as enabling. The
  // window is placed and shown after this.
  UpdateActionsEnabling(Ask(gHooks.partOpen));
  PlaceActionsPal(0);
  ShowWindowSlot(kActionsPalWindow, false);
}

void PlaceActionsPal(int16_t drop) {
  WindowPtr w = GetWindowOfNumber(kActionsPalWindow);
  if (!w) return;
  Rect screen{0, 0, 0, 0};
  GetMainDeviceBounds(&screen);
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  // The right edges meet: on a screen whose right is 1440, a palette 40 wide gets its left at
  // 1400.
  MoveWindow(w, int16_t(screen.right - width), int16_t(screen.top + GetMBarHeight() + drop), false);
}

CActions::~CActions() = default;

// A control-click never toggles the item, whether or not a menu came up for it.
void CActions::ItemHit(int16_t item, EventRecord& event) {
  if (EventHasControlKey(&event)) {
    if (gHooks.contextMenu) {
      gHooks.contextMenu(kActionsPalWindow, event.where, item);
    } else if (item == kSimButtonItem) {
      // Must be set before SimModeMenuChoose, which ignores a choice made for another item. That
      // function clears it again; a menu left without a choice clears it here.
      gSimMenuHotItem = kSimButtonItem;
      const int16_t entry = TrackSimModeMenu(kActionsPalWindow, item, true);
      if (entry > 0)
        SimModeMenuChoose(entry);
      else
        gSimMenuHotItem = -1;
    }
    return;
  }
  if (gHooks.toggleItem) gHooks.toggleItem(item);
}

// Most items use their own number as the picture, and variant 1 lies 100 higher: item 3 gives 3 or
// 103, item 15 gives 31550 or 31650.
int16_t CActions::GetItemPictID(int16_t item, int16_t variant) {
  const int16_t id = item == 15 ? 31550 : item == 16 ? 31551 : item;
  return variant == 1 ? int16_t(id + 100) : id;
}

int16_t CActions::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  if (item == 15) return 219;
  if (item == 16) return 220;
  return defaultIndex;
}

int16_t CActions::StoreItem(int16_t item) { return item >= 1 && item <= itemCount ? 1 : 0; }

// The cast also gives null when the window's object is of another class.
CActions* CurrentActionsPal() { return dynamic_cast<CActions*>(DialogObjectOf(kActionsPalWindow)); }

void UpdateActionsEnabling(bool partOpen) {
  // Item 1 is left alone. This loop comes first because the lines after it override it for items 9
  // and 16. Item 15 is set here from the part alone; UpdateActionsItems sets it from the
  // operations.
  for (int16_t item = 2; item <= kActionsPalItems; ++item) TKEnableItem(kActionsPalWindow, item, partOpen);
  UpdateCSListItem();
  if (partOpen && GetWPCount() <= 1) TKEnableItem(kActionsPalWindow, kWorkPieceItem, false);
}

void UpdateActionsItems() {
  if (!PaletteOpen()) return;
  constexpr int16_t kSyncChartItem = 15, kSyncChartWindow = 201;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    // One operation with status 2 is enough; the search ends there and an open chart is left as it
    // is.
    if (GetOpStatus(op) != 2) continue;
    TKEnableItem(kActionsPalWindow, kSyncChartItem, true);
    return;
  }
  WindowPtr chart = GetWindowOfNumber(kSyncChartWindow);
  if (TKGetItemValue(kActionsPalWindow, kSyncChartItem) != 0 || (chart && chart->visible)) {
    if (gHooks.closeWindow) gHooks.closeWindow(kSyncChartWindow);
    else CloseSlotWindow(kSyncChartWindow);
  }
  TKEnableItem(kActionsPalWindow, kSyncChartItem, false);
}

void RefreshActionsItems() {
  if (gHooks.sendPendingOpEvents) gHooks.sendPendingOpEvents();
  // The pending events above are sent even when the palette is closed; only the repeated hits need
  // it.
  if (!PaletteOpen() || !gHooks.rehitItem) return;
  for (int16_t item = 2; item <= kActionsPalItems; ++item)
    if (TKGetItemValue(kActionsPalWindow, item) != 0) gHooks.rehitItem(item);
}

bool IsRenderingOn() { return IsRenderMode() || GetGeoWindowControlMode(false) == 1; }

void SyncActionsWindowSwitches() {
  if (!PaletteOpen()) return;
  for (int16_t item = 1; item <= kActionsPalItems; ++item) {
    if (kSwitchWindow[item] == 0) continue;
    const bool on = Visible(kSwitchWindow[item]);
    // Values are compared as on or off and written only where they differ, so switches that
    // already agree are not touched.
    if ((TKGetItemValue(kActionsPalWindow, item) != 0) != on) TKSetItemValue(kActionsPalWindow, item, on ? 1 : 0, true);
  }
}

bool UpdateCSListItem() {
  if (!PaletteOpen()) return false;
  const bool enable = Ask(gHooks.partOpen);
  // The list closes with its switch: a switch left on while disabled could never be turned off.
  if (!enable && TKGetItemValue(kActionsPalWindow, kCSListItem) != 0 && gHooks.toggleItem)
    gHooks.toggleItem(kCSListItem);
  TKEnableItem(kActionsPalWindow, kCSListItem, enable);
  return enable;
}

// ---- simulation state

int32_t GetSimModePref() {
  if (gSimModePref == -1) {
    gSimModePref = gHooks.storedSimMode ? gHooks.storedSimMode() : 1;
    const int32_t version = gHooks.storedPrefsVersion ? gHooks.storedPrefsVersion() : kCurrentPrefsVersion;
    // Stored mode 2 with version 415 becomes 4, while with version 416 it stays 2.
    if (version < kModeRenumberVersion && gSimModePref == 2) gSimModePref = 4;
    // A negative value must not stay, because -1 means not yet read.
    if (gSimModePref < 0) gSimModePref = 0;
  }
  // Checked on each call, not just the first, because the machine can change in between. A
  // fallback is kept: once 3 has become 1, it stays 1 even if rapid cut is allowed again.
  ValidateSimMode();
  return gSimModePref;
}

// Too high a mode becomes 4, so 7 gives 4. An unread preference of -1 passes through unchanged.
void ValidateSimMode() {
  if (gSimModePref >= 5) gSimModePref = 4;
  if (gSimModePref == 3 && !IsRapidCutAllowed()) gSimModePref = 1;
}

void SetSimModePref(int32_t mode) {
  // The comparison reads the stored preference first if needed, and the current rendering is
  // dropped before the new mode is in place.
  if (mode != GetSimModePref() && gHooks.clearRenderCurrent) gHooks.clearRenderCurrent();
  gSimModePref = std::max(mode, 0);
  ValidateSimMode();
}

int32_t GetActiveSimMode() { return gActiveSimMode; }

// Records the mode and has the display redrawn, but starts and stops nothing; callers pair it with
// SimulationSwitch.
void SetActiveSimMode(int32_t mode) {
  gActiveSimMode = mode;
  if (mode == 0) RecordData(15, "Rendering", "CPR");
  if (gHooks.renderStateChanged) gHooks.renderStateChanged();
  InvalAllWindows(true, false);
}

bool IsPluginSimMode() { return gActiveSimMode >= 1 && gActiveSimMode <= 4; }

// All four limits must hold: 3 groups, 1 work piece, 1 flow and kind 2 pass, a fourth group fails.
// The fallbacks for flows and kind pass by themselves.
bool IsRapidCutAllowed() {
  const int32_t groups = gHooks.turretGroups ? gHooks.turretGroups() : GetTGCount();
  const int32_t wpMax = gHooks.workPieceMaxId ? gHooks.workPieceMaxId() : GetWPMaxID();
  const int32_t flows = gHooks.flowCount ? gHooks.flowCount() : 1;
  const int32_t kind = gHooks.machineKind ? gHooks.machineKind() : 1;
  return groups <= 3 && wpMax <= 1 && flows <= 1 && (kind == 1 || kind == 2);
}

int16_t GetSimMenuHotItem() { return gSimMenuHotItem; }

bool SimulationSwitch(bool on) {
  if (IsPluginSimMode()) {
    if (gMachineSimEntry < 0) gMachineSimEntry = FindMachineSimPlugin(nullptr);
    if (gMachineSimEntry < 0) return false;
    // The answer is true once the module is found, even when no start hook is set.
    if (gHooks.machineSimStart) gHooks.machineSimStart(on, SubMode(gActiveSimMode));
    return true;
  }
  if (gActiveSimMode == 0 && gHooks.cutPartPlayback) gHooks.cutPartPlayback(on);
  return false;
}

void SimModeMenuPrepare(MenuHandle menu, int16_t, int16_t hotItem) {
  gSimMenuHotItem = hotItem;
  if (hotItem == kSimButtonItem) BuildSimModeEntries(menu);
}

void SimModeMenuChoose(int16_t entry) {
  if (gSimMenuHotItem == kSimButtonItem) {
    const int32_t mode = EntryMode(entry);
    if (mode >= 0) {
      SetSimModePref(mode);
      // Read back because validation may have replaced the chosen mode.
      const int32_t pref = GetSimModePref();
      // With nothing running, the choice changes the preference alone.
      if (pref != gActiveSimMode && gActiveSimMode != -1) {
        // The old mode is stopped before the new one is stored. Going from 2 to 0 with the module
        // loaded, it gets a stop with sub-mode 2, and then cutPartPlayback(true) is called.
        SimulationSwitch(false);
        SetActiveSimMode(pref);
        if (PaletteOpen() && TKGetItemValue(kActionsPalWindow, kSimButtonItem) == 0)
          TKTogglePictItem(kActionsPalWindow, kSimButtonItem);
        SimulationSwitch(true);
        if (gHooks.tellPrefs) gHooks.tellPrefs(4103);
      }
    }
  }
  // Cleared on every path, so a later menu choice cannot be taken for the simulation button's.
  gSimMenuHotItem = -1;
}

int32_t SimModePopUpChoice(int16_t window, int16_t item) {
  // The switch state is not kept here: the item comes back as an off picture switch.
  const int16_t entry = TrackSimModeMenu(window, item, false);
  const int32_t mode = EntryMode(entry);
  if (mode >= 0) SetSimModePref(mode);
  return mode;
}

bool RunSimModePopUp(int16_t window, int16_t item) {
  SimModePopUpChoice(window, item);
  return true;
}

int32_t FindMachineSimPlugin(std::string* name) {
  static const std::string kModule = "kinemasim.so";
  const int32_t count = GetNumPlugIns();
  for (int32_t i = 0; i < count; ++i) {
    PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(i, &info)) continue;
    std::string path = info.name;
    // The unsigned char parameter matters, since tolower is undefined for negative values other
    // than EOF.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Later occurrences are tried too: in "oldkinemasim.so/kinemasim.so" the first follows a "d"
    // and fails, the second follows "/" and matches.
    for (size_t at = path.find(kModule); at != std::string::npos; at = path.find(kModule, at + 1)) {
      if (at == 0 || path[at - 1] == '/') {
        if (name) *name = ModeText(117, "Machine Sim");
        return i;
      }
    }
  }
  return -1;
}

// Only forgets the values; a running simulation is not stopped.
void ResetSimulationState() {
  gSimModePref = -1;
  gActiveSimMode = -1;
  gSimMenuHotItem = -1;
  gMachineSimEntry = -1;
}
