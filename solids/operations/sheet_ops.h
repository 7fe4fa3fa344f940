#pragma once
// Commands that change one listed sheet solid through the modeller: grown to a box or a point,
// untrimmed to the stock, trimmed by a curve. Each that gets past its checks is one undo step
// (kept when the modeller then makes nothing) and records its inputs in the result's history;
// a selection that does not fit gets its alert and changes nothing.
#include <cstdint>

#include "platform/vecmat.h"

// The stock box of a work piece seen from CS cs, from the machine layer (filled at start-up);
// without it the untrimmed sheet is not clipped to a stock.
struct SheetOpsHooks {
  bool (*stockBox)(int32_t workpiece, int16_t cs, CBox3d& box) = nullptr;
};
void SetSheetOpsHooks(const SheetOpsHooks& hooks);
// The stock box through that hook; false without it.
bool GetSheetStockBox(int32_t workpiece, int16_t cs, CBox3d& box);

// The one listed sheet of one face grown over the box of the two corners (part units, current
// CS) and clipped to it. Alert 43 of list 56 for anything but one entity of a one-face sheet.
// With replace set the source is removed.
void ExtendSheetToBox(bool replace, const TPt3d& corner1, const TPt3d& corner2);
// The same grown until it reaches the point (part units, current CS), clipped to the box that
// holds the sheet and the point.
void ExtendSheetToPoint(bool replace, const TPt3d& point);
// The same with its trimming gone, clipped to the stock box of its CS's work piece.
void UntrimSheetInStock(bool replace);
// The one listed sheet cut along the one selected chain of curves (open or closed, read in the
// sheet's CS and carried along its normal) into the part on each side of it, a family of up to
// two pieces (a side the chain leaves empty gives none), recorded with the selected geometry.
// Alert 42 of list 56 for anything but one entity of a sheet, 43 when option is set and the
// sheet has more than one face, 19 with no chain selected and 26 with several. The geometry and
// solid selections are cleared; the pieces after the first are listed.
void TrimSheetByCurve(bool option, bool replace);
