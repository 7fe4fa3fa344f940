#pragma once
// A tool's frames as keys, the matrices between them composed from a few leaves, and the
// per-part cache that keeps every matrix, tip record, length offset and turning-plane flag
// once computed. The cache is emptied when the part or the machine changes and forgets one
// tool when it changes, is deleted or renumbered.
#include <cstddef>
#include <cstdint>

#include "platform/vecmat.h"

namespace QVTools {
class QV_MarskTool;
class QV_LatheTool;
}  // namespace QVTools

struct ToolFrame {
  int32_t state = 0;  // holder-angle state 0..3 (lathe tools only)
  int32_t space = 0;  // 0 the machine's frame, 1 re-expressed through work piece 1's turning CS
  int32_t id1 = 0;
  int32_t id2 = 0;
  int32_t kind = 0;   // 0 turret group, 1 tool position, 2 tool definition, 3 standard orientation
  bool operator==(const ToolFrame& o) const {
    return state == o.state && space == o.space && id1 == o.id1 && id2 == o.id2 &&
           kind == o.kind;
  }
  bool operator<(const ToolFrame& o) const;
};

// Kind 4 is kept as kind 2.
ToolFrame MakeToolFrame(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                        int32_t state);
ToolFrame SetToolFrameKind(ToolFrame& frame, int32_t kind, const QVTools::QV_MarskTool* tool);
trMatrix& GetToolFrameMatrix(const QVTools::QV_MarskTool* tool, const ToolFrame& from,
                             const ToolFrame& to, trMatrix& out);
trMatrix& GetToolStateTransform(const QVTools::QV_MarskTool* tool, int32_t fromState,
                                int32_t toState, int32_t kind, int32_t space, trMatrix& out);
// From (kind 3, space, state 0) to (kind, space, state), translation removed.
trMatrix& GetToolOrientTransform(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                                 int32_t state, trMatrix& out);

void ClearToolCSCache();
// Forgets tool number n's entries; a number outside 1..999 or without a tool forgets nothing.
void ForgetToolInCSCache(int32_t tool);
// 1 when the tool's mounting had to turn its Y axis by more than about 2 degrees onto the
// work pieces' turning plane; 0 otherwise and for a number without a tool.
int32_t GetToolTurningPlaneFlag(int32_t tool);
void RegisterToolCSCacheListeners();
// The plug-in API's forms (exported with their C names); 0.
extern "C" int32_t qv_InvalidateEntireToolCSCache();
extern "C" int32_t qv_InvalidateToolCSCache(int32_t tool);

// How much the cache holds (the frame-matrix map and the involved cells).
size_t ToolCSCacheMatrixCount();
bool ToolCSCacheHasCell(int32_t cell);
size_t ToolCSCacheFlagCount();
size_t ToolCSCacheTipCount();
size_t ToolCSCacheLengthOffsetCount();

// True for a tool number 1..999 whose table entry is in use and has a tool.
bool IsPlacedToolNumber(int32_t tool);

// ---- Leaves the composition rests on.
// M(tool position -> turret group): the position's frame, translation in part units.
trMatrix& GetToolPosMatrix(int32_t tg, int32_t pos, trMatrix& out);
// The intermediate-tooling transform of the tool, with a lathe tool's Y axis turned onto the
// turning plane of the work pieces its group reaches; *flag (when given) 1 when that turn
// exceeded about 2 degrees.
bool GetToolITMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out, int32_t* flag);
// M(tool definition -> tool position); returns the turning-plane flag.
int32_t GetToolMountMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out);
trMatrix& GetStdOrientToToolPosMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out);
trMatrix& GetToolStdOrientMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out);
TPt3d GetLatheToolDirection(const QVTools::QV_MarskTool* tool, bool& flip);
TPt3d GetMillToolDirection(const QVTools::QV_MarskTool* tool);
trMatrix& GetHolderAngleMatrix(const QVTools::QV_MarskTool* tool, int32_t fromState,
                               int32_t toState, trMatrix& out);
double HolderStateAngle(const QVTools::QV_MarskTool* tool, const struct TGRotaryAxisRec& rec,
                        int32_t state);
// The turning CS of work piece 1: C carries its coordinates into the part, P back.
const trMatrix& TurningCSToPart();
const trMatrix& PartToTurningCS();
// P*M*C unless M is the identity.
trMatrix& ReexpressInTurningCS(trMatrix& m);
trMatrix& RemoveTranslation(trMatrix& m);

// ---- Tip data of lathe tools.
// Kind 1: only the first touch-off vector is meaningful (zero for tools without a tip); kind 2:
// both are. The vectors lie in the tool-definition frame (space 1, state 1).
struct ToolTipData {
  int32_t kind = 1;
  TPt3d first;
  TPt3d second;
};
ToolTipData ComputeToolTipData(const QVTools::QV_MarskTool* tool);
// The cached record of the tool's cell, computed on a miss.
ToolTipData GetToolTipData(const QVTools::QV_MarskTool* tool);
// The two cutting axes of a lathe tool in its standard-orientation frame.
void ToolStdCutAxes(const QVTools::QV_LatheTool* tool, TPt3d& x, TPt3d& y);
// Turns v (a direction) from the tool-definition frame (space 1, state 1) into (kind, space,
// state).
TPt3d TransformToolVec(TPt3d v, const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                       int32_t state);
// The XY angles (degrees) of the two cutting edges in the standard orientation, the second
// above the first; false for a tool without dimensions or without a shape to read them from.
bool GetToolEdgeAngles(const QVTools::QV_MarskTool* tool, double& a1, double& a2);
// The shift of the tip centre when the holder was gauged with another tip radius.
TPt3d GetTipRadiusShift(const QVTools::QV_LatheTool* tool);
double ComputeLatheToolLengthOffset(const QVTools::QV_LatheTool* tool);
// The plug-in form (exported with its C name): the tip-centre-to-preset vector in the first
// machine CS of work piece wp; -1, nothing written, for a number without a tool or a work piece
// the machine does not have.
extern "C" int32_t qv_GetToolTipCenterToPresetVec(int32_t tool, int32_t wp, double out[3]);
