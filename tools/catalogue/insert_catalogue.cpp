/*
 * Finds, copies and describes catalogue inserts for lathe tools. LoadKindInserts empties one
 * shared container and lets the registered source fill it with the records of a lathe type;
 * matching walks those records by a cursor, copying fetches one by id. Record lengths are in
 * inches and are converted to the tool's units on the way to a comparison, a setter or a text.
 * Because loads share the container and its cursor, a nested load ends any walk in progress. The
 * text functions also return the number behind the text, and matching uses those numbers for tip
 * radius and tip width.
 */
#include "tools/catalogue/insert_catalogue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

namespace QVTools {

namespace {

// Null until SetLatheInsertSource is called; until then a load empties the container and answers
// 0.
LatheInsertSource gInsertSource = nullptr;

constexpr int16_t kDesignationTexts = 19;
constexpr int16_t kThreadTypeNames = 30;
constexpr int16_t kThreadStyleNames = 31;
constexpr int16_t kThreadValueTexts = 40;
constexpr int16_t kDimensionTexts = 143;

double GeoTol() { return ToolGeoTolerance(); }

// No tool counts as inch, so ToTool leaves a length as it is when the tool is null.
bool Inch(const QV_LatheTool* tool) { return !tool || tool->GetUnits() == kToolInch; }

// A record length (inches) in the tool's units.
double ToTool(double inches, const QV_LatheTool* tool) { return Inch(tool) ? inches : inches * 25.4; }

// The limit itself still matches; a NaN on either side does not.
bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// The format must hold exactly one conversion for a double; text beyond 63 characters is cut.
std::string Printf(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string ListItem(int16_t list, int32_t item) {
  char text[256];
  KindName(text, true, list, item);
  return text;
}

bool IsGroove(const QV_LatheTool* t) { return t->GetType() == 210; }
bool IsCutOff(const QV_LatheTool* t) { return t->GetType() == 211; }

// The tool's thread value in the unit its style counts in.
double ToolThreadValue(const QV_ThreadLT* t) { return t->IsTPIStyle() ? t->GetTPI() : t->GetPitch(); }
// Asks the tool for its style, so the thread style must be set before the value.
void SetToolThreadValue(QV_ThreadLT* t, double v) {
  if (t->IsTPIStyle()) {
    t->SetTPI(v);
  } else {
    t->SetPitch(v);
  }
}

// The tip radius as the catalogue list shows it: a metric value snapped to its standard size.
double ShownTipRad(const trInsertRecord& rec, const QV_LatheTool* tool) {
  // Only the number is wanted here; the text is dropped.
  double v;
  InsertTipRadText(rec, tool, v);
  return v;
}
double ShownTipWidth(const trInsertRecord& rec, const QV_LatheTool* tool) {
  double v;
  InsertTipWidthText(rec, tool, v);
  return v;
}

// Length counts only for types 208, 209 and 214; for the others, records that differ in length
// alone match equally and the first one wins.
bool MatchesIso(const trInsertRecord& r, const QV_LatheTool* t) {
  const double tol = GeoTol();
  if (!Near(ShownTipRad(r, t), t->GetTipRad(false), tol)) return false;
  if (!Near(ToTool(r.size, t), t->GetSize(false), tol)) return false;
  if (!Near(ToTool(r.thickness, t), t->GetThickness(false), tol)) return false;
  const int32_t type = t->GetType();
  if (type == 208 || type == 209 || type == 214) return Near(ToTool(r.len, t), t->GetLen(false), tol);
  return true;
}

// The face angle is compared as stored, since an angle has no inch or metric form.
bool MatchesCutOff(const trInsertRecord& r, const QV_CutOffLT* t) {
  const double tol = GeoTol();
  return Near(ToTool(r.size, t), t->GetSize(false), tol) &&
         Near(ShownTipRad(r, t), t->GetTipRad(false), tol) &&
         Near(r.face_angle, t->GetFaceAngle(), tol) &&
         Near(ToTool(r.thickness, t), t->GetThickness(false), tol) &&
         Near(ToTool(r.len, t), t->GetLen(false), tol);
}

bool MatchesGroove(const trInsertRecord& r, const QV_GrooveLT* t) {
  const double tol = GeoTol();
  const bool inch = Inch(t);
  // Limits in the tool's own units. The metric ones are wider because shown widths are snapped:
  // 1/16 inch is 1.5875 mm but shown as 1.6, so the sum of width and offset may be off by 0.0125,
  // which 0.05 admits and 0.002 would not.
  const double t1 = inch ? 0.0009 : 0.002, t2 = inch ? 0.0009 : 0.05;
  return Near(ShownTipWidth(r, t), t->GetTipWidth(false), t1) &&
         Near(ShownTipRad(r, t), t->GetTipRad(false), t1) &&
         Near(ToTool(r.tip_width + r.tip_offset, t), t->GetTipWidth(false) + t->GetTipOffset(false), t2) &&
         Near(ToTool(r.thickness, t), t->GetThickness(false), tol) &&
         Near(ToTool(r.tip_len, t), t->GetTipLen(false), tol) &&
         Near(ToTool(r.tip_offset, t), t->GetTipOffset(false), tol);
}

// The record's style code has its own numbering and is mapped before the comparison. The thread
// value is not converted: it is a TPI or a pitch, as the style decides.
bool MatchesThreadN(const trInsertRecord& r, const QV_ThreadNLT* t) {
  const double tol = GeoTol();
  return ThreadNStyleFromCode(r.thread_style) == t->GetThreadStyle() &&
         Near(r.thread_value, ToolThreadValue(t), tol) &&
         Near(ToTool(r.width, t), t->GetWidth(false), tol) && r.thread_type == t->GetThreadType() &&
         Near(ToTool(r.len, t), t->GetLen(false), tol) &&
         Near(ToTool(r.thickness, t), t->GetThickness(false), tol);
}

bool MatchesThreadL(const trInsertRecord& r, const QV_ThreadLLT* t) {
  const double tol = GeoTol();
  double edge[2];
  t->GetThreadEdge(edge, false);
  // The two edges are stored in opposite order: record edge 1 belongs to tool edge 0.
  // SetToolFromInsert makes the same swap, and the two must stay alike.
  return ThreadLStyleFromCode(r.thread_style) == t->GetThreadStyle() &&
         Near(r.thread_value, ToolThreadValue(t), tol) &&
         Near(ToTool(r.size, t), t->GetSize(false), tol) &&
         Near(ToTool(r.thickness, t), t->GetThickness(false), tol) &&
         Near(ToTool(r.thread_edge[1], t), edge[0], tol) && Near(ToTool(r.thread_edge[0], t), edge[1], tol);
}

bool Matches(const trInsertRecord& r, const QV_LatheTool* tool) {
  // Groove is asked before cut-off: CopyInsertRecordToTool handles a groove tool inside its
  // cut-off branch, so a cut-off test placed first would take groove tools as well.
  if (auto* g = dynamic_cast<const QV_GrooveLT*>(tool)) return MatchesGroove(r, g);
  if (auto* c = dynamic_cast<const QV_CutOffLT*>(tool)) return MatchesCutOff(r, c);
  if (auto* n = dynamic_cast<const QV_ThreadNLT*>(tool)) return MatchesThreadN(r, n);
  if (auto* l = dynamic_cast<const QV_ThreadLLT*>(tool)) return MatchesThreadL(r, l);
  return MatchesIso(r, tool);
}

// The record's thread style as the style of the tool's threading kind; -1 for other kinds.
int32_t MappedStyle(const trInsertRecord& r, const QV_LatheTool* tool) {
  if (tool->GetType() == 212) return ThreadNStyleFromCode(r.thread_style);
  if (tool->GetType() == 213) return ThreadLStyleFromCode(r.thread_style);
  return -1;
}

// The -1 for other classes equals no mapped style, as the mappings give 0 or more.
int32_t ToolThreadStyle(const QV_LatheTool* tool) {
  if (auto* n = dynamic_cast<const QV_ThreadNLT*>(tool)) return n->GetThreadStyle();
  if (auto* l = dynamic_cast<const QV_ThreadLLT*>(tool)) return l->GetThreadStyle();
  return -1;
}

}  // namespace

// Exact comparison without tolerance, for finding a record by its own values. A NaN in a compared
// length makes a record unequal even to its own copy.
bool operator==(const trInsertRecord& a, const trInsertRecord& b) {
  const double da[] = {a.thread_edge[0], a.thread_edge[1], a.width, a.flat_len, a.tip_width,
                       a.tip_len, a.thread_value, a.reserved64, a.face_angle, a.len,
                       a.tip_offset, a.size, a.tip_rad, a.thickness, a.reserved120};
  const double db[] = {b.thread_edge[0], b.thread_edge[1], b.width, b.flat_len, b.tip_width,
                       b.tip_len, b.thread_value, b.reserved64, b.face_angle, b.len,
                       b.tip_offset, b.size, b.tip_rad, b.thickness, b.reserved120};
  // Both arrays must name the same fields in the same order; the loop pairs them by position only.
  for (size_t i = 0; i < sizeof da / sizeof da[0]; ++i) {
    if (!(da[i] == db[i])) return false;
  }
  return a.thread_style == b.thread_style && a.thread_type == b.thread_type;
}

// ---- The container -------------------------------------------------------------------------

InsertRecordContainer& InsertRecordContainer::instance() {
  static InsertRecordContainer container;
  return container;
}

// Keeps the order of adding beside the map and rewinds the cursor. Adding an id again replaces its
// record but lists the id a second time, so a walk meets the newer record twice.
void InsertRecordContainer::add_rec(trInsertRecord rec, double id) {
  cursor_ = 0;
  records_[id] = rec;
  order_.push_back(id);
}

// Ids and records go together: get_next_insert_rec looks up each listed id with at(), which throws
// for a missing one.
void InsertRecordContainer::clear_inserts() {
  records_.clear();
  order_.clear();
  cursor_ = 0;
}

// Hands out records in the order they were added; at the end it answers -1 and leaves out
// unchanged. The id is cut to an int, so it must be a whole number to find its record again in
// retrieve_insert.
int InsertRecordContainer::get_next_insert_rec(trInsertRecord& out) {
  if (cursor_ >= order_.size()) return -1;
  const double id = order_[cursor_++];
  out = records_.at(id);
  return static_cast<int>(id);
}

int InsertRecordContainer::retrieve_insert(double id, trInsertRecord& out) const {
  // NaN is refused before the lookup because it is neither less nor greater than an id, which an
  // ordered search could take for a match. Negative ids are refused because -1 stands for no
  // insert.
  if (records_.empty() || std::isnan(id) || id < 0) return -1;
  auto it = records_.find(id);
  if (it == records_.end()) return -1;
  out = it->second;
  return 0;
}

// Answers the first equal record in the map's order, not in the order of adding.
double InsertRecordContainer::get_insert_from_val(const trInsertRecord& rec) const {
  for (const auto& [id, r] : records_) {
    if (r == rec) return id;
  }
  return -1;
}

void SetLatheInsertSource(LatheInsertSource source) { gInsertSource = source; }

int32_t LoadKindInserts(int32_t latheType) {
  InsertRecordContainer& c = InsertRecordContainer::instance();
  // Cleared even without a source, so records of an earlier kind are never mistaken for this
  // one's. The count returned is the source's own answer; callers treat 0 or less as nothing to
  // use.
  c.clear_inserts();
  if (!gInsertSource) return 0;
  const int32_t n = gInsertSource(c, latheType);
  c.reset();
  return n;
}

// ---- Style codes ---------------------------------------------------------------------------

int32_t ThreadNStyleFromCode(int32_t code) {
  // Codes not listed, such as 3 or 7 to 13, become style 0 and so match a tool of style 0.
  switch (code) {
    case 1: return 1;
    case 2: return 9;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 14: return 5;
    case 15: return 6;
    case 16: return 7;
    case 17: return 8;
    default: return 0;
  }
}

// Code 6 has no style and gives 0; the codes after it move down by one to close the gap, so 7
// becomes 6 and 12 becomes 11.
int32_t ThreadLStyleFromCode(int32_t code) {
  if (code >= 1 && code <= 5) return code;
  if (code >= 7 && code <= 12) return code - 1;
  return 0;
}

// Takes the record's raw code, not a mapped style. Values of codes 2 and 11 are shown in
// millimetres by InsertThreadValueText.
bool IsFractionalPitchStyle(int32_t code) { return code != 2 && code != 11; }

// ---- Matching and copying ------------------------------------------------------------------

int32_t FindInsertForTool(QV_LatheTool* tool) {
  if (!tool) return -1;
  // A tool with a base angle is not looked up, here or in RefreshThreadLThickness.
  if (auto* l = dynamic_cast<QV_ThreadLLT*>(tool); l && l->GetBaseAngle() != 0) return -1;
  if (LoadKindInserts(tool->GetType()) <= 0) return -1;
  InsertRecordContainer& c = InsertRecordContainer::instance();
  trInsertRecord r;
  for (int id = c.get_next_insert_rec(r); id != -1; id = c.get_next_insert_rec(r)) {
    if (Matches(r, tool)) return id;
  }
  return -1;
}

// Loads the tool's kind anew, so the id is looked up among that kind's records and any walk under
// way is lost. An unknown id gives -1 with the tool unchanged.
int32_t SetToolFromInsert(QV_LatheTool* tool, double id) {
  if (!tool) return -1;
  LoadKindInserts(tool->GetType());
  trInsertRecord r;
  if (InsertRecordContainer::instance().retrieve_insert(id, r) != 0) return -1;
  if (auto* g = dynamic_cast<QV_GrooveLT*>(tool)) {
    g->SetTipWidth(ToTool(r.tip_width, g));
    g->SetTipRad(ToTool(r.tip_rad, g));
    // The offset is what remains of the record's width plus offset after the width the tool now
    // reports, so their sum stays the record's. The width must therefore be set first.
    g->SetTipOffset(ToTool(r.tip_offset + r.tip_width, g) - g->GetTipWidth(false));
  } else if (auto* c = dynamic_cast<QV_CutOffLT*>(tool)) {
    c->SetSize(ToTool(r.size, c));
    c->SetTipRad(ToTool(r.tip_rad, c));
    c->SetFaceAngle(r.face_angle);
  } else if (auto* n = dynamic_cast<QV_ThreadNLT*>(tool)) {
    // Style first: SetToolThreadValue stores a TPI or a pitch by the style the tool has at that
    // moment.
    n->SetThreadStyle(ThreadNStyleFromCode(r.thread_style));
    SetToolThreadValue(n, r.thread_value);
    n->SetWidth(ToTool(r.width, n));
    n->SetThreadType(r.thread_type);
    n->SetThickness(ToTool(r.thickness, n));
    n->SetTipRad(ToTool(r.tip_rad, n));
    n->SetSize(ToTool(r.size, n));
    n->SetTipOffset(ToTool(r.tip_offset, n));
    n->SetFlatLen(ToTool(r.flat_len, n));
    n->SetLen(ToTool(r.len, n));
  } else if (auto* l = dynamic_cast<QV_ThreadLLT*>(tool)) {
    l->SetThreadStyle(ThreadLStyleFromCode(r.thread_style));
    SetToolThreadValue(l, r.thread_value);
    l->SetSize(ToTool(r.size, l));
    const double edge[2] = {ToTool(r.thread_edge[1], l), ToTool(r.thread_edge[0], l)};
    l->SetThreadEdge(edge);
    l->SetThickness(ToTool(r.thickness, l));
  } else {
    // Length is left alone here; CopyInsertRecordToTool sets it for the types that take it.
    tool->SetTipRad(ToTool(r.tip_rad, tool));
    tool->SetSize(ToTool(r.size, tool));
    tool->SetThickness(ToTool(r.thickness, tool));
  }
  return 0;
}

int32_t FirstInsertForTool(QV_LatheTool* tool) {
  if (!tool || LoadKindInserts(tool->GetType()) <= 0) return -1;
  InsertRecordContainer& c = InsertRecordContainer::instance();
  auto* g = dynamic_cast<QV_GrooveLT*>(tool);
  // A full radius groove tool prefers the first insert whose width is twice its tip radius, for
  // example 0.125 with 0.0625. Without one it falls back to the first insert like other tools.
  if (g && g->GetUseFullRad()) {
    trInsertRecord r;
    for (int id = c.get_next_insert_rec(r); id != -1; id = c.get_next_insert_rec(r)) {
      if (Near(ToTool(r.tip_width, g), 2 * ToTool(r.tip_rad, g), 0.00005)) return id;
    }
  }
  return static_cast<int32_t>(c.get_first_insert_id());
}

void MatchToolFromCatalogue(QV_LatheTool* tool) {
  if (!tool) return;
  const int32_t type = tool->GetType();
  // A threading tool keeps its style: it takes the first record of that style, or stays unchanged
  // when there is none.
  if (type == 212 || type == 213) {
    if (LoadKindInserts(type) <= 0) return;
    InsertRecordContainer& c = InsertRecordContainer::instance();
    const int32_t style = ToolThreadStyle(tool);
    trInsertRecord r;
    for (int id = c.get_next_insert_rec(r); id != -1; id = c.get_next_insert_rec(r)) {
      if (MappedStyle(r, tool) == style) {
        SetToolFromInsert(tool, id);
        // The walk must end here: SetToolFromInsert has reloaded the container and rewound the
        // cursor, so going on would reach the same record again without end.
        return;
      }
    }
    return;
  }
  const int32_t id = FirstInsertForTool(tool);
  if (id >= 0) SetToolFromInsert(tool, id);
}

void RefreshThreadLThickness(QV_LatheTool* tool) {
  auto* l = dynamic_cast<QV_ThreadLLT*>(tool);
  if (!l || l->GetBaseAngle() != 0 || LoadKindInserts(l->GetType()) <= 0) return;
  InsertRecordContainer& c = InsertRecordContainer::instance();
  trInsertRecord r;
  for (int id = c.get_next_insert_rec(r); id != -1; id = c.get_next_insert_rec(r)) {
    // Style, thread value and size pick the record. Thickness is left out of the test, being the
    // value to replace; without a match it stays as it was.
    if (ThreadLStyleFromCode(r.thread_style) == l->GetThreadStyle() &&
        Near(r.thread_value, ToolThreadValue(l), GeoTol()) &&
        Near(ToTool(r.size, l), l->GetSize(false), GeoTol())) {
      l->SetThickness(ToTool(r.thickness, l));
      return;
    }
  }
}

void InsertIdRange(int32_t toolType, int16_t& first, int16_t& last) {
  // The result wraps into 16 bits: type 200 gives 196608, three times 65536, hence 0 to 999, and
  // type 201 gives 1000 to 1999. From type 232 on, the last id no longer fits.
  first = static_cast<int16_t>(toolType * 1000 - 3392);
  last = static_cast<int16_t>(first + 999);
}

// ---- Texts ---------------------------------------------------------------------------------

std::string FormatInchFraction(double x, int n, const QV_LatheTool* tool) {
  // n is the finest denominator tried. With n = 32, 0.375 is 12/32, then 6/16, then 3/8; at n = 4
  // the product is 1.5, so the loop stops and 2 * n gives back 8, for "3/8". 1.25 splits into 1
  // and 0.25 and gives "1 1/4".
  const double e = GeoTol();
  double w = 0;
  double d = n * x;
  if (d - n >= 0) {
    w = std::floor(x);
    d = (x - w) * n;
  }
  // Not a whole number of nths, so decimals are shown: 0.3 * 32 is 9.6, which gives "0.300" for an
  // inch tool and "0.3" for a metric one.
  if (d - std::floor(d) > e) {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", Inch(tool) ? 3 : 1);
    return Printf(format, x);
  }
  x -= w;
  // A zero remainder is whole at each step, so n runs down to 0; the denominator and numerator are
  // then 0 too, and only the whole part or "0" is written.
  while (n != 0) {
    if (d - std::floor(d) > e) break;
    n /= 2;
    d = n * x;
  }
  const int h = 2 * n;
  const int k = static_cast<int>(h * x);
  const int wi = static_cast<int>(w);
  char text[64];
  if (wi != 0 && k != 0) {
    std::snprintf(text, sizeof text, "%d %d/%d", wi, k, h);
  } else if (wi != 0) {
    std::snprintf(text, sizeof text, "%d", wi);
  } else if (k != 0) {
    std::snprintf(text, sizeof text, "%d/%d", k, h);
  } else {
    std::snprintf(text, sizeof text, "0");
  }
  return text;
}

std::string RoundMetricInsertValue(const std::string& text) {
  static const double kStandard[][2] = {{0.18, 0.2},  {0.79, 0.8}, {1.19, 1.2}, {1.59, 1.6},
                                        {1.98, 2.0},  {2.38, 2.4}, {2.99, 3.0}, {3.17, 3.2}};
  const double v = std::atof(text.c_str());
  for (const auto& s : kStandard) {
    // Expects text already rounded to two decimals: "0.79" becomes "0.80". Other text is returned
    // as it came.
    if (std::fabs(v - s[0]) <= 0.001) return Printf("%.2f", s[1]);
  }
  return text;
}

std::string InsertTipRadText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value) {
  value = ToTool(rec.tip_rad, tool);
  if (Inch(tool)) return FormatInchFraction(value, 64, tool);
  const std::string text = RoundMetricInsertValue(Printf("%.2f", value));
  // The number is read back from the text, so value is what the user sees: 1/32 inch is 0.79375
  // mm, printed "0.79", snapped to 0.8. For inch tools value stays unrounded.
  value = std::atof(text.c_str());
  return text;
}

std::string InsertTipWidthText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value) {
  value = ToTool(rec.tip_width, tool);
  if (Inch(tool)) return FormatInchFraction(value, 32, tool);
  const double r = ToTool(rec.tip_rad, tool);
  // For a full radius insert the width comes from the snapped radius, so both shown values agree:
  // radius 1.5875 mm becomes 1.6 and the width 3.2.
  if (Near(value, 2 * r, 0.00005)) {
    value = 2 * std::atof(RoundMetricInsertValue(Printf("%.2f", r)).c_str());
  }
  const std::string text = RoundMetricInsertValue(Printf("%.2f", value));
  value = std::atof(text.c_str());
  return text;
}

// Unlike the tip texts, value keeps the unrounded length even when the metric text is rounded.
std::string InsertLengthText(double inches, const QV_LatheTool* tool, double& value) {
  value = ToTool(inches, tool);
  return Inch(tool) ? FormatInchFraction(value, 32, tool) : Printf("%.2f", value);
}

std::string InsertFaceAngleText(const trInsertRecord& rec, double& value) {
  value = rec.face_angle;
  return Printf(" %3.1f", value) + ListItem(kDimensionTexts, 4);
}

std::string InsertThreadValueText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value) {
  value = rec.thread_value;
  // A thread value of practically zero is shown as a list text instead of a number.
  if (std::fabs(value) <= 0.00005) return ListItem(kThreadValueTexts, 2);
  if (IsFractionalPitchStyle(rec.thread_style)) return FormatInchFraction(value, 32, tool);
  return Printf(tool && tool->GetType() == 212 ? "%.1fmm" : "%.2fmm", value);
}

std::string InsertThreadStyleText(const trInsertRecord& rec, const QV_LatheTool* tool, bool raw,
                                  double& value) {
  value = rec.thread_style;
  if (!raw && tool) {
    if (tool->GetType() == 212) value = ThreadNStyleFromCode(rec.thread_style);
    if (tool->GetType() == 213) value = ThreadLStyleFromCode(rec.thread_style);
  }
  // The name follows the raw code, and items start at 1, so code 0 is item 1. Only value is
  // mapped: code 7 on a type 213 tool gives value 6 but the text of item 8.
  return ListItem(kThreadStyleNames, rec.thread_style + 1);
}

std::string InsertThreadTypeText(const trInsertRecord& rec, double& value) {
  value = rec.thread_type;
  return ListItem(kThreadTypeNames, rec.thread_type + 1);
}

// ---- Designation ---------------------------------------------------------------------------

namespace {

// Rounds down; callers that want the nearest number add 0.5 first. The result must fit 16 bits.
int16_t Floor16(double v) { return static_cast<int16_t>(std::floor(v)); }

// Formats with fewer than three conversions are fine, as printf ignores surplus arguments.
std::string Fmt(const char* format, int a, int b = 0, int c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The code is width plus offset in thousandths of an inch. Only exact values have a digit; others
// give a blank that keeps the position filled.
const char* GrooveWidthCode(int code) {
  switch (code) {
    case 96: return "1";
    case 150: return "2";
    case 196: return "3";
    case 255: return "4";
    case 380: return "5";
    case 383: return "6";
    default: return " ";
  }
}

// Not interchangeable with GrooveWidthCode: the third width is 195 here, not 196, and digit 5
// belongs to 438.
const char* ThreadNWidthCode(int code) {
  switch (code) {
    case 96: return "1";
    case 150: return "2";
    case 195: return "3";
    case 255: return "4";
    case 383: return "6";
    case 438: return "5";
    default: return " ";
  }
}

// The code is the size in 32nds of an inch: 3/8 inch is 12 and gives 16. For -1 the caller writes
// a filler.
int ThreadLSizeNumber(int code) {
  switch (code) {
    case 5: return 6;
    case 6: return 8;
    case 8: return 11;
    case 12: return 16;
    case 16: return 22;
    case 20: return 27;
    default: return -1;
  }
}

}  // namespace

std::string InsertDesignationText(int32_t kindIndex, int32_t toolNumber) {
  QV_LatheTool* tool = GetLatheTool(toolNumber);
  if (!tool) return "";
  const bool inch = tool->GetUnits() == kToolInch;
  const int32_t type = tool->GetType();
  std::string text;
  if (inch) {
    // The inch name is picked by tool type (200 is item 2), the metric one by the caller's kind
    // index.
    text = ListItem(kDesignationTexts, 1) + "\r" + ListItem(kDesignationTexts, type - 198) + "-";
  } else {
    text = ListItem(kDesignationTexts, 17) + "\r" + ListItem(kDesignationTexts, kindIndex + 2) + "-";
  }
  // Blade and thread lengths are coded in thousandths of an inch.
  const double toInch = inch ? 1.0 : 1.0 / 25.4;
  const double size = tool->GetSize(false), thick = tool->GetThickness(false);
  const double tip = tool->GetTipRad(false);
  // These types have no designation; the heading built above is dropped and only the line ends
  // remain.
  if (type == 207 || type == 209) return "\r\r";
  switch (type) {
    case 210: {
      auto* g = static_cast<QV_GrooveLT*>(tool);
      const double w = g->GetTipWidth(false) * toInch, o = g->GetTipOffset(false) * toInch;
      // For example, width 0.125 and offset 0.025 give code 150, digit 2, and then 125 for the
      // width alone: "2125".
      text += GrooveWidthCode(Floor16((w + o) * 1000 + 0.5));
      text += Fmt("%03d\r", Floor16(w * 1000 + 0.5));
      return text;
    }
    case 211:
      text += Fmt("%03d\r", Floor16(size * toInch * 1000 + 0.5));
      return text;
    case 212: {
      auto* n = static_cast<QV_ThreadNLT*>(tool);
      text += ThreadNWidthCode(Floor16(n->GetWidth(false) * toInch * 1000 + 0.5));
      const double p = GetPartUnits() != 0 ? n->GetTPI() : n->GetPitch();
      if (p > GeoTol()) {
        text += "-" + Fmt("%d\r", static_cast<int16_t>(n->IsTPIStyle() ? p : 10 * p));
      } else {
        text += "\r";
      }
      return text + "\r";
    }
    case 213: {
      auto* l = static_cast<QV_ThreadLLT*>(tool);
      const int number = ThreadLSizeNumber(Floor16(size * toInch * 32 + 0.5));
      text += number >= 0 ? Fmt("%02d-", number) : (inch ? "  -" : "00-");
      text += l->IsTPIStyle() ? Fmt("%d", static_cast<int16_t>(l->GetTPI())) : Printf("%2.1f", l->GetTPI());
      char style[256];
      l->GetThreadStyleString(style);
      return text + style + "\r";
    }
    default: break;
  }
  if (inch) {
    switch (type) {
      case 200: case 201: case 202: case 204: case 205: case 206: case 208: case 218:
        // Size in eighths is rounded, thickness in 16ths and radius in 64ths are cut: 0.5, 0.1875
        // and 0.03125 give "432".
        text += Fmt("%d%d%d\r", Floor16(size * 8 + 0.5), Floor16(thick * 16), Floor16(tip * 64));
        break;
      case 203:
        text += Fmt("%d%d\r", Floor16(size * 8 + 0.5), Floor16(thick * 16));
        break;
      default: break;
    }
    return text;
  }
  const double deg = 3.14159265358979323846 / 180.0;
  switch (type) {
    case 200: case 201: case 202: case 208: {
      const double a = tool->GetTipHalfAngle() * deg;
      const double s = tool->GetSize(true);
      // The expression equals s / sin(2a), the edge length of a rhombus around a circle of
      // diameter s. With a = 40 degrees and s = 12.7 it is 12.9; adding 0.1 and rounding down
      // gives 12.
      const int16_t l = Floor16(std::fabs(s / std::sin(a) * 0.5 / std::cos(a)) + 0.1);
      text += Fmt("%02d%02d%02d\r", l, Floor16(thick), Floor16(tip * 10));
      break;
    }
    case 203:
      text += Fmt("%d%02d\r", Floor16(size), Floor16(thick));
      break;
    case 204:
      text += Fmt("%02d%02d%02d\r", Floor16(size), Floor16(thick), Floor16(tip * 10));
      break;
    case 205:
      // The factor is the square root of 3, the side of a triangle around a circle of diameter 1:
      // 9.525 gives 16.5, written as 16.
      text += Fmt("%02d%02d%02d\r", Floor16(size * 1.732050808 + 0.1), Floor16(thick), Floor16(tip * 10));
      break;
    case 206: {
      const double c10 = std::cos(10 * deg);
      // Rounded to the nearest number, unlike the neighbouring cases: 12.7 gives 7.8 and is
      // written as 08.
      text += Fmt("%02d%02d%02d\r", Floor16(size * 0.5 * std::tan(50 * deg) / (c10 * c10) + 0.5),
                  Floor16(thick), Floor16(tip * 10));
      break;
    }
    default: break;
  }
  return text;
}

}  // namespace QVTools

// The catalogue entries of the tools' service layer (tools/classes/tool_services.h).

int32_t LoadLatheInserts(int32_t latheType) { return QVTools::LoadKindInserts(latheType); }

int32_t DefaultInsertRecord(int32_t latheType) {
  // The loaded records stay in the container, where CopyInsertRecordToTool looks up the id.
  if (LoadLatheInserts(latheType) <= 0) return -1;
  return static_cast<int32_t>(QVTools::InsertRecordContainer::instance().get_first_insert_id());
}

void CopyInsertRecordToTool(int32_t id, QVTools::QV_LatheTool* tool) {
  using namespace QVTools;
  if (!tool) return;
  trInsertRecord r;
  // Reads what the container holds now, before SetToolFromInsert reloads it, so the tool's kind
  // must have been loaded already. r is a copy and stays usable after that reload.
  if (InsertRecordContainer::instance().retrieve_insert(id, r) != 0) return;
  SetToolFromInsert(tool, id);
  // Besides the matched values, a new tool takes the record's body dimensions.
  const double k = tool->GetUnits() == kToolInch ? 1.0 : 25.4;
  if (auto* c = dynamic_cast<QV_CutOffLT*>(tool)) {
    c->SetThickness(r.thickness * k);
    c->SetLen(r.len * k);
    // Reached for groove tools, which pass the cut-off cast too; MatchesGroove compares this
    // length.
    if (auto* g = dynamic_cast<QV_GrooveLT*>(tool)) g->SetTipLen(r.tip_len * k);
  } else if (dynamic_cast<QV_ISOLathe*>(tool)) {
    const int32_t type = tool->GetType();
    // The same types for which MatchesIso compares the length.
    if (type == 208 || type == 209 || type == 214) tool->SetLen(r.len * k);
  }
}
