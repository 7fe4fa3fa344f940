/*
 * Runs the window that offsets or hollows the selected solids, with its mode held by a pair of
 * picture buttons rather than by a field. The constructor builds the items and fills them from the
 * stored defaults, ItemHit reads them back at the moment of Apply, and SaveValues writes them to
 * the defaults again. The free functions find the dialog through its window slot, so they work on
 * whichever instance is open there and do nothing to a null one.
 */
#include "solids/dialogs/shell_dialog.h"

#include <string>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "services/callback_lists.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "solids/build/solid_history.h"
#include "solids/operations/shell_ops.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/palette_dialog_kit.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kModeGroup = 1;
constexpr int16_t kTitleTexts = 50, kOffsetTitle = 10, kShellTitle = 11;

}  // namespace

int16_t GetShellDialogId() { return kShellDialogId; }

CShellOff::CShellOff() : CDlog(kShellDialogId, kShellDialogSlot, false) {
  const int16_t s = GetWindowNumber();
  solidpalettes::SetEditFont(s);
  solidpalettes::InitActionButton(s);
  ShellDefaults d;
  // The record starts at offset mode and 0.5, and these values stand when there is no defaults
  // object.
  if (defaults) defaults->Load(&d, sizeof d);
  const bool offset = d.offsetMode != 0;
  TKInitPictureButton(true, offset, s, kShellOffsetButton, 0, kModeGroup);
  TKInitPictureButton(true, !offset, s, kShellShellButton, 0, kModeGroup);
  TKInitNumericEditText(true, s, kShellDistance, 5, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SetItemRealValue(s, kShellDistance, d.distance);
  TKSetItemValue(s, kShellOffsetButton, offset ? 1 : 0, true);
  TKSetItemValue(s, kShellShellButton, offset ? 0 : 1, true);
  SetShellDialogTitle(this, offset);
  // The range 0 to 32767 selects the whole text, so typing replaces the old distance.
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kShellDistance, 0, 32767);
  SetDefaultItem(kShellApply);
  if (HasWindow()) NoteSolidPaletteWindow(kShellDialogSlot, true);
}

CShellOff::~CShellOff() {
  // Comes first because the mode and distance are read from the window's items, which must still
  // be there.
  SaveValues();
  if (HasWindow()) NoteSolidPaletteWindow(kShellDialogSlot, false);
  // The advanced-solids palette's offset button comes up with the dialog.
  CAdvSolids::SetOpButton(kOpShell, false);
}

bool CShellOff::OffsetMode() const { return TKGetItemValue(GetWindowNumber(), kShellOffsetButton) != 0; }

void CShellOff::SaveValues() {
  if (!HasWindow() || !defaults) return;
  ShellDefaults d;
  d.offsetMode = OffsetMode() ? 1 : 0;
  d.distance = GetItemReal(GetWindowNumber(), kShellDistance);
  defaults->Save(&d, sizeof d);
}

int16_t CShellOff::GetItemPictID(int16_t item, int16_t variant) {
  // Other items take their picture from their number: the offset button, item 2, gives 31544, and
  // 31644 as variant 1. Apply has its own pair, 30080 and 30081 while editing, which variant 1
  // raises to 30180 and 30181.
  int32_t id = item == kShellApply ? (IsEditing() ? 30081 : 30080) : 31542 + item;
  if (variant == 1) id += 100;
  return int16_t(id);
}

void CShellOff::ItemHit(int16_t item, EventRecord& event) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case kShellApply:
      if (!TKTrackDrawnButton(s, item)) return;
      // The first argument is true for shell mode, the reverse of OffsetMode, and the last is true
      // when the option key is up.
      OffsetSolids(!OffsetMode(), GetItemReal(s, kShellDistance), !EventHasOptionKey(&event));
      return;
    case kShellOffsetButton:
    case kShellShellButton:
      TKSelectPictButton(s, item, false);
      // The title follows the button that was hit, so it needs no second look at the item values.
      SetShellDialogTitle(this, item == kShellOffsetButton);
      return;
    default:
      return;
  }
}

CShellOff* OpenShellOff() { return dynamic_cast<CShellOff*>(SlotDialog(kShellDialogSlot, kShellDialogId)); }

void OpenShellDialog(bool open) {
  if (open) {
    // The cast in OpenShellOff gives null when the slot holds a dialog of another class, and a new
    // one is then made.
    if (OpenShellOff()) {
      SelectSlot(kShellDialogSlot, 1);
      return;
    }
    OpenNewDialog(new CShellOff());
    return;
  }
  CloseSlotDialog(kShellDialogSlot);
}

void SetShellDialogValues(CShellOff* dialog, bool offsetMode, double distance) {
  if (!dialog) return;
  const int16_t s = dialog->GetWindowNumber();
  SetItemRealValue(s, kShellDistance, distance);
  TKSetItemValue(s, kShellOffsetButton, offsetMode ? 1 : 0, true);
  TKSetItemValue(s, kShellShellButton, offsetMode ? 0 : 1, true);
}

void SetShellDialogTitle(CShellOff* dialog, bool offsetMode) {
  WindowPtr w = dialog ? dialog->GetWindow() : nullptr;
  if (!w) return;
  setwtitle(w, solidpalettes::Text(kTitleTexts, offsetMode ? kOffsetTitle : kShellTitle).c_str());
}
