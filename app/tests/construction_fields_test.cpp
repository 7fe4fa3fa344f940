// The construction palette's fields after a pick or from the selection, by the palette's state:
// which items take which label, coordinate, angle or radius, and what is left alone. The palette
// (window 11) is a test dialog of 57 edit fields; an inch part, so numbers have 5 decimals.
#include "app/construction_fields.h"

#include "app/pick_handover.h"
#include "app/window_table.h"
#include "app/tests/test_dialog.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/joins.h"
#include "geometry/coord_systems.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the construction palette through picks, selections and solution sets and checks which of
// its items change. The field tests write kKeep into all items, set the palette state, call the
// fill and compare texts, so an item that still reads kKeep was left alone. The last two tests add
// windows made from the program's resource file, by way of ProgramDialogWindows, and follow the
// construction palette as it gives way to the candidate palette. Palette state, selection and
// registered entries outlast a single case, so they are set again for each case or put back at the
// end.
constexpr int16_t kItems = 57;
const char* const kKeep = "keep";

class ConstructionFields : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before its files are used.
    if (HasFatalFailure()) return;
    UseResFile(langRef_);
    // A resource is added to the current resource file, hence the switch to the language file
    // before and back to the part after. The seventh string, "none", is the label expected when
    // the selection holds nothing suitable.
    addresource(StrList({"", "", "", "", "", "", "none"}), FourCC("STR#"), 0, "");
    UseResFile(partRef_);
    kvtest::OpenTestDialog(kConstructionPalette, kvtest::TestItems(kItems, editText), Rect{100, 100, 400, 500});
    for (int16_t i = 1; i <= kItems; ++i) {
      TKInitEditText(true, kConstructionPalette, i, 0, 0, 0);
      TKSetItemText(kConstructionPalette, i, kKeep);
    }
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    SetConstructionFieldHooks(ConstructionFieldHooks{});
    SetPaletteState(kPaletteResting);
    CloseWindowByNumberForTest();
    AnnotationTest::TearDown();
  }
  // Disposes of the dialog directly and then empties its slot; otherwise GetWindowOfNumber would
  // go on returning a pointer to a window that is gone.
  static void CloseWindowByNumberForTest() {
    if (WindowPtr w = GetWindowOfNumber(kConstructionPalette)) {
      DisposeDialog(w);
      WindowSlotOf(kConstructionPalette)->window = nullptr;
    }
  }
  static std::string Text(int16_t item) {
    char buf[256] = {};
    TKGetItemText(kConstructionPalette, item, buf);
    return buf;
  }
  // A point in slot 3 reads "P3"; a type that is neither point nor line gets the letter C.
  static std::string Label(const GeoRef& r) {
    return std::string(1, r.type == kGeoPoint ? 'P' : r.type == kGeoLine ? 'L' : 'C') + std::to_string(r.slot);
  }
};

// A number rounded to 5 decimals, as an inch part shows it, without trailing zeros.
std::string N(double v) {
  // The format always writes a decimal point, and the stripping of zeros stops at it: 10 becomes
  // "10.00000", then "10." and then "10", so the zero of the whole number stays.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

TEST_F(ConstructionFields, APickFillsTheItemsOfItsStateAndLeavesTheOthers) {
  const GeoRef circle = Circle(2, 3, 1.5);
  // The three coordinates differ so that a swapped item shows, and the third needs rounding, to
  // 0.33333.
  const GeoRef point = Point3(1, -2, 1.0 / 3.0);
  const GeoRef diagonal = Line(0, 0, 2, 2);
  struct Case {
    const char* what;
    int32_t state;
    GeoRef picked;
    bool allFields;
    int16_t editing;  // 0: none
    std::vector<std::pair<int16_t, std::string>> expect;
  };
  // Items 41, 44, 47 and 51, 54, 57 each take x, y and z. With 44 being edited and no all-fields
  // flag only y, -2, is written; with 54 being edited and the flag set, the whole triple gets 1,
  // -2 and 0.33333.
  const Case cases[] = {
      {"state 0, all fields: a circle's centre, item 11 unchanged", 0, circle, true, 0,
       {{5, N(2)}, {7, N(3)}, {9, N(0)}, {11, kKeep}}},
      {"state 0, all fields: a point's place and its label", 0, point, true, 0,
       {{5, N(1)}, {7, N(-2)}, {9, "0.33333"}, {11, Label(point)}}},
      {"state 0: only the field being edited", 0, circle, false, 7, {{5, kKeep}, {7, N(3)}, {9, kKeep}}},
      {"state 0: item 11 being edited takes all three", 0, circle, false, 11, {{5, N(2)}, {7, N(3)}, {9, N(0)}}},
      {"state 1: a coordinate field being edited takes the coordinate", 1, point, false, 44,
       {{44, N(-2)}, {41, kKeep}, {47, kKeep}, {9, kKeep}}},
      {"state 1: the whole triple with all fields", 1, point, true, 54, {{51, N(1)}, {54, N(-2)}, {57, N(1.0 / 3.0)}}},
      {"state 1: a circle's radius into 7", 1, circle, false, 0, {{7, N(1.5)}, {9, kKeep}}},
      {"state 1: a line's angle into 9", 1, diagonal, false, 0, {{9, N(45)}}},
      {"state 11: a line's angle into 7", 11, diagonal, false, 0, {{7, N(45)}, {5, kKeep}}},
      {"state 20: a circle's radius into 7", 20, circle, false, 0, {{7, N(1.5)}}},
      {"state 25: a circle's radius into 9", 25, circle, false, 0, {{9, N(1.5)}, {7, kKeep}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t i = 1; i <= kItems; ++i) TKSetItemText(kConstructionPalette, i, kKeep);
    // A case without an edited field selects item 1, which no case expects to change, so the field
    // edited in the case before does not carry over.
    if (c.editing) SelectDialogItemTextSlot(kConstructionPalette, c.editing);
    else SelectDialogItemTextSlot(kConstructionPalette, 1);
    SetPaletteState(c.state);
    FillConstructionFields(true, c.picked, c.allFields, false, TPt3d{});
    for (const auto& [item, text] : c.expect) EXPECT_EQ(Text(item), text) << "item " << item;
  }
}

TEST_F(ConstructionFields, WithNothingPickedTheSelectionGivesTheLabels) {
  const GeoRef p1 = Point3(0, 0), p2 = Point3(1, 0);
  const GeoRef l1 = Line(0, 0, 5, 0), l2 = Line(0, 1, 5, 1);
  const GeoRef c1 = Circle(3, 3, 1);
  struct Case {
    const char* what;
    int32_t state;
    std::vector<GeoRef> selected;
    std::vector<std::pair<int16_t, std::string>> expect;
    int visible67;  // -1 not checked, 0 hidden, 1 shown
  };
  // In states 2 and 13 the type decides and not the order: with a line selected before a point,
  // state 13 still puts the point into 5 and the line into 7. State 22 keeps the order of
  // selection whatever the types.
  const Case cases[] = {
      {"state 2: the first circle", 2, {l1, c1}, {{5, Label(c1)}}, -1},
      {"state 12: no line gives the none text", 12, {c1}, {{5, "none"}}, -1},
      {"state 13: a point and a line", 13, {l1, p1}, {{5, Label(p1)}, {7, Label(l1)}}, -1},
      {"state 11 unpicked: the circle", 11, {c1}, {{5, Label(c1)}}, -1},
      {"state 39: a line first hides items 6 and 7", 39, {l1, p1}, {{5, Label(l1)}}, 0},
      {"state 39: two points show them", 39, {p1, p2}, {{5, Label(p1)}, {7, Label(p2)}}, 1},
      {"state 39: one point, an empty second", 39, {p1}, {{5, Label(p1)}, {7, ""}}, 1},
      {"state 39: nothing selected empties 5", 39, {}, {{5, ""}}, 0},
      {"state 22: the first three selected", 22, {l2, c1, p2}, {{5, Label(l2)}, {7, Label(c1)}, {9, Label(p2)}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t i = 1; i <= kItems; ++i) TKSetItemText(kConstructionPalette, i, kKeep);
    // Both items are shown again before each case, so a hidden one was hidden by this fill and not
    // by an earlier case.
    TKSetItemVisible(kConstructionPalette, 6, true);
    TKSetItemVisible(kConstructionPalette, 7, true);
    GetGeoSelectList().Clear(false);
    // The order of adding matters: state 39 looks at what was selected first, and a line there
    // hides items 6 and 7.
    for (const GeoRef& r : c.selected) GetGeoSelectList().Add(r, false);
    SetPaletteState(c.state);
    // The false flag and the empty reference say that nothing was picked, so the labels have to
    // come from the selection list.
    FillConstructionFields(false, kNoGeoRef, false, false, TPt3d{});
    for (const auto& [item, text] : c.expect) EXPECT_EQ(Text(item), text) << "item " << item;
    if (c.visible67 >= 0) {
      EXPECT_EQ(TKIsItemVisible(kConstructionPalette, 6), c.visible67 == 1);
      EXPECT_EQ(TKIsItemVisible(kConstructionPalette, 7), c.visible67 == 1);
    }
  }
}

// Kept outside the test so that the registered lambda can count without capturing anything.
int gOtherPicks = 0;

TEST_F(ConstructionFields, ConstructionStatesTakeAPickAsInputAndOtherStatesGoToTheirOwners) {
  const GeoRef circle = Circle(2, 3, 1.5);
  gOtherPicks = 0;
  RegisterToolStatePick(41, [](bool, const GeoRef&, bool, bool, const TPt3d*, int32_t, int32_t) { ++gOtherPicks; });
  SetPaletteState(20);
  ConstructionToolStatePick(false, circle, false, false, nullptr, -1, -1);
  // State 20 is a construction state, so the pick becomes input, the radius 1.5 in item 7, and the
  // function registered for state 41 is not called.
  EXPECT_EQ(Text(7), N(1.5));
  EXPECT_EQ(gOtherPicks, 0);
  SetPaletteState(41);
  ConstructionToolStatePick(false, circle, false, false, nullptr, -1, -1);
  EXPECT_EQ(gOtherPicks, 1);
  SetPaletteState(42);  // nobody registered: the pick is not used
  ConstructionToolStatePick(false, circle, false, false, nullptr, -1, -1);
  EXPECT_EQ(gOtherPicks, 1);
  // The registration would outlast the test, so it is taken back.
  RegisterToolStatePick(41, nullptr);
}

TEST_F(ConstructionFields, CoordinatesAndAnglesAreReadInTheCurrentCS) {
  // Made in the part's CS; then a CS turned a quarter about Z with its origin at (10, 20, 0)
  // becomes current: its X is the part's +Y and its Y the part's -X, so a part point (x, y, z)
  // reads (y - 20, 10 - x, z) there and a line along the part's +X points along its -Y (270).
  const GeoRef point = Point3(11, 23, 2);
  // By the rule above, the centre (12, 20, 0) reads (20 - 20, 10 - 12, 0) = (0, -2, 0), and the
  // point (11, 23, 2) reads (3, -1, 2).
  const GeoRef circle = Circle(12, 20, 1);
  const GeoRef line = Line(0, 0, 2, 0);
  const int16_t before = GetCurCS();
  trMatrix m;
  // The columns are the new axes in the part's coordinates: the first, (0, 1), is X along the
  // part's +Y, the second, (-1, 0), is Y along its -X, and the fourth holds the origin.
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[0][3] = 10;
  m.m[1][0] = 1, m.m[1][1] = 0, m.m[1][3] = 20;
  m.cls = 0;
  NormalizeMatrix(m);
  const int16_t turned = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(turned, 0);
  // The CS is switched only after the geometry is made, so the coordinates given above are the
  // part's own.
  ASSERT_TRUE(SetCurCS(turned, false));
  struct Case {
    const char* what;
    int32_t state;
    GeoRef picked;
    std::vector<std::pair<int16_t, std::string>> expect;
  };
  const Case cases[] = {
      {"a point", 0, point, {{5, N(3)}, {7, N(-1)}, {9, N(2)}}},
      {"a circle's centre", 0, circle, {{5, N(0)}, {7, N(-2)}, {9, N(0)}}},
      {"a line's angle", 11, line, {{7, N(270)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t i = 1; i <= kItems; ++i) TKSetItemText(kConstructionPalette, i, kKeep);
    SelectDialogItemTextSlot(kConstructionPalette, 1);
    SetPaletteState(c.state);
    FillConstructionFields(true, c.picked, true, false, TPt3d{});
    for (const auto& [item, text] : c.expect) EXPECT_EQ(Text(item), text) << "item " << item;
  }
  // Only EXPECTs stand in the loop, so this line is reached even when a case fails.
  SetCurCS(before, false);
}

// The program's resource file open and dialog windows made from its templates, for as long as
// a test keeps it.
struct ProgramDialogWindows {
  // The members are initialised in the order of their declaration, so the file is opened first and
  // the hooks are copied before one of them is replaced. A constructor cannot use ASSERT, so each
  // test checks program itself.
  ProgramDialogWindows() : program(openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm)), saved(GetWindowTableHooks()) {
    WindowTableHooks table = saved;
    // Only this hook is replaced; the others stay as saved.
    table.openDialogWindow = [](int16_t dlog, int16_t window) { return NewDlogWindow(dlog, window); };
    SetWindowTableHooks(table);
  }
  ~ProgramDialogWindows() {
    // The hooks go back before the file closes, so no dialog is asked for from a closed file.
    SetWindowTableHooks(saved);
    if (program > 0) CloseResFile(program);
  }
  const int16_t program;
  const WindowTableHooks saved;
};

TEST_F(ConstructionFields, SeveralSolutionsOpenTheCandidatePaletteInThePickState) {
  const ProgramDialogWindows dialogs;
  ASSERT_GT(dialogs.program, 0);
  WireConstructionFields();
  struct Case {
    const char* what;
    bool sheetDriven;
    bool discardShown;
  };
  // Item 2 is expected only for a construction made in the palette; with the sheet link on it is
  // hidden.
  const Case cases[] = {{"a palette construction", false, true}, {"driven by the shape spreadsheet", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSheetLinkMode(c.sheetDriven);
    // Something has to be selected beforehand, or the later count of 0 would not show that the
    // selection was emptied.
    GetGeoSelectList().Add(Circle(2, 3, 1), false);
    SetPaletteState(24);
    ShowSolutions(ScratchTables());
    EXPECT_EQ(GetPaletteState(), kPalettePicking);
    EXPECT_EQ(GetGeoSelectList().Count(), 0) << "the candidates are picked into an empty selection";
    WindowPtr palette = GetWindowOfNumber(kCandidatePalette);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->visible);
    EXPECT_EQ(FrontWindow(), palette);
    EXPECT_FALSE(GetWindowOfNumber(kConstructionPalette)->visible);
    EXPECT_TRUE(TKIsItemVisible(kCandidatePalette, 1));
    EXPECT_EQ(TKIsItemVisible(kCandidatePalette, 2), c.discardShown);
    // A second set of solutions while the palette is up keeps it as it is.
    ShowSolutions(ScratchTables());
    // The same pointer means that the window was neither closed nor made a second time.
    EXPECT_EQ(GetWindowOfNumber(kCandidatePalette), palette);
    CloseWindowByNumber(kCandidatePalette);
    // ShowSolutions hid the construction palette, so it is shown again to start the next case as
    // the first one started.
    ShowWindow(GetWindowOfNumber(kConstructionPalette));
  }
  SetSheetLinkMode(false);
  SetShowSolutionsEntry(nullptr);
}

// The candidate palette opens where the construction palette stands (its coordinate rows go
// with it), and the construction palette keeps its place; with the construction palette hidden
// the candidate palette opens at its own dialog's place.
TEST_F(ConstructionFields, TheCandidatePaletteTakesTheConstructionPalettesPlace) {
  const ProgramDialogWindows dialogs;
  ASSERT_GT(dialogs.program, 0);
  WireConstructionFields();
  // portRect is in the window's own coordinates and LocalToGlobal works by the current port, so
  // the window is made the current port for the conversion and the earlier port is put back. Point
  // takes the vertical value first.
  auto contentTopLeft = [](int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    Point p{w->portRect.top, w->portRect.left};
    GrafPtr saved = GetQDPort();
    SetPort(w);
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  WindowPtr construction = GetWindowOfNumber(kConstructionPalette);
  ASSERT_NE(construction, nullptr);
  MoveWindow(construction, 640, 210, false);
  const Point home = contentTopLeft(kConstructionPalette);
  ASSERT_EQ(home.h, 640);
  ASSERT_EQ(home.v, 210);
  // Where the dialog alone puts the candidate palette.
  ASSERT_TRUE(NewDlogWindow(kCandidatePaletteDlog, kCandidatePalette));
  // Measured with the window opened directly, without ShowSolutions, so this is the place its
  // dialog gives it. It is then closed, so that the cases below open it afresh.
  const Point own = contentTopLeft(kCandidatePalette);
  CloseWindowByNumber(kCandidatePalette);
  ASSERT_FALSE(own.h == home.h && own.v == home.v) << "the fixture must tell the two places apart";

  struct Case {
    const char* what;
    bool constructionShown;
    Point expect;
  };
  const Case cases[] = {{"the construction palette shown", true, home},
                        {"the construction palette hidden", false, own}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in each case, because ShowSolutions leaves the construction palette hidden and the next
    // case would inherit that.
    if (c.constructionShown) ShowWindow(construction);
    else HideWindow(construction);
    // Any state other than the picking one left by the case before; the palette starts each case
    // from 24.
    SetPaletteState(24);
    ShowSolutions(ScratchTables());
    ASSERT_NE(GetWindowOfNumber(kCandidatePalette), nullptr);
    const Point at = contentTopLeft(kCandidatePalette);
    EXPECT_EQ(at.h, c.expect.h);
    EXPECT_EQ(at.v, c.expect.v);
    EXPECT_FALSE(construction->visible);
    // Measured while the palette is hidden, so a move that would only show on its return is
    // noticed here.
    const Point still = contentTopLeft(kConstructionPalette);
    EXPECT_EQ(still.h, home.h) << "the construction palette keeps its place";
    EXPECT_EQ(still.v, home.v);
    CloseWindowByNumber(kCandidatePalette);
  }
  ShowWindow(construction);
  SetShowSolutionsEntry(nullptr);
}

}  // namespace
