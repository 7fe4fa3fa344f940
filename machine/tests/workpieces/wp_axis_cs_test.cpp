#include "machine/workpieces/wp_axis_cs.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/steppers/mach_tree.h"

using namespace wp_test;

namespace {

// Work piece 1 on one rotary axis of the given direction (none when dir is null).
CMachDef OneAxis(const TPt3d* dir, bool spins = false) {
  CMachDef d;
  if (dir) {
    d.add_axis(Axis("R", "", CAxisDef::kRotary, 0, *dir));
    d.add_component(WP(1, "R", spins));
  } else {
    d.add_component(WP(1, "", spins));
  }
  d.add_component(TG(1, ""));
  return d;
}

class WPAxisCSTest : public MachineTablesTest {};

TEST_F(WPAxisCSTest, PrincipalAxesGiveTheStandardCSs) {
  const TPt3d minusY{0, -1, 0}, nearX{0.9999998, 0.0006, 0}, z{0, 0, 1}, minusX{-1, 0, 0};
  const struct {
    const char* name;
    const TPt3d* dir;
    bool spins;
    int32_t position;
  } cases[] = {
      {"-Y", &minusY, false, kStdZX}, {"nearly X", &nearX, false, kStdYZ}, {"Z", &z, false, kStdXY},
      {"-X", &minusX, false, kStdYZ}, {"lathe", &minusY, true, kStdXY},    {"no axis", nullptr, false, kStdXY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(OneAxis(c.dir, c.spins));
    EnsureMachineCSs();
    TempCSRef h;
    GetWPAxisCSRef(h, 1);
    EXPECT_EQ(h.cs, WPStdCS(1, c.position));
    EXPECT_NE(h.cs, 0);
    EXPECT_EQ(h.ref.use_count(), 0);  // a standard CS: nothing to hold
    // The steppers reach the same CS through their seam.
    std::shared_ptr<void> ref;
    EXPECT_EQ(StepSvc::GetWPAxisCSRef(1, ref), h.cs);
    EXPECT_EQ(StepSvc::GetWPAxisCS(1), h.cs);
  }
}

TEST_F(WPAxisCSTest, OtherDirectionsGetATemporaryCSWhileReferenced) {
  TPt3d d{0.7071, 0.7071, 0};
  Use(OneAxis(&d));
  EnsureMachineCSs();
  TempCSRef a, b;
  GetWPAxisCSRef(a, 1);
  GetWPAxisCSRef(b, 1);
  ASSERT_GT(a.ref.use_count(), 0);
  EXPECT_TRUE(IsTempMachineCS(a.cs));
  EXPECT_NE(a.cs, b.cs);  // each call makes its own
  d.normalize();
  const trMatrix* m = GetCSMatrix(a.cs);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->m[0][2], d.x, 1e-9);
  EXPECT_NEAR(m->m[1][2], d.y, 1e-9);
  EXPECT_NEAR(m->m[2][2], d.z, 1e-9);
  // A copy keeps it; the last reference frees it.
  const int16_t n = a.cs;
  TempCSRef copy = a;
  a.ref.reset();
  EXPECT_TRUE(IsTempMachineCS(n));
  copy.ref.reset();
  EXPECT_FALSE(IsTempMachineCS(n));
  // A bare number cannot hold a temporary CS: the plain seam gives none.
  EXPECT_EQ(StepSvc::GetWPAxisCS(1), 0);
}

}  // namespace
