/*
 * Shows one solid in a dialog and writes the user's edits straight back to it. ShowSolidProperties
 * records the solid as the properties solid, lights its role radio and fills the items; clicks and
 * typing then arrive through ItemHit, which looks that solid up again and does nothing when its
 * record is gone. Name, comment, role and work piece take effect at once, while the tolerance and
 * the mass results wait for their buttons. The role radio must be set before the items are filled,
 * because the work-piece pop-up is enabled from the radio.
 */
#include "solids/windows/body_properties_window.h"

#include <cstdio>
#include <string>

#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_history.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/facet_accuracy.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kLabels = 58, kUnitTexts = 5, kOpKindTexts = 45;
constexpr int16_t kWorkpieceMenu = 114;
constexpr int16_t kToleranceDecimals = 10;
constexpr int16_t kRoleGroup = 1;
// Items a facet body cannot change: the tolerance and the mass properties.
constexpr int16_t kFacetDisabled[] = {1, 8, 10, 12};

double gAccuracyPosition = 0.51;

std::string Text(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

void SetText(int16_t item, const std::string& text) { TKSetItemText(kBodyPropertiesWindow, item, text.c_str()); }

int32_t WorkpieceCount() {
  const BodyPropertiesHooks& h = GetBodyPropertiesHooks();
  return h.workpieceCount ? h.workpieceCount() : 0;
}

// Reads the lit radio in the window, not the solid's stored type, so it has to run after the
// radios change. The second stock kind does not enable the pop-up.
void EnableWorkpieceItems() {
  const bool stock = TKGetItemValue(kBodyPropertiesWindow, kPropsTypeStock) != 0;
  TKEnableItem(kBodyPropertiesWindow, kPropsWorkpiece, stock);
  TKEnableItem(kBodyPropertiesWindow, kPropsWorkpieceLabel, stock);
}

void ShowRole(int32_t solid) {
  const int16_t radio = RoleRadioOfType(SolidTypeOf(solid));
  if (radio > 0) TKSetRadioInGroup(kBodyPropertiesWindow, radio, kRoleGroup);
}

void SelectWorkpiece(int32_t solid) {
  if (WorkpieceCount() < 2) return;
  const int32_t wp = GetSolidWorkpiece(solid);
  if (wp >= 1) TKSetPopUpValue(kBodyPropertiesWindow, kPropsWorkpiece, int16_t(wp), true);
}

// InvalRect works on the current port, so the window is made current for the call and the previous
// port put back. The picture itself is drawn later, when the item's draw procedure runs.
void InvalPicture() {
  if (CBodyProperties* d = OpenBodyProperties()) {
    const Rect r = TKGetItemRecRect(kBodyPropertiesWindow, kPropsPicture);
    if (WindowPtr w = d->GetWindow()) {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPort(w);
      InvalRect(&r);
      SetPort(saved);
    }
  }
}

// After a change of the solid's look: its picture, bag icon and screen box.
void RefreshTail(int32_t solid) {
  InvalPicture();
  SyncBagHighlight(solid, false, false);
  InvalSolidBox(solid);
}

void DrawPictureItem(DialogPtr, int16_t) { DrawPropertiesPicture(); }

// Runs as the slider's callback and once more after tracking ends, so the kept position is the
// final one. The text is the position as a rounded percentage: 0.876 gives 87.6 + 0.5 and reads
// 88.
void AccuracySliderMoved(int16_t, int16_t, double value) {
  gAccuracyPosition = value;
  SetText(kPropsAccuracyPercent, std::to_string(int(value * 100 + 0.5)));
}

void ToleranceSliderMoved(int16_t window, int16_t, double value) {
  SetFacetValueFromSlider(window, value, kPropsTolerance);
}

// Items 1, 8, 10, 12 and 32 to 50 follow whether the body is made of facets.
void EnableForFacets(bool facet) {
  // Both loops also enable, since the same window may show a facet body first and an ordinary one
  // next.
  for (int16_t item : kFacetDisabled) TKEnableItem(kBodyPropertiesWindow, item, !facet);
  for (int16_t item = 32; item <= 50; ++item) TKEnableItem(kBodyPropertiesWindow, item, !facet);
}

void FillItems(int32_t solid) {
  const int16_t w = kBodyPropertiesWindow;
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  const bool volume = IsSolidBody(solid);
  SetText(kPropsAreaLabel, Text(kLabels, volume ? 1 : 2));
  SetText(kPropsVolumeLabel, Text(kLabels, volume ? 3 : 4));
  const std::string unit = Text(kUnitTexts, PartUnitsInches() ? 33 : 40);
  SetText(kPropsAreaUnit, unit);
  SetText(kPropsVolumeUnit, unit);
  TKSetItemVisible(w, kPropsVolumeOnly, volume);
  // Results are not computed here: the fields are blanked so that numbers of the solid shown
  // before cannot be read as this one's.
  for (int16_t item : {kPropsArea, kPropsAreaBound, kPropsVolume, kPropsVolumeBound}) SetText(item, "");
  SetText(kPropsCS, std::to_string(r->cs));
  SetText(kPropsFamily, IsFamilyOp(solid) ? std::to_string(r->familyStamp) : std::string("-"));
  char buffer[256] = {};
  GetSolidName(solid, buffer);
  SetText(kPropsName, buffer);
  GetSolidComment(solid, buffer);
  SetText(kPropsComment, buffer);
  // Just the low 32 bits of the id are shown, read as a signed number: a low half of 0xFFFFFFFF
  // reads -1.
  SetText(kPropsBodyId, std::to_string(int32_t(uint32_t(GetSolidBiId(solid) & 0xFFFFFFFFu))));
  // Operation kinds count from 0 and the list's entries from 1, so kind 0 takes entry 1.
  SetText(kPropsOpKind, Text(kOpKindTexts, int16_t(r->opKind + 1)));
  double tolerance = 0;
  GetBodyFacetTolerance(GetSolidBiId(solid), &tolerance);
  // The field is written first because SliderFromAccuracy reads the value from it. A tolerance
  // above the slider's range is cut to the maximum there, in the field too, while the body keeps
  // its own until the button applies the field.
  SetItemRealPrec(w, kPropsTolerance, tolerance, kToleranceDecimals);
  SliderFromAccuracy(w, kPropsToleranceSlider, kPropsTolerance);
  EnableWorkpieceItems();
  if (WindowPtr win = GetWindowOfNumber(w)) SelectDialogItemText(win, kPropsName, 0, 32767);
  SolidScaleStateText(solid, buffer);
  SetText(kPropsScale, buffer);
  const bool facet = IsFacetSolid(solid);
  if (WindowPtr win = GetWindowOfNumber(w)) setwtitle(win, Text(kLabels, facet ? 7 : 6).c_str());
  EnableForFacets(facet);
}

}  // namespace

int32_t TypeOfRoleRadio(int16_t item) {
  switch (item) {
    case kPropsTypePart: return 0;
    case kPropsTypeStock: return 1;
    case kPropsTypeFixture: return 2;
    case kPropsTypeStock2: return 3;
    case kPropsTypeFixture2: return 4;
    default: return -1;
  }
}

// Inverse of TypeOfRoleRadio, indexed by type; the two must be changed together. Items do not run
// in type order: type 1 is item 29, type 2 is item 28, type 3 is item 54.
int16_t RoleRadioOfType(int32_t type) {
  static const int16_t kRadios[] = {kPropsTypePart, kPropsTypeStock, kPropsTypeFixture, kPropsTypeStock2,
                                    kPropsTypeFixture2};
  return type >= 0 && type <= 4 ? kRadios[type] : int16_t(-1);
}

double PropertiesAccuracyPosition() { return gAccuracyPosition; }
void SetPropertiesAccuracyPosition(double position) { gAccuracyPosition = position; }

int16_t PropertiesItemPicture(int16_t item) {
  if (item == 13) return 31500;
  if (item == 14) return 31501;
  return -1;
}

CBodyProperties::CBodyProperties() : CDlog(kBodyPropertiesDialog, kBodyPropertiesWindow, false) {
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, kPropsApplyTolerance, 0);
  TKInitEditText(true, w, kPropsName, 3, 0, 0);
  TKInitEditText(true, w, kPropsComment, 6, 0, 0);
  TKInitNumericEditText(true, w, kPropsTolerance, 10, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitUserDraw(true, w, kPropsPicture, 0, DrawPictureItem);
  TKInitThrottle(true, w, kPropsToleranceSlider, ToleranceSliderMoved, 0);
  TKInitThrottle(true, w, kPropsAccuracySlider, AccuracySliderMoved, 0);
  for (int16_t item = 1; item <= 58; ++item) {
    const int16_t radio = item;
    if (TypeOfRoleRadio(radio) >= 0) TKInitRadio(true, kRoleGroup, false, w, radio, 0);
  }
  for (int16_t item : {4, 7, 9, 15, 22, 23, 24, 25, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                       44, 45, 48, 50, 52, 55, 56, 57, 58})
    TKInitStaticText(false, w, item, 0);
  FitItemToText(w, kPropsMassTitle);
  TKInitButton(true, w, kPropsCompute, 0);
  TKInitPopUp(true, kWorkpieceMenu, 1, w, kPropsWorkpiece, 0, true);
  // One entry per work piece, in their order.
  const int32_t count = WorkpieceCount();
  // The first loop removes entry 1 until none is left, as the rest move up. Entries are then added
  // in work-piece order, so an entry's number is the work piece's number; SelectWorkpiece and the
  // pop-up's hit rely on that.
  if (MenuHandle m = TKGetPopUpMenu(w, kPropsWorkpiece)) {
    while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
    const BodyPropertiesHooks& h = GetBodyPropertiesHooks();
    for (int32_t wp = 1; wp <= count; ++wp) {
      char name[256] = {};
      if (h.workpieceName) h.workpieceName(wp, name);
      TKAppendPopUpItem(w, kPropsWorkpiece, name);
    }
  }
  TKSetItemVisible(w, kPropsWorkpiece, count >= 2);
  TKSetItemVisible(w, kPropsWorkpieceLabel, count >= 2);
  TKSetThrottleValue(w, kPropsAccuracySlider, gAccuracyPosition, false);
  SetText(kPropsAccuracyPercent, std::to_string(int(gAccuracyPosition * 100 + 0.5)));
}

CBodyProperties::~CBodyProperties() { SetPropertiesSolid(-1); }

void CBodyProperties::ItemHit(int16_t item, EventRecord& event) { PropertiesItemHit(item, event); }

int16_t CBodyProperties::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  return PropertiesItemPicture(item);
}

CBodyProperties* OpenBodyProperties() { return dynamic_cast<CBodyProperties*>(SlotDialog(kBodyPropertiesWindow, kBodyPropertiesDialog)); }

void CloseSolidProperties() {
  CloseSlotDialog(kBodyPropertiesWindow);
  SetPropertiesSolid(-1);
}

void ShowSolidProperties(int32_t solid) {
  if (!GetSolidRecPtr(solid)) return;
  // Set before anything is redrawn, because the picture is drawn from the properties solid and not
  // from the argument.
  SetPropertiesSolid(solid);
  if (OpenBodyProperties()) {
    ShowRole(solid);
    InvalPicture();
    SelectWorkpiece(solid);
    FillItems(solid);
    return;
  }
  auto* d = new CBodyProperties();
  // Deleting the dialog also clears the properties solid set above, through the destructor.
  if (!d->HasWindow()) {
    delete d;
    return;
  }
  ShowRole(solid);
  SelectWorkpiece(solid);
  FillItems(solid);
  OpenNewDialog(d);
}

void ComputeMassProperties() {
  const int32_t solid = GetPropertiesSolid();
  double values[4] = {0, 0, 0, 0};
  const int32_t n = ComputeSolidMassValues(solid, gAccuracyPosition, values);
  if (n == 0) return;
  char text[32];
  const int16_t items[4] = {kPropsArea, kPropsAreaBound, kPropsVolume, kPropsVolumeBound};
  // values[2] and values[3] go to the volume items even for a sheet or wire, where they are the
  // boundary length and its bound; FillItems has set the label to match.
  for (int32_t i = 0; i < n; ++i) SetText(items[i], FormatMassValue(text, values[i]));
}

void DrawPropertiesPicture() {
  const int32_t solid = GetPropertiesSolid();
  WindowPtr w = GetWindowOfNumber(kBodyPropertiesWindow);
  CGrafPtr port = SolidPicturePort();
  if (!w || !port || !GetSolidRecPtr(solid)) return;
  const int16_t tint = PropertiesTint(solid);
  if (!DrawSolidPictureTinted(solid, port, tint)) {
    // No picture yet: one is rendered, then drawn.
    if (!RenderSolidThumbnail(solid) || !DrawSolidPictureTinted(solid, port, tint)) return;
  }
  Rect dst = TKGetItemRecRect(kBodyPropertiesWindow, kPropsPicture);
  InsetRect(&dst, 3, 3);
  // As large as dst, so CopyBits copies without scaling: an item 70 by 70 leaves 64 by 64 after
  // the inset. Rect's fields run top, left, bottom, right, hence the height first.
  const Rect src{0, 0, int16_t(dst.bottom - dst.top), int16_t(dst.right - dst.left)};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  CopyBits(GetPortBitMapForCopyBits(port), &w->portBits, &src, &dst, srcCopy, nullptr);
  SetPort(saved);
}

void PropertiesItemHit(int16_t item, EventRecord& event) {
  const int16_t w = kBodyPropertiesWindow;
  const int32_t solid = GetPropertiesSolid();
  if (!GetSolidRecPtr(solid)) return;
  // The sliders follow the press from where it was, in the window's coordinates.
  Point where = event.where;
  if (WindowPtr win = GetWindowOfNumber(w)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(win);
    GlobalToLocal(&where);
    SetPort(saved);
  }
  switch (item) {
    case kPropsApplyTolerance:
      // False means the tolerance was refused, and nothing needs redrawing. The call marks the
      // part changed itself, so this case does not.
      if (ApplySolidFacetTolerance(solid, GetItemReal(w, kPropsTolerance))) RefreshTail(solid);
      return;
    case kPropsName: {
      char text[256] = {};
      TKGetItemText(w, kPropsName, text);
      SetSolidName(solid, text);
      // The bag plug-in draws its own labels: it is told the name changed.
      if (FindBaggedSolid(solid) > 0) {
        const BodyBagViewHooks& bag = GetBodyBagViewHooks();
        if (bag.pluginPresent && bag.pluginPresent() && bag.pluginMessage)
          bag.pluginMessage(4100, solid, 3, nullptr);
      }
      if (WindowPtr h = GetWindowOfNumber(kBodyHistoryWindowNumber)) InvalWindowRect(h, &h->portRect);
      SetPartChanged(true);
      return;
    }
    case kPropsComment: {
      char text[256] = {};
      TKGetItemText(w, kPropsComment, text);
      SetSolidComment(solid, text);
      SetPartChanged(true);
      return;
    }
    case kPropsTolerance:
      SliderFromAccuracy(w, kPropsToleranceSlider, kPropsTolerance);
      return;
    case kPropsToleranceSlider:
      TKTrackThrottle(w, item, where);
      AccuracyFromSlider(w, kPropsToleranceSlider, kPropsTolerance);
      return;
    case kPropsCompute:
      ComputeMassProperties();
      return;
    case kPropsAccuracySlider:
      TKTrackThrottle(w, item, where);
      AccuracySliderMoved(w, item, TKGetThrottleValue(w, item));
      return;
    case kPropsWorkpiece: {
      const int16_t chosen = TKTrackPopUp(w, item, true, nullptr);
      if (chosen < 1) return;
      const BodyPropertiesHooks& h = GetBodyPropertiesHooks();
      // The record keeps the part CS of the chosen work piece and not its number, so a missing
      // hook or an answer below 0 leaves the solid as it was.
      const int16_t cs = h.workpieceCS ? h.workpieceCS(chosen) : int16_t(-1);
      if (cs < 0) return;
      if (SolidRec* r = GetSolidRecPtr(solid)) r->wpCs = cs;
      SetPartChanged(true);
      return;
    }
    default:
      break;
  }
  const int32_t type = TypeOfRoleRadio(item);
  if (type < 0) return;
  // Lit first, because EnableWorkpieceItems below reads the radio. Pressing the role the solid
  // already has makes ChangeSolidType answer false, so the part is not marked changed and no
  // render is put out of date.
  TKSetRadioInGroup(w, item, kRoleGroup);
  if (ChangeSolidType(solid, type)) {
    SetPartChanged(true);
    if (const BodyPropertiesHooks& h = GetBodyPropertiesHooks(); h.renderOutOfDate) h.renderOutOfDate();
  }
  EnableWorkpieceItems();
  RefreshTail(solid);
}
