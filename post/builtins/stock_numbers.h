#pragma once
// Numbers about the work pieces of the machine: the stock box of the current work piece (X as a
// diameter while radius mode is off), the part point, stock and part value of a work piece named
// by a literal, the Z distance of work pieces 1 and 2, the park position of an axis for a flow
// and work piece, and the work piece of the post operation. Lengths are in output units.
#include <cstdint>

// The work piece the numbers describe: that of the working operation while the operation loop
// runs, work piece 1 outside it.
int32_t StockNumbersWorkpiece();
// The part point of a work piece (its part offset; X and Y 0 for a spinning work piece) and the
// one part value of a lathe work piece without guide bushing (its chuck width; 0 otherwise and
// while the machine overrides tool positions), in part units.
double WPPartPointCoord(int32_t wp, int i);
double WPPartInfoValue(int32_t wp);
// The park mode of an axis for a work piece and flow, through the flow's first turret group
// that reaches the work piece; without a park entry 0 for an axis other than 1 of a lathe work
// piece, else 3. The plug-in interface's park queries read it too.
int32_t ParkAxisModeOrDefault(int32_t wp, int32_t flow, int32_t axis);

void RegisterStockNumberBuiltins();
