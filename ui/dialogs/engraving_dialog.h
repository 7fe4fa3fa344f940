#pragma once
// The engraving dialog (window 96, dialog 63): the text type and its item groups, the TrueType
// font pop-up, the placement pictures and indicator, the position groups of the anchor grid and
// the check before the engraving is made. Its values are the engraving defaults record
// (exchange/text/engraving_defaults.h), which every item hit updates first.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/menus.h"

constexpr int16_t kEngravingDialogId = 63;
constexpr int16_t kEngravingDialogWindow = 96;
constexpr int16_t kEngravingFontItem = 18;
constexpr int16_t kEngravingMakeItem = 11;

// ---- Tables ------------------------------------------------------------------------------------
// The indicator item (87 to 98) of the two placement codes; 0 for codes outside the table.
int16_t PlacementIndicatorItem(int32_t first, int32_t second);
// The pictures of items 20, 21 and 22 by the first placement code and the flag; false outside.
struct PlacementPictureIds {
  int16_t item20, item21, item22;
};
bool PlacementPicturesFor(int32_t first, bool flag, PlacementPictureIds* out);
// The items of a position picture's group (54, 55, 56, 84, 85, 86); empty for another number.
std::vector<int16_t> PositionGroupItems(int16_t picture);
// What HidePositionGroups hides for the chosen position picture.
std::vector<int16_t> HiddenPositionItems(int16_t picture);
// Every item of text type 1, 2 or 3 (type 1: its common items, both placement sets and the
// position groups).
std::vector<int16_t> TextTypeItems(int32_t type);

// ---- Window 96 ---------------------------------------------------------------------------------
// Appends the installed TrueType fonts to the menu by full name and their files to the font list
// (AddEngravingFont), in path order. Returns how many.
int32_t BuildTrueTypeFontMenu(MenuHandle menu);
// Makes the item a pop-up of the fonts; true when it holds at least one.
bool FillFontPopup(int16_t window, int16_t item);
// Opens window 96's items from the stored defaults; with show also the type 1 items, the
// indicator and the window.
void SetupEngravingDialog(bool show);
int32_t EngravingItemHit(int16_t item, int16_t modifiers);
void SwitchTextType(int32_t oldType, int32_t newType);
void ShowPlacementIndicator(bool show);
void SetPlacementPictures();
void HidePositionGroups();
// True when the engraving may be made; a failed text or height beeps (SysBeep 8).
bool CheckEngravingText();
int16_t ClearPictureGroup(int16_t first, int16_t last);
void InvalidatePlacementItem();
// The stored anchor item shows as the pressed anchor button, every other anchor button up.
void ShowChosenAnchor();
void RefreshEngravingDialog();
// Fills window 96's item access for the record side while the window is open.
void InstallEngravingDialogAccess();

// What item 11 runs when the check passes (the engraving build); empty: nothing is made.
struct EngravingDialogHooks {
  int32_t (*makeEngraving)() = nullptr;
  // The folder the fonts are listed from; empty: EngravingFontsFolder().
  std::string (*fontsFolder)() = nullptr;
};
void SetEngravingDialogHooks(const EngravingDialogHooks& hooks);
