#pragma once
// Tooltips: the short text shown after the mouse rested on a palette or dialog item for the
// hover delay. The text is the 'STR ' (window x 100 + help number) of the tooltip file, or the
// window's own (operation and tool tiles, the CAM palette's custom tiles), or, for debugging,
// the dialog id, item and item kind. The toolbox shows and removes the tip (platform/tooltips.h).
// The same search answers the help client's query for the help number under the mouse.
//
// What lies above this layer (the tile lists, the CAD palette's mode, the view bar, the
// synchronisation chart, the shell's balloon switch, the open files) comes through
// TooltipHooks, filled by the shell at start-up; an unset member answers "none".
#include "platform/quickdraw.h"
#include "platform/tooltips.h"

#include <cstdint>
#include <string>

// The shown tip: a counted text of at most 255 characters and the global rectangle of the item.
using TooltipRec = ZMKXToolTipRec;

constexpr int16_t kTooltipPrefsWindow = 151;
constexpr int16_t kTooltipDialog = 219;
constexpr int16_t kDefaultTooltipDelay = 6;     // ticks
constexpr uint32_t kTooltipFollowOnTicks = 10;  // a close this recent shows the next tip at once
constexpr const char* kShowItemNumsFile = "ShowItemNums.opt";

struct TooltipHooks {
  // The shell's balloon-help switch (unset: off).
  bool (*balloonHelpOn)() = nullptr;
  // The open tooltip file (unset: none, -1).
  int16_t (*tooltipFile)() = nullptr;
  // Tile palettes 3, 4 and 5: the tile index an item shows (1 .. the tile count), 0 for a tile
  // item beyond the tile count, -1 for an item that is no tile (unset: -1).
  int16_t (*tileOfItem)(int16_t window, int16_t item) = nullptr;
  // The CAD palette's (window 10) mode (unset: -1, no mode).
  int16_t (*cadPaletteMode)() = nullptr;
  // The view bar (window 12): its item at a local point (below 1: none) and its rectangle.
  int16_t (*viewBarItemAt)(Point local) = nullptr;
  Rect (*viewBarItemRect)(int16_t item) = nullptr;
  // The synchronisation chart (window 201), local points: the hit kind at a point (0 a cell,
  // 2 a header, other: neither; unset: -1), the operation a cell shows, the chart's own item at
  // a point (below 1: none), and the rectangles of a cell (by its operation) and of an item.
  int16_t (*syncChartHitTest)(Point local) = nullptr;
  int16_t (*syncChartCellOp)(Point local) = nullptr;
  int16_t (*syncChartItemAt)(Point local) = nullptr;
  Rect (*syncChartCellRect)(int16_t op) = nullptr;
  Rect (*syncChartItemRect)(int16_t item) = nullptr;
  // The context string of a native subclassed window (balloon help answers; unset: 0).
  int32_t (*helpContextString)(char* buffer) = nullptr;
};
void SetTooltipHooks(const TooltipHooks& hooks);
const TooltipHooks& GetTooltipHooks();

// At start-up: the delay and the on flag from the defaults of window 151 (6 and 1 when none
// are stored), and whether "ShowItemNums.opt" can be opened for reading in the program folder.
void LoadTooltipPrefs();

// The hover logic for the window under the mouse (374: none).
void TooltipIdle(int16_t windowNumber);
// Closes the shown tip when the mouse left its item's rectangle or a click or key waits.
void TooltipCheckClose();
bool TooltipKeepOpen();
void CloseTooltip();
// A native control's tip (its rectangle local to the window).
void ShowControlTooltip(int16_t windowNumber, int16_t item, Point where, const Rect* controlRect);
// Builds the tip of an item (point local to the window); false when it has none. Outside query
// mode the tip is handed to the toolbox.
bool BuildTooltip(TooltipRec* tip, int16_t windowNumber, int16_t item, Point where);
// The help number of the item under the mouse in the front window; 0 when none.
int32_t GetHelpIndexAtMouse(char* buffer);

bool GetTooltipsEnabled();
void SetTooltipsEnabled(bool on);
int16_t GetTooltipDelay();
void SetTooltipDelay(int16_t ticks);
bool GetShowItemNumbers();
void SetShowItemNumbers(bool on);
bool HasItemNumbersFile();
// 1 while the tips show window and item numbers instead of their help text (item 6 of the
// tooltip window switches it), else 0.
int32_t GetTooltipIDMode();
bool ShowItemNumbersInTips();
bool IsTooltipShown();
bool GetShownTooltip(TooltipRec* out);  // false when none shows

// "Op 12 Facing": label 22 of list 50, the number and, when the operation exists, its name,
// carriage returns turned into blanks, at most 255 characters.
std::string OpTileTooltipText(int16_t op);

// Everything back to the start state (tests, a new run).
void ResetTooltipState();
