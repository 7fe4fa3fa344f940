#pragma once
// A tool's reference frames (turret group, tool position, tool definition, standard
// orientation), the transforms between them (composed and cached in tool_cs_cache.h), the
// orientation codes carried through them, a lathe tool's tip (touch-off and preset vectors,
// length offset: tool_tip_data.cpp) and the tool's cutting plane on a work piece.
#include <cstdint>
#include <memory>

#include "platform/vecmat.h"

struct TempCSRef;
namespace MachTree {
class Node;
}  // namespace MachTree

namespace QVTools {
class QV_MarskTool;
class QV_LatheTool;
}  // namespace QVTools

// Frame kinds: 0 turret group, 1 tool position, 2 tool definition, 3 standard orientation.
constexpr int32_t kFrameTurretGroup = 0;
constexpr int32_t kFrameToolPos = 1;
constexpr int32_t kFrameToolDef = 2;
constexpr int32_t kFrameStdOrient = 3;

// The transform from frame kind `from` to frame kind `to` in space s, both in state 0.
trMatrix& GetToolFrameTransform(const QVTools::QV_MarskTool* tool, int32_t from, int32_t to,
                                int32_t space, trMatrix& out);
// The matrix from frame (kind, space, state) to frame (kind, space, state).
trMatrix& GetToolFrameMatrix(const QVTools::QV_MarskTool* tool, int32_t fromKind,
                             int32_t fromSpace, int32_t fromState, int32_t toKind,
                             int32_t toSpace, int32_t toState, trMatrix& out);
// A lathe tool's length offset (its reference point from the programmed point), (x, 0, 0);
// cached per tool.
TPt3d GetLatheToolLengthOffset(const QVTools::QV_LatheTool* tool);
// The tip-centre-to-preset vector in coordinate system cs (the preset with the holder at its B
// angle, on the cutting plane of the CS's work piece).
TPt3d GetTipCenterToPresetInCS(const QVTools::QV_MarskTool* tool, int32_t cs);
// The preset vector of a lathe tool in frame (kind, space, state).
TPt3d GetToolPresetVec(const QVTools::QV_LatheTool* tool, int32_t kind, int32_t space,
                       int32_t state);
// True when the tip touches off at a second point beside the tip.
bool HasToolTouchOffPoints(const QVTools::QV_LatheTool* tool);
// The touch-off vector in frame (kind, space, state); false when the tool has none.
bool GetToolTouchOffVec(const QVTools::QV_LatheTool* tool, int32_t kind, int32_t space,
                        int32_t state, TPt3d* out);
// The tool-definition-to-cutting-plane matrix of a tool on work piece wp (the identity for no
// tool).
trMatrix& GetToolDefToCuttingPlane(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out);
trMatrix& GetToolDefToCuttingPlaneByNumber(int32_t tool, int32_t wp, trMatrix& out);
// A lathe tool's reference point (its tip's preset vector) in frame (kind, space, state), kind
// 4 counting as 2; zero for other tools.
TPt3d GetToolFramePoint(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                        int32_t state);
// Minus the tool's full preset and its stick-out (a lathe tool's length offset): where the tool
// node sits below its holder attachment.
TPt3d GetToolMountOffset(const QVTools::QV_MarskTool* tool);
// The datum of tool n's node in the machine tree (false, identity, for a number without a
// tool), and its installation as the machine tree's mount matrix.
bool GetToolNodeMountMatrix(int16_t tool, trMatrix& out);
void InstallToolNodeMountMatrix();
// GetToolDefToCuttingPlane re-expressed in the turning CS of work piece 1.
trMatrix& GetToolDefToCuttingPlaneInTurningCS(const QVTools::QV_MarskTool* tool, int32_t wp,
                                              trMatrix& out);
// Tool n's cutting plane on wp (times the turning CS's matrix) as a temporary CS of wp, held by
// holder; false, holder untouched, when the tool has no cutting plane there.
bool GetCuttingPlaneCS(int32_t tool, int32_t wp, TempCSRef& holder);
// The side vector between a tool node and a work-piece (or part) node of the machine tree about
// axis a (the tool-position node above the tool node gives the overrides).
TPt3d GetNodeSideVector(const std::shared_ptr<MachTree::Node>& toolNode,
                        const std::shared_ptr<MachTree::Node>& wpNode, const TPt3d& a);
// A node pair of an axis set: the first (tool side) and second (work-piece side) node, the axis
// node whose direction the plane turns about (none: Z), negated when asked.
struct CuttingNodePair {
  std::shared_ptr<MachTree::Node> first;
  std::shared_ptr<MachTree::Node> second;
  std::shared_ptr<MachTree::Node> axis;
  bool negateAxis = false;
};
// The cutting plane of the pair (Z the axis, X the side vector); false, identity, when there is
// no first node or the plane is the second node's own frame.
bool GetNodePairCuttingMatrix(const CuttingNodePair& pair, trMatrix& out);
// The origin of tool n's position in work piece wp.
TPt3d GetToolPosOriginInWP(int32_t tool, int32_t wp);
// The cutting plane of tool n on work piece wp: Z the work piece's Z, X the side vector; false
// (out untouched) for a number without a tool or a side vector along +X. The second form gives
// the identity then.
bool GetCuttingPlaneMatrix(int32_t tool, int32_t wp, trMatrix& out);
bool GetToolCuttingPlaneMatrix(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out);
trMatrix& GetCuttingPlaneToWPMatrix(int32_t tool, int32_t wp, trMatrix& out);
// The position-side vector of position (tg, pos) on wp: the position's override, the group's,
// or the machine's default.
TPt3d GetPosSideVec(int32_t tg, int32_t pos, int32_t wp);
// The side vector of a tool on wp (work-piece coordinates, no Z component).
TPt3d GetToolSideVector(const QVTools::QV_MarskTool* tool, int32_t wp);
// The turret group's matrix to wp times the tool definition's frame in the group, translation
// removed.
trMatrix& GetToolDefToWPRotation(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out);
// The plug-in forms: twelve terms row by row.
bool qvi_GetToolDefToCuttingPlaneMatrix(int32_t tool, int32_t wp, double out[12]);
bool qvi_GetSpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t wp, double out[12]);

// Orientation codes carried through a frame transform (mill 0 to 3, lathe 0 to 7). A code not in
// its table, or one whose turned direction matches no entry, comes back unchanged.
bool GetMillOrientDir(int32_t code, TPt3d& dir);
bool GetLatheOrientEntry(int32_t code, TPt3d& dir, bool& flip);
int32_t TransformMillOrientation(int32_t code, const trMatrix& m);
int32_t TransformLatheOrientation(int32_t code, const trMatrix& m);

// ---- Frames by kind and selector (the holder state), and the tool's placement in a coordinate
// system or a work piece. InstallToolPlacementFrames fills them with the tools' real frames;
// an empty hook answers the identity, holder vectors unknown, no current work piece, a zero
// offset vector (see docs/pending.md). Frame kind 4 counts as kind 2.
struct ToolPlacementHooks {
  void (*frame)(const QVTools::QV_MarskTool* tool, int32_t fromKind, int32_t fromSel,
                int32_t toKind, int32_t toSel, trMatrix& out) = nullptr;
  void (*positionInCS)(int32_t tool, int32_t cs, trMatrix& out) = nullptr;
  void (*positionInWP)(int32_t tool, int32_t wp, trMatrix& out) = nullptr;
  // The holder data's two direction vectors in frame (4, 0); false when not known.
  bool (*holderVectors)(const QVTools::QV_LatheTool* tool, TPt3d& a, TPt3d& b) = nullptr;
  // The work piece of the current operation's coordinate system; 0 for none.
  int32_t (*curOpWP)() = nullptr;
  // A lathe tool's offset vector in turret group `group`.
  TPt3d (*latheOffsetVector)(int32_t tool, int32_t group) = nullptr;
};
void SetToolPlacementHooks(const ToolPlacementHooks& hooks);
const ToolPlacementHooks& GetToolPlacementHooks();
// Fills the frames, the position matrices and the current operation's work piece from the
// tool's real frames (tool_placement_frames.cpp); the holder vectors and the lathe offset
// vector keep what they had.
void InstallToolPlacementFrames();

trMatrix& ToolFrameTransform(const QVTools::QV_MarskTool* tool, int32_t fromKind, int32_t fromSel,
                             int32_t toKind, int32_t toSel, trMatrix& out);
// The tool's position matrix in coordinate system cs, or in work piece wp.
trMatrix& GetToolPositionMatrix(int32_t tool, int32_t cs, trMatrix& out);
trMatrix& GetToolPosToWPMatrix(int32_t tool, int32_t wp, trMatrix& out);
bool GetHolderVectors(const QVTools::QV_LatheTool* tool, TPt3d& a, TPt3d& b);
int32_t ToolCurOpWP();
// The offset vector of lathe tool n in turret group `group`: (0, 0, 0) until the placement gives
// it.
TPt3d GetLatheToolOffsetVector(int32_t tool, int32_t group);
