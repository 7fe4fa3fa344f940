/*
 * Joins the display toolbar to the shell by filling hook records with small adapters. The
 * toolbar's own record is built from scratch, while the records shared with other wiring are
 * fetched, changed and put back, so hooks already in them survive. The two steps registered by
 * name both end in RefreshToolbarItems, which is how the toolbar follows start-up and the opening
 * or closing of a part.
 */
#include "app/display_toolbar_wiring.h"

#include <chrono>
#include <thread>

#include "app/actions_palette.h"
#include "app/auto_trace.h"
#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/startup_hooks.h"
#include "app/window_helpers.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/pre_select.h"
#include "document/partio/part_document.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "platform/menus.h"
#include "plugins/script/resource_editor.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/solid_list.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/annot_text_edit.h"
#include "ui/framework/display_toolbar.h"

namespace {

// A command without an item in menu 4, or a menu that cannot be had, is passed over, so callers
// need not check first.
void CheckViewCommand(int32_t command, bool on) {
  const int16_t item = CommandToMenuItem(4, command);
  if (MenuHandle m = GetMenuHandle(4); m && item > 0) CheckItem(m, item, on);
}

}  // namespace

void WireDisplayToolbar() {
  DisplayToolbarHooks h;
  h.partOpen = IsPartOpen;
  h.refreshDoItButtons = UpdateCAMPaletteItems;
  // The window table's hook is looked up at each call rather than copied here, so it may be set
  // after this wiring has run.
  h.refreshDeleteButton = [] {
    if (const WindowTableHooks& t = GetWindowTableHooks(); t.updateDeleteButton) t.updateDeleteButton();
  };
  h.redrawGeoWindow = RefreshGeoWindowIfPartOpen;
  h.solidsShownChanged = [] {
    InstallProfilerDrawCallback();
    qv_HFReloadBoreInfo(-1);
  };
  h.checkViewCommand = CheckViewCommand;
  h.clearFaceEdgeSelection = [] { GetSolidSelectList().Clear(true); };
  h.updateAxisLabels = [] { UpdateAxisLabels(375); };
  h.switchProfiler = [](bool on) { SetProfilerMode(on ? ProfilerMode() : 0); };
  h.profilerMode = ProfilerMode;
  h.setPreSelection = EnablePreSelect;
  h.preSelectionPossible = CanPreSelect;
  h.toggleItem23 = ToggleDisplayBarItem23;
  h.endAnnotationEditing = EndAnnotTextEdit;
  // Ticks are sixtieths of a second and the division drops the remainder: 30 ticks sleep 500 ms, 1
  // tick sleeps 16 ms. The calling thread is blocked meanwhile.
  h.delayTicks = [](int32_t ticks) { std::this_thread::sleep_for(std::chrono::milliseconds(ticks * 1000 / 60)); };
  SetDisplayToolbarHooks(h);
  // The curve tools turn items on (item 5 after a shape offset) through the toolbar.
  CurveToolHooks curves = GetCurveToolHooks();
  curves.displayBarItemOn = [](int item) { return GetDisplayBarItem(int16_t(item)) != 0; };
  // With the toolbar closed only the stored value is written. With it open, switching item 5 on
  // has its own toggle, and another item is handled only when its state differs from the wanted
  // one, so asking for a state already held does nothing.
  curves.setDisplayBarItem = [](int item, bool on) {
    if (!IsToolbarOpen())
      SetDisplayBarItem(int16_t(item), on ? 1 : 0);
    else if (item == 5 && on)
      ToggleDisplayBarItem5();
    else if ((GetDisplayBarItem(int16_t(item)) != 0) != on)
      HandleDisplayBarItem(int16_t(item));
  };
  SetCurveToolHooks(curves);
  // The automatic trace shows the toolbar's stored defaults before it records.
  AutoTraceHooks trace = GetAutoTraceHooks();
  trace.showDlogDefaults = [](int16_t window) {
    return window == kToolbarWindow ? int16_t(ShowToolbarDefaults()) : int16_t(0);
  };
  SetAutoTraceHooks(trace);
  SetParkedWindowsMovedHook([] {
    if (IsResourceEditorLoaded()) PlaceResourceToolButton();
  });
  InstallToolbarServices();
  // Dialogs centred over the drawing leave the toolbar's strip out of the drawing's height.
  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.viewBarMode = [] { return int32_t(ToolbarViewBarMode()); };
  SetWindowHelperHooks(helpers);
  CAMPaletteHooks cam = GetCAMPaletteHooks();
  cam.showElapsedTime = SetToolbarMessage;
  SetCAMPaletteHooks(cam);
  RegisterAppStep("RefreshDisplayToolbarButtons", [] {
    RefreshToolbarItems();
    return true;
  });
  RegisterPartFlowStep("UpdateDisplayBar", [] {
    // Without a part the saved selections have nothing to refer to, so they are dropped before the
    // items are refreshed.
    if (!IsPartOpen()) {
      DiscardSavedGeometrySelection();
      DiscardSavedSolidSelection();
    }
    RefreshToolbarItems();
    return true;
  });
}
