// The global attribute table, the feature tables and the feature functions of the module
// interface.
#include <algorithm>
#include <cstring>

#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/codepage.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/attr_lists_adapter.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_table.h"

namespace {

// Answers feature and attribute requests from the tables in the one shared state object. An
// attribute is identified by its key, and a feature's own attributes live in a named table whose
// name is the feature attribute's key. Functions that take a feature id first turn it into that
// attribute with FindFeatureAttr and treat a result of another type as no such feature. Edits of
// the global table call MarkAttrTableChanged, while edits of a feature's table call
// MarkFeatureListDirty. Questions about selected features go through GetSelSetFeatures, which
// rebuilds the list from the live selection when forced and may otherwise answer from the kept
// one.
FeatureColorState& S() { return GetFeatureColorState(); }

// Compares keys only, so two attributes with different names or values still match. The erase
// calls below pass a single entry as the first table.
bool HasKeyOf(const UATR::AttrTable& things, const UATR::AttrTable& keys) {
  for (const UATR::Attr& a : things)
    for (const UATR::Attr& k : keys)
      if (a.key == k.key) return true;
  return false;
}

std::string ToAnsi(const std::u16string& s) { return WideCharToMultiByte(0, s, false); }

}  // namespace

namespace UATR {

// The key decides between replacing and adding: a known key keeps its position in the table and
// takes the new contents, a new key goes to the end.
int32_t AddAttr(const Attr& a) {
  if (a.type == eAttNone) return -1;
  AttrTable& g = S().globalTable;
  auto it = std::find_if(g.begin(), g.end(), [&](const Attr& e) { return e.key == a.key; });
  if (it != g.end())
    *it = a;
  else
    g.push_back(a);
  S().MarkAttrTableChanged();
  return 0;
}

// Removing a key that is not in the table still returns 0, but then nothing is marked as changed.
int32_t RemoveAttr(const Attr& a) {
  if (a.type == eAttNone) return -1;
  AttrTable& g = S().globalTable;
  bool erased = false;
  for (size_t i = 0; i < g.size();) {
    if (g[i].key == a.key) {
      // The attribute comes off the geometry while its table entry still exists, because the entry
      // itself is the argument.
      RemoveAttrsFromGeos({g[i]}, -1);
      g.erase(g.begin() + ptrdiff_t(i));
      erased = true;
    } else {
      // The index moves on only when nothing was erased, since an erase brings the next entry to
      // the same position.
      ++i;
    }
  }
  if (erased) S().MarkAttrTableChanged();
  return 0;
}

int32_t RemoveAttrs(const AttrTable& t) {
  if (t.empty()) return -1;
  RemoveAttrsFromGeos(t, -1);
  AttrTable& g = S().globalTable;
  const size_t before = g.size();
  // Each entry is wrapped in a one-element table so that HasKeyOf can test it against all the keys
  // to remove.
  g.erase(std::remove_if(g.begin(), g.end(), [&](const Attr& e) { return HasKeyOf({e}, t); }), g.end());
  if (g.size() != before) S().MarkAttrTableChanged();
  return 0;
}

// Returns a copy, so a caller can keep or change the result without touching the table.
AttrTable GetGlobalAttrs(const char* tableName, EAttTypeMask mask) {
  const AttrTable& table = S().GetAttrTable(tableName);
  if (mask == eAttMaskAll) return table;
  AttrTable out;
  for (const Attr& a : table)
    if (MaskSelects(mask, a.type)) out.push_back(a);
  return out;
}

// Replaces only the part of the table the mask selects. With a mask for reals, a table of F1, R1
// and an input of R2, F2 give F1, R2: the unselected F1 stays, R1 goes, and F2 is ignored.
int32_t SetGlobalAttrs(const AttrTable& t, const char* tableName, EAttTypeMask mask) {
  AttrTable& table = S().GetAttrTable(tableName);
  if (mask == eAttMaskAll) {
    table = t;
  } else {
    AttrTable next;
    for (const Attr& a : table)
      if (!MaskSelects(mask, a.type)) next.push_back(a);
    for (const Attr& a : t)
      if (MaskSelects(mask, a.type)) next.push_back(a);
    table = std::move(next);
  }
  S().MarkAttrTableChanged();
  return 0;
}

// Merges into a copy and stores it only when something changed. An existing key is replaced only
// with overwrite, and either clear flag adds the attributes without their values. The result is 0
// when the feature exists and nothing changed, and -1 when the table changed or there is no such
// feature.
int32_t AddAttrsToFeature(int32_t id, const AttrTable& t, bool clear, bool clearToo, bool overwrite) {
  S().MarkFeatureListDirty();
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  AttrTable& own = S().GetAttrTable(f.key.c_str());
  AttrTable c = own;
  bool changed = false;
  for (const Attr& e : t) {
    Attr x = e;
    if (clear || clearToo) x.ClearValue();
    // The search runs over the growing copy, so a key that occurs twice in the input is added
    // once.
    auto it = std::find_if(c.begin(), c.end(), [&](const Attr& y) { return y.key == x.key; });
    if (it != c.end()) {
      if (overwrite) {
        *it = x;
        changed = true;
      }
    } else {
      c.push_back(x);
      changed = true;
    }
  }
  if (!changed) return 0;
  own = std::move(c);
  return -1;
}

// As in AddAttrsToFeature, -1 stands for a changed table as well as for a missing feature, and 0
// for an existing feature left as it was.
int32_t RemoveAttrsFromFeature(int32_t id, const AttrTable& t) {
  S().MarkFeatureListDirty();
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  AttrTable& own = S().GetAttrTable(f.key.c_str());
  const size_t before = own.size();
  own.erase(std::remove_if(own.begin(), own.end(), [&](const Attr& e) { return HasKeyOf({e}, t); }), own.end());
  return own.size() != before ? -1 : 0;
}

int32_t GetAttrsFromFeature(int32_t id, AttrTable& out) {
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  out = S().GetAttrTable(f.key.c_str());
  return 0;
}

int32_t GetFeatureAttr(int32_t id, AttrTable& out) {
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  out = {f};
  return 0;
}

// The buffer must hold 256 bytes. It is left untouched when the feature does not exist.
int32_t GetFeatureComment(int32_t id, char* out) {
  if (!out) return -1;
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  const std::string text = ToAnsi(f.name);
  // At most 255 bytes and the terminator, cut where a character begins: a module's buffer of a
  // name's usual size is never written past.
  constexpr size_t kMax = 255;
  size_t n = std::min(text.size(), kMax);
  if (n < text.size()) {
    const uint32_t cp = GetACP();
    // In UTF-8 a continuation byte at the cut means a character was split. If a three-byte
    // character starts at byte 254, byte 255 is a continuation byte and the length drops to 254.
    if (cp == 65001) {
      while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;  // back to the character's first byte
    } else {
      // In a double-byte code page a lead byte can only be told by walking from the start. A pair
      // starting at byte 254 takes the walk to 256, past the limit of 255, so the cut goes back to
      // 254.
      size_t i = 0, last = 0;
      while (i < n) {
        last = i;
        i += IsDBCSLeadByteEx(cp, uint8_t(text[i])) ? 2 : 1;
      }
      if (i > n) n = last;
    }
  }
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return 0;
}

int32_t SetFeatureComment(int32_t id, const char* text) {
  if (!text) return -1;
  Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return -1;
  // Only the copy is renamed; AddAttr then puts it over the table entry with the same key.
  f.name = MultiByteToWideChar(0, text);
  return AddAttr(f);
}

bool FeatureIsHole(int32_t id) {
  const Attr f = S().FindFeatureAttr(id);
  return f.type == eAttFeature && ToAnsi(f.name) == "QVHF_1";
}

// The list is emptied first, so a missing feature gives an empty list and not the caller's old
// contents.
void GetFeatureGeoList(int32_t id, std::vector<Geos>& out) {
  out.clear();
  GeoListFilter filter;
  filter.flags = GLF_HAS_ATTRS;
  const Attr f = S().FindFeatureAttr(id);
  if (f.type != eAttFeature) return;
  out = GetGeoss(filter, {f});
}

// Applies rule features to the geometry again and returns how many things received one. An id of
// -1 takes every feature. The codes -1 (not a rule feature) and -2 (no stored rule) appear only
// when exactly one feature is handled; among several, such features are skipped.
int32_t RecreateFeature(int32_t id) {
  const AttrTable T = id == -1 ? GetGlobalAttrs(nullptr, eAttMaskFeature) : AttrTable{S().FindFeatureAttr(id)};
  const size_t k = T.size();
  int32_t n = 0;
  for (const Attr& p : T) {
    const FeatureRecord r = DecodeFeatureRecord(p, true);
    if (!r.isRuleFeature) {
      if (k == 1) n = -1;
      continue;
    }
    if (r.exData.empty()) {
      if (k == 1) n = -2;
      continue;
    }
    AttrRule rule = MakeEqualityRule(Attr());
    SerializeAttrRule(rule, r.exData.data(), r.exData.size());
    GeoListFilter filter;
    filter.flags = GLF_HAS_ATTRS;
    // The candidates are collected before the feature is taken off its old geometry, so the rule
    // is tested against the attributes as they were before the removal.
    const GeosTable Q = GetGeoss(filter, {rule.value1});
    RemoveAttrsFromGeos({p}, -1);
    for (const Geos& q : Q) {
      if (!rule.MatchesAny(q.attrs)) continue;
      SetGeosAttrs(q, {p}, false, false, true);
      ++n;
    }
  }
  return n;
}

int32_t GetNumFeatures(unsigned* out) {
  if (out) *out = unsigned(S().CountFeatures());
  return 0;
}

int32_t GetNumSelFeatures() { return GetNumSelFeaturesEx(true); }

int32_t GetNumSelFeaturesEx(bool force) { return int32_t(S().GetSelSetFeatures(force, false).size()); }

// Ids come out in ascending order because the list is a map keyed by id. The caller is not told
// how many were written.
void GetSelectedFeatureIDs(int32_t* out, int32_t max, bool force) {
  if (!out) return;
  int32_t n = 0;
  for (const auto& entry : S().GetSelSetFeatures(force, false)) {
    if (n >= max) break;
    out[n++] = entry.first;
  }
}

// Appends to the caller's list without clearing it.
void GetSelectedFeatures(std::vector<int32_t>& ids, bool force, bool allKinds) {
  for (const auto& entry : S().GetSelSetFeatures(force, allKinds)) ids.push_back(entry.first);
}

void SelectedFeatGeoLists(std::map<int32_t, std::vector<Geos>>& lists) {
  for (const auto& entry : S().GetSelSetFeatures(true, false)) GetFeatureGeoList(entry.first, lists[entry.first]);
}

// The global table supplies the link from name to key, and the value comes from the feature's own
// copy of that attribute. A null name searches for an empty one, and out is written only when 1 is
// returned.
int32_t FindAttOnFeature(const char16_t* name, int32_t id, double* out) {
  const AttrTable R = GetGlobalAttrs(nullptr, eAttMaskReal);
  AttrTable A;
  GetAttrsFromFeature(id, A);
  const std::u16string wanted = name ? name : u"";
  for (const Attr& a : A)
    for (const Attr& r : R)
      if (r.key == a.key && r.name == wanted) {
        if (out) *out = a.GetReal();
        return 1;
      }
  return 0;
}

namespace {
// The records of the feature's geometry in the current workgroup, as the scan lists them.
template <class Take>
bool AnyCurrentGeometryOf(int32_t feature, Take take) {
  GeoListFilter filter;
  filter.flags = GLF_HAS_ATTRS;
  const int32_t wg = GetCurWG();
  for (const Geos& g : GetGeoss(filter, {S().FindFeatureAttr(feature)}))
    if (g.kind == GEOS_GEOMETRY && g.owner == wg && take(g)) return true;
  return false;
}
}  // namespace

// A feature is considered only when at least one of its 2-D entities in the current workgroup is
// selected. The lowest feature id that carries the attribute wins.
int32_t FindAttOnSelGeo(const char16_t* name, double* out) {
  for (const auto& entry : S().GetSelSetFeatures(false, false)) {
    const bool selected = AnyCurrentGeometryOf(entry.first, [](const Geos& g) {
      return GetGeoSelectList().Contains(UnpackGeoId(int32_t(g.id)));
    });
    if (selected && FindAttOnFeature(name, entry.first, out) == 1) return 1;
  }
  return 0;
}

long FindFeatFromGeoList(std::vector<int32_t> ids) {
  for (const auto& entry : S().GetSelSetFeatures(false, false)) {
    const bool found = AnyCurrentGeometryOf(entry.first, [&ids](const Geos& g) {
      // The ids are compared with the low 32 bits of the stored 64-bit id.
      return std::find(ids.begin(), ids.end(), int32_t(uint64_t(g.id))) != ids.end();
    });
    if (found) return entry.first;
  }
  return -1;
}

int32_t GetDisplayMode() { return SetMode(-1); }

int32_t SetDisplayMode(int32_t mode) {
  const int32_t previous = SetMode(-1);
  // SetMode(-1) serves as the query here, so a negative mode is turned into 0 before it is set.
  SetMode(mode < 0 ? 0 : mode);
  return previous;
}

// The caches are rebuilt before the reference is handed out, after the optional dirty mark.
const AttrColorTableMap& GetGlobalColorTableMap(bool markDirty) {
  if (markDirty) S().MarkFeatureListDirty();
  RebuildColorCaches();
  return ColorTables();
}

// The kind chooses the flags of the colour lookup, and a body is looked up with id 0. When the
// kind is another one or no colour is active, out stays unchanged.
int32_t GetGeosActiveColor(const Geos& g, MaterialAttr& out) {
  const MaterialAttr* c = nullptr;
  switch (g.kind) {
    case GEOS_GEOMETRY: c = GetActiveColor(false, g.owner, g.id, false, false, false); break;
    case GEOS_FACE: c = GetActiveColor(true, g.owner, g.id, false, false, false); break;
    case GEOS_EDGE: c = GetActiveColor(true, g.owner, g.id, false, true, false); break;
    case GEOS_BODY: c = GetActiveColor(true, g.owner, 0, true, false, false); break;
    default: return -1;
  }
  if (!c) return -1;
  out = *c;
  return 0;
}

int32_t GetFeatureListDirtyFlag() { return S().featureListDirty; }

int32_t SetFeatureListDirtyFlag(int32_t value) {
  const int32_t previous = S().featureListDirty;
  S().featureListDirty = value;
  return previous;
}

// The two low bits are independent, so flags 3 marks both.
int32_t PostRebuildMaps(int32_t flags) {
  if (flags & 1) S().MarkFeatureListDirty();
  if (flags & 2) S().MarkAttrTableChanged();
  return 0;
}

// One table, made on the first call, is shared by all callers; the argument has no effect.
GeosTable& GetGlobalGeoss(bool) {
  static GeosTable table;
  return table;
}

}  // namespace UATR
