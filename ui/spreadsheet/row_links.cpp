/*
 * Ties spreadsheet rows to the geometry they stand for. A row finds its entity through the label
 * in column 0, and its record caches the entity reference and the second connection that joins it
 * to the next row. The entity in turn carries a memo with its born status, its reversed mark and
 * the typed values, and the chain functions use these to pick a first element and make the
 * elements run the same way. Turning an entity swaps its connections and, for a circle, its
 * direction; the reversed mark is what lets the turn be undone later. One Z value is shared by the
 * whole sheet.
 */
#include "ui/spreadsheet/row_links.h"

#include "display/geowindow/geo_entities.h"
#include "geometry/arc_measures.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>
#include <vector>

namespace {

// Largest difference between a circle's radius and the measured distance to its centre at which
// the centre link is kept.
constexpr double kTol = 5e-5;
constexpr double kTwoPi = 6.2831852;  // the sweep's own turn, not 2 pi
constexpr double kPi = 3.14159265358979323846;

double gSpreadZ = 0;
// Optional hook; while it is null, Align does nothing and a turned entity keeps its stored
// geometry.
void (*gAlignEntityGeometry)(const GeoRef&) = nullptr;

bool IsLineOrCircle(const GeoRef& ref) { return ref.type == kGeoLine || ref.type == kGeoCircle; }

// The slot is tested first, so a reference with a negative slot never reaches the range check.
bool InRange(const GeoRef& ref) { return ref.slot >= 0 && IsGeoRefInRange(ref, false); }

void Align(const GeoRef& ref) {
  if (gAlignEntityGeometry) gAlignEntityGeometry(ref);
}

// The position of a point entity, or of the line's own end when the connection is no point.
bool PointOf(const GeoRef& ref, TPt3d* out) {
  trPoint p;
  if (ref.type != kGeoPoint || !InRange(ref) || !GetPointRecord(ref.slot, false, p)) return false;
  out->x = p.x;
  out->y = p.y;
  out->z = p.z;
  return true;
}

}  // namespace

void SetAlignEntityGeometryHook(void (*hook)(const GeoRef& ref)) { gAlignEntityGeometry = hook; }

// ---- Row references ----

GeoRef GetSpreadRowEntity(int16_t row) {
  // The label is the only source: a row with an empty column 0 has no entity, even if its record
  // still holds a reference.
  char text[256];
  if (GetSpreadCellText(row, 0, text) == 0) return kNoGeoRef;
  return LabelToGeoRef(text);
}

// Storing kNoGeoRef still updates both flags: the feed flag is cleared and the wall flag set. With
// a real entity, its start also becomes the second connection of the previous row, but only where
// that row has none yet.
void SetSpreadRowFeatRef(int16_t row, const GeoRef& ref) {
  if (row < 0) return;
  SpreadRowRec r;
  if (!GetSpreadRowRecord(row, r)) return;
  r.geoFeatRef = ref;
  PutSpreadRowRecord(row, r);
  SetRowFeedFlagFromEntity(ref, row);
  SetRowWallFlagFromEntity(ref, row);
  if (ref == kNoGeoRef) return;
  const int16_t prev = PrevShapeRow(row);
  if (prev < 0 || !IsValidGeo(GetSpreadRowEntity(prev))) return;
  const GeoRef start = GetGeoConnect(ref, 1);
  if (IsValidGeo(start) && GetSpreadRowFeatCon2(prev) == kNoGeoRef) SetSpreadRowFeatCon2(prev, start);
}

// Makes the same join as SetSpreadRowFeatRef without touching the row's own reference. In a closed
// shape row 0 links to the last element, since PrevShapeRow wraps. A connection already stored is
// kept.
void LinkRowToPrevious(int16_t row) {
  if (row < 0) return;
  const GeoRef ref = GetSpreadRowEntity(row);
  const int16_t prev = PrevShapeRow(row);
  if (prev < 0 || !IsValidGeo(ref) || !IsValidGeo(GetSpreadRowEntity(prev))) return;
  const GeoRef start = GetGeoConnect(ref, 1);
  if (!IsValidGeo(start) || GetSpreadRowFeatCon2(prev) != kNoGeoRef) return;
  SetSpreadRowFeatCon2(prev, start);
}

// Fills the row's second connection from the end of its own entity, again only while it is empty,
// so a repeated call changes nothing.
void LinkRowEnd(int16_t row) {
  const GeoRef ref = GetSpreadRowEntity(row);
  if (!IsValidGeo(ref)) return;
  const GeoRef end = GetGeoConnect(ref, 2);
  if (IsValidGeo(end) && GetSpreadRowFeatCon2(row) == kNoGeoRef) SetSpreadRowFeatCon2(row, end);
}

bool RowHasEntity(int16_t row) { return row >= 0 && IsSpreadRow(row) && IsValidGeo(GetSpreadRowEntity(row)); }

// With an end connection the work goes to LinkRowEnd, which reads the entity from the row's label
// and keeps a stored value. Without one the value is overwritten: row 0 takes the entity's start,
// other rows are emptied.
void SetRowCon2FromEntity(const GeoRef& entity, int16_t row) {
  if (GetGeoConnect(entity, 2) != kNoGeoRef) LinkRowEnd(row);
  else SetSpreadRowFeatCon2(row, row == 0 ? GetGeoConnect(entity, 1) : kNoGeoRef);
}

// The stored connection is both input and result, so each call moves one step further along from
// entity.
void AdvanceRowCon2(const GeoRef& entity, int16_t row) {
  SetSpreadRowFeatCon2(row, NextConnectedGeo(entity, GetSpreadRowFeatCon2(row)));
}

// Anything but a readable line clears the flag, so a row that changes from line to arc does not
// keep it.
void SetRowFeedFlagFromEntity(const GeoRef& ref, int16_t row) {
  if (row < 0) return;
  trLine l;
  // The record's move byte: a line that is no rapid move is a feed row.
  const bool feed = ref.type == kGeoLine && IsValidGeo(ref) && GetLineRecord(ref.slot, false, l) && l.feed != 0;
  if (feed) SetSpreadRowMoveFlag(row, kRowFeedFlag);
  else ClearSpreadRowMoveFlag(row, kRowFeedFlag);
}

// A row counts as wall unless a record says otherwise: without a valid entity, or when no record
// can be read, the flag is set. Only an attr byte with its top bit clear, such as 0x01, removes
// it.
void SetRowWallFlagFromEntity(const GeoRef& ref, int16_t row) {
  if (row < 0) return;
  bool wall = true;
  if (IsValidGeo(ref)) {
    uint8_t attr = 0x80;
    trLine l;
    trCircle c;
    trPoint p;
    if (ref.type == kGeoLine && GetLineRecord(ref.slot, false, l)) attr = l.attr;
    else if (ref.type == kGeoCircle && GetCircleRecord(ref.slot, false, c)) attr = c.attr;
    else if (ref.type == kGeoPoint && GetPointRecord(ref.slot, false, p)) attr = p.attr;
    wall = (attr & 0x80) != 0;
  }
  if (wall) SetSpreadRowMoveFlag(row, kRowWallFlag);
  else ClearSpreadRowMoveFlag(row, kRowWallFlag);
}

// ---- Born status ----

int32_t GetEntityBornStatus(const GeoRef& ref) {
  SpreadMemo m;
  return GetEntityMemo(ref, m) ? m.bornStatus : 0;
}

// An entity without a memo is left alone. Lines hold the status in sheet and circles in sheetKind,
// the fields IsCornerEntity reads directly.
void SetEntityBornStatus(const GeoRef& ref, int32_t status) {
  SpreadMemo m;
  if (!GetEntityMemo(ref, m)) return;
  m.bornStatus = status;
  // Only the status word itself: the rest of a CAD entity's memo bytes are its construction data.
  if (ref.type == kGeoLine) {
    trLine l;
    if (GetLineRecord(ref.slot, false, l)) {
      l.sheet = status;
      PutLineRecord(ref.slot, false, l);
    }
  } else {
    trCircle c;
    if (GetCircleRecord(ref.slot, false, c)) {
      c.sheetKind = status;
      PutCircleRecord(ref.slot, false, c);
    }
  }
}

namespace {
// The record a row type's entity lies in: lines for line and chamfer rows, circles for fillet and
// arc rows, none for the others.
int32_t RowEntityType(int32_t rowType) {
  switch (rowType) {
    case eSprLine:
    case eSprCham: return kGeoLine;
    case eSprFillet:
    case eSprCWArc:
    case eSprCCWArc: return kGeoCircle;
    default: return kGeoNone;
  }
}
}  // namespace

// The label gives only the slot; the record type follows from rowType, so the caller must pass the
// type that matches the entity. 11 reports a row without an entity, 0 a row type that has none.
int32_t GetRowEntityBornStatus(int16_t row, int32_t rowType) {
  const GeoRef ref = GetSpreadRowEntity(row);
  if (ref == kNoGeoRef || ref.slot < 0) return 11;
  const int32_t type = RowEntityType(rowType);
  if (type == kGeoNone) return 0;
  return GetEntityBornStatus(GeoRef{ref.slot, type});
}

// 11 is the answer of GetRowEntityBornStatus for a missing entity, so a status read there can be
// passed back here without being written to a record.
void SetRowEntityBornStatus(int16_t row, int32_t rowType, int32_t status) {
  if (status == 11) return;
  const GeoRef ref = GetSpreadRowEntity(row);
  const int32_t type = RowEntityType(rowType);
  if (ref.slot < 0 || type == kGeoNone) return;
  SetEntityBornStatus(GeoRef{ref.slot, type}, status);
}

bool IsSheetEntity(const GeoRef& ref) {
  const int32_t s = GetEntityBornStatus(ref);
  return s >= 1 && s <= 10;
}

// Within 1 to 9 the odd status marks the first row and the next even one its partner: 3 passes, 4
// does not.
bool IsFirstRowEntity(const GeoRef& ref) {
  if (!IsLineOrCircle(ref)) return false;
  const int32_t s = GetEntityBornStatus(ref);
  return s >= 1 && s <= 9 && (s % 2) == 1;
}

// ---- Reversal ----

void SetEntityReversed(const GeoRef& ref) {
  SpreadMemo m;
  if (!GetEntityMemo(ref, m)) return;
  m.reversed = 1;
  PutEntityMemo(ref, m);
}

bool ClearEntityReversed(const GeoRef& ref) {
  SpreadMemo m;
  if (!GetEntityMemo(ref, m)) return false;
  m.reversed = 0;
  return PutEntityMemo(ref, m);
}

bool IsEntityReversed(const GeoRef& ref) {
  SpreadMemo m;
  return GetEntityMemo(ref, m) && m.reversed != 0;
}

// Turns the entity round and marks it as reversed. A line always swaps its two connections, even
// if one is empty.
void ReverseEntityConnections(const GeoRef& ref) {
  if (!InRange(ref)) return;
  const GeoRef start = GetGeoConnect(ref, 1), end = GetGeoConnect(ref, 2);
  if (ref.type == kGeoLine) {
    SetGeoConnect(ref, end, 1);
    SetGeoConnect(ref, start, 2);
  } else if (ref.type == kGeoCircle) {
    // A circle with both connections swaps them; a lone end moves to the start, and a lone start
    // stays where it is. The direction changes in each of these cases.
    const bool hasStart = start != kNoGeoRef, hasEnd = end != kNoGeoRef;
    if (hasStart && hasEnd) {
      SetGeoConnect(ref, end, 1);
      SetGeoConnect(ref, start, 2);
    } else if (hasEnd) {
      SetGeoConnect(ref, end, 1);
      SetGeoConnect(ref, kNoGeoRef, 2);
    }
    trCircle c;
    if (GetCircleRecord(ref.slot, false, c)) {
      c.dir = c.dir == 0 ? 1u : 0u;
      PutCircleRecord(ref.slot, false, c);
    }
  } else {
    return;
  }
  SetEntityReversed(ref);
}

// Turns back only an entity that carries the mark, so a second call does nothing and returns
// false.
bool RestoreEntityDirection(const GeoRef& ref) {
  if (ref.slot < 0 || !IsLineOrCircle(ref) || !IsEntityReversed(ref)) return false;
  ReverseEntityConnections(ref);
  // Must follow the turn, because ReverseEntityConnections sets the mark again.
  ClearEntityReversed(ref);
  Align(ref);
  return true;
}

// Gives the chain back to plain geometry: the status returns to eCAD and elements turned for the
// sheet run their old way again.
void RestoreChainEntities(const SpreadChainElement* chain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (IsLineOrCircle(chain[i].ref)) SetEntityBornStatus(chain[i].ref, eCAD);
    RestoreEntityDirection(chain[i].ref);
  }
}

// Turns an entity without setting the reversed mark, so RestoreEntityDirection will not undo this
// turn.
void FlipEntityForSheet(const GeoRef& ref, int16_t row, bool useCell) {
  if (!InRange(ref)) return;
  if (GetGeoConnect(ref, 1) != kNoGeoRef) {
    const GeoRef start = GetGeoConnect(ref, 1), end = GetGeoConnect(ref, 2);
    SetGeoConnect(ref, end, 1);
    SetGeoConnect(ref, start, 2);
  }
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l)) return;
    char buffer[256];
    if (useCell && IsSpreadCellFilled(row, 3, buffer)) {
      l.angle = GetSpreadCellValue(row, 3);
    } else {
      // The record's own end points are not swapped, so the angle is taken from end to start: a
      // line from (0, 0) to (10, 0) gets the direction of (-10, 0).
      const TPt3d v{l.start[0] - l.end[0], l.start[1] - l.end[1], 0};
      l.angle = VecAngleDeg(v);
    }
    PutLineRecord(ref.slot, false, l);
  } else if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return;
    c.dir = c.dir == 0 ? 1u : 0u;
    PutCircleRecord(ref.slot, false, c);
  }
}

// Measures from start to end, the opposite of the angle FlipEntityForSheet computes, so calling it
// after a flip gives the unflipped angle.
void UpdateLineAngle(const GeoRef& ref) {
  trLine l;
  if (ref.type != kGeoLine || !InRange(ref) || !GetLineRecord(ref.slot, false, l)) return;
  const TPt3d v{l.end[0] - l.start[0], l.end[1] - l.start[1], 0};
  l.angle = VecAngleDeg(v);
  PutLineRecord(ref.slot, false, l);
}

// Each element is compared with one neighbour, by preference the following one. Empty places in
// the chain are stepped over: with 5 elements and place 3 empty, element 2 is compared with 4, and
// 4 with 2.
void OrientChainByNeighbours(const SpreadChainElement* chain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const GeoRef ref = chain[i].ref;
    if (ref == kNoGeoRef) continue;
    GeoRef neighbour = kNoGeoRef;
    int32_t d = 0;
    // Picks the neighbour on the near side for elements that have none after them. The connection
    // to test is then the end, since an end that leads back to the previous element means the
    // entity runs backwards.
    auto backwards = [&]() -> bool {
      if (i >= 1 && chain[i - 1].ref != kNoGeoRef) {
        neighbour = chain[i - 1].ref;
      } else if (i >= 3) {
        neighbour = chain[i - 2].ref;
      } else {
        return false;
      }
      d = 2;
      return true;
    };
    if (i == count - 1) {
      if (!backwards()) continue;
    } else if (chain[i + 1].ref != kNoGeoRef) {
      neighbour = chain[i + 1].ref;
      d = 1;
    } else if (i + 2 == count) {
      if (i < 3 || !backwards()) continue;
    } else {
      neighbour = chain[i + 2].ref;
      d = 1;
    }
    // With a following neighbour the start is tested instead: if the start already leads to the
    // next element, the entity has to be turned.
    const GeoRef c = GetGeoConnect(ref, d);
    const GeoRef n = NextConnectedGeo(ref, c);
    // An old mark is dropped first, so that afterwards the mark tells only whether this pass
    // turned the entity.
    ClearEntityReversed(ref);
    if (n == neighbour) ReverseEntityConnections(ref);
    Align(ref);
    CheckCircleCentreLink(ref);
  }
}

// The last element is compared with the first, so the chain is treated as closed. An element
// stored as P2 to P1 and followed by P2 to P3 has its start on the shared point and is turned.
void OrientChainForLoad(const SpreadChainElement* chain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const GeoRef ref = chain[i].ref;
    const GeoRef following = chain[i + 1 < count ? i + 1 : 0].ref;
    const GeoRef s = GetGeoConnect(ref, 1);
    const GeoRef ns = GetGeoConnect(following, 1), ne = GetGeoConnect(following, 2);
    const int32_t born = GetEntityBornStatus(ref);
    // An odd status marks a first row's entity, whose direction is kept as it is; only its centre
    // link is checked.
    if (!(born % 2 == 1)) {
      const bool reverse = (s == ns && InRange(ne)) || (s != ns && s == ne);
      ClearEntityReversed(ref);
      if (reverse) ReverseEntityConnections(ref);
      Align(ref);
    }
    CheckCircleCentreLink(ref);
  }
}

// Drops the link of an eCAD circle to a centre point that no longer fits it. With radius 5 and
// centre (0, 0), a contact point at (3, 4) keeps the link, while one at (3, 4.1) measures about
// 5.08 and removes it.
void CheckCircleCentreLink(const GeoRef& ref) {
  if (ref.type != kGeoCircle || !InRange(ref) || GetEntityBornStatus(ref) != eCAD) return;
  const GeoRef centreRef = GetCircleCentreRef(ref);
  TPt3d centre, onCircle;
  if (!IsValidGeo(centreRef) || !PointOf(centreRef, &centre)) return;
  GeoRef end = GetGeoConnect(ref, 1);
  if (!IsValidGeo(end)) end = GetGeoConnect(ref, 2);
  if (!IsValidGeo(end) || !PointOf(end, &onCircle)) return;
  trCircle c;
  if (!GetCircleRecord(ref.slot, false, c)) return;
  const double d = std::hypot(onCircle.x - centre.x, onCircle.y - centre.y);
  if (std::fabs(d - c.radius) > kTol) SetCircleCentreRef(ref, kNoGeoRef);
}

// Chooses the entity a chain begins with from the selection; out is not written if none qualifies.
// It may also change records on the way: surplus first-row entities get a new status and some
// circles a new kind.
void PickChainStart(GeoRef* out, bool open) {
  std::vector<GeoRef> selected;
  GetGeoSelectList().CollectAll(selected);
  bool found = false;
  for (const GeoRef& ref : selected) {
    if (!IsLineOrCircle(ref) || !InRange(ref)) continue;
    const int32_t s = GetEntityBornStatus(ref);
    if (s < 1 || s > 9 || s % 2 == 0) continue;
    if (!found) {
      *out = ref;
      found = true;
    } else {
      SetEntityBornStatus(ref, s + 1);  // the even status of its pair
    }
  }
  // An entity already marked as first wins over everything below, so the remaining rules serve
  // only a selection without such a mark.
  if (found) return;
  for (const GeoRef& ref : selected) {
    if (!IsLineOrCircle(ref) || !InRange(ref)) continue;
    if (open) {
      // An open chain begins at an entity with a free end: one connection out of range, or both
      // the same.
      const GeoRef a = GetGeoConnect(ref, 1), b = GetGeoConnect(ref, 2);
      if (a == b || !InRange(a) || !InRange(b)) {
        *out = ref;
        return;
      }
      continue;
    }
    const int32_t born = GetEntityBornStatus(ref);
    const auto startKind = [](int32_t k) { return k == 10 || (k >= 12 && k <= 16) || k == 20 || k == 21 || k == 24; };
    if (born == eCAD) {
      int32_t kind = 0;
      if (ref.type == kGeoLine) {
        trLine l;
        if (!GetLineRecord(ref.slot, false, l)) continue;
        kind = l.kind;
      } else {
        trCircle c;
        if (!GetCircleRecord(ref.slot, false, c)) continue;
        kind = c.kind;
        if (kind == 25 || kind == 27 || kind == 28 || kind == 29 || kind == 35) {
          int inputs = 0;
          // The construction inputs are where the construction tools keep them: references 3 to
          // 5 (0 to 2 hold the contact and centre points).
          for (int k = 3; k < 6; ++k)
            if (GetGeoSelectList().Contains(c.cref[k])) ++inputs;
          // With fewer than two of its inputs selected, the circle cannot be built from this
          // chain. It is stored as kind 20, which startKind accepts, so it is picked at once.
          if (inputs < 2) {
            c.kind = 20;
            PutCircleRecord(ref.slot, false, c);
            kind = 20;
          }
        }
      }
      if (startKind(kind)) {
        *out = ref;
        return;
      }
      continue;
    }
    SpreadMemo m;
    if (!GetEntityMemo(ref, m)) continue;
    // The same mask values are ruled out in CircleMaskFixesCentre; keep the two lists in step.
    const bool fixes = m.typedMask != 0 && m.typedMask != 8 && m.typedMask != 12 && m.typedMask != 24 && m.typedMask != 40;
    if ((ref.type == kGeoLine && born == eGEline && fixes) ||
        (ref.type == kGeoCircle && (born == eGEcw || born == eGEccw) && fixes)) {
      *out = ref;
      return;
    }
  }
}

// An empty selection passes, since no entity in it is refused.
bool SelectionIsPlainGeometry() {
  std::vector<GeoRef> selected;
  GetGeoSelectList().CollectAll(selected);
  for (const GeoRef& ref : selected) {
    if (!IsGeoRefInRange(ref, false)) return false;
    if (ref.type != kGeoPoint && ref.type != kGeoLine && ref.type != kGeoCircle) return false;
  }
  return true;
}

// ---- Memo values ----

void GetEntityEndPointMemo(TPt3d* out, const GeoRef& ref) {
  SpreadMemo m;
  if (!GetEntityMemo(ref, m)) return;
  out->x = m.epth;
  out->y = m.eptv;
  out->z = 0;
}

// True means only that the row's entity is in range. Without a memo code keeps its old value, so
// it needs one before the call.
bool GetRowEntityEntryOrder(uint8_t* code, int16_t row) {
  const GeoRef ref = GetSpreadRowEntity(row);
  if (!InRange(ref)) return false;
  SpreadMemo m;
  if (GetEntityMemo(ref, m)) *code = m.entryOrder;
  return true;
}

// Four two-bit fields, lowest first: 228 is binary 11100100 and gives 0, 1, 2, 3.
void DecodeEntryOrderCode(uint8_t code, int16_t* r1, int16_t* r2, int16_t* r3, int16_t* r4) {
  int16_t* out[4] = {r1, r2, r3, r4};
  for (int i = 0; i < 4; ++i) *out[i] = int16_t((code >> (2 * i)) & 3);
}

bool CircleMaskFixesCentre(int32_t circleIndex) {
  SpreadMemo m;
  if (!GetEntityMemo(GeoRef{circleIndex, kGeoCircle}, m)) return false;
  const uint8_t k = m.typedMask;
  return k != 0 && k != 8 && k != 12 && k != 24 && k != 40;
}

// Needs both the eCAD status and the corner's kind, so an entity with a sheet status is refused
// even if its kind matches.
bool IsCornerEntity(const GeoRef& ref) {
  if (!InRange(ref)) return false;
  if (ref.type == kGeoLine) {
    trLine l;
    return GetLineRecord(ref.slot, false, l) && l.sheet == eCAD && l.kind == 19;
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    return GetCircleRecord(ref.slot, false, c) && c.sheetKind == eCAD && c.kind == 35;
  }
  return false;
}

void ClearSheetRowNumbers() {
  for (int32_t type : {int32_t(kGeoLine), int32_t(kGeoCircle)}) {
    const int32_t n = type == kGeoLine ? GetLineCount(false) : GetCircleCount(false);
    for (int32_t i = 1; i <= n; ++i) {
      const GeoRef ref{i, type};
      SpreadMemo m;
      // Entities with eCAD status are skipped, as their memo bytes hold construction data that a
      // row number would overwrite.
      if (!IsValidGeo(ref) || !GetEntityMemo(ref, m) || m.bornStatus == eCAD) continue;
      m.row = -1;
      PutEntityMemo(ref, m);
    }
  }
}

// Column 1 is the highest of six bits and column 6 the lowest: mask 36 is 32 + 4 and stands for
// columns 1 and 4. The range test also keeps the shift count from going negative.
bool IsMaskColumnSet(uint8_t mask, int16_t col) {
  if (col < 1 || col > 6) return false;
  return (mask & (1 << (6 - col))) != 0;
}

// When the column is not in the mask, value is left alone, so a default set by the caller
// survives.
bool GetMaskedCellValue(uint8_t mask, int16_t col, double* value, int16_t row) {
  const bool set = IsMaskColumnSet(mask, col);
  if (set) *value = GetSpreadCellValue(row, col);
  return set;
}

// ---- Deleting and detaching ----

void DeleteEntityWithPoints(const GeoRef& ref, bool redraw) {
  if (!InRange(ref)) return;
  // Emptied first, so the selection holds no reference to the entity once it is gone.
  GetGeoSelectList().Clear(redraw);
  // The points and the entity are drawn over once more in the deleting pen before they go, so
  // the window shows the change without waiting for its next update.
  const GeoRef centre = ref.type == kGeoCircle ? GetCircleCentreRef(ref) : kNoGeoRef;
  for (const GeoRef& p : {GetGeoConnect(ref, 1), GetGeoConnect(ref, 2), centre})
    if (IsValidGeo(p)) DrawGeoEntity(p, false, kDrawDeleting);
  DrawGeoEntity(ref, false, kDrawDeleting);
  DeleteGeoWithEnds(ref, redraw);
}

void DetachFirstStartPoint(bool open) {
  if (!open) return;
  const GeoRef first = GetSpreadRowEntity(0);
  if (!IsValidGeo(first)) return;
  // The shape's free start: row 0's entity may keep the point it shares with the next row's
  // entity in its first slot (a line the solver made from its end point), and that join is the
  // shape's, not its start.
  GeoRef point = GetGeoConnect(first, 1);
  const int16_t next = GetSpreadRowCount() > 1 ? NextShapeRow(0) : int16_t(-1);
  // A closing row at 1 makes NextShapeRow(0) return 0, and row 0 must not be taken for its own
  // successor.
  const GeoRef second = next > 0 ? GetSpreadRowEntity(next) : kNoGeoRef;
  if (IsValidGeo(second) && !(second == first) && point.type == kGeoPoint &&
      (GetGeoConnect(second, 1) == point || GetGeoConnect(second, 2) == point))
    point = GetGeoConnect(first, 2);
  // A point that is already loose needs no work, so a repeated call ends here.
  if (point.type != kGeoPoint || !IsValidGeo(point) || !GeoIsConnected(point)) return;
  // The entities at the point's two ends let go of it; the point itself stays, and so do the
  // entities' memos: they are still the rows' entities.
  UnlinkPointEntity(point, false);
  // A joined point and a loose one are drawn differently: the old look is erased before the flag
  // changes and the new one drawn after.
  DrawGeoEntity(point, false, kDrawErase);
  SetGeoConnected(point, false);
  DrawGeoEntity(point, false, kDrawNormal);
}

// ---- Geometry tests ----

double EntitySpan(const GeoRef& ref) {
  TPt3d a, b;
  trLine l{};
  const bool line = ref.type == kGeoLine && InRange(ref) && GetLineRecord(ref.slot, false, l);
  trCircle c{};
  const bool circle = ref.type == kGeoCircle && InRange(ref) && GetCircleRecord(ref.slot, false, c);
  const double* ownStart = line ? l.start : circle ? c.start : nullptr;
  const double* ownEnd = line ? l.end : circle ? c.end : nullptr;
  if (!ownStart) return 0;
  if (!PointOf(GetGeoConnect(ref, 1), &a)) a = TPt3d{ownStart[0], ownStart[1], ownStart[2]};
  if (!PointOf(GetGeoConnect(ref, 2), &b)) b = TPt3d{ownEnd[0], ownEnd[1], ownEnd[2]};
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Compares the side on which the arc's middle lies with the stored direction. For centre (0, 0), B
// at (0, 1) and a middle at (0.7, 0.7) the cross product is -0.7, which gives -1 for dir 0 and 1
// for dir 1. Unreadable points or circles also give 1.
int16_t ArcOrientationTest(const GeoRef& pointA, const GeoRef& pointB, int32_t circleIndex) {
  TPt3d a, b;
  if (!IsValidGeo(pointA) || !IsValidGeo(pointB) || !PointOf(pointA, &a) || !PointOf(pointB, &b)) return 1;
  trCircle c;
  if (!GetCircleRecord(circleIndex, false, c)) return 1;
  trCircleGeo arc = CircleRecordGeo(c);
  arc.start = a;
  arc.end = b;
  const TPt3d m = ArcMidPoint(arc, nullptr);
  const double cross = (b.x - arc.centre.x) * (m.y - arc.centre.y) - (b.y - arc.centre.y) * (m.x - arc.centre.x);
  if ((cross > 0 && c.dir == 1) || (cross <= 0 && c.dir == 0)) return -1;
  return 1;
}

double SweepAngle3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, int16_t ccw) {
  TPt3d a{start.x - centre.x, start.y - centre.y, start.z - centre.z};
  TPt3d b{end.x - centre.x, end.y - centre.y, end.z - centre.z};
  double sweep = VecAngleBetweenDeg(a, b) * kPi / 180.0;
  // The clockwise sweep is the negative angle, brought back into one turn below: 90 degrees
  // becomes -1.5708 and then 4.7124. A value of kTwoPi or more is reduced, so a full turn comes
  // out as about 0.
  if (ccw == 0) sweep = -sweep;
  while (sweep >= kTwoPi) sweep -= kTwoPi;
  while (sweep < 0) sweep += kTwoPi;
  return sweep;
}

// ---- Spreadsheet Z ----

void SetSpreadZ(double z) { gSpreadZ = z; }
double GetSpreadZ() { return gSpreadZ; }

// Takes the Z of a line's start or a circle's centre for the whole sheet; a point or an unreadable
// record leaves the last value in force.
void RememberEntityZ(const GeoRef& ref) {
  if (!InRange(ref)) return;
  trLine l;
  trCircle c;
  if (ref.type == kGeoLine && GetLineRecord(ref.slot, false, l)) gSpreadZ = l.start[2];
  else if (ref.type == kGeoCircle && GetCircleRecord(ref.slot, false, c)) gSpreadZ = c.centre[2];
}
