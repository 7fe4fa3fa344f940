#include "pathdata/loops/loop_removal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_nearest.h"
#include "pathdata/curves/curve_trim.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/stored_path.h"

namespace {

template <typename Accept>
int32_t FirstWhere(CLoopReader& reader, Accept accept) {
  CFeature f;
  int32_t pos = 0;
  for (reader.reset(); !reader.at_end(); reader.next(), ++pos) {
    if (accept(reader.current(f))) return pos;
  }
  return -1;
}

}  // namespace

int32_t FindFirstMatch(CLoopReader& reader, FeaturePredicate& predicate) {
  return FirstWhere(reader, [&](const CFeature& f) { return predicate.test(f); });
}

int32_t FindFirstTrue(CLoopReader& reader, FeatureTest test, void* context) {
  if (test == nullptr) return -1;
  return FirstWhere(reader, [&](const CFeature& f) { return test(f, context); });
}

int32_t FindFirstFalse(CLoopReader& reader, FeatureTest test, void* context) {
  if (test == nullptr) return -1;
  return FirstWhere(reader, [&](const CFeature& f) { return !test(f, context); });
}

void CopyReaderToPath(CLoopReader& reader, CPath& target) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) target.append(reader.current(f));
}

void CopyReaderToPathMarked(CLoopReader& reader, CPath& target, bool mark) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    const int move_class = f.nibble(0);
    f.set_nibble(1, (mark || (move_class != 0 && move_class != 2)) ? 2 : 1, true);
    target.append(f);
  }
}

bool IsLoopSpecialFeature(const CFeature& f) {
  const StdFeat& s = f.u.std_feat;
  return s.state == kFeatInverted || (s.generated != 0 && s.corner == kCornerInside);
}

namespace {

// The shape layer's answers, in the current operation coordinate system.
int ShapeLocate(TPt3d& p, const GeoRef& ref) { return GeoPointLocation(p, ref); }
double ShapeLineParam(const GeoRef& ref, const TPt3d& p) {
  return GeoParamOfPoint(ref, p, int16_t(GetCurOpCS()), false);
}
bool ShapeLineDirection(const GeoRef& ref, double t, TPt3d& dir) {
  EvalGeoTangentAt(dir, ref, t, int16_t(GetCurOpCS()));
  return true;
}

LoopSourceHooks gSourceHooks = DefaultLoopSourceHooks();

// A crossing of the current element q with element j; locations 0 inside, 2 at the start, 3 at
// the end of each.
struct Crossing {
  TPt3d point;
  int32_t j;
  int32_t on_q;
  int32_t on_j;
  double distance;  // along q from its start
};

bool IsJointStraightKind(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatThread ||
         type == kFeatLineIJK || type == kFeatRapidIJK;
}

// Elements that keep the curve parameters of their ends (LINE pieces of a circle or a curve).
bool HasCurveParams(const CFeature& f) {
  return f.type == kFeatLine &&
         (f.u.std_feat.ref.type == kGeoCircle || f.u.std_feat.ref.type == kGeoCurve);
}

double ParamOnSegment(const CFeature& f, const TPt3d& p) {
  return SegmentParam3d(trLineGeo{f.start(), f.end()}, p);
}

// Ends f at p (at_end) or starts it there. False, f unchanged, for a kind that cannot be cut.
bool CutElementAt(CFeature& f, const TPt3d& p, bool at_end) {
  CFeature cut = f;
  bool ok = false;
  if (IsStraightKind(cut) || cut.type == kFeatLineABC || cut.type == kFeatRapidABC) {
    ok = cut.trim_at(ParamOnSegment(cut, p), &p, at_end);
  } else if (IsCircleKind(cut.type)) {
    ok = cut.trim_at(ArcParamOfPoint(FeatureCircleGeo(cut), p), &p, at_end);
  } else if (cut.type == kFeatSpline) {
    Geom::Spline s;
    if (cut.get_spline(s)) {
      TPt3d on;
      const double t = SplineNearestParam(s, p, on, xAccuracy);
      ok = SplineTrimEnds(s, at_end ? 0.0 : t, at_end ? t : 1.0, at_end ? nullptr : &p,
                          at_end ? &p : nullptr, xAccuracy);
      if (ok) {
        cut.set_geom(s);
        ok = cut.type == kFeatSpline;
      }
    }
  }
  if (ok) f = cut;
  return ok;
}

// Cut pieces this short in plan are dropped; whole circles never are.
bool IsDegenerateCut(const CFeature& f) {
  // Controls and markers carry no points: they are never degenerate.
  if (!IsLoopMotionKind(f.type) || f.type == kFeatCircle || f.type == kFeatArcThread) return false;
  const double d = xAccuracy * 0.0002;
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= d && std::fabs(s.y - e.y) <= d;
}

bool SameWithin(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// A crossing at the joint of two straight elements (joint check on).
bool IsStraightJoint(CPath& source, int32_t n, int32_t i, const Crossing& c) {
  int32_t a = i, b = c.j, la = c.on_q, lb = c.on_j;
  // The end of an element is the start of the next one.
  if (la == kLocAtEnd && a != n - 1) {
    ++a;
    la = kLocAtStart;
  }
  if (lb == kLocAtEnd && b != n - 1) {
    ++b;
    lb = kLocAtStart;
  }
  bool candidate = false;
  if (b == a + 1) {
    candidate = la == kLocAtStart && lb == kLocInside;
  } else if (b == a || b == a + 2) {
    candidate = lb == kLocAtStart && (la == kLocInside || la == kLocAtStart);
    --b;
  }
  if (!candidate || a < 0 || b < 0 || a >= n || b >= n) return false;
  CFeature fa, fb;
  if (!source.get_raw(a, fa) || !source.get_raw(b, fb)) return false;
  return IsJointStraightKind(fa.type) && IsJointStraightKind(fb.type) &&
         !IsLoopSpecialFeature(fa) && !IsLoopSpecialFeature(fb);
}

// For a point outside a line entity's span: A, the element runs along the line's direction
// there; B, the point lies before the line's start. The caller compares the two.
bool LineSideTest(const CFeature& f, const TPt3d& p, const GeoRef& line, bool& a, bool& b) {
  const double t = gSourceHooks.lineParam ? gSourceHooks.lineParam(line, p) : 0.0;
  TPt3d dir{0, 0, 0}, tan{0, 0, 0};
  a = gSourceHooks.lineDirection && gSourceHooks.lineDirection(line, t, dir) &&
      LoopTangentAtPoint(f, p, tan) && tan.x * dir.x + tan.y * dir.y > 0;
  b = t <= 0;
  return true;
}

// Whether the source geometry lets a crossing of q with element fj stand as a loop to cut: R is
// the entity the path's first element came from.
bool SourceLetsCut(const CFeature& q, const CFeature& fj, const TPt3d& point, const GeoRef& r) {
  if (!gSourceHooks.locate) return true;
  TPt3d p = point;
  const int on_r = gSourceHooks.locate(p, r);
  if (on_r == kLocAtStart) return false;
  if (on_r == kLocOutside) {
    if (r.type != kGeoLine) return false;
    bool a = false, b = false;
    LineSideTest(q, point, r, a, b);
    if (a == b) return false;
  }
  const GeoRef rj = fj.u.std_feat.ref;
  p = point;
  const int on_j = gSourceHooks.locate(p, rj);
  if (on_j == kLocAtEnd) return false;
  if (on_j == kLocOutside) {
    if (rj.type != kGeoLine) return false;
    bool a = false, b = false;
    LineSideTest(fj, point, rj, a, b);
    return a == b;
  }
  return true;
}

// The crossings of q (element first - 1) with the elements first..last, in order along q. A touch
// of q's end on an element counts as a crossing at q's end, except the start of the next motion
// element where q ends anyway (controls between the two are no reason to cut). The collector
// reports one touch at q's end per call, so the next element is searched apart from the rest: a
// touch on the rest is not hidden behind the joint.
void CollectCrossings(CPath& source, const CFeature& q, int32_t first, int32_t last,
                      std::vector<Crossing>& out) {
  out.clear();
  int32_t next_move = first;
  while (next_move < last && !IsLoopMotionKind(source.type_at(next_move))) ++next_move;
  std::vector<Crossing> ends;
  auto collect = [&](int32_t from, int32_t to) {
    CPathReader range(&source, from, to);
    FeaturePair pair;
    pair.commit_last_vertex = 1;
    pair.probe = q;
    CollectLoopIntersections(range, nullptr, pair);
    for (const LoopHit& h : pair.hits) {
      // The next element's end is the start of the one after, reported by the second search.
      if (from == first && to < last && h.index == first && h.place == kLocAtEnd) continue;
      out.push_back({h.pt(), h.index, h.probe_place, h.place, h.distance});
    }
    if (pair.end_hit.valid) {
      const LoopHit& h = pair.end_hit.hit;
      if (!(h.index == next_move && h.place == kLocAtStart))
        ends.push_back({h.pt(), h.index, kLocAtEnd, h.place, h.distance});
    }
  };
  collect(first, first);
  if (first < last) collect(first + 1, last);
  std::stable_sort(out.begin(), out.end(),
                   [](const Crossing& a, const Crossing& b) { return a.distance < b.distance; });
  out.insert(out.end(), ends.begin(), ends.end());
}

void Stamp(CFeature& f, int32_t i, bool index_stamp) {
  if (index_stamp) f.u.std_feat.ref.slot = i;
}

}  // namespace

LoopSourceHooks DefaultLoopSourceHooks() {
  return LoopSourceHooks{ShapeLocate, ShapeLineParam, ShapeLineDirection};
}
void SetLoopSourceHooks(const LoopSourceHooks& hooks) { gSourceHooks = hooks; }
const LoopSourceHooks& GetLoopSourceHooks() { return gSourceHooks; }

bool CutPathLoops(CPath& source, CPath& output, bool closed, bool joint_check, bool index_stamp,
                  bool* noted) {
  if (noted) *noted = false;
  const int32_t n = source.count();
  if (n <= 0) return true;
  CFeature q;
  if (!source.get(0, q)) return true;
  const GeoRef r = q.u.std_feat.ref;
  const uint8_t c = q.u.std_feat.generated;
  auto from_r = [&](int32_t k) {
    CFeature f;
    return source.get_raw(k, f) && f.u.std_feat.ref == r;
  };
  auto class_of = [&](int32_t k) {
    CFeature f;
    return source.get_raw(k, f) ? int(f.u.std_feat.generated) : -1;
  };

  // Search bound. A closed shape starts inside its first entity, whose other piece ends the
  // path: the crossing of those two pieces is the closure and is not searched for.
  int32_t m = n - 1;
  if (closed) {
    while (m >= 0 && from_r(m)) --m;
    if (m < 0) {
      m = n - 1;
    } else {
      ++m;
      while (m < n && class_of(m) != c) ++m;
      --m;
    }
  }
  bool first_pass = closed;
  bool pass_ended_here = false;

  CProcInterrupter stop;
  std::vector<Crossing> crossings;
  int32_t i = 0;
  while (i < n - 1) {
    if (stop.IsInterrupted()) return false;
    crossings.clear();
    if (i < m) CollectCrossings(source, q, i + 1, m, crossings);
    bool cut = false;
    for (const Crossing& x : crossings) {
      if (joint_check && IsStraightJoint(source, n, i, x)) continue;
      int32_t j = x.j;
      if (j < 0 || j >= n) continue;
      CFeature fj;
      if (!source.get(j, fj)) continue;
      if (j == n - 1) {
        if ((i == 0 && x.on_q == kLocAtStart) || x.on_j == kLocAtEnd) continue;
        if (fj.type == kFeatCircle && SameWithin(fj.start(), x.point, xAccuracy * 100)) continue;
        if (closed && (first_pass || (pass_ended_here && x.on_q == kLocAtStart)) &&
            !SourceLetsCut(q, fj, x.point, r)) {
          if (noted) *noted = true;
          continue;
        }
      }
      int32_t on_j = x.on_j;
      if (on_j == kLocAtEnd && j + 1 < n) {
        ++j;
        on_j = kLocAtStart;
        if (!source.get(j, fj)) continue;
      }
      CFeature head = q, tail = fj;
      if (!CutElementAt(head, x.point, true)) continue;
      if (on_j != kLocAtStart && !CutElementAt(tail, x.point, false)) continue;
      // The curve parameters of line pieces follow their cut ends.
      if (HasCurveParams(q)) {
        FeatSpan& s = head.u.std_feat.feat_type.aspan;
        const double t = ParamOnSegment(q, x.point);
        s.t1 = float(s.t0 + (double(s.t1) - s.t0) * t);
      }
      if (HasCurveParams(fj) && on_j != kLocAtStart) {
        FeatSpan& s = tail.u.std_feat.feat_type.aspan;
        const double t = ParamOnSegment(fj, x.point);
        s.t0 = float(s.t0 + (double(s.t1) - s.t0) * t);
      }
      Stamp(head, i, index_stamp);
      if (!IsDegenerateCut(head)) output.append(head);
      i = j;
      q = tail;
      cut = true;
      break;
    }
    if (!cut) {
      Stamp(q, i, index_stamp);
      output.append(q);
      ++i;
      if (!source.get(i, q)) return true;  // an element that cannot be read ends the copy
    }
    pass_ended_here = false;
    if (first_pass && (q.u.std_feat.ref != r || q.u.std_feat.generated != c)) {
      first_pass = false;
      pass_ended_here = true;
      m = n - 1;
    }
  }
  Stamp(q, i, index_stamp);
  if (!IsDegenerateCut(q)) output.append(q);
  return true;
}

CPath& RemovePathLoops(CPath& source, CPath& target, bool closed, bool joint_check,
                       bool index_stamp) {
  CPath work;
  if (!work.open_ex(2, -1, true, 1, target.type())) return target;
  bool noted = false;
  bool ok = CutPathLoops(source, work, closed, joint_check, index_stamp, &noted);
  if (ok && closed && noted) {
    bool special = false;
    CFeature f;
    for (int32_t k = 0; k < work.count() && !special; ++k)
      special = work.get_raw(k, f) && IsLoopSpecialFeature(f);
    if (special) {
      work.clear();
      ok = CutPathLoops(source, work, false, joint_check, index_stamp, nullptr);
    }
  }
  if (!ok) return target;
  // An empty target takes the result by exchange; anything it holds (controls too) stays in
  // front of the appended result.
  if (!(target.count() == 0 && target.swap(work))) {
    CFeature f;
    for (int32_t k = 0; k < work.count(); ++k)
      if (work.get(k, f)) target.append(f);
  }
  work.close();
  return target;
}

bool ResegmentPath(CPath& path, double tolerance) {
  if (!path.is_open()) return false;
  CPath work;
  if (!work.open_ex(2, -1, true, 1, path.type())) return false;
  {
    CPathReader reader(&path);
    CSegReader seg(reader, tolerance, 1);
    CopyReaderToPath(seg, work);
  }
  if (!path.swap(work)) {
    path.clear();
    CFeature f;
    for (int32_t k = 0; k < work.count(); ++k)
      if (work.get(k, f)) path.append(f);
  }
  work.close();
  return true;
}
