#pragma once
// The creation of the selected processes that work from solids: surfacing processes, and with
// them the contour, pocket, face-mill and drill processes that share the selected bodies and
// faces, and processes of plug-in types. The processes bound to the selection's geometry groups
// are made once per group with that group's selection current; drill processes that drill entry
// points drill the plunges the group's contours and pockets collected. Surfacing processes are
// checked before their operation is made, and a surfacing failure leaves no operation behind.
#include <cstdint>
#include <utility>
#include <vector>

#include "toolpaths/pocket/pass_records.h"

class CUtProgress;
class FeatureGroupContext;
struct trOpInfo;

// The creator of list class 10 and of the pocket classes 3 and 4 with a solid selected: out
// (emptied first) receives the operations of the groups, then those of the plain list.
void CreateSolidProcessOps(std::vector<int16_t>& out);

// One list of processes, in order. drillPairs receives each drill process's pair of operation
// slots (the same slot twice for one operation), entries the contour and pocket runs' entry
// points, slots the data slots of every operation made. groups is null and group -1 for the
// plain list; progress may be null.
void CreateOpsForProcessList(const std::vector<int16_t>& processes,
                             std::vector<std::pair<int16_t, int16_t>>& drillPairs, trPassList& entries,
                             std::vector<int16_t>& slots, FeatureGroupContext* groups, int32_t group,
                             CUtProgress* progress);

// The surfacing operation of process b: its number, 0 when none was made (the module is not
// loaded, the checks failed, the builder failed). An operation whose builder found no toolpath
// stays with status 1 and without its kind-0 path.
int16_t CreateSurfaceOp(int16_t b);
// The checks before a surfacing operation is made; the first failure is reported and gives
// false. A step-over below the cut tolerance is raised to it and stored without a word.
bool CheckSurfaceProcess(int16_t b);
// A mill process whose mill tool's cutting radius is at least the cut tolerance plus the
// geometric tolerance.
bool ToolFitsTolerance(int16_t b);

// The builders of the four surfacing methods, each making its operation into op and answering 0,
// -5265 (no toolpath) or an error code. Tests put their own in place; a null member restores the
// program's builder. Returns the set that was in force.
struct SurfaceOpBuilders {
  int16_t (*method0)(const trOpInfo& info, int16_t process, int16_t& op) = nullptr;
  int16_t (*method1)(const trOpInfo& info, int16_t process, int16_t& op) = nullptr;
  int16_t (*method2)(const trOpInfo& info, int16_t process, int16_t& op) = nullptr;
  int16_t (*blendFace)(int16_t op) = nullptr;  // method 3, over an operation made here
};
SurfaceOpBuilders SetSurfaceOpBuilders(const SurfaceOpBuilders& builders);

// The creator of the pocket classes: CreateSolidProcessOps when a solid is selected, else the
// face-mill creation.
void CreatePocketClassOps(std::vector<int16_t>& out);

// Registers CreateSolidProcessOps for list class 10 and CreatePocketClassOps for classes 3 and 4.
void InstallSolidProcessOpCreator();
