/*
 * Builds the descent from an entry height to a pass start and appends it to a CPath.
 * EntryMoveBuilder picks a builder by kind and style; that builder works out a direction or a
 * circle and hands it to Legs or Turns. Those two work backwards by recursion from the arrival
 * point to the top and push a move after the recursive call, so the list still comes out in
 * cutting order. Ramp and helix moves are gathered in a local Moves list first, so a failure
 * midway leaves the path as it was. The clipped ramps read the global rEntryShapes, which must be
 * filled beforehand.
 */
#include "pathdata/leads/entry_moves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/readers/reader_positions.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxDepth = 1024;

using Moves = std::vector<CFeature>;

// The centre takes the height of the end point b, so callers may pass a c with any z.
CFeature Arc(const TPt3d& c, double r, const TPt3d& a, const TPt3d& b, int32_t dir) {
  return MakeArcFeature(a, b, {c.x, c.y, b.z}, r, dir);
}

void Write(const Moves& m, CPath& path) {
  for (const CFeature& f : m) path.append(f);
}

TPt3d RotateAbout(const TPt3d& p, const TPt3d& c, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy, p.z};
}

int32_t HelixDirection(const EntrySettings& s) { return s.helix_turn == 0 ? 1 : 0; }
// Height of one full helix turn. Tool radius 5 and factor 0.4 give 2; LegHeight takes half of
// that, 1, for a ramp leg.
double Pitch(const EntrySettings& s) { return s.tool_radius * s.pitch_factor; }
// Leg height, negative when the pass start lies above the entry height (the ramp climbs).
double LegHeight(const EntrySettings& s, const TPt3d& P) {
  const double h = s.tool_radius * s.pitch_factor * 0.5;
  return P.z > s.top() ? -h : h;
}

// Adds the turns between top and E, the highest first. A full turn starts one pitch above E and
// the recursion fills in what lies above that. With top 10, E.z 0 and pitch 4 the calls see 10, 6
// and 2 left: the last gives a half turn from 10 to 8, then follow full turns from 8 to 4 and 4 to
// 0. On -1 nothing has been pushed, since a push waits for the recursive call to succeed.
int Turns(const TPt3d& centre, double r, int32_t dir, double top, const TPt3d& E, double pitch, Moves& out,
          int depth) {
  const double tol = xAccuracy;
  const double a = top - E.z;
  // Equal heights or a pitch near zero give no turns but count as success, so HelixThenLine still
  // writes its line.
  if (std::fabs(a) < tol || pitch < tol) return 0;
  if (depth > kMaxDepth) return -1;
  // A remainder within tol of a whole pitch is made a full turn; the next call then finds no
  // height left and stops.
  if (std::fabs(a) < pitch - tol) {
    double angle = 2 * kPi * a / pitch;
    // Direction 1 runs counter-clockwise, so on a descent the start lies clockwise from E.
    if (dir == 1) angle = -angle;
    TPt3d s = RotateAbout(E, centre, angle);
    s.z = top;
    out.push_back(Arc(centre, r, s, E, dir));
    return 0;
  }
  const TPt3d upper{E.x, E.y, a > 0 ? E.z + pitch : E.z - pitch};
  if (Turns(centre, r, dir, top, upper, pitch, out, depth + 1) < 0) return -1;
  out.push_back(Arc(centre, r, upper, E, dir));
  return 0;
}

// Where the leg from start to E first leaves the free area, seen from E: the hit nearest E on
// the relevant clearance loops, or start when none is hit.
TPt3d ClipLeg(const TPt3d& start, const TPt3d& E, const trShape& shape) {
  TPt3d best = start;
  double best_d = -1;
  const trLevShapes& l = rEntryShapes.levels[1];
  const double len = std::hypot(E.x - start.x, E.y - start.y);
  for (int32_t i = std::max(0, l.first); i <= l.last && i < rEntryShapes.count(); ++i) {
    if (!rEntryShapes.valid_shape(i) || !ShapesShareGroup(i, shape)) continue;
    CPockShapeReader r(rEntryShapes, i);
    CBox3d box;
    r.bbox_2d(box);
    FeaturePair pair;
    pair.set_line_probe(start, E);
    CollectLoopIntersections(r, &box, pair);
    for (const LoopHit& h : pair.hits) {
      // A touch at the arrival point itself does not shorten the leg.
      if (h.probe_place == 3 || h.distance >= len - xAccuracy) continue;
      if (h.distance > best_d) {
        best_d = h.distance;
        best = h.pt();
      }
    }
  }
  return best;
}

// Builds the zig-zag from E upwards: find the start of the leg that ends at E, recurse from there
// with the XY direction reversed, then push the leg. Unclipped, with top 10, E.z 0 and h 4, the
// legs come out as 10 to 8, 8 to 4 and 4 to 0. h must have the sign of top - E.z, as LegHeight
// gives it, or the legs would lead away from top.
int Legs(const TPt3d& E, double top, const TPt3d& d, double h, Moves& out, int depth, const trShape* clip) {
  const double tol = xAccuracy;
  const double diff = top - E.z;
  if (std::fabs(diff) < tol) return 0;
  if (depth > kMaxDepth) return -1;
  // The first try is a single leg over the whole remaining height.
  TPt3d start{E.x + diff * d.x, E.y + diff * d.y, top};
  if (clip) start = ClipLeg(start, E, *clip);
  const double limit = clip ? std::fabs(h) + tol : std::fabs(h) - tol;
  // A leg that is still too high is cut to h. The new start lies on the same line but nearer to E,
  // so it stays within the stretch ClipLeg found free.
  if (std::fabs(start.z - E.z) > limit) start = {E.x + h * d.x, E.y + h * d.y, E.z + h};
  if (std::fabs(top - start.z) >= tol) {
    const TPt3d back{-d.x, -d.y, d.z};
    if (Legs(start, top, back, h, out, depth + 1, clip) < 0) return -1;
  }
  out.push_back(MakeLineFeature(start, E));
  return 0;
}

// arrive must lie on the circle of radius r about centre, because Turns finds the start of the
// partial turn by rotating it.
void HelixThenLine(const TPt3d& centre, double r, int32_t dir, double top, const TPt3d& arrive, double pitch,
                   const TPt3d& P, CPath& path) {
  Moves m;
  if (Turns(centre, r, dir, top, arrive, pitch, m, 0) < 0) return;
  m.push_back(MakeLineFeature(arrive, P));
  Write(m, path);
}

void RampEntryClipped(const EntrySettings& s, const TPt3d& P, const trShape& shape, const TPt3d& d,
                      CPath& path) {
  // The line is just a carrier: the start's z gives the entry height and the end gives the arrival
  // point.
  BuildRampLegsClipped(MakeLineFeature({P.x, P.y, s.top()}, P), d, LegHeight(s, P), shape, path);
}

void RampEntryAuto(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path) {
  if (!IsEntryPointClear(P, shape, s.boundary_type)) return;
  TPt3d d;
  FindRampDirection(s, P, shape, LegHeight(s, P), d);
  RampEntryClipped(s, P, shape, d, path);
}

void RampEntryAxis(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path) {
  if (!IsEntryPointClear(P, shape, s.boundary_type)) return;
  TPt3d v = s.style == 1 ? TPt3d{1, 0, 0} : TPt3d{0, 1, 0};
  OrientRampDirection(P, v, shape);
  RampEntryClipped(s, P, shape, RampDirection(v, s.slope), path);
}

// The zig-zag of an open pocket between P and M on the first cut segment.
void OpenAngleRamp(const EntrySettings& s, const TPt3d& P, const TPt3d& Q, const TPt3d& dir, CPath& path) {
  const double tol = xAccuracy;
  const double slope = s.slope;
  // Horizontal stroke: what the slope needs for one leg height, but no longer than the distance to
  // Q. Leg height 1 at slope 0.1 gives 10, or 6 when Q is 6 away.
  const double u = std::min(std::hypot(Q.x - P.x, Q.y - P.y), std::fabs(LegHeight(s, P)) / slope);
  if (u < tol) return;
  TPt3d v{dir.x * u, dir.y * u, 0};
  // Of the two senses of the angle, the one that does not lead away from Q is used.
  if (v.x * (Q.x - P.x) + v.y * (Q.y - P.y) < 0) v = {-v.x, -v.y, 0};
  const TPt3d M{P.x + v.x, P.y + v.y, P.z};
  const double T = s.top(), G = std::fabs(P.z - T), leg = slope * u;
  // A height of 10 with leg 4 gives n 2 and a rest g of 2. The descent then runs from halfway
  // between P and M at 10 to P at 8, on to M at 4 and back to P at 0.
  const int64_t n = int64_t(std::floor(G / leg));
  if (n > kMaxDepth) return;
  const double g = G - double(n) * leg;
  // Turning points are counted from the pass start: even ones lie over P, odd ones over M.
  auto at = [&](int64_t j, double z) { return j % 2 == 0 ? TPt3d{P.x, P.y, z} : TPt3d{M.x, M.y, z}; };
  auto mix = [](const TPt3d& a, const TPt3d& b, double f) {
    return TPt3d{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z};
  };
  Moves m;
  if (P.z < T) {
    if (g > tol) {
      const TPt3d end = at(n, T - g), other = at(n + 1, T);
      // The short top stroke covers g / leg of the distance, which keeps its slope equal to that
      // of the full strokes.
      TPt3d start = mix(end, other, g / leg);
      start.z = T;
      m.push_back(MakeLineFeature(start, end));
    }
    for (int64_t j = n; j > 0; --j) m.push_back(MakeLineFeature(at(j, P.z + double(j) * leg), at(j - 1, P.z + double(j - 1) * leg)));
  } else {
    for (int64_t j = 0; j < n; ++j) m.push_back(MakeLineFeature(at(j, P.z + double(j) * leg), at(j + 1, P.z + double(j + 1) * leg)));
    if (g > tol) {
      const TPt3d from = at(n, P.z + double(n) * leg), other = at(n + 1, 0);
      TPt3d end = mix(from, other, g / leg);
      end.z = from.z + g;
      m.push_back(MakeLineFeature(from, end));
    }
  }
  Write(m, path);
}

void RampEntryAngle(const EntrySettings& s, const TPt3d& P, const trShape& shape, const TPt3d* q, CPath& path) {
  const double A = s.angle_or_diameter * kPi / 180;
  const TPt3d dir{std::cos(A), std::sin(A), 0};
  // Type 3 needs q and skips both the clear-point test and the clipping that the other types get.
  if (s.boundary_type == 3) {
    if (s.slope != 0 && q) OpenAngleRamp(s, P, *q, dir, path);
    return;
  }
  if (!IsEntryPointClear(P, shape, s.boundary_type)) return;
  RampEntryClipped(s, P, shape, RampDirection(dir, s.slope), path);
}

// Asks for the radius at which one turn at the given slope drops one Pitch, then lets
// FitHelixCentre place or shrink the circle. Pitch 2 and slope 0.1 ask for 2 / 0.628 = 3.18.
void HelixEntryAuto(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path) {
  if (!IsEntryPointClear(P, shape, s.boundary_type)) return;
  const double want = Pitch(s) / (2 * kPi * s.slope);
  CFeature arc = Arc(P, want, P, P, HelixDirection(s));
  FitHelixCentre(arc, shape, s.search_step);
  double r = arc.u.std_feat.feat_type.acircle.radius;
  if (r <= xAccuracy) {
    // The failed fit has overwritten the radius and centre, so the second try, with half the step,
    // needs a fresh arc.
    arc = Arc(P, want, P, P, HelixDirection(s));
    FitHelixCentre(arc, shape, s.search_step / 2);
    r = arc.u.std_feat.feat_type.acircle.radius;
    if (r <= xAccuracy) return;
  }
  // The pitch follows the radius found, which keeps the slope: radius 1.5 at slope 0.1 drops 0.94
  // per turn. The circle passes through P, so P is also the arrival point.
  HelixThenLine(FeatureCentre(arc), r, HelixDirection(s), s.top(), P, 2 * kPi * s.slope * r, P, path);
}

void HelixEntryCentred(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path) {
  if (!IsEntryPointClear(P, shape, s.boundary_type)) return;
  double pitch = Pitch(s);
  double r = pitch / (2 * kPi * s.slope);
  const double l = DistanceToWalls(P, shape);
  const double depth = std::fabs(s.top() - P.z);
  // The last term is the pitch of a circle that just reaches the wall. With slope 0.1 and l 2 it
  // is 1.26, so a wanted pitch of 2 is cut to that and the radius goes from 3.18 to 2.
  if (pitch > std::min(depth, 2 * kPi * s.slope * l)) {
    r = l;
    pitch = 2 * kPi * s.slope * l;
  }
  if (l < xAccuracy || pitch < xAccuracy) return;
  HelixThenLine(P, r, HelixDirection(s), s.top(), {P.x + r, P.y, P.z}, pitch, P, path);
}

void HelixEntryFixed(const EntrySettings& s, const TPt3d& P, CPath& path) {
  // The setting is read as the diameter the tool's edge reaches, so the tool centre runs on a
  // smaller circle: 30 with tool radius 5 gives r 10. No walls are tested here.
  const double r = s.angle_or_diameter / 2 - s.tool_radius;
  if (r < xAccuracy) return;
  TPt3d centre = P, arrive{P.x + r, P.y, P.z};
  if (s.style == 2) {
    const double B = s.start_angle_or_x * kPi / 180;
    arrive = {P.x + r * std::cos(B), P.y + r * std::sin(B), P.z};
  } else if (s.style == 4) {
    // For this style start_angle_or_x is an X coordinate; for style 2 it is an angle in degrees.
    centre = {s.start_angle_or_x, s.centre_y, P.z};
    TPt3d v{P.x - centre.x, P.y - centre.y, 0};
    // With P on the centre len would be zero, so the arrival point is taken towards +X.
    if (std::fabs(v.x) <= xAccuracy && std::fabs(v.y) <= xAccuracy) v = {1, 0, 0};
    const double len = std::hypot(v.x, v.y);
    arrive = {centre.x + r * v.x / len, centre.y + r * v.y / len, P.z};
  }
  HelixThenLine(centre, r, HelixDirection(s), s.top(), arrive, Pitch(s), P, path);
}

}  // namespace

bool OpenRampSecondPoint(trPockShapes& set, int32_t shape, const TPt3d& P, TPt3d& Q) {
  if (!set.valid_shape(shape) || !set.shape(shape).has_features()) return false;
  CPockShapeReader loop(set, shape);
  int32_t index = 0;
  double t = 0;
  CFeature f;
  if (!NearestReaderPos(loop, P, index, t) || !set.path.get(index, f)) return false;
  const TPt3d at = f.point_at(t);
  if (std::hypot(at.x - P.x, at.y - P.y) > xAccuracy) return false;
  // A Q that coincides with P leaves OpenAngleRamp no stroke length, and it writes nothing.
  Q = f.end();
  return true;
}

// slope must not be zero; EntryMoveBuilder and BuildPassEntry test it before they get here. Slope
// 0.1 turns (0, 3) into (0, 10, 1), 10 across for 1 of height.
TPt3d RampDirection(const TPt3d& v, double slope) {
  TPt3d d{v.x, v.y, 0};
  const double len = 1 / slope;
  if (std::hypot(d.x, d.y) < 1e-15) d = {len, 0, 0};
  else d.ScaleXYToLength(len, 1e-15);
  d.z = 1;
  return d;
}

int32_t BuildHelixTurns(const CFeature& arc, double pitch, CPath& path) {
  Moves m;
  const FeatCircle& k = arc.u.std_feat.feat_type.acircle;
  if (Turns(FeatureCentre(arc), k.radius, k.direction, arc.start().z, arc.end(), pitch, m, 0) < 0) return -1;
  Write(m, path);
  return 0;
}

int32_t BuildRampLegs(const CFeature& line, const TPt3d& d, double h, CPath& path) {
  Moves m;
  if (Legs(line.end(), line.start().z, d, h, m, 0, nullptr) < 0) return -1;
  Write(m, path);
  return 0;
}

int32_t BuildRampLegsClipped(const CFeature& line, const TPt3d& d, double h, const trShape& shape, CPath& path) {
  // ClipLeg reads levels[1]. Without it the result is 0, the same as success, with nothing
  // written.
  if (rEntryShapes.levels.size() < 2) return 0;
  Moves m;
  if (Legs(line.end(), line.start().z, d, h, m, 0, &shape) < 0) return -1;
  Write(m, path);
  return 0;
}

// Tries 36 directions, 10 degrees apart, for a circle through E. Its far side lies at twice the
// radius, so half the free ray is the first candidate: 8 free gives 4. The candidate shrinks by
// step until the walls are at least that far from its centre, within xAccuracy. The first
// direction that allows the wanted radius ends the search; otherwise the largest circle found is
// used.
void FitHelixCentre(CFeature& arc, const trShape& shape, double step) {
  FeatCircle& k = arc.u.std_feat.feat_type.acircle;
  const double r = k.radius;
  const TPt3d E = arc.end();
  double best_r = 0;
  TPt3d best = E;
  for (int j = 0; j < 36; ++j) {
    const double a = j * 10 * kPi / 180;
    const TPt3d dir{std::cos(a), std::sin(a), 0};
    const double e = RayDistanceToWalls(E, dir, shape);
    for (double f = e / 2; f > best_r; f -= step) {
      const TPt3d c{E.x + f * dir.x, E.y + f * dir.y, E.z};
      if (DistanceToWalls(c, shape) > f - xAccuracy) {
        // The circle of radius r touches this clear one from inside at E, so it is clear too and
        // needs no test.
        if (f >= r) {
          SetFeatureCentre(arc, {E.x + r * dir.x, E.y + r * dir.y, E.z});
          return;
        }
        best_r = f;
        best = c;
        break;
      }
      if (step <= 0) break;  // one candidate per direction without a step
    }
  }
  k.radius = best_r;
  SetFeatureCentre(arc, best);
}

void FindRampDirection(const EntrySettings& s, const TPt3d& P, const trShape& shape, double h, TPt3d& out) {
  const double depth = std::fabs(s.top() - P.z);
  // Horizontal length of the longest leg: h 4, depth 10 and slope 0.1 need 40. If the walls are at
  // least that far from P, any direction will do and +X stays.
  const double need = std::min(std::fabs(h), depth) / s.slope;
  TPt3d best{1, 0, 0};
  if (DistanceToWalls(P, shape) < need) {
    double best_len = -1;
    for (int j = 0; j < 72; ++j) {
      const double a = j * 5 * kPi / 180;
      const TPt3d dir{std::cos(a), std::sin(a), 0};
      const double len = RayDistanceToWalls(P, dir, shape);
      if (len > best_len) {
        best_len = len;
        best = dir;
      }
      // The first ray that is long enough wins. If none is, the longest one is used and clipping
      // shortens the legs.
      if (len >= need) break;
    }
  }
  out = RampDirection(best, s.slope);
}

void BuildFixedPointEntry(const EntrySettings& s, const TPt3d& P, CPath& path) {
  path.append(MakeLineFeature({s.fixed_x, s.fixed_y, P.z}, P));
}

void EntryMoveBuilder(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path, const TPt3d* q) {
  switch (s.kind) {
    case 1:
      BuildFixedPointEntry(s, P, path);
      return;
    case 2:
      if (s.slope <= xAccuracy) return;
      if (s.style == 0) RampEntryAuto(s, P, shape, path);
      else if (s.style == 1 || s.style == 2) RampEntryAxis(s, P, shape, path);
      else if (s.style == 3) RampEntryAngle(s, P, shape, q, path);
      return;
    case 3:
      // The radius of these two comes from the slope: a turn that loses no height sizes none.
      if (s.style <= 1 && std::fabs(2 * kPi * s.slope) < xAccuracy) return;
      if (s.style == 0) HelixEntryAuto(s, P, shape, path);
      else if (s.style == 1) HelixEntryCentred(s, P, shape, path);
      else if (s.style >= 2 && s.style <= 4) HelixEntryFixed(s, P, path);
      return;
    default:
      return;
  }
}

void BuildPassEntry(int32_t side, const CFeature& first, const EntrySettings& s, CPath& path) {
  const TPt3d E = first.start();
  const double T = s.top();
  const int32_t dir = side == 0 ? 1 : 0;
  switch (s.kind) {
    case 1:
      path.append(MakeLineFeature({s.fixed_x, s.fixed_y, E.z}, E));
      return;
    case 2: {
      // The legs are sized by the slope: a slope too small to divide by writes nothing.
      if (s.slope <= xAccuracy) return;
      TPt3d v{1, 0, 0};
      if (s.style == 0) {
        TPt3d t;
        if (!first.tangent_at_point(E, t)) return;
        // A leg starts at its end point plus this direction times the height, so the reversed
        // tangent puts the last start behind E and the tool arrives moving along the element.
        v = {-t.x, -t.y, 0};
      } else if (s.style == 2) {
        v = {0, 1, 0};
      } else if (s.style == 3) {
        const double A = s.angle_or_diameter * kPi / 180;
        v = {std::cos(A), std::sin(A), 0};
      } else if (s.style != 1) {
        return;
      }
      BuildRampLegs(MakeLineFeature({E.x, E.y, T}, E), RampDirection(v, s.slope), LegHeight(s, E), path);
      return;
    }
    case 3: {
      const double turn = 2 * kPi * s.slope;
      if (std::fabs(turn) < xAccuracy) return;
      if (s.style == 0) {
        const double r = s.tool_radius * s.pitch_factor / turn;
        if (std::fabs(r) < xAccuracy) return;
        TPt3d t;
        if (!first.tangent_at_point(E, t)) return;
        t.ScaleXYToLength(1, 1e-15);
        // The centre lies square to the tangent on the side that matches dir, so the last turn
        // runs into the element tangentially at E.
        const TPt3d left = side == 1 ? TPt3d{t.y, -t.x, 0} : TPt3d{-t.y, t.x, 0};
        const TPt3d c{E.x + r * left.x, E.y + r * left.y, E.z};
        HelixThenLine(c, r, dir, T, E, turn * r, E, path);
      } else if (s.style == 1) {
        const double p = Pitch(s), r = p / turn;
        if (std::fabs(r) < xAccuracy) return;
        HelixThenLine(E, r, dir, T, {E.x + r, E.y, E.z}, p, E, path);
      }
      return;
    }
    default:
      return;
  }
}

EntrySettings EntrySettingsOf(const trOpInfo& info, int32_t tool) {
  EntrySettings s;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  // A hook that returns false may have filled s in part, so s goes back to the defaults.
  if (!hooks.entrySettings || !hooks.entrySettings(info, tool, s)) s = EntrySettings{};
  return s;
}

void EntryMoveBuilder(const trOpInfo& info, const TPt3d& P, const trShape& shape, int32_t tool, CPath& path,
                      const TPt3d* q) {
  EntryMoveBuilder(EntrySettingsOf(info, tool), P, shape, path, q);
}

void BuildPassEntry(int32_t side, const CFeature& first, const trOpInfo& info, int32_t tool, CPath& path) {
  BuildPassEntry(side, first, EntrySettingsOf(info, tool), path);
}
