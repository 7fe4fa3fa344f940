#pragma once
// The point, line and circle sub-palettes of the CAD palette (tool kinds 0, 1 and 2): each item
// mapped to a function; a construction function opens the prompt window with its tool state and
// prompt entries, the others open a construction window, reset the palette or run one of the
// main level's workgroup items.
//
// Entries are written G (an entity label: kind 9, format 8), N (a number: kind 11, format 3) or
// C (a coordinate: kind 11, format 5) with a label: text n of string list 3, or the current CS's
// axis letter X, Y or Z.
#include "ui/dialogs/cadpalette/construction_prompt.h"

#include <cstdint>

inline constexpr int32_t kPointTools = 0;
inline constexpr int32_t kLineTools = 1;
inline constexpr int32_t kCircleTools = 2;

// Item to function: points 1-8 -> 0-7, 18 -> 8, 19 -> 10, 20 -> 9, others 13; lines and circles
// 1-8 -> 0-7, 9 and 18 -> 8, 19 -> 10, 20 -> 9, others 13.
int32_t PaletteToolFunction(int32_t level, int16_t item);
// The tool state and prompt of a level's construction function; false for a function that opens
// no prompt. plainLathe: a lathe part without live tooling (no Z entry).
bool PaletteToolPrompt(int32_t level, int32_t function, bool plainLathe, int32_t* state, PromptRecord* rec);

// What the other functions reach. Empty: nothing happens.
struct PaletteToolHooks {
  void (*openConstructionWindow)(int16_t window) = nullptr;  // 27, 28 (and 45, 97, 98, 99)
  void (*pointOnArcDialog)() = nullptr;                       // PTonArc, window 190
  void (*mainLevelFunction)(int32_t function) = nullptr;      // 11 the workgroup list, 12 window 58
  bool (*plainLathe)() = nullptr;
  bool (*optionKeyDown)() = nullptr;  // empty: the keyboard's state
};
void SetPaletteToolHooks(const PaletteToolHooks& hooks);

inline constexpr int32_t kChainTools = 11;
inline constexpr int32_t kShapeTools = 4;
// Chains: items 10-15 -> 0-5 (the chain operations), 18 -> 6 (back to the shapes), 19 -> 7,
// 20 -> 8; others 15 (nothing).
int32_t ChainToolFunction(int16_t item);

void HandlePointTools(int16_t item);
void HandleLineTools(int16_t item);
void HandleCircleTools(int16_t item);
// Only enabled items: the chain operations keep their source chains unless the option key is
// down.
void HandleChainTools(int16_t item);

// Shapes: items 10-16 -> 0-6, 5 -> 7, 17 -> 13, 18 -> 8, 19 -> 10, 20 -> 9; others 14 (nothing).
int32_t ShapeToolFunction(int16_t item);
// Only enabled items. Functions 0-6 flip their item and open or close their tool's window (6:
// the cam dialog, window 169), then the sub-palette's image is drawn again; 13 goes to the
// chains, 8 resets the palette, 9 and 10 are the main level's 11 and 12.
void HandleShapeTools(int16_t item);
// A shapes tool's window closed on its own: while the palette shows the shapes its item (the
// function's, 0 to 6) is turned off and the sub-palette's image drawn again.
void ReleasePaletteTool(int32_t function);

// The main level's functions that reach the shell (5 connecting the selection, 11 the workgroup
// list, 12 window 58) through mainLevelFunction.
void RunMainLevelFunction(int32_t function);
