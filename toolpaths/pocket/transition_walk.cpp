/*
 * Carries one tool entry through the offset regions of a pocket. From a start region the walk goes
 * depth-first into the children and then climbs the chosen parents, storing a feature and a point
 * on each side of the joints it can place. Regions, features and transitions refer to each other
 * by index, and the results are written back into the shapes of the shared set. walk_group is both
 * the group handed on and the mark of a region already reached, so the start region needs its
 * group and its chosen parent before the walk begins. The linking, marking and query functions
 * work on the same graph.
 */
#include "toolpaths/pocket/transition_walk.h"

#include <algorithm>
#include <utility>

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/region_visits.h"
#include "toolpaths/pocket/shape_starts.h"

namespace {

constexpr OpInfoField<int32_t> kEntryKind{3346};

// Both bounds belong to the region. A region without features holds nothing, whatever its first
// and last say.
bool InRange(int32_t f, const trShape& s) { return s.has_features() && f >= s.first && f <= s.last; }

CFeature Read(trPockShapes& set, int32_t i) {
  CFeature f;
  set.path.get(i, f);
  return f;
}

// The foot of p on feature f, asked by feature r; on tells whether it lies on f.
TPt3d Foot(const CFeature& r, const CFeature& f, const TPt3d& p, bool* on = nullptr) {
  TPt3d q;
  const bool lies = NearestPointOnFeature(r, f, p, q);
  if (on) *on = lies;
  return q;
}

// The place where child c joins region o: a feature and a point on each side. False when no
// feature of c was offset from o.
struct Joint {
  // Both features are indices into the one path of the set, and -1 means that none was found.
  int32_t o_feature = -1, c_feature = -1;
  TPt3d o_point, c_point;
};

// The kind of the two loops decides the search: two open pieces join at their starts, an open
// child of a closed region joins at an end, and a closed child is searched feature by feature from
// the walk's entry. The record keeps the state of the search, so rec must be the one whose entry
// fields are already filled.
bool FindJoint(trPockShapes& set, int32_t o, int32_t c, WalkRecord& rec, Joint& j) {
  const trShape& O = set.shape(o);
  const trShape& C = set.shape(c);
  rec.child = c;
  rec.child_first = C.first;
  rec.child_last = C.last;
  if (O.piece && C.piece) {
    j.o_feature = O.first;
    j.c_feature = C.first;
    j.o_point = Read(set, O.first).start();
    j.c_point = Read(set, C.first).start();
    return true;
  }
  if (C.piece) {
    // The scan runs backwards, so the joint is the end of the last child feature that was offset
    // from o. Features with a source in another region are passed over.
    for (int32_t f = C.last; f >= C.first; --f) {
      rec.scan = f;
      const int32_t src = SourceOfFeature(set.path, f);
      if (!InRange(src, O)) continue;
      const CFeature cf = Read(set, f);
      j.c_feature = f;
      j.c_point = cf.end();
      j.o_feature = src;
      j.o_point = Foot(cf, Read(set, src), j.c_point);
      return true;
    }
    return false;
  }
  // Example of the order: with M = 7 and sources 3, 7 and 9, the keys are (1,3), (0,7) and (0,9),
  // so 7 is preferred, then 9, then 3.
  const int32_t M = rec.entry_feature;
  // Cyclic order from M: at or after M first, then the rest, each by its index.
  auto key = [M](int32_t src) { return std::make_pair(src >= M ? 0 : 1, src); };
  rec.best_source = rec.best_feature = -1;
  rec.best_is_fallback = 0;
  TPt3d best_start;
  for (int32_t f = C.first; f <= C.last; ++f) {
    rec.scan = f;
    const int32_t src = SourceOfFeature(set.path, f);
    if (!InRange(src, O)) continue;
    rec.candidate_source = src;
    rec.candidate = Read(set, f);
    bool on_entry = false;
    const TPt3d foot = Foot(rec.entry, rec.candidate, rec.entry_point, &on_entry);
    if (src == M && on_entry) {
      // The child meets the feature the tool came in on: it is entered right there.
      rec.best_source = src;
      rec.best_feature = f;
      rec.best_is_fallback = 0;
      best_start = foot;
      break;
    }
    bool back_on = false;
    // A candidate from the entry feature itself is only a fallback when neither foot lies on the
    // other feature, that is, when the two do not face each other on the part of the entry still
    // ahead.
    Foot(rec.candidate, rec.entry, rec.candidate.start(), &back_on);
    const bool fallback = src == M && !on_entry && !back_on;
    rec.candidate_failed = fallback ? 1 : 0;
    // The first candidate is taken whatever it is. A fallback gives way to the next candidate, and
    // a proper one only to a proper one earlier in the cyclic order.
    if (rec.best_feature < 0 || rec.best_is_fallback || (!fallback && key(src) < key(rec.best_source))) {
      rec.best_source = src;
      rec.best_feature = f;
      rec.best_is_fallback = fallback ? 1 : 0;
      rec.best = rec.candidate;
      best_start = rec.candidate.start();
    }
  }
  if (rec.best_feature < 0) return false;
  // The direct hit on the entry feature leaves the loop without setting rec.best, so the feature
  // is read again here for every case.
  rec.best = Read(set, rec.best_feature);
  rec.parent_at_best = Read(set, rec.best_source);
  j.c_feature = rec.best_feature;
  j.c_point = best_start;
  j.o_feature = rec.best_source;
  j.o_point = Foot(rec.best, rec.parent_at_best, j.c_point);
  return true;
}

}  // namespace

// The region (a piece of it when it was split, chosen among the transitions list) holding the
// source of feature g.
int32_t HolderOfSource(trPockShapes& set, int32_t source, const std::vector<trTransition>& list) {
  int32_t q = RegionOfFeature(source, set.shapes);
  if (!set.valid_shape(q)) return -1;
  // A region that was split has its pieces in runs and is no longer walked itself, so one of its
  // pieces stands in for it.
  if (!set.shape(q).runs.empty()) q = FirstPieceTransitionTarget(set, q, list);
  return set.valid_shape(q) ? q : -1;
}

// The stored feature is region's own, not the parent's. The parent's side of the joint is kept in
// the parent's child transition and is set apart by SetChosenChild.
void SetChosenParent(trPockShapes& set, int32_t region, int32_t parent, int32_t feature, const TPt3d& point) {
  const int32_t k = ParentTransitionTo(region, set.shapes, parent);
  if (k < 0) return;
  trShape& r = set.shape(region);
  r.chosen_parent = k;
  r.parents[size_t(k)].feature = feature;
  r.parents[size_t(k)].set_point(point);
}

void SetChosenChild(trPockShapes& set, int32_t region, int32_t child, int32_t feature, const TPt3d& point) {
  const int32_t k = ChildTransitionTo(region, set.shapes, child);
  if (k < 0) return;
  trShape& r = set.shape(region);
  r.chosen_child = k;
  r.children[size_t(k)].feature = feature;
  r.children[size_t(k)].set_point(point);
}

// Each call appends one record and uses it for its start region and for all regions it climbs to;
// a child gets a record through its own nested call. An abort ends the whole recursion, leaving
// the transitions placed so far.
void WalkTransitions(int32_t s, int32_t a, trPockShapes& set, TransitionWalkRecords& records) {
  if (!set.valid_shape(s)) return;
  InsertRecords(records, records.count, 1);
  const int32_t r = records.count - 1;  // re-read after every nested walk: the array may move
  {
    WalkRecord& rec = records[r];
    const trShape& start = set.shape(s);
    rec.group = start.walk_group;
    rec.entry_feature = ChosenParentFeature(set.shapes, s);
    rec.entry_point = ChosenParentPoint(set.shapes, s);
    if (rec.entry_feature >= 0) set.path.get(rec.entry_feature, rec.entry);
    // The entry feature is cut to begin at the entry point, so FindJoint looks for children only
    // on the part the tool has yet to run along.
    rec.entry.set_start(rec.entry_point);
  }
  int32_t o = s;
  for (;;) {
    records[r].first = set.shape(o).first;
    records[r].last = set.shape(o).last;
    for (size_t i = 0; i < set.shape(o).children.size(); ++i) {
      const int32_t c = set.shape(o).children[i].shape;
      // A region with a group was reached before, and a split one is represented by its pieces.
      // Without the group test the recursion could come back to the same region.
      if (!set.valid_shape(c) || set.shape(c).walk_group >= 0 || !set.shape(c).runs.empty()) continue;
      // This joint was placed earlier, so its points stay. Only the child's choice of parent and
      // its group are set, and the depth does not grow.
      if (set.shape(o).children[i].feature >= 0) {
        const int32_t k = ParentTransitionTo(c, set.shapes, o);
        if (k >= 0) set.shape(c).chosen_parent = k;
        set.shape(c).walk_group = records[r].group;
        WalkTransitions(c, a, set, records);
        if (IsOpCreationAborted()) return;
        continue;
      }
      Joint j;
      // The child keeps its negative group here, so a later walk or another parent can still reach
      // it.
      if (!FindJoint(set, o, c, records[r], j)) continue;  // left unplaced
      trTransition& t = set.shape(o).children[i];
      t.feature = j.o_feature;
      t.set_point(j.o_point);
      set.shape(o).chosen_child = int32_t(i);
      // The group has to be set before the nested walk, which copies it from the child into its
      // own record and treats it as the visited mark.
      set.shape(c).walk_group = records[r].group;
      SetChosenParent(set, c, o, j.c_feature, j.c_point);
      WalkTransitions(c, a + 1, set, records);
      if (IsOpCreationAborted()) return;
    }

    // Up the chosen parents.
    const int32_t p = ChosenParentTarget(set.shapes, o);
    // The climb ends at a missing parent, at level 0 or at a region that already has a group.
    if (!set.valid_shape(p) || LevelOfShape(p, set.levels) == 0 || set.shape(p).walk_group >= 0) return;
    trShape& P = set.shape(p);
    // The piece reached first goes to the front of its source's runs, and the others keep their
    // order: runs 4, 5, 6 entered at 5 become 5, 4, 6. split_source_used lets this happen once per
    // source.
    if (P.piece && set.valid_shape(P.split_source) && !set.shape(P.split_source).split_source_used) {
      trShape& src = set.shape(P.split_source);
      auto it = std::find(src.runs.begin(), src.runs.end(), p);
      if (it != src.runs.end()) std::rotate(src.runs.begin(), it, it + 1);
      src.split_source_used = 1;
    }
    const bool o_piece = set.shape(o).piece != 0;
    int32_t g = -1;
    TPt3d e;
    if (o_piece && P.piece) {
      g = P.first;
      e = Read(set, g).start();
    } else {
      // A parent that cannot take o as a child is climbed through: it gets no group and no entry
      // of its own, but its children and its chosen parent are still looked at.
      if (!set.CanTakeChild(o, p)) {
        o = p;
        continue;
      }
      if (o_piece) {
        const trShape& O = set.shape(o);
        // An open region is left at its end, so the parent is entered at the foot of the end of
        // o's last feature that came from P.
        for (int32_t f = O.last; f >= O.first && g < 0; --f) {
          const int32_t src = SourceOfFeature(set.path, f);
          if (!InRange(src, P)) continue;
          const CFeature of = Read(set, f);
          g = src;
          e = Foot(of, Read(set, g), of.end());
        }
        if (g < 0) return;
      } else if (P.piece) {
        g = P.first;
        e = Read(set, g).start();
      } else {
        // Between closed regions the entry of o is carried one level up: the source of its entry
        // feature is the feature of P, and the foot of its entry point is the point.
        const int32_t entry = ChosenParentFeature(set.shapes, o);
        g = SourceOfFeature(set.path, entry);
        if (!InRange(g, P)) return;
        e = Foot(Read(set, entry), Read(set, g), ChosenParentPoint(set.shapes, o));
      }
    }
    P.walk_group = records[r].group;
    // From here g and e are p's own entry, and q is the region one step further out that holds the
    // source of g.
    const int32_t q = HolderOfSource(set, SourceOfFeature(set.path, g), P.parents);
    records[r].found_region = q;
    if (set.valid_shape(q)) SetChosenParent(set, p, q, g, e);
    if (a == 1 && set.shape(p).wall_class == 1 && (o_piece || !set.shape(p).fewest_offsets)) return;
    // When q is mostly material, its side of the joint is placed as well, with e projected onto
    // the source feature in q.
    if (set.valid_shape(q) && IsMostlyMaterial(set.shape(q))) {
      const int32_t qf = SourceOfFeature(set.path, g);
      SetChosenChild(set, q, p, qf, Foot(Read(set, g), Read(set, qf), e));
    }
    o = p;
  }
}

// The cheap tests on group, wall class and boxes come before the search for a link feature. The
// transition pair is added only once that search has succeeded, so a false return leaves the graph
// as it was.
bool LinkRegions(int32_t u, int32_t v, int32_t a, trPockShapes& set, const trOpInfo& info) {
  if (!set.valid_shape(u) || !set.valid_shape(v)) return false;
  if (GetRegionGroup(u, set.shapes) != GetRegionGroup(v, set.shapes)) return false;
  const trShape& V = set.shape(v);
  if ((V.wall_class == 1 && a == 1 && !V.fewest_offsets) || V.region_method == 1) return false;
  const double d = info.get(OpInfoPocket::kStepOver);
  // Each box grows by the stepover, so gaps up to twice the stepover pass: with d = 5, boxes 10
  // apart still count and boxes 10.1 apart do not. The same 2 * d goes to the feature search.
  CBox3d bu = set.shape(u).cached_box(set.path), bv = set.shape(v).cached_box(set.path);
  // Boxes keep their maximum corner first.
  if (bu.max.x + d < bv.min.x - d || bv.max.x + d < bu.min.x - d || bu.max.y + d < bv.min.y - d ||
      bv.max.y + d < bu.min.y - d)
    return false;
  // Regions marked done with fewest_offsets are replaced by their first parent until one is found
  // that still takes part, so the link may end at another region than the v passed in.
  while (set.shape(v).done && set.shape(v).fewest_offsets && !set.shape(v).parents.empty()) {
    const int32_t up = set.shape(v).parents.front().shape;
    if (!set.valid_shape(up) || up == v) break;
    v = up;
  }
  int32_t feature = -1, q = -1;
  CFeature link;
  if (!FindLinkFeature(u, v, a, set, 2 * d, info.get(kEntryKind), feature, q, link)) return false;
  AddTransitionPair(set.shapes, u, v);
  const int32_t ck = ChildTransitionTo(u, set.shapes, v);
  const int32_t pk = ParentTransitionTo(v, set.shapes, u);
  // The link starts on u and ends on v, so each transition gets the end that lies on its own
  // region.
  if (ck >= 0) {
    set.shape(u).children[size_t(ck)].feature = feature;
    set.shape(u).children[size_t(ck)].set_point(link.start());
  }
  if (pk >= 0) {
    set.shape(v).parents[size_t(pk)].feature = q;
    set.shape(v).parents[size_t(pk)].set_point(link.end());
  }
  // LinkUnreachableRegions starts links only from regions in state 0, so state 1 keeps u from
  // being used as a start again.
  set.shape(u).link_state[0] = 1;
  return true;
}

// Example: with the chosen parents 5 to 3 to 1 and region 1 already done, 5 and 3 are marked and 1
// goes into out. A chain that runs out of parents, or starts at a done region, adds nothing.
void MarkParentChain(int32_t i, trPockShapes& set, std::set<int32_t>& out) {
  int32_t x = i;
  while (set.valid_shape(x) && !set.shape(x).done) {
    set.shape(x).done = 1;
    const int32_t up = ChosenParentTarget(set.shapes, x);
    if (!set.valid_shape(up)) return;
    if (set.shape(up).done) {
      out.insert(up);
      return;
    }
    x = up;
  }
}

// A childless region of wall class 2 looks on its own level for one class 1, method 1 region of
// its group with the other parity, and out is that region. Otherwise out is the group, written
// even when the result is false.
bool FindTrimPartner(trPockShapes& set, int32_t i, int32_t& out) {
  if (!set.valid_shape(i)) return false;
  const trShape& s = set.shape(i);
  const int32_t group = GetRegionGroup(i, set.shapes);
  if (s.wall_class == 2 && s.children.empty()) {
    const int32_t level = LevelOfShape(i, set.levels);
    if (level < int32_t(set.levels.size())) {
      int32_t found = -1, count = 0;
      for (int32_t r = set.levels[size_t(level)].first; r <= set.levels[size_t(level)].last; ++r) {
        if (!set.valid_shape(r) || r == i || GetRegionGroup(r, set.shapes) != group) continue;
        const trShape& x = set.shape(r);
        if (x.wall_class == 1 && x.region_method == 1 && x.nesting_parity != s.nesting_parity) {
          found = r;
          ++count;
        }
      }
      // Two or more matches are ambiguous and are treated like none.
      if (count == 1) {
        out = found;
        return true;
      }
    }
  }
  out = group;
  return IsFillWithSoleBoss(set, group, i);
}

int32_t FindStockRegionAtPoint(const TPt3d& p, trPockShapes& set, int32_t group) {
  bool trim_plain = false, offset_material = false;
  for (int32_t r = 0; r < set.count(); ++r) {
    if (!set.valid_shape(r) || GetRegionGroup(r, set.shapes) != group) continue;
    const trShape& x = set.shape(r);
    trim_plain |= x.wall_class == 2 && x.region_method == 1;
    offset_material |= x.wall_class == 1 && x.region_method == 0;
  }
  // The search makes sense only where the group has both kinds of region and the set has a level
  // 1.
  if (!trim_plain || !offset_material || set.levels.size() < 2) return -1;
  const trLevShapes level = set.levels[1];
  for (int32_t r = level.first; r <= level.last; ++r) {
    if (!set.valid_shape(r)) continue;
    const trShape& x = set.shape(r);
    if (x.wall_class != 1 || x.region_method != 0) continue;
    CPockShapeReader loop(set, r);
    bool on = false;
    // A point on the loop itself does not count as inside.
    if (PointOutsideLoop(p, loop, on) || on) continue;
    // A sole parent of the same class and method is returned in place of the region found.
    if (x.parents.size() == 1 && set.valid_shape(x.parents.front().shape)) {
      const trShape& up = set.shape(x.parents.front().shape);
      if (up.wall_class == 1 && up.region_method == 0) return x.parents.front().shape;
    }
    return r;
  }
  return -1;
}

// The result is a position in list, not a region index: if list is 8, 4, 6 and the first region
// with a feature sourced in a is 4, it returns 1.
int32_t FindRegionFromSource(int32_t a, trPockShapes& set, const std::vector<int32_t>& list) {
  if (!set.valid_shape(a)) return -1;
  for (size_t k = 0; k < list.size(); ++k) {
    if (!set.valid_shape(list[k]) || !set.shape(list[k]).has_features()) continue;
    const trShape& r = set.shape(list[k]);
    for (int32_t f = r.first; f <= r.last; ++f)
      if (RegionOfFeature(SourceOfFeature(set.path, f), set.shapes) == a) return int32_t(k);
  }
  return -1;
}

bool ChosenParentIsClass1(int32_t i, trPockShapes& set) {
  const int32_t p = ChosenParentTarget(set.shapes, i);
  return set.valid_shape(p) && set.shape(p).wall_class == 1;
}

// For a closed region the result is -1 and point stays untouched.
int32_t OpenRegionStartPoint(int32_t i, trPockShapes& set, TPt3d& point) {
  if (!set.valid_shape(i) || !set.shape(i).piece || !set.shape(i).has_features()) return -1;
  const int32_t f = set.shape(i).first;
  point = Read(set, f).start();
  return f;
}

bool OpenLevel1OnSplitParent(trPockShapes& set, int32_t i) {
  if (!set.valid_shape(i) || !set.shape(i).piece || LevelOfShape(i, set.levels) != 1) return false;
  for (const trTransition& t : set.shape(i).parents)
    if (set.valid_shape(t.shape) && LevelOfShape(t.shape, set.levels) == 0 && set.shape(t.shape).split_source >= 0)
      return true;
  return false;
}

// Parents normally lie on another level; LinkUnreachableRegions is what pairs regions of the same
// one.
bool OpenLevel1OnLevel1Parent(trPockShapes& set, int32_t i) {
  if (!set.valid_shape(i) || !set.shape(i).piece || LevelOfShape(i, set.levels) != 1) return false;
  for (const trTransition& t : set.shape(i).parents)
    if (set.valid_shape(t.shape) && LevelOfShape(t.shape, set.levels) == 1) return true;
  return false;
}
