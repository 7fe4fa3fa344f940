#pragma once
// Window 127 (dialog 15019): the operation history of one solid, the history solid, as a tree
// (history_tree.h) on a scrolled canvas (solid_scroll.h, set 1). Operation rows open and close at
// their expand box; a double click on a dormant operand brings it back as the only selected
// solid; a plain click shows the row's solid in the properties window when that is open; a right
// click asks for the row's solid's context menu. Any change of references or of the selection
// reopens the window rather than patching the tree.
#include <cstdint>

#include "platform/quickdraw.h"
#include "solids/build/history_tree.h"
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kBodyHistoryDialog = 15019;
inline constexpr int16_t kHistoryCanvasItem = 1;
inline constexpr int16_t kHistoryLabelWidth = 70;

class CBodyHistory : public CDlog {
 public:
  CBodyHistory();
  ~CBodyHistory() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

int32_t GetHistorySolid();  // -1 while the window is closed
void SetHistorySolid(int32_t solid);
// The window's tree (one for the run).
HistoryTree& HistoryWindowTree();
CBodyHistory* OpenBodyHistory();

// Opens the window for a live solid (closing it first when open); nothing for another number.
void ShowSolidHistory(int32_t solid);
void CloseSolidHistory();
// 1 opens every row, 2 closes every row, 4 and 5 turn the body-id and operation-kind options
// over; the tree is laid out again.
void HistoryWindowCommand(int16_t command);
// A press at a point in window coordinates.
void HistoryWindowClick(Point where, bool doubleClick, bool rightClick);
void DrawHistoryWindow();
// In window coordinates: a visible row's picture with its label area (70 pixels to its right,
// lengthened 8 pixels downwards), empty for a hidden row; the label area alone; the union over
// every row.
Rect HistoryRowRect(int16_t row);
Rect HistoryRowLabelRect(int16_t row);
Rect HistoryContentRect();
// Erases and invalidates the label area of every visible row of the solid; the row count.
int32_t InvalidateHistoryRowsOf(int32_t solid);
// While the window is open: the history of the first solid of the solid selection instead, when
// that one differs from the history solid (or force) and is live.
void FollowSelectionInHistory(bool force);

// What the window asks above solids: the solid context menu of a row's solid at a point in
// global coordinates (empty: a right click does nothing), and the zoom rectangles played from a
// rectangle in global coordinates (a row brought back by a double click) to the geometry window
// (empty: no zoom).
struct BodyHistoryWindowHooks {
  void (*solidContextMenu)(int32_t solid, Point global) = nullptr;
  void (*zoomToGeometryWindow)(const Rect* fromGlobal) = nullptr;
};
void SetBodyHistoryWindowHooks(const BodyHistoryWindowHooks& hooks);

// Fills the reopen, follow-selection and scroll hooks that wait for the window.
void InstallBodyHistoryWindow();
