#pragma once
// Mill contour operation creation: the creator of the mill contour process list (class 1), its
// run over one list of processes, and the contour generator for one process with its chain
// route (selected 2-D chains) and solid route (one run per XY pass over the solids).
#include <cstdint>
#include <vector>

#include "toolpaths/contour/start_nodes.h"

class CUtProgress;
class FeatureGroupContext;
struct PreDrillOpPair;
struct trEntryHole;

// One operation made by a hole process: its slot, and the second operation of the same process
// (the first again when there is none).
using HolePairList = std::vector<PreDrillOpPair>;

// The creator of the mill contour list: fills newOps (emptied first) with the operations made.
void CreateContourOps(std::vector<int16_t>& newOps);
// Runs the processes of list one by one (the list is emptied on return); with feature groups,
// group set's values are written into each process first.
void CreateContourOpsForList(std::vector<int16_t>& list, HolePairList& pairs, OpStartNodeList& nodes,
                             std::vector<int16_t>& slots, CUtProgress& progress,
                             FeatureGroupContext* groups, int32_t set);
// The contour generator for process p. engineFlag selects engine mode 2; passFlag goes to the
// engines unchanged. slots is emptied first; nodes (may be null) is current while it runs.
void CreateContourOpsForProcess(int16_t p, bool engineFlag, bool passFlag, std::vector<int16_t>& slots,
                                OpStartNodeList* nodes);
// A node at the first motion point of op's toolpath, in the current operation CS.
void AddOpStartNode(int16_t op, OpStartNodeList& nodes);
// The hole route's finishing step on every operation of the list.
void FinishContourOpsList(const std::vector<int16_t>& ops);

// Registers CreateContourOps for list class 1.
void InstallContourOpCreator();

// The hole route's group mark: set by the contour group creator, cleared by the surfacing one.
bool GetHoleRouteGroupMark();
void SetHoleRouteGroupMark(bool on);

// The solid route for one XY pass of process p (data slots of the operations made into slots),
// and the regeneration of chain contour op of process p against the solids; both report their
// failures. The regeneration clears the abort flag again so that the next operation is tried; a
// user stop is kept in the stop request. With entries, each operation made appends the places
// where its tool plunges into material (AddContourEntryPoints), for drill processes that drill
// them; the solid-process creation passes them for its first contour only.
void CreateSolidContourOps(int16_t p, int32_t engineMode, bool passFlag, std::vector<int16_t>& slots,
                           std::vector<trEntryHole>* entries = nullptr);
void RegenerateContourOp(int16_t op, int16_t p, int32_t engineMode, bool passFlag);

// What the generator handed on: the processes sent to the comparison run, and services of
// subsystems that are not here yet, which record what they were asked and make nothing (see the
// placeholders list); the solid runs record the process record they read.
struct ContourServiceCalls {
  std::vector<int16_t> comparisonRuns;   // RunContourEngineComparison: processes
  std::vector<int16_t> pointMoves;       // CreatePointMoveOp: processes
  std::vector<int32_t> solidEngineModes; // the engine mode of each solid or comparison run
  // The stored process record each solid or comparison run read: its XY offset and spring passes.
  std::vector<double> solidOffsets;
  std::vector<int16_t> solidSprings;
};
ContourServiceCalls& GetContourServiceCalls();
// The engine comparison run in place of the solid route while the contour debug record is active:
// slots (emptied first) receives the run operation's data slot.
void RunContourEngineComparison(int16_t p, int32_t engineMode, bool passFlag, std::vector<int16_t>& slots);
int16_t CreatePointMoveOp(int16_t p);
