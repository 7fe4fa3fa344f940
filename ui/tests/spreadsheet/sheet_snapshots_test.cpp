// Whole-sheet snapshots of the shape spreadsheet for undo: a sheet of a line row, a chamfer, a
// fillet and an arc that took the second of its two solutions, over a workgroup holding their
// entities, captured into row buffers and written back; and the sheet's edits undone and redone
// through the program's undo manager, each compared with the sheet as it was before the edit.
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/edit_scan.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

// The editor stand-in: the current cell's text lives here while it is "open".
struct Editor {
  bool open = false;
  int16_t row = -1, col = -1;
  std::string text;
  std::vector<std::string> written;
};
Editor gEditor;
std::vector<int32_t> gPushes;

std::string Label(const GeoRef& ref) {
  Str255 label;
  FormatGeoRefText(label, ref);
  return std::string(reinterpret_cast<const char*>(label + 1), label[0]);
}

class SheetSnapshots : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    SetSheetLinkMode(false);
    RegisterUndoStateFactories();
    ResetUndoManager();
    InstallSheetUndoHooks();
    gEditor = Editor{};
    gPushes.clear();
  }
  void TearDown() override {
    SetSheetUndoHooks(SheetUndoHooks{});
    SetUndoCommandHooks(UndoCommandHooks{});
    ResetUndoManager();
    SetSheetReplayFlag(false);
    GetGeoSelectList().Clear(false);
    SetSheetLinkMode(false);
    SheetFixture<geotest::GeoTest>::TearDown();
  }

  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  GeoRef Circle(double cx, double cy, double r) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.radius = r;
    c.start[0] = cx + r;
    c.start[1] = cy;
    c.end[0] = cx;
    c.end[1] = cy + r;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }

  // The test sheet: row 0 a line from (0, 0) to (4, 0), row 1 a chamfer of 0.5, row 2 a fillet of
  // radius 1, row 3 a counter-clockwise arc to (8, 2) of radius 2 on its left solution, row 4 the
  // empty input row. Each solved row is labelled with its entity, with its states and locks.
  void MakeSheet() {
    refs_ = {Line(0, 0, 4, 0), Line(4, 0, 4.5, 0.5), Circle(4, 1.5, 1), Circle(6, 2, 2)};
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"}, eInit_RS);
    Row(1, eSprCham, {nullptr, nullptr, nullptr, "0.5", nullptr, nullptr}, ePt_RS);
    Row(2, eSprFillet, {nullptr, nullptr, "1", nullptr, nullptr, nullptr}, eLn_RS);
    Row(3, eSprCCWArc, {"8", "2", "2", nullptr, nullptr, nullptr}, eLn_RS);
    Rows(5);
    const int32_t exits[] = {ePt_RS, eLn_RS, eLn_RS, eCir_RS};
    for (int16_t r = 0; r < 4; ++r) {
      SetSpreadCellText(r, 0, Label(refs_[size_t(r)]).c_str());
      SetSpreadRowFeatRef(r, refs_[size_t(r)]);
      SetSpreadRowExitState(r, exits[r]);
      SetSpreadRowComplete(r, true);
      SetSpreadRowBuilt(r, true);
    }
    SetSpreadRowState(4, eCir_RS);
    // A chamfer takes its length only; an arc row no length.
    for (int16_t c : {1, 2, 3, 5, 6}) SetSpreadCellLocked(1, c, true);
    SetSpreadCellLocked(3, 4, true);
    SetSpreadRowSectMode(3, eLEFT);
    SetSpreadRowDirty(2, eRowUserDirty);
    SetNextLineHorizontal(true);
    SelectSpreadCell(4, 3);
  }

  // Everything a snapshot brings back, row by row, as text for a readable difference.
  static std::vector<std::string> Picture() {
    std::vector<std::string> rows;
    for (int16_t r = 0; r < GetSpreadRowCount(); ++r) {
      SpreadRowRec rec;
      EXPECT_TRUE(GetSpreadRowRecord(r, rec));
      std::string s = "type " + std::to_string(rec.rowFeatType) + " complete " + std::to_string(rec.rowComplete) +
                      " states " + std::to_string(rec.rowFeatState) + "/" + std::to_string(rec.rowExitState) +
                      " built " + std::to_string(rec.rowBuilt) + " dirty " + std::to_string(rec.rowDirty) +
                      " side " + std::to_string(rec.sectMode) + " locks ";
      for (int16_t c = 0; c < kSpreadColumns; ++c) s += rec.cells[c].locked ? '1' : '0';
      s += " marks ";
      for (int16_t c = 0; c < kSpreadColumns; ++c) s += rec.cells[c].mark ? '1' : '0';
      // The entity the row is tied to, when there is one: a reference to a deleted entity ties
      // the row to nothing.
      const GeoRef tie = IsValidGeo(rec.geoFeatRef) ? rec.geoFeatRef : kNoGeoRef;
      s += " entity " + std::to_string(tie.slot) + "." + std::to_string(tie.type) + " |";
      for (int16_t c = 0; c < kSpreadColumns; ++c) s += Text(r, c) + "|";
      rows.push_back(s);
    }
    return rows;
  }

  int16_t wg_ = -1;
  std::vector<GeoRef> refs_;
};

const SheetRowBuffer& BufferAt(const std::vector<uint8_t>& list, size_t i, SheetRowBuffer& out) {
  std::memcpy(&out, list.data() + i * sizeof out, sizeof out);
  return out;
}

TEST_F(SheetSnapshots, CapturesOfOneSheetAreEqualByteForByte) {
  MakeSheet();
  std::vector<uint8_t> a, b{1, 2, 3};
  CaptureSpreadsheetRows(a);
  CaptureSpreadsheetRows(b);
  ASSERT_EQ(a.size(), 5 * size_t(438));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(SheetReplayFlag());

  // The arc row's buffer field by field, at the record's byte places.
  SheetRowBuffer arc;
  BufferAt(a, 3, arc);
  EXPECT_EQ(+arc.row, 3);
  EXPECT_EQ(+arc.sheetMode, 1);
  EXPECT_EQ(+arc.column, 3);
  EXPECT_EQ(+arc.captureKind, 5);
  EXPECT_EQ(+arc.rowType, eSprCCWArc);
  EXPECT_EQ(+arc.rowTypeAgain, eSprCCWArc);
  EXPECT_STREQ(arc.cellText[0], Label(refs_[3]).c_str());
  EXPECT_STREQ(arc.cellText[1], "8");
  EXPECT_STREQ(arc.cellText[3], "2");
  EXPECT_STREQ(arc.cellText[4], " ");
  EXPECT_EQ(+arc.variant, eLEFT);
  EXPECT_EQ(+arc.variantAgain, eLEFT);
  EXPECT_EQ(+arc.rowFeatState, eLn_RS);
  EXPECT_EQ(+arc.rowExitState, eCir_RS);
  EXPECT_EQ(+arc.rowComplete, 1);
  EXPECT_EQ(+arc.rowBuilt, 1);
  EXPECT_EQ(+arc.cellFlags[4][0], 1);
  EXPECT_EQ(+arc.cellFlags[1][0], 0);
  EXPECT_EQ(+arc.cellFlags[0][0], 1);
  const uint8_t* p = a.data() + 3 * 438;
  EXPECT_EQ(p[9], eSprCCWArc) << "the row type follows the row, mode, column and kind";
  EXPECT_EQ(p[125], eLEFT) << "the variant follows the seven 16-byte texts";
  EXPECT_EQ(p[132], eLn_RS) << "rowFeatState after rowComplete";
  for (size_t i = 145; i < 401; ++i) ASSERT_EQ(p[i], 0) << "name text byte " << i;
  for (size_t i = 417; i < 438; ++i) ASSERT_EQ(p[i], 0) << "spare byte " << i;
  // The rest of each text field is zero, whatever the field held before.
  for (size_t i = 2; i < 16; ++i) EXPECT_EQ(+arc.cellText[1][i], 0);
  SheetRowBuffer fillet;
  EXPECT_EQ(+BufferAt(a, 2, fillet).rowDirty, eRowUserDirty);
}

TEST_F(SheetSnapshots, RestoreGivesTheCapturedRowsBack) {
  MakeSheet();
  SetSpreadCellMark(0, 2, true);
  std::vector<uint8_t> list;
  CaptureSpreadsheetRows(list);
  SetSpreadCellMark(0, 2, false);
  const std::vector<std::string> before = Picture();

  // Another sheet in its place: fewer rows, other texts, another type in row 0.
  ClearSpreadSheet();
  Row(0, eSprCWArc, {"1", "1", "7", nullptr, nullptr, nullptr});
  Rows(2);
  SetSpreadCellMark(1, 3, true);
  SetNextLineHorizontal(false);

  RestoreSpreadsheetRows(list);
  EXPECT_EQ(Picture(), before) << "the same rows in the same order, every mark 0";
  EXPECT_EQ(GetSpreadRowCount(), 5);
  EXPECT_TRUE(IsNextLineHorizontal());
  EXPECT_FALSE(SheetReplayFlag());
  // Each row is tied to the entity its label names again.
  for (int16_t r = 0; r < 4; ++r) EXPECT_EQ(GetSpreadRowFeatRef(r), refs_[size_t(r)]) << r;
  EXPECT_EQ(GetSpreadRowFeatRef(4), kNoGeoRef);
  // The last snapshot's cell is the current cell.
  EXPECT_EQ(GetSpreadWalkerRow(), 4);
  EXPECT_EQ(GetSpreadCurrentCell().h, 3);
}

TEST_F(SheetSnapshots, CurrentCellTextComesFromTheEditorAndGoesBackIntoIt) {
  MakeSheet();
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.editorText = [](int16_t row, int16_t col, char text[256]) {
    if (!gEditor.open || row != gEditor.row || col != gEditor.col) return false;
    std::strcpy(text, gEditor.text.c_str());
    return true;
  };
  h.setEditorText = [](int16_t row, int16_t col, const char* text) {
    if (!gEditor.open || row != gEditor.row || col != gEditor.col) return false;
    gEditor.text = text;
    gEditor.written.push_back(text);
    return true;
  };
  h.startSpreadCellEdit = [] {
    gEditor.open = true;
    gEditor.row = GetSpreadWalkerRow();
    gEditor.col = GetSpreadCurrentCell().h;
  };
  SetSpreadSheetHooks(h);
  SelectSpreadCell(3, 3);
  // The editor holds more than a row buffer's field; a plain cell holds a long text too.
  gEditor.text = "2.00000000000000000001";
  SetSpreadCellText(2, 3, "1.2345678901234567");
  std::vector<uint8_t> list;
  CaptureSpreadsheetRows(list);
  SheetRowBuffer arc, fillet;
  EXPECT_STREQ(BufferAt(list, 3, arc).cellText[3], "2.0000000000000");
  EXPECT_STREQ(BufferAt(list, 2, fillet).cellText[3], "1.2345678901234");

  gEditor.written.clear();
  gEditor.text = "something else";
  RestoreSpreadsheetRows(list);
  // Row 3's cell 3 was current at capture: while its row is restored it is current again, and
  // the editor's whole text is replaced by the kept 15 characters.
  ASSERT_FALSE(gEditor.written.empty());
  EXPECT_EQ(gEditor.written[3], "2.0000000000000");
  EXPECT_EQ(Text(2, 3), "1.2345678901234");
}

TEST_F(SheetSnapshots, RowWhoseEntityWasDeletedComesBackWithoutALink) {
  MakeSheet();
  std::vector<uint8_t> list;
  CaptureSpreadsheetRows(list);
  DeleteGeo(refs_[2], false, false, false);
  ClearSpreadSheet();
  RestoreSpreadsheetRows(list);
  EXPECT_EQ(Text(2, 0), Label(refs_[2])) << "the label is the captured text";
  EXPECT_EQ(GetSpreadRowFeatRef(2), kNoGeoRef);
  EXPECT_EQ(GetSpreadRowFeatRef(3), refs_[3]);
}

TEST_F(SheetSnapshots, EmptyListLeavesOneRowOfBlankCells) {
  MakeSheet();
  RestoreSpreadsheetRows({});
  ASSERT_EQ(GetSpreadRowCount(), 1);
  for (int16_t c = 0; c < kSpreadColumns; ++c) EXPECT_EQ(Text(0, c), " ") << c;
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  EXPECT_EQ(GetSpreadRowDirty(0), eRowClean);
  EXPECT_EQ(GetSpreadRowFeatRef(0), kNoGeoRef);
}

TEST_F(SheetSnapshots, ClosedSheetCapturesNothingAndRestoreChangesNothing) {
  MakeSheet();
  std::vector<uint8_t> list;
  CaptureSpreadsheetRows(list);
  CloseSheet();
  std::vector<uint8_t> none{7, 7};
  CaptureSpreadsheetRows(none);
  EXPECT_TRUE(none.empty());
  RestoreSpreadsheetRows(list);
  EXPECT_EQ(GetSpreadRowCount(), 0);
  EXPECT_FALSE(SheetReplayFlag());
}

TEST_F(SheetSnapshots, NoteOpensAnUndoStepOrFillsTheBufferByKind) {
  MakeSheet();
  UndoCommandHooks undo;
  undo.pushUndoState = [](int32_t kind) { gPushes.push_back(kind); };
  SetUndoCommandHooks(undo);
  std::vector<uint8_t> list;
  CaptureSpreadsheetRows(list);  // the buffer holds row 4, the input row
  const SheetRowBuffer held = GetSheetRowBuffer();

  // With the flag off only a pending undo step of kind 15 is opened.
  RecordSheetUndo(kSheetUndoCellEdit, 3);
  EXPECT_EQ(gPushes, std::vector<int32_t>{15});
  EXPECT_EQ(std::memcmp(&GetSheetRowBuffer(), &held, sizeof held), 0);

  // With it on: kinds 4 to 6 take the whole row; others the row, mode, column and kind only.
  SetSheetReplayFlag(true);
  SelectSpreadCell(1, 4);
  NoteSpreadsheetEdit(kSheetUndoInsertRow, 3);
  SetSheetReplayFlag(false);
  const SheetRowBuffer& b = GetSheetRowBuffer();
  EXPECT_EQ(+b.row, 3);
  EXPECT_EQ(+b.column, 4);
  EXPECT_EQ(+b.captureKind, kSheetUndoInsertRow);
  EXPECT_EQ(+b.rowType, +held.rowType) << "row 4's type stays";
  EXPECT_EQ(std::memcmp(b.cellText, held.cellText, sizeof b.cellText), 0);

  SetSheetReplayFlag(true);
  SelectSpreadCell(3, 1);
  NoteSpreadsheetEdit(kSheetUndoTypeChange);  // the current row, the arc
  // The row setters store 0 for the dirty state and the side while the flag is on.
  SetSpreadRowDirty(0, eRowUserDirty);
  SetSpreadRowSectMode(0, eRIGHT);
  SetSheetReplayFlag(false);
  EXPECT_EQ(GetSpreadRowDirty(0), eRowClean);
  EXPECT_EQ(GetSpreadRowSectMode(0), 0);
  EXPECT_EQ(+GetSheetRowBuffer().row, 3);
  EXPECT_EQ(GetBufferedRowType(), eSprCCWArc);
  EXPECT_DOUBLE_EQ(GetBufferedCell3Number(), 2) << "the radius in the fourth cell";
  EXPECT_EQ(gPushes, std::vector<int32_t>{15}) << "no step while the flag is on";
  SetSpreadUndoKind(1);
  EXPECT_EQ(+GetSheetRowBuffer().captureKind, 1);
}

// ---- Through the undo manager ----------------------------------------------------------------

struct Edit {
  const char* name;
  int32_t kind;  // 0: the command announces its own edit
  void (*apply)();
};

TEST_F(SheetSnapshots, UndoAndRedoExchangeTheSheetForItsSnapshot) {
  const Edit edits[] = {
      {"cell edit", kSheetUndoCellEdit,
       [] {
         SetSpreadCellText(3, 3, "3");
         SetSpreadRowDirty(3, eRowUserDirty);
       }},
      {"side flip", kSheetUndoCellEdit, [] { SetSpreadRowSectMode(3, eRIGHT); }},
      {"type change", kSheetUndoTypeChange,
       [] {
         SetSpreadRowType(2, eSprCham);
         SetSpreadCellText(2, 3, " ");
         SetSpreadCellText(2, 4, "0.25");
       }},
      {"row added", kSheetUndoInsertRow,
       [] {
         Rows(6);
         SetSpreadCellText(5, 3, "90");
         SetSpreadRowState(5, eInit_RS);
       }},
      {"row removed", kSheetUndoDeleteRow,
       [] {
         ASSERT_TRUE(DeleteSpreadRowRecord(1));
         TKListDeleteRow(kSpreadWindow, kSpreadList, 1);
       }},
      {"insert command", 0,
       [] {
         SelectSpreadCell(2, 3);
         InsertSpreadRow();
       }},
      {"delete command", 0,
       [] {
         SelectSpreadCell(2, 3);
         DeleteCurrentRow();
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    ClearSpreadSheet();
    ResetUndoManager();
    MakeSheet();
    const std::vector<std::string> before = Picture();
    if (e.kind != 0) NoteSpreadsheetEdit(e.kind, 3);
    e.apply();
    ASSERT_TRUE(CanUndo());
    const std::vector<std::string> after = Picture();
    ASSERT_NE(after, before);
    UndoLastStep();
    EXPECT_EQ(Picture(), before);
    ASSERT_TRUE(CanRedo());
    RedoNextStep();
    EXPECT_EQ(Picture(), after);
    UndoLastStep();
    EXPECT_EQ(Picture(), before);
  }
}

TEST_F(SheetSnapshots, UndoingTheFirstEditOfAnEmptySheetLeavesBlankCells) {
  NoteSpreadsheetEdit(kSheetUndoCellEdit);
  SetSpreadCellText(0, 1, "12");
  Rows(2);
  UndoLastStep();
  ASSERT_EQ(GetSpreadRowCount(), 1);
  for (int16_t c = 0; c < kSpreadColumns; ++c) EXPECT_EQ(Text(0, c), " ") << c;
}

TEST_F(SheetSnapshots, UndoBringsBackTheEntityWithItsRow) {
  // A row solved after the snapshot: undo removes its line and unties the row; redo brings both.
  NoteSpreadsheetEdit(kSheetUndoCellEdit);
  const GeoRef line = Line(0, 0, 4, 0);
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  SetSpreadCellText(0, 0, Label(line).c_str());
  SetSpreadRowFeatRef(0, line);
  Rows(2);
  UndoLastStep();
  EXPECT_FALSE(IsValidGeo(line));
  EXPECT_EQ(GetSpreadRowFeatRef(0), kNoGeoRef);
  RedoNextStep();
  EXPECT_TRUE(IsValidGeo(line));
  EXPECT_EQ(GetSpreadRowFeatRef(0), line);
  EXPECT_EQ(GetSpreadRowCount(), 2);
}

}  // namespace

namespace {

using namespace sheettest;

// A row edited into the other direction is met from its other side: the side of eLEFT or eRIGHT
// is swapped when the row, compared with itself as it was when the edit was announced, is a line
// turned by 180 degrees or an arc of the other sense. The step's capture walk ends on the sheet's
// last row, an arc, which must not stand in for the edited row.
TEST_F(SheetSnapshots, AReversedRowIsMetFromItsOtherSide) {
  struct Case {
    const char* name;
    int32_t before;
    const char* angleBefore;
    int32_t after;
    const char* angleAfter;
    int16_t side, announced, result, sideAfter;
  } cases[] = {
      {"line turned by 180", eSprLine, "30", eSprLine, "210", eLEFT, 1, 0, eRIGHT},
      {"line turned by 180 within the tolerance", eSprLine, "30", eSprLine, "210.00004", eRIGHT, 1, 0, eLEFT},
      {"line turned across 0", eSprLine, "-150", eSprLine, "30", eLEFT, 1, 0, eRIGHT},
      {"line turned by 170", eSprLine, "30", eSprLine, "200", eLEFT, 1, -1, eLEFT},
      {"line turned just past the tolerance", eSprLine, "30", eSprLine, "210.0001", eLEFT, 1, -1, eLEFT},
      {"clockwise arc made counter-clockwise", eSprCWArc, "2", eSprCCWArc, "2", eRIGHT, 1, 0, eLEFT},
      {"counter-clockwise arc made clockwise", eSprCCWArc, "2", eSprCWArc, "2", eLEFT, 1, 0, eRIGHT},
      {"arc of the same sense", eSprCWArc, "2", eSprCWArc, "3", eLEFT, 1, -1, eLEFT},
      {"a line that was an arc", eSprCCWArc, "30", eSprLine, "210", eLEFT, 1, -1, eLEFT},
      {"a tangent side stays", eSprLine, "30", eSprLine, "210", eTANGENT, 1, -1, eTANGENT},
      {"another row announced", eSprLine, "30", eSprLine, "210", eLEFT, 0, -1, eLEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSpreadSheet();
    ResetUndoManager();
    Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
    Row(1, c.before, {nullptr, nullptr, c.angleBefore, nullptr, nullptr, nullptr});
    Row(2, eSprCCWArc, {nullptr, nullptr, "5", nullptr, "1", "1"});
    SetSpreadRowSectMode(1, c.side);
    NoteSpreadsheetEdit(kSheetUndoCellEdit, c.announced);
    EXPECT_EQ(GetBufferedRowType(), eSprCCWArc);  // the walk's last row
    Row(1, c.after, {nullptr, nullptr, c.angleAfter, nullptr, nullptr, nullptr});
    SetSpreadRowSectMode(1, c.side);
    EXPECT_EQ(FlipSideOnReversal(1), c.result);
    EXPECT_EQ(GetSpreadRowSectMode(1), c.sideAfter);
  }
}

}  // namespace
