#pragma once
// The lathe stock of a work piece as the cut-part render asks for it: the region that stands for
// its initial stock in the lathe plane (x along the spindle, y the radius), the stored regions it
// came from, and the earlier operations whose cuts shape it, each with the matrix that places its
// cut on the work piece (the part may have been moved between work pieces since). Built on the
// stock chain of toolpaths/lathe/lathe_stock_at_op.h; nothing is kept between calls.
//
// A stock request is a moment of the timeline: an operation (0: before the first) and whether
// the stock is wanted at its start or after it.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CPathRgn;

// A stored region the stock was made from: work piece, path kind and index.
struct LatheStockItem {
  int32_t workpiece = 0;
  int16_t kind = 0;
  int32_t index = 0;
};
// An operation whose cut shapes the stock, with its own placement when it has one.
struct LatheStockOpEntry {
  int16_t op = 0;
  bool placed = false;
  int16_t cs = 0;
  trMatrix matrix;
};

// The initial outline of the stock chain's start work piece (kind 5) placed on work piece w, that
// outline as the one stock item, and the operations of the chain that cut, in timeline order.
// True when the region has shapes; false (all three empty) without a chain or an outline.
bool LatheStockDefinition(int32_t w, int16_t op, bool atStart, CPathRgn& region, std::vector<LatheStockItem>& items,
                          std::vector<LatheStockOpEntry>& ops);
// The extended stock outline of work piece w at the moment (operation op, at its start when
// atStart is non-zero): the start work piece's outline of kind 9 placed by the stock chain's
// matrix. True when it exists and has a shape; startWP (may be null) gets the work piece it
// came from.
bool GetLatheExtStockRegion(int32_t op, int32_t w, int32_t atStart, CPathRgn& region, int32_t* startWP,
                            trMatrix& matrix);
// The work piece whose stock w uses at the moment, and the matrix from it to w (identity when
// none or w itself). False when w has no stock source.
bool GetStockSource(int32_t w, int16_t op, bool atStart, int32_t reserved, int32_t& sourceWP, trMatrix& matrix);
// The work piece's stored stock region (kind 9), in the region's direction.
bool LoadStockRegion(int32_t w, CPathRgn& region);
// The stock box of a lathe work piece: its work-piece stock box when it holds initial stock,
// widened by the revolved box of its stock region (x and y from -r to r, z the axial extent).
// False (an empty box) without either.
bool GetLatheStockBox(int32_t w, CBox3d& box);
// Makes sure every work piece with initial stock has its initial outline stored; re-entry does
// nothing, and so does a second call once the outlines are there.
void PrepareLatheStock();
