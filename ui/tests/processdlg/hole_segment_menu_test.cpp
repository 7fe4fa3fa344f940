// The hole feature tab's segment menus: the first selected hole feature's segments that have a
// title, in order and in the hole's own units, the entry shown and the one refused, an empty
// menu without a selected hole, and a menu filled again without the old entries, over a hole
// table of the test and a title routine that names what it was asked.
#include "ui/processdlg/hole_segment_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/menus.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/items_fixture.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using items_test::kWin;
using Texts = std::vector<std::string>;

// Segments of shape 4 have no title, as the plug-in layer's routine refuses them.
int32_t Title(int32_t hole, int32_t segment, int32_t inch, char* text) {
  const HoleFeatureRec* r = GetHoleRec(hole);
  if (!r || segment < 1 || segment > int32_t(r->segments.size())) return -1;
  if (r->segments[size_t(segment - 1)].segStyle == 4) return -2;
  std::snprintf(text, 256, "hole %d segment %d %s", int(hole), int(segment), inch ? "in" : "mm");
  return 0;
}

class HoleSegmentMenu : public items_test::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // The menu as a resource file might bring it, with entries of its own.
    file_.Add("MENU", kHoleSegmentMenu, items_test::MenuBytes(kHoleSegmentMenu, "Segment", 2));
    ResetHoleTables();
    HoleSegmentMenuHooks h;
    h.segmentTitle = Title;
    SetHoleSegmentMenuHooks(h);
  }
  void TearDown() override {
    SetHoleSegmentMenuHooks(HoleSegmentMenuHooks{});
    ResetHoleTables();
    ItemsTest::TearDown();
  }
  // A valid hole feature whose segments have the given shapes.
  static int32_t Hole(std::vector<int32_t> shapes, bool inch, bool selected) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec& r = *GetHoleRec(h);
    r.status = 1;
    r.isInch = inch ? 1 : 0;
    r.selected = selected;
    for (int32_t s : shapes) r.segments.push_back(HoleSegment{1, s, 0, 10, 10, 0, 5});
    return h;
  }
  static Texts Entries(int16_t item) {
    Texts out;
    MenuHandle m = TKGetPopUpMenu(kWin, item);
    for (int16_t i = 1; m && i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.emplace_back(text);
    }
    return out;
  }
};

TEST_F(HoleSegmentMenu, TheFirstSelectedHolesTitledSegmentsInItsUnits) {
  Hole({1, 1}, false, false);  // not selected
  const int32_t metric = Hole({1, 4, 2}, false, true);
  Hole({3}, true, true);  // selected, but not the first
  ASSERT_EQ(metric, 2);
  EXPECT_EQ(FillHoleSegmentPopUp(kWin, 9, 2, true), 2);
  EXPECT_EQ(Entries(9), (Texts{"hole 2 segment 1 mm", "hole 2 segment 3 mm"}));
  EXPECT_EQ(TKGetPopUpValue(kWin, 9), 2);
  // The inch hole once the metric one is no longer selected; a hole without a title for any
  // segment gives an empty menu.
  GetHoleRec(metric)->selected = false;
  EXPECT_EQ(FillHoleSegmentPopUp(kWin, 10, 1, true), 1);
  EXPECT_EQ(Entries(10), (Texts{"hole 3 segment 1 in"}));
  EXPECT_EQ(HoleSegmentMenuTitles(1), (Texts{"hole 1 segment 1 mm", "hole 1 segment 2 mm"}));
  EXPECT_TRUE(HoleSegmentMenuTitles(Hole({4, 4}, false, false)).empty());
}

TEST_F(HoleSegmentMenu, AnEntryOutsideTheMenuShowsTheFirst) {
  Hole({1, 2, 3}, false, true);
  const struct {
    int32_t entry, shown;
  } cases[] = {{1, 1}, {3, 3}, {4, 1}, {0, 1}, {-2, 1}};
  for (const auto& k : cases) {
    EXPECT_EQ(FillHoleSegmentPopUp(kWin, 9, k.entry, true), k.shown) << k.entry;
    EXPECT_EQ(TKGetPopUpValue(kWin, 9), k.shown) << k.entry;
    // Filled again and again, the menu holds the segments alone.
    EXPECT_EQ(Entries(9).size(), 3u) << k.entry;
  }
}

TEST_F(HoleSegmentMenu, WithoutASelectedHoleTheMenuIsEmptyAndTheChoiceKept) {
  Hole({1, 2}, false, false);
  EXPECT_EQ(FillHoleSegmentPopUp(kWin, 9, 2, true), 2);
  EXPECT_TRUE(Entries(9).empty());
  // A deleted hole feature is no selection.
  const int32_t gone = Hole({1}, false, true);
  GetHoleRec(gone)->status = 4;
  EXPECT_EQ(FillHoleSegmentPopUp(kWin, 9, 3, true), 3);
  EXPECT_TRUE(Entries(9).empty());
  EXPECT_TRUE(HoleSegmentMenuTitles(gone).empty());
  EXPECT_TRUE(HoleSegmentMenuTitles(0).empty());
  EXPECT_TRUE(HoleSegmentMenuTitles(99).empty());
  // Without the titles' routine no segment has a title.
  GetHoleRec(gone)->status = 1;
  SetHoleSegmentMenuHooks(HoleSegmentMenuHooks{});
  EXPECT_EQ(FillHoleSegmentPopUp(kWin, 9, 1, false), 1);
  EXPECT_TRUE(Entries(9).empty());
}

}  // namespace
