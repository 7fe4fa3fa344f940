#pragma once
// The dialog toolkit's item state, headless: per window number, the value, kind, title,
// visibility, enabling, menu and handler of each item the set-up code gives it. The process
// dialogs set their items up here, read the user's entries back and show derived values; a
// test (or a script) drives a dialog by setting an item and calling its handler.
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>
#include <vector>

// Kept apart from the toolkit's calls of the same names until its callers move to them.
namespace tkstandin {

enum class TKItemKind : int32_t {
  kNone,
  kNumeric,
  kCheck,
  kRadio,
  kPopUp,
  kStaticText,
  kUserText,
  kTextPicture,
  kPicture,
};

using TKItemHandler = void (*)(int16_t item);
// A pick callback of a position item: the item, and either a picked point (pointGiven) or an
// entity reference {index, type}.
struct TKPick {
  bool pointGiven = false;
  double x = 0, y = 0, z = 0;
  int32_t refIndex = -1;
  int32_t refType = 11;
};
using TKPickCallback = void (*)(int16_t window, int16_t item, const TKPick& pick);
// True when the item's shown value counts as a change.
using TKChangeCheck = bool (*)(int16_t item);

struct TKItemState {
  TKItemKind kind = TKItemKind::kNone;
  double real = 0;       // numeric items
  int32_t value = 0;     // checks and radios 0/1, pop-ups the 1-based entry
  int16_t numericKind = 0;  // 11, 17 or 0 for the plain kind
  int16_t menuId = 0;    // pop-ups
  int16_t group = 0;     // radios: the first item of the group
  bool visible = true;
  bool enabled = true;
  std::string title;
  Rect rect{};                       // local to the window; empty until the set-up gives one
  std::vector<std::string> entries;  // pop-ups: the menu's entry texts, entry 1 first
  int16_t pictId = -1;               // picture buttons: the picture shown
  TKItemHandler handler = nullptr;
  TKPickCallback pick = nullptr;
  TKChangeCheck changeCheck = nullptr;
};

// Forgets every item of the window (the set-up of an opening dialog starts here).
void TKResetWindowItems(int16_t window);
// The item's state; a default (kind none) for an item never set up.
const TKItemState& TKItem(int16_t window, int16_t item);

void TKInitNumericEditText(int16_t window, int16_t item, double value, TKItemHandler handler,
                           int16_t numericKind = 0, TKPickCallback pick = nullptr,
                           TKChangeCheck changeCheck = nullptr);
void TKInitCheck(int16_t window, int16_t item, bool on, TKItemHandler handler = nullptr);
// A radio group of the given items; the chosen one (or none when it is not among them) is on.
void TKInitRadio(int16_t window, const std::vector<int16_t>& items, int16_t chosen,
                 TKItemHandler handler = nullptr);
void TKInitPopUp(int16_t window, int16_t item, int16_t menuId, int32_t entry,
                 TKItemHandler handler = nullptr);
void TKInitStaticText(int16_t window, int16_t item, const std::string& text);
void TKInitUserText(int16_t window, int16_t item);
void TKInitTextPictCOCO(int16_t window, int16_t item, const std::string& text, int16_t fontRecord,
                        bool on);
void TKInitPicture(int16_t window, int16_t item);

// Checks and radios: 0 or 1; pop-ups: the entry. Setting a radio on turns its group's others off.
int32_t TKGetItemValue(int16_t window, int16_t item);
void TKSetItemValue(int16_t window, int16_t item, int32_t value);
// The item that is on in the radio group of `item`, 0 when none.
int16_t TKGetRadioGroupChoice(int16_t window, int16_t item);
int32_t TKGetPopUpValue(int16_t window, int16_t item);
void TKSetPopUpValue(int16_t window, int16_t item, int32_t entry);
void TKSetItemTitle(int16_t window, int16_t item, const std::string& title);
void TKSetItemVisible(int16_t window, int16_t item, bool visible);
void TKEnableItem(int16_t window, int16_t item, bool enabled);
void TKSetItemRect(int16_t window, int16_t item, const Rect& r);
void TKSetItemPicture(int16_t window, int16_t item, int16_t pictId);
// The pop-up's entry texts (entry 1 first) and the text of its current entry ("" when none).
void TKSetPopUpEntries(int16_t window, int16_t item, const std::vector<std::string>& entries);
std::string TKGetPopUpText(int16_t window, int16_t item);

// The real value of a numeric item, and the value it shows.
double GetItemReal(int16_t window, int16_t item, int32_t flag = 0);
void SetItemRealValue(int16_t window, int16_t item, double value);

// The user changed the item: runs its handler (with the change check first, when it has one).
void TKNotifyItemChanged(int16_t window, int16_t item);
// A pick for a position item: runs its pick callback.
void TKNotifyItemPicked(int16_t window, int16_t item, const TKPick& pick);

// Numbered lists of dialog items that a dialog keeps in step with the record (created on first
// use).
void AppendSyncListItem(int16_t list, int16_t item);
const std::vector<int16_t>& GetSyncList(int16_t list);
void ClearSyncList(int16_t list);

}  // namespace tkstandin
using namespace tkstandin;
