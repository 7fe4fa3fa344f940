/*
 * Tool frame requests take two routes here. Matrix requests pack each kind, space and state with
 * MakeToolFrame and pass the pair to the GetToolFrameMatrix overload that takes two frames.
 * Placement requests go through one shared hook table, so they give neutral answers until
 * SetToolPlacementHooks has filled it.
 */
#include "tools/frames/tool_frames.h"

#include "tools/frames/tool_cs_cache.h"

trMatrix& GetToolFrameTransform(const QVTools::QV_MarskTool* tool, int32_t from, int32_t to,
                                int32_t space, trMatrix& out) {
  return GetToolFrameMatrix(tool, MakeToolFrame(tool, from, space, 0),
                            MakeToolFrame(tool, to, space, 0), out);
}

trMatrix& GetToolFrameMatrix(const QVTools::QV_MarskTool* tool, int32_t fromKind,
                             int32_t fromSpace, int32_t fromState, int32_t toKind,
                             int32_t toSpace, int32_t toState, trMatrix& out) {
  return GetToolFrameMatrix(tool, MakeToolFrame(tool, fromKind, fromSpace, fromState),
                            MakeToolFrame(tool, toKind, toSpace, toState), out);
}





namespace {
// Built on first call, so hooks can be installed even during static initialisation of another
// source file.
ToolPlacementHooks& Placement() {
  static ToolPlacementHooks hooks;
  return hooks;
}
int32_t FoldFrameKind(int32_t kind) { return kind == 4 ? 2 : kind; }
}  // namespace

// Replaces the whole table: to change some hooks and keep the rest, start from a copy of
// GetToolPlacementHooks(), as InstallToolPlacementFrames does.
void SetToolPlacementHooks(const ToolPlacementHooks& hooks) { Placement() = hooks; }
const ToolPlacementHooks& GetToolPlacementHooks() { return Placement(); }

trMatrix& ToolFrameTransform(const QVTools::QV_MarskTool* tool, int32_t fromKind, int32_t fromSel,
                             int32_t toKind, int32_t toSel, trMatrix& out) {
  GetIdentityMatrix(out);
  if (Placement().frame && tool) {
    // Only kinds are folded; with FrameMatrix installed, a selector becomes the frame's state in
    // space 1.
    Placement().frame(tool, FoldFrameKind(fromKind), fromSel, FoldFrameKind(toKind), toSel, out);
  }
  return out;
}

trMatrix& GetToolPositionMatrix(int32_t tool, int32_t cs, trMatrix& out) {
  GetIdentityMatrix(out);
  if (Placement().positionInCS) Placement().positionInCS(tool, cs, out);
  return out;
}

trMatrix& GetToolPosToWPMatrix(int32_t tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (Placement().positionInWP) Placement().positionInWP(tool, wp, out);
  return out;
}

bool GetHolderVectors(const QVTools::QV_LatheTool* tool, TPt3d& a, TPt3d& b) {
  // Cleared first, so a null tool or empty hook leaves both vectors zero.
  a = b = TPt3d{};
  return tool && Placement().holderVectors && Placement().holderVectors(tool, a, b);
}

int32_t ToolCurOpWP() { return Placement().curOpWP ? Placement().curOpWP() : 0; }

TPt3d GetLatheToolOffsetVector(int32_t tool, int32_t group) {
  return Placement().latheOffsetVector ? Placement().latheOffsetVector(tool, group) : TPt3d{};
}
