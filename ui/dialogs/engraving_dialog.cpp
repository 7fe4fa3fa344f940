/*
 * Runs the engraving window by keeping its visible and pressed items in step with a stored
 * parameter record. A click first goes to EngravingRecordItemHit, which updates the record; the
 * functions here then read it back through Record() to pick pictures, indicator, position groups
 * and anchor. Hence the order within a hit matters: redrawing before the record is updated would
 * show the old state. SetupEngravingDialog has to run before any hits, as it installs the item
 * access, builds both pop-up menus and initialises the items. gTextType holds which text type's
 * items were last shown.
 */
#include "ui/dialogs/engraving_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "exchange/text/engraving.h"
#include "exchange/text/engraving_defaults.h"
#include "exchange/text/engraving_fonts.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t W = kEngravingDialogWindow;
constexpr int16_t kFontMenuId = 1096;  // a menu of our own, filled at run time
EngravingDialogHooks gHooks;
int32_t gTextType = 1;

void Range(std::vector<int16_t>& v, int16_t first, int16_t last) {
  for (int16_t i = first; i <= last; ++i) v.push_back(i);
}

const std::vector<int16_t> kFirstSet = {23, 24, 120, 121, 122, 123};
const std::vector<int16_t> kSecondSet = {25, 26, 124, 125, 126, 127};

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& from) { to.insert(to.end(), from.begin(), from.end()); }

// Returns a copy, with the defaults standing in when no record is stored. Changing the copy has no
// effect until it is saved, and a copy taken before a record update is out of date.
EngravingParams Record() {
  EngravingParams p{};
  if (!GetStoredEngravingRecord(&p)) GetEngravingDefaults(&p);
  return p;
}

void Show(const std::vector<int16_t>& items, bool visible) {
  for (int16_t i : items) TKSetItemVisible(W, i, visible);
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------------

int16_t PlacementIndicatorItem(int32_t first, int32_t second) {
  // Items 87 to 98 appear once each, so a pair names exactly one indicator: (2, 1) gives 93. The
  // answer 0 means no indicator, and ShowPlacementIndicator then leaves them all hidden.
  static const int16_t kItems[4][3] = {{89, 87, 90}, {91, 88, 92}, {95, 93, 96}, {97, 94, 98}};
  if (first < 0 || first > 3 || second < 0 || second > 2) return 0;
  return kItems[first][second];
}

bool PlacementPicturesFor(int32_t first, bool flag, PlacementPictureIds* out) {
  // Directions 0 and 1 use the same three pictures in opposite order. For a direction outside 0 to
  // 3 the result is false and out is not written.
  switch (first) {
    case 0: *out = flag ? PlacementPictureIds{8023, 8024, 8025} : PlacementPictureIds{8028, 8027, 8026}; return true;
    case 1: *out = flag ? PlacementPictureIds{8025, 8024, 8023} : PlacementPictureIds{8026, 8027, 8028}; return true;
    case 2: *out = flag ? PlacementPictureIds{8031, 8030, 8029} : PlacementPictureIds{8034, 8033, 8032}; return true;
    case 3: *out = flag ? PlacementPictureIds{8032, 8030, 8031} : PlacementPictureIds{8029, 8033, 8034}; return true;
    default: return false;
  }
}

std::vector<int16_t> PositionGroupItems(int16_t picture) {
  std::vector<int16_t> v;
  // Each group is nine buttons and the picture itself. Picture 55 gives 36 to 42, 50, 51 and 55;
  // the two loose numbers are why a plain range won't do. An unknown picture gives an empty list.
  switch (picture) {
    case 54: Range(v, 27, 35); break;
    case 55: Range(v, 36, 42), v.push_back(50), v.push_back(51); break;
    case 56: Range(v, 43, 49), v.push_back(52), v.push_back(53); break;
    case 84: Range(v, 57, 65); break;
    case 85: Range(v, 66, 74); break;
    case 86: Range(v, 75, 83); break;
    default: return v;
  }
  v.push_back(picture);
  return v;
}

std::vector<int16_t> HiddenPositionItems(int16_t picture) {
  std::vector<int16_t> v;
  auto groups = [&](std::initializer_list<int16_t> pictures) {
    for (int16_t p : pictures) Append(v, PositionGroupItems(p));
  };
  // The first placement set goes with the groups of 55 and 56, the second with 85 and 86.
  auto firstSet = [&] { Append(v, kFirstSet), groups({55, 56}); };
  auto secondSet = [&] { Append(v, kSecondSet), groups({85, 86}); };
  switch (picture) {
    case 54: groups({55, 56, 84}), secondSet(); break;
    case 55: groups({54, 56, 84}), secondSet(); break;
    case 56: groups({54, 55, 84}), secondSet(); break;
    case 84: groups({54, 55, 56}), firstSet(); break;
    case 85: groups({54, 55, 56, 84, 86}); break;
    case 86: groups({54, 55, 56, 84, 85}); break;
    default: break;
  }
  // HidePositionGroups searches this list with binary_search, so it must be sorted. Picture 84
  // names the groups of 55 and 56 twice, once directly and once through firstSet, and unique drops
  // the repeats.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

std::vector<int16_t> TextTypeItems(int32_t type) {
  std::vector<int16_t> v;
  if (type == 1) {
    Range(v, 15, 22), Range(v, 110, 119);
    Append(v, kFirstSet), Append(v, kSecondSet);
    // The position groups are listed whole here, including alternatives that can't show together,
    // so showing this list has to be followed by HidePositionGroups.
    for (int16_t p : {54, 55, 56, 84, 85, 86}) Append(v, PositionGroupItems(p));
  } else if (type == 2) {
    v = {12, 13, 14, 104};
  } else if (type == 3) {
    Range(v, 2, 10);
    for (int16_t i : {100, 101, 102, 103, 129, 130}) v.push_back(i);
  }
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// ---- Fonts -------------------------------------------------------------------------------------

int32_t BuildTrueTypeFontMenu(MenuHandle menu) {
  if (!menu) return 0;
  int32_t n = 0;
  const std::string folder = gHooks.fontsFolder ? gHooks.fontsFolder() : EngravingFontsFolder();
  for (const EngravingFont& f : ListTrueTypeFonts(folder)) {
    // Added as a blank and named afterwards, because the Toolbox's AppendMenu takes characters
    // such as ( ; and / in its text as item settings, while setting the item text keeps them
    // literally.
    appendmenu(menu, " ");
    setmenuitemtext(menu, CountMItems(menu), f.name.c_str());
    // Files are added in the same order as the menu entries, so entry k of the menu and the k-th
    // added font belong together.
    AddEngravingFont(f.file);
    ++n;
  }
  return n;
}

bool FillFontPopup(int16_t window, int16_t item) {
  TKInitPopUp(true, kFontMenuId, 1, window, item, -1, true);
  DlogItemRec* r = TKItemRec(window, item);
  if (!r) return false;
  // The list is built afresh: entries of an earlier fill are dropped with their menu.
  if (r->data.popUp.menu) DisposeMenu(r->data.popUp.menu);
  r->data.popUp.menu = newmenu(kFontMenuId, "Fonts");
  // The font list is emptied together with the menu; otherwise a second fill would append to the
  // old files and the menu positions would no longer match them.
  DisposeEngravingFontList();
  const int32_t n = BuildTrueTypeFontMenu(r->data.popUp.menu);
  return n > 0;
}

// ---- Item groups -----------------------------------------------------------------------------------

void SwitchTextType(int32_t oldType, int32_t newType) {
  if (newType < 1 || newType > 3) return;
  // Hiding comes before showing because the two types may be equal, as when RefreshEngravingDialog
  // calls this: the other order would leave that type's items hidden.
  Show(TextTypeItems(oldType), false);
  Show(TextTypeItems(newType), true);
  if (newType == 2)
    for (int16_t i : {105, 106, 107}) TKSetItemVisible(W, i, false);
  // The line above has just shown the groups of all six pictures, so the ones that don't apply are
  // taken away again here.
  if (newType == 1) HidePositionGroups();
  gTextType = newType;
  for (int16_t i : TextTypeItems(newType)) TKInvalItem(W, i, 0, 0);
  if (newType == 1) TKInvalItem(W, kEngravingFontItem, 2, 2);
}

void ShowPlacementIndicator(bool show) {
  // All twelve are hidden first, so no indicator of an earlier direction or mode stays behind.
  for (int16_t i = 87; i <= 98; ++i) TKSetItemVisible(W, i, false);
  if (!show) return;
  const EngravingParams p = Record();
  if (const int16_t item = PlacementIndicatorItem(p.direction, p.arcMode)) TKSetItemVisible(W, item, true);
}

void SetPlacementPictures() {
  const EngravingParams p = Record();
  PlacementPictureIds ids{};
  if (!PlacementPicturesFor(p.direction, p.lineOrder != 0, &ids)) return;
  TKSetItemPicture(W, 20, ids.item20, true);
  TKSetItemPicture(W, 21, ids.item21, true);
  TKSetItemPicture(W, 22, ids.item22, true);
}

void HidePositionGroups() {
  const EngravingParams p = Record();
  const std::vector<int16_t> hidden = HiddenPositionItems(p.paletteValue836);
  std::vector<int16_t> all = kFirstSet;
  Append(all, kSecondSet);
  for (int16_t pic : {54, 55, 56, 84, 85, 86}) Append(all, PositionGroupItems(pic));
  // Sets both states, so a group hidden by an earlier choice comes back. With 54 stored, items 27
  // to 35, 54 and the first set show, and the groups of 55, 56, 84, 85 and 86 go with the second
  // set.
  for (int16_t i : all) TKSetItemVisible(W, i, !std::binary_search(hidden.begin(), hidden.end(), i));
}

bool CheckEngravingText() {
  const EngravingParams p = Record();
  const bool straight = p.arcMode == 1;
  if (!straight) {
    if (p.direction < 0 || p.direction > 3) return false;
    // Directions 0 and 1 take their height from field 24, directions 2 and 3 from field 26. With
    // arcMode 1 neither the field nor the height is checked, and text alone is enough.
    const int16_t field = p.direction <= 1 ? 24 : 26;
    if (!ValidateEditItem(W, field)) return false;
  }
  const bool noText = p.text[0] == 0;
  // Heights within 0.00005 of zero count as none: 0.00004 is refused, while -2 passes because the
  // size alone is compared.
  const bool noHeight = !straight && std::fabs(p.height) <= 0.00005;
  if (noText || noHeight) {
    SysBeep(8);
    return false;
  }
  return true;
}

int16_t ClearPictureGroup(int16_t first, int16_t last) {
  for (int16_t i = first; i <= last; ++i)
    if (TKGetItemValue(W, i) != 0) {
      // Stops at the first item that is on, which suits groups with at most one pressed. With none
      // on in 6 to 8 the result is 9, one past the group.
      TKTogglePictItem(W, i);
      return i;
    }
  return int16_t(last + 1);
}

// The stored anchor item (+812) shows pressed, every other anchor button up: the layout table and
// the anchor clicks both change it.
void ShowChosenAnchor() {
  const int16_t chosen = Record().paletteValue812;
  for (int16_t i = 27; i <= 83; ++i) {
    // Items 54 to 56 lie inside the number range but are the group pictures, not anchor buttons.
    if (i >= 54 && i <= 56) continue;
    const bool on = i == chosen;
    // Writes just the buttons whose state differs, so repeated calls leave the others untouched. A
    // stored value outside the button numbers releases them all.
    if ((TKGetItemValue(W, i) != 0) != on) TKSetItemValue(W, i, on ? 1 : 0, true);
  }
}

void InvalidatePlacementItem() {
  // A stored value of 0 or below names no item, so there is nothing to redraw.
  const EngravingParams p = Record();
  if (p.paletteValue812 > 0) TKInvalItem(W, p.paletteValue812, 0, 0);
}

void RefreshEngravingDialog() {
  ShowDlogDefaults(W);
  HidePositionGroups();
  ShowChosenAnchor();
  if (gTextType == 1) ShowPlacementIndicator(true);
  SwitchTextType(gTextType, gTextType);
}

// ---- Set-up and item hits ---------------------------------------------------------------------------

void InstallEngravingDialogAccess() {
  EngravingDialogAccess a;
  a.itemReal = [](int16_t i) { return GetItemReal(W, i); };
  a.setItemReal = [](int16_t i, double v) { SetItemReal(W, i, v); };
  a.itemText = [](int16_t i) {
    char text[256] = {};
    TKGetItemTextN(W, i, text, 255);
    return std::string(text);
  };
  a.setItemText = [](int16_t i, const std::string& t) { TKSetItemText(W, i, t.c_str()); };
  a.fitItemToText = [](int16_t i) { FitItemToText(W, i); };
  a.pictureOn = [](int16_t i) { return TKGetItemValue(W, i) != 0; };
  a.setPicture = [](int16_t i, bool on) {
    // The toolkit call used here flips the picture, so it is made just when the state differs; an
    // unconditional call would turn off a picture that is to stay on.
    if ((TKGetItemValue(W, i) != 0) != on) TKTogglePictItem(W, i);
  };
  a.popupCount = [] {
    // The menu is looked up on each call because FillFontPopup disposes of it and makes another; a
    // kept handle would go stale.
    MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
    return m ? CountMItems(m) : int16_t(0);
  };
  a.popupChoice = [] {
    MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
    // Without a menu or entries the choice is 0, which can't be confused with a font as entries
    // count from 1.
    return m && CountMItems(m) > 0 ? TKGetPopUpValue(W, kEngravingFontItem) : int16_t(0);
  };
  a.popupText = [](int16_t k) {
    MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
    if (!m || k < 1 || k > CountMItems(m)) return std::string();
    char text[256] = {};
    getmenuitemtext(m, k, text);
    return std::string(text);
  };
  a.selectPopup = [](int16_t k) { TKSetPopUpValue(W, kEngravingFontItem, k, true); };
  SetEngravingDialogAccess(a);
}

void SetEngravingDialogHooks(const EngravingDialogHooks& hooks) { gHooks = hooks; }

void SetupEngravingDialog(bool show) {
  InstallEngravingDialogAccess();
  EngravingParams p = Record();
  // The two stored picture items are found again from the record's values.
  p.paletteValue814 = -1;
  SaveEngravingDefaults(p);
  TKInitPopUp(true, 0, 1, W, 1, -1, true);
  if (DlogItemRec* r = TKItemRec(W, 1)) {
    if (r->data.popUp.menu) DisposeMenu(r->data.popUp.menu);
    r->data.popUp.menu = newmenu(1097, "Type");
    // The order fixes the type numbers: EngravingItemHit takes the pop-up's value directly as text
    // type 1, 2 or 3, the numbers TextTypeItems expects.
    for (const char* t : {"TrueType", "Block", "Single line"}) appendmenu(r->data.popUp.menu, t);
    TKSetPopUpValue(W, 1, int16_t(gTextType), false);
  }
  const bool fonts = FillFontPopup(W, kEngravingFontItem);
  if (fonts) TKSetPopUpValue(W, kEngravingFontItem, 1, false);
  // When no fonts were found the pop-up is disabled, and the same flag goes into the set-up of the
  // make button below.
  TKEnableItem(W, kEngravingFontItem, fonts);
  TKInitButton(fonts, W, kEngravingMakeItem, -1);
  TKInitEditText(true, W, 99, 0, 0, -1);
  for (int16_t i : {12, 13, 14, 15, 16, 17, 19, 23, 24, 25, 26}) TKInitNumericEditText(true, W, i, 0, 0, -1, 0, 0, 0, nullptr, nullptr, nullptr);
  // The picture on/off switches, all off until the defaults are shown.
  for (int16_t i = 2; i <= 10; ++i) TKInitPictureCOCO(true, false, W, i, -1, false);
  for (int16_t i = 20; i <= 22; ++i) TKInitPictureCOCO(true, false, W, i, -1, false);
  // The two ranges leave out 54 to 56, the same gap that ShowChosenAnchor skips.
  for (int16_t i = 27; i <= 53; ++i) TKInitPictureButton(true, false, W, i, -1, 0);
  for (int16_t i = 57; i <= 83; ++i) TKInitPictureButton(true, false, W, i, -1, 0);
  Show(TextTypeItems(2), false);
  Show(TextTypeItems(3), false);
  // The values are shown after the items are initialised, since the calls above start the pictures
  // as off and would undo them.
  ShowDlogDefaults(W);
  SetPlacementPictures();
  HidePositionGroups();
  ShowChosenAnchor();
  if (show) {
    ShowPlacementIndicator(true);
    SwitchTextType(1, 1);
    ShowWindowSlot(W, true);
  }
}

int32_t EngravingItemHit(int16_t item, int16_t) {
  // The record follows every item but the font pop-up, which is tracked first.
  if (item != kEngravingFontItem) EngravingRecordItemHit(item);
  // Items above 83 need nothing beyond the record update already done.
  if (item > 83) return 0;
  const auto radio = [](int16_t first, int16_t last, int16_t hit) {
    // Clearing first makes a click on the pressed item harmless: with 3 on, hitting 3 turns it off
    // and the toggle turns it on again.
    ClearPictureGroup(first, last);
    TKTogglePictItem(W, hit);
  };
  const auto resetPictures = [&] {
    radio(20, 22, 20);
    // The record was told about the clicked item but not about 20, which is pressed here by the
    // program, so it needs its own update before the pictures are chosen from the record.
    EngravingRecordItemHit(20);
    SetPlacementPictures();
  };
  if (item == 1) {
    const int32_t type = TKGetPopUpValue(W, 1);
    if (type != gTextType) SwitchTextType(gTextType, type);
  } else if (item >= 2 && item <= 5) {
    // Read before radio() changes the group, or the former direction would be lost.
    const int16_t previous = TKFirstOnItem(W, 2, 5);
    radio(2, 5, item);
    if (previous >= 2 && previous <= 5 && previous != item) {
      radio(6, 8, 7);
      EngravingRecordItemHit(7);
      // Going from 2 to 4 gives d = 2 - 2 = 0 and puts item 10 on. Going from 4 to 5 gives d = 4 -
      // 2 = 2, so the choice between 9 and 10 is kept.
      const int32_t d = item <= 3 ? previous - 4 : previous - 2;
      if (d < 2) {
        radio(9, 10, 10);
        EngravingRecordItemHit(10);
      }
    }
    resetPictures();
    ShowPlacementIndicator(true);
    HidePositionGroups();
  } else if (item >= 6 && item <= 8) {
    radio(6, 8, item);
    ShowPlacementIndicator(true);
    HidePositionGroups();
  } else if (item >= 20 && item <= 22) {
    radio(20, 22, item);
  } else if (item == 9 || item == 10) {
    radio(9, 10, item);
    resetPictures();
  } else if (item == kEngravingMakeItem) {
    // The check may beep or refuse a field; the engraving is made only after it passes, and
    // nothing happens when no hook is set.
    if (CheckEngravingText() && gHooks.makeEngraving) gHooks.makeEngraving();
  } else if (item == kEngravingFontItem) {
    int16_t menuId = 0;
    TKTrackPopUp(W, item, true, &menuId);
    EngravingRecordItemHit(item);
  } else if ((item >= 12 && item <= 17) || item == 19 || (item >= 23 && item <= 26) || (item >= 54 && item <= 56)) {
    // Values only: the record has them.
  } else if ((item >= 27 && item <= 53) || (item >= 57 && item <= 83)) {
    // The record already holds the new anchor at this point, so it is the newly chosen button that
    // gets redrawn.
    InvalidatePlacementItem();
  }
  // Done after every branch because changing the layout can move the stored anchor just as a click
  // on an anchor button does.
  ShowChosenAnchor();
  return 0;
}
