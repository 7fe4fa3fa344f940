/*
 * Supplies the matrices and directions from which a tool's frame-to-frame transforms are built,
 * using the machine's position, intermediate-tooling and rotary-axis data. GetToolITMatrix feeds
 * both the mount and, through its Z axis, the direction a tool points; that direction sets the
 * standard orientation, which is then carried through the mount into the position. Several
 * functions ask GetToolFrameTransform for other legs, so a leaf must not request a leg that
 * depends on itself.
 */
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_checks.h"

// The leaves every frame-to-frame matrix of a tool is composed from: where its position sits in
// the turret group, how the tool is mounted in the position, which way it points there, and how
// a lathe holder turns between its angle states.

namespace {

constexpr double kAxisParallel = 0.99999974;
constexpr double kTinyTurn = 2.6e-7;
constexpr double kParallelCross2 = 6.76e-14;
constexpr double kMetresToInches = 39.37007874;

TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
// Row r of a rotation is the target frame's axis r as seen from the source frame, which saves an
// inversion.
TPt3d Row(const trMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

bool Normalize(TPt3d& v) {
  const double len = v.length();
  if (!(len > 1e-15)) {
    v = {1, 0, 0};
    return false;
  }
  v = v * (1.0 / len);
  return true;
}

// Re-orthonormalises the rotation part after a product of rotations: X and Y kept as unit
// vectors square to each other, Z their cross product.
void NormalizeRotation(trMatrix& m) {
  TPt3d x = Column(m, 0), y = Column(m, 1);
  Normalize(x);
  y = y - x * Dot(x, y);
  Normalize(y);
  const TPt3d z = Cross(x, y);
  const TPt3d cols[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = cols[c].x;
    m.m[1][c] = cols[c].y;
    m.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(m);
}

trMatrix Mul(trMatrix a, const trMatrix& b) {
  ConcatMatrices(a, b);
  return a;
}

trMatrix ToolPosToWP(const QVTools::QV_MarskTool* tool, int32_t wp) {
  trMatrix tgToWP, posToTG;
  SeamTGToWPMatrix(tool->GetTG(), wp, tgToWP);
  GetToolFrameTransform(tool, kFrameToolPos, kFrameTurretGroup, 0, posToTG);
  return Mul(tgToWP, posToTG);
}

// Turns the matrix's Y axis onto target; true when the turn exceeds about 2 degrees.
bool RotateYAxisTo(trMatrix& m, const TPt3d& target) {
  const TPt3d y = Column(m, 1);
  const TPt3d c = Cross(y, target);
  // target is a unit vector, so the cross product's length is the sine and the dot product the
  // cosine. The early return also keeps the division below from a zero length.
  const double s = c.length();
  if (s <= kTinyTurn) return false;
  trMatrix r;
  RotationMatrix(r, c * (1.0 / s), s, Dot(y, target));
  m = Mul(r, m);
  NormalizeRotation(m);
  return s > 2 * M_PI / 180;
}

bool AlignToolYAxis(trMatrix& m, const std::vector<TPt3d>& dirs) {
  if (dirs.empty()) return false;
  const TPt3d y = Column(m, 1);
  TPt3d target;
  if (dirs.size() == 1) {
    const TPt3d& w = dirs[0];
    // Y's part square to w. With w (0,0,1) and Y (0,0.8,0.6) the target is (0,1,0), a turn of
    // about 37 degrees; when Y lies along w nothing is left and X serves instead.
    target = Cross(w, Cross(y, w));
    if (!Normalize(target)) target = Column(m, 0);
  } else {
    // The first two directions fix the target and further ones have no say. The sign is chosen
    // towards the present Y, so the turn stays within 90 degrees.
    target = Cross(dirs[0], dirs[1]);
    Normalize(target);
    if (Dot(target, y) < 0) target = -target;
  }
  return RotateYAxisTo(m, target);
}

TPt3d MinusZOfIT(const QVTools::QV_MarskTool* tool) {
  trMatrix it;
  TPt3d d{0, 0, -1};
  if (GetToolITMatrix(tool, it, nullptr)) d = -Column(it, 2);
  TransformNorm(d, PartToTurningCS());
  return d;
}

}  // namespace

TPt3d GetToolPosOriginInWP(int32_t tool, int32_t wp) {
  if (!IsPlacedToolNumber(tool)) return TPt3d{};
  const trMatrix m = ToolPosToWP(QVTools::GetTool(tool), wp);
  return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]};
}

const trMatrix& TurningCSToPart() { return *GetCSMatrix(WPStdCS(1, kStdZX)); }
const trMatrix& PartToTurningCS() { return *GetCSInvMatrix(WPStdCS(1, kStdZX)); }

trMatrix& ReexpressInTurningCS(trMatrix& m) {
  trMatrix id;
  if (EqualMatrix(m, id)) return m;
  trMatrix r = PartToTurningCS();
  ConcatMatrices(r, m);
  ConcatMatrices(r, TurningCSToPart());
  m = r;
  return m;
}

trMatrix& RemoveTranslation(trMatrix& m) {
  // Code that writes column 3 by hand has to set this bit as well, or the translation would be
  // kept here.
  if (m.cls & kMatTranslate) {
    m.cls = int16_t(m.cls & ~kMatTranslate);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  }
  return m;
}

trMatrix& GetToolPosMatrix(int32_t tg, int32_t pos, trMatrix& out) {
  trMatrix dlog;
  GetTGToolPosMatrices(tg, pos, out, dlog);
  // The machine definition is in metres.
  const double scale = PartUnitsInches() ? kMetresToInches : 1000.0;
  // 0.05 in the definition becomes 50 in a metric part and about 1.9685 in an inch part; the
  // rotation has no unit and is left alone.
  for (auto& row : out.m) row[3] *= scale;
  out.cls = int16_t(out.cls | kMatTranslate);
  return out;
}

bool GetToolITMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out, int32_t* flag) {
  if (flag) *flag = 0;
  if (!GetITTransform(tool, out)) return false;
  if (!QVTools::GetLatheTool(tool)) return true;
  // The spindle axes of the turning work pieces the group reaches, seen from the position.
  std::vector<TPt3d> dirs;
  for (int32_t wp : GetTGAccessWPList(tool->GetTG())) {
    if (SeamIsTableWP(wp)) continue;
    const TPt3d axis = Row(ToolPosToWP(tool, wp), 2);
    // Opposed axes count as parallel too: (0,0,1) and (0,0,-1) have a zero cross product, so two
    // facing spindles leave one direction and AlignToolYAxis is not given a pair without a normal.
    bool parallel = false;
    for (const TPt3d& d : dirs) {
      const TPt3d c = Cross(d, axis);
      if (Dot(c, c) <= kParallelCross2) parallel = true;
    }
    if (!parallel) dirs.push_back(axis);
  }
  const bool turned = AlignToolYAxis(out, dirs);
  if (flag) *flag = turned ? 1 : 0;
  return true;
}

int32_t GetToolMountMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out) {
  int32_t flag = 0;
  trMatrix it;
  // Element [1][1] tells how far the tooling keeps Y along the position's Y. Near 1 or -1, as with
  // a turn purely about Y, the position's own second matrix is used instead; the flag from the
  // tooling is returned either way.
  if (GetToolITMatrix(tool, it, &flag) && std::fabs(it.m[1][1]) < kAxisParallel) {
    out = it;
    RemoveTranslation(out);
    return flag;
  }
  trMatrix matrix;
  GetTGToolPosMatrices(tool->GetTG(), tool->GetTGPos(), matrix, out);
  return flag;
}

trMatrix& GetStdOrientToToolPosMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out) {
  GetToolFrameTransform(tool, kFrameToolDef, kFrameToolPos, 0, out);
  trMatrix s;
  GetToolStdOrientMatrix(tool, s);
  trMatrix id;
  if (!EqualMatrix(s, id)) s = Mul(Mul(TurningCSToPart(), s), PartToTurningCS());
  ConcatMatrices(out, s);
  trMatrix it;
  if (GetToolITMatrix(tool, it, nullptr)) {
    // GetToolMountMatrix drops the tooling's translation, so it is put in here, replacing whatever
    // the product held.
    for (int r = 0; r < 3; ++r) out.m[r][3] = it.m[r][3];
    out.cls = int16_t(out.cls | kMatTranslate);
  }
  return out;
}

trMatrix& GetToolStdOrientMatrix(const QVTools::QV_MarskTool* tool, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  const TPt3d z{0, 0, 1};
  if (QVTools::GetToolClass(tool) == 0) {
    const TPt3d x = -GetMillToolDirection(tool);
    return MatrixFromAxes(out, z, &x, nullptr);
  }
  bool flip = false;
  const TPt3d x = -GetLatheToolDirection(tool, flip);
  MatrixFromAxes(out, z, &x, nullptr);
  // A half turn about X (sine 0, cosine -1) keeps X and reverses Y and Z. A tool direction of
  // (0,1,0) gives X (0,-1,0) and Y (1,0,0), then after the turn Y (-1,0,0) and Z (0,0,-1).
  if (!flip) {
    trMatrix half;
    RotationMatrix(half, TPt3d{1, 0, 0}, 0, -1);
    ConcatMatrices(out, half);
  }
  return out;
}

TPt3d GetLatheToolDirection(const QVTools::QV_MarskTool* tool, bool& flip) {
  flip = false;
  const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  if (!l) return {0, 1, 0};
  TPt3d d{0, 1, 0};
  const int32_t code = l->GetOrientation();
  auto* mutableTool = const_cast<QVTools::QV_MarskTool*>(tool);
  if (!HasITPos(mutableTool) && !TGToolPosSingleOrient(tool->GetTG(), tool->GetTGPos())) {
    GetLatheOrientEntry(code, d, flip);
  } else {
    // The tooling or the position decides where the tool points, so the orientation code
    // contributes its flip alone.
    d = MinusZOfIT(tool);
    TPt3d ignored;
    GetLatheOrientEntry(code, ignored, flip);
  }
  trMatrix t;
  GetToolFrameTransform(tool, kFrameToolPos, kFrameToolDef, 1, t);
  TransformNorm(d, t);
  // The definition's Z runs against the position's here, which reverses the sense of the flip.
  if (t.m[2][2] < -kAxisParallel) flip = !flip;
  return d;
}

TPt3d GetMillToolDirection(const QVTools::QV_MarskTool* tool) {
  const QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  auto* mutableTool = const_cast<QVTools::QV_MarskTool*>(tool);
  TPt3d d{-1, 0, 0};
  if (!LathePart() || HasITPos(mutableTool) ||
      TGToolPosSingleOrient(tool->GetTG(), tool->GetTGPos())) {
    d = MinusZOfIT(tool);
  } else if (!IsStaticLatheToolPos(tool)) {
    if (m) GetMillOrientDir(m->GetOrientation(), d);
  } else {
    d = -Row(ToolPosToWP(tool, 1), 2);
    TransformNorm(d, PartToTurningCS());
  }
  trMatrix t;
  GetToolFrameTransform(tool, kFrameToolPos, kFrameToolDef, 1, t);
  return TransformNorm(d, t);
}

double HolderStateAngle(const QVTools::QV_MarskTool* tool, const TGRotaryAxisRec& rec,
                        int32_t state) {
  const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  double a = rec.angle;
  if (!l) return a;
  // With a record angle of 10, setup 5 and B 30, states 0 to 3 give 10, 15, 40 and 40; with a
  // fixed record they give 10, 10, 10 and 40.
  switch (state) {
    case 1: return a + (rec.fixed ? 0 : l->GetSetupAngle());
    case 2: return a + (rec.fixed ? 0 : l->GetBAngle());
    case 3: return a + l->GetBAngle();
    default: return a;
  }
}

trMatrix& GetHolderAngleMatrix(const QVTools::QV_MarskTool* tool, int32_t fromState,
                               int32_t toState, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool || fromState == toState) return out;
  const int32_t tg = tool->GetTG();
  const std::vector<int32_t> wps = GetTGAccessWPList(tg);
  const int32_t wp = wps.empty() ? 1 : wps.front();
  TGRotaryAxisRec rec;
  if (GetTGRotaryAxisRecord(tg, wp, rec) < 2 || !rec.valid) return out;
  const double x = HolderStateAngle(tool, rec, toState) - HolderStateAngle(tool, rec, fromState);
  if (std::fabs(x) <= kTinyTurn * 180 / M_PI) return out;
  trMatrix r, wpToTG;
  GetToolFrameTransform(tool, kFrameTurretGroup, kFrameToolDef, 0, r);
  SeamWPToTGMatrix(wp, tg, wpToTG);
  // The shift between work piece and group is dropped, so the record's point is turned by this
  // matrix but not moved by that offset.
  ConcatMatrices(r, RemoveTranslation(wpToTG));
  TPt3d axis = -rec.direction;
  TransformNorm(axis, r);
  TPt3d point = rec.point;
  TransformPos(point, r);
  const double rad = x * M_PI / 180;
  RotationMatrix(out, axis, std::sin(rad), std::cos(rad));
  // Moves the axis point to the origin, turns, and moves it back, so points on the axis stay where
  // they are.
  trMatrix back;
  TranslationMatrix(back, -point);
  ConcatMatrices(out, back);
  TranslateMatrix(out, point);
  return out;
}
