#pragma once
// The factory values of the process defaults sections, per unit system, and the mill drill
// record they start from.
#include <cstdint>

struct trOpInfo;

// Fills the record with the factory values of a mill drill process in the units of the part in
// force (work piece 1's stock and part offset, the part version saves write, the shared block).
// Bytes the drill record does not name keep what they held.
void InitDrillProcessRecord(trOpInfo& info);

// Adds the factory record of every section that is missing from the defaults file or whose size
// is not its section's (the log names each one replaced); sections stored as they should be stay.
// Runs for the unit system in force. Answers the number of sections added.
int32_t BuildFactoryProcessDefaults();

// The shared block of the mill kinds (2,617 bytes at info +492, at +554 in a surfacing record):
// all zero except its six I32 at block +33 to +53, which are 1.
void FillFactorySharedBlock(uint8_t* block);
