/*
 * Keeps one program-wide copy of the shell's callbacks for the chart.
 */
#include "ui/syncchart/sync_chart_hooks.h"

namespace {
SyncChartLinkHooks gLinks;
}  // namespace

void SetSyncChartLinks(const SyncChartLinkHooks& hooks) { gLinks = hooks; }
const SyncChartLinkHooks& SyncChartLinks() { return gLinks; }
