/*
 * Keeps the part's features, which are attributes of type eAttFeature whose value bytes hold a
 * packed record of id, colour, kind and extra data. Lookups walk globalTable and decode each
 * record; edits take a feature list from GetGlobalAttrs, change it and write it back through
 * SetGlobalAttrs. A feature's own attributes sit in namedTables under its key, and things join a
 * feature by carrying its attribute. The one shared state also holds the flags that mark colours
 * and lists as stale, and the index of the manager plug-in, which is looked up on first use and
 * told of changes.
 */
#include "plugins/attributes/feature_state.h"

#include <cstring>

#include "display/geowindow/geo_repaint.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/codepage.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/attr_model.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_table.h"

namespace {

template <typename T>
void Put(std::vector<uint8_t>& b, size_t at, const T& v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

UATR::AttrTable FeatureList() { return UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature); }

}  // namespace

FeatureRecord DecodeFeatureRecord(const UATR::Attr& a, bool withExData) {
  FeatureRecord r;
  const std::vector<uint8_t>& v = a.data;
  // A value shorter than the 64-byte base gives a default record, not an error.
  if (v.size() < 64) return r;
  std::memcpy(&r.headerSize, v.data(), 4);
  std::memcpy(&r.color, v.data() + 8, 40);
  std::memcpy(&r.id, v.data() + 48, 4);
  std::memcpy(&r.reserved52, v.data() + 52, 4);
  std::memcpy(&r.kind, v.data() + 56, 4);
  const int64_t h = r.headerSize;
  // The fields from byte 64 on are read only when the stored header size says they exist and the
  // value is long enough; otherwise they keep their defaults.
  if (h > 64 && int64_t(v.size()) >= std::min<int64_t>(h, kFeatureHeaderSize)) {
    std::memcpy(&r.format, v.data() + 64, 4);
    r.isRuleFeature = v[68];
    r.exDataLength = 0;
    // Extra data is whatever follows the header, measured from the value itself and not from the
    // length stored at byte 72: header size 80 in a 100-byte value gives 20 bytes. Without
    // withExData the length reads 0 even if data is there.
    if (withExData && int64_t(v.size()) > h) {
      r.exData.assign(v.begin() + h, v.end());
      r.exDataLength = int64_t(r.exData.size());
    }
  }
  return r;
}

// Packs the record into a.data and empties r.exData on the way, so a caller that still needs the
// extra data must copy it first. Bytes not written here stay zero.
void EncodeFeatureRecord(UATR::Attr& a, FeatureRecord& r) {
  std::vector<uint8_t> b(kFeatureHeaderSize, 0);
  Put(b, 0, r.headerSize);
  Put(b, 8, r.color);
  // Copying the colour struct also copies its padding, whose content is undefined; zeroing it
  // makes equal records give equal bytes.
  std::memset(b.data() + 41, 0, 7);  // the colour's padding
  Put(b, 48, r.id);
  Put(b, 52, r.reserved52);
  Put(b, 56, r.kind);
  Put(b, 64, r.format);
  b[68] = r.isRuleFeature;
  const int64_t n = int64_t(r.exData.size());
  Put(b, 72, n);
  b.insert(b.end(), r.exData.begin(), r.exData.end());
  a.data = std::move(b);
  r.exData.clear();
  r.exDataLength = 0;
}

UATR::AttrTable& FeatureColorState::GetAttrTable(const char* name) {
  if (!name) return globalTable;
  // A name not seen before gets an empty table entered under it, so even a read can add to
  // namedTables.
  return namedTables[name];
}

UATR::Attr FeatureColorState::FindFeatureAttr(int32_t id) const {
  for (const UATR::Attr& a : globalTable)
    if (a.type == UATR::eAttFeature && DecodeFeatureRecord(a, false).id == id) return a;
  return UATR::Attr();
}

// Position counts features only: in a table of feature 4, a plain attribute and feature 7, feature
// 7 has position 1. A feature of kind 0 gives -2, an unknown id -1, and both leave the outputs
// untouched. Each output may be null.
int32_t FeatureColorState::FindFeature(int32_t id, int32_t* position, UATR::Attr* attr, FeatureRecord* record) const {
  int32_t pos = 0;
  for (const UATR::Attr& a : globalTable) {
    if (a.type != UATR::eAttFeature) continue;
    FeatureRecord r = DecodeFeatureRecord(a, true);
    if (r.id == id) {
      if (r.kind == 0) return -2;
      if (position) *position = pos;
      if (attr) *attr = a;
      if (record) *record = std::move(r);
      return 0;
    }
    ++pos;
  }
  return -1;
}

int32_t FeatureColorState::CreateFeature(const char* name, int32_t kindSelector, const double* rgb, int32_t* outId) {
  if (!name || !outId) return -1;
  FeatureRecord r;
  r.color.red = rgb ? rgb[0] : 1.0;
  r.color.green = rgb ? rgb[1] : 1.0;
  r.color.blue = rgb ? rgb[2] : 1.0;
  r.color.alpha = 0.0;
  r.color.isSet = 1;
  r.kind = kindSelector == 1 ? kFeatureKindRule : kFeatureKindPlain;
  UATR::Attr a;
  a.type = UATR::eAttFeature;
  int32_t n = 0;
  // The number that makes the key unique also becomes the feature's id, so the key must be made
  // before the record is encoded.
  a.key = AttrTable::MakeUniqueKey(globalTable, a, &n);
  a.name = MultiByteToWideChar(0, name);
  r.id = n;
  EncodeFeatureRecord(a, r);
  const int32_t result = UATR::AddAttr(a);
  if (result == 0) {
    *outId = n;
    MarkFeatureListDirty();
    NotifyAttribMgr(10, -1);
  }
  return result;
}

int32_t FeatureColorState::AddGeometryToFeature(int32_t id, int32_t selector, int32_t owner, int64_t entity) {
  const UATR::Attr f = FindFeatureAttr(id);
  if (f.type != UATR::eAttFeature) return -1;
  UATR::Geos g;
  g.owner = owner;
  g.id = entity;
  static constexpr int32_t kinds[] = {UATR::GEOS_BODY, UATR::GEOS_FACE, UATR::GEOS_EDGE, UATR::GEOS_GEOMETRY};
  g.kind = selector >= 0 && selector <= 3 ? kinds[selector] : 0;
  // Joining writes the feature's whole attribute onto the thing. Overwrite is on, so adding the
  // same thing twice succeeds and refreshes the value.
  const int32_t result = UATR::SetGeosAttrs(g, {f}, false, false, true);
  if (result == 0) NotifyAttribMgr(11, 0);
  return result;
}

int32_t FeatureColorState::GetExData(int32_t id, void* buffer) const {
  FeatureRecord r;
  const int32_t found = FindFeature(id, nullptr, nullptr, &r);
  if (found != 0) return found;
  // The buffer's size is not passed in, so it must hold at least GetExDataSize bytes.
  if (buffer && !r.exData.empty()) std::memcpy(buffer, r.exData.data(), r.exData.size());
  return 0;
}

int32_t FeatureColorState::GetExDataAlloc(int32_t id, int64_t* length, uint8_t** out) const {
  if (!out) return -1;
  FeatureRecord r;
  const int32_t found = FindFeature(id, nullptr, nullptr, &r);
  if (found != 0) return found;
  if (length) *length = int64_t(r.exData.size());
  // With no extra data the length is 0 and *out is not written, so the caller should set it to
  // null beforehand. Otherwise the caller owns the array and frees it with delete[].
  if (!r.exData.empty()) {
    *out = new uint8_t[r.exData.size()];
    std::memcpy(*out, r.exData.data(), r.exData.size());
  }
  return 0;
}

int64_t FeatureColorState::GetExDataSize(int32_t id) const {
  FeatureRecord r;
  const int32_t found = FindFeature(id, nullptr, nullptr, &r);
  // A negative result is FindFeature's error code; 0 means the feature exists without extra data.
  return found != 0 ? found : int64_t(r.exData.size());
}

int32_t FeatureColorState::SetExData(int32_t id, const void* bytes, int64_t length) {
  int32_t position = 0;
  FeatureRecord r;
  const int32_t found = FindFeature(id, &position, nullptr, &r);
  if (found != 0) return found;
  // A null pointer or a length of 0 or less removes the extra data; the other fields are stored
  // again as decoded.
  if (length <= 0 || !bytes)
    r.exData.clear();
  else
    r.exData.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  return StoreFeatureRecord(position, r);
}

// Position indexes the features-only list, which is why the searches do not count other
// attributes. The record comes back with its extra data emptied by the encoding.
int32_t FeatureColorState::StoreFeatureRecord(int32_t position, FeatureRecord& record) {
  UATR::AttrTable list = FeatureList();
  if (position < 0 || position >= int32_t(list.size())) return -1;
  EncodeFeatureRecord(list[size_t(position)], record);
  return UATR::SetGlobalAttrs(list, nullptr, UATR::eAttMaskFeature);
}

// An unknown id yields a default record, with no sign of failure.
FeatureRecord FeatureColorState::GetFeatureRecord(int32_t id) const { return DecodeFeatureRecord(FindFeatureAttr(id), false); }

int32_t FeatureColorState::GetFeatureByPosition(int32_t position, FeatureRecord* out) const {
  int32_t pos = 0;
  for (const UATR::Attr& a : globalTable) {
    if (a.type != UATR::eAttFeature) continue;
    if (pos++ == position) {
      if (out) *out = DecodeFeatureRecord(a, false);
      return 0;
    }
  }
  return -1;
}

// Unlike FindFeature, this also finds features of kind 0.
int32_t FeatureColorState::FindFeaturePosition(int32_t id, int32_t* position) const {
  int32_t pos = 0;
  for (const UATR::Attr& a : globalTable) {
    if (a.type != UATR::eAttFeature) continue;
    if (DecodeFeatureRecord(a, false).id == id) {
      if (position) *position = pos;
      return 0;
    }
    ++pos;
  }
  return -1;
}

int32_t FeatureColorState::DeleteFeature(int32_t id) {
  UATR::AttrTable list = FeatureList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (DecodeFeatureRecord(list[i], false).id != id) continue;
    // The copy is needed because the key is still used and the list entry is erased below. The
    // attribute comes off the things while the feature is still in the global list.
    const UATR::Attr f = list[i];
    UATR::RemoveAttrsFromGeos({f}, -1);
    namedTables.erase(f.key);
    list.erase(list.begin() + ptrdiff_t(i));
    UATR::SetGlobalAttrs(list, nullptr, UATR::eAttMaskFeature);
    MarkFeatureListDirty();
    break;
  }
  // An id that is not found also returns 0.
  return 0;
}

int32_t FeatureColorState::CountFeatures() const {
  int32_t n = 0;
  for (const UATR::Attr& a : globalTable) n += a.type == UATR::eAttFeature;
  return n;
}

void FeatureColorState::ClearAllFeatures() {
  const UATR::AttrTable list = FeatureList();
  // The list is marked dirty even when there is nothing to clear.
  MarkFeatureListDirty();
  if (list.empty()) return;
  UATR::RemoveAttrsFromGeos(list, -1);
  for (const UATR::Attr& f : list) namedTables.erase(f.key);
  UATR::SetGlobalAttrs({}, nullptr, UATR::eAttMaskFeature);
}

int32_t FeatureColorState::StripSelectedGeoAttrs(int32_t mask) {
  // The selected bodies, faces and edges as well as the selected 2-D entities.
  UATR::GeosTable selected = UATR::GetSelectedGeoss();
  const UATR::AttrTable attrs = UATR::GetGlobalAttrs(nullptr, UATR::EAttTypeMask(mask));
  for (UATR::Geos& g : selected) UATR::RemoveGeosAttrs(g, attrs, true);
  // This is the number of selected things, whether or not they carried any of the attributes.
  return int32_t(selected.size());
}

int32_t FeatureColorState::GetFirstSolidRef(const UATR::AttrTable& t, int32_t* solid) const {
  UATR::GeoListFilter filter;
  filter.flags = UATR::GLF_HAS_ATTRS;
  for (const UATR::Geos& g : UATR::GetGeoss(filter, t)) {
    if ((g.kind & UATR::GEOS_SOLID_CLASS) == 0) continue;
    // Records whose solid, face or edge no longer resolves are skipped, so the result is the first
    // usable solid. A body is checked by its own id, a face or edge by its id within the body.
    if (!IsValidGeo(GeoRef{g.owner, kGeoSolid})) continue;
    const CBiId body = GetSolidBiId(g.owner);
    const bool resolves = g.kind == UATR::GEOS_BODY ? CBiEntity(body).valid()
                                                    : CBiEntity(body, CBiId(uint64_t(g.id))).valid();
    if (!resolves) continue;
    if (solid) *solid = g.owner;
    return 0;
  }
  return -1;
}

void FeatureColorState::MarkAttrTableChanged() {
  // The colour map is emptied before the refresh is asked for, so a repaint cannot pick up old
  // entries.
  featureColorMap.clear();
  RefreshGeoWindowIfPartOpen();
  attrTableChanged = true;
}

void FeatureColorState::MarkFeatureListDirty() {
  featureListDirty = 1;
  colorCacheStale = true;
  RefreshGeoWindowIfPartOpen();
}

// The index is -1 before the first lookup and -2 when the plug-in was not found. Setting -2 ahead
// of the call means a failed lookup is not repeated until Reset.
bool FeatureColorState::AttribMgrAvailable() {
  if (attribMgrIndex == -1) {
    attribMgrIndex = -2;
    int32_t index = -1;
    if (qv_FindPlugInEntry(kAttribMgrModule, nullptr, nullptr, &index) == 0) attribMgrIndex = index;
  }
  return attribMgrIndex != -2;
}

// Returns 0 even without the plug-in, so callers need not care whether it is there.
int32_t FeatureColorState::NotifyAttribMgr(int32_t event, int32_t value) {
  if (AttribMgrAvailable()) qv_CallPlugInGetInfoEntry(attribMgrIndex, 1, event, value);
  return 0;
}

int32_t FeatureColorState::EditGeoAttrs(UATR::Geos* g) {
  if (!AttribMgrAvailable()) return -1;
  // The module reads the record for the call only; its event code rides in the value.
  return qv_CallPlugInGetInfoEntry(attribMgrIndex, 1, 3, reinterpret_cast<intptr_t>(g));
}

int32_t FeatureColorState::NotifyPartLoaded() {
  if (!AttribMgrAvailable()) return -1;
  return qv_CallPlugInGetInfoEntry(attribMgrIndex, 4, 0, 0);
}

namespace {
void CallManagerCallback(int64_t a, int64_t b, int64_t c) {
  qv_named_callback_proc proc = nullptr;
  if (qv_GetNamedCallback(kAttribMgrCallback, &proc) != 0 || !proc) return;
  // The cast fixes the signature: whatever is registered under this name must take three 64-bit
  // integers and return a 32-bit one. Its result is ignored.
  reinterpret_cast<int32_t (*)(int64_t, int64_t, int64_t)>(proc)(a, b, c);
}
}  // namespace

void FeatureColorState::NotifyAttrsReloaded(bool flag) {
  if (!AttribMgrAvailable()) return;
  // The flag is sent inverted: true goes out as 0, false as 1.
  qv_CallPlugInGetInfoEntry(attribMgrIndex, 2, flag ? 0 : 1, 0);
  CallManagerCallback(1, 0, 0);
}

void FeatureColorState::NotifyWorkgroupChanged(int32_t what) {
  if (!AttribMgrAvailable()) return;
  qv_CallPlugInGetInfoEntry(attribMgrIndex, 3, what, 0);
  CallManagerCallback(2, 0, what);
}

void FeatureColorState::Reset() {
  displayMode = 0;
  featureListDirty = 0;
  // Back to -1, so the next use looks the plug-in up again, even if it was missing before.
  attribMgrIndex = -1;
  nextSelSeq = 0;
  globalTable.clear();
  namedTables.clear();
  colorCacheStale = true;
  attrTableChanged = false;
  featureColorMap.clear();
  selSetFeatures.clear();
}

FeatureColorState& GetFeatureColorState() {
  // Built on the first call and shared by all callers, so a change made through one reference is
  // seen through the others.
  static FeatureColorState state;
  return state;
}
