// The row-type palette tracked over fed mouse events and over a script's answers, the types a row
// may take, the locks of each type and what a row keeps of its cells across a type change.
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/toolbox_util.h"
#include "services/ctool.h"
#include "toolkit/items/item_values.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/type_palette.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

class TypePalette : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    UseResFile(program_);
    ASSERT_TRUE(NewDlogWindow(301, kSpreadTypePalette));
    for (int16_t item = 1; item <= kTypePaletteItems; ++item)
      TKInitPictureButton(true, item == 1, kSpreadTypePalette, item, -1, 0);
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    gScript.clear();
  }
  void TearDown() override {
    SetScriptMouseHooks(ScriptMouseHooks{});
    FlushEvents(everyEvent, 0);
    if (WindowSlotRec* slot = WindowSlotOf(kSpreadTypePalette)) {
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
      slot->window = nullptr;
      slot->itemRecords = nullptr;
    }
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  // The global point of a palette item's middle, once the palette has been placed for the row.
  static Point ItemPoint(int16_t item) {
    WindowPtr w = GetWindowOfNumber(kSpreadTypePalette);
    const Rect r = TKGetItemRecRect(kSpreadTypePalette, item);
    Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  // Where the middle of item k of a line row's palette lies: the palette's top-left is the sheet's
  // local (row top, 0), the items at their dialog places inside it.
  static Point ExpectedItemPoint(int16_t row, int16_t item) {
    Point origin{int16_t(row * kSpreadRowHeight), 0};
    WindowPtr w = GetWindowOfNumber(kSpreadWindow);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&origin);
    SetPort(saved);
    // Dialog 301's items: 22 high from v 1, 26 wide at h 1 + 27 (k - 1).
    return Point{int16_t(origin.v + 12), int16_t(origin.h + 1 + 27 * (item - 1) + 13)};
  }
  // The global point of the type column of a row of the sheet.
  static Point TypeColumn(int16_t row) {
    Point p{int16_t(row * kSpreadRowHeight + 5), 10};
    WindowPtr w = GetWindowOfNumber(kSpreadWindow);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  static void PostMove(Point global) {
    EventRecord e{};
    e.what = osEvt;
    e.message = intptr_t(uint32_t(0xFA) << 24);
    e.where = global;
    ASSERT_EQ(PostEventRecord(e), 0);
  }
  static void PostMouse(EventKind what, Point global) {
    EventRecord e{};
    e.what = what;
    e.where = global;
    ASSERT_EQ(PostEventRecord(e), 0);
  }
  static void PostKey(char c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    ASSERT_EQ(PostEventRecord(e), 0);
  }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  static std::string Locks(int16_t row) {
    std::string s;
    for (int16_t c = 0; c < kSpreadColumns; ++c) s += IsSpreadCellLocked(row, c) ? 'L' : '.';
    return s;
  }
  static inline std::deque<std::pair<bool, Point>> gScript;
  int16_t wg_ = -1;
};

TEST_F(TypePalette, ItemsOfferOnlyTheTypesTheRowMayTake) {
  struct Case {
    const char* what;
    int32_t aboveType;  // -1: the row is row 0
    int32_t state;
    bool last;
    bool line, corner, closing;
  } cases[] = {
      {"row 0", -1, eInit_RS, false, true, true, false},
      {"below a chamfer", eSprCham, eLn_RS, true, true, false, true},
      {"below a fillet", eSprFillet, eLn_RS, true, true, false, true},
      {"below a line, last", eSprLine, eLn_RS, true, true, true, true},
      {"last after a bare start point", eSprLine, ePt_RS, true, true, true, false},
      {"in the middle", eSprLine, eLn_RS, false, true, true, false},
      {"entered at a fillet to come", eSprLine, ePtCFlLPt_RS, true, false, true, true},
  };
  for (const Case& c : cases) {
    ClearSpreadSheet();
    const int16_t row = c.aboveType < 0 ? 0 : 1;
    Rows(int16_t(row + (c.last ? 1 : 2)));
    if (row == 1) SetSpreadRowType(0, c.aboveType);
    SetSpreadRowState(row, c.state);
    for (int16_t item = 1; item <= kTypePaletteItems; ++item) TKEnableItem(kSpreadTypePalette, item, true);
    TKEnableItem(kSpreadTypePalette, 4, false);  // left as it is
    EnableSpreadTypeItems(row);
    EXPECT_EQ(TKIsItemEnabled(kSpreadTypePalette, 1), c.line) << c.what;
    EXPECT_EQ(TKIsItemEnabled(kSpreadTypePalette, 2), c.corner) << c.what;
    EXPECT_EQ(TKIsItemEnabled(kSpreadTypePalette, 3), c.corner) << c.what;
    EXPECT_FALSE(TKIsItemEnabled(kSpreadTypePalette, 4)) << c.what;
    EXPECT_TRUE(TKIsItemEnabled(kSpreadTypePalette, 5)) << c.what;
    EXPECT_EQ(TKIsItemEnabled(kSpreadTypePalette, 6), c.closing) << c.what;
    EXPECT_FALSE(TKIsItemEnabled(kSpreadTypePalette, 7)) << c.what;
  }
}

TEST_F(TypePalette, EachTypeLocksItsColumns) {
  struct Case {
    int32_t type;
    const char *row0, *row1;  // column 0 to 6, L locked
  } cases[] = {
      {eSprLine, "L...L..", "L......"}, {eSprCham, "LLLL.LL", "LLLL.LL"}, {eSprFillet, "LLL.LLL", "LLL.LLL"},
      {eSprCWArc, "L...L..", "L...L.."}, {eSprCCWArc, "L...L..", "L...L.."}, {eSprDone, "LLLLLLL", "LLLLLLL"},
      {eSprMacro, "L...L..", "L......"},
  };
  for (const Case& c : cases) {
    Row(0, eSprLine, {"1", "2", "3", "4", "5", "6"});
    Row(1, eSprLine, {"1", "2", "3", "4", "5", "6"});
    SetSpreadCellText(0, 0, "L7");
    SetSpreadCellText(1, 0, "L8");
    SetSpreadCellMark(1, 3, true);
    ApplySpreadTypeLocks(c.type, 0);
    ApplySpreadTypeLocksKeepLabel(c.type, 1);
    EXPECT_EQ(Locks(0), c.row0) << c.type;
    EXPECT_EQ(Locks(1), c.row1) << c.type;
    EXPECT_FALSE(GetSpreadCellMark(1, 3));
    // The first form blanks every cell, the second keeps the label.
    for (int16_t col = 0; col < kSpreadColumns; ++col) {
      EXPECT_EQ(Text(0, col), " ") << c.type << " " << col;
      EXPECT_EQ(Text(1, col), col == 0 ? "L8" : " ") << c.type << " " << col;
    }
  }
}

TEST_F(TypePalette, TrackedOverFedEventsTheChosenItemGivesTheType) {
  // Row 1, a line row in the middle of the sheet: over the CCW arc item and released there.
  struct Case {
    const char* what;
    int16_t moveTo;  // item moved over (0: outside the palette)
    bool escape;
    int32_t type;    // the row's type afterwards
  } cases[] = {
      {"released on the CCW arc", 5, false, eSprCCWArc},
      {"released on the fillet", 3, false, eSprFillet},
      {"moved out, then Escape", 0, true, eSprLine},
      {"over a disabled item, then Escape", 7, true, eSprLine},
  };
  for (const Case& c : cases) {
    Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
    Row(1, eSprLine, {"4", "0", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
    Rows(3);
    SetSpreadRowType(1, eSprLine);
    ApplySpreadTypeLocks(eSprLine, 1);
    SetSpreadCellText(1, 1, "4");
    SetSpreadCellText(1, 2, "0");
    // The palette comes up with its line item over the type column, its top at the row's top:
    // item k lies 27 x (k - 1) pixels right of the sheet's local origin on that row.
    const Point at = c.moveTo > 0 ? ExpectedItemPoint(1, c.moveTo) : Point{-300, -300};
    PostMove(at);
    if (c.escape) PostKey(0x1B);
    else PostMouse(mouseUp, at);
    // The button is up: once the fed events are taken the loop ends as on a lost capture.
    SetMouseState(TypeColumn(1), false);
    TrackSpreadTypePalette(TypeColumn(1));
    EXPECT_EQ(ItemPoint(1).h, ExpectedItemPoint(1, 1).h) << c.what;
    EXPECT_EQ(ItemPoint(1).v, ExpectedItemPoint(1, 1).v) << c.what;
    EXPECT_EQ(GetSpreadRowType(1), c.type) << c.what;
    EXPECT_FALSE(GetWindowOfNumber(kSpreadTypePalette)->visible) << c.what;
    if (c.type == eSprCCWArc) {
      EXPECT_EQ(Locks(1), "L...L..");
      EXPECT_EQ(GetSpreadRowDirty(1), eRowUserDirty);
    }
    if (c.type == eSprFillet) EXPECT_EQ(Locks(1), "LLL.LLL");
    FlushEvents(everyEvent, 0);
  }
}

TEST_F(TypePalette, EventsTheTrackingDoesNotTakeGoToTheProgram) {
  static std::vector<std::pair<EventKind, intptr_t>> dispatched;
  const ZMKXEventHookProc saved = ZMKXGetEventHook(0);
  void* savedData = ZMKXGetEventHookUserData(0);
  struct Case {
    const char* what;
    bool hook;
    bool escape;   // else the button is let go without a release reaching the palette
    bool redrawn;  // the queue ran empty while tracking, so the sheet's update came
  } cases[] = {
      {"over the CCW arc, the button let go", true, false, true},
      {"over the CCW arc, Escape", true, true, false},
      {"no dispatcher: the update is taken off the window", false, false, true},
  };
  for (const Case& c : cases) {
    dispatched.clear();
    ZMKXSetEventHook(0, c.hook ? +[](int32_t, EventRecord* e) -> int32_t {
      dispatched.emplace_back(e->what, e->what == keyDown ? (e->message & charCodeMask) : e->message);
      if (e->what == updateEvt) {
        BeginUpdate(reinterpret_cast<WindowPtr>(e->message));
        EndUpdate(reinterpret_cast<WindowPtr>(e->message));
      }
      return 0;
    } : nullptr, nullptr);
    Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
    Row(1, eSprLine, {"4", "0", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
    Rows(3);
    SetSpreadRowType(1, eSprLine);
    ApplySpreadTypeLocks(eSprLine, 1);
    SetSpreadCellText(1, 1, "4");
    SetSpreadCellText(1, 2, "0");
    // A key and a region of the sheet to redraw come while the palette tracks.
    WindowPtr sheet = GetWindowOfNumber(kSpreadWindow);
    const Rect bad{0, 0, 10, 10};
    InvalWindowRect(sheet, &bad);
    PostKey('x');
    const Point at = ExpectedItemPoint(1, 5);
    PostMove(at);
    if (c.escape) PostKey(0x1B);
    SetMouseState(TypeColumn(1), false);
    TrackSpreadTypePalette(TypeColumn(1));
    // Either way the tracking ended over an enabled item, which stands as the choice.
    EXPECT_EQ(GetSpreadRowType(1), eSprCCWArc) << c.what;
    // (Without a dispatcher the loop ends at all only because the update was taken off the
    // sheet: a window keeps reporting its update until it is drawn.)
    if (c.hook) {
      auto has = [](EventKind what, intptr_t message) {
        for (const auto& d : dispatched)
          if (d.first == what && (what == updateEvt || d.second == message)) return true;
        return false;
      };
      EXPECT_TRUE(has(keyDown, 'x')) << c.what;
      EXPECT_EQ(has(updateEvt, 0), c.redrawn) << c.what;
      EXPECT_EQ(has(keyDown, 0x1B), c.escape) << c.what << ": Escape is dispatched before the tracking ends";
      // The moves the tracking takes do not reach the program.
      for (const auto& d : dispatched) {
        EXPECT_NE(d.first, mouseUp) << c.what;
        EXPECT_NE(d.first, osEvt) << c.what;
      }
    }
    FlushEvents(everyEvent, 0);
    ValidWindowRect(sheet, &bad);
  }
  ZMKXSetEventHook(0, saved, savedData);
}

TEST_F(TypePalette, ScriptAnswersStandForTheMouse) {
  // While a script plays its points drive the palette; its last point gives the choice.
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
  Row(1, eSprLine, {"4", "0", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  Rows(3);
  ApplySpreadTypeLocks(eSprLine, 1);
  SetSpreadCellText(1, 1, "4");
  ScriptMouseHooks hooks;
  hooks.playing = [] { return true; };
  static int sStep;
  sStep = 0;
  hooks.stillDown = [](Point* mouse) {
    // Local to the palette: over item 2, then item 4 (the CW arc), then released.
    const Rect r2 = TKGetItemRecRect(kSpreadTypePalette, 2), r4 = TKGetItemRecRect(kSpreadTypePalette, 4);
    ++sStep;
    if (sStep == 1) *mouse = Point{int16_t(r2.top + 5), int16_t(r2.left + 5)};
    if (sStep == 2) *mouse = Point{int16_t(r4.top + 5), int16_t(r4.left + 5)};
    return sStep < 3;
  };
  SetScriptMouseHooks(hooks);
  TrackSpreadTypePalette(TypeColumn(1));
  EXPECT_EQ(GetSpreadRowType(1), eSprCWArc);
  EXPECT_EQ(Locks(1), "L...L..");
}

TEST_F(TypePalette, ChoosingTheSameTypeOnlyCommitsTheCells) {
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
  Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  Rows(3);
  ApplySpreadTypeLocks(1);
  ScriptMouseHooks hooks;
  hooks.playing = [] { return true; };
  hooks.stillDown = [](Point* mouse) {
    const Rect r1 = TKGetItemRecRect(kSpreadTypePalette, 1);
    *mouse = Point{int16_t(r1.top + 5), int16_t(r1.left + 5)};
    return false;
  };
  SetScriptMouseHooks(hooks);
  gNow = 5000;
  ResetSpreadEntryTimes();
  TrackSpreadTypePalette(TypeColumn(1));
  EXPECT_EQ(GetSpreadRowType(1), eSprLine);
  EXPECT_EQ(Text(1, 1), "4");
  EXPECT_EQ(Text(1, 2), "3");
  EXPECT_EQ(Locks(1), "L......");
  // The end point group was committed again: it is filled.
  EXPECT_TRUE(IsSpreadGroupFilled(kEntryEndPoint));
  EXPECT_EQ(GetSpreadRowDirty(1), eRowClean);
}

TEST_F(TypePalette, RowWithAnEntityKeepsOrConvertsItsCells) {
  // A row that names an entity keeps what the new type can use: a line's end point stays when it
  // becomes an arc, its length becomes the new chamfer length, an arc turned the other way keeps
  // every cell with its side swapped.
  struct Case {
    const char* what;
    int32_t from, to;
    std::array<const char*, 6> cells;
    std::array<const char*, 6> after;  // cells 1 to 6 afterwards
    double chamfer, fillet;             // remembered defaults afterwards (-1: none)
    int16_t sideBefore, sideAfter;
  } cases[] = {
      {"line to CW arc", eSprLine, eSprCWArc, {"4", "3", "30", "5", nullptr, nullptr}, {"4", "3", nullptr, " ", nullptr, nullptr}, -1, -1, 0, 0},
      {"line to chamfer", eSprLine, eSprCham, {"4", "3", "30", "2.5", nullptr, nullptr}, {" ", " ", " ", "2.5", " ", " "}, 2.5, -1, 0, 0},
      {"CW arc to CCW arc", eSprCWArc, eSprCCWArc, {"4", "3", "2", nullptr, nullptr, nullptr}, {"4", "3", "2", " ", " ", " "}, -1, -1, eLEFT, eRIGHT},
      {"fillet to chamfer", eSprFillet, eSprCham, {nullptr, nullptr, "1.25", nullptr, nullptr, nullptr}, {" ", " ", " ", "1.25", " ", " "}, 1.25, -1, 0, 0},
  };
  for (const Case& c : cases) {
    ResetSpreadDefaults();
    Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
    Row(1, c.from, c.cells, ePt_RS);
    Rows(3);
    SetSpreadRowSectMode(1, c.sideBefore);
    SetSpreadRowEntity(Line(0, 0, 4, 3), 1);
    ASSERT_TRUE(IsValidGeo(GetSpreadRowEntity(1))) << c.what;
    SetSpreadCurrentRow(1);
    Current(1, 1);
    SpreadRowInput old;
    ReadRowInput(1, old);
    ChangeSpreadRowType(1, c.to, old, false);
    EXPECT_EQ(GetSpreadRowType(1), c.to) << c.what;
    for (int16_t col = 1; col <= 6; ++col) {
      const char* want = c.after[size_t(col - 1)];
      if (want) EXPECT_EQ(Text(1, col), want) << c.what << " column " << col;
    }
    if (c.chamfer >= 0) EXPECT_DOUBLE_EQ(GetDefaultChamferLength(), c.chamfer) << c.what;
    EXPECT_EQ(GetSpreadRowSectMode(1), c.sideAfter) << c.what;
    EXPECT_EQ(GetSpreadRowDirty(1), eRowUserDirty) << c.what;
    // The row is tied to no entity until it is solved again; the label stays.
    EXPECT_EQ(GetSpreadRowFeatRef(1), kNoGeoRef) << c.what;
    EXPECT_NE(Text(1, 0), " ") << c.what;
    // The next row enters in the row's new exit state.
    EXPECT_EQ(GetSpreadRowState(2), GetSpreadRowExitState(1)) << c.what;
  }
}

TEST_F(TypePalette, CommandRefusesATypeTheRowMayNotTake) {
  Row(0, eSprCham, {nullptr, nullptr, nullptr, "1", nullptr, nullptr});
  Row(1, eSprLine, {nullptr, nullptr, "90", nullptr, nullptr, nullptr}, eLn_RS);
  Rows(3);
  SetSpreadCurrentRow(1);
  Current(1, 3);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 1, 3);
  const int32_t beeps = GetSysBeepCount();
  SetCurrentRowType(eSprFillet);   // below a chamfer row
  SetCurrentRowType(eSprDone);     // not the last row
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_EQ(GetSpreadRowType(1), eSprLine);
  EXPECT_EQ(Text(1, 3), "90");
  // The same type again changes nothing and does not beep.
  SetCurrentRowType(eSprLine);
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_EQ(Text(1, 3), "90");
  // An allowed type is taken.
  SetCurrentRowType(eSprCWArc);
  EXPECT_EQ(GetSpreadRowType(1), eSprCWArc);
  EXPECT_EQ(Locks(1), "L...L..");
}

TEST_F(TypePalette, ClosingRowTurnedIntoALineReopensTheShapeFromTheRowBefore) {
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, "4", "0"});
  Row(1, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  Row(2, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  ApplySpreadTypeLocks(eSprDone, 2);
  SetSpreadRowDirty(1, eRowClean);
  SetSpreadCurrentRow(2);
  Current(2, 1);
  SetSpreadScanRange(-1, -1);
  SpreadRowInput old;
  ReadRowInput(2, old);
  ChangeSpreadRowType(2, eSprLine, old, false);
  EXPECT_EQ(GetSpreadRowType(2), eSprLine);
  EXPECT_EQ(Locks(2), "L......");
  // The edit scan ran over the row before it.
  EXPECT_LE(GetSpreadScanFirst(), 1);
  EXPECT_GE(GetSpreadScanLast(), 1);
}

}  // namespace
