/*
 * Works out how a tool lies for a given machine state and the box around it there. In
 * OpToolPlacement, matrix A builds on W, B on A and C on B; each is made at the first request and
 * then kept, so the state must be final before a getter runs. GetPlacedToolPath picks a shape path
 * and a matrix by tool class and kind, and GetToolBox encloses the result. qv_GetLatheOpToolBBox
 * sets up the state from plain numbers and copies that box out.
 */
#include "tools/frames/op_tool_placement.h"

#include <cmath>

#include "geometry/machine_def_seam.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

// About 0.000015 degrees; a holder turn no larger than this counts as none.
constexpr double kTinyTurnRadians = 2.6e-7;
constexpr int32_t kUtilityLatheKind = 16;

double AngleAt(const TPt3d& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

trMatrix Inverted(trMatrix m) {
  InvertMatrix(m);
  return m;
}

bool IsIdentity(const trMatrix& m) { return EqualMatrix(m, trMatrix{}); }

// Puts `by` in front of m, so m acts first and `by` moves its result; the product needs a copy
// because ConcatMatrices writes into its first argument.
trMatrix& MoveBy(trMatrix& m, const trMatrix& by) {
  trMatrix r = by;
  ConcatMatrices(r, m);
  m = r;
  return m;
}

// Moves the path by m; the identity leaves it as it is (the path's own transform refuses it).
bool MovePath(CPath& path, trMatrix m) {
  return ClassifyMatrix(m) == kMatIdentity || path.transform(m);
}

}  // namespace

// Leaves the identity in out when there is no usable axis record or no real turn. The turn is
// measured from the record's own angle: a state angle of 30 with a record angle of 10 turns by 20
// degrees.
trMatrix& GetMachRotRotaryAxisMatrix(const MachRot& state, trMatrix& out) {
  GetIdentityMatrix(out);
  TGRotaryAxisRec rec;
  if (GetTGRotaryAxisRecord(state.turret_group, state.workpiece, rec) < 2 || !rec.valid) {
    return out;
  }
  // AngleAt would take any other index for z.
  if (rec.axisId < 0 || rec.axisId > 2) return out;
  // The holder axis turns the tool: its value is on the tool side of the state.
  const double turn = (AngleAt(state.angles[1], rec.axisId) - rec.angle) * M_PI / 180;
  if (std::fabs(turn) <= kTinyTurnRadians) return out;
  RotationMatrix(out, rec.direction, std::sin(turn), std::cos(turn));
  // Shifting the axis point to the origin before the turn and back after it keeps that point
  // fixed.
  trMatrix toOrigin;
  TranslationMatrix(toOrigin, -rec.point);
  ConcatMatrices(out, toOrigin);
  TranslateMatrix(out, rec.point);
  return out;
}

// In degrees, by orientation code; codes 2 and 3, and a number without a lathe tool, give 90.
double UtilityLatheToolTurn(int32_t tool) {
  if (!QVTools::GetLatheTool(tool)) return 90;
  switch (GetLTlOrientCode(tool)) {
    case 0:
    case 1: return -90;
    case 4:
    case 7: return 180;
    case 5:
    case 6: return 0;
    default: return 90;
  }
}

OpToolPlacement::OpToolPlacement(const MachRot& state) : state_(state) {}

const trMatrix& OpToolPlacement::GetW() {
  if (!w_) {
    trMatrix cp;
    GetCuttingPlaneToWPMatrix(state_.tool, state_.workpiece, cp);
    w_ = std::make_unique<trMatrix>(Inverted(cp));
  }
  return *w_;
}

const trMatrix& OpToolPlacement::GetA() {
  if (!a_) {
    // Only the y angle counts in A, so x and z are cleared on a copy and state_ keeps them for B
    // and C.
    MachRot turned(state_);
    TPt3d angles = turned.GetAngles();
    angles.x = 0;
    angles.z = 0;
    turned.SetAngles(angles);
    auto a = std::make_unique<trMatrix>(GetW());
    ConcatMatrices(*a, turned.UpdateMatrix(1));
    a_ = std::move(a);
  }
  return *a_;
}

// Makes B and its inverse together, so whichever getter comes first fills both.
void OpToolPlacement::BuildB() {
  auto b = std::make_unique<trMatrix>(GetA());
  ConcatMatrices(*b, state_.UpdateMatrix(0));
  binv_ = std::make_unique<trMatrix>(Inverted(*b));
  b_ = std::move(b);
}

const trMatrix& OpToolPlacement::GetB() {
  if (!b_) BuildB();
  return *b_;
}

const trMatrix& OpToolPlacement::GetBInverse() {
  if (!binv_) BuildB();
  return *binv_;
}

void OpToolPlacement::BuildC() {
  auto c = std::make_unique<trMatrix>(GetB());
  ConcatMatrices(*c, state_.UpdateMatrix(3));
  cinv_ = std::make_unique<trMatrix>(Inverted(*c));
  c_ = std::move(c);
}

const trMatrix& OpToolPlacement::GetC() {
  if (!c_) BuildC();
  return *c_;
}

const trMatrix& OpToolPlacement::GetCInverse() {
  if (!cinv_) BuildC();
  return *cinv_;
}

// Reads the signs of two third-column entries of A; exactly 0 means no flip.
void OpToolPlacement::BuildFlips() {
  const trMatrix& a = GetA();
  xflip_ = std::make_unique<uint8_t>(a.m[0][2] < 0 ? 1 : 0);
  zflip_ = std::make_unique<uint8_t>(a.m[2][2] < 0 ? 1 : 0);
}

bool OpToolPlacement::GetXFlip() {
  if (!xflip_) BuildFlips();
  return *xflip_ != 0;
}

bool OpToolPlacement::GetZFlip() {
  if (!zflip_) BuildFlips();
  return *zflip_ != 0;
}

trMatrix& OpToolPlacement::GetMillToolMatrix(trMatrix& out) {
  out = GetA();
  RemoveTranslation(out);
  if (GetXFlip()) {
    trMatrix half;
    // Sine 0 and cosine -1 are given outright, which makes the half turn about Z exact.
    RotationMatrix(half, TPt3d{0, 0, 1}, 0.0, -1.0);
    MoveBy(out, half);
  }
  return ReexpressInTurningCS(out);
}

trMatrix& OpToolPlacement::GetLatheToolMatrix(trMatrix& out) {
  GetMachRotRotaryAxisMatrix(state_, out);
  if (IsIdentity(out)) return out;
  const trMatrix& w = GetW();
  // W · turn · inverse W carries the turn over into W's target frame; with W the identity the
  // product would change nothing.
  if (!IsIdentity(w)) {
    trMatrix c = w;
    ConcatMatrices(c, out);
    ConcatMatrices(c, Inverted(w));
    out = c;
  }
  ReexpressInTurningCS(out);
  // A turn about a point off the origin brings a translation with it, so it is dropped last.
  return RemoveTranslation(out);
}

// On false the path is left closed, whatever it held before.
bool OpToolPlacement::GetPlacedToolPath(CPath& path) {
  path.close();
  const int32_t n = state_.tool;
  const QVTools::QV_MarskTool* tool = n > 0 ? QVTools::GetTool(n) : nullptr;
  if (!tool) return false;
  trMatrix m;
  bool ok = false;
  if (QVTools::GetToolClass(tool) == QVTools::kMillClass) {
    ok = GetToolShapePath(path, n, 2, false) && MovePath(path, GetMillToolMatrix(m));
  } else if (LatheKindIndex(n) == kUtilityLatheKind) {
    ok = GetToolProfileInFrame(path, tool, kFrameToolDef, 3);
    if (ok) {
      GetToolDefToCuttingPlaneInTurningCS(tool, state_.workpiece, m);
      const double turn = UtilityLatheToolTurn(n) * M_PI / 180;
      trMatrix r;
      RotationMatrix(r, TPt3d{0, 0, 1}, std::sin(turn), std::cos(turn));
      // The orientation turn acts first, in the tool's own frame, and m then places the turned
      // profile.
      ConcatMatrices(m, r);
      ok = MovePath(path, m);
    }
  } else {
    ok = GetPositionedLatheToolPathInWP(path, n, state_.workpiece, false, 2) &&
         MovePath(path, GetLatheToolMatrix(m));
  }
  if (!ok) path.close();
  return ok;
}

// The order is max x, y, z, then min x, y, z. It stays all zeros without a tool or a usable path,
// and that result is kept too, so a failed path is not tried again.
const std::array<double, 6>& OpToolPlacement::GetToolBox() {
  if (box_) return *box_;
  auto box = std::make_unique<std::array<double, 6>>();
  box->fill(0);
  if (state_.tool > 0) {
    CBox3d b;
    CPath path;
    if (GetPlacedToolPath(path)) {
      CBox3d f;
      for (int32_t i = 0; i < path.count(); ++i) {
        if (path.bbox_2d(f, i, i)) b.Extend(f);
      }
      path.close();
    }
    // Still inverted here means that no path element gave a box.
    if (!(b.min.x > b.max.x || b.min.y > b.max.y)) {
      *box = {b.max.x, b.max.y, b.max.z, b.min.x, b.min.y, b.min.z};
    }
  }
  box_ = std::move(box);
  return *box_;
}

// True means only that the tool number was accepted: the box may still be all zeros. Null angles
// keep those InitForTool set.
bool qv_GetLatheOpToolBBox(int32_t tool, int32_t wp, int32_t tg, const double angles[3],
                           double box[6]) {
  for (int i = 0; i < 6; ++i) box[i] = 0;
  if (!IsPlacedToolNumber(tool)) return false;
  MachRot state;
  state.InitForTool(wp, tg, tool);
  if (angles) state.SetAngles(TPt3d{angles[0], angles[1], angles[2]});
  OpToolPlacement placement(state);
  const std::array<double, 6>& b = placement.GetToolBox();
  for (int i = 0; i < 6; ++i) box[i] = b[i];
  return true;
}
