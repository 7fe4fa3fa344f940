#pragma once
// The operations of a pocketing process list (list class 2): pockets through the pocket engine,
// and the drilling, contour, thread-mill and face-mill processes of the same list through their
// own makers, in list order; drilling processes drill the entry holes of the pockets' passes.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "toolpaths/pocket/pass_records.h"

class CProcGeo;
class CUtProgress;
class FeatureGroupContext;
class trPockShapes;
struct trOpInfo;

namespace Pocketing {
// Empties ops, creates the operations of the current process list and appends their numbers.
// The result is the pocket status (0 success, -2 nothing made, other negative values engine
// failures), which also stays readable through GetPocketStatus.
int32_t CreatePocketOps(std::vector<int16_t>& ops);
}  // namespace Pocketing

// The process-list entry has status 2 and its record is a mill (type 0) pocket (kind 2).
bool IsPocketProcess(int16_t process);

// Runs over processes in order; the data slots of every operation made go to slots, each
// drilling process's pair of slots to holes, the pocket runs' pass records to records. group:
// the feature groups of the run (null for the plain run), index the group whose values are
// written into each process first.
void CreatePocketOpsForProcess(const std::vector<int16_t>& processes,
                               std::vector<std::pair<int16_t, int16_t>>& holes, trPassList& records,
                               std::vector<int16_t>& slots, int32_t setting, CUtProgress& progress,
                               FeatureGroupContext* group,
                               int32_t index);

// The Z bands of a contour process whose shapes lie at several heights (ascending in heights):
// each band, from the top down, runs the XY passes with the band's geometry. worked is set when
// a band ran.
void CreateContourOpsByZBand(int16_t process, const std::vector<double>& heights,
                             const std::shared_ptr<CProcGeo>& geometry, int32_t setting, bool solid, bool& worked,
                             std::vector<int16_t>& slots);
// The XY passes of a contour process: n + 1 passes (n the extra passes), pass i leaving
// (n - i) spacings more than the wall allowance of saved; only the last keeps its spring passes.
void RunContourXYPasses(int16_t process, const trOpInfo& saved, const std::shared_ptr<CProcGeo>& geometry,
                        trPockShapes& shapes, int32_t setting, bool solid, std::vector<int16_t>& slots);
// The distinct heights of the items (their start points, 0 without one), none above the top of
// the outer shapes; ascending. True with two or more.
bool CollectShapeLevels(CProcGeo& geometry, std::vector<double>& heights);

// Registers the pocketing driver for list class 2.
void InstallPocketOpCreator();
