#pragma once
// Balloon help: a balloon whose tail points at what lies under the mouse (a dialog item, a
// palette cell, a part of the window frame, a marker of the geometry window) with the text that
// explains it, key names and axis placeholders written in. Slot 0 is the help balloon that
// follows the mouse, slot 1 the alert balloon of a refused entry (platform/tooltips.h draws
// both).
//
// The help texts are the 'STR ' resources of the prompt file, the file 'STR#' 128 item 1 names
// ("prompt.rsc"): id = the item's help index (GetItemHelpIndex), 'STR ' 0 when that id is
// missing; the alert texts are 'STR ' -(n + 100) of the same file.
//
// What lies above this layer (the geometry window's markers, the tile
// palettes' regions, the shape spreadsheet's cells, the labels of coordinate systems) comes
// through HelpBalloonHooks; an unset member answers "nothing there".
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>
#include <string>

struct HelpBalloonHooks {
  // Tile palettes 3 to 5: the fixed region (1 to 4) at a local point, 0 for none; its rectangle.
  int16_t (*tileRegionAt)(int16_t window, Point local) = nullptr;
  Rect (*tileRegionRect)(int16_t window, int16_t region) = nullptr;
  // The geometry window (9): the help item of the marker at a local point (-1 none) and the
  // rectangle of a marker item.
  int16_t (*geoMarkerAt)(Point local) = nullptr;
  Rect (*geoMarkerRect)(int16_t item) = nullptr;
  // The shape spreadsheet (7): the item at a local point (-1 none) with its row as sub-item,
  // and the cell rectangle of an item and row.
  int16_t (*spreadsheetItemAt)(Point local, int16_t* subItem) = nullptr;
  Rect (*spreadsheetCellRect)(int16_t item, int16_t subItem) = nullptr;
  // The synchronisation chart (201), whose blocks are no dialog items: the help item of the
  // block at a local point (-1 none), and the rectangle of that item under the mouse (empty:
  // none).
  int16_t (*syncChartItemAt)(Point local) = nullptr;
  Rect (*syncChartItemRect)(int16_t item) = nullptr;
  // The label of a coordinate system for "^6" and "^9" (counted, 256 bytes); false: none, the
  // placeholder stays. Unset: string 18 of list 0 outside lathe parts, none in a lathe part.
  bool (*csPlaneLabel)(int16_t cs, unsigned char* out) = nullptr;
  // Axis letter k (0 to 2) of the current system's work piece CS for "^10" to "^12"; false:
  // the placeholder stays (unset: it stays).
  bool (*workpieceAxisLabel)(int32_t k, unsigned char* out) = nullptr;
};
void SetHelpBalloonHooks(const HelpBalloonHooks& hooks);
const HelpBalloonHooks& GetHelpBalloonHooks();

// The remembered help balloon of slot 0.
struct BalloonState {
  int16_t window = 374;
  int16_t item = -1;
  int16_t subItem = 0;
  Rect rect{};  // global
};
const BalloonState& GetBalloonState();

// Shows, keeps or hides the help balloon for the mouse over the window (374: none).
void TrackBalloonHelp(int16_t windowNumber);
void ShowItemBalloon(int16_t windowNumber, int16_t item, int16_t subItem);
// tail and itemRect local to the window; text counted.
void ShowBalloonFor(int16_t windowNumber, int16_t item, int16_t subItem, Point tail, const unsigned char* text,
                    const Rect* itemRect, int32_t variant);
void ShowHelpAlertBalloon(int16_t n, int16_t windowNumber, int16_t item);
// tail global.
void ShowTextAlertBalloon(const unsigned char* text, Point tail);
void HideBalloonHelp(int16_t slot);

// The help context of the item under the mouse in the front window; 0 when none.
int32_t GetHelpContextString(char* buffer);
// The item under a global point: 1 and up items, 0 the window itself, -1 nothing, the frame
// parts -4 (drag bar; -14 in window 12), -5 grow box, -6 close box, -7 and -8 the zoom boxes.
int16_t FindHelpItem(Point global, WindowPtr* window, int16_t* subItem);
// The tail point: the centre of the item's help rectangle, local to the window.
Point GetHelpTipPoint(int16_t windowNumber, int16_t item);
Rect GetHelpItemRect(int16_t windowNumber, int16_t item);
int32_t GetHelpBalloonVariant(int16_t windowNumber, int16_t item);
// text: counted, 256 bytes. False when the item has no help text.
bool GetHelpText(WindowPtr window, int16_t item, unsigned char* text, int32_t* variant, Point* tail);
// The help string of a help index (counted, 256 bytes): 'STR ' id, else 'STR ' 0; false when
// neither exists.
bool GetHelpString(int16_t id, unsigned char* out);
// Key names and placeholders written into a counted text (at most 255 characters): a
// replacement that would make it longer is not made, and the scan goes on after it.
void ExpandHelpText(int16_t windowNumber, unsigned char* text);

// The entry check's message hook (ValidateEditItem refuses only entries that need a number): a
// text that starts with a letter other than P or p gets the alert balloon of 'STR ' -105.
void EditValueRejectedBalloon(int16_t window, int16_t item, int32_t checkCode, const char* message);

void ResetBalloonHelpState();  // tests, a new run
