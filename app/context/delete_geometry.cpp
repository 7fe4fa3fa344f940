#include "app/context/delete_geometry.h"

#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "toolkit/table/window_table.h"
#include "ui/markers/util_markers.h"
#include "ui/spreadsheet/sheet_window.h"

#include <algorithm>
#include <vector>

namespace {

DeleteGeometryHooks gHooks;

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kSpreadsheetWindow = 7;
constexpr int32_t kGeoEditUndo = 10;
constexpr int32_t kSpreadsheetUndo = 15;

uint32_t Now() { return gHooks.tickCount ? gHooks.tickCount() : TickCount(); }

void InvalEntity(const GeoRef& ref) {
  if (gHooks.invalEntity)
    gHooks.invalEntity(ref);
  else
    InvalGeoEntity(ref);
}

void InvalSolid(int32_t solid) {
  if (gHooks.invalSolidBox)
    gHooks.invalSolidBox(solid);
  else
    InvalGeoEntity(MakeGeoRef(solid, kGeoSolid));
}

void Repaint() {
  if (gHooks.repaintGeoWindow)
    gHooks.repaintGeoWindow();
  else
    RefreshGeoWindow(false, nullptr);
}

bool IsStashed(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && r->stashed != 0;
}

// Solids the warning is about: not made by a geometry operation (the marker field is 0) and of
// a type outside the plain body kinds.
bool NeedsSolidWarning(int32_t solid, bool wholeSolids) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r || r->useCount != 0) return false;
  const int32_t t = r->type;
  const bool plainKind = (t >= 0 && t <= 5) || (t >= 20 && t <= 25) || t == 46 || t == 47;
  if (plainKind) return false;
  return wholeSolids || r->stashed != 0;
}

// The budget of per-entity invalidation: spent once 120 ticks have passed.
struct RedrawBudget {
  uint32_t start;
  bool repaintAtEnd;
  void Spend() {
    if (!repaintAtEnd && Now() - start >= kDeletionTickBudget) repaintAtEnd = true;
  }
};

}  // namespace

void SetDeleteGeometryHooks(const DeleteGeometryHooks& hooks) { gHooks = hooks; }
const DeleteGeometryHooks& GetDeleteGeometryHooks() { return gHooks; }

void DeleteSelectedGeometry() {
  if (!GetWindowOfNumber(kGeoWindow)) return;
  if (gHooks.solidInfoEditing && gHooks.solidInfoEditing()) return;
  CSelectList& geo = GetGeoSelectList();
  CSolidList& solids = GetSolidSelectList();
  std::vector<int32_t> pickedSolids;
  solids.GetSolidsInOrder(pickedSolids);
  if (geo.Empty() && pickedSolids.empty()) return;

  const bool wholeSolids = IsDisplayBarItem6On();
  for (int32_t solid : pickedSolids) {
    if (!NeedsSolidWarning(solid, wholeSolids)) continue;
    char text[256];
    getlocalresstr(text, 3, 10);
    if (!OK_Cancel_Alert(text)) return;
    break;  // one warning for the whole selection
  }

  SetCursor(*GetCursor(watchCursor));
  const bool spreadsheetOpen = GetWindowOfNumber(kSpreadsheetWindow) != nullptr;
  PushUndoState(spreadsheetOpen ? kSpreadsheetUndo : kGeoEditUndo);

  bool solidLeftStash = false;
  if (geo.IsAllSelected()) {
    DeleteAllSelected();
    geo.Clear(false);
    solids.ClearQuiet();
  } else {
    RedrawBudget budget{Now(), false};
    if (IsDisplayBarItem5On()) {
      std::vector<GeoRef> selected;
      geo.CollectAll(selected);
      // Annotations go last and from the highest index down: removing one renumbers those
      // after it.
      std::stable_sort(selected.begin(), selected.end(), [](const GeoRef& a, const GeoRef& b) {
        const bool annA = IsAnnotationRef(a), annB = IsAnnotationRef(b);
        if (annA != annB) return annB;
        if (!annA) return false;
        return a.type != b.type ? a.type < b.type : a.slot > b.slot;
      });
      GeoRefSet deleted;
      for (const GeoRef& ref : selected) {
        budget.Spend();
        if (!budget.repaintAtEnd) InvalEntity(ref);
        DeleteGeo(ref, false, false, false);
        deleted.Add(ref);
      }
      // What is left keeps no connection to what went.
      UnlinkGeoSet(deleted);
    }
    bool anySolid = false;
    for (int32_t solid : pickedSolids) {
      if (!IsSolidLive(solid)) continue;
      if (IsStashed(solid)) {
        RemoveFromBag(solid);
        solidLeftStash = true;
      } else if (wholeSolids) {
        budget.Spend();
        if (!budget.repaintAtEnd) InvalSolid(solid);
      } else {
        continue;
      }
      DeleteGeo(MakeGeoRef(solid, kGeoSolid), false, false, true);
      InstallProfilerDrawCallback();
      anySolid = true;
    }
    if (anySolid) {
      NamedCallbackProc simDirty = nullptr;
      if (qv_GetNamedCallback("cbMachineManagerSimDirty", &simDirty) == 0 && simDirty) simDirty();
    }
    if (budget.repaintAtEnd) Repaint();
    if (solidLeftStash && gHooks.refreshSolidListWindow) gHooks.refreshSolidListWindow();
    geo.Clear(false);
    for (int32_t solid : pickedSolids)
      if (wholeSolids || IsStashed(solid) || !IsSolidLive(solid)) solids.RemoveBody(solid, false);
  }

  TrimGeoLists(GetCurWG());
  // Markers shown over what may have gone are hidden, and their table and shapes freed; the
  // next rebuild makes them from the selection again.
  if (UtilMarkersShown()) {
    HideUtilMarkers(true);
    ResetUtilMarkers();
  }
  // The sheet's rows may name what went: the sheet starts again from one empty row (the undo step
  // of kind 15 holds its rows).
  if (spreadsheetOpen) EmptySpreadWalker();
  const WindowTableHooks& w = GetWindowTableHooks();
  if (gPaletteToolKind == 12 && !spreadsheetOpen && w.itemOn && w.itemOn(2, 2)) {
    if (w.refreshCadPalette) w.refreshCadPalette();
    if (w.redrawCadPalette) w.redrawCadPalette(12);
  }
  if (gHooks.refreshSelectionPalettes) gHooks.refreshSelectionPalettes();
  InitCursor();
}
