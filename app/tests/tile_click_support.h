#pragma once
// The mouse and the operation table as the tile-list tests drive them: the pump that plays the
// mouse states a drag reads, a tile item's point on the screen, a press and release through a
// list's click handler, and the operations that stand in a list (number -> tool).
#include "app/event_loop.h"
#include "app/tests/test_dialog.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "document/op_info.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "platform/events.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tiletest {

// Mouse states the event pump hands out, one per read of the button, each with the button
// down; after the last the button comes up there. Set SetEventSourcePump(PlayMoves) to use it.
inline std::vector<Point> gMoves;
inline size_t gNextMove = 0;
inline void PlayMoves(bool) {
  if (gMoves.empty()) return;
  if (gNextMove < gMoves.size())
    SetMouseState(gMoves[gNextMove++], true);
  else
    SetMouseState(gMoves.back(), false);
}
// The states the pump plays from its next read on.
inline void PlayNext(std::vector<Point> moves) {
  gMoves = std::move(moves);
  gNextMove = 0;
}

// The centre of an item of an open window, in global coordinates.
inline Point ItemCentre(int16_t window, int16_t item) {
  const Rect r = GetItemGlobalRect(window, item);
  return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}

// A list of `rows` visible tiles from index 1 as items 3 onwards, 34 pixels apart.
inline void LayOutTileRows(int16_t window, int16_t rows) {
  TileList& l = GetTileList(window);
  l.firstVisible = 1;
  l.pageSize = rows;
  l.firstItem = 3;
  l.lastItem = int16_t(2 + rows);
  for (int16_t i = 0; i < rows; ++i)
    kvtest::SetTestItemRect(window, int16_t(3 + i), Rect{int16_t(19 + 34 * i), 0, int16_t(51 + 34 * i), 60});
}

inline EventRecord MouseDownAt(Point where, uint16_t modifiers = 0, uint32_t when = 0) {
  EventRecord e{};
  e.what = mouseDown;
  e.where = where;
  e.when = when;
  e.modifiers = modifiers;
  return e;
}

// A list's click handler: true when the click was the list's.
using TileClickHandler = bool (*)(int16_t item, EventRecord* e);

// The button pressed at `from`, the handler's tracking reading `moves` (the button comes up at
// the last), then the release there.
inline void PressAndRelease(TileClickHandler click, int16_t item, Point from, std::vector<Point> moves,
                            uint16_t modifiers = 0, uint32_t when = 0) {
  const Point release = moves.empty() ? from : moves.back();
  PlayNext(std::move(moves));
  SetMouseState(from, true);
  EventRecord e = MouseDownAt(from, modifiers, when);
  EXPECT_TRUE(click(item, &e));
  SetMouseState(release, false);
}

// A press on a tile item of the window, the mouse moving to the release item.
inline void ClickTile(TileClickHandler click, int16_t window, int16_t item, int16_t releaseItem,
                      uint16_t modifiers = 0, uint32_t when = 0) {
  const Point release = ItemCentre(window, releaseItem);
  PressAndRelease(click, item, ItemCentre(window, item), {release, release}, modifiers, when);
}

// A click whose button is up again before the handler looks: nothing to drag.
inline void QuickClickTile(TileClickHandler click, int16_t window, int16_t item, uint16_t modifiers = 0,
                           uint32_t when = 0) {
  const Point at = ItemCentre(window, item);
  SetMouseState(at, false);
  EventRecord e = MouseDownAt(at, modifiers, when);
  EXPECT_TRUE(click(item, &e));
}

// A press at a global point posted to the event queue and played by the event loop, with the
// window under it brought to the front first; the button is up again before anything looks, so
// nothing is dragged.
inline void PostQuickClick(int16_t window, Point at, uint16_t modifiers = 0, uint32_t when = 0) {
  SelectWindow(GetWindowOfNumber(window));
  ASSERT_EQ(GetWindowNumber(FrontWindow()), window);
  SetMouseState(at, false);
  SetKeyModifiers(modifiers);
  ASSERT_EQ(PostEventRecord(MouseDownAt(at, modifiers, when)), noErr);
  EventRecord pending{};
  for (int i = 0; i < 8 && EventAvail(everyEvent, &pending); ++i) RunEventLoopOnce();
  SetKeyModifiers(0);
}

// A step of a clicked sequence: the pressed item, the release item, the modifiers.
struct ClickStep {
  int16_t item, release;
  uint16_t modifiers;
};

// Operations by number, each with its tool standing for the operation itself.
using OpTable = std::map<int16_t, int16_t>;

// Live milling operations of the given numbers and tools.
inline void MakeOps(const OpTable& ops) {
  for (const auto& [op, tool] : ops) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
  }
}
inline OpTable LiveOps() {
  OpTable t;
  for (int16_t op = 1; op <= 40; ++op)
    if (GetOpStatus(op) != 0) t[op] = GetOpTool(op);
  return t;
}
inline std::set<int16_t> SelectedOps() {
  std::set<int16_t> s;
  for (int16_t op = 0; op <= 40; ++op)
    if (IsOpTileSelected(op)) s.insert(op);
  return s;
}

}  // namespace tiletest
