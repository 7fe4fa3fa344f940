#pragma once
// The outlines of the part's tools as paths: the profile cell (a stored path of kind 1 under the
// tool's cell: the tool's section in its own frame), the holder outline (kind 13), the closed
// shape, the lathe shape placed at the tool's position, and the lathe tip: the directions of the
// two cutting edges at the tip and the edge angles derived from them.
//
// Frames are named by a frame kind and a selector (tools/frames/tool_frames.h); a profile cell
// lies in frame (3, 0) for tools built from their parameters and (2, 1) for form tools, whose
// cell holds a drawn half section. Every operation reports failure by its result and leaves the
// target path empty or closed.
#include <cstddef>
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
class CLoopReader;
class CFeature;

namespace QVTools {
class QV_MarskTool;
class QV_LatheTool;
}  // namespace QVTools

// ---- Stored paths --------------------------------------------------------------------------
// Replaces tool n's profile cell by a copy of path. False, nothing stored, when n has no cell.
bool StoreToolProfileCell(int32_t tool, CPath& path);
// Deletes the profile cell (or the holder outline) of tool n; nothing when n has no cell.
void DeleteToolProfileCell(int32_t tool);
void DeleteToolHolderPath(int32_t tool);
// Deletes the profile cell of a tool built from its parameters, so it is built again when next
// asked for; a form tool keeps its drawn section.
void FlushToolProfileCell(int32_t tool);
inline void RefreshToolShape(int32_t tool) { FlushToolProfileCell(tool); }
// FlushToolProfileCell for every tool 1 to 999 of status 2.
void FlushToolProfileCells();
// Builds and stores tool n's profile cell: the tool's own profile, or for a form tool whose
// profile cannot be made, the selected closed shape. True when a profile was stored.
bool BuildToolProfileCell(int32_t tool);
inline bool RegenerateToolProfile(int32_t tool) { return BuildToolProfileCell(tool); }
// Before a copy of the part is written: the profile of every mill tool of type 18 (drawn from
// its section) of status 2 is built again, so the copy carries it up to date.
void RefreshToolProfiles();
// Copies tool n's profile cell into path (opened as a temporary path). Built when missing and
// mayBuild is set; rebuilt when rebuild is set and the tool is built from its parameters.
bool GetToolCellPath(CPath& path, int32_t tool, bool mayBuild, bool rebuild);
// The holder outline of tool n, moved for the holder's gauge tip radius; false without one.
bool LoadToolHolderPath(CPath& path, int32_t tool);

// ---- Frames and hands ----------------------------------------------------------------------
// Rotation-only matrix from the tool's profile frame to frame (kind, sel); identity without a
// tool. Parametric tools include the turn by their insert angle.
trMatrix& ToolOrientationMatrix(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t sel,
                                trMatrix& out);
// A matrix turns the tool over when the image of Z points down.
bool MatrixIsFlipped(const trMatrix& m);
// 0 or 1: 0 for other than lathe tools and for lathe kinds 215 to 217.
int32_t ToolHand(const QVTools::QV_MarskTool* tool);
int32_t GetToolHand(int32_t tool);
// (The tool's orientation to frame (4, 3) flips) == (m flips), compared with flag.
bool ToolFlipMatches(const QVTools::QV_MarskTool* tool, const trMatrix& m, bool flag);
bool LTlFlipMatchesWP(int32_t tool, bool flag);
// TransformNorm2d, then negated when asked, then y negated when asked.
TPt3d TransformDirection2d(TPt3d v, bool negate, const trMatrix& m, bool mirrorY);

// ---- Placed shapes -------------------------------------------------------------------------
// The profile cell (built when missing for parametric tools) turned into frame (kind, sel).
bool GetToolProfileInFrame(CPath& path, const QVTools::QV_MarskTool* tool, int32_t kind,
                           int32_t sel);
// The same to frame (4, sel), reversed when hand (0 or 1) differs from the tool's; 2 keeps it.
bool GetLTlProfileInFrame(CPath& path, const QVTools::QV_MarskTool* tool, int32_t sel,
                          int32_t hand);
// The tool's closed shape in its own frame; a form tool's half section made whole about the X
// axis. Reversed when direction is neither 0 nor 2.
bool GetToolShapePath(CPath& path, int32_t tool, int32_t direction, bool rebuild);
// The lathe shape placed by the tool's position matrix in coordinate system cs (0: none), or in
// work piece wp; turned over about X when rotate is set; made of the given hand unless it is 2.
bool GetPositionedLatheToolPath(CPath& path, int32_t tool, int32_t cs, bool rotate, int32_t hand);
bool GetPositionedLatheToolPathInWP(CPath& path, int32_t tool, int32_t wp, bool rotate,
                                    int32_t hand);
// The section of a mill tool for the plug-in API: the shape (rebuilt) in the region of the
// given direction cut by the plane y = 0, the run of its edges on the y >= 0 side between the
// cut edges; the whole shape when half is 0 or the shape has a degenerate element. Form tools'
// runs that end below the axis are closed onto it.
bool BuildToolHalfSection(CPath& path, int32_t tool, int32_t direction, int32_t half);
// The matrix that places a tool shape in coordinate system cs.
trMatrix& ToolShapePlacementMatrix(int32_t tool, int32_t cs, bool flip, trMatrix& out);

// ---- Lathe directions, tip edges and angles -------------------------------------------------
TPt3d ToolDirectionVector(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t sel);
double ToolDirectionAngle(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t sel);
double LTlDirectionAngle(int32_t tool, int32_t sel, int32_t cs, bool negate);
// The same placed by the tool's position in work piece wp.
double ToolAngleInWorkPiece(int32_t tool, int32_t sel, int32_t wp, bool negate);
TPt3d LTlDirectionVector(int32_t tool, bool negate);
// The first motion element with source id `id`; its direction (end minus start).
bool FindPathFeatureById(CPath& path, int32_t id, CFeature& out);
bool GetPathIdVector(CPath& path, int32_t id, bool normalise, TPt3d& out);
// From the reader's position: the index of the first element that is not an unmarked move,
// -1 at the end; and the copy of elements up to the first unmarked move.
int32_t FindFirstMarked(CLoopReader& reader);
void CopyUntilUnmarked(CLoopReader& reader, CPath& path);
// The holder's tip flag: for a lathe tool not held by holder source 2 or 3 its holder record's
// neutral flag; otherwise true for grooving and cut-off tools. False for other tools.
bool HolderTipFlag(const QVTools::QV_MarskTool* tool);
bool GetLTlReferenceDirection(CPath& profile, const QVTools::QV_MarskTool* tool, bool allowChord,
                              TPt3d& out);
bool GetLTlDirection(int32_t tool, bool normalise, bool toolSide, TPt3d& out);
bool GetLTlTipEdges(CPath& path, const QVTools::QV_MarskTool* tool, int32_t kind, int32_t sel,
                    bool normalise, TPt3d& e1, TPt3d& e2);

struct TipEdge {
  TPt3d dir;
  int32_t limited = 0;
  double value = 0.5;  // the maximum plunge angle (degrees) when limited
};
bool GetLTlTipEdgeRecords(int32_t tool, bool normalise, bool toolSide, bool plunge, TipEdge& r1,
                          TipEdge& r2);
// Limits the record on the holder's side to the holder's maximum plunge angle (a, b: the holder
// vectors). A negative angle becomes 0; one below -0.001 also notes the pending machining
// warning -5283.
void ApplyMaxPlungeAngle(const TPt3d& a, const TPt3d& b, double maxPlunge, TipEdge& r1,
                         TipEdge& r2);
inline constexpr int16_t kPlungeAngleWarning = -5283;
bool LTlTrailingEdgeAngle(const QVTools::QV_MarskTool* tool, double& angle);

// Edge angles from and to the stored insert angle A and the tip half angle H (degrees); 0 (and
// no change) for tools without edge angles.
bool LTlHasEdgeAngles(const QVTools::QV_MarskTool* tool, bool strict);
double LTlInsertEdgeAngle(const QVTools::QV_MarskTool* tool);
double LTlInsertEdgeComplement(const QVTools::QV_MarskTool* tool);
void SetLTlInsertEdgeComplement(QVTools::QV_MarskTool* tool, double x);
double LTlFrameEdgeAngle(const QVTools::QV_MarskTool* tool);
double LTlFrameEdgeComplement(const QVTools::QV_MarskTool* tool);

// ---- Mill outlines -------------------------------------------------------------------------
// Mill tool n's shank outline moved along X by its flute length: 0; -6 when the outline is
// empty or cannot be made; 0 for a tool that is not a mill tool.
int32_t GetMTlShankProfile(CPath& path, int32_t tool);
// The half outline of a lollipop tool (X radius, Y along the axis, tip at the origin), from the
// axis at the top down to the tip.
bool LollipopToolOutline(int32_t tool, CPath& path);
// The outline from its dimensions: shank diameter and length, neck diameter, cutting diameter,
// flute length, length.
void LollipopOutline(CPath& path, double shankDia, double shankLen, double neckDia, double dia,
                     double fluteLen, double len, bool tapered);
// Mill dimensions by code: 0 shank diameter, 1 shank length, 2 neck diameter, 3 cutting
// diameter, 4 flute length, 5 length. 0, or -1 for another code or no mill tool.
int32_t GetMTlDimension(int32_t tool, int32_t code, double& value);
int32_t SetMTlDimension(int32_t tool, int32_t code, double value);

// True for a lollipop mill tool on a tapered shank (shank type 1). The name (256 bytes, left
// empty when longer) and the record of eight doubles are written when given: the ball diameter
// three times, the length, the shank length, the flute length, the ball height (sqrt(R^2 - r^2)
// + R over a neck of radius r below the ball radius R, else 2R) and what remains of the length.
// Tests of the outlines replace the answer.
constexpr size_t kLollipopRecordSize = 8;
constexpr size_t kTaperedNameMax = 256;
bool IsTaperedLollipopTool(int32_t tool, double* record, char* name);
void SetTaperedLollipopQuery(bool (*query)(int32_t tool, double* record, char* name));
