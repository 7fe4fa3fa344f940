// The multiple body properties dialog headless, from the program's own dialog resource, over
// block solids of the test kit with pictures of one ink each: the values applied to every listed
// solid, a refused tolerance, a click on the row of pictures, the row's cells, scrolling and
// deselection, the tints, and the dialog's look against a golden picture.
#include "solids/windows/multi_body_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_codec.h"
#include "toolkit/tests/item_pixels.h"
#include "platform/tests/support/golden_png.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/solid_icon_list.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/bag_thumbnails.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/scroll_items.h"
#include "toolkit/table/window_table.h"

namespace {

// The tests open the dialog on a selection of small blocks, hit its items by number and read the
// results back from the solids, the items and the window's pixels. The selection list feeds the
// row of pictures when the dialog opens, the row's hit test turns a click into a solid, and Apply
// writes the typed values to the listed solids. Selection, current solid, redraw flag and edited
// solid are shared by the whole program, so the fixture or the test puts them back. Solids and
// their types are set up before the dialog opens, because it takes its values then.
constexpr int16_t W = kMultiPropsWindow;
// Base-ramp inks, one per solid, so that each picture shows in its own colour.
constexpr uint8_t kInks[] = {24, 40, 56, 30, 46, 62, 36};

// Reads a pixel in the window's local coordinates. GetCPixel works on the current port, so the
// dialog's port is made current for the call and the former one is restored.
RGBColor PixelAt(int16_t h, int16_t v) {
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowOfNumber(W));
  RGBColor c{};
  GetCPixel(h, v, &c);
  SetPort(saved);
  return c;
}

bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
bool Black(const RGBColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// Point takes the vertical coordinate first, which is why the top and bottom average leads.
Point CentreOf(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

// Fixture with three selected blocks, each with a stored picture in its own ink, so a pixel tells
// which solid is shown. Tests reach the solids by index, in the order they were selected.
class MultiBodyPropertiesTest : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    // The picture port is opened before NewSolid stores the first picture, and -1 leaves no
    // current solid, so the one found after opening was chosen by the dialog.
    OpenSolidPicturePort();
    InstallMultiBodyProperties();
    SetMulSolPropSolid(-1);
    for (int i = 0; i < 3; ++i) solids_.push_back(NewSolid(i));
  }
  void TearDown() override {
    // The dialog goes first, while the solids, the selection and the window table it works with
    // still exist. The base class takes those down last.
    CloseMultiBodyProperties();
    GetSolidSelectList().Clear(false);
    SetSolidListHooksExt(SolidListHooksExt{});
    SetMulSolPropSolid(-1);
    SetMulSolPropStripState(false);
    CloseSolidPicturePort();
    PaletteTest::TearDown();
  }
  // A selected block whose 70 x 70 picture is all one ink.
  int32_t NewSolid(int i) {
    // Makes the block, fills an offscreen port with its ink, stores that as the picture and
    // selects the solid. If the port can't be made, the test is marked failed and the solid comes
    // back unselected and without a picture.
    const int32_t s = AddBlock(("Block " + std::to_string(i + 1)).c_str());
    const Rect r{0, 0, 70, 70};
    CGrafPtr port = NewOffscreenPort(&r, 8);
    EXPECT_NE(port, nullptr);
    if (!port) return s;
    // The top two bits of rowBytes are flags, so they are masked off before it serves as the
    // distance between rows, which may be more than the 70 pixels drawn.
    PixMap* pm = *port->portPixMap;
    for (int v = 0; v < 70; ++v)
      for (int h = 0; h < 70; ++h)
        reinterpret_cast<uint8_t*>(pm->baseAddr)[v * (pm->rowBytes & 0x3FFF) + h] = kInks[i % 7];
    // The picture is stored while the port still exists; the port is disposed of right after.
    EXPECT_TRUE(StoreSolidPicture(s, port, 0));
    DisposeOffscreenPort(port);
    GetSolidSelectList().AddBody(s, false);
    return s;
  }
  // Opens the dialog and draws its row once, so that pixels can be read without waiting for an
  // update. The result may be null, hence the ASSERT_NE in the tests that use it.
  static CMulSolProp* Open() {
    OpenMultiBodyProperties();
    CMulSolProp* d = MultiBodyProperties();
    EXPECT_NE(d, nullptr) << "DLOG 15032";
    if (d && d->Row()) d->Row()->Draw(false);
    return d;
  }
  // Sends a click straight to the dialog's ItemHit, bypassing the search for the item under the
  // mouse. The caller names the item, and the point matters where the item looks at it, as the row
  // does. An event carries global coordinates, so the local point is converted with the dialog's
  // port current.
  static void HitAt(int16_t item, Point local) {
    Point global = local;
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(W));
    LocalToGlobal(&global);
    SetPort(saved);
    EventRecord e{};
    e.where = global;
    MultiBodyProperties()->ItemHit(item, e);
  }
  static void Hit(int16_t item) { HitAt(item, Point{0, 0}); }
  static std::string Item(int16_t item) {
    char text[256] = {};
    TKGetItemText(W, item, text);
    return text;
  }
  static std::string Comment(int32_t s) {
    char text[256] = {};
    return GetSolidComment(s, text);
  }
  static double Tolerance(int32_t s) {
    double t = 0;
    GetBodyFacetTolerance(GetSolidBiId(s), &t);
    return t;
  }
  static bool HasPicture(int32_t s) {
    int16_t rows = 0, columns = 0;
    return SolidPictureSize(s, &rows, &columns);
  }
  std::vector<int32_t> solids_;
};

TEST_F(MultiBodyPropertiesTest, ItOpensOnTheFirstSelectedSolidWithItsValues) {
  // Type 2 is set before opening, so the fixture radio can only be on if the dialog read it from
  // the solid.
  SetSolidType(solids_[0], 2);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetMulSolPropSolid(), solids_[0]);
  EXPECT_NEAR(GetItemReal(W, kMultiTolerance), Tolerance(solids_[0]), 1e-10);
  EXPECT_EQ(TKGetItemValue(W, kMultiTypeFixture), 1) << "the radio of the solid's type";
  EXPECT_EQ(TKGetItemValue(W, kMultiTypePart), 0);
  EXPECT_TRUE(TKIsItemEnabled(W, kMultiApply));
  EXPECT_EQ(MultiBodyProperties()->Row()->Entries(), solids_);
}

TEST_F(MultiBodyPropertiesTest, ApplyGivesEveryListedSolidTheTypeToleranceAndComment) {
  // A fourth solid outside the selection keeps its values.
  const int32_t outside = NewSolid(3);
  // NewSolid selects what it makes, so the fourth is taken out again before the dialog fills its
  // row.
  GetSolidSelectList().RemoveBody(outside, false);
  const double outsideTolerance = Tolerance(outside);
  // Each starts from another tolerance, so that 0.01 is seen arriving.
  for (int32_t s : solids_) {
    SetBodyFacetTolerance(GetSolidBiId(s), 0.003);
    ASSERT_NEAR(Tolerance(s), 0.003, 1e-12);
  }
  ASSERT_NE(Open(), nullptr);
  // The pictures must be there beforehand, or their absence after Apply would prove nothing.
  for (int32_t s : solids_) ASSERT_TRUE(HasPicture(s));
  Hit(kMultiTypeStock2);
  EXPECT_EQ(TKGetItemValue(W, kMultiTypeStock2), 1);
  EXPECT_EQ(TKGetItemValue(W, kMultiTypePart), 0) << "one radio of the group on";
  SetItemRealPrec(W, kMultiTolerance, 0.01, 10);
  TKSetItemText(W, kMultiComment, "second stock, three of them");
  // Cleared just before Apply, so that the flag found set below was set by Apply.
  SetMulSolPropStripState(false);
  Hit(kMultiApply);
  for (int32_t s : solids_) {
    EXPECT_EQ(SolidTypeOf(s), 3) << s;
    EXPECT_NEAR(Tolerance(s), 0.01, 1e-12) << s;
    EXPECT_EQ(Comment(s), "second stock, three of them") << s;
    EXPECT_FALSE(HasPicture(s)) << s << ": the thumbnail is dropped";
  }
  EXPECT_EQ(SolidTypeOf(outside), 0);
  EXPECT_EQ(Comment(outside), "");
  EXPECT_DOUBLE_EQ(Tolerance(outside), outsideTolerance);
  EXPECT_TRUE(HasPicture(outside));
  // The row's pictures are drawn again at the next idle pass, once.
  EXPECT_TRUE(MulSolPropStripState());
  // The idle call answers true when it had a redraw to do and clears the flag, so the second call
  // finds nothing.
  EXPECT_TRUE(MulSolPropIdle());
  EXPECT_FALSE(MulSolPropStripState());
  EXPECT_FALSE(MulSolPropIdle());
}

TEST_F(MultiBodyPropertiesTest, EachRadioGivesItsType) {
  struct Case {
    int16_t radio;
    int32_t type;
  };
  const Case cases[] = {{kMultiTypePart, 0}, {kMultiTypeStock, 1}, {kMultiTypeFixture, 2},
                        {kMultiTypeStock2, 3}, {kMultiTypeFixture2, 4}};
  ASSERT_NE(Open(), nullptr);
  // The part radio goes last because new solids already have type 0. Coming after type 4, it has
  // to change them to pass.
  for (const Case& c : {cases[1], cases[2], cases[3], cases[4], cases[0]}) {
    Hit(c.radio);
    Hit(kMultiApply);
    for (int32_t s : solids_) EXPECT_EQ(SolidTypeOf(s), c.type) << "radio " << c.radio;
    EXPECT_EQ(MultiTypeOfRadio(c.radio), c.type);
  }
}

TEST_F(MultiBodyPropertiesTest, ARefusedToleranceChangesNoSolid) {
  ASSERT_NE(Open(), nullptr);
  const double before = Tolerance(solids_[1]);
  // Zero, a negative number and an empty field are each refused.
  for (const char* text : {"0", "-0.5", ""}) {
    // The log is emptied on each pass, so the count of one belongs to this text alone.
    OSKClearMessageBoxLog();
    TKSetItemText(W, kMultiTolerance, text);
    TKSetItemText(W, kMultiComment, "not taken");
    Hit(kMultiTypeFixture);
    Hit(kMultiApply);
    EXPECT_EQ(OSKMessageBoxLog().size(), 1u) << "'" << text << "': one alert";
    // Type and comment were changed in the dialog as well, so this shows that a refused tolerance
    // holds back all the values, not just itself.
    for (int32_t s : solids_) {
      EXPECT_EQ(SolidTypeOf(s), 0) << text;
      EXPECT_EQ(Comment(s), "") << text;
      EXPECT_TRUE(HasPicture(s)) << text;
    }
    EXPECT_DOUBLE_EQ(Tolerance(solids_[1]), before) << text;
  }
}

TEST_F(MultiBodyPropertiesTest, ClickingAPictureChangesTheCurrentSolidAndItsPictureOnly) {
  ASSERT_NE(Open(), nullptr);
  SolidIconList* row = MultiBodyProperties()->Row();
  SetItemRealPrec(W, kMultiTolerance, 0.004, 10);
  TKSetItemText(W, kMultiComment, "typed, not applied");
  Hit(kMultiTypeFixture2);
  // The large picture is drawn by hand, since a hit on an item does not wait for a window update.
  DrawCurrentSolidPicture();
  const Point picture = CentreOf(TKGetItemRecRect(W, kMultiPicture));
  const RGBColor first = PixelAt(picture.h, picture.v);
  ASSERT_TRUE(Same(first, PixelAt(CentreOf(row->CellRect(0)).h, CentreOf(row->CellRect(0)).v)))
      << "item 9 shows the first solid as its cell does";
  // The third solid has ink 56 and the first ink 24, so the change shows in the centre pixel.
  HitAt(kMultiRow, CentreOf(row->CellRect(2)));
  EXPECT_EQ(GetMulSolPropSolid(), solids_[2]);
  const Point third = CentreOf(row->CellRect(2));
  EXPECT_TRUE(Same(PixelAt(picture.h, picture.v), PixelAt(third.h, third.v))) << "item 9 shows the third";
  EXPECT_FALSE(Same(PixelAt(picture.h, picture.v), first));
  // What was typed survives the click: a new current solid does not load its own values over the
  // items.
  EXPECT_NEAR(GetItemReal(W, kMultiTolerance), 0.004, 1e-12);
  EXPECT_EQ(Item(kMultiComment), "typed, not applied");
  EXPECT_EQ(TKGetItemValue(W, kMultiTypeFixture2), 1);
  EXPECT_EQ(TKGetItemValue(W, kMultiTypePart), 0);
  // Beside every picture: the solid shown stays.
  HitAt(kMultiRow, CentreOf(row->CellRect(4)));
  EXPECT_EQ(GetMulSolPropSolid(), solids_[2]);
}

TEST_F(MultiBodyPropertiesTest, ThreeSolidsInRoomForFiveLeaveTwoBlackCellsThatAnswerMinusTwo) {
  ASSERT_NE(Open(), nullptr);
  SolidIconList* row = MultiBodyProperties()->Row();
  EXPECT_EQ(row->VisibleCells(), 5);
  // With all entries in view the scroll count is 0, not 1.
  EXPECT_EQ(row->ScrollCount(), 0);
  WindowPtr w = GetWindowOfNumber(W);
  auto global = [&](Point p) {
    GrafPtr saved = GetQDPort();
    SetPort(w);
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  for (int32_t i = 0; i < 5; ++i) {
    const Rect cell = row->CellRect(i);
    // Cells repeat every 65 pixels from 10 and give up their first two: cell 0 runs from 12 to 75
    // and cell 1 from 77 to 140. The right edge is exclusive, so 75 and 76 lie between them.
    EXPECT_EQ(cell.left, 10 + i * 65 + 2);
    EXPECT_EQ(cell.right, 10 + (i + 1) * 65);
    EXPECT_EQ(cell.top, 10);
    EXPECT_EQ(cell.bottom, 75);
    const Point c = CentreOf(cell);
    // -2 stands for a point in the row's item that meets no solid, while -1 means that the item is
    // not the row or that the row is empty.
    const int32_t expected = i < 3 ? solids_[size_t(i)] : -2;
    EXPECT_EQ(row->HitTest(global(c), kMultiRow), expected) << "cell " << i;
    EXPECT_EQ(Black(PixelAt(c.h, c.v)), i >= 3) << "cell " << i;
  }
  // The two pixels between cells belong to none.
  EXPECT_EQ(row->HitTest(global(Point{40, int16_t(10 + 65)}), kMultiRow), -2);
  EXPECT_EQ(row->HitTest(global(CentreOf(row->CellRect(0))), kMultiPicture), -1) << "another item";
  EXPECT_EQ(row->HitTest(global(CentreOf(TKGetItemRecRect(W, kMultiRowScroll))), kMultiRowScroll), -1);
  // After Clear the same point that gave the first solid answers -1 rather than -2, because no
  // entries are left.
  row->Clear();
  EXPECT_EQ(row->HitTest(global(CentreOf(row->CellRect(0))), kMultiRow), -1) << "an empty row";
}

TEST_F(MultiBodyPropertiesTest, TheScrollValueIsTheFirstEntryShown) {
  // Four more solids make seven, selected before the dialog opens so that the row lists them all.
  for (int i = 3; i < 7; ++i) solids_.push_back(NewSolid(i));
  ASSERT_NE(Open(), nullptr);
  SolidIconList* row = MultiBodyProperties()->Row();
  // Five of seven fit, so the first cell can hold entry 0, 1 or 2: 7 - 5 + 1 = 3 positions, with 2
  // as the highest scroll value.
  EXPECT_EQ(row->ScrollCount(), 3) << "7 solids, 5 cells";
  EXPECT_EQ(TKGetScrollBarMax(W, kMultiRowScroll), 2);
  TKSetScrollBarValue(W, kMultiRowScroll, 2);
  // Setting the scroll value is followed by a draw, so that the cells tested next match what the
  // row shows.
  row->Draw(false);
  const Point first = CentreOf(row->CellRect(0));
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowOfNumber(W));
  Point global = first;
  LocalToGlobal(&global);
  SetPort(saved);
  EXPECT_EQ(row->HitTest(global, kMultiRow), solids_[2]);
  // The last cell shows the last solid; none is past it.
  const Point last = CentreOf(row->CellRect(4));
  Point lastGlobal = last;
  SetPort(GetWindowOfNumber(W));
  LocalToGlobal(&lastGlobal);
  SetPort(saved);
  // Cell 4 at scroll value 2 is entry 2 + 4 = 6, the last of the seven.
  EXPECT_EQ(row->HitTest(lastGlobal, kMultiRow), solids_[6]);
  HitAt(kMultiRow, first);
  EXPECT_EQ(GetMulSolPropSolid(), solids_[2]);
}

TEST_F(MultiBodyPropertiesTest, ASolidThatLeftTheSelectionLeavesTheRowAtTheNextDraw) {
  ASSERT_NE(Open(), nullptr);
  SolidIconList* row = MultiBodyProperties()->Row();
  GetSolidSelectList().RemoveBody(solids_[0], false);
  // The row keeps its own list of entries; Draw is where solids no longer selected are dropped
  // from it.
  ASSERT_EQ(row->Entries(), solids_) << "not before the draw";
  row->Draw(false);
  EXPECT_EQ(row->Entries(), (std::vector<int32_t>{solids_[1], solids_[2]}));
  const Point c = CentreOf(row->CellRect(0));
  Point g = c;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowOfNumber(W));
  LocalToGlobal(&g);
  SetPort(saved);
  EXPECT_EQ(row->HitTest(g, kMultiRow), solids_[1]) << "the next entry took the cell";
  // Two entries remain, so the third cell, which held a picture before, must have been painted
  // over in black.
  EXPECT_TRUE(Black(PixelAt(CentreOf(row->CellRect(2)).h, CentreOf(row->CellRect(2)).v)));
}

TEST_F(MultiBodyPropertiesTest, RemovingSolidsNamesTheNextCurrentAndDisablesTheItemsAtTheEnd) {
  ASSERT_NE(Open(), nullptr);
  // Taking out the current solid makes the next entry current. When the last one goes, the current
  // solid is -1 and the items are disabled.
  RemoveFromMulSolProp(solids_[0]);
  EXPECT_EQ(GetMulSolPropSolid(), solids_[1]);
  EXPECT_TRUE(TKIsItemEnabled(W, kMultiApply));
  RemoveFromMulSolProp(solids_[1]);
  RemoveFromMulSolProp(solids_[2]);
  EXPECT_EQ(GetMulSolPropSolid(), -1);
  EXPECT_FALSE(TKIsItemEnabled(W, kMultiApply));
  EXPECT_FALSE(TKIsItemEnabled(W, kMultiTypeStock2));
  const Point p = CentreOf(TKGetItemRecRect(W, kMultiPicture));
  DrawCurrentSolidPicture();
  EXPECT_TRUE(Black(PixelAt(p.h, p.v))) << "no current solid: a black picture";
  // Shown again, it is current and the items come back.
  ShowSolidInMulSolProp(solids_[2]);
  EXPECT_EQ(GetMulSolPropSolid(), solids_[2]);
  EXPECT_TRUE(TKIsItemEnabled(W, kMultiApply));
  // The three were removed before, so the row holds just the solid shown again.
  EXPECT_EQ(MultiBodyProperties()->Row()->Entries(), std::vector<int32_t>{solids_[2]});
}

TEST_F(MultiBodyPropertiesTest, TheSelectionListTellsTheOpenDialogOfAReplacedSolid) {
  ASSERT_NE(Open(), nullptr);
  // A solid whose slot is freed is no longer valid: the list tells the dialog it left.
  const CBiId body = GetSolidBiId(solids_[1]);
  // The slot has to be freed before the replacement, as a solid that is still valid would not be
  // reported to the dialog as gone.
  ASSERT_TRUE(RemoveTemporarySolid(solids_[1], body));
  SetMulSolPropStripState(false);
  ASSERT_TRUE(GetSolidSelectList().ReplaceSolid(solids_[1], solids_[2]));
  // The third solid was listed already, so the replaced entry disappears and the third is not
  // listed twice.
  EXPECT_EQ(MultiBodyProperties()->Row()->Entries(), (std::vector<int32_t>{solids_[0], solids_[2]}));
  EXPECT_TRUE(MulSolPropStripState());
}

TEST_F(MultiBodyPropertiesTest, TintsFollowTheTypeAndTheEditedSolid) {
  struct Case {
    int32_t type;
    int16_t a, b;
  };
  // The first tint follows the type: 3 for a part, 1 for both stock types, 2 for both fixture
  // types. The second is 3 throughout.
  const Case cases[] = {{0, 3, 3}, {1, 1, 3}, {2, 2, 3}, {3, 1, 3}, {4, 2, 3}};
  for (const Case& c : cases) {
    SetSolidType(solids_[0], c.type);
    int16_t a = -1, b = -1;
    SolidIconTints(solids_[0], &a, &b);
    EXPECT_EQ(a, c.a) << "type " << c.type;
    EXPECT_EQ(b, c.b) << "type " << c.type;
    // The solid whose operation is being edited, whatever its type.
    SetEditSolid(true, solids_[0]);
    SolidIconTints(solids_[0], &a, &b);
    EXPECT_EQ(a, 2) << "edited, type " << c.type;
    EXPECT_EQ(b, 2) << "edited, type " << c.type;
    SolidIconTints(solids_[1], &a, &b);
    EXPECT_EQ(a, 3) << "another solid keeps its tints";
    // Editing ends on each pass, or the next type's first check would get the edit tints.
    SetEditSolid(false, -1);
  }
}

// The window's pixels against a golden, each component within 24 and at most 1 pixel in 200
// beyond that (the texts' glyph edges may fall differently).
std::string CompareWindow(const std::string& name) {
  WindowPtr w = GetWindowOfNumber(W);
  const item_pixels::Pixels drawn = item_pixels::Grab(w, w->portRect);
  // An empty string means that the window matches; otherwise the text describes the difference and
  // appears in the test's failure.
  return kvtest::CompareRGBWithGoldenWithin(drawn.width, drawn.height, drawn.rgb,
                                            std::string(KV_TEST_DATA) + "/" + name + ".png", name,
                                            "/tmp/kv-" + name + "-drawn.png", 24, 200);
}

TEST_F(MultiBodyPropertiesTest, ThreeSolidsLookAsTheGolden) {
  // The first block stays at type 0, so the golden covers three different tints: 3, 1 and 2.
  SetSolidType(solids_[1], 1);
  SetSolidType(solids_[2], 2);
  ASSERT_NE(Open(), nullptr);
  TKSetItemText(W, kMultiComment, "three blocks");
  WindowPtr w = GetWindowOfNumber(W);
  ShowWindow(w);
  // A window update alone draws the row, its scroll bar and the large picture.
  DrawDialog(w);
  EXPECT_EQ(CompareWindow("multi_body_properties"), "");
}

}  // namespace
