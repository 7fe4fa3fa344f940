/*
 * Lets plug-ins create, change, select and match coordinate systems, do matrix arithmetic, and map
 * points between model and screen. A matrix crosses the interface as 12 doubles, three rows of
 * four with the translation last in each row, and is converted to and from trMatrix by one pair of
 * helpers. Functions that change an existing CS test for an open part, then the CS number, then
 * any further argument, each with its own negative code. The matrix functions need no open part.
 */
#include "plugins/api/cs/cs_api.h"

#include <cmath>

#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "platform/vecmat_scale.h"
#include "plugins/api/api_shell_ui.h"
#include "plugins/api/app_queries.h"
#include "toolkit/items/item_values.h"

namespace {

// The members may be unset, so each is tested before it is called.
ApiCSHooks gHooks;

// A part CS in use (machine-side numbers are negative and are not part CSs).
bool PartCS(int32_t cs) { return cs > 0 && cs <= INT16_MAX && IsValidCS(int16_t(cs)); }

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// A matrix a CS may take: finite and invertible, so that both of its matrices stay transforms.
bool UsableCSMatrix(const double* m12) {
  if (!m12 || !Finite(m12, 12)) return false;
  // The inversion runs on a local copy and only its verdict is used; the caller converts the array
  // again for the CS.
  trMatrix t = ApiMatrixIn(m12);
  return InvertMatrixChecked(t);
}

// Null becomes a default point, so a caller to whom a missing vector means something else must
// test the pointer itself, as qv_RotationMatrix does.
TPt3d ToPt(const double* v) { return v ? TPt3d{v[0], v[1], v[2]} : TPt3d{}; }

// Actions palette (window 2) item 9 shows the CS list window.
constexpr int16_t kActionsWindow = 2;
constexpr int16_t kCSWindowItem = 9;

}  // namespace

void SetApiCSHooks(const ApiCSHooks& hooks) { gHooks = hooks; }
const ApiCSHooks& GetApiCSHooks() { return gHooks; }

trMatrix ApiMatrixIn(const double* m12, int16_t code) {
  trMatrix t;
  t.cls = code;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = m12[r * 4 + c];
  // Comes last, once all twelve elements are in place.
  ClassifyMatrix(t);
  return t;
}

// The source is a separate trMatrix, so a function may write its result over the array it read.
void ApiMatrixOut(const trMatrix& m, double* m12) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m12[r * 4 + c] = m.m[r][c];
}

// ---- Coordinate systems ------------------------------------------------------------------------

int32_t qv_NewCS(int32_t* cs) {
  if (!ApiPartOpen()) return -1;
  const int16_t n = NewCS(nullptr);
  // With a null pointer the CS is made all the same; its number is just not reported.
  if (cs) *cs = n;
  return 0;
}

int32_t qv_SetCS(int32_t cs, const double* m12) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  if (!UsableCSMatrix(m12)) return -3;
  SetCSMatrix(int16_t(cs), ApiMatrixIn(m12), true);
  return 0;
}

int32_t qv_ModifyCS(int32_t cs, const double* m12) {
  if (!ApiPartOpen()) return -1;
  // CanModifyCS decides here instead of PartCS, so a CS that exists but may not be changed gives
  // the same -2 as a bad number.
  if (cs <= 0 || cs > INT16_MAX || !CanModifyCS(int16_t(cs))) return -2;
  if (!UsableCSMatrix(m12)) return -3;
  ModifyCS(int16_t(cs), ApiMatrixIn(m12));
  return 0;
}

int32_t qv_IsCSModifiable(int32_t cs) {
  // The answer has three values, so it cannot be read as a plain truth value: -1 means the number
  // is not a part CS.
  if (!PartCS(cs)) return -1;
  return CanModifyCS(int16_t(cs)) ? 1 : 0;
}

int32_t qv_SetCSName(int32_t cs, const char* name) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  if (!name) return -3;
  SetCSName(int16_t(cs), name);
  return 0;
}

int32_t qv_SetCSWFO(int32_t cs, int32_t wfo) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  SetCSWFO(int16_t(cs), wfo);
  return 0;
}

int32_t qv_SetCSWP(int32_t cs, int32_t wp) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  // A CS on a work piece the machine does not have would be read as work piece 1 everywhere.
  if (!WPExists(wp)) return -3;
  CSRec* r = GetCSRec(int16_t(cs));
  // On the same work piece the matrix is left alone and only the invalidation below runs.
  if (r->workPiece != wp) {
    r->workPiece = wp;
    // The plane is seen from the XY CS of the new work piece.
    SetCSMatrix(int16_t(cs), r->csToPart, false);
  }
  InvalidateCS(int16_t(cs), true);
  return 0;
}

int32_t qv_SetCurCS(int32_t cs) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  // The list index follows only after the CS has become current, so a refused change leaves the
  // list as it was.
  if (!SetCurCS(int16_t(cs), true)) return -3;
  SetCurCSListIndex(CSNumberToListIndex(int16_t(cs)));
  return 0;
}

int32_t qv_SetCurOpCS(int32_t cs) {
  if (!ApiPartOpen()) return -1;
  if (!PartCS(cs)) return -2;
  SetCurOpCS(uint16_t(cs));
  return 0;
}

int32_t qv_SetCurPathCS(int32_t cs) {
  if (!ApiPartOpen()) return -1;
  // 0 lets the path CS follow the operation CS again.
  if (cs != 0 && !PartCS(cs)) return -2;
  SetCurPathCS(uint16_t(cs));
  return 0;
}

int32_t qv_MatchCS(int32_t cs, int32_t wp, int32_t* match) {
  // Zeroed first, so after any failure the caller reads 0, which is no part CS.
  if (match) *match = 0;
  if (!WPExists(wp)) return -1;
  // Negative, machine-side numbers may be matched too; a positive one must be in use.
  if (cs == 0 || cs < INT16_MIN || (cs > 0 && !PartCS(cs))) return -2;
  const int16_t base = WPStdCS(wp, kStdXY);
  // The search compares placements relative to the work piece's standard XY CS, so the matrix is
  // taken to that base.
  const trMatrix* onWP = GetMatrixCSToCS(int16_t(cs), base, true);
  if (!onWP) return -2;
  const trMatrix m = *onWP;  // the cache may move under the search
  CSMatchRec found;
  FindCSForMatrix(found, m, 0, false, wp, 3);
  if (found.cs <= 0) return -3;
  if (match) *match = found.cs;
  return 0;
}

int32_t qv_UpdateCSWindow(void) {
  const ApiShellUiHooks& shell = GetApiShellUiHooks();
  // A non-zero item means the window is showing. Two toggles close and reopen it, which leaves it
  // shown with fresh contents; a hidden window stays hidden.
  if (TKGetItemValue(kActionsWindow, kCSWindowItem) != 0 && shell.toggleActionsItem) {
    shell.toggleActionsItem(kCSWindowItem);
    shell.toggleActionsItem(kCSWindowItem);
  }
  if (gHooks.drawCSWGLabel) gHooks.drawCSWGLabel(false, false, false);
  return 0;
}

// ---- Matrix utilities --------------------------------------------------------------------------

int32_t qv_IdentityMatrix(double* m12) {
  if (!m12) return 0;
  trMatrix t;
  ApiMatrixOut(GetIdentityMatrix(t), m12);
  return 0;
}

int32_t qv_TranslationMatrix(double* m12, const double* v3) {
  if (!m12) return 0;
  trMatrix t;
  ApiMatrixOut(TranslationMatrix(t, ToPt(v3)), m12);
  return 0;
}

int32_t qv_ScalingMatrix(double* m12, double s) {
  if (!m12) return 0;
  trMatrix t;
  // The same factor goes to all three axes. A factor of 0 gives a matrix without an inverse, which
  // qv_SetCS refuses.
  ApiMatrixOut(ScalingMatrix(t, TPt3d{s, s, s}), m12);
  return 0;
}

int32_t qv_RotationMatrix(double* m12, const double* axis3, double angle) {
  if (!m12) return 0;
  // The angle is in radians, as std::sin and std::cos take it, and a null axis means Z.
  const TPt3d axis = axis3 ? ToPt(axis3) : TPt3d{0, 0, 1};
  trMatrix t;
  ApiMatrixOut(RotationMatrix(t, axis, std::sin(angle), std::cos(angle)), m12);
  return 0;
}

int32_t qv_MatrixFromAxes(double* m12, const double* a1, const double* a2, const double* a3) {
  // Judged before the output pointer, so two nulls give -1 and not 0.
  if (!a1) return -1;
  if (!m12) return 0;
  // a1 the Z axis, a2 the X axis (completed square to Z), a3 the origin.
  const TPt3d z = ToPt(a1), x = ToPt(a2), origin = ToPt(a3);
  trMatrix t;
  // The pointers, not the converted points, tell whether the X axis and the origin were given.
  ApiMatrixOut(MatrixFromAxes(t, z, a2 ? &x : nullptr, a3 ? &origin : nullptr), m12);
  return 0;
}

int32_t qv_InvertMatrix(double* m12) {
  if (!m12) return 0;
  trMatrix t = ApiMatrixIn(m12);
  ApiMatrixOut(InvertMatrix(t), m12);
  return 0;
}

int32_t qv_MultiplyMatrix(double* dst12, const double* src12) {
  if (!dst12 || !src12) return 0;
  // Both operands are copied before the result is written, so the two arrays may be the same one,
  // which squares the matrix.
  trMatrix a = ApiMatrixIn(dst12);
  const trMatrix b = ApiMatrixIn(src12);
  ApiMatrixOut(ConcatMatrices(a, b), dst12);
  return 0;
}

int32_t qv_NormalizeMatrix(double* m12) {
  if (!m12) return 0;
  trMatrix t = ApiMatrixIn(m12, 5);
  ApiMatrixOut(NormalizeMatrix(t), m12);
  return 0;
}

int32_t qv_TransformPos(const double* m, double* p) {
  if (!m || !p) return 0;
  const double x = p[0], y = p[1], z = p[2];  // p may be read and written by the caller at once
  // A first row of 1, 0, 0, 10 takes an x of 2 to 12.
  p[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
  p[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
  p[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
  return 0;
}

int32_t qv_TransformVec(const double* m, double* v) {
  if (!m || !v) return 0;
  // Kept because v[0] is overwritten before the later rows need it. Elements 3, 7 and 11 are left
  // out below, since a direction has no position to shift.
  const double x = v[0], y = v[1], z = v[2];
  v[0] = m[0] * x + m[1] * y + m[2] * z;
  v[1] = m[4] * x + m[5] * y + m[6] * z;
  v[2] = m[8] * x + m[9] * y + m[10] * z;
  return 0;
}

// ---- Model and screen --------------------------------------------------------------------------

int32_t qv_MapMV(int32_t cs, const double* model3, double* screen3) {
  if (!model3 || !screen3) return -1;
  // WorldToView takes no CS argument, so the scope has to be entered first and last through the
  // call.
  const DisplayCSScope scope{int16_t(cs)};
  TPt3d p = ToPt(model3);
  WorldToView(&p);
  screen3[0] = p.x;
  screen3[1] = p.y;
  screen3[2] = p.z;
  return 0;
}

int32_t qv_MapVM(int32_t cs, const double* screen2, double depth, double* model3) {
  if (!screen2 || !model3) return -1;
  const TPt3d s{screen2[0], screen2[1], 0};
  Point pt{0, 0};
  // A screen position that does not convert to an integer point, or a depth that is not finite, is
  // refused before the display CS is touched.
  if (Pt3dToQDPoint(&s, &pt) || !std::isfinite(depth)) return -1;
  const DisplayCSScope scope{int16_t(cs)};
  TPt3d out;
  // The depth supplies the third coordinate a screen point lacks. The caller's array is written
  // only after this succeeds.
  if (!ScreenToWorld(PackPoint(pt), depth, &out)) return -2;
  model3[0] = out.x;
  model3[1] = out.y;
  model3[2] = out.z;
  return 0;
}
