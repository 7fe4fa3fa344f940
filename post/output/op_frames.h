#pragma once
// The frames of an operation on the post kinematic tree: the cutting coordinate system straight
// and rotated, the operation's own frame, and the frames the operation starts in (its
// coordinate system, the polar frame and the work plane).
#include <cstdint>
#include <string>

#include "pathdata/steppers/mach_tree.h"

struct AxisStateContext;
class CPostKinematicTree;

enum class OpFrameKind : int32_t {
  StraightCuttingCS,
  RotatedCuttingCS,
  RotatedOp,
  OpStartOp,
  OpStartOpPolar,
  OpStartWorkplane,
};

// Makes the frame of that kind for the state's operation under the concrete name; empty when
// the operation gives none.
MachTree::NodePtr MakeOpFrame(OpFrameKind kind, const AxisStateContext& c, const std::string& name,
                              const CPostKinematicTree& tree);
// Whether the work plane frame of the state's operation takes its origin from the operation.
bool WorkplaneOriginFromOp(const AxisStateContext& c);
