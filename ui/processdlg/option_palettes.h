#pragma once
// The option palettes of the contour and pocket processes: window 94 (dialog 67) for contour
// processes of process list class 2, window 90 (dialog 66) for those of class 1, window 89
// (dialog 65) for pocket processes. The three edit one block of the current process's record
// (OpInfoOption: a mode of three, values A to K, a sub-mode of two, three switches and two
// flags) with different item numbers. They have no dialog object: the shell routes their item
// set-up, item-changed and item-hit events to the functions below by window number.
//
// Every change is stored into the current process and saved as the defaults of the palette's
// section (16 contour, 15 pocket), and after a mode change also of the kind's (1 contour, 2
// pocket). The opener buttons of the process tabs show the mode: a plain picture switch in mode
// 0, entry 4 of 'STR#' 25 in mode 1, value B and entry 4 of 'STR#' 143 in mode 2.
#include <cstdint>

inline constexpr int16_t kOptionPalette89 = 89;  // pocket, dialog 65
inline constexpr int16_t kOptionPalette90 = 90;  // contour of process list class 1, dialog 66
inline constexpr int16_t kOptionPalette94 = 94;  // contour of process list class 2, dialog 67
inline constexpr int16_t kOptionPaletteDialog89 = 65;
inline constexpr int16_t kOptionPaletteDialog90 = 66;
inline constexpr int16_t kOptionPaletteDialog94 = 67;
inline constexpr int16_t kPocketOptionDefaults = 15;
inline constexpr int16_t kContourOptionDefaults = 16;

// Builds the palette into its open window from the current process's record and shows it.
void BuildOptionPalette89();
void BuildOptionPalette90();
void BuildOptionPalette94();
// The item set-up hook: a value item is filled from the record.
void LoadOptionItem89(int16_t item);
void LoadOptionItem90(int16_t item);
void LoadOptionItem94(int16_t item);
// The item-changed hook: the item is stored into the record (with the width-height coupling
// of H and K through the angle B).
void CommitOptionItem89(int16_t item);
void CommitOptionItem90(int16_t item);
void CommitOptionItem94(int16_t item);
// The item-hit handler: radios, switches and checks, with the enable rules of the mode.
void OptionPaletteHit89(int16_t item);
void OptionPaletteHit90(int16_t item);
void OptionPaletteHit94(int16_t item);
// In modes 1 and 2, the value the sub-mode shows (G for 0, H for 1, when K is set to 0) takes
// the depth of the record (|Z top - Z bottom|) while it is below 5e-5; the record is stored and
// the palette's G, H and K reloaded. Nothing in mode 0, for another sub-mode or window.
void DefaultOptionDepth(int16_t mode, int16_t subMode, int16_t window);
// The edit selection on H (sub-mode 1) or G (sub-mode 0) of the palette.
void SelectOptionText89();
void SelectOptionText90();
void SelectOptionText94();

// One opener button labelled by the mode: a plain picture switch (mode 0), the text of 'STR#'
// 25 entry 4 (mode 1), value formatted by FormatMacroNumber with 'STR#' 143 entry 4 (mode 2);
// `on` is the switch's state. Nothing when the window is closed or has no such item.
void SetUpOptionOpener(int16_t window, int16_t item, int16_t mode, double value, bool on);
// The contour tabs' opener buttons (item 115 of window 132, item 94 of window 134) by the
// current contour process's mode, on while palette 90 or 94 is open.
void SetUpContourOptionOpeners();

// What the palettes tell the contour process tabs (the main tab, window 132, and the heights
// controllers of the main and solids tabs) of a mode change; unset members do nothing, as while
// those tabs are not open.
struct OptionPaletteHooks {
  void (*enableTopItem)(bool enabled) = nullptr;         // main tab item 103
  void (*showLinkRadios)(bool shown) = nullptr;          // the feature tab's link radios 1, 2
  void (*enableDepthStepItems)(bool enabled) = nullptr;  // main tab items 44 to 51
  void (*refreshMainTabChecks)() = nullptr;              // main tab items 75, 53
  void (*enableMainCheck122)(bool enabled) = nullptr;    // turned off first when on
  void (*enableMainItem62)(bool enabled) = nullptr;
  void (*refreshHeightsControllers)() = nullptr;
  // The chain's CS adopted and the graphics window redrawn.
  void (*adoptChainCSAndRedraw)() = nullptr;
};
void SetOptionPaletteHooks(const OptionPaletteHooks& hooks);
const OptionPaletteHooks& GetOptionPaletteHooks();
