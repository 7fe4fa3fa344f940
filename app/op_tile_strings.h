#pragma once
// The plug-in queries that ask an operation's custom process tile for a text: the tile of the
// CAM palette's custom process list whose name equals the operation's custom name (letter case
// aside) answers through its callback. The custom string looks in the mill list (it asks with
// 0 for a mill operation and 1 otherwise, both the mill list); the tooltip looks a lathe
// operation up in the lathe list.
//
// An operation counts for them while its status is not 0 and, while the only-complete switch is
// on (it is from the start), is 2.
#include <cstdint>

extern "C" {
// The matching tile's callback gets event 3 with the pair (a, b); 0, or -1 when the operation
// does not count, has no custom name or no tile matches.
int32_t qv_GetOpCustomString(int32_t op, intptr_t a, intptr_t b);
// The matching tile's callback writes the tooltip into buffer (event 0); 0, or -1 as above and
// for a null buffer.
int32_t qv_GetOpToolTipString(int32_t op, char* buffer);
}

// The operation counts for the queries (see above).
bool IsQueryVisibleOp(int32_t op);
