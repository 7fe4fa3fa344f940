#include "app/small_geometry_dialogs_wiring.h"

#include <cstring>

#include "app/actions_palette.h"
#include "app/dlog_top_left.h"
#include "app/event_pending.h"
#include "app/geo_click.h"
#include "app/list_dialog_openers.h"
#include "app/globals.h"
#include "app/idle.h"
#include "app/menu_commands.h"
#include "app/startup_hooks.h"
#include "app/utility_windows.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "ui/dialogs/hole_extract_dialog.h"
#include "plugins/script/dialogs_tour.h"
#include "toolkit/dlog/cdlog.h"
#include "platform/menus.h"
#include "services/alerts.h"
#include "solids/exchange/sat_import_dialog.h"
#include "ui/dialogs/context_menu.h"
#include "ui/dialogs/ellipse_dialog.h"
#include "ui/dialogs/gear_dialog.h"
#include "ui/dialogs/mouse_pos.h"
#include "geometry/joins.h"
#include "ui/dialogs/point_on_arc.h"
#include "ui/dialogs/prompt_palettes.h"
#include "ui/dialogs/select_by_name.h"
#include "ui/dialogs/small_dialogs.h"

namespace {

// "PromptTextIdle" runs while the prompts are editable: their typed changes are noticed.
bool PromptIdleStep(const char* name) {
  if (!name || std::strcmp(name, "PromptTextIdle") != 0) return false;
  IdlePrompts();
  return true;
}

void WirePromptPalettes() {
  PromptPaletteHooks prompts = GetPromptPaletteHooks();
  prompts.promptsShown = GetPromptsOn;
  prompts.promptsEditable = GetPromptDetail;
  prompts.paletteMode = [] { return gMainPaletteMode; };
  prompts.creationState = [] { return gPaletteToolState; };
  SetPromptPaletteHooks(prompts);
  // The idle loop asks for windows 10 and 13 every 60 ticks while prompts are shown.
  EventPendingHooks events = GetEventPendingHooks();
  events.updatePrompt = [](int16_t n) {
    if (GetPromptsOn()) ShowPromptText(n);
  };
  SetEventPendingHooks(events);
  RegisterIdleStepHandler(PromptIdleStep);
  // The prompts are their palettes' second windows: their clicks and keys come here.
  events = GetEventPendingHooks();
  events.secondWindowEvent = RoutePromptWindowEvent;
  SetEventPendingHooks(events);
  // A display change rebuilds and re-places the palettes: the prompts close around it.
  RegisterAppStep("ClosePromptPalettes", [] {
    ClosePromptsForLayout();
    return true;
  });
  RegisterAppStep("ReopenPromptPalettes", [] {
    ReopenPromptsAfterLayout();
    return true;
  });
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.promptsShown = GetPromptsOn;
  open.placePromptWindow = [](int16_t window, bool keepOnScreen) { PlacePromptWindow(window, keepOnScreen); };
  SetWindowOpenCommandHooks(open);
}

// The Select and Deselect submenus' "By Name..." (command 101 of menus 200 and 201).
constexpr int32_t kByNameCommand = 101;
constexpr int16_t kSelectMenu = 200, kDeselectMenu = 201, kStashWindow = 115, kStashItem = 13;

// The same menus' "By Reference..." (100) and the preferences menu's selection preference (134).
constexpr int32_t kByReferenceCommand = 100, kSelectionPrefCommand = 134;
constexpr int16_t kPrefsMenu = 16;

bool ByNameMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuCommand") != 0) return false;
  const int16_t menu = MenuChoiceMenuId();
  if (command == kSelectionPrefCommand && menu == kPrefsMenu) {
    OpenSelectionPref();
    return true;
  }
  if (menu != kSelectMenu && menu != kDeselectMenu) return false;
  if (command == kByNameCommand) OpenSelectByName(menu == kSelectMenu);
  else if (command == kByReferenceCommand) OpenReferenceDialog(menu == kSelectMenu);
  else return false;
  return true;
}

void WireSelectByName() {
  SelectByNameHooks h;
  h.stashViewShown = [] { return GetWindowOfNumber(kStashWindow) != nullptr; };
  h.showStash = [] { ToggleActionsItem(kStashItem); };
  // After a match or a label the selection-dependent palettes and buttons follow, through the
  // shell's selection refresh (read when called: the selection buttons fill it).
  const auto refresh = [] {
    if (const auto& u = GetUtilityWindowHooks(); u.selectionRefresh) u.selectionRefresh();
  };
  h.refreshPaletteButtons = refresh;
  SetSelectByNameHooks(h);
  SmallDialogHooks small;
  small.refreshPaletteButtons = refresh;
  SetSmallDialogHooks(small);
  // The workgroup menu's segment-spline entry opens window 26 over every workgroup.
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.openSegmentSpline = [](int32_t how) { OpenSegSpline(how != 0); };
  SetUtilityWindowHooks(u);
  RegisterMenuCommandHandler(ByNameMenuCommand);
}

// The mouse position palette: the View menu's command 105, its idle step, the geometry window's
// picks and the deletion of a picked entity.
bool MousePosMenuCommand(const char* name, int32_t) {
  if (!name || std::strcmp(name, "OpenMousePosPalette") != 0) return false;
  OpenMousePosPalette();
  return true;
}

bool MousePosIdleStep(const char* name) {
  if (!name || std::strcmp(name, "MousePositionIdle") != 0) return false;
  TrackMousePos();
  return true;
}

void WireMousePosPalette() {
  LoadMousePosForm();
  MousePosHooks m;
  m.interactionState = [] { return int32_t(gInteractionState); };
  m.copyDlogTopLeft = [](int16_t from, int16_t to) { CopyDlogTopLeft(from, to); };
  SetMousePosHooks(m);
  ShellDialogHooks shell = GetShellDialogHooks();
  shell.createMousePosPalette = [](bool twoD) { return MakeMousePosPalette(twoD); };
  shell.mousePosLastLathe = GetMousePosForm;
  SetShellDialogHooks(shell);
  GeoClickHooks clicks = GetGeoClickHooks();
  clicks.mousePositionPicked = [](const GeoRef& ref, Point local) { PickForMousePos(local, ref); };
  SetGeoClickHooks(clicks);
  SetGeoDeletedListener(RecheckMousePosPicks);
  // Window 150's context menu: its first item switches the form and names the other one.
  ContextMenuOwner menu;
  menu.prepare = [](MenuHandle m, int16_t, int16_t) {
    char text[256] = {};
    getlocalresstr(text, 5, MousePosMenuFirstText());
    if (m && text[0]) setmenuitemtext(m, 1, text);
  };
  menu.choose = [](int16_t entry) { ToggleMousePosForm(entry); };
  SetContextMenuOwner(kMousePosPaletteWindow, false, menu);
  RegisterMenuCommandHandler(MousePosMenuCommand);
  RegisterIdleStepHandler(MousePosIdleStep);
}

// The tour's transform step of the other windows (the transforms' and the part origin's).
TourStep gEarlierTransformStep = nullptr;

// The dialogs tour opens each dialog by its step and closes it by its window number.
void WireTourSteps() {
  // The segment-spline dialog is one of the tour's transform windows.
  gEarlierTransformStep = GetTourStep("TransformDialog");
  RegisterTourStep("TransformDialog", [](int32_t window) {
    if (window == kSegSplineWindow) OpenSegSpline(false);
    else if (gEarlierTransformStep) gEarlierTransformStep(window);
  });
  RegisterTourStep("PointOnArcDialog", [](int32_t) { OpenPointOnArcDialog(); });
  RegisterTourStep("EllipseDialog", [](int32_t) { ToggleEllipseDialog(true); });
  // Of the selection dialogs the tour opens by window, select by name (146) and by reference (145).
  RegisterTourStep("SelectionDialog", [](int32_t window) {
    if (window == kSelectByNameWindow) OpenSelectByName(true);
    if (window == kReferenceWindow) OpenReferenceDialog(true);
  });
  RegisterTourStep("RotaryMillAlert", [](int32_t) { ShowRotMillAlert(); });
  RegisterTourStep("ScaleToolpathDialog", [](int32_t) { OpenScaleTp(); });
  RegisterTourStep("SwitchMousePositionMode", [](int32_t) { ToggleMousePosForm(1); });
  RegisterTourStep("MousePositionDialog", [](int32_t) { OpenMousePosPalette(); });
  RegisterTourStep("GearDialog", [](int32_t) {
    if (!DialogObjectOf(kGearWindow)) ToggleGearDialog();
  });
  // The SAT import's unit dialog shown for a file with an empty header, not run: the tour
  // closes it by its window. The record lives as long as the dialog may.
  RegisterTourStep("SATImportDialog", [](int32_t) {
    static const SatImportDisplay kNoFile{};
    if (!DialogObjectOf(kSatImportWindow)) OpenNewDialog(new CSATImport(kNoFile, -1));
  });
  RegisterTourStep("HoleExtractionDialog", [](int32_t) { ToggleHoleExtractDialog(true); });
}

}  // namespace

void WireSmallGeometryDialogs() {
  WirePromptPalettes();
  WireSelectByName();
  WireMousePosPalette();
  WireTourSteps();
}
