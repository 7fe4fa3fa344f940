#pragma once
// The initial stock of a lathe work piece: the bar its stock box describes, stored as a lathe
// region (X along the spindle axis, Y the radius) that the first lathe operation starts from.
#include <cstdint>

#include "document/operations.h"  // WPStockOutlineIndex: the outline's key

// With a part open, a stock box for work piece w and no outline stored yet: the stored stock
// after every operation on w is deleted (it was made from another start), and the bar from the
// spindle axis out to its radius, over the box's length along the axis, is stored as one closed
// outer shape. True when an outline is there afterwards.
bool EnsureWPStockOutline(int32_t w);
