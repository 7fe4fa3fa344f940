#pragma once
// The finish region of a lathe contour operation: the contour offset by the tool and shifted by
// the allowances, closed through the stock limit, checked for its direction and cut to the stock.
// Features added only to close the shape are boundary features of the finish writers.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
class CFeature;
class CPathRgn;
struct trOpInfo;

// The stock box of a work piece in a coordinate system; filled by the application (the machine's
// work-piece table). Empty: no box (an empty box).
struct FinishRegionHooks {
  bool (*wpStockBox)(int32_t workpiece, int16_t cs, CBox3d& box) = nullptr;
};
void SetFinishRegionHooks(const FinishRegionHooks& hooks);

// The stock box of the current operation's work piece with its minimum y set to 0.
CBox3d FinishStockBox();
// 50000 beyond the approach-side edge of that box for ID/OD code q.
double StockLimit(int32_t q);

// A closing feature: move-class nibble 0 = 8, id pair (1, 28).
bool IsClosingFeature(const CFeature& f);

void StockBoxRegion(CPathRgn& out, int32_t direction, const trOpInfo& record);
void CloseFinishShape(CPathRgn& region, CPathRgn& out, const trOpInfo& record, int32_t direction);
void ShiftRgn(CPathRgn& region, const TPt3d& vector, int32_t direction, const trOpInfo& record);
// True when the region is empty or its first shape runs in the region's direction; otherwise
// alerts naming the operation and returns false.
bool CheckFinishDirection(CPathRgn& region, int32_t opNumber);

void BuildFinishRegion(CPathRgn& out, CPath& contour, CPath* leadPath, int32_t opNumber,
                       int32_t tool, int32_t direction, const trOpInfo& record);
// direction 0 or 1: the side of the contour; 2: the tool on the contour.
void PrepareFinishRegion(CPath& contour, int32_t opNumber, int32_t tool, int32_t direction,
                         const trOpInfo& record, CPathRgn& finish, CPathRgn* allowance,
                         CPath* leadPath);
