// The cycle template of a thread mill: turns, partial turn, entries and exits.
#include "toolpaths/holes/thread_mill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/op_info.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/tests/links/links_test_support.h"

namespace {

using linktest::Elements;

trOpInfo ThreadInfo(bool internal, int32_t dir, double z0, double z1, double dia, double entry,
                    double pitch) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(3);
  info.set(OpInfoThread::kInternal, int32_t(internal ? 1 : 0));
  info.set(OpInfoThread::kDirection, dir);
  info.set(OpInfoThread::kStartZ, z0);
  info.set(OpInfoThread::kEndZ, z1);
  info.set(OpInfoThread::kDiameter, dia);
  info.set(OpInfoThread::kEntryDiameter, entry);
  info.set(OpInfoThread::kPitch, pitch);
  return info;
}

// "L" line, "R" rapid, "A" circle, "C<code>" control; one token per element.
std::string Kinds(CPath& p) {
  std::string s;
  for (const CFeature& f : Elements(p)) {
    if (!s.empty()) s += ' ';
    if (f.type == kFeatCircle) s += 'A';
    else if (f.type == kFeatLine) s += 'L';
    else if (f.type == kFeatRapid) s += 'R';
    else if (f.type == kFeatCTool) s += "C" + std::to_string(f.u.ctool.code);
    else s += '?';
  }
  return s;
}

std::vector<CFeature> Circles(CPath& p) {
  std::vector<CFeature> out;
  for (const CFeature& f : Elements(p))
    if (f.type == kFeatCircle) out.push_back(f);
  return out;
}

class ThreadPath : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
  }
};

TEST_F(ThreadPath, WholeTravelGivesFullTurnsOnly) {
  const double R = 0.1, D = 1.0;
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, 0, 0.0, 1.0, D, 0, 0.25), R));
  EXPECT_EQ(Kinds(path_), "C11 A A A A C13");
  const auto c = Circles(path_);
  const double rh = D / 2 - R;
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_NEAR(c[i].start().x, 0, 1e-12);
    EXPECT_NEAR(c[i].start().y, rh, 1e-12);
    EXPECT_NEAR(c[i].end().y, rh, 1e-12);
    EXPECT_NEAR(c[i].start().z, 0.25 * double(i), 1e-12);
    EXPECT_NEAR(c[i].end().z, 0.25 * double(i + 1), 1e-12);
    EXPECT_EQ(double(c[i].u.std_feat.feat_type.acircle.radius), rh);
    EXPECT_EQ(int32_t(c[i].u.std_feat.feat_type.acircle.direction), 0);
    EXPECT_EQ(double(c[i].u.std_feat.feat_type.acircle.centre[2]), 0.0);  // the helix's start level
  }
}

TEST_F(ThreadPath, RemainderGivesAPartialTurnEndingOnTheHelix) {
  const double R = 0.1, D = 1.0, rh = D / 2 - R;
  for (int32_t dir : {0, 1}) {
    path_.clear();
    ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, dir, 0.0, 1.1, D, 0, 0.25), R));
    const auto c = Circles(path_);
    ASSERT_EQ(c.size(), 5u) << dir;
    const TPt3d e = c[4].end();
    EXPECT_NEAR(e.x, (dir == 0 ? 0.5878 : -0.5878) * rh, 5e-5);
    EXPECT_NEAR(e.y, -0.8090 * rh, 5e-5);
    EXPECT_NEAR(e.z, 1.1, 1e-12);
    EXPECT_NEAR(c[4].start().z, 1.0, 1e-12);
    EXPECT_EQ(int32_t(c[4].u.std_feat.feat_type.acircle.direction), dir);
  }
}

TEST_F(ThreadPath, DescendingTravelMakesThePitchNegative) {
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(false, 0, 0.0, -1.0, 1.0, 0, 0.25), 0.1));
  const auto c = Circles(path_);
  ASSERT_EQ(c.size(), 4u);
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_NEAR(c[i].end().z - c[i].start().z, -0.25, 1e-12);
    EXPECT_NEAR(c[i].start().y, 0.6, 1e-12);  // external: the helix lies outside the thread
  }
}

TEST_F(ThreadPath, EntryDiameterOfTheToolGivesTheStraightRadialEntry) {
  const double R = 0.1;
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, 0, -0.5, -1.0, 1.0, 2 * R, 0.25), R));
  EXPECT_EQ(Kinds(path_), "C11 L A A C13 R");
  const auto e = Elements(path_);
  EXPECT_EQ(e[1].start().x, 0);
  EXPECT_NEAR(e[1].start().y, 0, 1e-12);
  EXPECT_NEAR(e[1].end().y, 0.4, 1e-12);
  EXPECT_EQ(e[1].start().z, -0.5);
  // Back to the centre at the bottom of the thread.
  EXPECT_EQ(e[5].end().x, 0);
  EXPECT_EQ(e[5].end().y, 0);
  EXPECT_NEAR(e[5].end().z, -1.0, 1e-12);
}

TEST_F(ThreadPath, InternalArcEntryTouchesTheHelixAtItsStart) {
  const double R = 0.125, D = 1.0, rh = D / 2 - R;
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, 0, 0.0, 0.5, D, 0.5, 0.25), R));
  EXPECT_EQ(Kinds(path_), "R C11 L A A A A C13 L R");
  const auto e = Elements(path_);
  const CFeature& arc = e[3];
  const FeatCircle& a = arc.u.std_feat.feat_type.acircle;
  EXPECT_NEAR(a.centre[0], 0, 1e-9);  // centre on the Y axis: tangent to the helix at hs
  EXPECT_NEAR(arc.end().y, rh, 1e-12);
  EXPECT_NEAR(arc.end().z, 0, 1e-12);
  EXPECT_LT(arc.start().z, 0);  // climbs into the thread's start level with its slope
  // The rapid from the centre reaches the entry point at 135 degrees on the entry circle.
  const double re = (0.5 - 2 * R) / 2;
  EXPECT_NEAR(e[0].end().x, re * std::cos(135 * M_PI / 180), 1e-9);
  EXPECT_NEAR(e[0].end().y, re * std::sin(135 * M_PI / 180), 1e-9);
  EXPECT_EQ(e[0].start().x, 0);
  // The exit arc leaves the helix end and the tool returns to the centre.
  EXPECT_NEAR(e[6].start().y, rh, 1e-9);
  EXPECT_NEAR(e[6].start().z, 0.5, 1e-12);
  EXPECT_GT(e[6].end().z, 0.5);
  EXPECT_EQ(e.back().end().x, 0);
  EXPECT_EQ(e.back().end().y, 0);
}

TEST_F(ThreadPath, ExternalTangentLineEntryComesFromTheNegativeXSide) {
  const double R = 0.125, D = 1.0, rh = D / 2 + R;
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(false, 0, 0.0, -0.25, D, 2.0, 0.25), R));
  EXPECT_EQ(Kinds(path_), "C11 L L A L C13 L");
  const auto e = Elements(path_);
  const double re = (2.0 + 2 * R) / 2;
  const double x = std::sqrt(re * re - rh * rh);
  EXPECT_NEAR(e[1].start().x, -x, 1e-9);
  EXPECT_NEAR(e[1].start().y, rh, 1e-9);
  EXPECT_NEAR(e[2].end().x, 0, 1e-12);
  EXPECT_NEAR(e[2].end().z, 0, 1e-12);
  // The line entry starts 4/5 of its length in XY above the start level for a descending thread.
  EXPECT_GT(e[1].start().z, 0);
}

// An internal thread whose tangent line entry only touches the helix circle: the touching point
// counts twice, so the entry shrinks to a rapid from the centre to the helix start (the moves of
// no length are left out), and the exit to the rapid back.
TEST_F(ThreadPath, InternalTangentLineEntryShrinksToARapidFromTheCentre) {
  const double R = 0.125, D = 1.0, rh = D / 2 - R;
  ASSERT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, 0, 0.0, 0.5, D, 1.5, 0.25), R));
  EXPECT_EQ(Kinds(path_), "R C11 A A C13 R");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const auto e = Elements(path_);
  EXPECT_EQ(e[0].start().x, 0);
  EXPECT_NEAR(e[0].end().x, 0, 1e-12);
  EXPECT_NEAR(e[0].end().y, rh, 1e-12);
  EXPECT_EQ(e[0].end().z, 0);
  EXPECT_NEAR(e[5].start().y, rh, 1e-9);
  EXPECT_EQ(e[5].end().x, 0);
  EXPECT_EQ(e[5].end().y, 0);
}

TEST_F(ThreadPath, ToolTooLargeForTheThreadAlertsAndFails) {
  ASSERT_FALSE(BuildThreadMillPath(path_, ThreadInfo(true, 0, 0.0, 1.0, 0.5, 0.2, 0.25), 0.3));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  // Without an entry the size is not tested.
  OSKClearMessageBoxLog();
  path_.clear();
  EXPECT_TRUE(BuildThreadMillPath(path_, ThreadInfo(true, 0, 0.0, 1.0, 0.5, 0, 0.25), 0.3));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST(ThreadGeometry, RotationSenseFollowsTheDirection) {
  const TPt3d c{1, 1, 0};
  const TPt3d p = RotatePointAbout(c, {2, 1, 7}, 1, 90);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_EQ(p.z, 7);
  const TPt3d q = RotatePointAbout(c, {2, 1, 0}, 0, 90);
  EXPECT_NEAR(q.y, 0, 1e-12);
}

TEST(ThreadGeometry, EntryArcPointsSwapTheOuterAnglesForDirectionOne) {
  const ThreadArcPoints a = ThreadEntryArcPoints({0, 0, 0}, 1.0, 0.5, 0, 135, 90, 45);
  const ThreadArcPoints b = ThreadEntryArcPoints({0, 0, 0}, 1.0, 0.5, 1, 135, 90, 45);
  EXPECT_LT(a.first.x, 0);
  EXPECT_GT(b.first.x, 0);
  EXPECT_NEAR(a.middle.y, 0.5, 1e-12);
  EXPECT_NEAR(a.centre.x, 0, 1e-9);
  EXPECT_GT(a.radius, 0);
  // Three points on one line: no circle.
  const ThreadArcPoints line = ThreadEntryArcPoints({0, 0, 0}, 1.0, 1.0, 0, 180, 90, 0);
  EXPECT_GT(line.radius, 0);
  const ThreadArcPoints flat = ThreadEntryArcPoints({0, 0, 0}, 0.0, 1.0, 0, 180, 90, 0);
  EXPECT_EQ(flat.radius, 0);
}

}  // namespace
