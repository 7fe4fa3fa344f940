#pragma once
// The modifier-key palette (window 202, dialog 16020, a toolbar window): four toggles that stand
// for held keys, item 1 shift, item 2 command, item 3 option and item 4 control. While it is open
// every modifier test of the program (EventHasShiftKey and its siblings, ModifierKeyDown,
// services/callback_lists.h) counts a toggle that is on as its key held. Its open state is its
// defaults record ('EngV' 202, one 32-bit value: 1 while open, 0 after it was closed by its
// command), so that start-up opens it again when it was open at the last quit.
#include "platform/events.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kModifierPaletteWindow = 202;
constexpr int16_t kModifierPaletteDialog = 16020;
constexpr int16_t kModifierPaletteMenu = 12;
constexpr int32_t kModifierPaletteCommand = 127;
// The toggles' texts in the program's string table (services/alerts.h, LoadStringList).
constexpr int16_t kModifierShiftText = 142;
constexpr int16_t kModifierCommandText = 143;
constexpr int16_t kModifierOptionText = 144;
// The faces: items 1 to 3 and item 4 (control); pressed + 100.
constexpr int16_t kModifierTextPicture = 19060;
constexpr int16_t kModifierControlPicture = 19061;
// The resize flags the palette opens with.
constexpr int32_t kModifierPaletteResize1 = -1900;
constexpr int32_t kModifierPaletteResize2 = 12;
// Window 8, the palette's neighbour.
constexpr int16_t kTrashPaletteWindow = 8;

// What the palette reaches in the shell: the check mark of its menu command. Unset: none.
struct ModifierPaletteHooks {
  void (*checkMenuCommand)(int16_t menuId, int32_t command, bool on) = nullptr;
};
void SetModifierPaletteHooks(const ModifierPaletteHooks& hooks);

class CModBTs : public CDlog {
 public:
  // Opens the dialog in window 202 in toolbar mode, checks the menu command, places the palette
  // beside window 8, builds the toggles (all off), shows it and stores 1 in its defaults.
  CModBTs();
  // Removes the menu command's check mark.
  ~CModBTs() override;
  // Items 1 to 3 flip their text-and-picture state, item 4 its picture state.
  void ItemHit(int16_t item, EventRecord& event) override;
  // Items 1 to 3 19060, item 4 19061, plus 100 for the pressed face; other items none.
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
};
// The picture of an item in a state (0 other items).
int16_t ModifierItemPicture(int16_t item, int16_t state);

// The captions' font: 'fntr' 19 of the prompt file.
constexpr int16_t kModifierCaptionFont = 19;

bool IsModifierPaletteOpen();
// The toggle's state; false while the palette is closed.
bool GetModifierToggle(int16_t item);
// Toggles 1 to 4 (shift, command, option, control); false while the palette is closed.
bool ModShiftOn();
bool ModCmdOn();
bool ModOptionOn();
bool ModControlOn();
// Stores the value in the palette's defaults while it is open.
void SaveModifierPaletteState(int32_t value);
// The palette docked against window 8: its frame's right edge at the horizontal position of
// window 8's content origin, its frame's top at that origin's vertical position, its frame as
// tall as window 8's and its width its own. Nothing when either window is missing.
void DockModifierPalette();
// The palette's place when it is made: DockModifierPalette.
void PlaceModifierPalette();
// Items 1 to 3 text-and-picture toggles captioned with texts 142, 143 and 144 (143 and 144
// swapped when the dialog preferences' first byte is set) in the caption font, item 4 a picture
// toggle; each toggle keeps its state (off when the items are first made).
void SetModifierPaletteCaptions();
// The items made new, all off.
void BuildModifierPaletteItems();
// The items again after a preference change, each toggle keeping its state.
void RebuildModifierPaletteItems();

// Opens the palette with the resize flags set (nothing when open); false when the dialog could
// not be made.
bool OpenModifierPalette();
// Stores 0, then closes window 202.
void CloseModifierPalette();
// The menu command: opens a closed palette, closes an open one.
void ToggleModifierPalette();
// Start-up: opens the palette when its stored value is not 0.
bool OpenModifierPaletteAtStart();

// Fills the modifier tests' hooks (ModifierKeyHooks::paletteOpen, paletteToggleOn).
void InstallModifierPalette();
