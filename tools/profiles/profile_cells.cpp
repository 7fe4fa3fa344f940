/*
 * Builds the outlines of mill tools as lists of vertices with normals, and copies, moves, reverses
 * and places such outlines. MakeToolProfileCell looks the tool up, picks a builder by its kind and
 * then clips or shifts the result. The builders work from the top down: Push appends a vertex and
 * AddNormal acts on the last one, so the order of calls decides which normal arrives at a vertex
 * and which leaves it. shankEnd and tipStart are indices into that same list, so a step that
 * inserts or drops vertices at the top has to move them as well.
 */
#include "tools/profiles/profile_cells.h"
#include "tools/profiles/cell_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat_scale.h"
#include "tools/classes/mill_options.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/shapes/tool_shape_paths.h"

using namespace QVTools;

namespace {

// Serves for lengths, but also for sines and cosines near zero and for the cross products in
// IsConvex, so changing it shifts all of these tests together.
constexpr double kTol = 5e-5;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

const TPt3d kUp{0, 0, 1};
const TPt3d kDown{0, 0, -1};
const TPt3d kOut{1, 0, 0};

// Outward normal of a cone whose side makes a degrees with the axis. The side runs along (sin a,
// cos a), and this vector is square to it and points out and down; a = 59 gives about (0.52, 0,
// -0.86).
TPt3d Cone(double a) { return {std::cos(a * kDeg), 0, -std::sin(a * kDeg)}; }

// Points of the arc of centre (cx, cz) and radius r from angle a0 to a1 (radians, in the x-z
// plane, x = cos), the start left out and the end included, chords within tol.
std::vector<std::pair<double, double>> ArcSteps(double cx, double cz, double r, double a0,
                                                double a1, double tol) {
  std::vector<std::pair<double, double>> out;
  const double sweep = a1 - a0;
  int n = 1;
  if (r > tol && tol > 0) {
    // A chord spanning the angle 2 * half bulges r * (1 - cos(half)) from the arc, and this solves
    // for a bulge of tol. With r = 10 and tol = 0.01, half is about 0.0447, so a quarter turn
    // needs 1.571 / 0.0895 = 17.6, rounded up to 18 steps.
    const double half = std::acos(std::clamp(1 - tol / r, -1.0, 1.0));
    if (half > 1e-9) n = std::max(1, int(std::ceil(std::fabs(sweep) / (2 * half))));
  }
  // The cap wins over the tolerance: a very large arc or a very small tol still gives at most 360
  // chords.
  n = std::min(n, 360);
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    out.push_back({cx + r * std::cos(a), cz + r * std::sin(a)});
  }
  return out;
}

// Steps an arc onto the cell, every point with its radial normal (negated when inward).
void PushArc(ProfileCell& c, double cx, double cz, double r, double a0, double a1, double tol) {
  for (auto [x, z] : ArcSteps(cx, cz, r, a0, a1, tol)) {
    c.Push(x, z);
    c.AddNormal({(x - cx) / r, 0, (z - cz) / r});
  }
}

// The reference is good until the next Push, which may move the vector's storage. The cell must
// have a vertex.
CellVertex& Last(ProfileCell& c) { return c.points.back(); }

// Makes vertex v a crease (a single normal doubled first) and sets one of its normals.
void MakeCrease(CellVertex& v, int which, const TPt3d& n) {
  if (v.normalCount < 2) {
    // Slot 1 keeps the old normal for the side leaving the vertex. Clip relies on this: it sets
    // slot 0 to face up for the new top and the side below keeps its shading.
    v.normal[1] = v.normal[0];
    v.normalCount = 2;
  }
  v.normal[which] = n;
}

bool TopCornerKind(int32_t kind, double draft) {
  switch (kind) {
    case 3: case 4: case 5: case 14: case 15: case 16: case 18: case 19: case 20: case 25:
      return true;
    default:
      return draft < -0.01 && draft > -89;
  }
}

double NonCuttingCentreRad(const QV_MillTool& t) {
  // Zero covers a tool that takes no options, one that has none and one whose options are of
  // another class, so the caller needs a single test for nc > 0.
  if (!t.SupportOptions() || !t.GetOptions()) return 0;
  const auto* nc = dynamic_cast<const QV_NonCuttionOptions*>(t.GetOptionsPtr());
  return nc ? nc->GetNonCuttingRad(false) : 0;
}

void GeneralCutter(ProfileCell& c, const QV_MillTool& t, int32_t kind, bool topCorner, double tol) {
  const double R = t.GetRad(true);
  const double FL = t.GetFluteLen(true);
  const double len = t.GetLen(true);
  const double T = std::max(len, FL);
  const double CR = t.GetCornerRad(true);
  const double d = t.GetDraftAngle();
  const bool draft = std::fabs(d) > 0.01 && std::fabs(d) < 89;
  if (!topCorner) {
    // A tool longer than its flutes gets a second vertex where the flutes begin, and shankEnd
    // names it. Length 80 with flute length 30 gives (R, 80), (R, 30) and shankEnd 1; when the
    // length does not exceed the flutes there is one vertex and shankEnd is 0.
    c.Push(R, T);
    c.AddNormal(kUp);
    if (len > FL + kTol) {
      c.AddNormal(kOut);
      c.Push(R, FL);
      c.AddNormal(kOut);
    }
    c.shankEnd = int32_t(c.points.size()) - 1;
  } else {
    const double TCR = t.GetTopCornerRad(true);
    const double S = t.GetShankRad(true);
    // The flat top needs its own starting vertex when it reaches further out than the shank;
    // otherwise the profile starts directly at the top corner. Either way vertex 0 is the first
    // one at flute height, so shankEnd is 0 below.
    if (R - TCR > S + kTol) {
      c.Push(S, FL);
      c.AddNormal(kUp);
    }
    double x0 = R - TCR;
    if (draft) x0 = R - TCR / std::tan((90 - std::fabs(d)) / 2 * kDeg);
    c.Push(x0, FL);
    c.AddNormal(kUp);
    if (TCR > kTol) {
      // Clockwise from the top (angle 90 degrees) to the angle -d from the centre.
      PushArc(c, x0, FL - TCR, TCR, kPi / 2, -d * kDeg, tol);
    }
    c.shankEnd = 0;
  }
  double cx, cz;
  if (draft) {
    const TPt3d flank{std::cos(d * kDeg), 0, -std::sin(d * kDeg)};
    c.AddNormal(flank);
    const double xl = Last(c).x, zl = Last(c).z;
    const double s = std::sin(d * kDeg), co = std::cos(d * kDeg);
    // Distance down the flank to the point where the bottom corner arc touches it, solved so that
    // the arc's centre ends at height CR and the arc meets z = 0. With d = 10, CR = 0 and the
    // flank starting at (10, 30), tt is 30.46 and the next vertex is about (4.71, 0).
    const double tt = (CR * s + zl - CR) / co;
    c.Push(xl - tt * s, zl - tt * co);
    c.AddNormal(flank);
    cx = Last(c).x - CR * co;
    cz = Last(c).z + CR * s;
  } else {
    c.AddNormal(kOut);
    c.Push(R, CR);
    c.AddNormal(kOut);
    cx = R - CR;
    cz = CR;
  }
  if (CR > kTol) {
    // The start angle is measured from the vertex just pushed, so the arc joins the flank with or
    // without draft. Without draft it is 0 and the arc is a quarter turn.
    const double a0 = std::atan2(Last(c).z - cz, Last(c).x - cx);
    PushArc(c, cx, cz, CR, a0, -kPi / 2, tol);
    Last(c).x = cx;  // the arc ends exactly at (centre x, 0)
    Last(c).z = 0;
  }
  const double nc = NonCuttingCentreRad(t);
  if (nc > 0 && kind != 2) {
    c.AddNormal(kDown);
    // The extra vertex splits the flat bottom, so that the part from here to the axis counts as
    // the lower non-cutting part. The axis itself closes the profile, so no vertex at x = 0 is
    // added.
    c.Push(nc / 2, 0);
    c.AddNormal(kDown);
    c.tipStart = int32_t(c.points.size()) - 1;
  }
  c.AddNormal(kDown);
}

void DrillFamily(ProfileCell& c, const QV_Drill& t, int32_t kind) {
  const double a = t.GetTipAngle() / 2;
  const double s = std::sin(a * kDeg), co = std::cos(a * kDeg);
  const double R = t.GetRad(true);
  const double FL = t.GetFluteLen(true);
  double Q, top, tip = 0;
  bool side;
  if (kind == 11) {
    const auto* cs = dynamic_cast<const QV_CounterSink*>(&t);
    Q = cs ? cs->GetTaperLen(true) : 0;
    top = FL;
    side = true;
    tip = t.GetTipRad(true);
  } else {
    // Height of the tip cone, R / tan(a). A 118 degree tip with R = 5 gives 5 * cos 59 / sin 59,
    // about 3.0. A flat tip has a cosine near 0 and a zero angle would divide by 0; both give
    // height 0.
    Q = (std::fabs(co) < kTol || std::fabs(s) < kTol) ? 0 : R * co / s;
    // When the flutes are no longer than the cone there is no cylindrical wall, and the profile
    // starts at the cone's full height Q instead of at FL, which keeps the cone's slope.
    side = FL > Q;
    top = side ? FL : Q;
  }
  c.Push(R, top);
  c.AddNormal(kUp);
  if (side) {
    c.AddNormal(kOut);
    c.Push(R, Q);
    c.AddNormal(kOut);
  }
  c.AddNormal(Cone(a));
  c.Push(tip, 0);
  c.AddNormal(Cone(a));
  // A blunt tip ends the cone at (tip, 0), so a flat disc down to the axis is added with its own
  // downward normals.
  if (kind == 11 && tip > kTol) {
    c.AddNormal(kDown);
    c.Push(0, 0);
    c.AddNormal(kDown);
  }
  c.shankEnd = 0;
  c.tipStart = -1;
}

void CenterDrill(ProfileCell& c, const QV_CenterDrill& t) {
  const double a = t.GetTipAngle() / 2;
  double w = std::sin(a * kDeg), i = std::cos(a * kDeg);
  const double R = t.GetRad(true);
  double P = 0;
  // Without a usable angle the cone height stays 0, and w = 1, i = 0 turn the normal {i, 0, -w}
  // used below into straight down, as for a flat end.
  if (std::fabs(i) > kTol && std::fabs(w) > kTol) P = R * i / w;
  else w = 1, i = 0;
  const double S = t.GetShankRad(true);
  c.Push(t.GetShoulderRad(true), t.GetFluteLen(true));
  c.AddNormal(kUp);
  // The conical step is added when shank and tool radius differ. Its heights stack up from the
  // tip: cone P, pilot length, then step N. With P = 1.15, pilot length 6 and N = 1.73 the step
  // runs from 7.15 up to 8.88.
  if (std::fabs(S - R) > kTol) {
    const double h = t.GetDraftAngle();
    double g = std::sin(h * kDeg), k = std::cos(h * kDeg);
    double N = 0;
    if (std::fabs(k) > kTol && std::fabs(g) > kTol) N = std::fabs(S - t.GetPilotRad(true)) * k / g;
    else g = 1, k = 0;
    c.AddNormal(kOut);
    c.Push(S, t.GetPilotLen(true) + P + N);
    c.AddNormal(kOut);
    c.AddNormal({k, 0, -g});
    c.Push(R, t.GetPilotLen(true) + P);
    c.AddNormal({k, 0, -g});
  }
  c.AddNormal(kOut);
  c.Push(t.GetPilotRad(true), P);
  c.AddNormal(kOut);
  c.AddNormal({i, 0, -w});
  c.Push(0, 0);
  c.AddNormal({i, 0, -w});
  c.shankEnd = -1;
  c.tipStart = -1;
}

void TapCell(ProfileCell& c, const QV_Tap& t) {
  const double a = t.GetTipAngle() / 2;
  const double s = std::sin(a * kDeg), co = std::cos(a * kDeg);
  const double R = t.GetRad(true);
  const double FL = t.GetFluteLen(true);
  const double L = t.GetNonCuttingLen(true);
  const double O = (std::fabs(co) < kTol || std::fabs(s) < kTol) ? 0 : R * co / s;
  auto last = [&] { return int32_t(c.points.size()) - 1; };
  // The non-cutting length L has to fall on a vertex, because tipStart can name nothing else. For
  // R = 5, FL = 20 and cone height O = 3: L = 6 adds a vertex on the wall and tipStart is 1, L = 3
  // uses the cone's upper edge, also 1, and L = 1 adds one on the cone and tipStart is 2.
  if (O >= FL) {
    c.Push(R, O);
    c.AddNormal(kUp);
    c.tipStart = L > 0 ? 0 : -1;
  } else {
    c.Push(R, FL);
    c.AddNormal(kUp);
    if (L > O) {
      c.Push(R, L);
      c.AddNormal(kUp);
      c.tipStart = last();
      c.Push(R, O);
      c.AddNormal(kUp);
    } else if (O - L <= kTol) {
      c.Push(R, O);
      c.AddNormal(kUp);
      if (L > 0) c.tipStart = last();
    } else {
      c.Push(R, O);
      c.AddNormal(kUp);
      c.Push(t.GetRadAtVal(L), L);
      c.AddNormal(kUp);
      if (L > 0) c.tipStart = last();
    }
  }
  c.AddNormal(Cone(a));
  c.Push(0, 0);
  c.AddNormal(Cone(a));
  c.shankEnd = -1;
}

void HalfThreadMill(ProfileCell& c, const QV_ThrdMillHalf& t) {
  const double a = t.GetTipAngle() / 2;
  const double s = std::sin(a * kDeg), co = std::cos(a * kDeg);
  const double R = t.GetRad(true);
  const double FL = t.GetFluteLen(true);
  // Depth of the V-shaped tooth, half its height over tan(a): FL = 2 and a = 30 give 1.73. The
  // limit to R on the next line keeps the tooth's root from crossing the axis.
  double K = (std::fabs(co) <= kTol || std::fabs(s) <= kTol) ? 0 : FL * co / (2 * s);
  K = std::min(K, R);
  c.Push(R - K, FL);
  c.AddNormal(kUp);
  c.AddNormal({s, 0, co});
  c.Push(R, FL / 2);
  c.AddNormal({s, 0, co});
  c.AddNormal({s, 0, -co});
  c.Push(R - K, 0);
  c.AddNormal({s, 0, -co});
  // Vertices 0 and 2 are the tooth's roots, so the two flanks between them are what remains as the
  // cutting part.
  c.shankEnd = 0;
  c.tipStart = 2;
}

// The quarter turn that stands a stored profile cell up: the platform's rotation by sine 1 and
// cosine 0 about Z, (x, y) -> (-y, x), so that x is the radius and y the height.
const trMatrix& CellTurn() {
  static const trMatrix turn = [] {
    trMatrix m{};
    RotationMatrix(m, 1.0, 0.0);
    return m;
  }();
  return turn;
}

// The tool's stored profile cell read as a half profile: x the radius, y the height.
void FromToolCellPath(ProfileCell& c, int32_t tool, int32_t kind, double tol) {
  CPath path;
  if (!GetToolCellPath(path, tool, true, false)) return;
  // Cells of kinds 19 and 20 are read without the quarter turn; for the others the turn makes x
  // the radius and y the height. Everything below sees coordinates after map or mapVec, except the
  // test for a closed path, which needs equality alone.
  const bool turn = kind != 19 && kind != 20;
  auto map = [turn](TPt3d p) {
    if (turn) TransformPos(p, CellTurn());
    return TPt3d{p.x, p.y, 0};
  };
  auto mapVec = [turn](TPt3d v) {
    if (turn) TransformNorm(v, CellTurn());
    return TPt3d{v.x, v.y, 0};
  };
  // Turns the direction of travel 90 degrees to the left and moves it into the x-z plane. Going
  // down the wall, (0, -1) gives (1, 0, 0), outward; going in along the bottom, (-1, 0) gives (0,
  // 0, -1), downward.
  auto normalOf = [](const TPt3d& v) { return TPt3d{-v.y, 0, v.x}; };
  auto isStraight = [](int32_t type) {
    return type == kFeatLine || type == kFeatRapid || type == kFeatLineIJK || type == kFeatRapidIJK;
  };
  std::vector<CFeature> feats;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    if (!path.get(i, f)) continue;
    if (isStraight(f.type) || f.type == kFeatCircle) feats.push_back(f);
  }
  // A cell built from the tool's parameters holds the whole closed section, both sides of the
  // axis. The profile is its side of positive radius, which runs from the top down: the longest
  // cyclic run of elements that stay on that side without lying on the axis. A drawn half
  // section has no other side and is read as it is.
  std::vector<size_t> order;
  {
    const size_t m = feats.size();
    std::vector<char> side(m, 0);
    bool otherSide = false;
    for (size_t i = 0; i < m; ++i) {
      const TPt3d a = map(feats[i].start()), b = map(feats[i].end());
      // Both ends must be on or right of the axis and one clearly off it. A line from (0, 0) to
      // (5, 3) counts, while one along the axis from (0, 0) to (0, 30) does not and so ends a run.
      side[i] = a.x >= -kTol && b.x >= -kTol && (a.x > kTol || b.x > kTol);
      otherSide = otherSide || a.x < -kTol || b.x < -kTol;
    }
    const bool closed = m > 1 && std::fabs(feats.front().start().x - feats.back().end().x) <= kTol &&
                        std::fabs(feats.front().start().y - feats.back().end().y) <= kTol;
    size_t bestStart = 0, bestLen = 0;
    if (closed && otherSide) {
      for (size_t s0 = 0; s0 < m; ++s0) {
        // A run is measured from its first element alone, the one whose cyclic predecessor is off
        // the side. This also joins a run that wraps from the last element to element 0.
        if (!side[s0] || side[(s0 + m - 1) % m]) continue;
        size_t len = 0;
        while (len < m && side[(s0 + len) % m]) ++len;
        if (len > bestLen) bestStart = s0, bestLen = len;
      }
    }
    if (bestLen > 0) {
      for (size_t k = 0; k < bestLen; ++k) order.push_back((bestStart + k) % m);
    } else {
      for (size_t i = 0; i < m; ++i) order.push_back(i);
    }
  }
  int32_t tipCand = -1, shankCand = -1;
  bool seenZero = false;
  bool first = true;
  // A run of facets of one curve (lines whose source is neither a line nor nothing) shares the
  // normal at each joint: the mean of the two end tangents.
  bool prevFacet = false;
  TPt3d prevEnd{1, 0, 0};
  for (size_t oi : order) {
    CFeature& f = feats[oi];
    const int32_t type = f.type;
    const bool straight = isStraight(type);
    // The start point is taken from the first element alone; after that each element adds its end,
    // so consecutive elements must meet. Negative radii left by rounding are moved onto the axis.
    if (first) {
      const TPt3d s = map(f.start());
      c.Push(std::max(s.x, 0.0), s.y);
      first = false;
    }
    if (straight) {
      TPt3d t0, t1;
      if (!f.tangent_at(0, t0) || !f.tangent_at(1, t1)) continue;
      t0 = mapVec(t0);
      t1 = mapVec(t1);
      const int32_t source = f.u.std_feat.ref.type;
      const bool facet = source != 1 && source != 11;
      const TPt3d e = map(f.end());
      if (facet && prevFacet) {
        TPt3d mean{prevEnd.x + t0.x, prevEnd.y + t0.y, 0};
        // Opposite tangents cancel to a zero vector that has no direction; the new facet's own
        // tangent is used then.
        if (!mean.normalize(1.0, 1e-15)) mean = t0;
        CellVertex& v = Last(c);
        if (v.normalCount > 0) v.normal[v.normalCount - 1] = normalOf(mean);
        else c.AddNormal(normalOf(mean));
      } else {
        c.AddNormal(normalOf(t0));
      }
      // For a facet the three doubles in the centre slot are read as a direction, not a point, and
      // replace the chord's tangent when they can be normalized. The value lasts where a run of
      // facets ends, since a following facet overwrites it with the mean of the two chords.
      TPt3d pushed = t1;
      if (facet) {
        double cv[3];
        std::memcpy(cv, f.u.std_feat.feat_type.acircle.centre, sizeof cv);
        TPt3d centre = mapVec({cv[0], cv[1], cv[2]});
        centre.z = 0;
        if (centre.normalize(1.0, 1e-15)) pushed = centre;
      }
      c.Push(std::max(e.x, 0.0), e.y);
      c.AddNormal(normalOf(pushed));
      prevFacet = facet;
      prevEnd = t1;
    } else {
      CBox3d b;
      const double r = f.u.std_feat.feat_type.acircle.radius;
      int steps = 1;
      if (r > tol && tol > 0) {
        const double half = std::acos(std::clamp(1 - tol / r, -1.0, 1.0));
        if (half > 1e-9) steps = std::clamp(int(std::ceil(f.length() / r / (2 * half))), 1, 360);
      }
      TPt3d t0;
      if (f.tangent_at(0, t0)) c.AddNormal(normalOf(mapVec(t0)));
      double cv[3];
      std::memcpy(cv, f.u.std_feat.feat_type.acircle.centre, sizeof cv);
      const TPt3d centre = map({cv[0], cv[1], cv[2]});
      // Direction 1 points the normals toward the centre, any other value away from it, so that
      // they face the same side as those from normalOf.
      const double sign = f.u.std_feat.feat_type.acircle.direction == 1 ? -1.0 : 1.0;
      for (int k = 1; k <= steps; ++k) {
        const TPt3d p = map(f.point_at(double(k) / steps));
        c.Push(std::max(p.x, 0.0), p.y);
        if (r > 0) c.AddNormal({sign * (p.x - centre.x) / r, 0, sign * (p.y - centre.y) / r});
      }
      prevFacet = false;
      TPt3d t1{1, 0, 0};
      if (f.tangent_at(1, t1)) prevEnd = mapVec(t1);
    }
    const int32_t last = int32_t(c.points.size()) - 1;
    // Elements with nibble 0 form the middle part: shankCand stops at the last vertex before the
    // first of them, and tipCand is the end of the last one. Four lines with nibbles 1, 0, 0, 1
    // make vertices 0 to 4 and give shankEnd 1 and tipStart 3.
    if (f.nibble(0) == 0) {
      tipCand = last;
      seenZero = true;
    } else if (!seenZero) {
      shankCand = last;
    }
  }
  if (c.points.empty()) return;
  // The bottom is closed by the axis, so a run of vertices at height 0 is cut back to its first
  // one: (5, 30), (5, 0), (0, 0) becomes (5, 30), (5, 0). The two indices are checked afterwards,
  // because one at or past the new last vertex marks nothing.
  if (std::fabs(c.points.back().z) <= kTol) {
    while (c.points.size() > 2 && std::fabs(c.points[c.points.size() - 2].z) <= kTol)
      c.points.pop_back();
  }
  const int32_t last = int32_t(c.points.size()) - 1;
  c.tipStart = tipCand < last ? tipCand : -1;
  c.shankEnd = shankCand < last ? shankCand : -1;
}

void Clip(ProfileCell& c, double C) {
  auto& v = c.points;
  if (v.empty()) return;
  if (C >= v[0].z) {
    // Lifting the top vertex of a sloping first side would change its slope. The vertex is doubled
    // instead and the copy is raised, which adds a vertical wall: (5, 20) with C = 50 becomes (5,
    // 50), (5, 20).
    if (v.size() > 1 && std::fabs(v[0].x - v[1].x) > kTol) {
      v.insert(v.begin(), v[0]);
      c.shankEnd += 1;
      if (c.tipStart != -1) c.tipStart += 1;
      if (v[0].normalCount == 2) {
        v[0].normal[0] = kUp;
        v[0].normal[1] = kOut;
        v[1].normal[0] = kOut;
      }
    }
    v[0].z = C;
    return;
  }
  size_t i = 1;
  while (i < v.size() && v[i].z > C) ++i;
  // A height below the whole profile has nothing to cut at, and the cell stays as it is.
  if (i >= v.size()) return;
  int32_t k;
  if (std::fabs(v[i].z - C) <= kTol) {
    v.erase(v.begin(), v.begin() + std::ptrdiff_t(i));
    k = 0;
  } else {
    const CellVertex& a = v[i - 1];
    const CellVertex& b = v[i];
    // The new top starts as a copy of the vertex above the cut, so it keeps that side's tag and
    // leaving normal. It must be finished before the erase, since a and b refer into the vector.
    // From (10, 40) to (6, 20) with C = 30, f is 0.5 and x is 8.
    CellVertex top = a;
    const double f = (a.z - C) / (a.z - b.z);
    top.x = a.x + (b.x - a.x) * f;
    top.y = 0;
    top.z = C;
    v.erase(v.begin() + 1, v.begin() + std::ptrdiff_t(i));
    v[0] = top;
    k = 1;
  }
  // Number of places the remaining vertices moved down: i when vertex i itself became the top, i -
  // 1 when an interpolated vertex took slot 0.
  const int32_t shift = int32_t(i) - k;
  // Both indices move down with the vertices, clamped at the new top; a tip start of -1 stays.
  c.shankEnd = std::max(0, c.shankEnd - shift);
  if (c.tipStart != -1) c.tipStart = std::max(0, c.tipStart - shift);
  MakeCrease(v[0], 0, kUp);
}

}  // namespace

// ---- ProfileCell ---------------------------------------------------------------------------------

void ProfileCell::Push(double x, double z) {
  CellVertex v;
  v.x = x;
  v.z = z;
  points.push_back(v);
}

void ProfileCell::AddNormal(const TPt3d& n) {
  // A normal without a vertex is dropped. Beyond two, the latest normal replaces the second, so
  // the arriving one is never lost.
  if (points.empty()) return;
  CellVertex& v = points.back();
  if (v.normalCount < 2) v.normal[v.normalCount++] = n;
  else v.normal[1] = n;
}

bool ProfileCell::IsConvex() const {
  const size_t n = points.size();
  if (n < 4) return true;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    const CellVertex& a = points[i];
    const CellVertex& b = points[(i + 1) % n];
    const CellVertex& c = points[(i + 2) % n];
    // Works on x and y, so it suits flat outlines; in a half profile y is 0 throughout, each
    // product is 0 and the result is true. Nearly straight corners are passed over and do not fix
    // the turning sense.
    const double cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cr) <= kTol) continue;
    const int s = cr > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

// Passing an argument, even false, selects this overload, which hands the cell itself and not a
// copy to TrimConcaveNotch. The overload without an argument is const.
bool ProfileCell::IsConvex(bool prepare) { return TrimConcaveNotch(*this, prepare); }

// ---- Placements ----------------------------------------------------------------------------------

void InitScaledTransform(ScaledTransform& out, const trMatrix& m, double zShift, double scaleX,
                         double scaleY, double centreX, double centreY) {
  out.matrix = m;
  out.zShift = zShift;
  out.scaleX = scaleX;
  out.scaleY = scaleY;
  out.centreX = centreX;
  out.centreY = centreY;
}

void InitScaledTransformIdentity(ScaledTransform& out, double zShift, double scaleX,
                                 double scaleY, double centreX, double centreY) {
  trMatrix id;
  GetIdentityMatrix(id);
  InitScaledTransform(out, id, zShift, scaleX, scaleY, centreX, centreY);
}

void ResetScaledTransform(ScaledTransform& out) { InitScaledTransformIdentity(out, 0, 1, 1, 0, 0); }

void CopyTransformMatrix(ScaledTransform& target, const ScaledTransform& source) {
  target.matrix = source.matrix;
}

namespace {
void CheckAxis(int axis) {
  if (axis != 0 && axis != 1)
    throw std::invalid_argument("scaled transform: axis " + std::to_string(axis) +
                                " is neither X (0) nor Y (1)");
}
}  // namespace

void SetAxisScale(ScaledTransform& t, int axis, double scale, double centre) {
  CheckAxis(axis);
  (axis == 0 ? t.scaleX : t.scaleY) = scale;
  (axis == 0 ? t.centreX : t.centreY) = centre;
}

bool GetAxisScale(const ScaledTransform& t, int axis, double* scale, double* centre) {
  CheckAxis(axis);
  const double s = axis == 0 ? t.scaleX : t.scaleY;
  // Both values are written whatever the result, which ScalingMatrixOf needs: when one axis is
  // scaled it uses the scale and centre of both.
  if (scale) *scale = s;
  if (centre) *centre = axis == 0 ? t.centreX : t.centreY;
  return std::fabs(s - 1.0) > kAxisScaleTol;
}

trMatrix& ScalingMatrixOf(const ScaledTransform& t, trMatrix& out) {
  TranslationMatrix(out, {0, 0, t.zShift});
  double sx, cx, sy, cy;
  const bool scaledX = GetAxisScale(t, 0, &sx, &cx);
  const bool scaledY = GetAxisScale(t, 1, &sy, &cy);
  if (!scaledX && !scaledY) return out;
  trMatrix step;
  // The factors apply from right to left: move the centre to the origin, scale, move back, then
  // shift along Z. With centre 10 and scale 1.5, x = 12 becomes 10 + 2 * 1.5 = 13, and the centre
  // itself stays put.
  ConcatMatrices(out, TranslationMatrix(step, {cx, cy, 0}));
  ConcatMatrices(out, ScalingMatrix(step, {sx, sy, 1}));
  ConcatMatrices(out, TranslationMatrix(step, {-cx, -cy, 0}));
  return out;
}

trMatrix& PlacementMatrix(const ScaledTransform& p, trMatrix& out) {
  trMatrix local;
  ScalingMatrixOf(p, local);
  out = p.matrix;
  ConcatMatrices(out, local);
  return out;
}

// ---- Boxes, copies and transforms ---------------------------------------------------------------

bool CellBox(const ProfileCell& cell, CBox3d& box) {
  box.SetEmpty();
  for (const CellVertex& v : cell.points) box.AddPoint({v.x, v.y, v.z});
  return !cell.points.empty();
}

bool CellListBox(const CellList& list, CBox3d& box) {
  box.SetEmpty();
  for (const CellRef& c : list) {
    CBox3d b;
    // Null entries and cells without points are skipped, so an empty box is never merged into the
    // result.
    if (c && CellBox(*c, b)) box.Extend(b);
  }
  return box.IsEmpty();
}

CellRef MakeBoxCell(const TPt3d& corner, const CBox3d& box, double z) {
  auto c = std::make_shared<ProfileCell>();
  const double x1 = box.max.x, y1 = box.max.y, x2 = corner.x, y2 = corner.y;
  const TPt3d px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0};
  // The corners run counter-clockwise from the maximum corner. The fixed normals in n0 (arriving
  // side) and n1 (leaving side) point outward as long as the given corner lies below the box's
  // maximum in both x and y.
  const double xs[4] = {x1, x2, x2, x1};
  const double ys[4] = {y1, y1, y2, y2};
  const TPt3d n0[4] = {px, py, nx, ny};
  const TPt3d n1[4] = {py, nx, ny, px};
  for (int i = 0; i < 4; ++i) {
    CellVertex v;
    v.x = xs[i];
    v.y = ys[i];
    v.z = z;
    v.normalCount = 2;
    v.normal[0] = n0[i];
    v.normal[1] = n1[i];
    c->points.push_back(v);
  }
  c->closed = 1;
  c->single = 1;
  return c;
}

CellRef MakeCylinderCell(double radius, double top, double bottom) {
  auto c = std::make_shared<ProfileCell>();
  c->Push(radius, top);
  c->AddNormal(kUp);
  c->AddNormal(kOut);
  c->Push(radius, bottom);
  c->AddNormal(kOut);
  c->AddNormal(kDown);
  c->single = 1;
  return c;
}

void TransformCell(ProfileCell& cell, const trMatrix& m) {
  // Trusts the kind stored in the matrix, so a matrix whose elements were changed by hand needs
  // ClassifyMatrix before it comes here.
  if (m.cls == kMatIdentity) return;
  for (CellVertex& v : cell.points) {
    TPt3d p{v.x, v.y, v.z};
    TransformPos(p, m);
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    for (int k = 0; k < std::min<int32_t>(v.normalCount, 2); ++k) TransformNorm(v.normal[k], m);
  }
}

void TransformCells(CellList& list, const trMatrix& m) {
  for (CellRef& c : list)
    if (c) TransformCell(*c, m);
}

void TransformPlacements(PlacedCellList& list, const trMatrix& m) {
  for (PlacedCell& p : list) {
    // Starts from a copy of m so that m ends up on the left and acts after the existing placement.
    // The cells are not touched, which matters when several placements share one.
    trMatrix r = m;
    ConcatMatrices(r, p.placement.matrix);
    p.placement.matrix = r;
  }
}

CellList CopyCellList(const CellList& list) {
  CellList out;
  out.reserve(list.size());
  // Null entries are kept, so positions in the copy match those in the source.
  for (const CellRef& c : list) out.push_back(c ? std::make_shared<ProfileCell>(*c) : CellRef());
  return out;
}

void ReverseCells(CellList& list) {
  for (CellRef& c : list) {
    if (!c || c->points.size() < 2) continue;
    auto& v = c->points;
    const size_t n = v.size();
    const int32_t firstTag = v[0].tag;
    std::reverse(v.begin() + 1, v.end());
    // A tag belongs to the segment leaving its vertex, and after the reversal that segment leaves
    // from its other end. Vertices 0, 1, 2 with tags A, B, C become 0, 2, 1 with tags C, B, A.
    for (size_t k = 0; k + 1 < n; ++k) v[k].tag = v[k + 1].tag;
    v[n - 1].tag = firstTag;
    for (CellVertex& x : v)
      if (x.normalCount == 2) std::swap(x.normal[0], x.normal[1]);
  }
}

// ---- Tool cells ----------------------------------------------------------------------------------

bool IsPointedMillTool(int32_t tool) {
  const QV_MillTool* t = GetMillTool(tool);
  if (!t) return false;
  return TopCornerKind(int32_t(t->GetType()), GetMTlDraftAngle(tool));
}

void MakeToolProfileCell(CellRef& out, int32_t tool, double tol, double clipLen) {
  out = std::make_shared<ProfileCell>();
  ProfileCell& c = *out;
  c.single = 1;
  const QV_MillTool* t = GetMillTool(tool);
  if (!t) return;
  int32_t kind = int32_t(t->GetType());
  bool topCorner = TopCornerKind(kind, t->GetDraftAngle());
  // Such a tool is built like one with a top corner, which gives it a step between shank and
  // cutter. The changed kind also counts later: it passes the test against kind 2 in
  // GeneralCutter, and topCorner switches the clipping off.
  if (!topCorner && (kind <= 3 || kind == 13 || kind == 14) && t->SupportOptions() &&
      t->GetOptions() && t->GetRad(true) != t->GetShankRad(true)) {
    topCorner = true;
    kind = 5;
  }
  switch (kind) {
    case 6: case 8: case 11:
      // When the class does not match the kind, the cast gives null and the cell is left without
      // vertices; out itself is still a valid cell.
      if (auto* d = dynamic_cast<const QV_Drill*>(t)) DrillFamily(c, *d, kind);
      break;
    case 7:
      if (auto* d = dynamic_cast<const QV_CenterDrill*>(t)) CenterDrill(c, *d);
      break;
    case 10: case 17:
      if (auto* d = dynamic_cast<const QV_Tap*>(t)) TapCell(c, *d);
      break;
    case 15:
      if (auto* d = dynamic_cast<const QV_ThrdMillHalf*>(t)) HalfThreadMill(c, *d);
      break;
    default:
      if (kind == 4 || kind > 17) FromToolCellPath(c, tool, kind, tol);
      else GeneralCutter(c, *t, kind, topCorner, tol);
      break;
  }
  if (!topCorner && clipLen > 0) Clip(c, clipLen);
  if (kind == 16) {
    const auto* bb = dynamic_cast<const QV_Bore*>(t);
    const double nc = bb ? bb->GetNonCuttingLen(false) : 0;
    // The profile was built with its lowest point at z = 0; this lowers all of it, so that point
    // ends at -nc.
    if (nc > kTol) {
      trMatrix m;
      TranslationMatrix(m, {0, 0, -nc});
      TransformCell(c, m);
    }
  }
}

CellRef MakeBackBoreProfileCell(int32_t tool, double tol) {
  const auto* t = dynamic_cast<const QV_BackBore*>(GetMillTool(tool));
  // A tool of another class gives a null reference, whereas a back-bore tool without a radius
  // gives a cell without vertices, so callers have to allow for both.
  if (!t) return {};
  auto c = std::make_shared<ProfileCell>();
  c->closed = 1;
  c->single = 1;
  const double a = t->GetFluteLen(true) - t->GetLeadTip(true);
  const double R = t->GetRad(true);
  // The outline divides by the radius: a head without one has no outline (nothing is drawn).
  if (!(R > kTol)) return c;
  const double S = t->GetShankRad(true);
  // The circle of radius S has its centre at (h, 0) and the cutting point lies R away from it; f
  // and g locate the points where the tangents from there touch the circle. S = 6 and R = 10 give
  // h = -2, f = 3.6, g = 4.8: the point is (8, 0) and the tangents touch at (1.6, 4.8) and (1.6,
  // -4.8).
  const double h = (S - R) / 2;
  const double f = S * S / R;
  const double g = std::sqrt(std::fabs(S * S - f * f));
  auto push = [&](double x, double y) {
    CellVertex v;
    v.x = x;
    v.y = y;
    v.z = a;
    c->points.push_back(v);
  };
  const TPt3d first0 = S > 0 ? TPt3d{f / S, -g / S, 0} : TPt3d{1, 0, 0};
  const TPt3d first1 = S > 0 ? TPt3d{f / S, g / S, 0} : TPt3d{1, 0, 0};
  push(R + h, 0);
  c->AddNormal(first0);
  c->AddNormal(first1);
  push(f + h, g);
  c->AddNormal(first1);
  if (S > 0) {
    // Counter-clockwise round the shank circle from (f + h, g) to (f + h, -g).
    const double a0 = std::atan2(g, f);
    // atan2 gives a negative angle for the lower point, so a full turn is added to lead the arc
    // round the back and not across the cutting point. In the example above it runs from 53.1 to
    // 306.9 degrees.
    double a1 = std::atan2(-g, f);
    if (a1 <= a0) a1 += 2 * kPi;
    auto steps = ArcSteps(h, 0, S, a0, a1, tol);
    if (!steps.empty()) steps.pop_back();  // the end is pushed below with its own normal
    for (auto [x, y] : steps) {
      push(x, y);
      c->AddNormal({(x - h) / S, y / S, 0});
    }
  }
  push(f + h, -g);
  c->AddNormal(first0);
  c->closed = 1;
  c->single = 1;
  return c;
}


// ---- Tool frames ---------------------------------------------------------------------------------

ToolFrameRefRec& ToolFrameRef(ToolFrameRefRec& out, int32_t tool, int32_t kind, int32_t a,
                              int32_t b) {
  (void)tool;
  out.kind = kind == 4 ? 2 : kind;
  out.a = a;
  out.b = b;
  return out;
}

trMatrix& ToolFrameMatrix(int32_t tool, const ToolFrameRefRec& from, const ToolFrameRefRec& to,
                          trMatrix& out) {
  const QV_MarskTool* t = GetTool(tool);
  if (!t) return GetIdentityMatrix(out);
  return GetToolFrameMatrix(t, from.kind, from.a, from.b, to.kind, to.a, to.b, out);
}

trMatrix& ToolFrameMatrixRel(int32_t tool, int32_t kind, int32_t a, int32_t b, trMatrix& out) {
  if (!GetTool(tool)) return GetIdentityMatrix(out);
  ToolFrameRefRec from, to;
  // Going through ToolFrameRef applies its change of kind 4 to 2; ToolFrameMatrix uses the records
  // it receives as they stand.
  ToolFrameRef(from, tool, kind, a, b);
  ToolFrameRef(to, tool, 3, 0, 0);
  ToolFrameMatrix(tool, from, to, out);
  for (int r = 0; r < 3; ++r) out.m[r][3] = 0;
  // The stored kind still describes the matrix with its translation, so it is worked out again;
  // TransformCell, for one, decides by that kind.
  ClassifyMatrix(out);
  return out;
}
