#include "app/context/delete_wiring.h"

#include "app/context/delete_geometry.h"
#include "app/context/delete_selected.h"
#include "app/context/delete_wg.h"
#include "app/current_context.h"
#include "app/globals.h"
#include "app/pick_handover.h"
#include "app/tile_drawing.h"
#include "app/window_table.h"
#include "document/processes/process_transfer.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/solution_list.h"
#include "platform/windows.h"
#include "toolkit/dlog/item_handlers.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/contour/comparison_support.h"
#include "ui/spreadsheet/shape_loading.h"

namespace {

// The bin of a tile drag deletes the dragged list's selection.
void DeleteDraggedSelection(int32_t window) {
  const int16_t former = gFrontWorkWindow;
  gFrontWorkWindow = int16_t(window);
  DeleteSelected(1);
  gFrontWorkWindow = former;
}

constexpr int16_t kPickPalette = 15;
constexpr int16_t kCadPalette = 10;
constexpr int16_t kPromptWindow = 11;

// Back to the tool the candidates were picked for: the CAD palette and the prompt window come
// back with the prompt in front and its first field's text selected.
void ReturnToToolState(int32_t state) {
  CloseWindowByNumber(kPickPalette);
  for (int16_t n : {kCadPalette, kPromptWindow})
    if (WindowPtr w = GetWindowOfNumber(n)) ShowWindow(w);
  if (WindowPtr w = GetWindowOfNumber(kPromptWindow)) SelectWindow(w);
  gPaletteToolState = state;
  Inputs().SelectFieldText(5);
  // Picking starts again with nothing picked: the tool takes its inputs afresh.
  ToolStatePick(false, kNoGeoRef, false, false, nullptr, -1, -1);
}

void WirePickPalette() {
  PickPaletteHooks pick;
  pick.eraseScratchDrawing = [] { RefreshGeoWindow(false, nullptr); };
  pick.toggleItem = [](int16_t item) {
    if (const auto toggle = GetWindowTableHooks().toggleItem) toggle(kPickPalette, item, false);
  };
  pick.closePickPalette = [] { CloseWindowByNumber(kPickPalette); };
  // The shell's tool state is the picking state itself while candidates are picked; the state
  // to go back to is the one the prompt kept when its Apply started the picking.
  pick.toolState = [] { return GetReturnToolState(); };
  pick.setToolState = [](int32_t state) { gPaletteToolState = state; };
  pick.returnToToolState = ReturnToToolState;
  pick.enterSheetPoint = EnterPointIntoSheetRow;
  SetPickPaletteHooks(pick);
  RegisterWindowItemHandler(kPickPalette, WindowItemHandler{[](int16_t, int16_t item) { HandlePickPaletteItem(item); }, nullptr});
}

}  // namespace

void WireDeletion() {
  WirePickPalette();
  CurrentContextHooks context = GetCurrentContextHooks();
  context.deleteWorkgroup = [](int16_t wg, bool reset, bool silent) { DeleteWorkgroup(wg, reset, silent); };
  context.collectWorkgroups = CollectWorkgroupsOfKinds;
  context.enterWorkgroup = EnterWalkedWorkgroup;
  context.restoreWorkgroup = RestoreWalkedWorkgroup;
  SetCurrentContextHooks(context);

  TileDragHooks drag = GetTileDragHooks();
  drag.deleteSelected = DeleteDraggedSelection;
  SetTileDragHooks(drag);

  SetProcessCutDeleter([] { DeleteDraggedSelection(5); });

  GeoClipboardHooks clip = GetGeoClipboardHooks();
  clip.deleteSelection = DeleteSelectedGeometry;
  SetGeoClipboardHooks(clip);
  SetComparisonGeometryDeleter(DeleteSelectedGeometry);

  DeleteSelectedHooks selected = GetDeleteSelectedHooks();
  selected.updateDeleteButton = [] {
    if (const auto update = GetWindowTableHooks().updateDeleteButton) update();
  };
  SetDeleteSelectedHooks(selected);
}
