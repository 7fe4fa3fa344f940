#include "app/context/delete_selected.h"

#include "app/globals.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "platform/windows.h"
#include "services/plugin_registries.h"

#include <vector>

namespace {

constexpr int16_t kGeoWindow = 9;
// The undo state of a geometry edit.
constexpr int32_t kGeoEditUndoKind = 10;

// The selected geometry of the current workgroup. Solids, the shape spreadsheet's rows and the
// 120-tick redraw budget come with the full deletion (docs/pending.md).
void DeleteGeometrySelection() {
  if (!GetWindowOfNumber(kGeoWindow)) return;
  CSelectList& selection = GetGeoSelectList();
  std::vector<GeoRef> selected;
  selection.CollectAll(selected);
  if (selected.empty()) return;
  PushUndoState(kGeoEditUndoKind);
  GeoRefSet deleted;
  for (const GeoRef& ref : selected) {
    DeleteGeo(ref, false, true, true);
    deleted.Add(ref);
  }
  // What is left keeps no connection to what went.
  UnlinkGeoSet(deleted);
  selection.Clear(false);
  InvalWindow(kGeoWindow);
}

}  // namespace

int16_t DeleteSelected(int16_t confirm) {
  (void)confirm;  // no branch built yet asks
  switch (gFrontWorkWindow) {
    case 3: case 4: case 5: case 23: case 52: case 57: case 201:
      return 0;  // the list windows' deletions are not built yet
    default:
      break;
  }
  if (IsRenderMode()) return 0;  // the cut part is being rendered
  DeleteGeometrySelection();
  int32_t none = -1;
  CallSelectionCallbacks(0, &none);
  CloseWindowByNumber(218);
  CloseWindowByNumber(219);
  return 0;
}
