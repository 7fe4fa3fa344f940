/*
 * Puts solids into the selection, or takes them out, by matching their names against a typed
 * pattern. OpenSelectByName allows one dialog at a time, and the dialog's mode is fixed when it is
 * built. The button reads the field and both switches and hands them to SelectSolidsByName, which
 * walks the solid table. The hooks in gHooks link to the stash view and the palette, and the field
 * values are stored when the dialog is destroyed.
 */
#include "ui/dialogs/select_by_name.h"

#include <cctype>
#include <cstring>

#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

SelectByNameHooks gHooks;
constexpr uint8_t kHiddenBit = 0x08;
constexpr int16_t kButtonTexts = 5, kSelectText = 22, kDeselectText = 23;
constexpr int16_t kAlertList = 911, kNoMatchAlert = 52;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void SetSelectByNameHooks(const SelectByNameHooks& hooks) { gHooks = hooks; }

// An empty pattern is contained in every name, so without whole it matches all solids; with whole
// it matches just those with an empty name.
bool SolidNameMatches(const std::string& name, const std::string& pattern, bool whole, bool caseSensitive) {
  const std::string n = caseSensitive ? name : Upper(name), p = caseSensitive ? pattern : Upper(pattern);
  return whole ? n == p : n.find(p) != std::string::npos;
}

int32_t SelectSolidsByName(bool select, const std::string& pattern, bool whole, bool caseSensitive) {
  int32_t matched = 0;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    // The hidden test applies to selecting alone, so a solid hidden after it was selected can
    // still be deselected by name.
    if (!r || !IsSolidLive(s) || (select && (r->attributes & kHiddenBit))) continue;
    char name[256] = {};
    GetSolidName(s, name);
    if (!SolidNameMatches(name, pattern, whole, caseSensitive)) continue;
    if (select) {
      GetSolidSelectList().AddBody(s, true);
      // The view is queried again for each stashed match, so once it reports itself shown, later
      // matches no longer call showStash.
      if (r->stashed && gHooks.stashViewShown && !gHooks.stashViewShown() && gHooks.showStash) gHooks.showStash();
    } else {
      GetSolidSelectList().RemoveBody(s, true);
    }
    ++matched;
  }
  return matched;
}

CName::CName(bool select) : CDlog(kSelectByNameDialog, kSelectByNameWindow, false), select_(select) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitButton(true, w, kByNameButton, 0);
  char title[256] = {};
  getlocalresstr(title, kButtonTexts, select_ ? kSelectText : kDeselectText);
  TKSetItemText(w, kByNameButton, title);
  SelectByNameDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  // The loaded bytes replace the whole array, so the terminator is set again before the pattern is
  // used as a C string.
  d.pattern[255] = 0;
  TKInitCheck(true, d.wholeName, w, kByNameWhole, 0);
  TKInitCheck(true, d.caseSensitive, w, kByNameCase, 0);
  TKInitEditText(true, w, kByNameField, 3, 5, 0);
  TKSetItemText(w, kByNameField, d.pattern);
  SelectDialogItemTextSlot(w, kByNameField);
  SetDefaultItem(kByNameButton);
  ShowWindowSlot(w, true);
}

CName::~CName() {
  // Saving has to happen here, since a base destructor can no longer dispatch to this class's
  // SaveValues.
  if (HasWindow()) SaveValues();
}

void CName::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  SelectByNameDefaults d;
  // Clears the "NONE" that the struct starts with, so an empty field is not saved with it.
  std::memset(d.pattern, 0, sizeof d.pattern);
  TKGetItemTextN(w, kByNameField, d.pattern, 256);
  d.pattern[255] = 0;
  d.caseSensitive = TKGetItemValue(w, kByNameCase) ? 1 : 0;
  d.wholeName = TKGetItemValue(w, kByNameWhole) ? 1 : 0;
  defaults->Save(&d, sizeof d);
}

void CName::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  if (item == kByNameWhole || item == kByNameCase) {
    TKToggleCheck(w, item);
    return;
  }
  if (item != kByNameButton) return;
  char pattern[256] = {};
  TKGetItemTextN(w, kByNameField, pattern, 256);
  const int32_t matched = SelectSolidsByName(select_, pattern, TKGetItemValue(w, kByNameWhole) != 0,
                                             TKGetItemValue(w, kByNameCase) != 0);
  if (matched > 0) {
    if (gHooks.refreshPaletteButtons) gHooks.refreshPaletteButtons();
  } else {
    OK_Alert(kAlertList, kNoMatchAlert);
  }
}

bool OpenSelectByName(bool select) {
  if (CDlog* open = DialogObjectOf(kSelectByNameWindow)) {
    if (auto* d = dynamic_cast<CName*>(open); d && d->SelectMode() == select) {
      d->Select();
      return true;
    }
    CloseSlotWindow(kSelectByNameWindow);
    // If the slot still holds the same pointer, closing did not destroy the object, so it is
    // deleted here before a new one is made.
    if (DialogObjectOf(kSelectByNameWindow) == open) delete open;
  }
  CName* d = new CName(select);
  if (!d->HasWindow()) {
    delete d;
    return false;
  }
  d->Open();
  return true;
}
