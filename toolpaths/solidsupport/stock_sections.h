#pragma once
// Where the stock material is at each depth a process cuts: one region per depth of a CS,
// holding the outline of the stock above that depth, whatever describes the stock of the work
// piece (a stock solid, stored stock regions, an extruded or revolved stock workgroup profile, a
// lathe bar or the stock box). Depths within 0.02 x the geometric tolerance share one region.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "solids/profiles/convex_mesh.h"

class CPath;
class CPathRgn;
struct CRgnContainer;
struct trOpInfo;

// The outline of a work piece's stock box at a level of a CS: the box corners kept in the CS,
// heights relative to the current level.
class StockBoxSection {
 public:
  // The box of the work piece of cs; forward writes the outline in the walking order.
  StockBoxSection(int16_t cs, bool forward);
  // The same over a given box of a work piece's base CS (the work piece the CS belongs to).
  StockBoxSection(int16_t cs, bool forward, const CBox3d& box, int16_t baseCS);
  // Moves to level z and appends the closed outline as LINE elements at z; false when the box
  // lies wholly at or below the level.
  bool write_level(double z, CPath& path);

 private:
  void fill(const CBox3d& box, int16_t baseCS);
  int32_t reverse_ = 0;
  int16_t cs_ = 0;
  double z_ = 0;
  TPt3d corners_[8];
};

// A closed polygon of the points as LINE elements (nibble 0 set): from the last point to the
// first, then point to point. Nothing for an empty list.
void WritePolygonLines(const std::vector<TPt3d>& points, CPath& path);
// One full CIRCLE element, start and end at centre + (radius, 0, 0), nibble 0 set.
void FullCirclePath(const TPt3d& centre, int32_t direction, double radius, CPath& path);
// Grows the box on every side by fraction x the smaller of its X and Y widths (nothing for a
// fraction that is not positive).
void ExpandBox(CBox3d& box, double fraction);
// RgnUnion at the geometric tolerance; the union's first status value.
int32_t UniteRegions(CPathRgn& a, CPathRgn& b, CPathRgn& out);

// The stock box's outline at every depth below its top. False, with nothing made, when cs's work
// piece has no stock box (none recorded, or one without width, depth or height): there is no
// stock to cut, which is not the same as depths that all lie above it.
bool StockBoxSlices(int16_t cs, int32_t direction, const std::vector<double>& depths, CRgnContainer& set);
// False for a strict request in a CS that is neither along nor across the spindle, and for a
// work piece whose bar has no radius or no length.
bool LatheStockSlices(int16_t cs, double tolerance, bool strict, int32_t direction,
                      const std::vector<double>& depths, CRgnContainer& set);
void ProfileStockSlices(int16_t wg, int16_t cs, int32_t w, double tolerance, int32_t direction,
                        const std::vector<double>& depths, CRgnContainer& set);
void RevolvedStockSlices(int16_t wg, int16_t profileCS, int16_t cs, int32_t w, double tolerance,
                         int32_t direction, const std::vector<double>& depths, CRgnContainer& set);
bool StoredStockSlices(CRgnContainer& stored, int16_t cs, int32_t w, double tolerance, int32_t direction,
                       const std::vector<double>& depths, CRgnContainer& set);
// The sections of the mesh's convex pieces at each depth united into one region; a depth that
// meets nothing (after the first) repeats the lowest region so far.
void MeshSlices(const StockMesh& mesh, int32_t direction, const std::vector<double>& depths, CRgnContainer& set);

// The modeller's sections of a stock solid: the Duz3 engine's when the record asks for it,
// otherwise the waterline outlines of the solid. 0, -5256 (stopped) or another code.
int16_t BodyStockSlices(int32_t solid, int32_t tool, const trOpInfo& info, int32_t direction,
                        const std::vector<double>& depths, CRgnContainer& set);
// The solid of the work piece's stock profile, sliced; false while no such solid can be made.
bool ProfileSolidStockSlices(int32_t tool, const trOpInfo& info, int32_t w, int32_t direction,
                             const std::vector<double>& depths, CRgnContainer& set);

// The stock outline of cs's work piece at every depth (the set is cleared first): 0, -5271 when
// no section could be made, or -5256 when the user stopped it.
int16_t GetStockSlices(int16_t cs, int32_t tool, const trOpInfo& info, int32_t direction,
                       const std::vector<double>& depths, CRgnContainer& set);

// The stock's outline at one depth as points, the box grown by the fraction first; the number
// of points (0: no section).
int32_t StockSectionPolygon(int32_t w, int16_t cs, double depth, std::vector<TPt3d>& points, double growth);

// Gives the face-mill process its stock regions at levels (BodyStockSlices).
void InstallStockSections();
// Gives the geometry window's CS profile the stock outline at a depth (StockSectionPolygon, not
// grown).
void InstallStockProfile();
