/*
 * Builds five small dialogs and connects them to selection, spline and toolpath commands. A
 * constructor sets up the window's items by number and shows the window last, ItemHit reacts to
 * clicks and edits, and SaveValues carries the choices into the dialog's stored defaults where it
 * has any to keep. Since a window may fail to open, the constructors and ItemHit methods check
 * HasWindow before touching items. Free functions open a dialog, bring forward one already open,
 * or read stored choices without one.
 */
#include "ui/dialogs/small_dialogs.h"

#include <cstring>

#include "document/defaults/dlog_records.h"
#include "document/partio/dlog_defaults.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "document/op_path_transforms.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "pathdata/curvetools/segment_commands.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

SmallDialogHooks gHooks;
constexpr int16_t kButtonTexts = 5, kSelectText = 22, kDeselectText = 23;
constexpr uint8_t kSolidHiddenBit = 0x08;

void Refresh() {
  if (gHooks.refreshPaletteButtons) gHooks.refreshPaletteButtons();
}

}  // namespace

void SetSmallDialogHooks(const SmallDialogHooks& hooks) { gHooks = hooks; }

// ---- Select by reference --------------------------------------------------------------------

bool SelectByReference(bool select, const char* label) {
  // The parser is given a counted string: "P1" becomes the bytes 2, 'P', '1'. A null label gives
  // length 0, and a label over 255 bytes is cut because the length must fit in one byte.
  unsigned char counted[256];
  const size_t n = label ? std::min<size_t>(std::strlen(label), 255) : 0;
  counted[0] = uint8_t(n);
  if (n) std::memcpy(counted + 1, label, n);
  const GeoRef ref = ParseGeoRefText(counted);
  if (ref.type == kGeoNone) return false;
  if (ref.type == kGeoSolid) {
    if (!IsSolidLive(ref.slot)) return false;
    const SolidRec* r = GetSolidRecPtr(ref.slot);
    if (select) {
      // A hidden body is refused for selecting, but the other branch can still deselect one.
      if (!r || (r->attributes & kSolidHiddenBit)) return false;
      GetSolidSelectList().AddBody(ref.slot, true);
    } else {
      GetSolidSelectList().RemoveBody(ref.slot, true);
    }
  } else {
    if (!IsValidGeo(ref)) return false;
    if (select) {
      if (IsGeoHidden(GetCurWG(), ref)) return false;
      GetGeoSelectList().Add(ref, true);
    } else {
      GetGeoSelectList().Remove(ref, true);
    }
  }
  Refresh();
  return true;
}

CReference::CReference(bool select) : CDlog(kReferenceDialog, kReferenceWindow, false), select_(select) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, 1, 0);
  char title[256] = {};
  getlocalresstr(title, kButtonTexts, select_ ? kSelectText : kDeselectText);
  TKSetItemText(w, 1, title);
  TKInitEditText(true, w, 2, 3, kTKCheckNone, 0);
  char label[256] = "P1";
  if (defaults) defaults->Load(label, sizeof label);
  // Load fills the buffer with raw bytes, so the end of the string is forced in case none of them
  // is zero.
  label[255] = 0;
  TKSetItemText(w, 2, label);
  SelectDialogItemTextSlot(w, 2);
  SetDefaultItem(1);
  ShowWindowSlot(w, true);
}

CReference::~CReference() {
  // Saved here because the base destructor can no longer reach this class's SaveValues: by then
  // the derived part is gone.
  if (HasWindow()) SaveValues();
}

void CReference::SaveValues() {
  if (!HasWindow() || !defaults) return;
  // The record is the full 256 bytes; clearing them first keeps stray stack contents out of what
  // is saved.
  char label[256] = {};
  TKGetItemTextN(GetWindowNumber(), 2, label, 256);
  defaults->Save(label, sizeof label);
}

void CReference::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow() || item != 1) return;
  char label[256] = {};
  TKGetItemTextN(GetWindowNumber(), 2, label, 256);
  SelectByReference(select_, label);
}

bool OpenReferenceDialog(bool select) {
  if (CDlog* open = DialogObjectOf(kReferenceWindow)) {
    // Both modes share one window, and the button title is set in the constructor, so a dialog in
    // the other mode is closed and a new one built.
    if (auto* d = dynamic_cast<CReference*>(open); d && d->SelectMode() == select) {
      d->Select();
      return true;
    }
    CloseSlotWindow(kReferenceWindow);
    // Closing may already have destroyed the object. It is deleted here just when the slot still
    // holds the same pointer, which avoids deleting it twice.
    if (DialogObjectOf(kReferenceWindow) == open) delete open;
  }
  return OpenNewDialog(new CReference(select));
}

// ---- The rotary milling question ------------------------------------------------------------

CRotMillAlert::CRotMillAlert() : CDlog(kRotMillDialog, kRotMillWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, 1, 0);
  for (int16_t item : {2, 9, 10}) TKInitStaticText(true, w, item, 0);
  TKInitFrame(false, w, 11, -1);
  for (int16_t i = 3; i <= 5; ++i) TKInitRadio(true, 1, i == 5, w, i, 0);
  for (int16_t i = 6; i <= 8; ++i) TKInitRadio(true, 2, i == 8, w, i, 0);
  // Comes after the radio buttons are set up, since it reads items 4 and 5 to decide on the second
  // group.
  UpdateEnabling();
  // The record made now when missing, so that the answer can be stored; the question always
  // starts from its own choices.
  int32_t stored[2] = {2, 2};
  if (defaults) defaults->Load(stored, sizeof stored);
  SetDefaultItem(1);
  ShowWindowSlot(w, true);
}

CRotMillAlert::~CRotMillAlert() {
  if (HasWindow()) SaveValues();
}

// The second group matters only while the first asks for one of its last two choices.
void CRotMillAlert::UpdateEnabling() {
  const int16_t w = GetWindowNumber();
  const bool on = TKGetItemValue(w, 4) || TKGetItemValue(w, 5);
  for (int16_t item : {6, 7, 8, 10}) TKEnableItem(w, item, on);
}

void CRotMillAlert::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  if (item >= 3 && item <= 8) {
    TKSetRadio(w, item);
    UpdateEnabling();
  } else if (item == 1) {
    SaveValues();
    SetModalDone(true);
  }
}

void CRotMillAlert::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  // A choice is the offset within its group: item 4 stores 4 - 3 = 1, item 8 stores 8 - 6 = 2. The
  // second group is stored even while it is disabled, so a reader has to look at the first choice
  // too.
  int32_t choices[2] = {2, 2};
  for (int16_t i = 3; i <= 5; ++i)
    if (TKGetItemValue(w, i)) choices[0] = i - 3;
  for (int16_t i = 6; i <= 8; ++i)
    if (TKGetItemValue(w, i)) choices[1] = i - 6;
  defaults->Save(choices, sizeof choices);
}

void ShowRotMillAlert() {
  auto* d = new CRotMillAlert();
  if (!OpenNewDialog(d)) return;
  if (qvi_GetSilent() || IsScript()) return;  // shown only; the stored choices count
  // Runs the question until it is answered; the window is closed right after, so d must not be
  // used any further.
  d->RunModal(1, 0);
  CloseSlot(kRotMillWindow);
}

RotMillChoices GetRotMillChoices() {
  // Reads the stored answer by window number, without a dialog being open. Where nothing is
  // loaded, both choices stay at 2, the third option of each group.
  int32_t choices[2] = {2, 2};
  DlogDefaults(kRotMillWindow).Load(choices, sizeof choices);
  return RotMillChoices{choices[0], choices[1]};
}

// ---- The selection preference ---------------------------------------------------------------

CSelectionPref::CSelectionPref() : CDlog(kSelectionPrefDialog, kSelectionPrefWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(false, w, 1, 0);
  TKInitNumericEditText(true, w, 2, 3, kTKCheckNonNegative, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {4, 5}) TKInitStaticText(true, w, item, 0);
  SetItemReal(w, 2, GetSelectionDefs());
  SelectDialogItemTextSlot(w, 2);
  SetDefaultItem(1);
  ShowWindowSlot(w, true);
}

// Stored only by Apply.
void CSelectionPref::SaveValues() {}

void CSelectionPref::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  if (item == 2) {
    // After an edit Apply is enabled if the field differs from the stored value; typing the old
    // number back disables it again.
    TKEnableItem(w, 1, GetItemReal(w, 2) != GetSelectionDefs());
  } else if (item == 1 && TKIsItemEnabled(w, 1)) {
    StoreSelectionDefs(GetItemReal(w, 2));
    TKEnableItem(w, 1, false);
  }
}

void OpenSelectionPref() {
  if (dynamic_cast<CSelectionPref*>(DialogObjectOf(kSelectionPrefWindow))) {
    SelectSlot(kSelectionPrefWindow, 1);
    return;
  }
  OpenNewDialog(new CSelectionPref());
}

// ---- Segmenting splines ---------------------------------------------------------------------

CSegSpline::CSegSpline(bool allWorkgroups) : CDlog(kSegSplineDialog, kSegSplineWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, 1, 0);
  // The tolerance must be above 0: the toolkit refuses 0 and negative entries.
  TKInitNumericEditText(true, w, 2, 3, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // The check box follows the opening call and is not part of the saved record, unlike the
  // tolerance and the line choice.
  TKInitCheck(true, allWorkgroups ? 1 : 0, w, 5, 0);
  SegSplineDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  TKInitRadio(true, 1, d.linesOnly != 0, w, 6, 0);
  TKInitRadio(true, 1, d.linesOnly == 0, w, 7, 0);
  SetItemRealPlaces(w, 2, d.tolerance, 10);
  SelectDialogItemTextSlot(w, 2);
  UpdateOK();
  SetDefaultItem(1);
  ShowWindowSlot(w, true);
}

CSegSpline::~CSegSpline() {
  if (HasWindow()) SaveValues();
}

void CSegSpline::UpdateOK() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  // Whether OK is allowed is decided by the segment command from the two choices, so this runs
  // after a change of either and after the command itself.
  TKEnableItem(w, 1, SegmentSplineDialogCanOK(TKGetItemValue(w, 6) != 0, TKGetItemValue(w, 5) != 0));
}

void CSegSpline::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  SegSplineDefaults d;
  d.tolerance = GetItemReal(w, 2);
  d.linesOnly = TKGetItemValue(w, 6) ? 1 : 0;
  defaults->Save(&d, sizeof d);
}

void CSegSpline::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  switch (item) {
    case 1:
      if (!TKIsItemEnabled(w, 1)) return;
      SegmentSplineDialogOK(GetItemReal(w, 2), TKGetItemValue(w, 6) != 0, TKGetItemValue(w, 5) != 0);
      UpdateOK();
      return;
    case 5:
      TKToggleCheck(w, 5);
      UpdateOK();
      return;
    case 6:
    case 7:
      TKSetRadio(w, item);
      UpdateOK();
      return;
    default:
      return;
  }
}

void OpenSegSpline(bool allWorkgroups) {
  // An open dialog is brought forward with its check box as it was; allWorkgroups takes effect on
  // a new one.
  if (CSegSpline* open = dynamic_cast<CSegSpline*>(DialogObjectOf(kSegSplineWindow))) {
    open->Select();
    return;
  }
  OpenNewDialog(new CSegSpline(allWorkgroups));
}

void RefreshSegSplineOK() {
  if (CSegSpline* open = dynamic_cast<CSegSpline*>(DialogObjectOf(kSegSplineWindow))) open->UpdateOK();
}

// ---- Scaling the selected operations' toolpaths --------------------------------------------

namespace {
constexpr int16_t kScaleFields[4] = {4, 6, 8, 10};
// The record is packed: its doubles are read and written by their bytes.
void* ScaleField(ScaleTpDefaults& r, int16_t item) {
  // Null marks an item that is no number field; StoreItem and LoadItem use it to tell fields from
  // other items.
  switch (item) {
    case 4: return &r.uniform;
    case 6: return &r.x;
    case 8: return &r.y;
    case 10: return &r.z;
    default: return nullptr;
  }
}
}  // namespace

CScaleTp::CScaleTp() : CDlog(kScaleTpDialog, kScaleTpWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  // Loaded before the items are made, because the radio buttons and fields take their values from
  // rec_.
  if (defaults) defaults->Load(&rec_, sizeof rec_);
  TKInitButton(true, w, 1, 0);
  // Mode 2 is per axis; another value, even one that is not 1, shows as uniform.
  TKInitRadio(true, 1, rec_.mode != 2, w, 2, 0);
  TKInitRadio(true, 1, rec_.mode == 2, w, 3, 0);
  for (int16_t item : kScaleFields) {
    TKInitNumericEditText(true, w, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    LoadItem(item);
  }
  for (int16_t item : {12, 13, 14}) TKInitStaticText(true, w, item, 0);
  Refresh();
  ShowMode();
  SetDefaultItem(1);
  ShowWindowSlot(w, true);
}

CScaleTp::~CScaleTp() {
  if (HasWindow()) SaveValues();
}

void CScaleTp::SaveValues() {
  // Saves rec_ and reads nothing from the window, so the record has to be kept current by
  // StoreItem.
  if (defaults) defaults->Save(&rec_, sizeof rec_);
}

int16_t CScaleTp::StoreItem(int16_t item) {
  const int16_t w = GetWindowNumber();
  if (item == 2 || item == 3) {
    // Read from the radio button, so TKSetRadio has to come first.
    rec_.mode = TKGetItemValue(w, 2) ? 1 : 2;
    return 1;
  }
  if (void* v = ScaleField(rec_, item)) {
    const double value = GetItemReal(w, item);
    std::memcpy(v, &value, sizeof value);
    return 1;
  }
  return 0;
}

int16_t CScaleTp::LoadItem(int16_t item) {
  if (void* v = ScaleField(rec_, item)) {
    double value = 0;
    std::memcpy(&value, v, sizeof value);
    SetItemReal(GetWindowNumber(), item, value);
    return 1;
  }
  return 0;
}

// Uniform: item 4 alone; per axis: 6, 8 and 10. The first shown field's text selected.
void CScaleTp::ShowMode() {
  const int16_t w = GetWindowNumber();
  const bool perAxis = rec_.mode == 2;
  TKSetItemVisible(w, 4, !perAxis);
  for (int16_t item : {6, 8, 10, 12, 13, 14}) TKSetItemVisible(w, item, perAxis);
  // Comes after the visibility changes so that the selected text is in a field that is shown.
  SelectDialogItemTextSlot(w, perAxis ? 6 : 4);
}

// The axis names of the first selected operation's CS.
void CScaleTp::Refresh() {
  if (HasWindow()) {
    // The current CS stands when no operation has tile flags; otherwise the lowest-numbered
    // operation that has them decides.
    int16_t cs = GetCurCS();
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpTileFlags(op) != 0) {
        cs = GetOpCS(op);
        break;
      }
    for (int32_t k = 0; k < 3; ++k) {
      Str255 label;
      GetAxisLabelStr(label, cs, k, false, nullptr, nullptr);
      char text[256];
      // The label is counted: its first byte is the length, at most 255, so the text and its
      // closing zero fit in 256 bytes.
      std::memcpy(text, label + 1, label[0]);
      text[label[0]] = 0;
      TKSetItemText(GetWindowNumber(), int16_t(12 + k), text);
    }
  }
  CDlog::Refresh();
}

void CScaleTp::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  if (item == 2 || item == 3) {
    TKSetRadio(w, item);
    StoreItem(item);
    ShowMode();
    return;
  }
  // Records an edit at once, so the saved record keeps up with the window; for item 1 it does
  // nothing.
  StoreItem(item);
  if (item == 1) {
    // The four fields are read again, hidden ones included, so the request is built from what the
    // window holds now.
    for (int16_t f : kScaleFields) StoreItem(f);
    OpScaleRequest r;
    r.mode = rec_.mode;
    r.uniform = rec_.uniform;
    r.x = rec_.x, r.y = rec_.y, r.z = rec_.z;
    ScaleSelectedOps(r);
  }
}

void OpenScaleTp() {
  if (dynamic_cast<CScaleTp*>(DialogObjectOf(kScaleTpWindow))) {
    SelectSlot(kScaleTpWindow, 1);
    return;
  }
  OpenNewDialog(new CScaleTp());
}
