// Whether the geometry window shows solids for printing: the display toolbar's two solid
// switches and a shown solid of the current group, over a new part's solid table.
#include "app/printing_wiring.h"

#include <gtest/gtest.h>

#include "display/geowindow/display_options.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class PrintingSolids : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    ResetDisplayOptions();
    solidtest::SolidTableTest::TearDown();
  }
};

TEST_F(PrintingSolids, SolidsAreShownWithBothSwitchesOnAndASolidInView) {
  const int32_t a = AddBlock("a");
  ASSERT_GT(a, 0);
  const struct {
    int32_t item6, item7;
    bool stashed, deleted;
    bool shown;
  } cases[] = {
      {1, 1, false, false, true},  {0, 1, false, false, false}, {1, 0, false, false, false},
      {1, 1, true, false, false},  {1, 1, false, true, false},
  };
  for (const auto& c : cases) {
    SetDisplayBarItem(6, c.item6);
    SetDisplayBarItem(7, c.item7);
    GetSolidRecPtr(a)->stashed = c.stashed ? 1 : 0;
    SetSolidStatus(a, c.deleted ? 3 : 0);
    EXPECT_EQ(AreSolidsShown(), c.shown) << c.item6 << c.item7 << c.stashed << c.deleted;
  }
}

}  // namespace
