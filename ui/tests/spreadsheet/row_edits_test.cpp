// Rows inserted into and deleted from the sheet over a workgroup holding their entities: the rows
// moving with their records and cells, the fresh row, the neighbours marked for solving again,
// the undo steps; the range of rows an edit reaches; and new entities taking over the numbers of
// the entities they replace.
#include "document/undo_registry.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/solution_block.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sheettest;

std::vector<int32_t> gPushed;

std::string LabelText(const GeoRef& ref) {
  Str255 label;
  FormatGeoRefText(label, ref);
  return std::string(reinterpret_cast<const char*>(label + 1), label[0]);
}

class RowEdits : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    SetSheetLinkMode(false);
    gPushed.clear();
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gPushed.push_back(kind); };
    SetUndoCommandHooks(undo);
  }
  void TearDown() override {
    SetUndoCommandHooks(UndoCommandHooks{});
    GetGeoSelectList().Clear(false);
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  GeoRef Point(double x, double y) { return MakeGeoRef(geotest::NewTestPoint(wg_, x, y), kGeoPoint); }
  // A line joined to new points at both of its ends.
  GeoRef Line(double x0, double y0, double x1, double y1) {
    const GeoRef l = MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
    const GeoRef a = Point(x0, y0), b = Point(x1, y1);
    SetGeoConnect(l, a, 1);
    SetGeoConnect(l, b, 2);
    SetGeoConnect(a, l, 1);
    SetGeoConnect(a, l, 2);
    SetGeoConnect(b, l, 1);
    SetGeoConnect(b, l, 2);
    return l;
  }
  // Three line rows of a square's sides (0,0)-(4,0)-(4,4)-(0,4), each with its entity and memo,
  // and the empty input row.
  void MakeSheet(bool entities) {
    const double pts[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int16_t r = 0; r < 3; ++r) {
      char x[16], y[16];
      std::snprintf(x, sizeof x, "%g", pts[r + 1][0]);
      std::snprintf(y, sizeof y, "%g", pts[r + 1][1]);
      Row(r, eSprLine, {x, y, nullptr, nullptr, r == 0 ? "0" : nullptr, r == 0 ? "0" : nullptr}, r == 0 ? eInit_RS : ePt_RS);
      SetSpreadRowExitState(r, ePt_RS);
      SetSpreadRowComplete(r, true);
      SetSpreadRowBuilt(r, true);
      if (!entities) continue;
      const GeoRef l = Line(pts[r][0], pts[r][1], pts[r + 1][0], pts[r + 1][1]);
      SpreadMemo m;
      ASSERT_TRUE(GetEntityMemo(l, m));
      m.bornStatus = r == 0 ? eGE1line : eGEline;
      m.row = r;
      ASSERT_TRUE(PutEntityMemo(l, m));
      SetSpreadCellText(r, 0, LabelText(l).c_str());
      SetSpreadRowFeatRef(r, l);
      lines_.push_back(l);
    }
    Rows(4);
    SetSpreadRowState(3, ePt_RS);
  }
  static std::string RowText(int16_t r) {
    SpreadRowRec rec;
    EXPECT_TRUE(GetSpreadRowRecord(r, rec));
    std::string s = std::to_string(rec.rowFeatType) + " " + std::to_string(rec.rowFeatState) + "/" +
                    std::to_string(rec.rowExitState) + " " + std::to_string(rec.rowDirty) + " " +
                    std::to_string(rec.sectMode) + " " + std::to_string(rec.geoFeatRef.slot) + " |";
    for (int16_t c = 0; c < kSpreadColumns; ++c) s += Text(r, c) + "|";
    return s;
  }
  int16_t wg_ = -1;
  std::vector<GeoRef> lines_;
};

TEST_F(RowEdits, InsertingAtRowZeroMovesEveryRowDown) {
  MakeSheet(true);
  std::vector<std::string> before;
  for (int16_t r = 0; r < 4; ++r) before.push_back(RowText(r));
  SelectSpreadCell(0, 1);
  InsertSpreadRow();
  ASSERT_EQ(GetSpreadRowCount(), 5);
  for (int16_t r = 0; r < 4; ++r) EXPECT_EQ(RowText(int16_t(r + 1)), before[size_t(r)]) << r;
  // Row 0 is a fresh line row waiting for its input and a pick of its side.
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  EXPECT_EQ(GetSpreadRowDirty(0), eRowUserDirty);
  EXPECT_FALSE(IsSpreadRowBuilt(0));
  EXPECT_EQ(GetSpreadRowSectMode(0), eNEEDPOSTTARGET);
  EXPECT_EQ(GetSpreadRowFeatRef(0), kNoGeoRef);
  EXPECT_EQ(GetSpreadRowFeatCon2(0), kNoGeoRef);
  EXPECT_TRUE(IsSpreadCellLocked(0, 0));
  for (int16_t c = 1; c < kSpreadColumns; ++c) {
    EXPECT_FALSE(IsSpreadCellLocked(0, c)) << c;
    EXPECT_EQ(Text(0, c), " ") << c;
  }
  EXPECT_EQ(GetSpreadWalkerRow(), 0);
  // The memos name the rows their entities moved to.
  for (int16_t r = 0; r < 3; ++r) {
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(lines_[size_t(r)], m));
    EXPECT_EQ(m.row, r + 1);
  }
  EXPECT_EQ(gPushed, std::vector<int32_t>{15});
}

TEST_F(RowEdits, DeletingRowZeroStartsTheShapeAtTheNextRow) {
  MakeSheet(true);
  const GeoRef start = GetGeoConnect(lines_[0], 1), end = GetGeoConnect(lines_[0], 2);
  SelectSpreadCell(0, 1);
  DeleteCurrentRow();
  EXPECT_EQ(gPushed, std::vector<int32_t>{15});
  ASSERT_EQ(GetSpreadRowCount(), 3);
  EXPECT_EQ(GetSpreadRowState(0), eInit_RS);
  EXPECT_EQ(Text(0, 0), LabelText(lines_[1]));
  // The row's line and both of its points are gone.
  EXPECT_FALSE(IsValidGeo(lines_[0]));
  EXPECT_FALSE(IsValidGeo(start));
  EXPECT_FALSE(IsValidGeo(end));
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(lines_[2], m));
  EXPECT_EQ(m.row, 1);
}

TEST_F(RowEdits, DeletingTheRowBeforeTheLastRealRowMarksTheRowBeforeIt) {
  MakeSheet(false);
  SelectSpreadCell(1, 1);
  DeleteCurrentRow();
  ASSERT_EQ(GetSpreadRowCount(), 3);
  EXPECT_EQ(GetSpreadRowDirty(0), eRowUserDirty);
  EXPECT_EQ(GetSpreadRowSectMode(0), eNEEDPOSTTARGET);
  EXPECT_EQ(Text(1, 1), "0") << "the last real row moved up";
  EXPECT_EQ(GetSpreadRowDirty(1), eRowClean) << "without an entity it is not solved again";
}

TEST_F(RowEdits, TheInputRowIsOnlyMadeALineRow) {
  MakeSheet(false);
  SetSpreadRowType(3, eSprCWArc);
  SetSpreadCellLocked(3, 4, true);
  SelectSpreadCell(3, 3);
  DeleteCurrentRow();
  EXPECT_EQ(GetSpreadRowCount(), 4);
  EXPECT_EQ(GetSpreadRowType(3), eSprLine);
  EXPECT_FALSE(IsSpreadCellLocked(3, 4));
  EXPECT_TRUE(gPushed.empty());
}

TEST_F(RowEdits, ShellDeletionKeepsGeometryAndRecordsNoStep) {
  MakeSheet(true);
  DeleteSpreadRow(-1);
  DeleteSpreadRow(9);
  EXPECT_EQ(GetSpreadRowCount(), 4);
  DeleteSpreadRow(1);
  EXPECT_EQ(GetSpreadRowCount(), 3);
  EXPECT_TRUE(IsValidGeo(lines_[1]));
  EXPECT_EQ(Text(1, 0), LabelText(lines_[2]));
  EXPECT_EQ(GetSpreadRowDirty(0), eRowClean);
  EXPECT_TRUE(gPushed.empty());
}

TEST_F(RowEdits, EditScanRangeStopsAtAnchorRows) {
  struct Case {
    const char* name;
    bool entities;
    int16_t row;
    int16_t first, last, count;
  } cases[] = {
      // Back from row 2 over row 1 (an end point: an anchor) to it; nothing after row 2.
      {"last row", true, 2, 1, 2, 1},
      {"middle row", true, 1, 0, 2, 2},
      {"middle row without entities", false, 1, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSpreadSheet();
    lines_.clear();
    MakeSheet(c.entities);
    int16_t first = -9, last = -9, count = -9;
    FindEditScanRange(c.row, &first, &last, &count);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(count, c.count);
  }
  // Rows given by angle and length are no anchors: the range reaches back to the end point row.
  ClearSpreadSheet();
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  Row(1, eSprLine, {nullptr, nullptr, "90", "4", nullptr, nullptr}, ePt_RS);
  Row(2, eSprLine, {nullptr, nullptr, "180", "4", nullptr, nullptr}, ePt_RS);
  Rows(4);
  int16_t first = -9, last = -9, count = -9;
  FindEditScanRange(2, &first, &last, &count);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  // A closed shape: round every row.
  SetSpreadRowType(3, eSprDone);
  Rows(5);
  for (int16_t r = 0; r < 3; ++r) SetSpreadCellText(r, 1, " "), SetSpreadCellText(r, 2, " ");
  FindEditScanRange(1, &first, &last, &count);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
}

TEST_F(RowEdits, ResolvedEntityTakesOverTheNumberItReplaces) {
  // Lines 1 to 11; line 7 was the row's line and was deleted while an undo step keeps it, so the
  // new line of the row became line 12, ending at a new point.
  for (int i = 1; i <= 11; ++i) Line(i, 0, i, 1);
  const GeoRef old{7, kGeoLine};
  const GeoRef oldEnd = GetGeoConnect(old, 2);
  for (const GeoRef& g : {old, oldEnd}) {
    if (g.type == kGeoLine) {
      trLine l;
      ASSERT_TRUE(GetLineRecord(g.slot, false, l));
      l.status = kGeoDeletedForUndo;
      PutLineRecord(g.slot, false, l);
    } else {
      trPoint p;
      ASSERT_TRUE(GetPointRecord(g.slot, false, p));
      p.status = kGeoDeletedForUndo;
      PutPointRecord(g.slot, false, p);
    }
  }
  const GeoRef fresh = Line(20, 0, 20, 5);
  ASSERT_EQ(fresh.slot, 12);
  const GeoRef freshStart = GetGeoConnect(fresh, 1), freshEnd = GetGeoConnect(fresh, 2);
  Row(0, eSprLine, {"20", "5", nullptr, nullptr, "20", "0"});
  Rows(2);
  SpreadRowRec rec;
  ASSERT_TRUE(GetSpreadRowRecord(0, rec));
  rec.geoFeatRef = old;
  rec.geoFeatCon2 = oldEnd;
  ASSERT_TRUE(PutSpreadRowRecord(0, rec));
  SetSpreadCellText(0, 0, LabelText(fresh).c_str());
  // Candidates of a construction still waiting for their pick, computed from the new line 12:
  // a crossing of line 12 and line 3, a line from it, a circle touching it; and a crossing of
  // lines 3 and 4 that has nothing to do with it.
  ClearGeoRemaps();
  SolutionBlock& waiting = ScratchTables();
  EmptySolutionBlock(waiting);
  const GeoRef other{3, kGeoLine}, unrelated{4, kGeoLine};
  ASSERT_EQ(AddSolutionPoint(TPt3d{3, 0, 0}, kSolLineLine, waiting), 0);
  ASSERT_EQ(AddSolutionPoint(TPt3d{3, 1, 0}, kSolLineLine, waiting), 1);
  ASSERT_EQ(AddSolutionLine(TPt3d{20, 5, 0}, TPt3d{25, 5, 0}, waiting), 0);
  ASSERT_EQ(AddSolutionCircle(22, 5, 2, 0, 1, waiting), 0);
  auto setPoint = [&](int i, const GeoRef& a, const GeoRef& b) {
    trPoint p;
    ASSERT_TRUE(GetSolutionPointRec(waiting, i, p));
    p.ref1 = a;
    p.ref2 = b;
    ASSERT_TRUE(PutSolutionPointRec(waiting, i, p));
  };
  setPoint(0, other, fresh);
  setPoint(1, other, unrelated);
  StampLineCandidates(7, fresh, other);
  StampCircleCandidates(21, other, fresh, false, 0);
  const int waitingPoints = waiting.pointCount;

  KeepEntityNumbers(0, 1);
  // The waiting candidates name line 7 where they named line 12, and nothing else changed.
  trPoint cp;
  ASSERT_TRUE(GetSolutionPointRec(waiting, 0, cp));
  EXPECT_EQ(cp.ref1, other);
  EXPECT_EQ(cp.ref2, old);
  ASSERT_TRUE(GetSolutionPointRec(waiting, 1, cp));
  EXPECT_EQ(cp.ref1, other);
  EXPECT_EQ(cp.ref2, unrelated);
  trLine cl;
  ASSERT_TRUE(GetSolutionLineRec(waiting, 0, cl));
  EXPECT_EQ(cl.cref[2], old);
  EXPECT_EQ(cl.cref[3], other);
  trCircle cc;
  ASSERT_TRUE(GetSolutionCircleRec(waiting, 0, cc));
  EXPECT_EQ(cc.cref[3], other);
  EXPECT_EQ(cc.cref[4], old);
  EXPECT_EQ(waiting.pointCount, waitingPoints);
  // The two numbers taken over are recorded, each in its own list.
  ASSERT_EQ(GetGeoRemaps(kGeoLine).size(), 1u);
  EXPECT_EQ(GetGeoRemaps(kGeoLine)[0].made, fresh);
  EXPECT_EQ(GetGeoRemaps(kGeoLine)[0].replaced, old);
  ASSERT_EQ(GetGeoRemaps(kGeoPoint).size(), 1u);
  EXPECT_EQ(GetGeoRemaps(kGeoPoint)[0].made, freshEnd);
  EXPECT_EQ(GetGeoRemaps(kGeoPoint)[0].replaced, oldEnd);
  EXPECT_TRUE(GetGeoRemaps(kGeoCircle).empty());
  EmptySolutionBlock(waiting);
  ClearGeoRemaps();
  EXPECT_TRUE(GetGeoRemaps(kGeoLine).empty());
  EXPECT_EQ(Text(0, 0), LabelText(old));
  EXPECT_EQ(GetSpreadRowEntity(0), old);
  ASSERT_TRUE(IsValidGeo(old));
  trLine l;
  ASSERT_TRUE(GetLineRecord(7, false, l));
  EXPECT_DOUBLE_EQ(+l.start[0], 20);
  EXPECT_DOUBLE_EQ(+l.end[1], 5);
  EXPECT_FALSE(IsValidGeo(fresh)) << "slot 12 is deleted";
  trLine gone;
  ASSERT_TRUE(GetLineRecord(12, false, gone));
  EXPECT_EQ(+gone.status, +kGeoFree);
  // The points name the old number; the end point took over the old end point's slot.
  EXPECT_EQ(GetGeoConnect(freshStart, 1), old);
  EXPECT_EQ(GetGeoConnect(old, 2), oldEnd);
  ASSERT_TRUE(IsValidGeo(oldEnd));
  trPoint p;
  ASSERT_TRUE(GetPointRecord(oldEnd.slot, false, p));
  EXPECT_DOUBLE_EQ(+p.x, 20);
  EXPECT_DOUBLE_EQ(+p.y, 5);
  EXPECT_FALSE(IsValidGeo(freshEnd));
  EXPECT_EQ(GetFirstFreeLineSlot(), 12);
}

TEST(GeoRemapRecord, PairsAreKeptPerListAndALaterPairForTheSameNumberReplacesTheFirst) {
  ClearGeoRemaps();
  const GeoRef l12{12, kGeoLine}, l7{7, kGeoLine}, l3{3, kGeoLine}, c12{12, kGeoCircle}, c2{2, kGeoCircle};
  RecordGeoRemap(l12, l7);
  RecordGeoRemap(c12, c2);
  RecordGeoRemap(l3, l7);
  RecordGeoRemap(GeoRef{5, kGeoLine}, c2);                     // lists do not mix: ignored
  RecordGeoRemap(l3, l3);                                      // nothing moved: ignored
  RecordGeoRemap(GeoRef{4, kGeoCurve}, GeoRef{1, kGeoCurve});  // no list for curves
  RecordGeoRemap(l12, GeoRef{9, kGeoLine});                    // line 12 moved on: the pair is replaced
  struct Case {
    int32_t type;
    std::vector<std::pair<GeoRef, GeoRef>> pairs;
  } cases[] = {
      {kGeoLine, {{l12, GeoRef{9, kGeoLine}}, {l3, l7}}},
      {kGeoCircle, {{c12, c2}}},
      {kGeoPoint, {}},
      {kGeoCurve, {}},
  };
  for (const Case& c : cases) {
    const std::vector<GeoRemap>& got = GetGeoRemaps(c.type);
    ASSERT_EQ(got.size(), c.pairs.size()) << c.type;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].made, c.pairs[i].first) << c.type << " pair " << i;
      EXPECT_EQ(got[i].replaced, c.pairs[i].second) << c.type << " pair " << i;
    }
  }
  ClearGeoRemaps();
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle}) EXPECT_TRUE(GetGeoRemaps(type).empty()) << type;
}

TEST_F(RowEdits, SidesFollowTheElementsButAChosenSideStays) {
  MakeSheet(true);
  static std::vector<GeoRef> lines;
  lines = lines_;
  SpreadSheetHooks h = GetSpreadSheetHooks();
  // What each element's side is against the two after it: left, tangent, none.
  h.sectModeOfElement = [](const GeoRef& e, const GeoRef&, const GeoRef&) -> int16_t {
    if (e == lines[0]) return eLEFT;
    if (e == lines[1]) return eTANGENT;
    return 0;
  };
  SetSpreadSheetHooks(h);
  const int16_t sides[] = {eRIGHT, eLEFT, eNEEDPOSTTARGET};
  for (int16_t r = 0; r < 3; ++r) SetSpreadRowSectMode(r, sides[r]);
  RecomputeSides();
  EXPECT_EQ(GetSpreadRowSectMode(0), eRIGHT) << "a chosen side against a left or right element stays";
  EXPECT_EQ(GetSpreadRowSectMode(1), eTANGENT);
  EXPECT_EQ(GetSpreadRowSectMode(2), 0);
  // The post-target palette open: the sides are not touched.
  SetSpreadRowSectMode(1, eLEFT);
  UseResFile(program_);
  ASSERT_TRUE(NewDlogWindow(300, 15));
  RecomputeSides();
  EXPECT_EQ(GetSpreadRowSectMode(1), eLEFT);
  if (WindowSlotRec* slot = WindowSlotOf(15)) {
    if (slot->window) DisposeWindow(slot->window);
    if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    slot->window = nullptr;
    slot->itemRecords = nullptr;
  }
}

// The rows below an insertion make room on the screen, and close the gap after a deletion: the
// pixels of window 7's list from the row on move one row height, the rows above stay.
TEST_F(RowEdits, TheRowsFromTheEditedRowOnScrollOneRowHeight) {
  Rows(5);
  ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList);
  ASSERT_NE(list, nullptr);
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  ASSERT_NE(w, nullptr);
  const int16_t height = (**list).cellSize.v;
  ASSERT_EQ(height, 20);
  Rect r0, r2;
  LRect(&r0, Cell{0, 1}, list);
  LRect(&r2, Cell{2, 1}, list);
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  auto mark = [&](const Rect& r, const RGBColor& c) {
    SetPort(w);
    RGBForeColor(&c);
    PenNormal();
    Rect dot{int16_t(r.top + 5), int16_t(r.left + 5), int16_t(r.top + 10), int16_t(r.left + 10)};
    PaintRect(&dot);
  };
  auto at = [&](int h, int v) {
    SetPort(w);
    RGBColor c;
    GetCPixel(int16_t(h), int16_t(v), &c);
    return c.red == 0xFFFF && c.green == 0 && c.blue == 0 ? 'r' : c.blue == 0xFFFF && c.red == 0 ? 'b' : '-';
  };
  mark(r0, blue);
  mark(r2, red);
  ScrollSheetRows(1, 1);
  EXPECT_EQ(at(r2.left + 7, r2.top + 7 + height), 'r') << "row 2 moved down to row 3";
  EXPECT_EQ(at(r2.left + 7, r2.top + 7), '-');
  EXPECT_EQ(at(r0.left + 7, r0.top + 7), 'b') << "row 0 stays";
  ScrollSheetRows(1, -1);
  EXPECT_EQ(at(r2.left + 7, r2.top + 7), 'r') << "back up";
  EXPECT_EQ(at(r0.left + 7, r0.top + 7), 'b');
  // A row below the rows shown moves nothing.
  ScrollSheetRows(int16_t((**list).visible.bottom + 5), 1);
  EXPECT_EQ(at(r2.left + 7, r2.top + 7), 'r');
}

// The last entity before a row, with its end point: behind a corner row not yet built, the line
// before the corner is what the row's line starts from, and a line whose end is not joined yet
// hands on no point (its start is no end).
TEST_F(RowEdits, TheLastEntityBeforeARowIsReadPastAnUnbuiltCornerRow) {
  ResetRecentRings();
  const GeoRef bottom = Line(0, 0, 4, 0);
  const GeoRef corner = GetGeoConnect(bottom, 2);
  // The right edge starts at the bottom edge's end; its own end is not joined yet.
  const GeoRef right = MakeGeoRef(geotest::NewTestLine(wg_, 4, 0, 4, 3), kGeoLine);
  SetGeoConnect(right, corner, 1);
  Row(0, eSprLine, {"0", "0", nullptr, nullptr, nullptr, nullptr});
  Row(1, eSprLine, {"4", "0", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  Row(2, eSprFillet, {nullptr, nullptr, "0.5", nullptr, nullptr, nullptr}, ePt_RS);
  Row(3, eSprLine, {"4", "3", nullptr, nullptr, nullptr, nullptr}, ePt_RS);
  Rows(5);
  SetSpreadRowEntity(bottom, 1);
  SetSpreadRowEntity(right, 3);
  const GeoRef marker = Point(9, 9);
  PushRecentPoint(marker);
  PushLastEntityBefore(4, true, true);
  EXPECT_EQ(RecentLine(GetRecentHead(kGeoLine)), right);
  EXPECT_EQ(RecentPoint(GetRecentHead(kGeoPoint)), marker) << "the right edge's start was handed on as its end";
  // The row after the bottom edge (the corner row) gets the bottom edge and its end.
  PushLastEntityBefore(2, true, true);
  EXPECT_EQ(RecentLine(GetRecentHead(kGeoLine)), bottom);
  EXPECT_EQ(RecentPoint(GetRecentHead(kGeoPoint)), corner);
}

}  // namespace
