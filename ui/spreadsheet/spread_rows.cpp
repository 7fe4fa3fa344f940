/*
 * Owns the sheet's row records, the memo packed into the stored bytes of lines and circles, and
 * the store of field texts kept per entity. Row accessors go through one bounds check that logs a
 * bad row, and their getters then answer with a neutral value. A memo is changed by encoding the
 * entity, patching bytes at fixed places and decoding it again. Store and entities point at each
 * other, the store by reference and the memo by index, so the two links have to change together.
 */
#include "ui/spreadsheet/spread_rows.h"

#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "platform/le_bytes.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/spread_cells.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// While undoReplaying is set, the setters for dirty state and sectMode store 0 whatever they are
// given.
struct Sheet {
  std::vector<SpreadRowRec> rows;
  int16_t currentRow = 0;
  int16_t scanFirst = 0, scanLast = 0;
  bool undoReplaying = false;
};
Sheet gSheet;

// Column 0 is locked from the start; new rows of every origin here are copies of this record.
SpreadRowRec FreshRow() {
  SpreadRowRec r;
  r.cells[0].locked = 1;
  return r;
}

// The record of an existing row; null, with the caller named in the log, for any other.
SpreadRowRec* Row(int16_t row, const char* caller) {
  // The pointer leads into the vector, so it is good only until a row is inserted, deleted or the
  // count changes.
  if (row >= 0 && size_t(row) < gSheet.rows.size()) return &gSheet.rows[size_t(row)];
  KvLogInfo("%s: row %d is not one of the %zu rows of the sheet", caller, int(row), gSheet.rows.size());
  return nullptr;
}

bool ColumnOk(int16_t col) { return col >= 0 && col < 9; }

// Memo fields by their places in the stored records.
struct MemoPlaces {
  int32_t born, epth, eptv, mask, swdb, row, order, sect, reversed;
};
// From epth on the fields lie end to end: 107 + 8 = 115 for eptv, 115 + 8 = 123 for the mask. The
// circle has the same run 11 bytes later, but its born status is 27 bytes later, so the places
// cannot come from one shift.
constexpr MemoPlaces kLinePlaces{81, 107, 115, 123, 124, 126, 128, 129, 130};
constexpr MemoPlaces kCirclePlaces{108, 118, 126, 134, 135, 137, 139, 140, 141};
// Only lines have these three. valueA and lptv sit directly before epth: 91 + 8 = 99 and 99 + 8 =
// 107.
constexpr int32_t kLineAngleAt = 48, kLineValueAAt = 91, kLineLptvAt = 99;

void ReadCommon(const uint8_t* p, const MemoPlaces& at, SpreadMemo& m) {
  m.bornStatus = GetLE32(p + at.born);
  m.epth = GetLEDouble(p + at.epth);
  m.eptv = GetLEDouble(p + at.eptv);
  m.typedMask = p[at.mask];
  m.swdbIndex = GetLE16(p + at.swdb);
  m.row = GetLE16(p + at.row);
  m.entryOrder = p[at.order];
  m.sectMode = p[at.sect];
  m.reversed = p[at.reversed];
}
// Must mirror ReadCommon field for field, or a memo would change merely by being read and put
// back.
void WriteCommon(uint8_t* p, const MemoPlaces& at, const SpreadMemo& m) {
  PutLE32(p + at.born, m.bornStatus);
  PutLEDouble(p + at.epth, m.epth);
  PutLEDouble(p + at.eptv, m.eptv);
  p[at.mask] = m.typedMask;
  PutLE16(p + at.swdb, m.swdbIndex);
  PutLE16(p + at.row, m.row);
  p[at.order] = m.entryOrder;
  p[at.sect] = m.sectMode;
  p[at.reversed] = m.reversed;
}

// ---- Per-entity store ----
struct SWDBRecord {
  strcSWDBline line;
  std::vector<strcOneItem> items;
};
std::vector<SWDBRecord> gSWDB;  // empty exactly when no buffer exists

void SetEntitySWDBIndex(const GeoRef& ref, int16_t index) {
  SpreadMemo m;
  // A CAD entity keeps its construction data in the memo's bytes.
  if (!GetEntityMemo(ref, m) || m.bornStatus == eCAD) return;
  m.swdbIndex = index;
  PutEntityMemo(ref, m);
}

// Also turns away -1, the index a memo holds when its entity has no entry.
bool SWDBIndexOk(int16_t index) { return index >= 0 && index < int16_t(gSWDB.size()); }

}  // namespace

SpreadRowInput::SpreadRowInput() {
  // A single blank is the sheet's mark for a cell without input.
  for (auto& c : cells) std::snprintf(c, sizeof c, " ");
}

int32_t SpreadBornStatus(int32_t rowType, int16_t row) {
  int32_t even = eCAD;
  switch (rowType) {
    case eSprLine: even = eGEline; break;
    case eSprCham: even = eGEcham; break;
    case eSprCWArc: even = eGEcw; break;
    case eSprCCWArc: even = eGEccw; break;
    case eSprFillet: even = eGEfill; break;
    default: return eCAD;
  }
  // Relies on each first-row status being numbered one below its later-row partner. The default
  // case returns directly so that eCAD is not shifted.
  return row == 0 ? even - 1 : even;
}

// ---- The row store ----

bool IsSpreadWalkerOpen() { return GetWindowOfNumber(kSpreadWindow) != nullptr; }

void InitSpreadRows() {
  // The sheet starts with one row, not none, and the records are set up even when no window or
  // list exists to show them.
  gSheet.rows.assign(1, FreshRow());
  // New geometry is linked for the sheet while its rows exist.
  SetSheetLinkMode(IsSpreadWalkerOpen());
  gSheet.currentRow = 0;
  gSheet.scanFirst = gSheet.scanLast = 0;
  if (!IsSpreadWalkerOpen() || !TKGetItemList(kSpreadWindow, kSpreadList)) return;
  TKListDeleteAllRows(kSpreadWindow, kSpreadList);
  TKListAddRows(kSpreadWindow, kSpreadList, 1);
  for (int16_t c = 0; c < kSpreadColumns; ++c) TKListSetCellAt(kSpreadWindow, kSpreadList, 0, c, " ", 1, false);
}

int16_t GetSpreadRowCount() { return int16_t(gSheet.rows.size()); }

bool InsertSpreadRowRecord(int16_t row) {
  // A row equal to the count appends. The cap keeps row numbers and the count within int16_t.
  if (row < 0 || size_t(row) > gSheet.rows.size() || gSheet.rows.size() >= 32767) return false;
  // Only the records shift; the current row and the scan range keep their old numbers.
  gSheet.rows.insert(gSheet.rows.begin() + row, FreshRow());
  return true;
}

bool DeleteSpreadRowRecord(int16_t row) {
  if (!Row(row, "DeleteSpreadRowRecord")) return false;
  gSheet.rows.erase(gSheet.rows.begin() + row);
  return true;
}

void SetSpreadRowRecordCount(int16_t count) {
  // Growing appends fresh rows, shrinking drops rows from the end, and a negative count empties
  // the sheet.
  gSheet.rows.resize(size_t(count < 0 ? 0 : count), FreshRow());
  if (gSheet.rows.empty()) SetSheetLinkMode(false);
}

// On failure out keeps its former contents.
bool GetSpreadRowRecord(int16_t row, SpreadRowRec& out) {
  if (const SpreadRowRec* r = Row(row, "GetSpreadRowRecord")) {
    out = *r;
    return true;
  }
  return false;
}
bool PutSpreadRowRecord(int16_t row, const SpreadRowRec& rec) {
  if (SpreadRowRec* r = Row(row, "PutSpreadRowRecord")) {
    *r = rec;
    return true;
  }
  return false;
}

int16_t GetSpreadCurrentRow() { return gSheet.currentRow; }
void SetSpreadCurrentRow(int16_t row) { gSheet.currentRow = row; }
int16_t GetSpreadScanFirst() { return gSheet.scanFirst; }
int16_t GetSpreadScanLast() { return gSheet.scanLast; }
void SetSpreadScanRange(int16_t first, int16_t last) {
  gSheet.scanFirst = first;
  gSheet.scanLast = last;
}
void SetSpreadUndoReplaying(bool on) { gSheet.undoReplaying = on; }

// ---- Row accessors ----

int32_t GetSpreadRowType(int16_t row) {
  // A row outside the sheet answers as a line, so a valid type alone does not prove that the row
  // exists.
  const SpreadRowRec* r = Row(row, "GetSpreadRowType");
  return r ? r->rowFeatType : int32_t(eSprLine);
}
void SetSpreadRowType(int16_t row, int32_t type) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowType")) r->rowFeatType = type;
}
bool IsSpreadRowComplete(int16_t row) {
  const SpreadRowRec* r = Row(row, "IsSpreadRowComplete");
  return r && r->rowComplete;
}
void SetSpreadRowComplete(int16_t row, bool flag) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowComplete")) r->rowComplete = flag;
}
int32_t GetSpreadRowState(int16_t row) {
  const SpreadRowRec* r = Row(row, "GetSpreadRowState");
  return r ? r->rowFeatState : rowStateUndefined;
}
void SetSpreadRowState(int16_t row, int32_t state) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowState")) r->rowFeatState = state;
}
int32_t GetSpreadRowExitState(int16_t row) {
  const SpreadRowRec* r = Row(row, "GetSpreadRowExitState");
  return r ? r->rowExitState : rowStateUndefined;
}
void SetSpreadRowExitState(int16_t row, int32_t state) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowExitState")) r->rowExitState = state;
}
bool IsSpreadRowBuilt(int16_t row) {
  const SpreadRowRec* r = Row(row, "IsSpreadRowBuilt");
  return r && r->rowBuilt;
}
void SetSpreadRowBuilt(int16_t row, bool flag) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowBuilt")) r->rowBuilt = flag;
}
int32_t GetSpreadRowDirty(int16_t row) {
  const SpreadRowRec* r = Row(row, "GetSpreadRowDirty");
  return r ? r->rowDirty : int32_t(eRowClean);
}
void SetSpreadRowDirty(int16_t row, int32_t state) {
  if (SpreadRowRec* r = Row(row, "SetSpreadRowDirty")) r->rowDirty = gSheet.undoReplaying ? 0 : state;
}
// A negative row means no row here and is answered quietly; a row past the end is logged.
int16_t GetSpreadRowSectMode(int16_t row) {
  if (row < 0) return 0;
  const SpreadRowRec* r = Row(row, "GetSpreadRowSectMode");
  return r ? r->sectMode : int16_t(0);
}
void SetSpreadRowSectMode(int16_t row, int16_t mode) {
  if (row < 0) return;
  if (SpreadRowRec* r = Row(row, "SetSpreadRowSectMode")) r->sectMode = gSheet.undoReplaying ? 0 : mode;
}
bool IsSpreadCellLocked(int16_t row, int16_t col) {
  const SpreadRowRec* r = Row(row, "IsSpreadCellLocked");
  // A column out of range reads as unlocked, and the setter ignores it.
  return r && ColumnOk(col) && r->cells[col].locked != 0;
}
void SetSpreadCellLocked(int16_t row, int16_t col, bool flag) {
  SpreadRowRec* r = Row(row, "SetSpreadCellLocked");
  if (r && ColumnOk(col)) r->cells[col].locked = flag ? 1 : 0;
}
bool GetSpreadCellMark(int16_t row, int16_t col) {
  const SpreadRowRec* r = Row(row, "GetSpreadCellMark");
  return r && ColumnOk(col) && r->cells[col].mark != 0;
}
void SetSpreadCellMark(int16_t row, int16_t col, bool flag) {
  SpreadRowRec* r = Row(row, "SetSpreadCellMark");
  if (r && ColumnOk(col)) r->cells[col].mark = flag ? 1 : 0;
}
GeoRef GetSpreadRowFeatRef(int16_t row) {
  if (row < 0) return kNoGeoRef;
  const SpreadRowRec* r = Row(row, "GetSpreadRowFeatRef");
  return r ? r->geoFeatRef : kNoGeoRef;
}
GeoRef GetSpreadRowFeatCon2(int16_t row) {
  if (row < 0) return kNoGeoRef;
  const SpreadRowRec* r = Row(row, "GetSpreadRowFeatCon2");
  return r ? r->geoFeatCon2 : kNoGeoRef;
}
void SetSpreadRowFeatCon2(int16_t row, const GeoRef& ref) {
  if (row < 0) return;
  if (SpreadRowRec* r = Row(row, "SetSpreadRowFeatCon2")) r->geoFeatCon2 = ref;
}
bool TestSpreadRowMoveFlag(int16_t row, int16_t n) {
  // The limit of 7 keeps the bit inside a single byte, since the bit routines would step on to the
  // next one.
  if (row < 0 || n < 0 || n > 7) return false;
  const SpreadRowRec* r = Row(row, "TestSpreadRowMoveFlag");
  return r && BitTst(&r->rowMoveFlags, n);
}
void SetSpreadRowMoveFlag(int16_t row, int16_t n) {
  if (row < 0 || n < 0 || n > 7) return;
  if (SpreadRowRec* r = Row(row, "SetSpreadRowMoveFlag")) BitSet(&r->rowMoveFlags, n);
}
void ClearSpreadRowMoveFlag(int16_t row, int16_t n) {
  if (row < 0 || n < 0 || n > 7) return;
  if (SpreadRowRec* r = Row(row, "ClearSpreadRowMoveFlag")) BitClr(&r->rowMoveFlags, n);
}

// ---- Cell keywords ----

void ParseCellKeyword(const char* text, int16_t* fieldID) {
  struct Key {
    const char* word;
    int16_t column;
  };
  // "CPTV" is tested before "LPTH": a text naming both reads as the centre's vertical column.
  static const Key kKeys[] = {{"EPTH", 1}, {"EPTV", 2}, {"ANGLE", 3}, {"RAD", 3}, {"LEN", 4},
                              {"CPTH", 5}, {"CPTV", 6}, {"LPTH", 5},  {"LPTV", 6}};
  // Table order decides, not position in the text, and a word matches anywhere in it but only in
  // capitals: "LENGTH" gives 4 and "RADIUS" gives 3.
  for (const Key& k : kKeys) {
    if (std::strstr(text, k.word)) {
      *fieldID = k.column;
      return;
    }
  }
  // Without a keyword the text is read as a column number: "3" gives 3, and a text with no number
  // gives 0.
  const double v = std::strtod(text, nullptr);
  // A column number far outside 16 bits names no column.
  *fieldID = (v > -32768.0 && v < 32768.0) ? int16_t(v) : int16_t(0);
}

// ---- Entry order and typed cells ----

uint8_t SpreadEntryOrderCode(uint32_t endPoint, uint32_t angle, uint32_t length, uint32_t point) {
  // Each group gets two bits holding its rank, the number of other groups entered no later than
  // it. Times 10, 20, 30, 40 rank 0, 1, 2, 3 and give 0 + 4 + 32 + 192 = 228. Tied groups count
  // each other, so four equal times give 255.
  const uint32_t t[4] = {endPoint, angle, length, point};
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t rank = 0;
    for (int j = 0; j < 4; ++j)
      if (j != i && t[i] >= t[j]) ++rank;
    code |= rank << (2 * i);
  }
  return uint8_t(code);
}

// Toolbox bits count from the high end of the byte, so column 1 sets bit 2 (32) and column 6 bit 7
// (1), the same weights as SpreadCellFillCode.
uint8_t SpreadTypedCellMask(int16_t row) {
  uint8_t mask = 0;
  char buffer[256];
  for (int16_t c = 1; c <= 6; ++c)
    if (IsSpreadCellFilled(row, c, buffer)) BitSet(&mask, c + 1);
  return mask;
}

GeoRef LabelToGeoRef(const char* text) {
  Str255 label;
  const size_t n = std::strlen(text);
  // A Pascal string: the length byte comes first, so at most 255 characters fit and the rest is
  // cut.
  label[0] = uint8_t(n > 255 ? 255 : n);
  std::memcpy(label + 1, text, label[0]);
  if (label[0] == 0) return kNoGeoRef;
  return ParseGeoRefText(label);
}

// ---- Entity memo ----

SpreadMemo ReadLineMemo(const trLine& line) {
  uint8_t p[kLineRecSize];
  // The memo places are offsets in the stored form, so the record is encoded before it is read.
  EncodeLine(line, p);
  SpreadMemo m;
  ReadCommon(p, kLinePlaces, m);
  m.angle = GetLEDouble(p + kLineAngleAt);
  m.valueA = GetLEDouble(p + kLineValueAAt);
  m.lptv = GetLEDouble(p + kLineLptvAt);
  return m;
}

void WriteLineMemo(trLine& line, const SpreadMemo& memo) {
  uint8_t p[kLineRecSize];
  // Encoding the present line first carries its other stored bytes through unchanged; only the
  // memo's places are patched before decoding.
  EncodeLine(line, p);
  WriteCommon(p, kLinePlaces, memo);
  PutLEDouble(p + kLineAngleAt, memo.angle);
  PutLEDouble(p + kLineValueAAt, memo.valueA);
  PutLEDouble(p + kLineLptvAt, memo.lptv);
  DecodeLine(p, line);
}

// A circle stores no angle, valueA or lptv, so these keep the defaults of SpreadMemo and are
// dropped on writing.
SpreadMemo ReadCircleMemo(const trCircle& circle) {
  uint8_t p[kCircleRecSize];
  EncodeCircle(circle, p);
  SpreadMemo m;
  ReadCommon(p, kCirclePlaces, m);
  return m;
}

void WriteCircleMemo(trCircle& circle, const SpreadMemo& memo) {
  uint8_t p[kCircleRecSize];
  EncodeCircle(circle, p);
  WriteCommon(p, kCirclePlaces, memo);
  DecodeCircle(p, circle);
}

// Only lines and circles carry a memo. Any other reference gives false and leaves out untouched.
bool GetEntityMemo(const GeoRef& ref, SpreadMemo& out) {
  if (ref.slot < 0 || !IsGeoRefInRange(ref, false)) return false;
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l)) return false;
    out = ReadLineMemo(l);
    return true;
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return false;
    out = ReadCircleMemo(c);
    return true;
  }
  return false;
}

// The record is fetched afresh, so changes made to the entity since its memo was read are kept.
bool PutEntityMemo(const GeoRef& ref, const SpreadMemo& memo) {
  if (ref.slot < 0 || !IsGeoRefInRange(ref, false)) return false;
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l)) return false;
    WriteLineMemo(l, memo);
    return PutLineRecord(ref.slot, false, l);
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return false;
    WriteCircleMemo(c, memo);
    return PutCircleRecord(ref.slot, false, c);
  }
  return false;
}

void SetRowEntityEntryOrder(uint8_t code, int16_t row) {
  const GeoRef ref = GetSpreadRowEntity(row);
  SpreadMemo m;
  // With eCAD the memo's bytes hold construction data, which an entry order would overwrite.
  if (!GetEntityMemo(ref, m) || m.bornStatus == eCAD) return;
  m.entryOrder = code;
  PutEntityMemo(ref, m);
}

// Changes the entity's copy only; the row record has its own, set by SetSpreadRowSectMode.
void SetRowEntitySectMode(int16_t row, uint8_t mode) {
  if (row < 0) return;
  const GeoRef ref = GetSpreadRowEntity(row);
  SpreadMemo m;
  if (!GetEntityMemo(ref, m) || m.bornStatus == eCAD) return;
  m.sectMode = mode;
  PutEntityMemo(ref, m);
}

// ---- Per-entity store ----

void EncodeSWDBLine(const strcSWDBline& rec, uint8_t out[kSWDBLineSize]) {
  // Little-endian at fixed places: four 32-bit values, two 16-bit values and eight zero bytes, 28
  // in all.
  PutLE32(out, rec.geoFeature.slot);
  PutLE32(out + 4, rec.geoFeature.type);
  PutLE32(out + 8, rec.rowFeatType);
  PutLE32(out + 12, rec.rowFeatState);
  PutLE16(out + 16, rec.sectMode);
  PutLE16(out + 18, rec.numOfItems);
  PutLE64(out + 20, 0);  // the items handle is no stored value
}

void DecodeSWDBLine(const uint8_t in[kSWDBLineSize], strcSWDBline& rec) {
  rec.geoFeature = GeoRef{GetLE32(in), GetLE32(in + 4)};
  rec.rowFeatType = GetLE32(in + 8);
  rec.rowFeatState = GetLE32(in + 12);
  rec.sectMode = GetLE16(in + 16);
  // Only the count is restored; the items themselves have to be read separately.
  rec.numOfItems = GetLE16(in + 18);
}

void EncodeOneItem(const strcOneItem& item, uint8_t out[258]) {
  // 2 bytes of field number and 256 of text make the 258.
  PutLE16(out, item.fieldID);
  std::memcpy(out + 2, item.fieldSTR, 256);
}

int16_t SWDBcount() { return int16_t(gSWDB.size()); }
bool SWDBBufferExists() { return !gSWDB.empty(); }

// Free slots hold kNoGeoRef, so searching for that finds the first slot to reuse.
bool SWDBFind(const GeoRef& ref, int16_t* index) {
  for (size_t i = 0; i < gSWDB.size(); ++i) {
    if (gSWDB[i].line.geoFeature == ref) {
      *index = int16_t(i);
      return true;
    }
  }
  *index = -1;
  return false;
}

// Reuses a free slot (-152) before adding one at the end (-151); when the store is full it gives
// -153 and index -1.
int16_t SWDBAllocate(int16_t* index) {
  if (SWDBFind(kNoGeoRef, index)) return -152;
  if (gSWDB.size() >= 32767) {
    *index = -1;
    return -153;
  }
  gSWDB.emplace_back();
  *index = int16_t(gSWDB.size() - 1);
  return -151;
}

int16_t SWDBSet(const GeoRef& ref, int16_t* index, int32_t rowType, int16_t mode, int32_t rowState) {
  if (ref.slot < 0 || ref.type == kGeoNone) return -157;
  int16_t code = -150;
  if (SWDBFind(ref, index)) {
    // An entity already in the store keeps its slot (-150) but loses its items, which must be set
    // again after this call.
    gSWDB[size_t(*index)].items.clear();
  } else {
    code = SWDBAllocate(index);
    // The index is tested because the code cannot tell: -151 and -152 are negative yet mean
    // success.
    if (*index < 0) return code;
  }
  // Taken only after the allocation, which may move the records.
  SWDBRecord& r = gSWDB[size_t(*index)];
  r.line.geoFeature = ref;
  r.line.rowFeatType = rowType;
  r.line.sectMode = mode;
  r.line.rowFeatState = rowState;
  r.line.numOfItems = 0;
  GeoSetPartChanged();
  // Completes the link from the entity back to its entry.
  SetEntitySWDBIndex(ref, *index);
  return code;
}

// One item per field number: a repeated one replaces the text (-154), a new one is appended
// (-155).
int16_t SWDBSetItem(int16_t index, const strcOneItem& item) {
  if (!SWDBIndexOk(index)) return -153;
  SWDBRecord& r = gSWDB[size_t(index)];
  GeoSetPartChanged();
  strcOneItem copy = item;
  // Forces an end to the text, even when all 256 bytes were filled.
  copy.fieldSTR[255] = '\0';
  for (strcOneItem& it : r.items) {
    if (it.fieldID == item.fieldID) {
      it = copy;
      return -154;
    }
  }
  r.items.push_back(copy);
  r.line.numOfItems = int16_t(r.items.size());
  return -155;
}

int16_t SWDBRead(int16_t index, GeoRef* ref, int32_t* rowType, int16_t* mode, int32_t* rowState,
                 int16_t* count) {
  if (!SWDBIndexOk(index)) return -153;
  const strcSWDBline& l = gSWDB[size_t(index)].line;
  *ref = l.geoFeature;
  *rowType = l.rowFeatType;
  *mode = l.sectMode;
  *rowState = l.rowFeatState;
  *count = l.numOfItems;
  return 0;
}

// k is a position from 0 up to the item count; SWDBReadItem looks up by field number instead. Both
// give -158 when there is no such item.
int16_t SWDBReadItemAt(int16_t index, int16_t k, strcOneItem* item) {
  if (!SWDBIndexOk(index)) return -153;
  const auto& items = gSWDB[size_t(index)].items;
  if (k < 0 || size_t(k) >= items.size()) return -158;
  *item = items[size_t(k)];
  return 0;
}

int16_t SWDBReadItem(int16_t index, int16_t fieldID, strcOneItem* item) {
  if (!SWDBIndexOk(index)) return -153;
  for (const strcOneItem& it : gSWDB[size_t(index)].items) {
    if (it.fieldID == fieldID) {
      *item = it;
      return 0;
    }
  }
  return -158;
}

int16_t SWDBDelete(int16_t index) {
  if (!SWDBIndexOk(index)) return -153;
  GeoSetPartChanged();
  // The back link is cleared first, as the next line wipes the reference it needs.
  SetEntitySWDBIndex(gSWDB[size_t(index)].line.geoFeature, -1);
  gSWDB[size_t(index)] = SWDBRecord{};
  // An entry in the middle is only blanked, because removing it would shift the indexes stored in
  // other memos. Of three entries, deleting 1 leaves three slots; deleting 2 then trims both and
  // leaves one (-156).
  if (size_t(index) + 1 != gSWDB.size()) return 0;
  while (!gSWDB.empty() && gSWDB.back().line.geoFeature == kNoGeoRef) gSWDB.pop_back();
  gSWDB.shrink_to_fit();
  return -156;
}

void SWDBClearAll() {
  // The entities are unlinked while the records that name them still exist.
  for (const SWDBRecord& r : gSWDB) SetEntitySWDBIndex(r.line.geoFeature, -1);
  gSWDB.clear();
  gSWDB.shrink_to_fit();
}
