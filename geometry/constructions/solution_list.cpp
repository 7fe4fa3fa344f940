#include "geometry/constructions/solution_list.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

namespace {
void (*gShowSolutionsEntry)() = nullptr;
}  // namespace

void SetShowSolutionsEntry(void (*entry)()) { gShowSolutionsEntry = entry; }

void ShowSolutions(SolutionBlock&) {
  if (gShowSolutionsEntry) gShowSolutionsEntry();
  else SetPaletteState(kPalettePicking);
}

void AcceptFirstSolution(int32_t type) {
  SetPaletteState(kPalettePicking);
  CPostSelList& targets = GetPostSelList();
  targets.Add(MakeGeoRef(1, type), false);
  AddPostTargSelections();
  ClearScratchTables();
  targets.Clear(false);
  AdvanceSheetRow();
}

namespace {

PickPaletteHooks gPickHooks;

bool ListPointUsable(const GeoRef& ref) {
  // A reference into the list: a position there, of type point; any other type flags a point
  // that exists already.
  return ref.slot >= 0 && ref.slot < kSolutionPointRoom && ref.type == kGeoPoint;
}

bool ListPoint(const GeoRef& ref, trPoint& out) {
  return ListPointUsable(ref) && GetSolutionPointRec(ScratchTables(), ref.slot, out);
}

// The start point, then the end point, each joined to the new line.
void AddLineEndPoints(int16_t wg, int32_t lineSlot, const GeoRef& start, const GeoRef& end, bool draw) {
  for (const GeoRef& at : {start, end}) {
    trPoint p;
    if (!ListPoint(at, p)) continue;
    p.ref1 = MakeGeoRef(lineSlot, kGeoLine);
    p.ref2 = kNoGeoRef;
    CreatePoint(wg, p, true, draw);
  }
}

// Distance of a point from the entity a circle connects to: the signed line equation of a line
// (its size), the distance from a circle's rim; -1 when the target is neither.
double DistanceToTarget(const trPoint& p, const GeoRef& target) {
  if (target.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(target.slot, false, l)) return -1;
    const double dx = l.end[0] - l.start[0], dy = l.end[1] - l.start[1];
    const double len = std::hypot(dx, dy);
    if (len <= 0) return std::hypot(p.x - l.start[0], p.y - l.start[1]);
    return std::fabs((p.x - l.start[0]) * dy - (p.y - l.start[1]) * dx) / len;
  }
  if (target.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(target.slot, false, c)) return -1;
    return std::fabs(std::hypot(p.x - c.centre[0], p.y - c.centre[1]) - c.radius);
  }
  return -1;
}

// The start and end connection points of a new circle: each on the entity it connects to (a
// point that lies farther from it than the unit tolerance takes the other point's data), both
// referring to that entity and the circle.
void AddCircleConnectionPoints(int16_t wg, int32_t circleSlot, const trCircle& scratch, bool draw) {
  const GeoRef target = scratch.cref[3];
  const bool connected = target.type == kGeoLine || target.type == kGeoCircle;
  const GeoRef self = MakeGeoRef(circleSlot, kGeoCircle);
  for (int end = 0; end < 2; ++end) {
    trPoint p;
    if (!ListPoint(scratch.cref[end], p)) continue;
    if (connected) {
      const double d = DistanceToTarget(p, target);
      trPoint other;
      if (d > UnitTolerance() && ListPoint(scratch.cref[1 - end], other)) p = other;
    }
    const bool keeps = !GetSheetLinkMode() && (p.ref1 == target || p.ref2 == target);
    if (!keeps) {
      p.ref1 = connected ? target : self;
      p.ref2 = connected ? self : kNoGeoRef;
    }
    // Referring is enough: a join would move the target's ends onto the point.
    CreatePoint(wg, p, false, draw);
  }
}

// The centre point of a new circle, not drawn, linked to it as its centre.
void AddCircleCentrePoint(int16_t wg, int32_t circleSlot, const GeoRef& centre) {
  trPoint p;
  if (!ListPoint(centre, p)) return;
  p.ref1 = p.ref2 = kNoGeoRef;
  const int32_t made = CreatePoint(wg, p, false, false);
  trCircle stored;
  if (made != 0 && GetCircleRecord(circleSlot, false, stored)) {
    stored.cref[2] = MakeGeoRef(made, kGeoPoint);
    PutCircleRecord(circleSlot, false, stored);
  }
}

void EmptyPicks() {
  GetPostSelList().Clear(false);
  ClearScratchTables();
}

// Back to the tool state picking started from; the resting state resets the palette.
void PaletteStateStep() {
  const int32_t state = gPickHooks.toolState ? gPickHooks.toolState() : kPaletteResting;
  if (state == kPaletteResting) {
    ResetPaletteState(true);
    return;
  }
  SetPaletteState(state);
  if (gPickHooks.returnToToolState) gPickHooks.returnToToolState(state);
}

}  // namespace

void SetPickPaletteHooks(const PickPaletteHooks& hooks) { gPickHooks = hooks; }
const PickPaletteHooks& GetPickPaletteHooks() { return gPickHooks; }

bool AddPostTargSelections() {
  PushGeoUndo(kGeoChangeUndo);
  const int16_t wg = GetCurWG();
  const bool sheet = GetSheetLinkMode();
  const bool draw = DrawUnlessSheetActive();
  CPostSelList& targets = GetPostSelList();
  // The sheet's rows are solved again only after the walk: solving runs constructions of its own,
  // which must not meet the picks half committed.
  std::vector<std::pair<GeoRef, GeoRef>> sheetEntries;
  targets.StartWalkAll();
  GeoRef ref;
  bool made = false;
  while (targets.Next(&ref)) {
    made = false;
    switch (ref.type) {
      case kGeoPoint: {
        trPoint p;
        if (!GetPointRecord(ref.slot, true, p)) break;
        if (ReuseIntersectionPoint(p)) break;  // a point is there already
        // What the candidate was attached to: the join may leave the made point without it.
        const GeoRef target = sheet ? SheetEntryTarget(p) : kNoGeoRef;
        const int32_t slot = CreatePoint(wg, p, true, draw);
        made = slot != 0;
        if (made && target != kNoGeoRef) sheetEntries.emplace_back(MakeGeoRef(slot, kGeoPoint), target);
        break;
      }
      case kGeoLine: {
        trLine l;
        if (!GetLineRecord(ref.slot, true, l)) break;
        const GeoRef start = l.cref[0], end = l.cref[1];
        DropListRefs(l);
        const int32_t slot = CreateLine(wg, l, true, draw);
        made = slot != 0;
        if (made) AddLineEndPoints(wg, slot, start, end, draw);
        break;
      }
      case kGeoCircle: {
        trCircle c;
        if (!GetCircleRecord(ref.slot, true, c)) break;
        const trCircle scratch = c;
        DropListRefs(c);
        FullCircleEnds(c);
        const int32_t slot = CreateCircle(wg, c, draw);
        made = slot != 0;
        if (!made) break;
        AddCircleConnectionPoints(wg, slot, scratch, draw);
        if (sheet)
          GetGeoSelectList().Add(MakeGeoRef(slot, kGeoCircle), false);
        else
          AddCircleCentrePoint(wg, slot, scratch.cref[2]);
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
  if (gPickHooks.enterSheetPoint)
    for (const auto& [point, target] : sheetEntries) gPickHooks.enterSheetPoint(point, target);
  return made;
}

GeoRef SheetEntryTarget(const trPoint& point) {
  const GeoRef refs[] = {point.ref1, point.kind == 1 ? kNoGeoRef : point.ref2};
  for (const GeoRef& r : refs) {
    trLine l;
    if (r.type != kGeoLine || !IsValidGeo(r) || !GetLineRecord(r.slot, false, l)) continue;
    const bool joinedAtBoth = l.join1.type == kGeoPoint && IsValidGeo(l.join1) && l.join2.type == kGeoPoint &&
                              IsValidGeo(l.join2);
    if (joinedAtBoth) return r;
  }
  for (const GeoRef& r : refs)
    if (r.type == kGeoCircle && IsValidGeo(r)) return r;
  return kNoGeoRef;
}

void HandlePickPaletteItem(int16_t item) {
  switch (item) {
    case kPickCommit:
      if (gPickHooks.eraseScratchDrawing) gPickHooks.eraseScratchDrawing();
      AddPostTargSelections();
      EmptyPicks();
      if (GetSheetLinkMode()) {
        AdvanceSheetRow();
        return;
      }
      PaletteStateStep();
      return;
    case kPickDiscard:
      if (gPickHooks.eraseScratchDrawing) gPickHooks.eraseScratchDrawing();
      EmptyPicks();
      if (!PaletteIsOpen()) {
        if (gPickHooks.closePickPalette) gPickHooks.closePickPalette();
        SetPaletteState(kPaletteResting);
        if (gPickHooks.setToolState) gPickHooks.setToolState(kPaletteResting);
        return;
      }
      if (GetSheetLinkMode()) {
        ResetPaletteState(true);
        return;
      }
      PaletteStateStep();
      return;
    case kPickCheckBox:
      if (gPickHooks.toggleItem) gPickHooks.toggleItem(kPickCheckBox);
      return;
    default:
      return;
  }
}

int32_t ChooseRowLinePoint(const trLine& line, const char* angleCell, double storedAngle) {
  const std::string cell = angleCell ? angleCell : "";
  if (cell.empty() || cell == " ") return 0;
  double direction = std::atan2(line.end[1] - line.start[1], line.end[0] - line.start[0]) * 180.0 / M_PI;
  direction = std::fmod(direction, 360.0);
  if (direction < 0) direction += 360.0;
  return std::fabs(direction - std::fabs(storedAngle)) > 5e-5 ? 1 : 0;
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

// ---- Entity numbers taken over --------------------------------------------------------------------

namespace {

std::vector<GeoRemap> gRemaps[3];  // points, lines, circles

std::vector<GeoRemap>* RemapsOf(int32_t type) {
  switch (type) {
    case kGeoPoint: return &gRemaps[0];
    case kGeoLine: return &gRemaps[1];
    case kGeoCircle: return &gRemaps[2];
    default: return nullptr;
  }
}

bool Rename(GeoRef& ref, const GeoRef& from, const GeoRef& to) {
  if (!(ref == from)) return false;
  ref = to;
  return true;
}

}  // namespace

void RecordGeoRemap(const GeoRef& made, const GeoRef& replaced) {
  std::vector<GeoRemap>* list = RemapsOf(made.type);
  if (!list || made.type != replaced.type || made == replaced) return;
  for (GeoRemap& r : *list)
    if (r.made == made) {
      r.replaced = replaced;
      return;
    }
  list->push_back(GeoRemap{made, replaced});
}

const std::vector<GeoRemap>& GetGeoRemaps(int32_t type) {
  static const std::vector<GeoRemap> kNone;
  const std::vector<GeoRemap>* list = RemapsOf(type);
  return list ? *list : kNone;
}

void ClearGeoRemaps() {
  for (std::vector<GeoRemap>& list : gRemaps) list.clear();
}

int RenameSolutionInputs(const GeoRef& from, const GeoRef& to) {
  if (from.type == kGeoNone || from == to) return 0;
  SolutionBlock& list = ScratchTables();
  int changed = 0;
  // Lines keep their end points' places in the block in references 0 and 1 and their inputs in 2
  // and 3; circles their points in 0 to 2 and their inputs in 3 to 5; a point names the entities
  // it lies on, but a point of kind 1 keeps an angle in its second reference.
  for (int i = 0; i < list.pointCount && i < kSolutionPointRoom; ++i) {
    trPoint p;
    if (!GetSolutionPointRec(list, i, p)) continue;
    int n = Rename(p.ref1, from, to) ? 1 : 0;
    if (p.kind != 1 && Rename(p.ref2, from, to)) ++n;
    if (n && PutSolutionPointRec(list, i, p)) changed += n;
  }
  for (int i = 0; i < list.lineCount && i < kSolutionLineRoom; ++i) {
    trLine l;
    if (!GetSolutionLineRec(list, i, l)) continue;
    int n = 0;
    for (int k = 2; k <= 3; ++k) n += Rename(l.cref[k], from, to) ? 1 : 0;
    if (n && PutSolutionLineRec(list, i, l)) changed += n;
  }
  for (int i = 0; i < list.circleCount && i < kSolutionCircleRoom; ++i) {
    trCircle c;
    if (!GetSolutionCircleRec(list, i, c)) continue;
    int n = 0;
    for (int k = 3; k <= 5; ++k) n += Rename(c.cref[k], from, to) ? 1 : 0;
    if (n && PutSolutionCircleRec(list, i, c)) changed += n;
  }
  return changed;
}
