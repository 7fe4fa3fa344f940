#pragma once
// The stock of a lathe work piece at any operation: its initial outline less what the operations
// that run before (in the timeline's order) removed, following the part through the transfers
// between work pieces that utility operations make. Nothing is kept between calls: every answer
// comes from the stored paths, the timeline and the work-piece table.
//
// GetLatheStockAtOp itself is declared with the timeline (toolpaths/lathe/lathe_timeline.h).
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CPathRgn;
class CPath;
struct CPartMove;
struct LatheOpEvent;

// One operation of a chain, with the part move it made (none for a cutting operation).
struct StockChainEntry {
  int16_t op = 0;
  const CPartMove* move = nullptr;
  bool operator==(const StockChainEntry&) const = default;
};

// An operation that cut the stock, the work piece on which the matrix currently places its cut,
// and that matrix.
struct StockCutRecord {
  int16_t op = 0;
  int32_t workpiece = 0;
  trMatrix matrix;
};

// The chain of operations that made w's stock up to o (at its start when atStart is set, else
// after it), in timeline order; startWP gets the work piece whose initial outline it starts from.
// With stop set a part move onto w from another work piece ends the walk there. False when the
// moment is not in the timeline, the walk comes back to its beginning, the part leaves w, or no
// work piece with initial stock of its own is reached.
bool CollectStockChain(int32_t w, int16_t o, bool atStart, bool stop, const std::vector<LatheOpEvent>& timeline,
                       std::vector<StockChainEntry>& chain, int32_t& startWP);
// The chain, the transfer matrix accumulated over its part moves (identity first) and, when
// asked, the cut records placed by the moves made after each cut.
bool BuildStockChain(int32_t w, int16_t o, bool atStart, bool stop, int32_t& startWP, trMatrix& matrix,
                     std::vector<StockCutRecord>* records);
// The accumulated matrix alone; the identity without a chain.
bool GetWPTransferMatrix(int32_t w, int16_t o, bool atStart, bool stop, int32_t& startWP, trMatrix& matrix);

// The transfer matrix of one part move: its axes and origin, less the destination's origin.
trMatrix PartMoveMatrix(const CPartMove& move);
// A transfer matrix turned back about Z by its first column's direction angle (when it turns
// about Z by more than the angle tolerance), then expressed in work piece 1's turning CS.
trMatrix& NormaliseTransferMatrix(trMatrix& m);
// How the cut of op is subtracted: 0 not a cut-off, else 1, or 2 when the matrix turns the part
// over (first element at most 0.99999974).
int32_t CutOffMode(int16_t op, const trMatrix& m);
// A standard mill drilling operation whose first toolpath point lies on its work piece's
// spindle axis (within 5e-5, its CS's Z along the axis): the axial point in the base CS.
bool MillDrillOnAxis(int16_t op, TPt3d& point);

// As GetLatheStockAtOp, handing out the cut records; true when the region has a shape.
bool GetLatheStockAtOpEx(int16_t o, int32_t w, bool atStart, CPathRgn& region,
                         std::vector<StockCutRecord>* records);
// The start work piece's extended outline (kind 9) placed by the chain's matrix.
bool GetWPExtStockAtOp(int16_t o, int32_t w, bool atStart, CPathRgn& region, int32_t* startWP, trMatrix& matrix);
// 0 when w does not exist; w on a machine with one work piece; else the chain's start (0 none).
int32_t GetStockSourceWP(int32_t w, int16_t o, bool atStart);
// A box holding every state of w's stock: its own stock box and, as bodies of revolution, the
// stock after every operation that moves the part to it. False (an empty box) without either.
bool GetWPStockEnvelope(int32_t w, CBox3d& box);
// The smallest and largest X at which the path crosses Y = level; false when it does not.
bool PathXRangeAtLevel(CPath& path, double level, double range[2]);
// The axial values (region x) at which the region's shapes cross the radius (region y) level,
// arcs taken as chords within 10 x 5e-5: sorted, each once, as an interval list. A single
// crossing gives nothing; another odd count keeps only the first and the last value.
void RegionSpansAtLevel(CPathRgn& region, double level, std::vector<double>& spans);
// Where w's stock lies at o along a line parallel to the spindle just inside its lowest radius
// (the axis itself for a bar): an interval list in axial values, open towards the chuck side
// (the first value -3.4e38) and shifted by w's axial offset. False, with {-3.4e38, lowest stock
// Z}, when no chain is found or the initial outline does not load.
bool GetStockSpansAlongAxis(int32_t w, int16_t o, bool atStart, std::vector<double>& spans);
// The axial position of the first cut-off operation's cut on the axis; false (value untouched)
// when no operation cuts the part off.
bool GetCutOffZ(double& value);

// Services of the machine definition that the stock reads; an empty member answers as noted.
struct StockAtOpHooks {
  // The work piece's origin point and Z offset, taken off part-move matrices: (0,0,0) and 0.
  bool (*wpOrigin)(int32_t wp, TPt3d& origin, double& zOffset) = nullptr;
  // The work piece's axial offset, added to the spans along its axis: 0.
  double (*axialOffset)(int32_t wp) = nullptr;
};
void SetStockAtOpHooks(const StockAtOpHooks& hooks);
