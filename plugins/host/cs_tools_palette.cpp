/*
 * Runs nine commands that change the current coordinate system and manages the tool window,
 * context menu and display updates around them. Palette clicks and most menu answers meet in one
 * dispatcher, which first refuses what is not allowed, then tries the selection, then falls back
 * to a dialog, and ends in a shared finishing step. Two menu answers skip the dispatcher and go
 * straight to the selection functions and that finishing step. Hooks, dialog openers and an
 * optional replacement dispatcher sit in file-level variables that are read at each use, so a
 * change applies from the next command on.
 */
#include "plugins/host/cs_tools_palette.h"

#include <cstring>
#include <string>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_view_align.h"
#include "geometry/machine_cs.h"
#include "pathdata/csselect/cs_from_selection.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/log.h"
#include "solids/transforms/selection_cs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/icon_buttons.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/context_menu.h"
#include "ui/dialogs/cs_create_dialogs.h"
#include "ui/framework/display_toolbar.h"
#include "ui/framework/shell_updates.h"
#include "ui/lists/cs_list_dlg.h"

namespace {

CSToolsShellHooks gShell;
// Starts with the default openers. Any member may be null, and each use tests for that, so a
// missing opener just skips its dialog or repaint.
CSToolsDialogs gDialogs = DefaultCSToolsDialogs();
CSToolCommandProc gCommand = nullptr;

// The second argument, which the dispatcher ignores, is passed as 0.
int32_t RunCommand(int16_t command, bool a, bool b, uint8_t c, uint8_t d) {
  return (gCommand ? gCommand : DoCSToolCommand)(command, 0, a, b, c, d);
}

constexpr int16_t kAllWindows = 375;
constexpr int16_t kDisplayBarCSItem = 9;
// The gap between the palette and the actions palette's item it opens from.
constexpr int16_t kBesideGap = 2;

// Step 4 of every command that ran: the display bar's CS item on, the geometry window repainted
// when the CS changed, and the axis letters of every window rewritten.
int32_t Finish(bool repaint) {
  // Only an item that is off is handled, so running several commands in a row leaves it on.
  if (GetDisplayBarItem9() == 0) {
    // Without the toolbar the item's value alone is switched; nothing is drawn.
    if (IsToolbarOpen())
      HandleDisplayBarItem(kDisplayBarCSItem);
    else
      SetDisplayBarItem(kDisplayBarCSItem, 1);
  }
  // The flag is false when the selection did not serve and the coordinate system is still
  // unchanged; the axis labels are rewritten even then.
  if (repaint && gDialogs.refreshGeoWindow) gDialogs.refreshGeoWindow();
  UpdateAxisLabels(kAllWindows);
  return 1;
}

std::string Text(int16_t index) {
  char t[256] = {};
  getlocalresstr(t, kCSToolsStrings, index);
  return t;
}

// An entry number outside the menu is ignored, so a menu with fewer entries than expected keeps
// its texts.
void SetEntry(MenuHandle menu, int16_t entry, const std::string& text) {
  if (!menu || entry < 1 || entry > CountMenuItems(menu)) return;
  Str255 p;
  c2pstrcpy(p, text.c_str());
  SetMenuItemText(menu, entry, p);
}

std::string Entry(MenuHandle menu, int16_t entry) {
  if (!menu || entry < 1 || entry > CountMenuItems(menu)) return {};
  Str255 p = {};
  GetMenuItemText(menu, entry, p);
  char c[256] = {};
  p2cstrcpy(c, p);
  return c;
}

}  // namespace

void SetCSToolsShellHooks(const CSToolsShellHooks& hooks) { gShell = hooks; }
const CSToolsShellHooks& GetCSToolsShellHooks() { return gShell; }

CSToolsDialogs DefaultCSToolsDialogs() {
  CSToolsDialogs d;
  d.origin = OpenCSOriginDialog;
  d.axis = OpenCSAxisDialog;
  d.set = OpenCSSetDialog;
  d.prefs = OpenCSPrefsDialog;
  d.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  return d;
}
// Replaces the whole set; to change one opener, start from DefaultCSToolsDialogs, or the others
// become null.
void SetCSToolsDialogs(const CSToolsDialogs& dialogs) { gDialogs = dialogs; }

// ---- Opening and set-up -------------------------------------------------------------------------

void ShowCSToolsPalette(bool show) {
  if (!show) {
    if (const auto close = GetToolkitHooks().closeWindowByNumber) close(kCSToolsWindow);
    if (!GetWindowOfNumber(kCSToolsWindow)) KvLogDebug("CS tools palette: window %d closed", kCSToolsWindow);
    return;
  }
  // An open palette is only brought forward; it is not set up or placed again.
  if (GetWindowOfNumber(kCSToolsWindow)) {
    SelectWindowSlot(kCSToolsWindow, 1);
    return;
  }
  if (!NewDlogWindow(kCSToolsDlog, kCSToolsWindow)) return;
  // The window must exist by now: the set-up looks it up by number and returns at once without it.
  ZMKXSetToolbarMode(GetWindowOfNumber(kCSToolsWindow), true);
  InitCSToolsPalette();
  KvLogDebug("CS tools palette: window %d open from dialog %d", kCSToolsWindow, kCSToolsDlog);
}

void InitCSToolsPalette() {
  WindowPtr w = GetWindowOfNumber(kCSToolsWindow);
  if (!w) return;
  for (int16_t item = 1; item <= kCSToolsItems; ++item)
    TKSetIconButton(true, kCSToolsWindow, item, kCSToolsIconParameter);
  TKEnableItem(kCSToolsWindow, 5, false);
  UpdateCSToolsItems();
  // Beside the actions palette's item: its top, the palette's right edge just left of it.
  Rect beside{};
  if (gShell.itemGlobalRect && gShell.itemGlobalRect(kCSToolsActionsWindow, kCSToolsActionsItem, &beside)) {
    // With the item's left edge at 300 and a palette 60 wide, the new left edge is 300 - 2 - 60 =
    // 238.
    const int16_t width = int16_t(w->portRect.right - w->portRect.left);
    MoveWindow(w, int16_t(beside.left - kBesideGap - width), beside.top, false);
  }
  // Shown where it was put: the default place of the slot would move it away again.
  ShowWindowSlot(kCSToolsWindow, false);
  SetCSWindowCaption();
}

// ---- Commands -------------------------------------------------------------------------------------

int32_t DoCSToolCommand(int16_t command, int32_t unused, bool a, bool b, uint8_t c, uint8_t d) {
  (void)unused;
  if (command < 1 || command > kCSToolsItems) return 0;
  if (!CanModifyCS(GetCurCS())) return 0;
  // Tracking comes last and only for an enabled button, so a refused command never waits on the
  // mouse. Command 5 skips both tests because it returns 0 below anyway.
  if (command != 5 && (!TKIsItemEnabled(kCSToolsWindow, command) || !TKTrackButton(kCSToolsWindow, command)))
    return 0;
  // Stays true for commands 6 to 9, which need no selection, so they always ask for the repaint.
  bool direct = true;
  switch (command) {
    case 1:
      direct = SetCSOriginFromSelection(b);
      if (!direct && gDialogs.origin) gDialogs.origin(b);
      break;
    case 2:
    case 3:
      // Commands 2 and 3 become axis index 0 and 1, for the selection call and the dialog alike.
      direct = SetCSAxisFromSelection(command - 2, a, b);
      if (!direct && gDialogs.axis) gDialogs.axis(int16_t(command - 2), a, b);
      break;
    case 4:
      direct = SetCSFromSelection(c != 0, d != 0, a, b);
      if (!direct && gDialogs.set) gDialogs.set(a, b);
      break;
    case 5:
      return 0;
    case 6: AlignCSToWorkpieceView(kCSViewTop, b); break;
    case 7: AlignCSToWorkpieceView(kCSViewFront, b); break;
    case 8: AlignCSToWorkpieceView(kCSViewSide, b); break;
    case 9: ResetCSRotation(b); break;
    default: return 0;
  }
  return Finish(direct);
}

void HandleCSPaletteItem(int16_t item, const EventRecord* event) {
  // A null event is replaced by a zeroed one, which carries no modifier keys.
  EventRecord none{};
  const EventRecord* e = event ? event : &none;
  DoCSToolCommand(item, 0, EventHasSecondaryModifier(e), EventHasPrimaryModifier(e), 1, 1);
}

// ---- Context menu -------------------------------------------------------------------------------

void CSToolsContextFill(MenuHandle menu, int16_t stateId) {
  if (!menu) return;
  std::string first = Text(15), second = Text(14);
  // The swap exchanges the endings of both entries: state 308 gives strings 16 + 14 and 22 + 15
  // normally, 16 + 15 and 22 + 14 when the preference is set.
  if (GetDlogPrefsByte(0)) std::swap(first, second);
  switch (stateId) {
    case 308:
      SetEntry(menu, 2, Text(16) + second);
      SetEntry(menu, 3, Text(22) + first);
      break;
    case 309:
      SetEntry(menu, 2, Text(17) + second);
      SetEntry(menu, 3, Text(23) + first);
      break;
    case 310:
      SetEntry(menu, 3, Text(18) + second);
      SetEntry(menu, 5, Text(24) + first);
      break;
    case 312:
    case 313:
    case 314:
    case 315:
      // Appends to the text already there, so the menu must arrive with its original entry; a
      // second fill would append again.
      SetEntry(menu, 2, Entry(menu, 2) + first);
      break;
    default:
      break;
  }
}

void CSToolsContextAnswer(int16_t variant, int16_t item) {
  switch (item) {
    case 2:
    case 3:
      if (variant == 4) {
        // The direct alignment with its default settings; refused like the buttons are.
        if (!CanModifyCS(GetCurCS())) return;
        // A selection that gives no axis opens no dialog here; it only leaves out the repaint.
        Finish(SetCSAxisFromSelection(item - 2, false, false));
        return;
      }
      // Variant 2 sets a, variant 3 sets b, and others set neither.
      RunCommand(item, variant == 2, variant == 3, 1, 1);
      return;
    case 4: {
      if (variant == 7) {
        if (!CanModifyCS(GetCurCS())) return;
        Finish(SetCSFromSelection(true, false, false, false));
        return;
      }
      if (variant < 1 || variant > 6) return;
      // The pair 1-2 sets neither flag, 3-4 sets a, 5-6 sets b; within a pair the odd variant
      // passes c and the even one d. Variant 4 thus gives a true, b false, c 0, d 1.
      const bool a = variant == 3 || variant == 4, b = variant == 5 || variant == 6;
      const bool odd = variant % 2 == 1;
      RunCommand(4, a, b, odd ? 1 : 0, odd ? 0 : 1);
      return;
    }
    case 6:
    case 7:
    case 8:
    case 9:
      RunCommand(item, false, variant == 2, 1, 1);
      return;
    default:
      return;  // below 2, 5 and above 9
  }
}

void SetCSToolCommandProc(CSToolCommandProc proc) { gCommand = proc; }

void InstallCSToolsContextMenu() {
  ContextMenuOwner o;
  o.prepare = [](MenuHandle menu, int16_t menuId, int16_t) { CSToolsContextFill(menu, menuId); };
  // The chosen entry is the variant and the palette item under the menu selects the command;
  // swapping them would run the wrong command.
  o.chooseItem = [](int16_t entry, int16_t hotItem) { CSToolsContextAnswer(entry, hotItem); };
  SetContextMenuOwner(kCSToolsWindow, false, o);
}

// ---- The CS palette's commands ------------------------------------------------------------------

void DoCSPaletteCommand(int16_t command) {
  switch (command) {
    case 1:
    case 2:
      AddCSRow(-1, command == 2);
      return;
    case 3:
      if (gShell.runCSCommand) gShell.runCSCommand(false);
      return;
    case 5: SelectionToCurrentCS(); return;
    case 6: SelectionToCurrentCSVariant(); return;
    case 8:
      if (gDialogs.prefs) gDialogs.prefs();
      return;
    default:
      return;
  }
}
