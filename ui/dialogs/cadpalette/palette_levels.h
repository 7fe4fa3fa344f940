#pragma once
// The CAD palette's main level (sub-palette 12): its items mapped to functions; the point, line
// and circle items start the construction prompt that fits the selection, or show their
// sub-palette when none does.
#include <cstdint>

inline constexpr int32_t kNoPaletteFunction = 15;

// The main level's item map: 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 6, 5 -> 7, 6 -> 4, 7 -> 8, 8 -> 5,
// 9 -> 9, 19 -> 12, 20 -> 11; any other item 15 (nothing). Function 4 is tool kind 3 with the
// fillet and chamfer palette (window 45), 7 tool kind 9 with window 99, 6 and 8 show the shapes
// and the solid-derived levels, 5, 11 and 12 are the shell's.
int32_t CADMainItemFunction(int16_t item);
void HandleCADPaletteItem(int16_t item);
// The main set's one item with a mode of its own: the shape spreadsheet's switch (item 9).
inline constexpr int16_t kSpreadWalkerItem = 9;
// The palette's mode of an item: the spreadsheet's switch flips; turned on it opens the
// spreadsheet (window 7), turned off it closes it with the variable and formula lists (86, 87).
// The enabling and the main set's image follow. Other items have no mode and change nothing.
void SetGeoPaletteMode(int16_t item);
// The spreadsheet closed by other means (its close box, a new part): the switch goes off again
// and the other items come back.
void ReleaseSpreadWalkerItem();
// The solid-derived level (tool kind 10), only for enabled items: 10 the edges-to-geometry
// dialog (window 114) and 13 the outline dialog (window 336) follow their items' switches, 11 the
// hole extraction dialog (window 164) and 3 the solid edge command go to the shell, 18 resets the
// palette.
inline constexpr int32_t kSolidFeatureTools = 10;
struct SolidFeatureToolHooks {
  void (*solidEdgeCommand)() = nullptr;
  void (*holeExtractDialog)(bool open) = nullptr;
};
void SetSolidFeatureToolHooks(const SolidFeatureToolHooks& hooks);
void HandleSolidFeatureTools(int16_t item);
// Registers the level handlers with the palette.
void RegisterCADPaletteLevels();
