/*
 * Turns a tool's side direction on a work piece into the matrix from the cutting plane to that
 * work piece; the remaining functions invert it, join it to the tool's own rotation or copy it
 * out. A false result from GetToolCuttingPlaneMatrix means either no tool or a plane already
 * aligned with the work piece, so it is not by itself an error.
 */
#include <cmath>

#include "geometry/machine_def_seam.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"

// The cutting plane of a tool on a work piece: Z along the work piece's Z, X along the side
// vector. On a turning work piece the side is square to the tool's Y axis with its sense from
// the machine's position-side vector; elsewhere it is the tool's X axis laid into the work
// piece's XY plane.

namespace {

// A unit vector with a component at least this large lies within about 0.04 degrees of that axis.
constexpr double kAxisParallel = 0.99999974;

bool NormalizeOr(TPt3d& v, const TPt3d& fallback) {
  const double len = v.length();
  if (!(len > 1e-15)) {
    v = fallback;
    return false;
  }
  v = v * (1.0 / len);
  return true;
}

}  // namespace

TPt3d GetPosSideVec(int32_t tg, int32_t pos, int32_t wp) {
  TPt3d v;
  if (GetPosSideOverride(tg, pos, wp, false, v)) return v;
  if (GetPosSideOverride(tg, pos, wp, true, v)) return v;
  return GetDefaultPosSideVec();
}

trMatrix& GetToolDefToWPRotation(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  SeamTGToWPMatrix(tool->GetTG(), wp, out);
  trMatrix defToTG;
  GetToolFrameTransform(tool, kFrameToolDef, kFrameTurretGroup, 0, defToTG);
  ConcatMatrices(out, defToTG);
  return RemoveTranslation(out);
}

TPt3d GetToolSideVector(const QVTools::QV_MarskTool* tool, int32_t wp) {
  if (!tool) return {1, 0, 0};
  trMatrix r;
  GetToolDefToWPRotation(tool, wp, r);
  if (!IsLatheWP(wp)) {
    TPt3d v{r.m[0][0], r.m[1][0], 0};
    NormalizeOr(v, {1, 0, 0});
    return v;
  }
  // With the tool's Y along (0,-1,0) the cross product gives (-1,0,0); a position side of (1,0,0)
  // in the work piece then reverses it to (1,0,0).
  TPt3d v = Cross(TPt3d{r.m[0][1], r.m[1][1], r.m[2][1]}, TPt3d{0, 0, 1});
  NormalizeOr(v, {1, 0, 0});
  TPt3d s = GetPosSideVec(tool->GetTG(), tool->GetTGPos(), wp);
  trMatrix inv;
  GetWPComponentMatrix(wp, inv);
  InvertMatrix(inv);
  TransformNorm(s, inv);
  if (Dot(s, v) < 0) v = -v;
  return v;
}

bool GetToolCuttingPlaneMatrix(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out) {
  if (!tool) return false;
  const TPt3d s = GetToolSideVector(tool, wp);
  // The plane already matches the work piece and out is left unwritten, so a caller needs its own
  // identity. A side of (-1,0,0) passes on and gives a half turn about Z.
  if (s.x >= kAxisParallel) return false;
  MatrixFromAxes(out, TPt3d{0, 0, 1}, &s, nullptr);
  return true;
}

bool GetCuttingPlaneMatrix(int32_t tool, int32_t wp, trMatrix& out) {
  return IsPlacedToolNumber(tool) && GetToolCuttingPlaneMatrix(QVTools::GetTool(tool), wp, out);
}

trMatrix& GetCuttingPlaneToWPMatrix(int32_t tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!GetCuttingPlaneMatrix(tool, wp, out)) GetIdentityMatrix(out);
  return out;
}

trMatrix& GetToolDefToCuttingPlane(const QVTools::QV_MarskTool* tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  // On false, out is still the identity and the result is the plain rotation into the work piece.
  if (GetToolCuttingPlaneMatrix(tool, wp, out)) InvertMatrix(out);
  trMatrix r;
  GetToolDefToWPRotation(tool, wp, r);
  ConcatMatrices(out, r);
  return out;
}

trMatrix& GetToolDefToCuttingPlaneByNumber(int32_t tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!IsPlacedToolNumber(tool)) return out;
  return GetToolDefToCuttingPlane(QVTools::GetTool(tool), wp, out);
}

bool qvi_GetToolDefToCuttingPlaneMatrix(int32_t tool, int32_t wp, double out[12]) {
  trMatrix m;
  GetToolDefToCuttingPlaneByNumber(tool, wp, m);
  // Row by row, three rows of four: out[7] is row 1, column 3, the Y translation.
  for (int i = 0; i < 12; ++i) out[i] = m.m[i / 4][i % 4];
  return IsPlacedToolNumber(tool);
}

bool qvi_GetSpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t wp, double out[12]) {
  trMatrix m;
  // Unlike the function above, an aligned plane gives false here and leaves out as it was.
  if (!GetCuttingPlaneMatrix(tool, wp, m)) return false;
  InvertMatrix(m);
  for (int i = 0; i < 12; ++i) out[i] = m.m[i / 4][i % 4];
  return true;
}
