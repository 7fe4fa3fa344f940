/*
 * Ties the rotation state's matrices to the object: InitForTool first, DropMatrices last.
 */
#include "machine/tree/rot_axis_solver.h"

CRotAxisSolver::CRotAxisSolver(int32_t workpiece, int32_t turretGroup, int32_t tool) {
  rot_.InitForTool(workpiece, turretGroup, tool);
}

CRotAxisSolver::~CRotAxisSolver() { rot_.DropMatrices(); }
