/*
 * Answers from the state of two regions, the walked one and the transition's target, together with
 * the flags of the walk frame. The flags are held by reference, so a checker sees changes the walk
 * makes to them after it was built. The two parent checkers split the targets between them: mostly
 * material ones are left to the stock parent test.
 */
#include "toolpaths/pocket/shape_checkers.h"

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/region_methods.h"



namespace {

// The region's first feature is a motion (or axis-move, node-position) feature marked not to be
// cut.
bool StartsNotToBeCut(int32_t i, trPockShapes& set) {
  if (!set.valid_shape(i)) return false;
  CFeature f;
  if (!set.path.get(set.shape(i).first, f)) return false;
  if (!IsMoveElemKind(f.type) && f.type != kFeatAxisMove && f.type != kFeatSetNodePos) return false;
  return f.nibble(1) == 3;
}

}  // namespace

// A child that must not be cut itself still counts when something below it can be cut. The
// recursion keeps no list of visited regions, so child lists must not lead back to a region above.
bool HasCuttableChild(int32_t i, trPockShapes& set) {
  if (!set.valid_shape(i)) return false;
  // A copy: the recursion reads other regions while this list is walked.
  const std::vector<trTransition> children = set.shape(i).children;
  for (const trTransition& c : children) {
    if (!set.valid_shape(c.shape)) continue;
    if (!StartsNotToBeCut(c.shape, set) || HasCuttableChild(c.shape, set)) return true;
  }
  return false;
}

// Compares target regions, not positions in the list, so a second transition to the same parent
// also counts as chosen.
bool CShapeChecker::is_chosen_parent(const trTransition& t) {
  const trShape& r = set_.shape(shape_);
  if (r.chosen_parent < 0 || size_t(r.chosen_parent) >= r.parents.size()) return false;
  return r.parents[size_t(r.chosen_parent)].shape == t.shape;
}

// The refusals come first and hold for the chosen parent too. After them the chosen parent is open
// whenever the ring is not being written, even if it is done; another parent only until it is
// done.
bool CNonStockParentChecker::check(const trTransition& t) {
  if (!set_.valid_shape(shape_) || !set_.valid_shape(t.shape)) return false;
  const trShape& r = set_.shape(shape_);
  const trShape& target = set_.shape(t.shape);
  const int32_t level = LevelOfShape(t.shape, set_.levels);
  if (level == 0 && r.piece) return false;
  if (level == 1 && target.piece) return false;
  if (target.walk_state > 1) return false;
  if (r.piece && !target.piece) return t.state == t.shape;
  if (IsMostlyMaterial(target)) return false;
  if (is_chosen_parent(t)) return !flags_.emitting;
  return !target.done;
}

bool CChildChecker::check(const trTransition& t) {
  if (!set_.valid_shape(shape_) || !set_.valid_shape(t.shape)) return false;
  const trShape& r = set_.shape(shape_);
  const trShape& target = set_.shape(t.shape);
  if (StartsNotToBeCut(t.shape, set_) && !HasCuttableChild(t.shape, set_)) return false;
  const bool chosen = r.chosen_child >= 0 && size_t(r.chosen_child) < r.children.size() &&
                      r.children[size_t(r.chosen_child)].shape == t.shape;
  if (!chosen) return !target.done;
  // The chosen child stays open even when done, except from a mostly material region that is
  // writing its ring or has used its child transition.
  if (IsMostlyMaterial(r) && (flags_.emitting || flags_.child)) return false;
  return true;
}

bool CStockParentChecker::check(const trTransition& t) {
  if (!set_.valid_shape(shape_) || !set_.valid_shape(t.shape)) return false;
  const trShape& target = set_.shape(t.shape);
  if (!IsMostlyMaterial(target)) return false;
  if (!is_chosen_parent(t)) return !target.done;
  // Before the ring is written the chosen stock parent has to wait for the child transition: child
  // false refuses, child true allows, even when the target is done.
  if (!flags_.emitting) return flags_.child;
  return flags_.parent ? false : !target.done;
}
