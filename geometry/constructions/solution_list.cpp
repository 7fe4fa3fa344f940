#include "geometry/constructions/solution_list.h"

#include <bit>
#include <cstring>

#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;

// Point references inside the block name 0-based positions there; moved by `by` when the record
// is appended further on. False when the moved point would not fit.
bool MovePointRef(GeoRef& ref, const SolutionBlock& from, SolutionBlock& to, int by) {
  if (ref.type != kGeoPoint || ref.slot < 0 || ref.slot >= kSolutionPointRoom) return true;
  const int dest = ref.slot + by;
  if (dest >= kSolutionPointRoom) return false;
  std::memcpy(to.points[dest], from.points[ref.slot], kPointRecordSize);
  ref.slot = dest;
  return true;
}

// Block-internal references (contact and centre points of the list) mean nothing in the workgroup.
void DropListRefs(trLine& l) { l.cref[0] = l.cref[1] = kNoGeoRef; }
void DropListRefs(trCircle& c) { c.cref[0] = c.cref[1] = c.cref[2] = kNoGeoRef; }

// A candidate circle is whole: its start and end both at centre + (radius, 0).
void FullCircleEnds(trCircle& c) {
  c.start[0] = c.end[0] = c.centre[0] + c.radius;
  c.start[1] = c.end[1] = c.centre[1];
  c.start[2] = c.end[2] = c.centre[2];
}

}  // namespace

GeoRef GeoRefHoldingDouble(double v) {
  const uint64_t u = std::bit_cast<uint64_t>(v);
  return GeoRef{int32_t(uint32_t(u)), int32_t(uint32_t(u >> 32))};
}

double DoubleInGeoRef(const GeoRef& r) {
  return std::bit_cast<double>(uint64_t(uint32_t(r.slot)) | (uint64_t(uint32_t(r.type)) << 32));
}

bool AddToSolutions(int32_t type, const SolutionBlock& second, int32_t total) {
  SolutionBlock& list = ScratchTables();
  if (type == kCandCurve) {
    OK_Alert("AddToSolutions: curves not added yet");
    return false;
  }
  if (type != kCandLine && type != kCandCircle) return false;
  const int room = type == kCandLine ? kSolutionLineRoom : kSolutionCircleRoom;
  // The counts are packed fields: read and written by value.
  const int have = type == kCandLine ? list.lineCount : list.circleCount;
  auto setCount = [&](int v) {
    if (type == kCandLine) list.lineCount = int16_t(v);
    else list.circleCount = int16_t(v);
  };
  const int want = total - have;
  bool all = true;
  for (int i = 0; i < want; ++i) {
    const int dest = have + i;
    if (dest >= room || dest < 0) {
      all = false;
      break;
    }
    bool fits = true;
    if (type == kCandLine) {
      trLine l;
      GetSolutionLineRec(second, i, l);
      fits = MovePointRef(l.cref[0], second, list, 2) && MovePointRef(l.cref[1], second, list, 2);
      if (fits) PutSolutionLineRec(list, dest, l);
    } else {
      trCircle c;
      GetSolutionCircleRec(second, i, c);
      fits = MovePointRef(c.cref[0], second, list, 3) && MovePointRef(c.cref[1], second, list, 3) &&
             MovePointRef(c.cref[2], second, list, 3);
      if (fits) PutSolutionCircleRec(list, dest, c);
    }
    if (!fits) {
      all = false;
      break;
    }
    setCount(dest + 1);
  }
  return all;
}

void ShowSolutions(SolutionBlock&) { SetPaletteState(kPalettePicking); }

void AcceptFirstSolution(int32_t type) {
  SetPaletteState(kPalettePicking);
  CPostSelList& targets = GetPostSelList();
  targets.Add(MakeGeoRef(1, type), false);
  AddPostTargSelections();
  ClearScratchTables();
  targets.Clear(false);
  AdvanceSheetRow();
}

void AddPostTargSelections() {
  PushGeoUndo(kGeoChangeUndo);
  const int16_t wg = GetCurWG();
  const bool draw = DrawUnlessSheetActive();
  CPostSelList& targets = GetPostSelList();
  targets.StartWalkAll();
  GeoRef ref;
  while (targets.Next(&ref)) {
    switch (ref.type) {
      case kGeoPoint: {
        trPoint p;
        if (!GetPointRecord(ref.slot, true, p)) break;
        if (!ReuseIntersectionPoint(p)) CreatePoint(wg, p, true, draw);
        break;
      }
      case kGeoLine: {
        trLine l;
        if (!GetLineRecord(ref.slot, true, l)) break;
        DropListRefs(l);
        CreateLine(wg, l, true, draw);
        break;
      }
      case kGeoCircle: {
        trCircle c;
        if (!GetCircleRecord(ref.slot, true, c)) break;
        DropListRefs(c);
        FullCircleEnds(c);
        CreateCircle(wg, c, draw);
        break;
      }
      case kGeoCurve:
        OK_Alert("AddPostTargSelections: curves not added yet");
        break;
      default:
        break;
    }
  }
  SetReuseIntersectionPoint(false);
}

void SolutionsWindowItemHit(int16_t item) {
  CPostSelList& targets = GetPostSelList();
  if (item == kSolutionsAccept) {
    AddPostTargSelections();
    targets.Clear(false);
    ClearScratchTables();
    if (GetSheetLinkMode()) AdvanceSheetRow();
  } else if (item == kSolutionsCancel) {
    targets.Clear(false);
    ClearScratchTables();
    if (!PaletteIsOpen()) SetPaletteState(kPaletteResting);
  }
}

bool ReuseIntersectionPoint(const trPoint& cand) {
  if (!GetReuseIntersectionPoint()) return false;
  const int32_t n = GetPointCount(false);
  for (int32_t slot = 1; slot <= n; ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
    if (!IsValidGeo(ref)) continue;
    trPoint p;
    if (!GetPointInCS(slot, cand.cs, p)) continue;
    if (!SamePoint3d({p.x, p.y, p.z}, {cand.x, cand.y, cand.z})) continue;
    const bool free = p.joined == 0 && !IsSelfJoinPoint(ref);
    const bool shares = p.ref1 == cand.ref1 || p.ref1 == cand.ref2 || p.ref2 == cand.ref1 ||
                        p.ref2 == cand.ref2;
    if (!free && !shares) continue;
    CSelectList& sel = GetGeoSelectList();
    if (!sel.Empty() && !sel.Contains(ref)) sel.AddWithParam(ref, kNoSelectParam, false);
    return JoinEntitiesAtPoint(cand.ref1, cand.ref2, ref, true);
  }
  return false;
}

// ---- Candidate flow ----

void StampLineCandidates(int32_t kind, const GeoRef& ref3, const GeoRef& ref4) {
  SolutionBlock& list = ScratchTables();
  for (int i = 0; i < list.lineCount; ++i) {
    trLine l;
    GetSolutionLineRec(list, i, l);
    l.feed = 1;
    l.kind = kind;
    l.cref[2] = ref3;
    l.cref[3] = ref4;
    PutSolutionLineRec(list, i, l);
  }
}

void StampLineCandidatesValue(int32_t kind, const GeoRef& ref3, double value) {
  StampLineCandidates(kind, ref3, GeoRefHoldingDouble(value));
}

void StampCircleCandidates(int32_t kind, const GeoRef& ref4, const GeoRef& ref5, bool setZ,
                           double z) {
  SolutionBlock& list = ScratchTables();
  for (int i = 0; i < list.circleCount; ++i) {
    trCircle c;
    GetSolutionCircleRec(list, i, c);
    c.kind = kind;
    c.cref[3] = ref4;
    c.cref[4] = ref5;
    c.cref[5] = kNoGeoRef;
    if (setZ) c.centre[2] = z;
    PutSolutionCircleRec(list, i, c);
  }
}

void ReportAndHideContacts(int n) {
  ReportSheetCount(n);
  ScratchTables().pointCount = 0;
}

int32_t CreateLineCandidate(int index, bool draw) {
  trLine l;
  if (!GetSolutionLineRec(ScratchTables(), index, l)) return 0;
  DropListRefs(l);
  return CreateLine(GetCurWG(), l, true, draw);
}

int32_t CreateCircleCandidate(int index, bool drawCircle) {
  SolutionBlock& list = ScratchTables();
  trCircle c;
  if (!GetSolutionCircleRec(list, index, c)) return 0;
  DropListRefs(c);
  FullCircleEnds(c);
  const int16_t wg = GetCurWG();
  const int32_t slot = CreateCircle(wg, c, drawCircle);
  if (slot == 0) return 0;
  // The centre: point slot 1 of the list.
  trPoint p;
  GetSolutionPointRec(list, 0, p);
  p.ref1 = p.ref2 = kNoGeoRef;
  const int32_t centre = CreatePoint(wg, p, false, true);
  if (centre != 0) {
    trCircle stored;
    if (GetCircleRecord(slot, false, stored)) {
      stored.cref[2] = MakeGeoRef(centre, kGeoPoint);
      PutCircleRecord(slot, false, stored);
    }
  }
  return slot;
}

int32_t FinishCandidates(int32_t type, int n, bool drawCircle) {
  SolutionBlock& list = ScratchTables();
  if (n <= 0) return 0;
  if (n > 1) {
    ShowSolutions(list);
    return 0;
  }
  if (GetSheetLinkMode()) {
    AcceptFirstSolution(type);
    return 0;
  }
  PushGeoUndo(kGeoChangeUndo);
  return type == kCandLine ? CreateLineCandidate(0, true) : CreateCircleCandidate(0, drawCircle);
}
