// The body bag's delete button as the program wires it: the bag plug-in's track over the button
// (message 4104) lights the trash palette's item with its lit picture while the pointer is over
// it and puts the normal picture back when the pointer leaves, read back from the window's pixels.
#include "app/solids_wiring.h"

#include <gtest/gtest.h>

#include "app/tests/shell_window_fixture.h"
#include "display/tests/support/geo_window_fixture.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "solids/windows/bag_plugin.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/trash_palette.h"

namespace {

// What make_trash_images.py paints at (9, 15) of the item: the bin's side, dark or red when lit.
constexpr uint32_t kBin = 0x464646, kLitBin = 0xDC1E1E;

int16_t gImages = -1;

class BagDeleteButton : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    saved_ = GetToolkitHooks();
    ToolkitHooks t = saved_;
    t.imagesFile = [] { return gImages; };
    SetToolkitHooks(t);
    gPicCache.Clear();
    WireBodyBagWindow();
  }
  void TearDown() override {
    SetBagPluginHostHooks(BagPluginHostHooks{});
    if (CDlog* d = DialogObjectOf(kTrashWindow)) delete d;
    gPicCache.Clear();
    SetToolkitHooks(saved_);
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
  static uint32_t BinPixel() {
    WindowPtr w = GetWindowOfNumber(kTrashWindow);
    const Rect r = TKGetItemRect(w, kTrashItem);
    return geowin::PortPixel(GetWindowPort(w), r.left + 9, r.top + 15);
  }
  ToolkitHooks saved_;
};

TEST_F(BagDeleteButton, ThePluginsTrackOverTheButtonLightsTheTrashAndLeavingPutsItBack) {
  ASSERT_TRUE(OpenTrashPalette());
  WindowPtr w = GetWindowOfNumber(kTrashWindow);
  ASSERT_NE(w, nullptr);
  DrawTrashButton(false);
  ASSERT_EQ(BinPixel(), kBin);
  Rect item{};
  ASSERT_TRUE(GetTrashItemRect(&item));
  const Point over{int16_t((item.top + item.bottom) / 2), int16_t((item.left + item.right) / 2)};
  const Point away{int16_t(item.top - 200), int16_t(item.left - 300)};

  SetMouseState(over, true);
  BagHostCallback(4104, 0, nullptr);  // the drag begins over the button
  EXPECT_TRUE(IsTrashLit());
  EXPECT_EQ(BinPixel(), kLitBin);

  SetMouseState(away, true);
  BagHostCallback(4104, 1, nullptr);
  EXPECT_FALSE(IsTrashLit());
  EXPECT_EQ(BinPixel(), kBin);
  SetMouseState(away, false);
}

}  // namespace
