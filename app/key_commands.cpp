#include "app/key_commands.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/context/delete_selected.h"
#include "app/dialog_events.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_click.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "app/toolkit_wiring.h"
#include "app/window_helpers.h"
#include "display/view/view_control.h"
#include "display/viewports/viewport_manager.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "pathdata/regions/path_region.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "solids/profiles/selected_solid_profile.h"
#include "toolpaths/solidsupport/face_outlines.h"
#include "ui/wizards/wiz_manager.h"
#include "ui/dialogs/cad_palette.h"

#include <map>
#include <utility>

namespace {

constexpr uint8_t kEnter = 3, kReturn = 13, kEscape = 27, kSpace = 32, kDelete = 127;
constexpr uint8_t kAtSign = 64, kBackslash = 92, kVerticalBar = 124, kPromptThirdKey = 202;
constexpr intptr_t kLeftArrow = 0x7B1C, kRightArrow = 0x7C1D, kUpArrow = 0x7E1E, kDownArrow = 0x7D1F;
constexpr int16_t kEditMenu = 3;
constexpr int32_t kUndoCommand = 16, kQuitCommand = 15;
constexpr int16_t kCADPalette = 10, kPromptWindow = 11, kCAMPalette = 13, kPickingPalette = 15,
                  kPlaybackWindow = 17, kWorkgroupList = 52, kCSList = 57, kDisplayToolbar = 121;
constexpr int16_t kEngravingPalette = 96, kEngravingApplyItem = 11;
constexpr int32_t kRegionUndoKind = 10;
constexpr int16_t kLastOperation = 998;
constexpr double kViewStepDegrees = 15, kPanFraction = 0.1;

std::map<std::pair<int16_t, int8_t>, WindowKeyHandler>& Handlers() {
  static std::map<std::pair<int16_t, int8_t>, WindowKeyHandler> handlers;
  return handlers;
}

// ---- The program's own commands behind KeyCommandTargets ----------------------------------------

void Rotate(const TPt3d& axis, double degrees) { RotateView(&axis, degrees); }
void CamItem(int16_t item) { HandleCAMPaletteItem(item, nullptr, false); }
void Delete(int16_t confirm) { DeleteSelected(confirm); }
void RegionCommand(int16_t op, bool offset) {
  // The key command keeps nothing of the region: the command shows what it built.
  CPathRgn region;
  OperationRegionCommand(op, offset, region);
}

KeyCommandTargets ProgramTargets() {
  KeyCommandTargets t{};
  t.doMenuCommand = DoMenuCommand;
  t.toggleActionsItem = ToggleActionsItem;
  t.zoomViewStepUp = ZoomViewStepUp;
  t.zoomViewStepDown = ZoomViewStepDown;
  t.panViewStep = PanByFraction;
  t.rotateViewStep = Rotate;
  t.toggleMultiViewport = ToggleMultiViewport;
  t.camPaletteItem = CamItem;
  t.closePart = CloseOpenPart;
  t.deleteSelected = Delete;
  t.itemHit = RouteItemHit;
  t.cadTool = CADPalToolHit;
  t.pushUndoState = PushUndoState;
  t.operationRegionCommand = RegionCommand;
  t.contextMenuAtMouse = ContextMenuAtMouse;
  // The at sign profiles the first solid of the face selection and keeps its faces seen from above.
  t.solidKeyCommand = ProfileSelectedSolid;
  // The hole wizard's pattern page is current: Escape in the CAD palette hands it back.
  t.holeWizardOnStep2 = [] { return GetWizardPageIndex(kHoleWizard) == 2; };
  return t;
}

KeyCommandTargets gTargets = ProgramTargets();

// ---- Small helpers ----------------------------------------------------------------------------

bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }
bool IsReturnOrEnter(uint8_t c) { return c == kReturn || c == kEnter; }
bool IsConfirmKey(uint8_t c) { return c == kReturn || c == kEnter || c == kSpace; }

// Escape or Command-".": the palettes' cancel.
bool IsCancelKey(uint8_t c, const EventRecord* e) { return c == kEscape || (c == '.' && EventHasCmdKey(e)); }

// The front window's current edit item holds a value its check refuses (the check selects the
// text and tells the user): the dialog layer's one test, the prompt window and the picking
// palette exempt when asked.
bool CurrentEditFieldInvalid(bool exemptPalettes) { return RejectInvalidEditItem(nullptr, nullptr, exemptPalettes); }


void Hit(int16_t n, int16_t item, EventRecord& e) {
  if (gTargets.itemHit) gTargets.itemHit(n, item, e);
}

// The windows whose item 1 Return, Enter and space press.
bool PressesItemOne(int16_t n) {
  switch (n) {
    case 16: case 27: case 28: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
    case 50: case 80: case 82: case 83: case 97: case 98: case 102: case 103: case 107: case 108:
    case 109: case 110: case 114: case 117: case 118:
      return true;
    default:
      return false;
  }
}

// The first item of the nine the digits name: the shapes, solid-derived and chain sub-palettes
// put their tools from item 10 on.
int16_t DigitBaseItem(int32_t kind) { return (kind == 4 || kind == 10 || kind == 11) ? 10 : 1; }

// The CAD palette's keys: Escape and the digits.
void CADPaletteKey(uint8_t c, EventRecord& e) {
  const int32_t kind = CurrentCADSubPalette();
  if (c == kEscape) {
    if (gTargets.holeWizardOnStep2 && gTargets.holeWizardOnStep2()) {
      // The points' hole item hands the palette over to the wizard.
      if (gTargets.cadTool) gTargets.cadTool(18);
      return;
    }
    for (int16_t item = 1; item <= kCADPalItemCount; ++item) {
      if (CADPalItemVisible(kind, item) && TKIsItemEnabled(kCADPalette, item)) {
        if (gTargets.cadTool) gTargets.cadTool(item);
        return;
      }
    }
    return;
  }
  if (c < '1' || c > '9') return;
  const int16_t n = int16_t(c - '0');
  if (!TKIsItemEnabled(kCADPalette, n) || CADPaletteDigitToolCount(kind) < n) return;
  if (WindowPtr w = GetWindowOfNumber(kCADPalette)) SelectWindow(w);
  switch (kind) {
    case 0: case 1: case 2: case 12:
      if (gTargets.cadTool) gTargets.cadTool(n);
      break;
    case 4: case 10: case 11:
      if (gTargets.cadTool) gTargets.cadTool(int16_t(n + 9));
      break;
    case 5:
      if (gTargets.plugInPaletteTool)
        gTargets.plugInPaletteTool(n, e.where, EventHasOptionKey(&e), EventHasControlKey(&e));
      break;
    default:
      break;
  }
}

// The first selected operation (1 to 998), 0 when none.
int16_t FirstSelectedOperation() {
  for (int16_t op = 1; op <= kLastOperation; ++op)
    if (GetOpTileFlags(op) & kOpTileSelected) return op;
  return 0;
}

// The display toolbar's keys (window 121, also for the playback window 17).
void DisplayToolbarKey(uint8_t c, EventRecord& e) {
  if (c == kSpace) {
    if (gViewportManager.GetRenderMode() != 0 && IsOpen(kPlaybackWindow)) Hit(kPlaybackWindow, 3, e);
    return;
  }
  if (c == kAtSign) {
    if (gTargets.solidKeyCommand) gTargets.solidKeyCommand();
    return;
  }
  if (c == kBackslash || c == kVerticalBar) {
    if (gTargets.pushUndoState) gTargets.pushUndoState(kRegionUndoKind);
    if (gTargets.operationRegionCommand) gTargets.operationRegionCommand(FirstSelectedOperation(), c == kVerticalBar);
  }
}

// Step 16: the keys of the target window.
void WindowKeys(int16_t o, uint8_t c, EventRecord& e) {
  const bool anyModifier = EventHasCmdKey(&e) || EventHasOptionKey(&e) || EventHasShiftKey(&e);
  switch (o) {
    case kCADPalette:
      CADPaletteKey(c, e);
      return;
    case kPromptWindow:
      if (IsConfirmKey(c)) {
        if (anyModifier) {
          Hit(o, 3, e);
        } else if (CDlog* d = DialogObjectOf(o); d && d->HasDefaultItem()) {
          Hit(o, d->GetDefaultItem(), e);
        }
      } else if (IsCancelKey(c, &e)) {
        Hit(o, 1, e);
      } else if (c == kPromptThirdKey) {
        Hit(o, 3, e);
      }
      return;
    case kPickingPalette: case 45: case 99:
      if (IsConfirmKey(c)) Hit(o, 1, e);
      else if (IsCancelKey(c, &e)) Hit(o, 2, e);
      return;
    case kPlaybackWindow: case kDisplayToolbar:
      DisplayToolbarKey(c, e);
      return;
    case kEngravingPalette:
      // Enter is the palette's item 11, with the point in the event.
      if (c == kEnter) Hit(o, kEngravingApplyItem, e);
      return;
    default:
      break;
  }
  if (PressesItemOne(o) && IsConfirmKey(c) && TKIsItemEnabled(o, 1)) {
    FlashDlogItem(o, 1);
    Hit(o, 1, e);
    return;
  }
  if (WindowKeyHandler h = GetWindowKeyHandler(o, KeyStage::kWindowKeys)) h(o, char(c), e);
}

bool CommandKeyIs(uint8_t c, char upper) { return c == uint8_t(upper) || c == uint8_t(upper + ('a' - 'A')); }

// The Edit menu's Undo key equivalent, 0 when the menu or the item has none.
int16_t UndoKeyEquivalent() {
  const int16_t item = CommandToMenuItem(kEditMenu, kUndoCommand);
  MenuHandle menu = GetMenuHandle(kEditMenu);
  if (item <= 0 || !menu) return 0;
  int16_t key = 0;
  GetItemCmd(menu, item, &key);
  return key;
}

bool SameLetter(int16_t a, int16_t b) {
  auto lower = [](int16_t x) { return (x >= 'A' && x <= 'Z') ? int16_t(x + ('a' - 'A')) : x; };
  return a != 0 && lower(a) == lower(b);
}

// The steps of the keyboard commands, in their order. True: Command-Q ended the program.
bool KeyDownSteps(EventRecord* e) {
  // 1. The character: the dialog key filter's when it had the event, otherwise the event's own.
  // With the single-byte scripts of this platform no key is half of a character.
  const uint16_t ch = GetKeyHandled() ? GetLastKeyChar() : uint16_t(uint8_t(e->message & charCodeMask));
  const auto c = uint8_t(ch);
  const bool cmd = EventHasCmdKey(e), option = EventHasOptionKey(e), shift = EventHasShiftKey(e);

  // 2. Two modifiers with "A": Command-Shift-A switches the multiple viewports.
  if ((int(cmd) + int(option) + int(shift)) >= 2 && CommandKeyIs(c, 'A')) {
    if (cmd && shift && !option && gTargets.toggleMultiViewport) gTargets.toggleMultiViewport(!gViewportManager.IsEnabled());
    return false;
  }
  // 3. Command without option.
  bool quitCancelled = false;
  if (cmd && !option) {
    if (c == ',' || c == '.') {
      if (IsOpen(kCAMPalette)) {
        if (gTargets.camPaletteItem) gTargets.camPaletteItem(c == ',' ? 2 : 1);
        return false;
      }
    } else if (CommandKeyIs(c, 'Q')) {
      NamedCallbackProc exitProc = nullptr;
      if (qv_GetNamedCallback("cbMachineManagerExit", &exitProc) == 0 && exitProc &&
          reinterpret_cast<int32_t (*)()>(exitProc)() == -1)
        return false;
      if (gTargets.closePart && gTargets.closePart(false, false)) return true;
      quitCancelled = true;
    } else if (CommandKeyIs(c, 'W')) {
      if (CurrentEditFieldInvalid(false)) return false;
    }
  }
  // 4. The menu key equivalents (not journalled: the key is).
  if (cmd) {
    if (const int32_t choice = MenuKey(int16_t(c)); choice != 0) {
      // The user who just cancelled the close of Quit is not asked the same question again.
      if (quitCancelled && MenuItemToCommand(int16_t(choice >> 16), int16_t(choice & 0xFFFF)) == kQuitCommand) {
        HiliteMenu(0);
        return false;
      }
      return gTargets.doMenuCommand &&
             gTargets.doMenuCommand(choice, option, false, EventHasSecondaryModifier(e));
    }
  }
  // 5. Command without option, no menu item: the actions palette digits and zoom in.
  if (cmd && !option) {
    if (c >= '1' && c <= '7') {
      if (gTargets.toggleActionsItem) gTargets.toggleActionsItem(int16_t(c - '0'));
      return false;
    }
    if (c == '8') {
      if (gTargets.toggleActionsItem) gTargets.toggleActionsItem(15);
      return false;
    }
    if (c == '=') {
      if (gTargets.zoomViewStepUp) gTargets.zoomViewStepUp();
      return false;
    }
  }
  const intptr_t arrow = e->message;
  const bool isArrow = arrow == kLeftArrow || arrow == kRightArrow || arrow == kUpArrow || arrow == kDownArrow;
  // 6. Option with up and down zooms.
  if (option && (arrow == kUpArrow || arrow == kDownArrow)) {
    if (arrow == kUpArrow && gTargets.zoomViewStepDown) gTargets.zoomViewStepDown();
    if (arrow == kDownArrow && gTargets.zoomViewStepUp) gTargets.zoomViewStepUp();
    return false;
  }
  // 7. Command with an arrow pans by a tenth of the view.
  if (cmd && isArrow) {
    const int32_t direction = arrow == kRightArrow ? 1 : arrow == kLeftArrow ? 0 : arrow == kUpArrow ? 2 : 3;
    if (gTargets.panViewStep) gTargets.panViewStep(direction, kPanFraction);
    return false;
  }
  // 8. Shift with an arrow turns the view about the screen axes.
  if (shift && isArrow) {
    const bool sideways = arrow == kLeftArrow || arrow == kRightArrow;
    const TPt3d axis = sideways ? TPt3d{0, 1, 0} : TPt3d{1, 0, 0};
    const double degrees = (arrow == kRightArrow || arrow == kDownArrow) ? kViewStepDegrees : -kViewStepDegrees;
    if (gTargets.rotateViewStep) gTargets.rotateViewStep(axis, degrees);
    return false;
  }
  // The context-menu keys (Menu, shift-F10) over the geometry window: the menu of the entity
  // under the mouse, as a right-click there would open it.
  if (IsContextMenuKey(*e) && gTargets.contextMenuAtMouse && gTargets.contextMenuAtMouse()) return false;
  // 9. The target window.
  int16_t o = FindFrontKeyWindow();
  // 10. The layout editor takes the keys, except Undo when there is nothing to undo.
  if (gTargets.isLayoutEditorActive && gTargets.isLayoutEditorActive()) {
    const bool undoPassesOn = cmd && !CanUndo() && SameLetter(UndoKeyEquivalent(), int16_t(c));
    if (!undoPassesOn) {
      if (gTargets.layoutEditorKey) gTargets.layoutEditorKey(e);
      return false;
    }
  }
  // 11. The default keys of the target's dialog object.
  if (CDlog* d = DialogObjectOf(o); d && d->IsDefaultKey(char(c)) && d->PressDefaultItem()) return false;
  // 12. A window object with a key slot, and a window that types text itself.
  if (CWind* object = (o >= 0 && o < kNoWindow) ? WindowObjectOf(o) : nullptr; object && object->Key(char(c), *e))
    return false;
  if (WindowPtr front = FrontWindow()) {
    const int16_t f = GetWindowNumber(front);
    if (WindowKeyHandler h = GetWindowKeyHandler(f, KeyStage::kKeySlot); h && h(f, char(c), *e)) return false;
  }
  // 13. The resource editor's windows.
  if (gTargets.routeFormDesignerKey && gTargets.routeFormDesignerKey(e, -1)) return false;
  // 14. Return and Enter, Delete.
  if (IsReturnOrEnter(c)) {
    if (IsOpen(kPickingPalette)) o = kPickingPalette;
    else if (CurrentEditFieldInvalid(false)) return false;
  }
  if (c == kDelete && RunDeleteKey(*e)) return false;
  // 15. The playback window's keys are the display toolbar's.
  if (GetWindowNumber(FrontWindow()) == kPlaybackWindow) o = kDisplayToolbar;
  // 16. The keys of the target window.
  if (o >= 0 && o < kNoWindow) WindowKeys(o, c, *e);
  return false;
}

}  // namespace

// ---- Registry ---------------------------------------------------------------------------------

void RegisterWindowKeyHandler(int16_t window, KeyStage stage, WindowKeyHandler handler) {
  const auto key = std::make_pair(window, int8_t(stage));
  if (handler) Handlers()[key] = handler;
  else Handlers().erase(key);
}

WindowKeyHandler GetWindowKeyHandler(int16_t window, KeyStage stage) {
  const auto it = Handlers().find(std::make_pair(window, int8_t(stage)));
  return it == Handlers().end() ? nullptr : it->second;
}

void ClearWindowKeyHandlers() { Handlers().clear(); }

KeyCommandTargets& GetKeyCommandTargets() { return gTargets; }
void ResetKeyCommandTargets() { gTargets = ProgramTargets(); }

// ---- Keys -------------------------------------------------------------------------------------

bool DoKeyDown(EventRecord* event) {
  if (!event) return false;
  // A stand-in in the hook record (a test of the loop) answers in place of the commands.
  if (const auto hook = GetEventPendingHooks().doKeyDown; hook && hook != DoKeyDown) return hook(event);
  return KeyDownSteps(event);
}

void ToggleMultiViewport(bool on) {
  if (on == gViewportManager.IsEnabled() || !rPart.open) return;
  if (on) {
    gViewportManager.RebuildLayout();
  } else {
    // The sets are stored and the single geometry window comes back, as when the part closes.
    gViewportManager.ClosePart();
  }
  InvalAllWindows(false, false);
}

bool RunDeleteKey(const EventRecord& event) {
  if (uint8_t(event.message & charCodeMask) != kDelete) return false;
  const int16_t front = GetWindowNumber(FrontWindow());
  if (front == kWorkgroupList || front == kCSList) return false;
  // A field being typed into keeps its Delete.
  if (GetCurEditItem(front) != 0) return false;
  if (gTargets.deleteSelected) gTargets.deleteSelected(1);
  return true;
}

int16_t CADPaletteDigitToolCount(int32_t subPalette) {
  const int16_t base = DigitBaseItem(subPalette);
  int16_t count = 0;
  for (int16_t k = 0; k < 9; ++k)
    if (CADPalItemVisible(subPalette, int16_t(base + k))) ++count;
  return count;
}

void WireKeyCommands() {
  EventPendingHooks events = GetEventPendingHooks();
  events.doKeyDown = DoKeyDown;
  SetEventPendingHooks(events);
}
