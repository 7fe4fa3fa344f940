/*
 * Sorts pocket shapes by how much of their boundary length runs along plain features, and reshapes
 * the set from the result. Length sums give fractions, fractions give a class (1 no plain length,
 * 2 all plain, 3 mixed), and the splitting and extending steps act on that class, so
 * classification has to come first. A shape names its features as a range of indices in the set's
 * path, so a new piece means appending features to a path and then a shape to the list. The
 * closing steps work out nesting and refresh cached values.
 */
#include "pathdata/pockets/wall_classes.h"

#include <algorithm>

#include "geometry/plane_geom.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"

// The single instance is built on the first call and shared by every caller. An empty hook means
// its step is skipped, as SplitMixedShapes does with offsetShapeSet.
PocketEngineHooks& PocketEngineHooks::Get() {
  static PocketEngineHooks hooks;
  return hooks;
}

bool IsMarkedWallFeature(const CFeature& f) { return FeatureIsMarked(f, true); }

bool IsPlainWallFeature(const CFeature& f) {
  if (IsMarkedWallFeature(f)) return false;
  const int n = f.nibble(0);
  // A negative nibble counts as plain. An unmarked feature with bit 3 set is neither plain nor
  // marked.
  return n < 0 || (n & 8) == 0;
}

// A feature of neither kind adds to the total alone, so the two shares can sum to less than 1:
// lengths of 6 plain, 3 marked and 1 neither give 0.6 and 0.3.
void AddFeatureToWallSums(WallSums& sums, const CFeature& f) {
  if (!IsPathMotionType(f.type)) return;
  const double len = f.length();
  sums.total += len;
  if (IsMarkedWallFeature(f)) sums.marked += len;
  else if (IsPlainWallFeature(f)) sums.plain += len;
}

WallFractions MeasureWallFractions(CLoopReader& r) {
  WallSums sums;
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) AddFeatureToWallSums(sums, r.current(f));
  WallFractions w;
  // Avoids dividing by zero. The defaults then stand, and a plain share of 1 puts a loop without
  // length in class 2.
  if (sums.total > 0) {
    w.plain = sums.plain / sums.total;
    w.marked = sums.marked / sums.total;
  }
  return w;
}

// The narrow bands at both ends absorb rounding in the length sums. Class 1 says only that there
// is no plain length; the marked share may still be below 1.
int32_t WallClassOfPlainFraction(double plain) {
  if (plain > 0.999999999999) return 2;
  if (plain < 1e-12) return 1;
  return 3;
}

// A shape without features keeps the class it had. The nibble 4 flag is only raised here, so a
// shape that already carries it keeps it.
void ClassifyShape(trShape& shape, CPath& path) {
  if (!shape.has_features()) return;
  shape.ComputeWallFractions(path);
  shape.wall_class = WallClassOfPlainFraction(shape.plain_fraction);
  CPockShapeReader r(shape, path);
  if (FindFeatureWithNibble(r, 4, 1) < 0) shape.no_nibble4_mark = 1;
}

void ClassifyShapes(trShapeList& shapes, CPath& path) {
  for (trShapePtr& s : shapes)
    if (s) ClassifyShape(*s, path);
}

void ReclassifyMixedShapes(trPockShapes& set) {
  for (size_t l = 1; l < set.levels.size(); ++l) {
    for (int32_t i = std::max(0, set.levels[l].first); i <= set.levels[l].last && i < set.count(); ++i) {
      if (!set.valid_shape(i)) continue;
      trShape& s = set.shape(i);
      if (s.wall_class != 3) continue;
      CPockShapeReader r(set, i);
      // Uses the stored fraction without measuring again, so the fraction must be up to date by
      // now.
      if (FindMixedShapeFeature(r, set) < 0) s.wall_class = WallClassOfPlainFraction(s.plain_fraction);
    }
  }
}

void SplitLoopAtMarks(std::vector<CPath>& pieces, CPath& loop, bool stamp, bool keep_plain, bool keep_marked) {
  const int32_t n = loop.count();
  CFeature f;
  int32_t m = -1;
  for (int32_t i = 0; i < n && m < 0; ++i)
    if (loop.get(i, f) && IsMarkedWallFeature(f)) m = i;
  if (m < 0) return;
  // From just after a marked feature the loop ends on one, so no run wraps.
  int32_t current = -1;  // 0 plain run, 1 marked run
  CPath* piece = nullptr;
  for (int32_t k = 1; k <= n; ++k) {
    // Starts after the first marked feature m and ends on m itself. With four features and only
    // index 1 marked the order is 2, 3, 0, 1, so the plain run across the seam comes out as one
    // piece.
    const int32_t i = (m + k) % n;
    if (!loop.get(i, f)) continue;
    const int32_t kind = IsMarkedWallFeature(f) ? 1 : 0;
    if (kind != current) {
      current = kind;
      piece = nullptr;
      if (kind == 0 ? keep_plain : keep_marked) {
        pieces.emplace_back();
        if (!pieces.back().open(2, -1)) {
          // When no path can be opened the run is dropped: piece stays null and its features are
          // skipped until the kind changes.
          pieces.pop_back();
        } else {
          // Taken after emplace_back, because growth of the vector may move the paths in it.
          piece = &pieces.back();
        }
      }
    }
    if (!piece) continue;
    if (kind == 0 && stamp) f.set_nibble(4, 1, true);
    piece->append(f);
  }
}

// Builds the result in a copied list and a copied path and swaps them in at the end, so both early
// returns leave the set as it was. A temporary path that cannot be opened also gives false.
bool SplitMixedShapes(trPockShapes& set, CPathRgn* region, int32_t tool, double distance, bool with_region) {
  (void)region;
  (void)tool;
  bool any = false;
  for (const trShapePtr& s : set.shapes) any = any || (s && s->wall_class == 3);
  if (!any) return false;

  trShapeList list;
  CopyShapeList(set.shapes, list);
  CPath np;
  if (!np.open(2, -1)) return false;
  if (set.path.is_open() && set.path.count() > 0) set.path.copy_to(np);
  trPockShapes offsetSet;
  bool haveOffset = false;
  if (with_region && PocketEngineHooks::Get().offsetShapeSet)
    haveOffset = PocketEngineHooks::Get().offsetShapeSet(set, distance, offsetSet);
  (void)haveOffset;  // the offset pieces are merged by the run builder of the engine (pending)

  for (trShapePtr& s : list) s->selection_index = -1;
  // Fixed before the loop, so the pieces appended below are not visited.
  const int32_t count = int32_t(list.size());
  for (int32_t k = 0; k < count; ++k) {
    trShape& h = *list[size_t(k)];
    if (h.wall_class != 3 || !h.has_features()) continue;
    h.wall_class = 1;
    h.plain_fraction = 0;
    h.marked_fraction = 1;
    {
      CPathReader rh(&np, h.first, h.last);
      MarkReaderFeatures(rh);
    }
    CPath scratch;
    if (!scratch.open(2, -1)) continue;
    {
      // Reads the old path, not np: the features in np have just been marked, which would leave no
      // plain run to find.
      CPathReader ro(&set.path, h.first, h.last);
      CopyWithIndexStamper(ro, CIndexIncStamper(h.first), scratch);
    }
    std::vector<CPath> pieces;
    SplitLoopAtMarks(pieces, scratch, h.nesting_parity != 1, true, false);
    scratch.close();
    for (CPath& piece : pieces) {
      const trShape hc = h;
      trShape& p = AppendRegionCopy(list, hc);
      const int32_t idx = int32_t(list.size()) - 1;
      p.wall_class = 2;
      p.plain_fraction = 1;
      p.marked_fraction = 0;
      p.nesting_parity = 1;
      p.parents.clear();
      p.children.clear();
      p.chosen_parent = p.chosen_child = -1;
      p.origins.clear();
      p.no_nibble4_mark = hc.nesting_parity != 1 ? 1 : 0;
      p.flag = 0;
      p.split_source = k;
      p.box_valid = 0;  // the piece's own box, not h's
      // Forward and reversed copies form one closed loop. With 10 features in np and a piece of 3,
      // the range is 10 to 15.
      p.first = np.count();
      piece.copy_to(np);
      piece.copy_reversed_to(np);
      p.last = np.count() - 1;
      piece.close();
      p.origins.push_back(idx);
      // A piece of a parity 1 shape becomes a sibling of that shape, under its first parent;
      // otherwise it becomes a child of the shape itself.
      if (hc.nesting_parity == 1) {
        if (!hc.parents.empty()) AddTransitionPair(list, hc.parents.front().shape, idx);
      } else {
        AddTransitionPair(list, k, idx);
        list[size_t(idx)]->parent_shape = k;
      }
    }
  }
  set.shapes.swap(list);
  set.path.close();
  set.path = np;
  return true;
}

void ExtendOpenSides(trPockShapes& set, double x) {
  if (set.levels.size() < 2) return;
  const trLevShapes level = set.levels[1];
  auto isOpen = [&](int32_t si) {
    return set.valid_shape(si) && set.shape(si).region_method == 1 && set.shape(si).wall_class == 2;
  };
  auto source = [&](int32_t fi) { return RegionOfFeature(SourceOfFeature(set.path, fi), set.shapes); };
  // Extensions stop at open sides and at walls along material.
  auto stops = [&](int32_t fi) {
    const int32_t r = source(fi);
    return isOpen(r) || (set.valid_shape(r) && set.shape(r).wall_class == 1);
  };
  for (int32_t si = std::max(0, level.first); si <= level.last && si < set.count(); ++si) {
    // Holds the shape while AppendRegionCopy grows the list, so the reference s does not depend on
    // the list's storage.
    trShapePtr keep = set.shapes[size_t(si)];
    trShape& s = *keep;
    bool openParent = false;
    for (const trTransition& t : s.parents) openParent = openParent || isOpen(t.shape);
    if (!openParent || !s.has_features()) {
      s.done = 1;
      continue;
    }
    const int32_t n = s.last - s.first + 1;
    // Wraps in both directions: with n = 5, k = -1 gives the last feature of the loop.
    auto at = [&](int32_t k) { return s.first + ((k % n) + n) % n; };
    // Finds a feature that is not open, then the first open one after it. Starting at b means no
    // open run is cut by the loop's seam. A loop that is open all round, or nowhere, gets no run.
    int32_t a = -1;
    for (int32_t k = 0; k < n && a < 0; ++k)
      if (!isOpen(source(at(k)))) a = k;
    int32_t b = -1;
    if (a >= 0)
      for (int32_t k = 1; k <= n && b < 0; ++k)
        if (isOpen(source(at(a + k)))) b = a + k;
    if (b < 0) {
      s.done = 1;
      continue;
    }
    // Collects features outward from the run until their length reaches x, then appends them in
    // path order. For x = 5 and lengths 3 and 4 the sum is 7 and cut is 0.5, so half of the second
    // feature is kept, on the side next to the run. An earlier stop gives a shorter extension.
    auto extend = [&](int32_t k, int dir) {
      std::vector<CFeature> taken;
      double sum = 0;
      CFeature f;
      for (int32_t j = 1; j < n; ++j) {
        const int32_t fi = at(k + dir * j);
        if (stops(fi) || !set.path.get(fi, f)) break;
        const double len = f.length();
        sum += len;
        if (sum >= x && len > 0) {
          const double cut = (sum - x) / len;
          if (dir < 0) f.trim_to(cut, 1, nullptr, nullptr);
          else f.trim_to(0, 1 - cut, nullptr, nullptr);
          taken.push_back(f);
          break;
        }
        taken.push_back(f);
      }
      if (dir < 0) std::reverse(taken.begin(), taken.end());
      for (const CFeature& t : taken) set.path.append(t);
    };
    bool inRun = false;
    int32_t runFirst = 0, lastK = 0;
    auto closeRun = [&] {
      extend(lastK, 1);
      trShape& r = AppendRegionCopy(set.shapes, s);
      r.wall_class = 2;
      r.runs.clear();
      r.stock_hits.clear();
      r.first = runFirst;
      r.last = set.path.count() - 1;
      r.piece = 1;
      r.split_source = si;
      r.plain_fraction = 1;
      r.marked_fraction = 0;
      r.box_valid = 0;
      s.runs.push_back(set.count() - 1);
      inRun = false;
    };
    CFeature f;
    for (int32_t k = b; k < b + n; ++k) {
      const int32_t fi = at(k);
      if (isOpen(source(fi))) {
        if (!inRun) {
          inRun = true;
          // Noted before the leading extension is appended, so that the run's range includes it.
          runFirst = set.path.count();
          extend(k, -1);
        }
        if (set.path.get(fi, f)) set.path.append(f);
        lastK = k;
      } else if (inRun) {
        closeRun();
      }
    }
    if (inRun) closeRun();
    s.done = 1;
  }
  set.levels[1].last = set.count() - 1;
}

void UpdatePocketShape(trShape& shape, CPath& path) {
  // Clearing the flag first makes cached_box work the box out again.
  shape.box_valid = 0;
  shape.cached_box(path);
  if (shape.has_features()) shape.ComputeWallFractions(path);
  shape.update_centroid(path);
}

void FinishPocketShapes(trPockShapes& set) {
  const int32_t n = set.count();
  for (int32_t i = 0; i < n; ++i)
    if (set.valid_shape(i) && set.shape(i).origins.empty()) set.shape(i).origins.push_back(i);
  std::vector<std::vector<int32_t>> containers(static_cast<size_t>(n));
  std::vector<int32_t> todo;
  for (int32_t i = 0; i < n; ++i) {
    if (!set.valid_shape(i) || set.shape(i).nesting_parity != 3 || !set.shape(i).has_features()) continue;
    todo.push_back(i);
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || !set.valid_shape(j) || !set.shape(j).has_features()) continue;
      if (ShapeLoopInside(set.shape(i), set.shape(j), set.path)) containers[size_t(i)].push_back(j);
    }
  }
  for (int32_t i : todo) {
    trShape& s = set.shape(i);
    // An odd number of containers gives parity 1, an even number 0. For a loop inside A, with A
    // inside B, the parity is 0 and A wins as parent with depth 1 against 0 for B.
    s.nesting_parity = int32_t(containers[size_t(i)].size() % 2);
    // The immediate container is the one inside the most others.
    int32_t best = -1;
    size_t bestDepth = 0;
    for (int32_t j : containers[size_t(i)]) {
      size_t depth = 0;
      for (int32_t k : containers[size_t(i)])
        if (k != j && ShapeLoopInside(set.shape(j), set.shape(k), set.path)) ++depth;
      if (best < 0 || depth > bestDepth) {
        best = j;
        bestDepth = depth;
      }
    }
    if (best >= 0) {
      AddTransitionPair(set.shapes, best, i);
      s.parent_shape = best;
    }
  }
  for (trShapePtr& s : set.shapes)
    if (s) s->in_use = 1;
  if (set.levels.empty()) set.close_level();
}

void PocketLinkEnds(const CFeature& matched, const TPt3d& crossing, TPt3d& start, TPt3d& end) {
  // The clamp keeps the start on the element when the crossing projects beyond one of its ends.
  start = matched.point_at(std::clamp(matched.param(crossing), 0.0, 1.0));
  end = crossing;
}
