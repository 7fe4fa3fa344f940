/*
 * Each item function gathers references from the selection, and `CreateDimension` turns them into
 * dimensions in the current workgroup's list. Building is tried on a throwaway `CDimension` before
 * `PushUndoState`, so that a selection which cannot be built opens no undo step. After a success
 * `AfterCreating` marks the part changed and clears the selection, once per command. Two-entity
 * items stop at the first suitable partner, while per-entity items make one dimension for each
 * usable reference.
 */
#include "display/annotations/dimension_commands.h"

#include <cmath>
#include <vector>

#include "display/annotations/annot_list.h"
#include "display/annotations/dimension.h"
#include "display/geowindow/geo_entities.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_events.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

namespace {

constexpr int32_t kUndoKind = 10;
constexpr int32_t kCreatedEvent = 0;

// A reference with its x and y in the CS that was current when it was collected; z is dropped, so
// the tests on it compare within the XY plane.
struct Located {
  GeoRef ref;
  double x = 0, y = 0;
};

// The position of a point or hole feature in the current CS; false when it cannot be read.
bool PositionOf(const GeoRef& ref, double& x, double& y) {
  const int16_t cs = GetCurCS();
  if (ref.type == kGeoPoint) {
    trPoint p;
    if (!GetPointInCS(ref.slot, cs, p)) return false;
    x = p.x, y = p.y;
    return true;
  }
  if (ref.type == kGeoHole) {
    double axis[6];
    // Success is 0 here, the reverse of the bool that the point branch gets. Only the first two of
    // the six values are used.
    if (GetHoleFeaturePosInCS(ref.slot, cs, axis) != 0) return false;
    x = axis[0], y = axis[1];
    return true;
  }
  return false;
}

// The tolerance is absolute and inclusive: with 5e-5, values 0.00004 apart coincide and values
// 0.00006 apart do not.
bool Near(double a, double b) { return std::fabs(a - b) <= kDimCoincide; }

std::vector<GeoRef> SelectedOfKind(int32_t kind) {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectOfKind(kind, refs);
  return refs;
}

// The selected points and holes in selection order, with their positions (unreadable ones
// passed over).
std::vector<Located> PointsAndHolesInOrder() {
  std::vector<GeoRef> all;
  GetGeoSelectList().CollectAll(all);
  std::vector<Located> out;
  for (const GeoRef& r : all) {
    Located l{r};
    if ((r.type == kGeoPoint || r.type == kGeoHole) && PositionOf(r, l.x, l.y)) out.push_back(l);
  }
  return out;
}

// The points, then the holes, of the selection.
std::vector<GeoRef> PointsThenHoles() {
  std::vector<GeoRef> out = SelectedOfKind(kGeoPoint);
  const std::vector<GeoRef> holes = SelectedOfKind(kGeoHole);
  out.insert(out.end(), holes.begin(), holes.end());
  return out;
}

// The trial dimension is dropped on return, so nothing reaches the annotation list;
// `CreateDimension` builds its own again.
bool Buildable(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind) {
  CDimension d;
  return d.Create(a, b, c, kind);
}

void AfterCreating() {
  SetPartChanged(true);
  GetGeoSelectList().Clear(true);
}

// Items 2 to 4: the anchor and the first later point or hole that the test tells apart from it.
template <typename Apart>
void TwoEntityItem(int32_t kind, Apart apart) {
  const std::vector<Located> pts = PointsAndHolesInOrder();
  if (pts.size() < 2) return;
  const Located& a = pts.front();
  for (size_t i = 1; i < pts.size(); ++i) {
    // With the anchor at (0,0) and later picks (0,5) and (3,5), item 3 passes over the first
    // because its x coincides and uses the second.
    if (!apart(a, pts[i])) continue;
    CreateDimensionUndoable(&a.ref, &pts[i].ref, nullptr, kind);
    // The first partner that stands apart ends the search, whether or not its dimension could be
    // created.
    return;
  }
}

// Items 5, 6, 7, 9 and 10: one dimension per entity, all in one undo step that is opened only
// when at least one of them can be built.
void PerEntityItem(const std::vector<GeoRef>& refs, int32_t kind, bool skipOrigin) {
  std::vector<GeoRef> use;
  for (const GeoRef& r : refs) {
    if (skipOrigin) {
      double x = 0, y = 0;
      // Both coordinates must be near zero to skip. A point at (0,5) goes on to `Buildable`, as
      // does an entity whose position cannot be read.
      if (PositionOf(r, x, y) && Near(x, 0) && Near(y, 0)) continue;
    }
    if (Buildable(&r, nullptr, nullptr, kind)) use.push_back(r);
  }
  if (use.empty()) return;
  PushUndoState(kUndoKind);
  bool made = false;
  // The call stands left of `||` so that it runs for each reference; with `made` first, creation
  // would stop after the first success.
  for (const GeoRef& r : use) made = CreateDimension(&r, nullptr, nullptr, kind) || made;
  if (made) AfterCreating();
}

}  // namespace

// Opens no undo step and leaves the selection and the changed mark alone; callers do that around
// it, which lets a batch share one step.
bool CreateDimension(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind) {
  CDimension d;
  if (!d.Create(a, b, c, kind)) return false;
  const int16_t wg = GetCurWG();
  AnnotationList* store = GetWGAnnotations(wg);
  if (!store) return false;
  const int32_t index = CAnnotList(store).AddDimension(d);
  if (index < 0) return false;
  const GeoRef made = MakeGeoRef(index + 1, kGeoDimension);  // references count from 1
  DrawGeoEntity(made, false, 0);
  if (wg > 0) CallGeomCallbacks(wg, made, kCreatedEvent);
  return true;
}

// The annotation list is checked along with the build because `CreateDimension` gives up without
// one, and by then the undo step would be open.
bool CreateDimensionUndoable(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind) {
  if (!Buildable(a, b, c, kind) || !GetWGAnnotations(GetCurWG())) return false;
  PushUndoState(kUndoKind);
  if (!CreateDimension(a, b, c, kind)) return false;
  AfterCreating();
  return true;
}

void DimensionItem2() {
  TwoEntityItem(1, [](const Located& a, const Located& p) { return !(Near(a.x, p.x) && Near(a.y, p.y)); });
}
void DimensionItem3() {
  TwoEntityItem(2, [](const Located& a, const Located& p) { return !Near(a.x, p.x); });
}
void DimensionItem4() {
  TwoEntityItem(3, [](const Located& a, const Located& p) { return !Near(a.y, p.y); });
}
void DimensionItem5() { PerEntityItem(PointsThenHoles(), 4, true); }
void DimensionItem6() { PerEntityItem(PointsThenHoles(), 5, true); }
void DimensionItem7() { PerEntityItem(PointsThenHoles(), 10, false); }

void DimensionItem8() {
  const std::vector<GeoRef> points = SelectedOfKind(kGeoPoint);
  if (points.size() > 2) {
    // Three or more points win over selected lines: the first three are used, and the lines are
    // not tried even if this angle cannot be built.
    CreateDimensionUndoable(&points[0], &points[1], &points[2], 7);
    return;
  }
  const std::vector<GeoRef> lines = SelectedOfKind(kGeoLine);
  if (lines.size() >= 2) CreateDimensionUndoable(&lines[0], &lines[1], nullptr, 6);
}

void DimensionItem9() { PerEntityItem(SelectedOfKind(kGeoCircle), 9, false); }
void DimensionItem10() { PerEntityItem(SelectedOfKind(kGeoCircle), 8, false); }

void RunDimensionItem(int16_t item) {
  switch (item) {
    case 2: DimensionItem2(); break;
    case 3: DimensionItem3(); break;
    case 4: DimensionItem4(); break;
    case 5: DimensionItem5(); break;
    case 6: DimensionItem6(); break;
    case 7: DimensionItem7(); break;
    case 8: DimensionItem8(); break;
    case 9: DimensionItem9(); break;
    case 10: DimensionItem10(); break;
    default: break;
  }
}
