#pragma once
// The cell layer of the shape spreadsheet: cell texts of the list of window 7 (or of the in-place
// editor on the current cell), numbers read from and written into them, which cells of a row
// hold input, the current cell, the values a new row takes from the rows before it, when each
// group of cells was last entered, and whether a row is complete.
//
// A cell without input holds " ". Texts are C strings of at most 255 characters in 256 bytes.
#include "platform/lists.h"

#include <cstdint>

// ---- Texts and numbers --------------------------------------------------------------------------
int16_t GetSpreadCellText(int16_t row, int16_t col, char text[256]);
void SetSpreadCellText(int16_t row, int16_t col, const char* text);
// Neither empty nor exactly " ": two blanks count as filled.
bool IsSpreadCellFilled(int16_t row, int16_t col, char buffer[256]);
// The leading decimal number (0 for none); halved in a diameter column.
double GetSpreadCellNumber(int16_t row, int16_t col);
// GetSpreadCellNumber, its absolute value for the radius of fillet and arc rows.
double GetSpreadCellValue(int16_t row, int16_t col);
// Columns 2 and 6 while the current coordinate system shows diameters.
bool IsDiameterColumn(int16_t col);
void FormatSpreadVValue(double value, char text[256], int16_t col);
// Bit 32 for column 1 down to 1 for column 6, for each filled cell.
int16_t SpreadCellFillCode(int16_t row);
// Chamfer 5, fillet 73, arcs the fill code + 65, other rows the fill code + 1.
int16_t SpreadTableIndex(int16_t row);

// ---- Rows and the current cell -----------------------------------------------------------------
int16_t GetSpreadLastRow();
bool IsSpreadRow(int16_t row);
bool IsBeforeSpreadLastRow(int16_t row);
// The sheet's own answer to IsSpreadWalkerActive (document/undo/undo_seams.h, whose hook the
// start-up wiring points here): window 7 open and the active flag set.
bool IsSpreadSheetActive();
void SetSpreadWalkerActive(bool flag);
Cell GetSpreadActiveCell();
void SetSpreadActiveCell(Cell cell);
Cell SetSpreadActiveCellFromList();
// The sheet's own cell while active, else the List item's stored cell.
Cell GetSpreadCurrentCell();
int16_t GetSpreadWalkerRow();
int32_t GetSpreadCurrentRowState();
void SetSpreadCurrentRowState(int32_t state);
// Type line, both states 0, flags clear, no references, column 0 locked and 1-6 unlocked, marks
// 0; the move flags and the dirty state stay.
void ResetSpreadRow(int16_t row);
void InvalSpreadRowCells(int16_t row);

// ---- Remembered defaults -----------------------------------------------------------------------
void ResetSpreadDefaults();
double GetDefaultLineAngle();
bool RememberLineAngle(double angle);  // true when the angle was vertical
bool IsHorizontalAngle(double a);
bool IsVerticalAngle(double a);
void RememberSpreadCellValue(const char* text, Cell cell);
void FillSpreadRowDefaults(int16_t row);
bool IsNextLineHorizontal();
void SetNextLineHorizontal(bool flag);
void ToggleNextLineHorizontal();
void SaveNextLineHorizontal();  // the copy RestoreNextLineHorizontal goes back to
void RestoreNextLineHorizontal(bool keep);
void SetDefaultChamferLength(double value);
void SetDefaultFilletRadius(double value);
void SetDefaultArcRadius(double value);
double GetDefaultChamferLength();  // -1: none
double GetDefaultFilletRadius();   // -1: none
double GetDefaultArcRadius();      // 0 when below 5e-5

// ---- Entry tracking ----------------------------------------------------------------------------
enum SpreadEntryGroup : int16_t { kEntryEndPoint = 0, kEntryAngle = 1, kEntryLength = 2, kEntryPoint = 3 };
void ResetSpreadEntryTimes();
void CommitSpreadCell(Cell cell, bool resolve);
void CommitSpreadRowCells(int16_t row, bool resolve);
bool IsOldestSpreadEntry(uint32_t t);
void GetSpreadEntryTimes(uint32_t* endPoint, uint32_t* angle, uint32_t* length, uint32_t* point);
void SetSpreadEntryTimes(uint32_t endPoint, uint32_t angle, uint32_t length, uint32_t point);
bool IsSpreadGroupFilled(SpreadEntryGroup group);
// Marks a group empty (its column flags too) or filled, as the over-entry rule and the row
// defaults do; filled with a time sets the group's entry time.
void SetSpreadGroupFilled(SpreadEntryGroup group, bool filled);
void SetSpreadGroupFilledAt(SpreadEntryGroup group, uint32_t time);
void SetSpreadGroupTime(SpreadEntryGroup group, uint32_t time);
uint32_t GetSpreadGroupTime(SpreadEntryGroup group);

// ---- Completeness and frame --------------------------------------------------------------------
bool UpdateSpreadRowComplete(int16_t row, bool prompt);
void FrameSpreadCurrentCell(bool complete);
// The frame alone, for the window's update: the update has just drawn the row's band, and
// invalidating it there again would only bring the next update.
void DrawSpreadCurrentCellFrame(bool complete);

// The sheet's start-up state: inactive, nothing remembered, the entry times now, the prompt panel
// 16 pixels high, no message held, the per-entity store empty.
void ResetSpreadWalkerCounters();

// ---- End-point preference ----------------------------------------------------------------------
void LoadSpreadHilitePref();
void UpdateSpreadHilitePref();
uint8_t GetSpreadHilitePref();
