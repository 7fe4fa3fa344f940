// Form tools take their outline from the user's selection once, when the tool is defined:
// the mill 2-D form keeps one half of the drawn shape, normalised onto the axis; the lathe 2-D
// form keeps the closed shape where it lies, running clockwise.
#include "tools/profiles/form_profiles.h"

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

void Rewrite(CPath& path, const std::vector<CFeature>& els) {
  path.clear();
  for (const CFeature& f : els) path.append(f);
}

bool IsMotion(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

void FlattenZ(CPath& path) {
  std::vector<CFeature> els = ReadElements(path);
  for (CFeature& f : els) {
    TPt3d s = f.start(), e = f.end();
    s.z = e.z = 0;
    f.set_start(s);
    f.set_end(e);
    // An arc's centre is flattened with its ends; left at another Z it would no longer lie in
    // their plane.
    if (f.type == kFeatCircle) {
      TPt3d c = FeatureCentre(f);
      c.z = 0;
      SetFeatureCentre(f, c);
    }
  }
  Rewrite(path, els);
}

// The current operation CS is the current CS for the duration of a form definition.
class OpCSScope {
 public:
  // The destructor puts the saved value back on every way out, including the early returns of the
  // two selection functions.
  OpCSScope() : saved_(GetCurOpCS()) { SetCurOpCS(uint16_t(GetCurCS())); }
  ~OpCSScope() { SetCurOpCS(saved_); }

 private:
  uint16_t saved_;
};

// The first selected shape, when it closes on itself, into path; false otherwise.
bool SelectedClosedShapeToPath(CPath& path) {
  Handle shapes = nullptr;
  if (BuildSelectedShapes(&shapes, true, false, true, false, true, false, false, false) <= 0 ||
      !shapes) {
    if (shapes) DisposeHandle(shapes);
    return false;
  }
  trShapeRec rec;
  const bool ok = GetShapeListRec(shapes, 0, rec) && IsShapeClosed(rec, true);
  DisposeHandle(shapes);
  if (!ok) return false;
  ShapeToPath(path, rec, GetCurCS());
  ResegmentPath(path, ProfileLinearTol());
  return path.count() > 0;
}

}  // namespace

// Only the ends are compared, so an arc whose two ends share an X can be chosen as well as a line;
// of equal candidates the first wins. With four elements and number 1 left out, the result is 2,
// 3, 0.
void OpenClosedFormShape(CPath& path) {
  std::vector<CFeature> els = ReadElements(path);
  int best = -1;
  for (size_t i = 0; i < els.size(); ++i) {
    if (std::fabs(els[i].start().x - els[i].end().x) > kProfileTol) continue;
    if (best < 0 || els[i].start().x < els[best].start().x) best = int(i);
  }
  if (best < 0) {
    path.clear();
    return;
  }
  std::vector<CFeature> open;
  for (size_t k = 1; k < els.size(); ++k) open.push_back(els[(best + k) % els.size()]);
  Rewrite(path, open);
}

// Works on source itself, which may come out opened and reversed, and only adds to the end of
// output. Opening comes first, since a closed loop has no upper and lower end to compare.
void NormalizeFormHalfProfile(CPath& source, CPath& output) {
  const double tol = ProfileLinearTol();
  if (source.count() == 0) return;
  {
    const std::vector<CFeature> els = ReadElements(source);
    if (IsDegenerate(els.front().start(), els.back().end(), tol)) OpenClosedFormShape(source);
  }
  std::vector<CFeature> els = ReadElements(source);
  if (els.empty()) return;
  if (els.back().end().y > els.front().start().y) {
    source.reverse();
    els = ReadElements(source);
  }
  TPt3d first = els.front().start(), last = els.back().end();
  // Both ends count as lying on the axis, so they are set to exactly 0 and need no joining lines.
  if (std::fabs(first.x) <= tol && std::fabs(last.x) <= tol) {
    first.x = 0;
    last.x = 0;
    els.front().set_start(first);
    els.back().set_end(last);
    for (const CFeature& f : els) output.append(f);
    return;
  }
  // The threshold is far below tol: once one end is off the axis, the other gets a line even for a
  // tiny gap. A first point (5, 20) is preceded by the line from (0, 20) to (5, 20).
  if (std::fabs(first.x) > 0.0002 * tol) output.append(MakeProfileLine(TPt3d{0, first.y, 0}, first));
  for (const CFeature& f : els) output.append(f);
  if (std::fabs(last.x) > 0.0002 * tol) output.append(MakeProfileLine(last, TPt3d{0, last.y, 0}));
}

void DropDegenerateElements(CPath& path) {
  const double tol = ProfileLinearTol();
  std::vector<CFeature> kept;
  for (const CFeature& f : ReadElements(path)) {
    // A full circle starts where it ends, so arcs are kept whatever their ends are; testing them
    // would remove it.
    if (f.type != kFeatCircle && IsDegenerate(f.start(), f.end(), tol)) continue;
    kept.push_back(f);
  }
  Rewrite(path, kept);
}

bool MillFormOutlineFromSelection(CPath& shape) {
  const double tol = ProfileLinearTol();
  OpCSScope opCS;
  shape.clear();
  if (!SelectedClosedShapeToPath(shape)) return false;
  double maxX = 0, minX = 0;
  shape.max_coord(0, maxX);
  // minX is read after this mirror: a shape from -8 to 0 becomes 0 to 8 and passes, while one from
  // -3 to 5 is not mirrored and is refused below.
  if (maxX <= tol) MirrorFrom(shape, 0, 1);  // the shape drawn left of the axis
  shape.min_coord(0, minX);
  if (minX < -tol) {
    // The shape crosses the axis: no half outline.
    shape.clear();
    return false;
  }
  FlattenZ(shape);
  return true;
}

bool LatheFormOutlineFromSelection(CPath& shape) {
  OpCSScope opCS;
  shape.clear();
  if (!SelectedClosedShapeToPath(shape)) return false;
  CPathReader reader(&shape);
  int direction = 0;
  if (!reader.find_direction(direction)) {
    shape.clear();
    return false;
  }
  // Direction 1 is the counter-clockwise one here.
  if (direction == 1) shape.reverse();
  bool motion = false;
  for (const CFeature& f : ReadElements(shape)) motion |= IsMotion(f);
  if (!motion) shape.clear();
  return motion;
}

void QV_Mill2DForm::CreateProfile(CPath& path) {
  CPath shape;
  if (!shape.open(2, -1)) return;
  if (!MillFormOutlineFromSelection(shape)) {
    shape.close();
    return;
  }
  // path may already hold elements; the extents below are taken from this index on, so that only
  // the new outline sets the radius and length.
  const int32_t first = path.count();
  NormalizeFormHalfProfile(shape, path);
  shape.close();
  if (path.count() == first) return;
  double x = 0, y = 0;
  path.max_coord(0, x, first);
  path.max_coord(1, y, first);
  // Dividing by the scaled value of 1 takes the scale out again: if it is 2, an extent of 10 is
  // stored as radius 5.
  const double s = ScaleValue(1, true);
  SetMaxRad(x / s);
  SetRad(x / s);
  SetLen(y / s);
  SetToolStatus(GetCell(), 2);
}

void QV_2DFormLT::CreateProfile(CPath& path) {
  CPath shape;
  if (!shape.open(2, -1)) return;
  // When the selection gives no outline, path and tool status stay as they were; the scratch path
  // is closed either way.
  if (LatheFormOutlineFromSelection(shape)) {
    shape.copy_to(path);
    SetToolStatus(GetCell(), 2);
  }
  shape.close();
}

}  // namespace QVTools
