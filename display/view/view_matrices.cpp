/*
 * Places drawing coordinates on the screen and takes pixels back, through a small cache of view
 * matrices. SetDisplayCS records a CS, a units flag and the display transform found in the table,
 * but builds nothing. CurrentEntry later compares that selection with the cached entries and calls
 * BuildEntry on a miss; the projection, tilt and inverse functions all reach their matrix through
 * it. The selection is shared state: several box functions change it and leave it changed, so a
 * caller that needs its own CS afterwards must select it again.
 */
#include "display/view/view_matrices.h"

#include <cmath>
#include <map>

#include "display/geowindow/geo_ports.h"
#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/curves/modeller_units.h"

namespace {

struct ViewMatrixEntry {
  int16_t cs = 0;
  // Free when clear. A flag of its own, not cs 0: the display CS is 0 while a replay's flow has
  // no CS, and an entry for it must be kept like any other, else every projected point would
  // build the view matrix again.
  bool used = false;
  bool modeller = false;
  bool transform = false;
  bool inverseValid = false;
  bool tiltValid = false;
  bool unrotated = true;  // orientation x (display CS to world) keeps the axes on the axes
  trMatrix view;
  trMatrix inverse;
  trMatrix displayTransform;
  double tilt = 1.0;
  uint64_t serial = 0;  // a new one each time the entry is built: the matrix it stands for
};

constexpr int kCacheSize = 6;

struct ViewState {
  ViewRecord view;
  int16_t displayCS = 1;
  bool modeller = false;
  bool transform = false;
  bool csDrawing = true;  // the display transforms are read at all
  // The copy SetDisplayCS took from transforms for displayCS. It counts while transform is set; a
  // later change in the table does not reach it until the CS is selected again.
  trMatrix currentTransform;
  std::map<int32_t, trMatrix> transforms;
  ViewMatrixEntry cache[kCacheSize];
  // The entry CurrentEntry tries first, so a run of points in one CS costs one comparison each.
  int current = 0;
  void (*endTextEdit)() = nullptr;
  uint64_t builds = 0;
};

ViewState& S() {
  static ViewState s;
  return s;
}

bool Matches(const ViewMatrixEntry& e, const ViewState& s) {
  if (!e.used || e.cs != s.displayCS || e.modeller != s.modeller || e.transform != s.transform) {
    return false;
  }
  // The stored transform is compared only when one is in force, since currentTransform may still
  // hold the values of an earlier CS.
  return !s.transform || EqualMatrix(e.displayTransform, s.currentTransform);
}

// The linear part keeps each axis on itself, pointing the same way: no turn, no mirror.
bool KeepsAxes(const trMatrix& m) {
  double scale = 1.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) scale = std::fmax(scale, std::fabs(m.m[r][c]));
  // The tolerance grows with the largest term but is never below kMatrixTolerance, so a matrix
  // carrying the modeller scale is judged as strictly as a plain rotation.
  const double tol = kMatrixTolerance * scale;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (r == c) {
        // A negative diagonal term is a mirrored axis and fails here; so does NaN, because the
        // comparison is negated.
        if (!(m.m[r][c] > tol)) return false;
      } else if (std::fabs(m.m[r][c]) > tol) {
        return false;
      }
    }
  }
  return true;
}

// Factors are multiplied on from the right, so the one concatenated last meets the point first:
// modeller scale, display transform, CS to world, orientation, then zoom, flip and pan.
void BuildEntry(ViewMatrixEntry& e, ViewState& s) {
  trMatrix v = s.view.orientation;
  trMatrix a;
  if (const trMatrix* m = GetMatrixCSToCS(s.displayCS, ViewWorldCS(), true)) a = *m;
  if (s.transform) {
    // A display-CS point goes to part coordinates, is moved back by the display transform and
    // comes back to the display CS before the CS-to-world matrix applies.
    trMatrix b = *GetCSMatrix(s.displayCS);
    trMatrix x = *GetCSInvMatrix(s.displayCS);
    // x becomes the inverse CS matrix times the transform. Inverting that product gives the
    // inverse transform times the CS matrix, which covers the first two steps; the inverted b then
    // leads back to the display CS.
    ConcatMatrices(x, s.currentTransform);
    InvertMatrix(x);
    InvertMatrix(b);
    ConcatMatrices(b, x);
    ConcatMatrices(a, b);
  }
  if (s.modeller) {
    const double f = PartUnitsPerModellerUnit();
    if (f != 1.0) {
      // With f = 2, a modeller point at x = 3 enters the CS matrices at x = 6.
      trMatrix u;
      for (int r = 0; r < 3; ++r) u.m[r][r] = f;
      ClassifyMatrix(u);
      ConcatMatrices(a, u);
    }
  }
  ConcatMatrices(v, a);
  ClassifyMatrix(v);
  // Must be taken before the y flip below: the flip makes the middle diagonal term negative, and
  // KeepsAxes would then refuse every upright view.
  e.unrotated = KeepsAxes(v);
  const double zoom = s.view.zoom;
  // The translation column is scaled too, and pan is added afterwards so that it stays in pixels.
  // With zoom 8 and pan (288, 240), a view point (1, 1) lands on 8 + 288 = 296 and -8 + 240 = 232.
  for (int c = 0; c < 4; ++c) {
    v.m[0][c] *= zoom;
    v.m[1][c] *= -zoom;
  }
  v.m[0][3] += s.view.panX;
  v.m[1][3] += s.view.panY;
  ClassifyMatrix(v);
  e.view = v;
  e.cs = s.displayCS;
  e.used = true;
  e.modeller = s.modeller;
  e.transform = s.transform;
  e.displayTransform = s.currentTransform;
  e.inverseValid = false;
  e.tiltValid = false;
  // Counting starts at 1, so a built entry's serial differs from the 0 of an entry not yet built.
  e.serial = ++s.builds;
}

// Looks at the current entry, then at the others, then takes the first free slot. Each outcome
// moves s.current to the entry returned, so a second call with the same selection gives the same
// entry.
ViewMatrixEntry& CurrentEntry() {
  ViewState& s = S();
  if (Matches(s.cache[s.current], s)) return s.cache[s.current];
  for (int i = 0; i < kCacheSize; ++i) {
    if (i != s.current && Matches(s.cache[i], s)) {
      s.current = i;
      return s.cache[i];
    }
  }
  int pick = -1;
  for (int i = 0; i < kCacheSize && pick < 0; ++i) {
    if (!s.cache[i].used) pick = i;
  }
  // With no slot free, the one after the current is overwritten, wrapping from 5 to 0. The entry
  // in use just before therefore survives one more miss.
  if (pick < 0) pick = (s.current + 1) % kCacheSize;
  s.current = pick;
  BuildEntry(s.cache[pick], s);
  return s.cache[pick];
}

// The view's transforms read all three coordinates; only the named ones are replaced.
void ApplyXY(TPt3d& p, const trMatrix& m) {
  // Both sums are finished before p changes, since y still needs the old x.
  const double x = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3];
  const double y = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3];
  p.x = x;
  p.y = y;
}

// Sets clamped but does not clear it, so one flag can gather the result of several coordinates.
// NaN and infinity are caught first because converting them to int16_t is undefined.
int16_t RoundCoord(double c, bool* clamped) {
  if (!std::isfinite(c)) {
    *clamped = true;
    return 0;
  }
  // The truncated value is compared, so that 32766.5 still gives 32767 and -32768.4 gives
  // -32768 without a clamp.
  if (c > 0) {
    const double t = std::trunc(c + 0.5);
    if (t > 32767.0) {
      *clamped = true;
      return 32767;
    }
    return int16_t(t);
  }
  const double t = std::trunc(c - 0.5);
  if (t < -32768.0) {
    *clamped = true;
    return -32768;
  }
  return int16_t(t);
}

}  // namespace

// ---- Records --------------------------------------------------------------------------------

void EncodeViewRecord(const ViewRecord& v, uint8_t* out) {
  EncodeMatrix(v.orientation, out);
  // The fields follow the matrix without padding: 98 + 4 = 102, then three doubles of 8 bytes end
  // at 126.
  lecodec::PutI32(out + 98, v.kind);
  lecodec::PutF64(out + 102, v.zoom);
  lecodec::PutF64(out + 110, v.panX);
  lecodec::PutF64(out + 118, v.panY);
}

bool DecodeViewRecord(const uint8_t* in, size_t size, ViewRecord& v) {
  if (in == nullptr || size != kViewRecordSize) return false;
  // Decoding goes into a local record, so a failure leaves v as it was. Zoom and pan are taken as
  // read; IsViewRecordUsable is the test for them.
  ViewRecord r;
  if (!DecodeMatrix(in, size, r.orientation)) return false;
  r.kind = lecodec::GetI32(in + 98);
  r.zoom = lecodec::GetF64(in + 102);
  r.panX = lecodec::GetF64(in + 110);
  r.panY = lecodec::GetF64(in + 118);
  v = r;
  return true;
}

bool IsViewRecordUsable(const ViewRecord& v) {
  if (!std::isfinite(v.zoom) || !(v.zoom > 0)) return false;
  if (!std::isfinite(v.panX) || !std::isfinite(v.panY)) return false;
  for (const auto& row : v.orientation.m)
    for (double d : row)
      if (!std::isfinite(d)) return false;
  return true;
}

ViewRecord& CurrentView() { return S().view; }

int16_t ViewWorldCS() { return WPStdCS(1, kStdXY); }

int16_t DefaultDisplayCS(int32_t workPiece) {
  return WPStdCS(workPiece, IsLatheWP(workPiece) ? kStdZX : kStdXY);
}

void GetDefaultViewRecord(ViewRecord* out) {
  if (out == nullptr) return;
  ViewRecord v;
  const int16_t base = ViewWorldCS();
  // This is world to default display CS, the opposite direction to the matrix in BuildEntry. For
  // that display CS the two cancel, and its XY plane faces the viewer.
  if (const trMatrix* m = GetMatrixCSToCS(base, DefaultDisplayCS(1), true)) v.orientation = *m;
  // The orientation never keeps a translation.
  v.orientation.m[0][3] = v.orientation.m[1][3] = v.orientation.m[2][3] = 0;
  ClassifyMatrix(v.orientation);
  v.kind = 2;
  v.zoom = 8.0;
  v.panX = 288.0;
  v.panY = 240.0;
  *out = v;
}

double ViewScale() { return S().view.zoom; }

// ---- Display CS and cache -------------------------------------------------------------------

int32_t SetDisplayCS(int16_t cs, bool modellerUnits) {
  ViewState& s = S();
  s.displayCS = cs;
  s.modeller = modellerUnits;
  // When nothing is found, currentTransform keeps its old value and the transform flag alone marks
  // it as not in force.
  const int32_t r = s.csDrawing ? GetCSDisplayTransform(cs, &s.currentTransform) : -1;
  s.transform = r == 0;
  return r;
}

int16_t GetDisplayCS(bool* outModellerUnits) {
  if (outModellerUnits) *outModellerUnits = S().modeller;
  return S().displayCS;
}

const trMatrix* CurrentViewMatrix() { return &CurrentEntry().view; }

const trMatrix* CurrentInverseViewMatrix() {
  ViewMatrixEntry& e = CurrentEntry();
  // Inverted on first request and kept with the entry; BuildEntry clears the flag when the slot is
  // reused.
  if (!e.inverseValid) {
    e.inverse = e.view;
    InvertMatrix(e.inverse);
    e.inverseValid = true;
  }
  return &e.inverse;
}

bool IsViewUnrotated() { return CurrentEntry().unrotated; }

uint64_t CurrentViewMatrixSerial() { return CurrentEntry().serial; }

double ComputeViewTilt() {
  ViewMatrixEntry& e = CurrentEntry();
  double s = S().view.zoom;
  if (e.modeller) s *= PartUnitsPerModellerUnit();
  if (s == 0) return 1.0;
  // Dividing out zoom and the modeller factor leaves the screen part of the display CS's unit Z
  // axis. If that axis leans 30 degrees from the line of sight, the squares add up to 0.25 and the
  // result is 0.75.
  const double a = e.view.m[0][2] / s;
  const double b = e.view.m[1][2] / s;
  return 1.0 - (a * a + b * b);
}

double GetViewTilt() {
  ViewMatrixEntry& e = CurrentEntry();
  if (!e.tiltValid) {
    // The call looks the entry up again but finds the same one, so e still refers to the entry
    // that was measured.
    e.tilt = ComputeViewTilt();
    e.tiltValid = true;
  }
  return e.tilt;
}

void SetEndInPlaceTextEditHook(void (*hook)()) { S().endTextEdit = hook; }

void ClearViewMatrixCache() {
  ViewState& s = S();
  // The hook runs before the slots are freed, so an entry built by a lookup inside it is dropped
  // as well.
  if (s.endTextEdit) s.endTextEdit();
  for (ViewMatrixEntry& e : s.cache) {
    e.cs = 0;
    e.used = false;
  }
}

void InvalidateViewMatrixCS(int16_t cs) {
  for (ViewMatrixEntry& e : S().cache) {
    if (e.used && e.cs == cs) {
      e.cs = 0;
      e.used = false;
    }
  }
}

int32_t SetCSDisplayTransform(int32_t cs, const trMatrix* matrix) {
  if (cs < 0) {
    S().transforms.clear();
    return 0;
  }
  // No cache entry needs freeing here: the transform is part of the key, so once the CS is
  // selected again a changed matrix fails to match.
  if (matrix) S().transforms[cs] = *matrix;
  return 0;
}

int32_t GetCSDisplayTransform(int32_t cs, trMatrix* out) {
  const auto& map = S().transforms;
  auto it = map.find(cs);
  if (it == map.end()) return -1;
  if (out) *out = it->second;
  return 0;
}

int32_t SetCSDrawMatrix(int32_t cs, const trMatrix* matrix) {
  // Null is refused for a real CS only; a negative cs needs no matrix and goes on to clear the
  // table.
  if (cs >= 0 && matrix == nullptr) return 0;
  SetCSDisplayTransform(cs, matrix);
  SetDisplayCS(S().displayCS, S().modeller);
  return 0;
}

bool SetCSDrawingFlag(bool on) {
  ViewState& s = S();
  const bool was = s.csDrawing;
  s.csDrawing = on;
  SetDisplayCS(s.displayCS, s.modeller);
  return was;
}

bool GetCSDrawingFlag() { return S().csDrawing; }

int16_t ViewMatrixCacheEntryCS(int index) {
  return index >= 0 && index < kCacheSize ? S().cache[index].cs : 0;
}
int CurrentViewMatrixCacheIndex() { return S().current; }

// ---- Projection -----------------------------------------------------------------------------

TPt3d* WorldToView(TPt3d* p) {
  if (p) ApplyXY(*p, *CurrentViewMatrix());
  return p;
}

TPt3d* WorldToView3d(TPt3d* p) {
  if (p) TransformPos(*p, *CurrentViewMatrix());
  return p;
}

bool Pt3dToQDPoint(const TPt3d* p, Point* out) {
  bool clamped = false;
  Point pt{0, 0};
  if (p) {
    pt.h = RoundCoord(p->x, &clamped);
    pt.v = RoundCoord(p->y, &clamped);
  }
  if (out) *out = pt;
  return clamped;
}

uint32_t WorldToScreenPt(TPt3d* p, bool* outClamped) {
  Point pt{0, 0};
  // Starts as true, so a null point is reported as clamped, with the packed value 0.
  bool clamped = true;
  if (p) {
    WorldToView(p);
    clamped = Pt3dToQDPoint(p, &pt);
  }
  if (outClamped) *outClamped = clamped;
  return PackPoint(pt);
}

bool ScreenToWorld(uint32_t packedPt, double depth, TPt3d* out) {
  if (out == nullptr) return false;
  const Point pt = UnpackPoint(packedPt);
  const trMatrix& inv = *CurrentInverseViewMatrix();
  TPt3d p{double(pt.h), double(pt.v), 0.0};
  TransformPos(p, inv);
  // When the axes are kept, the line of sight runs along Z, so x and y are the same at every depth
  // and need no correction.
  if (!IsViewUnrotated()) {
    const TPt3d d{inv.m[0][2], inv.m[1][2], inv.m[2][2]};
    if (std::fabs(d.z) < 5e-5) {
      *out = p;
      return false;
    }
    // Steps along the line of sight until Z equals depth. From p.z = 2 to depth 5 with d.z = 0.5,
    // g is 6 and Z rises by 3.
    const double g = (depth - p.z) / d.z;
    p += d * g;
  }
  p.z = depth;
  *out = p;
  return true;
}

bool GetScreenParallelXYDir(int32_t workPiece, TPt3d* out) {
  // The work piece's base CS stays selected after the return, even when the result is false.
  SetDisplayCS(WPStdCS(workPiece, kStdXY), false);
  const trMatrix& inv = *CurrentInverseViewMatrix();
  const double a = inv.m[0][2];
  const double b = inv.m[1][2];
  if (std::fabs(a) < 5e-5 && std::fabs(b) < 5e-5) return false;
  if (out) {
    // (a, b) is the line of sight seen in the XY plane. Its quarter turn (-b, a) is perpendicular
    // to it, so the direction lies in both the XY plane and the screen plane.
    TPt3d d{-b, a, -0.0};
    d.ScaleXYToLength(1.0, 1e-15);
    *out = d;
  }
  return true;
}

// ---- Boxes and rectangles -------------------------------------------------------------------

CBox3d* BoxToScreenBox(const CBox3d* box, CBox3d* out) {
  if (box == nullptr || out == nullptr) return out;
  // All eight corners are projected because a turn or the y flip can make any of them an extreme.
  // The box keeps display-CS Z values, as WorldToView leaves z alone.
  CBox3d result;
  for (int i = 0; i < 8; ++i) {
    TPt3d c{(i & 1) ? box->max.x : box->min.x, (i & 2) ? box->max.y : box->min.y,
            (i & 4) ? box->max.z : box->min.z};
    WorldToView(&c);
    result.AddPoint(c);
  }
  *out = result;
  return out;
}

void ScreenBoxToRect(const CBox3d* box, Rect* out, bool clampToPort) {
  if (box == nullptr || out == nullptr) return;
  double lo[2] = {-32768, -32768};
  double hi[2] = {32767, 32767};
  if (clampToPort) {
    Rect port = GetGeoPortRect();
    InsetRect(&port, -1, -1);
    lo[0] = port.left;
    lo[1] = port.top;
    hi[0] = port.right;
    hi[1] = port.bottom;
  }
  auto limit = [](double v, double low, double high) {
    if (!(v >= low)) return low;  // NaN goes to the low limit
    return v > high ? high : v;
  };
  // Each edge is limited on its outer side only, then kept within 16 bits.
  double left = std::floor(box->min.x), top = std::floor(box->min.y);
  double right = std::ceil(box->max.x), bottom = std::ceil(box->max.y);
  // A box beyond the port comes out with its edges crossed and so meets nothing: with the right
  // limit at 401, a box from 500 to 600 gives left 500 and right 401. An edge that is not finite
  // falls back to its limit.
  left = std::isfinite(left) && left > lo[0] ? left : lo[0];
  top = std::isfinite(top) && top > lo[1] ? top : lo[1];
  right = std::isfinite(right) && right < hi[0] ? right : hi[0];
  bottom = std::isfinite(bottom) && bottom < hi[1] ? bottom : hi[1];
  out->left = int16_t(limit(left, -32768, 32767));
  out->top = int16_t(limit(top, -32768, 32767));
  out->right = int16_t(limit(right, -32768, 32767));
  out->bottom = int16_t(limit(bottom, -32768, 32767));
}

void BoxToScreenRect(const CBox3d* box, Rect* out, int16_t cs, bool modellerUnits) {
  // With cs 0 the present selection is used and modellerUnits is ignored; any other cs stays
  // selected afterwards.
  if (cs != 0) SetDisplayCS(cs, modellerUnits);
  CBox3d screen;
  BoxToScreenBox(box, &screen);
  ScreenBoxToRect(&screen, out, true);
}

bool IsRectVisible(const Rect* rect, const Rect* clip, RgnHandle region, Rect* outSect, bool* outFully) {
  if (rect == nullptr) return false;
  Rect c;
  // An explicit clip wins over the region's bounding box, and that over the port. outFully is
  // written only when the result is true.
  if (clip) {
    c = *clip;
  } else if (region) {
    c = (**region).rgnBBox;
  } else {
    c = GetGeoPortRect();
  }
  Rect sect;
  if (!SectRect(rect, &c, &sect)) {
    if (outSect) *outSect = sect;
    return false;
  }
  if (outSect) *outSect = sect;
  // The bounding box was a first sieve; a region with holes or notches needs the exact
  // intersection.
  if (region) {
    RgnHandle r = NewRgn();
    RgnHandle rest = NewRgn();
    RectRgn(r, rect);
    SectRgn(r, region, rest);
    const bool visible = !EmptyRgn(rest);
    if (visible && outFully) {
      DiffRgn(r, region, rest);
      *outFully = EmptyRgn(rest);
    }
    DisposeRgn(rest);
    DisposeRgn(r);
    return visible;
  }
  if (outFully) *outFully = ZMKEqualRect(rect, &sect);
  return true;
}

bool IsBoxVisible(const CBox3d* box, int16_t cs, const Rect* clip, RgnHandle region, Rect* outSect,
                  bool* outFully) {
  Rect r;
  BoxToScreenRect(box, &r, cs, true);
  return IsRectVisible(&r, clip, region, outSect, outFully);
}

bool BoxOverlapsRect(const CBox3d* box, const TPt3d* offset, CBox3d* outScreenBox, const Rect* rect,
                     bool* outInside, int16_t cs) {
  if (box == nullptr) return false;
  SetDisplayCS(cs, false);
  CBox3d sb;
  BoxToScreenBox(box, &sb);
  // Added after projection, so the x and y of the offset are pixels, not part units.
  if (offset) {
    sb.min += *offset;
    sb.max += *offset;
  }
  if (outScreenBox) *outScreenBox = sb;
  const Rect r = rect ? *rect : GetGeoPortRect();
  // Touching edges count as overlap but not as inside: with r.right = 100, a box starting at 100
  // overlaps, while one ending at 100 is not inside.
  if (r.left > sb.max.x || r.top > sb.max.y || sb.min.x > r.right || sb.min.y > r.bottom) return false;
  if (outInside) {
    *outInside = r.right > sb.max.x && r.bottom > sb.max.y && sb.min.x > r.left && sb.min.y > r.top;
  }
  return true;
}
