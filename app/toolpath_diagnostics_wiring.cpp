/*
 * Hands the listing exports and the debug drawing the functions they need from the layers above
 * them: the geometry window, the connect-points window and the work-piece table.
 * WireToolpathDiagnostics only installs callbacks; the rest runs later, when a menu choice reaches
 * DiagnosticsMenuItem or when an export or a debug mark calls its hook. No state is kept here.
 */
#include "app/toolpath_diagnostics_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "display/geowindow/geo_repaint.h"
#include "exchange/listings/debug_marks.h"
#include "exchange/listings/gouge_probe.h"
#include "exchange/listings/op_data_export.h"
#include "exchange/listings/toolpath_geometry.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "ui/dialogs/cadpalette/construction_windows.h"

namespace {

constexpr int32_t kDiagnosticsMenu = 138;
constexpr double kSmallestSplineStep = 5e-05;
constexpr double kSplineTurnLimit = 25.0;  // degrees: a sharper corner ends a curve

// The menu number sits in the upper 16 bits of the command and the item in the lower 16: 9043980
// is 138 * 65536 + 12, so menu 138, item 12. True means the command was one of these, even when
// the item then found nothing to do.
bool DiagnosticsMenuItem(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuItem") != 0 || (command >> 16) != kDiagnosticsMenu) return false;
  switch (command & 0xFFFF) {
    case 10:
      ProbeBallToolGouge();
      return true;
    case 11:
      ToolpathToPoints();
      return true;
    case 12: {
      // The curves take their parameterisation and their step from the connect-points window:
      // nothing without it, or with a step too small to resample by.
      if (!GetWindowOfNumber(kConnectPointsWindow)) return true;
      const double step = GetItemReal(kConnectPointsWindow, 7);
      // A step of exactly 5e-05 is refused too. The pop-up counts from 1 and the parameterisation
      // from 0, so choice 1 is passed as 0.
      if (step > kSmallestSplineStep)
        ToolpathToSplines(TKGetPopUpValue(kConnectPointsWindow, 10) - 1, kSplineTurnLimit, step);
      return true;
    }
    case 13:
      ExportStockDefinition();
      return true;
    case 14:
      ExportOpDataTxt();
      return true;
    default:
      return false;
  }
}

// False leaves the box untouched, so its contents count only after true.
bool WorkpieceStockBox(int32_t workpiece, CBox3d& box) {
  if (!GetWPRecord(workpiece)) return false;
  for (int i = 0; i < 3; ++i) {
    (&box.min.x)[i] = GetWPStockMin(workpiece, i);
    (&box.max.x)[i] = GetWPStockMax(workpiece, i);
  }
  return true;
}

void RepaintGeoWindow(bool full) {
  if (full) RedrawGeoWindow(kDebugMarkWindowSlot, true, false);
  else RefreshGeoWindow(false, nullptr);
}

}  // namespace

void WireToolpathDiagnostics() {
  // The slicing kernel's debug figures, and the marks of the other engines, in the geometry
  // window.
  DebugMarkHooks marks;
  marks.setPortSlot = SetPortSlot;
  marks.resetPathPen = ResetPathPen;
  marks.setDisplayCS = SetDisplayCS;
  marks.drawPathFeature = [](const CFeature& f, int penMode, int colour) { DrawPathFeature(f, penMode, colour); };
  marks.repaintGeoWindow = RepaintGeoWindow;
  SetDebugMarkHooks(marks);
  SetDebugFeatureSink([](const CFeature& f) { DebugDrawFeature(f, false); });
  RegisterMenuCommandHandler(DiagnosticsMenuItem);
  // Starts from default hooks instead of reading back the installed ones, so a field not assigned
  // here is passed on at its default.
  OpDataExportHooks h;
  h.ownerWindow = qv_GetAppWindowHandle;
  h.workpieceStockBox = WorkpieceStockBox;
  SetOpDataExportHooks(h);
}
