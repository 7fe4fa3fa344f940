#pragma once
// The lathe operation timeline (the order of the operations of all flows, with the part moves of
// utility operations) and the stock of a work piece at an operation, which follows it.
#include <cstdint>
#include <vector>

class CPathRgn;

// Rebuilds the timeline when it is out of date.
void UpdateRunTimeOpOrder();
// Marks the timeline out of date.
void InvalidateLatheOpTimeline();
// The internal export: on a lathe part, builds the timeline when it is out of date; 0. No
// exception leaves it.
extern "C" int32_t qvi_ResetRunTimeOpOrder(void);
// The destination and source work pieces of a utility operation's part moves; 0 when none.
int32_t GetUtilityOpToWP(int16_t op);
int32_t GetUtilityOpFromWP(int16_t op);

// ---- The timeline's records ----
struct CPartMove;
struct RTBlockInfo;

// An operation starting (start 1) or ending (start 0) at a time (minutes of machine time).
struct LatheOpEvent {
  int16_t op = 0;
  uint8_t start = 0;
  double time = 0;
};
// The events in timeline order: by time; at one time within a flow by operation number, the
// start before the end; across flows an end before a start, then by flow number.
const std::vector<LatheOpEvent>& GetLatheOpEvents();
// The part moves met in the replay, by operation, then time, then sequence number.
const std::vector<CPartMove>& GetLathePartMoves();
// The timeline is being built: a nested rebuild returns at once and clearances do not start.
bool IsLatheOpTimelineBuilding();
bool IsLatheOpTimelineValid();

const CPartMove* FindFirstPartMove(int16_t op);
const CPartMove* NextPartMoveOfOp(const CPartMove* move);
const CPartMove* PrevPartMoveOfOp(const CPartMove* move);
const CPartMove* LastPartMoveOfOp(int16_t op);
// Some part move of the operation takes the part to work piece wp.
bool OpMovesPartToWP(int16_t op, int32_t wp);
// The operations of the end events, in timeline order, that move the part to wp.
void ListOpsMovingPartToWP(int32_t wp, std::vector<int16_t>& ops);
// The operation of op's flow that comes before op in the timeline; 0 when none.
int16_t PrevOpInFlow(int16_t op);
// A Machining item that takes no time.
bool IsZeroMachiningItem(const RTBlockInfo& item);

// The stock of work piece w at operation op (at its start when atStart is set, else after it).
// False, with the region empty, when there is none (toolpaths/lathe/lathe_stock_at_op.h).
bool GetLatheStockAtOp(int32_t w, int16_t op, bool atStart, CPathRgn& stock);
