#include "display/geowindow/icon_obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/port_utils.h"

namespace {

using geowin::GeoWindowTest;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

class IconObjTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    SetWindowNumberLookup(nullptr);
    GeoWindowTest::TearDown();
  }
  // An 8 x 8 picture: every pixel from colour(h, v).
  template <class F>
  static void AddPicture(int16_t id, F colour) {
    std::vector<uint32_t> px(64);
    for (int v = 0; v < 8; ++v)
      for (int h = 0; h < 8; ++h) px[size_t(v * 8 + h)] = colour(h, v);
    Rect frame{0, 0, 8, 8};
    PicHandle pic = NewPictureFromPixels(&frame, 32, px.data(), 8 * 4, false);
    ASSERT_NE(pic, nullptr);
    addresource(reinterpret_cast<Handle>(pic), FourCC("PICT"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  // Image 19058 all red; mask 19059 black in its left half (copied), white in its right half.
  static void AddIcon() {
    AddPicture(19058, [](int, int) { return kRed; });
    AddPicture(19059, [](int h, int) { return h < 4 ? 0x000000u : 0xFFFFFFu; });
  }
  std::string AlertTexts() {
    std::string all;
    for (const auto& r : OSKMessageBoxLog()) all += r.text + "\n";
    return all;
  }
};

TEST_F(IconObjTest, TheImageIsCopiedThroughItsMaskOnly) {
  AddIcon();
  GrafPtr before = GetQDPort();
  CIconObj icon(19058, 19059);
  EXPECT_TRUE(icon.valid());
  EXPECT_EQ(GetQDPort(), before) << "the current port is kept";
  Fill(offscreen_, kBlue);
  icon.Draw(offscreen_, Rect{10, 20, 18, 28}, true);
  EXPECT_EQ(GetQDPort(), before);
  for (int v = 8; v < 20; ++v)
    for (int h = 18; h < 30; ++h) {
      const bool inside = v >= 10 && v < 18 && h >= 20 && h < 24;
      EXPECT_EQ(Px(offscreen_, h, v), inside ? kRed : kBlue) << h << "," << v;
    }
  EXPECT_EQ(CountNot(offscreen_, kBlue), 32);
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(IconObjTest, ARedrawUsesTheLastRememberedPlace) {
  AddIcon();
  CIconObj icon(19058, 19059);
  icon.Draw(offscreen_, Rect{0, 0, 8, 8}, true);
  icon.Draw(offscreen_, Rect{40, 40, 48, 48}, false);  // not remembered
  EXPECT_EQ(icon.lastPlace().left, 0);
  Fill(offscreen_, kBlue);
  icon.Redraw(offscreen_);
  EXPECT_EQ(Px(offscreen_, 0, 0), kRed);
  EXPECT_EQ(Px(offscreen_, 40, 40), kBlue);
  EXPECT_EQ(CountNot(offscreen_, kBlue), 32);
  // Into a window of the table by its number.
  static WindowPtr sWindow;
  sWindow = window_;
  SetWindowNumberLookup([](int16_t n) { return n == 9 ? sWindow : WindowPtr(nullptr); });
  Fill(window_, kBlue);
  icon.DrawInWindow(9, Rect{4, 4, 12, 12}, true);
  icon.DrawInWindow(10, Rect{30, 30, 38, 38}, true);  // no window: nothing, nothing remembered
  EXPECT_EQ(Px(window_, 4, 4), kRed);
  EXPECT_EQ(Px(window_, 8, 4), kBlue);
  EXPECT_EQ(icon.lastPlace().top, 4);
  Fill(window_, kBlue);
  icon.RedrawInWindow(9);
  EXPECT_EQ(Px(window_, 7, 11), kRed);
}

TEST_F(IconObjTest, AMissingPictureIsNamedAndLeavesTheObjectInert) {
  struct Case {
    const char* what;
    bool image, mask;
    const char* alert;
  } cases[] = {
      {"no mask", true, false, "CIconObj: Picture 19059 does not exist."},
      {"no image", false, true, "CIconObj: Picture 19058 does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OSKClearMessageBoxLog();
    if (c.image) AddPicture(19058, [](int, int) { return kRed; });
    if (c.mask) AddPicture(19059, [](int, int) { return 0u; });
    {
      CIconObj icon(19058, 19059);
      EXPECT_FALSE(icon.valid());
      EXPECT_EQ(AlertTexts(), std::string(c.alert) + "\n");
      Fill(offscreen_, kBlue);
      icon.Draw(offscreen_, Rect{0, 0, 8, 8}, true);
      icon.Redraw(offscreen_);
      EXPECT_EQ(CountNot(offscreen_, kBlue), 0);
      EXPECT_EQ(icon.lastPlace().right, 0) << "an invalid draw remembers nothing";
    }
    for (int16_t id : {int16_t(19058), int16_t(19059)})
      if (Handle h = Get1Resource(FourCC("PICT"), id)) {
        RemoveResource(h);  // detached: the memory is ours now
        DisposeHandle(h);
      }
  }
}

}  // namespace
