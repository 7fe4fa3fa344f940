#pragma once
// The operations that shaped a lathe work piece's stock before the moment the render starts at,
// replayed on its stock image: each operation alone through its own iterator, its tool built in
// a borrowed flow slot (a free one, else the operation's own), drawn without the tool.
#include <cstdint>
#include <vector>

class ProgItr;
struct LatheStockOpEntry;

// Cuts every listed operation, in order, from the stock of work piece w (1-based); an entry's
// placement, when it has one, takes its cut onto the work piece. An operation that cannot be
// iterated is skipped.
void CutPreviousOperations(const std::vector<LatheStockOpEntry>& ops, int32_t w);
// The tool of operation op in flow slot s for work piece slot wpSlot in CS cs: a lathe tool's
// lathe slot (its mount through itr), a back-bore tool's spare body, or a mill tool's body
// clipped to what reaches from the operation's lowest move to above its work piece's stock.
void BuildOpToolSlot(int16_t op, int16_t cs, int32_t s, int32_t wpSlot, ProgItr* itr);
