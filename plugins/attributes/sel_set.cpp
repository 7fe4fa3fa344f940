// The features that count as selected, the list each process keeps of them in the part ('pftr'
// and its tagged successor 'pftx'), and selecting a feature's geometry again when the process
// is opened.
#include <algorithm>
#include <cstring>
#include <set>

#include "document/op_services.h"
#include "document/process_groups.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/internal/internal_hooks.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/contour_utils.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/lists/wg_list_dlg.h"
#include "ui/markers/util_markers.h"

namespace {

// Works out which features are selected by comparing their geometry with the solid and geometry
// selection lists, and carries the result through the part for each process. Saving rebuilds the
// list and writes it twice, as plain 12-byte records and as a tagged stream that also holds the
// geometry. Restoring prefers the tagged stream, selects each feature's geometry under its stored
// kind and then rebuilds the list from the real selection. The shared list is selSetFeatures,
// which GetSelSetFeatures refreshes when needed. Storing with the process group needs
// InstallSelSetHooks to have run.
constexpr int32_t kTaggedMarker = -256;
// From version 2 on, the reader expects a byte length after the record count of a geometry block.
constexpr int32_t kStreamVersion = 2;
constexpr char kPftr[] = "Process selection set feature list";
constexpr char kPftx[] = "Process selection set feature list ex";
const ResType kPftrType = FourCC("pftr");
const ResType kPftxType = FourCC("pftx");

bool IsSolidKind(int32_t kind) { return (kind & UATR::GEOS_SOLID_CLASS) != 0; }

void Put32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  PutLE32(b, v);
  out.insert(out.end(), b, b + 4);
}
// The low half goes first, which keeps the whole value little-endian: 0x100000002 is written as 2,
// then 1.
void Put64(std::vector<uint8_t>& out, int64_t v) {
  Put32(out, int32_t(uint32_t(uint64_t(v))));
  Put32(out, int32_t(uint32_t(uint64_t(v) >> 32)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
int32_t Get32(const uint8_t* p) { return GetLE32(p); }
// Both halves pass through uint32_t, because a low half with its top bit set would otherwise be
// sign-extended over the high half.
int64_t Get64(const uint8_t* p) { return int64_t(uint64_t(uint32_t(Get32(p))) | (uint64_t(uint32_t(Get32(p + 4))) << 32)); }

UATR::GeosTable FeatureGeometry(const UATR::AttrTable& t) {
  UATR::GeoListFilter filter;
  filter.flags = UATR::GLF_HAS_ATTRS;
  return UATR::GetGeoss(filter, t);
}

// The member initialisers read the modes, so creating a Modes object takes a snapshot of them.
struct Modes {
  int32_t solid = GetSolidSelMode(), solid2 = GetSolidSelMode2(), geo = GetGeoSelectionMode();
};

// Every 2-D entity (points left out) of the feature lies on a closed shape of the selection.
bool OnSelectedShapes(const UATR::GeosTable& geometry) {
  if (!IsCAMPalOpen()) return false;
  Handle shapes = nullptr;
  // The handle can be set even when the count is below 1, so it is disposed of on that path too.
  if (BuildSelectedShapes(&shapes, true, false, false, false, true, false, false, false) < 1 || !shapes) {
    if (shapes) DisposeHandle(shapes);
    return false;
  }
  std::set<std::pair<int32_t, int32_t>> refs;
  for (trShapeRec rec : ShapeListRecords(shapes)) {
    // Open shapes add no entities, so a feature that lies on one fails the test below unless a
    // closed shape also holds the entity.
    if (!IsShapeClosed(rec, true)) continue;
    const int16_t cs = GetShapeCS(rec);
    // Each element is made from the cursor's current entity; a chain never has more elements
    // than the part has entities, which bounds a damaged record's walk.
    for (int guard = 0; guard < 1000000; ++guard) {
      // The current entity is recorded before the step, so the last one of the chain is included
      // when NextShapeFeature reports the end. The walk moves the loop's own copy of the record.
      refs.insert({rec.firstGeo.slot, rec.firstGeo.type});
      CFeature f;
      if (NextShapeFeature(f, rec, cs)) break;
    }
  }
  DisposeHandle(shapes);
  for (const UATR::Geos& g : geometry) {
    // Solid entities name no 2-D entity: they take no part in this test.
    if (IsSolidKind(g.kind)) continue;
    const GeoRef ref = UnpackGeoId(int32_t(g.id));
    if (ref.type == kGeoPoint) continue;
    if (!refs.count({ref.slot, ref.type})) return false;
  }
  return true;
}

}  // namespace

bool operator==(const SelSetFeature& a, const SelSetFeature& b) {
  return a.featureId == b.featureId && a.selKind == b.selKind && a.seq == b.seq;
}

// The stored record has no entity handle, so it is set to 0 and the thing is identified by owner,
// id and kind.
UATR::Geos SelGeoRecord::ToGeos() const {
  UATR::Geos g;
  g.owner = owner;
  g.id = entityId;
  g.kind = kind;
  g.userData = intptr_t(extra);
  g.entity = 0;
  return g;
}

SelGeoRecord SelGeoRecord::FromGeos(const UATR::Geos& g, int32_t featureId) {
  SelGeoRecord r;
  r.featureId = featureId;
  r.owner = g.owner;
  r.entityId = g.id;
  r.kind = g.kind;
  r.extra = int64_t(g.userData);
  return r;
}

std::vector<SelGeoRecord> CurrentFeatureRecords(int32_t featureId) {
  std::vector<SelGeoRecord> out;
  const UATR::Attr f = GetFeatureColorState().FindFeatureAttr(featureId);
  if (f.type != UATR::eAttFeature) return out;
  for (const UATR::Geos& g : FeatureGeometry({f})) out.push_back(SelGeoRecord::FromGeos(g, featureId));
  return out;
}

// The opening takes 16 bytes, and each feature takes 20 bytes for its own block and 12 for the
// geometry heading, plus 32 for each record. One feature with two records therefore makes 16 + 20
// + 12 + 64 = 112 bytes.
std::vector<uint8_t> EncodeSelSetList(const std::vector<SelSetEntry>& entries) {
  std::vector<uint8_t> out;
  Put32(out, kTaggedMarker);
  PutTag(out, "FTRH");
  Put32(out, kStreamVersion);
  Put32(out, int32_t(entries.size()));
  for (const SelSetEntry& e : entries) {
    PutTag(out, "FTRF");
    Put32(out, int32_t(kSelSetFeatureSize));
    Put32(out, e.feature.featureId);
    Put32(out, e.feature.selKind);
    Put32(out, e.feature.seq);
    PutTag(out, "FTRG");
    Put32(out, int32_t(e.records.size()));
    Put32(out, int32_t(e.records.size() * kSelGeoRecordSize));
    for (const SelGeoRecord& r : e.records) {
      Put32(out, r.featureId);
      Put32(out, r.owner);
      Put64(out, r.entityId);
      Put32(out, r.kind);
      Put64(out, r.extra);
      // The fields above fill 28 bytes; this zero brings the record to kSelGeoRecordSize, which
      // the decoder uses as its step.
      Put32(out, 0);
    }
  }
  return out;
}

std::vector<SelSetEntry> DecodeSelSetList(const uint8_t* bytes, size_t size) {
  std::vector<SelSetEntry> out;
  if (!bytes || size < 4) return out;
  // The first four bytes tell the formats apart: without the marker they are already the first
  // feature id of a plain list.
  if (Get32(bytes) != kTaggedMarker) {
    // An incomplete record at the end is dropped, so 30 bytes give two entries.
    for (size_t i = 0; i + kSelSetFeatureSize <= size; i += kSelSetFeatureSize) {
      SelSetEntry e;
      e.feature = {Get32(bytes + i), Get32(bytes + i + 4), Get32(bytes + i + 8)};
      // Plain records carry no geometry, so the feature's geometry of this moment stands in for
      // it.
      e.records = CurrentFeatureRecords(e.feature.featureId);
      out.push_back(std::move(e));
    }
    return out;
  }
  // Every length and count is checked against what is left: a damaged resource ends the reading
  // where it runs out, keeping the entries read before.
  size_t at = 4;
  // The subtraction cannot wrap, because each advance of the position is preceded by a check
  // against what is left.
  auto left = [&] { return size - at; };
  int32_t version = 0;
  SelSetEntry current;
  while (left() >= 4) {
    const uint8_t* tag = bytes + at;
    at += 4;
    if (std::memcmp(tag, "FTRH", 4) == 0) {
      if (left() < 4) break;
      version = Get32(bytes + at);
      at += 4;
      if (left() < 4) break;
      at += 4;  // the entry count: the entries themselves tell
    } else if (std::memcmp(tag, "FTRF", 4) == 0) {
      if (left() < 4) break;
      const int32_t length = Get32(bytes + at);
      at += 4;
      if (length < 0 || size_t(length) > left()) break;
      // A block of another length is stepped over without being read, and the entry keeps its
      // default feature values.
      if (length == int32_t(kSelSetFeatureSize))
        current.feature = {Get32(bytes + at), Get32(bytes + at + 4), Get32(bytes + at + 8)};
      at += size_t(length);
    } else if (std::memcmp(tag, "FTRG", 4) == 0) {
      if (left() < 4) break;
      const int32_t n = Get32(bytes + at);
      at += 4;
      bool damaged = false;
      // With no records the byte length is not read here. The encoder still writes it as 0, and
      // the loop passes over those four bytes as something that is not a tag.
      if (n > 0) {
        if (version >= 2) {
          if (left() < 4) break;
          const int32_t B = Get32(bytes + at);
          at += 4;
          if (B < 0 || size_t(B) > left()) {
            damaged = true;
          } else {
            // The block is read only when its length fits 32-byte records: 2 records in 64 bytes
            // are read, while 2 in 48 give 24 each and are skipped. The position moves by the
            // stated length in both cases.
            if (B / n == int32_t(kSelGeoRecordSize) && size_t(n) * kSelGeoRecordSize <= size_t(B)) {
              for (int32_t i = 0; i < n; ++i) {
                const uint8_t* p = bytes + at + size_t(i) * kSelGeoRecordSize;
                SelGeoRecord r;
                r.featureId = Get32(p);
                r.owner = Get32(p + 4);
                r.entityId = Get64(p + 8);
                r.kind = Get32(p + 16);
                r.extra = Get64(p + 20);
                current.records.push_back(r);
              }
            }
            at += size_t(B);
          }
        } else {
          // Before version 2 the number is taken as a byte count, so the block is skipped and the
          // entry has no records.
          if (size_t(n) > left()) damaged = true;
          else at += size_t(n);
        }
      }
      if (damaged) current.records.clear();  // its feature stays, with no geometry to reselect
      // The geometry block closes an entry, so a feature block with no geometry block after it is
      // not returned.
      out.push_back(std::move(current));
      if (damaged) return out;
      // The entry was moved from, so it is set back to defaults before the next feature is read.
      current = SelSetEntry();
    }
    // Any other four bytes are not a tag: the reading goes on after them.
  }
  return out;
}

SelModeSaver::SelModeSaver()
    : solid_(GetSolidSelMode()), solid2_(GetSolidSelMode2()), geo_(GetGeoSelectionMode()) {}

// The delegated constructor stores the modes first, so the destructor brings back the values from
// before Apply.
SelModeSaver::SelModeSaver(const UATR::Geos& g) : SelModeSaver() {
  const std::map<int32_t, SelSetFeature> selected = GetFeatureColorState().GetSelSetFeatures(false, false);
  for (const UATR::Attr& a : g.attrs) {
    if (a.type != UATR::eAttFeature) continue;
    // Only the id is needed, so the ex data is not decoded.
    const auto it = selected.find(DecodeFeatureRecord(a, false).id);
    if (it == selected.end()) continue;
    Apply(it->second.selKind);
    break;
  }
}

SelModeSaver::~SelModeSaver() {
  SetSolidSelMode(solid_);
  SetSolidSelMode2(solid2_);
  SetGeoSelectionMode(geo_);
}

// Kind 1 gives solid modes of 1 and a geometry mode of 3; kind 5 gives 5 for all three.
void SelModeSaver::Apply(int32_t kind) {
  SetSolidSelMode(kind);
  SetSolidSelMode2(kind);
  SetGeoSelectionMode(std::max(kind, 3));
}

// Walks the features among the selected attributes and counts how much of each one's geometry is
// really selected. A feature is kept when all of it is, or when part of it is and OnSelectedShapes
// accepts the rest. Features with nothing selected are left out.
std::map<int32_t, SelSetFeature> FeatureColorState::BuildSelSetFromSelection(bool allKinds) {
  std::map<int32_t, SelSetFeature> out;
  const CSolidList& solids = GetSolidSelectList();
  const CSelectList& geo = GetGeoSelectList();
  for (const UATR::Attr& a : UATR::GetSelectedAttrs()) {
    if (a.type != UATR::eAttFeature) continue;
    const UATR::GeosTable geometry = FeatureGeometry({a});
    int32_t counted = 0, entities = 0, lastKind = 0;
    std::set<int32_t> kinds;
    for (const UATR::Geos& g : geometry) {
      bool counts = false;
      int32_t kind = 0;
      if (g.kind == UATR::GEOS_FACE || g.kind == UATR::GEOS_EDGE) {
        UBiEntity tag = UBiEntity(g.entity);
        // A record may come without an entity handle. For a live solid it is then found from the
        // body and the stored id, because the solid selection list is searched by handle.
        if (tag == 0 && IsSolidLive(g.owner)) tag = CBiEntity(GetSolidBiId(g.owner), CBiId(uint64_t(g.id))).entity();
        if (tag != 0 && solids.Contains(g.owner, tag)) {
          counts = true;
          kind = solids.GetValue(g.owner, tag);
        }
      } else if (!IsSolidKind(g.kind) && (g.kind & UATR::GEOS_FEATURE) == 0) {
        const GeoRef ref = UnpackGeoId(int32_t(g.id));
        int32_t mode = 0;
        // 2-D geometry counts only in the current workgroup, and the selection list supplies the
        // mode it was picked with.
        if (g.owner == GetCurWG() && geo.GetMode(ref, &mode)) {
          counts = true;
          kind = mode;
        }
      }
      // This is the number the selected count must reach; records marked only as features are left
      // out of it.
      if ((g.kind & UATR::GEOS_FEATURE) == 0 || IsSolidKind(g.kind)) ++entities;
      if (!counts) continue;
      ++counted;
      kinds.insert(kind);
      lastKind = kind;
    }
    if (counted == 0) continue;
    if (counted != entities && !OnSelectedShapes(geometry)) continue;
    // Geometry picked partly under kind 1 and partly under kind 2 makes two kinds, so the feature
    // is dropped unless allKinds is set.
    if (!allKinds && kinds.size() >= 2) continue;
    const int32_t id = DecodeFeatureRecord(a, false).id;
    // With several kinds the last counted entity decides. The sequence number is always 0 here, so
    // a rebuild does not keep the numbers given by SelectFeatureGeometry.
    out[id] = SelSetFeature{id, lastKind, 0};
  }
  return out;
}

void FeatureColorState::RefreshSelSetFeatures(bool allKinds) { selSetFeatures = BuildSelSetFromSelection(allKinds); }

// Rebuilds on force or after a table change, and otherwise returns the kept list, in which case
// allKinds has no effect. The caller gets a copy and can go on iterating while selection calls
// change the member.
std::map<int32_t, SelSetFeature> FeatureColorState::GetSelSetFeatures(bool force, bool allKinds) {
  if (force || attrTableChanged) RefreshSelSetFeatures(allKinds);
  attrTableChanged = false;
  return selSetFeatures;
}

int32_t FeatureColorState::SelectFeatureGeometry(const UATR::AttrTable& t, bool select, bool unstash,
                                                 bool forceRemoval, bool refresh) {
  const bool palOpen = IsCAMPalOpen();
  // The modes are read once at the start, so every feature in this call is filed under the same
  // ones.
  const Modes modes;
  // A refresh still pending from a change of the table is taken now, before this call's own
  // changes: taken later (by the selection-mode lookups below) it would rebuild the list from
  // a selection that does not yet hold this call's features.
  GetSelSetFeatures(false, false);
  const UATR::GeosTable geometry = FeatureGeometry(t);
  for (const UATR::Attr& a : t) {
    if (a.type != UATR::eAttFeature) continue;
    int32_t mask = 0;
    for (const UATR::Geos& g : FeatureGeometry({a})) {
      if (g.kind == UATR::GEOS_FACE) mask |= 1;
      else if (g.kind == UATR::GEOS_EDGE) mask |= 2;
      else if (g.kind == UATR::GEOS_BODY) mask |= 4;
      else if (g.kind & UATR::GEOS_GEOMETRY) mask |= 8;
    }
    // Faces and bodies come first, then edges, then 2-D geometry. Faces with edges give mask 3 and
    // the first solid mode; edges with 2-D geometry give 10 and the second. A feature without
    // geometry also takes the first solid mode.
    const int32_t kind = (mask & 5) ? modes.solid : (mask & 2) ? modes.solid2 : (mask & 8) ? modes.geo : modes.solid;
    const int32_t id = DecodeFeatureRecord(a, false).id;
    auto it = selSetFeatures.find(id);
    if (select) {
      selSetFeatures[id] = SelSetFeature{id, kind, nextSelSeq++};
    } else if (it != selSetFeatures.end() && (!palOpen || it->second.selKind == kind || forceRemoval)) {
      selSetFeatures.erase(it);
    }
  }
  if (select) {
    // The first entity that is not solid decides which workgroup becomes current. The switch comes
    // before the selecting, since BuildSelSetFromSelection counts 2-D geometry in the current
    // workgroup only.
    const auto first = std::find_if(geometry.begin(), geometry.end(), [](const UATR::Geos& g) { return !IsSolidKind(g.kind); });
    if (first != geometry.end() && first->owner != -1 && first->owner > 0) {
      if (SetCurWG(int16_t(first->owner))) {
        SetCurWGState(2);
        CWGListDlg::RefreshList();
      }
    }
  }
  // One visited set spans all the calls, so they share the record of what was already handled.
  std::set<unsigned> visited;
  for (const UATR::Geos& g : geometry) UATR::SelectGeos(g, select, visited, unstash, false, refresh);
  if (!geometry.empty()) {
    // The hook runs once, after all the geometry was handled, and not for each entity.
    if (const auto notify = GetInternalInterfaceHooks().selectionChanged) notify();
    if (UtilMarkersApply()) {
      if (refresh) {
        Handle shapes = nullptr;
        BuildSelectedShapes(&shapes, true, true, false, true, true, true, true, false);
        if (shapes) DisposeHandle(shapes);
        RebuildUtilMarkers();
      }
      Handle shapes = nullptr;
      // Only the count matters here: the markers are shown when the selection still forms at least
      // one shape, and the handle is disposed of either way.
      if (BuildSelectedShapes(&shapes, true, false, false, false, true, false, false, false) > 0) {
        ShowUtilMarkers(true);
        if (!UseMultiChainContour(nullptr)) UpdateUtilMarkers(true, true);
      }
      if (shapes) DisposeHandle(shapes);
    }
  }
  // The result tells only whether geometry was found; the feature list was already updated above,
  // even when this is -1.
  return geometry.empty() ? -1 : 0;
}

// Both forms go together. If one stayed behind, a later load could read a list that no longer
// belongs to the process.
void FeatureColorState::DeleteProcessFeatureLists(int16_t process) {
  if (refnums.docRefNum < 1) return;
  for (ResType type : {kPftrType, kPftxType})
    if (Handle old = Get1ResInFile(refnums.docRefNum, type, process, false)) RemoveResHandle(old, false);
}

namespace {

void WriteDocBytes(ResType type, int16_t id, const char* name, const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!h) return;
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  AddDocResCk(h, type, id, name);
  // Once the handle is a resource of the document, the resource file owns it and it must not be
  // disposed of here. If adding it failed, it still belongs to this function and is released.
  if (!IsResourceHandle(h) || HomeResFile(h) != refnums.docRefNum) {
    DisposeHandle(h);
    return;
  }
  HPurge(h);
}

// The bytes are copied out, so the result does not depend on the handle. A missing resource and an
// empty one both give an empty vector.
std::vector<uint8_t> ReadDocBytes(ResType type, int16_t id) {
  if (refnums.docRefNum < 1) return {};
  Handle h = Get1ResInFile(refnums.docRefNum, type, id, true);
  if (!h || !*h) return {};
  const Size n = GetHandleSize(h);
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + n);
}

}  // namespace

void FeatureColorState::SaveProcessFeatureList(int16_t process) {
  if (refnums.docRefNum < 1) return;
  DeleteProcessFeatureLists(process);
  // The list is taken from the real selection and replaces the kept one, so saving also refreshes
  // selSetFeatures.
  selSetFeatures = BuildSelSetFromSelection(false);
  std::vector<uint8_t> plain;
  std::vector<SelSetEntry> entries;
  for (const auto& [id, f] : selSetFeatures) {
    for (int32_t v : {f.featureId, f.selKind, f.seq}) {
      uint8_t b[4];
      PutLE32(b, v);
      plain.insert(plain.end(), b, b + 4);
    }
    entries.push_back(SelSetEntry{f, CurrentFeatureRecords(id)});
  }
  // With nothing selected the plain list has no bytes, while the tagged one still has its 16-byte
  // opening. A load then reads the tagged list, finds no entries and stops.
  WriteDocBytes(kPftrType, process, kPftr, plain);
  WriteDocBytes(kPftxType, process, kPftx, EncodeSelSetList(entries));
}

// Does one of two separate jobs. With clear it deselects the geometry of all features and does not
// look at the stored lists; without it, it selects what the process stored.
void FeatureColorState::LoadProcessFeatureList(int16_t process, bool clear, bool refresh) {
  if (clear) {
    NotifyAttribMgr(7, 0);
    const UATR::AttrTable features = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature);
    UATR::SelectGeossFromAttrs(features, false, false, false, refresh);
    // This second pass also takes the features out of selSetFeatures, by the rules of
    // SelectFeatureGeometry.
    SelectFeatureGeometry(features, false, false, false, false);
    NotifyAttribMgr(7, 1);
    return;
  }
  std::vector<uint8_t> bytes = ReadDocBytes(kPftxType, process);
  // The plain list is read only when there are no tagged bytes, since it lacks the geometry.
  if (bytes.empty()) bytes = ReadDocBytes(kPftrType, process);
  if (bytes.empty()) return;
  std::vector<SelSetEntry> entries = DecodeSelSetList(bytes.data(), bytes.size());
  if (entries.empty()) return;
  NotifyAttribMgr(7, 0);
  for (SelSetEntry& e : entries) {
    // Declared inside the loop, so the modes return to their old values after each feature and one
    // stored kind does not carry over to the next.
    const SelModeSaver saver;
    const UATR::Attr f = FindFeatureAttr(e.feature.featureId);
    const bool exists = f.type == UATR::eAttFeature;
    if (exists) SelModeSaver::Apply(e.feature.selKind);
    bool invalid = false, invalidSolid = false;
    for (const SelGeoRecord& r : e.records) {
      // The first record that no longer points at valid geometry ends the check, and the whole
      // list of this feature is then replaced.
      if (IsSolidKind(r.kind)) {
        SolidRec rec;
        invalid = (GetSolidRec(rec, r.owner) && rec.status == 3) || !IsValidGeo(GeoRef{r.owner, kGeoSolid});
        invalidSolid = invalid;
      } else if ((r.kind & UATR::GEOS_FEATURE) == 0) {
        invalid = !IsValidGeo(UnpackGeoId(int32_t(r.entityId)));
      }
      if (invalid) break;
    }
    // A list whose geometry was renumbered or rebuilt is repaired from the feature's current
    // geometry; it is written back only when the process's selections are stored again.
    if (invalid) {
      e.records = CurrentFeatureRecords(e.feature.featureId);
      if (!e.records.empty() && invalidSolid) ResetPendingSolidWarning();
    }
    std::set<unsigned> visited;
    // Records naming another feature are passed over. For a feature that no longer exists the
    // stored geometry is deselected, because exists is handed on as the select flag.
    for (const SelGeoRecord& r : e.records)
      if (r.featureId == e.feature.featureId) UATR::SelectGeos(r.ToGeos(), exists, visited, false, false, true);
  }
  if (CountFeatures() > 0) NotifyAttribMgr(2, 0);
  NotifyAttribMgr(7, 2);
  NotifyAttribMgr(7, 1);
}

// The present hooks are read, extended and set again, so the other entries survive. The writer is
// registered under the tagged type alone, but SaveProcessFeatureList writes both forms.
void InstallSelSetHooks() {
  OpServiceHooks ops = GetOpServiceHooks();
  SetOwnGroupResWriter(ops, kPftxType, [](int16_t group) { GetFeatureColorState().SaveProcessFeatureList(group); });
  SetOpServiceHooks(ops);
}

// Has to run before RestoreProcessFeatureSelection, as it deselects the geometry of every feature.
void ClearProcessFeatureSelection(int16_t group) { GetFeatureColorState().LoadProcessFeatureList(group, true, true); }

void RestoreProcessFeatureSelection(int16_t group) {
  FeatureColorState& s = GetFeatureColorState();
  s.LoadProcessFeatureList(group, false, true);
  // The forced rebuild makes the list follow what is really selected, so a stored feature whose
  // geometry could not be selected does not remain in it.
  s.GetSelSetFeatures(true, false);
}
