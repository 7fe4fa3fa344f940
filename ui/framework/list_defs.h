#pragma once
// The program's own list definitions, registered with the list manager (platform/lists.h) at
// start-up under the ids their lists are made with:
//   2  cutting-data rows of the material database, in the columns of 'SUMF' 8;
//   3  the shape spreadsheet's grid: one 311-byte row record per row;
//   4  workgroups, each with a visibility icon, and an extra last row;
//   5  coordinate systems, each with a visibility icon, and an extra last row;
//   6  work pieces, each with a shown or hidden icon.
// Each has the list definition signature of platform/windows.h: message 1 (lDrawMsg) draws a
// cell and 2 (lHiliteMsg) highlights it; every other message answers the packed cell unchanged
// (definition 3 answers 0).
//
// What each list's owner puts in the list record:
//   2  userHandle: the alloy's row list (a handle array of CuttingDataRow, toolkit/handle_array.h).
//   3  userHandle: a handle of SpreadListData.
//   4  userHandle: a handle of EntityListData whose `records` is the workgroup table (149-byte
//      WGRec records by workgroup number); refCon: a ListIconPair*.
//   5  userHandle: a handle of EntityListData (the records are the part's coordinate-system
//      table, read through geometry/coord_systems.h; `records` is not used); refCon: a ListIconPair*.
//   6  the rows are the program-wide gWPListRows / gWPListRowCount; refCon: a ListIconPair*.
// Every read of a record, row index or cell is bounded by its handle's size.
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>
#include <string>

int32_t ListDefProc2(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list);
int32_t ListDefProc3(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list);
int32_t ListDefProc4(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list);
int32_t ListDefProc5(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list);
int32_t ListDefProc6(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t dataOffset,
                     int16_t dataLen, void* list);

// ---- definition 2 ----------------------------------------------------------------------------

constexpr int16_t kCuttingDataColumnsID = 8;   // 'SUMF' 8
constexpr int32_t kSummaryColumnSize = 114;    // one column record of a 'SUMF' resource

// Draws the tab-separated fields of a row text in the shown columns of 'SUMF' 8 (the resource
// search chain as it is): from the cell's left edge + 4 on the font's ascent below its top, each
// shown column taking the next field (blanks around it cut) and advancing by its width + 10; a
// column whose shown flag is 0 takes neither a field nor room. Draws in the current port.
void DrawCuttingDataFields(const std::string& text, const Rect* cell);

// ---- definition 3 ----------------------------------------------------------------------------

constexpr int32_t kSpreadRowSize = 311;        // one row record of the shape spreadsheet
constexpr int32_t kSpreadRowOutlineByte = 4;   // the row is outlined in orange when current
constexpr int32_t kSpreadRowCellFlags = 276;   // per column: a shade byte, then a bold byte
constexpr int16_t kSpreadKindPictBase = 2020;  // the row's picture: 'PICT' 2020 + its kind

struct SpreadListData {
  int16_t currentRow;
  int16_t columnCount;
  Handle rows;        // kSpreadRowSize bytes per row, by row number; the kind is the first 32 bits
  int16_t pictFile;   // the resource file of the row pictures
};

// ---- definitions 4, 5 and 6 ------------------------------------------------------------------

// One row of the row index: the entity's number, a spare byte, and the mark byte (non-zero: the
// icon is highlighted).
#pragma pack(push, 1)
struct ListRowIndexEntry {
  int16_t entity;
  uint8_t spare;
  uint8_t mark;
};
#pragma pack(pop)
static_assert(sizeof(ListRowIndexEntry) == 4);

struct EntityListData {
  Handle records;     // definition 4: the workgroup table
  Handle rowIndex;    // ListRowIndexEntry per row; their number is the row count
  int16_t textFile;   // the resource file of the extra row's text
};

// The icons a list's refCon points to: the first for a shown entity, the second for a hidden one.
struct ListIconPair {
  PicHandle icons[2];
};

// Definition 6's rows: ListRowIndexEntry per row, the entity being the work piece's number.
extern Handle gWPListRows;
extern int16_t gWPListRowCount;

// The extra rows' texts: string 3 of 'STR#' 15 (workgroups), string 13 of 'STR#' 14 (coordinate
// systems); string 31 of 'STR#' 14 leads the work-piece part of a coordinate-system row.
constexpr int16_t kWorkgroupStrings = 15;
constexpr int16_t kWorkgroupExtraRowString = 3;
constexpr int16_t kCSStrings = 14;
constexpr int16_t kCSExtraRowString = 13;
constexpr int16_t kCSWorkpieceString = 31;
