// The stock wizard's block page as it draws itself, against its golden: the page's first values
// (work piece 1's stock box), its title, page number and picture.
#include "display/tests/support/image_compare.h"
#include "ui/tests/wizards/stock/stock_fixture.h"

namespace stockwiz {
namespace {

TEST_F(StockWizardTest, TheBlockPageDrawsItsValuesAndPicture) {
  DoWizardCommand(2);
  Hit(kStockShapeWindow, 8);
  WindowPtr w = GetWindowOfNumber(kCubeStockWindow);
  ASSERT_NE(w, nullptr);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  DrawDialog(w);
  SetPort(saved);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(w)), "stock_wizard_block_page.png", {}),
            "");
}

}  // namespace
}  // namespace stockwiz
