/*
 * Changes coordinate systems by composing small matrices with their stored part-to-CS matrix. A
 * command settles the copy flag and the undo state in PrepareCSChange, then on each pass makes a
 * new current CS if asked and applies turns and moves to it. Those steps end in ModifyCS, which
 * reads the matrix, puts the change in front and stores the inverse through SetCSMatrix. A step
 * alters what the CS's coordinates mean, so vectors needed later have to be expressed again after
 * it. The view matrix and redraws come through gEditHooks, whose members may be null.
 */
#include "geometry/cs_edit.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/undo_record.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

CSEditHooks gEditHooks;

constexpr int16_t kCSStrings = 14;
constexpr int16_t kMachineBaseCS = -1;

bool CSWindowOpen(int16_t w) {
  const CSServiceHooks& h = GetCSServiceHooks();
  return h.isWindowOpen && h.isWindowOpen(w);
}

// The CS-to-part side of n: the part record or the machine-side record.
bool PartToCS(int16_t n, trMatrix& out) {
  if (n > 0) {
    const CSRec* r = GetCSRec(n);
    if (!r || !r->inUse) return false;
    out = r->partToCS;
    return true;
  }
  if (n == 0) return false;
  EnsureMachineCSs();
  const MachineCSRec* mr = GetMachineCSRec(n);
  if (!mr) return false;
  out = mr->partToCS;
  return true;
}

// Stores a new part-to-CS matrix (re-orthonormalised) with its inverse.
void StorePartToCS(int16_t n, trMatrix partToCS, bool notify) {
  // The axes are squared before inverting, so the stored matrix is the inverse of the squared one.
  // If the inversion fails nothing is stored and the CS stays as it was.
  NormalizeMatrix(partToCS);
  trMatrix csToPart = partToCS;
  if (!InvertMatrixChecked(csToPart)) return;
  SetCSMatrix(n, csToPart, notify);
}

TPt3d Unit(TPt3d v) {
  v.SetLength(1.0, 1e-15);
  return v;
}

// The view matrix times the CS-to-base matrix of n: CS coordinates to view coordinates.
trMatrix CSToViewMatrix(int16_t n) {
  trMatrix v;
  // Without a hook or a view the view counts as identity; a caller that must tell the difference
  // has to ask the hook itself, as AlignCSToView does.
  if (!gEditHooks.viewMatrix || !gEditHooks.viewMatrix(&v)) GetIdentityMatrix(v);
  ConcatMatrices(v, *GetMatrixCSToCS(n, kMachineBaseCS, true));
  return v;
}

TPt3d ViewVectorInCS(int16_t n, const TPt3d& viewVec) {
  trMatrix inv = CSToViewMatrix(n);
  InvertMatrix(inv);
  TPt3d v = viewVec;
  return TransformNorm(v, inv);
}

}  // namespace

void SetCSEditHooks(const CSEditHooks& hooks) { gEditHooks = hooks; }
const CSEditHooks& GetCSEditHooks() { return gEditHooks; }

// ---- Copies and names -------------------------------------------------------------------------

void AppendCopySuffix(int16_t n) {
  char word[kCSNameSize];
  getlocalresstr(word, kCSStrings, 19);
  const std::string w = std::string(word) + " (";
  char buf[kCSNameSize];
  std::string name = GetCSName(n, buf, true);
  int k = 0;
  const size_t at = name.find(w);
  if (at != std::string::npos) {
    size_t i = at + w.size();
    // Reading "41)" gives k = 4, then 41, and 42 is written. The bound on k admits nine digits at
    // most, so k + 1 fits in 32 bits; without digits k stays 0 and the number is 1. Text behind
    // the first W is cut off with it.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && k < 100000000) {
      k = k * 10 + (name[i] - '0');
      ++i;
    }
    name.resize(at);
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d)", k + 1);
  name += w;
  name += number;
  if (name.size() > size_t(kCSNameSize - 1)) name.resize(size_t(kCSNameSize - 1));
  SetCSName(n, name.c_str());
}

void NewCSCopyOfCurrent() {
  const int16_t cur = GetCurCS();
  int16_t pos = 0;
  const int16_t n = NewCS(&pos);
  // For CS 0 the new CS keeps the name NewCS left it with and gets only the suffix.
  if (cur != 0) {
    char buf[kCSNameSize];
    SetCSName(n, GetCSName(cur, buf, true));
  }
  AppendCopySuffix(n);
  SetCurCS(n, true);
  SetCurCSListIndex(pos);
  const CSServiceHooks& h = GetCSServiceHooks();
  if (CSWindowOpen(57) && h.refreshCSList) h.refreshCSList();
  if (gEditHooks.redrawCSCaption) gEditHooks.redrawCSCaption();
  if (gEditHooks.redrawPaletteCSLabel) gEditHooks.redrawPaletteCSLabel();
}

void CopyCSRecord(const CSRec& from, CSRec& to) {
  // The assignment below overwrites the handle as well; unless the kept one is put back, both
  // records would share one name block.
  Handle keep = to.name;
  const Handle source = from.name;
  to = from;
  to.name = keep;
  if (!source || !*source) {
    if (to.name && *to.name) (*to.name)[0] = 0;
    return;
  }
  if (!to.name) to.name = NewHandleClear(kCSNameSize);
  if (!to.name) return;
  if (GetHandleSize(to.name) < kCSNameSize) SetHandleSize(to.name, kCSNameSize);
  if (!*to.name) return;
  const size_t len = strnlen(*source, size_t(std::min<Size>(GetHandleSize(source), kCSNameSize - 1)));
  std::memcpy(*to.name, *source, len);
  (*to.name)[len] = 0;
}

// Fields are swapped one by one, so a field added to CSRec needs its own line here, whereas
// CopyCSRecord takes it along by assignment.
void SwapCSRecords(CSRec& a, CSRec& b) {
  // Each record keeps its own name block; the texts change places.
  std::swap(a.inUse, b.inUse);
  std::swap(a.nameIsResource, b.nameIsResource);
  std::swap(a.nameChanged, b.nameChanged);
  std::swap(a.userCS, b.userCS);
  std::swap(a.displayState, b.displayState);
  std::swap(a.planeKind, b.planeKind);
  std::swap(a.useCount, b.useCount);
  std::swap(a.workPiece, b.workPiece);
  std::swap(a.attrSetIndex, b.attrSetIndex);
  std::swap(a.csToPart, b.csToPart);
  std::swap(a.partToCS, b.partToCS);
  std::swap(a.profileDepth, b.profileDepth);
  std::swap(a.wfo, b.wfo);
  // Both texts are taken out before either block is written, and each is limited to kCSNameSize -
  // 1 characters so that it fits the block with its closing zero.
  std::string ta, tb;
  if (a.name && *a.name) ta.assign(*a.name, strnlen(*a.name, size_t(std::min<Size>(GetHandleSize(a.name), kCSNameSize - 1))));
  if (b.name && *b.name) tb.assign(*b.name, strnlen(*b.name, size_t(std::min<Size>(GetHandleSize(b.name), kCSNameSize - 1))));
  auto put = [](Handle& h, const std::string& text) {
    if (!h) h = NewHandleClear(kCSNameSize);
    if (!h) return;
    if (GetHandleSize(h) < kCSNameSize) SetHandleSize(h, kCSNameSize);
    if (!*h) return;
    std::memcpy(*h, text.c_str(), text.size() + 1);
  };
  put(a.name, tb);
  put(b.name, ta);
}

// ---- Elementary changes -----------------------------------------------------------------------

void ModifyCS(int16_t n, const trMatrix& d) {
  trMatrix partToCS;
  if (!PartToCS(n, partToCS)) return;
  trMatrix m = d;
  ConcatMatrices(m, partToCS);  // the part point into the old CS, then the change
  StorePartToCS(n, m, true);
  const CSServiceHooks& h = GetCSServiceHooks();
  if (h.resetProfileDepth) h.resetProfileDepth();
}

// Without replace, m acts on the part side: a part point goes through m first and then through the
// old matrix, the reverse of the order in ModifyCS. Unlike there, SetCSMatrix gets false for
// notify and the profile depth is not reset.
void ReplaceOrComposeCS(int16_t n, const trMatrix& m, bool replace) {
  trMatrix partToCS;
  if (!PartToCS(n, partToCS)) return;
  trMatrix next = m;
  if (!replace) {
    next = partToCS;
    ConcatMatrices(next, m);
    NormalizeMatrix(next);
  }
  trMatrix csToPart = next;
  if (!InvertMatrixChecked(csToPart)) return;
  // SetCSMatrix squares the axes again; a replaced matrix is taken as it is otherwise.
  SetCSMatrix(n, csToPart, false);
}

bool AlignCSZToVector(TPt3d v, int16_t n) {
  v.SetLength(1.0, 1e-15);
  // Z takes whichever sense of v is nearer to the old Z, so it turns by about a quarter turn at
  // most and may end up opposite to v.
  if (v.z < -LIN_TOL) v = -v;
  const double d = std::hypot(v.x, v.y);
  trMatrix m;
  if (d < LIN_TOL) {
    RotationMatrix(m, TPt3d{0, 0, 1}, -1.0, 0.0);
    ModifyCS(n, m);
    return false;
  }
  // The axis lies in the XY plane at right angles to v. For v = (0.6, 0, 0.8), d is 0.6 and the
  // turn is about Y with sine -0.6 and cosine 0.8, which takes v to (0, 0, 1).
  RotationMatrix(m, TPt3d{-v.y / d, v.x / d, 0}, -d, v.z);
  ModifyCS(n, m);
  return true;
}

bool AlignCSAxisToVector(TPt3d v, int axis, int16_t n, bool toggle) {
  // Unit length first makes the next test one of angle, independent of how long v is.
  v.SetLength(1.0, 1e-15);
  if (v.x * v.x + v.y * v.y < LIN_TOL * LIN_TOL) return false;
  v.z = 0;
  v.SetLength(1.0, 1e-15);
  const double along = axis == 0 ? v.x : v.y;
  const double across = axis == 0 ? v.y : v.x;
  // Normally the axis goes to the nearer sense of v: for X and (-0.6, 0.8), v becomes (0.6, -0.8).
  // With toggle, an axis already on the line of v reverses, whichever way v points, so repeating a
  // command flips the axis.
  const bool reverse = toggle && std::fabs(across) < LIN_TOL ? along > 0 : along < 0;
  if (reverse) v = -v;
  trMatrix m;
  if (axis == 0) {
    RotationMatrix(m, -v.y, v.x);
  } else {
    RotationMatrix(m, v.x, v.y);
  }
  ModifyCS(n, m);
  return true;
}

// The change subtracts p, so with p = (10, 0, 0) the point formerly at x = 10 reads x = 0.
void MoveCSOriginTo(const TPt3d& p, int16_t n) {
  trMatrix m;
  TranslationMatrix(m, -p);
  ModifyCS(n, m);
}

void FlipCS(int16_t n) {
  trMatrix m;
  RotationMatrix(m, TPt3d{0, 1, 0}, 0.0, -1.0);
  ModifyCS(n, m);
}

// ---- Commands ---------------------------------------------------------------------------------

void PrepareCSChange(bool* copy) {
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  if (!*copy && (prefs[1] || prefs[2])) *copy = IsCSUsed(GetCurCS(), prefs[2] != 0, prefs[1] != 0);
  // The undo kind depends on the final flag, so this follows the preference test. Commands call it
  // once ahead of their loop, which gives all repetitions a single undo state.
  PushGeoUndo(*copy ? kUndoCSCopy : kUndoCSChange);
}

void SetCSOriginByValue(const TPt3d& p, bool copy, int32_t count) {
  PrepareCSChange(&copy);
  for (int32_t i = 0; i < count; ++i) {
    if (copy) NewCSCopyOfCurrent();
    MoveCSOriginTo(p, GetCurCS());
  }
}

void SetCSAxisByPoints(const TPt3d& p1, const TPt3d& p2, int axis, bool through, bool copy,
                       int32_t count) {
  PrepareCSChange(&copy);
  for (int32_t i = 0; i < count; ++i) {
    if (copy) NewCSCopyOfCurrent();
    const int16_t cs = GetCurCS();
    TPt3d a = p1, b = p2;
    // The direction is taken before the conversions below because AlignCSAxisToVector expects it
    // in the CS's own coordinates.
    const TPt3d dir = b - a;
    if (through) {
      TransformPosCS(a, cs, kMachineBaseCS, true);
      TransformPosCS(b, cs, kMachineBaseCS, true);
    }
    if (!AlignCSAxisToVector(dir, axis, cs, true)) {
      SysBeep(3);
      continue;
    }
    if (!through) continue;
    TransformPosCS(a, kMachineBaseCS, cs, true);
    TransformPosCS(b, kMachineBaseCS, cs, true);
    const TPt3d u = Unit(b - a);
    // Subtracting the part of a along u leaves the foot of the perpendicular from the origin: a =
    // (3, 4, 0) with u = (1, 0, 0) gives (0, 4, 0).
    MoveCSOriginTo(a - u * Dot(a, u), cs);
  }
}

void SetCSByPoints(int mode, const TPt3d& p1, const TPt3d& p2, const TPt3d& p3, bool level,
                   bool copy, int32_t count) {
  PrepareCSChange(&copy);
  for (int32_t i = 0; i < count; ++i) {
    if (copy) NewCSCopyOfCurrent();
    const int16_t cs = GetCurCS();
    TPt3d normal = mode == 2 ? p2 - p1 : Cross(p2 - p1, p3 - p2);
    TPt3d held = p1;
    if (level) TransformPosCS(held, cs, kMachineBaseCS, true);
    if (std::hypot(normal.x, normal.y) > xAccuracy) {
      // h is horizontal and at right angles to the normal, which makes it the axis
      // AlignCSZToVector will tilt about. Laying the nearer of X and Y on it first means that axis
      // keeps its place during the tilt.
      const TPt3d h{-normal.y, normal.x, 0};
      TransformVecCS(normal, cs, kMachineBaseCS);
      AlignCSAxisToVector(h, std::fabs(h.x) > std::fabs(h.y) ? 0 : 1, cs, false);
      TransformVecCS(normal, kMachineBaseCS, cs);
    }
    AlignCSZToVector(normal, cs);
    if (level) {
      TransformPosCS(held, kMachineBaseCS, cs, true);
      // Only the height is kept, so the origin slides along the new Z and not sideways.
      held.x = held.y = 0;
      MoveCSOriginTo(held, cs);
    }
  }
}

void RotateCSAboutLine(const TPt3d& q, const TPt3d& dir, double degrees, bool copy,
                       int32_t count) {
  PrepareCSChange(&copy);
  // The matrix maps old coordinates to new ones, so it turns the opposite way to the CS. At 90
  // degrees about Z it takes (0, 1, 0) to (1, 0, 0): the new X lies along the old Y. Points on the
  // line keep their coordinates, so one matrix serves all repetitions about the same line.
  const double a = -degrees * PI / 180.0;
  trMatrix m, back;
  TranslationMatrix(back, -q);
  RotationMatrix(m, Unit(dir), std::sin(a), std::cos(a));
  ConcatMatrices(m, back);
  TranslateMatrix(m, q);
  for (int32_t i = 0; i < count; ++i) {
    if (copy) NewCSCopyOfCurrent();
    ModifyCS(GetCurCS(), m);
  }
}

void SetCSStdPlane(int32_t plane, bool copy) {
  PrepareCSChange(&copy);
  if (copy) NewCSCopyOfCurrent();
  const int16_t cs = GetCurCS();
  if (cs == 0) return;
  const int16_t xy = WPStdCS(GetCSWorkpiece(cs), kStdXY);
  TPt3d z = plane == kCSStdPlaneXZ ? TPt3d{0, -1, 0} : plane == kCSStdPlaneYZ ? TPt3d{1, 0, 0} : TPt3d{0, 0, 1};
  TPt3d x = plane == kCSStdPlaneYZ ? TPt3d{0, 1, 0} : TPt3d{1, 0, 0};
  TransformVecCS(z, xy, cs);
  // False means Z already lay along the plane's normal and the CS has made a quarter turn about
  // it. Aligning X now would undo that, so repeating the command steps the CS round by 90 degrees.
  if (!AlignCSZToVector(z, cs)) return;
  TransformVecCS(x, xy, cs);
  AlignCSAxisToVector(x, 0, cs, false);
}

void FlipCurCS(bool copy) {
  PrepareCSChange(&copy);
  if (copy) NewCSCopyOfCurrent();
  if (GetCurCS() != 0) FlipCS(GetCurCS());
}

bool AlignCSToView(int16_t n) {
  if (!IsValidCS(n) || n == 0) return false;
  trMatrix view;
  // The matrix itself is not used; the call only finds out whether there is a view, which the
  // identity fallback in CSToViewMatrix would hide.
  if (!gEditHooks.viewMatrix || !gEditHooks.viewMatrix(&view)) return false;  // no geometry window
  AlignCSZToVector(ViewVectorInCS(n, {0, 0, 1}), n);
  // AlignCSZToVector may have chosen the sense away from the viewer. The view direction is worked
  // out afresh, since the CS has just turned.
  if (ViewVectorInCS(n, {0, 0, 1}).z < 0) FlipCS(n);
  return AlignCSAxisToVector(ViewVectorInCS(n, {1, 0, 0}), 0, n, false);
}

trMatrix& GetViewToCSMatrix(int16_t n, trMatrix& out) {
  out = CSToViewMatrix(n);
  InvertMatrix(out);
  return out;
}
