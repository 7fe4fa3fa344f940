// What the document-control dialog and the operation data dialog tell the program through the
// internal interface: the named callbacks of the dialog's tabs, the module's callback switch, the
// refresh after a change in the dialog, and the operation data dialog's refresh.
#include "plugins/internal/qvi.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "platform/modules.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi_framing.h"
#include "services/plugin_registries.h"
#include "toolkit/toolkit_hooks.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "ui/lists/doc_control.h"

namespace {

InternalInterfaceHooks gHooks = DefaultInternalInterfaceHooks();

void Run(void (*step)()) {
  if (step) step();
}

}  // namespace

InternalInterfaceHooks DefaultInternalInterfaceHooks() {
  InternalInterfaceHooks h;
  h.triggerClearanceRecalc = TriggerClearanceRecalc;
  // The geometry window's one cache of drawn elements is the toolpath display cache.
  h.clearDisplayCacheElements = ClearPathCache;
  h.clearDisplayCache = ClearPathCache;
  h.clearSavedProgItrState = [] {
    if (auto clear = GetOpServiceHooks().clearSavedProgItrState) clear();
  };
  h.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  h.markRenderOutOfDate = [] { SetRenderCurrent(false, -1, true); };
  h.rescaleStockForDiameterDisplay = RescaleWPStockForDiameterDisplay;
  h.resetWPStockPaths = ResetWPStockPaths;
  h.resetAllWPStockPaths = ResetWorkpiecePaths;
  h.updateAxisLabels = [] { UpdateAxisLabels(375); };
  h.callDocControlDataCallbacks = CallZURDataCallbacks;
  return h;
}

void SetInternalInterfaceHooks(const InternalInterfaceHooks& hooks) { gHooks = hooks; }
const InternalInterfaceHooks& GetInternalInterfaceHooks() { return gHooks; }

void RescaleWPStockForDiameterDisplay() {
  const auto diameter = GetToolkitHooks().diameterDisplay;
  const double factor = diameter && diameter() ? 2.0 : 0.5;
  const int32_t top = GetWPMaxID();
  for (int32_t w = 1; w <= top; ++w)
    if (WPExists(w)) SetWPStockMax(w, 0, GetWPStockMax(w, 0) * factor);
}

extern "C" {

int32_t qvi_AddUnmanagedTabToZUR(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  using Proc = void (*)(intptr_t, intptr_t, intptr_t, intptr_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbCreateUnmanagedTab");
  if (!proc) return qvi::kRefused;
  proc(a, b, c, d);
  return qvi::kOk;
}

int32_t qvi_ShowHideIntermediateToolingTab(int32_t show) {
  using Proc = void (*)(uint8_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbZURShowHideIntermediateToolingTab");
  if (!proc) return qvi::kRefused;
  proc(uint8_t(show & 0xFF));
  return qvi::kOk;
}

int32_t qvi_SuppressZURCallbacks(int32_t flag) {
  const CRTPModule* module = GetRTPModule();
  if (module && module->Module()) {
    if (auto entry = ModuleEntry<void (*)(uint8_t)>(module->Module(), "SuppressZURCallbacks"))
      entry(uint8_t(flag & 0xFF));
  }
  return qvi::kOk;
}

int32_t qvi_UpdateOnZURChange(int32_t kind, int32_t argument) {
  const InternalInterfaceHooks h = gHooks;
  const auto dialogRefresh = [&h](int32_t dialog) {
    if (h.callDlogModule) h.callDlogModule(dialog, 4, 0, 0);
  };
  const auto stockOf = [&h](int32_t wp) {
    if (h.resetWPStockPaths) h.resetWPStockPaths(wp);
  };
  const auto clearance = [&h](int32_t force) {
    if (h.triggerClearanceRecalc) h.triggerClearanceRecalc(force);
  };
  switch (kind) {
    case 0:
      clearance(1);
      dialogRefresh(0);
      dialogRefresh(1);
      break;
    case 1:
      clearance(0);
      break;
    case 2:
    case 15:
    case 16:
      Run(h.clearDisplayCacheElements);
      Run(h.clearSavedProgItrState);
      break;
    case 3:
    case 4:
      Run(h.clearDisplayCache);
      Run(h.refreshGeoWindow);
      Run(h.markRenderOutOfDate);
      break;
    case 5:
      Run(h.rescaleStockForDiameterDisplay);
      Run(h.resetAllWPStockPaths);
      Run(h.refreshGeoWindow);
      Run(h.fitViewOfEmptyPart);
      Run(h.updateAxisLabels);
      break;
    case 6:
      stockOf(argument);
      Run(h.refreshGeoWindow);
      Run(h.fitViewOfEmptyPart);
      break;
    case 7:
      stockOf(argument);
      Run(h.refreshGeoWindow);
      Run(h.markRenderOutOfDate);
      break;
    case 8:
      Run(h.refreshGeoWindow);
      Run(h.clearDisplayCacheElements);
      Run(h.clearSavedProgItrState);
      clearance(0);
      Run(h.markRenderOutOfDate);
      break;
    case 14:
      stockOf(argument);
      Run(h.refreshGeoWindow);
      break;
    default:
      break;
  }
  if (h.callDocControlDataCallbacks) h.callDocControlDataCallbacks(0);
  return qvi::kOk;
}

int32_t qvi_UpdateOpDataDlg(int32_t op) {
  if (!qvi::IsOperationNumber(op)) return qvi::kRefused;
  const InternalInterfaceHooks h = gHooks;
  if (!h.isOpDataDlgOpen || !h.isOpDataDlgOpen()) return qvi::kRefused;
  if (h.callDlogModule) h.callDlogModule(1, 2, op, 0);
  if (h.selectOpForDataDialog) h.selectOpForDataDialog(op, 1);
  return qvi::kOk;
}

}  // extern "C"
