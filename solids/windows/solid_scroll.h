#pragma once
// The scrolling of the two solid windows that lay their items out freely on a canvas: the body
// bag window (115, set 0) and the body history window (127, set 1). Each has a horizontal and a
// vertical scroll bar in a 16-pixel band at its right and bottom edges, the canvas offsets (the
// sum of all scroll steps; the bars' values are their negatives) and the bounding rectangle of
// its items. One line or page step is 10 pixels.
#include <cstdint>

#include "platform/controls.h"
#include "platform/quickdraw.h"

inline constexpr int16_t kBagWindow = 115, kBodyHistoryWindow = 127;
inline constexpr int16_t kScrollBand = 16, kScrollStep = 10;

struct SolidScrollSet {
  ControlHandle horizontal = nullptr;
  ControlHandle vertical = nullptr;
  int16_t offsetV = 0;
  int16_t offsetH = 0;
  Rect content{0, 0, 0, 0};
};
SolidScrollSet& GetSolidScrollSet(int16_t set);  // 0 or 1 (anything else: set 1)

// What the windows that own the items give: the union of their items' rectangles (the empty
// rectangle for none), one bag row's icon rectangle, the bag's icon layout after a resize and
// after a scroll, the invalidation of a whole window and its drawing at once.
struct SolidScrollHooks {
  Rect (*contentOf)(int16_t set) = nullptr;
  Rect (*bagItemRect)(int32_t row) = nullptr;
  void (*layOutBag)() = nullptr;
  void (*refreshBagIcons)() = nullptr;
  void (*invalWindow)(int16_t window) = nullptr;  // none: the window's port rectangle
  void (*drawWindowNow)(int16_t window) = nullptr;
};
void SetSolidScrollHooks(const SolidScrollHooks& hooks);
const SolidScrollHooks& GetSolidScrollHooks();

// Window arguments are window numbers (115 or 127).
void CreateSolidScrollBars(int16_t window, int16_t set);
void PlaceSolidScrollBars(int16_t window, int16_t set);
// item -2: the bars follow the offsets; -1: offsets and bars back to 0, content recomputed;
// otherwise with grow the bag's row `item` grows the content (not for set 1), without it the
// content is recomputed. Then the ranges and values. Nothing when the window is not open.
void AdjustScrollBar(int16_t window, int16_t set, int16_t item, bool grow);
void ScrollSolidWindow(int16_t window, int16_t set, int16_t delta, bool horizontal);
// A mouse-down at a local point: false when it hits no control; else tracks it and answers
// whether the point lies outside the canvas.
bool TrackSolidWindowScroll(int16_t window, Point where, int16_t set);
void actionProcHorz(ControlHandle control, int16_t part);
void actionProcVert(ControlHandle control, int16_t part);
void EraseSolidWindow(int16_t window);
// The zoomed rectangle, in global coordinates, fitted to the main screen (top 20, inset 16) with
// a caption of 19.
Rect SolidWindowZoomRect(int16_t window);

// The window rectangle less the scroll band.
Rect SolidCanvasRect(int16_t window);
