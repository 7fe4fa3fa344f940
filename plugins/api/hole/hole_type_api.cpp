// The reasoning over a hole's record: its type from its segments, its validation, the comparison
// of two holes, the depths the drilling cycles use, and the reversal of a through hole.
#include "plugins/api/hole/hole_type_api.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/api/hole/hole_data_api.h"
#include "plugins/api/hole/thread_table.h"
#include "plugins/internal/qvi.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_queries.h"
#include "toolpaths/holes/hole_tables.h"

// The record is passed by pointer through the C functions below, so its size is part of the
// interface; a change of that size stops the build here.
static_assert(sizeof(HoleDepthRef) == 56);

namespace {

// Stands in where no tolerance comes from the caller or the caller's is not used: the pitch in
// SegmentMatches and test 1 of qv_GroupSameBoreInfo.
constexpr double kThreadPitchMatch = 0.001;

// P, C and T exclude one another, so the rows in TypeOfSegments cannot overlap and their order
// does not matter. A segment both tapered and threaded is none of the three, matches no row and
// makes its hole type 9.
struct SegClass {
  bool tapered = false;
  bool threaded = false;
  bool P() const { return !tapered && !threaded; }
  bool C() const { return tapered && !threaded; }
  bool T() const { return threaded && !tapered; }
};

// A cone needs both a length and a change of diameter above the tolerances, so a slightly uneven
// cylinder still counts as plain.
SegClass ClassOf(const HoleSegment& s) {
  SegClass c;
  c.tapered = std::fabs(s.endDepth - s.startDepth) > kHoleDepthTolerance &&
              std::fabs(s.startDiameter - s.endDiameter) > kHoleDiaTolerance;
  c.threaded = s.segKind == 2;
  return c;
}

// Whether the segments break one of the rules every typed hole keeps.
bool BreaksTheRules(const std::vector<HoleSegment>& segs) {
  int tapered = 0, threaded = 0;
  for (size_t k = 0; k < segs.size(); ++k) {
    const HoleSegment& s = segs[k];
    const SegClass c = ClassOf(s);
    // One cone and one thread are the most a typed hole may have; a second of either kind ends in
    // type 9.
    if (c.tapered && ++tapered > 1) return true;
    if (c.threaded && ++threaded > 1) return true;
    if (c.tapered && std::fabs(s.endDepth - s.startDepth) >= 1e-15 && SegmentTaperAngle(s) < 0)
      return true;  // widens downwards
    if (k == 0) continue;
    const HoleSegment& p = segs[k - 1];
    // Segments must join: this one starts where the one above ends, within the tolerance, so a gap
    // breaks the stack as well as an overlap.
    if (std::fabs(s.startDepth - p.endDepth) > kHoleDepthTolerance) return true;
    if (std::fabs(s.endDepth - p.endDepth) <= kHoleDepthTolerance) return true;
    // A positive step means the hole gets wider going down. With 8 above and 12 below the step is
    // 4, which is refused unless the stack is exactly two segments, style 1 over style 2, the
    // pairing of the rows for types 7 and 8.
    const double step = s.startDiameter - p.endDiameter;
    const bool counterbore = segs.size() == 2 && s.segStyle == 2 && p.segStyle == 1;
    if (step > kHoleDiaTolerance && !counterbore) return true;
    // Below a cone a plain segment may not narrow again: a cone ending at 10 over a plain 8 is
    // refused, over a threaded 8 it passes.
    if (step < -kHoleDiaTolerance && ClassOf(p).tapered && !c.threaded) return true;
  }
  return false;
}

// An empty stack counts as type 1, and whatever the rules or the rows do not cover is 9. No path
// here gives 5, so a hole has that type only when it was stored in its record.
int32_t TypeOfSegments(const std::vector<HoleSegment>& segs) {
  const size_t n = segs.size();
  if (n == 0) return 1;
  // Has to come before the arrays below, which hold three entries.
  if (n > 3) return 9;
  if (BreaksTheRules(segs)) return 9;
  int32_t sh[3] = {0, 0, 0};
  SegClass cl[3];
  for (size_t k = 0; k < n; ++k) {
    sh[k] = segs[k].segStyle;
    cl[k] = ClassOf(segs[k]);
  }
  if (n == 1) {
    if (sh[0] == 1 && !cl[0].tapered && !cl[0].threaded) return 1;
    if (sh[0] == 1 && cl[0].threaded && !cl[0].tapered) return 2;
    if (sh[0] == 3 && cl[0].P()) return 3;
    if (sh[0] == 2 && cl[0].P()) return 7;
    return 9;
  }
  if (n == 2) {
    // A row holds the two styles from the top down, the class each segment must have, and the
    // resulting type: a style 1 cone over a style 1 thread gives 2.
    struct Row {
      int32_t a, b;
      bool (SegClass::*ca)() const;
      bool (SegClass::*cb)() const;
      int32_t type;
    } rows[] = {
        {1, 1, &SegClass::C, &SegClass::P, 1}, {1, 1, &SegClass::C, &SegClass::T, 2},
        {1, 1, &SegClass::T, &SegClass::P, 2}, {1, 1, &SegClass::P, &SegClass::P, 4},
        {1, 3, &SegClass::C, &SegClass::P, 3}, {1, 2, &SegClass::C, &SegClass::P, 7},
        {1, 2, &SegClass::P, &SegClass::P, 8}, {3, 1, &SegClass::P, &SegClass::P, 3},
        {2, 1, &SegClass::P, &SegClass::P, 4},
    };
    for (const Row& r : rows)
      if (sh[0] == r.a && sh[1] == r.b && (cl[0].*r.ca)() && (cl[1].*r.cb)()) return r.type;
    return 9;
  }
  // Same scheme for three segments: a plain style 2, a style 1 cone and a plain style 1 give 4.
  struct Row {
    int32_t a, b, c;
    bool (SegClass::*ca)() const;
    bool (SegClass::*cb)() const;
    bool (SegClass::*cc)() const;
    int32_t type;
  } rows[] = {
      {1, 1, 1, &SegClass::C, &SegClass::T, &SegClass::P, 2},
      {1, 1, 1, &SegClass::P, &SegClass::C, &SegClass::P, 4},
      {2, 1, 1, &SegClass::P, &SegClass::C, &SegClass::P, 4},
      {1, 3, 1, &SegClass::C, &SegClass::P, &SegClass::P, 3},
      {1, 2, 1, &SegClass::C, &SegClass::P, &SegClass::P, 6},
  };
  for (const Row& r : rows)
    if (sh[0] == r.a && sh[1] == r.b && sh[2] == r.c && (cl[0].*r.ca)() && (cl[1].*r.cb)() &&
        (cl[2].*r.cc)())
      return r.type;
  return 9;
}

// The top point's Z in cs and the axis's Z there, read through the interface.
bool TopZIn(int32_t hole, int32_t cs, double* topZ) {
  double top[3];
  if (qv_GetHoleFeatureInfoD(hole, 16, top) != 0) return false;
  qv_CSTransformPos(qv_GetHoleFeatureWPCS(hole), cs, top);
  *topZ = top[2];
  return true;
}
bool AxisZIn(int32_t hole, int32_t cs, double* axisZ) {
  double axis[3];
  if (qv_GetHoleFeatureInfoD(hole, 15, axis) != 0) return false;
  if (qv_CSTransformVec(qv_GetHoleFeatureWPCS(hole), cs, axis) != 0) return false;
  *axisZ = axis[2];
  return true;
}

// False with readFailed set means the segment could not be read, false without it a mismatch. The
// flag is not cleared here, so the caller sets it to false first. With no compare flag set, the
// first readable segment matches.
bool SegmentMatches(int32_t hole, int32_t segment, const HoleDepthRef& ref, bool* readFailed) {
  int32_t shape = 0;
  double data[6];
  uint8_t threaded = 0;
  if (qv_GetHoleFeatureSegmentData(hole, segment, &shape, data, &threaded) != 0) {
    *readFailed = true;
    return false;
  }
  const bool inch = qv_HoleFeatureIsInch(hole) != 0;
  // Lengths and diameters are compared without conversion, so an inch hole cannot match a metric
  // reference on either.
  if ((ref.compareLength || ref.compareDiameter) && inch != (ref.inch != 0)) return false;
  if (ref.compareLength && std::fabs(data[0] - ref.length) > 1e-6) return false;
  if (ref.compareDiameter && std::fabs(data[1] - ref.startDiameter) > 1e-6) return false;
  if (ref.compareAngle && std::fabs(data[3] - ref.taperAngle) > 1e-4) return false;
  if (ref.compareShapeThread) {
    if (shape != ref.shape) return false;
    const bool plainBoth = !threaded && !ref.threaded;
    const bool threadedBoth = threaded && ref.threaded && inch == (ref.inch != 0) &&
                              std::fabs(data[5] - ref.pitch) <= kThreadPitchMatch;
    if (!plainBoth && !threadedBoth) return false;
  }
  return true;
}

// A workgroup whose state cannot be read counts as hidden, which becomes status 2 in
// qv_ValidateHoleFeature.
bool WorkgroupShown(int32_t wg) {
  uint8_t visible = 0;
  return qv_GetWGVisible(wg, &visible) == 0 && visible != 0;
}

}  // namespace

int32_t HoleTypeOfSegments(const std::vector<HoleSegment>& segments) { return TypeOfSegments(segments); }

// Does not test bottomType; qv_ReverseHoleFeature does so before calling. Example: a plain style 2
// segment of 12 from 0 to 5 over a plain style 1 segment of 8 from 5 to 20 becomes the 8 from 0 to
// 15 and the 12 from 15 to 20, and the type goes from 4 to 8.
void ReverseHoleRecord(HoleFeatureRec& r) {
  for (int i = 0; i < 3; ++i) {
    std::swap(r.topPoint[i], r.bottomPoint[i]);
    r.axis[i] = -r.axis[i];
  }
  const double tol = kHoleDiaTolerance;
  const std::vector<HoleSegment> former = r.segments;
  std::vector<HoleSegment> rebuilt;
  double running = 0;
  for (size_t k = former.size(); k-- > 0;) {
    HoleSegment s = former[k];
    if (std::fabs(s.startDiameter - s.endDiameter) > tol) std::swap(s.startDiameter, s.endDiameter);
    const double length = s.endDepth - s.startDepth;
    // The gap to the segment that lay below is added before this one is placed; an overlap counts
    // as no gap.
    if (k + 1 < former.size()) {
      const double gap = former[k + 1].startDepth - former[k].endDepth;
      if (gap > tol) running += gap;
    }
    s.startDepth = running;
    s.endDepth = running + length;
    running = s.endDepth;
    rebuilt.push_back(s);
  }
  r.segments = std::move(rebuilt);
  const int32_t type = TypeOfSegments(r.segments);
  if (type != r.holeType) r.holeType = type;
}

void InstallHoleFeatureQueries() {
  HoleFeatureQueries q;
  q.endDepth = qv_GetHFEndDepth;
  q.startDepth = qv_GetHFStartDepth;
  q.startLevels = qv_GetHFRStartLevels;
  q.setDepthFirstHole = qv_SetHFDepthFirstHole;
  q.topZ = qv_GetHoleTopZ;
  q.createHoleCS = qv_CreateHoleFeatureCS;
  q.infoD = qv_GetHoleFeatureInfoD;
  q.wpCS = qv_GetHoleFeatureWPCS;
  SetHoleFeatureQueries(q);
}

extern "C" {

// Only reports the type; the one stored in the record stays as it is.
int32_t qv_CalculateHoleType(int32_t hole) {
  const HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  const std::vector<HoleSegment> copy = r->segments;
  return TypeOfSegments(copy);
}

// Works on a copy that replaces the record only after the last test, so a refused hole keeps its
// old pitches, status and type. Segment faults are numbered from 1 at the top: a bad segStyle in
// the second segment returns 201, a bad segKind there 200.
int32_t qv_ValidateHoleFeature(int32_t hole) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  HoleFeatureRec c = *r;
  if (c.importKind < 1 || c.importKind > 6) return 2;
  if (c.ownerKind != 1 && c.ownerKind != 2) return 4;
  if (c.bottomType < 1 || c.bottomType > 5) return 18;
  if (c.segments.empty()) return 19;
  for (size_t k = 0; k < c.segments.size(); ++k) {
    HoleSegment& s = c.segments[k];
    const int32_t number = int32_t(k + 1);
    if (s.segKind != 1 && s.segKind != 2) return 100 * number;
    if (s.segStyle < 1 || s.segStyle > 3) return 100 * number + 1;
    // A missing pitch is looked up by start diameter in the table of the hole's units, which is
    // loaded again if the held one has the other units or no rows. The field then holds
    // LookupThreadPitch's result, for an inch table 25.4 divided by the table value. With no table
    // it becomes 0 and validation goes on.
    if (s.segKind == 2 && s.threadsPerInch <= 0.0001) {
      const bool inch = c.isInch == 1;
      if (HeldThreadTable().inch != inch || HeldThreadTable().rows.empty()) LoadThreadTable(inch);
      s.threadsPerInch = LookupThreadPitch(HeldThreadTable(), s.startDiameter);
    }
  }
  if (c.ownerKind == 1) {
    int32_t cs = 0, wp = 0;
    // The upper bound keeps the cast to int16_t from changing the number, so it must be tested
    // before qv_GetCSWP is called.
    if (qv_GetGeoCS(c.geoKey, &cs) != 0 || cs <= 0 || cs > INT16_MAX ||
        qv_GetCSWP(int16_t(cs), &wp) != 0)
      return 8;
    c.csNumber = cs;
    c.workPiece = wp;
    c.status = WorkgroupShown(c.workgroup) ? 1 : 2;
  } else {
    int32_t wp = 0, cs = 0;
    if (c.solid <= 0 || qvi_GetSolidWP(c.solid, &wp) != 0 || qv_GetSolCS(c.solid, &cs) != 0)
      return 5;
    c.csNumber = cs;
    c.workPiece = wp;
    // Being in the bag goes before the solid's own status: 3 is stored even if GetSolidStatus
    // would have led to 5.
    c.status = qv_IsSolInBag(c.solid) == 1 ? 3 : GetSolidStatus(c.solid) == 3 ? 5 : 1;
  }
  // A stored type from 1 to 9 is kept even where the segments would give another; only one outside
  // that range is worked out anew.
  if (c.holeType < 1 || c.holeType > 9) c.holeType = TypeOfSegments(c.segments);
  const size_t n = c.segments.size();
  // A type just worked out always fits these limits, so code 3 can only come from a type that was
  // already in the record.
  const bool fits = c.holeType == 9 || (c.holeType == 1 && n <= 2) ||
                    (c.holeType >= 2 && c.holeType <= 8 && n <= 3);
  if (!fits) return 3;
  *r = std::move(c);
  return 0;
}

// Returns 1 when the holes agree in the chosen test: 1 style and thread, 2 diameters, 3 lengths, 4
// the third component of item 17. The tens digit of a two-digit negative result names the test
// that failed, except -11, a different number of segments, which tests 1 to 3 share.
int32_t qv_GroupSameBoreInfo(int32_t hole1, int32_t hole2, int32_t test, double tolerance) {
  if (test == 4) {
    double a[3], b[3];
    if (qv_GetHoleFeatureInfoD(hole1, 17, a) != 0) return -41;
    if (qv_GetHoleFeatureInfoD(hole2, 17, b) != 0) return -42;
    return std::fabs(a[2] - b[2]) > tolerance ? -43 : 1;
  }
  const HoleFeatureRec* x = ApiHoleRec(hole1);
  const HoleFeatureRec* y = ApiHoleRec(hole2);
  if (!x || !y) return -1;
  if (x->segments.size() != y->segments.size()) return -11;
  for (size_t k = 0; k < x->segments.size(); ++k) {
    const HoleSegment& s = x->segments[k];
    const HoleSegment& t = y->segments[k];
    switch (test) {
      case 1: {
        if (s.segStyle != t.segStyle || (s.segKind == 2) != (t.segKind == 2)) return -12;
        // Negative pitches count as 0, so stored values of -1 and 0 are equal here.
        if (s.segKind == 2 &&
            std::fabs(std::max(0.0, s.threadsPerInch) - std::max(0.0, t.threadsPerInch)) > kThreadPitchMatch)
          return -13;
        break;
      }
      case 2:
        if (std::fabs(s.startDiameter - t.startDiameter) > tolerance) return -22;
        if (std::fabs(s.endDiameter - t.endDiameter) > tolerance) return -23;
        break;
      case 3:
        // The last segment's length is left out, so two holes that differ only in how deep they
        // end still agree.
        if (k + 1 < x->segments.size() &&
            std::fabs((s.endDepth - s.startDepth) - (t.endDepth - t.startDepth)) > tolerance)
          return -32;
        break;
      default: return 0;
    }
  }
  return 1;
}

// Builds the reference that modes 4 and 5 of qv_GetHFEndDepth use to find the like segment in
// other holes.
int32_t qv_SetHFDepthFirstHole(int32_t hole, int32_t segment, int32_t matchOthers,
                               int32_t compareLength, int32_t compareDiameter,
                               int32_t compareAngle, int32_t compareShapeThread, HoleDepthRef* out) {
  if (!out) return -1;
  std::memset(out, 0, sizeof *out);
  out->hole = hole;
  out->inch = qv_HoleFeatureIsInch(hole);
  out->matchOthers = uint8_t(matchOthers);
  out->compareLength = uint8_t(compareLength);
  out->compareDiameter = uint8_t(compareDiameter);
  out->compareAngle = uint8_t(compareAngle);
  out->compareShapeThread = uint8_t(compareShapeThread);
  int32_t shape = 0;
  double data[6];
  uint8_t threaded = 0;
  if (qv_GetHoleFeatureSegmentData(hole, segment, &shape, data, &threaded) != 0) {
    // An unreadable segment is still a success for the caller: the reference falls back to segment
    // 1, with shape -1 as the mark.
    out->segment = 1;
    out->shape = -1;
    return 0;
  }
  out->segment = segment;
  out->length = data[0];
  out->startDiameter = data[1];
  out->taperAngle = data[3];
  out->shape = shape;
  out->threaded = threaded;
  out->pitch = threaded ? data[5] : 0;
  return 0;
}

// Modes 0 to 3 pick a depth from the hole's own segments, 4 and 5 from the segment the reference
// names or matches. With relative set the result is a Z in cs, otherwise a depth. Returns -1 on a
// failed read or bad argument.
int32_t qv_GetHFEndDepth(int32_t unused, uint8_t relative, const HoleDepthRef* reference,
                         int32_t hole, int32_t mode, int32_t cs, double* depth,
                         double* startDiameter, double* endDiameter) {
  (void)unused;
  HoleFeatureRec* r = ApiHoleRec(hole);
  double topZ = 0;
  int32_t count = 0;
  if (!r || !depth || !startDiameter || !endDiameter || !TopZIn(hole, cs, &topZ) ||
      qv_GetHoleFeatureInfoI(hole, 19, &count) != 0)
    return -1;
  const std::vector<HoleSegment>& segs = r->segments;
  int32_t s = 1;
  double v = 0;
  // Mode 0 changes neither s nor v: depth 0 with the first segment's diameters. Mode 1 gives the
  // same when no segment changes its diameter.
  if (mode >= 0 && mode <= 3) {
    if (mode == 1) {
      for (size_t k = 0; k < segs.size(); ++k)
        if (std::fabs(segs[k].startDiameter - segs[k].endDiameter) > kHoleDiaTolerance) {
          s = int32_t(k + 1);
          v = segs[k].endDepth;
          break;
        }
    } else if (mode == 2) {
      bool found = false;
      for (size_t k = 0; k < segs.size() && !found; ++k)
        if (std::fabs(segs[k].startDiameter - segs[k].endDiameter) <= kHoleDiaTolerance) {
          s = int32_t(k + 1);
          v = segs[k].endDepth;
          found = true;
        }
      if (!found && !segs.empty()) v = segs[0].endDepth;
    } else if (mode == 3) {
      if (segs.empty()) return -1;
      s = int32_t(segs.size());
      // A last segment ending at 30 with a tip depth of 3 and an extraValue of 1 gives 32.
      v = segs.back().endDepth + HoleTipDepth(*r) - r->extraValue;
    }
    if (qv_GetHoleSegmentInfoD(hole, s, 4, startDiameter) != 0 ||
        qv_GetHoleSegmentInfoD(hole, s, 5, endDiameter) != 0)
      return -1;
    if (!relative) {
      *depth = v;
      return 0;
    }
    // The axis points out of the hole, so depth is taken off along it: top 50, axis Z 1 and depth
    // 20 give 30.
    double axisZ = 0;
    if (!AxisZIn(hole, cs, &axisZ)) return -1;
    *depth = topZ - axisZ * v;
    return 0;
  }
  if (mode != 4 && mode != 5) return -1;
  if (!reference) return -1;
  // The reference hole itself skips the search and uses the stored segment number; in other holes
  // the first match from the top wins.
  if (reference->matchOthers && hole != reference->hole) {
    s = 0;
    for (int32_t k = 1; k <= count && s == 0; ++k) {
      bool failed = false;
      if (SegmentMatches(hole, k, *reference, &failed)) s = k;
      if (failed) return -1;
    }
    // Kept apart from -1: the hole was readable but has no segment like the reference.
    if (s == 0) return -999;
  } else {
    s = reference->segment;
  }
  if (qv_GetHoleSegmentInfoD(hole, s, mode == 4 ? 6 : 7, &v) != 0 ||
      qv_GetHoleSegmentInfoD(hole, s, 4, startDiameter) != 0 ||
      qv_GetHoleSegmentInfoD(hole, s, 5, endDiameter) != 0)
    return -1;
  *depth = relative ? topZ - v : v;
  return 0;
}

int32_t qv_GetHFStartDepth(uint8_t relative, const HoleDepthRef* reference, int32_t hole,
                           int32_t startType, int32_t cs, double* depth) {
  // Without a reference the copy is all zero, so modes 4 and 5 would ask for segment 0; mode 0
  // does not look at it.
  HoleDepthRef copy{};
  if (reference) copy = *reference;
  const int32_t mode = startType == 2 ? 4 : startType == 3 ? 5 : 0;
  // Not handed on, but qv_GetHFEndDepth refuses null diameter pointers.
  double d1 = 0, d2 = 0;
  return qv_GetHFEndDepth(0, relative, &copy, hole, mode, cs, depth, &d1, &d2);
}

// The start level lies item 12 above the top along the axis: top 50, axis Z 1 and height 5 give
// 55. Either output may be null, and neither is written on failure.
int32_t qv_GetHFRStartLevels(int32_t hole, int32_t cs, double* topZ, double* startZ) {
  double top = 0, axisZ = 0, height = 0;
  if (!TopZIn(hole, cs, &top) || !AxisZIn(hole, cs, &axisZ) ||
      qv_GetHoleFeatureInfoD(hole, 12, &height) != 0)
    return -1;
  if (topZ) *topZ = top;
  if (startZ) *startZ = top + axisZ * height;
  return 0;
}

int32_t qv_ReverseHoleFeature(int32_t hole) {
  if (!HoleExists(hole)) return -1;
  HoleFeatureRec& r = HoleFeatureTable()[size_t(hole)];
  // Only bottom type 2, a through hole, can be turned round; others are left untouched.
  if (r.bottomType != 2) return -1;
  ReverseHoleRecord(r);
  return 0;
}

}  // extern "C"
