#include "toolpaths/facemill/face_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/tests/facemill/face_test_support.h"

using namespace facetest;

namespace {

TEST(FaceStepPlan, CountsAndStepsOfTheAcrossExtent) {
  const double tol = 0.00005;
  struct Case {
    double along, across;
    int32_t pattern;
    double stepover, overhang;
    double margin, extent;
    int32_t count;
    double step;
  } cases[] = {
      {20, 10, 1, 3, 0.5, 0.5, 10.5, 4, 2.625},   // m = min(1.5, 0.5)
      {20, 10, 1, 3, 2.0, 1.5, 11.5, 4, 2.875},   // m = half the stepover
      {20, 9, 3, 3, 0, 0, 9, 3, 3},               // divides exactly: no extra pass
      {20, 9.00004, 1, 3, 0, 0, 9.00004, 3, 3.0000133333},  // remainder within tolerance
      {10, 4, 0, 1, 0, 0, 4, 4, 1},               // the spiral covers the smaller size
      {4, 10, 0, 1, 0, 0, 4, 4, 1},
      {20, 10, 2, -3, 0.5, -1.5, 8.5, 3, 8.5 / 3},  // the count takes the stepover's magnitude
  };
  for (const Case& c : cases) {
    const FaceStepPlan p = PlanFaceSteps(c.along, c.across, c.pattern, c.stepover, c.overhang, tol);
    EXPECT_NEAR(p.margin, c.margin, 1e-12) << c.across << " " << c.stepover;
    EXPECT_NEAR(p.extent, c.extent, 1e-12) << c.across << " " << c.stepover;
    EXPECT_EQ(p.count, c.count) << c.across << " " << c.stepover;
    EXPECT_NEAR(p.step, c.step, 1e-9) << c.across << " " << c.stepover;
  }
}

TEST(FaceStepPlan, AStepoverNotAboveTheToleranceGivesNoPasses) {
  for (double stepover : {0.0, 0.00005, -0.00003}) {
    const FaceStepPlan p = PlanFaceSteps(10, 10, 1, stepover, 0.5, 0.00005);
    EXPECT_EQ(p.count, 0) << stepover;
    EXPECT_EQ(p.step, 0.0) << stepover;
  }
}

class FacePasses : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    if (HasFatalFailure()) return;
    saved_ = GetRetractSettings();
    SetCurOpCS(0);
    SetCurPathCS(0);
    ASSERT_TRUE(loop_.open(2, -1));
  }
  void TearDown() override {
    loop_.close();
    SetRetractSettings(saved_);
    PathFixture::TearDown();
  }
  // Passes over box with a tool of radius r (w = r + overhang) and stepover 1.
  int32_t Run(const CBox3d& box, int32_t pattern, double r = 0.5, double overhang = 0,
              double stepover = 1, bool alongX = true, bool maxX = false, bool maxY = false) {
    FacePassSettings s;
    s.pattern = pattern;
    s.passesAlongX = alongX;
    s.cornerMaxX = maxX;
    s.cornerMaxY = maxY;
    s.stepover = stepover;
    s.overhang = overhang;
    s.r0 = r;
    s.widening = r + overhang;
    s.z = -1;
    s.tolerance = 0.00005;
    loop_.clear();
    AppendWidenedBox(box, s.widening, s.z, loop_);
    CPathReader reader(&loop_);
    writer_.clearancePlane = 10;
    writer_.rapidPlane = 2;
    return FaceMillPasses(s, box, reader, writer_, path_, false);
  }
  std::vector<CFeature> Lines() { return OfType(path_, kFeatLine); }

  static void ExpectLine(const CFeature& f, TPt3d s, TPt3d e, const char* what) {
    EXPECT_NEAR(f.start().x, s.x, 1e-6) << what;
    EXPECT_NEAR(f.start().y, s.y, 1e-6) << what;
    EXPECT_NEAR(f.end().x, e.x, 1e-6) << what;
    EXPECT_NEAR(f.end().y, e.y, 1e-6) << what;
    EXPECT_DOUBLE_EQ(f.start().z, s.z) << what;
  }

  CPath loop_;
  FaceMoveWriter writer_;
  RetractSettings saved_;
};

TEST_F(FacePasses, SpiralPassCountFollowsTheShorterSide) {
  struct Case {
    double sx, sy;
    int32_t passes;
  } cases[] = {{10, 4, 8}, {4, 10, 9}};
  for (const Case& c : cases) {
    path_.clear();
    writer_ = FaceMoveWriter{};
    EXPECT_EQ(Run(Box(0, 0, c.sx, c.sy), 0), c.passes) << c.sx;
    // On a rectangle each pass is one cut that begins where the last one ended.
    EXPECT_EQ(Lines().size(), size_t(c.passes)) << c.sx;
    EXPECT_TRUE(OfType(path_, kFeatRapid).empty()) << c.sx;
  }
}

TEST_F(FacePasses, SpiralTurnsFromTheStartCornerAboutTheBox) {
  // Box 0..10 by 0..6, r0 0.5, step 1 (six passes across the shorter side).
  const double r0 = 0.5, step = 1;
  Run(Box(0, 0, 10, 6), 0, r0);
  const auto l = Lines();
  ASSERT_GE(l.size(), 4u);
  // +X at y = minY - r0 + step, from the loop (x = -w) to the next side's line less a step.
  ExpectLine(l[0], {-0.5, -r0 + step, -1}, {10 + r0 - step, -r0 + step, -1}, "first");
  // +Y at x = maxX + r0 - step.
  EXPECT_NEAR(l[1].start().x, 10 + r0 - step, 1e-9);
  EXPECT_NEAR(l[1].end().x, 10 + r0 - step, 1e-9);
  EXPECT_GT(l[1].end().y, l[1].start().y);
  // -X at y = maxY + r0 - step.
  EXPECT_NEAR(l[2].start().y, 6 + r0 - step, 1e-9);
  EXPECT_LT(l[2].end().x, l[2].start().x);
  // -Y at x = minX - r0 + step.
  EXPECT_NEAR(l[3].start().x, -r0 + step, 1e-9);
  EXPECT_LT(l[3].end().y, l[3].start().y);
  // Each pass starts where the one before ended.
  for (size_t i = 1; i < l.size(); ++i) {
    EXPECT_NEAR(l[i].start().x, l[i - 1].end().x, 1e-9) << i;
    EXPECT_NEAR(l[i].start().y, l[i - 1].end().y, 1e-9) << i;
  }
}

TEST_F(FacePasses, SpiralFromTheOppositeCornerRunsTheOtherWay) {
  Run(Box(0, 0, 10, 6), 0, 0.5, 0, 1, true, true, true);
  const auto l = Lines();
  ASSERT_GE(l.size(), 2u);
  // -X at y = maxY + r0 - step, then -Y at x = minX - r0 + step.
  EXPECT_NEAR(l[0].start().y, 6 + 0.5 - 1, 1e-9);
  EXPECT_NEAR(l[0].start().x, 10.5, 1e-6);
  EXPECT_LT(l[0].end().x, l[0].start().x);
  EXPECT_NEAR(l[1].start().x, -0.5 + 1, 1e-9);
  EXPECT_LT(l[1].end().y, l[1].start().y);
}

TEST_F(FacePasses, ZigZagPullsTheEndsOntoTheBoxAndRunsOutOnTheLastPass) {
  // Box 0..10 by 0..4, r0 = w = 0.5, step 1: passes at y 0.5, 1.5, 2.5, 3.5.
  EXPECT_EQ(Run(Box(0, 0, 10, 4), 1), 4);
  const auto l = Lines();
  ASSERT_EQ(l.size(), 7u);  // four passes and the three steps between them
  ExpectLine(l[0], {-0.5, 0.5, -1}, {10, 0.5, -1}, "pass 1 from the loop to the edge ahead");
  ExpectLine(l[1], {10, 0.5, -1}, {10, 1.5, -1}, "step inside the loop: a cut");
  ExpectLine(l[2], {10, 1.5, -1}, {0, 1.5, -1}, "pass 2 starts on the edge behind");
  ExpectLine(l[3], {0, 1.5, -1}, {0, 2.5, -1}, "step");
  ExpectLine(l[4], {0, 2.5, -1}, {10, 2.5, -1}, "pass 3");
  ExpectLine(l[5], {10, 2.5, -1}, {10, 3.5, -1}, "step");
  ExpectLine(l[6], {10, 3.5, -1}, {-1.01 * 0.5, 3.5, -1}, "last pass runs out beyond the box");
  EXPECT_TRUE(OfType(path_, kFeatRapid).empty());
}

TEST_F(FacePasses, ZigZagAlongYFromTheMaximumCorner) {
  // Passes parallel to Y stepping along X from x = maxX + r0 - step, the first towards -Y.
  EXPECT_EQ(Run(Box(0, 0, 4, 10), 1, 0.5, 0, 1, false, true, true), 4);
  const auto l = Lines();
  ASSERT_FALSE(l.empty());
  ExpectLine(l[0], {3.5, 10.5, -1}, {3.5, 0, -1}, "first pass");
  ExpectLine(l[1], {3.5, 0, -1}, {2.5, 0, -1}, "step");
}

TEST_F(FacePasses, TheStepBetweenPassesLeavesAndReentersTheLoopWithConnectingMoves) {
  // The widened loop of box 0..10 by 0..4 with a notch into its right side between y 0.8 and
  // 1.2: the step at x 10 from the first pass (y 0.5) to the second (y 1.5) crosses it.
  using readtest::Line;
  const double z = -1;
  const TPt3d c[8] = {{-0.5, -0.5, z}, {10.5, -0.5, z}, {10.5, 0.8, z}, {8, 0.8, z},
                      {8, 1.2, z},     {10.5, 1.2, z},  {10.5, 4.5, z}, {-0.5, 4.5, z}};
  for (int k = 0; k < 8; ++k) loop_.append(Line(c[k], c[(k + 1) % 8]));
  CPathReader reader(&loop_);
  FacePassSettings s;
  s.pattern = 1;
  s.stepover = 1;
  s.r0 = 0.5;
  s.widening = 0.5;
  s.z = z;
  s.tolerance = 0.00005;
  EXPECT_EQ(FaceMillPasses(s, Box(0, 0, 10, 4), reader, writer_, path_, false), 4);
  CFeature f[4];
  for (int i = 0; i < 4; ++i) path_.get(i, f[i]);
  EXPECT_EQ(int32_t(f[0].type), kFeatLine);
  ExpectLine(f[0], {-0.5, 0.5, z}, {10, 0.5, z}, "first pass");
  EXPECT_EQ(int32_t(f[1].type), kFeatLine);
  ExpectLine(f[1], {10, 0.5, z}, {10, 0.8, z}, "cut up to the notch");
  EXPECT_EQ(int32_t(f[2].type), kFeatRapid);
  ExpectLine(f[2], {10, 0.8, z}, {10, 1.2, z}, "across the notch");
  EXPECT_EQ(int32_t(f[3].type), kFeatLine);
  ExpectLine(f[3], {10, 1.2, z}, {10, 1.5, z}, "cut on to the second pass");
}

TEST_F(FacePasses, OneWayPassesAreJoinedByRetractLinks) {
  EXPECT_EQ(Run(Box(0, 0, 10, 4), 3), 4);
  const auto l = Lines();
  // Every pass runs +X from the loop to the loop; the links end with an entry line each.
  int passes = 0;
  for (const CFeature& f : l) {
    if (std::fabs(f.start().y - f.end().y) > 1e-9) continue;
    if (f.end().x - f.start().x < 5) continue;
    ++passes;
    EXPECT_NEAR(f.start().x, -0.5, 1e-6);
    EXPECT_NEAR(f.end().x, 10.5, 1e-6);
  }
  EXPECT_EQ(passes, 4);
  int links = 0;
  CFeature f;
  for (int32_t i = 0; i < path_.count(); ++i)
    if (path_.get(i, f) && f.type == kFeatCTool && f.u.ctool.code == RetractStartCT) ++links;
  EXPECT_EQ(links, 3);
  // The links climb to the writer's clearance plane.
  double top = -1e9;
  for (const CFeature& r : OfType(path_, kFeatRapid)) top = std::max(top, r.end().z);
  EXPECT_DOUBLE_EQ(top, 10);
}

TEST_F(FacePasses, BothSidesAlternateAndMeetInTheMiddle) {
  EXPECT_EQ(Run(Box(0, 0, 10, 4), 2), 4);
  std::vector<double> ys;
  for (const CFeature& f : Lines())
    if (std::fabs(f.start().y - f.end().y) < 1e-9 && std::fabs(f.end().x - f.start().x) > 5)
      ys.push_back(f.start().y);
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_NEAR(ys[0], 0.5, 1e-9);
  EXPECT_NEAR(ys[1], 3.5, 1e-9);
  EXPECT_NEAR(ys[2], 1.5, 1e-9);
  EXPECT_NEAR(ys[3], 2.5, 1e-9);
}

TEST_F(FacePasses, CutsStayInsideAnyLoopInEveryPattern) {
  // A triangle as the widened loop over its own box: every cut, the steps between passes
  // included, runs inside the loop or along it.
  using readtest::Line;
  const double z = -1;
  const TPt3d c[3] = {{0, 0, z}, {10, 1, z}, {3, 8, z}};
  for (int k = 0; k < 3; ++k) loop_.append(Line(c[k], c[(k + 1) % 3]));
  for (int32_t pattern : {0, 1, 2, 3}) {
    for (bool alongX : {true, false}) {
      path_.clear();
      writer_ = FaceMoveWriter{};
      FacePassSettings s;
      s.pattern = pattern;
      s.passesAlongX = alongX;
      s.stepover = 0.7;
      s.r0 = 0.3;
      s.widening = 0.3;
      s.z = z;
      s.tolerance = 0.00005;
      CPathReader reader(&loop_);
      EXPECT_GT(FaceMillPasses(s, Box(0, 0, 10, 8), reader, writer_, path_, false), 0);
      int cuts = 0;
      for (const CFeature& f : Lines()) {
        if (f.start().z != z || f.end().z != z) continue;  // entry moves of the links
        ++cuts;
        for (double t : {0.25, 0.5, 0.75}) {
          const TPt3d m{f.start().x + t * (f.end().x - f.start().x),
                        f.start().y + t * (f.end().y - f.start().y), z};
          bool onLoop = false;
          CPathReader probe(&loop_);
          EXPECT_FALSE(PointInLoop(m, probe, onLoop) && !onLoop)
              << "pattern " << pattern << (alongX ? " x" : " y") << " at " << m.x << "," << m.y;
        }
      }
      EXPECT_GT(cuts, 4) << pattern;
    }
  }
}

TEST_F(FacePasses, AZeroStepoverWritesNothing) {
  for (double stepover : {0.0, 0.00004}) {
    path_.clear();
    EXPECT_EQ(Run(Box(0, 0, 10, 4), 1, 0.5, 0, stepover), 0);
    EXPECT_EQ(path_.count(), 0);
  }
}

TEST_F(FacePasses, TheWriterDropsEmptyMovesAndWritesThePendingLinkFirst) {
  FaceMoveWriter w;
  w.clearancePlane = 5;
  w.rapidPlane = 1;
  WriteFaceMove(w, FaceMove{{0, 0, 0}, {0.00001, 0, 0}, 1}, path_, false);
  EXPECT_EQ(path_.count(), 0);
  EXPECT_FALSE(w.hasLast);
  WriteFaceMove(w, FaceMove{{0, 0, 0}, {2, 0, 0}, 1}, path_, false);
  WriteFaceMove(w, FaceMove{{2, 0, 0}, {2, 3, 0}, 3}, path_, false);
  ASSERT_EQ(path_.count(), 2);
  CFeature f;
  path_.get(1, f);
  EXPECT_EQ(int32_t(f.type), kFeatRapid);
  w.linkPending = true;
  w.linkStyle = 0;
  WriteFaceMove(w, FaceMove{{5, 5, 0}, {6, 5, 0}, 1}, path_, false);
  EXPECT_FALSE(w.linkPending);
  // The link: a retract block over the clearance plane from (2, 3) to (5, 5), then the move.
  path_.get(2, f);
  EXPECT_EQ(int32_t(f.type), kFeatCTool);
  EXPECT_EQ(int32_t(f.u.ctool.code), int32_t(RetractStartCT));
  path_.get(path_.count() - 1, f);
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  EXPECT_NEAR(f.start().x, 5, 1e-12);
  EXPECT_NEAR(f.end().x, 6, 1e-12);
  double top = -1;
  for (const CFeature& r : OfType(path_, kFeatRapid)) top = std::max(top, r.end().z);
  EXPECT_DOUBLE_EQ(top, 5);
  // Style 1: across at the last height, then an entry move down; no retract block.
  const int32_t before = path_.count();
  w.linkPending = true;
  w.linkStyle = 1;
  WriteFaceMove(w, FaceMove{{8, 5, -1}, {9, 5, -1}, 1}, path_, false);
  std::string codes;
  for (int32_t i = before; i < path_.count(); ++i) {
    path_.get(i, f);
    codes += f.type == kFeatCTool ? "C" + std::to_string(f.u.ctool.code) + " " : f.type == kFeatLine ? "L " : "? ";
  }
  EXPECT_EQ(codes, "L C" + std::to_string(StartEntryCT) + " L C" + std::to_string(EndEntryCT) + " L ");
}

}  // namespace
