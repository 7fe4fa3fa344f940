#pragma once
// What the chart reaches in the shell, which lies above it: the operation summary (window 55),
// the selection of an operation in the operation list, the operations' tile pictures, the opening of
// an operation and the actions palette's chart switch. The shell fills the record at start-up; an empty entry does nothing (a block
// without its tile picture is drawn as a plain box).
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/types.h"

struct SyncChartLinkHooks {
  void (*openSummary)() = nullptr;
  // After a checker line selected an operation: the operation list shown, its process lit.
  void (*selectOp)(int16_t op) = nullptr;
  void (*drawOpTile)(const Rect& r, int16_t op) = nullptr;
  void (*chartClosed)() = nullptr;
  // A double-click in the operation order: the operation list shown, the operation selected
  // there and opened (the open operation windows closed first).
  void (*openOp)(int16_t op) = nullptr;
  // The operation list's move of its selected operations from one list position to another,
  // with the list's own undo step; force when the target position holds an operation (else
  // the list refuses a drop onto an unselected tile). True when they moved.
  bool (*moveOps)(int16_t from, int16_t to, bool force) = nullptr;
  // The selection highlight over a block, the tile lists' own look; owner: the look of an
  // operation that owns a shared spindle's speed. Empty: a blue frame.
  void (*drawSelection)(const Rect& r, bool owner) = nullptr;
  // The title of the lathe-utility operation window brought up to date.
  void (*retitleUtility)() = nullptr;
};
void SetSyncChartLinks(const SyncChartLinkHooks& hooks);
const SyncChartLinkHooks& SyncChartLinks();
