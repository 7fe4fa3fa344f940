/*
 * Reads and edits the records of the hole table for plug-ins: hole fields, segments, faces and
 * coordinate systems. Calls check the hole number through ApiHoleRec and work directly on the
 * table's record, so a change takes effect at once. Points and axes are stored in the hole's own
 * system but exchanged in the XY system of its work piece, with ToApi and FromApi converting
 * between them. The bottom point is derived from top, axis, segments and tip, and setters that
 * change the depth call RecalcHoleBottom. Holes and segments are numbered from 1.
 */
#include "plugins/api/hole/hole_data_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/holes/hole_tool_tip.h"

// Plug-ins pass these structs by address, so their layout is part of the interface; a changed
// field stops the build here.
static_assert(sizeof(HoleFeatureInfoX) == 136);
// Two 4-byte integers and five doubles: 8 + 40 = 48.
static_assert(sizeof(HoleSegmentInfoX) == 48);

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// While this is set, hole number 0 is accepted as well.
bool gImportRunning = false;

// Turns a number from 1 into a vector index from 0, or null when out of range. Adding or removing
// segments can invalidate the pointer.
HoleSegment* Seg(HoleFeatureRec& rec, int32_t segment) {
  return IsSegmentNumberValid(rec, segment) ? &rec.segments[size_t(segment - 1)] : nullptr;
}

// Codes outside the known range are reported as 0 instead of leaking out: 7 in the range 1 to 5
// reads 0.
int32_t InRangeOr0(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi ? v : 0; }

// The hole's points and axis as the interface hands them out, and back.
void ToApi(HoleFeatureRec& rec, const double src[3], double dst[3], bool direction) {
  // The system is fetched into a local first because C++ leaves the order of evaluating call
  // arguments open. The direction flag is true for the axis and false for points.
  const int32_t from = GetHoleCS(rec);
  ConvertHoleVector(from, GetHoleWPXYCS(rec), src, dst, direction);
}
void FromApi(HoleFeatureRec& rec, const double src[3], double dst[3], bool direction) {
  const int32_t to = GetHoleCS(rec);
  ConvertHoleVector(GetHoleWPXYCS(rec), to, src, dst, direction);
}

// Builds a segment from nothing, so storing it over an existing one carries no old field along.
HoleSegment SegIn(const HoleSegmentInfoX& in) {
  HoleSegment s;
  s.segKind = in.kind;
  s.segStyle = in.shape;
  s.threadsPerInch = in.pitch;  // the store's field holds the pitch in millimetres
  s.startDiameter = in.startDiameter;
  s.endDiameter = in.endDiameter;
  s.startDepth = in.startDepth;
  s.endDepth = in.endDepth;
  return s;
}

void SegOut(const HoleSegment& s, HoleSegmentInfoX* out) {
  if (!out) return;
  out->kind = InRangeOr0(s.segKind, 1, 2);
  out->shape = InRangeOr0(s.segStyle, 1, 3);
  // The stored pitch goes out as it is, even for a plain segment, whereas SegmentPitch reports 0
  // there.
  out->pitch = s.threadsPerInch;
  out->startDiameter = s.startDiameter;
  out->endDiameter = s.endDiameter;
  out->startDepth = s.startDepth;
  out->endDepth = s.endDepth;
}

// The dot product a found CS's Z axis must reach with the hole's axis.
constexpr double kSameAxis = 0.9999999780675458;

// The axis is read in the XY system of the hole's work piece; the systems' matrices are to the
// frame of work piece 1.
bool FindHoleAlignedCS(HoleFeatureRec& rec, const double axis[3], int32_t wp, int32_t* cs) {
  // The transform works in place, and the caller still needs its axis untouched to build a new
  // system when none is found.
  double a[3] = {axis[0], axis[1], axis[2]};
  const int32_t xyHole = GetHoleWPXYCS(rec);
  const int16_t std1 = WPStdCS(1, kStdXY);
  // Falls back to system 1 when work piece 1 has no valid standard XY system.
  const int32_t xyOne = std1 != 0 && IsValidCS(std1) ? std1 : 1;
  if (xyHole != xyOne) qv_CSTransformVec(xyHole, xyOne, a);
  int32_t count = 0;
  if (qv_GetCSCount(&count) != 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    int16_t n = 0;
    if (qv_GetCSNumber(i, &n) != 0) continue;
    int32_t csWP = 0;
    if (qv_GetCSWP(n, &csWP) != 0 || csWP != wp) continue;
    double m[12];
    if (qv_GetCS(n, m) != 0) continue;
    // Elements 2, 6 and 10 are the Z axis of the row-wise 3 by 4 matrix. The limit allows about
    // 0.012 degrees between the axes, and an opposite axis gives about -1 and does not match.
    if (m[2] * a[0] + m[6] * a[1] + m[10] * a[2] >= kSameAxis) {
      *cs = n;
      return true;
    }
  }
  return false;
}

}  // namespace

bool HoleImportRunning() { return gImportRunning; }
void SetHoleImportRunning(bool running) { gImportRunning = running; }

bool IsHoleNumberValid(int32_t hole) {
  // Slot 0 exists in the table but counts as a hole only during an import.
  if (hole == 0) return gImportRunning && !HoleFeatureTable().empty();
  return hole >= 1 && hole <= HoleCount();
}

HoleFeatureRec* ApiHoleRec(int32_t hole) {
  return IsHoleNumberValid(hole) ? &HoleFeatureTable()[size_t(hole)] : nullptr;
}

bool IsSegmentNumberValid(const HoleFeatureRec& rec, int32_t segment) {
  return segment >= 1 && size_t(segment) <= rec.segments.size();
}

// Depth the tip adds below the last segment. With end diameter 10, a tip angle of 118 gives 5 /
// tan(59) = about 3.0, and bottom type 5 gives the radius, 5.
double HoleTipDepth(const HoleFeatureRec& rec) {
  if (rec.segments.empty()) return 0;
  const double d = rec.segments.back().endDiameter;
  // Angles of 0 or less and 180 or more describe no cone, so they add no depth; an angle of 0
  // would divide by zero.
  if ((rec.bottomType == 1 || rec.bottomType == 3) && rec.tipAngle > 0 && rec.tipAngle < 180)
    return d * 0.5 / std::tan(rec.tipAngle / 2 / kDegPerRad);
  if (rec.bottomType == 5) return d * 0.5;
  return 0;
}

// The axis points out of the hole, so the bottom lies against it. With top z 0, axis (0, 0, 1),
// one segment from 0 to 20, diameter 10 and bottom type 5, the depth is 25 and the bottom z is
// -25.
void RecalcHoleBottom(HoleFeatureRec& rec) {
  // Copied first so that a hole without segments or with a zero axis ends with its bottom at its
  // top.
  std::copy(rec.topPoint, rec.topPoint + 3, rec.bottomPoint);
  if (rec.segments.empty()) return;
  const double depth =
      rec.segments.back().endDepth - rec.segments.front().startDepth + HoleTipDepth(rec);
  const double len2 = rec.axis[0] * rec.axis[0] + rec.axis[1] * rec.axis[1] + rec.axis[2] * rec.axis[2];
  // Written as a negation so that NaN in the axis also stops here. The axis need not have unit
  // length, since the depth is divided by len below.
  if (!(len2 > 1e-7)) return;
  const double len = std::sqrt(len2);
  for (int i = 0; i < 3; ++i) rec.bottomPoint[i] = rec.topPoint[i] - rec.axis[i] * depth / len;
}

// Angle of the wall to the axis: diameters 10 to 6 over a length of 2 give atan2(2, 2), 45
// degrees. A segment that widens downwards gives a negative angle.
double SegmentTaperAngle(const HoleSegment& s) {
  const double len = s.endDepth - s.startDepth;
  // Without this a step of zero length would read as plus or minus 90 degrees.
  if (std::fabs(len) < 1e-15) return 0;
  return std::atan2((s.startDiameter - s.endDiameter) / 2, len) * kDegPerRad;
}

// Zero stands for no thread, so callers can test the result before dividing by it.
double SegmentPitch(const HoleSegment& s) {
  return s.segKind == 2 && s.threadsPerInch > 0 ? s.threadsPerInch : 0;
}

extern "C" {

// ---- Hole fields ---------------------------------------------------------------------------------

int32_t qv_GetHoleFeatureInfoI(int32_t hole, int32_t field, int32_t* value) {
  // Fields 12 to 17 are doubles and belong to the D calls; asking for them here gives -5.
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  int32_t v = 0;
  switch (field) {
    case 0: v = InRangeOr0(r->status, 1, 5); break;
    // A record can be in the table while its hole no longer exists, and such a hole never reads as
    // selected.
    case 1: v = HoleExists(hole) && r->selected ? 1 : 0; break;
    case 2: v = InRangeOr0(r->importKind, 1, 6); break;
    case 3: v = InRangeOr0(r->holeType, 1, 9); break;
    case 4: v = InRangeOr0(r->ownerKind, 1, 2); break;
    case 5: v = r->solid; break;
    case 6: v = int32_t(r->faces.size()); break;
    case 8: v = r->geoKey; break;
    case 9: v = r->workgroup; break;
    case 10: v = GetHoleWP(*r); break;
    case 11: v = r->isInch; break;
    case 18: v = InRangeOr0(r->bottomType, 1, 5); break;
    case 19: v = int32_t(r->segments.size()); break;
    case 20: v = GetHoleCS(*r); break;
    case 21: v = InRangeOr0(r->importMark, 1, 3); break;
    default: return -5;
  }
  if (value) *value = v;
  return 0;
}

int32_t qv_SetHoleFeatureInfoI(int32_t hole, int32_t field, int32_t value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  switch (field) {
    // These fields are known but cannot be set one by one, hence -4 and not the -5 of an unknown
    // field.
    case 0: case 1: case 6: case 10: case 19: return -4;
    case 2: r->importKind = 0; return 0;  // the origin is the import's to say
    case 3:
      if (value < 1 || value > 9) return -3;
      r->holeType = value;
      return 0;
    case 4:
      if (value != 1 && value != 2) return -3;
      r->ownerKind = value;
      return 0;
    case 5:
      // A solid or a geometry key also decides the owner kind: setting the solid makes it 2,
      // setting the key below makes it 1.
      r->solid = value;
      r->ownerKind = 2;
      return 0;
    case 8:
      r->geoKey = value;
      r->ownerKind = 1;
      return 0;
    case 9: r->workgroup = value; return 0;
    case 11:
      if (value != 0 && value != 1) return -3;
      r->isInch = value;
      return 0;
    case 18:
      if (value < 1 || value > 5) return -3;
      r->bottomType = value;
      // The bottom type decides how much the tip adds, so the bottom point moves with it.
      RecalcHoleBottom(*r);
      return 0;
    default: return -5;
  }
}

int32_t qv_GetHoleFeatureInfoD(int32_t hole, int32_t field, double* value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  if (field < 12 || field > 17) return -5;
  if (!value) return -1;
  switch (field) {
    case 12: *value = r->startOffset; break;
    case 13: *value = r->extraValue; break;
    // Fields 15 to 17 write three doubles, so value must have room for them.
    case 14: *value = r->tipAngle; break;
    case 15: ToApi(*r, r->axis, value, true); break;
    case 16: ToApi(*r, r->topPoint, value, false); break;
    case 17: ToApi(*r, r->bottomPoint, value, false); break;
  }
  return 0;
}

int32_t qv_SetHoleFeatureInfoD(int32_t hole, int32_t field, const double* value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  // The bottom point is derived and therefore read-only.
  if (field == 17) return -4;
  if (field < 12 || field > 16) return -5;
  if (!value) return -1;
  switch (field) {
    case 12: r->startOffset = *value; break;
    case 13: r->extraValue = *value; break;
    case 14:
      r->tipAngle = *value;
      RecalcHoleBottom(*r);
      break;
    case 15: FromApi(*r, value, r->axis, true); break;
    case 16: FromApi(*r, value, r->topPoint, false); break;
  }
  return 0;
}

// Goes through the single-field getters, so the struct shows the same range limits and the same
// converted points as they do.
int32_t qv_GetHoleFeatureInfoX(int32_t hole, HoleFeatureInfoX* out) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r || !out) return -1;
  qv_GetHoleFeatureInfoI(hole, 2, &out->origin);
  qv_GetHoleFeatureInfoI(hole, 3, &out->holeType);
  qv_GetHoleFeatureInfoI(hole, 4, &out->source);
  qv_GetHoleFeatureInfoI(hole, 5, &out->solid);
  qv_GetHoleFeatureInfoI(hole, 8, &out->geoRef);
  qv_GetHoleFeatureInfoI(hole, 9, &out->workgroup);
  qv_GetHoleFeatureInfoI(hole, 10, &out->workPiece);
  qv_GetHoleFeatureInfoI(hole, 11, &out->inch);
  qv_GetHoleFeatureInfoD(hole, 12, &out->startHeight);
  qv_GetHoleFeatureInfoD(hole, 13, &out->bottomAllowance);
  qv_GetHoleFeatureInfoD(hole, 14, &out->pointAngle);
  qv_GetHoleFeatureInfoD(hole, 15, out->axis);
  qv_GetHoleFeatureInfoD(hole, 16, out->top);
  qv_GetHoleFeatureInfoD(hole, 17, out->bottom);
  qv_GetHoleFeatureInfoI(hole, 18, &out->endType);
  std::memset(out->fill, 0, sizeof out->fill);
  return 0;
}

int32_t qv_SetHoleFeatureInfoX(int32_t hole, const HoleFeatureInfoX* in) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r || !in) return -1;
  // These checks come before the first write, so a refused struct leaves the record unchanged. An
  // unknown hole type is no error and is stored as 0.
  if (in->origin < 1 || in->origin > 6 || (in->source != 1 && in->source != 2) ||
      in->endType < 1 || in->endType > 5)
    return -3;
  r->importKind = in->origin;
  r->holeType = in->holeType >= 1 && in->holeType <= 9 ? in->holeType : 0;
  r->ownerKind = in->source;
  r->solid = in->solid;
  r->geoKey = in->geoRef;
  r->workgroup = in->workgroup;
  r->workPiece = in->workPiece;
  r->isInch = in->inch;
  r->startOffset = in->startHeight;
  r->extraValue = in->bottomAllowance;
  if (in->pointAngle != r->tipAngle) {
    r->tipAngle = in->pointAngle;
    RecalcHoleBottom(*r);
  }
  // The hole's systems are looked up with the new source fields in place.
  FromApi(*r, in->axis, r->axis, true);
  FromApi(*r, in->top, r->topPoint, false);
  r->bottomType = in->endType;
  // Runs last because it needs the new axis, top, tip angle and bottom type together.
  RecalcHoleBottom(*r);
  return 0;
}

// ---- Segment fields ------------------------------------------------------------------------------

int32_t qv_GetHoleSegmentInfoD(int32_t hole, int32_t segment, int32_t field, double* value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s) return -1;
  double v = 0;
  switch (field) {
    case 2: v = SegmentPitch(*s); break;
    // Threads per inch from the pitch in millimetres: 1.27 gives 20. The test avoids dividing by
    // zero for a plain segment.
    case 3: v = SegmentPitch(*s) > 0 ? 25.4 / SegmentPitch(*s) : 0; break;
    case 4: v = s->startDiameter; break;
    case 5: v = s->endDiameter; break;
    case 6: v = s->startDepth; break;
    case 7: v = s->endDepth; break;
    case 8: v = s->endDepth - s->startDepth; break;
    case 9: v = SegmentTaperAngle(*s); break;
    default: return -2;
  }
  if (!value) return -1;
  *value = v;
  return 0;
}

int32_t qv_SetHoleSegmentInfoD(int32_t hole, int32_t segment, int32_t field, const double* value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s) return -1;
  // Length and taper follow from the depths and diameters, so they are read-only.
  if (field == 8 || field == 9) return -4;
  if (field < 2 || field > 7) return -2;
  if (!value) return -1;
  const double v = *value;
  switch (field) {
    case 2:
    case 3:
      // A positive value also makes the segment threaded, and 20 threads per inch is stored as
      // 25.4 / 20 = 1.27. Zero or less clears the pitch but leaves the kind alone.
      if (v > 0) {
        s->segKind = 2;
        s->threadsPerInch = field == 2 ? v : 25.4 / v;
      } else {
        s->threadsPerInch = 0;
      }
      break;
    case 4: s->startDiameter = v; break;
    case 5: s->endDiameter = v; break;
    case 6:
      s->startDepth = v;
      // The depth of the hole runs from the start of the first segment to the end of the last, so
      // start depths further down do not move the bottom.
      if (segment == 1) RecalcHoleBottom(*r);
      break;
    case 7:
      s->endDepth = v;
      if (size_t(segment) == r->segments.size()) RecalcHoleBottom(*r);
      break;
  }
  return 0;
}

int32_t qv_GetHoleSegmentInfoI(int32_t hole, int32_t segment, int32_t field, int32_t* value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s) return -1;
  int32_t v = 0;
  switch (field) {
    case 0: v = InRangeOr0(s->segKind, 1, 2); break;
    case 1: v = InRangeOr0(s->segStyle, 1, 3); break;
    // The threaded flag is not stored on its own; it is another view of kind 2, and setting it
    // rewrites the kind.
    case 10: v = s->segKind == 2 ? 1 : 0; break;
    default: return -2;
  }
  if (value) *value = v;
  return 0;
}

int32_t qv_SetHoleSegmentInfoI(int32_t hole, int32_t segment, int32_t field, int32_t value) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s) return -1;
  switch (field) {
    case 0:
      if (value != 1 && value != 2) return -3;
      s->segKind = value;
      return 0;
    case 1:
      if (value < 1 || value > 3) return -3;
      s->segStyle = value;
      return 0;
    case 10:
      if (value != 0 && value != 1) return -3;
      s->segKind = value == 1 ? 2 : 1;
      return 0;
    default: return -2;
  }
}

int32_t qv_GetHoleSegmentInfoX(int32_t hole, int32_t segment, HoleSegmentInfoX* out) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s || !out) return -1;
  SegOut(*s, out);
  return 0;
}

int32_t qv_SetHoleSegmentInfoX(int32_t hole, int32_t segment, const HoleSegmentInfoX* in) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s || !in) return -1;
  // A wrong kind or shape gives -2 here, where the single-field setter gives -3.
  if ((in->kind != 1 && in->kind != 2) || in->shape < 1 || in->shape > 3) return -2;
  *s = SegIn(*in);
  // Any segment may be the first or the last, so the bottom is always worked out again.
  RecalcHoleBottom(*r);
  return 0;
}

// ---- Segment list --------------------------------------------------------------------------------

int32_t qv_GetHoleFeatureNumSegments(int32_t hole, int32_t* count) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -2;
  if (count) *count = int32_t(r->segments.size());
  return 0;
}

int32_t qv_CreateHoleSegment(int32_t hole, int32_t* number, HoleSegmentInfoX* out) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  HoleSegment s;
  s.segKind = 1;
  s.segStyle = 1;
  r->segments.push_back(s);
  // This number counts from 1 and can be passed straight to the segment calls. With two segments
  // present the new one is 3.
  if (number) *number = int32_t(r->segments.size());
  SegOut(s, out);
  return 0;
}

int32_t qv_AddHoleSegment(int32_t hole, const HoleSegmentInfoX* segment, int32_t* index) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r || !segment) return -1;
  r->segments.push_back(SegIn(*segment));
  // Unlike qv_CreateHoleSegment this returns an index from 0: with two segments present the new
  // one is 2.
  if (index) *index = int32_t(r->segments.size()) - 1;
  return 0;
}

int32_t qv_InsertHoleSegment(int32_t hole, int32_t position, const HoleSegmentInfoX* segment,
                             int32_t* count) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r || !segment) return -1;
  const int32_t n = int32_t(r->segments.size());
  // Positions 1 to n insert before that segment and n + 1 appends. Position 0 is accepted for a
  // hole with segments but inserts nothing, and only the count is returned.
  if (position < 0 || position > n + 1) return -2;
  if (position == 0 && n == 0) return -1;
  if (position == n + 1)
    r->segments.push_back(SegIn(*segment));
  else if (position >= 1)
    r->segments.insert(r->segments.begin() + (position - 1), SegIn(*segment));
  if (count) *count = int32_t(r->segments.size());
  return 0;
}

int32_t qv_RemoveHoleSegment(int32_t hole, int32_t segment, int32_t* count) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r || !IsSegmentNumberValid(*r, segment)) return -1;
  const int32_t before = int32_t(r->segments.size());
  r->segments.erase(r->segments.begin() + (segment - 1));
  // The caller receives the count before the removal: 3 when 2 segments remain.
  if (count) *count = before;
  return 0;
}

int32_t qv_ClearHoleFeatureSegments(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  r->segments.clear();
  return 0;
}

int32_t qv_ClearHoleFeatureFaces(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  r->faces.clear();
  return 0;
}

int32_t qv_ClearHoleContents(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  r->faces.clear();
  r->segments.clear();
  return 0;
}

int32_t qv_GetHoleFeatureSegmentData(int32_t hole, int32_t segment, int32_t* shape, double* data,
                                     uint8_t* threaded) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  HoleSegment* s = r ? Seg(*r, segment) : nullptr;
  if (!s) return -4;
  // All three outputs are required here, and data must hold six doubles: length, start and end
  // diameter, taper angle, threads per inch and pitch.
  if (!shape || !data || !threaded) return -5;
  const bool thr = s->segKind == 2;
  *threaded = thr ? 1 : 0;
  *shape = s->segStyle >= 1 && s->segStyle <= 3 ? s->segStyle : -6;
  // An unknown style puts -6 in *shape as well as in the result; the threaded flag is already
  // written, data is not.
  if (*shape == -6) return -6;
  const double pitch = SegmentPitch(*s);
  data[0] = s->endDepth - s->startDepth;
  data[1] = s->startDiameter;
  data[2] = s->endDiameter;
  data[3] = SegmentTaperAngle(*s);
  data[4] = thr && pitch > 0 ? 25.4 / pitch : 0;
  data[5] = thr ? pitch : 0;
  return 0;
}

// ---- Faces ---------------------------------------------------------------------------------------

int32_t qv_AddHoleFeatureFace(int32_t hole, uint64_t face) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  // A face is listed once per hole; a second try gives -2 and changes nothing.
  for (const HoleFaceRef& f : r->faces)
    if (uint64_t(f.persistentId) == face) return -2;
  r->faces.push_back(HoleFaceRef{int64_t(face), 0});
  return 0;
}

int32_t qv_GetHoleFeatureFaces(int32_t hole, uint64_t* faces) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  // A null array is accepted when there are no faces to write. Otherwise it must hold as many
  // entries as integer field 6 reports.
  if (!r || (!faces && !r->faces.empty())) return -1;
  for (size_t i = 0; i < r->faces.size(); ++i) faces[i] = uint64_t(r->faces[i].persistentId);
  return 0;
}

int32_t qv_SetHoleFeatureListFaces(int32_t hole, const uint64_t* faces, int32_t count) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  if (count < 1 || count > 999 || !faces) return -2;
  // The new list is completed aside and then replaces the old one. Repeats are dropped while the
  // first order stays: 7, 7, 9 becomes 7, 9.
  std::vector<HoleFaceRef> list;
  for (int32_t i = 0; i < count; ++i) {
    const bool taken = std::any_of(list.begin(), list.end(), [&](const HoleFaceRef& f) {
      return uint64_t(f.persistentId) == faces[i];
    });
    if (!taken) list.push_back(HoleFaceRef{int64_t(faces[i]), 0});
  }
  r->faces = std::move(list);
  return 0;
}

// ---- Making a hole, simple queries ---------------------------------------------------------------

int32_t qv_CreateHoleFeature(int32_t* hole, HoleFeatureInfoX* out) {
  if (!hole) return -1;
  if (HoleFeatureTable().empty()) ResetHoleTables();
  // Taken before the slot is made, to tell an added record from a reused one.
  const int32_t before = HoleCount();
  const int32_t n = NewHoleFeatureSlot(true);
  // The pointer is taken only after the slot exists, as making one may grow the table.
  HoleFeatureRec* r = n >= 1 && n <= HoleCount() ? &HoleFeatureTable()[size_t(n)] : nullptr;
  if (!r) return -1;
  if (n > before) {
    // A fresh record: made nowhere and not typed yet.
    r->importKind = 0;
    r->holeType = 0;
  }
  // A reused slot may still hold the faces and segments of its former hole.
  r->faces.clear();
  r->segments.clear();
  *hole = n;
  r->isInch = PartUnitsInches() ? 1 : 0;
  if (out) {
    // The caller's bottom point survives the call: the getter overwrites it, so it is saved before
    // and put back after.
    const double keep[3] = {out->bottom[0], out->bottom[1], out->bottom[2]};
    qv_GetHoleFeatureInfoX(n, out);
    std::copy(keep, keep + 3, out->bottom);
  }
  r->status = 1;
  return 0;
}

int32_t qv_GetHoleFeatureSol(int32_t hole, int32_t* solid) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  // The solid means something only for owner kind 2; other holes give -2.
  if (r->ownerKind != 2) return -2;
  if (solid) *solid = r->solid;
  return 0;
}

uint8_t qv_HoleFeatureIsInch(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  // A hole that does not exist also reads as inch.
  return !r || r->isInch == 1 ? 1 : 0;
}

int32_t qv_GetHoleFeatureCS(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  // Returns the stored number as it is, while integer field 20 asks GetHoleCS. A missing hole
  // gives system 1.
  return r ? r->csNumber : 1;
}

int32_t qv_GetHoleFeatureWPCS(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  return r ? GetHoleWPXYCS(*r) : 1;
}

int32_t qv_GetHolePartTop(int32_t hole, double* z) {
  double top[3];
  if (qv_GetHoleFeatureInfoD(hole, 16, top) != 0 || !z) return -1;
  *z = top[2];
  return 0;
}

int32_t qv_GetHoleTopZ(int32_t hole, double* z) {
  double top = 0;
  // Success here proves the hole number valid, so the record can be used below without another
  // test. A top at 10 with a start offset of 2 gives 12.
  if (qv_GetHolePartTop(hole, &top) != 0 || !z) return -1;
  *z = top + ApiHoleRec(hole)->startOffset;
  return 0;
}

double qv_GetHoleDiaTolerance(void) { return kHoleDiaTolerance; }

// ---- The hole's coordinate systems ---------------------------------------------------------------

int32_t qv_CreateHoleFeatureCS(int32_t hole, int32_t* cs) {
  double axis[3];
  int32_t wp = 0;
  if (!cs || qv_GetHoleFeatureInfoD(hole, 15, axis) != 0 || qv_GetHoleFeatureInfoI(hole, 10, &wp) != 0)
    return -1;
  // A system of the same work piece whose Z axis already matches is reused, so repeated calls do
  // not pile up systems.
  if (FindHoleAlignedCS(*ApiHoleRec(hole), axis, wp, cs)) return 0;
  const double x = axis[0], y = axis[1], z = axis[2];
  double X[3], Y[3];
  // The helper direction must not be near the axis, or l would approach zero. For a unit axis with
  // x below 0.9, l stays above 0.43; otherwise the other branch uses x itself to keep l at 0.9 or
  // more.
  if (std::fabs(x) < 0.9) {
    const double l = std::sqrt(y * y + z * z);
    Y[0] = 0, Y[1] = z / l, Y[2] = -y / l;
    // X is Y cross Z, which makes the system right-handed: axis (0, 0, 1) gives Y (0, 1, 0) and X
    // (1, 0, 0).
    X[0] = Y[1] * z - Y[2] * y, X[1] = Y[2] * x - Y[0] * z, X[2] = Y[0] * y - Y[1] * x;
  } else {
    const double l = std::sqrt(x * x + z * z);
    X[0] = z / l, X[1] = 0, X[2] = -x / l;
    // Here Y is Z cross X: axis (1, 0, 0) gives X (0, 0, -1) and Y (0, 1, 0).
    Y[0] = y * X[2] - z * X[1], Y[1] = z * X[0] - x * X[2], Y[2] = x * X[1] - y * X[0];
  }
  // The axes stand in the columns, the layout FindHoleAlignedCS reads, and the origin is zero.
  const double m[12] = {X[0], Y[0], x, 0, X[1], Y[1], y, 0, X[2], Y[2], z, 0};
  int32_t n = 0;
  if (qv_NewCS(&n) != 0 || qv_SetCSWP(n, wp) != 0 || qv_SetCS(n, m) != 0) return -1;
  char name[32];
  // The system's own number goes into the name, so system 7 becomes HFR_CS7.
  std::snprintf(name, sizeof name, "HFR_CS%d", int(n));
  if (qv_SetCSName(n, name) != 0) return -1;
  qv_UpdateCSWindow();
  *cs = n;
  return 0;
}

// ---- The tip of a hole's tool --------------------------------------------------------------------

uint8_t qv_GetHoleToolTipRadiusAngle(int32_t tool, double* radius, double* halfAngle) {
  // Without a tool the tip counts as flat: radius 0 and a half angle of 90, with 0 as the result.
  if (tool <= 0) {
    if (radius) *radius = 0;
    if (halfAngle) *halfAngle = 90;
    return 0;
  }
  return HoleToolTipRadiusAngle(int32_t(int16_t(tool)), radius, halfAngle) ? 1 : 0;
}

double qv_GetHoleToolTipLen(int32_t tool) {
  double radius = 0, half = 90;
  if (tool <= 0 || !HoleToolTipRadiusAngle(int32_t(int16_t(tool)), &radius, &half)) return 0;
  // Height of the cone from its radius and half angle: radius 5 and 59 degrees give about 3.0, and
  // a half angle of 90 gives practically 0.
  return radius / std::tan(half / kDegPerRad);
}

}  // extern "C"
