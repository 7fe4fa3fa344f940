/*
 * Switches the current CS or workgroup and then brings the windows that show it up to date. Both
 * changes end at once when the number is already current, and skip the refreshes when the setter
 * refuses it. After a successful switch come the list row, if its window is open, the redraw, the
 * part's changed mark and the captions. Stages are named to the optional step hook just before
 * they run.
 */
#include "app/context/current_cs_wg.h"

#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/partio/part_document.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/plane_items.h"

namespace {
ContextChangeHooks gHooks;

void Step(const char* name) {
  if (gHooks.step) gHooks.step(name);
}

bool WindowOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// The palette tool kind under which a workgroup change keeps the CAD palette's state.
constexpr int32_t kKeepPaletteToolKind = 5;
constexpr int16_t kAllWindows = 375;
}  // namespace

void SetContextChangeHooks(const ContextChangeHooks& hooks) { gHooks = hooks; }
const ContextChangeHooks& GetContextChangeHooks() { return gHooks; }

void ChangeCurrentCS(int16_t cs) {
  if (cs == GetCurCS()) return;
  const int16_t index = CSNumberToListIndex(cs);
  Step("SetCurCS");
  if (!SetCurCS(cs, true)) return;
  // Stored only after the CS has changed, and even while the list window is closed; just the row
  // selection below needs the window.
  SetCurCSListIndex(index);
  if (WindowOpen(kCSListWindowNumber)) {
    Step("SelectCSRow");
    if (const auto& popups = GetCSWGPopUpHooks(); popups.selectCSRow) popups.selectCSRow(index);
  }
  Step("RefreshGeoWindow");
  RefreshGeoWindow(false, nullptr);
  Step("SetPartChanged");
  SetPartChanged(true);
  Step("UpdateAxisLabels");
  UpdateAxisLabels(kAllWindows);
  // In a lathe part the construction and transform windows' numbers read as diameters or radii
  // by the new CS.
  Step("UpdateDiameterItems");
  UpdateDiameterItems(kAllWindows);
  Step("SetCSWindowCaption");
  SetCSWindowCaption();
  Step("RefreshCSPaletteItems");
  RefreshCSPaletteItems();
}

void ChangeCurrentWG(int16_t wg) {
  if (wg == GetCurWG()) return;
  // The reset runs while the old workgroup is still current.
  if (gPaletteToolKind != kKeepPaletteToolKind) {
    Step("ResetPaletteState");
    ResetPaletteState(false);
  }
  Step("SetCurWG");
  if (!SetCurWG(wg)) return;
  if (WindowOpen(kWGListWindowNumber)) {
    Step("SelectWGRow");
    // This hook takes the list index, while the text list's hook below takes the workgroup number
    // itself.
    if (gHooks.selectWGRow) gHooks.selectWGRow(WGNumberToIndex(wg));
  }
  Step("RefreshGeoWindow");
  RefreshGeoWindow(false, nullptr);
  Step("SetPartChanged");
  SetPartChanged(true);
  Step("SetWGWindowCaption");
  SetWGWindowCaption();
  if (WindowOpen(kTextListWindowNumber)) {
    Step("TellTextList");
    if (gHooks.tellTextListWG) gHooks.tellTextListWG(wg);
  }
}
