/*
 * Checks mill shanks in two parts: their data, meaning taper geometry, conversion between kinds
 * and change notices, and the outline CreateProfile draws into a path. The outline tests read the
 * path back as a chain of points through Points, which also checks that each line joins the one
 * before, and then pass it to ExpectClosed. An outline starts at the origin, runs along the
 * negative side to the far end and returns mirrored on the positive side.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class MillShank : public ToolTest {};
class ShankOutline : public ToolPartTest {
 protected:
  // The outline's points in order: the start of the first line and the end of every line; each
  // line starts where the one before it ended.
  std::vector<TPt3d> Points(CPath& path) {
    std::vector<TPt3d> pts;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      path.get(i, f);
      // The fatal ASSERT macros need a function returning void, so mismatches here are reported
      // and the walk goes on.
      EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
      if (i == 0) pts.push_back(f.start());
      // A reference into the vector: it must not be used after the push_back below, which may move
      // the elements.
      const TPt3d& prev = pts.back();
      EXPECT_NEAR(f.start().x, prev.x, 1e-12) << i;
      EXPECT_NEAR(f.start().y, prev.y, 1e-12) << i;
      pts.push_back(f.end());
    }
    return pts;
  }
  void ExpectClosed(const std::vector<TPt3d>& pts) {
    // Stops before front and back are taken from an empty vector.
    ASSERT_GE(pts.size(), 2u);
    EXPECT_NEAR(pts.front().x, pts.back().x, 1e-12);
    EXPECT_NEAR(pts.front().y, pts.back().y, 1e-12);
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.front().y, 0);
  }
};

constexpr double kDeg = 3.14159265358979323846 / 180.0;

TEST_F(MillShank, TaperLengthFromTheAngle) {
  QV_TaperedShank s;
  // The radii differ by 0.5 - 0.25 = 0.25, and 0.25 / tan(15°) is about 0.933. Angles 0 and 90
  // have no usable taper and give length 0; going the other way, length 0.25 over the same
  // difference gives 45 degrees.
  EXPECT_NEAR(s.GetTaperLen(false), 0.25 / std::tan(15 * kDeg), 1e-12);
  EXPECT_NEAR(s.GetTaperLen(false), 0.933, 0.0005);
  s.SetTaperAngle(0);
  EXPECT_EQ(s.GetTaperLen(false), 0);
  s.SetTaperAngle(90);
  EXPECT_EQ(s.GetTaperLen(false), 0);
  s.SetTaperLen(0.25);
  EXPECT_NEAR(s.GetTaperAngle(), 45, 1e-12);
  s.SetTaperLen(0);
  EXPECT_EQ(s.GetTaperAngle(), 0);
}

TEST_F(MillShank, ASteppedShankBecomingTaperedKeepsTheSharedData) {
  QV_SteppedShank stepped(0.6, 0.3, 0.8);
  stepped.SetUnits(kToolMM);
  auto made = CreateMillShank(1, &stepped);
  auto* tapered = dynamic_cast<QV_TaperedShank*>(made.get());
  ASSERT_NE(tapered, nullptr);
  EXPECT_EQ(tapered->GetRad(false), 0.6);
  EXPECT_EQ(tapered->GetUnits(), kToolMM);
  EXPECT_EQ(tapered->GetNeckRad(false), 0.3);
  EXPECT_EQ(tapered->GetNeckLen(false), 0.8);
  // A stepped shank has no angle to pass on, so the default of 15 stays.
  EXPECT_EQ(tapered->GetTaperAngle(), 15);
  EXPECT_EQ(CreateMillShank(3), nullptr);
  EXPECT_EQ(CreateMillShank(0)->GetType(), 0);
  EXPECT_EQ(CreateMillShank(2)->GetType(), 2);
}

TEST_F(MillShank, ShankNoticesGoToTheOwningToolWhileAPartIsOpen) {
  FlatEndMill* t = Place<FlatEndMill>(4);
  t->GetShank()->SetRad(0.7);  // no part open
  EXPECT_TRUE(Notices().empty());
  SetPart(true, true);
  // 0.7 was stored silently while no part was open, so repeating it is no change and sends
  // nothing.
  t->GetShank()->SetRad(0.7);
  EXPECT_TRUE(Notices().empty());
  t->GetShank()->SetRad(0.8);
  EXPECT_EQ(Notices(), (std::vector<Notice>{Event7(4)}));
  Notices().clear();
  QV_StraightShank loose;
  loose.SetRad(0.1);  // owned by no tool of the store
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(FindShankOwner(&loose), -1);
  EXPECT_EQ(FindShankOwner(t->GetShank()), 4);
}

TEST_F(ShankOutline, AStraightShankIsAClosedRectangle) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  QV_StraightShank s(0.5);
  s.CreateProfile(&path, 2.0);
  const std::vector<TPt3d> pts = Points(path);
  ExpectClosed(pts);
  // Six lines make seven points. Each half takes three lines, with a point on the axis at the far
  // end between them.
  ASSERT_EQ(pts.size(), 7u);
  EXPECT_EQ(pts[1].y, -0.5);
  EXPECT_EQ(pts[2].x, 2.0);
  EXPECT_NEAR(pts[4].y, 0.5, 1e-12);
  EXPECT_NEAR(pts[5].x, 0, 1e-12);
  // Neither a zero length nor a null path draws anything, and the outline already in the path is
  // left alone.
  s.CreateProfile(&path, 0);
  s.CreateProfile(nullptr, 2.0);
  EXPECT_EQ(path.count(), 6);
  path.close();
}

TEST_F(ShankOutline, ATaperedShankRunsNeckTaperAndBody) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  QV_TaperedShank s;  // radius 0.5, neck 0.25 over 0.5, 15 degrees
  s.CreateProfile(&path, 3.0);
  const std::vector<TPt3d> pts = Points(path);
  ExpectClosed(pts);
  const double taper = 0.25 / std::tan(15 * kDeg);
  // (0,0) (0,-n) (L,-n) (L+T,-R) (3,-R) (3,0) and the mirror back.
  ASSERT_EQ(pts.size(), 11u);
  EXPECT_EQ(pts[2].x, 0.5);
  EXPECT_NEAR(pts[3].x, 0.5 + taper, 1e-12);
  EXPECT_EQ(pts[3].y, -0.5);
  EXPECT_EQ(pts[4].x, 3.0);
  // With no taper the step out to the body is a straight shoulder.
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  s.SetTaperAngle(0);
  s.CreateProfile(&square, 3.0);
  const std::vector<TPt3d> q = Points(square);
  ExpectClosed(q);
  EXPECT_EQ(q[3].x, 0.5);
  EXPECT_EQ(q[3].y, -0.5);
  square.close();
  path.close();
}

TEST_F(ShankOutline, ASteppedShankDrawsTheWholeNeckEvenWhenShorter) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  QV_SteppedShank s(0.5, 0.25, 0.5);
  // The length asked for, 0.3, is less than the neck's 0.5, and the outline still reaches 0.5.
  s.CreateProfile(&path, 0.3);
  std::vector<TPt3d> pts = Points(path);
  ExpectClosed(pts);
  double maxX = 0;
  for (const TPt3d& p : pts) maxX = std::max(maxX, p.x);
  EXPECT_EQ(maxX, 0.5);
  // Empties the path so that the count below covers the second outline alone.
  path.clear();
  s.CreateProfile(&path, 2.0);
  pts = Points(path);
  ExpectClosed(pts);
  EXPECT_EQ(pts.size(), 11u);
  path.close();
}

TEST_F(ShankOutline, OutlinesAreDrawnInPartUnits) {
  SetPart(true, false);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  QV_StraightShank s(0.5);
  s.CreateProfile(&path, 10.0);
  const std::vector<TPt3d> pts = Points(path);
  // The radius 0.5 inch is drawn as 12.7 in a millimetre part.
  EXPECT_NEAR(pts[1].y, -12.7, 1e-12);
  path.close();
}

}  // namespace
