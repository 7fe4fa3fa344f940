#pragma once
// The creation run: the selected processes of the current process group become operations.
#include <cstdint>
#include <vector>

// A creation routine of one process-list class: fills newOps (emptied first) with the numbers
// of the operations it made.
using OpCreator = void (*)(std::vector<int16_t>& newOps);
// The lathe operation loop (all lathe processes, or utility processes only).
using LatheOpCreator = void (*)(std::vector<int16_t>& newOps, bool utilityOnly);

// Creation routines by list class, filled by the subsystems that own them (holes 0, 3, 4;
// contour 1; pocket 2; lathe 6..9, 11; surfacing 10). An empty class creates nothing.
void SetOpCreator(int16_t listClass, OpCreator creator);
void SetLatheOpCreator(LatheOpCreator creator);
void ClearOpCreators();

// The named routines the run dispatches to, through the registry.
void RedoHoleOps(std::vector<int16_t>& newOps);
void RedoContourOps(std::vector<int16_t>& newOps);
void CreatePocketOps(std::vector<int16_t>& newOps);
void RedoFaceMillOps(std::vector<int16_t>& newOps, int16_t listClass);
void RedoSurfaceOps(std::vector<int16_t>& newOps);
void CreateLatheOps(std::vector<int16_t>& newOps, bool utilityOnly);

void CreateOpsForProcessGroup();

// Steps of the run, public for the tests.
struct OpSnapshotEntry {
  int16_t op;
  int16_t slot;
};
std::vector<OpSnapshotEntry> TakeOpSnapshot();
void DeleteSupersededOps(const std::vector<OpSnapshotEntry>& snapshot);
void ReorderNewOpsByProcess(const std::vector<int16_t>& newOps, bool utilityMade);
bool AnyProcessIsCustom();
// A selected slice-style pocket process (style 1 or 3) with its option byte (+3522) set.
bool AnySelectedPocketWithOption();
bool IsCompensationAllowanceCandidate(const struct trOpInfo& info);
bool InfoCompensationBelowTolerance(const struct trOpInfo& info);
void CheckCompensationAllowance();
void ShowOpCreationResults();
int16_t OpCreationResultCount();
double OpCreationResult(int32_t slot);
bool IsForceSaveProcessGroup();
