// Moving the part origin on the OpenCASCADE modeller: a block solid of the work piece's fixed CS
// moves by -v, passes the modeller's own check (BRepCheck_Analyzer) and keeps its closed-form
// volume; undo brings it back to its box.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo/geo_undo_states.h"
#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/transforms/move_origin.h"

namespace {

class MoveOriginOcct : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped()) return;
    // The work piece requires its standard XY CS, which the part's CS 1 is.
    MachineDefHooks m;
    m.getWPDef = [](int32_t wp, std::vector<RequiredCSDef>* required) {
      if (wp != 1) return false;
      if (required) required->assign(1, RequiredCSDef{});
      return true;
    };
    SetMachineDefHooks(m);
    InstallMovePartOrigin();
    ASSERT_FALSE(CanModifyCS(1));
    ASSERT_NEAR(ModellerToFactor(), 0.0254, 1e-15) << "an inch part";
  }
  void TearDown() override {
    SetOriginShiftApplier(nullptr);
    SetMachineDefHooks(MachineDefHooks{});
    solidtest::OcctSolidsTest::TearDown();
  }
  static CBox3d BoxOf(int32_t solid) {
    const CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
    const double k = ModellerToFactor();
    return CBox3d{{b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k}, {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k}};
  }
  static void ExpectBlock(int32_t solid, const TPt3d& lo, const TPt3d& hi) {
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0) << "the modeller's check";
    const double k = ModellerToFactor();
    EXPECT_NEAR(Volume(solid) / (k * k * k), (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z), 1e-6);
    const CBox3d b = BoxOf(solid);
    const double t = 1e-6;
    EXPECT_NEAR(b.min.x, lo.x, t);
    EXPECT_NEAR(b.min.y, lo.y, t);
    EXPECT_NEAR(b.min.z, lo.z, t);
    EXPECT_NEAR(b.max.x, hi.x, t);
    EXPECT_NEAR(b.max.y, hi.y, t);
    EXPECT_NEAR(b.max.z, hi.z, t);
  }
};

TEST_F(MoveOriginOcct, ABlockMovesDownByFiveWithItsVolumeAndUndoPutsItBack) {
  const double k = ModellerToFactor();
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {1 * k, 2 * k, 3 * k}), "block");
  ASSERT_GT(s, 0);
  MovePartOriginCommand({0, 0, 5}, 1);
  {
    SCOPED_TRACE("moved");
    ExpectBlock(s, {0, 0, -5}, {1, 2, -2});
  }
  UndoLastStep();
  {
    SCOPED_TRACE("undone");
    ExpectBlock(s, {0, 0, 0}, {1, 2, 3});
  }
  RedoNextStep();
  {
    SCOPED_TRACE("redone");
    ExpectBlock(s, {0, 0, -5}, {1, 2, -2});
  }
}

}  // namespace
