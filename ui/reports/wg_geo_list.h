#pragma once
// The workgroup geometry list (window 53): the live points, lines and circles of one workgroup
// in the columns of 'SUMF' 2 (points), 3 (lines) and 4 (circles), one section per kind, shown
// through the scrolling text window, printed page by page with a page header and written as
// tab-separated text. The view record's refCon holds the workgroup shown.
//
// Rows from 0 down: the points' header (5 rows: the title on its second, the headings on its
// fourth), one row per live point; the lines' header (6 rows: title on the third, headings on
// the fifth), two rows per live line (start, end); the circles' header (6 rows), three rows per
// live circle. Columns lie side by side from x = 0; a shown column takes its width + 10 pixels,
// a column whose shown flag is 0 takes nothing.
#include "platform/windows.h"
#include "toolkit/scrolltext/scroll_text.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int16_t kWGGeoListWindow = 53;
constexpr int16_t kWGGeoListWindRes = 129;
constexpr int16_t kWGGeoListFontRes = 14;  // 'fntr' of the prompt file
constexpr int16_t kPointColumnsRes = 2, kLineColumnsRes = 3, kCircleColumnsRes = 4;  // 'SUMF'
constexpr int16_t kWGGeoListTitles = 200;  // 'STR#': points, lines, circles
constexpr int16_t kGeoKindNames = 300;     // construction kind + 1
constexpr int16_t kSheetKindNames = 301;   // spreadsheet kinds
constexpr int16_t kGeoTypeNames = 310;     // entity type + 1 of a reference
constexpr int16_t kGeoListMisc = 5;        // 24 clockwise, 25 counter-clockwise, 60 hole feature
// The attribute that marks a point as a hole feature (the hole recognition module's definition).
constexpr const char* kHoleFeatureAttr = "QV_HFR100_FEAT";

// Opens window 53 from the 'WIND' with the font of 'fntr' 14, fills its view and titles it with
// the window's own title followed by the workgroup number. Null when the window cannot be made.
WindowPtr OpenWGGeoList(int16_t wg, int16_t windId, void* storage, WindowPtr behind);
void InitWGGeoList(int16_t wg, ScrollTextViewHandle view);
// The same for a scrolling text window made already (the Windows menu's list window 53).
void AttachWGGeoList(WindowPtr window, int16_t wg);
// Shows another workgroup: the number at the title's end is replaced, the view goes back to its
// start and the content is invalidated. Nothing when that workgroup is shown already.
void SetWGGeoListWorkgroup(WindowPtr window, int16_t wg);

// The widest of the three tables: the sum of (width + 10) over the shown columns.
int32_t WGGeoListWidth();
// Rows of the list of the view's workgroup, with the page header's rows when asked.
int32_t WGGeoListRows(ScrollTextViewHandle view, bool withHeader, int32_t page);
// The view's callbacks. A row count that changed since the last call invalidates the window
// instead of drawing.
void DrawWGGeoList(ScrollTextViewHandle view, int32_t first, int32_t last);
void PrintWGGeoListPage(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last);
bool ExportWGGeoList(ScrollTextViewHandle view, FILE* file);
// Draws the header when `row` lies in first..last; answers its rows: 2 when the current
// workgroup has a name, else 1.
int16_t DrawPageHeader(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last, int32_t row);

// value, doubled when kind is 3 and the CS shows diameters.
void ToDiameterDisplay(int32_t kind, double value, double* out, int16_t cs);

// The texts of one row's shown cells, as drawn (forExport false) or exported; for the tests
// and the export. table: 0 points, 1 lines, 2 circles; row: 0 to 2 within the entity.
std::vector<std::string> WGGeoRowCells(int32_t table, int32_t slot, int32_t row, bool forExport);
