/*
 * Works out the areas that the rings of an offset pocket leave uncut and keeps them as closed
 * loops that can be looked up by pocket feature. Build gets the cleanup distance from the tool and
 * stepover, has a LeftoverBuilder treat the levels from 1 up, gathers the loops in one region and
 * indexes them in a sorted table. The table is keyed by the source indices that
 * CopyShapeWithSourceIds writes, so that copy has to come before the offset. Lookups go from
 * FirstRef to NextRef, and MarkShapeUsed hides a taken loop from both.
 */
#include "toolpaths/pocket/cleanup_regions.h"

#include <algorithm>
#include <set>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/region_booleans.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

bool IsCornerArc(const CFeature& f) { return f.type == kFeatCircle && f.u.std_feat.generated != 0; }

bool IsTableMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) || type == 24 ||
         (type >= 32 && type <= 38) || type == 44;
}
}  // namespace

// A private clone is kept so that the seeks in operator() do not move the caller's reader.
void CBiDirCornerStamper::init(const CLoopReader& source) {
  source_.reset(const_cast<CLoopReader&>(source).clone());
}

// What lands in attr is the ref of the feature at position second, not second itself. In the
// copies offset here that ref holds a pocket feature index, because CopyShapeWithSourceIds put it
// there.
void CBiDirCornerStamper::operator()(CFeature& f, int32_t, int32_t second) {
  if (!IsCornerArc(f) || !source_ || !source_->random() || second < 0) return;
  auto& r = static_cast<CRandomReader&>(*source_);
  // -1 stands for a reader at its end, which has no index to seek back to.
  const int32_t here = r.at_end() ? -1 : r.index();
  if (!r.seek(second)) return;
  CFeature after;
  r.current(after);
  // Copies made by clone() share this reader, so its position is put back before anything else
  // uses it.
  if (here >= 0) r.seek(here);
  // The pair at 104 (attribute word and kind) takes the pair at 96 of the feature after the corner.
  const GeoRef ref = after.u.std_feat.ref;
  f.u.std_feat.attr = ref.slot;
  f.u.std_feat.attr_kind = int32_t(ref.type);
}

void CleanupRegionSet::Create(std::unique_ptr<CleanupRegionSet>& out, trPockShapes& shapes, int32_t tool,
                              const trOpInfo& info, double stock_distance) {
  out = std::make_unique<CleanupRegionSet>();
  out->Build(shapes, tool, info, stock_distance);
}

// A false return leaves refs empty. Distance is 0 if the build was refused early, but keeps its
// positive value if the levels were searched and gave no loop.
bool CleanupRegionSet::Build(trPockShapes& shapes, int32_t tool, const trOpInfo& info, double stock_distance) {
  region.reset(region.direction(), 0);
  region.release_path();
  refs.clear();
  distance = 0;
  // The limit is exclusive: 300 such islands are still built, 301 are not.
  if (CountTrimIslandsOfBoundary(shapes) > 300) return false;
  if (info.get(OpInfoPocket::kWithCleanup) != 0) distance = CleanupDistance(tool, info.get(OpInfoPocket::kStepOver));
  if (distance <= 0) return false;
  // The direction must be set before the leftovers are built, because LeftoverOfAllLevels keeps it
  // and every working region takes its own direction from it.
  region.reset(GetOpInfoSetting(info, tool) == 0 ? 1 : 0, 0);
  if (!LeftoverOfAllLevels(shapes, distance, stock_distance, region)) return false;
  BuildRefTable();
  return true;
}

// The entries point at this object's own region and hold shape and feature indices into it. Any
// change to region's shapes makes the table stale, and it must then be built again.
void CleanupRegionSet::BuildRefTable() {
  refs.clear();
  CFeature f;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShapeReader r(region, i);
    for (r.reset(); !r.at_end(); r.next()) {
      r.current(f);
      if (!IsTableMotion(f.type)) continue;
      refs.push_back({f.u.std_feat.ref.slot, r.index(), &region, i});
      // An arc with ref slot 7 and attr 8 is entered under 7 and under 8, both with the same
      // feature and shape, so either neighbour leads to the loop.
      if (IsCornerArc(f)) refs.push_back({f.u.std_feat.attr, r.index(), &region, i});
    }
  }
  // FirstRef's binary search and NextRef's stepping need equal ids side by side. The stable sort
  // keeps them in region order, so the lowest shape is offered first.
  std::stable_sort(refs.begin(), refs.end(), [](const CleanupRef& a, const CleanupRef& b) { return a.id < b.id; });
}

// The tag sits on the shape, not on the entry, so a loop taken through one feature is gone under
// all its other ids too.
bool CleanupRegionSet::used(const CleanupRef& r) const {
  return r.region && r.shape >= 0 && r.shape < r.region->shape_count() && r.region->shapes()[size_t(r.shape)].tag == 1;
}

// With ids 3, 5, 5, 9 a search for 5 lands on the second entry, tries the third if that shape is
// used, and stops at 9. The pointer is good until the table is rebuilt.
const CleanupRef* CleanupRegionSet::FirstRef(int32_t id) const {
  auto it = std::lower_bound(refs.begin(), refs.end(), id, [](const CleanupRef& r, int32_t v) { return r.id < v; });
  for (; it != refs.end() && it->id == id; ++it)
    if (!used(*it)) return &*it;
  return nullptr;
}

// The entry must be an element of refs itself, since the next one is found by stepping the
// pointer; a copied CleanupRef gives null.
const CleanupRef* CleanupRegionSet::NextRef(const CleanupRef* entry) const {
  if (!entry || refs.empty() || entry < refs.data() || entry >= refs.data() + refs.size()) return nullptr;
  for (const CleanupRef* r = entry + 1; r != refs.data() + refs.size() && r->id == entry->id; ++r)
    if (!used(*r)) return r;
  return nullptr;
}

void CleanupRegionSet::MarkShapeUsed(const CleanupRef* entry) {
  if (entry && entry->region && entry->shape >= 0 && entry->shape < entry->region->shape_count())
    entry->region->shapes()[size_t(entry->shape)].set_tag(1);
}

std::shared_ptr<CRandomReader> CleanupRegionSet::ShapeReaderFrom(const CleanupRef* entry) {
  if (!entry || !entry->region || entry->shape < 0 || entry->shape >= entry->region->shape_count()) return nullptr;
  ShapeID id;
  id.region = entry->region;
  id.shape = entry->shape;
  CShapeIDReader r(id);
  return MakeReaderSpanAtParam(r, entry->feature, 0);
}

// Taking tol as tiny: r0 0, cutting radius 0.25 and stepover 0.4 give 0.2 + tol. With r0 0.22 the
// result is 0.22, and with stepover 0.6 it is 0, because 0.3 exceeds the cutting radius.
double CleanupDistanceFor(double r0, double cutting_radius, double stepover) {
  const double tol = xAccuracy;
  if (tol > stepover - r0) return 0;
  const double x = stepover * 0.5 + tol;
  if (x > cutting_radius) return 0;
  return r0 > x ? r0 : x;
}

double CleanupDistance(int32_t tool, double stepover) {
  return CleanupDistanceFor(GetMTlRadAtZero(tool), GetMTlRad(tool), stepover);
}

int32_t CountTrimIslandsOfBoundary(trPockShapes& shapes) {
  if (shapes.levels.empty()) return 0;
  const trLevShapes& l = shapes.levels[0];
  int32_t n = 0;
  for (int32_t i = std::max(0, l.first); i <= l.last && i < shapes.count(); ++i) {
    if (!shapes.valid_shape(i)) continue;
    const trShape& s = shapes.shape(i);
    if (s.nesting_parity == 1 && s.wall_class == 2 && s.region_method == 1) ++n;
  }
  return n;
}

// Copying starts at the reader's present position, so callers reset the reader first. Any source
// slot the element had before is overwritten.
void CopyShapeWithSourceIds(CLoopReader& reader, bool outer, CPathRgn& region) {
  region.begin_shape(true, outer);
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsMoveElemKind(f.type)) f.u.std_feat.ref.slot = reader.index();
    region.add(f);
  }
  region.end_shape();
}

// One island drops the whole source, not just that shape. After the swap source holds target's
// former empty content, so a caller must not go on using it as the leftover.
void AppendHoleFreeRegion(CPathRgn& source, CPathRgn& target) {
  if (source.shape_count() == 0) return;
  for (const CPathShape& s : source.shapes())
    if (!s.outer) return;
  if (target.shape_count() == 0) {
    target.swap(source);
    return;
  }
  const bool reverse = source.direction() != target.direction();
  for (int32_t i = 0; i < source.shape_count(); ++i) target.append_shape(source, i, reverse);
}

namespace {

RgnBoolOptions LeftoverBoolOptions() {
  RgnBoolOptions o;
  o.tolerance = 0.001 * xAccuracy;
  o.keep_marks = 1;
  return o;
}

// One level's leftover: the rings' offsets less what the neighbouring rings, islands, children
// and stock islands reach. Every shape turns into a leftover, or is cut from one, once.
class LeftoverBuilder {
 public:
  // Shapes and target are held by reference and must outlive the builder. d is the cleanup
  // distance, a the stock distance that applies where a parent's loop stands in for a ring.
  LeftoverBuilder(trPockShapes& s, double d, double a, CPathRgn& t) : S(s), d_(d), a_(a), T(t) {}

  void run(int32_t L);

 private:
  const trShape& sh(int32_t i) { return S.shape(i); }
  bool island(int32_t i) { return sh(i).nesting_parity == 1; }
  int32_t group(int32_t i) { return GetRegionGroup(i, S.shapes); }
  // Callers take a shape number above this as belonging to a deeper level, which relies on shapes
  // being numbered level by level. For a level that does not exist, -1 makes every valid shape
  // count as deeper.
  int32_t level_last(int32_t L) {
    return L >= 0 && L < int32_t(S.levels.size()) ? S.levels[size_t(L)].last : -1;
  }
  CPathRgn leftover() { return CPathRgn(T.direction(), T.z()); }
  // A cutter runs opposite to the leftover it is taken from: target direction 1 gives 0, anything
  // else gives 1.
  CPathRgn cutter() { return CPathRgn(T.direction() != 1 ? 1 : 0, T.z()); }
  void subtract(CPathRgn& R, CPathRgn& cut) {
    if (R.shape_count() == 0 || cut.shape_count() == 0) return;
    RgnBoolStatus status;
    R.subtract(status, cut, LeftoverBoolOptions());
  }
  // Shape i into R (emptied) read forward or reversed, offset by dist.
  void copy_offset(int32_t i, bool reversed, double dist, CPathRgn& R) {
    // An invalid or featureless shape leaves R empty, which subtract and AppendHoleFreeRegion
    // treat as nothing to do.
    R.reset(R.direction(), R.z());
    R.release_path();
    if (!S.valid_shape(i) || !S.shape(i).has_features()) return;
    CPockShapeReader r(S.shape(i), S.path);
    if (reversed) {
      CReverseReader rev(r, true);
      rev.reset();
      CopyShapeWithSourceIds(rev, true, R);
    } else {
      r.reset();
      CopyShapeWithSourceIds(r, true, R);
    }
    CBiDirCornerStamper stamper;
    // Outer rings come here with a negative dist to shrink, cutters with a positive one to grow.
    // The stamper adds the second source id at corners.
    R.offset(dist, 1, nullptr, &stamper);
  }
  int32_t first_parent(int32_t i) {
    const trShape& s = sh(i);
    return s.parents.empty() ? -1 : s.parents.front().shape;
  }
  // The parent's loop stands in for a material-only ring of the first level (or a Trim ring).
  void offset_outer_shape(int32_t i, int32_t L, CPathRgn& R) {
    // When the parent stands in, the source ids name the parent's features and the distance is a_
    // instead of d_. Without a valid parent the ring's own loop is used.
    const int32_t p = first_parent(i);
    if (sh(i).wall_class == 1 && (L == 1 || sh(i).region_method == 1) && S.valid_shape(p))
      copy_offset(p, false, -a_, R);
    else
      copy_offset(i, false, -d_, R);
  }
  void offset_island_cutter(int32_t i, int32_t L, CPathRgn& R) {
    // Unlike for outer rings, the Trim method plays no part here: only a level 1 island with wall
    // class 1 takes its parent's loop.
    const int32_t p = first_parent(i);
    if (sh(i).wall_class == 1 && L == 1 && S.valid_shape(p))
      copy_offset(p, false, a_, R);
    else
      copy_offset(i, false, d_, R);
  }

  bool has_deeper_island_child(int32_t f, int32_t L) {
    for (const trTransition& t : sh(f).children)
      if (S.valid_shape(t.shape) && island(t.shape) && t.shape > level_last(L)) return true;
    return false;
  }
  int32_t first_island_parent(int32_t f) {
    for (const trTransition& t : sh(f).parents)
      if (S.valid_shape(t.shape) && island(t.shape)) return t.shape;
    return -1;
  }
  // Boxed measures fresh 2D boxes from the readers, otherwise the shapes' cached boxes serve.
  // Either way a crossing or undecided pair counts as true.
  bool inside_or_crossing(int32_t a, int32_t b, bool boxed) {
    CPockShapeReader ra(S.shape(a), S.path), rb(S.shape(b), S.path);
    if (boxed) return InsideOrCrossingBoxed(ra, rb);
    const CBox3d ab = S.shape(a).cached_box(S.path), bb = S.shape(b).cached_box(S.path);
    return InsideOrCrossing(ra, rb, &ab, &bb, true);
  }
  // For an island i, a parent link to f settles it. For an outer ring, f's first island parent p
  // is judged in place of f: a split p is accepted, as is any p when i is on level 1 under an
  // outer parent of wall class 1, and otherwise p must lie inside i or cross it. Where no such
  // rule applies, f itself is tested against i.
  bool island_belongs_to(int32_t i, int32_t f) {
    if (island(i)) {
      if (ParentTransitionTo(i, S.shapes, f) >= 0) return true;
    } else {
      const int32_t p = first_island_parent(f);
      if (p >= 0) {
        if (sh(p).split_source >= 0) return true;
        if (LevelOfShape(i, S.levels) == 1)
          for (const trTransition& t : sh(i).parents)
            if (S.valid_shape(t.shape) && !island(t.shape) && sh(t.shape).wall_class == 1) return true;
        return inside_or_crossing(p, i, true);
      }
    }
    return inside_or_crossing(f, i, false);
  }

  // With all false, an island that has a child island on a deeper level is passed over.
  // island_leftover passes true, so for it such islands stay in.
  void subtract_group_islands(int32_t i, int32_t L, bool all, CPathRgn& R) {
    if (L < 0 || L >= int32_t(S.levels.size())) return;
    const int32_t g = group(i);
    const trLevShapes lev = S.levels[size_t(L)];
    for (int32_t f = std::max(0, lev.first); f <= lev.last && f < S.count(); ++f) {
      if (!S.valid_shape(f) || !island(f) || group(f) != g) continue;
      if (!all && has_deeper_island_child(f, L)) continue;
      if (sh(f).region_method != 0 || sh(f).piece || !island_belongs_to(i, f)) continue;
      subtract_island(f, L, R);
    }
  }
  void subtract_island(int32_t f, int32_t L, CPathRgn& R) {
    visited_.insert(f);
    if (R.shape_count() > 0) {
      CPathRgn cut = cutter();
      offset_island_cutter(f, L, cut);
      subtract(R, cut);
    }
    subtract_children_and_stock(f, L, R);
  }
  // Hits of a ring and its children are merged, and the set makes an island hit several times be
  // cut once. The first trimmer met is the one kept.
  void collect_stock_hits(int32_t i) {
    for (const auto& [key, hit] : sh(i).stock_hits) {
      (void)key;
      if (!trimmer_) trimmer_ = hit.trimmer;
      hits_.insert(hit.a);
    }
  }
  // trimmer_ and hits_ are scratch data for one ring; without the reset, stock islands hit by the
  // previous ring would be cut from this one.
  void subtract_children_and_stock(int32_t i, int32_t L, CPathRgn& R) {
    trimmer_.reset();
    hits_.clear();
    collect_stock_hits(i);
    const std::vector<trTransition> kids = sh(i).children;
    for (const trTransition& t : kids) {
      const int32_t c = t.shape;
      if (!S.valid_shape(c) || island(c) || (sh(c).wall_class == 1 && sh(c).region_method == 1)) continue;
      // A child that is not on a deeper level is not cut, but its stock hits still count.
      if (c > level_last(L)) subtract_child(c, R);
      collect_stock_hits(c);
    }
    if (trimmer_) subtract_stock_islands(R);
  }
  void subtract_child(int32_t c, CPathRgn& R) {
    visited_.insert(c);
    if (R.shape_count() == 0) return;
    CPathRgn cut = cutter();
    // An outer child is read reversed to suit the cutter's direction, while islands are read as
    // they run.
    copy_offset(c, true, d_, cut);
    subtract(R, cut);
  }
  void subtract_stock_islands(CPathRgn& R) {
    auto* g2 = dynamic_cast<G2StockTrimmer*>(trimmer_.get());
    if (!g2) return;
    // The numbers in hits_ are shapes of the trimmer's own set, so they must not be looked up in
    // S.
    trPockShapes& stock = g2->inner.shapes;
    for (int32_t k : hits_) {
      if (!stock.valid_shape(k) || stock.shape(k).nesting_parity != 1 || stock.shape(k).wall_class != 2) continue;
      if (!stock.shape(k).has_features()) continue;
      CPathRgn cut = cutter();
      CPockShapeReader r(stock.shape(k), stock.path);
      r.reset();
      CopyShapeWithSourceIds(r, true, cut);
      CBiDirCornerStamper stamper;
      cut.offset(d_, 1, nullptr, &stamper);
      subtract(R, cut);
    }
  }

  // The offset has to come first because it empties R; the other two steps only take away from it.
  void outer_leftover(int32_t i, int32_t L, CPathRgn& R) {
    if (!visited_.insert(i).second) return;
    offset_outer_shape(i, L, R);
    subtract_children_and_stock(i, L, R);
    subtract_group_islands(i, L, false, R);
  }
  // L is the island's own level, and the islands cut from it lie one level up: run(1) passes 2
  // here, so level 1 islands are cut.
  void island_leftover(int32_t i, int32_t L, CPathRgn& R) {
    if (!visited_.insert(i).second) return;
    copy_offset(i, true, -d_, R);
    subtract_group_islands(i, L - 1, true, R);
  }
  // The group number is also the index of the region's shape. Both that region and the ring must
  // be outer with wall class 1, and level 0 must hold a plain-walled island split from that
  // region.
  bool trim_shape_qualifies(int32_t i) {
    if (sh(i).wall_class != 1 || island(i)) return false;
    const int32_t r = group(i);
    if (!S.valid_shape(r) || sh(r).wall_class != 1 || island(r) || S.levels.empty()) return false;
    const trLevShapes l0 = S.levels[0];
    for (int32_t k = std::max(0, l0.first); k <= l0.last && k < S.count(); ++k)
      if (S.valid_shape(k) && island(k) && sh(k).wall_class == 2 && sh(k).split_source == r) return true;
    return false;
  }

  trPockShapes& S;
  double d_, a_;
  CPathRgn& T;
  std::set<int32_t> visited_;
  std::shared_ptr<CTrimmer> trimmer_;
  std::set<int32_t> hits_;
};

// The first two loops fill T and the last cuts from what they gathered, so it must stay last. A
// level out of range leaves T empty.
void LeftoverBuilder::run(int32_t L) {
  T.reset(T.direction(), T.z());
  T.release_path();
  if (L < 0 || L >= int32_t(S.levels.size())) return;
  const trLevShapes lev = S.levels[size_t(L)];
  for (int32_t i = std::max(0, lev.first); i <= lev.last && i < S.count(); ++i) {
    if (!S.valid_shape(i) || island(i) || sh(i).piece) continue;
    if (sh(i).region_method != 0 && !trim_shape_qualifies(i)) continue;
    CPathRgn R = leftover();
    outer_leftover(i, L, R);
    AppendHoleFreeRegion(R, T);
  }
  if (L + 1 < int32_t(S.levels.size())) {
    const trLevShapes next = S.levels[size_t(L + 1)];
    for (int32_t i = std::max(0, next.first); i <= next.last && i < S.count(); ++i) {
      if (!S.valid_shape(i) || !island(i) || sh(i).piece) continue;
      CPathRgn R = leftover();
      island_leftover(i, L + 1, R);
      AppendHoleFreeRegion(R, T);
    }
  }
  // A plain-walled ring whose group holds exactly one Trim island loses that island as it lies.
  for (int32_t i = std::max(0, lev.first); i <= lev.last && i < S.count(); ++i) {
    if (!S.valid_shape(i) || island(i) || sh(i).wall_class != 2 || !sh(i).children.empty()) continue;
    const int32_t g = group(i);
    int32_t only = -1, found = 0;
    for (int32_t j = std::max(0, lev.first); j <= lev.last && j < S.count(); ++j) {
      if (j == i || !S.valid_shape(j) || group(j) != g) continue;
      if (island(j) && sh(j).wall_class == 1 && sh(j).region_method == 1) {
        only = j;
        ++found;
      }
    }
    // With no such island, or with two or more, nothing is cut.
    if (found != 1 || !sh(only).has_features()) continue;
    // This cut takes T's own direction and the reversed island, unlike the offset cutters above.
    CPathRgn cut(T.direction(), T.z());
    CPockShapeReader r(S.shape(only), S.path);
    CReverseReader rev(r, true);
    rev.reset();
    CopyShapeWithSourceIds(rev, true, cut);
    subtract(T, cut);
  }
}

}  // namespace

void LeftoverOfLevel(int32_t level, trPockShapes& shapes, double distance, double stock_distance, CPathRgn& target) {
  LeftoverBuilder(shapes, distance, stock_distance, target).run(level);
}

// With three levels, 1 and 2 are treated; with level 0 alone nothing runs and the result is false.
// A level whose leftover holds an island adds nothing, while the others still count.
bool LeftoverOfAllLevels(trPockShapes& shapes, double distance, double stock_distance, CPathRgn& target) {
  target.reset(target.direction(), target.z());
  target.release_path();
  for (int32_t L = 1; L < int32_t(shapes.levels.size()); ++L) {
    CPathRgn leftover(target.direction(), target.z());
    LeftoverOfLevel(L, shapes, distance, stock_distance, leftover);
    AppendHoleFreeRegion(leftover, target);
  }
  return target.shape_count() > 0;
}

// Crossing is tested first, so is_inside is asked only about loops that do not meet. The boxes are
// used only when both are given.
bool InsideOrCrossing(CLoopReader& a, CLoopReader& b, const CBox3d* a_box, const CBox3d* b_box, bool value) {
  const bool meets = a_box && b_box ? a.meets_loop(b, a_box, b_box) : a.meets_loop(b);
  if (meets) return value;
  bool undecided = false;
  const bool inside = a_box && b_box ? a.is_inside(b, a_box, b_box, 2, &undecided) : a.is_inside(b, 2, &undecided);
  return undecided ? value : inside;
}

bool InsideOrCrossingBoxed(CLoopReader& a, CLoopReader& b) {
  CBox3d ab, bb;
  a.bbox_2d(ab);
  b.bbox_2d(bb);
  return InsideOrCrossing(a, b, &ab, &bb, true);
}
