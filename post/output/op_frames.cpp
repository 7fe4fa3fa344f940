#include "post/output/op_frames.h"

#include "post/output/post_kinematic_tree.h"

MachTree::NodePtr MakeOpFrame(OpFrameKind, const AxisStateContext&, const std::string&, const CPostKinematicTree&) {
  return nullptr;
}

bool WorkplaneOriginFromOp(const AxisStateContext&) { return false; }
