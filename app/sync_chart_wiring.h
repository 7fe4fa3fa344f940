#pragma once
// The synchronisation chart's place in the shell: the actions palette's chart item opens it, the
// event loop's line scrolls reach it, and the chart reaches the shell's operation tiles, the
// operation summary and the palette's item through its link hooks.
void WireSyncChart();
