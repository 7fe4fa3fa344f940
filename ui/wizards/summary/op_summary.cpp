/*
 * Lays out a part's operations as a table, grouped by flow, and draws it, prints it, records it as
 * marks or writes it as tabbed text. LayOutFlows is the one walk behind screen, print and row
 * counting: it steps through all rows but draws only those in the wanted range, so the count and
 * the picture cannot drift apart. The text export has its own walk in operation order and shares
 * the cell texts. Both walks switch the shared lathe flag per operation, and the column layout
 * follows it, so the flag must be set before columns are fetched. Times come from a store that has
 * to be estimated first.
 */
#include "ui/wizards/summary/op_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "machine/workpieces/tg_table.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/counted_strings.h"
#include "services/summary_columns.h"
#include "tools/keys/tool_info.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/lathe/run_time.h"

namespace {

// Space after a column, in sheet units. Advance leaves it out after the number column.
constexpr int32_t kGap = 6;
// Operation numbers run from 1 up to and including this, with gaps, so loops test each one with
// ValidOp.
constexpr int16_t kLastOp = 16000;
constexpr int16_t kFlowText = 37;  // 'STR#' 0
constexpr int16_t kBold = 1, kUnderline = 4;

// Picks the mill or lathe columns in Layout and the meaning of kinds in Cell. The walks overwrite
// it, so afterwards it tells the kind of the last operation visited.
bool gLathe = false;
// Owned here. While it is empty, lengths and times are reported as 0.
std::unique_ptr<RunTimeCalc> gRunTimes;
// While set, the generator records what it would draw instead of drawing it.
std::vector<SummaryMark>* gRecorder = nullptr;

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
  // Longer results are cut to 511 characters plus the closing zero.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

bool InchPart() { return rPart.info.units == 1; }

// Built anew on each call, so it follows gLathe at once. A list fetched before the flag changes
// belongs to the other kind of operation.
std::vector<SummaryColumn> Layout() {
  std::vector<SummaryColumn> out;
  SummaryColumn c;
  for (int32_t i = 0; GetSummaryColumn(gLathe ? kLatheSummaryLayout : kMillSummaryLayout, i, &c); ++i) out.push_back(c);
  return out;
}

// The number column has no gap after it: 30 wide puts the next column at 30, while another column
// 60 wide moves on by 66. Everything that places columns must use this same step.
int32_t Advance(const SummaryColumn& c) { return c.number == 0 ? c.pixelWidth : c.pixelWidth + kGap; }

std::string LocalText(int16_t list, int32_t item) {
  char buf[256] = {};
  // Entries count from 1, so callers add 1 to kinds that count from 0. The range test also keeps
  // the cast to 16 bits from wrapping; a number outside it gives empty text.
  if (item >= 1 && item <= 32767) getlocalresstr(buf, list, int16_t(item));
  return buf;
}

// The width of a blank in the sheet's font, in sheet units (the port's current font).
int32_t BlankWidth(ScrollTextViewHandle view) {
  int32_t w = 1;
  // CharWidth measures in the current port, so the sheet's port is made current for the call and
  // the former one put back.
  GrafPtr saved = GetQDPort();
  GrafPtr port = view ? (**view).ownerPort : nullptr;
  if (port) SetPort(port);
  w = std::max<int32_t>(1, CharWidth(' '));
  if (port) SetPort(saved);
  // Turns device units into sheet units: a blank of 6 with hMul 2 and hDiv 1 becomes 3. The result
  // is at least 1, because callers divide by it.
  if (view && (**view).hMul > 0) w = std::max<int32_t>(1, w * (**view).hDiv / (**view).hMul);
  return w;
}

// Whole characters only: a column 60 wide with blanks of 7 holds 8.
int32_t Capacity(ScrollTextViewHandle view, const SummaryColumn& c) { return c.pixelWidth / BlankWidth(view); }

// ---- Drawing -----------------------------------------------------------------------------------

void DrawAt(ScrollTextViewHandle view, int32_t x, int32_t row, const std::string& text, int16_t face) {
  // Comes before the tests for a view and for empty text, so a recording also holds empty cells
  // and works without a view.
  if (gRecorder) {
    gRecorder->push_back(SummaryMark{row, x, text, face, 0});
    return;
  }
  if (!view || text.empty()) return;
  if (face) TextFace(face);
  ScrollTextDrawString(view, text.c_str(), x, row);
  // Back to plain, so the face does not carry over to the next text drawn.
  if (face) TextFace(0);
}

void DoubleRuleAt(ScrollTextViewHandle view, int32_t x, int32_t width, int32_t row) {
  if (gRecorder) {
    // A rule is told from a text mark by its width, which is 0 for text.
    gRecorder->push_back(SummaryMark{row, x, {}, 0, width});
    return;
  }
  if (!view) return;
  const ScrollTextView& v = **view;
  // Both ends are converted from sheet units on their own, so the rule ends where a column of that
  // width ends at any scale.
  const int16_t left = ScrollTextColumnX(v, x), right = ScrollTextColumnX(v, x + width);
  const int16_t base = ScrollTextLineY(v, row);
  for (int16_t up : {2, 4}) {
    MoveTo(left, int16_t(base - up));
    LineTo(right, int16_t(base - up));
  }
}

// -1 a column left of what is drawn (skipped), 1 right of it (the walk stops), 0 drawn.
int32_t ClipSide(ScrollTextViewHandle view, int32_t x, int32_t width) {
  // A recording takes in all columns, whatever part of the sheet is visible.
  if (gRecorder || !view) return 0;
  const ScrollTextView& v = **view;
  GrafPtr port = v.ownerPort;
  if (!port || !port->clipRgn || !*port->clipRgn) return 0;
  // Only the box around the clip region counts, so a column inside the box but outside an
  // irregular region is still drawn.
  const Rect box = (**port->clipRgn).rgnBBox;
  if (ScrollTextColumnX(v, x + width) < box.left) return -1;
  if (ScrollTextColumnX(v, x) > box.right) return 1;
  return 0;
}

// Both ends are included. A range from 1 to 0 holds no row, which CountSummaryRows uses to walk
// without drawing.
bool InRange(int32_t row, int32_t first, int32_t last) { return row >= first && row <= last; }

// ---- Cells ---------------------------------------------------------------------------------------

double F64(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<double>{offset}); }
// These readers differ only in the type they take from the record. The compiler cannot tell
// whether an offset goes with the type, so the two must be changed together.
int32_t I32(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<int32_t>{offset}); }
int16_t I16(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<int16_t>{offset}); }
uint8_t U8(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<uint8_t>{offset}); }

// Refers to the operation's record and does not copy it, so the OpFigures it was made from must
// outlive it.
struct CellContext {
  const trOpInfo& info;
  int16_t op;
  int32_t kind;
  int16_t width, decimals;
  double feedLength, seconds;
  bool forExport;
};

std::string Number(const CellContext& c, double v, bool trimmed) {
  // Left-aligned and filled with blanks: 1.5 with width 8 and 4 decimals is "1.5000" and two
  // blanks. A longer number is not cut.
  std::string s = Printf("%-*.*f", int(c.width), int(c.decimals), v);
  if (trimmed) TrimNumberText(s.data());
  // The trimming works on the characters in place and cannot change the string's own length, so
  // that is set again from the closing zero.
  s.resize(std::strlen(s.c_str()));
  return s;
}
std::string Integer(const CellContext& c, int32_t v) { return Printf("%-*d", int(c.width), int(v)); }

// The roughing value of a lathe roughing record by its mode (0, 1, 2); blank for other modes.
bool LatheRoughValue(const trOpInfo& info, double* out) {
  // For a mode not listed, out is left untouched, so the caller must test the result before using
  // the value.
  switch (I32(info, 483)) {
    case 0: *out = F64(info, 767); return true;
    case 1: *out = F64(info, 782); return true;
    case 2: *out = F64(info, 785); return true;
    default: return false;
  }
}

// Decides for drilling whether columns 10 and 11 have a value; for other cycles they stay blank on
// the sheet.
bool DrillCycleSteps(const trOpInfo& info) {
  const int32_t cycle = I32(info, 3109);
  return cycle == 12 || cycle == 13 || cycle == 15;
}

// A mill contour or pocket whose depth values mean something: depth mode 0, or a face-milling
// pocket.
bool MillDepthApplies(const CellContext& c) {
  if (c.kind == 1) return I32(c.info, 3238) == 0;
  // The first test lets a pocket through whatever its depth mode; a contour has no such exception.
  if (c.kind == 2) return I32(c.info, 3213) == 2 || I32(c.info, 3238) == 0;
  return false;
}

std::string ToolCell(const CellContext& c) {
  const int32_t tool = GetOpTool(c.op);
  // On the sheet, tool 7 with ID 42 shows as "7 (42)" and tool 120 as "120(42)". The export writes
  // the number alone. With a precision of 0, tool number 0 prints as blanks and not as a digit.
  if (!c.forExport && IsToolATC(tool))
    return tool < 100 ? Printf("%-2.0d(%d)", int(tool), int(GetToolID(tool))) : Printf("%-3.0d(%d)", int(tool), int(GetToolID(tool)));
  return Printf("%-3.0d", int(tool));
}

std::string ToolSizeCell(const CellContext& c) {
  const int32_t tool = GetOpTool(c.op);
  // Type 1 shows its tip radius, marked "r". Other tools show the diameter, twice the radius,
  // marked "d" only among lathe columns, where both sorts can meet.
  if (GetToolType(tool) == 1) return Number(c, GetLTlTipRad(tool), true) + "r";
  return Number(c, 2 * GetMTlRad(tool), true) + (gLathe ? "d" : "");
}

std::string SpindleCell(const CellContext& c) {
  // Mill rows show the bare number; lathe rows add a unit, as it can differ from row to row.
  if (!gLathe) return Number(c, F64(c.info, 65), false);
  const std::string rpm = LocalText(kSpindleUnitNames, 2);
  switch (c.kind) {
    case 0:
    case 1: {
      // With the flag set the unit is entry 1 for inch parts and 3 for metric ones; without it,
      // entry 2 as for the other kinds.
      const std::string unit = U8(c.info, 487) ? LocalText(kSpindleUnitNames, InchPart() ? 1 : 3) : rpm;
      return Number(c, F64(c.info, 496), false) + unit;
    }
    case 2: return Number(c, F64(c.info, 461), false) + rpm;
    case 3: return Number(c, F64(c.info, 65), false) + rpm;
    default: return {};
  }
}

// Gives a column's text for one operation, empty where the column does not apply. The same kind
// number means different operations for mill and lathe, so gLathe must be right and is tested
// before the kind.
std::string Cell(const SummaryColumn& col, const CellContext& c) {
  const int32_t k = c.kind;
  double v = 0;
  switch (col.number) {
    case 0: return Printf("%d", int(c.op));
    case 1: return GetOpFlags(c.op) != 0 ? "L" : "";
    case 2: return LocalText(gLathe ? kLatheOpKindNames : kMillOpKindNames, k + 1);
    case 3: return Printf("%d", int(GetOpWorkgroup(c.op)));
    case 4: return ToolCell(c);
    case 5: {
      const int32_t tool = GetOpTool(c.op);
      if (GetToolType(tool) == 1) return LocalText(kLatheToolKindNames, GetLTlType(tool) + 1);
      return LocalText(kMillToolKindNames, GetMTlType(tool) + 1);
    }
    case 6: return ToolSizeCell(c);
    case 7: return Printf("%d", int(GetOpCRCOffset(c.op)));
    case 8: return Printf("%d", int(GetOpTLOffset(c.op)));
    case 9:
      if (gLathe) {
        if (k == 1) return LatheRoughValue(c.info, &v) ? Number(c, v, true) : "";
        if (k == 2) return Number(c, F64(c.info, 553), true);
        if (k == 3) return Number(c, F64(c.info, 489), true);
        return {};
      }
      // The export writes this field for all mill kinds, without the tests that blank it on the
      // sheet below.
      if (c.forExport) return Number(c, F64(c.info, 402), true);
      if (k == 3) return Number(c, F64(c.info, 3130), true);
      if (k == 0 || k == 4 || MillDepthApplies(c)) return Number(c, F64(c.info, 402), true);
      return {};
    case 10:
      if (gLathe) {
        if (k == 1) return LatheRoughValue(c.info, &v) ? Number(c, v, true) : "";
        if (k == 3) return Number(c, F64(c.info, 489), true);
        return {};
      }
      // The export again skips the depth and cycle tests. Other kinds get a single blank here,
      // except kind 4, which gets nothing.
      if (c.forExport) {
        if (k == 1 || k == 2) return Number(c, F64(c.info, 3177), true);
        return k == 4 ? "" : " ";
      }
      if (k == 0) return DrillCycleSteps(c.info) ? Number(c, F64(c.info, 3205), true) : "";
      if (k == 1 || k == 2) return MillDepthApplies(c) ? Number(c, F64(c.info, 3177), true) : "";
      if (k == 4) return I32(c.info, 425) == 0 ? Number(c, F64(c.info, 3244), true) : "";
      return {};
    case 11:
      if (c.forExport) return k == 1 || k == 2 ? Integer(c, I16(c.info, 3201)) : "";
      if (gLathe) return {};
      if (k == 0) return DrillCycleSteps(c.info) ? Integer(c, I16(c.info, 3269)) : "";
      if (k == 1 || k == 2) return MillDepthApplies(c) ? Integer(c, I16(c.info, 3201)) : "";
      return {};
    case 12:
      if (gLathe) return k == 1 ? Number(c, F64(c.info, 451), true) : "";
      if (k == 1 || k == 2) return Number(c, F64(c.info, 3119), true);
      return c.forExport ? " " : "";
    case 13:
      // Lathe feeds come from the operation queries; mill feeds are read from the record, at a
      // place that depends on the kind.
      if (gLathe) return Number(c, GetOpEntryFeedRate(c.op), true);
      if (k == 0) return Number(c, F64(c.info, 3129), true);
      if (k == 1 || k == 2) return Number(c, F64(c.info, 3161), true);
      if (k == 3 && !c.forExport) return Number(c, F64(c.info, 3162), true);
      if (k == 4) return Number(c, F64(c.info, 429), true);
      return {};
    case 14:
      if (gLathe) return Number(c, GetOpFeedRate(c.op), true);
      if (k == 1 || k == 2) return Number(c, F64(c.info, 3169), true);
      if (k == 4) return Number(c, F64(c.info, 437), true);
      return {};
    case 15: return SpindleCell(c);
    case 16: return Number(c, c.feedLength, true);
    case 17: {
      // Rounded to the nearest second: 125.4 becomes 125 and prints as 2:05. Minutes are not
      // turned into hours here, so an hour shows as 60:00.
      const long s = long(c.seconds + 0.5);
      return Printf("%*ld:%02ld", int(c.width), s / 60, s % 60);
    }
    case 18: return Printf("%d", int(GetOpProcessID(c.op)));
    case 19: return gLathe && (k == 0 || k == 1) ? Number(c, F64(c.info, 488), false) : "";
    case 20: return gLathe && k == 1 ? Number(c, F64(c.info, 467), true) : "";
    case 21: return gLathe && k == 1 ? Number(c, F64(c.info, 459), true) : "";
    case 22: return gLathe ? LocalText(kLatheSideNames, I16(c.info, 113) + 1) : "";
    case 26: return Printf("%d", int(GetOpCS(c.op)));
    case 27:
      if (gLathe) return {};
      // Contours and pockets show this value only if their group has a geometry list of sort 4.
      if ((k == 1 || k == 2) && GroupHasGeoList(c.op, 4)) return Number(c, F64(c.info, 3444), true);
      if (k == 4) return Number(c, F64(c.info, 445), true);
      return {};
    default: return {};  // 23 to 25: their texts are rows of their own
  }
}

// Types whose text is cut to the column's capacity.
bool CutToCapacity(int16_t type) { return type == 2 || type == 4 || type == 5 || type == 6 || type == 22; }

const std::string& Title(const SummaryColumn& c) { return InchPart() ? c.inchTitle : c.metricTitle; }

// Gathered once per operation and used for all its cells, and for the totals as well.
struct OpFigures {
  trOpInfo info{};
  double feed = 0, seconds = 0;
};

OpFigures Figures(int16_t op) {
  OpFigures f;
  GetOpInfo(&f.info, op);
  // Writes 0 to both figures when no time is known, so such an operation adds nothing to the
  // totals.
  GetOpRunTimes(op, &f.feed, &f.seconds);
  return f;
}

CellContext Context(const OpFigures& f, int16_t op, const SummaryColumn& col, bool forExport) {
  const bool inch = InchPart();
  // Width and decimals depend on the part's units as well as on the column, so a context serves
  // one column only.
  return CellContext{f.info, op, f.info.kind(), col.width(inch), col.precision(inch), f.feed, f.seconds, forExport};
}

// ---- Rows ----------------------------------------------------------------------------------------

void DrawOperationRow(ScrollTextViewHandle view, const OpFigures& f, int16_t op, int32_t row) {
  const int32_t blank = BlankWidth(view);
  int32_t x = 0;
  for (const SummaryColumn& col : Layout()) {
    if (!col.shown) continue;
    const int32_t side = ClipSide(view, x, col.pixelWidth);
    // Positions only grow along the row, so once a column lies right of the clip box the rest do
    // too.
    if (side > 0) break;
    if (side == 0) {
      std::string text = Cell(col, Context(f, op, col, false));
      // Only the types named in CutToCapacity are cut; numbers run on past their column rather
      // than lose digits.
      if (CutToCapacity(col.number)) text.resize(std::min<size_t>(text.size(), size_t(col.pixelWidth / blank)));
      DrawAt(view, x, row, text, 0);
    }
    // Also done for columns skipped on the left, or the visible ones would move. Hidden columns
    // take no room.
    x += Advance(col);
  }
}

void DrawFlowHeading(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t row, int32_t flow) {
  // The first row of a heading stays empty. Without a flow line the titles are on row + 1; with
  // one, the flow is on row + 1 and the titles on row + 2. LayOutFlows counts on this.
  int32_t titles = row + 1;
  if (flow > 0) {
    if (InRange(row + 1, first, last)) DrawAt(view, 0, row + 1, Printf("%s #%d", LocalText(0, kFlowText).c_str(), int(flow)), kBold);
    titles = row + 2;
  }
  if (!InRange(titles, first, last)) return;
  int32_t x = 0;
  for (const SummaryColumn& col : Layout()) {
    if (!col.shown) continue;
    const int32_t side = ClipSide(view, x, col.pixelWidth);
    if (side > 0) break;
    // Column 1 gets no title but still takes its width.
    if (side == 0 && col.number != 1) DrawAt(view, x, titles, Title(col), int16_t(kBold | kUnderline));
    x += Advance(col);
  }
}

// A text row under an operation: drawn after the number and lock columns (whatever their shown
// flags), padded to the capacity of its own record; no record of its type leaves it empty.
void DrawTextRow(ScrollTextViewHandle view, int32_t row, int16_t type, const std::string& text) {
  // With a number column 30 wide and a lock column 10 wide ahead of it, the text starts at 30 + 10
  // + 6 = 46. Other columns do not move it.
  int32_t x = 0;
  for (const SummaryColumn& col : Layout()) {
    if (col.number == type) {
      DrawAt(view, x, row, Printf("%-*s", int(Capacity(view, col)), text.c_str()), 0);
      return;
    }
    if (col.number == 0) x += col.pixelWidth;
    else if (col.number == 1) x += col.pixelWidth + kGap;
  }
}

std::string TotalText(const SummaryColumn& col, double feed, double seconds, bool hours) {
  const bool inch = InchPart();
  if (col.number == 16) return Printf("%-*.*f", int(col.width(inch)), int(col.precision(inch)), feed);
  // 3725 seconds give h = 1 and m = 2, so with hours the text is 1:02:05 and without them 62:05.
  // Under an hour both forms read the same.
  const long s = long(seconds + 0.5), h = s / 3600, m = (s / 60) % 60;
  if (hours && h > 0) return Printf("%*ld:%02ld:%02ld", int(col.width(inch)), h, m, s % 60);
  if (hours) return Printf("%*ld:%02ld", int(col.width(inch)), m, s % 60);
  return Printf("%*ld:%02ld", int(col.width(inch)), s / 60, s % 60);
}

// The name is a counted string, with its length in byte 0.
std::string PartName() { return std::string(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]); }

std::string WindowTitle() {
  WindowPtr w = GetWindowOfNumber(kOpSummaryWindow);
  if (!w) return {};
  Str255 t{};
  GetWTitle(w, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

void StoreRowCount(ScrollTextViewHandle view, int32_t rows, bool invalidate) {
  // Callers have tested the view. An unchanged count returns here, which keeps a redraw from
  // asking for another one without end.
  if ((**view).lineCount == rows) return;
  (**view).lineCount = rows;
  if (!invalidate) return;
  if (GrafPtr port = (**view).ownerPort) {
    GrafPtr saved = GetQDPort();
    // InvalRect acts on the current port, so the sheet's port is set for it and the former one
    // restored.
    SetPort(port);
    InvalRect(&port->portRect);
    SetPort(saved);
  }
}

}  // namespace

// ---- Run times -------------------------------------------------------------------------------------

void EstimateRunTimes() {
  RunTimeCalc* info = nullptr;
  if (qv_GetRunTimeInfo(&info) != 0) info = nullptr;
  // Frees the former store even when the estimate failed, so old figures are not shown; operations
  // then report 0.
  gRunTimes.reset(info);
}

// Takes over the store and frees the one before it; null empties it.
void SetSummaryRunTimes(std::unique_ptr<RunTimeCalc> store) { gRunTimes = std::move(store); }

bool GetOpRunTimes(int16_t op, double* feedLength, double* seconds) {
  double start = 0, end = 0, cut = 0, rapid = 0;
  const bool found = gRunTimes && qv_GetOpRunTimeInfo(gRunTimes.get(), op, &start, &end, &cut, &rapid) == 0;
  if (feedLength) *feedLength = found ? cut : 0;
  // The time is end minus start, rounded up to a whole second: 12.2 gives 13. Either pointer may
  // be null, and the result tells a true zero from an operation without figures.
  if (seconds) *seconds = found ? std::ceil(end - start) : 0;
  return found;
}

// ---- Layout ----------------------------------------------------------------------------------------

bool IsSummaryLathe() { return gLathe; }
// Holds only until the next walk over operations, which sets the flag itself.
void SetSummaryLathe(bool lathe) { gLathe = lathe; }

int32_t SummaryContentWidth() {
  int32_t w = 0;
  for (const SummaryColumn& col : Layout())
    if (col.shown) w += Advance(col);
  return w;
}

int32_t LayOutFlows(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t start, double* feedTotal,
                    double* secondsTotal, bool* manyFlows) {
  // Totals for every flow the machine has, however many.
  const int32_t flows = std::max<int32_t>(1, GetFlowCount());
  // Indexed by flow number, so slot 0 stays unused. An operation whose flow is outside 1 to flows
  // is not counted, and the walk below does not list it either.
  std::vector<int32_t> counts(size_t(flows) + 1, 0);
  for (int16_t op = 1; op <= kLastOp; ++op) {
    if (!ValidOp(op)) continue;
    const int32_t f = GetOpFlow(op);
    if (f >= 1 && f <= flows) ++counts[size_t(f)];
  }
  // True when at least two flows have operations. Flow lines and grand totals appear only then.
  const bool many = std::count_if(counts.begin() + 1, counts.end(), [](int32_t n) { return n > 0; }) > 1;
  std::vector<double> flowFeed(size_t(flows) + 1, 0), flowSeconds(size_t(flows) + 1, 0);
  int32_t r = start;
  for (int32_t f = 1; f <= flows; ++f) {
    if (counts[size_t(f)] == 0) continue;
    bool firstOp = true, titled = false, previousLathe = false;
    for (int16_t op = 1; op <= kLastOp; ++op) {
      if (!ValidOp(op) || GetOpFlow(op) != f) continue;
      // Fetched for rows outside the range too, since the totals cover the whole part and not just
      // what is visible.
      const OpFigures fig = Figures(op);
      flowFeed[size_t(f)] += fig.feed;
      flowSeconds[size_t(f)] += fig.seconds;
      // Must come before the heading and the row, as both fetch their columns by this flag.
      gLathe = IsLatheOp(op);
      // Titles come at the start of a flow and again where mill and lathe operations alternate:
      // mill, mill, lathe gives two headings.
      if (firstOp || gLathe != previousLathe) {
        const bool showFlow = many && !titled;
        DrawFlowHeading(view, first, last, r, showFlow ? f : 0);
        // Three rows are an empty one, the titles and another empty one; the flow line makes four.
        // The flow is named in its first heading only.
        r += showFlow ? 4 : 3;
        titled = true;
      }
      firstOp = false;
      previousLathe = gLathe;
      if (InRange(r, first, last)) DrawOperationRow(view, fig, op, r);
      // Rows are counted whether or not they are drawn, here and for the text rows below. This
      // keeps the return value independent of the range.
      ++r;
      if (HasOpUtilStartText(op)) {
        if (InRange(r, first, last)) DrawTextRow(view, r, 24, GetOpUtilText(true, op));
        ++r;
      }
      if (HasOpUtilEndText(op)) {
        if (InRange(r, first, last)) DrawTextRow(view, r, 25, GetOpUtilText(false, op));
        ++r;
      }
      if (HasOpComment(op)) {
        if (InRange(r, first, last)) DrawTextRow(view, r, 23, GetOpComment(op));
        ++r;
      }
    }
    DrawTotalsRows(view, first, last, r, flowFeed[size_t(f)], flowSeconds[size_t(f)]);
    // The rule, the total and two empty rows.
    r += 4;
  }
  double feed = 0, seconds = 0;
  for (int32_t f = 1; f <= flows; ++f) feed += flowFeed[size_t(f)], seconds += flowSeconds[size_t(f)];
  if (feedTotal) *feedTotal = feed;
  if (secondsTotal) *secondsTotal = seconds;
  if (manyFlows) *manyFlows = many;
  return r;
}

void DrawTotalsRows(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t row, double feedTotal,
                    double secondsTotal) {
  const bool rule = InRange(row, first, last), total = InRange(row + 1, first, last);
  // Leaves early when neither of the two rows is wanted, before fetching the columns.
  if (!rule && !total) return;
  int32_t x = 0;
  for (const SummaryColumn& col : Layout()) {
    if (!col.shown) continue;
    if (col.number == 16 || col.number == 17) {
      if (rule) DoubleRuleAt(view, x, col.pixelWidth, row);
      // Uses the columns of the operation visited last. A total whose column is hidden there is
      // not shown.
      if (total) DrawAt(view, x, row + 1, TotalText(col, feedTotal, secondsTotal, true), 0);
    }
    x += Advance(col);
  }
}

int32_t CountSummaryRows(ScrollTextViewHandle view, bool printing, int32_t page) {
  int32_t rows = 0;
  // The range 1 to 0 draws nothing; the header only reports its height.
  if (printing) rows += DrawSummaryPageHeader(view, page, 1, 0, 0);
  bool many = false;
  // The walk starts below the header, so its result already includes it. A two-row header and one
  // flow of three plain operations give 2 + 3 + 3 + 4 = 12. Several flows add two rows for the
  // grand total.
  rows = LayOutFlows(view, 1, 0, rows, nullptr, nullptr, &many);
  return rows + (many ? 2 : 0);
}

void InitOperationSummary(ScrollTextViewHandle view) {
  if (!view) return;
  ScrollTextView& v = **view;
  v.drawProc = DrawSummaryRows;
  v.printProc = PrintSummaryPage;
  v.saveProc = SaveSummaryText;
  v.unusedProc = nullptr;
  v.hMul = v.vMul = v.hDiv = v.vDiv = 1;
  // Measured in the layout set at this moment; the count below may switch the flag.
  v.widestLine = SummaryContentWidth();
  v.lineCount = CountSummaryRows(view, false, 0);
  // May come after the count, as the number of rows does not depend on times.
  EstimateRunTimes();
}

void DrawSummaryRows(ScrollTextViewHandle view, int32_t first, int32_t last) {
  if (!view) return;
  const int32_t rows = CountSummaryRows(view, false, 0);
  if (rows != (**view).lineCount) {
    // Operations or their texts have changed the height. The new count is stored and the whole
    // port marked for redrawing, and this pass draws nothing; the next one finds the counts equal
    // and goes on.
    StoreRowCount(view, rows, true);
    return;
  }
  if (last < 0) return;
  double feed = 0, seconds = 0;
  bool many = false;
  const int32_t r = LayOutFlows(view, first, last, 0, &feed, &seconds, &many);
  if (many) DrawTotalsRows(view, first, last, r, feed, seconds);
}

void PrintSummaryPage(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last) {
  if (!view) return;
  // Stored without asking for a redraw, as the count includes the printed header.
  StoreRowCount(view, CountSummaryRows(view, true, page), false);
  const int32_t header = DrawSummaryPageHeader(view, page, first, last, 0);
  // The range ends inside the header, so no table row is wanted.
  if (last < header) return;
  double feed = 0, seconds = 0;
  bool many = false;
  const int32_t r = LayOutFlows(view, first, last, header, &feed, &seconds, &many);
  if (many) DrawTotalsRows(view, first, last, r, feed, seconds);
}

std::string DateTimeText() {
  char date[64] = {}, time[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The date takes the order and separators of the current locale, while the time is always on 24
  // hours.
  std::strftime(date, sizeof date, "%x", &tm);
  std::strftime(time, sizeof time, "%H:%M", &tm);
  return std::string(date) + " " + time;
}

int32_t DrawSummaryPageHeader(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last, int32_t row) {
  const std::string path = CurrentPartFullPath();
  const int32_t rows = path.empty() ? 1 : 2;
  // The height is returned even when nothing is drawn, because callers place the table by it.
  if (!InRange(row, first, last) || !view) return rows;
  // Positions in device units across the page, turned into sheet units.
  const ScrollTextView& v = **view;
  const int32_t pageWidth = v.viewRect.right - v.viewRect.left;
  // A device position of 200 with hMul 2 and hDiv 1 becomes 100 sheet units. A scale of 0 is
  // passed over to avoid dividing by it.
  auto sheet = [&](int32_t device) { return v.hMul > 0 ? device * v.hDiv / v.hMul : device; };
  auto width = [](const std::string& s) { return int32_t(stringwidth(s.c_str())); };
  DrawAt(view, 0, row, DateTimeText(), 0);
  const std::string centre = PartName() + " " + WindowTitle();
  // On a page 600 wide, a text of 200 starts at 200. Text wider than the page starts at 0 and not
  // left of it.
  DrawAt(view, sheet(std::max<int32_t>(0, (pageWidth - width(centre)) / 2)), row, centre, 0);
  const std::string pageText = Printf("Page %d", int(page));
  DrawAt(view, sheet(std::max<int32_t>(0, pageWidth - width(pageText))), row, pageText, 0);
  if (!path.empty() && InRange(row + 1, first, last))
    DrawAt(view, sheet(std::max<int32_t>(0, (pageWidth - width(path)) / 2)), row + 1, path, 0);
  return rows;
}

bool SaveSummaryText(ScrollTextViewHandle view, FILE* file) {
  if (!file) return false;
  const bool inch = InchPart();
  std::fprintf(file, "%s\t%s %s\n", DateTimeText().c_str(), PartName().c_str(), WindowTitle().c_str());
  const std::string path = CurrentPartFullPath();
  if (!path.empty()) std::fprintf(file, "%s\n", path.c_str());
  // Cells end with a tab and are cut to the column's capacity but not padded, as the format gives
  // a precision and no width.
  auto titleLine = [&](const std::vector<SummaryColumn>& cols) {
    for (const SummaryColumn& col : cols)
      if (col.shown) std::fprintf(file, "%-0.*s\t", int(Capacity(view, col)), Title(col).c_str());
    std::fputc('\n', file);
  };
  // Each line is written in its own operation's layout; a change of layout writes the titles of
  // the new one first.
  double feed = 0, seconds = 0;
  bool titled = false, lastLathe = gLathe;
  for (int16_t op = 1; op <= kLastOp; ++op) {
    if (!ValidOp(op)) continue;
    gLathe = IsLatheOp(op);
    // Compares with the operation written just before, so titles appear first of all and then at
    // each change between mill and lathe.
    if (!titled || gLathe != lastLathe) titleLine(Layout());
    titled = true;
    lastLathe = gLathe;
    const OpFigures fig = Figures(op);
    feed += fig.feed;
    seconds += fig.seconds;
    for (const SummaryColumn& col : Layout()) {
      if (!col.shown) continue;
      const int16_t t = col.number;
      // Text columns stay as empty cells to keep the tabs in step with the titles; their texts
      // follow on lines of their own.
      const std::string text = (t == 23 || t == 24 || t == 25) ? std::string() : Cell(col, Context(fig, op, col, true));
      std::fprintf(file, "%-0.*s\t", int(Capacity(view, col)), text.c_str());
    }
    std::fputc('\n', file);
    if (HasOpUtilStartText(op)) std::fprintf(file, "\t%-s\n", GetOpUtilText(true, op).c_str());
    if (HasOpUtilEndText(op)) std::fprintf(file, "\t%-s\n", GetOpUtilText(false, op).c_str());
    if (HasOpComment(op)) std::fprintf(file, "\t%-s\n", GetOpComment(op).c_str());
  }
  // A part without operations still gets its titles.
  if (!titled) titleLine(Layout());
  // The totals use the columns of the last operation written, or those of the flag as it stood if
  // there was none.
  for (const SummaryColumn& col : Layout()) {
    if (!col.shown) continue;
    if (col.number == 16)
      std::fprintf(file, "%s: %-*.*f\n", Title(col).c_str(), int(col.width(inch)), int(col.precision(inch)), feed);
    // Written without hours, so 3725 seconds read 62:05 as in the time cells above.
    if (col.number == 17) std::fprintf(file, "%s%s\n", Title(col).c_str(), (": " + TotalText(col, feed, seconds, false)).c_str());
  }
  std::fputc('\n', file);
  // The stream's error mark stays set, so one test here covers all the writes above. The file
  // remains the caller's to close.
  return std::ferror(file) == 0;
}

// The list is not owned. It must outlive the recording, and null turns drawing on again.
void SetSummaryMarkRecorder(std::vector<SummaryMark>* marks) { gRecorder = marks; }

std::vector<SummaryMark> SummaryMarks(ScrollTextViewHandle view, bool printing, int32_t page, int32_t first,
                                      int32_t last) {
  std::vector<SummaryMark> marks;
  // Kept and put back at the end, so a recording already under way goes on afterwards.
  std::vector<SummaryMark>* saved = gRecorder;
  gRecorder = &marks;
  if (printing) {
    PrintSummaryPage(view, page, first, last);
  } else {
    double feed = 0, seconds = 0;
    bool many = false;
    // Walks directly and not through DrawSummaryRows, which would record nothing if the stored row
    // count were out of date.
    const int32_t r = LayOutFlows(view, first, last, 0, &feed, &seconds, &many);
    if (many) DrawTotalsRows(view, first, last, r, feed, seconds);
  }
  gRecorder = saved;
  return marks;
}
