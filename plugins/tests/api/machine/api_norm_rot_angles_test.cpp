// The rotary values that turn a tool to a direction in a work piece, as plug-ins ask for them:
// on the shipped mill-turn (the part turns on C under a radial live tool) and on a table that
// tilts on A and turns on C under a vertical tool, each against the turn worked out by hand from
// the axes of the machine file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "machine/tests/tree/millturn_rot_fixture.h"
#include "machine/tree/mach_rot_setup.h"
#include "plugins/api/qv_plugin.h"

namespace {

constexpr double kDeg = M_PI / 180;

struct Case {
  TPt3d dir;
  TPt3d start;  // A, B, C
  TPt3d want;
};

void ExpectSolved(const Case& k, int32_t wp, int32_t tool) {
  SCOPED_TRACE(::testing::Message() << "dir " << k.dir.x << " " << k.dir.y << " " << k.dir.z << " from "
                                    << k.start.x << " " << k.start.y << " " << k.start.z);
  const double dir[3] = {k.dir.x, k.dir.y, k.dir.z};
  double a[3] = {k.start.x, k.start.y, k.start.z};
  ASSERT_EQ(qv_GetNormRotAngles(dir, a, wp, 0, tool), 0);
  EXPECT_NEAR(a[0], k.want.x, 1e-7);
  EXPECT_NEAR(a[1], k.want.y, 1e-7);
  EXPECT_NEAR(a[2], k.want.z, 1e-7);
}

class NormRotAnglesMillTurn : public wp_test::MillTurnRotTest {};

}  // namespace

TEST_F(NormRotAnglesMillTurn, CTurnsThePartUnderTheRadialTool) {
  // The machine file's C axis is (0, 0, 1) through the origin and carries work piece 1; the
  // upper turret stands at +X with its live tool pointing at the spindle, so the tool axis is +X
  // in the world. A part direction d lines up with it when the part turns by C = -atan2(dy, dx)
  // (a right-hand turn about +Z), taken the whole turn nearest the start value and inside the
  // axis's travel of -360 to 360. The machine has no A or B: those read 0.
  const double s10 = std::sin(10 * kDeg), c10 = std::cos(10 * kDeg);
  const double s170 = std::sin(170 * kDeg), c170 = std::cos(170 * kDeg);
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{0, 1, 0}, {0, 0, 0}, {0, 0, -90}},
      {{0, -1, 0}, {0, 0, 0}, {0, 0, 90}},
      // The length of the direction does not count.
      {{3, 3, 0}, {0, 0, 0}, {0, 0, -45}},
      // Half a turn away: the nearer of 180 and -180.
      {{-1, 0, 0}, {0, 0, 10}, {0, 0, 180}},
      {{-1, 0, 0}, {0, 0, -10}, {0, 0, -180}},
      // -170 from 0, but 190 from 100.
      {{c170, s170, 0}, {0, 0, 0}, {0, 0, -170}},
      {{c170, s170, 0}, {0, 0, 100}, {0, 0, 190}},
      // 10 from 350 would be 370, past the travel: the turn inside it.
      {{c10, -s10, 0}, {0, 0, 350}, {0, 0, 10}},
      {{c10, -s10, 0}, {0, 0, 300}, {0, 0, 10}},
      {{c10, -s10, 0}, {0, 0, -300}, {0, 0, -350}},
      // C reaches only the part of the direction across its axis.
      {{0, 2, 5}, {0, 0, 0}, {0, 0, -90}},
      // Along the C axis nothing turns: the start value stays; A and B read 0 whatever came in.
      {{0, 0, 1}, {0, 0, 37}, {0, 0, 37}},
      {{0, 1, 0}, {12, -7, 0}, {0, 0, -90}},
  };
  for (const Case& k : cases) ExpectSolved(k, 1, 5);
}

TEST_F(NormRotAnglesMillTurn, BadInputWritesNothing) {
  // Mill tool 8 belongs to a turret group the machine lacks.
  MakeMillTool(8, 9, 1);
  const double dir[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double notFinite[3] = {nan, 1, 0};
  struct Bad {
    const double* dir;
    int32_t wp, tool;
  } cases[] = {
      {dir, 0, 5},  {dir, 2, 5},        {dir, -1, 5},       {dir, 1, 0},   {dir, 1, 6}, {dir, 1, -2},
      {dir, 1, 8},  {dir, 1, 1000},     {nullptr, 1, 5},    {zero, 1, 5},  {notFinite, 1, 5},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(::testing::Message() << b.wp << " " << b.tool << " " << (b.dir ? b.dir[0] : -9));
    double a[3] = {9, 8, 7};
    EXPECT_EQ(qv_GetNormRotAngles(b.dir, a, b.wp, 0, b.tool), -2);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[1], 8);
    EXPECT_EQ(a[2], 7);
  }
  EXPECT_EQ(qv_GetNormRotAngles(dir, nullptr, 1, 0, 5), -2);
  // The good call beside them still solves, and leaves the shared tree as it was.
  double a[3] = {0, 0, 0};
  ASSERT_EQ(qv_GetNormRotAngles(dir, a, 1, 0, 5), 0);
  EXPECT_NEAR(a[2], -90, 1e-7);
  double again[3] = {0, 0, 0};
  ASSERT_EQ(qv_GetNormRotAngles(dir, again, 1, 0, 5), 0);
  EXPECT_EQ(again[2], a[2]);
}

namespace {

// A table that tilts on A (about X) and turns on C (about Z, riding on A) under turret group 1,
// whose tool points along +Z.
class NormRotAnglesTable : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    InstallMachRotServices();
    CMachDef d;
    d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(wp_test::TG(1, "Z", 2));
    d.add_axis(wp_test::Axis("A", "", CAxisDef::kRotary, 0, {1, 0, 0}));
    d.add_axis(wp_test::Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, 1}));
    d.add_component(wp_test::WP(1, "C"));
    Use(d);
    DropCachedMachTree();
    MakeMillTool(5, 1, 1);
  }
  void TearDown() override {
    DropCachedMachTree();
    MachineToolsTest::TearDown();
  }
};

// The part direction that the turns A and C bring onto +Z: the part is turned Rx(A) Rz(C), so
// the tool seen from it is Rz(-C) Rx(-A) (0, 0, 1).
TPt3d ToolInPart(double a, double c) {
  return {std::sin(a * kDeg) * std::sin(c * kDeg), std::sin(a * kDeg) * std::cos(c * kDeg), std::cos(a * kDeg)};
}

}  // namespace

TEST_F(NormRotAnglesTable, TiltAndTurnBringTheDirectionUnderTheTool) {
  // Every direction off the C axis has two answers, (A, C) and (-A, C + 180); the start values
  // pick the one with less travel on both axes.
  const Case cases[] = {
      {ToolInPart(45, 0), {0, 0, 0}, {45, 0, 0}},
      {ToolInPart(45, 0), {-40, 7, 170}, {-45, 0, 180}},
      {ToolInPart(45, 90), {0, 0, 60}, {45, 0, 90}},
      {ToolInPart(45, 90), {0, 0, -60}, {-45, 0, -90}},
      {ToolInPart(-45, 0), {0, 0, 0}, {-45, 0, 0}},
      {ToolInPart(90, 45), {0, 0, 0}, {90, 0, 45}},
      {ToolInPart(30, -120), {0, 0, -100}, {30, 0, -120}},
      // The C axis has no travel limits: the whole turn nearest the start.
      {ToolInPart(45, 0), {0, 0, 350}, {45, 0, 360}},
  };
  for (const Case& k : cases) ExpectSolved(k, 1, 5);
}
