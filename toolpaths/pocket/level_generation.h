#pragma once
// The generation entries of the pocket pass steps: a plain pocket gets one offset level of its
// boundary regions (the level fill cuts the rest), an advanced pocket (its regions offset and
// trimmed by the methods of their kinds) the whole ring series, with a stock trimmer when one of
// its regions asks for one.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"

class CPath;
class CPathRgn;
class CTrimmer;
class trPockShapes;
struct trOpInfo;

// A mill (machine type 0) pocket (kind 2) record with the advanced offset-trim switch set.
bool IsAdvancedPocketInfo(const trOpInfo& info);
// The same for the record of a valid process (status 2); false for any other process.
bool IsAdvancedPocketProcess(int16_t process);

// Where the regions of a slice pass step come from: fills an empty region set with its regions
// for a tool, and holds the stock region the 3-D trimmer follows (null: none).
class PocketRegionSource {
 public:
  virtual ~PocketRegionSource() = default;
  virtual void FillRegions(trPockShapes& set, int32_t tool) = 0;
  virtual CPathRgn* StockRegion() = 0;
};

// a: the distance the offsets add to the wall allowances; b: the offset of material walls;
// v: the stock trimmer's value; setting: the process's cut-direction setting; f1, f2, f3 and h as
// the pass step hands them on (f2: show the levels; f3: the one-operation-per-shape switch of the
// level loop; h: the regions need no re-classing).
void PrepareRegionSet2D(trPockShapes& set, double a, double b, double v, int16_t process, const trOpInfo& info,
                        std::shared_ptr<CTrimmer>& trimmer, int32_t setting, int32_t f1, int32_t f2, bool f3,
                        bool h);
// The first region of method Trim puts a 2-D stock trimmer into the holder (at most one), then the
// ring series runs with its fallbacks.
void GenerateWithStockTrimmer2D(trPockShapes& set, double a, double b, double v, int32_t f2, const trOpInfo& info,
                                std::shared_ptr<CTrimmer>& trimmer, int32_t tool, int32_t setting, int32_t f1,
                                bool flag_p, bool h);
// Only for an advanced pocket: the source's regions for the process's tool, then their rings.
void PrepareRegionSet3D(PocketRegionSource& source, trPockShapes& set, int16_t process, const trOpInfo& info,
                        bool f2);
// The first region of wall class 1 gives a 3-D stock trimmer over the source's stock region, held
// for the series only.
void GenerateWithStockTrimmer3D(PocketRegionSource& source, trPockShapes& set, const trOpInfo& info, int32_t tool,
                                int32_t setting, bool flag_p);

// The regions (over path) as one region at height z, running against the process's
// cut-direction setting, offset by distance (positive grows it) and built again as a region set
// with its nesting into target over target_path (both emptied first).
void OffsetRegionsAsOne(double distance, int16_t process, double z, trShapeList& regions, CPath& path,
                        trShapeList& target, CPath& target_path);
