// The body properties window headless, from the program's own dialog resource, over solids of
// the test kit: what it shows of a solid, the name, comment and role stored from its items, the
// work-piece pop-up, the facet tolerance applied or refused, the mass properties of cubes against
// their closed forms in both unit systems, and the window following one solid at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/tests/support/golden_png.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/dialogs/dialog_env.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/tests/item_pixels.h"

namespace solidtest {
namespace {

// The hook reads this when it is called, so a test can change the number of work pieces before it
// opens the window.
int32_t gWorkpieces = 1;
std::vector<int32_t> gResetPaths;
constexpr int16_t W = kBodyPropertiesWindow;

class BodyPropertiesWindow : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    env_.emplace();
    ASSERT_TRUE(env_->Ready());
    gWorkpieces = 1;
    gResetPaths.clear();
    BodyPropertiesHooks h;
    h.resetWorkpiecePaths = [](int32_t wp) { gResetPaths.push_back(wp); };
    h.workpieceCount = [] { return gWorkpieces; };
    h.workpieceName = [](int32_t wp, char* buffer) { std::snprintf(buffer, 256, "WP %d", wp); };
    // Work piece 1 gives 11 and 2 gives 12, neither of which equals the 3 that Cube stores, so a
    // mix-up would show.
    h.workpieceCS = [](int32_t wp) { return int16_t(10 + wp); };
    SetBodyPropertiesHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // The window is closed while the dialog environment still exists; the environment goes next,
    // and drawing is shut down after it.
    CloseSolidProperties();
    SetBodyPropertiesHooks(BodyPropertiesHooks{});
    SetPropertiesSolid(-1);
    Units(true);
    env_.reset();
    QDShutdown();
    SolidTableTest::TearDown();
  }
  static void Units(bool inch) {
    rPart.info.units = inch ? 1 : 0;
    SetPartUnits(inch);
    SetModellerScale(inch);
  }
  static int32_t Cube(double edge, const char* name) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {edge, edge, edge}));
    // Differs from the usual 1, so the coordinate system item has to show this solid's own value.
    r.cs = 3;
    return AddSolidToList(r, name);
  }
  static std::string Item(int16_t item) {
    // Zeroed first, so an item that yields no text reads as an empty string and not as leftover
    // memory.
    char text[256] = {};
    TKGetItemText(W, item, text);
    return text;
  }
  static std::string Text(int16_t list, int16_t index) {
    char buf[256] = {};
    getlocalresstr(buf, list, index);
    return buf;
  }
  // Acts as a click on the item by its number alone. The event is blank, so this suits items that
  // need no mouse position. Setting an item's text stores nothing by itself; the hit that follows
  // does.
  static void Hit(int16_t item) {
    EventRecord e{};
    PropertiesItemHit(item, e);
  }
  // Optional so that it can be built after the base SetUp has run and destroyed before the base
  // TearDown.
  std::optional<DialogEnv> env_;
};

TEST_F(BodyPropertiesWindow, ItShowsTheSolidAndStoresTheNameAndCommentAsTyped) {
  const int32_t s = Cube(0.0254, "Block");
  SetSolidComment(s, "the first");
  ShowSolidProperties(s);
  CBodyProperties* d = OpenBodyProperties();
  ASSERT_NE(d, nullptr) << "DLOG 15016";
  EXPECT_EQ(GetPropertiesSolid(), s);
  EXPECT_EQ(Item(kPropsName), "Block");
  EXPECT_EQ(Item(kPropsComment), "the first");
  EXPECT_EQ(Item(kPropsCS), "3");
  EXPECT_EQ(Item(kPropsFamily), "-") << "a block forms no family";
  EXPECT_EQ(Item(kPropsBodyId), std::to_string(uint32_t(GetSolidBiId(s))));
  // Operation kinds count from 0 and the entries of a string list from 1, so kind 0 has entry 1.
  EXPECT_EQ(Item(kPropsOpKind), Text(45, int16_t(GetSolidRecPtr(s)->opKind + 1)));
  EXPECT_EQ(Item(kPropsAreaLabel), Text(58, 1));
  EXPECT_EQ(Item(kPropsVolumeLabel), Text(58, 3));
  EXPECT_EQ(Item(kPropsAreaUnit), Text(5, 33));
  EXPECT_TRUE(TKIsItemVisible(W, kPropsVolumeOnly));
  // The volume stays blank on opening; it is filled when the compute item is hit.
  EXPECT_EQ(Item(kPropsVolume), "");
  EXPECT_EQ(TKGetItemValue(W, kPropsTypePart), 1);
  EXPECT_EQ(TKGetItemValue(W, kPropsTypeStock), 0);
  Str255 title{};
  GetWTitle(d->GetWindow(), title);
  // A window title is a Pascal string: its first byte is the length and the characters start at
  // the second.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), Text(58, 6));
  double tolerance = 0;
  GetBodyFacetTolerance(GetSolidBiId(s), &tolerance);
  EXPECT_NEAR(GetItemReal(W, kPropsTolerance), tolerance, 1e-10);
  // One work piece: no pop-up.
  EXPECT_FALSE(TKIsItemVisible(W, kPropsWorkpiece));
  EXPECT_FALSE(TKIsItemVisible(W, kPropsWorkpieceLabel));

  TKSetItemText(W, kPropsName, "Renamed");
  Hit(kPropsName);
  TKSetItemText(W, kPropsComment, "the second");
  Hit(kPropsComment);
  char buffer[256];
  EXPECT_STREQ(GetSolidName(s, buffer), "Renamed");
  EXPECT_STREQ(GetSolidComment(s, buffer), "the second");

  // Another solid is shown in the same window.
  const int32_t t = Cube(0.0254, "Other");
  ShowSolidProperties(t);
  // The same window object is reused and filled anew, so what is held about the first solid must
  // be replaced, not added to.
  EXPECT_EQ(OpenBodyProperties(), d);
  EXPECT_EQ(GetPropertiesSolid(), t);
  EXPECT_EQ(Item(kPropsName), "Other");
  CloseSolidProperties();
  EXPECT_EQ(OpenBodyProperties(), nullptr);
  EXPECT_EQ(GetPropertiesSolid(), -1) << "closing lets go of the solid";
}

TEST_F(BodyPropertiesWindow, RenamingABaggedSolidTellsTheBagPlugIn) {
  // Static so that the message hook, which captures nothing, can write to it; cleared because it
  // lasts beyond one run of the test.
  static std::vector<std::vector<int32_t>> sent;
  sent.clear();
  BodyBagViewHooks bag;
  bag.pluginPresent = [] { return true; };
  bag.pluginMessage = [](int32_t m, int32_t a, int32_t b, void*) {
    sent.push_back({m, a, b});
    return int32_t(0);
  };
  SetBodyBagViewHooks(bag);
  const int32_t shown = Cube(0.0254, "Shown"), bagged = Cube(0.0254, "Bagged");
  BagSolid(bagged, false);
  ShowSolidProperties(shown);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  // Bagging and opening the window may send messages of their own; from here on just those caused
  // by the rename count.
  sent.clear();
  TKSetItemText(W, kPropsName, "Still shown");
  Hit(kPropsName);
  EXPECT_TRUE(sent.empty()) << "a solid outside the bag has no bag row";
  ShowSolidProperties(bagged);
  sent.clear();
  TKSetItemText(W, kPropsName, "In the bag");
  Hit(kPropsName);
  // Exactly one message is expected, and it carries the number of the renamed solid.
  EXPECT_EQ(sent, (std::vector<std::vector<int32_t>>{{4100, bagged, 3}}));
  char buffer[256];
  EXPECT_STREQ(GetSolidName(bagged, buffer), "In the bag");
  // Without the plug-in the program's own window serves and nothing is sent.
  bag.pluginPresent = [] { return false; };
  SetBodyBagViewHooks(bag);
  sent.clear();
  TKSetItemText(W, kPropsName, "Again");
  Hit(kPropsName);
  EXPECT_TRUE(sent.empty());
  // The bag and its hooks are program-wide, so the test puts back empty hooks and takes its solid
  // and rows out again.
  SetBodyBagViewHooks(BodyBagViewHooks{});
  RemoveFromBag(bagged);
  ClearBagRows();
}

TEST_F(BodyPropertiesWindow, TheRoleRadiosSetTheTypeAndAStockChangeResetsItsWorkpiecesPaths) {
  // Set before the window opens, because the work-piece pop-up appears when there is more than one
  // to choose from.
  gWorkpieces = 2;
  const int32_t s = Cube(0.0254, "Block");
  ShowSolidProperties(s);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  EXPECT_TRUE(TKIsItemVisible(W, kPropsWorkpiece));
  EXPECT_FALSE(TKIsItemEnabled(W, kPropsWorkpiece)) << "only a stock body has a work piece here";
  MenuHandle m = TKGetPopUpMenu(W, kPropsWorkpiece);
  ASSERT_NE(m, nullptr) << "MENU 114";
  EXPECT_EQ(CountMenuItems(m), 2);
  // The rows depend on their order, each starting from the type the previous one left. Going 0 to
  // 1 enters stock and resets the paths, 1 to 1 changes nothing, and 1 to 2 leaves stock and
  // resets again. Types 3 and 4 do not count as stock here, so 2 to 3, 3 to 4 and 4 to 0 reset
  // nothing.
  struct Case {
    int16_t radio;
    int32_t type;
    bool resets;  // to or from stock
  } cases[] = {{kPropsTypeStock, 1, true}, {kPropsTypeStock, 1, false}, {kPropsTypeFixture, 2, true},
               {kPropsTypeStock2, 3, false}, {kPropsTypeFixture2, 4, false}, {kPropsTypePart, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    gResetPaths.clear();
    Hit(c.radio);
    EXPECT_EQ(SolidTypeOf(s), c.type);
    EXPECT_EQ(TKGetItemValue(W, c.radio), 1);
    EXPECT_EQ(gResetPaths.size(), c.resets ? 1u : 0u);
    EXPECT_EQ(TKIsItemEnabled(W, kPropsWorkpiece), c.type == 1);
  }
  // A solid of another type shown in the open window turns its radio on.
  SetSolidType(s, 2);
  ShowSolidProperties(s);
  EXPECT_EQ(TKGetItemValue(W, kPropsTypeFixture), 1);
  EXPECT_EQ(TKGetItemValue(W, kPropsTypePart), 0);
}

TEST_F(BodyPropertiesWindow, TheToleranceIsAppliedFromItsFieldAndANonPositiveOneRefused) {
  const int32_t s = Cube(0.0254, "Block");
  ShowSolidProperties(s);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  double before = 0;
  GetBodyFacetTolerance(GetSolidBiId(s), &before);
  SetItemRealValue(W, kPropsTolerance, 0);
  Hit(kPropsApplyTolerance);
  // SetUp emptied the log, so the one entry comes from this refusal. The assertion also guards the
  // index on the next line.
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, Text(56, 7));
  double now = 0;
  GetBodyFacetTolerance(GetSolidBiId(s), &now);
  // Compared exactly, because a refused tolerance must not be written at all, not even as a nearly
  // equal value.
  EXPECT_EQ(now, before);
  // Picks a positive value that is sure to differ from the present one: 0.002 becomes 0.004, while
  // 0.01 becomes 0.005. Otherwise an apply that did nothing could pass.
  const double wanted = before > 0.004 ? before / 2 : before * 2;
  SetItemRealValue(W, kPropsTolerance, wanted);
  Hit(kPropsApplyTolerance);
  GetBodyFacetTolerance(GetSolidBiId(s), &now);
  EXPECT_NEAR(now, wanted, 1e-12);
}

TEST_F(BodyPropertiesWindow, ComputeShowsTheCubesAreaAndVolumeInPartUnits) {
  struct Case {
    bool inch;
    double edge;  // metres
    const char *area, *volume;
  };
  // A 1-inch cube in an inch part; a 10 mm cube in a metric part, in square and cubic cm.
  for (const Case& c : {Case{true, 0.0254, "6", "1"}, Case{false, 0.01, "6", "1"}}) {
    SCOPED_TRACE(c.inch);
    // The units are switched before the cube is made and the window opened, so both the unit label
    // and the computed values belong to the same system.
    Units(c.inch);
    const int32_t s = Cube(c.edge, "cube");
    ShowSolidProperties(s);
    ASSERT_NE(OpenBodyProperties(), nullptr);
    EXPECT_EQ(Item(kPropsAreaUnit), Text(5, c.inch ? 33 : 40));
    Hit(kPropsCompute);
    EXPECT_EQ(Item(kPropsArea), c.area);
    EXPECT_EQ(Item(kPropsVolume), c.volume);
    // Closed on each pass, so the next case opens a new window under its own units.
    CloseSolidProperties();
  }
}

TEST_F(BodyPropertiesWindow, TheAccuracyPositionIsKeptAcrossOpenings) {
  const int32_t s = Cube(0.0254, "Block");
  // Set with no window open: the position is kept outside the window, and opening shows it as a
  // percentage, 0.51 as 51.
  SetPropertiesAccuracyPosition(0.51);
  ShowSolidProperties(s);
  EXPECT_EQ(Item(kPropsAccuracyPercent), "51");
  // Changed while the window is open, then read after closing and reopening, to show that closing
  // does not discard it.
  SetPropertiesAccuracyPosition(0.75);
  CloseSolidProperties();
  ShowSolidProperties(s);
  EXPECT_EQ(Item(kPropsAccuracyPercent), "75");
  // Pairs of item and picture number; -1 is the answer for an item without a picture.
  const int16_t pictures[][2] = {{13, 31500}, {14, 31501}, {11, -1}, {1, -1}};
  for (const auto& p : pictures) EXPECT_EQ(PropertiesItemPicture(p[0]), p[1]) << p[0];
  // The position outlasts this test, and the percentage is part of what the window draws, so a
  // leftover 0.75 could upset the comparison with the golden.
  SetPropertiesAccuracyPosition(0.51);
}


// The window's pixels against a golden, each component within 24 and at most 1 pixel in 5000
// beyond that: few enough that a changed text or value shows.
std::string CompareWindow(int16_t number, const std::string& name) {
  WindowPtr w = GetWindowOfNumber(number);
  // Takes the whole content area of the window, so a difference anywhere in it counts.
  const item_pixels::Pixels drawn = item_pixels::Grab(w, w->portRect);
  // An empty string means the pixels agree, which is what the caller expects.
  return kvtest::CompareRGBWithGoldenWithin(drawn.width, drawn.height, drawn.rgb,
                                            std::string(KV_TEST_DATA) + "/" + name + ".png", name,
                                            "/tmp/kv-" + name + "-drawn.png", 24, 5000);
}

TEST_F(BodyPropertiesWindow, ABlockLooksAsTheGolden) {
  const int32_t s = Cube(0.0254, "Block");
  GetSolidRecPtr(s)->opKind = 1;  // made as a block: entry 2 of the operation kinds
  SetSolidComment(s, "one inch");
  ShowSolidProperties(s);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  // Has to come before drawing, so that the computed values are in the picture.
  Hit(kPropsCompute);  // a 1-inch cube: 6 in2 and 1 in3
  // The two texts are checked before the pixels: a wrong number then fails with a readable message
  // instead of an image difference.
  ASSERT_EQ(Item(kPropsArea), "6");
  ASSERT_EQ(Item(kPropsVolume), "1");
  WindowPtr w = GetWindowOfNumber(W);
  // The window is shown first and drawn explicitly, since no event loop runs here to do it before
  // the pixels are read.
  ShowWindow(w);
  DrawDialog(w);
  EXPECT_EQ(CompareWindow(W, "body_properties_window"), "");
}

}  // namespace
}  // namespace solidtest
