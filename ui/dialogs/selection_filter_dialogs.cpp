/*
 * Runs three dialogs that select or deselect by comment, depth or circle diameter, all built on
 * CSelectionFilter, which holds the mode and titles the button. Each constructor loads the stored
 * values into the fields, ItemHit passes the fields to the matching select or deselect function,
 * and SaveValues writes them back after a hit and again on destruction. The comment and depth
 * openers replace an open dialog, while the diameter opener reuses it.
 */
#include "ui/dialogs/selection_filter_dialogs.h"

#include <algorithm>
#include <cstring>

#include "geometry/selection_filters.h"
#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "solids/selection/solid_filters.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kButtonTexts = 5, kSelectText = 22, kDeselectText = 23;
constexpr size_t kPatternMax = 255;  // what the comparison takes of the typed pattern

// Each mode has its own pair of depths, so the values typed for selecting do not replace those for
// deselecting. The pairs are stored as one 32-byte block, whose layout must stay as it is for
// saved values to load.
struct DepthRecord {
  double select[2];
  double deselect[2];
};
static_assert(sizeof(DepthRecord) == 32);

// One pair serves both modes, which is why OpenDiaRange can change the mode of an open dialog
// without reloading its fields.
struct DiaRangeRecord {
  double smallest = 0.5, largest = 1.0;
};
static_assert(sizeof(DiaRangeRecord) == 16);

// These values fill the fields when there is no defaults object to load from.
CommentFilterRecord DefaultComment() {
  CommentFilterRecord r{};
  std::strcpy(r.pattern, "NONE");
  r.matchCase = 1;
  r.exact = 1;
  return r;
}

// The range 0 to 32767 covers the whole text, so typing replaces the old value.
void SelectFieldText(CDlog& d, int16_t item) {
  if (WindowPtr w = d.GetWindow()) SelectDialogItemText(w, item, 0, 32767);
}

// Gives null both for an empty slot and for an object of another class.
template <class D>
D* OpenObject(int16_t window) {
  return dynamic_cast<D*>(DialogObjectOf(window));
}

void InitNumber(int16_t w, int16_t item) {
  TKInitNumericEditText(true, w, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

}  // namespace

// ---- Common -------------------------------------------------------------------------------------

CSelectionFilter::CSelectionFilter(int16_t dlogId, int16_t window, bool select)
    : CDlog(dlogId, window, false), select_(select) {
  // Without a window no items are set up; the derived constructors make the same test before
  // touching their own.
  if (!HasWindow()) return;
  TKInitTextButton(true, window, kFilterButton, 0);
  SetMode(select);
  SetDefaultItem(kFilterButton);
}

CSelectionFilter::~CSelectionFilter() = default;

void CSelectionFilter::SetMode(bool select) {
  // The mode is stored even without a window; only the title needs one.
  select_ = select;
  if (!HasWindow()) return;
  Str255 title{};
  GetLocalResPStr(title, kButtonTexts, select ? kSelectText : kDeselectText);
  TKSetItemTitlePStr(GetWindowNumber(), kFilterButton, title);
}

// Closing an empty slot does nothing. Otherwise the slot is read again after CloseSlot: if it
// still holds the same object, that object is deleted here. The slot is cleared only after the
// delete, because the destructors of the filters save their fields by window number.
void CloseSelectionFilter(int16_t window) {
  CDlog* d = DialogObjectOf(window);
  if (!d) return;
  CloseSlot(window);
  if (DialogObjectOf(window) == d) {
    delete d;  // no shell took the window down
    SetSlot(window, nullptr, nullptr);
  }
}

// ---- By comment ---------------------------------------------------------------------------------

CComment::CComment(bool select) : CSelectionFilter(kCommentDialog, kCommentWindow, select) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitEditText(true, w, kFilterFirst, 0, kTKCheckAny, 0);
  TKInitStaticText(true, w, 3, 0);
  TKInitStaticText(true, w, 4, 0);
  CommentFilterRecord r = DefaultComment();
  if (defaults) defaults->Load(&r, sizeof r);
  // The stored record fills all 1024 bytes, so the last one is forced to zero before the text is
  // used.
  r.pattern[sizeof r.pattern - 1] = 0;
  TKInitCheck(true, r.exact ? 1 : 0, w, kCommentExact, 0);
  TKInitCheck(true, r.matchCase ? 1 : 0, w, kCommentMatchCase, 0);
  TKSetItemText(w, kFilterFirst, r.pattern);
  SelectFieldText(*this, kFilterFirst);
}

// Called from this destructor because the base destructor cannot reach an override of a derived
// class. SaveValues tests for the window itself, so a dialog that never got one is destroyed
// without saving.
CComment::~CComment() { SaveValues(); }

void CComment::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  CommentFilterRecord r{};
  TKGetItemTextN(w, kFilterFirst, r.pattern, int32_t(sizeof r.pattern));
  r.matchCase = TKGetItemValue(w, kCommentMatchCase) ? 1 : 0;
  r.exact = TKGetItemValue(w, kCommentExact) ? 1 : 0;
  defaults->Save(&r, sizeof r);
}

void CComment::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  switch (item) {
    case kFilterButton: {
      // The filter gets at most 255 characters, although SaveValues stores up to the record's 1024
      // bytes: a pattern of 300 characters is kept in the defaults but compared by its first 255.
      char pattern[kPatternMax + 1] = {};
      TKGetItemTextN(w, kFilterFirst, pattern, int32_t(sizeof pattern));
      const bool exact = TKGetItemValue(w, kCommentExact) != 0;
      const bool matchCase = TKGetItemValue(w, kCommentMatchCase) != 0;
      if (select_)
        SelectSolidsByComment(pattern, exact, matchCase);
      else
        DeselectSolidsByComment(pattern, exact, matchCase);
      break;
    }
    case kCommentExact:
    case kCommentMatchCase: TKToggleCheck(w, item); break;
    default: break;
  }
  // Reached after every item, so a toggled switch is stored at once and not only when the filter
  // runs.
  SaveValues();
}

void OpenCommentFilter(bool select) {
  // Closing first lets the old dialog save its values, which the new one then loads.
  CloseSelectionFilter(kCommentWindow);
  OpenNewDialog(new CComment(select));
}

// ---- By depth -----------------------------------------------------------------------------------

CDepth::CDepth(bool select) : CSelectionFilter(kDepthDialog, kDepthWindow, select) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  InitNumber(w, kFilterFirst);
  InitNumber(w, kFilterSecond);
  for (int16_t t : {3, 4, 6}) TKInitStaticText(true, w, t, 0);
  DepthRecord r{};
  if (defaults) defaults->Load(&r, sizeof r);
  // Only the pair of the current mode reaches the fields, and only here, so changing the mode of a
  // depth dialog means building a new one.
  const double* pair = select ? r.select : r.deselect;
  SetItemRealValue(w, kFilterFirst, pair[0]);
  SetItemRealValue(w, kFilterSecond, pair[1]);
  SelectFieldText(*this, kFilterFirst);
}

CDepth::~CDepth() { SaveValues(); }

void CDepth::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  DepthRecord r{};
  // The stored record is read first because the fields hold only one pair; without it the other
  // mode's depths would be saved as zeros.
  defaults->Load(&r, sizeof r);
  double* pair = select_ ? r.select : r.deselect;
  pair[0] = GetItemReal(w, kFilterFirst);
  pair[1] = GetItemReal(w, kFilterSecond);
  defaults->Save(&r, sizeof r);
}

void CDepth::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == kFilterButton) {
    const double a = GetItemReal(w, kFilterFirst), b = GetItemReal(w, kFilterSecond);
    if (select_)
      SelectByDepth(a, b);
    else
      DeselectByDepth(a, b);
  }
  SaveValues();
}

void OpenDepthFilter(bool select) {
  // The old dialog must save its pair under its own mode before the new one loads the record.
  CloseSelectionFilter(kDepthWindow);
  OpenNewDialog(new CDepth(select));
}

// ---- By diameter --------------------------------------------------------------------------------

CDiaRange::CDiaRange(bool select) : CSelectionFilter(kDiaRangeDialog, kDiaRangeWindow, select) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  InitNumber(w, kFilterFirst);
  InitNumber(w, kFilterSecond);
  for (int16_t t : {3, 4, 6}) TKInitStaticText(true, w, t, 0);
  DiaRangeRecord r;
  if (defaults) defaults->Load(&r, sizeof r);
  SetItemRealValue(w, kFilterFirst, r.smallest);
  SetItemRealValue(w, kFilterSecond, r.largest);
  SelectFieldText(*this, kFilterFirst);
}

CDiaRange::~CDiaRange() { SaveValues(); }

void CDiaRange::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  DiaRangeRecord r;
  r.smallest = GetItemReal(w, kFilterFirst);
  r.largest = GetItemReal(w, kFilterSecond);
  defaults->Save(&r, sizeof r);
}

void CDiaRange::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == kFilterButton) {
    // The fields hold diameters but the filter takes radii, so both are halved: the initial 0.5
    // and 1.0 become 0.25 and 0.5. The stored values stay diameters.
    const double r1 = GetItemReal(w, kFilterFirst) / 2, r2 = GetItemReal(w, kFilterSecond) / 2;
    if (select_)
      SelectCirclesByRadius(r1, r2);
    else
      DeselectCirclesByRadius(r1, r2);
  }
  SaveValues();
}

void OpenDiaRange(bool select) {
  if (CDiaRange* d = OpenObject<CDiaRange>(kDiaRangeWindow)) {
    // The typed range stays in the fields; only the mode and the button title change.
    if (d->SelectMode() != select) d->SetMode(select);
    return;
  }
  OpenNewDialog(new CDiaRange(select));
}
