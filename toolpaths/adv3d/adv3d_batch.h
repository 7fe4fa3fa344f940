#pragma once
// The operations an engine run created, computed as background tasks: the batch's inputs are
// gathered once, the batch is divided into the groups the engine computes together, and each
// group goes to the task-manager module, whose stage 1 runs the computation.
#include <cstdint>
#include <vector>

class CAdv3DMach;

// Prepares the batch's geometry and boundaries, tells the engine each operation's process
// (command 3), groups the operations (command 6 from the second on; command 4 names a group of
// more than one) and hands every group to the task manager, asking for compatible operations
// (command 5) first.
void GenerateAdv3DBatch(const std::vector<int16_t>& batch);

// Command 16 over one task's run; streams the engine left open are closed once it returns, and
// a non-zero answer is reported against the operation at the run record's position. Always 0.
int32_t RunAdv3DGeneration(CAdv3DMach& run);
