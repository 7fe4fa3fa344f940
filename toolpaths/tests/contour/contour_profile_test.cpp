// Contours that follow a tapered wall: the taper profile, the value of a profile at a height, the
// level loop of the tapered profile mode and how its levels are joined.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "document/opcreate/creation_run.h"
#include "pathdata/walls/wall_profile.h"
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
      for (const CFeature& f : lines) {
        EXPECT_NEAR(DistanceToRectangle(f.start()), wanted, 1e-6) << z;
        EXPECT_NEAR(DistanceToRectangle(f.end()), wanted, 1e-6) << z;
      }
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
    for (const CFeature& f : it->second) EXPECT_NEAR(DistanceToRectangle(f.start()), wanted, 1e-6);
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
