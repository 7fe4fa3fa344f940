#pragma once
// The frames of an operation on the post kinematic tree: the operation's coordinate system
// carried by the part, the cutting coordinate system straight and rotated, and the frames the
// operation starts in (its coordinate system at the start, the polar start frame and the work
// plane chosen by the post definition's work-plane settings).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
// the tree lacks the part or work piece it hangs on.
MachTree::NodePtr MakeOpFrame(OpFrameKind kind, const AxisStateContext& c, const std::string& name,
                              const CPostKinematicTree& tree);
// The polar start frame's matrix for an operation that starts with the machine at `start`: the
// straight part frame seen from the part. With the post's old-style rotary interpolation the
// first rotary axis of the post's set is turned by what rotary output spindleAxis (the work
// piece's spindle; -1 none) turned from the operation's first cut to the pass's first cut. The
// tree's axes are put back.
void PolarStartMatrixAt(const MachTree::NamedAxisVals& start, int32_t spindleAxis, const MachTree::NodePtr& part,
                        const CPostKinematicTree& tree, const AxisStateContext& c, trMatrix& out);
// That turn (internal form) of rotary output spindleAxis; false when the post does not ask for
// it or the output is missing in either state. The tree's axes are put back.
bool OldStylePolarTurn(int32_t spindleAxis, double& turn);
// Whether the work plane takes its origin from the operation's coordinate system.
bool WorkplaneOriginAtOp();
// The CS-to-part matrix of the coordinate system the operation of c is programmed in (for the
// rotation of the running repeat when the definition asks for it); "Invalid Op for CS node"
// without an operation.
trMatrix& PostOpCSMatrix(trMatrix& out, const AxisStateContext& c);
// The coordinate systems the program iterator gives an operation instance (for the running
// rotation when it is the post's current instance).
std::vector<int16_t> GetOpInstanceCSList(const OpInstID& op);
int16_t GetOpInstanceCS(const OpInstID& op);
// The work plane of a machine rotation state: its frame matrix 6 followed by the tool plane.
trMatrix& WorkplaneMatrix(MachRot& r, trMatrix& out);
// Frame matrix 7 of the rotation state, squared for the post's conventions.
trMatrix& ToolPlaneMatrix(MachRot& r, trMatrix& out);

// The rotation that turns X into the tool's cutting direction in the work piece.
trMatrix GetToolCuttingCSMatrix(int32_t tool, int32_t workPiece);

// The tool frame of a machine rotation state as a lathe tool sees it: the state turned only by
// the middle angle of its part-side triple, brought into the tool's cutting coordinate system.
// ToolMatrix is computed on first use and then kept.
class LatheToolFrame {
 public:
  explicit LatheToolFrame(const MachRot& rot);
  ~LatheToolFrame();
  LatheToolFrame(const LatheToolFrame&) = delete;
  LatheToolFrame& operator=(const LatheToolFrame&) = delete;
  const trMatrix& ToolMatrix();

 private:
  std::unique_ptr<MachRot> rot_;
  std::unique_ptr<trMatrix> tool_;
};
