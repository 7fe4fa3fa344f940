#pragma once
// Stored curve data of a workgroup: the splines behind curve entities.
//
// The curve-data block of a workgroup packs every curve's data without gaps at its record's
// offset: knot count x 16 bytes of knots (value, multiplicity), then control-point count x 32
// bytes of control points (x, y, z, w), all little-endian binary64. The spline is in piecewise
// Bezier form. Curve parameters are normalised: 0 is the first knot value, 1 the last.
//
// Every operation checks a record's counts and offset against the block before it uses them:
// a curve whose data does not fit is reported once per call and its bytes are left alone.
#include "geometry/bezier.h"
#include "geometry/entity_records.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

constexpr int32_t kCurveKnotBytes = 16;
constexpr int32_t kCurveCtrlBytes = 32;

// A spline as the geometry database holds it: header fields and owned arrays.
struct StoredSpline {
  int16_t degree = 0;
  int32_t flags = 0;  // bit 0 rational, bit 1 closed
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
};

enum : int32_t { kCurveRational = 0x1, kCurveClosed = 0x2 };
inline bool IsRationalFlags(int32_t flags) { return (flags & kCurveRational) != 0; }

// Bytes the record's data takes: (knots + 2 x control points) x 16; -1 for negative counts or a
// size beyond the 32-bit range.
int64_t CurveRecDataSize(const trCurve& rec);

// ---- Records of a named workgroup ----------------------------------------------------------
bool ReadCurveRec(int16_t wg, int32_t slot, trCurve& out);
bool WriteCurveRec(int16_t wg, int32_t slot, const trCurve& rec);
int32_t CurveDataBlockSize(int16_t wg);  // -1 without a block
// True when the record's data lies inside the block; otherwise reports the curve (alert) and
// returns false. A curve with no data (both counts 0) is in range.
bool CheckCurveData(int16_t wg, int32_t slot);

// ---- Storage --------------------------------------------------------------------------------
// Appends the spline's knots and control points at the end of the block, points the record at
// them and copies the header (degree, flags, counts, box of the control points). Nothing is
// appended for a spline without knots. False when the block could not grow (nothing changed).
bool StoreCurveData(int16_t wg, int32_t slot, const StoredSpline& spline);
// Takes the slot's data out of the block: later bytes move down, the slot's offset becomes 0 and
// every other record not free whose offset was larger is lowered by the removed size.
bool RemoveCurveData(int16_t wg, int32_t slot);
bool ReplaceCurveData(int16_t wg, int32_t slot, const StoredSpline& spline);
// Rewrites the slot's data in place (same knot and control-point counts only) and refreshes the
// record's header and box; false, nothing written, otherwise.
bool OverwriteCurveData(int16_t wg, int32_t slot, const StoredSpline& spline);
// Appends the slot's data to the target workgroup's block and points the target record at it
// (the target record's counts and header come from the source record).
bool CopyCurveData(int16_t srcWG, int32_t slot, int16_t dstWG, int32_t dstSlot);
// An owning copy of the stored spline; false (out cleared) for a bad or empty curve.
bool LoadCurveData(int16_t wg, int32_t slot, StoredSpline& out);

// ---- Accessors -------------------------------------------------------------------------------
uint32_t GetCurveDataOffset(int16_t wg, int32_t slot);
void SetCurveDataOffset(int16_t wg, int32_t slot, uint32_t offset);
int16_t GetCurveCS(int16_t wg, int32_t slot);
int32_t GetCurveFlags(int16_t wg, int32_t slot);
bool IsCurveClosed(int16_t wg, int32_t slot);
bool GetCurveParamRange(int16_t wg, int32_t slot, double* t0, double* t1);
void SetCurveParamRange(int16_t wg, int32_t slot, double t0, double t1);
// The header block alone (no data): degree, flags, counts and the box of the control points.
void SetCurveHeader(trCurve& rec, const StoredSpline& spline);

// ---- Queries ---------------------------------------------------------------------------------
// The stored curve of slot in workgroup wg evaluated at parameter t and expressed in cs.
// False, and point untouched, when it cannot be evaluated.
bool CurvePointAt(int16_t wg, int32_t slot, double t, int16_t cs, double* point);
// Unit tangent at t, converted into cs as a direction.
bool CurveTangentAt(int16_t wg, int32_t slot, double t, int16_t cs, double* vec);
// From the curve's CS into cs, when both are non-zero and differ.
bool CurvePointToCS(double* point, int16_t wg, int32_t slot, int16_t cs);
bool CurveVectorToCS(double* vec, int16_t wg, int32_t slot, int16_t cs);
// Parameter of the stored spline nearest p (in the curve's CS) and its distance; false for a
// curve that cannot be evaluated.
bool NearestCurveParam(const StoredSpline& s, const TPt3d& p, double* t, double* dist);
bool StoredSplinePoint(const StoredSpline& s, double t, TPt3d& out);
// The nearest point of the stored spline agrees with point within tol on x and y (and z when
// withZ).
bool IsPointOnStoredCurve(int16_t wg, int32_t slot, bool withZ, double tol, const double* point);

// ---- Edits -----------------------------------------------------------------------------------
// Reverses the control points and reflects the knots inside their range.
void ReverseStoredSpline(StoredSpline& s);
// A closed spline made to start at parameter t (the knot values keep their range), through the
// curve library's re-seating, which the path data installs; false, unchanged, without it or for a
// spline that is not closed.
bool ReseatStoredSpline(StoredSpline& s, double t);
struct CurveSplineHooks {
  bool (*reseat)(StoredSpline& s, double t, double tol) = nullptr;
  // Points of a curve of the workgroup, trimmed to its joined points, stepped so that the chords
  // stay within tol, in cs (0: its own CS), appended in order from start to end.
  bool (*stepPoints)(int16_t wg, int32_t slot, int16_t cs, double tol,
                     std::vector<TPt3d>* out) = nullptr;
};
void SetCurveSplineHooks(const CurveSplineHooks& hooks);
// The stepped points above through the installed stepper; false, nothing appended, without it or
// when the curve cannot be read.
bool StepStoredCurvePoints(int16_t wg, int32_t slot, int16_t cs, double tol,
                           std::vector<TPt3d>& out);
// Recomputes t0 and t1 from the points joined at the ends (see the join invariants) and marks the
// workgroup's curve list changed.
void UpdateCurveParamRange(int16_t wg, int32_t slot);
