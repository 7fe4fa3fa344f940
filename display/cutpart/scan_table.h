#pragma once
// The scan table of every software fill: one record per image row with up to four crossings of
// the polygon's edges through the row's pixel centre, in ascending x. Crossings hold x, depth
// and colour in 20.12 fixed point (value x 4096); slots 0 and 1 form a row's first span, slots 2
// and 3 its second.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/types.h"
#include "platform/vecmat.h"

inline constexpr int32_t kFixedOne = 4096;
inline constexpr double kFixedMin = -524288.0;
inline constexpr double kFixedMax = 524287.9997558594;

// A double to 20.12, values beyond the range taken as the bound itself.
int32_t ToFixed(double v);
// A 20.12 value to a pixel: (v + 2048) >> 12.
// In 64 bits: a value at the top of the 20.12 range must not wrap when rounded.
inline int32_t FixedToPixel(int32_t v) { return int32_t((int64_t(v) + 2048) >> 12); }

struct ScanCrossing {
  int32_t free;    // non-zero: the slot is free
  int32_t x;       // pixels, 20.12
  int32_t depth;   // depth units, 20.12
  int32_t colour;  // colour index, 20.12
};
static_assert(sizeof(ScanCrossing) == 16);

struct ScanRow {
  ScanCrossing slot[4];
};
static_assert(sizeof(ScanRow) == 64);

struct CPRScanTable {
  Rect bounds{0, 0, 0, 0};
  int16_t height = 0;
  int16_t minRow = 32767;   // relative to top
  int16_t maxRow = -32768;  // one past the last row touched
  Handle rows = nullptr;    // height row records
};

// Sets the table up for an image rectangle (rows allocated, all free, limits reset). False when
// memory runs out.
bool InitScanTable(CPRScanTable& table, const Rect& bounds);
void FreeScanTable(CPRScanTable& table);
void ResetScanTable(CPRScanTable& table);
void ResetScanLimits(CPRScanTable& table);
ScanRow* ScanRows(const CPRScanTable& table);

bool ClipEdgeToRows(TPt3d& p0, TPt3d& p1, int32_t& colour0, int32_t& colour1,
                    const CPRScanTable& table);
void AddScanEdge(CPRScanTable& table, TPt3d p0, TPt3d p1, int32_t colour0, int32_t colour1,
                 bool recordHorizontal, bool unclipped);

#pragma pack(push, 1)
struct HorizontalEdge {
  int16_t row;        // relative to the table's top
  double length;      // |x1 - x0|
  uint16_t leftColour;
  uint16_t rightColour;
};
#pragma pack(pop)
static_assert(sizeof(HorizontalEdge) == 14);

struct HorizontalEdgeRecord {
  int16_t count = 0;
  HorizontalEdge entry[2] = {};
};
HorizontalEdgeRecord& GetHorizontalEdges();
void ClearHorizontalEdges();
// Whether the facet being drawn is outlined (only outlined facets keep horizontal edges).
void SetOutlinedFacet(bool outlined);
bool IsOutlinedFacet();
