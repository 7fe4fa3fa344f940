#pragma once
// Booleans about where the post operation's tool sits and how the operation is turned: the
// turning station's cycle option, the tool-position override of the machine, whether the tool's
// position spins it or changes it automatically, and whether the tool offset number changes
// from the operation posted before, and whether the tool-change park location moves an axis
// with the machine's own park type 1. Also two machine positions: the tool-change position, which
// the same override decides, and the home position a freshly set-up machine stands at.
#include <cstdint>

// The working operation's tool offset number, as the offset-change test compares it: the post
// record's number, or -1 when the operation's "ToolTip" value is 0 (0 without a record).
int32_t PostOpToolOffsetNumber(int16_t op, int32_t inst);

void RegisterStationBooleanBuiltins();
