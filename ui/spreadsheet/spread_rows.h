#pragma once
// The shape spreadsheet's rows: one record per row of the seven-column list (window 7, its List
// item 2), kept in list order beside the list while the window is open, and the memo each line
// or circle made from a row carries in its own record so that the shape can be read back into
// rows. Rows and columns are 16-bit; the last row is always the empty row on which the next
// element is typed.
#include "geometry/entity_records.h"
#include "geometry/georef.h"

#include <cstdint>

constexpr int16_t kSpreadWindow = 7;
constexpr int16_t kSpreadList = 2;
constexpr int16_t kSpreadColumns = 7;

// Column numbers are the cells' field identifiers.
enum : int16_t { kEPX = 1, kEPY = 2, kAng_Rad = 3, kLength = 4, kLP_CPX = 5, kLP_CPY = 6 };

enum rowFeatType : int32_t {
  eSprLine = 0,
  eSprCham = 1,
  eSprFillet = 2,
  eSprCWArc = 3,
  eSprCCWArc = 4,
  eSprDone = 5,  // closes the shape; it has no cells
  eSprMacro = 6,
};

enum rowFeatState : int32_t {
  eInit_RS = 0,
  eInitLPt_RS,
  eInitLA_RS,
  ePt_RS,
  ePtLnNoD_RS,
  ePtCFl_RS,
  ePtCFlLPt_RS,
  ePtCFlLA_RS,
  eLn_RS,
  eLLPt_RS,
  eLLA_RS,
  eLCFl_RS,
  eLCFlLPt_RS,
  eLCFlLA_RS,
  eCir_RS,
  eCLNoD_RS,
  eCCFl_RS,
  eCCFlLPt_RS,
  eCCFlLA_RS,
  eDone_RS,
  eNone_RS,
};
constexpr int32_t rowStateUndefined = 21;

enum sectMode : int16_t { eUNDEFINED = 0, eLEFT = 1, eRIGHT = 2, eTANGENT = 3, eNEEDPOSTTARGET = 4 };

enum rowDirtyState : int32_t { eRowClean = 0, eRowUserDirty = 1, eRowEditScanDirty = 2 };

enum featState : int32_t { eP_FS = 0, eA_FS = 1, ePA_FS = 2, eN_FS = 3, eR_FS = 4, eCPR_FS = 5 };
constexpr int32_t featStateNone = 6;

enum eBornStatus : int32_t {
  eCAD = 0,
  eGE1line = 1,
  eGEline = 2,
  eGE1cham = 3,
  eGEcham = 4,
  eGE1cw = 5,
  eGEcw = 6,
  eGE1ccw = 7,
  eGEccw = 8,
  eGE1fill = 9,
  eGEfill = 10,
};
// The born status of an entity made from a row of the type: the odd value of the pair for row 0.
int32_t SpreadBornStatus(int32_t rowType, int16_t row);

// Toolbox flag numbers of a row's move flags (bit 0 is the byte's high bit).
constexpr int16_t kRowFeedFlag = 0;  // set: "FEED", clear: "RAPID"
constexpr int16_t kRowWallFlag = 1;  // set: "WALL", clear: "AIR"

// The row record. In memory only: nothing stores its layout.
struct SpreadRowRec {
  int32_t rowFeatType = eSprLine;
  bool rowComplete = false;
  int32_t rowFeatState = eInit_RS;
  int32_t rowExitState = eInit_RS;
  bool rowBuilt = false;
  int32_t rowDirty = eRowClean;
  int16_t sectMode = eUNDEFINED;
  struct CellFlags {
    uint8_t locked = 0;
    uint8_t mark = 0;
  } cells[9];
  GeoRef geoFeatRef = kNoGeoRef;
  GeoRef geoFeatCon2 = kNoGeoRef;
  uint8_t rowMoveFlags = 0;
};

// The record a loader or the shape reversal hands to the row writer; a cell without text holds
// " ". Cleared: type 0 and every text " ". A cell's text travels whole (a cell holds up to 255
// characters): a formatted number cut to fit a narrower slot would be a different number.
struct SpreadRowInput {
  int32_t rowFeatType = eSprLine;
  char cells[kSpreadColumns][256];
  int32_t sectMode = eUNDEFINED;
  SpreadRowInput();
};

// ---- The row store ----------------------------------------------------------------------------
// Whether window 7 exists; every operation of the sheet asks first.
bool IsSpreadWalkerOpen();
// One fresh row, the list of window 7 given one row of seven " " cells; the current row 0.
// Nothing when window 7 has no list.
void InitSpreadRows();
int16_t GetSpreadRowCount();
// A row record inserted at row (the list is not touched: its caller adds the list row); false
// for a row past the end or a full sheet.
bool InsertSpreadRowRecord(int16_t row);
bool DeleteSpreadRowRecord(int16_t row);
void SetSpreadRowRecordCount(int16_t count);  // fresh records added, or records dropped
// The whole record of an existing row (false, out untouched, otherwise).
bool GetSpreadRowRecord(int16_t row, SpreadRowRec& out);
bool PutSpreadRowRecord(int16_t row, const SpreadRowRec& rec);

int16_t GetSpreadCurrentRow();
void SetSpreadCurrentRow(int16_t row);
int16_t GetSpreadScanFirst();
int16_t GetSpreadScanLast();
void SetSpreadScanRange(int16_t first, int16_t last);

// While a spreadsheet undo snapshot is replayed the dirty state and the section mode are stored as 0.
void SetSpreadUndoReplaying(bool on);

// ---- Row accessors ----------------------------------------------------------------------------
// A row outside the records reads the neutral value (type eSprLine, states 21, flags false,
// references none, section mode 0) and writes nothing; the log names the caller that passed it.
int32_t GetSpreadRowType(int16_t row);
void SetSpreadRowType(int16_t row, int32_t type);
bool IsSpreadRowComplete(int16_t row);
void SetSpreadRowComplete(int16_t row, bool flag);
int32_t GetSpreadRowState(int16_t row);
void SetSpreadRowState(int16_t row, int32_t state);
int32_t GetSpreadRowExitState(int16_t row);
void SetSpreadRowExitState(int16_t row, int32_t state);
bool IsSpreadRowBuilt(int16_t row);
void SetSpreadRowBuilt(int16_t row, bool flag);
int32_t GetSpreadRowDirty(int16_t row);
void SetSpreadRowDirty(int16_t row, int32_t state);
int16_t GetSpreadRowSectMode(int16_t row);
void SetSpreadRowSectMode(int16_t row, int16_t mode);
bool IsSpreadCellLocked(int16_t row, int16_t col);
void SetSpreadCellLocked(int16_t row, int16_t col, bool flag);
bool GetSpreadCellMark(int16_t row, int16_t col);
void SetSpreadCellMark(int16_t row, int16_t col, bool flag);
GeoRef GetSpreadRowFeatRef(int16_t row);
GeoRef GetSpreadRowFeatCon2(int16_t row);
void SetSpreadRowFeatCon2(int16_t row, const GeoRef& ref);
bool TestSpreadRowMoveFlag(int16_t row, int16_t n);
void SetSpreadRowMoveFlag(int16_t row, int16_t n);
void ClearSpreadRowMoveFlag(int16_t row, int16_t n);

// ---- Cell keywords ----------------------------------------------------------------------------
// 1 for a text containing "EPTH", else 2 "EPTV", 3 "ANGLE" or "RAD", 4 "LEN", 5 "CPTH", 6 "CPTV",
// 5 "LPTH", 6 "LPTV", tested in that order; else the text's leading number truncated toward zero
// (0 for none, and for one outside 16 bits).
void ParseCellKeyword(const char* text, int16_t* fieldID);
// The same reading under the name the expressions' cell references use.
inline void CellColumnNumber(const char* text, int16_t* number) { ParseCellKeyword(text, number); }

// ---- Entry order and typed cells ----------------------------------------------------------------
// Each time ranked by how many of the other three it is not earlier than (unsigned), 0-3; the end
// point's rank + 4 x the angle's + 16 x the length's + 64 x the point's.
uint8_t SpreadEntryOrderCode(uint32_t endPoint, uint32_t angle, uint32_t length, uint32_t point);
// Toolbox bit c + 1 for every filled column c of 1-6: 32 for column 1 down to 1 for column 6.
uint8_t SpreadTypedCellMask(int16_t row);
// A zero-terminated label ("L12") read as an entity reference; none for an empty or other text.
GeoRef LabelToGeoRef(const char* text);

// ---- Entity memo --------------------------------------------------------------------------------
// The memo fields over a line's or a circle's stored bytes; they hold a memo only while the born
// status is not 0 (a CAD entity keeps its construction kind and references in the same bytes).
struct SpreadMemo {
  int32_t bornStatus = eCAD;
  double angle = 0;   // lines: the ANGLE cell's value (the line's own angle field)
  double valueA = 0;  // lines: LEN of a chamfer row, LPTH of a line row
  double lptv = 0;    // lines
  double epth = 0;
  double eptv = 0;
  uint8_t typedMask = 0;
  int16_t swdbIndex = -1;
  int16_t row = 0;
  uint8_t entryOrder = 0;
  uint8_t sectMode = 0;
  uint8_t reversed = 0;
};
// Through the record codecs: the record's bytes, little-endian fields at their stored places.
SpreadMemo ReadLineMemo(const trLine& line);
void WriteLineMemo(trLine& line, const SpreadMemo& memo);
SpreadMemo ReadCircleMemo(const trCircle& circle);  // angle, valueA and lptv read 0
void WriteCircleMemo(trCircle& circle, const SpreadMemo& memo);  // the radius is not written
// The memo of a line or circle of the current workgroup; false for other kinds or a reference
// outside the slots.
bool GetEntityMemo(const GeoRef& ref, SpreadMemo& out);
bool PutEntityMemo(const GeoRef& ref, const SpreadMemo& memo);

// The entity a row names by its label; the label's entity is tied to the row.
void SetRowEntityEntryOrder(uint8_t code, int16_t row);
void SetRowEntitySectMode(int16_t row, uint8_t mode);

// ---- Per-entity store ---------------------------------------------------------------------------
#pragma pack(push, 1)
struct strcOneItem {
  int16_t fieldID;
  char fieldSTR[256];
};
#pragma pack(pop)
static_assert(sizeof(strcOneItem) == 258);
constexpr int32_t kSWDBLineSize = 28;  // geoFeature 8, type 4, state 4, sectMode 2, count 2, items 8

struct strcSWDBline {
  GeoRef geoFeature = kNoGeoRef;
  int32_t rowFeatType = 0;
  int32_t rowFeatState = 0;
  int16_t sectMode = 0;
  int16_t numOfItems = 0;
};
// The store's records in their stored layout (28 bytes each, the items handle field 0).
void EncodeSWDBLine(const strcSWDBline& rec, uint8_t out[kSWDBLineSize]);
void DecodeSWDBLine(const uint8_t in[kSWDBLineSize], strcSWDBline& rec);
void EncodeOneItem(const strcOneItem& item, uint8_t out[258]);

int16_t SWDBcount();
bool SWDBBufferExists();
bool SWDBFind(const GeoRef& ref, int16_t* index);
int16_t SWDBAllocate(int16_t* index);
int16_t SWDBSet(const GeoRef& ref, int16_t* index, int32_t rowType, int16_t mode, int32_t rowState);
int16_t SWDBSetItem(int16_t index, const strcOneItem& item);
int16_t SWDBRead(int16_t index, GeoRef* ref, int32_t* rowType, int16_t* mode, int32_t* rowState,
                 int16_t* count);
int16_t SWDBReadItem(int16_t index, int16_t fieldID, strcOneItem* item);
// The item at place k of the record's items (in the order they were set).
int16_t SWDBReadItemAt(int16_t index, int16_t k, strcOneItem* item);
int16_t SWDBDelete(int16_t index);
void SWDBClearAll();
