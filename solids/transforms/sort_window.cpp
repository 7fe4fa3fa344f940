/*
 * Runs the dialog that sorts selected drill positions in bands, by nearest point or in reverse.
 * The constructor sets up the items, shows the stored SortRecord and then derives the enabled
 * items and the pattern picture from the radios. HandleSortItem keeps those in step with each
 * click; Do-it reads the items into a record, stores it and sorts either the current selection or,
 * through a hook, the workgroups. The radios hold the state that the helpers read back, so they
 * must be set before any helper is called.
 */
#include "solids/transforms/sort_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "document/defaults/dlog_records.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/transforms/transform_hooks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

bool On(int16_t item) { return TKGetItemValue(kSortWindow, item) != 0; }

bool MetricPart() { return !PartUnitsInches(); }

// GetAxisLabelStr fills a length-prefixed string, hence the text from s + 1 with s[0] characters.
std::string AxisLetter(int32_t k) {
  Str255 s{};
  GetAxisLabelStr(s, GetCurCS(), k, true, nullptr, nullptr);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string Text(int16_t list, int16_t index) {
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf;
}

// Radios 5 and 6 name the axes the bands are ordered along; items 10 and 13 the axis each
// distance is measured along (rows: the width along Y, the gap along X).
void ShowAxisTexts() {
  const std::string x = AxisLetter(0), y = AxisLetter(1);
  TKSetItemTitle(kSortWindow, kSortRowsRadio, x.c_str());
  TKSetItemTitle(kSortWindow, kSortColumnsRadio, y.c_str());
  const bool rows = On(kSortRowsRadio);
  // With axis letters X and Y and rows chosen, the width title starts with "Y" and the gap title
  // with "X"; with columns the two letters swap.
  TKSetItemTitle(kSortWindow, kSortWidthAxis, ((rows ? y : x) + " " + Text(kSortAxisTexts, 1)).c_str());
  TKSetItemTitle(kSortWindow, kSortGapAxis, ((rows ? x : y) + " " + Text(kSortAxisTexts, 2)).c_str());
}

void SelectWidthText() {
  if (CDlog* d = DialogObjectOf(kSortWindow))
    if (WindowPtr w = d->GetWindow()) SelectDialogItemText(w, kSortWidthItem, 0, 32767);
}

// Bands is the answer when neither of the other two radios is on.
int32_t MethodOfItems() {
  if (On(kSortNearestRadio)) return kSortNearest;
  if (On(kSortReverseRadio)) return kSortReverse;
  return kSortBands;
}

// Item 20 follows the method, the band axis and the start corner.
void ShowPatternPicture() {
  const int16_t id = SortPatternPicture(MethodOfItems(), On(kSortRowsRadio), On(kSortMaxXRadio), On(kSortMaxYRadio));
  TKSetItemPicture(kSortWindow, kSortPatternItem, id, true);
}

// Which illustrations the method shows, and which items it uses.
void ApplyVisibilityRule() {
  const int32_t method = MethodOfItems();
  const bool rows = On(kSortRowsRadio);
  // Items 21 to 26 are illustrations in pairs: 21 and 22 for columns, 23 and 24 for rows, 25 and
  // 26 for reverse. The nearest method shows none of them.
  for (int16_t p = 21; p <= 26; ++p) {
    bool shown = false;
    if (method == kSortBands) shown = rows ? (p == 23 || p == 24) : (p == 21 || p == 22);
    else if (method == kSortReverse) shown = p == 25 || p == 26;
    TKSetItemVisible(kSortWindow, p, shown);
  }
  // The band axis, width and gap items matter to the bands method alone, while the start corner
  // items below also serve the nearest method. Reverse uses neither group.
  for (int16_t i : {5, 6, 7, 8, 10, 11, 13}) TKEnableItem(kSortWindow, i, method == kSortBands);
  for (int16_t i = 14; i <= 18; ++i) TKEnableItem(kSortWindow, i, method != kSortReverse);
  if (method == kSortBands) SelectWidthText();
}

void ShowRecord(const SortRecord& r) {
  // A method value that is neither nearest nor reverse is shown as bands, matching the fallback in
  // MethodOfItems.
  const int16_t methodItem = r.method == kSortNearest   ? kSortNearestRadio
                             : r.method == kSortReverse ? kSortReverseRadio
                                                        : kSortBandsRadio;
  TKSetRadio(kSortWindow, methodItem);
  TKSetRadio(kSortWindow, r.bandAxis ? kSortRowsRadio : kSortColumnsRadio);
  TKSetRadio(kSortWindow, r.startMaxX ? kSortMaxXRadio : kSortMinXRadio);
  TKSetRadio(kSortWindow, r.startMaxY ? kSortMaxYRadio : kSortMinYRadio);
  const double width = r.bandWidth, gap = r.gap;  // copied out of the packed record
  SetItemRealValue(kSortWindow, kSortWidthItem, width);
  SetItemRealValue(kSortWindow, kSortGapItem, gap);
}

// Through the defaults table ("Sort.Eng" / "Sort.Met"): made at its full size when missing.
void StoreRecord(const SortRecord& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  PutDlogRecord(kSortWindow, std::vector<uint8_t>(p, p + sizeof r), true);
}

// Adapts the sort to the callback form of the allWorkgroups hook; arg must point to a SortRecord
// that stays alive for the whole walk.
bool SortStep(void* arg) {
  SortSelectedDrillPositions(*static_cast<const SortRecord*>(arg));
  return true;
}

// The open window, set by the constructor once it has a window and cleared by the destructor. Read
// it through OpenSortWindowObject, which also checks the slot.
CSortWindow* gWindow = nullptr;

}  // namespace

// The defaults for the part's units are laid down first and the stored bytes copied over them, so
// a short record keeps default values in its tail. The copy is capped at the size of r.
SortRecord StoredSortRecord() {
  SortRecord r = DefaultSortRecord(MetricPart());
  // The stored bytes are the record's little-endian layout.
  const std::vector<uint8_t> stored = GetDlogRecord(kSortWindow);
  // No defaults file (nothing stored, nothing made): the built-in values.
  if (!stored.empty()) std::memcpy(&r, stored.data(), std::min(stored.size(), sizeof r));
  return r;
}

SortRecord SortRecordFromItems() {
  // Starting from the stored record keeps the value of any field that no item sets.
  SortRecord r = StoredSortRecord();
  r.method = MethodOfItems();
  r.bandAxis = On(kSortRowsRadio) ? 1 : 0;
  r.startMaxX = On(kSortMaxXRadio) ? 1 : 0;
  r.startMaxY = On(kSortMaxYRadio) ? 1 : 0;
  r.bandWidth = GetItemReal(kSortWindow, kSortWidthItem);
  r.gap = GetItemReal(kSortWindow, kSortGapItem);
  return r;
}

CSortWindow::CSortWindow(bool allWorkgroups) : CDlog(kSortDialog, kSortWindow, false) {
  if (!HasWindow()) return;
  gWindow = this;
  const int16_t s = GetWindowNumber();
  TKInitTextButton(true, s, kSortDoIt, 0);
  // The four radio groups are method, band axis, start in X and start in Y. The first radio of
  // each is on only until ShowRecord sets the stored choice.
  for (int16_t r : {2, 3, 4}) TKInitRadio(true, 1, r == 2, s, r, 0);
  for (int16_t r : {5, 6}) TKInitRadio(true, 2, r == 5, s, r, 0);
  for (int16_t r : {14, 15}) TKInitRadio(true, 3, r == 14, s, r, 0);
  for (int16_t r : {16, 17}) TKInitRadio(true, 4, r == 16, s, r, 0);
  for (const auto& [item, frame] : {std::pair<int16_t, int16_t>{kSortWidthItem, 9}, {kSortGapItem, 12}})
    TKInitNumericEditText(true, s, item, frame, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, AsExtra(SortDistancePick));
  for (int16_t t : {7, 10, 13, 18}) TKInitStaticText(true, s, t, 0);
  TKInitFrame(true, s, 19, -1);
  TKInitBGPict(true, s, kSortPatternItem, kSortPatternPictures + 10, 0, false, false);
  for (int16_t k = 0; k < 6; ++k)
    TKInitBGPict(true, s, int16_t(kSortFirstIllustration + k), int16_t(kSortIllustrations + k), 0, false, false);
  TKInitCheck(true, allWorkgroups ? 1 : 0, s, kSortAllWorkgroups, 0);
  // Item 1 starts enabled when there is something to sort or every workgroup is asked for.
  TKEnableItem(s, kSortDoIt, allWorkgroups || !GetGeoSelectList().Empty());
  // The order matters: the visibility rule and the picture both read the radios that ShowRecord
  // sets.
  ShowRecord(StoredSortRecord());
  ApplyVisibilityRule();
  ShowPatternPicture();
  SetDefaultItem(kSortDoIt);
}

CSortWindow::~CSortWindow() {
  // The comparison keeps a window that is going away from clearing the pointer of another that has
  // replaced it.
  if (gWindow == this) gWindow = nullptr;
}

void CSortWindow::ItemHit(int16_t item, EventRecord&) { HandleSortItem(item); }

CSortWindow* OpenSortWindowObject() { return IsDlogSlotOpen(kSortWindow) ? gWindow : nullptr; }

void CloseSortWindow() {
  CDlog* d = DialogObjectOf(kSortWindow);
  if (!d) return;
  CloseSlot(kSortWindow);
  // If the slot still holds d, CloseSlot did not take the dialog down and it is deleted here;
  // otherwise d may already be gone and must not be touched.
  if (DialogObjectOf(kSortWindow) == d) {
    delete d;  // no shell took the window down
    SetSlot(kSortWindow, nullptr, nullptr);
  }
}

void OpenSortWindow(bool allWorkgroups) {
  // A window that is already open keeps its items, and allWorkgroups is then ignored. The axis
  // texts are refreshed either way, since the current CS may have changed since they were last
  // shown.
  if (!OpenSortWindowObject()) {
    if (!OpenNewDialog(new CSortWindow(allWorkgroups))) return;
    SelectWidthText();
  }
  ShowAxisTexts();
}

void HandleSortItem(int16_t item) {
  if (!OpenSortWindowObject()) return;
  switch (item) {
    case kSortDoIt: {
      const SortRecord rec = SortRecordFromItems();
      // Stored before sorting, so the settings are kept even when the sort throws.
      StoreRecord(rec);
      try {
        if (On(kSortAllWorkgroups)) {
          const TransformHooks& h = GetTransformHooks();
          // The hook takes a plain void pointer, so it is given a modifiable copy of the const
          // record. Without a hook nothing is sorted.
          SortRecord arg = rec;
          if (h.allWorkgroups) h.allWorkgroups(SortStep, &arg);
        } else {
          SortSelectedDrillPositions(rec);
        }
      } catch (const std::invalid_argument& e) {
        OK_Alert(e.what());
      }
      return;
    }
    case kSortBandsRadio:
    case kSortNearestRadio:
    case kSortReverseRadio:
    case kSortRowsRadio:
    case kSortColumnsRadio:
      TKSetRadio(kSortWindow, item);
      ApplyVisibilityRule();
      ShowPatternPicture();
      // Only the band axis changes which letter belongs to the width and the gap, so a change of
      // method leaves the titles alone.
      if (item == kSortRowsRadio || item == kSortColumnsRadio) {
        ShowAxisTexts();
        SelectWidthText();
      }
      return;
    case kSortMaxXRadio:
    case kSortMinXRadio:
    case kSortMaxYRadio:
    case kSortMinYRadio:
      TKSetRadio(kSortWindow, item);
      ShowPatternPicture();
      SelectWidthText();
      return;
    case kSortAllWorkgroups:
      TKToggleCheck(kSortWindow, item);
      // The same rule as in the constructor: with the box off, Do-it needs a selection.
      TKEnableItem(kSortWindow, kSortDoIt, On(kSortAllWorkgroups) || !GetGeoSelectList().Empty());
      return;
    default:
      return;
  }
}

int16_t SortPatternPicture(int32_t method, bool bandAxis, bool startMaxX, bool startMaxY) {
  if (method == kSortReverse) return kSortReversePicture;
  // The corner is 0 for maximum X and Y, plus 1 for minimum X and plus 2 for minimum Y. Bands in
  // rows starting at maximum X and minimum Y give set 1 and corner 2, so the picture is the base
  // number plus 12.
  const int16_t corner = int16_t((startMaxX ? 0 : 1) + (startMaxY ? 0 : 2));
  const int16_t set = method == kSortNearest ? 3 : bandAxis ? 1 : 2;
  return int16_t(kSortPatternPictures + 10 * set + corner);
}

// Answers 0 when the window is closed or the item is not a picture.
int16_t ShownSortPatternPicture() {
  if (!OpenSortWindowObject()) return 0;
  const DlogItemRec* r = TKItemRec(kSortWindow, kSortPatternItem);
  return r && r->kind == kTKBGPict ? r->data.bgPict.pictId : 0;
}

void SortDistancePick(int16_t window, int16_t item, const ItemPick& pick) {
  if (window != kSortWindow || (item != kSortWidthItem && item != kSortGapItem)) return;
  // Rows: the bands are stacked along Y, so their width is measured along Y and a gap along X.
  const bool rows = On(kSortRowsRadio);
  // True when the item's distance runs along X: the width for columns, the gap for rows.
  auto alongX = [rows](int16_t i) { return i == kSortWidthItem ? !rows : rows; };
  if (pick.refType == kGeoLine && pick.refIndex > 0) {
    trLine l{};
    if (!GetLineInCS(pick.refIndex, GetCurCS(), true, l)) return;
    const double dx = std::fabs(l.end[0] - l.start[0]), dy = std::fabs(l.end[1] - l.start[1]);
    // A picked line fills both items, whichever one was active. A line from (1, 1) to (4, 5) has
    // dx 3 and dy 4, so rows get width 4 and gap 3, and columns the reverse.
    for (int16_t i : {kSortWidthItem, kSortGapItem}) SetItemReal(window, i, alongX(i) ? dx : dy);
    return;
  }
  // A distance is a size: a coordinate below the CS origin gives its magnitude.
  if (PickDistanceIntoItem(window, item, alongX(item), GetCurCS(), pick))
    SetItemReal(window, item, std::fabs(GetItemReal(window, item)));
}
