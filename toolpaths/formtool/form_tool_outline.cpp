// Path tools of the form-tool sweep: flattening with tagged chords, the merging writer, outline
// cleaning, refitting chords into arcs and rotating a closed outline to an extreme.
#include <algorithm>
#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/formtool/form_tool_segments.h"
#include "toolpaths/formtool/form_tool_sweep.h"

using namespace formtool;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Segments closer to parallel than this (radians) run on, or double back.
constexpr double kParallelRad = 2.6e-7;
// Ends closer than this meet; a wider gap is closed.
constexpr double kMeet = 1e-7;
// The merging writer's distance tolerance.
constexpr double kBufferTol = 5e-5;

// Each axis is tested by itself and Z counts too, unlike the plan-only lengths used when cleaning.
bool Near(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Pieces may merge only when these all agree. Chords of one curve share their ref, so they can
// merge with each other but not with a neighbouring curve's.
bool SameOrigin(const CFeature& a, const CFeature& b) {
  return a.u.std_feat.ref == b.u.std_feat.ref && a.u.std_feat.attr == b.u.std_feat.attr &&
         a.u.std_feat.attr_kind == b.u.std_feat.attr_kind;
}

// The buffer's destructor writes out what it still holds, so the path is complete only once the
// buffer leaves scope here.
void WriteThrough(const Segs& segs, CPath& path, double tol) {
  path.clear();
  CFormToolPathBuffer buffer(&path, tol);
  for (const CFeature& f : segs) buffer.add(f);
}

}  // namespace

// ---- The merging writer ----

CFormToolPathBuffer::CFormToolPathBuffer(CPath* path, double tolerance)
    : PathBuffer(path, PathBufParams(0, 1, 1, tolerance, 2.6e-7 * 180.0 / kPi)) {}

CFormToolPathBuffer::~CFormToolPathBuffer() { sync(); }

bool CFormToolPathBuffer::same_attrs(const CFeature& a, const CFeature& b) {
  return PathBuffer::same_attrs(a, b) && a.u.std_feat.ref == b.u.std_feat.ref;
}

// ---- Rotating a closed path ----

bool RotateToExtreme(CPath& path, int kind) {
  const int32_t n = path.count();
  int32_t best = -1;
  double value = 0;
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f) || !IsPathMotionType(f.type)) continue;
    const TPt3d m = f.point_at(0.5);
    // A move is judged by its midpoint: kind 0 seeks the largest X, 1 the smallest X, 3 the
    // smallest Y and any other value the largest Y. On a tie the earlier move wins.
    const double v = kind == 0 ? m.x : kind == 1 ? -m.x : kind == 3 ? -m.y : m.y;
    if (best < 0 || v > value) {
      best = i;
      value = v;
    }
  }
  if (best < 0) return false;
  if (best == 0) return true;
  std::vector<CFeature> all;
  for (int32_t i = 0; i < n; ++i)
    if (path.get(i, f)) all.push_back(f);
  // With best = 2 of five moves the order becomes 2, 3, 4, 0, 1. The moves themselves stay
  // unchanged, so the result is continuous only if the path was closed.
  std::rotate(all.begin(), all.begin() + best, all.end());
  path.clear();
  for (const CFeature& g : all) path.append(g);
  return true;
}

// ---- Flattening ----

void FormToolSweep::TagAndFlatten(CPath& path, int which) {
  Segs in, out;
  ReadMoves(path, in);
  // Path and tool curves count separately. Once a counter reaches its last value it stays there,
  // and further curves share that tag.
  int32_t& counter = which == 0 ? next_path_ref_ : next_tool_ref_;
  const int32_t last = which == 0 ? kFirstToolArc - 1 : 50000;
  for (const CFeature& f : in) {
    if (f.type == kFeatPoint) continue;
    // Straight moves all get the same ref, which RefitArcs passes over.
    if (IsStraightKind(f) || ((f.type == kFeatLineABC || f.type == kFeatRapidABC) && f.abc_is_straight())) {
      CFeature s = SegmentLike(f, f.start(), f.end());
      s.u.std_feat.ref = GeoRef{0, kStraightRef};
      out.push_back(s);
      continue;
    }
    const GeoRef tag{counter, kChordRef};
    if (counter < last) ++counter;
    std::vector<TPt3d> pts;
    if (IsCircleKind(f.type)) {
      const trCircleGeo arc = FeatureCircleGeo(f);
      double w = ArcSweepDeg(arc) * kPi / 180.0;
      if (!ArcCounterClockwise(arc)) w = -w;
      const double r = arc.radius;
      // The widest step whose chord stays within the tolerance of the arc.
      double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : kPi / 2;
      // No step is wider than 45 degrees, which also replaces the 90 degrees chosen for a radius
      // within the tolerance.
      step = std::min(step, kPi / 4);
      // The small subtraction stops rounding noise from adding a step, and the minimum of one
      // avoids dividing by zero on an empty sweep.
      const int n = std::max(1, int(std::ceil(std::fabs(w) / step - 1e-9)));
      const double h = w / n;
      const double a0 = std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x);
      // Half steps at both ends: n steps make n + 1 chords, all corners on the arc.
      pts.push_back(arc.start);
      for (int k = 0; k < n; ++k) {
        // For a 90 degree arc with n = 2, h is 45 degrees and the corners fall at 22.5 and 67.5,
        // giving three chords that sweep 22.5, 45 and 22.5 degrees.
        const double a = a0 + (k + 0.5) * h;
        pts.push_back({arc.centre.x + r * std::cos(a), arc.centre.y + r * std::sin(a),
                       arc.start.z + (arc.end.z - arc.start.z) * (k + 0.5) / n});
      }
      pts.push_back(arc.end);
      // This only ever falls here, to half the narrowest step used so far.
      angle_tol_ = std::min(angle_tol_, std::fabs(h) / 2);
    } else {
      std::vector<ParamPoint> pp;
      // A curve that cannot be stepped becomes one chord from start to end and still carries its
      // tag.
      if (!StepFeatureToPoints(f, tolerance_, pp) || pp.size() < 2) pp = {{0, f.start()}, {1, f.end()}};
      for (const ParamPoint& p : pp) pts.push_back(p.pt);
    }
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      CFeature s = SegmentLike(f, pts[k], pts[k + 1]);
      s.u.std_feat.ref = tag;
      out.push_back(s);
    }
  }
  path.clear();
  for (const CFeature& s : out) path.append(s);
}

// ---- Cleaning ----

int FormToolSweep::ClassifyJoin(const CFeature& a, const CFeature& b) const {
  // Results: 0 a real turn, 1 b runs on from a, 2 b doubles back over a, 3 the ends do not meet.
  // The gap test includes Z; the directions are compared in plan only.
  if (!Near(a.end(), b.start(), kMeet)) return 3;
  TPt3d da = a.end() - a.start(), db = b.end() - b.start();
  da.z = db.z = 0;
  if (!da.normalize(1.0, 1e-15) || !db.normalize(1.0, 1e-15)) return 1;  // an empty one runs on
  // Both directions have unit length, so the cross product is the sine of the turn.
  if (std::fabs(TurnCross(da, db)) > std::sin(kParallelRad)) return 0;
  return Dot(da, db) > 0 ? 1 : 2;
}

void FormToolSweep::CleanOutline(CPath& outline) {
  Segs in;
  ReadMoves(outline, in);
  if (in.size() < 2) return;
  // Taken from the input, before cleaning can move or remove the end segments.
  const bool closed = Near(in.front().start(), in.back().end(), tolerance_);
  Segs st;
  // Joins b onto the stack; false when b was used up.
  auto join = [&](CFeature& b) {
    // Each pop exposes an older segment, so b is tested again until it is used up, stays beside
    // the top or the stack is empty.
    while (!st.empty()) {
      CFeature& a = st.back();
      switch (ClassifyJoin(a, b)) {
        case 3:
          if (Near(a.end(), b.start(), tolerance_)) {
            b.set_start(a.end());
            continue;
          }
          // The filler takes b's attributes and ends where b starts, so the next round finds no
          // gap.
          st.push_back(SegmentLike(b, a.end(), b.start()));
          continue;
        case 2: {
          const double la = PlanLength(a.end() - a.start()), lb = PlanLength(b.end() - b.start());
          if (std::fabs(la - lb) <= kMeet) {  // doubled back exactly: both go
            st.pop_back();
            return false;
          }
          // With a from 0 to 10 and b from 10 to 7, a becomes 0 to 7. With b from 10 to -3, a goes
          // and b becomes 0 to -3, then meets the segment before.
          if (lb < la) {  // b cuts a short
            a.trFeature::set_end(b.end());
            return false;
          }
          const TPt3d s = a.start();  // b runs back past a's start
          st.pop_back();
          b.set_start(s);
          continue;
        }
        case 1:
          // Collinear pieces of different origin stay apart, or RefitArcs would lose the tags it
          // groups by.
          if (SameOrigin(a, b)) {
            const TPt3d s = a.start();
            st.pop_back();
            b.set_start(s);
            continue;
          }
          return true;
        default:
          return true;
      }
    }
    return true;
  };
  for (CFeature b : in) {
    // Length is measured in plan, so a purely vertical move is dropped as well.
    if (PlanLength(b.end() - b.start()) <= kMeet && !in.empty() && in.size() > 1) continue;
    if (join(b)) st.push_back(b);
  }
  // Across the seam of a closed outline: the last segment against the first.
  if (closed) {
    // Every round that continues removes at least one segment. A turn, a gap or a run-on of
    // different origin ends the loop; a gap at the seam is not filled here.
    for (int guard = 0; st.size() >= 2 && guard < 1000; ++guard) {
      CFeature& a = st.back();
      CFeature& b = st.front();
      const int j = ClassifyJoin(a, b);
      if (j == 2) {
        const double la = PlanLength(a.end() - a.start()), lb = PlanLength(b.end() - b.start());
        if (std::fabs(la - lb) <= kMeet) {
          st.pop_back();
          st.erase(st.begin());
        } else if (lb < la) {
          a.trFeature::set_end(b.end());
          st.erase(st.begin());
        } else {
          b.set_start(a.start());
          st.pop_back();
        }
      } else if (j == 1 && SameOrigin(a, b)) {
        b.set_start(a.start());
        st.pop_back();
      } else {
        break;
      }
    }
  }
  WriteThrough(st, outline, kBufferTol);
}

// ---- Refitting arcs ----

void FormToolSweep::RefitArcs(CPath& path) {
  Segs in, out;
  ReadMoves(path, in);
  const double tol2 = 2 * tolerance_;
  size_t i = 0;
  while (i < in.size()) {
    const CFeature& f = in[i];
    if (f.type != kFeatLine || f.u.std_feat.ref.type != kChordRef) {
      out.push_back(f);
      ++i;
      continue;
    }
    size_t j = i + 1;
    // A run needs equal tags and touching ends, so cleaning that cut a piece out of a curve splits
    // it into separate runs.
    while (j < in.size() && in[j].type == kFeatLine && in[j].u.std_feat.ref == f.u.std_feat.ref &&
           Near(in[j - 1].end(), in[j].start(), kMeet))
      ++j;
    // The run's points: the first start, then every end.
    std::vector<TPt3d> p{in[i].start()};
    for (size_t k = i; k < j; ++k) p.push_back(in[k].end());
    // Point s starts chord in[i + s], which lets points and chords share an index below.
    size_t s = 0;
    while (s + 1 < p.size()) {
      const size_t left = p.size() - s;
      trCircleGeo c;
      TPt3d normal;
      // The depth of the arc over a chord: radius 10 and chord length 2 give 10 - 9.95, about
      // 0.05.
      auto chordSagitta = [&](const TPt3d& a, const TPt3d& b) {
        const TPt3d d = b - a;
        const double len = PlanLength(d);
        if (len <= 0) return 0.0;
        const double dist = std::fabs(TurnCross(d, c.centre - a)) / len;
        return c.radius - dist;
      };
      // Too few points, no circle or a chord too deep for it: this chord stays straight and the
      // search moves on by one.
      if (left < 3 || !CircleThrough3Points(p[s], p[s + 1], p[s + 2], c, normal) ||
          !(chordSagitta(p[s], p[s + 1]) < tol2 && chordSagitta(p[s + 1], p[s + 2]) < tol2)) {
        out.push_back(in[i + s]);
        ++s;
        continue;
      }
      // k counts the points on the arc, the first three included, and grows until a point leaves
      // the circle by more than tol2.
      size_t k = 3;
      while (s + k < p.size() && std::fabs(PlanLength(p[s + k] - c.centre) - c.radius) <= tol2) ++k;
      // Spreading the three points over the whole run steadies the circle: k = 7 uses points 0, 3
      // and 6 from s.
      if (k > 3) CircleThrough3Points(p[s], p[s + k / 2], p[s + k - 1], c, normal);
      if (c.radius < 0.001) {
        for (size_t m = 0; m + 1 < k; ++m) out.push_back(in[i + s + m]);
      } else {
        // Copying the first chord carries its attributes and tag over to the arc.
        CFeature a = in[i + s];
        a.set_type(kFeatCircle);
        a.set_start(p[s]);
        a.trFeature::set_end(p[s + k - 1]);
        SetFeatureCentre(a, TPt3d{c.centre.x, c.centre.y, p[s].z});
        a.u.std_feat.feat_type.acircle.radius = c.radius;
        a.u.std_feat.feat_type.acircle.direction = IsLeftOrOn(p[s], p[s + 1], p[s + k - 1]) ? 1 : 0;
        out.push_back(a);
      }
      // The arc's last point starts the next one: k = 5 uses up four chords and moves s from 0 to
      // 4.
      s += k - 1;
    }
    i = j;
  }
  WriteThrough(out, path, kBufferTol);
}
