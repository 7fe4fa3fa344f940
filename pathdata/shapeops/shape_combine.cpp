/*
 * Runs the combine commands on the selected shapes, in one of two ways. For union, difference and
 * intersection, the coplanar shapes are folded one after another into a ShapeCombiner, whose
 * region and points then become geometry. For the other codes one shape is the target, and the
 * rest are cut by its path and written back as the spans that are kept. Both ways work out the
 * whole result in memory before they push an undo step, delete inputs and create geometry, so a
 * command with no result leaves the part as it was. The current CS and the operation CS are
 * changed only through scope objects that put them back.
 */
#include "pathdata/shapeops/shape_combine.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "geometry/coord_systems.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "services/callback_lists.h"

namespace {

// Shared by all commands here and set through SetShapeCommandHooks. Either callback may be unset,
// so RefreshAndAnnounce tests each before calling it.
ShapeCommandHooks gHooks;

constexpr int32_t kGeoEditUndo = 10;

std::shared_ptr<CPath> NewPointsPath() {
  std::shared_ptr<CPath> p(new CPath(), [](CPath* q) {
    q->close();
    delete q;
  });
  p->open(2, -1);
  return p;
}

RgnBoolOptions Options(LoopCrossingCallback filter) {
  return RgnBoolOptions{filter, 0.001 * xAccuracy, 0};
}

// A boolean that reports a problem is done once more with b moved a hundredth of the accuracy.
void BoolWithRetry(void (*op)(RgnBoolStatus&, CPathRgn&, CPathRgn&, CPathRgn&, const RgnBoolOptions&),
                   CPathRgn& a, CPathRgn& b, LoopCrossingCallback filter, CPathRgn& out) {
  // The shift of 0.01 * xAccuracy in x and y can part edges that lie exactly on each other. out is
  // reset before the second attempt, since the first may have left loops in it.
  RgnBoolStatus st;
  op(st, a, b, out, Options(filter));
  if (st.error == 0) return;
  trMatrix m;
  TranslationMatrix(m, {0.01 * xAccuracy, 0.01 * xAccuracy, 0});
  CPathRgn moved = b.transformed_copy(m);
  out.reset(a.direction(), a.z());
  RgnBoolStatus again;
  op(again, a, moved, out, Options(filter));
}

// An open shape's region as a closed sliver of no width: the path, then the path back.
void SliverOf(CPathRgn& open, CPathRgn& out) {
  // The boolean subtraction is given closed loops, which an open path does not have. Going out and
  // back along the same elements closes the loop without enclosing any area.
  CPath both;
  both.open(2, -1);
  open.path()->copy_to(both);
  open.path()->copy_reversed_to(both);
  out.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < both.count(); ++i)
    if (both.get(i, f)) out.add(f);
  out.end_shape();
  both.close();
}

bool OnOpenPath(CPath& path, const TPt3d& p) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (f.type == kFeatNothing) continue;
    // Clamping makes a point beyond an element's end be measured to that end and not to the
    // element's extension. The distance is taken in x and y only.
    const double t = std::clamp(f.param(p), 0.0, 1.0);
    const TPt3d q = f.point_at(t);
    if (std::hypot(q.x - p.x, q.y - p.y) <= xAccuracy) return true;
  }
  return false;
}

MakeGeoOptions GeoOptions(bool closed) {
  MakeGeoOptions o;
  o.closeChain = closed ? 1 : 0;
  // Single chains are not drawn as they are made; the commands call RefreshAndAnnounce once after
  // the last one.
  o.draw = 0;
  o.select = 1;
  o.jointTol = UnitTolerance() * 2e-4;
  return o;
}

class CurCSScope {
 public:
  explicit CurCSScope(int16_t cs) : saved_(GetCurCS()) {
    if (cs != saved_) SetCurCS(cs, false);
  }
  ~CurCSScope() {
    // The test is against the CS current now, so the old one also comes back if something inside
    // the scope switched it again.
    if (GetCurCS() != saved_) SetCurCS(saved_, false);
  }

 private:
  int16_t saved_;
};

// The operation CS is the current CS while a command runs, and is put back on every return.
class OpCSScope {
 public:
  OpCSScope() : saved_(GetCurOpCS()) { SetCurOpCS(uint16_t(GetCurCS())); }
  ~OpCSScope() { SetCurOpCS(saved_); }

 private:
  uint16_t saved_;
};

void RefreshAndAnnounce() {
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow(0);
  if (gHooks.notifySelectionChanged) gHooks.notifySelectionChanged();
}

}  // namespace

void SetShapeCommandHooks(const ShapeCommandHooks& hooks) { gHooks = hooks; }

// ---- The combiner --------------------------------------------------------------------------------

ShapeCombiner::ShapeCombiner(int32_t op, InputShape& first) : op_(op), region_(1, 0) {
  // CS 0 leaves the shape in its own CS, and add does the same for later shapes. The combiner
  // therefore needs all its shapes built in one CS, and make_geometry needs to be given that same
  // CS.
  first.region(0, region_);
  if (op_ == kCombineIntersection) points_ = NewPointsPath();
}

void ShapeCombiner::add(InputShape& shape) {
  CPathRgn sb(1, 0);
  shape.region(0, sb);
  if (op_ == kCombineUnion) {
    // The result goes to a separate region because region_ is still being read as an operand; the
    // swap then makes it the running result.
    CPathRgn out(region_.direction(), region_.z());
    BoolWithRetry(RgnUnion, region_, sb, UnionHitFilter, out);
    region_.swap(out);
    return;
  }
  CPathRgn result(region_.direction(), region_.z());
  std::shared_ptr<CPath> newPoints = op_ == kCombineIntersection ? NewPointsPath() : nullptr;
  CPathRgn sliver(1, 0);
  if (op_ == kCombineDifference && !shape.closed()) SliverOf(sb, sliver);
  for (int32_t i = 0; i < region_.shape_count(); ++i) {
    // Work goes group by group, starting from outer shapes, because each group may be closed or
    // open and that decides how it is combined. Shapes that are not outer start no group of their
    // own.
    if (!region_.shapes()[size_t(i)].outer) continue;
    CPathRgn group;
    region_.extract_group(i, group);
    if (group.shape_count() == 0) continue;
    const bool groupClosed = group.shapes()[0].closed != 0;
    CPathShapeReader gr(group, 0);
    // Two closed operands go through a region boolean. As soon as one is open, the open path is
    // trimmed by the other instead, except that an open shape taken from a closed group is
    // subtracted as a sliver.
    if (op_ == kCombineDifference) {
      if (groupClosed) {
        CPathRgn out(group.direction(), group.z());
        BoolWithRetry(RgnSubtract, group, shape.closed() ? sb : sliver, KeepSideHitFilter, out);
        result.append_region(out);
      } else {
        // An open shape has no inside to remove, so it only splits the group's path at the
        // crossings and every piece stays.
        TrimPathByRegion(gr, sb, shape.closed() ? kSpanOutside : kSpanAll, result);
      }
    } else if (groupClosed && shape.closed()) {
      CPathRgn out(group.direction(), group.z());
      BoolWithRetry(RgnIntersect, group, sb, KeepSideHitFilter, out);
      result.append_region(out);
    } else if (groupClosed) {
      // Here the roles turn round: the new open shape is the path being cut, and the closed group
      // is the region that keeps what lies inside.
      CPathShapeReader sr(sb, 0);
      TrimPathByRegion(sr, group, kSpanInside, result);
    } else if (shape.closed()) {
      TrimPathByRegion(gr, sb, kSpanInside, result);
    } else {
      std::vector<PathCut> cuts;
      // Two open paths share only points. The ends are not added as cuts, since they would then be
      // reported as crossings.
      FindPathCuts(gr, false, false, *sb.path(), cuts);
      CFeature f;
      for (const PathCut& c : cuts) {
        if (!gr.seek(c.index)) continue;
        gr.current(f);
        AddPointOnce(f.point_at(c.param), *newPoints);
      }
    }
  }
  if (op_ == kCombineIntersection) {
    CFeature f;
    // Points from earlier steps survive only if the new shape holds them too. With three lines,
    // the crossing of the first two stays only if the third passes through it; for a closed shape,
    // inside or on the boundary will do.
    for (int32_t i = 0; i < points_->count(); ++i) {
      points_->get(i, f);
      if (f.type != kFeatPoint) continue;
      const TPt3d p = f.start();
      bool keep;
      if (shape.closed()) {
        bool on = false;
        keep = sb.contains_point(p, &on) || on;
      } else {
        keep = OnOpenPath(*sb.path(), p);
      }
      if (keep) AddPointOnce(p, *newPoints);
    }
    points_ = newPoints;
  }
  region_.swap(result);
}

bool ShapeCombiner::is_empty() {
  if (region_.shape_count() > 0) return false;
  if (!points_) return true;
  CFeature f;
  for (int32_t i = 0; i < points_->count(); ++i)
    if (points_->get(i, f) && f.type != kFeatNothing) return false;
  return true;
}

void ShapeCombiner::make_geometry(int16_t cs) {
  CurCSScope scope(cs);
  CPath* src = region_.path();
  for (const CPathShape& s : region_.shapes()) {
    if (s.last < s.first) continue;
    CPath tmp;
    tmp.open(2, -1);
    int32_t start = s.first;
    if (s.closed) {
      // Start the copy where the source entity changes, so no entity is split at the seam.
      CFeature f0, f;
      src->get(s.first, f0);
      // If every element comes from the same entity, no change is found and the copy starts at
      // s.first.
      for (int32_t i = s.first + 1; i <= s.last; ++i) {
        src->get(i, f);
        if (f.ref()->slot != f0.ref()->slot || f.ref()->type != f0.ref()->type) {
          start = i;
          break;
        }
      }
    }
    const int32_t n = s.last - s.first + 1;
    CFeature f;
    for (int32_t k = 0; k < n; ++k) {
      // The loop is read round from start: with first 4, last 7 and start 6, the elements are
      // taken in the order 6, 7, 4, 5.
      src->get(s.first + (start - s.first + k) % n, f);
      tmp.append(f);
    }
    CPathReader r(&tmp);
    r.make_geometry(GeoOptions(s.closed != 0));
    tmp.close();
  }
  if (points_ && points_->count() > 0) {
    CPathReader r(points_.get());
    r.make_geometry(GeoOptions(false));
  }
}

// ---- Selection and deletion ----------------------------------------------------------------------

bool CollectSelectedShapes(std::vector<trShapeRec>& out) {
  out.clear();
  // This scope ends with the function, which is why CombineSelectedShapes opens another one for
  // its own work.
  OpCSScope opcs;
  Handle h = nullptr;
  BuildSelectedShapes(&h, true, true, true, false, true, false, false, false);
  // The records are copied into out before the handle that holds them is disposed of.
  for (const trShapeRec& r : ShapeListRecords(h))
    if (IsShapeValid(r, true)) out.push_back(r);
  if (h) DisposeHandle(h);
  return !out.empty();
}

bool CanCombineShapes(int32_t code, const std::vector<trShapeRec>& shapes) {
  if (shapes.size() < 2 || code < 0 || code > kCombineSplit) return false;
  int32_t closed = 0;
  for (const trShapeRec& r : shapes)
    if (IsEntityOnClosedChain(r.firstGeo)) ++closed;
  // A union needs two closed shapes, while keeping the inside or outside needs one closed shape as
  // the target. Planes are not looked at here, so the command can still end with -2 after this
  // returned true.
  if (code == kCombineUnion) return closed > 1;
  if (code == kCombineKeepInside || code == kCombineKeepOutside) return closed >= 1;
  return true;
}

bool DeleteShapeEntities(const InputShapeList& shapes) {
  // Every entity a shape's elements came from, not only its first: the whole input goes.
  std::vector<GeoRef> refs;
  std::set<std::pair<int32_t, int32_t>> seen;
  CFeature f;
  for (const auto& s : shapes) {
    // Starting with firstGeo means the shape's first entity is listed even if no path element
    // refers to it. The set then drops entities that several elements share.
    std::vector<GeoRef> mine{s->shape().firstGeo};
    for (int32_t i = 0; i < s->path().count(); ++i)
      if (s->path().get(i, f) && f.ref()->slot > 0) mine.push_back(*f.ref());
    for (const GeoRef& r : mine)
      if (r.slot > 0 && seen.insert({r.type, r.slot}).second) refs.push_back(r);
  }
  CSelectList& sel = GetGeoSelectList();
  // The global selection list serves as the work list for deleting, so the user's selection is set
  // aside and swapped back afterwards. The purge has to follow the swap, because the restored list
  // may name entities that have just been deleted.
  CSelectList saved(sel);
  sel.Clear(false);
  for (const GeoRef& r : refs) sel.AddEntry(r, 3.4e38, GetGeoSelectionMode(), false);
  std::vector<GeoRef> all;
  sel.CollectAll(all);
  for (const GeoRef& r : all) DeleteGeo(r, false, false, true);
  sel.Swap(saved);
  sel.PurgeInvalid();
  return !all.empty();
}

// ---- The command ---------------------------------------------------------------------------------

int32_t CombineSelectedShapes(int32_t code, bool deleteInputs) {
  std::vector<trShapeRec> recs;
  CollectSelectedShapes(recs);
  if (recs.size() < 2) return -1;
  OpCSScope opcs;
  if (code >= kCombineUnion && code <= kCombineIntersection) {
    InputShapeList shapes;
    int16_t d = 0;
    for (const trShapeRec& r : recs) {
      if (code == kCombineUnion && !IsEntityOnClosedChain(r.firstGeo)) continue;
      auto s = std::make_shared<InputShape>(r, d);
      if (shapes.empty()) {
        // Shapes are passed over until the first planar one, which sets the CS and the plane for
        // the rest. In a difference it is also the shape that the others are taken from.
        if (s->plane().non_planar) continue;
        d = s->cs();
      } else if (!s->is_coplanar(*shapes.front())) {
        continue;
      }
      shapes.push_back(s);
    }
    if (shapes.size() < 2) return -2;
    ShapeCombiner comb(code, *shapes.front());
    for (size_t i = 1; i < shapes.size(); ++i) comb.add(*shapes[i]);
    if (!comb.is_empty()) {
      // The undo step has to come before the deletion and the new geometry for both to fall under
      // it. An empty result skips all of this, keeps the inputs and still returns 0.
      PushGeoUndo(kGeoEditUndo);
      if (deleteInputs) DeleteShapeEntities(shapes);
      comb.make_geometry(d);
      RefreshAndAnnounce();
    }
    return 0;
  }
  if (code < kCombineKeepInside || code > kCombineSplit) return 0;
  size_t ti = recs.size();
  // A split takes the first shape whether open or closed; the keep codes need an inside, so they
  // take the first closed one and give -3 if there is none.
  for (size_t i = 0; i < recs.size(); ++i)
    if (code == kCombineSplit || IsEntityOnClosedChain(recs[i].firstGeo)) {
      ti = i;
      break;
    }
  if (ti == recs.size()) return -3;
  InputShape target(recs[ti], 0);
  std::shared_ptr<CPath> tpath = target.path_in_current_cs();
  CPathRgn tregion(1, 0);
  // The region is built in the current CS because trim brings each shape's path there before
  // testing it.
  if (code != kCombineSplit) target.region(GetCurCS(), tregion);
  InputShapeList others;
  std::vector<std::vector<CutSpan>> spans;
  bool kept = false;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (i == ti) continue;
    others.push_back(std::make_shared<InputShape>(recs[i], 0));
    spans.emplace_back();
    // The command code is passed on as the span mode, so the keep and split codes have to stay
    // equal to kSpanInside, kSpanOutside and kSpanAll (3, 4, 5).
    if (others.back()->trim(*tpath, code, code == kCombineSplit ? nullptr : &tregion, spans.back()))
      kept = true;
  }
  if (!kept) return 0;
  PushGeoUndo(kGeoEditUndo);
  // The target is not in others and stays. A shape of which no span was kept is deleted as well.
  if (deleteInputs) DeleteShapeEntities(others);
  for (size_t i = 0; i < others.size(); ++i) {
    InputShape& s = *others[i];
    // The spans were found in the current CS but are applied to the shape's own path, so the
    // geometry has to be made with that shape's CS current.
    CurCSScope cs(s.cs());
    CPathReader r(&s.path());
    for (const CutSpan& sp : spans[i]) {
      CPath tmp;
      tmp.open(2, -1);
      std::shared_ptr<CLoopReader> span = SpanReader(r, s.closed(), sp);
      {
        // Through a merging writer: the two pieces of a span across the loop's start that lie
        // on one entity become one element again.
        PathBuffer w(&tmp, PathBufParams(0, 1, 1, 0.001 * xAccuracy, 2.6e-7 * 57.29577951308232));
        CFeature f;
        // There is no explicit flush: the end of this block finishes w, and that has to happen
        // before tmp is read below.
        for (span->reset(); !span->at_end(); span->next()) w.add(span->current(f));
      }
      // A span that starts and ends at the same place is the whole loop.
      const bool fullTurn = s.closed() && sp.to.index == sp.from.index && sp.to.param <= sp.from.param;
      CPathReader tr(&tmp);
      tr.make_geometry(GeoOptions(fullTurn));
      tmp.close();
    }
  }
  RefreshAndAnnounce();
  return 0;
}

int32_t qv_CombineSelShapes(int32_t code, int32_t deleteInputs) {
  // Callers of this entry count from 1, so 1 to 6 become 0 to 5. The -9 for a bad code is distinct
  // from the command's own -1 to -3.
  if (code < 1 || code > 6) return -9;
  return CombineSelectedShapes(code - 1, deleteInputs != 0);
}

int32_t CombineShapesCommand(int32_t code) {
  KeyMap keys;
  GetKeys(keys);
  // Holding the modifier key keeps the input shapes; without it they are deleted.
  return CombineSelectedShapes(code, !ModifierKeyDown(keys, 4));
}
