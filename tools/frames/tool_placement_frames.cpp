// The tool placement the tool shapes, hands and edge directions read (ToolPlacementHooks),
// answered by the tool's real frames: the frame matrices of the tool CS cache, the position
// placed through its turret group into a work piece or a coordinate system, and the work piece
// of the current operation.
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"

namespace {

// The shapes are placed in the frames re-expressed through work piece 1's turning CS (space 1),
// in the state the selector names.
constexpr int32_t kShapeSpace = 1;

void FrameMatrix(const QVTools::QV_MarskTool* tool, int32_t fromKind, int32_t fromSel,
                 int32_t toKind, int32_t toSel, trMatrix& out) {
  GetToolFrameMatrix(tool, fromKind, kShapeSpace, fromSel, toKind, kShapeSpace, toSel, out);
}

void PositionInWP(int32_t tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!IsPlacedToolNumber(tool)) return;
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  trMatrix posToTG;
  SeamTGToWPMatrix(t->GetTG(), wp, out);
  GetToolFrameTransform(t, kFrameToolPos, kFrameTurretGroup, 0, posToTG);
  ConcatMatrices(out, posToTG);
}

void PositionInCS(int32_t tool, int32_t cs, trMatrix& out) {
  GetIdentityMatrix(out);
  const trMatrix* partToCS = cs != 0 ? GetCSInvMatrix(int16_t(cs)) : nullptr;
  if (!partToCS || !IsPlacedToolNumber(tool)) return;
  trMatrix inWP;
  PositionInWP(tool, GetCSWorkpiece(int16_t(cs)), inWP);
  out = *partToCS;
  ConcatMatrices(out, inWP);
}

int32_t CurrentOpWorkPiece() {
  const int16_t op = GetCurrentOp();
  const int16_t cs = op > 0 ? GetOpCS(op) : 0;
  return cs > 0 ? GetCSWorkpiece(cs) : 0;
}

}  // namespace

void InstallToolPlacementFrames() {
  ToolPlacementHooks h = GetToolPlacementHooks();
  h.frame = &FrameMatrix;
  h.positionInWP = &PositionInWP;
  h.positionInCS = &PositionInCS;
  h.curOpWP = &CurrentOpWorkPiece;
  SetToolPlacementHooks(h);
}
