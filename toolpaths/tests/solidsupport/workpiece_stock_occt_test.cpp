// The stock block of a surfacing run limited to the stock box, made by OpenCASCADE from a work
// piece without a stock solid. Oracle: the box OpenCASCADE measures on the body it made, against
// the stock box given in millimetres and the drive tolerance.
#include "toolpaths/solidsupport/workpiece_stock.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/profiles/solid_roles.h"
#include "toolpaths/tests/occt_bodies.h"

namespace {

constexpr double mm = 0.001;  // metres

class LimitRunStock : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    CMachDef d;
    SetMachText(d.machine_name, "mill");
    d.add_component(wp_test::WP(1, ""));
    d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    Use(d);
    wp_ = GetCurOpCSWP();
    ASSERT_GT(wp_, 0);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(0);
    OpenOcctBodies(&maker_);
    if (IsSkipped() || HasFatalFailure()) return;
    open_ = true;
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    SetModellerScale(false);  // a millimetre part over the module's metres
    // 100 x 40 x 5 mm, x from -20, y from 10, top at 0 (max corner first).
    ASSERT_TRUE(SetWPStockBox(wp_, 0, Stock()));
  }
  void TearDown() override {
    if (open_) {
      ResetModellerScale();
      BiDatabaseClose();
      BiFreeLibrary();
      // The part's units are program-wide: the tests after this one see them as they were.
      SetPartUnits(savedInches_);
    }
    SetCurOpCS(savedCS_);
    MachineTablesTest::TearDown();
  }
  static CBox3d Stock() { return CBox3d{{80, 50, 0}, {-20, 10, -5}}; }
  OcctBodyMaker maker_ = nullptr;
  bool open_ = false;
  bool savedInches_ = true;
  int32_t wp_ = 0;
  uint16_t savedCS_ = 0;
};

TEST_F(LimitRunStock, TheBlockReachesAQuarterOfTheToleranceBelowTheBoxWhichStaysAsItWas) {
  for (const double tol : {0.4, 0.02}) {
    SCOPED_TRACE(tol);
    ASSERT_EQ(FindWPStockSolid(wp_, false), 0);
    const SolidBodyRef ref = MakeLimitRunStockSolid(wp_, tol);
    ASSERT_TRUE(ref);
    const CBiBody body(ref.body());
    ASSERT_TRUE(body.is());
    EXPECT_EQ(body.check(), 0);
    const CBiBBox b = body.precise_bbox();
    const double eps = 1e-9 * mm;
    EXPECT_NEAR(b.minpnt.z, (-5 - tol / 4) * mm, eps);
    EXPECT_NEAR(b.maxpnt.z, 0, eps);
    EXPECT_NEAR(b.minpnt.x, -20 * mm, eps);
    EXPECT_NEAR(b.maxpnt.x, 80 * mm, eps);
    EXPECT_NEAR(b.minpnt.y, 10 * mm, eps);
    EXPECT_NEAR(b.maxpnt.y, 50 * mm, eps);
    // The stock box is the one given, to the last bit.
    CBox3d after;
    ASSERT_TRUE(GetWPStockBox(wp_, 0, after));
    EXPECT_EQ(after.min.z, Stock().min.z);
    EXPECT_EQ(after.max.z, Stock().max.z);
    EXPECT_EQ(after.min.x, Stock().min.x);
    EXPECT_EQ(after.max.y, Stock().max.y);
    EXPECT_EQ(GetWPStockMin(wp_, 2), -5.0);
  }
}

TEST_F(LimitRunStock, AWorkPieceWithoutAStockBoxGivesNoBlock) {
  ASSERT_TRUE(SetWPStockBox(wp_, 0, CBox3d{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_FALSE(MakeLimitRunStockSolid(wp_, 0.4));
  EXPECT_EQ(GetWPStockMin(wp_, 2), 0.0);
}

}  // namespace
