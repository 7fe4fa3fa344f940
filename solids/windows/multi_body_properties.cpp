/*
 * Lets one comment, one facet tolerance and one role be given to the solids of the selection list
 * together. The current solid, kept in gCurrentSolid, decides just the picture and the values the
 * fields start with; Apply works on the list, and edits stay in the window until then. Changes of
 * the selection reach the row through the hooks set by InstallMultiBodyProperties and through the
 * Show, Rebuild and Remove functions, which also move the current solid. Redraws of the row that
 * can wait are flagged in gRowPending and done by MulSolPropIdle.
 */
#include "solids/windows/multi_body_properties.h"

#include <cmath>
#include <string>

#include "document/partio/part_document.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/log.h"
#include "solids/dialogs/solid_icon_list.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/facet_accuracy.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t W = kMultiPropsWindow;
constexpr int16_t kRoleGroup = 5;
constexpr int16_t kToleranceDecimals = 10;
constexpr int16_t kMessages = 56, kToleranceRefused = 7;
constexpr int16_t kRadios[] = {kMultiTypePart, kMultiTypeFixture, kMultiTypeStock, kMultiTypeFixture2,
                               kMultiTypeStock2};
// One picture every 65 pixels, 65 high, 10 below the window's top.
constexpr Rect kCell{10, 0, 75, 65};

// Outlives the window: closing does not clear it, so the next opening can fall back on it. The
// solid may be gone by then, hence the check with CurrentSolidValid before its values or picture
// are used.
int32_t gCurrentSolid = -1;
bool gRowPending = false;

bool CurrentSolidValid() { return gCurrentSolid > 0 && IsSolidLive(gCurrentSolid); }

int32_t FirstListedSolid() {
  CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListAny) <= 0) return -1;
  int32_t solid = -1;
  list.ResetIterator(kSolidListAny);
  return list.NextBody(&solid) ? solid : -1;
}

int16_t RadioOfType(int32_t type) {
  switch (type) {
    case 0: return kMultiTypePart;
    case 1: return kMultiTypeStock;
    case 2: return kMultiTypeFixture;
    case 3: return kMultiTypeStock2;
    case 4: return kMultiTypeFixture2;
    default: return -1;
  }
}

// Type 4 is the answer when none of the other four radios is lit, so it also comes out if no radio
// is; the constructor lights the part radio to begin with.
int32_t ChosenType() {
  if (TKGetItemValue(W, kMultiTypePart)) return 0;
  if (TKGetItemValue(W, kMultiTypeFixture)) return 2;
  if (TKGetItemValue(W, kMultiTypeStock)) return 1;
  if (TKGetItemValue(W, kMultiTypeStock2)) return 3;
  return 4;
}

void ToleranceSliderMoved(int16_t window, int16_t, double value) {
  SetFacetValueFromSlider(window, value, kMultiTolerance);
}

void DrawPictureItem(DialogPtr, int16_t) { DrawCurrentSolidPicture(); }

// GlobalToLocal converts for the current port, so the window is made current for the call; with
// the window closed the point comes back in global coordinates.
Point LocalOf(Point global) {
  Point where = global;
  if (WindowPtr win = GetWindowOfNumber(W)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(win);
    GlobalToLocal(&where);
    SetPort(saved);
  }
  return where;
}

}  // namespace

// Inverts RadioOfType by trying types 0 to 4; ChosenType holds the same pairs again and must
// change with them.
int32_t MultiTypeOfRadio(int16_t item) {
  for (int32_t type = 0; type <= 4; ++type)
    if (RadioOfType(type) == item) return type;
  return -1;
}

int32_t GetMulSolPropSolid() { return gCurrentSolid; }
void SetMulSolPropSolid(int32_t solid) { gCurrentSolid = solid; }

CMulSolProp::CMulSolProp() : CDlog(kMultiPropsDialog, kMultiPropsWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, kMultiApply, 0);
  TKInitStaticText(true, w, kMultiCommentLabel, 0);
  TKInitStaticText(true, w, kMultiToleranceLabel, 0);
  TKInitThrottle(true, w, kMultiToleranceSlider, ToleranceSliderMoved, 0);
  TKInitNumericEditText(true, w, kMultiTolerance, kMultiToleranceFrame, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr,
                        nullptr);
  TKInitMultiLineEditText(true, w, kMultiComment, kMultiCommentFrame, 0, 0);
  {
    // The row's scroll bar is the program's own control, as the dialog is the program's.
    const int16_t keep = CurResFile();
    // The control is looked up with the program's resource file current, and the former file is
    // restored straight after, so that later lookups are not diverted.
    if (refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
    row_ = new SolidIconList(w, kMultiRow, kMultiRowScroll, kMultiPropsRowCntl, kCell);
    UseResFile(keep);
  }
  // With nothing selected the solid shown before stays, when it is still there.
  if (const int32_t first = FirstListedSolid(); first > 0) gCurrentSolid = first;
  if (!CurrentSolidValid()) gCurrentSolid = -1;
  TKInitUserDraw(true, w, kMultiPicture, 0, DrawPictureItem);
  for (int16_t radio : kRadios) TKInitRadio(true, kRoleGroup, radio == kMultiTypePart, w, radio, 0);
  SetDefaultItem(kMultiApply);
  KvLogDebug("multiple body properties: window %d open from dialog %d", kMultiPropsWindow, kMultiPropsDialog);
}

CMulSolProp::~CMulSolProp() {
  delete row_;
  row_ = nullptr;
  if (HasWindow()) KvLogDebug("multiple body properties: window %d closed", kMultiPropsWindow);
}

void CMulSolProp::Slot23(int flag) {
  if (row_) row_->Draw(flag != 0);
}

void CMulSolProp::ItemHit(int16_t item, EventRecord& event) {
  switch (item) {
    case kMultiApply:
      ApplyToListedSolids();
      if (row_) row_->Draw(false);
      DrawCurrentSolidPicture();
      return;
    case kMultiTolerance:
      SliderFromAccuracy(W, kMultiToleranceSlider, kMultiTolerance);
      return;
    case kMultiToleranceSlider:
      TKTrackThrottle(W, item, LocalOf(event.where));
      AccuracyFromSlider(W, kMultiToleranceSlider, kMultiTolerance);
      return;
    case kMultiRow: {
      if (!row_) return;
      // A click beside every picture (-2) or on an empty row (-1) keeps the solid shown.
      const int32_t solid = row_->HitTest(event.where, item);
      if (solid > 0) {
        gCurrentSolid = solid;
        DrawCurrentSolidPicture();
      }
      return;
    }
    case kMultiRowScroll:
      if (row_) row_->HitTest(event.where, item);
      return;
    default:
      break;
  }
  // A role radio just lights up here; the solids keep their types until ApplyToListedSolids reads
  // the radio.
  if (MultiTypeOfRadio(item) >= 0) TKSetRadio(W, item);
}

CMulSolProp* MultiBodyProperties() { return dynamic_cast<CMulSolProp*>(SlotDialog(W, kMultiPropsDialog)); }

void OpenMultiBodyProperties() {
  if (CMulSolProp* d = MultiBodyProperties()) {
    // An open window gets a new row and picture, but its fields and radios are left alone, so
    // values already typed are kept.
    RebuildMulSolPropStrip();
    d->Select();
    return;
  }
  auto* d = new CMulSolProp();
  if (!d->HasWindow()) {
    delete d;
    return;
  }
  ShowCurrentSolidValues();
  EnableMulSolPropItems(CurrentSolidValid());
  OpenNewDialog(d);
}

void CloseMultiBodyProperties() { CloseSlotDialog(W); }

void ShowCurrentSolidValues() {
  if (!GetWindowOfNumber(W) || !CurrentSolidValid()) return;
  double tolerance = 0;
  GetBodyFacetTolerance(GetSolidBiId(gCurrentSolid), &tolerance);
  // Field before slider, because SliderFromAccuracy reads the field; a tolerance above the range
  // is cut to the maximum in both.
  SetItemRealPrec(W, kMultiTolerance, tolerance, kToleranceDecimals);
  SliderFromAccuracy(W, kMultiToleranceSlider, kMultiTolerance);
  const int16_t radio = RadioOfType(SolidTypeOf(gCurrentSolid));
  if (radio > 0) TKSetRadioInGroup(W, radio, kRoleGroup);
  if (WindowPtr win = GetWindowOfNumber(W)) SelectDialogItemText(win, kMultiTolerance, 0, 32767);
}

void ApplyToListedSolids() {
  if (!GetWindowOfNumber(W)) return;
  // A copy: changing a solid's type may change the selection under the walk.
  CSolidList listed(GetSolidSelectList());
  listed.ClearHighlightFlag();
  const int32_t n = listed.Count(kSolidListAny);
  if (n <= 0) return;
  const double tolerance = GetItemReal(W, kMultiTolerance);
  // Written as not greater than 0 so that a value that is not a number is refused as well;
  // infinity needs the second test.
  if (!(tolerance > 0) || !std::isfinite(tolerance)) {
    // Refused before any solid changes, so that the solids keep one set of values.
    OK_Alert(kMessages, kToleranceRefused);
    return;
  }
  const int32_t type = ChosenType();
  // Read once for the whole list: an empty field replaces the comment of each listed solid with an
  // empty one.
  char comment[256] = {};
  TKGetItemText(W, kMultiComment, comment);
  bool retyped = false;
  listed.ResetIterator(kSolidListAny);
  for (int32_t k = 0; k < n; ++k) {
    int32_t solid = -1;
    if (!listed.NextBody(&solid)) break;
    // A solid in the copy may have gone since the walk began; it is skipped and the rest go on.
    if (!GetSolidRecPtr(solid)) continue;
    SetSolidComment(solid, comment);
    ApplySolidFacetTolerance(solid, tolerance);
    gRowPending = true;
    if (ChangeSolidType(solid, type)) retyped = true;
    SyncBagHighlight(solid, false, false);
  }
  SetPartChanged(true);
  // Told once after the loop, since the hook covers the renders of every operation, however many
  // solids changed role.
  if (retyped)
    if (const BodyPropertiesHooks& h = GetBodyPropertiesHooks(); h.renderOutOfDate) h.renderOutOfDate();
}

void DrawCurrentSolidPicture() {
  WindowPtr w = GetWindowOfNumber(W);
  if (!w) return;
  Rect dst = TKGetItemRecRect(W, kMultiPicture);
  // Kept before the inset, so the black frame runs along the item's edge, 3 pixels outside the
  // picture.
  const Rect frame = dst;
  InsetRect(&dst, 3, 3);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  RGBColor fore{};
  GetForeColor(&fore);
  CGrafPtr port = SolidPicturePort();
  const int16_t width = int16_t(dst.right - dst.left), height = int16_t(dst.bottom - dst.top);
  // The solid is drawn off screen at the exact size of dst, so the copy below does not scale.
  // Without a live solid, a port or a drawing, the place is painted black.
  const bool drawn = CurrentSolidValid() && port && DrawSolidIcon(gCurrentSolid, port, width, height);
  SetPort(w);
  if (drawn) {
    const Rect src{0, 0, height, width};
    CopyBits(GetPortBitMapForCopyBits(port), &w->portBits, &src, &dst, srcCopy, nullptr);
  } else {
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PaintRect(&dst);
  }
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  FrameRect(&frame);
  RGBForeColor(&fore);
  SetPort(saved);
}

void EnableMulSolPropItems(bool on) {
  for (int16_t item : {kMultiToleranceSlider, kMultiApply, kMultiToleranceLabel, kMultiCommentLabel,
                       kMultiTolerance, kMultiComment})
    TKEnableItem(W, item, on);
  for (int16_t radio : kRadios) TKEnableItem(W, radio, on);
}

void ShowSolidInMulSolProp(int32_t solid) {
  CMulSolProp* d = MultiBodyProperties();
  if (!d || !d->Row() || !IsSolidLive(solid)) return;
  // Asked before gCurrentSolid changes. The fields are loaded from the solid when nothing was
  // current; later additions leave them, so a tolerance typed for the group survives: with solid 5
  // current, adding solid 8 changes the picture and not the field.
  const bool hadCurrent = CurrentSolidValid();
  d->Row()->Add(solid);
  d->Row()->Draw(false);
  gCurrentSolid = solid;
  DrawCurrentSolidPicture();
  EnableMulSolPropItems(true);
  if (!hadCurrent) ShowCurrentSolidValues();
}

void RebuildMulSolPropStrip() {
  CMulSolProp* d = MultiBodyProperties();
  if (!d || !d->Row()) return;
  d->Row()->Reload();
  d->Row()->Draw(false);
  gCurrentSolid = FirstListedSolid();
  DrawCurrentSolidPicture();
}

void RemoveFromMulSolProp(int32_t solid) {
  CMulSolProp* d = MultiBodyProperties();
  if (!d || !d->Row()) return;
  // The row answers which solid to show next; when that is no live solid, the picture turns black
  // and the items are disabled.
  gCurrentSolid = d->Row()->Remove(solid);
  DrawCurrentSolidPicture();
  EnableMulSolPropItems(CurrentSolidValid());
}

void SetMulSolPropStripFlag(bool flag) {
  if (CMulSolProp* d = MultiBodyProperties(); d && d->Row()) d->Row()->SetReady(flag);
}

bool MulSolPropStripState() { return gRowPending; }
void SetMulSolPropStripState(bool pending) { gRowPending = pending; }

// Answers true when it drew the row. Several drops between two idles cost one redraw, and while
// the window is closed the flag stays set until it is open again.
bool MulSolPropIdle() {
  CMulSolProp* d = MultiBodyProperties();
  if (!d || !gRowPending) return false;
  d->Slot23(0);
  gRowPending = false;
  return true;
}

void InstallMultiBodyProperties() {
  SolidListHooksExt ext;
  ext.multiSolidPaletteOpen = [] { return MultiBodyProperties() != nullptr; };
  // The solid has left the selection: out of the row, and the row drawn again at the next idle.
  ext.multiSolidPaletteDrop = [](int32_t solid) {
    RemoveFromMulSolProp(solid);
    gRowPending = true;
  };
  SetSolidListHooksExt(ext);
}
