#pragma once
// Where a flow stands in machine terms at an operation change: the flow state of its current or
// next operation, the exit state of the current operation and the entry moves of the next one,
// the moves that bring the machine to a flow position, and the replay of a path's axis moves on
// the iterator's machine tree. Every computation leaves the tree's axis values as it found them.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"

class CPath;
class ProgItr;
struct OpInst;

// The flow's tool, work piece, axis set and interpolation set for its current or next operation.
struct FlowState {
  int16_t tool = 0;
  int32_t workpiece = 1;
  int32_t turret_group = 0;
  std::string axis_set;
  int32_t flow = 0;
  const InterpSet* interp = nullptr;
  ProgItr* itr = nullptr;

  static FlowState OfCurrent(ProgItr* itr, int32_t flow);
  static FlowState OfNext(ProgItr* itr, int32_t flow);
};

std::vector<int16_t> ComputeExitState(ProgItr* itr, int32_t flow, MachRot& rot);
// The moves into the flow's next operation: first those to its on-part (off-part) park location,
// less the axes of the next interpolation set (played on the tree while the rest is worked out);
// then, for a lathe operation, the park block its toolpath begins with, else its off-part entry
// or the moves to its start; for a mill operation the moves to the start of its instance.
void BuildEntryPath(ProgItr* itr, int32_t flow, const TPt3d* rotVals, std::vector<int16_t>& cs, MachRot& rot,
                    CPath& path);
bool LastMotionPos(CPath& path, bool isMill, int16_t cs, MachRot& rot, FlowMachinePos& out);
bool FirstMotionPos(CPath& path, bool isMill, int16_t cs, MachRot& rot, FlowMachinePos& out);
// Clears the path and writes a node-position element for the state's tool, then one AXIS MOVE to
// the position (linear axes, the rotary axes in rotMask, the set's further axes).
void WriteMovesToFlowPos(const FlowMachinePos& pos, int32_t rotMask, const FlowState& state, CPath& path);
void WriteOffPartExitMoves(ProgItr* itr, int32_t flow, MachRot& rot, CPath& path);
void WriteOffPartEntryMoves(ProgItr* itr, int32_t flow, MachRot& rot, CPath& path);
// The moves that put the flow at its current operation's reference position: the park block the
// operation's toolpath begins with, else its off-part exit or the moves to its start. The path is
// cleared first.
void WriteOpPositionMoves(ProgItr* itr, int32_t flow, CPath& path);
// The rotation of an operation that works off the part; returns the mask of the axes it fixes.
int32_t SetOffPartOrientation(MachRot& rot, int16_t op);
void SetLatheOpRotation(const OpInst& inst, MachRot& rot);
// The flow position of a lathe operation's reference point (entry, or exit when reversed).
FlowMachinePos LatheOpStartPos(const OpInst& inst, int16_t cs, MachRot& rot, bool reversed = false);
// Records the approach's start as the position of the entry path's tool node element.
void SetEntryStart(CPath& entry, const FlowMachinePos& pos);
void CarryEntryAxisMoves(CPath& entry, CPath& exitSide, ProgItr* itr);
void ReplayPathAxes(CPath& path, ProgItr* itr);

// Fills the exit and entry hooks of the inter-operation services with the functions above.
void InstallFlowPositionServices();
