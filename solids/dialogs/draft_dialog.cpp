/*
 * Runs the draft dialog from its defaults record to the draft command. The constructor fills the
 * angle field from the record, a hit on the apply button hands the field's current value to
 * DraftFaces, and the destructor writes it back. The field itself holds the angle in between, so
 * no member mirrors it. The window's slot identifies the open dialog, which keeps it to one at a
 * time.
 */
#include "solids/dialogs/draft_dialog.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "services/callback_lists.h"
#include "platform/window_slots.h"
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

int16_t GetDraftDialogId() { return kDraftDialogId; }

CDraft::CDraft() : CDlog(kDraftDialogId, kDraftDialogSlot, false) {
  const int16_t s = GetWindowNumber();
  solidpalettes::SetEditFont(s);
  solidpalettes::InitActionButton(s);
  TKInitNumericEditText(true, s, kDraftAngle, 3, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  DraftDefaults d;
  // With no defaults store the field starts at the struct's own 0.2 degrees.
  if (defaults) defaults->Load(&d, sizeof d);
  SetItemRealValue(s, kDraftAngle, d.angle);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kDraftAngle, 0, 32767);
  SetDefaultItem(kDraftApply);
  if (HasWindow()) NoteSolidPaletteWindow(kDraftDialogSlot, true);
}

CDraft::~CDraft() {
  // Has to be called here: once the base destructor runs, a virtual call no longer reaches this
  // class's version.
  SaveValues();
  if (HasWindow()) NoteSolidPaletteWindow(kDraftDialogSlot, false);
  // The advanced-solids palette's draft button comes up with the dialog.
  CAdvSolids::SetOpButton(kOpDraft, false);
}

void CDraft::SaveValues() {
  if (!HasWindow() || !defaults) return;
  DraftDefaults d;
  d.angle = GetItemReal(GetWindowNumber(), kDraftAngle);
  defaults->Save(&d, sizeof d);
}

int16_t CDraft::GetItemPictID(int16_t item, int16_t variant) {
  if (item != kDraftApply) return -1;
  // The two states add up: while editing, variant 1 gives 30081 + 100 = 30181.
  return int16_t((IsEditing() ? 30081 : 30080) + (variant == 1 ? 100 : 0));
}

void CDraft::ItemHit(int16_t item, EventRecord& event) {
  const int16_t s = GetWindowNumber();
  if (item != kDraftApply || !TKTrackDrawnButton(s, item)) return;
  // With the option key the drafted solid comes beside its input instead of replacing it.
  DraftFaces(GetItemReal(s, kDraftAngle), !EventHasOptionKey(&event));
}

// The cast gives null for an empty slot and also for an object of another class in it.
CDraft* OpenDraft() { return dynamic_cast<CDraft*>(SlotDialog(kDraftDialogSlot, kDraftDialogId)); }

void OpenDraftDialog(bool open) {
  if (open) {
    if (OpenDraft()) {
      SelectSlot(kDraftDialogSlot, 1);
      return;
    }
    OpenNewDialog(new CDraft());
    return;
  }
  CloseSlotDialog(kDraftDialogSlot);
}

void SetDraftDialogAngle(CDraft* dialog, double angle) {
  if (dialog) SetItemRealValue(dialog->GetWindowNumber(), kDraftAngle, angle);
}
