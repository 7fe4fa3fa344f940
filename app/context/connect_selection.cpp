/*
 * Runs one connect edit on the geometry selection, chosen by how many entities are selected and
 * how many of them are points. For two entities that are not points, IntersectionState turns their
 * types into the palette state MakeIntersectionPoints needs, or 0 for a pair it does not serve.
 * The selection is then cleared and listeners are told, even when the mix fitted no branch; an
 * empty selection returns before that.
 */
#include "app/context/connect_selection.h"

#include "app/context/delete_geometry.h"
#include "app/selection_buttons.h"
#include "document/undo_registry.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "pathdata/constructions/palette_constructions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kGeoEditUndo = 10;

// The palette states whose intersection makers fit a pair of types.
int32_t IntersectionState(int32_t a, int32_t b) {
  // Sorting lets circle and line match the same test as line and circle; it relies on kGeoLine
  // being below kGeoCircle and both below kGeoCurve.
  if (a > b) std::swap(a, b);
  if (a == kGeoLine && b == kGeoLine) return 4;
  if (a == kGeoLine && b == kGeoCircle) return 5;
  if (a == kGeoCircle && b == kGeoCircle) return 6;
  if (b == kGeoCurve && (a == kGeoLine || a == kGeoCircle || a == kGeoCurve)) return 36 + (a == kGeoLine ? 0 : a == kGeoCircle ? 1 : 2);
  return 0;
}

}  // namespace

void CreateIntersectionPoints(const GeoRef& a, const GeoRef& b) {
  const int32_t state = IntersectionState(a.type, b.type);
  if (state != 0) MakeIntersectionPoints(state, a, b);
}

int32_t ConnectSelection() {
  CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> selected;
  sel.CollectAll(selected);
  const size_t n = selected.size();
  if (n == 0) return 0;
  std::vector<GeoRef> points, others;
  for (const GeoRef& r : selected) (r.type == kGeoPoint ? points : others).push_back(r);
  const size_t p = points.size();
  if (p == n) {
    PushUndoState(kGeoEditUndo);
    UnjoinSelected();
  } else if (n == 2 && p == 1) {
    JoinSelectedPointToEntity();
  } else if (n == 2 && p == 0) {
    CreateIntersectionPoints(others[0], others[1]);
  } else if (n == 3 && p == 1) {
    PushUndoState(kGeoEditUndo);
    JoinEntitiesAtPoint(others[0], others[1], points[0], true);
  }
  // Cleared after the edits, since UnjoinSelected and JoinSelectedPointToEntity are passed no
  // entities and work from the selection.
  sel.Clear(true);
  if (const auto refresh = GetDeleteGeometryHooks().refreshSelectionPalettes) refresh();
  // Plug-ins, the palette tool's pick and the selection's windows hear that it is empty now.
  NotifySelectionChanged();
  return 0;
}
