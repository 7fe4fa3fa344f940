// The CAM palette's custom solid modes: entries and ticks, colours with the mask and the
// built-in ones, the palette's items when entries come and go, the menu's choice (queued, as
// headless runs and scripts give it), and the menu's measure and drawing against a golden image.
#include "ui/dialogs/cam_custom_solid_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/tests/support/image_compare.h"
#include "platform/menus.h"
#include "solids/selection/solid_list.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

namespace {

constexpr int16_t kPaletteDlog = 880;
bool gOpen = false;

CamSolidModeColor Colour(float r, float g, float b) { return CamSolidModeColor{r, g, b, 0}; }

class SolidModes : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    GetCamCustomSolidMode().DeleteEntry(-1);
    gOpen = false;
    CamPalWindowLink link;
    link.isOpen = [] { return gOpen; };
    SetCamPalWindowLink(link);
    SetSolidSelMode(0);
  }
  void TearDown() override {
    GetCamCustomSolidMode().DeleteEntry(-1);
    SetCamPalWindowLink(CamPalWindowLink{});
    SetSolidSelMode(0);
    WindowObjectTest::TearDown();
  }
  // A palette of our own at window 13: items 10 to 13 as one group of picture buttons.
  void OpenPalette() {
    DitlRecord items;
    for (int16_t i = 1; i <= 13; ++i)
      items.items.push_back({0, {int16_t(2), int16_t(i * 30), int16_t(32), int16_t(i * 30 + 28)}, userItem, ""});
    AddDialog(kPaletteDlog, Rect{100, 100, 140, 520}, items);
    palette_ = new CDlog(kPaletteDlog, 13, false);
    ASSERT_TRUE(palette_->HasWindow());
    for (int16_t i = 10; i <= 13; ++i) TKInitPictureButton(i != 10, i == 11, 13, i, 0, 1);
    gOpen = true;
  }
  CDlog* palette_ = nullptr;
};

TEST_F(SolidModes, EntriesTicksAndNames) {
  CCAMCustomSolidMode& m = GetCamCustomSolidMode();
  EXPECT_EQ(m.AddEntry(2, "Holes", nullptr, true), 0);
  EXPECT_EQ(m.AddEntry(5, "Pockets", nullptr, true), 0);
  EXPECT_EQ(m.AddEntry(0, "Bosses", nullptr, true), 0);  // ticked: the others lose theirs
  bool ticked = true;
  ASSERT_EQ(m.GetEntry(2, nullptr, nullptr, &ticked), 0);
  EXPECT_FALSE(ticked);
  ASSERT_EQ(m.GetEntry(5, nullptr, nullptr, &ticked), 0);
  EXPECT_FALSE(ticked);
  // Adding an existing number replaces its name and tick.
  EXPECT_EQ(m.AddEntry(0, "Ribs", nullptr, false), 0);
  char name[256];
  ASSERT_EQ(m.GetEntry(0, name, nullptr, &ticked), 0);
  EXPECT_STREQ(name, "Ribs");
  EXPECT_FALSE(ticked);
  EXPECT_EQ(m.AddEntry(7, nullptr, nullptr, false), 0);
  ASSERT_EQ(m.GetEntry(7, name, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(m.AddEntry(-1, "No", nullptr, false), -1);
  EXPECT_EQ(m.EntryCount(), 4);
  EXPECT_EQ(m.GetEntry(3, name, nullptr, nullptr), -1);
  // The plug-in form: a name of any length comes back as at most 255 characters.
  const std::string longName(300, 'n');
  EXPECT_EQ(qv_AddCamPalCustomSolidModeMenuItem(9, longName.c_str(), nullptr, 1), 0);
  char out[300];
  std::memset(out, 'z', sizeof out);
  int32_t t = -1;
  ASSERT_EQ(qv_GetCamPalCustomSolidModeMenuItem(9, out, nullptr, &t), 0);
  EXPECT_EQ(std::strlen(out), 255u);
  EXPECT_EQ(out[256], 'z');  // nothing written past the zero byte
  EXPECT_EQ(t, 1);
  int32_t count = 0;
  EXPECT_EQ(qv_GetCamPalCustomSolidModeMenuItemCount(&count), 0);
  EXPECT_EQ(count, 5);
}

TEST_F(SolidModes, ColoursByModeWithTheMaskAndTheBuiltInOne) {
  CCAMCustomSolidMode& m = GetCamCustomSolidMode();
  const CamSolidModeColor red = Colour(1, 0, 0);
  m.AddEntry(1, "Faces", &red, false);  // stored under mode 5
  CamSolidModeColor c{};
  ASSERT_EQ(qv_GetCustomSolidModeColor(5, &c), 0);
  EXPECT_EQ(c.red, 1.0f);
  ASSERT_EQ(qv_GetCustomSolidModeColor(0x7FFF0005, &c), 0);  // masked to 5
  ASSERT_EQ(qv_GetCustomSolidModeColor(0, &c), 0);           // built in: yellow
  EXPECT_EQ(c.red, 1.0f);
  EXPECT_EQ(c.green, 1.0f);
  EXPECT_EQ(c.blue, 0.0f);
  EXPECT_EQ(qv_GetCustomSolidModeColor(3, &c), -1);
  EXPECT_EQ(qv_GetCustomSolidModeColor(6, &c), -1);
  const CamSolidModeColor blue{0, 0, 1, 77};
  EXPECT_EQ(qv_SetCustomSolidModeColor(0, &blue), 0);
  ASSERT_EQ(qv_GetCustomSolidModeColor(0, &c), 0);
  EXPECT_EQ(c.blue, 1.0f);
  EXPECT_EQ(c.extra, 77);
  EXPECT_EQ(qv_ClearCustomSolidModeColor(5), 0);
  EXPECT_EQ(qv_GetCustomSolidModeColor(5, &c), -1);
  // Deleting an entry takes its colour with it; -1 takes every entry and every colour.
  m.SetModeColor(5, red);
  EXPECT_EQ(m.DeleteEntry(1), 0);
  EXPECT_EQ(qv_GetCustomSolidModeColor(5, &c), -1);
  EXPECT_EQ(m.DeleteEntry(1), -1);
  m.AddEntry(2, "Edges", &red, false);
  m.SetModeColor(3, red);
  EXPECT_EQ(m.DeleteEntry(-1), 0);
  EXPECT_EQ(m.EntryCount(), 0);
  EXPECT_EQ(qv_GetCustomSolidModeColor(3, &c), -1);
  ASSERT_EQ(qv_GetCustomSolidModeColor(0, &c), 0);
  EXPECT_EQ(c.blue, 0.0f);  // the stored blue is gone: the built-in yellow again
}

TEST_F(SolidModes, ThePalettesItemsFollowTheEntries) {
  OpenPalette();
  CCAMCustomSolidMode& m = GetCamCustomSolidMode();
  EXPECT_FALSE(TKIsItemEnabled(13, 10));
  m.AddEntry(0, "Holes", nullptr, false);
  m.AddEntry(1, "Slots", nullptr, false);
  EXPECT_TRUE(TKIsItemEnabled(13, 10));
  TKSelectPictButton(13, 12, true);
  SetSolidSelMode(2);
  m.DeleteEntry(0);  // one is left: nothing changes
  EXPECT_TRUE(TKIsItemEnabled(13, 10));
  EXPECT_EQ(GetSolidSelMode(), 2);
  m.DeleteEntry(1);  // the last: standard mode 0
  EXPECT_FALSE(TKIsItemEnabled(13, 10));
  EXPECT_EQ(TKGetItemValue(13, 11), 1);
  EXPECT_EQ(TKGetItemValue(13, 12), 0);
  EXPECT_EQ(GetSolidSelMode(), 0);
  // Deleting everything leaves the palette's items as they are.
  m.AddEntry(0, "Holes", nullptr, false);
  TKSelectPictButton(13, 13, true);
  SetSolidSelMode(2);
  m.DeleteEntry(-1);
  EXPECT_TRUE(TKIsItemEnabled(13, 10));
  EXPECT_EQ(TKGetItemValue(13, 13), 1);
  EXPECT_EQ(GetSolidSelMode(), 2);
}

TEST_F(SolidModes, AChoiceFromTheMenuTicksItsEntryAndSetsItsMode) {
  OpenPalette();
  CCAMCustomSolidMode& m = GetCamCustomSolidMode();
  m.AddEntry(3, "Holes", nullptr, true);
  m.AddEntry(8, "Slots", nullptr, false);
  PostMenuChoice(kSolidModeMenuId, 2);  // the second entry in number order: 8
  EXPECT_EQ(m.ShowMenu(), 8);
  bool ticked = false;
  m.GetEntry(8, nullptr, nullptr, &ticked);
  EXPECT_TRUE(ticked);
  m.GetEntry(3, nullptr, nullptr, &ticked);
  EXPECT_FALSE(ticked);
  EXPECT_EQ(GetSolidSelMode(), 12);
  EXPECT_EQ(TKGetItemValue(13, 10), 1);
  EXPECT_EQ(TKGetItemValue(13, 11), 0);
  // Nothing chosen: nothing changes.
  EXPECT_EQ(m.ShowMenu(), -1);
  EXPECT_EQ(GetSolidSelMode(), 12);
  m.GetEntry(8, nullptr, nullptr, &ticked);
  EXPECT_TRUE(ticked);
}

TEST_F(SolidModes, TheMenusMeasureAndDrawing) {
  CCAMCustomSolidMode& m = GetCamCustomSolidMode();
  const CamSolidModeColor green = Colour(0, 0.8f, 0.2f);
  m.AddEntry(0, "Holes", &green, true);
  m.AddEntry(1, "Slots", nullptr, false);  // mode 5 has no colour: a black swatch
  m.AddEntry(2, "", &green, false);
  const Rect r{0, 0, 80, 120};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  const Point size = MeasureSolidModeItem(m, 0);
  TextFont(0);
  TextSize(12);
  EXPECT_EQ(size.h, StringWidth(reinterpret_cast<ConstStr255Param>("\x05Holes")) + 24);
  EXPECT_EQ(size.v, 20);  // the system font at 12 is 16 pixels high or less
  DrawSolidModeItem(m, 0, Rect{0, 0, 20, 120}, 1 | 8);  // selected, checked
  DrawSolidModeItem(m, 1, Rect{20, 0, 40, 120}, 0);
  DrawSolidModeItem(m, 1, Rect{40, 0, 60, 120}, 2);     // greyed
  DrawSolidModeItem(m, 2, Rect{60, 0, 80, 120}, 8);
  SetPort(saved);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(port));
  // Independent of the golden: the swatches' middles.
  EXPECT_EQ(kvimage::PixelAt(img, 13, 13), 0x00CC33u);  // beside the check mark
  EXPECT_EQ(kvimage::PixelAt(img, 9, 30), 0x000000u);
  EXPECT_EQ(kvimage::PixelAt(img, 2, 10), 0x000000u);  // the black square's edge
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cam_solid_mode_menu.png", kvimage::Tolerance{0, 0.0}), "");
  DisposeOffscreenPort(port);
}

}  // namespace
