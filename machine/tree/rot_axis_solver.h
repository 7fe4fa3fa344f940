#pragma once
// The rotary-axis solver of one machine set-up: the rotation state of a work piece, turret group
// and tool, whose frame matrices are computed when first asked for and dropped with it.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"

class CRotAxisSolver {
 public:
  CRotAxisSolver(int32_t workpiece, int32_t turretGroup, int32_t tool);
  ~CRotAxisSolver();
  CRotAxisSolver(const CRotAxisSolver&) = delete;
  CRotAxisSolver& operator=(const CRotAxisSolver&) = delete;

  MachRot& rot() { return rot_; }
  const MachRot& rot() const { return rot_; }

 private:
  MachRot rot_;
};
