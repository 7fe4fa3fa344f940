#pragma once
// The plain lathe finish writer: each shape of a finish region is followed once, from its first
// contour feature after a boundary feature to the next boundary feature, as one stroke with its
// leads, compensation codes and links.
#include <cstdint>

class CPath;
class CPathRgn;
struct trOpInfo;

// The in-process stock allowance of a finish writer: 0 unless the operation uses the in-process
// stock; then the record's own allowance when its flag is set, else the part's default.
double FinishStockAllowance(const trOpInfo& record);

// with_leads 0 writes only the contour runs (for the one-direction writer); quiet 1 keeps the
// leads out of the stock recording.
void WriteRegionFinishPasses(CPathRgn& region, int32_t tool, const trOpInfo& record,
                             bool withLeads, CPath& output, bool quiet);
