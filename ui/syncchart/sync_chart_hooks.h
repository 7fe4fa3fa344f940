#pragma once
// What the chart's checker lines reach in the shell: the operation summary (window 55) and the
// selection of an operation in the operation list with its process highlighted. The shell fills
// the record at start-up; an empty entry does nothing.
#include <cstdint>

struct SyncChartLinkHooks {
  void (*openSummary)() = nullptr;
  void (*selectOp)(int16_t op) = nullptr;
};
void SetSyncChartLinks(const SyncChartLinkHooks& hooks);
const SyncChartLinkHooks& SyncChartLinks();
