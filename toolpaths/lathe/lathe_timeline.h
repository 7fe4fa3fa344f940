#pragma once
// The lathe operation timeline (the order of the operations of all flows, with the part moves of
// utility operations) and the stock of a work piece at an operation, which follows it.
#include <cstdint>

class CPathRgn;

// Rebuilds the timeline when it is out of date.
void UpdateRunTimeOpOrder();
// Marks the timeline out of date.
void InvalidateLatheOpTimeline();
// The destination and source work pieces of a utility operation's part moves; 0 when none.
int32_t GetUtilityOpToWP(int16_t op);
int32_t GetUtilityOpFromWP(int16_t op);
// The stock of work piece w at operation op (at its start when atStart is set, else after it).
// False, with the region empty, when there is none.
bool GetLatheStockAtOp(int32_t w, int16_t op, bool atStart, CPathRgn& stock);
