#pragma once
// Brackets around a window's update for windows that draw parts of their content outside the
// toolbox's normal update: the tile lists, list items, the text-edit cells of editable lists,
// grow boxes and solid views. The update routine calls the window's bracket with begin = true,
// runs the window's own update, then calls it with begin = false; the bracket keeps a copy of
// the update region from before the update and redraws those parts with it afterwards.
//
// The list manager, the spreadsheet, the summary table and the solid windows draw through
// UpdateBracketHooks (empty: nothing is drawn); the region copies and the framing are here.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

struct UpdateBracketHooks {
  void (*drawSummaryTable)() = nullptr;  // window 3's operation summary table
  // The toolkit list of an item redraws its part inside rgn (local; null: the visible region).
  void (*redrawList)(int16_t window, int16_t item, bool withFrame, RgnHandle rgn) = nullptr;
  // Window 7: the spreadsheet's edited cell, when it is a text cell (local rectangle), the
  // redraw of that cell's text inside a clip rectangle, and the current row's refresh.
  bool (*editedTextCell)(Rect* cell) = nullptr;
  void (*redrawCellText)(const Rect& clip) = nullptr;
  void (*refreshSpreadsheetRow)() = nullptr;
  void (*drawControls)(int16_t window) = nullptr;                  // window 27
  void (*setEditFont)(int16_t window, int16_t fontRecord) = nullptr;  // windows 86, 87
  // The text of the window's text-edit record in the item's cell rectangle.
  void (*redrawCellEdit)(int16_t window, int16_t item) = nullptr;
  void (*redrawSolidView)(int16_t window) = nullptr;               // 105, 106, 116, 152
  void (*solidDrawBracket)(int16_t window, bool begin) = nullptr;  // 115
  // Window 115: the solid icons whose rectangle, bottom lowered by 12, meets the region.
  void (*redrawSolidIcons)(int16_t window, RgnHandle update) = nullptr;
  void (*redrawSolidContent)(int16_t window) = nullptr;            // 127
  void (*drawGrowIcon)(int16_t window) = nullptr;
  void (*drawColourSwatch)() = nullptr;                            // 102, after its items
  void (*refreshShortcutList)(bool begin) = nullptr;               // 162
};
void SetUpdateBracketHooks(const UpdateBracketHooks& hooks);
const UpdateBracketHooks& GetUpdateBracketHooks();

// The bracket of a window number; windows without one do nothing.
void UpdateBracket(int16_t window, bool begin);
// The update routine: the bracket, the window's own update (BeginUpdate / EndUpdate), the bracket.
void ShellDoUpdate(WindowPtr window);
// How many update-region copies the brackets have made (diagnostics and tests).
int32_t UpdateBracketRegionCopies();
// True when the local rectangle, widened by 4 for kind 6, meets the window's update region.
bool ItemNeedsUpdate(int16_t window, const Rect& r, int16_t kind);
