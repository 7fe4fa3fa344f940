#pragma once
// The waterline run of one process: its part and fixture faces gathered and tessellated, its
// depth levels built, and per level the region the cutter may move in around the part and the
// fixture, with the process's solid sliced at the same levels.
#include <cstdint>
#include <vector>

#include "toolpaths/solidsupport/point_lists.h"

class CProcGeo;
struct ContourRegionSets;
struct CRgnContainer;
struct trOpInfo;
class SurfaceModel;

// Slots of the output sets a waterline run fills (each only when the caller put a set there).
namespace WaterlineSlot {
constexpr int kPart = 0;
constexpr int kSlices = 1;
constexpr int kFixture = 2;
constexpr int kProcGeo = 3;
constexpr int kProcGeo2 = 4;
}  // namespace WaterlineSlot

// Run types: 1 the part regions turned inside out at the end, 2 pocketing (and the other case
// of contouring), 3 body outlines, 4 the fixture pass inside a run.
// The levels are built here unless levelsGiven; the flag lets a pocket run (type 2) grow its
// scan grid over the model's boxes. 0, -5253 (no mill tool), or the first failing step's code;
// the regions already made stay in the sets.
int16_t ComputeWaterlineRegions(int16_t process, ZLevelList& levels, int32_t runType, ContourRegionSets& outputs,
                                bool flag, bool levelsGiven);

// Whether the record asks for face outlines (its process flag bits 3 and 5). Not readable
// from the record yet: false.
bool WantsFaceOutlines(const trOpInfo& info);
// The outlines of the model's faces of one list (1 part, 3 stock, 5 fixture) offset by the tool
// radius and the drive allowance into the set, when the record asks for face outlines and the
// set already holds regions: the faces ordered by their shared edges, their boundary loops
// built flat in the operation CS with twice the cut tolerance, offset and added to the set's
// region at their depth. Whether outlines were added.
bool AddFaceOutlineRegions(const trOpInfo& info, int32_t tool, const SurfaceModel& model, CRgnContainer& regions,
                           int32_t listKind);

// The highest Z among the outer (nesting 0) shapes of a process geometry; -3.4e38 when none.
double MultiZTopZ(CProcGeo& geometry);
// The Z of every shape of the geometry (0 for a shape without one) that lies at least the
// geometric tolerance below MultiZTopZ, each once, appended and the list sorted highest first.
void AddProcGeoLevels(CProcGeo& geometry, std::vector<double>& out);
// out emptied; true with AddProcGeoLevels of the process's first geometry when it holds shapes.
bool GetProcGeoLevels(int16_t process, std::vector<double>& out);
// The process geometry as regions at the levels: a region of the tool side's kind (1 for side
// 0, else 0). Without replicate, set a gets one multi-Z geometry per Z (the pocket boundary
// option adding the outer square) and b is not touched; with it, a and b get the region of the
// process's first and second geometry at the first Z, repeated at every further Z. Each set
// given is cleared first.
void ProcGeoRegionsAtLevels(int16_t process, const std::vector<double>& zs, bool replicate, CRgnContainer* a,
                            CRgnContainer* b);

// What is left of the stock at every Z, replacing what the set held: the stock sections less the
// earlier operations when the process subtracts them (with the operation a creation for the
// process makes). 0, or the user stop's code (-5256).
int16_t SliceProcessSolid(int16_t process, const std::vector<double>& zs, CRgnContainer* regions);

// The contour engine's face-section route and flagged-level regions, and the Duz3 engine's
// solid outlines, answered by the waterline run.
void InstallWaterlineHooks();
