#pragma once
// What the hole creators use of subsystems that are not built yet. Each answers the neutral
// result until its owner lands (docs/pending.md lists them).
#include <cstdint>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"

class CFeature;
struct GeoRef;

// The first element of profile path i; false when there is no such path.
bool ProfilerPathFirstFeature(int32_t i, CFeature& out);

// True when the hole feature's bottom type is 2; drilling then shortens its depth by the tool
// tip length.
bool HoleFeatureEndKind(int32_t holeIndex);

// True while the drilling dialog's hole-feature tab keeps the tip diameter as the hole feature
// gives it, so that the drill tab does not show its own. That tab is not built yet: false.
bool HoleFeatureTipLocked();

// Sets the machine positioning values of the operation's record from its tool and a position.
// The process dialogs own it: nothing is changed yet.
void SetOpPositioning(int16_t op, double x, double y, double z);

// The selected processes (1 to 99, list status 2) split into the feature-group list and the
// plain list, each process checked before creation (SplitProcessesForCreation). With prune set,
// a list whose processes are all drilling processes (kind 0) is emptied.
void SplitSelectedProcesses(std::vector<int16_t>& group, std::vector<int16_t>& plain, bool prune);

// Brings the stock-dependent levels of process p up to date (flag 1 for hole processes, 0 for
// face milling). The stock levels come with the machine set-up: nothing changes yet.
void RefreshProcessStockLevels(int16_t p, int32_t flag);

// Refreshes the current process group's display after a feature-group entry: nothing yet.
void RefreshProcessGroup();

// The holder description of a lathe tool's holder (shank size, dimensions, angles) into out
// (256 bytes): DescribeLatheTool.
void GetHolderDescription(int32_t tool, char* out);
