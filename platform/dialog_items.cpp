/*
 * Keeps dialog item state in one map keyed by window number and item number, and the numbered sync
 * lists in a second map. Set-up calls and setters go through At, which creates a missing entry,
 * while the item readers go through TKItem, which creates none and falls back to a default state.
 * The notify calls at the end run the function pointers that the set-up stored. A window's entries
 * last until TKResetWindowItems removes them.
 */
#include "platform/dialog_items.h"

#include <map>
#include <utility>

namespace tkstandin {

namespace {

using ItemKey = std::pair<int16_t, int16_t>;

std::map<ItemKey, TKItemState>& Items() {
  static std::map<ItemKey, TKItemState> items;
  return items;
}

std::map<int16_t, std::vector<int16_t>>& SyncLists() {
  static std::map<int16_t, std::vector<int16_t>> lists;
  return lists;
}

// Creates a default state for an unknown item, so a setter may run before the item's Init call.
// The Init calls write just their own fields; title, visibility and the rest keep earlier values
// unless the window was reset first.
TKItemState& At(int16_t window, int16_t item) { return Items()[ItemKey{window, item}]; }

}  // namespace

void TKResetWindowItems(int16_t window) {
  auto& items = Items();
  // erase gives the next iterator, so the loop advances by hand only past entries it keeps.
  // References that TKItem gave out for this window end here.
  for (auto it = items.begin(); it != items.end();) {
    if (it->first.first == window)
      it = items.erase(it);
    else
      ++it;
  }
}

const TKItemState& TKItem(int16_t window, int16_t item) {
  static const TKItemState kNone;
  auto it = Items().find(ItemKey{window, item});
  return it == Items().end() ? kNone : it->second;
}

void TKInitNumericEditText(int16_t window, int16_t item, double value, TKItemHandler handler,
                           int16_t numericKind, TKPickCallback pick, TKChangeCheck changeCheck) {
  TKItemState& s = At(window, item);
  s.kind = TKItemKind::kNumeric;
  s.real = value;
  s.handler = handler;
  s.numericKind = numericKind;
  s.pick = pick;
  s.changeCheck = changeCheck;
}

void TKInitCheck(int16_t window, int16_t item, bool on, TKItemHandler handler) {
  TKItemState& s = At(window, item);
  s.kind = TKItemKind::kCheck;
  s.value = on ? 1 : 0;
  s.handler = handler;
}

void TKInitRadio(int16_t window, const std::vector<int16_t>& items, int16_t chosen,
                 TKItemHandler handler) {
  if (items.empty()) return;
  for (int16_t item : items) {
    TKItemState& s = At(window, item);
    s.kind = TKItemKind::kRadio;
    // The first item's number names the group. Items {5, 6, 7} with 6 chosen give group 5 to all
    // three and the values 0, 1, 0.
    s.group = items.front();
    s.value = item == chosen ? 1 : 0;
    s.handler = handler;
  }
}

void TKInitPopUp(int16_t window, int16_t item, int16_t menuId, int32_t entry, TKItemHandler handler) {
  TKItemState& s = At(window, item);
  s.kind = TKItemKind::kPopUp;
  s.menuId = menuId;
  s.value = entry;
  s.handler = handler;
}

void TKInitStaticText(int16_t window, int16_t item, const std::string& text) {
  TKItemState& s = At(window, item);
  s.kind = TKItemKind::kStaticText;
  s.title = text;
}

void TKInitUserText(int16_t window, int16_t item) { At(window, item).kind = TKItemKind::kUserText; }

void TKInitTextPictCOCO(int16_t window, int16_t item, const std::string& text, int16_t fontRecord,
                        bool on) {
  TKItemState& s = At(window, item);
  s.kind = TKItemKind::kTextPicture;
  s.title = text;
  // For this kind numericKind carries the font record, not a number format.
  s.numericKind = fontRecord;
  s.value = on ? 1 : 0;
}

void TKInitPicture(int16_t window, int16_t item) { At(window, item).kind = TKItemKind::kPicture; }

int32_t TKGetItemValue(int16_t window, int16_t item) { return TKItem(window, item).value; }

void TKSetItemValue(int16_t window, int16_t item, int32_t value) {
  TKItemState& s = At(window, item);
  if (s.kind == TKItemKind::kRadio && value != 0) {
    // Clears the whole group, this item included, before turning it on, so any nonzero value is
    // stored as 1. Setting a radio to 0 skips this and can leave its group with none on.
    for (auto& [key, other] : Items()) {
      if (key.first == window && other.kind == TKItemKind::kRadio && other.group == s.group)
        other.value = 0;
    }
    s.value = 1;
    return;
  }
  s.value = value;
}

int16_t TKGetRadioGroupChoice(int16_t window, int16_t item) {
  const TKItemState& s = TKItem(window, item);
  if (s.kind != TKItemKind::kRadio) return 0;
  for (const auto& [key, other] : Items()) {
    if (key.first == window && other.kind == TKItemKind::kRadio && other.group == s.group &&
        other.value != 0)
      return key.second;
  }
  return 0;
}

int32_t TKGetPopUpValue(int16_t window, int16_t item) { return TKItem(window, item).value; }
void TKSetPopUpValue(int16_t window, int16_t item, int32_t entry) { At(window, item).value = entry; }
void TKSetItemTitle(int16_t window, int16_t item, const std::string& title) {
  At(window, item).title = title;
}
void TKSetItemVisible(int16_t window, int16_t item, bool visible) {
  At(window, item).visible = visible;
}
void TKEnableItem(int16_t window, int16_t item, bool enabled) { At(window, item).enabled = enabled; }
void TKSetItemRect(int16_t window, int16_t item, const Rect& r) { At(window, item).rect = r; }
void TKSetItemPicture(int16_t window, int16_t item, int16_t pictId) { At(window, item).pictId = pictId; }
void TKSetPopUpEntries(int16_t window, int16_t item, const std::vector<std::string>& entries) {
  At(window, item).entries = entries;
}
std::string TKGetPopUpText(int16_t window, int16_t item) {
  const TKItemState& s = TKItem(window, item);
  // Entries count from 1 and the vector from 0: with three entries, value 3 reads entries[2],
  // while 0 or 4 gives an empty string.
  if (s.value < 1 || size_t(s.value) > s.entries.size()) return {};
  return s.entries[size_t(s.value - 1)];
}

double GetItemReal(int16_t window, int16_t item, int32_t) { return TKItem(window, item).real; }
void SetItemRealValue(int16_t window, int16_t item, double value) { At(window, item).real = value; }

void TKNotifyItemChanged(int16_t window, int16_t item) {
  // Copies: the handler may set the window's items up again.
  const TKItemHandler handler = TKItem(window, item).handler;
  const TKChangeCheck check = TKItem(window, item).changeCheck;
  if (!handler) return;
  // The check runs only when there is a handler, and its false stops the handler.
  if (check && !check(item)) return;
  handler(item);
}

void TKNotifyItemPicked(int16_t window, int16_t item, const TKPick& pick) {
  const TKPickCallback callback = TKItem(window, item).pick;
  if (callback) callback(window, item, pick);
}

void AppendSyncListItem(int16_t list, int16_t item) { SyncLists()[list].push_back(item); }

// An unknown list is created empty by the lookup. The reference follows later appends but ends
// with ClearSyncList of that list.
const std::vector<int16_t>& GetSyncList(int16_t list) { return SyncLists()[list]; }

void ClearSyncList(int16_t list) { SyncLists().erase(list); }

}  // namespace tkstandin
