/*
 * Reads and writes the splines that a workgroup's curve records point to, all packed in one byte
 * block, and evaluates them. A record is decoded to a local copy, its offset and counts are
 * checked against the block, and the spline is then loaded into an owned StoredSpline; edits go
 * back through the store, remove, replace or overwrite routines, which keep block and records in
 * step. Evaluation and nearest-point search work on the loaded copy. Stepping and re-seating go
 * through hooks that must be installed first.
 */
#include "geometry/curve_data.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace lecodec;

namespace {

// The block's bytes, a purged resource read again first; null without a block.
Handle CurveBlock(int16_t wg) {
  WGRec* r = GetWGRec(wg);
  if (!r || !r->inUse || !r->curveData) return nullptr;
  Handle h = r->curveData;
  // A purged handle points to null; only a resource can be read back, so another empty handle ends
  // as no block.
  if (!*h && IsResourceHandle(h)) LoadResource(h);
  return *h ? h : nullptr;
}

// Slots run from 1 to count, and element 0 of the array is never handed out. The pointer goes
// straight into the array, so callers decode or encode at once and don't keep it.
uint8_t* CurveRecBytes(int16_t wg, int32_t slot) {
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, kGeoCurve, &count);
  if (!data || slot < 1 || slot > count) return nullptr;
  return data + size_t(slot) * kCurveRecSize;
}

void ReportBadCurve(int16_t wg, int32_t slot) {
  char text[128];
  std::snprintf(text, sizeof text,
                "Curve %d of workgroup %d names data outside its curve data; it is left as it is.",
                int(slot), int(wg));
  OK_Alert(text);
}

// Offset and size of the record's data when they lie inside a block of blockSize bytes.
bool DataSpan(const trCurve& rec, int64_t blockSize, int64_t* offset, int64_t* size) {
  const int64_t n = CurveRecDataSize(rec);
  if (n < 0) return false;
  const int64_t off = rec.dataOffset;
  // The sum is taken in 64 bits, so a large stored offset cannot wrap round and pass the test. A
  // record without data passes whatever its offset.
  if (n > 0 && off + n > blockSize) return false;
  *offset = off;
  *size = n;
  return true;
}

// The first three values are the maxima and the last three the minima. The box encloses the
// control points, so it can be larger than the curve itself.
void CurveBox(const std::vector<Ctrl>& ctrl, double box[6]) {
  if (ctrl.empty()) {
    for (int i = 0; i < 3; ++i) {
      box[i] = -kEmptyBoxLimit;
      box[i + 3] = kEmptyBoxLimit;
    }
    return;
  }
  box[0] = box[3] = ctrl[0].x;
  box[1] = box[4] = ctrl[0].y;
  box[2] = box[5] = ctrl[0].z;
  for (const Ctrl& c : ctrl) {
    box[0] = std::max(box[0], c.x);
    box[1] = std::max(box[1], c.y);
    box[2] = std::max(box[2], c.z);
    box[3] = std::min(box[3], c.x);
    box[4] = std::min(box[4], c.y);
    box[5] = std::min(box[5], c.z);
  }
}

// Piecewise Bezier form shares the end control point of neighbouring spans: a cubic with 4 knots
// has 3 spans and needs 3 * 3 + 1 = 10 control points. Knots must rise strictly; the negated
// comparison also turns down NaN.
bool Evaluable(const StoredSpline& s) {
  const int k = int(s.knots.size()), n = int(s.ctrl.size());
  if (s.degree < 1 || s.degree > kBezierMaxDegree || k < 2) return false;
  if (n != s.degree * (k - 1) + 1) return false;
  for (int i = 1; i < k; ++i)
    if (!(s.knots[i].value > s.knots[i - 1].value) || !std::isfinite(s.knots[i].value)) return false;
  return true;
}

// Parameters outside 0 to 1 are clamped to the ends rather than refused; NaN and infinity are
// refused before the clamp. Span i starts at control point i * degree, so span 2 of a cubic uses
// points 6 to 9.
bool SplineAt(const StoredSpline& s, double t, TPt3d& p, TPt3d* tangent) {
  if (!Evaluable(s) || !std::isfinite(t)) return false;
  int span = 0;
  double local = 0;
  if (!SplineFindSpan(int(s.knots.size()), s.knots.data(), std::clamp(t, 0.0, 1.0), 1e-12, span,
                      local))
    return false;
  return BezierPointTangent(p, s.degree, s.ctrl.data() + size_t(span) * size_t(s.degree),
                            s.degree + 1, local, IsRationalFlags(s.flags), tangent, true);
}

void MarkCurvesChanged(int16_t wg) { MarkWGListChanged(wg, kGeoCurve); }

// The knots, then the control points, as little-endian doubles: the curve-data layout.
void PutSplineData(uint8_t* p, const StoredSpline& s) {
  // Writes without a bounds check: StoreCurveData grows the block beforehand and
  // OverwriteCurveData insists on equal counts.
  for (const Knot& k : s.knots) {
    PutF64(p, k.value);
    PutF64(p + 8, k.mult);
    p += kCurveKnotBytes;
  }
  for (const Ctrl& c : s.ctrl) {
    PutF64(p, c.x);
    PutF64(p + 8, c.y);
    PutF64(p + 16, c.z);
    PutF64(p + 24, c.w);
    p += kCurveCtrlBytes;
  }
}

}  // namespace

int64_t CurveRecDataSize(const trCurve& rec) {
  if (rec.knotCount < 0 || rec.ctrlCount < 0) return -1;
  // For example 4 knots and 10 control points take (4 + 20) * 16 = 384 bytes. Widening before the
  // multiplication keeps huge counts from overflowing ahead of the range test.
  const int64_t n = (int64_t(rec.knotCount) + 2 * int64_t(rec.ctrlCount)) * 16;
  return n > std::numeric_limits<int32_t>::max() ? -1 : n;
}

bool ReadCurveRec(int16_t wg, int32_t slot, trCurve& out) {
  const uint8_t* p = CurveRecBytes(wg, slot);
  if (!p) return false;
  DecodeCurve(p, out);
  return true;
}

bool WriteCurveRec(int16_t wg, int32_t slot, const trCurve& rec) {
  uint8_t* p = CurveRecBytes(wg, slot);
  if (!p) return false;
  EncodeCurve(rec, p);
  return true;
}

int32_t CurveDataBlockSize(int16_t wg) {
  Handle h = CurveBlock(wg);
  return h ? int32_t(GetHandleSize(h)) : -1;
}

bool CheckCurveData(int16_t wg, int32_t slot) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  int64_t off = 0, size = 0;
  const int32_t block = CurveDataBlockSize(wg);
  // A missing block counts as 0 bytes, so a curve without data still passes and one that claims
  // data is reported.
  if (!DataSpan(rec, block < 0 ? 0 : block, &off, &size)) {
    ReportBadCurve(wg, slot);
    return false;
  }
  return true;
}

// Offset, CS, joins and parameter range stay as they are; callers set the offset themselves.
void SetCurveHeader(trCurve& rec, const StoredSpline& s) {
  rec.degree = s.degree;
  rec.flags = s.flags;
  rec.knotCount = int32_t(s.knots.size());
  rec.ctrlCount = int32_t(s.ctrl.size());
  double box[6];
  CurveBox(s.ctrl, box);
  std::memcpy(rec.box, box, sizeof box);  // the record is packed
}

// Bytes the slot already had stay in the block; ReplaceCurveData removes them first so that the
// packing keeps no gap.
bool StoreCurveData(int16_t wg, int32_t slot, const StoredSpline& s) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  Handle h = CurveBlock(wg);
  if (!h) return false;
  // The old end of the block becomes the offset of the new data.
  const Size old = GetHandleSize(h);
  if (!s.knots.empty()) {
    const int64_t add = int64_t(s.knots.size()) * kCurveKnotBytes +
                        int64_t(s.ctrl.size()) * kCurveCtrlBytes;
    if (old + add > std::numeric_limits<int32_t>::max()) return false;
    SetHandleSize(h, Size(old + add));
    if (MemError() != noErr) return false;
    // The handle is dereferenced only now, because growing the block may have moved it. The record
    // is still untouched up to here, so a failed growth leaves it valid.
    PutSplineData(reinterpret_cast<uint8_t*>(*h) + old, s);
  }
  rec.dataOffset = uint32_t(old);
  SetCurveHeader(rec, s);
  WriteCurveRec(wg, slot, rec);
  MarkCurvesChanged(wg);
  return true;
}

bool RemoveCurveData(int16_t wg, int32_t slot) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  Handle h = CurveBlock(wg);
  if (!h) return false;
  const int64_t block = GetHandleSize(h);
  int64_t off = 0, size = 0;
  if (!DataSpan(rec, block, &off, &size)) {
    ReportBadCurve(wg, slot);
    return false;
  }
  // Closes the gap before the block shrinks, or the tail would be cut off. With 384 bytes removed
  // at offset 200, data that began at 584 now begins at 200, and its record must follow.
  if (size > 0) {
    uint8_t* base = reinterpret_cast<uint8_t*>(*h);
    std::memmove(base + off, base + off + size, size_t(block - off - size));
    int32_t count = 0;
    WGArrayData(wg, kGeoCurve, &count);
    for (int32_t i = 1; i <= count; ++i) {
      if (i == slot) continue;
      trCurve other;
      ReadCurveRec(wg, i, other);
      // Offsets in free records mean nothing. Records at or below the removed offset haven't
      // moved.
      if (other.status == kGeoFree || other.dataOffset <= off) continue;
      other.dataOffset = uint32_t(other.dataOffset - size);
      WriteCurveRec(wg, i, other);
    }
    SetHandleSize(h, Size(block - size));  // shrinking cannot fail
  }
  rec.dataOffset = 0;
  WriteCurveRec(wg, slot, rec);
  MarkCurvesChanged(wg);
  return true;
}

bool OverwriteCurveData(int16_t wg, int32_t slot, const StoredSpline& s) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  Handle h = CurveBlock(wg);
  int64_t off = 0, size = 0;
  if (!h || !DataSpan(rec, GetHandleSize(h), &off, &size)) {
    ReportBadCurve(wg, slot);
    return false;
  }
  // The next curve's data may follow directly, so a different size would overwrite it or leave a
  // gap.
  if (int64_t(s.knots.size()) != rec.knotCount || int64_t(s.ctrl.size()) != rec.ctrlCount)
    return false;
  PutSplineData(reinterpret_cast<uint8_t*>(*h) + off, s);
  SetCurveHeader(rec, s);
  WriteCurveRec(wg, slot, rec);
  MarkCurvesChanged(wg);
  return true;
}

bool ReplaceCurveData(int16_t wg, int32_t slot, const StoredSpline& s) {
  return RemoveCurveData(wg, slot) && StoreCurveData(wg, slot, s);
}

bool LoadCurveData(int16_t wg, int32_t slot, StoredSpline& out) {
  out = StoredSpline{};
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  Handle h = CurveBlock(wg);
  int64_t off = 0, size = 0;
  // Checked before the arrays are sized, so damaged counts cannot ask for a huge allocation or a
  // read past the block.
  if (!h || !DataSpan(rec, GetHandleSize(h), &off, &size)) {
    ReportBadCurve(wg, slot);
    return false;
  }
  // An empty curve fails without an alert, unlike a damaged one.
  if (size == 0) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h) + off;
  out.degree = rec.degree;
  out.flags = rec.flags;
  out.knots.resize(size_t(rec.knotCount));
  out.ctrl.resize(size_t(rec.ctrlCount));
  for (Knot& k : out.knots) {
    k.value = GetF64(p);
    k.mult = GetF64(p + 8);
    p += kCurveKnotBytes;
  }
  for (Ctrl& c : out.ctrl) {
    c = {GetF64(p), GetF64(p + 8), GetF64(p + 16), GetF64(p + 24)};
    p += kCurveCtrlBytes;
  }
  return true;
}

bool CopyCurveData(int16_t srcWG, int32_t slot, int16_t dstWG, int32_t dstSlot) {
  StoredSpline s;
  trCurve src;
  if (!ReadCurveRec(srcWG, slot, src)) return false;
  if (!LoadCurveData(srcWG, slot, s)) {
    // LoadCurveData fails for both empty and damaged curves; only a size of 0 marks the empty one,
    // which is copied as a header alone.
    if (CurveRecDataSize(src) != 0) return false;
    s.degree = src.degree;
    s.flags = src.flags;
  }
  return StoreCurveData(dstWG, dstSlot, s);
}

uint32_t GetCurveDataOffset(int16_t wg, int32_t slot) {
  trCurve rec;
  return ReadCurveRec(wg, slot, rec) ? rec.dataOffset : 0;
}

// Changes the record only: no bytes move and the curve list isn't marked changed.
void SetCurveDataOffset(int16_t wg, int32_t slot, uint32_t offset) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return;
  rec.dataOffset = offset;
  WriteCurveRec(wg, slot, rec);
}

int16_t GetCurveCS(int16_t wg, int32_t slot) {
  trCurve rec;
  return ReadCurveRec(wg, slot, rec) ? rec.cs : 0;
}

int32_t GetCurveFlags(int16_t wg, int32_t slot) {
  trCurve rec;
  return ReadCurveRec(wg, slot, rec) ? rec.flags : 0;
}

bool IsCurveClosed(int16_t wg, int32_t slot) { return (GetCurveFlags(wg, slot) & kCurveClosed) != 0; }

bool GetCurveParamRange(int16_t wg, int32_t slot, double* t0, double* t1) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return false;
  if (t0) *t0 = rec.t0;
  if (t1) *t1 = rec.t1;
  return true;
}

// Doesn't mark the curve list changed; UpdateCurveParamRange does that itself after calling it.
void SetCurveParamRange(int16_t wg, int32_t slot, double t0, double t1) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return;
  rec.t0 = t0;
  rec.t1 = t1;
  WriteCurveRec(wg, slot, rec);
}

bool StoredSplinePoint(const StoredSpline& s, double t, TPt3d& out) {
  return SplineAt(s, t, out, nullptr);
}

bool CurvePointToCS(double* point, int16_t wg, int32_t slot, int16_t cs) {
  const int16_t own = GetCurveCS(wg, slot);
  // A CS of 0 on either side means no conversion and still counts as success. GetCurveCS also
  // gives 0 for an unreadable record.
  if (own == 0 || cs == 0 || own == cs) return true;
  return TransformPosCS(point, own, cs);
}

bool CurveVectorToCS(double* vec, int16_t wg, int32_t slot, int16_t cs) {
  const int16_t own = GetCurveCS(wg, slot);
  if (own == 0 || cs == 0 || own == cs) return true;
  TPt3d v{vec[0], vec[1], vec[2]};
  TransformVecCS(v, own, cs);
  vec[0] = v.x;
  vec[1] = v.y;
  vec[2] = v.z;
  return true;
}

bool CurvePointAt(int16_t wg, int32_t slot, double t, int16_t cs, double* point) {
  StoredSpline s;
  TPt3d p;
  if (!LoadCurveData(wg, slot, s) || !SplineAt(s, t, p, nullptr)) return false;
  // Converted in a local copy so that the caller's point stays untouched on failure.
  double q[3] = {p.x, p.y, p.z};
  if (!CurvePointToCS(q, wg, slot, cs)) return false;
  std::memcpy(point, q, sizeof q);
  return true;
}

bool CurveTangentAt(int16_t wg, int32_t slot, double t, int16_t cs, double* vec) {
  StoredSpline s;
  TPt3d p, d;
  if (!LoadCurveData(wg, slot, s) || !SplineAt(s, t, p, &d)) return false;
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A vanishing derivative has no direction; the negated test catches NaN as well.
  if (!(len > 0)) return false;
  double v[3] = {d.x / len, d.y / len, d.z / len};
  if (!CurveVectorToCS(v, wg, slot, cs)) return false;
  std::memcpy(vec, v, sizeof v);
  return true;
}

bool NearestCurveParam(const StoredSpline& s, const TPt3d& p, double* tOut, double* distOut) {
  if (!Evaluable(s)) return false;
  const int spans = int(s.knots.size()) - 1;
  // Coarse search with 16 steps per span, so 3 spans give 49 samples. It picks the right stretch
  // when the distance has several minima.
  const int steps = 16 * spans;
  auto dist2 = [&](double t, double* d2) {
    TPt3d q;
    if (!SplineAt(s, t, q, nullptr)) return false;
    *d2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
    return true;
  };
  double best = 0, bestD = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= steps; ++i) {
    double d2;
    const double t = double(i) / steps;
    // The strict comparison keeps the earlier of two equal samples, so a point on the seam of a
    // closed curve tends to give 0, not 1.
    if (dist2(t, &d2) && d2 < bestD) {
      bestD = d2;
      best = t;
    }
  }
  // Golden-section refinement within one sample step either side: the distance is unimodal there
  // for any curve sampled finely enough.
  double a = std::max(0.0, best - 1.0 / steps), b = std::min(1.0, best + 1.0 / steps);
  const double g = (std::sqrt(5.0) - 1) / 2;
  // Each round keeps about 0.618 of the interval: from a width of 0.125 it takes some 54 rounds to
  // get below 1e-12, within the cap of 60.
  for (int i = 0; i < 60 && b - a > 1e-12; ++i) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    double fc, fd;
    if (!dist2(c, &fc) || !dist2(d, &fd)) break;
    if (fc < fd) b = d;
    else a = c;
  }
  double mid = (a + b) / 2, dm;
  // The midpoint replaces the sample only when it is strictly closer, so an exact hit on an end
  // stays exactly 0 or 1.
  if (dist2(mid, &dm) && dm < bestD) {
    bestD = dm;
    best = mid;
  }
  if (tOut) *tOut = best;
  if (distOut) *distOut = std::sqrt(bestD);
  return true;
}

bool IsPointOnStoredCurve(int16_t wg, int32_t slot, bool withZ, double tol, const double* point) {
  StoredSpline s;
  if (!LoadCurveData(wg, slot, s)) return false;
  const TPt3d p{point[0], point[1], point[2]};
  double t;
  TPt3d q;
  if (!NearestCurveParam(s, p, &t, nullptr) || !SplineAt(s, t, q, nullptr)) return false;
  // The tolerance holds per axis, not for the distance: a point 0.9 tol off in both x and y
  // passes.
  if (std::fabs(q.x - p.x) > tol || std::fabs(q.y - p.y) > tol) return false;
  return !withZ || std::fabs(q.z - p.z) <= tol;
}

void ReverseStoredSpline(StoredSpline& s) {
  std::reverse(s.ctrl.begin(), s.ctrl.end());
  if (s.knots.empty()) return;
  const double lo = s.knots.front().value, hi = s.knots.back().value;
  std::reverse(s.knots.begin(), s.knots.end());
  // Reflection makes the reversed values rise again: 0, 0.2, 1 becomes 0, 0.8, 1. Each
  // multiplicity travels with its knot.
  for (Knot& k : s.knots) k.value = lo + hi - k.value;
}

namespace {
// Both hooks start out null, and the functions that need them return false until they are set.
CurveSplineHooks gSplineHooks;
}

// Replaces the whole set, so a member left null uninstalls that hook.
void SetCurveSplineHooks(const CurveSplineHooks& hooks) { gSplineHooks = hooks; }

bool StepStoredCurvePoints(int16_t wg, int32_t slot, int16_t cs, double tol,
                           std::vector<TPt3d>& out) {
  if (!gSplineHooks.stepPoints || !(tol > 0)) return false;
  // Collected apart, so that a stepper failing halfway adds nothing to the caller's list.
  std::vector<TPt3d> pts;
  if (!gSplineHooks.stepPoints(wg, slot, cs, tol, &pts)) return false;
  out.insert(out.end(), pts.begin(), pts.end());
  return true;
}

bool ReseatStoredSpline(StoredSpline& s, double t) {
  if (!(s.flags & kCurveClosed) || !gSplineHooks.reseat) return false;
  return gSplineHooks.reseat(s, t, xAccuracy);
}

void UpdateCurveParamRange(int16_t wg, int32_t slot) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec)) return;
  // The full range holds for a curve that isn't joined, and again when the joined points or the
  // spline cannot be read.
  double c = 0, b = 1;
  if (rec.joined) {
    TempWGRec temp{GetCurWG(), 0};
    // The joined refs carry no workgroup in the calls below, so wg is made current while they are
    // looked up; RestoreTempWG must run on every path.
    SwitchTempWG(temp, wg);
    double ps[3], pe[3];
    StoredSpline s;
    const GeoRef ends[2] = {rec.join1, rec.join2};
    bool ok = LoadCurveData(wg, slot, s);
    // Positions of the joined points in the curve's own CS.
    ok = ok && GetGeoStartInCS(ends[0], rec.cs, ps) && GetGeoStartInCS(ends[1], rec.cs, pe);
    if (ok && NearestCurveParam(s, {ps[0], ps[1], ps[2]}, &c, nullptr) &&
        NearestCurveParam(s, {pe[0], pe[1], pe[2]}, &b, nullptr)) {
      // The start must not lie after the end. On a closed curve the seam is both 0 and 1, so the
      // fitting value is chosen: 1 to 0.4 becomes 0 to 0.4, and 0.6 to 0 becomes 0.6 to 1.
      if (c > b) {
        const bool closed = (rec.flags & kCurveClosed) != 0;
        if (closed && std::fabs(c - 1) <= 1e-7) {
          c = 0;
        } else if (closed && std::fabs(b) <= 1e-7) {
          b = 1;
        } else {
          // Otherwise the stored spline is turned round and the parameters are mirrored with it:
          // 0.8 to 0.3 becomes 0.2 to 0.7.
          ReverseStoredSpline(s);
          ReplaceCurveData(wg, slot, s);
          c = 1 - c;
          b = 1 - b;
        }
      }
    } else {
      c = 0;
      b = 1;
    }
    RestoreTempWG(temp);
  }
  // Reads the record afresh, which matters after a reversal: writing back the local rec would
  // restore the offset from before ReplaceCurveData moved the data.
  SetCurveParamRange(wg, slot, c, b);
  MarkCurvesChanged(wg);
}
