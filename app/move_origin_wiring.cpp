/*
 * Fills the hook table through which an origin move reads and writes work-piece data and has the
 * views, the render state and the dimensions brought up to date. Most hooks only adapt argument
 * types between the move and the tables. The window itself is opened from two places, the menu
 * handler and a tour step that passes other windows on to the step registered before it.
 */
#include "app/move_origin_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "display/annotations/annot_list.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "display/view/view_control.h"
#include "geometry/annotation_list.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/transforms/move_origin.h"
#include "solids/transforms/move_origin_window.h"
#include "toolpaths/solidsupport/stock_paths.h"

namespace {

TourStep gEarlierTransformStep = nullptr;

bool MoveOriginMenuCommand(const char* name, int32_t command) {
  // A null name is turned down before strcmp could read it.
  if (!name || std::strcmp(name, "MenuCommand") != 0 || command != 64) return false;
  OpenMoveOriginWindow();
  return true;
}

}  // namespace

void WireMoveOrigin() {
  InstallMovePartOrigin();
  // The table is copied as it stands, so a hook not assigned below keeps its value.
  MoveOriginHooks h = GetMoveOriginHooks();
  h.getStockBox = [](int32_t wp, int16_t cs, CBox3d* box) { return box && GetWPStockBox(wp, cs, *box); };
  h.setStockBox = [](int32_t wp, int16_t cs, const CBox3d& box) { SetWPStockBox(wp, cs, box); };
  h.partOffset = [](int32_t wp, int i) { return GetWPPartOffsetCoord(wp, i); };
  h.setPartOffset = [](int32_t wp, int i, double v) { SetWPPartOffsetCoord(wp, i, v); };
  h.getAutoPark = [](int32_t wp, int32_t flow, TPt3d* p) {
    double xyz[3];
    // The point is written only after the table has answered, so on failure the caller's value is
    // untouched.
    if (!p || !GetWPAutoParkXYZ(wp, flow, xyz)) return false;
    *p = TPt3d{xyz[0], xyz[1], xyz[2]};
    return true;
  };
  h.setAutoPark = [](int32_t wp, int32_t flow, const TPt3d& p) {
    const double xyz[3] = {p.x, p.y, p.z};
    SetWPAutoParkXYZ(wp, flow, xyz);
  };
  h.resetWorkpiecePaths = [] { ResetWorkpiecePaths(); };
  h.zoomToFit = [] { ZoomToFit(nullptr); };
  h.refreshGeoWindow = [] {
    RefreshGeoWindow(false, nullptr);
    ClearPathCache();
  };
  h.markRenderOutOfDate = [] { SetRenderCurrent(false, -1, false); };
  // Every dimension of the current workgroup measured again where the move left its entities.
  h.refreshDimensions = [] {
    const int16_t wg = GetCurWG();
    // A negative number means there is no current workgroup, hence nothing to measure.
    if (wg < 0) return;
    if (!GetWGAnnotations(wg)) LoadWGAnnotations(wg);
    // The list is marked changed only when at least one dimension was rebuilt.
    if (RebuildDimensions(GetWGAnnotations(wg)) > 0) MarkWGListChanged(wg, kGeoDimension);
  };
  SetMoveOriginHooks(h);

  RegisterMenuCommandHandler(MoveOriginMenuCommand);

  // The transforms own the step's other windows.
  gEarlierTransformStep = GetTourStep("TransformDialog");
  // The earlier step must be fetched before this registration: fetched afterwards, it could be
  // this very step, which would then call itself for any window but 37.
  RegisterTourStep("TransformDialog", [](int32_t window) {
    if (window == 37) OpenMoveOriginWindow();
    else if (gEarlierTransformStep) gEarlierTransformStep(window);
  });
}
