/*
 * Copies selected geometry between workgroups and drives copy, cut, paste and duplicate with that
 * one routine. A copy takes two passes: CopySelectedGeometry makes a new entity for each selected
 * one and pairs it with its source, then the joins and references are redirected through those
 * pairs. The clipboard commands go through workgroup 0: a copy fills it and writes out its tables,
 * a paste reads them back, checks them against their counts and copies the contents into the
 * workgroup that was current. CopySelectedGeometry pushes no undo state itself, so paste and
 * duplicate push one before calling it.
 */
#include "exchange/clipboard/geo_clipboard.h"

#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "services/clipboard_stamp.h"
#include "services/progress.h"
#include "solids/build/solid_copies.h"
#include "solids/exchange/solids_clipboard.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each hook is tested before it is called, so an unset one is simply skipped.
GeoClipboardHooks gHooks;

constexpr int16_t kClipWG = 0;
constexpr int32_t kCopyProgressKey = 11;
constexpr int32_t kSolidDeletedStatus = 2;

// {new, old} per copied entity; searched by the old reference.
struct GeoRefPair {
  GeoRef made;
  GeoRef old;
};
static_assert(sizeof(GeoRefPair) == 16);

// Orders by type, then slot, and ignores the made reference, so a key with only its old side
// filled can be searched for.
bool OldLess(const GeoRefPair& a, const GeoRefPair& b) {
  return a.old.type != b.old.type ? a.old.type < b.old.type : a.old.slot < b.old.slot;
}

// Seal must come after the last Add and before the first Find: a pair added later shows up in
// pairs() but is not found.
class GeoRefMap {
 public:
  void Add(const GeoRef& made, const GeoRef& old) { pairs_.push_back({made, old}); }
  const std::vector<GeoRefPair>& pairs() const { return pairs_; }
  // A sorted copy for the look-ups; the pairs keep their selection order.
  void Seal() {
    sorted_ = pairs_;
    std::sort(sorted_.begin(), sorted_.end(), OldLess);
  }
  // made is written only when the reference is found; on false the caller's value is untouched.
  bool Find(const GeoRef& old, GeoRef* made) const {
    const GeoRefPair key{kNoGeoRef, old};
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key, OldLess);
    // lower_bound stops at the first entry not less than the key, so a missing reference lands on
    // its successor or on the end; both have to be ruled out.
    if (it == sorted_.end() || it->old != old) return false;
    *made = it->made;
    return true;
  }

 private:
  std::vector<GeoRefPair> pairs_;
  std::vector<GeoRefPair> sorted_;
};

// Records of a workgroup by slot, through its array (the workgroup need not be current).
template <typename Rec>
bool ReadRec(int16_t wg, int32_t type, int32_t slot, Rec& out,
             void (*decode)(const uint8_t*, Rec&)) {
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, type, &count);
  // Slot 0 is a reserved record at the front, so entities sit in slots 1 to count and slot n
  // starts n whole records into the array.
  if (!data || slot < 1 || slot > count) return false;
  decode(data + size_t(slot) * size_t(GeoRecSize(type)), out);
  return true;
}
// Replaces the whole stored record. Callers read the record first, change some fields and write it
// back, so that what creation put in the other fields survives.
template <typename Rec>
bool WriteRec(int16_t wg, int32_t type, int32_t slot, const Rec& rec,
              void (*encode)(const Rec&, uint8_t*)) {
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, type, &count);
  if (!data || slot < 1 || slot > count) return false;
  encode(rec, data + size_t(slot) * size_t(GeoRecSize(type)));
  return true;
}

// Gives the copy a set of its own or none: a negative set, a failed duplicate and a copy for which
// PruneAttrSet answers true all end as -1.
int32_t DupAttrSetOrNone(int32_t set) {
  if (set < 0) return -1;
  const int32_t copy = DupAttrSet(set);
  if (copy < 0 || PruneAttrSet(copy)) return -1;
  return copy;
}

// Workgroup 0 borrows the source's set number as it is; the duplicate is made when the entity
// reaches an ordinary workgroup. Set 7 stays 7 on the way to the clipboard and becomes
// DupAttrSet(7) on the paste. From another instance the number would mean nothing here, hence -1.
int32_t CopyAttrSet(int32_t set, int16_t destination, bool sameInstance) {
  if (!sameInstance) return -1;
  if (destination == kClipWG) return set;
  return DupAttrSetOrNone(set);
}

// Changes the current coordinate system and leaves it changed; CopySelectedGeometry puts the
// earlier one back after the last entity.
void UseCSOf(int16_t cs) {
  if (IsValidCS(cs)) SetCurCS(cs, false);
}

// The pattern of the copy functions: create the entity in its source's coordinate system, then
// read the new record back and write the source's properties over what creation chose. The joins
// are not settled here, because the entities they name may not have been copied yet;
// RelinkCopiedGeometry does that.
GeoRef CopyPoint(int32_t slot, int16_t destination, bool sameInstance) {
  trPoint src;
  if (!GetPointRecord(slot, false, src)) return kNoGeoRef;
  trPoint rec = src;
  UseCSOf(src.cs);
  const int32_t made = CreatePoint(destination, rec, false, false);
  if (made == 0) return kNoGeoRef;
  trPoint copy;
  // Read through the destination's own array, since the current workgroup is still the source.
  if (!ReadRec(destination, kGeoPoint, made, copy, DecodePoint)) return kNoGeoRef;
  copy.attr = src.attr;
  copy.colour = src.colour;
  copy.sheet = src.sheet;  // not the construction state a line or circle before it left
  copy.attrSet = CopyAttrSet(src.attrSet, destination, sameInstance);
  WriteRec(destination, kGeoPoint, made, copy, EncodePoint);
  return MakeGeoRef(made, kGeoPoint);
}

GeoRef CopyLine(int32_t slot, int16_t destination, bool sameInstance) {
  trLine src;
  if (!GetLineRecord(slot, false, src)) return kNoGeoRef;
  trLine rec = src;
  UseCSOf(src.cs);
  // The construction flag is the construction state the line is made under.
  SetSheetLinkMode(src.sheet != 0);
  const int32_t made = CreateLine(destination, rec, false, false);
  if (made == 0) return kNoGeoRef;
  trLine copy;
  if (!ReadRec(destination, kGeoLine, made, copy, DecodeLine)) return kNoGeoRef;
  copy.attr = src.attr;
  copy.colour = src.colour;
  copy.feed = src.feed;
  copy.sheet = src.sheet;
  // The kind has to travel with the line because it decides how RelinkCopiedGeometry fills the
  // construction references.
  copy.kind = src.kind;
  copy.attrSet = CopyAttrSet(src.attrSet, destination, sameInstance);
  WriteRec(destination, kGeoLine, made, copy, EncodeLine);
  return MakeGeoRef(made, kGeoLine);
}

GeoRef CopyCircle(int32_t slot, int16_t destination, bool sameInstance) {
  trCircle src;
  if (!GetCircleRecord(slot, false, src)) return kNoGeoRef;
  trCircle rec = src;
  UseCSOf(src.cs);
  // Set for each circle, off as well as on, since the state left by the entity before would
  // otherwise carry over.
  SetSheetLinkMode(src.sheetKind != 0);
  const int32_t made = CreateCircle(destination, rec, false);
  if (made == 0) return kNoGeoRef;
  trCircle copy;
  if (!ReadRec(destination, kGeoCircle, made, copy, DecodeCircle)) return kNoGeoRef;
  copy.attr = src.attr;
  copy.colour = src.colour;
  copy.sheetKind = src.sheetKind;
  copy.kind = src.kind;
  copy.attrSet = CopyAttrSet(src.attrSet, destination, sameInstance);
  WriteRec(destination, kGeoCircle, made, copy, EncodeCircle);
  return MakeGeoRef(made, kGeoCircle);
}

// Works from the loaded spline, not from the record alone: a curve record holds an offset into its
// own workgroup's curve-data block, which would point at the wrong data in another workgroup.
GeoRef CopyCurve(int16_t source, int32_t slot, int16_t destination, bool sameInstance) {
  trCurve src;
  StoredSpline spline;
  if (!GetCurveRecord(slot, src) || IsDeletedStatus(src.status) ||
      !LoadCurveData(source, slot, spline)) {
    return kNoGeoRef;
  }
  UseCSOf(src.cs);
  const int32_t made = CreateCurve(destination, spline);
  if (made == 0) return kNoGeoRef;
  trCurve copy;
  if (!ReadCurveRec(destination, made, copy)) return kNoGeoRef;
  copy.attr = src.attr;
  copy.colour = src.colour;
  copy.attrSet = CopyAttrSet(src.attrSet, destination, sameInstance);
  // Kept for now; the relinking resets the range to 0 to 1 if the copy does not end up joined at
  // both ends.
  copy.t0 = src.t0;
  copy.t1 = src.t1;
  WriteCurveRec(destination, made, copy);
  return MakeGeoRef(made, kGeoCurve);
}

GeoRef CopyAnnotation(int16_t source, const GeoRef& ref, int16_t destination) {
  AnnotationList* from = GetWGAnnotations(source);
  AnnotationList* to = GetWGAnnotations(destination);
  if (!from || !to) return kNoGeoRef;
  // References count from 1 and the annotation lists from 0: slot 3 is index 2, and the index an
  // add returns gets its 1 back below.
  const int32_t index = ref.slot - 1;
  if (ref.type == kGeoDimension) {
    uint8_t rec[kDimensionRecSize];
    if (!from->CopyDimension(index, rec)) return kNoGeoRef;
    return MakeGeoRef(to->AddDimension(rec) + 1, kGeoDimension);
  }
  uint8_t rec[kTextRecSize];
  const std::string* chars = from->TextChars(index);
  if (!from->CopyText(index, rec) || !chars) return kNoGeoRef;
  const std::string text = *chars;  // the list may move its texts when it grows
  return MakeGeoRef(to->AddText(rec, text) + 1, kGeoText);
}

// The copy of a start or end point when that copy joins entities in the destination.
GeoRef CopiedConnectionPoint(int16_t destination, const GeoRefMap& map, const GeoRef& old) {
  GeoRef made;
  if (!map.Find(old, &made) || made.type != kGeoPoint) return kNoGeoRef;
  trPoint p;
  // The flag tested here was written by the point pass of RelinkCopiedGeometry. A copied point
  // that lost its join cannot serve as an end, even though the point itself exists.
  if (!ReadRec(destination, kGeoPoint, made.slot, p, DecodePoint) || p.joined != 1)
    return kNoGeoRef;
  return made;
}

GeoRef CopiedOrNone(const GeoRefMap& map, const GeoRef& old) {
  GeoRef made;
  return map.Find(old, &made) ? made : kNoGeoRef;
}

// Reads each source record beside its copy: the source says what was joined, the map says what
// that became. A reference missing from the map is cleared, since the old slot number would name
// some unrelated entity in the destination. In a duplicate both records come from one table but
// from different slots.
void RelinkCopiedGeometry(int16_t source, int16_t destination, const GeoRefMap& map,
                          bool keepLinks) {
  // Points first: the ends of lines, circles and curves are tested against the points' flags.
  for (const GeoRefPair& pair : map.pairs()) {
    if (pair.made.type != kGeoPoint) continue;
    trPoint src, p;
    if (!ReadRec(source, kGeoPoint, pair.old.slot, src, DecodePoint) ||
        !ReadRec(destination, kGeoPoint, pair.made.slot, p, DecodePoint)) {
      continue;
    }
    const bool angle = src.kind == 1;  // its second reference holds an angle, not an entity
    GeoRef a, b;
    const bool hasA = map.Find(src.ref1, &a);
    const bool hasB = !angle && map.Find(src.ref2, &b);
    const bool connected = src.joined == 1;
    // A point at an angle needs only its first entity copied, as its second reference names none.
    if (connected && hasA && (hasB || angle)) {
      p.ref1 = a;
      if (!angle) p.ref2 = b;
      p.joined = 1;
    } else if (connected && keepLinks && !angle && hasA != hasB) {
      p.ref1 = p.ref2 = hasA ? a : b;
      p.joined = 1;
    } else {
      p.ref1 = kNoGeoRef;
      // The second reference of an angle point is left alone, because clearing it would wipe the
      // angle.
      if (!angle) p.ref2 = kNoGeoRef;
      p.joined = 0;
    }
    WriteRec(destination, kGeoPoint, pair.made.slot, p, EncodePoint);
  }
  for (const GeoRefPair& pair : map.pairs()) {
    switch (pair.made.type) {
      case kGeoLine: {
        trLine src, l;
        if (!ReadRec(source, kGeoLine, pair.old.slot, src, DecodeLine) ||
            !ReadRec(destination, kGeoLine, pair.made.slot, l, DecodeLine)) {
          break;
        }
        l.join1 = CopiedConnectionPoint(destination, map, src.join1);
        l.join2 = CopiedConnectionPoint(destination, map, src.join2);
        // Both ends must have survived. A line with one copied end point keeps that reference but
        // is not marked joined.
        l.joined = l.join1 != kNoGeoRef && l.join2 != kNoGeoRef ? 1 : 0;
        if (src.sheet == 0) {
          switch (src.kind) {
            case 10:
            case 12:
            case 14: {
              l.cref[0] = CopiedOrNone(map, src.cref[0]);
              const double zero = 0.0;  // the real that follows the one reference
              // For these kinds the bytes of the second reference hold a double, so a real zero is
              // copied in bytewise instead of an empty reference.
              std::memcpy(&l.cref[1], &zero, sizeof zero);
              break;
            }
            case 15: break;
            default:
              l.cref[0] = CopiedOrNone(map, src.cref[0]);
              l.cref[1] = CopiedOrNone(map, src.cref[1]);
          }
        }
        WriteRec(destination, kGeoLine, pair.made.slot, l, EncodeLine);
        break;
      }
      case kGeoCircle: {
        trCircle src, c;
        if (!ReadRec(source, kGeoCircle, pair.old.slot, src, DecodeCircle) ||
            !ReadRec(destination, kGeoCircle, pair.made.slot, c, DecodeCircle)) {
          break;
        }
        c.join1 = CopiedConnectionPoint(destination, map, src.join1);
        c.join2 = CopiedConnectionPoint(destination, map, src.join2);
        c.joined = c.join1 != kNoGeoRef && c.join2 != kNoGeoRef ? 1 : 0;
        if (src.sheetKind == 0)
          for (int k = 0; k < 3; ++k) c.cref[k] = CopiedOrNone(map, src.cref[k]);
        WriteRec(destination, kGeoCircle, pair.made.slot, c, EncodeCircle);
        break;
      }
      case kGeoCurve: {
        trCurve src, c;
        if (!ReadCurveRec(source, pair.old.slot, src) ||
            !ReadCurveRec(destination, pair.made.slot, c)) {
          break;
        }
        c.join1 = CopiedConnectionPoint(destination, map, src.join1);
        c.join2 = CopiedConnectionPoint(destination, map, src.join2);
        c.joined = c.join1 != kNoGeoRef && c.join2 != kNoGeoRef ? 1 : 0;
        // Without both joins there is nothing to bound the curve, so it runs over its whole
        // parameter range again.
        if (!c.joined) {
          c.t0 = 0.0;
          c.t1 = 1.0;
        }
        WriteCurveRec(destination, pair.made.slot, c);
        break;
      }
      default: break;
    }
  }
}

// Takes the list of solids before making anything and selects the copies only after the loop, so
// the selection does not change while it is being worked through.
void CopySelectedSolids(int16_t source, int16_t destination, bool refresh) {
  if (!SolidDisplayBarItems6And7On()) return;
  CSolidList& selection = GetSolidSelectList();
  std::vector<int32_t> solids;
  selection.GetSolidsInOrder(solids);
  std::vector<int32_t> made;
  for (int32_t solid : solids) {
    SolidRec rec;
    if (!GetSolidRec(rec, solid) || !IsSolidLive(solid)) continue;
    const int32_t copy = SolidCopy(rec, 0);
    if (copy <= 0) continue;
    // The copy is recorded in its source's coordinate system, whichever one is current.
    SetSolidCS(copy, rec.cs);
    made.push_back(copy);
  }
  if (destination == kClipWG) return;
  selection.Clear(refresh && source != kClipWG);
  for (int32_t solid : made) selection.AddBody(solid, refresh);
}

// Every live entity and annotation of the current workgroup into the selection.
void SelectEverything() {
  CSelectList& sel = GetGeoSelectList();
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef ref = MakeGeoRef(slot, type);
      if (IsValidGeo(ref)) sel.Add(ref, false);
    }
  }
  LoadWGAnnotations(GetCurWG());
  if (AnnotationList* list = GetWGAnnotations(GetCurWG())) {
    for (int32_t i = 0; i < list->Count(2); ++i) sel.Add(MakeGeoRef(i + 1, kGeoDimension), false);
    for (int32_t i = 0; i < list->Count(3); ++i) sel.Add(MakeGeoRef(i + 1, kGeoText), false);
  }
}

// ---- Workgroup 0 on the clipboard ---------------------------------------------------------------

struct TableFormat {
  int32_t type;
  const char* format;
};
constexpr TableFormat kTableFormats[] = {
    {kGeoPoint, kGeoPointsClipFormat},
    {kGeoLine, kGeoLinesClipFormat},
    {kGeoCircle, kGeoCirclesClipFormat},
    {kGeoCurve, kGeoCurvesClipFormat},
};

// An empty or missing handle puts nothing on the clipboard; a paste that cannot read a table's
// format empties that table.
void PutHandle(Handle h, const char* format) {
  if (!h || !*h) return;
  PutPrivateClipboard(*h, format, size_t(GetHandleSize(h)));
}

std::string TextBufferFormat(int32_t n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%d", kGeoTextBuffClipFormat, int(n));
  return name;
}

// The position ties a text to its characters: record i belongs to the buffer numbered i, and the
// paste relies on the same order.
void PutAnnotationsOnClipboard() {
  const AnnotationList* list = GetWGAnnotations(kClipWG);
  if (!list) return;
  std::vector<uint8_t> dims(size_t(list->Count(2)) * kDimensionRecSize);
  for (int32_t i = 0; i < list->Count(2); ++i)
    list->CopyDimension(i, dims.data() + size_t(i) * kDimensionRecSize);
  std::vector<uint8_t> texts(size_t(list->Count(3)) * kTextRecSize);
  for (int32_t i = 0; i < list->Count(3); ++i) {
    list->CopyText(i, texts.data() + size_t(i) * kTextRecSize);
    const std::string* chars = list->TextChars(i);
    const std::string s = chars ? *chars : std::string();
    PutPrivateClipboard(s.data(), TextBufferFormat(i).c_str(), s.size());
  }
  PutPrivateClipboard(dims.data(), kGeoDimClipFormat, dims.size());
  PutPrivateClipboard(texts.data(), kGeoTextClipFormat, texts.size());
}

// The workgroup record goes out along with the tables because it carries their counts, against
// which the paste checks the size of each table.
void PutWorkgroupOnClipboard() {
  const WGRec* r = GetWGRec(kClipWG);
  if (!r) return;
  uint8_t stored[kWGRecSize];
  EncodeWGRec(*r, stored);
  PutPrivateClipboard(stored, kGeoWGClipFormat, sizeof stored);
  for (const TableFormat& t : kTableFormats) PutHandle(WGArrayHandle(*GetWGRec(kClipWG), t.type), t.format);
  PutHandle(GetWGRec(kClipWG)->curveData, kGeoCurveDataClipFormat);
  PutAnnotationsOnClipboard();
}

// Leaves a single zeroed record, slot 0, with a count of 0 and slot 1 as the next free one, which
// is how an empty table looks.
void EmptyTable(int16_t wg, int32_t type) {
  WGRec* r = GetWGRec(wg);
  Handle h = r ? WGArrayHandle(*r, type) : nullptr;
  if (!h) return;
  SetHandleSize(h, GeoRecSize(type));
  if (*h) std::memset(*h, 0, size_t(GeoRecSize(type)));
  // The record is looked up again after the resize instead of trusting the earlier pointer.
  r = GetWGRec(wg);
  SetWGArrayCount(*r, type, 0);
  switch (type) {
    case kGeoPoint: r->freePoint = 1, r->hasFreePoint = 0; break;
    case kGeoLine: r->freeLine = 1, r->hasFreeLine = 0; break;
    case kGeoCircle: r->freeCircle = 1, r->hasFreeCircle = 0; break;
    case kGeoCurve: r->freeCurve = 1, r->hasFreeCurve = 0; break;
    default: break;
  }
}

// A table read from the clipboard holds whole records, slot 0 included, for its count.
bool TableFits(int16_t wg, int32_t type) {
  const WGRec* r = GetWGRec(wg);
  Handle h = r ? WGArrayHandle(*r, type) : nullptr;
  if (!h) return false;
  const Size size = GetHandleSize(h);
  const int32_t rec = GeoRecSize(type);
  if (size < rec || size % rec != 0) return false;
  const int32_t count = WGArrayCount(*r, type);
  // One record is taken off for slot 0. With records of 100 bytes a block of 500 has room for
  // slots 1 to 4: a count of 4 passes, 5 does not, and a block of 550 is already refused as not
  // whole. A block with room to spare is accepted.
  return count >= 0 && count <= size / rec - 1;
}

// Every curve that is not free names data inside the curve-data block.
bool CurvesFitTheirData(int16_t wg) {
  const WGRec* r = GetWGRec(wg);
  if (!r) return false;
  const int64_t block = r->curveData ? int64_t(GetHandleSize(r->curveData)) : 0;
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, kGeoCurve, &count);
  if (!data) return false;
  for (int32_t slot = 1; slot <= count; ++slot) {
    trCurve c;
    DecodeCurve(data + size_t(slot) * kCurveRecSize, c);
    // A free slot has no curve, so whatever its offset says is not checked.
    if (c.status == kGeoFree) continue;
    const int64_t need = CurveRecDataSize(c);
    // Offset and length are added in 64 bits, so two large values cannot wrap round to a small sum
    // that passes.
    if (need < 0 || int64_t(c.dataOffset) + need > block) return false;
  }
  return true;
}

// The record is packed: its fields are reached through their addresses as bytes.
void KeepFreeSlotInRange(void* lowest, uint8_t* has, int32_t count) {
  int32_t low;
  std::memcpy(&low, lowest, 4);
  // count + 1 is allowed because it is the slot just past the end. In a table of 5 the values 1 to
  // 6 stand, while 9 becomes 6 and the flag for a free slot inside the table is cleared.
  if (low >= 1 && low <= count + 1) return;
  low = count + 1;
  std::memcpy(lowest, &low, 4);
  *has = 0;
}

void KeepFreeSlotsInRange(WGRec& r) {
  KeepFreeSlotInRange(&r.freePoint, &r.hasFreePoint, WGArrayCount(r, kGeoPoint));
  KeepFreeSlotInRange(&r.freeLine, &r.hasFreeLine, WGArrayCount(r, kGeoLine));
  KeepFreeSlotInRange(&r.freeCircle, &r.hasFreeCircle, WGArrayCount(r, kGeoCircle));
  KeepFreeSlotInRange(&r.freeCurve, &r.hasFreeCurve, WGArrayCount(r, kGeoCurve));
}

// The order matters: the record comes first because it brings the counts, then the tables are
// checked against them, then the curve data against the curves, and last the free slots, since
// emptying a table changes its count. Annotations are appended, so workgroup 0 must have been
// renewed before.
void GetWorkgroupFromClipboard() {
  WGRec* r = GetWGRec(kClipWG);
  if (!r) return;
  uint8_t stored[kWGRecSize];
  if (GetPrivateClipboard(stored, kGeoWGClipFormat, sizeof stored) == sizeof stored) {
    WGRec read{};
    DecodeWGRec(stored, read);
    r = GetWGRec(kClipWG);
    // Workgroup 0 keeps its own storage and name; the counts and options come from the copy.
    read.inUse = 1;
    read.attached = 0;
    read.comment = r->comment;
    read.points = r->points;
    read.lines = r->lines;
    read.circles = r->circles;
    read.curves = r->curves;
    read.curveData = r->curveData;
    read.annotations = r->annotations;
    // Replaces the record in one go, after the handles of workgroup 0 were carried into the copy;
    // without that its storage would be lost.
    std::memcpy(r, &read, sizeof read);
  }
  for (const TableFormat& t : kTableFormats) {
    r = GetWGRec(kClipWG);
    const bool read = GetPrivateClipboardInto(WGArrayHandle(*r, t.type), t.format);
    if (!read || !TableFits(kClipWG, t.type)) EmptyTable(kClipWG, t.type);
  }
  r = GetWGRec(kClipWG);
  const bool data = GetPrivateClipboardInto(r->curveData, kGeoCurveDataClipFormat);
  // Curves are of use only with their data, so a missing or too short data block empties the curve
  // table as well.
  if (!data || !CurvesFitTheirData(kClipWG)) EmptyTable(kClipWG, kGeoCurve);
  KeepFreeSlotsInRange(*GetWGRec(kClipWG));

  AnnotationList* list = GetWGAnnotations(kClipWG);
  if (!list) return;
  Handle block = NewHandle(0);
  if (!block) return;
  if (GetPrivateClipboardInto(block, kGeoDimClipFormat)) {
    // The division drops a trailing piece shorter than one record.
    const Size n = GetHandleSize(block) / kDimensionRecSize;
    for (Size i = 0; i < n; ++i) {
      uint8_t rec[kDimensionRecSize];
      std::memcpy(rec, *block + i * kDimensionRecSize, sizeof rec);
      rec[7] = 0;
      list->AddDimension(rec);
    }
  }
  if (GetPrivateClipboardInto(block, kGeoTextClipFormat)) {
    const Size n = GetHandleSize(block) / kTextRecSize;
    // The records are copied out first because the loop below reads each text's characters into
    // the same block.
    std::vector<uint8_t> recs(*block, *block + n * kTextRecSize);
    for (Size i = 0; i < n; ++i) {
      uint8_t rec[kTextRecSize];
      std::memcpy(rec, recs.data() + i * kTextRecSize, sizeof rec);
      rec[7] = 0;
      std::string chars;
      if (GetPrivateClipboardInto(block, TextBufferFormat(int32_t(i)).c_str()) && *block)
        chars.assign(*block, size_t(GetHandleSize(block)));
      list->AddText(rec, std::move(chars));
    }
  }
  DisposeHandle(block);
}

// Workgroup 0 emptied and made again.
void RenewClipWorkgroup() {
  // Gives the clipboard commands an empty workgroup 0, so nothing from an earlier copy or paste is
  // mixed in.
  DeleteWorkgroupStorage(kClipWG);
  OpenWorkgroupSlot(kClipWG);
}

}  // namespace

void SetGeoClipboardHooks(const GeoClipboardHooks& hooks) { gHooks = hooks; }
const GeoClipboardHooks& GetGeoClipboardHooks() { return gHooks; }

void CopySelectedGeometry(int16_t source, int16_t destination, bool refresh, bool keepLinks,
                          bool copySolids, bool sameInstance) {
  WGRec* to = GetWGRec(destination);
  // The source must be current because records are fetched by slot alone, without naming a
  // workgroup.
  if (!to || !to->inUse || GetCurWG() != source) return;
  // An annotation list written to the part (an undo does that) is read back before it is used.
  LoadWGAnnotations(source);
  LoadWGAnnotations(destination);
  ProgressScope progress = ProgressScope::ByKey(kCopyProgressKey, 1);
  CSelectList& sel = GetGeoSelectList();
  // Makes room for the whole selection before the first entity is created.
  ReservePointSlots(destination, sel.CountOfKind(kGeoPoint));
  ReserveLineSlots(destination, sel.CountOfKind(kGeoLine));
  ReserveCircleSlots(destination, sel.CountOfKind(kGeoCircle));
  ReserveCurveSlots(destination, sel.CountOfKind(kGeoCurve));

  std::vector<GeoRef> refs;
  // Works from a list taken now: in a duplicate the new entities go into the same workgroup and
  // must not be copied in turn, and the selection is rebuilt at the end.
  sel.CollectAll(refs);
  const int16_t savedCS = GetCurCS();
  const bool savedSheet = GetSheetLinkMode();
  GeoRefMap map;
  // Half the bar is the copy, moved every 50 entries; the relinking and the rest follow it.
  progress->push(0.5);
  size_t done = 0;
  for (const GeoRef& ref : refs) {
    if (++done % 50 == 0) progress->set(double(done) / double(refs.size()));
    GeoRef made = kNoGeoRef;
    switch (ref.type) {
      case kGeoPoint: made = CopyPoint(ref.slot, destination, sameInstance); break;
      case kGeoLine: made = CopyLine(ref.slot, destination, sameInstance); break;
      case kGeoCircle: made = CopyCircle(ref.slot, destination, sameInstance); break;
      case kGeoCurve: made = CopyCurve(source, ref.slot, destination, sameInstance); break;
      case kGeoDimension:
      case kGeoText: made = CopyAnnotation(source, ref, destination); break;
      default: break;
    }
    // An entity that could not be copied is left out of the map, so joins to it are dropped just
    // like joins to something not selected.
    if (made != kNoGeoRef) map.Add(made, ref);
  }
  progress->pop();
  map.Seal();
  RelinkCopiedGeometry(source, destination, map, keepLinks);
  // The records were written straight into the arrays, so the tables are marked as changed here.
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve})
    MarkWGListChanged(destination, type);
  if (AnnotationList* list = GetWGAnnotations(destination); list && destination != kClipWG)
    list->MarkChanged();

  if (copySolids) CopySelectedSolids(source, destination, refresh);

  SetCurCS(savedCS, false);
  // A copy into workgroup 0 leaves the user's selection as it was; cutting depends on that,
  // because it deletes the selection after copying it.
  if (destination != kClipWG) {
    sel.Clear(refresh && source != kClipWG);
    TempWGRec temp{GetCurWG(), 0};
    // The new references belong to the destination, so it is made current while they are selected.
    SwitchTempWG(temp, destination);
    for (const GeoRefPair& pair : map.pairs()) sel.AddWithParam(pair.made, kNoSelectParam, refresh);
    RestoreTempWG(temp);
    if (refresh && gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
  }
  SetSheetLinkMode(savedSheet);
}

// The clipboard stays open from the emptying until the hole data is on it. Solids go by their own
// route, which is why the copy into workgroup 0 is told to leave them out. Workgroup 0 itself
// cannot be copied from, as it is the store being filled.
void CopyGeoToClipboard() {
  const int16_t current = GetCurWG();
  if (current < 1 || !OpenClipboard()) return;
  EmptyClipboard();
  PutClipboardStamp();
  CopySolidsToClipboard();
  RenewClipWorkgroup();
  CopySelectedGeometry(current, kClipWG, false, false, false, true);
  if (WGRec* r = GetWGRec(kClipWG)) r->displayState = 3;
  PutWorkgroupOnClipboard();
  if (gHooks.copyHoleData) gHooks.copyHoleData();
  CloseClipboard();
}

// The copy comes first, since deleting empties the selection. When the deletion hook is set it
// does the rest, its undo step included; otherwise the geometry and then the solids are deleted
// here.
void CutGeoToClipboard() {
  if (gHooks.isGeoWindowRendering && gHooks.isGeoWindowRendering()) return;
  if (GetCurWG() < 1) return;
  CopyGeoToClipboard();
  if (gHooks.deleteSelection) {
    gHooks.deleteSelection();
    if (gHooks.updateDeleteButton) gHooks.updateDeleteButton();
    return;
  }
  PushUndoState(10);
  // The selection's entities each leave their joins; annotations go from the highest index
  // down, since removing one renumbers those after it.
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  std::stable_sort(refs.begin(), refs.end(), [](const GeoRef& a, const GeoRef& b) {
    const bool annA = IsAnnotationRef(a), annB = IsAnnotationRef(b);
    if (annA != annB) return annB;
    if (!annA) return false;
    return a.type != b.type ? a.type < b.type : a.slot > b.slot;
  });
  // The references are already held in refs, so the selection can go before the entities it names
  // are deleted.
  GetGeoSelectList().Clear(true);
  for (const GeoRef& ref : refs) DeleteGeo(ref, true, true, true);
  CSolidList& solids = GetSolidSelectList();
  std::vector<int32_t> picked;
  solids.GetSolidsInOrder(picked);
  solids.Clear(true);
  // Asked again at its turn, so a solid that has gone in the meantime is not deleted twice.
  for (int32_t solid : picked)
    if (IsSolidLive(solid)) DeleteGeo(MakeGeoRef(solid, kGeoSolid), true, true, true);
  if (gHooks.updateDeleteButton) gHooks.updateDeleteButton();
}

void PasteGeoFromClipboard() {
  const int16_t saved = GetCurWG();
  if (saved < 1 || !OpenClipboard()) return;
  if (!IsClipboardFromThisVersion()) {
    CloseClipboard();
    return;
  }
  RenewClipWorkgroup();
  // Pushed before the solids are pasted, so that one undo step takes back both solids and
  // geometry.
  PushUndoState(10);
  PasteSolidsFromClipboard();
  if (WGRec* r = GetWGRec(kClipWG)) r->displayState = 1;
  GetGeoSelectList().Clear(true);
  TempWGRec temp{saved, 0};
  // Workgroup 0 has to be current, because SelectEverything and the copy out of it both work on
  // the current workgroup.
  SwitchTempWG(temp, kClipWG);
  GetWorkgroupFromClipboard();
  SelectEverything();
  // Links to a single copied entity are kept here, unlike in a duplicate, and attribute sets are
  // taken over only if this running instance filled the clipboard.
  CopySelectedGeometry(kClipWG, saved, true, true, false, IsClipboardFromThisInstance());
  if (WGRec* r = GetWGRec(kClipWG)) r->displayState = 3;
  RestoreTempWG(temp);
  // What the paste made is selected now: the hole features go onto it.
  if (gHooks.pasteHoleData) gHooks.pasteHoleData();
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
  CloseClipboard();
  if (gHooks.updateFeatureColors) gHooks.updateFeatureColors();
}

void DuplicateGeometry() {
  const int16_t wg = GetCurWG();
  if (wg < 1) return;
  PushUndoState(10);
  CopySelectedGeometry(wg, wg, true, false, true, true);
}

// Replaces what was on the clipboard, since it runs the ordinary copy and paste. Each workgroup is
// made current for its half: the copy reads the current one and the paste fills it.
int32_t DupSelectedFeatures(int16_t source, int16_t target) {
  const auto usable = [](int16_t wg) {
    const WGRec* r = GetWGRec(wg);
    return wg >= 1 && wg <= GetWGTableCount() - 1 && r && r->inUse;
  };
  if (!usable(source)) return -1;
  if (!usable(target)) return -2;
  const int16_t before = GetCurWG();
  if (before != source) SetCurWG(source);
  CopyGeoToClipboard();
  if (GetCurWG() != target) SetCurWG(target);
  PasteGeoFromClipboard();
  if (before >= 1 && GetCurWG() != before) SetCurWG(before);
  GeoSetPartChanged();
  return 0;
}

// Looks only at which formats are present; whether the contents come from this version is tested
// by PasteGeoFromClipboard.
bool CanPasteGeometry() {
  return IsClipboardFormatAvailable(RegisterClipboardFormat(kGeoWGClipFormat)) ||
         IsClipboardFormatAvailable(RegisterClipboardFormat(kSolidsClipboardFormat));
}
