/*
 * Keeps polygon sets in grid coordinates and combines them behind a cached box in real
 * coordinates. The operators refresh both boxes first, settle what the boxes alone can decide, and
 * otherwise pass a copy of the right operand to ReplaceBy. Regions store only grid points, so
 * SetPolyGridBox has to run before points are converted, and changing the grid later changes what
 * existing regions mean.
 */
#include "tools/polygons/poly_region.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_writer.h"
#include "services/log.h"
#include "tools/polygons/poly_boolean.h"

namespace {

double gOriginX = 0, gOriginY = 0, gScaleX = 1, gScaleY = 1;
uint64_t gBooleanRuns = 0;

constexpr double kEmptyMax = -3.4e38;
constexpr double kEmptyMin = 3.4e38;

// The limits are inverted, so the first point replaces all four. Such a box also counts as
// disjoint from any ordinary box and from another empty one, which lets -= and &= skip empty
// regions.
PolyRegionBox EmptyBox() { return {kEmptyMax, kEmptyMax, kEmptyMin, kEmptyMin}; }

bool Disjoint(const PolyRegionBox& a, const PolyRegionBox& b) {
  // The comparisons are strict: boxes that merely touch are not disjoint.
  return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

// Rounds to the nearest step and shifts by half the grid, so the origin itself becomes -524288.
// The lower test is negated so that it catches a NaN as well.
int32_t ToGrid(double v, double origin, double scale) {
  double g = std::floor((v - origin) * scale + 0.5) - 524288.0;
  // Far off the box the value stays off the grid, but the cast stays defined.
  if (!(g >= double(INT32_MIN))) g = double(INT32_MIN);
  if (g > double(INT32_MAX)) g = double(INT32_MAX);
  return int32_t(g);
}

}  // namespace

// The margin also keeps the divisor above zero for a box without extent. For x from 0 to 10 the
// scale is 1048575 / 10.02, about 104648.2; x = 0 then lies 1046.48 steps from the origin and
// becomes 1046 - 524288 = -523242.
void SetPolyGridBox(double minX, double minY, double maxX, double maxY) {
  const double margin = 0.01;  // 200 times 5e-5
  gOriginX = minX - margin;
  gOriginY = minY - margin;
  gScaleX = 1048575.0 / (maxX - minX + 2 * margin);
  gScaleY = 1048575.0 / (maxY - minY + 2 * margin);
}

PolyGridPoint PointToGrid(double x, double y) { return {ToGrid(x, gOriginX, gScaleX), ToGrid(y, gOriginY, gScaleY)}; }

void GridToPoint(PolyGridPoint g, double* x, double* y) {
  *x = (double(g.x) + 524288.0) / gScaleX + gOriginX;
  *y = (double(g.y) + 524288.0) / gScaleY + gOriginY;
}

uint64_t PolyRegion::BooleanRuns() { return gBooleanRuns; }

PolyRegion::PolyRegion() : set_(new PolySet(nullptr)), boxValid_(0), box_(EmptyBox()) {}

PolyRegion::PolyRegion(const PolyRegion& other)
    : set_(new PolySet(CopyPolySet(*other.set_))), boxValid_(other.boxValid_), box_(other.box_) {}

PolyRegion& PolyRegion::operator=(const PolyRegion& other) {
  if (this == &other) return *this;
  // The copy is made before the old set is freed, so a failed copy leaves this region as it was.
  PolySet copy = CopyPolySet(*other.set_);
  FreePolySet(set_);
  *set_ = copy;
  boxValid_ = other.boxValid_;
  box_ = other.box_;
  return *this;
}

PolyRegion::~PolyRegion() {
  FreePolySet(set_);
  delete set_;
}

void PolyRegion::Clear() {
  FreePolySet(set_);
  boxValid_ = 0;
}

void PolyRegion::UpdateBox() {
  if (boxValid_) return;
  // An empty set also gets a valid box, the inverted one.
  boxValid_ = 1;
  box_ = EmptyBox();
  PolySet s = *set_;
  if (!s) return;
  PolyArea* a = s;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        double x, y;
        GridToPoint(v->point.g, &x, &y);
        box_.maxX = std::max(box_.maxX, x);
        box_.maxY = std::max(box_.maxY, y);
        box_.minX = std::min(box_.minX, x);
        box_.minY = std::min(box_.minY, y);
        v = v->next;
      } while (v != c->head);
    }
    a = a->next;
  } while (a != s);
}

// The boolean works on its operands in place, so other must be expendable. On failure the result
// is null and this region ends up empty; the run is counted either way.
void PolyRegion::ReplaceBy(PolyRegion& other, int op) {
  PolySet result = nullptr;
  ++gBooleanRuns;
  const int code = PolySetBoolean(set_, other.set_, &result, op);
  if (code != 0) KvLogInfo("grid region: polygon boolean %d failed with code %d", op, code);
  // An operand that was moved into the result is null now; what is left is this region's old set.
  FreePolySet(set_);
  *set_ = result;
}

PolyRegion& PolyRegion::operator|=(PolyRegion& other) {
  if (this == &other) return *this;
  UpdateBox();
  other.UpdateBox();
  const PolyRegionBox b = box_, o = other.box_;
  // The box of a union follows from the two operand boxes, so the result's vertices need no walk.
  box_ = {std::max(b.maxX, o.maxX), std::max(b.maxY, o.maxY), std::min(b.minX, o.minX), std::min(b.minY, o.minY)};
  // The union may move the other operand into the result: it is given a copy.
  PolyRegion keep(other);
  ReplaceBy(keep, kPolyUnion);
  boxValid_ = 1;
  return *this;
}

PolyRegion& PolyRegion::operator-=(PolyRegion& other) {
  UpdateBox();
  other.UpdateBox();
  // Nothing to subtract: the region and its valid box stay as they are, also when this region is
  // empty.
  if (Disjoint(box_, other.box_)) return *this;
  if (this == &other) {
    Clear();
  } else {
    PolyRegion keep(other);
    ReplaceBy(keep, kPolyDifference);
  }
  boxValid_ = 0;
  return *this;
}

PolyRegion& PolyRegion::operator&=(PolyRegion& other) {
  if (this == &other) return *this;
  UpdateBox();
  other.UpdateBox();
  if (Disjoint(box_, other.box_)) {
    // Disjoint boxes cannot share any area, so the intersection is empty without a run.
    FreePolySet(set_);
  } else {
    PolyRegion keep(other);
    ReplaceBy(keep, kPolyIntersection);
  }
  boxValid_ = 0;
  return *this;
}

bool PolyRegion::SetFromPoly3D(const CPoly3D& ring) {
  Clear();
  const int32_t n = ring.size();
  if (n == 0) return false;
  PolyContour* c = nullptr;
  try {
    // Starting with the last point drops a repeated closing point: for the ring A B C A the first
    // A equals before and is skipped, which leaves B, C, A.
    PolyGridPoint before = PointToGrid(ring.points[n - 1].x, ring.points[n - 1].y);
    for (int32_t i = 0; i < n; ++i) {
      const PolyGridPoint g = PointToGrid(ring.points[i].x, ring.points[i].y);
      if (!PolyPointOnGrid(g)) {
        // Off the grid the exact arithmetic of the booleans would overflow.
        KvLogInfo("grid region: ring point (%g, %g) lies outside the polygon grid", ring.points[i].x, ring.points[i].y);
        FreeContour(&c);
        return false;
      }
      if (PolyPointsDiffer(g, before)) AppendVertex(&c, g);
      before = g;
    }
    if (!c || !PrepareContour(c)) {
      FreeContour(&c);
      return false;
    }
    // The ring may run either way. It has to be outer here, because AddContour would look for an
    // enclosing area for a hole.
    if (!IsOuterContour(c)) ReverseContour(c);
    AddContour(set_, c);
  } catch (const PolyError&) {
    FreeContour(&c);
    Clear();
    return false;
  }
  boxValid_ = 1;
  // The box comes from the ring's own real coordinates, not from the rounded grid points.
  box_ = {ring.box.max.x, ring.box.max.y, ring.box.min.x, ring.box.min.y};
  return true;
}

void WriteContour(const PolyContour* contour, CPathRgn& writer, bool flag) {
  const double degrees = 2.6e-7 * 180.0 / M_PI;
  writer.begin_shape_with(true, IsOuterContour(contour), -1, PathBufParams(1, 1, flag ? 0 : 1, 5e-5, degrees));
  const PolyVertex* v = contour->head;
  do {
    TPt3d a{0, 0, 0}, b{0, 0, 0};
    GridToPoint(v->point.g, &a.x, &a.y);
    GridToPoint(v->next->point.g, &b.x, &b.y);
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    writer.add(f);
    v = v->next;
  } while (v != contour->head);
  writer.end_shape();
}

bool PolyRegion::WriteRegion(CPathRgn& writer, bool flag) const {
  writer.reset(writer.direction(), 0.0);
  PolySet s = *set_;
  if (!s) return false;
  PolyArea* a = s;
  do {
    // The outer contour is written ahead of the area's other contours, wherever it stands in the
    // list.
    const PolyContour* outer = nullptr;
    for (const PolyContour* c = a->contours; c && !outer; c = c->next)
      if (IsOuterContour(c)) outer = c;
    if (outer) WriteContour(outer, writer, flag);
    for (const PolyContour* c = a->contours; c; c = c->next)
      if (c != outer) WriteContour(c, writer, flag);
    a = a->next;
  } while (a != s);
  return true;
}

// Builds into a local region and swaps at the end, so out is unchanged when false is returned.
bool RegionToPathRgn(const PolyRegion& region, bool flag, CPathRgn& out) {
  CPathRgn writer;
  if (!region.WriteRegion(writer, flag)) return false;
  out.swap(writer);
  return true;
}
