#pragma once
// The Solid Modeling palette (window 105) and the solid creation palette (window 106), with the
// small dialogs that hang off them: sphere (108), block (118), extrude (109), revolve (110),
// loft (125), solid from sheets (107) and the solids message window (120). The palettes only
// dispatch: an item runs an operation on the current selection or opens and closes a dialog
// whose action button runs one with the dialog's values. Each is a dialog window without an
// object of its own: the shell routes their item hits to SolidPaletteItemHit and runs
// SolidPaletteClosing before it tears one down.
#include <cstdint>

#include "platform/events.h"
#include "toolkit/items/item_picks.h"

enum : int16_t {
  kSolidModelingWindow = 105,
  kSolidCreateWindow = 106,
  kSheetsToSolidWindow = 107,
  kSphereWindow = 108,
  kExtrudeWindow = 109,
  kRevolveWindow = 110,
  kBlockWindow = 118,
  kSolidsMessageWindow = 120,
  kLoftWindow = 125,
};
enum : int16_t {
  kSolidModelingDialog = 15000,
  kSolidCreateDialog = 15001,
  kSphereDialog = 15002,
  kSheetsToSolidDialog = 15003,
  kExtrudeDialog = 15006,
  kRevolveDialog = 15007,
  kBlockDialog = 15013,
  kSolidsMessageDialog = 15015,
  kLoftDialog = 15017,
};

// What the palettes reach above the solids layer or in subsystems that come later. An empty
// hook does nothing (no dialog opens, nothing is made) and answers false.
struct SolidPaletteHooks {
  // The axis letters of the current CS written into a window's labels.
  void (*updateAxisLabels)(int16_t window) = nullptr;
  // The stock box of the work piece of the current CS (part units).
  bool (*stockBox)(double min[3], double max[3]) = nullptr;
  // The sweep dialog of the solid creation palette's item 6.
  void (*openSweepSolidDialog)(bool open) = nullptr;
  // Items 4 and 5 of the Solid Modeling palette.
  void (*substituteSelectedSolid)() = nullptr;
  void (*swapSelectedSolids)() = nullptr;
  // The solid-from-sheets dialog's action (mode 0 to 4, option key).
  void (*sheetsToSolid)(int32_t mode, bool optionKey) = nullptr;
  // The frame of the item of a recorded operation being edited, drawn after every item hit.
  void (*markEditedOpItem)(int16_t window) = nullptr;
};
void SetSolidPaletteHooks(const SolidPaletteHooks& hooks);
const SolidPaletteHooks& GetSolidPaletteHooks();

// ---- Palettes ------------------------------------------------------------------------------
// On opens the palette's dialog into its window and sets it up (InitSolidModelingPalette /
// InitSolidCreatePalette); off closes the window.
void ToggleSolidModelingPalette(bool on);
void ToggleSolidCreatePalette(bool on);
// The set-up of an open palette window: its items, toolbar mode, then the stored palette state
// replayed, so the dialogs that were open when it last closed open again.
void InitSolidModelingPalette();
void InitSolidCreatePalette();
// Ignored when the item is disabled.
void SolidModelingItemHit(int16_t item, bool optionKey);
void SolidCreateItemHit(int16_t item);
// Every item's value into the palette's state bytes (at close) / every item with a set byte
// handled again (at open). Window 105 or 106.
void SavePaletteState(int16_t window);
void ReplayPaletteState(int16_t window);

// ---- Dialogs -------------------------------------------------------------------------------
void ToggleSphereDialog(bool on);
void ToggleBlockDialog(bool on);
void ToggleExtrudeDialog(bool on);
void ToggleRevolveDialog(bool on);
void ToggleLoftDialog(bool on);
void ToggleSheetsToSolidDialog(bool on);
// On: beeps when the window is open already, else opens it with text `index` of list 56 in its
// parameter; off: closes it.
void ShowSolidsMessage(bool on, int16_t index);

void SphereItemHit(int16_t item);
void BlockItemHit(int16_t item);
void ExtrudeItemHit(int16_t item);
void RevolveItemHit(int16_t item);
void LoftItemHit(int16_t item);
void SheetsToSolidItemHit(int16_t item, bool optionKey);
// The items that count with the dialog's boxes as they stand: the extrude dialog's draft angle or
// start (box 11), the solid-from-sheets dialog's offsets (box 4) and item 6 (box 3).
void EnableExtrudeItems();
void EnableSheetsToSolidItems();
// The pick procedure of the revolve dialog's offset field.
void RevolveOffsetPick(int16_t window, int16_t item, const ItemPick& pick);

// ---- The shell's side ----------------------------------------------------------------------
// The item hit of one of these windows (and of the surface modelling palette and its dialogs):
// false for another window.
bool SolidPaletteItemHit(int16_t window, int16_t item, const EventRecord* event);
// Runs before the shell tears a window down: a palette stores its state.
void SolidPaletteClosing(int16_t window);
// True for the windows SolidPaletteItemHit serves.
bool IsSolidPaletteWindow(int16_t window);
// The debug log's line of a palette or dialog window opening or closing ("solid palettes:
// window N open" / "... closed"): what a run's log shows of which windows were left open.
void NoteSolidPaletteWindow(int16_t window, bool open);
