/*
 * Turns a typed number into a change of the solid selection: the dialog reads its text field,
 * walks the solid table from index 1 to SolidCount(), and adds or removes the matching solids. The
 * mode fixed at construction picks both the button's title and the direction. The hooks are tested
 * before each call, so any of them may stay empty. The typed number goes back to the defaults when
 * the dialog is destroyed.
 */
#include "ui/dialogs/by_body_id.h"

#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

#include <cstdio>
#include <cstdlib>

namespace {

ByBodyIdHooks gHooks;

constexpr uint8_t kHiddenBit = 0x08;
constexpr int16_t kButtonTexts = 5, kSelectText = 22, kDeselectText = 23;
constexpr int16_t kAlertList = 911, kNoSuchBodyAlert = 116;

// Only the low 32 bits take part, so a body id of 4294967301 matches a typed 5.
bool Matches(const SolidRec& r, int32_t id) { return int32_t(uint32_t(r.bodyId)) == id; }

int32_t TypedId(int16_t window) {
  char text[256] = {};
  TKGetItemText(window, kByBodyIdField, text);
  return int32_t(std::atoi(text));
}

}  // namespace

void SetByBodyIdHooks(const ByBodyIdHooks& hooks) { gHooks = hooks; }

int32_t SelectSolidByBodyId(int32_t id) {
  int32_t matched = 0;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (!r || !IsSolidLive(s) || (r->attributes & kHiddenBit) || !Matches(*r, id)) continue;
    if (r->stashed && gHooks.stashWindowShown && !gHooks.stashWindowShown() && gHooks.showStashWindow)
      gHooks.showStashWindow();
    GetSolidSelectList().AddBody(s, true);
    ++matched;
  }
  return matched;
}

int32_t DeselectSolidByBodyId(int32_t id) {
  int32_t matched = 0;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    // Unlike selecting, this does not test the hidden bit, so a solid hidden after it was selected
    // can still be taken out. The count is of matching solids, selected before or not.
    if (!r || !IsSolidLive(s) || !Matches(*r, id)) continue;
    GetSolidSelectList().RemoveBody(s, true);
    ++matched;
  }
  return matched;
}

CByBodyID::CByBodyID(int32_t mode) : CDlog(kByBodyIdDialog, kByBodyIdWindow, false), mode_(mode) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, kByBodyIdButton, 5);
  char title[256] = {};
  getlocalresstr(title, kButtonTexts, mode_ == 1 ? kSelectText : kDeselectText);
  TKSetItemText(w, kByBodyIdButton, title);
  TKInitEditText(true, w, kByBodyIdField, kByBodyIdFrame, 5, 5);
  int32_t stored = 0;
  if (defaults) defaults->Load(&stored, sizeof stored);
  char text[16];
  // The longest value, -2147483648, needs 12 bytes with its terminator, so 16 are enough.
  std::snprintf(text, sizeof text, "%d", int(stored));
  TKSetItemText(w, kByBodyIdField, text);
  SelectDialogItemTextSlot(w, kByBodyIdField);
  SetDefaultItem(kByBodyIdButton);
}

// The field has to be read here, before the base destructor runs.
CByBodyID::~CByBodyID() { SaveValues(); }

void CByBodyID::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int32_t id = TypedId(GetWindowNumber());
  defaults->Save(&id, sizeof id);
}

void CByBodyID::ItemHit(int16_t item, EventRecord&) {
  if (item != kByBodyIdButton) return;
  const int32_t id = TypedId(GetWindowNumber());
  const int32_t matched = mode_ == 1 ? SelectSolidByBodyId(id) : DeselectSolidByBodyId(id);
  if (matched > 0) {
    if (gHooks.refreshPaletteButtons) gHooks.refreshPaletteButtons();
  } else {
    OK_Alert(kAlertList, kNoSuchBodyAlert);
  }
}

int16_t CByBodyID::GetHelpIndex(int16_t item, int16_t) {
  if (item == kByBodyIdButton) return 23401;
  if (item == kByBodyIdField) return 23402;
  return -1;
}

bool OpenByBodyID(int32_t mode) {
  if (CDlog* open = DialogObjectOf(kByBodyIdWindow)) {
    if (auto* d = dynamic_cast<CByBodyID*>(open); d && d->Mode() == mode) {
      d->Select();
      return true;
    }
    CloseSlotWindow(kByBodyIdWindow);
    // Closing may already have destroyed the object, so it is deleted only if the slot still holds
    // the same pointer; without this test it could be freed twice.
    if (DialogObjectOf(kByBodyIdWindow) == open) delete open;
  }
  CByBodyID* d = new CByBodyID(mode);
  if (!d->HasWindow()) {
    delete d;
    return false;
  }
  d->Open();
  return true;
}
