/*
 * Reads and changes entities named by a GeoRef, whatever their kind. Points, lines, circles and
 * curves are packed byte records: RecordIn finds the bytes, and they are either decoded, changed
 * and encoded back, or touched directly at a field offset. Solids, holes and annotations are
 * reached through optional hooks and the annotation list, and a hook that is not installed gives a
 * neutral answer. Calls that take no workgroup number look up stored records in the current
 * workgroup, unless a scratch flag sends them to the shared solution block. Positions are
 * converted between coordinate systems on local copies, so the caller's output is filled only on
 * success.
 */
#include "geometry/entity_access.h"

#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/geo_helpers.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Byte offsets of the fields shared by the four record kinds.
struct Fields {
  // Status is a 4-byte integer, selected a single byte and cs a 2-byte integer. At attr six bytes
  // follow one another: the attribute byte, the colour byte and the 4-byte attribute set index.
  int32_t status, selected, cs, attr;
};
// Some offsets are odd, such as 39 for a point's cs, so the multi-byte fields go through lecodec
// instead of typed pointers.
constexpr Fields kPointFields{30, 34, 39, 42};
constexpr Fields kLineFields{74, 78, 79, 85};
constexpr Fields kCircleFields{101, 105, 106, 112};
constexpr Fields kCurveFields{62, 67, 68, 106};

// A null result is how callers tell the four record kinds from holes, solids and annotations,
// which need their own branch.
const Fields* FieldsOf(int32_t type) {
  switch (type) {
    case kGeoPoint: return &kPointFields;
    case kGeoLine: return &kLineFields;
    case kGeoCircle: return &kCircleFields;
    case kGeoCurve: return &kCurveFields;
    default: return nullptr;
  }
}

// Scratch tables: counts and records in the stored layout.
// They are the constructions' solution block: one block for the program.
static_assert(kScratchPoints == kSolutionPointRoom && kScratchLines == kSolutionLineRoom &&
              kScratchCircles == kSolutionCircleRoom);
// ScratchRecord hands out rows of the block as if they were stored records, and the same codecs
// and field offsets are used on both, so the record sizes have to agree.
static_assert(kPointRecSize == kPointRecordSize && kLineRecSize == kLineRecordSize &&
              kCircleRecSize == kCircleRecordSize);

// The count of scratch records of a type (point, line or circle), in the block's packed layout.
int16_t ScratchCount(int32_t type) {
  // Whatever is neither a point nor a line is taken for a circle, so callers must rule out other
  // types first.
  const SolutionBlock& b = ScratchTables();
  return type == kGeoPoint ? b.pointCount : type == kGeoLine ? b.lineCount : b.circleCount;
}

void SetScratchCount(int32_t type, int16_t n) {
  SolutionBlock& b = ScratchTables();
  if (type == kGeoPoint) b.pointCount = n;
  else if (type == kGeoLine) b.lineCount = n;
  else b.circleCount = n;
}

// Slot 1 is row 0 of its table. The slot is held against the current count, not against the
// table's room, so the count has to be raised with SetScratchCounts before a new scratch record
// can be written.
uint8_t* ScratchRecord(int32_t type, int32_t slot) {
  if (type < kGeoPoint || type > kGeoCircle) return nullptr;
  if (slot < 1 || slot > ScratchCount(type)) return nullptr;
  SolutionBlock& b = ScratchTables();
  switch (type) {
    case kGeoPoint: return b.points[slot - 1];
    case kGeoLine: return b.lines[slot - 1];
    default: return b.circles[slot - 1];
  }
}

// The bytes of a record, or null when the slot is not in range.
uint8_t* RecordIn(int16_t wg, int32_t type, int32_t slot, bool scratch) {
  // Curves have no scratch table, so the flag is ignored for them and the workgroup's own curve is
  // used.
  if (scratch && type != kGeoCurve) return ScratchRecord(type, slot);
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, type, &count);
  if (!data || slot < 1 || slot > count) return nullptr;
  // Unlike in the scratch tables, slot n lies n whole records into the array: with records of 100
  // bytes slot 3 would start at byte 300. The place of slot 0 is refused above, and count is
  // itself a usable slot.
  return data + size_t(slot) * size_t(GeoRecSize(type));
}

uint8_t* Record(int32_t type, int32_t slot, bool scratch = false) {
  return RecordIn(GetCurWG(), type, slot, scratch);
}

// This is the highest slot number and includes deleted entities; CountLive gives the number still
// in use.
int32_t SlotCount(int16_t wg, int32_t type) {
  int32_t count = 0;
  WGArrayData(wg, type, &count);
  return count;
}

// Looks at the status field alone, without decoding the records. The type must be one of the four
// record kinds, because f is used without a null test.
int32_t CountLive(int16_t wg, int32_t type) {
  int32_t count = 0;
  const uint8_t* data = WGArrayData(wg, type, &count);
  if (!data) return 0;
  const Fields* f = FieldsOf(type);
  const size_t size = size_t(GeoRecSize(type));
  int32_t live = 0;
  for (int32_t slot = 1; slot <= count; ++slot) {
    if (!IsDeletedStatus(lecodec::GetI32(data + size * size_t(slot) + size_t(f->status)))) ++live;
  }
  return live;
}

const GeoServiceHooks& Hooks() { return GetGeoServiceHooks(); }

// A 0 on either side means that no system is set, so the coordinates are taken as they stand: 0 to
// 5 and 3 to 3 convert nothing, 3 to 5 does.
bool NeedsConversion(int16_t from, int16_t to) { return from != 0 && to != 0 && from != to; }

// Converts p from one CS to another when both are set and differ.
bool Convert(double* p, int16_t from, int16_t to) {
  // True also when there was nothing to convert; false only when a needed conversion failed.
  return !NeedsConversion(from, to) || TransformPosCS(p, from, to);
}

void Copy3(void* dst, const void* src) { std::memcpy(dst, src, 3 * sizeof(double)); }

// Whatever is not a dimension gets 3, so callers make sure first that the reference is an
// annotation.
int32_t AnnotationKind(const GeoRef& ref) { return ref.type == kGeoDimension ? 2 : 3; }

}  // namespace

// ---- Records and counts ---------------------------------------------------------------------

bool GetPointRecord(int32_t slot, bool scratch, trPoint& out) {
  // Only the range is checked, so a deleted slot is decoded like any other and callers that care
  // must look at its status. Out of range, out keeps its old content.
  const uint8_t* p = Record(kGeoPoint, slot, scratch);
  if (p) DecodePoint(p, out);
  return p != nullptr;
}
bool GetLineRecord(int32_t slot, bool scratch, trLine& out) {
  const uint8_t* p = Record(kGeoLine, slot, scratch);
  if (p) DecodeLine(p, out);
  return p != nullptr;
}
bool GetCircleRecord(int32_t slot, bool scratch, trCircle& out) {
  const uint8_t* p = Record(kGeoCircle, slot, scratch);
  if (p) DecodeCircle(p, out);
  return p != nullptr;
}
bool GetCurveRecord(int32_t slot, trCurve& out) {
  const uint8_t* p = Record(kGeoCurve, slot);
  if (p) DecodeCurve(p, out);
  return p != nullptr;
}
// Writes into an existing slot and cannot append one. It does not mark the workgroup's list as
// changed; a caller such as SetGeoConnect does that after a successful put.
bool PutPointRecord(int32_t slot, bool scratch, const trPoint& rec) {
  uint8_t* p = Record(kGeoPoint, slot, scratch);
  if (p) EncodePoint(rec, p);
  return p != nullptr;
}
bool PutLineRecord(int32_t slot, bool scratch, const trLine& rec) {
  uint8_t* p = Record(kGeoLine, slot, scratch);
  if (p) EncodeLine(rec, p);
  return p != nullptr;
}
bool PutCircleRecord(int32_t slot, bool scratch, const trCircle& rec) {
  uint8_t* p = Record(kGeoCircle, slot, scratch);
  if (p) EncodeCircle(rec, p);
  return p != nullptr;
}
bool PutCurveRecord(int32_t slot, const trCurve& rec) {
  uint8_t* p = Record(kGeoCurve, slot);
  if (p) EncodeCurve(rec, p);
  return p != nullptr;
}

int32_t GetPointCount(bool scratch) {
  return scratch ? ScratchCount(kGeoPoint) : SlotCount(GetCurWG(), kGeoPoint);
}
int32_t GetLineCount(bool scratch) {
  return scratch ? ScratchCount(kGeoLine) : SlotCount(GetCurWG(), kGeoLine);
}
int32_t GetCircleCount(bool scratch) {
  return scratch ? ScratchCount(kGeoCircle) : SlotCount(GetCurWG(), kGeoCircle);
}
int32_t GetCurveCount(bool scratch) { return scratch ? 0 : SlotCount(GetCurWG(), kGeoCurve); }

int32_t GetSolidSlotCount() {
  const int16_t sg = CurrentSG(GetCurWG());
  // Without the hook the count is 0, which also makes IsGeoRefInRange refuse every solid.
  if (sg < 0 || !Hooks().solidSlotCount) return 0;
  return Hooks().solidSlotCount(sg);
}

// Holes and annotations give 0 here, which does not mean that there are none.
int32_t GetGeoSlotCount(int32_t type) {
  switch (type) {
    case kGeoPoint:
    case kGeoLine:
    case kGeoCircle:
    case kGeoCurve: return SlotCount(GetCurWG(), type);
    case kGeoSolid: return GetSolidSlotCount();
    default: return 0;
  }
}

int32_t CountLivePoints(int16_t wg) { return CountLive(wg, kGeoPoint); }
int32_t CountLiveLines(int16_t wg) { return CountLive(wg, kGeoLine); }
int32_t CountLiveCircles(int16_t wg) { return CountLive(wg, kGeoCircle); }
int32_t CountLiveCurves(int16_t wg) { return CountLive(wg, kGeoCurve); }

// Looks at group 1 only, the one CurrentSG gives for every workgroup above 0. Solids of group 0,
// which goes with workgroup 0, are not counted.
int32_t CountLiveSolids() {
  if (!Hooks().solidSlotCount || !Hooks().solidStatus) return 0;
  int32_t live = 0;
  const int32_t n = Hooks().solidSlotCount(1);
  for (int32_t s = 1; s <= n; ++s) {
    if (!IsDeletedStatus(Hooks().solidStatus(1, s))) ++live;
  }
  return live;
}

// Workgroup 0 has group 0 and all higher ones share group 1, so workgroups 1 and 7 give the same
// result. Callers have to test for the -1 before they pass the group to a hook.
int16_t CurrentSG(int16_t wg) {
  if (wg < 0) {
    DiagnosticReport("Problem: ", "[CurrentSG]", " WG = - 1");
    return -1;
  }
  return wg == 0 ? 0 : 1;
}

// The counts are clamped to the tables' room because ScratchRecord trusts them as its bound; a
// negative count becomes 0. The records themselves are not cleared, so raising a count brings back
// whatever the rows held.
void SetScratchCounts(int16_t points, int16_t lines, int16_t circles) {
  SetScratchCount(kGeoPoint, std::clamp<int16_t>(points, 0, kScratchPoints));
  SetScratchCount(kGeoLine, std::clamp<int16_t>(lines, 0, kScratchLines));
  SetScratchCount(kGeoCircle, std::clamp<int16_t>(circles, 0, kScratchCircles));
}

void ClearScratchTables() {
  // The loop needs point, line and circle to have consecutive type numbers, since FieldsOf is used
  // without a null test.
  for (int32_t type = kGeoPoint; type <= kGeoCircle; ++type) {
    // The selected bytes are reset before the count drops to 0, because ScratchRecord returns null
    // for slots beyond the count. The other bytes of each record stay as they are.
    for (int32_t slot = 1; slot <= ScratchCount(type); ++slot) {
      ScratchRecord(type, slot)[FieldsOf(type)->selected] = 0;
    }
    SetScratchCount(type, 0);
  }
}

// ---- Validity -------------------------------------------------------------------------------

bool IsGeoRefInRange(const GeoRef& ref, bool scratch) {
  switch (ref.type) {
    case kGeoPoint:
    case kGeoLine:
    case kGeoCircle:
    case kGeoCurve: {
      const int32_t count = scratch ? (ref.type == kGeoCurve ? 0 : ScratchCount(ref.type))
                                    : SlotCount(GetCurWG(), ref.type);
      return ref.slot >= 1 && ref.slot <= count;
    }
    case kGeoHole:
      // The hook alone decides whether a hole exists, so without it every hole is out of range.
      return ref.slot > 0 && Hooks().isValidHoleIndex && Hooks().isValidHoleIndex(ref.slot);
    case kGeoSolid: return ref.slot >= 1 && ref.slot <= GetSolidSlotCount();
    // Any slot passes for an annotation here; the comparison with the list's length is made in
    // GetGeoStatus.
    case kGeoDimension:
    case kGeoText: return true;
    default: return false;
  }
}

int32_t GetGeoStatus(int16_t wg, const GeoRef& ref) {
  if (const Fields* f = FieldsOf(ref.type)) {
    // The lookup uses the wg that was passed in, not the current one. A slot outside the array
    // reads as kGeoFree, the same as an entity of unknown type.
    const uint8_t* p = RecordIn(wg, ref.type, ref.slot, false);
    return p ? lecodec::GetI32(p + f->status) : kGeoFree;
  }
  switch (ref.type) {
    // A hole is reported live whatever its number, so IsGeoNotDeleted alone says nothing about
    // one; the real test is in IsGeoRefInRange.
    case kGeoHole: return kGeoLive;
    case kGeoSolid: {
      const int16_t sg = CurrentSG(wg);
      return sg >= 0 && Hooks().solidStatus ? Hooks().solidStatus(sg, ref.slot) : kGeoFree;
    }
    case kGeoDimension:
    case kGeoText: {
      const AnnotationList* list = GetWGAnnotations(wg);
      const bool held = list && ref.slot >= 1 && ref.slot <= list->Count(AnnotationKind(ref));
      return held ? kGeoLive : kGeoFree;
    }
    default: return kGeoFree;
  }
}

bool IsGeoNotDeleted(int16_t wg, const GeoRef& ref) { return !IsDeletedStatus(GetGeoStatus(wg, ref)); }

// Both halves are needed: for a hole only the range test means something, for an annotation only
// the status, and for a record kind a slot can be in range and still be deleted.
bool IsValidGeo(const GeoRef& ref) {
  return IsGeoRefInRange(ref, false) && IsGeoNotDeleted(GetCurWG(), ref);
}

bool IsAnnotationRef(const GeoRef& ref) { return ref.type == kGeoDimension || ref.type == kGeoText; }

// True for a live, joined point whose two references are equal, that is, one entity is named on
// both sides of the point.
bool IsSelfJoinPoint(const GeoRef& ref) {
  if (ref.type != kGeoPoint) return false;
  trPoint p;
  if (!GetPointRecord(ref.slot, false, p) || IsDeletedStatus(p.status)) return false;
  return p.joined == 1 && p.ref1 == p.ref2;
}

// ---- Selection ------------------------------------------------------------------------------

bool IsGeoSelected(const GeoRef& ref, bool scratch) {
  if (const Fields* f = FieldsOf(ref.type)) {
    const uint8_t* p = Record(ref.type, ref.slot, scratch && ref.type != kGeoCurve);
    // Any nonzero byte counts as selected, while SetGeoSelected stores just 0 or 1.
    return p && p[f->selected] != 0;
  }
  switch (ref.type) {
    case kGeoHole: return Hooks().isHoleFeatureSelected && Hooks().isHoleFeatureSelected(ref.slot);
    case kGeoSolid: {
      const int16_t sg = CurrentSG(GetCurWG());
      return sg >= 0 && Hooks().solidSelected && Hooks().solidSelected(sg, ref.slot);
    }
    case kGeoDimension:
    case kGeoText: {
      AnnotationList* list = GetWGAnnotations(GetCurWG());
      // The annotation hooks take list indices from 0, so slot 1 of the reference is passed as 0.
      return list && Hooks().annotationSelected &&
             Hooks().annotationSelected(list, AnnotationKind(ref), ref.slot - 1);
    }
    default: return false;
  }
}

// The byte is written in place and the list is not marked as changed, unlike in the setters for
// joins and attributes. For the other kinds the call does nothing when the hook is missing.
void SetGeoSelected(const GeoRef& ref, bool on, bool scratch) {
  if (const Fields* f = FieldsOf(ref.type)) {
    if (uint8_t* p = Record(ref.type, ref.slot, scratch && ref.type != kGeoCurve)) {
      p[f->selected] = on ? 1 : 0;
    }
    return;
  }
  switch (ref.type) {
    case kGeoHole:
      if (Hooks().setHoleFeatureSelected) Hooks().setHoleFeatureSelected(ref.slot, on);
      break;
    case kGeoSolid: {
      const int16_t sg = CurrentSG(GetCurWG());
      if (sg >= 0 && Hooks().setSolidSelected) Hooks().setSolidSelected(sg, ref.slot, on);
      break;
    }
    case kGeoDimension:
    case kGeoText: {
      AnnotationList* list = GetWGAnnotations(GetCurWG());
      if (list && Hooks().setAnnotationSelected) {
        Hooks().setAnnotationSelected(list, AnnotationKind(ref), ref.slot - 1, on);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Coordinate systems ---------------------------------------------------------------------

int16_t GetGeoCS(const GeoRef& ref) {
  // The answer falls back to 1 when the entity is not found, when a hook is missing and for kinds
  // without a CS here, such as holes. A result of 1 is therefore no proof that the entity exists.
  if (const Fields* f = FieldsOf(ref.type)) {
    const uint8_t* p = Record(ref.type, ref.slot);
    return p ? lecodec::GetI16(p + f->cs) : 1;
  }
  if (ref.type == kGeoSolid) {
    const int16_t sg = CurrentSG(GetCurWG());
    return sg >= 0 && Hooks().solidCS ? Hooks().solidCS(sg, ref.slot) : 1;
  }
  if (IsAnnotationRef(ref)) {
    AnnotationList* list = GetWGAnnotations(GetCurWG());
    if (list && Hooks().annotationCS) return Hooks().annotationCS(list, AnnotationKind(ref), ref.slot - 1);
  }
  return 1;
}

// For the four record kinds only the CS number is written and the coordinates keep their values. A
// caller that wants the entity to stay where it is must convert the coordinates itself, as the
// Put...InCS functions do.
void SetGeoCS(const GeoRef& ref, int16_t cs) {
  if (const Fields* f = FieldsOf(ref.type)) {
    if (uint8_t* p = Record(ref.type, ref.slot)) lecodec::PutI16(p + f->cs, cs);
    return;
  }
  if (ref.type == kGeoSolid) {
    const int16_t sg = CurrentSG(GetCurWG());
    if (sg >= 0 && Hooks().setSolidCS) Hooks().setSolidCS(sg, ref.slot, cs);
  } else if (IsAnnotationRef(ref)) {
    AnnotationList* list = GetWGAnnotations(GetCurWG());
    if (list && Hooks().setAnnotationCS) {
      Hooks().setAnnotationCS(list, AnnotationKind(ref), ref.slot - 1, cs);
      list->MarkChanged();  // the CS lives in the stored record
    }
  }
}

namespace {

// Stored position of an entity: which 0 start, 1 end, 2 centre. The curve case is separate.
bool StoredPos(const GeoRef& ref, int which, double* out, int16_t* cs) {
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      // A point has a start only. Asking for its end fails, which is why GetGeoEndInCS returns
      // false for points.
      if (which == 2 || !GetPointRecord(ref.slot, false, p)) return false;
      if (which == 1) return false;
      out[0] = p.x;
      out[1] = p.y;
      out[2] = p.z;
      *cs = p.cs;
      return true;
    }
    case kGeoLine: {
      trLine l;
      if (which == 2 || !GetLineRecord(ref.slot, false, l)) return false;
      Copy3(out, which == 0 ? l.start : l.end);
      *cs = l.cs;
      return true;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(ref.slot, false, c)) return false;
      Copy3(out, which == 0 ? c.start : which == 1 ? c.end : c.centre);
      *cs = c.cs;
      return true;
    }
    default: return false;
  }
}

bool PosInCS(const GeoRef& ref, int which, int16_t cs, double* out) {
  // A curve record holds no end positions: they are computed from the spline at the parameters t0
  // and t1. CurvePointAt is given the target system, so no Convert follows. The centre case falls
  // through to StoredPos, which refuses curves.
  if (ref.type == kGeoCurve && which != 2) {
    trCurve c;
    if (!GetCurveRecord(ref.slot, c)) return false;
    return CurvePointAt(GetCurWG(), ref.slot, which == 0 ? c.t0 : c.t1, cs, out);
  }
  double p[3];
  int16_t from = 0;
  // Reading and converting work on p, so out stays untouched if either fails.
  if (!StoredPos(ref, which, p, &from) || !Convert(p, from, cs)) return false;
  Copy3(out, p);
  return true;
}

// Writes a position given in cs into the entity's own CS.
bool SetPos(const GeoRef& ref, int which, int16_t cs, const double* point) {
  double p[3];
  Copy3(p, point);
  // Curves end in the default branch and are refused, because their ends follow from the spline
  // and there is no field to store them in.
  switch (ref.type) {
    case kGeoPoint: {
      trPoint r;
      if (which != 0 || !GetPointRecord(ref.slot, false, r) || !Convert(p, cs, r.cs)) return false;
      r.x = p[0];
      r.y = p[1];
      r.z = p[2];
      return PutPointRecord(ref.slot, false, r);
    }
    case kGeoLine: {
      trLine r;
      if (which == 2 || !GetLineRecord(ref.slot, false, r) || !Convert(p, cs, r.cs)) return false;
      Copy3(which == 0 ? r.start : r.end, p);
      return PutLineRecord(ref.slot, false, r);
    }
    case kGeoCircle: {
      trCircle r;
      if (!GetCircleRecord(ref.slot, false, r) || !Convert(p, cs, r.cs)) return false;
      // Just the named position changes. Moving the centre leaves start, end and radius as stored,
      // so a caller that moves a whole arc must set each of them.
      Copy3(which == 0 ? r.start : which == 1 ? r.end : r.centre, p);
      return PutCircleRecord(ref.slot, false, r);
    }
    default: return false;
  }
}

}  // namespace

bool GetGeoStartInCS(const GeoRef& ref, int16_t cs, double* out) { return PosInCS(ref, 0, cs, out); }
bool GetGeoEndInCS(const GeoRef& ref, int16_t cs, double* out) { return PosInCS(ref, 1, cs, out); }
bool GetCircleCenterInCS(const GeoRef& ref, int16_t cs, double* out) {
  return ref.type == kGeoCircle && PosInCS(ref, 2, cs, out);
}

bool GetPointInCS(int32_t slot, int16_t cs, trPoint& out) {
  trPoint r;
  if (!GetPointRecord(slot, false, r)) return false;
  // A cs of 0 asks for the point in its own system. r is a decoded copy, so a failed conversion
  // changes neither the stored record nor out.
  if (cs != 0 && cs != r.cs && !SetPointCS(r, cs)) return false;
  out = r;
  return true;
}

bool GetLineInCS(int32_t slot, int16_t cs, bool useJoins, trLine& out) {
  trLine r;
  if (!GetLineRecord(slot, false, r)) return false;
  // As in GetPointInCS, 0 stands for the line's own system. With useJoins the ends come from the
  // joined points, so the result follows a point that has moved even if the line's stored ends
  // have not been updated.
  const int16_t target = cs == 0 ? r.cs : cs;
  if (useJoins && r.joined) {
    // The ends are the joined points' positions.
    double s[3], e[3];
    Copy3(s, r.start);
    Copy3(e, r.end);
    // A joined end arrives in the target system already, while an end without a valid join is
    // still in r.cs and needs Convert below. For a line in CS 2 wanted in CS 3 with only join1
    // valid, the start comes in CS 3 and just the end is converted from 2 to 3.
    if (IsValidGeo(r.join1) && !GetGeoStartInCS(r.join1, target, s)) return false;
    if (IsValidGeo(r.join2) && !GetGeoStartInCS(r.join2, target, e)) return false;
    if (!IsValidGeo(r.join1) || !IsValidGeo(r.join2)) {
      // An end without a valid joined point keeps its stored position, converted.
      if (!IsValidGeo(r.join1) && !Convert(s, r.cs, target)) return false;
      if (!IsValidGeo(r.join2) && !Convert(e, r.cs, target)) return false;
    }
    Copy3(r.start, s);
    Copy3(r.end, e);
    // The number is set directly because both ends are already in the target system; SetLineCS
    // would convert them a second time.
    r.cs = target;
  } else if (target != r.cs && !SetLineCS(r, target)) {
    return false;
  }
  out = r;
  return true;
}

bool GetCircleInCS(int32_t slot, int16_t cs, trCircle& out) {
  trCircle r;
  if (!GetCircleRecord(slot, false, r)) return false;
  if (r.joined) {
    double s[3], e[3];
    // Here the joined ends are fetched in the circle's own system, since SetCircleCS below
    // converts the record as a whole. A join that cannot be resolved is no failure: that end keeps
    // its stored position.
    if (IsValidGeo(r.join1) && GetGeoStartInCS(r.join1, r.cs, s)) Copy3(r.start, s);
    if (IsValidGeo(r.join2) && GetGeoStartInCS(r.join2, r.cs, e)) Copy3(r.end, e);
  }
  if (cs != 0 && cs != r.cs && !SetCircleCS(r, cs)) return false;
  // Comes after the conversion so that both ends take the centre's z in the final system. Joined
  // ends keep the z of their points.
  if (!r.joined) r.start[2] = r.end[2] = r.centre[2];
  out = r;
  return true;
}

// The slot keeps its stored system and rec is converted back to it. A point stored in CS 1, read
// in CS 3 and edited there is written in CS 1 again.
bool PutPointInCS(int32_t slot, const trPoint& rec) {
  trPoint stored;
  if (!GetPointRecord(slot, false, stored)) return false;
  trPoint r = rec;
  if (r.cs != stored.cs && !SetPointCS(r, stored.cs)) return false;
  return PutPointRecord(slot, false, r);
}

// If rec came from GetLineInCS with useJoins, its ends are the joined points' positions, so
// putting it back also refreshes the line's stored ends.
bool PutLineInCS(int32_t slot, const trLine& rec) {
  trLine stored;
  if (!GetLineRecord(slot, false, stored)) return false;
  trLine r = rec;
  if (r.cs != stored.cs && !SetLineCS(r, stored.cs)) return false;
  return PutLineRecord(slot, false, r);
}

// GetCircleInCS takes over joined ends without being asked, so reading a joined circle and putting
// it back stores those positions in its record.
bool PutCircleInCS(int32_t slot, const trCircle& rec) {
  trCircle stored;
  if (!GetCircleRecord(slot, false, stored)) return false;
  trCircle r = rec;
  if (r.cs != stored.cs && !SetCircleCS(r, stored.cs)) return false;
  return PutCircleRecord(slot, false, r);
}

bool SetGeoPosFromCS(const GeoRef& ref, int16_t cs, const double* point) { return SetPos(ref, 0, cs, point); }
bool SetGeoEndFromCS(const GeoRef& ref, int16_t cs, const double* point) {
  return ref.type != kGeoPoint && SetPos(ref, 1, cs, point);
}
bool SetCircleCenterFromCS(const GeoRef& ref, int16_t cs, const double* point) {
  return ref.type == kGeoCircle && SetPos(ref, 2, cs, point);
}

bool GetConnectedPointInCS(const GeoRef& ref, int32_t end, int16_t cs, double* out) {
  // A point is refused because its two references are not ends of its own, as those of a line,
  // circle or curve are.
  if (ref.type == kGeoPoint) return false;
  const GeoRef joined = GetGeoConnect(ref, end);
  // The range alone is tested here, not the status as in IsValidGeo. An end that was never joined
  // holds a reference that has to fail this test.
  if (!IsGeoRefInRange(joined, false)) return false;
  return GetGeoStartInCS(joined, cs, out);
}

double GetGeoAngle(const GeoRef& ref) {
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l)) return 0;
    // The angle is measured in the line's own XY plane from its stored ends. atan2 gives -180 to
    // 180, so a line pointing straight down comes out as -90 and is turned into 270 below.
    double a = std::atan2(l.end[1] - l.start[1], l.end[0] - l.start[0]) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which is brought back to 0 so that
    // the result stays below 360.
    return a >= 360.0 ? a - 360.0 : a;
  }
  if (ref.type == kGeoPoint) {
    trPoint p;
    // Only points of kind 1 carry an angle. Other points give 0, as does a missing record, so 0
    // can also mean that there is no angle.
    if (GetPointRecord(ref.slot, false, p) && p.kind == 1) return PointAngleOf(p);
  }
  return 0;
}

double GetGeoRadius(const GeoRef& ref) {
  if (ref.type == kGeoCircle) {
    trCircle c;
    return GetCircleRecord(ref.slot, false, c) ? c.radius : 0;
  }
  if (ref.type == kGeoSolid && Hooks().solidRadius) {
    const int16_t sg = CurrentSG(GetCurWG());
    return sg >= 0 ? Hooks().solidRadius(sg, ref.slot) : 0;
  }
  return 0;
}

bool GetGeoArcAngles(const GeoRef& ref, double* startDeg, double* endDeg) {
  trCircle c;
  if (ref.type != kGeoCircle || !GetCircleRecord(ref.slot, false, c)) return false;
  // Without joins there is no start or end to measure, and with a radius near zero the directions
  // from the centre would be meaningless.
  if (!c.joined || c.radius < xAccuracy) return false;
  const double a0 = std::atan2(c.start[1] - c.centre[1], c.start[0] - c.centre[0]) * 180.0 / M_PI;
  double a1 = std::atan2(c.end[1] - c.centre[1], c.end[0] - c.centre[0]) * 180.0 / M_PI;
  // With dir 1 the end is lifted above the start: 90 and -90 become 90 and 270. With dir 0 it is
  // brought below: -90 and 90 become -90 and -270. Equal angles give a full turn of 360 degrees
  // either way.
  if (c.dir == 1 && a1 <= a0) a1 += 360.0;
  if (c.dir == 0 && a1 >= a0) a1 -= 360.0;
  if (startDeg) *startDeg = a0;
  if (endDeg) *endDeg = a1;
  return true;
}

// ---- Joins ----------------------------------------------------------------------------------

GeoRef GetGeoConnect(const GeoRef& ref, int32_t end) {
  // Ends are numbered 1 and 2 here, against 0 and 1 for the positions in PosInCS. A wrong number
  // gives the same kNoGeoRef as a missing record.
  if (end != 1 && end != 2) return kNoGeoRef;
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      if (!GetPointRecord(ref.slot, false, p)) return kNoGeoRef;
      return end == 1 ? p.ref1 : p.ref2;
    }
    case kGeoLine: {
      trLine l;
      if (!GetLineRecord(ref.slot, false, l)) return kNoGeoRef;
      return end == 1 ? l.join1 : l.join2;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(ref.slot, false, c)) return kNoGeoRef;
      return end == 1 ? c.join1 : c.join2;
    }
    case kGeoCurve: {
      trCurve c;
      if (!GetCurveRecord(ref.slot, c)) return kNoGeoRef;
      return end == 1 ? c.join1 : c.join2;
    }
    default: return kNoGeoRef;
  }
}

void SetGeoConnect(const GeoRef& ref, const GeoRef& joined, int32_t end) {
  // Sets one reference on one side. Neither the joined entity's reference back nor the joined flag
  // is touched, so a complete join also needs the opposite call and SetGeoConnected.
  if (end != 1 && end != 2) return;
  bool done = false;
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      if (GetPointRecord(ref.slot, false, p)) {
        (end == 1 ? p.ref1 : p.ref2) = joined;
        done = PutPointRecord(ref.slot, false, p);
      }
      break;
    }
    case kGeoLine: {
      trLine l;
      if (GetLineRecord(ref.slot, false, l)) {
        (end == 1 ? l.join1 : l.join2) = joined;
        done = PutLineRecord(ref.slot, false, l);
      }
      break;
    }
    case kGeoCircle: {
      trCircle c;
      if (GetCircleRecord(ref.slot, false, c)) {
        (end == 1 ? c.join1 : c.join2) = joined;
        done = PutCircleRecord(ref.slot, false, c);
      }
      break;
    }
    case kGeoCurve: {
      trCurve c;
      if (GetCurveRecord(ref.slot, c)) {
        (end == 1 ? c.join1 : c.join2) = joined;
        done = PutCurveRecord(ref.slot, c);
      }
      break;
    }
    default:
      break;
  }
  // Reached with done set only after a successful put, so a bad reference does not flag the list.
  if (done) MarkWGListChanged(GetCurWG(), ref.type);
}

bool GeoIsConnected(const GeoRef& ref) {
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      // A point counts as joined only when its flag is exactly 1, while for the other kinds any
      // nonzero value will do.
      return GetPointRecord(ref.slot, false, p) && p.joined == 1;
    }
    case kGeoLine: {
      trLine l;
      return GetLineRecord(ref.slot, false, l) && l.joined != 0;
    }
    case kGeoCircle: {
      trCircle c;
      return GetCircleRecord(ref.slot, false, c) && c.joined != 0;
    }
    case kGeoCurve: {
      trCurve c;
      return GetCurveRecord(ref.slot, c) && c.joined != 0;
    }
    default: return false;
  }
}

// Switching the flag off leaves the references in place. GetLineInCS and GetCircleInCS look at the
// flag first, so they then go back to the stored ends.
void SetGeoConnected(const GeoRef& ref, bool on) {
  bool done = false;
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      if (GetPointRecord(ref.slot, false, p)) {
        p.joined = on ? 1 : 0;
        done = PutPointRecord(ref.slot, false, p);
      }
      break;
    }
    case kGeoLine: {
      trLine l;
      if (GetLineRecord(ref.slot, false, l)) {
        l.joined = on;
        done = PutLineRecord(ref.slot, false, l);
      }
      break;
    }
    case kGeoCircle: {
      trCircle c;
      if (GetCircleRecord(ref.slot, false, c)) {
        c.joined = on;
        done = PutCircleRecord(ref.slot, false, c);
      }
      break;
    }
    case kGeoCurve: {
      trCurve c;
      if (GetCurveRecord(ref.slot, c)) {
        c.joined = on;
        done = PutCurveRecord(ref.slot, c);
      }
      break;
    }
    default:
      break;
  }
  if (done) MarkWGListChanged(GetCurWG(), ref.type);
}

int32_t GetPointJoinFlag(int32_t slot) {
  trPoint p;
  return GetPointRecord(slot, false, p) ? p.joined : 0;
}

// Stores the number as given, including values other than 0 and 1, which GeoIsConnected does not
// take for joined.
void SetPointJoinFlag(int32_t slot, int32_t value) {
  trPoint p;
  if (!GetPointRecord(slot, false, p)) return;
  p.joined = value;
  PutPointRecord(slot, false, p);
}

// For kinds 5 to 8, both ends included, cref[2] is not treated as a centre reference: it is
// neither handed out nor overwritten below.
static bool IsSheetArcKind(int32_t kind) { return kind >= 5 && kind <= 8; }

GeoRef GetCircleCentreRef(const GeoRef& ref) {
  trCircle c;
  if (ref.type != kGeoCircle || !GetCircleRecord(ref.slot, false, c) || IsSheetArcKind(c.sheetKind)) {
    return kNoGeoRef;
  }
  return c.cref[2];
}

void SetCircleCentreRef(const GeoRef& ref, const GeoRef& value) {
  trCircle c;
  if (ref.type != kGeoCircle || !GetCircleRecord(ref.slot, false, c) || IsSheetArcKind(c.sheetKind)) {
    return;
  }
  c.cref[2] = value;
  PutCircleRecord(ref.slot, false, c);
}

bool IsGeoSheetDriven(const GeoRef& ref) {
  // Points keep their own sheet field and are asked here, because GetSheetKind answers 0 for them.
  if (ref.type == kGeoPoint) {
    trPoint p;
    return GetPointRecord(ref.slot, false, p) && p.sheet != 0;
  }
  return GetSheetKind(ref) != 0;
}

int32_t GetSheetKind(const GeoRef& ref) {
  if (ref.type == kGeoLine) {
    trLine l;
    return GetLineRecord(ref.slot, false, l) ? l.sheet : 0;
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    return GetCircleRecord(ref.slot, false, c) ? c.sheetKind : 0;
  }
  return 0;
}

uint16_t GetSheetRow(const GeoRef& ref) {
  // The row number overlays a construction reference: offset 126 of a line, 137 of a circle.
  if (ref.type == kGeoLine) {
    const uint8_t* p = Record(kGeoLine, ref.slot);
    // The cast turns a stored -1 into 0xFFFF, the value also returned for a missing record. On an
    // entity without a sheet kind these bytes belong to a reference, so callers should check
    // GetSheetKind first.
    return p ? uint16_t(lecodec::GetI16(p + 126)) : 0xFFFF;
  }
  if (ref.type == kGeoCircle) {
    const uint8_t* p = Record(kGeoCircle, ref.slot);
    return p ? uint16_t(lecodec::GetI16(p + 137)) : 0xFFFF;
  }
  return 0xFFFF;
}

// ---- Attributes -----------------------------------------------------------------------------

uint8_t* GetGeoAttrByte(int16_t wg, const GeoRef& ref) {
  // The result points into the stored record, so a write through it takes effect at once and the
  // caller has to mark the list. For the four record kinds the colour and the set index can be
  // reached from it as well; for a solid only the byte itself is used.
  if (const Fields* f = FieldsOf(ref.type)) {
    uint8_t* p = RecordIn(wg, ref.type, ref.slot, false);
    return p ? p + f->attr : nullptr;
  }
  if (ref.type == kGeoSolid && Hooks().solidAttrByte) {
    const int16_t sg = CurrentSG(GetCurWG());
    return sg >= 0 ? Hooks().solidAttrByte(sg, ref.slot) : nullptr;
  }
  return nullptr;
}

namespace {

// Without the hook the mode counts as off, and the functions ending in Now then report nothing as
// hidden.
bool CustomDisplayOn() { return Hooks().customDisplayMode && Hooks().customDisplayMode() != 0; }

// Applies (byte & keep) | set to the attribute byte and marks the list changed.
bool ChangeAttr(int16_t wg, const GeoRef& ref, uint8_t clear, uint8_t set) {
  uint8_t* a = GetGeoAttrByte(wg, ref);
  // Clearing comes before setting, so a bit named in both masks ends up set; SetGeoHidden relies
  // on this. From 0x90, clearing 0x10 and setting 0x01 makes 0x81.
  if (a) *a = uint8_t((*a & ~clear) | set);
  MarkWGListChanged(wg, ref.type);
  return a != nullptr;
}

// An entity without an attribute byte answers false for every mask.
bool AttrBit(int16_t wg, const GeoRef& ref, uint8_t mask) {
  const uint8_t* a = GetGeoAttrByte(wg, ref);
  return a && (*a & mask) != 0;
}

}  // namespace

bool IsGeoHidden(int16_t wg, const GeoRef& ref) { return AttrBit(wg, ref, kAttrHidden); }
bool IsGeoHiddenNow(int16_t wg, const GeoRef& ref) { return CustomDisplayOn() && IsGeoHidden(wg, ref); }
void SetGeoHidden(int16_t wg, const GeoRef& ref, bool on) {
  ChangeAttr(wg, ref, kAttrHidden, on ? kAttrHidden : 0);
}
void ClearGeoHidden(int16_t wg, const GeoRef& ref) { ChangeAttr(wg, ref, kAttrHidden, 0); }
// This is the absence of the cut bit, so an entity without an attribute byte, such as a hole,
// answers true.
bool IsGeoAir(int16_t wg, const GeoRef& ref) { return !AttrBit(wg, ref, kAttrCut); }
bool GetGeoMarkBit(int16_t wg, const GeoRef& ref) { return AttrBit(wg, ref, kAttrCut); }
void ClearGeoMarkBits(int16_t wg, const GeoRef& ref, bool alsoBit5) {
  ChangeAttr(wg, ref, uint8_t(kAttrCut | (alsoBit5 ? kAttrSecondMode : 0)), 0);
}
// One bit is set and the other cleared in a single write, and clearBit5 false leaves the
// kAttrSecondMode bit as it was.
void SetGeoMarkBit(int16_t wg, const GeoRef& ref, bool clearBit5) {
  ChangeAttr(wg, ref, clearBit5 ? kAttrSecondMode : 0, kAttrCut);
}
void SetGeoBit5(int16_t wg, const GeoRef& ref) { ChangeAttr(wg, ref, 0, kAttrSecondMode); }
void ClearGeoBit5(int16_t wg, const GeoRef& ref) { ChangeAttr(wg, ref, kAttrSecondMode, 0); }

bool IsAttrHiddenNow(uint8_t attr) { return CustomDisplayOn() && (attr & kAttrHidden); }
bool IsAttrAir(uint8_t attr) { return (attr & kAttrCut) == 0; }
bool IsAttrBit5(uint8_t attr) { return (attr & kAttrSecondMode) != 0; }
bool IsAttrMark(uint8_t attr) { return (attr & kAttrCut) != 0; }

bool TestAttrBit(uint8_t attr, int32_t n) {
  // Bits are numbered from the top: n 0 is mask 0x80, n 5 is 0x04 and n 7 is 0x01. The range test
  // also keeps the shift count from going negative.
  return n >= 0 && n <= 7 && (attr & (1u << (7 - n))) != 0;
}
bool SetGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n) {
  if (n < 0 || n > 7) return false;
  // Uses the numbering of TestAttrBit, so n 2 sets 0x20. True means that the byte was found, not
  // that the bit changed.
  return ChangeAttr(wg, ref, 0, uint8_t(1u << (7 - n)));
}
bool ClearGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n) {
  if (n < 0 || n > 7) return false;
  return ChangeAttr(wg, ref, uint8_t(1u << (7 - n)), 0);
}
bool TestGeoAttrBit(int16_t wg, const GeoRef& ref, int32_t n) {
  const uint8_t* a = GetGeoAttrByte(wg, ref);
  return a && TestAttrBit(*a, n);
}

uint8_t GetGeoColour(int16_t wg, const GeoRef& ref) {
  if (ref.type == kGeoSolid) return 0;
  const uint8_t* a = GetGeoAttrByte(wg, ref);
  return a ? a[1] : 0;  // the colour byte follows the attribute byte
}

void SetGeoColour(int16_t wg, const GeoRef& ref, uint8_t colour) {
  if (ref.type != kGeoSolid) {
    if (uint8_t* a = GetGeoAttrByte(wg, ref)) a[1] = colour;
  }
  MarkWGListChanged(wg, ref.type);
}

int32_t GetGeoAttrSetIndex(int16_t wg, const GeoRef& ref) {
  // A solid has an attribute byte too, so the type is tested first: the index is read behind that
  // byte only for the four record kinds.
  if (!FieldsOf(ref.type)) return -1;
  const uint8_t* a = GetGeoAttrByte(wg, ref);
  return a ? lecodec::GetI32(a + 2) : -1;  // after the colour byte
}

void SetGeoAttrSetIndex(int16_t wg, const GeoRef& ref, int32_t index) {
  if (!FieldsOf(ref.type)) return;
  uint8_t* a = GetGeoAttrByte(wg, ref);
  // An index that is already in place returns early, so setting it again does not mark the list as
  // changed.
  if (!a || lecodec::GetI32(a + 2) == index) return;
  lecodec::PutI32(a + 2, index);
  MarkWGListChanged(wg, ref.type);
}

int32_t GetHoleFeaturePosInCS(int32_t hole, int16_t cs, double out[6]) {
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  // Two points of three doubles each, both in the system the hook reports in from. Success is 0
  // and failure -1, the reverse of the bool functions around it.
  double axis[6];
  int16_t from = 0;
  if (!out || !hooks.readHoleFeatureAxis || !hooks.readHoleFeatureAxis(hole, axis, &from))
    return -1;
  // Both points convert, or the caller's buffer is left as it was.
  if (!TransformPosCS(axis, from, cs) || !TransformPosCS(axis + 3, from, cs)) return -1;
  std::memcpy(out, axis, sizeof axis);
  return 0;
}

void SaveAnnotTextUndo(int16_t* out, void* p, void* q) {
  const int16_t wg = GetCurWG();
  // The workgroup number is handed out even when there is no list or hook, as RestoreAnnotTextUndo
  // needs it to find its way back. p and q are passed on to the hook unread.
  if (out) *out = wg;
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (AnnotationList* list = GetWGAnnotations(wg); list && hooks.saveAnnotTextState)
    hooks.saveAnnotTextState(list, p, q);
}

void RestoreAnnotTextUndo(int16_t wg, void* p, void* q) {
  // The restore makes wg the current workgroup and leaves it so. If the switch fails, nothing is
  // restored.
  if (GetCurWG() != wg && !SetCurWG(wg)) return;
  const GeoServiceHooks& hooks = GetGeoServiceHooks();
  if (AnnotationList* list = GetWGAnnotations(wg); list && hooks.restoreAnnotTextState)
    hooks.restoreAnnotTextState(list, p, q);
}

int32_t GetFirstFreeGeoSlot(int32_t kind) {
  if (kind == kGeoSolid) {
    const int16_t sg = CurrentSG(GetCurWG());
    const GeoServiceHooks& hooks = GetGeoServiceHooks();
    return sg >= 0 && hooks.firstFreeSolidSlot ? hooks.firstFreeSolidSlot(sg) : 0;
  }
  // The number is only read from the workgroup's record, not reserved, so two calls with no
  // insertion between them give the same slot. Slots count from 1, which leaves 0 to say that
  // there is no answer.
  const WGRec* rec = GetWGRec(GetCurWG());
  if (!rec) return 0;
  switch (kind) {
    case kGeoPoint: return rec->freePoint;
    case kGeoLine: return rec->freeLine;
    case kGeoCircle: return rec->freeCircle;
    case kGeoCurve: return rec->freeCurve;
    default: return 0;
  }
}

int32_t GetFirstFreePointSlot() { return GetFirstFreeGeoSlot(kGeoPoint); }
int32_t GetFirstFreeLineSlot() { return GetFirstFreeGeoSlot(kGeoLine); }
int32_t GetFirstFreeCircleSlot() { return GetFirstFreeGeoSlot(kGeoCircle); }
int32_t GetFirstFreeCurveSlot() { return GetFirstFreeGeoSlot(kGeoCurve); }
int32_t GetFirstFreeSolidSlot() { return GetFirstFreeGeoSlot(kGeoSolid); }

namespace {
bool LineGeoOf(int32_t slot, bool scratch, trLineGeo& geo) {
  trLine line{};
  // The ends are the stored ones, without joins and without conversion, so the angle and length
  // below are in the line's own system. On false geo is left unset and must not be read.
  if (!GetLineRecord(slot, scratch, line)) return false;
  geo.start = {line.start[0], line.start[1], line.start[2]};
  geo.end = {line.end[0], line.end[1], line.end[2]};
  return true;
}
}  // namespace

// Unlike GetGeoAngle this also reaches scratch lines; 0 is returned for a missing slot too.
double GetLineAngleXY(int32_t slot, bool scratch) {
  trLineGeo geo;
  return LineGeoOf(slot, scratch, geo) ? LineAngleXY(geo) : 0;
}

double GetLineLengthXY(int32_t slot, bool scratch) {
  trLineGeo geo;
  return LineGeoOf(slot, scratch, geo) ? LineLengthXY(geo) : 0;
}
