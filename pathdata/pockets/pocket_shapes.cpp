/*
 * Keeps the shapes of a pocket as a graph tied together by indexes: a shape is a feature range in
 * the set's path, a level is a range of shape indexes, and a transition names the shape it leads
 * to. A link is held twice, among the parent's children and among the child's parents;
 * AddTransitionPair and RemoveTransitionPair treat both sides and the inherited origins together.
 * Features must be in the path before AppendOffsetRegion ranges over them, and shapes in the list
 * before they are linked or their level is closed.
 */
#include "pathdata/pockets/pocket_shapes.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_algo.h"

namespace {

// Null stands both for an index outside the list and for an empty slot, so callers can pass -1
// from an unset link without testing it first.
trShape* ShapeAt(const trShapeList& shapes, int32_t i) {
  if (i < 0 || i >= int32_t(shapes.size())) return nullptr;
  return shapes[size_t(i)].get();
}

// The pointer leads into the vector and is lost as soon as a transition is added or erased.
trTransition* TransitionAt(std::vector<trTransition>& list, int32_t k) {
  if (k < 0 || k >= int32_t(list.size())) return nullptr;
  return &list[size_t(k)];
}

const trTransition* TransitionAt(const std::vector<trTransition>& list, int32_t k) {
  if (k < 0 || k >= int32_t(list.size())) return nullptr;
  return &list[size_t(k)];
}

// The result is a position in the transition list, not a shape index. chosen_child and
// chosen_parent hold such positions, which is why erasing a transition has to shift them.
int32_t FindTarget(const std::vector<trTransition>& list, int32_t target) {
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k].shape == target) return int32_t(k);
  return -1;
}

bool Lists(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// One pair of values for the whole process, not one per shape set; ResetPocketStatus clears both.
int32_t g_pocket_status = 0;
int32_t g_worst_pocket_status = 0;

}  // namespace

// ---- trShape ----

const CBox3d& trShape::cached_box(CPath& path) {
  // The flag alone decides whether the box is current, so code that changes the range or its
  // features must clear box_valid.
  if (box_valid) return box;
  box.SetEmpty();
  // A shape that never got features is never read.
  if (has_features() && path.bbox_2d(box, first, last)) {
    // The margin lets boxes of shapes that just touch still overlap in x and y; z is left as
    // measured.
    box.max.x += xAccuracy;
    box.max.y += xAccuracy;
    box.min.x -= xAccuracy;
    box.min.y -= xAccuracy;
  }
  box_valid = 1;
  return box;
}

// Needs the final first and last, since the reader covers just that range. StepAlongRegion later
// picks its direction from marked_fraction.
void trShape::ComputeWallFractions(CPath& path) {
  CPockShapeReader r(*this, path);
  const WallFractions w = MeasureWallFractions(r);
  plain_fraction = w.plain;
  marked_fraction = w.marked;
}

bool trShape::update_centroid(CPath& path) {
  // Cleared before the work starts, so an early return leaves no old centroid marked as valid.
  centroid_valid = 0;
  if (!has_features()) return false;
  std::vector<TPt3d> pts;
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f) || !IsPathMotionType(f.type)) continue;
    pts.push_back(f.start());
    if (!IsStraightKind(f)) {
      // Curved elements by chords: enough for a centroid, which only orders and places shapes.
      for (int k = 1; k < 16; ++k) pts.push_back(f.point_at(k / 16.0));
    }
    pts.push_back(f.end());
  }
  if (pts.empty()) return false;
  // The signed-area formula over the closed polygon of points. For the unit square a2 sums to 2
  // and cx to 3, so x = 3 / (3 * 2) = 0.5. Running the loop the other way flips both signs and
  // gives the same point. Joints are stored twice, as the end of one feature and the start of the
  // next, but two equal points add 0.
  double a2 = 0, cx = 0, cy = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TPt3d& p = pts[k];
    const TPt3d& q = pts[(k + 1) % pts.size()];
    const double c = p.x * q.y - q.x * p.y;
    a2 += c;
    cx += (p.x + q.x) * c;
    cy += (p.y + q.y) * c;
  }
  // Points on one line, or a path that runs out and back, enclose no area and would divide by
  // nearly 0; the plain mean of the points stands in.
  if (std::fabs(a2) > 1e-12) {
    centroid = {cx / (3 * a2), cy / (3 * a2), pts.front().z};
  } else {
    TPt3d s{0, 0, 0};
    for (const TPt3d& p : pts) s = s + p;
    const double n = double(pts.size());
    centroid = {s.x / n, s.y / n, s.z / n};
  }
  centroid_valid = 1;
  return true;
}

// ---- trPockShapes ----

bool trPockShapes::open_path() {
  // Shapes and levels are left as they are, so a caller that wants an empty set calls clear first,
  // as CopyPocketShapes does.
  path.close();
  return path.open(2, -1);
}

void trPockShapes::clear() {
  path.close();
  shapes.clear();
  levels.clear();
}

// The new level takes the shapes added since the last one closed. With level 0 at 0..2 and five
// shapes in the list it becomes 3..4; with no new shapes it is 3..2, an empty level of length 0,
// and the next one starts at 3 again.
void trPockShapes::close_level() {
  trLevShapes l;
  l.first = levels.empty() ? 0 : levels.back().last + 1;
  l.last = count() - 1;
  levels.push_back(l);
}

bool trPockShapes::has_boundary_index(int32_t b) const {
  if (levels.empty()) return false;
  // Looks at level 0 alone, clamped to the list because a level is a plain index range that may
  // reach past it.
  for (int32_t i = std::max(0, levels[0].first); i <= levels[0].last && i < count(); ++i)
    if (shapes[size_t(i)] && shapes[size_t(i)]->split_source == b) return true;
  return false;
}

// Not a pure question: a yes for a piece may be written into the child's parent transition, and
// later calls for other children read it. The order of the calls therefore affects the answers.
bool trPockShapes::CanTakeChild(int32_t child, int32_t parent) {
  trShape* c = ShapeAt(shapes, child);
  trShape* p = ShapeAt(shapes, parent);
  if (!c || !p) return false;
  auto record = [&] {
    // The claim is the parent's own index in the state of the child's transition to it. A parent
    // that is itself a piece records nothing.
    if (p->piece) return;
    for (trTransition& t : c->parents)
      if (t.shape == parent) t.state = parent;
  };
  if (!c->piece) {
    // A whole shape may not share the parent with a piece; one other child that is a piece is
    // enough to refuse it.
    for (const trTransition& k : p->children) {
      const trShape* s = ShapeAt(shapes, k.shape);
      if (k.shape != child && s && s->piece) return false;
    }
    return true;
  }
  // The first child found with a claim on some other parent decides: if it is the child asked
  // about, the answer is yes, otherwise no.
  for (const trTransition& kt : p->children) {
    const trShape* k = ShapeAt(shapes, kt.shape);
    if (!k) continue;
    for (const trTransition& t : k->parents) {
      if (t.state == -1 || t.shape == parent) continue;
      if (kt.shape != child) return false;
      record();
      return true;
    }
  }
  const size_t cp = c->parents.size();
  // With no such claim, the child must have more parents than its sibling pieces that have no
  // chosen parent yet. A child with 2 parents is refused beside such a sibling with 2 and accepted
  // beside one with 1.
  for (const trTransition& kt : p->children) {
    const trShape* k = ShapeAt(shapes, kt.shape);
    if (k && k->piece && kt.shape != child && k->chosen_parent == -1 && k->parents.size() >= cp)
      return false;
  }
  record();
  return true;
}

// Takes the first shape of level 1 with wall class 1 that yields a nearest feature; later shapes
// of the level are not compared with it. out stays unchanged on false.
bool trPockShapes::nearest_on_first_level(const TPt3d& point, TPt3d& out) {
  if (levels.size() < 2) return false;
  for (int32_t i = std::max(0, levels[1].first); i <= levels[1].last && i < count(); ++i) {
    trShape* s = ShapeAt(shapes, i);
    if (!s || s->wall_class != 1 || !s->has_features()) continue;
    CPockShapeReader r(*this, i);
    const int32_t k = ArgMinDistance(r, point);
    if (k < 0) continue;
    CFeature f;
    path.get(k, f);
    // The projection can fall beyond the feature, so a parameter of 1.3 is pulled back to 1, the
    // end point.
    out = f.point_at(std::clamp(f.param(point), 0.0, 1.0));
    return true;
  }
  return false;
}

// ---- Shape lists ----

trShape& AppendDefaultRegion(trShapeList& shapes) {
  // The reference is to the shape held by the shared pointer, not to the list slot, so it survives
  // later growth of the list.
  shapes.push_back(std::make_shared<trShape>());
  return *shapes.back();
}

trShape& AppendRegionCopy(trShapeList& shapes, const trShape& region) {
  shapes.push_back(std::make_shared<trShape>(region));
  return *shapes.back();
}

void ResetRegions(trShapeList& shapes, int32_t count, bool numbered) {
  shapes.clear();
  for (int32_t i = 0; i < count; ++i) {
    trShape& s = AppendDefaultRegion(shapes);
    if (numbered) s.selection_index = i;
  }
}

// Expects the offset features already appended to p from index a on. With a = 40 and 46 features
// the range is 40..45. Transitions and origins are not set here; AddTransitionPair does that.
trShape& AppendOffsetRegion(trShapeList& shapes, const trShape& source, int32_t source_index, CPath& p,
                            int32_t a, double d) {
  trShape& r = AppendDefaultRegion(shapes);
  r.nesting_parity = source.nesting_parity;
  r.region_method = source.region_method;
  r.fewest_offsets = source.fewest_offsets;
  r.first = a;
  r.last = p.count() - 1;
  r.wall_class = source.wall_class;
  r.continuous_cut = source.continuous_cut;
  r.negative_source = d < 0 ? 1 : 0;
  r.parent_shape = source_index;
  r.selection_index = source.selection_index;
  // Nothing was appended: a = 40 with 40 features gives 40..39, so there is nothing left to offset
  // and the shape counts as done.
  if (a >= p.count()) {
    r.done = 1;
  } else if (r.last == a) {
    // A single line whose state word is 2 is what the offsetter leaves of a collapsed loop.
    CFeature f;
    if (p.get(a, f) && f.type == kFeatLine && f.u.std_feat.state == 2) r.done = 1;
  }
  // Must follow the setting of the range, which the measurement reads.
  if (r.has_features()) r.ComputeWallFractions(p);
  return r;
}

void CopyShapeRange(int32_t first, int32_t last, const trShapeList& shapes, trShapeList& out) {
  // out is emptied first, so it must not be the list being copied.
  out.clear();
  first = std::max(first, 0);
  last = std::min(last, int32_t(shapes.size()) - 1);
  if (last >= first) out.reserve(size_t(last - first + 1));
  // Shapes are duplicated, not shared, and an empty slot becomes a default shape so that positions
  // keep their spacing. Links are not renumbered: copying 3..5 puts shape 3 at 0 while transitions
  // still name the old indexes.
  for (int32_t i = first; i <= last; ++i)
    out.push_back(shapes[size_t(i)] ? std::make_shared<trShape>(*shapes[size_t(i)]) : std::make_shared<trShape>());
}

void CopyShapeList(const trShapeList& shapes, trShapeList& out) {
  CopyShapeRange(0, int32_t(shapes.size()) - 1, shapes, out);
}

bool CopyPocketShapes(int32_t first, int32_t last, trPockShapes& source, trPockShapes& out) {
  // Copying a set onto itself would clear the source before it is read.
  if (&source == &out) return false;
  out.clear();
  if (!out.open_path()) return false;
  // A source with a closed or empty path is accepted and its shapes are still copied. The path is
  // copied whole whatever the shape range, so that first and last of the copied shapes keep
  // pointing at the same features.
  if (source.path.is_open() && source.path.count() > 0 && !source.path.copy_to(out.path)) return false;
  CopyShapeRange(first, last, source.shapes, out.shapes);
  out.levels = source.levels;
  return true;
}

bool TrimNextToFewestOffsets(trShapeList& shapes) {
  bool changed = false;
  for (trShapePtr& sp : shapes) {
    if (!sp || sp->wall_class != 1 || sp->region_method != 0) continue;
    // Shapes with nesting parity 1 look outward to their parents, the others inward to their
    // children.
    const std::vector<trTransition>& links = sp->nesting_parity == 1 ? sp->parents : sp->children;
    for (const trTransition& t : links) {
      const trShape* o = ShapeAt(shapes, t.shape);
      if (o && o->region_method == 0 && o->fewest_offsets) {
        // This turns the shape into one that IsTrimMaterialShape accepts. It also stops counting
        // as a method 0 neighbour for shapes later in the list, so the list order matters.
        sp->region_method = 1;
        changed = true;
        break;
      }
    }
  }
  return changed;
}

void SetShapesDone(trShapeList& shapes, const std::vector<int32_t>& values) {
  // Values other than 1 clear the flag, and shapes beyond the values keep theirs: {1, 2} on three
  // shapes gives done, not done, unchanged.
  for (size_t i = 0; i < shapes.size() && i < values.size(); ++i)
    if (shapes[i]) shapes[i]->done = values[i] == 1 ? 1 : 0;
}

void MarkAllShapesDone(trShapeList& shapes) {
  for (trShapePtr& s : shapes)
    if (s) s->done = 1;
}

void SetShapesPassRecord(trPockShapes& set, const std::vector<int32_t>& indexes, int32_t record) {
  for (int32_t i : indexes)
    if (trShape* s = ShapeAt(set.shapes, i)) s->pass_record = record;
}

// ---- Transitions ----

void AddTransitionPair(trShapeList& shapes, int32_t parent, int32_t child) {
  trShape* p = ShapeAt(shapes, parent);
  trShape* c = ShapeAt(shapes, child);
  if (!p || !c) return;
  // Each side is tested for itself, so repeating a call adds no duplicate and a link present on
  // one side is completed.
  if (FindTarget(p->children, child) < 0) p->children.push_back(trTransition{child, -1, -1, 0, 0, 0});
  if (FindTarget(c->parents, parent) >= 0) return;
  c->parents.push_back(trTransition{parent, -1, -1, 0, 0, 0});
  // Copy first: parent and child may be one shape.
  const std::vector<int32_t> origins = p->origins;
  // The child takes over the origins the parent has at this moment. Origins the parent gains later
  // do not follow, so link from the outermost shape inward.
  for (int32_t o : origins)
    if (!Lists(c->origins, o)) c->origins.push_back(o);
}

void RemoveOrigin(trShape& shape, int32_t value) {
  auto it = std::find(shape.origins.begin(), shape.origins.end(), value);
  if (it != shape.origins.end()) shape.origins.erase(it);
}

void RemoveTransitionPair(trShapeList& shapes, int32_t a, int32_t b) {
  trShape* sa = ShapeAt(shapes, a);
  trShape* sb = ShapeAt(shapes, b);
  if (!sa || !sb) return;
  const int32_t k = FindTarget(sa->children, b);
  if (k >= 0) {
    sa->children.erase(sa->children.begin() + k);
    // Keep the chosen child on the same transition.
    if (sa->chosen_child == k) sa->chosen_child = -1;
    else if (sa->chosen_child > k) --sa->chosen_child;
  }
  const int32_t j = FindTarget(sb->parents, a);
  if (j >= 0) {
    sb->parents.erase(sb->parents.begin() + j);
    if (sb->chosen_parent == j) sb->chosen_parent = -1;
    else if (j < sb->chosen_parent) --sb->chosen_parent;
  }
  // A copy, because a and b may be one shape and erasing would then change the list being walked.
  const std::vector<int32_t> origins = sa->origins;
  for (int32_t o : origins) RemoveOrigin(*sb, o);
}

void SetChildTransitionFeature(trShapeList& shapes, int32_t region, int32_t k, int32_t feature) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionFeature(s->children, k, feature);
}
void SetParentTransitionFeature(trShapeList& shapes, int32_t region, int32_t k, int32_t feature) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionFeature(s->parents, k, feature);
}
void SetChildTransitionPoint(trShapeList& shapes, int32_t region, int32_t k, const TPt3d& p) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionPoint(s->children, k, p);
}
void SetParentTransitionPoint(trShapeList& shapes, int32_t region, int32_t k, const TPt3d& p) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionPoint(s->parents, k, p);
}
// A target that is not a child stores -1, which drops an earlier choice. The return value is the
// stored position, not a shape index.
int32_t ChooseChildTransitionTo(trShapeList& shapes, int32_t region, int32_t target) {
  trShape* s = ShapeAt(shapes, region);
  if (!s) return -1;
  return s->chosen_child = FindTarget(s->children, target);
}
int32_t ChooseParentTransitionTo(trShapeList& shapes, int32_t region, int32_t target) {
  trShape* s = ShapeAt(shapes, region);
  if (!s) return -1;
  return s->chosen_parent = FindTarget(s->parents, target);
}
// k is stored unchecked; a position outside the list later reads as no transition.
void SetChosenChildTransition(trShapeList& shapes, int32_t region, int32_t k) {
  if (trShape* s = ShapeAt(shapes, region)) s->chosen_child = k;
}
void SetChosenParentTransition(trShapeList& shapes, int32_t region, int32_t k) {
  if (trShape* s = ShapeAt(shapes, region)) s->chosen_parent = k;
}
// Works on the chosen transition, so a choice has to be made first; with none chosen nothing is
// written.
void SetChosenChildFeature(trShapeList& shapes, int32_t region, int32_t feature) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionFeature(s->children, s->chosen_child, feature);
}
void SetChosenParentFeature(trShapeList& shapes, int32_t region, int32_t feature) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionFeature(s->parents, s->chosen_parent, feature);
}
void SetChosenChildPoint(trShapeList& shapes, int32_t region, const TPt3d& p) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionPoint(s->children, s->chosen_child, p);
}
void SetChosenParentPoint(trShapeList& shapes, int32_t region, const TPt3d& p) {
  if (trShape* s = ShapeAt(shapes, region)) SetTransitionPoint(s->parents, s->chosen_parent, p);
}
void SetTransitionFeature(std::vector<trTransition>& list, int32_t k, int32_t feature) {
  if (trTransition* t = TransitionAt(list, k)) t->feature = feature;
}
void SetTransitionPoint(std::vector<trTransition>& list, int32_t k, const TPt3d& p) {
  if (trTransition* t = TransitionAt(list, k)) t->set_point(p);
}

int32_t ChildTransitionTarget(const trShapeList& shapes, int32_t region, int32_t k) {
  const trShape* s = ShapeAt(shapes, region);
  const trTransition* t = s ? TransitionAt(s->children, k) : nullptr;
  return t ? t->shape : -1;
}
int32_t ChildTransitionFeature(const trShapeList& shapes, int32_t region, int32_t k) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionFeature(s->children, k) : -1;
}
// A missing transition gives a default point that cannot be told from a real one; test the target
// for -1 first.
TPt3d ChildTransitionPoint(const trShapeList& shapes, int32_t region, int32_t k) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionPoint(s->children, k) : TPt3d{};
}
int32_t ParentTransitionFeature(const trShapeList& shapes, int32_t region, int32_t k) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionFeature(s->parents, k) : -1;
}
TPt3d ParentTransitionPoint(const trShapeList& shapes, int32_t region, int32_t k) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionPoint(s->parents, k) : TPt3d{};
}
int32_t ChosenChildTransition(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? s->chosen_child : -1;
}
// Goes from the chosen position to the shape it leads to, so the result can be used as an index
// into shapes.
int32_t ChosenChildTarget(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? ChildTransitionTarget(shapes, region, s->chosen_child) : -1;
}
int32_t ChosenParentTransition(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? s->chosen_parent : -1;
}
int32_t ChosenParentFeature(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionFeature(s->parents, s->chosen_parent) : -1;
}
TPt3d ChosenParentPoint(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  return s ? TransitionPoint(s->parents, s->chosen_parent) : TPt3d{};
}
int32_t ChosenParentTarget(const trShapeList& shapes, int32_t region) {
  const trShape* s = ShapeAt(shapes, region);
  const trTransition* t = s ? TransitionAt(s->parents, s->chosen_parent) : nullptr;
  return t ? t->shape : -1;
}
int32_t TransitionFeature(const std::vector<trTransition>& list, int32_t k) {
  const trTransition* t = TransitionAt(list, k);
  return t ? t->feature : -1;
}
TPt3d TransitionPoint(const std::vector<trTransition>& list, int32_t k) {
  const trTransition* t = TransitionAt(list, k);
  return t ? t->point() : TPt3d{};
}

// ---- Ranges and walks ----

bool LevelContains(int32_t i, const trLevShapes& level) { return i >= level.first && i <= level.last; }
bool RegionContainsFeature(int32_t i, const trShape& region) { return i >= region.first && i <= region.last; }

// Treats the range as a closed loop: in 10..14 the feature after 14 is 10.
int32_t NextFeatureInRegion(int32_t i, const trShape& region) {
  return i + 1 > region.last ? region.first : i + 1;
}

int32_t PrevFeatureInShape(int32_t f, const trShape& shape) {
  return f - 1 < shape.first ? shape.last : f - 1;
}

int32_t StepAlongRegion(int32_t i, const trShape& region) {
  // Loops of wall class 1 that are more than nine tenths marked are walked backwards. In 10..14,
  // from 10 the step goes to 14 at a fraction of 0.95 and to 11 at 0.5. The fraction must have
  // been measured before.
  if (region.wall_class == 1 && region.marked_fraction > 0.9) return PrevFeatureInShape(i, region);
  return NextFeatureInRegion(i, region);
}

// Both ends count, so 4..6 has length 3.
int32_t RangeLength(const trLevShapes& range) { return range.last - range.first + 1; }

int32_t RangeLengthAt(const std::vector<trLevShapes>& ranges, int32_t n) {
  if (n < 0 || n >= int32_t(ranges.size())) return 0;
  return RangeLength(ranges[size_t(n)]);
}

int32_t LevelOfShape(int32_t shape, const std::vector<trLevShapes>& levels) {
  for (size_t k = 0; k < levels.size(); ++k)
    if (LevelContains(shape, levels[k])) return int32_t(k);
  // Not found is the number of levels, not -1, so callers must compare against the size.
  return int32_t(levels.size());
}

int32_t NearestRegionStart(trPockShapes& set, const TPt3d& point, const std::vector<int32_t>& regions) {
  int32_t best = -1;
  double bestDist = 1e38;
  CFeature f;
  for (int32_t i : regions) {
    trShape* s = ShapeAt(set.shapes, i);
    if (!s || !s->has_features() || !set.path.get(s->first, f)) continue;
    const TPt3d p = f.start();
    // Squared distance in the xy plane is enough for comparing: starts at (3, 4) and (6, 0) lie 25
    // and 36 from the origin, and the first wins. On a tie the earlier region in the list stays.
    const double d = (p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

// n and m are positions in the region's runs: the piece before the gap and the piece after it.
// With pieces 10..14 and 20..24, feature 17 gives 0 and 1, feature 26 gives 1 and 0 across the
// loop's end, and feature 12, inside a piece, gives false. The pieces must be listed in path
// order.
bool FindPieceGap(const trShapeList& shapes, int32_t i, int32_t region, int32_t& n, int32_t& m) {
  const trShape* r = ShapeAt(shapes, region);
  if (!r || !RegionContainsFeature(i, *r) || r->runs.empty()) return false;
  std::vector<const trShape*> pieces;
  for (int32_t k : r->runs) {
    const trShape* p = ShapeAt(shapes, k);
    if (!p) return false;
    pieces.push_back(p);
  }
  const int32_t fin = int32_t(pieces.size()) - 1;
  // A single piece borders its gap on both sides, so the position of i is not looked at.
  if (fin == 0) {
    n = m = 0;
    return true;
  }
  if (i < pieces[0]->first) {
    n = fin;
    m = 0;
    return true;
  }
  for (int32_t k = 0; k < fin; ++k) {
    if (i >= pieces[size_t(k)]->last && i <= pieces[size_t(k + 1)]->first) {
      n = k;
      m = k + 1;
      return true;
    }
  }
  if (i >= pieces[size_t(fin)]->last) {
    n = fin;
    m = 0;
    return true;
  }
  return false;
}

bool IsEvenUnderIslands(const trShapeList& shapes, int32_t region) {
  const trShape* r = ShapeAt(shapes, region);
  if (!r || r->nesting_parity == 1) return false;
  // A shape without parents passes, as there is none to fail the test.
  for (const trTransition& t : r->parents) {
    const trShape* p = ShapeAt(shapes, t.shape);
    if (!p || p->nesting_parity != 1) return false;
  }
  return true;
}

// ---- Lookups ----

int32_t RegionOfFeature(int32_t f, const trShapeList& shapes) {
  // Pieces are passed over, so the answer is a whole shape; the list size means none.
  // GroupOfFeature differs on both points: it accepts pieces and answers -1.
  for (size_t i = 0; i < shapes.size(); ++i) {
    const trShape* s = shapes[i].get();
    if (s && !s->piece && RegionContainsFeature(f, *s)) return int32_t(i);
  }
  return int32_t(shapes.size());
}

int32_t GroupOfFeature(int32_t f, const trShapeList& shapes) {
  for (size_t i = 0; i < shapes.size(); ++i) {
    const trShape* s = shapes[i].get();
    if (s && RegionContainsFeature(f, *s)) return GetRegionGroup(int32_t(i), shapes);
  }
  return -1;
}

int32_t GetRegionGroup(int32_t i, const trShapeList& shapes) {
  const trShape* s = ShapeAt(shapes, i);
  if (!s || s->origins.empty()) return -1;
  // The first origin names the root shape. If shape 1 is an island inside shape 0, a shape with
  // origins {1} gets group 0, as does one with origins {0}.
  const int32_t g = s->origins.front();
  const trShape* root = ShapeAt(shapes, g);
  if (!root) return -1;
  if ((root->nesting_parity & 1) == 0) return g;
  // An island's group is that of the shape enclosing it; an island without one keeps its own.
  return root->parents.empty() ? g : root->parents.front().shape;
}

int32_t ChildTransitionTo(int32_t i, const trShapeList& shapes, int32_t target) {
  const trShape* s = ShapeAt(shapes, i);
  return s ? FindTarget(s->children, target) : -1;
}

int32_t ParentTransitionTo(int32_t i, const trShapeList& shapes, int32_t target) {
  const trShape* s = ShapeAt(shapes, i);
  return s ? FindTarget(s->parents, target) : -1;
}

int32_t SourceOfFeature(CPath& path, int32_t f) {
  CFeature e;
  if (f < 0 || !path.get_raw(f, e)) return -1;
  // These feature types give no source, so their reference is not read.
  switch (e.type) {
    case kFeatCTool:
    case kFeatNothing:
    case kFeatMarker:
    case kFeatPartMove:
      return -1;
    default:
      return e.u.std_feat.ref.slot < 0 ? -1 : e.u.std_feat.ref.slot;
  }
}

int32_t FollowSourceSteps(int32_t f, int32_t n, trPockShapes& set) {
  int32_t k = 0;
  // The test comes after the step, so one step is tried even for n of 0. For a chain 30, 12, 4
  // that ends at 4, two steps from 30 give 4, and so do five.
  do {
    const int32_t s = SourceOfFeature(set.path, f);
    if (s < 0) break;
    f = s;
  } while (++k < n);
  return f;
}

int32_t FindSourceOnLevelOne(int32_t f, int32_t steps, trPockShapes& set) {
  // With steps equal to 1 there is no walk and f's own region is returned. Otherwise the walk goes
  // back source by source; if it runs out before level 1, the region of the last feature reached
  // is the answer.
  if (steps != 1) {
    // A source chain never revisits a feature, but a damaged path could: bound the walk.
    for (int32_t guard = set.path.count() + 1; guard > 0; --guard) {
      const int32_t r = RegionOfFeature(f, set.shapes);
      if (r < set.count() && LevelOfShape(r, set.levels) == 1) break;
      const int32_t s = SourceOfFeature(set.path, f);
      if (s < 0) break;
      f = s;
    }
  }
  return RegionOfFeature(f, set.shapes);
}

// One common origin is enough; a shape without origins meets nothing.
bool OriginListsMeet(const trShape& a, const trShape& b) {
  for (int32_t o : a.origins)
    if (Lists(b.origins, o)) return true;
  return false;
}

bool ShapeAppliesTo(const trShapeList& shapes, int32_t i, const trShape& loop_shape) {
  const trShape* s = ShapeAt(shapes, i);
  return s && OriginListsMeet(*s, loop_shape);
}

bool IsTrimMaterialShape(const trShape& shape) { return shape.wall_class == 1 && shape.region_method == 1; }

// ---- Pocket status ----

void SetPocketStatus(int32_t value) {
  g_pocket_status = value;
  // Holds the latest negative value, not the lowest: after -5, -2 and 0 the status is 0 and this
  // one is -2.
  if (value < 0) g_worst_pocket_status = value;
}
int32_t GetPocketStatus() { return g_pocket_status; }
int32_t GetWorstPocketStatus() { return g_worst_pocket_status; }
void ResetPocketStatus() { g_pocket_status = g_worst_pocket_status = 0; }
void SetPocketError(int32_t value, bool keep) {
  // With keep, a value of 0 or more leaves an earlier error standing; without it the value
  // replaces the error, so 0 clears it. The current status is not touched.
  if (!keep || value < 0) g_worst_pocket_status = value;
}
int32_t GetPocketError() { return g_worst_pocket_status; }
