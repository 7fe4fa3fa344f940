// The body bag's selection as the program wires it: the CAM palette counts as open only while
// its window shows, and a CAM selection mode's colour comes from the palette's mode colours (the
// built-in yellow of mode 0, what a plug-in set for a custom mode, none for a mode without one).
#include "app/solids_wiring.h"

#include "app/tests/shell_window_fixture.h"
#include "platform/windows.h"
#include "solids/windows/bag_selection.h"
#include "ui/dialogs/cam_custom_solid_mode.h"

#include <gtest/gtest.h>

namespace {

class BagSelectionWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    saved_ = GetBagSelectionHooks();
    SetBagSelectionHooks(BagSelectionHooks{});
    WireBagSelection();
  }
  void TearDown() override {
    GetCamCustomSolidMode().ClearModeColor(5);
    SetBagSelectionHooks(saved_);
    ShellWindowTest::TearDown();
  }
  BagSelectionHooks saved_;
};

TEST_F(BagSelectionWiring, TheCamPaletteWindowAndItsModeColoursReachTheBag) {
  const BagSelectionHooks& h = GetBagSelectionHooks();
  ASSERT_NE(h.camPaletteOpen, nullptr);
  ASSERT_NE(h.selectionColour, nullptr);
  EXPECT_FALSE(h.camPaletteOpen());
  WindowPtr palette = kvtest::OpenTestDialog(13, kvtest::TestItems(1));
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(h.camPaletteOpen());
  HideWindow(palette);
  EXPECT_FALSE(h.camPaletteOpen()) << "a hidden palette selects nothing of its own";

  GetCamCustomSolidMode().SetModeColor(5, CamSolidModeColor{1.0f, 0.0f, 0.0f, 0});
  struct Case {
    int32_t mode;
    bool known;
    float red, green, blue;
  } cases[] = {{0, true, 1, 1, 0}, {5, true, 1, 0, 0}, {6, false, 0, 0, 0}};
  for (const Case& c : cases) {
    float rgb[3] = {-1, -1, -1};
    EXPECT_EQ(h.selectionColour(c.mode, rgb), c.known) << c.mode;
    if (!c.known) continue;
    EXPECT_FLOAT_EQ(rgb[0], c.red) << c.mode;
    EXPECT_FLOAT_EQ(rgb[1], c.green) << c.mode;
    EXPECT_FLOAT_EQ(rgb[2], c.blue) << c.mode;
  }
}

}  // namespace
