/*
 * Narrows the loaded insert records down to one for the lathe tool being edited, through dependent
 * lists of column texts. One process-wide state holds the tool number, lists, selections and
 * remembered values, so the tool must be set before lists are built. What a column shows depends
 * on the tool's kind, and a list offers the distinct texts of records that match the texts chosen
 * to its left. Picking in the first two columns rebuilds the lists to the right from left to
 * right, then the first record matching the selections is copied into the tool. The first list's
 * builder loads the records; later builders walk what is already loaded.
 */
#include "tools/catalogue/insert_lists.h"

#include "geometry/plane_geom.h"
#include "platform/codepage.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace QVTools {

namespace {

// Largest difference, in the tool's own units, between a width and twice the radius that still
// counts as a full radius.
constexpr double kFullRadTol = 0.00005;
// Starting distance of the nearest-value search; a value this far away or farther is never taken.
constexpr double kNearestBound = 1000000;

// Selections are indexes into the lists. An empty list also has selection 0, so a reader must
// check the size before using the index.
struct ListState {
  int32_t tool = -1;
  std::vector<std::string> lists[4];
  int32_t selected[4] = {0, 0, 0, 0};
  InsertColumnValue current[4];
  // Values with their texts for the list being built; the sort needs the numbers, while the
  // finished list keeps the texts.
  std::vector<InsertColumnValue> scratch;
  // Taken from the chosen record before a pick changes the selection. A negative number means
  // there is nothing to carry over.
  double rememberedSecond = -1;
  double rememberedThird = -1;
};

ListState& State() {
  static ListState s;
  return s;
}

InsertListHooks gHooks;

// No tool counts as an inch tool, so ToTool then hands record lengths back unchanged.
bool Inch(const QV_LatheTool* tool) { return !tool || tool->GetUnits() == kToolInch; }
double ToTool(double inches, const QV_LatheTool* tool) { return Inch(tool) ? inches : inches * 25.4; }

InsertColumnValue Column(double value, const std::string& text) {
  InsertColumnValue c;
  c.value = value;
  // A text too long for the field is cut but still terminated. Lists are filled from this field
  // and compared with it, so both sides are cut alike.
  std::snprintf(c.text, sizeof c.text, "%s", text.c_str());
  return c;
}

// A single space is the mark of a record that must not be offered in a column; the builders skip
// it.
bool Blank(const InsertColumnValue& c) { return std::strcmp(c.text, " ") == 0; }

QV_LatheTool* EditedTool() { return GetLatheTool(State().tool); }

int32_t TypeOf(const QV_LatheTool* tool) { return tool ? static_cast<int32_t>(tool->GetType()) : -1; }

// The groove insert shows neither its width nor its radius when the tool uses a full radius
// that the insert's width does not make.
bool GrooveNotFullRadius(const QV_LatheTool* tool, const trInsertRecord& rec) {
  // With width 0.125 and radius 0.0625 the difference is 0 and the insert is shown; with radius
  // 0.03 it is 0.065, and the insert is hidden. Tools that are no groove tool, or do not use a
  // full radius, hide nothing here.
  auto* g = dynamic_cast<const QV_GrooveLT*>(tool);
  return g && g->GetUseFullRad() &&
         std::fabs(ToTool(rec.tip_width, tool) - 2 * ToTool(rec.tip_rad, tool)) > kFullRadTol;
}

InsertColumnValue ColumnText(int32_t column, const QV_LatheTool* tool, const trInsertRecord& rec) {
  switch (column) {
    case 0: return GetInsertFirstText(tool, rec);
    case 1: return GetInsertSecondText(tool, rec);
    case 2: return GetInsertThirdText(tool, rec);
    default: return GetInsertFourthText(tool, rec);
  }
}

// Walks the loaded records; f returns false to stop.
template <class F>
void ForEachRecord(F f) {
  // The walk uses the container's one shared cursor, so f must not start another walk or reset the
  // container: that would move this walk too.
  InsertRecordContainer& c = InsertRecordContainer::instance();
  c.reset();
  trInsertRecord rec;
  for (int id = c.get_next_insert_rec(rec); id != -1; id = c.get_next_insert_rec(rec)) {
    if (!f(id, rec)) break;
  }
}

// The common body of the builders: records whose earlier column texts equal wanted give their
// column-n value, once per text.
void BuildList(int32_t n, const std::vector<std::string>& wanted, std::vector<std::u16string>* wide) {
  // Needs the records loaded and at least n texts in wanted. The list and wide are emptied even
  // without a tool, so no stale entries remain; lists further right are untouched and the caller
  // must rebuild them.
  ListState& s = State();
  const QV_LatheTool* tool = EditedTool();
  s.scratch.clear();
  s.lists[n].clear();
  if (wide) wide->clear();
  if (!tool) return;
  ForEachRecord([&](int, const trInsertRecord& rec) {
    for (int32_t k = 0; k < n; ++k) {
      if (wanted[size_t(k)] != ColumnText(k, tool, rec).text) return true;
    }
    // A record hidden in the first column must not come back in a later one, even when the wanted
    // first text is itself the blank mark.
    if (n > 0 && Blank(GetInsertFirstText(tool, rec))) return true;
    const InsertColumnValue v = ColumnText(n, tool, rec);
    if (Blank(v)) return true;
    // Duplicates are judged by text, not value: two sizes that round to the same text make one
    // entry, sorted by the value of the record met first.
    for (const InsertColumnValue& e : s.scratch) {
      if (std::strcmp(e.text, v.text) == 0) return true;
    }
    s.scratch.push_back(v);
    return true;
  });
  FillInsertList(s.scratch, wide, n);
}

double RecordColumnValue(int32_t column, const QV_LatheTool* tool, const trInsertRecord& rec) {
  return ColumnText(column, tool, rec).value;
}

// The kinds whose third selection is carried over by value. For the others the third column is the
// thickness, and its selection just keeps its index while that still fits.
bool HasThirdValue(int32_t type) { return type >= 210 && type <= 213; }

// Moves the selection of column 1 or 2 to the entry nearest the remembered value. Ties go to the
// record met first: for 0.375 with records 0.25 and then 0.5, both are 0.125 away and 0.25 stays,
// because the comparison is strict.
void SelectNearest(int32_t column, double remembered) {
  const QV_LatheTool* tool = EditedTool();
  if (!tool || remembered < 0) return;
  if (column == 2 && !HasThirdValue(TypeOf(tool))) return;
  double best = kNearestBound;
  std::string text;
  bool found = false;
  // Only records the list shows: the entry taken must be one the user can see selected.
  std::string wanted[2];
  for (int32_t k = 0; k < column; ++k) wanted[k] = GetSelectedInsertText(k);
  ForEachRecord([&](int, const trInsertRecord& rec) {
    for (int32_t k = 0; k < column; ++k) {
      if (wanted[k] != ColumnText(k, tool, rec).text) return true;
    }
    if (Blank(GetInsertFirstText(tool, rec)) || Blank(ColumnText(column, tool, rec))) return true;
    const double d = std::fabs(RecordColumnValue(column, tool, rec) - remembered);
    if (d < best) {
      best = d;
      text = ColumnText(column, tool, rec).text;
      found = true;
      // A match within tolerance ends the walk; a closer one would make no useful difference.
      if (d < UnitTolerance()) return false;
    }
    return true;
  });
  // With no candidate the selection stays where the rebuild left it.
  if (found) SelectInsertText(column, text);
}

void SelectNearestSecondValue() { SelectNearest(1, State().rememberedSecond); }
void SelectNearestThirdValue() { SelectNearest(2, State().rememberedThird); }

// The second and third values of the record the current selections name.
void RememberSelectedValues(bool second) {
  // Has to run before a selection changes, since it finds the record through the current
  // selections. If none matches, the earlier remembered values stay; when second is false the
  // second value stays as well.
  ListState& s = State();
  const QV_LatheTool* tool = EditedTool();
  const int32_t id = FindSelectedInsert();
  if (!tool || id == -1) return;
  trInsertRecord rec;
  if (InsertRecordContainer::instance().retrieve_insert(id, rec) != 0) return;
  if (second) s.rememberedSecond = RecordColumnValue(1, tool, rec);
  s.rememberedThird = HasThirdValue(TypeOf(tool)) ? RecordColumnValue(2, tool, rec) : -1;
}

int32_t RangeStart(int32_t type) {
  int16_t first = 0, last = 0;
  InsertIdRange(type, first, last);
  return first;
}

void RefreshInsertAngle() {
  if (gHooks.refreshInsertAngle) gHooks.refreshInsertAngle(State().tool);
}

void SetHolderFromList() {
  QV_LatheTool* tool = EditedTool();
  // Without the hook the value is -1, which leaves the tool's holder alone; 0 is accepted as a
  // holder id.
  const double holder = gHooks.holderListValue ? gHooks.holderListValue() : -1;
  if (tool && holder > -1) tool->SetHolderID(holder);
}

}  // namespace

void SetInsertListHooks(const InsertListHooks& hooks) { gHooks = hooks; }
// Changes the number alone; the lists still describe the former tool until they are rebuilt.
void SetInsertListTool(int32_t toolNumber) { State().tool = toolNumber; }
int32_t GetInsertListTool() { return State().tool; }

// ---- Column texts ------------------------------------------------------------------------------

InsertColumnValue GetInsertFirstText(const QV_LatheTool* tool, const trInsertRecord& rec) {
  double v = 0;
  switch (TypeOf(tool)) {
    case 210:
      // The value is still filled in, but the blank text keeps the record out of the lists.
      if (GrooveNotFullRadius(tool, rec))
        return Column(ToTool(rec.tip_width, tool) - 2 * ToTool(rec.tip_rad, tool), " ");
      {
        // The text is made in a statement of its own because the call also sets v; inside the
        // arguments of Column, v could be read before it is set.
        const std::string t = InsertTipWidthText(rec, tool, v);
        return Column(v, t);
      }
    case 211: {
      const std::string t = InsertLengthText(rec.size, tool, v);
      return Column(v, t);
    }
    case 212:
    case 213: {
      const std::string t = InsertThreadStyleText(rec, tool, false, v);
      return Column(v, t);
    }
    default: {
      const std::string t = InsertTipRadText(rec, tool, v);
      return Column(v, t);
    }
  }
}

InsertColumnValue GetInsertSecondText(const QV_LatheTool* tool, const trInsertRecord& rec) {
  double v = 0;
  std::string t;
  switch (TypeOf(tool)) {
    case 210:
      t = InsertTipRadText(rec, tool, v);
      // The radius value stays in v; only the text is blanked, as in the first column.
      if (GrooveNotFullRadius(tool, rec)) t = " ";
      break;
    case 211: t = InsertTipRadText(rec, tool, v); break;
    case 212:
    case 213: t = InsertThreadValueText(rec, tool, v); break;
    default: t = InsertLengthText(rec.size, tool, v); break;
  }
  return Column(v, t);
}

InsertColumnValue GetInsertThirdText(const QV_LatheTool* tool, const trInsertRecord& rec) {
  double v = 0;
  std::string t;
  switch (TypeOf(tool)) {
    // The groove's third column is offset plus width, added in inches and converted once;
    // SetInsertThirdValue takes the same sum apart again.
    case 210: t = InsertLengthText(rec.tip_offset + rec.tip_width, tool, v); break;
    case 211: t = InsertFaceAngleText(rec, v); break;
    case 212: t = InsertLengthText(rec.width, tool, v); break;
    case 213: t = InsertLengthText(rec.size, tool, v); break;
    default: t = InsertLengthText(rec.thickness, tool, v); break;
  }
  return Column(v, t);
}

InsertColumnValue GetInsertFourthText(const QV_LatheTool* tool, const trInsertRecord& rec) {
  // Kinds other than 212 give the same text for every record, so their fourth list has at most one
  // entry and never narrows the choice.
  if (TypeOf(tool) != 212) return Column(0, "None");
  double v = 0;
  const std::string t = InsertThreadTypeText(rec, v);
  return Column(v, t);
}

// ---- Column values of the edited tool ---------------------------------------------------------

void GetLatheToolColumnValue(int32_t column, double* out) {
  // Leaves out untouched when there is no tool or the column is not 0 to 2; the fourth column has
  // no value here.
  const QV_LatheTool* tool = EditedTool();
  if (!tool || !out || column < 0 || column > 2) return;
  const int32_t type = TypeOf(tool);
  auto* cut = dynamic_cast<const QV_CutOffLT*>(tool);
  auto* groove = dynamic_cast<const QV_GrooveLT*>(tool);
  switch (column) {
    case 0:
      *out = groove ? groove->GetTipWidth(false) : type == 211 ? tool->GetSize(false) : tool->GetTipRad(false);
      break;
    case 1:
      // Kind 209 uses its length as second value while its index is below 1, and its size
      // otherwise. SetInsertSecondValue makes the same split, and the two must agree.
      if (type == 210 || type == 211)
        *out = tool->GetTipRad(false);
      else if (type == 209 && tool->GetIndex() < 1)
        *out = tool->GetLen(false);
      else
        *out = tool->GetSize(false);
      break;
    default:
      // The groove is tested first because a groove tool also passes the cast to QV_CutOffLT and
      // would otherwise report its face angle.
      if (groove)
        *out = groove->GetTipWidth(false) + groove->GetTipOffset(false);
      else if (cut)
        *out = cut->GetFaceAngle();
      else if (auto* n = dynamic_cast<const QV_ThreadNLT*>(tool))
        *out = n->GetWidth(false);
      else
        *out = tool->GetThickness(false);
      break;
  }
}

void SetInsertFirstValue(QV_LatheTool* tool, double x) {
  if (!tool) return;
  switch (TypeOf(tool)) {
    case 203:
      // For this kind the size is the diameter of the tip: a radius of 0.25 gives size 0.5.
      tool->SetSize(2 * x);
      tool->SetTipRad(x);
      break;
    case 210: {
      auto* g = dynamic_cast<QV_GrooveLT*>(tool);
      // Keeps width plus offset, the third column, unchanged. Width 0.125 with offset 0.5 makes
      // 0.625, so a new width of 0.25 gives offset 0.375. The offset must be set first, as it is
      // worked out from the old width.
      g->SetTipOffset(g->GetTipWidth(false) + g->GetTipOffset(false) - x);
      g->SetTipWidth(x);
      break;
    }
    case 211: {
      auto* c = dynamic_cast<QV_CutOffLT*>(tool);
      c->SetSize(x);
      // The tip width follows the size at four fifths: size 0.125 gives 0.1.
      c->SetTipWidth(0.8 * x);
      break;
    }
    default: tool->SetTipRad(x); break;
  }
}

void SetInsertSecondValue(QV_LatheTool* tool, double x) {
  if (!tool) return;
  switch (TypeOf(tool)) {
    case 210:
    case 211: tool->SetTipRad(x); break;
    case 209:
      if (tool->GetIndex() < 1)
        tool->SetLen(x);
      else
        tool->SetSize(x);
      break;
    default: tool->SetSize(x); break;
  }
}

void SetInsertThirdValue(QV_LatheTool* tool, double x) {
  if (!tool) return;
  switch (TypeOf(tool)) {
    case 210: {
      auto* g = dynamic_cast<QV_GrooveLT*>(tool);
      // The entered value is the sum of width and offset, so 0.625 with width 0.25 sets offset
      // 0.375.
      g->SetTipOffset(x - g->GetTipWidth(false));
      break;
    }
    case 211: dynamic_cast<QV_CutOffLT*>(tool)->SetFaceAngle(x); break;
    case 212: dynamic_cast<QV_ThreadNLT*>(tool)->SetWidth(x); break;
    default: tool->SetThickness(x); break;
  }
}

void SetLatheToolColumnValue(int32_t column, double value) {
  QV_LatheTool* tool = EditedTool();
  switch (column) {
    case 0: SetInsertFirstValue(tool, value); break;
    case 1: SetInsertSecondValue(tool, value); break;
    case 2: SetInsertThirdValue(tool, value); break;
    default: break;
  }
}

// ---- Lists -------------------------------------------------------------------------------------

void ClearInsertLists() {
  // The tool number and the remembered values survive; only lists, selections and current texts
  // are reset.
  ListState& s = State();
  for (int i = 0; i < 4; ++i) {
    s.lists[i].clear();
    s.selected[i] = 0;
    s.current[i] = InsertColumnValue{};
  }
}

// A list number out of range is moved to the nearest valid one. The reference is to the live list,
// whose contents change with the next rebuild.
const std::vector<std::string>& GetInsertList(int32_t list) { return State().lists[std::clamp(list, 0, 3)]; }
int32_t GetInsertListSelection(int32_t list) { return State().selected[std::clamp(list, 0, 3)]; }

// Sorts entries in place and appends to the list and to wide, so the caller must have emptied
// both.
void FillInsertList(std::vector<InsertColumnValue>& entries, std::vector<std::u16string>* wide,
                    int32_t list) {
  if (list < 0 || list > 3) return;
  ListState& s = State();
  // Ordering is by number, not text, so "1/2" comes after "3/8"; entries of equal value keep
  // catalogue order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const InsertColumnValue& a, const InsertColumnValue& b) { return a.value < b.value; });
  for (const InsertColumnValue& e : entries) {
    s.lists[list].push_back(e.text);
    if (wide) wide->push_back(MultiByteToWideChar(1252, e.text));
  }
  // The old index survives a rebuild while it fits, though it may now name another text. Selection
  // 4 in a new list of 3 entries goes back to 0.
  if (s.selected[list] >= static_cast<int32_t>(s.lists[list].size())) s.selected[list] = 0;
}

void BuildFirstInsertList(std::vector<std::u16string>* wide) {
  ListState& s = State();
  const QV_LatheTool* tool = EditedTool();
  s.lists[0].clear();
  s.scratch.clear();
  if (wide) wide->clear();
  if (!tool) return;
  // Must precede the other builders, which do not load records themselves.
  LoadLatheInserts(TypeOf(tool));
  InsertRecordContainer& c = InsertRecordContainer::instance();
  // A tool without an insert index gets an empty list when there are no records or the first one
  // cannot be found again by its values. Filling with no entries still brings the selection back
  // to 0.
  if (tool->GetIndex() < 0) {
    trInsertRecord first;
    c.reset();
    if (c.get_next_insert_rec(first) == -1 || c.get_insert_from_val(first) == -1) {
      FillInsertList(s.scratch, wide, 0);
      return;
    }
  }
  BuildList(0, {}, wide);
}

void BuildSecondInsertList(const std::string& t0, std::vector<std::u16string>* wide) {
  BuildList(1, {t0}, wide);
}

void BuildThirdInsertList(const std::string& t0, const std::string& t1, std::vector<std::u16string>* wide) {
  BuildList(2, {t0, t1}, wide);
}

void BuildFourthInsertList(const std::string& t0, const std::string& t1, const std::string& t2,
                           std::vector<std::u16string>* wide) {
  BuildList(3, {t0, t1, t2}, wide);
}

// Makes toolNumber the edited tool and builds all four lists around one record. It does not select
// that record; SelectInsertInLists does so afterwards.
void BuildInsertListsFromRecord(int32_t toolNumber, int32_t insertId) {
  SetInsertListTool(toolNumber);
  const QV_LatheTool* tool = EditedTool();
  if (!tool) return;
  LoadLatheInserts(TypeOf(tool));
  InsertRecordContainer& c = InsertRecordContainer::instance();
  trInsertRecord rec;
  // An id that is not loaded falls back to the first record; with no records at all the lists stay
  // as they were.
  if (c.retrieve_insert(insertId, rec) != 0) {
    c.reset();
    if (c.get_next_insert_rec(rec) == -1) return;
  }
  // For a groove this replaces the record asked for. A record hidden by the full-radius rule has
  // blank texts, and the later lists built from them would be empty.
  if (TypeOf(tool) == 210) {
    // The first record listed in columns 0 and 1.
    bool found = false;
    ForEachRecord([&](int, const trInsertRecord& r) {
      if (!Blank(GetInsertFirstText(tool, r)) && !Blank(GetInsertSecondText(tool, r))) {
        rec = r;
        found = true;
        return false;
      }
      return true;
    });
    if (!found) return;
  }
  if (c.get_insert_from_val(rec) == -1) return;
  const std::string t0 = GetInsertFirstText(tool, rec).text;
  const std::string t1 = GetInsertSecondText(tool, rec).text;
  const std::string t2 = GetInsertThirdText(tool, rec).text;
  BuildFirstInsertList();
  BuildSecondInsertList(t0);
  BuildThirdInsertList(t0, t1);
  BuildFourthInsertList(t0, t1, t2);
}

void SelectInsertText(int32_t list, const std::string& text) {
  if (list < 0 || list > 3) return;
  ListState& s = State();
  const std::vector<std::string>& l = s.lists[list];
  // Entry 0 is the fallback for a text not in the list, which is why the search can start at 1.
  s.selected[list] = 0;
  for (size_t i = 1; i < l.size(); ++i) {
    if (l[i] == text) {
      s.selected[list] = static_cast<int32_t>(i);
      return;
    }
  }
}

std::string GetSelectedInsertText(int32_t list) {
  if (list < 0 || list > 3) return "";
  const ListState& s = State();
  const int32_t sel = s.selected[list];
  if (sel < 0 || sel >= static_cast<int32_t>(s.lists[list].size())) return "";
  return s.lists[list][size_t(sel)];
}

// The lists must already be built, since the record's texts are looked up in them; a text that is
// missing selects entry 0.
void SelectInsertInLists(int32_t insertId) {
  const QV_LatheTool* tool = EditedTool();
  trInsertRecord rec;
  if (!tool || InsertRecordContainer::instance().retrieve_insert(insertId, rec) != 0) return;
  ListState& s = State();
  for (int32_t k = 0; k < 4; ++k) {
    s.current[k] = ColumnText(k, tool, rec);
    SelectInsertText(k, s.current[k].text);
  }
}

// Several records can share all the compared texts; the first in catalogue order wins. Only kind
// 212 needs the fourth column, the thread type, to tell records apart.
int32_t FindSelectedInsert() {
  const QV_LatheTool* tool = EditedTool();
  if (!tool) return -1;
  const int32_t columns = TypeOf(tool) == 212 ? 4 : 3;
  std::string wanted[4];
  for (int32_t k = 0; k < columns; ++k) wanted[k] = GetSelectedInsertText(k);
  int32_t found = -1;
  ForEachRecord([&](int id, const trInsertRecord& rec) {
    for (int32_t k = 0; k < columns; ++k) {
      if (wanted[k] != ColumnText(k, tool, rec).text) return true;
    }
    found = id;
    return false;
  });
  return found;
}

// Lengths are converted to the tool's units; the face angle and the thread value are copied as
// they are.
void ApplyInsertRecordToTool(int32_t insertId, QV_LatheTool* tool) {
  trInsertRecord r;
  if (!tool || InsertRecordContainer::instance().retrieve_insert(insertId, r) != 0) return;
  auto L = [&](double inches) { return ToTool(inches, tool); };
  const int32_t type = TypeOf(tool);
  if (auto* c = dynamic_cast<QV_CutOffLT*>(tool)) {  // 210 and 211
    c->SetTipRad(L(r.tip_rad));
    c->SetSize(L(r.size));
    c->SetThickness(L(r.thickness));
    c->SetFaceAngle(r.face_angle);
    c->SetTipWidth(L(r.tip_width));
    c->SetLen(L(r.len));
    if (auto* g = dynamic_cast<QV_GrooveLT*>(tool)) {
      double shown = 0;
      // Called for the number, not the text: the groove gets the width the list shows, replacing
      // the plain conversion set above.
      InsertTipWidthText(r, tool, shown);
      g->SetTipWidth(shown);
      g->SetTipLen(L(r.tip_len));
      g->SetTipOffset(L(r.tip_offset));
    }
  } else if (auto* n = dynamic_cast<QV_ThreadNLT*>(tool)) {
    n->SetTipRad(L(r.tip_rad));
    n->SetSize(L(r.size));
    n->SetThickness(L(r.thickness));
    // The style goes in before IsTPIStyle is asked, because the style decides whether the thread
    // value is threads per inch or a pitch.
    n->SetThreadStyle(ThreadNStyleFromCode(r.thread_style));
    n->SetThreadType(r.thread_type);
    if (n->IsTPIStyle())
      n->SetTPI(r.thread_value);
    else
      n->SetPitch(r.thread_value);
    n->SetTipOffset(L(r.tip_offset));
    n->SetWidth(L(r.width));
    n->SetFlatLen(L(r.flat_len));
    n->SetLen(L(r.len));
  } else if (auto* l = dynamic_cast<QV_ThreadLLT*>(tool)) {
    l->SetSize(L(r.size));
    l->SetThreadStyle(ThreadLStyleFromCode(r.thread_style));
    // The two edges change places: a record with 0.1 and 0.2 gives an inch tool 0.2 and 0.1.
    const double edge[2] = {L(r.thread_edge[1]), L(r.thread_edge[0])};
    l->SetThreadEdge(edge);
    if (l->IsTPIStyle())
      l->SetTPI(r.thread_value);
    else
      l->SetPitch(r.thread_value);
    l->SetThickness(L(r.thickness));
  } else {
    tool->SetTipRad(L(r.tip_rad));
    tool->SetSize(L(r.size));
    tool->SetThickness(L(r.thickness));
    // Other kinds in this branch keep the length they had.
    if (type == 208 || type == 209 || type == 214) tool->SetLen(L(r.len));
  }
}

void ApplySelectedInsert() {
  const int32_t id = FindSelectedInsert();
  // When no record matches the selections, the tool and its holder stay as they are.
  if (id == -1) return;
  ApplyInsertRecordToTool(id, EditedTool());
  // Comes after the copy, so the holder is refreshed against the new insert values.
  RefreshLatheToolHolder(State().tool);
}

void ReapplyHolderChoice() {
  // The holder is stored first, so that both hooks that follow find it in the tool.
  SetHolderFromList();
  if (gHooks.refreshHolderChoices) gHooks.refreshHolderChoices(State().tool);
  RefreshInsertAngle();
}

void InitInsertListsForType(bool holderStep) {
  ClearInsertLists();
  const QV_LatheTool* tool = EditedTool();
  if (!tool) return;
  const int32_t start = RangeStart(TypeOf(tool));
  // The lists are built around the tool's own insert, or the start of the kind's range for index
  // -1, but the record selected and applied below is the range start.
  const int32_t index = tool->GetIndex() == -1 ? start : tool->GetIndex();
  BuildInsertListsFromRecord(State().tool, index);
  SelectInsertInLists(start);
  ApplySelectedInsert();
  if (holderStep) ReapplyHolderChoice();
}

void InitInsertListsForTool() {
  ClearInsertLists();
  const QV_LatheTool* tool = EditedTool();
  if (!tool || tool->GetIndex() < 0) return;
  // Read before the call below, which writes the range's first record into the tool; the tool's
  // own insert is then selected and applied again.
  const int32_t index = tool->GetIndex();
  // False leaves out the holder step, so the holder list's choice is not written into the tool.
  InitInsertListsForType(false);
  BuildInsertListsFromRecord(State().tool, index);
  SelectInsertInLists(index);
  ApplySelectedInsert();
}

// Only the position of the picked column is read; the others are ignored.
void OnInsertColumnPicked(int32_t column, const int32_t positions[4]) {
  if (column < 0 || column > 3 || !positions) return;
  ListState& s = State();
  const int32_t type = TypeOf(EditedTool());
  // The record the user had chosen before this pick, whose values the new lists try to keep.
  if (column == 0 || column == 1) RememberSelectedValues(column == 0);
  s.selected[column] = positions[column];
  switch (column) {
    case 0: {
      const std::string t0 = GetSelectedInsertText(0);
      BuildSecondInsertList(t0);
      // The second selection must be settled before its text is read, because the third list is
      // built from that text.
      SelectNearestSecondValue();
      const std::string t1 = GetSelectedInsertText(1);
      BuildThirdInsertList(t0, t1);
      SelectNearestThirdValue();
      // The fourth selection is not matched by value; it keeps its index if that still fits.
      BuildFourthInsertList(t0, t1, GetSelectedInsertText(2));
      ApplySelectedInsert();
      ReapplyHolderChoice();
      break;
    }
    case 1: {
      const std::string t0 = GetSelectedInsertText(0), t1 = GetSelectedInsertText(1);
      BuildThirdInsertList(t0, t1);
      SelectNearestThirdValue();
      BuildFourthInsertList(t0, t1, GetSelectedInsertText(2));
      ApplySelectedInsert();
      ReapplyHolderChoice();
      break;
    }
    case 2:
      ApplySelectedInsert();
      if (type == 210 || type == 211 || type == 213) {
        ReapplyHolderChoice();
      } else if (type == 212) {
        BuildFourthInsertList(GetSelectedInsertText(0), GetSelectedInsertText(1), GetSelectedInsertText(2));
        ApplySelectedInsert();
        ReapplyHolderChoice();
      } else {
        // For the remaining kinds the third column is the thickness; the holder id is left as it
        // is.
        RefreshInsertAngle();
      }
      break;
    default:
      // Nothing lies to the right of the fourth column, so no list is rebuilt, and the holder
      // choices are not refreshed either.
      ApplySelectedInsert();
      SetHolderFromList();
      RefreshInsertAngle();
      break;
  }
}

}  // namespace QVTools
