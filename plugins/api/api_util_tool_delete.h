#pragma once
// Plug-ins remove utility tools from an operation's ("flow's") set, by raw index, by position
// among the listed items (feed-rate items not of position kind 3), all listed items, or the whole
// set. Every function answers -10 while the utility markers dialog is open, so that the dialog's
// own list never loses an item under it. Declared for plug-ins in qv_plugin.h.
#include <cstdint>

extern "C" {
// -1 when the flow has no set, -2 for an index outside 0 to count - 1; the following items move
// down by one.
int32_t qv_DeleteUtilToolEx(int32_t flow, int32_t index);
// -1 when the position names no listed item.
int32_t qv_DeleteUtilTool(int32_t flow, int32_t position);
// Every listed item; the others stay. -1 when the flow has no set or an empty one.
int32_t qv_DeleteUtilToolList(int32_t flow);
// The whole set, and the flow is left without one; -1 when it has none.
int32_t qv_DeleteUtilToolListEx(int32_t flow);
}
