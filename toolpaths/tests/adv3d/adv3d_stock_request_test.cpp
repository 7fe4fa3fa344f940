// Request 31 over a work piece's stock: its top and bottom, rounded up to 0.0001.
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

namespace {

class Adv3DStockRequest : public wp_test::MachineTablesTest {};

TEST_F(Adv3DStockRequest, StockTopAndBottomOfTheCurrentWorkPiece) {
  Use(wp_test::SpindleLathe());
  SetPartUnits(false);
  const int32_t wp = GetCurOpCSWP();
  ASSERT_TRUE(SetWPStockMax(wp, 2, 1.00001));
  ASSERT_TRUE(SetWPStockMin(wp, 2, -2.34567));
  SetWPInitialStock(wp, true);
  Adv3DStockZRecord r{0, 0};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStockZ, &r, nullptr), 1);
  // Rounding to the nearest 0.0001 would give 1.0000, so this value tells rounding up apart from
  // it.
  EXPECT_DOUBLE_EQ(r.top, 1.0001);
  // Up means toward plus infinity: -2.34567 becomes -2.3456, where rounding away from zero would
  // give -2.3457.
  EXPECT_DOUBLE_EQ(r.bottom, -2.3456);
}

}  // namespace
