#pragma once
// The operation summary (window 55): a read-only scrolling table of the part's valid operations,
// grouped by machine flow, with a heading and column titles per flow, the operations' utility
// texts and comment under them, and the feed lengths and run times totalled per flow and, when
// more than one flow has operations, for the part. It is printed page by page with a page header
// and written as tab-separated text.
//
// Which columns appear, in which order, how wide and with how many decimals is resource data:
// 'SUMF' 5 lays out mill operations, 'SUMF' 7 lathe operations. Column x positions are sheet units
// (pixels of the sheet's font); a shown column takes its width + 6, the operation number column
// (type 0) its width alone, a hidden one nothing.
//
// Run times come from the program's run-time estimate, made once when the sheet is opened: an
// operation's time is ceil(end - start) whole seconds of its machining item, its feed length the
// item's cut length; an operation without a record counts 0 and 0.
#include "toolkit/scrolltext/scroll_text.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct RunTimeCalc;

constexpr int16_t kOpSummaryWindow = 55;
constexpr int16_t kOpSummaryWindRes = 132;
constexpr int16_t kOpSummaryFontRes = 14;  // 'fntr'
constexpr int16_t kMillSummaryLayout = 5, kLatheSummaryLayout = 7;  // 'SUMF'
constexpr int16_t kMillToolKindNames = 320, kLatheToolKindNames = 321;
constexpr int16_t kMillOpKindNames = 330, kLatheOpKindNames = 331;
constexpr int16_t kLatheSideNames = 341, kSpindleUnitNames = 432;

// The view's callbacks, counts and scale set; then the run times estimated (EstimateRunTimes).
void InitOperationSummary(ScrollTextViewHandle view);
// The run-time store: estimated from the whole program, or put in place (null empties it).
void EstimateRunTimes();
void SetSummaryRunTimes(std::unique_ptr<RunTimeCalc> store);
// Feed length and whole seconds of an operation; false (0 and 0) without a record.
bool GetOpRunTimes(int16_t op, double* feedLength, double* seconds);

// The layout selector: the lathe layout is in force. Row generation sets it per operation.
bool IsSummaryLathe();
void SetSummaryLathe(bool lathe);
// The sum over the shown columns of the layout in force of (width + 6), less 6 per shown type-0.
int32_t SummaryContentWidth();
// Rows of the whole sheet (with the page header's when printing).
int32_t CountSummaryRows(ScrollTextViewHandle view, bool printing, int32_t page);

// The row generator: rows start at `start`; only rows in [first, last] are drawn (an empty range
// only counts). Returns the row after the last flow; the totals are the grand totals and
// manyFlows tells whether more than one flow has operations.
int32_t LayOutFlows(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t start, double* feedTotal,
                    double* secondsTotal, bool* manyFlows);
// The double rule at `row` and the feed-length and run-time totals at row + 1.
void DrawTotalsRows(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t row, double feedTotal,
                    double secondsTotal);

// The view's callbacks.
void DrawSummaryRows(ScrollTextViewHandle view, int32_t first, int32_t last);
void PrintSummaryPage(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last);
bool SaveSummaryText(ScrollTextViewHandle view, FILE* file);
// The page header's rows (2 when the part has a file path, else 1), drawn when row is in range.
int32_t DrawSummaryPageHeader(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last, int32_t row);
// The date in the locale's short form and the time without seconds, joined by a blank.
std::string DateTimeText();

// What the row generator draws, in drawing order: a text at (x, row) in its face, or a double
// rule across [x, x + width) of the row. The sheet's drawing goes through the same generator.
struct SummaryMark {
  int32_t row = 0;
  int32_t x = 0;
  std::string text;  // empty for a rule
  int16_t face = 0;
  int32_t ruleWidth = 0;
};
std::vector<SummaryMark> SummaryMarks(ScrollTextViewHandle view, bool printing, int32_t page, int32_t first,
                                      int32_t last);
// While a list is set, every drawing of the sheet (the window's own, its printed pages) is
// recorded into it instead of drawn; null draws again.
void SetSummaryMarkRecorder(std::vector<SummaryMark>* marks);
