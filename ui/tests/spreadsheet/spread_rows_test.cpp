// The row records of the shape spreadsheet and what they keep outside the sheet: the neutral
// answers for rows that do not exist, the memo in a line's and a circle's stored bytes (read
// back at the byte places the stored record gives them, independently of the codecs), the entry
// order code, and the per-entity store with its result codes.
#include "services/log.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

// Little-endian fields read straight from stored bytes.
int32_t I32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
// A set high bit must come out negative: the bytes FF FF give 0xFFFF and then -1, which the circle
// memo's index check depends on.
int16_t I16(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
// The value is built from its bytes and copied over as bits because the stored doubles start at
// odd offsets such as 91, where reading through a double pointer would break alignment and
// aliasing rules.
double F64(const uint8_t* p) {
  uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift; as a plain int it could not be shifted by 32
  // or more.
  for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

TEST_F(SpreadRows, AFreshSheetHoldsOneFreshRowWithSevenBlankCells) {
  ASSERT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  EXPECT_EQ(GetSpreadRowState(0), eInit_RS);
  EXPECT_EQ(GetSpreadRowExitState(0), eInit_RS);
  EXPECT_TRUE(IsSpreadCellLocked(0, 0));
  for (int16_t c = 1; c <= 6; ++c) EXPECT_FALSE(IsSpreadCellLocked(0, c)) << c;
  EXPECT_EQ(GetSpreadRowFeatRef(0), kNoGeoRef);
  // A blank cell reads as one space, not as an empty string.
  for (int16_t c = 0; c < kSpreadColumns; ++c) EXPECT_EQ(Text(0, c), " ") << c;
}

TEST_F(SpreadRows, RowsOutsideTheRecordsReadNeutralValuesAndTakeNoWrite) {
  Rows(2);
  // Row 1 gets values of its own before the refused writes, so a write that landed in a real row
  // would show in the last checks.
  SetSpreadRowSectMode(1, eTANGENT);
  SetSpreadRowMoveFlag(1, kRowWallFlag);
  // With rows 0 and 1 present, these are the row just below the range, the first one past it and
  // one far beyond.
  for (int16_t row : {int16_t(-1), int16_t(2), int16_t(500)}) {
    SetSpreadRowType(row, eSprCham);
    SetSpreadRowState(row, eLn_RS);
    SetSpreadRowComplete(row, true);
    SetSpreadRowSectMode(row, eLEFT);
    SetSpreadCellLocked(row, 3, true);
    SetSpreadRowMoveFlag(row, kRowFeedFlag);
    // A missing row answers with the same type as a fresh line row, so the type alone cannot show
    // that a row exists; the state can, since a fresh row reads eInit_RS.
    EXPECT_EQ(GetSpreadRowType(row), eSprLine) << row;
    EXPECT_EQ(GetSpreadRowState(row), rowStateUndefined) << row;
    EXPECT_EQ(GetSpreadRowExitState(row), rowStateUndefined) << row;
    EXPECT_FALSE(IsSpreadRowComplete(row)) << row;
    EXPECT_FALSE(IsSpreadRowBuilt(row)) << row;
    EXPECT_EQ(GetSpreadRowSectMode(row), 0) << row;
    EXPECT_FALSE(IsSpreadCellLocked(row, 3)) << row;
    EXPECT_FALSE(TestSpreadRowMoveFlag(row, kRowFeedFlag)) << row;
    EXPECT_EQ(GetSpreadRowFeatRef(row), kNoGeoRef) << row;
    EXPECT_EQ(GetSpreadRowFeatCon2(row), kNoGeoRef) << row;
  }
  EXPECT_EQ(GetSpreadRowCount(), 2);
  // The log names the caller that passed a row that does not exist; a negative row where one is
  // accepted is no fault.
  static std::vector<std::string> lines;
  // The list is static so that the captureless lambda can reach it, and it therefore keeps its
  // lines if the test is repeated in one process.
  lines.clear();
  KvSetLogSink([](bool, const std::string& line) { lines.push_back(line); });
  GetSpreadRowType(7);
  GetSpreadRowSectMode(-1);
  // The sink is taken out before the assertions, because a failing ASSERT returns at once and
  // would leave it installed for later tests.
  KvSetLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "GetSpreadRowType: row 7 is not one of the 2 rows of the sheet");
  // The rows that exist kept what was written into them.
  EXPECT_EQ(GetSpreadRowSectMode(1), eTANGENT);
  EXPECT_TRUE(TestSpreadRowMoveFlag(1, kRowWallFlag));
  EXPECT_FALSE(TestSpreadRowMoveFlag(1, kRowFeedFlag));
}

// Toolbox bit n of a byte is the mask 0x80 >> n, so bit 0 is 128 and bit 1 is 64.
TEST_F(SpreadRows, MoveFlagsAreToolboxBitsFromTheHighBit) {
  SpreadRowRec r;
  SetSpreadRowMoveFlag(0, kRowFeedFlag);
  ASSERT_TRUE(GetSpreadRowRecord(0, r));
  EXPECT_EQ(r.rowMoveFlags, 128);
  // Both flags are up for a moment (128 + 64 = 192); clearing the first must leave exactly 64,
  // which shows that neither call disturbs the other's bit.
  SetSpreadRowMoveFlag(0, kRowWallFlag);
  ClearSpreadRowMoveFlag(0, kRowFeedFlag);
  ASSERT_TRUE(GetSpreadRowRecord(0, r));
  EXPECT_EQ(r.rowMoveFlags, 64);
}

TEST_F(SpreadRows, ResetKeepsTheMoveFlagsAndTheDirtyState) {
  Rows(2);
  SetSpreadRowType(1, eSprFillet);
  SetSpreadRowState(1, eCir_RS);
  SetSpreadRowExitState(1, eLn_RS);
  SetSpreadRowBuilt(1, true);
  SetSpreadRowSectMode(1, eRIGHT);
  SetSpreadCellLocked(1, 4, true);
  SetSpreadCellMark(1, 2, true);
  SetSpreadRowDirty(1, eRowUserDirty);
  SetSpreadRowMoveFlag(1, kRowFeedFlag);
  ResetSpreadRow(1);
  EXPECT_EQ(GetSpreadRowType(1), eSprLine);
  EXPECT_EQ(GetSpreadRowState(1), 0);
  EXPECT_EQ(GetSpreadRowExitState(1), 0);
  EXPECT_FALSE(IsSpreadRowBuilt(1));
  EXPECT_EQ(GetSpreadRowSectMode(1), 0);
  EXPECT_FALSE(IsSpreadCellLocked(1, 4));
  // Column 0 is the exception among the locks: it is locked on a reset row just as on a fresh one.
  EXPECT_TRUE(IsSpreadCellLocked(1, 0));
  EXPECT_FALSE(GetSpreadCellMark(1, 2));
  // Dirty state and move flags outlive the reset, so code that wants them gone has to clear them
  // itself.
  EXPECT_EQ(GetSpreadRowDirty(1), eRowUserDirty);
  EXPECT_TRUE(TestSpreadRowMoveFlag(1, kRowFeedFlag));
}

TEST_F(SpreadRows, UndoReplayStoresZeroDirtyStateAndSectionMode) {
  SetSpreadUndoReplaying(true);
  SetSpreadRowDirty(0, eRowUserDirty);
  SetSpreadRowSectMode(0, eLEFT);
  // The replay flag is lowered again so that later edits store their dirty state and section mode.
  SetSpreadUndoReplaying(false);
  EXPECT_EQ(GetSpreadRowDirty(0), 0);
  EXPECT_EQ(GetSpreadRowSectMode(0), 0);
}

// Each time gets a two-bit rank, equal to the number of other times that are not later than it.
// Equal times therefore all rank 3, giving 255. The comparison has to be unsigned: as a signed
// number 0xFFFFFFF0 would be -16 and rank first.
TEST_F(SpreadRows, RanksOfTheFourTimes) {
  // Four equal times rank 3 each.
  EXPECT_EQ(SpreadEntryOrderCode(7, 7, 7, 7), 255);
  // The end point last: its rank 3 in the low two bits.
  const uint8_t code = SpreadEntryOrderCode(40, 10, 20, 30);
  // The times 40, 10, 20, 30 rank 3, 0, 1, 2, packed from the low bits up: 3 + (0 << 2) + (1 << 4)
  // + (2 << 6) = 147.
  EXPECT_EQ(code & 3, 3);
  EXPECT_EQ((code >> 2) & 3, 0);  // the angle first
  EXPECT_EQ((code >> 4) & 3, 1);
  EXPECT_EQ((code >> 6) & 3, 2);
  // Unsigned: a time past the wrap is later than one before it.
  EXPECT_EQ(SpreadEntryOrderCode(0xFFFFFFF0u, 1, 1, 1) & 3, 3);
}

TEST_F(SpreadRows, RowZeroTakesTheOddStatusOfItsPair) {
  const struct {
    int32_t type;
    // The first status belongs to row 0 alone, the later one to the rows after it, sampled below
    // with row 3. The closing type has no such pair and gives eCAD in both places.
    int32_t first, later;
  } cases[] = {{eSprLine, eGE1line, eGEline},   {eSprCham, eGE1cham, eGEcham}, {eSprCWArc, eGE1cw, eGEcw},
               {eSprCCWArc, eGE1ccw, eGEccw}, {eSprFillet, eGE1fill, eGEfill}, {eSprDone, eCAD, eCAD}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpreadBornStatus(c.type, 0), c.first) << c.type;
    EXPECT_EQ(SpreadBornStatus(c.type, 3), c.later) << c.type;
  }
}

TEST_F(SpreadRows, ALineMemoSitsAtItsStoredPlacesForEveryBornStatus) {
  for (int32_t born = eGE1line; born <= eGEfill; ++born) {
    trLine l{};
    l.start[0] = 1.5;
    l.end[1] = -2.25;
    l.status = 0;
    // This byte is stored at 85, directly behind the four status bytes at 81 to 84, so a status
    // written too wide would damage it.
    l.attr = 0x80;
    SpreadMemo m;
    m.bornStatus = born;
    // Angle and row change with the status, so a value left over from another pass cannot satisfy
    // the checks.
    m.angle = 30 + born;
    m.valueA = 12.5;
    m.lptv = -7.75;
    m.epth = 100.125;
    m.eptv = -0.5;
    m.typedMask = 36;
    m.swdbIndex = 3;
    m.row = int16_t(born);
    // 0xE4 is 11 10 01 00 in binary, a different rank in each two-bit field, so swapped fields
    // would show.
    m.entryOrder = 0xE4;
    m.sectMode = eTANGENT;
    m.reversed = 1;
    WriteLineMemo(l, m);
    uint8_t p[kLineRecSize];
    EncodeLine(l, p);
    EXPECT_EQ(I32(p + 81), born);
    // The angle lies apart from the rest of the memo, in among the geometry fields.
    EXPECT_DOUBLE_EQ(F64(p + 48), 30 + born);
    // From here the fields are packed without padding: four doubles from 91 to 122, a byte at 123,
    // two 16-bit numbers at 124 and 126, then single bytes at 128 to 130. Widening one field moves
    // all those behind it.
    EXPECT_DOUBLE_EQ(F64(p + 91), 12.5);
    EXPECT_DOUBLE_EQ(F64(p + 99), -7.75);
    EXPECT_DOUBLE_EQ(F64(p + 107), 100.125);
    EXPECT_DOUBLE_EQ(F64(p + 115), -0.5);
    EXPECT_EQ(p[123], 36);
    EXPECT_EQ(I16(p + 124), 3);
    EXPECT_EQ(I16(p + 126), born);
    EXPECT_EQ(p[128], 0xE4);
    EXPECT_EQ(p[129], eTANGENT);
    EXPECT_EQ(p[130], 1);
    // The geometry the memo does not own is kept.
    EXPECT_DOUBLE_EQ(F64(p + 0), 1.5);
    EXPECT_DOUBLE_EQ(F64(p + 32), -2.25);
    EXPECT_EQ(p[85], 0x80);
    // Reading back alone would still pass if writer and reader moved a field together; the byte
    // checks above rule that out.
    const SpreadMemo back = ReadLineMemo(l);
    EXPECT_EQ(back.bornStatus, born);
    EXPECT_DOUBLE_EQ(back.valueA, 12.5);
    EXPECT_DOUBLE_EQ(back.eptv, -0.5);
    EXPECT_EQ(back.row, born);
    EXPECT_EQ(back.reversed, 1);
  }
}

TEST_F(SpreadRows, ACircleMemoSitsAtItsStoredPlacesAndLeavesTheRadius) {
  for (int32_t born = eGE1line; born <= eGEfill; ++born) {
    trCircle c{};
    c.radius = 4.5;
    c.centre[0] = 9;
    c.dir = 1;
    SpreadMemo m;
    m.bornStatus = born;
    m.epth = -3.5;
    m.eptv = 8.25;
    m.typedMask = 11;
    m.swdbIndex = -1;
    m.row = 12;
    m.entryOrder = 0x1B;
    m.sectMode = eRIGHT;
    m.reversed = 0;
    WriteCircleMemo(c, m);
    uint8_t p[kCircleRecSize];
    EncodeCircle(c, p);
    EXPECT_EQ(I32(p + 108), born);
    EXPECT_DOUBLE_EQ(F64(p + 118), -3.5);
    // This tail has the line memo's order 11 bytes further on: epth moves from 107 to 118, the
    // reversed byte from 130 to 141.
    EXPECT_DOUBLE_EQ(F64(p + 126), 8.25);
    EXPECT_EQ(p[134], 11);
    EXPECT_EQ(I16(p + 135), -1);
    EXPECT_EQ(I16(p + 137), 12);
    EXPECT_EQ(p[139], 0x1B);
    EXPECT_EQ(p[140], eRIGHT);
    EXPECT_EQ(p[141], 0);
    // Offset 48 holds the radius here, where a line keeps its memo angle, so the circle's writer
    // must leave those eight bytes alone.
    EXPECT_DOUBLE_EQ(F64(p + 48), 4.5);
    EXPECT_DOUBLE_EQ(F64(p + 56), 9);
    EXPECT_EQ(I32(p + 80), 1);
    const SpreadMemo back = ReadCircleMemo(c);
    EXPECT_EQ(back.bornStatus, born);
    EXPECT_DOUBLE_EQ(back.epth, -3.5);
    EXPECT_EQ(back.entryOrder, 0x1B);
  }
}

TEST_F(SpreadRows, ACadLineKeepsItsConstructionReferencesWhereTheMemoWouldBe) {
  trLine l{};
  l.kind = 19;
  l.cref[2] = GeoRef{5, kGeoPoint};
  l.cref[3] = GeoRef{6, kGeoLine};
  uint8_t p[kLineRecSize];
  EncodeLine(l, p);
  EXPECT_EQ(I32(p + 91), 19);
  // The references are 8 bytes apart and overlap the places of the memo's doubles: 113 falls
  // inside epth (107 to 114) and 121 inside eptv (115 to 122). Check the born status before using
  // other memo fields.
  EXPECT_EQ(I32(p + 113), 5);
  EXPECT_EQ(I32(p + 121), 6);
  const SpreadMemo m = ReadLineMemo(l);
  EXPECT_EQ(m.bornStatus, eCAD);
}

TEST_F(SpreadRows, RecordLayoutsKeepTheirSizes) {
  static_assert(sizeof(strcOneItem) == 258);
  strcSWDBline line;
  line.geoFeature = GeoRef{7, kGeoCircle};
  line.rowFeatType = eSprCWArc;
  line.rowFeatState = eCir_RS;
  line.sectMode = eLEFT;
  line.numOfItems = 2;
  uint8_t bytes[kSWDBLineSize];
  EncodeSWDBLine(line, bytes);
  EXPECT_EQ(kSWDBLineSize, 28);
  EXPECT_EQ(I32(bytes), 7);
  EXPECT_EQ(I32(bytes + 4), kGeoCircle);
  EXPECT_EQ(I32(bytes + 8), eSprCWArc);
  EXPECT_EQ(I32(bytes + 12), eCir_RS);
  EXPECT_EQ(I16(bytes + 16), eLEFT);
  EXPECT_EQ(I16(bytes + 18), 2);
  strcSWDBline back;
  DecodeSWDBLine(bytes, back);
  EXPECT_EQ(back.geoFeature, line.geoFeature);
  EXPECT_EQ(back.numOfItems, 2);
}

strcOneItem Item(int16_t field, const char* text) {
  strcOneItem it{};
  it.fieldID = field;
  // At most one byte less than the field is copied into a zeroed item, so a longer text is cut but
  // still ends in a zero.
  std::strncpy(it.fieldSTR, text, sizeof it.fieldSTR - 1);
  return it;
}

// Negative codes are not all failures. -150, -151 and -152 report a record overwritten, added or
// reused, -154 and -155 an item replaced or added; -153, -157 and -158 mean no such record, an
// unusable reference and no such item.
TEST_F(SpreadRows, StoreCodesOfTheOperations) {
  SWDBClearAll();
  int16_t index = -9;
  EXPECT_EQ(SWDBAllocate(&index), -151);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SWDBcount(), 1);
  EXPECT_EQ(SWDBSet(GeoRef{-1, kGeoLine}, &index, eSprLine, 0, 0), -157);
  EXPECT_EQ(SWDBSet(GeoRef{3, kGeoNone}, &index, eSprLine, 0, 0), -157);
  // The free record is taken first.
  EXPECT_EQ(SWDBSet(GeoRef{3, kGeoLine}, &index, eSprLine, eLEFT, eLn_RS), -152);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SWDBSet(GeoRef{4, kGeoCircle}, &index, eSprCWArc, 0, eCir_RS), -151);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(SWDBSetItem(1, Item(3, "12.5")), -155);
  EXPECT_EQ(SWDBSetItem(1, Item(3, "13")), -154);
  EXPECT_EQ(SWDBSetItem(1, Item(5, "1")), -155);
  EXPECT_EQ(SWDBSetItem(2, Item(3, "x")), -153);
  EXPECT_EQ(SWDBSetItem(-1, Item(3, "x")), -153);
  strcOneItem out{};
  EXPECT_EQ(SWDBReadItem(1, 3, &out), 0);
  EXPECT_STREQ(out.fieldSTR, "13");
  EXPECT_EQ(SWDBReadItem(1, 4, &out), -158);
  // Record 0 exists but has no items, hence -158; record 5 does not exist, hence -153.
  EXPECT_EQ(SWDBReadItem(0, 3, &out), -158);
  EXPECT_EQ(SWDBReadItem(5, 3, &out), -153);
  GeoRef ref;
  int32_t type = 0, state = 0;
  int16_t mode = 0, count = 0;
  EXPECT_EQ(SWDBRead(1, &ref, &type, &mode, &state, &count), 0);
  EXPECT_EQ(ref, (GeoRef{4, kGeoCircle}));
  EXPECT_EQ(type, eSprCWArc);
  EXPECT_EQ(state, eCir_RS);
  // Three items were stored, but the second replaced the text of field 3, so two remain.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(SWDBRead(2, &ref, &type, &mode, &state, &count), -153);
  // An existing entity's record is overwritten and loses its items.
  EXPECT_EQ(SWDBSet(GeoRef{4, kGeoCircle}, &index, eSprCCWArc, 0, eCir_RS), -150);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(SWDBReadItem(1, 3, &out), -158);
  EXPECT_TRUE(SWDBFind(GeoRef{3, kGeoLine}, &index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(SWDBFind(GeoRef{9, kGeoLine}, &index));
  // A failed search overwrites the caller's index with -1.
  EXPECT_EQ(index, -1);
}

TEST_F(SpreadRows, StoreDeletingFromTheLastDownLeavesNoBuffer) {
  SWDBClearAll();
  int16_t index = 0;
  for (int32_t i = 1; i <= 3; ++i) SWDBSet(GeoRef{i, kGeoLine}, &index, eSprLine, 0, 0);
  ASSERT_EQ(SWDBcount(), 3);
  // A record that is not the last is freed in place.
  EXPECT_EQ(SWDBDelete(1), 0);
  // The count includes freed records, and record 2 keeps its index because nothing moves down.
  EXPECT_EQ(SWDBcount(), 3);
  // The last goes with the free one before it.
  EXPECT_EQ(SWDBDelete(2), -156);
  // Records 2 and 1 go together, so the count falls from 3 to 1; -156 reports this shrinking,
  // against 0 for a record freed in place.
  EXPECT_EQ(SWDBcount(), 1);
  EXPECT_EQ(SWDBDelete(0), -156);
  EXPECT_EQ(SWDBcount(), 0);
  EXPECT_FALSE(SWDBBufferExists());
  EXPECT_EQ(SWDBDelete(0), -153);
}

}  // namespace
