/*
 * Copies attributes found on solids, faces, edges and 2-D entities into user attributes, as a
 * mapping table directs. MapSystemAttrs walks the part and hands the sources of each thing to
 * MapEntityAttrs, which reads them into a SourceValue and writes the converted attributes at once.
 * Values that are to become features, or that cannot serve as the colour they should be, are
 * collected by source and value during the walk. After it, each collected feature value becomes a
 * rule feature and each unusable colour value gets a palette colour. Stopping the progress skips
 * these last steps but leaves what was already written.
 */
#include "plugins/attributes/attr_mapping.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "geometry/attr_lists.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "platform/codepage.h"
#include "plugins/attributes/attr_lists_adapter.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/attr_scan.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "solids/bi/body_interface.h"
#include "solids/table/attr_marks.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int32_t kMapProgressText = 32;  // "Mapping Solid Attributes"
constexpr char kColourSource[] = "ZOV/TYSA_COLOUR";

constexpr uint8_t kPalette[64][3] = {
    {255, 255, 255}, {255, 0, 0},   {255, 130, 0}, {255, 207, 0}, {255, 255, 0}, {173, 255, 0}, {0, 255, 0},   {0, 255, 173},
    {173, 170, 173}, {206, 0, 0},   {206, 97, 0},  {206, 154, 0}, {206, 207, 0}, {140, 207, 0}, {0, 207, 0},   {0, 207, 140},
    {82, 85, 82},    {156, 0, 0},   {156, 65, 0},  {156, 101, 0}, {156, 154, 0}, {99, 154, 0},  {0, 154, 0},   {0, 154, 99},
    {0, 0, 0},       {99, 0, 0},    {99, 32, 0},   {99, 48, 0},   {99, 101, 0},  {66, 101, 0},  {0, 101, 0},   {0, 101, 49},
    {0, 255, 255},   {0, 170, 255}, {0, 97, 255},  {0, 0, 255},   {99, 0, 255},  {206, 0, 255}, {255, 0, 255}, {255, 0, 132},
    {0, 207, 206},   {0, 138, 206}, {0, 81, 206},  {0, 0, 206},   {74, 0, 255},  {156, 0, 206}, {206, 0, 206}, {206, 0, 99},
    {0, 154, 156},   {0, 101, 156}, {0, 65, 156},  {0, 0, 156},   {49, 0, 156},  {99, 0, 156},  {156, 0, 156}, {156, 0, 66},
    {0, 101, 99},    {0, 69, 99},   {0, 48, 99},   {0, 0, 99},    {24, 0, 99},   {49, 0, 99},   {99, 9, 99},   {99, 0, 33},
};

using ValueMap = std::map<int32_t, std::vector<SourceValue>>;

std::u16string Widen(const std::string& s) { return MultiByteToWideChar(0, s); }
std::string Narrow(const std::u16string& s) { return WideCharToMultiByte(0, s, false); }
// Takes wchar_t of either width. A unit from 0x10000 up becomes a surrogate pair: 0x1F600 gives
// 0xD83D and 0xDE00. Smaller units are copied, which also passes through pairs that are already
// split. Null gives an empty text.
std::u16string FromWchar(const wchar_t* w) {
  std::u16string out;
  for (; w && *w; ++w) {
    const uint32_t c = uint32_t(*w);
    if (c >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

// Fills the member of v that fits the attribute's type. Anything it cannot read leaves v empty,
// and MapEntityAttrs then skips the source.
void ReadListAttribute(const Attribute* att, SourceValue& v) {
  switch (AttrTypeOf(att)) {
    case kAttrInt: {
      int32_t x = 0;
      if (GetAttrInt(att, &x)) v.ints.push_back(x);
      break;
    }
    case kAttrReal: {
      double x = 0;
      if (GetAttrReal(att, &x)) v.reals.push_back(x);
      break;
    }
    case kAttrText: {
      const int32_t size = AttrTextSize(att);
      if (size < 0) break;
      // One byte more than the text, so it stays terminated.
      std::vector<char> text(size_t(size) + 1, 0);
      GetAttrText(att, text.data(), text.size());
      v.texts.emplace_back(text.data());
      v.wideTexts.push_back(Widen(v.texts.back()));
      break;
    }
    // The size alone tells the layout: 24 bytes are read as three doubles, 12 as three 32-bit
    // integers, and other sizes are ignored.
    case kAttrBinary: {
      const int32_t size = AttrBinarySize(att);
      if (size == 24) {
        double r[3];
        GetAttrBinary(att, r, sizeof r);
        v.reals.assign(r, r + 3);
      } else if (size == 12) {
        int32_t n[3];
        GetAttrBinary(att, n, sizeof n);
        v.ints.assign(n, n + 3);
      }
      break;
    }
    default:
      break;
  }
}

// Gathers the values of all fields into one SourceValue, so a definition with a field of three
// doubles and one of two integers gives three reals and two ints. Numeric fields give all their
// items, text fields one string.
void ReadModellerAttribute(BiAttr attr, SourceValue& v) {
  const BiAttrDef def = BiAttributeGetDef(attr);
  std::vector<int> types;
  if (def == 0 || BiAttributeDefFields(def, types) != 0) return;
  for (int field = 0; field < int(types.size()); ++field) {
    const int count = BiAttributeGetItemCount(attr, field);
    // The first field without items ends the reading, so later fields are not looked at.
    if (count < 1) break;
    switch (types[size_t(field)]) {
      case kBiFieldText: {
        const char* s = nullptr;
        if (BiAttributeGetString(attr, field, &s) == 0 && s) {
          v.texts.emplace_back(s);
          // Both forms of a text are kept because ToAttr takes the wide one for a text target and
          // parses the narrow one for a number.
          v.wideTexts.push_back(Widen(s));
        }
        break;
      }
      case kBiFieldWideText: {
        const wchar_t* w = nullptr;
        if (BiAttributeGetWString(attr, field, &w) == 0 && w) {
          v.wideTexts.push_back(FromWchar(w));
          v.texts.push_back(Narrow(v.wideTexts.back()));
        }
        break;
      }
      case kBiFieldInt:
        for (int i = 0; i < count; ++i) {
          int x = 0;
          if (BiAttributeGetInt(attr, field, i, &x) == 0) v.ints.push_back(x);
        }
        break;
      case kBiFieldDouble:
        for (int i = 0; i < count; ++i) {
          double x = 0;
          if (BiAttributeGetDouble(attr, field, i, &x) == 0) v.reals.push_back(x);
        }
        break;
      case kBiFieldPointer:
        for (int i = 0; i < count; ++i) {
          void* x = nullptr;
          if (BiAttributeGetPointer(attr, field, i, &x) == 0) v.pointers.push_back(x);
        }
        break;
      default:
        break;
    }
  }
}

// Keeps one entry per distinct value under a source, in the order first met. Faces with the values
// 5, 7, 5 give two entries, the first with two faces. That order later numbers the features and
// picks the palette colours.
void Group(ValueMap& map, int32_t id, SourceValue v, const UATR::Geos& thing) {
  std::vector<SourceValue>& values = map[id];
  for (SourceValue& x : values)
    if (x.SameValue(v)) {
      x.entities.push_back(thing);
      return;
    }
  v.entities = {thing};
  values.push_back(std::move(v));
}

// The attribute list of a solid thing: a face's or edge's by its mark, a body's own list or
// the one its modeller integer attribute names.
AttList* SolidThingList(int32_t kind, int32_t owner, int64_t id, const CBiEntity* entity) {
  if (kind == UATR::GEOS_BODY) {
    if (AttList* l = uatr_lists::GetSolidAttList(owner)) return l;
    const CBiEntity body(GetSolidBiId(owner));
    const BiAttrDef def = BiAttributeDefFind(kAttrMarkName);
    const BiAttr a = def && body.valid() ? body.find_attribute(def) : 0;
    int number = 0;
    // A list number of 0 counts as none.
    if (a == 0 || BiAttributeGetInt(a, 0, 0, &number) != 0 || number == 0) return nullptr;
    return GetAttrSet(number);
  }
  if (entity && entity->valid()) return uatr_lists::GetEntityAttList(int32_t(entity->entity()));
  return uatr_lists::GetEntityAttListById(owner, id, kind == UATR::GEOS_FACE ? 0 : 1);
}

// For a solid thing, ids holds the modeller's attribute handles. For a 2-D entity it holds list
// definitions, with handles[i] the attribute of ids[i]. It is passed by value because a solid's
// list definitions are appended here.
void MapEntityAttrs(int32_t kind, int32_t owner, int64_t id, const CBiEntity* entity, std::vector<int64_t> ids,
                    const std::vector<Attribute*>& handles, const UATR::AttrMapTable& E, ValueMap& features,
                    ValueMap& colours) {
  const bool solid = (kind & UATR::GEOS_SOLID_CLASS) != 0;
  AttList* L = nullptr;
  if (solid) {
    L = SolidThingList(kind, owner, id, entity);
    if (L) {
      const int32_t n = GetAttListCount(L);
      std::vector<Attribute*> atts(size_t(std::max(n, 0)));
      std::vector<int32_t> defs(atts.size());
      if (n > 0) GetAttListAtts(L, atts.data(), defs.data());
      // The offset keeps list definitions apart from modeller handles in the one array; the loop
      // below tells them apart by the 10000000 limit.
      for (int32_t d : defs) ids.push_back(int64_t(d) + UATR::kPartDefSourceBase);
    }
  }
  UATR::Geos thing;
  thing.owner = owner;
  thing.id = kind == UATR::GEOS_BODY ? 0 : id;
  thing.kind = kind;
  UATR::AttrTable T;
  for (size_t i = 0; i < ids.size(); ++i) {
    const int64_t x = ids[i];
    int64_t key = x;
    if (!solid) {
      key = x + UATR::kPartDefSourceBase;
    } else if (x <= 10000000) {
      const BiAttrDef def = BiAttributeGetDef(BiAttr(x));
      // The table is keyed by definition, while x is the handle of one attribute on this one
      // thing.
      if (def != 0) key = def;
    }
    const UATR::AttrMapDef* d = nullptr;
    const Attribute* listSource = !solid && i < handles.size() ? handles[i] : nullptr;
    bool fromModeller = solid && x <= 10000000;
    int64_t grouping = key;
    if (!solid || x <= 10000000) {
      const auto it = E.find(int32_t(key));
      if (it != E.end()) d = &it->second;
    }
    if (!d && solid && L && x > 10000000) {
      const auto it = E.find(int32_t(x));
      // A definition from the solid's list: the offset is taken off again to find the attribute
      // itself.
      Attribute* att = FindAttrDef(L, int32_t(x - UATR::kPartDefSourceBase));
      if (it == E.end() || !att) continue;
      d = &it->second;
      listSource = att;
      fromModeller = false;
      grouping = x;
    }
    if (!d) continue;
    // An alias entry only points to the main one, whose enabled flag and target then apply.
    if (d->aliasOf != -1) {
      const auto it = E.find(d->aliasOf);
      if (it == E.end()) continue;
      d = &it->second;
    }
    if (!d->enabled) continue;
    SourceValue v;
    if (fromModeller)
      ReadModellerAttribute(BiAttr(x), v);
    else if (listSource)
      ReadListAttribute(listSource, v);
    if (v.Empty()) continue;
    // An entry of sourceKind 2 needs a value that can be a colour. One that cannot is collected
    // and not written directly. A usable value is written here, and with makeFeatures it is also
    // collected, so it yields both an attribute and a feature.
    const bool bad = d->sourceKind == 2 && !v.IsColor();
    if (d->makeFeatures || bad) Group(d->makeFeatures ? features : colours, int32_t(grouping), v, thing);
    if (!bad) {
      // A copy, since ToAttr writes the value into it and the table's entry serves further
      // entities.
      UATR::Attr mapped = d->attr;
      v.ToAttr(mapped);
      T.push_back(std::move(mapped));
    }
  }
  // All attributes of the thing go in one call, together with the list found above and, where
  // known, the entity's tag.
  if (!T.empty()) SetGeosAttrsImpl(thing, T, false, false, true, L, entity && entity->valid() ? int32_t(entity->entity()) : 0);
}

std::vector<int64_t> ModellerIds(const CBiEntity& e) {
  const int n = e.count_attributes();
  if (n <= 0) return {};
  std::vector<BiAttr> handles(static_cast<size_t>(n));
  e.list_attributes(handles.data());
  return std::vector<int64_t>(handles.begin(), handles.end());
}

}  // namespace

// Compares exactly, reals included: two values that differ in the last bit make two groups.
bool SourceValue::SameValue(const SourceValue& o) const {
  return wideTexts == o.wideTexts && texts == o.texts && ints == o.ints && reals == o.reals && pointers == o.pointers;
}

// With three or more reals these decide alone, on the 0 to 1 scale; the integers, on the 0 to 255
// scale, are judged just when there are fewer reals.
bool SourceValue::IsColor() const {
  if (reals.size() >= 3) return reals[0] <= 1.0 && reals[1] <= 1.0;
  return ints.size() >= 3 && ints[0] <= 255 && ints[1] <= 255;
}

// The target's type in a decides the conversion and which kind of source is preferred. A target
// for which nothing suitable was read keeps its value, except text, which becomes empty.
void SourceValue::ToAttr(UATR::Attr& a) const {
  switch (a.type) {
    case UATR::eAttText: {
      std::u16string text;
      if (!wideTexts.empty()) {
        text = wideTexts[0];
      } else {
        // Without a text the first number is written out: 2.5 becomes 2.500000, and an integer is
        // used when there is no real.
        char buf[512] = {};
        if (!reals.empty())
          std::snprintf(buf, sizeof buf, "%f", reals[0]);
        else if (!ints.empty())
          std::snprintf(buf, sizeof buf, "%d", ints[0]);
        text = Widen(buf);
      }
      a.SetText(text);
      break;
    }
    case UATR::eAttColor: {
      // Missing components stay 0, so a single real 0.5 gives a dark red. Integers are scaled by
      // 255: 255, 0, 0 becomes 1, 0, 0.
      double c[3] = {0, 0, 0};
      if (!reals.empty()) {
        for (size_t i = 0; i < 3 && i < reals.size(); ++i) c[i] = reals[i];
      } else if (!ints.empty()) {
        for (size_t i = 0; i < 3 && i < ints.size(); ++i) c[i] = ints[i] / 255.0;
      } else {
        break;
      }
      a.SetColor(c[0], c[1], c[2], 0.0);
      break;
    }
    case UATR::eAttInteger:
      // An integer source is exact and goes first; a real is truncated, 3.9 to 3, and a text is
      // read up to its first non-digit, 12mm to 12.
      if (!ints.empty())
        a.SetInteger(int64_t(ints[0]));
      else if (!reals.empty())
        a.SetInteger(int64_t(reals[0]));
      else if (!texts.empty())
        a.SetInteger(std::strtoll(texts[0].c_str(), nullptr, 10));
      break;
    case UATR::eAttReal:
      if (!reals.empty())
        a.SetReal(reals[0]);
      else if (!ints.empty())
        a.SetReal(double(ints[0]));
      else if (!texts.empty())
        a.SetReal(std::strtod(texts[0].c_str(), nullptr));
      break;
    default:
      break;
  }
}

// The index wraps, so value 64 gets the colour of value 0 again.
void PaletteColor(size_t i, double rgb[3]) {
  const uint8_t* c = kPalette[i % 64];
  for (int k = 0; k < 3; ++k) rgb[k] = c[k] / 255.0;
}

namespace UATR {

// Walks the solids first, then the 2-D workgroups, and then makes the features and palette
// colours, which need the complete groups. Returns 0 also when stopped.
int32_t MapSystemAttrs(const AttrMapTable& M) {
  // E is M plus an entry for each further alias id, so one lookup finds either. Key 40 with the
  // alias ids 40 and 41 adds E[41] with aliasOf 40. The loop reads M while E grows.
  AttrMapTable E = M;
  for (const auto& [k, d] : M)
    for (size_t i = 1; i < d.aliasIds.size(); ++i) {
      AttrMapDef alias = d;
      alias.aliasOf = k;
      E[d.aliasIds[i]] = alias;
    }
  const int32_t n = SolidTableLoaded() ? SolidCount() : 0;
  bool twoD = false;
  // 2-D attributes are looked up under offset keys, so without a key in that range the workgroups
  // need not be walked.
  for (const auto& [k, d] : E) twoD = twoD || k > 10000000;
  const int32_t W = twoD ? GetWGListCount() : 0;
  int64_t total = W;
  for (int32_t i = 1; i <= n; ++i) {
    if (IsDeletedStatus(GetSolidStatus(i))) continue;
    const CBiBody body(GetSolidBiId(i));
    for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) total += 1 + top.n_faces() + top.n_edges();
  }
  // The count is summed in 64 bits and capped, because the progress takes a 32-bit total.
  CProgress progress(kMapProgressText, int32_t(std::min<int64_t>(total, INT32_MAX)));
  ValueMap features, colours;

  for (int32_t i = 1; i <= n && !progress.Stopped(); ++i) {
    // A break further in leaves just its own loop; the Stopped test in the outer loop's condition
    // ends the whole walk.
    if (progress.Step()) break;
    if (IsDeletedStatus(GetSolidStatus(i))) continue;
    const CBiBody body(GetSolidBiId(i));
    const std::vector<int64_t> bodyIds = ModellerIds(CBiEntity(GetSolidBiId(i)));
    // The body is passed without an entity, so its list is found by solid number.
    if (!bodyIds.empty()) MapEntityAttrs(GEOS_BODY, i, 0, nullptr, bodyIds, {}, E, features, colours);
    for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
      if (progress.Step()) break;
      for (CBiFace f = top.first_face(); f.is(); f = f.next()) {
        if (progress.Step()) break;
        const std::vector<int64_t> ids = ModellerIds(f);
        if (!ids.empty()) MapEntityAttrs(GEOS_FACE, i, int64_t(uint64_t(f.id())), &f, ids, {}, E, features, colours);
      }
      for (CBiEdge e = top.first_edge(); e.is(); e = e.next()) {
        if (progress.Step()) break;
        const std::vector<int64_t> ids = ModellerIds(e);
        if (!ids.empty()) MapEntityAttrs(GEOS_EDGE, i, int64_t(uint64_t(e.id())), &e, ids, {}, E, features, colours);
      }
    }
  }

  if (W > 0 && !progress.Stopped()) {
    // The walk makes each listed workgroup current in turn, so the user's one is remembered and
    // put back at the end.
    const int16_t previous = GetCurWG();
    bool saved = false;
    for (int16_t index = 1; index <= W; ++index) {
      if (progress.Step()) break;
      const int16_t w = GetWGListEntry(index);
      if (w < 0) continue;
      if (w != GetCurWG()) {
        // Runs once, before the first switch; the matching ManageSelLists(1) comes after the
        // original workgroup is current again. If no switch is needed, neither runs.
        if (!saved) ManageSelLists(0);
        saved = true;
        // A workgroup that cannot be made current is left out.
        if (!SetCurWG(w)) continue;
      }
      for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
        std::vector<int32_t> geoIds;
        ListWGGeoIds(geoIds, w, type);
        for (int32_t gid : geoIds) {
          AttList* list = uatr_lists::GetGeoAttList(gid);
          const int32_t count = list ? GetAttListCount(list) : 0;
          if (count <= 0) continue;
          std::vector<Attribute*> atts(static_cast<size_t>(count));
          std::vector<int32_t> defs(static_cast<size_t>(count));
          // Fills both arrays in step, which is what lets MapEntityAttrs pair a definition with
          // its attribute.
          GetAttListAtts(list, atts.data(), defs.data());
          MapEntityAttrs(GEOS_GEOMETRY, w, gid, nullptr, std::vector<int64_t>(defs.begin(), defs.end()), atts, E,
                         features, colours);
        }
      }
    }
    if (GetCurWG() != previous) SetCurWG(previous);
    if (saved) ManageSelLists(1);
  }

  if (!features.empty() && !progress.Stopped()) {
    for (const auto& [s, values] : features) {
      const auto it = M.find(s);
      if (it == M.end()) continue;
      const AttrMapDef& d = it->second;
      const std::string base = d.label + " ";
      for (size_t j = 0; j < values.size(); ++j) {
        const SourceValue& v = values[j];
        FeatureRecord r;
        // White unless the source is the colour attribute and its three reals can serve as the
        // colour.
        r.color = MaterialAttr{1, 1, 1, 0, 0, {}};
        if (d.sourceName == kColourSource && v.reals.size() == 3 && v.reals[0] <= 1 && v.reals[1] <= 1)
          r.color = MaterialAttr{v.reals[0], v.reals[1], v.reals[2], 0, 0, {}};
        r.color.isSet = 1;
        r.kind = kFeatureKindRule;
        Attr x = d.attr;
        v.ToAttr(x);
        // The feature's rule is equality with the mapped value, so it describes the same value its
        // entities were grouped by.
        SerializeAttrRule(MakeEqualityRule(x), r.exData);
        r.exDataLength = int64_t(r.exData.size());
        r.isRuleFeature = 1;
        Attr f;
        f.type = eAttFeature;
        int32_t N = 0;
        // The key is made against the global table, and N, which comes with it, becomes the
        // feature's id. AddAttr below must run before the next pass, so that the next key is made
        // with this feature in the table.
        f.key = ::AttrTable::MakeUniqueKey(GetFeatureColorState().globalTable, f, &N);
        // The number in the name counts the values of this source from 1 and is independent of the
        // id N.
        f.name = Widen(base + std::to_string(j + 1));
        r.id = N;
        // Comes after the id, colour and rule are set, since the record is written into the
        // attribute here.
        EncodeFeatureRecord(f, r);
        AddAttr(f);
        // The feature is already in the global table when its entities receive it.
        for (const Geos& g : v.entities) SetGeosAttrs(g, {f}, false, false, true);
      }
    }
  }

  if (!colours.empty() && !progress.Stopped()) {
    for (const auto& [s, values] : colours) {
      const auto it = M.find(s);
      if (it == M.end()) continue;
      Attr c = it->second.attr;
      for (size_t j = 0; j < values.size(); ++j) {
        double rgb[3];
        // Equal values share a colour, and numbering starts afresh for each source, so the first
        // value of two sources gets the same one.
        PaletteColor(j, rgb);
        c.SetColor(rgb[0], rgb[1], rgb[2], 0.0);
        for (const Geos& g : values[j].entities) SetGeosAttrs(g, {c}, false, false, true);
      }
    }
  }
  return 0;
}

}  // namespace UATR
