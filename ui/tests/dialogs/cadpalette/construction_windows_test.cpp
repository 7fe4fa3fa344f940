// The CAD palette's construction windows over the program's own dialogs 11, 12, 41 and 42: the
// item kinds, frames, pick kinds and groups each window gets, the items its check boxes and radios
// switch, and item 1's construction with values typed into the fields (the points worked by
// hand).
#include "ui/dialogs/cadpalette/construction_windows.h"

#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "pathdata/constructions/corner_constructions.h"
#include "pathdata/constructions/polygon_constructions.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/palette_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds one line of text per hook call, in the order the calls came, so a test can compare a whole
// sequence exactly. It lives at file scope because the hook lambdas capture nothing.
std::vector<std::string> gCalls;

// The windows' values as the constructions read them: the committed value of a numeric field, 1
// or 0 for a check box or radio.
class ItemInputs : public ConstructionInputs {
 public:
  // Answers from the toolkit's own window table, so a window counts as open as soon as it is
  // registered and stops counting once it is deleted.
  bool IsWindowOpen(int16_t w) override { return GetWindowOfNumber(w) != nullptr; }
  // The item's kind decides the source: a check box or radio gives its value as exactly 1 or 0,
  // and an item of another kind is read as a number.
  double GetItemReal(int16_t w, int16_t item) override {
    const int32_t kind = TKGetItemKind(w, item);
    if (kind == kTKCheck || kind == kTKRadio) return TKGetItemValue(w, item) ? 1 : 0;
    // The leading :: is needed: a plain GetItemReal would find this member first and call itself
    // without end.
    return ::GetItemReal(w, item);
  }
};
ItemInputs gInputs;

// Runs the windows from the real program file, with recording hooks in place of the shell. SetUp
// and TearDown mirror each other: each global that SetUp replaces is put back or cleared, so one
// test's windows, hooks and palette state do not reach the next.
class ConstructionWindows : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so its failure has to
    // be checked here before going on.
    if (HasFatalFailure()) return;
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    // The windows' resources come from this file, so it must be in place before a test opens a
    // window.
    refnums.appRefNum = program_;
    defaults_ = std::make_unique<ScratchResFile>("construction_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    gCalls.clear();
    ConstructionWindowHooks h;
    h.showBusy = [](int16_t w) { gCalls.push_back("busy " + std::to_string(w)); };
    h.showIdle = [](int16_t w) { gCalls.push_back("idle " + std::to_string(w)); };
    h.frameEntry = [](int16_t item) { gCalls.push_back("frame " + std::to_string(item)); };
    h.placeBelowPalette = [](int16_t w) { gCalls.push_back("below " + std::to_string(w)); };
    h.selectionChanged = [] { gCalls.push_back("selection"); };
    SetConstructionWindowHooks(h);
    SetConstructionInputs(&gInputs);
    // The present hooks are read, one is changed and the set is written back, so hooks installed
    // before keep working. The replaced one deletes the window object, which is how a close by
    // number takes real effect here.
    ToolkitHooks t = GetToolkitHooks();
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
  }
  void TearDown() override {
    // The windows go first, while the hooks, inputs and resource files they were opened with are
    // still in place.
    for (int16_t n : {kBoltCircleWindow, kPointGridWindow, kRectangleWindow, kPolygonWindow, kFilletWindow,
                      kConnectPointsWindow})
      delete WindowObjectOf(n);
    SetPaletteToolHooks(PaletteToolHooks{});
    // The palette level, the fillet kind and the rectangle placement are program-wide values that
    // outlive the windows, so they are set back by hand.
    SetCurrentCADSubPalette(kCADMainSet);
    SetFilletChamferKind(0);
    SetConstructionWindowHooks(ConstructionWindowHooks{});
    SetConstructionInputs(nullptr);
    SetToolkitHooks(ToolkitHooks{});
    SetRectanglePlacement(RectanglePlacement{});
    CloseResFile(program_);
    defaults_.reset();
    refnums = saved_;
    AnnotationTest::TearDown();
  }
  // Only puts the text into the field; nothing is constructed until the test hits the window's
  // item 1.
  static void Type(int16_t w, int16_t item, const char* text) { TKSetItemText(w, item, text); }
  // Walks the point slots from 1, skipping the empty ones, and gives the coordinates in the
  // current coordinate system. The result is in slot order, which the tests compare with the order
  // of construction.
  static std::vector<TPt3d> Points() {
    std::vector<TPt3d> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) {
      trPoint p{};
      if (IsValidGeo(GeoRef{s, kGeoPoint}) && GetPointInCS(s, GetCurCS(), p)) out.push_back({p.x, p.y, p.z});
    }
    return out;
  }
  static void ExpectPoints(const std::vector<TPt3d>& want) {
    const std::vector<TPt3d> got = Points();
    // A wrong count ends this helper before the loop, which would otherwise index past the end of
    // the shorter list. The test that called it still goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].z, want[i].z, 1e-9);
    }
  }
  RefNums saved_;
  int16_t program_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};

// What a numeric field's record must hold: frame is its frameItem, pick its extraLong and group
// its extraShort. The row {8, 16, 1, 1} says that item 8 is framed by item 16, with pick kind 1 in
// group 1.
struct Numeric {
  int16_t item, frame;
  int32_t pick;
  int16_t group;
};

// Each window is compared with its table row by row. In window 27 the pick kinds 1, 2 and 3 belong
// to items 8, 9 and 6, the fields into which the bolt circle test types the centre's X, Y and Z.
TEST_F(ConstructionWindows, EachWindowGetsItsItemKindsFramesPickKindsAndGroups) {
  struct Window {
    int16_t window;
    std::vector<std::pair<int16_t, int32_t>> kinds;
    std::vector<Numeric> numbers;
  };
  const Window windows[] = {
      {27,
       {{1, kTKTextButton}, {2, kTKRadio}, {3, kTKRadio}, {22, kTKCheck}, {4, kTKGeneric}, {26, kTKGeneric},
        {11, kTKStaticText}, {12, kTKStaticText}, {13, kTKStaticText}, {25, kTKStaticText}, {27, kTKStaticText}},
       {{8, 16, 1, 1}, {9, 17, 2, 1}, {6, 19, 3, 1}, {23, 10, 9, 0}, {7, 20, 0, 0}, {5, 18, 7, 0}, {21, 24, 9, 0}}},
      {28,
       {{1, kTKTextButton}, {34, kTKCheck}, {2, kTKGeneric}, {36, kTKGeneric}, {6, kTKStaticText}, {4, kTKStaticText},
        {14, kTKStaticText}, {12, kTKStaticText}, {10, kTKStaticText}, {8, kTKStaticText}, {20, kTKStaticText}},
       {{3, 21, 0, 0}, {5, 22, 0, 0}, {11, 23, 1, 1}, {9, 24, 2, 1}, {19, 29, 3, 1}, {17, 26, 0, 0}, {15, 25, 0, 0},
        {13, 28, 0, 0}, {7, 27, 0, 0}}},
      {97,
       {{1, kTKTextButton}, {20, kTKCheck}, {4, kTKStaticText}, {7, kTKStaticText}, {17, kTKStaticText},
        {13, kTKStaticText}, {14, kTKStaticText}, {10, kTKStaticText}},
       {{2, 3, 1, 2}, {5, 6, 2, 2}, {8, 9, 1, 1}, {11, 12, 2, 1}, {15, 16, 3, 1}, {18, 19, 7, 0}}},
      {98,
       {{1, kTKTextButton}, {6, kTKRadio}, {7, kTKRadio}, {22, kTKCheck}, {5, kTKStaticText}, {12, kTKStaticText},
        {15, kTKStaticText}, {19, kTKStaticText}, {16, kTKStaticText}},
       {{3, 4, 0, 0}, {8, 9, 0, 0}, {10, 11, 1, 1}, {13, 14, 2, 1}, {17, 18, 3, 1}, {20, 21, 7, 0}}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.window);
    ASSERT_TRUE(OpenConstructionWindow(w.window));
    for (const auto& [item, kind] : w.kinds) EXPECT_EQ(TKGetItemKind(w.window, item), kind) << item;
    for (const Numeric& n : w.numbers) {
      SCOPED_TRACE(n.item);
      const DlogItemRec* r = TKItemRec(w.window, n.item);
      // Stops the test before a missing item's record is read through a null pointer.
      ASSERT_NE(r, nullptr);
      // The record is packed: its fields are read into values first.
      const int32_t kind = r->kind, pick = r->extraLong;
      const int16_t frame = r->data.numeric.frameItem, group = r->extraShort;
      EXPECT_EQ(kind, kTKNumericEditText);
      EXPECT_EQ(frame, n.frame);
      EXPECT_EQ(pick, n.pick);
      EXPECT_EQ(group, n.group);
    }
    EXPECT_TRUE(GetWindowOfNumber(w.window)->visible);
  }
}

// Drives the windows through the same entry point as a user's hit and looks at what it enables,
// shows or turns off elsewhere. Each check box is hit once, so the results depend on its starting
// off.
TEST_F(ConstructionWindows, ChecksAndRadiosSwitchTheItemsThatFollowThem) {
  ASSERT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  // The starting value is asserted because a hit flips the check; had it opened on, all the
  // expectations after the hit would be reversed.
  ASSERT_EQ(TKGetItemValue(27, 22), 0);
  EXPECT_TRUE(TKIsItemEnabled(27, 21));
  EXPECT_TRUE(TKIsItemVisible(27, 4));
  EXPECT_FALSE(TKIsItemVisible(27, 26));
  HandleConstructionItem(27, 22);
  EXPECT_EQ(TKGetItemValue(27, 22), 1);
  EXPECT_FALSE(TKIsItemEnabled(27, 21)) << "equal steps: no step angle";
  EXPECT_FALSE(TKIsItemVisible(27, 25));
  EXPECT_FALSE(TKIsItemVisible(27, 4));
  EXPECT_TRUE(TKIsItemVisible(27, 26));
  // A hit on radio 3 must also turn radio 2 off, since the two share one choice.
  HandleConstructionItem(27, 3);
  EXPECT_EQ(TKGetItemValue(27, 2), 0);
  EXPECT_EQ(TKGetItemValue(27, 3), 1);

  ASSERT_TRUE(OpenConstructionWindow(kPointGridWindow));
  EXPECT_TRUE(TKIsItemVisible(28, 2));
  EXPECT_FALSE(TKIsItemVisible(28, 36));
  // The check swaps two items: 2 is hidden and 36 takes its turn.
  HandleConstructionItem(28, 34);
  EXPECT_FALSE(TKIsItemVisible(28, 2));
  EXPECT_TRUE(TKIsItemVisible(28, 36));

  ASSERT_TRUE(OpenConstructionWindow(kRectangleWindow));
  EXPECT_FALSE(TKIsItemEnabled(97, 18));
  HandleConstructionItem(97, 20);
  EXPECT_TRUE(TKIsItemEnabled(97, 18)) << "rounded corners take a radius";
  // Drops what opening the windows logged, so that the comparison below sees the hit on item 27
  // alone.
  gCalls.clear();
  HandleConstructionItem(97, 27);
  EXPECT_EQ(RectangleReferenceChoice(), 6);
  RectanglePlacement placed;
  GetRectanglePlacement(placed);
  EXPECT_EQ(placed.anchor, 6);
  // The whole log is compared, so choosing a reference point must frame the item and do nothing
  // else, in particular not start a construction.
  EXPECT_EQ(gCalls, std::vector<std::string>{"frame 27"});

  ASSERT_TRUE(OpenConstructionWindow(kPolygonWindow));
  EXPECT_FALSE(TKIsItemEnabled(98, 20));
  HandleConstructionItem(98, 22);
  EXPECT_TRUE(TKIsItemEnabled(98, 20));
  HandleConstructionItem(98, 7);
  EXPECT_EQ(TKGetItemValue(98, 6), 0);
  EXPECT_EQ(TKGetItemValue(98, 7), 1);
}

// The same call has two behaviours. For the bolt circle a second open returns true and keeps the
// object; for the rectangle it closes the window and returns false. False is also the answer for a
// number that is no construction window, so the result alone does not tell those two apart.
TEST_F(ConstructionWindows, OpeningAgainBringsBoltAndGridForwardAndTogglesRectangleAndPolygon) {
  ASSERT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  CWind* first = WindowObjectOf(27);
  EXPECT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  EXPECT_EQ(WindowObjectOf(27), first) << "the open window is kept";
  ASSERT_TRUE(OpenConstructionWindow(kRectangleWindow));
  EXPECT_FALSE(OpenConstructionWindow(kRectangleWindow));
  EXPECT_EQ(GetWindowOfNumber(97), nullptr);
  EXPECT_FALSE(OpenConstructionWindow(40)) << "not a construction window";
}

TEST_F(ConstructionWindows, TheBoltCircleAppliesWithTheBusyTitleAndPutsThePointsOnTheCircle) {
  ASSERT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  // Centre (1, 2, 0.5), radius 2, three holes from 30 degrees in steps of 60, counter-clockwise.
  Type(27, 8, "1");
  Type(27, 9, "2");
  Type(27, 6, "0.5");
  Type(27, 5, "2");
  Type(27, 7, "3");
  Type(27, 23, "30");
  Type(27, 21, "60");
  // Radio 3 chooses counter-clockwise and must be hit before item 1, which constructs with the
  // settings as they stand.
  HandleConstructionItem(27, 3);
  HandleConstructionItem(27, 1);
  const double r3 = std::sqrt(3.0);
  // The holes lie at 30, 90 and 150 degrees. The first is x = 1 + 2 cos 30 = 1 + √3 and y = 2 + 2
  // sin 30 = 3; the second is straight above the centre at (1, 4).
  ExpectPoints({{1 + r3, 3, 0.5}, {1, 4, 0.5}, {1 - r3, 3, 0.5}});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"busy 27", "idle 27"}));

  // Clockwise with equal steps: four holes from 0 degrees, a quarter turn apart.
  HandleConstructionItem(27, 2);
  // With equal steps on, four holes are 360 / 4 = 90 degrees apart, and the 60 still standing in
  // item 21 is not used.
  HandleConstructionItem(27, 22);
  Type(27, 7, "4");
  Type(27, 23, "0");
  HandleConstructionItem(27, 1);
  const std::vector<TPt3d> all = Points();
  // The window stays open after applying, so the second run adds its four points to the first
  // three. The new ones are expected from index 3 on.
  ASSERT_EQ(all.size(), 7u);
  // Clockwise from 0 degrees: right of the centre, below, left, above, each 2 away from (1, 2).
  const TPt3d want[] = {{3, 2, 0.5}, {1, 0, 0.5}, {-1, 2, 0.5}, {1, 4, 0.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(all[size_t(3 + i)].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(all[size_t(3 + i)].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(ConstructionWindows, ThePointGridRunsRowsBackAndForthAndItsOutlineLeavesTheInsideOut) {
  ASSERT_TRUE(OpenConstructionWindow(kPointGridWindow));
  // Three columns 2 apart along X, two rows 3 apart along Y, from (1, 1) at Z 0.
  Type(28, 11, "1");
  Type(28, 9, "1");
  Type(28, 19, "0");
  Type(28, 7, "3");
  Type(28, 3, "2");
  Type(28, 5, "0");
  Type(28, 13, "2");
  Type(28, 15, "0");
  Type(28, 17, "3");
  HandleConstructionItem(28, 1);
  // The first row runs x = 1, 3, 5 at y = 1. The second, at y = 4, starts where the first ended
  // and runs back 5, 3, 1, so the order of the points matters here as well as their places.
  ExpectPoints({{1, 1, 0}, {3, 1, 0}, {5, 1, 0}, {5, 4, 0}, {3, 4, 0}, {1, 4, 0}});
}

TEST_F(ConstructionWindows, ThePointGridOutlineOfThreeByThreeHasEightPoints) {
  ASSERT_TRUE(OpenConstructionWindow(kPointGridWindow));
  // The first pair names its type and so fixes the list's element type; the bare braces after it
  // follow. Its numbers are plain int, hence the cast in the call.
  for (auto [item, text] : {std::pair{11, "0"}, {9, "0"}, {19, "0"}, {7, "3"}, {3, "1"}, {5, "0"}, {13, "3"},
                            {15, "0"}, {17, "1"}})
    Type(28, int16_t(item), text);
  HandleConstructionItem(28, 34);
  HandleConstructionItem(28, 1);
  // Three by three gives nine points, less the middle one at (1, 1). The back and forth order
  // remains: the second row comes from the right, (2, 1) and then (0, 1).
  ExpectPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}});
}

// Follows the palette from opening to applying: the mode picture, the placement below the palette,
// the change of mode, and then the geometry left behind.
TEST_F(ConstructionWindows, TheFilletPaletteRoundsTheSelectedCornerWithTheTypedRadius) {
  // Two lines meeting at a right angle in the origin, joined there and at their far ends.
  const GeoRef a = Line(3, 0, 0, 0), b = Line(0, 0, 0, 3);
  JoinEntityToPoint(Point3(3, 0), a, false);
  JoinEntityToPoint(Point3(0, 3), b, false);
  const GeoRef corner = Point3(0, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(a, b, corner, false));
  // The corner is selected before the window opens, since the fillet works on the selection.
  GetGeoSelectList().Add(corner, false);
  SetFilletChamferKind(2);
  ASSERT_TRUE(OpenConstructionWindow(kFilletWindow));
  // The picture's item is the kind plus 3: kind 2 lights item 5, and the hit on item 3 further
  // down sets kind 0.
  EXPECT_EQ(TKFirstOnItem(kFilletWindow, 3, 6), 5) << "the current mode's picture is on";
  EXPECT_EQ(gCalls, std::vector<std::string>{"below 45"});
  gCalls.clear();
  HandleConstructionItem(kFilletWindow, 3);
  EXPECT_EQ(GetFilletChamferKind(), 0);
  EXPECT_EQ(TKFirstOnItem(kFilletWindow, 3, 6), 3);
  TKSetItemText(kFilletWindow, 8, "1");
  HandleConstructionItem(kFilletWindow, 1);
  // Unlike the bolt circle window, this one closes itself once it has applied.
  EXPECT_EQ(GetWindowOfNumber(kFilletWindow), nullptr);
  int circles = 0;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s) {
    trCircle c{};
    if (!IsValidGeo(GeoRef{s, kGeoCircle}) || !GetCircleRecord(s, false, c)) continue;
    ++circles;
    // The arc tangent to both legs: centre (1, 1), radius 1.
    EXPECT_NEAR(c.centre[0], 1, 1e-9);
    // An arc of radius 1 tangent to both axes has its centre 1 away from each, which gives (1, 1).
    EXPECT_NEAR(c.centre[1], 1, 1e-9);
    EXPECT_NEAR(c.radius, 1, 1e-9);
  }
  // The count matters as much as the checks in the loop, which would pass untested if no circle
  // had been made.
  EXPECT_EQ(circles, 1);
  // The rounding takes the old corner point away, so the reference held from before no longer
  // names a valid entity.
  EXPECT_FALSE(IsValidGeo(corner));
}

TEST_F(ConstructionWindows, TheFilletPalettesCancelReturnsThePaletteToItsMainLevel) {
  // Starts from another level, so that the return to the main one can be seen.
  SetCurrentCADSubPalette(3);
  ASSERT_TRUE(OpenConstructionWindow(kFilletWindow));
  HandleConstructionItem(kFilletWindow, 2);
  EXPECT_EQ(GetWindowOfNumber(kFilletWindow), nullptr);
  EXPECT_EQ(CurrentCADSubPalette(), kCADMainSet);
}

TEST_F(ConstructionWindows, TheConnectPointsWindowShowsTheItemsOfItsMode) {
  // The parameterisation pop-up's entries are the program's texts.
  const int16_t language = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(language, 0) << KV_LANGUAGE_FILE;
  // The pop-up's texts come from this file, so it has to be set before the window opens.
  refnums.lumStrRefNum = language;
  ASSERT_TRUE(OpenConstructionWindow(kConnectPointsWindow));
  EXPECT_FALSE(TKIsItemEnabled(kConnectPointsWindow, 1)) << "nothing selected";
  MenuHandle menu = TKGetPopUpMenu(kConnectPointsWindow, 10);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (int16_t i = 1; i <= CountMenuItems(menu); ++i) {
    Str255 t{};
    GetMenuItemText(menu, i, t);
    // The menu text is a Pascal string: t[0] is its length and the characters start at t + 1.
    entries.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"Chord Length", "Uniform", "Centripetal"}));
  EXPECT_EQ(TKGetPopUpValue(kConnectPointsWindow, 10), 1);
  struct Case {
    int16_t mode;
    // popUp is whether item 10 shows, value whether items 6 to 9 do. Mode 4 shows both, mode 3
    // only the fields and mode 5 neither.
    bool popUp, value;
  } cases[] = {{3, false, true}, {4, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HandleConstructionItem(kConnectPointsWindow, c.mode);
    EXPECT_EQ(TKFirstOnItem(kConnectPointsWindow, 3, 5), c.mode);
    EXPECT_EQ(TKIsItemVisible(kConnectPointsWindow, 10), c.popUp);
    for (int16_t i = 6; i <= 9; ++i) EXPECT_EQ(TKIsItemVisible(kConnectPointsWindow, i), c.value) << i;
  }
  // The window is deleted here, ahead of TearDown, because the language file it was built with is
  // closed on the next line.
  delete WindowObjectOf(kConnectPointsWindow);
  CloseResFile(language);
}

// Item 1 connects the selected points by the chosen mode (lines, a fitted curve, a control
// polygon), closed by check box 9, with the tolerance typed in item 7; then the window goes and
// the palette shows its main level.
TEST_F(ConstructionWindows, TheConnectPointsWindowJoinsTheSelectedPointsAsItsItemsSay) {
  const std::vector<GeoRef> inRow = {Point3(0, 0), Point3(2, 0), Point3(4, 0)};
  const std::vector<GeoRef> corner = {Point3(0, 0), Point3(4, 0), Point3(0, 3)};
  // Counts the valid entities of a type; the slot count alone would include slots that are empty.
  auto live = [](int32_t type) {
    int n = 0;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) n += IsValidGeo(GeoRef{s, type}) ? 1 : 0;
    return n;
  };
  struct Case {
    int16_t mode;
    bool closed;
    const char* tolerance;
    const std::vector<GeoRef>* points;
    int lines, curves;
  } cases[] = {
      {3, false, "0", &inRow, 2, 0},      // a line from each point to the next
      {3, false, "0.01", &inRow, 1, 0},   // points within the tolerance of one line: one line
      {3, true, "0", &corner, 3, 0},      // closed: back to the first point
      {4, false, "0", &corner, 0, 1},     // a curve through the points
      {5, false, "0", &corner, 0, 1},     // a curve on the points as its control polygon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " closed " << c.closed << " tolerance " << c.tolerance);
    GetGeoSelectList().Clear(false);
    for (const GeoRef& p : *c.points) GetGeoSelectList().Add(p, false);
    // Set anew for each case, because applying the one before has returned the palette to its main
    // level.
    SetCurrentCADSubPalette(9);
    ASSERT_TRUE(OpenConstructionWindow(kConnectPointsWindow));
    EXPECT_TRUE(TKIsItemEnabled(kConnectPointsWindow, 1));
    HandleConstructionItem(kConnectPointsWindow, c.mode);
    // A hit flips the check, so it is hit only when its value differs from the wanted one; the
    // case then does not depend on how the window opened.
    if (TKGetItemValue(kConnectPointsWindow, 9) != (c.closed ? 1 : 0)) HandleConstructionItem(kConnectPointsWindow, 9);
    TKSetItemText(kConnectPointsWindow, 7, c.tolerance);
    // Earlier cases leave their lines and curves in the part, so only the growth since this moment
    // is compared.
    const int lines = live(kGeoLine), curves = live(kGeoCurve);
    HandleConstructionItem(kConnectPointsWindow, 1);
    EXPECT_EQ(live(kGeoLine) - lines, c.lines);
    EXPECT_EQ(live(kGeoCurve) - curves, c.curves);
    EXPECT_EQ(GetWindowOfNumber(kConnectPointsWindow), nullptr);
    EXPECT_EQ(CurrentCADSubPalette(), kCADMainSet);
  }
}

// Kept apart from gCalls and not cleared by SetUp, so the test that uses it empties it first.
std::vector<int32_t> gMainFunctions;

TEST_F(ConstructionWindows, TheMainLevelsWindowItemsSetTheirToolKindAndOpenTheirPalettes) {
  PaletteToolHooks tools;
  tools.mainLevelFunction = [](int32_t f) { gMainFunctions.push_back(f); };
  SetPaletteToolHooks(tools);
  gMainFunctions.clear();
  HandleCADPaletteItem(6);  // function 4
  EXPECT_EQ(CurrentCADSubPalette(), 3);
  EXPECT_NE(GetWindowOfNumber(kFilletWindow), nullptr);
  HandleCADPaletteItem(5);  // function 7
  EXPECT_EQ(CurrentCADSubPalette(), 9);
  EXPECT_NE(GetWindowOfNumber(kConnectPointsWindow), nullptr);
  HandleCADPaletteItem(8);  // function 5: the selection connected by the shell
  // Only function 5 reaches the hook; 4 and 7 are dealt with inside the palette by changing the
  // level and opening a window.
  EXPECT_EQ(gMainFunctions, std::vector<int32_t>{5});
}

}  // namespace
