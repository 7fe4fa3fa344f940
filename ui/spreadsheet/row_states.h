#pragma once
// What a row of the shape spreadsheet describes: its feature state from the row type, the filled
// cells and what the rows before have fixed; the state it hands to the next row; and the rule
// that clears the oldest input of a row given more cells than it may hold.
#include "platform/lists.h"

#include <cstdint>

// Line rows and CW / CCW arc rows write their feature state; other rows leave out as it was
// (callers start from featStateNone).
void GetRowFeatureState(int32_t* out, int32_t rowType, int16_t row);
void ClassifyLineCells(int16_t fillCode, int32_t* out, int16_t row);
void ClassifyArcCells(int16_t fillCode, int32_t* out, int16_t row);
// The transition table: the message number (0 for none) with the exit state written, or -1 with
// the exit state left at 21 when the table gives none.
int16_t NextRowState(int32_t featState, int32_t entryState, int32_t* exitState);
// The row's exit state handed to the next row in shape order, the row solved when its exit
// state fixes an element; the message number.
int16_t AdvanceSpreadRowState(int16_t row, bool makeEntity, bool linkPrevious, bool makeEnd);
int16_t GetRowExitCode(int16_t row, int32_t* exitState);
// False for the entry states that wait for a centre point and radius.
bool RowAcceptsLine(int16_t row);
bool IsPointState(int32_t s);
bool IsLineState(int32_t s);
bool IsCircleState(int32_t s);
bool IsValidRowState(int32_t s);
int16_t GetRowValueColumn(int16_t row);
int16_t GetRowArcDirection(int16_t row);  // 0 CW, 1 CCW; arc rows only
// The three bytes of the prompt file's 'GE 1' record of the row's table index (zeros when there
// is none, and for a negative row, which reads nothing).
void GetRowGE1Info(int16_t row, uint8_t* byte0, uint8_t* byte1, uint8_t* byte2, int16_t* tableIndex);
uint8_t GetRowEntryRuleKind(int16_t row, int16_t* tableIndex);
uint8_t GetRowPromptRule(int16_t row, int16_t* tableIndex);
uint8_t GetRowSolveFlag(int16_t row, int16_t* tableIndex);
// The 'GE 1' bytes of a table index.
void GetGE1Bytes(int16_t tableIndex, uint8_t bytes[3]);
bool GetRowEntryLimit(int16_t row, uint8_t* kind, int16_t* limit, bool* endPointCounts);
void ResolveSpreadOverEntry(Cell cell);
