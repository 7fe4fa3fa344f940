#include "app/transforms_wiring.h"

#include <cstring>

#include "app/current_context.h"
#include "app/dialog_events.h"
#include "app/event_pending.h"
#include "app/pending_calls.h"
#include "app/utility_windows.h"
#include "display/annotations/annot_list.h"
#include "document/undo/undo_manager.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "machine/def/mach_queries.h"
#include "plugins/script/dialogs_tour.h"
#include "services/alerts.h"
#include "solids/table/screen_boxes.h"
#include "solids/transforms/shrinkage.h"
#include "solids/transforms/sort_window.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_windows.h"

namespace {


// Geometry menu commands 54 (the palette), 56 to 60 (windows 32 to 36, from the menu) and 71
// (the sort window, 82).
bool TransformMenuCommand(const char* name, int32_t command) {
  if (name && std::strcmp(name, "MenuCommand") == 0) {
    if (command == 54) {
      OpenDupAndPalette(false);
      return true;
    }
    if (command >= 56 && command <= 60) {
      OpenTransformWindow(int16_t(command - 24), true, false);
      return true;
    }
    if (command == 71) {  // the sort of drill positions
      OpenSortWindow(false);
      return true;
    }
  }
  return false;
}

}  // namespace

void WireTransforms() {
  InstallTransformWindows();
  TransformHooks t = GetTransformHooks();
  t.plainLathe = [] { return IsPlainLathe(); };
  t.allWorkgroups = RepeatTransformPage;
  t.transformAttributes = [](const GeoRef& ref, int32_t code, const trMatrix& m) {
    double values[12];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) values[r * 4 + c] = m.m[r][c];
    TransformAttributes(ref, code, values);
  };
  // Each copy of a run starts as a duplicate in place of the selection, which the step then
  // moves; the selected solids go along when the display bar shows them.
  t.copySelectedToWorkgroup = [] {
    const int16_t wg = GetCurWG();
    if (wg >= 1) CopySelectedGeometry(wg, wg, true, false, true, true);
  };
  // A moved point, line or circle: the dimensions that measure it show its new measure.
  t.refreshDimensionsOf = [](int16_t wg, const GeoRef& ref) {
    if (!GetWGAnnotations(wg)) LoadWGAnnotations(wg);
    if (RefreshDimensionsOf(GetWGAnnotations(wg), ref) > 0) MarkWGListChanged(wg, kGeoDimension);
  };
  SetTransformHooks(t);

  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(TransformMenuCommand);
  SetEventPendingHooks(events);

  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.scaleSelection = [](bool replace) { ApplyShrinkage(replace); };
  // Workgroup list entry 7: the palette with its all-workgroups check on; entries 8 to 12 the
  // pages 3 to 7, windows 32 to 36 from the menu with the check on.
  u.openTransformPalette = [](int32_t how) { OpenDupAndPalette(how != 0); };
  u.openTransformPage = [](int32_t page) {
    if (page >= 3 && page <= 7) OpenTransformWindow(int16_t(page + 29), true, true);
  };
  // Entry 14: the sort window with its all-workgroups check on.
  u.openWindow82 = [](int32_t how) { OpenSortWindow(how != 0); };
  SetUtilityWindowHooks(u);

  RegisterTourStep("DuplicateAndDialog", [](int32_t) { OpenDupAndPalette(false); });
  RegisterTourStep("ResetDuplicateMode", [](int32_t) { HandleDupAndItem(kDupAndForceDepth, true); });
  RegisterTourStep("TransformDialog", [](int32_t window) {
    if (window >= 32 && window <= 36) OpenTransformWindow(int16_t(window), true, false);
    if (window == kSortWindow) OpenSortWindow(false);
  });
}
