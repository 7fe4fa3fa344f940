/*
 * Lists the live points, lines and circles of one workgroup as rows of text cells and feeds the
 * same rows to the scrolling window, the printer and a tab-separated file. Parallel arrays indexed
 * 0 to 2 describe the three tables, and a column's number selects the case in the cell builder of
 * its table. Drawing rebuilds the whole row layout from the live slots, then reads one record per
 * entity row in range and turns it into cells. The window and print paths take the workgroup from
 * the view's refCon and make it current while they read records, whereas export works on the
 * current workgroup.
 */
#include "ui/reports/wg_geo_list.h"

#include "document/part_io.h"
#include "geometry/attr_lists.h"
#include "geometry/axis_labels.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "services/alerts.h"
#include "services/counted_strings.h"
#include "services/font_resources.h"
#include "services/summary_columns.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Added after each shown column both in DrawRows and in WGGeoListWidth; the two must agree or the
// width given to the view no longer matches what is drawn.
constexpr int32_t kColumnGap = 10;
// Layout and WGGeoListRows both count with these, and the title and heading rows below must stay
// smaller than the count of their table.
constexpr int32_t kPointHeaderRows = 5, kLineHeaderRows = 6, kCircleHeaderRows = 6;
// The row of the header that holds the title and the one that holds the headings.
constexpr int32_t kTitleRow[3] = {1, 2, 2};
constexpr int32_t kHeadingRow[3] = {3, 4, 4};
constexpr int32_t kHeaderRows[3] = {kPointHeaderRows, kLineHeaderRows, kCircleHeaderRows};
// A line uses row 0 for its start and row 1 for its end. A circle needs rows 1 and 2 just for the
// further references of column 10.
constexpr int32_t kRowsPerEntity[3] = {1, 2, 3};
constexpr int32_t kTableType[3] = {kGeoPoint, kGeoLine, kGeoCircle};
constexpr int16_t kTableColumns[3] = {kPointColumnsRes, kLineColumnsRes, kCircleColumnsRes};

// Reads columns from index 0 until GetSummaryColumn answers false. Hidden columns are kept in the
// result, so a caller has to test shown itself.
std::vector<SummaryColumn> Columns(int32_t table) {
  std::vector<SummaryColumn> out;
  SummaryColumn c;
  for (int32_t i = 0; GetSummaryColumn(kTableColumns[table], i, &c); ++i) out.push_back(c);
  return out;
}

// Units value 1 alone counts as inch; any other value selects the metric titles, widths and
// precisions.
bool InchPart() { return rPart.info.units == 1; }
// A lathe part whose machine has no live tooling lists no z.
bool NoZColumn() { return MachDefQuery::LathePart() && !MachDefQuery::HasLiveTooling(); }

// A null view falls back to the current workgroup, so rows can be counted without a window.
int16_t ViewWG(ScrollTextViewHandle view) { return view ? int16_t((**view).refCon) : GetCurWG(); }

// The live slots of a table in workgroup wg, in slot order.
std::vector<int32_t> LiveSlots(int16_t wg, int32_t table) {
  std::vector<int32_t> out;
  // GetGeoSlotCount takes no workgroup, so wg is made current for the count and the previous one
  // is put back before returning.
  TempWGRec rec{GetCurWG(), 1};
  SwitchTempWG(rec, wg);
  const int32_t type = kTableType[table];
  const int32_t count = GetGeoSlotCount(type);
  // Slots are numbered from 1 to count inclusive. With 4 slots and slot 2 deleted the result is 1,
  // 3, 4.
  for (int32_t s = 1; s <= count; ++s)
    if (!IsDeletedStatus(GetGeoStatus(wg, MakeGeoRef(s, type)))) out.push_back(s);
  RestoreTempWG(rec);
  return out;
}

// Widths of a blank and of "M" in the list's font (measured on the current port).
struct FontWidths {
  // Pixel widths are divided by both numbers, so they start at 1 and MeasureFont keeps them at 1
  // or more.
  int32_t blank = 1, em = 1;
};
FontWidths MeasureFont() {
  FontWidths w;
  w.blank = std::max<int32_t>(1, CharWidth(' '));
  w.em = std::max<int32_t>(1, CharWidth('M'));
  return w;
}

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
  // Longer text is cut at 511 characters, because vsnprintf keeps one byte for the closing zero.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string Str(int16_t list, int32_t index) {
  char buf[256] = {};
  // Tested before the cast: an index of 40000 would otherwise wrap to -25536. Out of range gives
  // an empty text.
  if (index < 1 || index > 32767) return {};
  getlocalresstr(buf, list, int16_t(index));
  return buf;
}

std::string Value(double v, int32_t w, int32_t d) {
  std::string s = Printf("%-*.*f", int(w), int(d), v);
  TrimNumberText(s.data());
  // TrimNumberText works on the characters in place and cannot change the size of s. Returning
  // through c_str() builds a new string that ends at the first zero byte.
  return s.c_str();
}

// A negative n counts as 0 and gives an empty text; an n beyond the end keeps the whole string.
std::string Cut(const std::string& s, int32_t n) { return s.substr(0, size_t(std::max<int32_t>(0, n))); }

// One table's cell of one row, by the column's type.
struct CellContext {
  int32_t table = 0;
  int32_t slot = 0;
  // Row within the entity, from 0 to kRowsPerEntity - 1, not the row of the list.
  int32_t row = 0;
  // Switches off the sheet test in the cell builders: an exported entity is named by its
  // construction kind and gets the cells that the window leaves empty for sheet entities.
  bool forExport = false;
  bool inch = true;
  bool latheNoLive = false;
  FontWidths font;
};

std::string Coordinate(const CellContext& c, const SummaryColumn& col, int16_t cs, int32_t axis, double v) {
  if (axis == 2 && c.latheNoLive) return {};
  Str255 label{};
  int32_t sign = 0, row = 0;
  GetAxisLabelStr(label, cs, axis, false, &sign, &row);
  // The label is a counted string: byte 0 holds the length and the characters start at byte 1.
  const std::string lab(reinterpret_cast<const char*>(label + 1), label[0]);
  double shown = v;
  // Axis 1 passes kind 3, the one kind that is doubled: in a diameter system a value of 1.5 is
  // shown as 3. Axis 0 passes kind 2 and so keeps its value.
  if (axis == 1) ToDiameterDisplay(3, v, &shown, cs);
  if (axis == 0) ToDiameterDisplay(2, v, &shown, cs);
  const std::string text = lab + " " + Value(shown, col.width(c.inch), col.precision(c.inch));
  // The room is counted in blanks: a column of 80 pixels with a blank of 6 keeps 13 characters.
  return Cut(text, col.pixelWidth / c.font.blank);
}

// Gives the type's name and the slot number, or nothing for a reference out of range. The width n
// pads on the right but does not cut, so a longer text keeps its length.
std::string Reference(const GeoRef& ref, int32_t n) {
  if (!IsGeoRefInRange(ref, false)) return {};
  const std::string s = Str(kGeoTypeNames, ref.type + 1) + " " + std::to_string(ref.slot);
  return Printf("%-*s", int(std::max<int32_t>(0, n)), s.c_str());
}

// Turns a record into its byte form so that fields can be read by offset. encode is not told the
// buffer's length, so size must cover all that it writes.
template <class Rec>
std::vector<uint8_t> RawOf(const Rec& rec, void (*encode)(const Rec&, uint8_t*), size_t size) {
  std::vector<uint8_t> b(size);
  encode(rec, b.data());
  return b;
}
int16_t Raw16(const std::vector<uint8_t>& b, size_t at) {
  // The low byte comes first: bytes 0x34 0x12 read as 0x1234. An offset whose two bytes do not
  // both lie in the buffer gives 0.
  return at + 2 <= b.size() ? int16_t(uint16_t(b[at]) | uint16_t(b[at + 1]) << 8) : 0;
}
double RawDouble(const std::vector<uint8_t>& b, size_t at) {
  double d = 0;
  // Copied rather than read through a pointer, since offsets such as 121 are not aligned for a
  // double.
  if (at + 8 <= b.size()) std::memcpy(&d, b.data() + at, 8);  // little-endian like the record
  return d;
}

// A point the hole recognition made a hole feature of carries that module's attribute; the list
// runs with the point's workgroup current.
bool IsHoleFeaturePoint(int32_t slot) {
  const int32_t def = FindAttrDefKey(kHoleFeatureAttr);
  // A negative key is taken to mean that the attribute is not defined, and then no point counts as
  // a hole feature.
  if (def < 0) return false;
  const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
  if (!IsGeoRefInRange(ref, false)) return false;
  AttList* list = GetGeoAttrSet(ref);
  return list != nullptr && FindAttrDef(list, def) != nullptr;
}

// Being a hole feature comes before the sheet name, and that before the construction kind.
// Resource strings count from 1, hence kind + 1.
std::string PointName(const CellContext& c, const trPoint& p, int32_t n) {
  if (IsHoleFeaturePoint(c.slot)) return Cut(Str(kGeoListMisc, 60), n);
  const bool sheet = p.sheet != 0 && !c.forExport;
  return Cut(sheet ? Str(kSheetKindNames, 11) : Str(kGeoKindNames, p.kind + 1), n);
}

std::string PointCell(const CellContext& c, const SummaryColumn& col, const trPoint& p) {
  const int32_t n = col.pixelWidth / c.font.blank;
  const int32_t w = col.width(c.inch), d = col.precision(c.inch);
  // Columns 7 and 12 are read from these bytes at fixed offsets, which have to follow any change
  // to what EncodePoint writes.
  const std::vector<uint8_t> raw = RawOf(p, EncodePoint, kPointRecSize);
  switch (col.number) {
    case 0: return std::to_string(c.slot);
    case 1: return PointName(c, p, n);
    case 2: return Coordinate(c, col, p.cs, 0, p.x);
    case 3: return Coordinate(c, col, p.cs, 1, p.y);
    case 4: return Coordinate(c, col, p.cs, 2, p.z);
    case 5: {
      if ((p.sheet != 0 && !c.forExport) || p.kind != 1) return {};
      double angle = 0;
      // For kind 1 the eight bytes of ref2 hold an angle, so the bits are copied, not converted.
      // The assertion stops the build if GeoRef ever changes size.
      static_assert(sizeof(GeoRef) == sizeof(double));
      std::memcpy(&angle, &p.ref2, sizeof angle);
      return Value(angle, w, d);
    }
    case 6: return p.joined == 1 ? "Y" : "N";
    case 7: return p.kind == 1 ? Value(RawDouble(raw, 86), w, d) : std::string();
    // Kind 1 shows ref1 here whether joined or not. Other kinds show it in column 9 and only when
    // joined, so columns 8 and 9 are never both filled.
    case 8: return p.kind == 1 ? Reference(p.ref1, n) : std::string();
    case 9: return (p.kind != 1 && p.joined) ? Reference(p.ref1, n) : std::string();
    case 10: return (p.kind != 1 && p.joined) ? Reference(p.ref2, n) : std::string();
    case 11: return "Un";
    // For an integer the precision is a minimum number of digits: 7 with d = 3 gives 007, padded
    // on the right to w.
    case 12: return Printf("%-*.*d", int(w), int(d), int(Raw16(raw, 52)));
    case 13: return std::to_string(p.cs);
    default: return {};
  }
}

std::string LineCell(const CellContext& c, const SummaryColumn& col, const trLine& l) {
  const int32_t n = col.pixelWidth / c.font.em;
  // Export measures references in blanks because ExportWGGeoList cuts its fields by that same
  // measure. A 120-pixel column with a blank of 5 and an M of 12 pads to 24 characters in the file
  // and to 10 in the window.
  const int32_t nRef = c.forExport ? col.pixelWidth / c.font.blank : n;
  const int32_t w = col.width(c.inch), d = col.precision(c.inch);
  // Offsets 95, 113 and 121 below point into these bytes and depend on EncodeLine's layout.
  const std::vector<uint8_t> raw = RawOf(l, EncodeLine, kLineRecSize);
  const bool sheet = l.sheet != 0 && !c.forExport;
  // The second row repeats the coordinate and reference columns for the line's end; columns that
  // describe the whole line stay blank there.
  const bool end = c.row == 1;
  const double* pt = end ? l.end : l.start;
  switch (col.number) {
    case 0: return end ? std::string() : std::to_string(c.slot);
    case 1: return end ? std::string() : Cut(sheet ? Str(kSheetKindNames, l.sheet) : Str(kGeoKindNames, l.kind + 1), n);
    case 2: return Coordinate(c, col, l.cs, 0, pt[0]);
    case 3: return Coordinate(c, col, l.cs, 1, pt[1]);
    case 4: return Coordinate(c, col, l.cs, 2, pt[2]);
    case 5: {
      if (end) return {};
      // The angle is taken in the xy plane from start to end; z has no part in it.
      double a = std::atan2(l.end[1] - l.start[1], l.end[0] - l.start[0]) * 180.0 / M_PI;
      // atan2 answers from -180 to 180, so a line straight down, at -90, becomes 270.
      if (a < 0) a += 360.0;
      // A tiny negative angle plus 360 can round to exactly 360, which is brought back to 0.
      if (a >= 360.0) a -= 360.0;
      return Value(a, w, d);
    }
    case 6: return end ? std::string() : (l.joined ? "Y" : "N");
    case 7: return (!end && !sheet && l.kind == 12) ? Value(RawDouble(raw, 121), w, d) : std::string();
    case 8: return Reference(end ? l.join2 : l.join1, nRef);
    case 9:
      if (sheet) return {};
      // Kind 15 shows a group number in place of a reference, kinds 12 and 14 show one reference,
      // and the rest show cref[2] on the first row and cref[3] on the second.
      if (l.kind == 15) return end ? std::string() : Printf("Group=%d", int(Raw16(raw, 113)));
      if (l.kind == 12 || l.kind == 14) return end ? std::string() : Reference(l.cref[2], nRef);
      return Reference(end ? l.cref[3] : l.cref[2], nRef);
    case 10: return sheet ? std::string() : Reference(end ? l.cref[1] : l.cref[0], nRef);
    case 11: return end ? std::string() : "Un";
    case 12: return (!end && !sheet) ? Printf("%-*.*d", int(w), int(d), int(Raw16(raw, 95))) : std::string();
    case 13: return end ? std::string() : std::to_string(l.cs);
    default: return {};
  }
}

std::string CircleCell(const CellContext& c, const SummaryColumn& col, const trCircle& ci) {
  const int32_t n = col.pixelWidth / c.font.em;
  const int32_t nRef = c.forExport ? col.pixelWidth / c.font.blank : n;
  const int32_t w = col.width(c.inch), d = col.precision(c.inch);
  const std::vector<uint8_t> raw = RawOf(ci, EncodeCircle, kCircleRecSize);
  const bool sheet = ci.sheetKind != 0 && !c.forExport;
  const bool first = c.row == 0;
  // Handled before the row test because it is the one column with text on all three rows: cref[3],
  // cref[4] and cref[5].
  if (col.number == 10) return sheet ? std::string() : Reference(ci.cref[3 + c.row], nRef);
  if (!first) return {};
  switch (col.number) {
    case 0: return std::to_string(c.slot);
    case 1: return Cut(sheet ? Str(kSheetKindNames, ci.sheetKind) : Str(kGeoKindNames, ci.kind + 1), n);
    case 2: return Coordinate(c, col, ci.cs, 0, ci.centre[0]);
    case 3: return Coordinate(c, col, ci.cs, 1, ci.centre[1]);
    case 4: return Coordinate(c, col, ci.cs, 2, ci.centre[2]);
    case 5: return sheet ? std::string() : Reference(ci.cref[2], nRef);
    // The radius does not pass through ToDiameterDisplay, so it is never doubled.
    case 6: return Value(ci.radius, w, d);
    case 7: return Cut(Str(kGeoListMisc, ci.dir == 1 ? 25 : 24), n);
    case 8: return ci.joined ? "Y" : "N";
    case 9: return Reference(ci.join1, nRef);
    case 11: return sheet ? std::string() : Reference(ci.cref[0], nRef);
    case 12: return "Un";
    case 13: return sheet ? std::string() : Printf("%-*.*d", int(w), int(d), int(Raw16(raw, 122)));
    case 14: return std::to_string(ci.cs);
    default: return {};
  }
}

CellContext Context(int32_t table, int32_t slot, int32_t row, bool forExport) {
  CellContext c;
  c.table = table;
  c.slot = slot;
  c.row = row;
  c.forExport = forExport;
  c.inch = InchPart();
  c.latheNoLive = NoZColumn();
  // Character widths come from the current port, so the port being drawn in must be set before
  // this is called.
  c.font = MeasureFont();
  return c;
}

// One layout row: a header row of a table (entity -1) or a row of one entity.
struct LayoutRow {
  int32_t table;
  int32_t slot;  // -1: a header row
  int32_t row;   // the row within the header or the entity
};

// A table's header rows are added even when it has no entities. Two points, one line and no circle
// give 5 + 2 + 6 + 2 + 6 = 21 rows, and WGGeoListRows must reach the same number.
std::vector<LayoutRow> Layout(int16_t wg) {
  std::vector<LayoutRow> rows;
  for (int32_t t = 0; t < 3; ++t) {
    for (int32_t r = 0; r < kHeaderRows[t]; ++r) rows.push_back({t, -1, r});
    for (int32_t s : LiveSlots(wg, t))
      for (int32_t r = 0; r < kRowsPerEntity[t]; ++r) rows.push_back({t, s, r});
  }
  return rows;
}

// The pointer belongs to col and is good only as long as col lives.
const char* Heading(const SummaryColumn& col) { return InchPart() ? col.inchTitle.c_str() : col.metricTitle.c_str(); }

// Draws layout rows first..last at view lines offset by `lineOffset` (the page header's rows).
void DrawRows(ScrollTextViewHandle view, int32_t first, int32_t last, int32_t lineOffset) {
  const int16_t wg = ViewWG(view);
  // The record getters take a slot but no workgroup, so the view's workgroup has to be current
  // until the last row is drawn.
  TempWGRec rec{GetCurWG(), 1};
  SwitchTempWG(rec, wg);
  const std::vector<LayoutRow> layout = Layout(wg);
  const ScrollTextView& v = **view;
  const int32_t visLeft = v.viewRect.left, visRight = v.viewRect.right;
  GrafPtr port = GetQDPort();
  // Titles and headings change the port's text face; it is set back to this one after each, so
  // entity rows keep the port's own style.
  const uint8_t face = port ? port->txFace : 0;
  // The range asked for may start below 0 or run past the list; both ends are limited here.
  for (int32_t i = std::max<int32_t>(0, first); i <= last && i < int32_t(layout.size()); ++i) {
    const LayoutRow& lr = layout[size_t(i)];
    const int32_t line = i + lineOffset;
    if (lr.slot < 0) {
      if (lr.row == kTitleRow[lr.table]) {
        TextFace(bold);
        ScrollTextDrawString(view, Str(kWGGeoListTitles, lr.table + 1).c_str(), 0, line);
        TextFace(face);
      } else if (lr.row == kHeadingRow[lr.table]) {
        TextFace(bold | underline);
        int32_t x = 0;
        for (const SummaryColumn& col : Columns(lr.table)) {
          if (!col.shown) continue;
          ScrollTextDrawString(view, Heading(col), x, line);
          x += col.pixelWidth + kColumnGap;
        }
        TextFace(face);
      }
      continue;
    }
    const std::vector<SummaryColumn> cols = Columns(lr.table);
    const CellContext c = Context(lr.table, lr.slot, lr.row, false);
    trPoint p{};
    trLine l{};
    trCircle ci{};
    if (lr.table == 0) GetPointRecord(lr.slot, false, p);
    if (lr.table == 1) GetLineRecord(lr.slot, false, l);
    if (lr.table == 2) GetCircleRecord(lr.slot, false, ci);
    int32_t x = 0;
    for (const SummaryColumn& col : cols) {
      if (!col.shown) continue;
      // A column wholly left of the view is not drawn, but x still moves on by its width so that
      // later columns keep their places.
      if (ScrollTextColumnX(v, x + col.pixelWidth) < visLeft) {
        x += col.pixelWidth + kColumnGap;
        continue;
      }
      // x only grows, so once a column starts right of the view the rest of the row can be
      // dropped.
      if (ScrollTextColumnX(v, x) > visRight) break;
      const std::string text = lr.table == 0 ? PointCell(c, col, p) : lr.table == 1 ? LineCell(c, col, l) : CircleCell(c, col, ci);
      if (!text.empty()) ScrollTextDrawString(view, text.c_str(), x, line);
      x += col.pixelWidth + kColumnGap;
    }
  }
  RestoreTempWG(rec);
}

std::string DateTimeText() {
  char buf[64] = {};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(buf, sizeof buf, "%x %X", &tm);
  return buf;
}

std::string PartFileName() { return std::string(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]); }

std::string WindowTitle(ScrollTextViewHandle view) {
  WindowPtr w = GetWindowOfNumber(kWGGeoListWindow);
  // Only the view of window 53 gets a title; for any other view the header and the export leave it
  // empty.
  if (w == nullptr || GetScrollTextView(w) != view) return {};
  Str255 t{};
  GetWTitle(w, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

std::string WGName(int16_t wg) { return GetWGNameString(wg, true, false); }

}  // namespace

void ToDiameterDisplay(int32_t kind, double value, double* out, int16_t cs) {
  // A null out is ignored. Kinds other than 3 come back unchanged without asking about the
  // coordinate system.
  if (out == nullptr) return;
  *out = (kind == 3 && IsDiameterCS(cs)) ? value * 2.0 : value;
}

std::vector<std::string> WGGeoRowCells(int32_t table, int32_t slot, int32_t row, bool forExport) {
  std::vector<std::string> out;
  // Checked first, because Columns uses the table number as an index into a three-element array.
  if (table < 0 || table > 2) return out;
  const CellContext c = Context(table, slot, row, forExport);
  trPoint p{};
  trLine l{};
  trCircle ci{};
  // A record that cannot be read gives an empty list, which a caller can tell from a row whose
  // cells are all blank.
  if (table == 0 && !GetPointRecord(slot, false, p)) return out;
  if (table == 1 && !GetLineRecord(slot, false, l)) return out;
  if (table == 2 && !GetCircleRecord(slot, false, ci)) return out;
  for (const SummaryColumn& col : Columns(table)) {
    if (!col.shown) continue;
    // Blank cells are added too, so entry i belongs to the i-th shown column; the export relies on
    // that.
    out.push_back(table == 0 ? PointCell(c, col, p) : table == 1 ? LineCell(c, col, l) : CircleCell(c, col, ci));
  }
  return out;
}

int32_t WGGeoListWidth() {
  int32_t widest = 0;
  for (int32_t t = 0; t < 3; ++t) {
    int32_t sum = 0;
    // The gap after the last column is counted as well: shown widths 50 and 80 give 50 + 10 + 80 +
    // 10 = 150.
    for (const SummaryColumn& col : Columns(t))
      if (col.shown) sum += col.pixelWidth + kColumnGap;
    widest = std::max(widest, sum);
  }
  return widest;
}

int32_t WGGeoListRows(ScrollTextViewHandle view, bool withHeader, int32_t page) {
  const int16_t wg = ViewWG(view);
  int32_t rows = 0;
  for (int32_t t = 0; t < 3; ++t) rows += kHeaderRows[t] + kRowsPerEntity[t] * int32_t(LiveSlots(wg, t).size());
  // The range 0 to -1 is empty, so DrawPageHeader draws nothing and just returns its number of
  // rows.
  if (withHeader) rows += DrawPageHeader(view, page, 0, -1, 0);
  return rows;
}

void InitWGGeoList(int16_t wg, ScrollTextViewHandle view) {
  if (view == nullptr) return;
  ScrollTextView& v = **view;
  v.drawProc = DrawWGGeoList;
  v.printProc = PrintWGGeoListPage;
  v.saveProc = ExportWGGeoList;
  v.unusedProc = nullptr;
  // Set before lineCount is worked out, because WGGeoListRows reads the workgroup from here.
  v.refCon = wg;
  v.widestLine = WGGeoListWidth();
  v.lineCount = WGGeoListRows(view, false, 0);
  v.hMul = v.vMul = v.hDiv = v.vDiv = 1;
}

void AttachWGGeoList(WindowPtr w, int16_t wg) {
  ScrollTextViewHandle view = GetScrollTextView(w);
  if (view == nullptr) return;
  InitWGGeoList(wg, view);
  Str255 t{};
  GetWTitle(w, t);
  // The number is appended, not replaced, so this expects a title that carries none yet;
  // SetWGGeoListWorkgroup is the one that replaces it.
  const std::string title = std::string(reinterpret_cast<const char*>(t + 1), t[0]) + std::to_string(wg);
  Str255 nt{};
  nt[0] = uint8_t(std::min<size_t>(255, title.size()));
  std::memcpy(nt + 1, title.data(), nt[0]);
  SetWTitle(w, nt);
  ScrollTextLayout(w);
}

WindowPtr OpenWGGeoList(int16_t wg, int16_t windId, void* storage, WindowPtr behind) {
  FontRec font{22, 10};
  GetFontRes(&font, kWGGeoListFontRes);
  WindowPtr w = NewScrollTextWindow(windId, storage, behind, font.font, font.size);
  if (w == nullptr) return nullptr;
  AttachWGGeoList(w, wg);
  return w;
}

void SetWGGeoListWorkgroup(WindowPtr window, int16_t wg) {
  ScrollTextViewHandle view = GetScrollTextView(window);
  if (view == nullptr || (**view).refCon == wg) return;
  Str255 t{};
  GetWTitle(window, t);
  std::string title(reinterpret_cast<const char*>(t + 1), t[0]);
  // The last character is taken as a digit, and the digits before it back to the first non-digit.
  if (!title.empty()) title.pop_back();
  while (!title.empty() && title.back() >= '0' && title.back() <= '9') title.pop_back();
  // For a title "List12" and workgroup 7, the 2 and then the 1 are dropped, which gives "List7".
  title += std::to_string(wg);
  Str255 nt{};
  nt[0] = uint8_t(std::min<size_t>(255, title.size()));
  std::memcpy(nt + 1, title.data(), nt[0]);
  SetWTitle(window, nt);
  ScrollTextView& v = **view;
  // lineCount is left alone here; DrawWGGeoList finds a changed count at the next draw and stores
  // it.
  v.refCon = wg;
  v.topLine = 0;
  v.hOffset = 0;
  InvalWindowRect(window, &window->portRect);
}

void DrawWGGeoList(ScrollTextViewHandle view, int32_t first, int32_t last) {
  if (view == nullptr) return;
  const int32_t rows = WGGeoListRows(view, false, 0);
  // The new count is stored before the window is invalidated, so the redraw that follows finds
  // equal counts and draws. Without that the window would be invalidated again and again.
  if (rows != (**view).lineCount) {
    (**view).lineCount = rows;
    GrafPtr port = (**view).ownerPort;
    if (port) {
      // InvalRect acts on the current port, so the view's port is set for the call and the
      // caller's put back.
      GrafPtr saved = GetQDPort();
      SetPort(port);
      InvalRect(&port->portRect);
      SetPort(saved);
    }
    return;
  }
  // A negative last asks for no rows, yet the count above has been brought up to date by then.
  if (last < 0) return;
  DrawRows(view, first, last, 0);
}

void PrintWGGeoListPage(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last) {
  if (view == nullptr) return;
  (**view).lineCount = WGGeoListRows(view, true, page);
  const int16_t headerRows = DrawPageHeader(view, page, first, last, first);
  // The page's lines first..last hold the header first, then the list's rows from where the
  // page begins in the list.
  const int32_t listFirst = std::max<int32_t>(0, first - (page - 1) * headerRows);
  DrawRows(view, listFirst, listFirst + (last - first) - headerRows, first + headerRows - listFirst);
}

int16_t DrawPageHeader(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last, int32_t row) {
  const std::string name = WGName(GetCurWG());
  const int16_t rows = name.empty() ? 1 : 2;
  // Returns before the view is used, so a null view or an empty range still gets the row count.
  if (row < first || row > last || view == nullptr) return rows;
  ScrollTextDrawString(view, DateTimeText().c_str(), 0, row);
  const std::string centre = PartFileName() + " " + WindowTitle(view);
  const int32_t pageWidth = (**view).viewRect.right - (**view).viewRect.left;
  // Centred on the view's width: a text 200 wide in a view of 600 starts at 200. One wider than
  // the view starts at 0 instead of left of it.
  ScrollTextDrawString(view, centre.c_str(), std::max<int32_t>(0, (pageWidth - stringwidth(centre.c_str())) / 2), row);
  const std::string pageText = "Page " + std::to_string(page);
  ScrollTextDrawString(view, pageText.c_str(), std::max<int32_t>(0, pageWidth - stringwidth(pageText.c_str())), row);
  if (!name.empty())
    ScrollTextDrawString(view, name.c_str(), std::max<int32_t>(0, (pageWidth - stringwidth(name.c_str())) / 2), row + 1);
  return rows;
}

bool ExportWGGeoList(ScrollTextViewHandle view, FILE* file) {
  if (file == nullptr) return false;
  // WGGeoRowCells reads records of the current workgroup, so the slots are taken from that one
  // too.
  const int16_t wg = GetCurWG();
  const FontWidths font = MeasureFont();
  std::fprintf(file, "%s\t%s %s\n", DateTimeText().c_str(), PartFileName().c_str(), WindowTitle(view).c_str());
  const std::string name = WGName(wg);
  if (!name.empty()) std::fprintf(file, "%s\n", name.c_str());
  for (int32_t t = 0; t < 3; ++t) {
    std::fprintf(file, "\n%s\n", Str(kWGGeoListTitles, t + 1).c_str());
    const std::vector<SummaryColumn> cols = Columns(t);
    // The number passed with %-0.*s is a precision: it cuts the text to that many characters and
    // adds no padding.
    for (const SummaryColumn& col : cols)
      if (col.shown) std::fprintf(file, "%-0.*s\t", int(col.pixelWidth / font.blank), Heading(col));
    std::fputc('\n', file);
    for (int32_t s : LiveSlots(wg, t)) {
      for (int32_t r = 0; r < kRowsPerEntity[t]; ++r) {
        const std::vector<std::string> cells = WGGeoRowCells(t, s, r, true);
        size_t i = 0;
        for (const SummaryColumn& col : cols) {
          if (!col.shown) continue;
          // An entity whose record could not be read has no cells; its fields are written empty so
          // that the tabs still line up with the headings.
          std::fprintf(file, "%-0.*s\t", int(col.pixelWidth / font.blank), i < cells.size() ? cells[i].c_str() : "");
          ++i;
        }
        std::fputc('\n', file);
      }
    }
  }
  // A stream's error mark stays set once a write fails, so this one test covers the writes above.
  return std::ferror(file) == 0;
}
