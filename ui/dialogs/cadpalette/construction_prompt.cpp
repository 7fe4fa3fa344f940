/*
 * Chooses which construction fits the selected geometry and opens a prompt asking for its
 * entities. StartConstructionPrompt counts the selection, turns the counts into a state number,
 * looks up that state's row of labels, and hands the resulting record to OpenPromptWindow. The
 * palette state is shared with the rest of the program and acts as the gate: a prompt starts only
 * from the resting state. The window itself is reached only through the hooks, which work from the
 * one current record kept here.
 */
#include "ui/dialogs/cadpalette/construction_prompt.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/select_list.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

namespace {

PromptWindowHooks gHooks;
PromptRecord gCurrent = EmptyPromptRecord();

std::string LabelText(int16_t index) {
  // Zeroed first, and byte 0 is the length, so a text that is not filled in reads as an empty
  // label.
  Str255 text{};
  GetIndString(text, kPromptLabelList, index);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// One row of the prompts StartConstructionPrompt opens: the label texts of entries 1 to 3 (0:
// not shown; the third entry, when shown, is the number of a radius), and which labels are
// active.
struct PromptRow {
  int32_t state;
  int16_t labels[3];
  bool active[3];
};
// Each state may appear once, as the lookup keeps the last match. Row 24 reads as two active
// entries with label 1, then an inactive radius entry with label 6.
constexpr PromptRow kPromptRows[] = {
    {4, {2, 2, 0}, {}},
    {36, {2, 8, 0}, {}},
    {5, {2, 3, 0}, {}},
    {6, {3, 3, 0}, {}},
    {37, {3, 8, 0}, {}},
    {38, {8, 8, 0}, {}},
    {16, {1, 1, 0}, {true, true, false}},
    {17, {1, 3, 0}, {}},
    {18, {3, 3, 0}, {}},
    {23, {9, 9, 9}, {true, true, true}},
    {24, {1, 1, 6}, {true, true, false}},
    {25, {1, 2, 6}, {}},
    {26, {1, 3, 6}, {}},
    {27, {2, 2, 6}, {}},
    {28, {2, 3, 6}, {}},
    {29, {3, 3, 6}, {}},
};

PromptSelection Selection() { return gHooks.selection ? gHooks.selection() : CurrentPromptSelection(); }

}  // namespace

PromptRecord EmptyPromptRecord() {
  PromptRecord r;
  std::memset(&r, 0, sizeof r);
  return r;
}

std::string PromptEntryLabel(const PromptEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.label + 1), e.label[0]);
}

void SetPromptEntry(PromptEntry& e, int32_t kind, int32_t format, const std::string& label, bool active) {
  e.shown = 1;
  e.fieldKind = kind;
  e.format = format;
  // The length has to fit in one byte, so a label of 300 characters is cut to 255. Clearing the
  // array first leaves no tail of a longer earlier label.
  const size_t n = std::min<size_t>(label.size(), 255);
  std::memset(e.label, 0, sizeof e.label);
  e.label[0] = uint8_t(n);
  std::memcpy(e.label + 1, label.data(), n);
  e.labelActive = active ? 1 : 0;
}

PromptSelection CurrentPromptSelection() {
  const CSelectList& list = GetGeoSelectList();
  PromptSelection s;
  s.points = list.CountOfKind(kGeoPoint);
  s.lines = list.CountOfKind(kGeoLine);
  s.circles = list.CountOfKind(kGeoCircle);
  s.curves = list.CountOfKind(kGeoCurve);
  return s;
}

// The tests run in order of preference and ignore surplus entities: for type 0, one line and two
// circles give 5 (line and circle), not 6. Type 0 does not look at points, type 1 looks only at
// points and circles, and type 2 leaves curves out.
int32_t ConstructionStateFor(int32_t type, const PromptSelection& sel) {
  const int32_t p = sel.points, l = sel.lines, c = sel.circles, k = sel.curves;
  switch (type) {
    case 0:
      if (l >= 2) return 4;
      if (l == 1) return c >= 1 ? 5 : k >= 1 ? 36 : kPromptToolResting;
      if (c >= 2) return 6;
      if (c == 1) return k >= 1 ? 37 : kPromptToolResting;
      return k >= 2 ? 38 : kPromptToolResting;
    case 1:
      if (p >= 2) return 16;
      if (p == 1) return c >= 1 ? 17 : kPromptToolResting;
      return c >= 2 ? 18 : kPromptToolResting;
    case 2:
      // Three entities of any mix ask for the circle tangent to all three first.
      if (p + l + c > 2) return 23;
      // At most two points, lines and circles remain here, so two lines means exactly two and
      // nothing else counted.
      if (l >= 2) return 27;
      if (l == 1) return c >= 1 ? 28 : p >= 1 ? 25 : kPromptToolResting;
      if (c >= 2) return 29;
      if (c == 1) return p >= 1 ? 26 : kPromptToolResting;
      return p >= 2 ? 24 : kPromptToolResting;
    default:
      return kPromptToolResting;
  }
}

bool ConstructionPromptFor(int32_t state, PromptRecord* out) {
  if (state == 22) state = 23;
  const PromptRow* row = nullptr;
  for (const PromptRow& r : kPromptRows)
    if (r.state == state) row = &r;
  // On failure the caller's record is left untouched.
  if (!row || !out) return false;
  *out = EmptyPromptRecord();
  for (int i = 0; i < 3; ++i) {
    if (row->labels[i] == 0) continue;
    // The third entry is a number only in states 24 to 29; in state 23 it is a third entity.
    const bool number = i == 2 && state >= 24 && state <= 29;
    SetPromptEntry(out->entries[i], number ? kPromptFieldNumber : kPromptFieldGeo,
                   number ? kPromptFormatNumber : kPromptFormatGeo, LabelText(row->labels[i]), row->active[i]);
  }
  return true;
}

void SetPromptWindowHooks(const PromptWindowHooks& hooks) { gHooks = hooks; }
const PromptWindowHooks& GetPromptWindowHooks() { return gHooks; }

PromptRecord& CurrentPromptRecord() { return gCurrent; }

void OpenPromptWindow(int32_t state, const PromptRecord& rec) {
  const int32_t current = GetPaletteState();
  // A state equal to the current one is not closed, which lets StartConstructionPrompt set the
  // state before calling here.
  if (current != kPromptToolResting && current != state && gHooks.close) gHooks.close();
  // Asked again after the close, so a window that is still open keeps its record and state.
  if (gHooks.isOpen && gHooks.isOpen()) {
    if (gHooks.showInFront) gHooks.showInFront();
    return;
  }
  if ((state == 3 || state == 15) && gHooks.resetPreSelection) gHooks.resetPreSelection();
  SetPaletteState(state);
  // The shell's copy starts with every pick mark cleared; the prompt checks fill them.
  gCurrent = rec;
  for (PromptPickMark& m : gCurrent.marks) m = PromptPickMark{0, 0};
  // Receives the stored copy, not rec, so the window and CurrentPromptRecord work from the same
  // data.
  if (gHooks.openAndSetUp) gHooks.openAndSetUp(gCurrent);
}

bool StartConstructionPrompt(int32_t type) {
  if (GetPaletteState() != kPromptToolResting) return false;
  int32_t state = ConstructionStateFor(type, Selection());
  if (state == kPromptToolResting) return false;
  if (state == 22) state = 23;
  // Set before the window test, so the tool state changes even when an open window makes this
  // return false.
  SetPaletteState(state);
  if (gHooks.isOpen && gHooks.isOpen()) return false;
  PromptRecord rec;
  // Each state ConstructionStateFor can return has a row in kPromptRows. A new one needs a row
  // too, or the tool state would stay set with no prompt.
  if (!ConstructionPromptFor(state, &rec)) return false;
  OpenPromptWindow(state, rec);
  return true;
}
