#pragma once
// Modeless dialogs that belong to a palette and follow it when it moves, and the fixed maps
// between the geometry palettes' dialog items and the slots their handlers, keys and tool state
// use.
//
// The table has one entry per window number 0 to 374: the palette the window belongs to (374
// none) and the window's 'DLOG' (-1 none). Moving a palette moves its open dialogs on screen
// (their new place recorded in their 'DLOG', SaveDialogBounds) and offsets the bounds of the
// closed ones' 'DLOG' in memory, so that they open at the moved place.
#include "platform/quickdraw.h"

#include <cstdint>

constexpr int32_t kNoAttachedParent = 374;

// Every entry (374, -1), then the dialogs of the CAD palette (10), the solids palette (105) and
// the surfaces palette (116). Start-up calls it.
void InitAttachedDialogs();
void SetAttachedDialog(int32_t parent, int16_t window, int16_t dlogId);
// The table filled, and the palettes' drags (the CAD palette's hook) moving their dialogs.
void WireAttachedDialogs();
// The entry of a window (parent 374 and -1 outside the table).
int32_t AttachedDialogParent(int16_t window);
int16_t AttachedDialogResource(int16_t window);

// Every window attached to the parent moves by the offset (h, v); the current port is kept.
void MoveAttachedDialogs(int32_t parent, Point offset);
// One of them: an open window moves by the offset without coming to the front and records its
// place; a closed one's 'DLOG' (the flavour file's, else the language file's alone, else the
// program's) has its bounds offset. Nothing when no file holds it.
void MoveAttachedDialog(int32_t parent, int16_t window, int16_t dlogId, Point offset);

// ---- Palette item maps: item numbers on the item side, 0-based slots on the slot side --------
int16_t PaletteSlotOfItemA(int16_t item);
int16_t PaletteItemOfSlotA(int16_t slot);
int16_t PaletteSlotOfItemB(int16_t item);
int16_t PaletteSlotOfItemB2(int16_t item);
int16_t PaletteItemOfSlotB(int16_t slot);
int16_t PaletteSlotOfItemC(int16_t item);
int16_t PaletteItemOfSlotC(int16_t slot);
int16_t PaletteSlotOfItemD(int16_t item);
int16_t PaletteItemOfSlotD(int16_t slot);
int16_t PaletteSlotOfItemE(int16_t item);
int16_t PaletteItemOfSlotE(int16_t slot);
// The digit keys of palette window 10 reach slots up to limit A.
constexpr int16_t PaletteSlotLimitA() { return 13; }
constexpr int16_t PaletteSlotLimitB() { return 17; }
constexpr int16_t PaletteSlotLimitC() { return 9; }
