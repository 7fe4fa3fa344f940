// The cusp a stepover leaves and the stepover for a cusp, against closed forms worked out apart
// from the code's own construction of the two walls.
#include "toolpaths/cusp/cusp_height.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

namespace {

constexpr double kRad = M_PI / 180.0;

// Where the two walls meet, each the line at distance r from its pass's corner centre along its
// outward normal, solved as a 2 x 2 system.
double WallMeetingHeight(double s, double r, double theta) {
  const double c = std::cos(theta * kRad), sn = std::sin(theta * kRad);
  // (x, y - r) . (c, -s) = r  and  (x - s, y - r) . (-sn, -c) = r
  const double a11 = c, a12 = -sn, b1 = r - sn * r;
  const double a21 = -sn, a22 = -c, b2 = r - sn * s - c * r;
  const double det = a11 * a22 - a12 * a21;
  return (a11 * b2 - a21 * b1) / det;
}

struct CuspCase {
  const char* what;
  double r, s, theta, h;
};

TEST(CuspHeight, FromStepoverByCornerRadiusAndAngle) {
  const CuspCase cases[] = {
      {"corner spans the step, any angle", 4, 2, 0, 4 - std::sqrt(15.0)},
      {"corner spans the step at 37 degrees", 4, 2, 37, 4 - std::sqrt(15.0)},
      {"corner spans the step at 90 degrees", 4, 2, 90, 4 - std::sqrt(15.0)},
      {"sharp tool at 45", 0, 2, 45, 1},
      {"sharp tool at 30", 0, 2, 30, 2 * std::sin(30 * kRad) * std::cos(30 * kRad)},
      {"angle 0 with a small corner", 0.5, 2, 0, 0},
      {"tiny stepover", 0, 0.00005, 45, 0},
      {"small corner at 30: the walls meet", 0.5, 2, 30, WallMeetingHeight(2, 0.5, 30)},
      {"small corner at 60: the walls meet", 0.25, 3, 60, WallMeetingHeight(3, 0.25, 60)},
      // The walls meet on the floor: the root has no real value and the whole radius stands.
      {"small corner on a vertical wall", 0.5, 2, 90, 0.5},
      {"corner of exactly half the step on a vertical wall", 1, 2, 90, 1},
  };
  for (const CuspCase& c : cases) {
    const double h = CuspHeightForCornerRadius(c.s, c.r, c.theta);
    EXPECT_FALSE(std::isnan(h)) << c.what;
    EXPECT_NEAR(h, c.h, 1e-9) << c.what;
  }
  EXPECT_NEAR(WallMeetingHeight(2, 0.5, 30), 0.6830, 1e-4);  // the oracle itself, by hand
}

TEST(CuspHeight, StepoverFromCuspInvertsTheConversion) {
  const CuspCase cases[] = {
      {"corner spans the step", 4, 2, 0, 4 - std::sqrt(15.0)},
      {"corner spans the step at 60", 4, 2, 60, 4 - std::sqrt(15.0)},
      {"ball of 0.25, small cusp", 0.25, 0.2, 45, 0},
      {"sharp tool at 45", 0, 2, 45, 1},
      {"sharp tool at 20", 0, 1.5, 20, 0},
  };
  for (const CuspCase& c : cases) {
    const double h = CuspHeightForCornerRadius(c.s, c.r, c.theta);
    EXPECT_NEAR(StepoverForCornerRadius(h, c.r, c.theta), c.s, 1e-9) << c.what;
  }
  EXPECT_NEAR(StepoverForCornerRadius(1, 0, 45), 2, 1e-12);
}

TEST(CuspHeight, StepoverIsZeroWhereTheWallAngleMeansNothing) {
  const double angles[] = {0, 0.0001, 89.99995, 90, 120, -10};
  for (double a : angles) {
    const double s = StepoverForCornerRadius(1, 0.25, a);
    EXPECT_TRUE(std::isfinite(s)) << a;
    EXPECT_EQ(s, 0) << a;
  }
  EXPECT_GT(StepoverForCornerRadius(1, 0.25, 89.99), 0);
  EXPECT_EQ(StepoverForCornerRadius(0.00005, 0, 45), 0);  // no cusp asked for
}

TEST(CuspHeight, TheToolNumberSuppliesTheCornerRadius) {
  OpServiceHooks hooks;
  hooks.getMTlCornerRad = [](int32_t tool) { return tool == 3 ? 4.0 : 0.0; };
  SetOpServiceHooks(hooks);
  EXPECT_NEAR(CuspHeightFromStepover(2, 3, 10), 4 - std::sqrt(15.0), 1e-12);
  EXPECT_NEAR(StepoverFromCuspHeight(4 - std::sqrt(15.0), 3, 10), 2, 1e-9);
  EXPECT_NEAR(CuspHeightFromStepover(2, 5, 45), 1, 1e-12);
  EXPECT_NEAR(StepoverFromCuspHeight(1, 5, 45), 2, 1e-12);
  SetOpServiceHooks(OpServiceHooks{});
}

// The utility markers' process test over a small process list: (machine type, kind, field at
// 3213, flag at 3238, status: 2 with a tool in the table, 1 without) per process, and whether the
// list counts.
struct FlaggedCase {
  const char* what;
  std::vector<std::array<int32_t, 5>> processes;
  bool flagged;
};

class FlaggedProcesses : public ::testing::Test {
 protected:
  // Only a process whose tool is in the table is in use.
  void SetUp() override {
    SetCurrentGroupId(0);
    InitProcessList();
    InstallToolInfoServices();
    ResetToolTable();
    SetToolStatus(1, 2);
  }
  void TearDown() override {
    ResetToolTable();
    DisposeProcessList();
    DisposeProcessGroups();
  }
};

TEST_F(FlaggedProcesses, AFlaggedContourOrPocketCounts) {
  const FlaggedCase cases[] = {
      {"no processes", {}, false},
      {"a flagged contour", {{0, 1, 0, 1, 2}}, true},
      {"an unflagged contour", {{0, 1, 0, 0, 2}}, false},
      {"a flagged pocket", {{0, 2, 0, 1, 2}}, true},
      {"a flagged pocket of the excluded style", {{0, 2, 2, 1, 2}}, false},
      {"a flagged drilling process", {{0, 0, 0, 1, 2}}, false},
      {"a flagged lathe contour", {{1, 1, 0, 1, 2}}, false},
      {"a flagged contour not in use", {{0, 1, 0, 1, 1}}, false},
      {"the second of two", {{0, 2, 2, 1, 2}, {0, 1, 5, 1, 2}}, true},
  };
  for (const FlaggedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list for each case, as the fixture makes it.
    DisposeProcessList();
    DisposeProcessGroups();
    SetCurrentGroupId(0);
    InitProcessList();
    int16_t n = 0;
    for (const auto& p : c.processes) {
      ++n;
      trOpInfo info;
      std::memset(info.bytes, 0, sizeof info.bytes);
      info.setMachineType(p[0]);
      info.setKind(p[1]);
      info.set(OpInfoField<int32_t>{3213}, p[2]);
      info.set(OpInfoField<int32_t>{3238}, p[3]);
      NewProcessSlot(n);
      SetProcessStatus(n, 2);
      SetProcessOpInfo(n, info);
      SetProcessTool(n, int16_t(p[4] == 2 ? 1 : 0));
    }
    EXPECT_EQ(HasFlaggedMillProcess(), c.flagged);
  }
}

}  // namespace
