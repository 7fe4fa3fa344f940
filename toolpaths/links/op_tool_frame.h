#pragma once
// The frame in which the lathe links measure clearances and make single-axis moves: Z along the
// work piece's spindle axis, X radial, as the tool of one side of a link sees it. A frame holds
// the side's operation context and coordinate system and builds, on first use, the matrices
// between the part, the coordinate system, the tool mount and the frame, and the tool's shape
// (how far the tool reaches beyond its control point in each direction).
//
// A frame lives for one builder call: its matrices are computed once and never refreshed, so it
// must not outlive a change of the machine tree's pose they depend on.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/def/mach_def.h"
#include "platform/vecmat.h"

class CPath;
class MachRot;
class ProgItr;
struct InterpSet;
struct StepPoint;
namespace MachTree {
class Node;
}

// What one side of a link works with: the operation's tool and work piece, the flow's axis set
// and interpolation set, and the iterator whose tree is posed.
struct FlowOpContext {
  int16_t tool = 0;
  int32_t workpiece = 0;
  FlowAxisSetID axisSet;
  InterpSet* set = nullptr;
  ProgItr* itr = nullptr;
};

// The context of a flow's current or next operation; an empty context for a flow the iterator
// does not have.
FlowOpContext GetFlowCurOpContext(ProgItr* itr, int32_t flow);
FlowOpContext GetFlowNextOpContext(ProgItr* itr, int32_t flow);

class OpToolFrame {
 public:
  // MakeOpToolFrame: the context and CS copied, nothing computed yet.
  OpToolFrame(const FlowOpContext& ctx, int16_t cs);
  ~OpToolFrame();
  OpToolFrame(const OpToolFrame&) = delete;
  OpToolFrame& operator=(const OpToolFrame&) = delete;

  const FlowOpContext& context() const { return ctx_; }
  int16_t cs() const { return cs_; }

  // The tool node in the frame of the work piece's reference node, the tool mounted on its
  // turret group (A); the identity when the tree lacks either node.
  const trMatrix& MountMatrix();
  // Z along the spindle, X radial towards the tool (C).
  const trMatrix& AxesMatrix();
  // The work piece's rotation away from its zero pose composed with C (F), and its inverse,
  // which takes part points into the frame.
  const trMatrix& FrameMatrix();
  const trMatrix& InverseFrameMatrix();
  // The inverse of the CS's matrix composed with C (D), and its inverse.
  const trMatrix& CSFrameMatrix();
  const trMatrix& InverseCSFrameMatrix();
  // A inverted, composed with C, expressed in the part's current CS (B): tool directions into
  // the tool shape's own terms.
  const trMatrix& MountToFrameMatrix();
  // The tool's outline around its control point: the lathe shape for a lathe tool (or no tool),
  // the milling shape otherwise. Empty when the tool has none.
  CPath& ToolShape();

  // Slots in the order A, B, C, (unused), D, inverse D, F, inverse F.
  enum Slot { kMount = 0, kMountToFrame, kAxes, kUnused, kCSFrame, kInvCSFrame, kFrame, kInvFrame };

 private:
  const trMatrix& slot(Slot s);
  TPt3d ComputeXAxis();

  FlowOpContext ctx_;
  int16_t cs_ = 0;
  std::unique_ptr<CPath> shape_;
  std::array<std::unique_ptr<trMatrix>, 8> slots_;
};

// A point taken through the inverse frame, the frame, the inverse CS frame or the CS frame.
TPt3d ToPartFrame(const TPt3d& p, OpToolFrame& f);
TPt3d FromPartFrame(const TPt3d& p, OpToolFrame& f);
TPt3d ToCSFrame(const TPt3d& p, OpToolFrame& f);
TPt3d FromCSFrame(const TPt3d& p, OpToolFrame& f);

// The offset to add to a coordinate along frame axis 0, 1 or 2 so that the tool's extreme on
// that side (positive or negative) lies at that coordinate: minus the tool's reach along +axis,
// or its reach along -axis. An empty shape gives +3.4e38 (positive) and -3.4e38.
double ToolReach(OpToolFrame& f, int axis, bool positive);

// Where the frame's tool point goes in the machine's terms (the part side's rotary axes at zero)
// when the tree, posed at the target for the frame's context, turns the set's rotary axes to
// `angles` with the linear axes left where the target put them. The target's own point, with
// the tree not posed at all, when no rotary axis of the set would move. Every axis value comes
// back afterwards.
TPt3d RepositionToAngles(const StepPoint& target, const TPt3d& angles, OpToolFrame& frame);

// M becomes CSinv(cs) . M . CS(cs); the identity is left alone.
trMatrix& ExpressInCS(trMatrix& m, int16_t cs);

// The rotation of the work piece's reference node away from its zero pose: the inverse of its
// matrix with every rotary axis up the chain at 0, composed with its current matrix.
trMatrix& WPRotationMatrix(const std::shared_ptr<MachTree::Node>& ref, trMatrix& out);
// The reference node of a work-piece node: for a work-piece component (kind 3) the part datum of
// the same number below the tree's root, else the node itself.
std::shared_ptr<MachTree::Node> WPRefNode(const std::shared_ptr<MachTree::Node>& wpNode, ProgItr* itr);

// A tool and the work piece it works on.
struct WPToolPair {
  int32_t workpiece = 0;
  int16_t tool = 0;
  WPToolPair() = default;
  WPToolPair(int16_t t, int32_t w) : workpiece(w), tool(t) {}
  explicit WPToolPair(int16_t op);
  bool operator==(const WPToolPair&) const = default;
};
