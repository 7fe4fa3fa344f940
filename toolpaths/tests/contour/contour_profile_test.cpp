// Contours that follow a tapered wall: the taper profile, the value of a profile at a height, the
// level loop of the tapered profile mode and how its levels are joined.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/opcreate/creation_run.h"
#include "geometry/coord_systems.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/walls/wall_profile.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/contour/contour_profile.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The distance from the rectangle (0, 0)-(40, 20).
double DistanceToRectangle(const TPt3d& p) {
  const TPt3d c[4] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}};
  double best = 1e300;
  for (int i = 0; i < 4; ++i) best = std::fmin(best, SegmentDistance(p, c[i], c[(i + 1) % 4]));
  return best;
}

// The cutting lines of a toolpath by level Z.
std::map<double, std::vector<CFeature>> CuttingLinesByLevel(const std::vector<CFeature>& path) {
  std::map<double, std::vector<CFeature>> out;
  for (const CFeature& f : CuttingMoves(path))
    if (f.type == kFeatLine && std::fabs(f.start().z - f.end().z) < 1e-9)
      out[std::round(f.start().z * 1e6) / 1e6].push_back(f);
  return out;
}

// Twice the signed area swept by the lines about the rectangle's centre.
double TurnSense(const std::vector<CFeature>& lines) {
  double a = 0;
  for (const CFeature& f : lines) {
    const TPt3d p = f.start(), q = f.end();
    a += (p.x - 20) * (q.y - 10) - (q.x - 20) * (p.y - 10);
  }
  return a;
}

class ContourProfile : public ContourPartTest {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    SetOpCreator(10, [](std::vector<int16_t>& ops) { ops.clear(); });
    InstallContourOpCreator();
    SetProfileZShift(0);
  }
  void TearDown() override {
    SetProfileZShift(0);
    ContourPartTest::TearDown();
  }

  // A tapered-profile record over Z 0 to -2, levels 0.5 apart, top down, allowance 0.5.
  static trOpInfo TaperInfo(double angle, bool oneDirection) {
    trOpInfo info = ContourInfo();
    info.set(OC::kMode, int32_t(2));
    info.set(OC::kTopTaperAngle, angle);
    info.set(OC::kProfileStep, 0.5);
    info.set(OC::kTopDown, uint8_t(1));
    info.set(OC::kOneDirection, uint8_t(oneDirection ? 1 : 0));
    return info;
  }

  std::vector<CFeature> MakeOp(const trOpInfo& info) {
    MakeProcess(1, info);
    const std::vector<GeoRef> lines = Rectangle(0, 0, 40, 20);
    Select(lines[1]);
    std::vector<int16_t> ops;
    CreateContourOps(ops);
    EXPECT_EQ(ops.size(), 1u);
    if (ops.empty()) return {};
    EXPECT_EQ(GetOpStoredStatus(ops[0]), 2);
    return OpPath(ops[0]);
  }
};

TEST_F(ContourProfile, LevelsOfATaperedWallFollowTheTaper) {
  for (double angle : {0.0, 10.0, -15.0}) {
    SCOPED_TRACE(angle);
    TearDown();
    SetUp();
    const auto levels = CuttingLinesByLevel(MakeOp(TaperInfo(angle, true)));
    std::vector<double> zs;
    for (const auto& [z, lines] : levels) zs.push_back(z);
    EXPECT_EQ(zs, (std::vector<double>{-2.0, -1.5, -1.0, -0.5}));
    const double ta = std::tan(angle * kPi / 180);
    for (const auto& [z, lines] : levels) {
      // The wall leans by z·tan(a) from its top, the allowance is measured square to the wall,
      // and the tool's radius comes on top.
      const double wanted = z * ta + 0.5 / std::cos(angle * kPi / 180) + ToolRadius();
      for (const CFeature& f : lines)
        WalkAlong(f, 1e-3, [&](const TPt3d& p) { EXPECT_NEAR(DistanceToRectangle(p), wanted, 1e-6) << z; });
    }
  }
}

TEST_F(ContourProfile, WithoutOneDirectionOddLevelsRunTheOtherWayOnTheSameSide) {
  const auto levels = CuttingLinesByLevel(MakeOp(TaperInfo(10.0, false)));
  ASSERT_EQ(levels.size(), 4u);
  const double ta = std::tan(10.0 * kPi / 180);
  int i = 0;
  double first = 0;
  // Top down: -0.5 is level 0, -1 level 1 and so on.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it, ++i) {
    const double sense = TurnSense(it->second);
    if (i == 0) first = sense;
    EXPECT_GT(sense * first * (i % 2 == 0 ? 1 : -1), 0) << it->first;
    const double wanted = it->first * ta + 0.5 / std::cos(10.0 * kPi / 180) + ToolRadius();
    for (const CFeature& f : it->second)
      WalkAlong(f, 1e-3, [&](const TPt3d& p) { EXPECT_NEAR(DistanceToRectangle(p), wanted, 1e-6); });
  }
}

TEST(ContourProfileValues, ValueAtZIsMeasuredFromTheProfileShift) {
  CPath p;
  p.open(2, -1);
  ASSERT_TRUE(BuildTaperProfile(0, 45, 0, 0, -4, 0, 0, p));
  struct Case {
    double shift, z, x;
  };
  for (const Case& c : std::vector<Case>{{0, -1, -1}, {0, -3, -3}, {5, 4, -1}, {-2, -4, -2}}) {
    SetProfileZShift(c.shift);
    EXPECT_NEAR(ProfileValueAtZ(0, c.z, p), c.x, 1e-9) << c.shift << " " << c.z;
    EXPECT_NEAR(ProfileValueAtZ(1, c.z, p), c.z - c.shift, 1e-9);
  }
  SetProfileZShift(0);
  p.close();
}

// The x of a taper wall through (0, 0) at angle a (degrees), its top corner rounded by a fillet
// of radius r, at height y (0 down to the wall's foot): the edge of the union of the discs of
// radius r that fit under the top level and left of the wall, found by sampling their centres.
double RoundedTaperX(double a, double r, double y) {
  const double ta = std::tan(a * kPi / 180), inset = r / std::cos(a * kPi / 180);
  if (r <= 0) return y * ta;
  const double hi = std::fmin(y + r, -r);
  auto reach = [&](double cy) {
    const double dy = y - cy;
    return cy * ta - inset + std::sqrt(std::fmax(0.0, r * r - dy * dy));
  };
  double best = reach(hi);
  for (double cy = y - r; cy < hi; cy += 1e-5) best = std::fmax(best, reach(cy));
  return best;
}

// The distance from p to the motion features of a profile near the wall (the level lines are
// clipped to |x| <= 50), by their own geometry: lines exactly, arcs finely sampled.
double DistanceToProfile(CPath& profile, const TPt3d& p) {
  double best = 1e300;
  CFeature f;
  for (int32_t i = 0; i < profile.count(); ++i) {
    if (!profile.get(i, f) || f.type == kFeatNothing) continue;
    if (f.type == kFeatLine) {
      TPt3d a = f.start(), b = f.end();
      a.x = std::fmax(-50.0, std::fmin(50.0, a.x));
      b.x = std::fmax(-50.0, std::fmin(50.0, b.x));
      best = std::fmin(best, SegmentDistance(p, a, b));
    } else {
      for (int k = 0; k <= 20000; ++k) {
        const TPt3d q = f.point_at(k / 20000.0);
        best = std::fmin(best, std::hypot(p.x - q.x, p.y - q.y));
      }
    }
  }
  return best;
}

class ProfileLevels : public ContourPartTest {
 protected:
  void TearDown() override {
    SetProfileZShift(0);
    ContourPartTest::TearDown();
  }
};

// Stepping a taper profile with a fillet, offset like a corner radius: the levels lie on the
// wall and the fillet only (the level lines out to the far ends give none), a step apart along
// the profile, each at the offset of the profile at its height.
TEST_F(ProfileLevels, LevelsComeFromTheWallAndItsFilletOnly) {
  CPath raw, profile;
  raw.open(2, -1);
  profile.open(2, -1);
  ASSERT_TRUE(BuildTaperProfile(1.0, 10, 0, 0, -4, 0, 0, raw));
  ASSERT_TRUE(OffsetProfilePath(raw, 0.5, profile));
  SetProfileZShift(10);
  constexpr double kStep = 0.25;
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    trOpInfo info = ContourInfo();
    info.set(OC::kMode, int32_t(2));
    info.set(OC::kProfileLevelStep, kStep);
    std::vector<TPt3d> levels;
    double offset = 0;
    while (levels.size() < 1000 &&
           NextProfileLevel(3, profile, levels.empty(), topDown, info, offset))
      levels.push_back({offset, info.get(OC::kZBottom) - 10, 0});
    // The offset fillet and wall run about 4.9 long: some 20 steps of 0.25. Walking the level
    // lines would give hundreds of thousands.
    ASSERT_GE(levels.size(), 15u);
    ASSERT_LT(levels.size(), 1000u);
    for (size_t i = 0; i < levels.size(); ++i) {
      const TPt3d& p = levels[i];
      // The offset level lines lie at 0.5 and -3.5: every level lies between them.
      EXPECT_GE(p.y, -3.5 - 1e-9) << i;
      EXPECT_LE(p.y, 0.5 + 1e-9) << i;
      EXPECT_LT(std::fabs(p.x), 2.0) << i;
      EXPECT_NEAR(DistanceToProfile(raw, p), 0.5, 1e-6) << i;
      if (i > 0) {
        const TPt3d& q = levels[i - 1];
        // A piece is cut into whole steps; a remainder of up to a tenth of a step is spread
        // over them.
        EXPECT_LE(std::hypot(p.x - q.x, p.y - q.y), 1.1 * kStep + 1e-9) << i;
        // Each level lies no higher (top down) or no lower (bottom up) than the one before.
        EXPECT_LE((topDown ? 1 : -1) * (p.y - q.y), 1e-12) << i;
      }
    }
    // The walk ends at the far end of the wall pieces.
    EXPECT_NEAR(levels.back().y, topDown ? -3.5 : 0.5, 1e-9);
  }
  raw.close();
  profile.close();
}

// A bull-nose tool follows the taper profile offset by its corner radius. Where the profile's
// fillet at the foot of the wall is smaller than the corner (or there is none), the offset of the
// fillet turns over; no point of the offset profile near the wall, walked at steps of a
// hundredth, comes nearer the wall than the corner radius (Boost.Geometry's distance to the
// profile with its fillets flattened finely): no loop is left there to follow.
TEST(ContourProfileOffset, TheOffsetProfileKeepsTheCornerRadiusFromAWallWithASmallFillet) {
  namespace bg = boost::geometry;
  using BPt = bg::model::d2::point_xy<double>;
  using BLine = bg::model::linestring<BPt>;
  constexpr double kCorner = 0.5, kStep = 0.01, kNear = 3;
  for (double r2 : {0.0, 0.3, 0.45}) {
    for (double angle : {0.0, 10.0, -15.0}) {
      SCOPED_TRACE(std::to_string(r2) + " " + std::to_string(angle));
      CPath raw, offset;
      raw.open(2, -1);
      offset.open(2, -1);
      ASSERT_TRUE(BuildTaperProfile(0.4, angle, r2, 0, -4, 0, 0, raw));
      ASSERT_TRUE(OffsetProfilePath(raw, kCorner, offset));
      // The points of a profile within kNear of the wall in x, arcs by short chords.
      auto walk = [&](CPath& path, double step, BLine& out) {
        CFeature f;
        for (int32_t i = 0; i < path.count(); ++i) {
          if (!path.get(i, f) || (f.type != kFeatLine && f.type != kFeatCircle)) continue;
          // The wall's lines need only their ends.
          const int n = f.type == kFeatLine && step < kStep
                            ? 1
                            : std::max(1, int(std::ceil(std::min(f.length(), 4 * kNear) / step)));
          double t0 = 0, t1 = 1;
          if (f.type == kFeatLine) {
            // A level line reaches far out: only its piece near the wall is walked.
            const double xa = f.start().x, xb = f.end().x;
            if (std::fabs(xb - xa) > 1e-12) {
              const double ta = (-kNear - xa) / (xb - xa), tb = (kNear - xa) / (xb - xa);
              t0 = std::max(0.0, std::min(ta, tb));
              t1 = std::min(1.0, std::max(ta, tb));
            }
            if (t1 <= t0) continue;
          }
          for (int k = 0; k <= n; ++k) {
            TPt3d p;
            f.eval(t0 + (t1 - t0) * k / n, &p, nullptr);
            // The joints between elements are met twice, as the same point give or take rounding.
            if (!out.empty() && std::hypot(p.x - out.back().x(), p.y - out.back().y()) < 1e-9) continue;
            out.push_back(BPt(p.x, p.y));
          }
        }
      };
      BLine wall, tool;
      walk(raw, kStep / 2, wall);  // a chord of 0.005 strays 8e-6 from a fillet of 0.4
      walk(offset, kStep, tool);
      ASSERT_GT(tool.size(), 100u);
      double nearest = 1e300;
      BPt at;
      for (const BPt& q : tool) {
        const double d = bg::distance(q, wall);
        if (d < nearest) nearest = d, at = q;
      }
      EXPECT_GE(nearest, kCorner - kStep) << bg::wkt(at);
      raw.close();
      offset.close();
    }
  }
}

TEST_F(ProfileLevels, NoStepNoLevel) {
  CPath profile;
  profile.open(2, -1);
  ASSERT_TRUE(BuildTaperProfile(0, 10, 0, 0, -4, 0, 0, profile));
  trOpInfo info = ContourInfo();
  info.set(OC::kProfileLevelStep, 0.0);
  double offset = 7;
  EXPECT_FALSE(NextProfileLevel(3, profile, true, true, info, offset));
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(info.get(OC::kZBottom), -2.0);
  profile.close();
}

// The tapered profile mode with its levels taken from the profile: levels only over the wall
// and its fillet, each cut at the rounded taper's offset at its height plus the tool radius.
TEST_F(ContourProfile, LevelsFromTheProfileFollowTheWallAndItsFillet) {
  trOpInfo info = TaperInfo(10.0, true);
  info.set(OC::kTopTaperR1, 0.5);
  info.set(OC::kLevelsFromProfile, uint8_t(1));
  info.set(OC::kProfileLevelStep, 0.3);
  const auto levels = CuttingLinesByLevel(MakeOp(info));
  ASSERT_GE(levels.size(), 7u);
  double prev = 0;
  bool firstLevel = true;
  for (const auto& [z, lines] : levels) {
    EXPECT_GE(z, -2 - 1e-9);
    EXPECT_LT(z, 0);
    const double wanted =
        RoundedTaperX(10, 0.5, z) + 0.5 / std::cos(10 * kPi / 180) + ToolRadius();
    for (const CFeature& f : lines)
      WalkAlong(f, 1e-3, [&](const TPt3d& p) { EXPECT_NEAR(DistanceToRectangle(p), wanted, 1e-6) << z; });
    if (!firstLevel) {
      EXPECT_LE(z - prev, 1.1 * 0.3 + 1e-9);
    }
    firstLevel = false;
    prev = z;
  }
  EXPECT_NEAR(levels.begin()->first, -2, 1e-9);
}

// The x of the edge at height y of everything within r of the polyline pts, right of it: the
// offset of a wall profile whose material lies to the left, from discs along the polyline.
double EnvelopeX(const std::vector<TPt3d>& pts, double r, double y) {
  double best = -1e300;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const TPt3d a = pts[i], b = pts[i + 1];
    for (int k = 0; k <= 40000; ++k) {
      const double t = k / 40000.0;
      const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
      const double dy = y - py;
      if (std::fabs(dy) <= r) best = std::fmax(best, px + std::sqrt(r * r - dy * dy));
    }
  }
  return best;
}

// Contours whose wall follows a profile chain picked as the profile marker.
class ContourProfileCurve : public ContourProfile {
 protected:
  void TearDown() override {
    SetProfileMarkerGeo(kNoGeoRef);
    ContourProfile::TearDown();
  }
  // A chain of lines through the points, placed at (60, 0); returns its lines.
  std::vector<GeoRef> Chain(const std::vector<TPt3d>& pts) {
    std::vector<GeoRef> points, lines;
    for (const TPt3d& p : pts) points.push_back(Point({p.x + 60, p.y, p.z}));
    for (size_t i = 0; i + 1 < points.size(); ++i) lines.push_back(Line(points[i], points[i + 1]));
    return lines;
  }
};

// The wall drawn as a chain either way round and leaning either way: the profile runs down from
// the chain's start (raised by the rise when the chain was drawn upwards), its offset shrinks with
// depth, and its shape below the top is the offset of the wall.
TEST_F(ContourProfileCurve, TheProfileRunsDownAndShrinksHoweverItWasDrawn) {
  struct Case {
    const char* name;
    std::vector<TPt3d> pts;
    double top;  // height of the profile's top over the chain's start
  };
  const std::vector<Case> cases = {
      {"drawn top down", {{0, 0, 0}, {0, -1, 0}, {-1, -3, 0}}, 0},
      {"drawn bottom up", {{-1, -3, 0}, {0, -1, 0}, {0, 0, 0}}, 3},
      {"leaning the other way", {{0, 0, 0}, {0, -1, 0}, {1, -3, 0}}, 0},
      {"leaning the other way, drawn bottom up", {{1, -3, 0}, {0, -1, 0}, {0, 0, 0}}, 3},
  };
  const std::vector<TPt3d> wall = {{0, 0, 0}, {0, -1, 0}, {-1, -3, 0}};
  const double bottomDrop = 0.5 / std::sqrt(5.0);  // the offset's end below the wall's foot
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetProfileMarkerGeo(Chain(c.pts)[0]);
    trOpInfo info = ContourInfo();
    CPath out;
    out.open(2, -1);
    ASSERT_TRUE(IsContourProfileDefined(info));
    ASSERT_TRUE(BuildContourProfilePath(3, info, 10, out));
    const double top = info.get(OC::kZTop);
    EXPECT_NEAR(top, 10 + c.top, 1e-9);
    EXPECT_NEAR(info.get(OC::kZBottom), top - 3 - bottomDrop, 1e-9);
    const double x0 = ProfileValueAtZ(0, top, out);
    for (double k : {0.5, 1.0, 1.1, 1.5, 2.5, 3.2}) {
      EXPECT_NEAR(ProfileValueAtZ(0, top - k, out) - x0,
                  EnvelopeX(wall, 0.5, -k) - EnvelopeX(wall, 0.5, 0), 1e-6)
          << k;
    }
    out.close();
  }
}

// Mode 1 with a profile marker: one level per step from the profile's top to its bottom, each
// cut at the profile's offset at its height plus the tool radius.
TEST_F(ContourProfileCurve, EachLevelIsCutAtTheProfilesOffset) {
  const std::vector<TPt3d> wall = {{0, 0, 0}, {0, -1, 0}, {-1, -3, 0}};
  SetProfileMarkerGeo(Chain(wall)[1]);
  trOpInfo info = ContourInfo();
  info.set(OC::kMode, int32_t(1));
  info.set(OC::kProfileStep, 0.5);
  info.set(OC::kTopDown, uint8_t(1));
  const auto levels = CuttingLinesByLevel(MakeOp(info));
  // The profile's top lies at the chain's height; its bottom where the offset ends. The depth is
  // cut in steps of at most 0.5, and the top is a level of its own.
  const double bottom = -3 - 0.5 / std::sqrt(5.0);
  const int cuts = int(std::ceil(-bottom / 0.5));
  ASSERT_EQ(int(levels.size()), cuts + 1);
  int i = cuts;
  for (const auto& [z, lines] : levels) {
    EXPECT_NEAR(z, bottom * i / cuts, 1e-6) << i;
    const double wanted = EnvelopeX(wall, 0.5, z) + ToolRadius();
    for (const CFeature& f : lines)
      WalkAlong(f, 1e-3, [&](const TPt3d& p) { EXPECT_NEAR(DistanceToRectangle(p), wanted, 1e-6) << z; });
    --i;
  }
}

// Without a profile to follow, mode 1 cuts as the plain mode: every level at the allowance.
TEST_F(ContourProfileCurve, WithoutAProfileTheProfileModeCutsPlain) {
  for (const GeoRef& marker : {kNoGeoRef, GeoRef{4000, kGeoLine}}) {
    SCOPED_TRACE(marker.slot);
    TearDown();
    SetUp();
    SetProfileMarkerGeo(marker);
    trOpInfo info = ContourInfo();
    info.set(OC::kMode, int32_t(1));
    info.set(OC::kProfileStep, 0.5);
    EXPECT_FALSE(IsContourProfileDefined(info));
    const auto path = MakeOp(info);
    std::vector<double> zs;
    for (const CFeature& f : CuttingMoves(path)) {
      if (f.type != kFeatLine) continue;
      WalkAlong(f, 1e-3, [&](const TPt3d& p) { EXPECT_NEAR(DistanceToRectangle(p), 0.5 + ToolRadius(), 1e-6); });
      if (zs.empty() || std::fabs(zs.back() - f.start().z) > 1e-9) zs.push_back(f.start().z);
    }
    EXPECT_FALSE(zs.empty());
  }
}

TEST(ContourProfileValues, LinkModeTable) {
  struct Case {
    bool link, fromProfile;
    double change, depth;
    int wanted;
  };
  const std::vector<Case> cases = {
      {false, false, 1, 1, 0},  {false, true, -1, 1, 0},  {true, false, 0.5, 1, 1},
      {true, false, -0.5, 1, 2}, {true, false, 0, 1, 1},  {true, true, 0.5, 1, 1},
      {true, true, 0.5, -1, 2},  {true, true, -0.5, 1, 2}, {true, true, -0.5, -1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProfileLinkMode(c.link, c.fromProfile, c.change, c.depth), c.wanted)
        << c.link << c.fromProfile << " " << c.change << " " << c.depth;
}

}  // namespace
