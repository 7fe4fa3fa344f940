/*
 * Turns hits on the switches of window 2, and window closes that concern them, into showing,
 * hiding, creating or closing the matching windows. ToggleActionsItem is the centre: it reads the
 * item's old value, usually flips it, then acts on the old value, and the close command and close
 * box call back into it for certain windows. Other subsystems are reached through gHooks or the
 * opener table, both shared by the whole program, and a hook is tested for null before it is
 * called. OpenActionsPaletteDialog fills in the simulation hooks, so item 6 depends on that call
 * having run.
 */
#include "app/actions_palette.h"

#include "app/cam_palette.h"
#include "app/cut_part_playback.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/render_plugin_calls.h"
#include "display/viewports/viewport_manager.h"
#include "document/processes.h"
#include "geometry/constructions/construction_io.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_services.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "post/run/posting_bridge.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/actions_pal.h"
#include "plugins/host/cs_tools_palette.h"

#include <initializer_list>
#include <map>

// Starts at 0 and is set to 3 here when item 2 goes off and when window 87 is closed by its close
// box.
int16_t gEditableListEditMode = 0;
// Put back to 3 together with solidMode = 0, both when the CAM palette is hidden and when an
// existing one is shown again.
int32_t gCAMPaletteModeValue = 3;

namespace {

ActionsPaletteHooks gHooks;
// Doubles as the running flag: 0 makes StepPostingAnimation return at once, other values are the
// picture last asked for.
int16_t gAnimPicture = 0;
uint32_t gAnimLastTick = 0;

bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }
bool On(int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; }
// Flips whatever the value is now, so a caller that needs the earlier state must read On first, as
// ToggleActionsItem does with wasOff.
void Toggle(int16_t item) { TKSetItemValue(kActionsWindow, item, On(item) ? 0 : 1, true); }
void SetItem(int16_t item, bool on) { TKSetItemValue(kActionsWindow, item, on ? 1 : 0, true); }

void CloseEach(std::initializer_list<int16_t> windows) {
  for (int16_t w : windows) CloseWindowByNumber(w);
}

// The window stays in existence, so IsOpen remains true after a hide. CAMPaletteOn relies on this
// to tell a hidden window 13 from one that was never made.
void Hide(int16_t n) {
  if (WindowPtr w = GetWindowOfNumber(n)) HideWindow(w);
}

// The map is built on the first call, so an opener registered while another file's statics are
// initialised still finds it constructed.
std::map<int16_t, void (*)()>& Openers() {
  static std::map<int16_t, void (*)()> openers;
  return openers;
}

void Show(int16_t n) {
  // The pointer can be called untested because RegisterActionsWindowOpener erases the entry
  // instead of storing null. A registered opener replaces the hook; the two never both run.
  if (auto it = Openers().find(n); it != Openers().end()) {
    it->second();
    return;
  }
  if (gHooks.showWindow) gHooks.showWindow(n);
}

bool FrontIsPalette(std::initializer_list<int16_t> palettes) {
  const int16_t front = GetWindowNumber(FrontWindow());
  for (int16_t p : palettes)
    if (front == p) return true;
  return false;
}

// A palette in front after a hide gives the front to the current front work window.
void SelectFrontWorkWindowAfter(std::initializer_list<int16_t> palettes) {
  if (!FrontIsPalette(palettes)) return;
  if (WindowPtr w = GetWindowOfNumber(FindFrontWorkWindow())) SelectWindow(w);
}

// The argument reaches only the hook; the fallback reset takes none.
void ResetPalette(int32_t how) {
  if (gHooks.resetPaletteState)
    gHooks.resetPaletteState(how);
  else
    ResetPaletteState();
}

// Operation event e for n to the operation-event callbacks and to the custom-operation
// callbacks of the empty type name and of the type name.
void SendOpEvent(int32_t e, int32_t n, const std::string& typeName) {
  OpCallEventCallbacks(e, n, 0, nullptr);
  OpCustomTypeEvent("", e, n, 0, nullptr);
  OpCustomTypeEvent(typeName.c_str(), e, n, 0, nullptr);
}

std::string ProcessTypeName(int16_t n) {
  // The status is tested first, so the info is read only for a process with a non-zero status;
  // otherwise the name is empty.
  if (GetProcessStatus(n) == 0) return {};
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  return GetOpTypeName(info);
}

std::string OpTypeName(int16_t op) {
  if (GetOpStatus(op) == 0) return {};
  trOpInfo info;
  GetOpInfo(&info, op);
  return GetOpTypeName(info);
}

// Windows 13, 3 and 5 are only hidden, while the dependent windows are closed and must be made
// again later. The collapse state is recorded before the hide, and pending operation events are
// sent so that none outlives the palette.
void CAMPaletteOff() {
  const bool native = ZMKXGetNativeMode();
  if (native && gHooks.nativeFrame) gHooks.nativeFrame(13, false);
  if (gHooks.recordCollapseState) gHooks.recordCollapseState(13);
  for (int16_t n : {13, 3, 5}) Hide(n);
  CloseEach({69, 70, 71, 131});
  if (gHooks.processManagerRun) gHooks.processManagerRun(1);
  if (gHooks.tellPlugin) {
    gHooks.tellPlugin(5);
    gHooks.tellPlugin(4097);
  }
  if (gHooks.closeProcessManager) gHooks.closeProcessManager();
  SendPendingOpEvents();
  const WindowHelperHooks& helpers = GetWindowHelperHooks();
  if (helpers.callDlogModule) helpers.callDlogModule(3, 2, -1, 0);
  GetCAMPalette().solidMode = 0;
  gCAMPaletteModeValue = 3;
  CloseEach({208, 214, 166, 167, 170, 219, 218});
  if (gHooks.hideOpDataDialog) gHooks.hideOpDataDialog();
  // Window 9 is not in the list. If the hides leave window 8 in front, the front work window is
  // selected; if they leave window 9 in front, nothing changes.
  SelectFrontWorkWindowAfter({0, 2, 8, 10, 12, 13, 14, 178});
  // A missing cutPartRendering hook counts as not rendering. While a cut part is rendering the
  // markers are left as they are, here and in CAMPaletteOn.
  const bool rendering = gHooks.cutPartRendering && gHooks.cutPartRendering();
  if (gHooks.utilityMarkersExist && gHooks.utilityMarkersExist() && !rendering &&
      gHooks.showUtilityMarkers)
    gHooks.showUtilityMarkers(false);
}

void CAMPaletteOn() {
  // True also for a palette that CAMPaletteOff hid, which is then placed again; the creating
  // branch is for the first showing or after a real close.
  if (IsOpen(13)) {
    if (gHooks.placeCAMPalette) gHooks.placeCAMPalette();
    GetCAMPalette().solidMode = 0;
    gCAMPaletteModeValue = 3;
  } else {
    ZMKXSetResizeFlags(nullptr, -3300, 0);
    if (gHooks.createCAMPalette) gHooks.createCAMPalette(true);
  }
  if (gHooks.paletteWantsProcessManager && gHooks.paletteWantsProcessManager() &&
      gHooks.processManagerRun)
    gHooks.processManagerRun(0);
  const bool rendering = gHooks.cutPartRendering && gHooks.cutPartRendering();
  if (!rendering && gHooks.utilityMarkersExist && gHooks.utilityMarkersExist() &&
      gHooks.showUtilityMarkers)
    gHooks.showUtilityMarkers(true);
}

// Runs after both directions of item 4, once the palette windows have changed, so the redraws see
// the final state.
void AfterCAMPaletteItem() {
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
  if (On(13) && gHooks.refreshSolidList) gHooks.refreshSolidList();
  if (WindowPtr tools = GetWindowOfNumber(4)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // InvalRgn works on the current port, so window 4 must be current while its tile regions are
    // invalidated; the caller's port is put back afterwards.
    SetPort(tools);
    for (int i = 0; i < 6; ++i)
      if (RgnHandle r = GetTileRegionB(i)) InvalRgn(r);
    SetPort(saved);
  }
  if (gHooks.geoWindowInControlMode && gHooks.geoWindowInControlMode()) InvalWindow(9);
}

void SimulationItem() {
  bool menuUsed = false;
  int32_t mode = gHooks.storedSimulationMode ? gHooks.storedSimulationMode() : 0;
  if (IsClickHeld(kActionsWindow, 6)) {
    const int32_t chosen = gHooks.simulationModeMenu ? gHooks.simulationModeMenu() : -1;
    // Leaves before the item, the mode or the playback has been touched, so a cancelled menu
    // changes nothing.
    if (chosen < 0) return;  // cancelled
    mode = chosen;
    menuUsed = true;
  }
  const int32_t running = gHooks.runningSimulationMode ? gHooks.runningSimulationMode() : -1;
  // With mode 2 running, picking 4 stops it and clears the item, so the Toggle below turns it on
  // again and playback starts in mode 4. Picking 2 skips this block, and the same Toggle then
  // turns the simulation off.
  if (menuUsed && running >= 0 && mode != running) {
    // Another mode was picked while one runs: that one stops and the item counts as off.
    if (gHooks.stopSimulation) gHooks.stopSimulation();
    SetItem(6, false);
  }
  Toggle(6);
  const bool on = On(6);
  if (on) {
    // The mode is set before playback starts, whereas the off branch stops playback first and sets
    // the mode afterwards.
    if (gHooks.setSimulationMode) gHooks.setSimulationMode(mode);
    if (gHooks.startPlayback) gHooks.startPlayback();
  } else {
    if (gHooks.stopPlayback) gHooks.stopPlayback();
    if (gHooks.setSimulationMode) gHooks.setSimulationMode(mode);
  }
  // Sent while the chosen mode is still set; when switching off, the mode drops to -1 only after
  // this message.
  if (gHooks.tellPlugin) gHooks.tellPlugin(4103);
  if (!on) {
    if (gHooks.setSimulationMode) gHooks.setSimulationMode(-1);
    if (gHooks.openGLMessage) gHooks.openGLMessage(4099, 19);
  }
}

// Items 10 to 12: a toolbar palette opened from its dialog resource.
void ToolbarPalette(int16_t item, int16_t dlogId, int16_t window, bool wasOff) {
  Toggle(item);
  // The caller passes the old state because Toggle has already changed the item's value.
  if (!wasOff) {
    CloseWindowByNumber(window);
    return;
  }
  const WindowTableHooks& table = GetWindowTableHooks();
  if (table.openDialogWindow && table.openDialogWindow(dlogId, window) && gHooks.fillPalette)
    gHooks.fillPalette(window);
}

// Items 14 and 16: one step toggles whichever way the window is.
void CloseOrCreate(int16_t item, int16_t window) {
  Toggle(item);
  // The window's existence decides, not the item's value, which is why RehitActionsItem calls Show
  // directly for these two items.
  if (IsOpen(window))
    CloseWindowByNumber(window);
  else
    Show(window);
}

void DrawAnimationPicture(int16_t id) {
  // Recorded before the early return, so the animation keeps advancing even when the window or the
  // picture cannot be found.
  gAnimPicture = id;
  WindowPtr w = GetWindowOfNumber(kActionsWindow);
  Handle pic = GetResource(FourCC("PICT"), id);
  if (!w || !pic) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  DrawPicture(reinterpret_cast<PicHandle>(pic), &kPostAnimRect);
  SetPort(saved);
}

}  // namespace

void RegisterActionsWindowOpener(int16_t window, void (*open)()) {
  if (open)
    Openers()[window] = open;
  else
    Openers().erase(window);
}

void ClearActionsWindowOpeners() { Openers().clear(); }

void ShowActionsWindow(int16_t window) { Show(window); }

// Replaces the whole set, including the simulation entries that OpenActionsPaletteDialog writes
// into it, so the order of the two calls matters.
void SetActionsPaletteHooks(const ActionsPaletteHooks& hooks) { gHooks = hooks; }
const ActionsPaletteHooks& GetActionsPaletteHooks() { return gHooks; }

void WireSimulationModePref() {
  // The current hooks are read, changed and written back, so entries set by other code survive. A
  // fresh struct here would clear them.
  ViewportHooks viewports = GetViewportHooks();
  viewports.getSimModePref = GetSimModePref;
  viewports.setSimModePref = SetSimModePref;
  SetViewportHooks(viewports);
  RenderPluginHooks render = GetRenderPluginHooks();
  render.simModePref = GetSimModePref;
  SetRenderPluginHooks(render);
}

bool OpenActionsPaletteDialog() {
  // An existing palette is left as it is and none of the hooks below are wired again.
  if (GetWindowOfNumber(kActionsWindow)) return true;
  ActionsPalHooks pal = GetActionsPalHooks();
  pal.toggleItem = ToggleActionsItem;
  pal.partOpen = IsPartOpen;
  pal.postDialogUp = PostDialogIsUp;
  pal.flowCount = InterOpSvc::GetMachFlowCount;
  pal.machineKind = [] { return GetMachineKind(); };
  pal.closeWindow = CloseWindowByNumber;
  pal.clearRenderCurrent = ClearRenderCurrent;
  // Another simulation mode changes what the geometry window shows: its picture is made again.
  pal.renderStateChanged = [] { RefreshGeoWindow(false, nullptr); };
  pal.sendPendingOpEvents = SendPendingOpEvents;
  pal.rehitItem = RehitActionsItem;
  SetActionsPalHooks(pal);
  WireCutPartPlayback();
  // The simulation button's mode menu and the modes are the palette's simulation state.
  gHooks.simulationModeMenu = [] { return SimModePopUpChoice(kActionsWindow, 6); };
  gHooks.storedSimulationMode = GetSimModePref;
  gHooks.runningSimulationMode = GetActiveSimMode;
  gHooks.setSimulationMode = SetActiveSimMode;
  // Stopping for a change of mode and stopping because the item went off end in the same call.
  gHooks.stopSimulation = [] { SimulationSwitch(false); };
  gHooks.startPlayback = [] { SimulationSwitch(true); };
  gHooks.stopPlayback = [] { SimulationSwitch(false); };
  ZMKXSetResizeFlags(nullptr, kActionsResizeId, kActionsResizeFlags);
  return OpenNewDialog(new CActions());
}

void SyncActionsEnabling() {
  static bool lastPartOpen = false;
  static CActions* lastPalette = nullptr;
  CActions* palette = CurrentActionsPal();
  if (!palette) {
    // Forgetting the pointer matters: a later palette could be allocated at the same address and
    // would then be taken for the old one and skipped.
    lastPalette = nullptr;
    return;
  }
  const bool partOpen = IsPartOpen();
  // Comparing the palette as well as the part state gives a newly made palette its enabling even
  // when the part has not changed.
  if (palette == lastPalette && partOpen == lastPartOpen) return;
  lastPalette = palette;
  lastPartOpen = partOpen;
  UpdateActionsEnabling(partOpen);
}

// Numbers outside 1 to 16 are ignored. Most cases flip the item first and then act on wasOff;
// items 1 and 7 differ because their closing is reported back later.
void ToggleActionsItem(int16_t item) {
  if (item < 1 || item > kActionsItems) return;
  // A part opened or closed since the last event: the palette's enabling follows it first.
  SyncActionsEnabling();
  // Applies to the close command and close box too, since they route some closes through here.
  if (!TKIsItemEnabled(kActionsWindow, item)) return;
  const bool wasOff = !On(item);
  const bool native = ZMKXGetNativeMode();
  switch (item) {
    case 1:
      if (wasOff) {
        Toggle(1);
        if (gHooks.reloadMaterialLists) gHooks.reloadMaterialLists();
        if (gHooks.showDocControl) gHooks.showDocControl();
      } else if (gHooks.docControlShowing && gHooks.docControlShowing() && gHooks.hideDocControl) {
        // The item stays on until the module reports the close (qvi_OnZURClose).
        gHooks.hideDocControl();
      }
      break;
    case 2:
      Toggle(2);
      if (wasOff) {
        if (gHooks.showCADPalette) gHooks.showCADPalette();
        if (native && gHooks.nativeFrame) gHooks.nativeFrame(10, true);
        break;
      }
      if (native && gHooks.nativeFrame) gHooks.nativeFrame(10, false);
      CloseCADPaletteTools();
      CloseEach({7, 85, 86, 87});
      gEditableListEditMode = 3;
      // Windows 11 and 15 are not among those closed above, so this test can still find them.
      if (IsOpen(11) || IsOpen(15) || gPaletteToolKind == 5) {
        // The reset reads the item as on: it puts the palette's tools back as if shown.
        SetItem(2, true);
        ResetPalette(1);
        SetItem(2, false);
      }
      Hide(10);
      CloseWindowByNumber(10);
      break;
    case 3:
      Toggle(3);
      if (wasOff) {
        WindowPtr tools = GetWindowOfNumber(4);
        if (!tools) break;
        WindowPtr front = FrontWindow();
        const Rect screen = (*GetMainDevice())->gdRect;
        // Puts the window at the left edge of the main screen, 3 pixels under the menu bar: a bar
        // 20 high on a screen whose top is 0 gives a top of 23.
        MoveWindow(tools, screen.left, int16_t(GetMBarHeight() + screen.top + 3), false);
        ShowWindow(tools);
        // Whatever was in front before gets the front back, so showing the tools does not take it
        // away from the work window.
        if (front && front != tools) SelectWindow(front);
        break;
      }
      if (GetWindowTableHooks().toolHostMessage) GetWindowTableHooks().toolHostMessage(4101);
      Hide(4);
      SelectFrontWorkWindowAfter({0, 2, 8, 10, 12, 13, 14});
      break;
    case 4:
      Toggle(4);
      if (wasOff)
        CAMPaletteOn();
      else
        CAMPaletteOff();
      AfterCAMPaletteItem();
      break;
    case 5:
      Toggle(5);
      if (wasOff) {
        if (WindowPtr w = GetWindowOfNumber(12)) {
          ShowWindow(w);
          SelectWindow(w);
        }
        if (gHooks.redrawViewPicture) gHooks.redrawViewPicture();
      } else if (IsOpen(12) && IsWindowCollapsed(12)) {
        SetWindowCollapsed(12, false);
        CloseWindowByNumber(178);
      } else {
        Hide(12);
      }
      break;
    case 6: SimulationItem(); break;
    // Not flipped up front: a refused post must leave the item off, and OpenPostDialogItem sets it
    // on only when the dialog is really asked for.
    case 7:
      if (wasOff) {
        if (!(gHooks.postingRefused && gHooks.postingRefused())) OpenPostDialogItem();
      } else if (gHooks.closePostDialog) {
        gHooks.closePostDialog();  // the dialog's close notification releases the item
      }
      break;
    case 8:
    case 9:
      // A held click on an item that is off opens its menu and leaves the value alone. On an item
      // that is on, the hold is not looked at and the window closes.
      if (wasOff && IsClickHeld(kActionsWindow, item)) {
        if (item == 8 && gHooks.workgroupMenu) gHooks.workgroupMenu();
        if (item == 9 && gHooks.csMenu) gHooks.csMenu();
        break;
      }
      Toggle(item);
      if (wasOff)
        Show(item == 8 ? 52 : 57);
      else
        CloseWindowByNumber(item == 8 ? 52 : 57);
      break;
    case 10:
      // The CS tools palette opens and sets itself up, and closes through the window closer.
      Toggle(10);
      ShowCSToolsPalette(wasOff);
      break;
    case 11: ToolbarPalette(11, 15011, 116, wasOff); break;
    case 12: ToolbarPalette(12, 15000, 105, wasOff); break;
    case 13: {
      Toggle(13);
      const bool module = gHooks.stashModuleOwnsList && gHooks.stashModuleOwnsList();
      if (module) {
        // After the flip, wasOff equals the new state: true when the item has just gone on.
        if (gHooks.stashModuleMessage) gHooks.stashModuleMessage(4102, wasOff);
        break;
      }
      if (!wasOff) {
        CloseWindowByNumber(115);
        break;
      }
      const WindowTableHooks& table = GetWindowTableHooks();
      if (table.openDialogWindow && table.openDialogWindow(15010, 115) && gHooks.fillPalette)
        gHooks.fillPalette(115);
      break;
    }
    case 14: CloseOrCreate(14, 172); break;
    case 15:
      Toggle(15);
      // Closed in both directions, so switching on begins without an earlier window 201.
      CloseWindowByNumber(201);
      if (wasOff) Show(201);
      break;
    case 16: CloseOrCreate(16, 211); break;
    default: break;
  }
}

void SendPendingOpEvents() {
  if (gLastOpenedProcess >= 0) {
    // Copied to a local so that all three callbacks get the same number even if one of them
    // changes the global. A negative value means nothing is pending.
    const int32_t p = gLastOpenedProcess;
    SendOpEvent(27, p, ProcessTypeName(int16_t(p)));
    gLastOpenedProcess = -1;
  }
  if (gLastOpenedOp >= 0) {
    const int32_t op = gLastOpenedOp;
    SendOpEvent(30, op, OpTypeName(int16_t(op)));
    gLastOpenedOp = -1;
  }
}

void RehitActionsItem(int16_t item) {
  if (item < 1 || item > kActionsItems || !On(item) || !TKIsItemEnabled(kActionsWindow, item)) return;
  switch (item) {
    case 10:
      // The CS tools palette: set up again where it is up, made again where it went.
      if (IsOpen(kCSToolsWindow))
        InitCSToolsPalette();
      else
        ShowCSToolsPalette(true);
      return;
    case 11:
    case 12:
    case 13: {
      // Both tables are indexed by item - 10, so item 12 uses entry 2: window 105 and dialog
      // 15000. The order of the two must match.
      static constexpr int16_t kWindow[] = {122, 116, 105, 115};
      static constexpr int16_t kDialog[] = {71, 15011, 15000, 15010};
      const int16_t window = kWindow[item - 10];
      if (item == 13 && gHooks.stashModuleOwnsList && gHooks.stashModuleOwnsList()) {
        if (gHooks.stashModuleMessage) gHooks.stashModuleMessage(4102, true);
        return;
      }
      // A palette that is up is filled again in its window; one that went is made again.
      const WindowTableHooks& table = GetWindowTableHooks();
      const bool up = IsOpen(window) || (table.openDialogWindow && table.openDialogWindow(kDialog[item - 10], window));
      if (up && gHooks.fillPalette) gHooks.fillPalette(window);
      return;
    }
    // Going through ToggleActionsItem would close a window that is already up, so items 14 and 16
    // are shown directly.
    case 14: Show(172); return;
    case 16: Show(211); return;
    default:
      // The item's own showing path: it finds what is up and shows it again.
      TKSetItemValue(kActionsWindow, item, 0, false);
      ToggleActionsItem(item);
      // What it stands for is still up (a posting dialog the post callbacks refuse to reopen
      // stays open): the item stays on with it.
      if (!On(item)) SetItem(item, true);
      return;
  }
}

void OpenAnnotationPalette() {
  // Checked first because the toggle of item 14 closes window 172 when it exists.
  if (WindowPtr w = GetWindowOfNumber(172)) {
    SelectWindow(w);
    return;
  }
  ToggleActionsItem(14);
}

void CloseCADPaletteTools() {
  CloseEach({96, 103, 99, 45, 114, 164, 154, 27, 28, 97, 98, 190, 168, 169, 336});
}

void OpenPostDialogItem() {
  SetItem(7, true);
  // Set before the first picture is drawn, so the first step comes at least 3 ticks after this
  // point.
  gAnimLastTick = TickCount();
  DrawAnimationPicture(kPostAnimFirst);
  if (gHooks.showPostDialog) gHooks.showPostDialog();
}

void StepPostingAnimation(uint32_t ticks) {
  // The unsigned difference stays right when the tick counter wraps round. With the last step at
  // tick 100, a call at 102 does nothing and one at 103 draws.
  if (gAnimPicture == 0 || ticks - gAnimLastTick < 3) return;
  gAnimLastTick = ticks;
  // 21000 leads to 21006, 21006 to 21012 each move on by one, and 21013 falls outside the range
  // and goes back to 21006.
  const int16_t next = gAnimPicture >= 21006 && gAnimPicture < 21013 ? int16_t(gAnimPicture + 1) : 21006;
  DrawAnimationPicture(next);
}

int16_t PostingAnimationPicture() { return gAnimPicture; }
void StopPostingAnimation() { gAnimPicture = 0; }

// The item is released rather than flipped: a close reported while the item is already off
// (the module closed its dialog on its own) must not show the panel as open.
extern "C" int32_t qvi_OnZURClose(void) {
  SetItem(1, false);
  if (gHooks.clearCurrentWorkpiece) gHooks.clearCurrentWorkpiece();
  return 0;
}

// The viewport manager is asked first. After that a window is either left open by the first group,
// switched off through its item, or offered to the wizard before it is closed by number.
void CloseFrontWindow(int16_t n) {
  if (gHooks.viewportManagerCloses && gHooks.viewportManagerCloses(n)) return;
  switch (n) {
    case 0: case 2: case 3: case 5: case 8: case 14: case 15: case 20: case 21: case 22:
    case 29: case 30: case 38: case 39: case 42: case 45: case 49: case 56: case 99:
    case 121: case 205: case 374: case 375:
      return;
    case 4:
      // The On test is needed because toggling an item that is already off would open its window
      // instead of closing it.
      if (On(3)) ToggleActionsItem(3);
      if (On(6)) ToggleActionsItem(6);
      return;
    case 10:
    case 11: ToggleActionsItem(2); return;
    case 12:
      if (On(5)) ToggleActionsItem(5);
      return;
    case 13:
      if (On(4)) ToggleActionsItem(4);
      return;
    case 17:
      if (On(6)) ToggleActionsItem(6);
      return;
    case 131: case 132: case 133: case 134: case 135: case 136: case 369: case 371:
      // The whole group is closed through window 131, whichever member was in front.
      CloseWindowByNumber(131);
      return;
    default:
      if (gHooks.wizardTakesClose && gHooks.wizardTakesClose(n)) return;
      CloseWindowByNumber(n);
      return;
  }
}

void DoCloseBox(WindowPtr window, int16_t n, Point where) {
  // TrackGoAway follows the mouse until release and is true only if it was let go inside the box,
  // so dragging out cancels the close.
  if (!TrackGoAway(window, where)) return;
  // Native windows are settled here and never reach the item handling below. Without a hook the
  // mode is 1, which leaves the window up.
  if (IsNativeSubclassedWindow(n)) {
    const int32_t mode = gHooks.nativeCloseMode ? gHooks.nativeCloseMode(n) : 1;
    if (mode == 2) CloseWindowByNumber(n);
    if (mode == 3) Hide(n);
    return;
  }
  switch (n) {
    case 10:
    case 11: ToggleActionsItem(2); return;
    case 17: ToggleActionsItem(6); return;
    case 227:
    case 232: Hide(n); return;
    default: break;
  }
  // Asked only after the switch, so the wizard cannot take the close of windows 10, 11, 17, 227 or
  // 232.
  if (gHooks.wizardTakesClose && gHooks.wizardTakesClose(n)) return;
  CloseWindowByNumber(n);
  // Window 86 goes with window 7, and the spreadsheet is reset once both have been closed.
  if (n == 7) {
    CloseWindowByNumber(86);
    if (gHooks.resetSpreadsheet) gHooks.resetSpreadsheet();
  }
  if (n == 87) gEditableListEditMode = 3;
}
