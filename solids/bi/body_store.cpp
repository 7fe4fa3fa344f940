/*
 * Keeps bodies, gives their entities ids and session tags, carries ids and attributes through
 * modelling operations, and turns bodies into a checksummed binary container and back.
 * AddFreshBody and AddDerivedBody take ids from the one store behind TheStore, index the new body
 * and hand it to that store. An id may recur in another body, so a tag stands for body, kind and
 * id together. The Write and Read functions share one byte layout and have to change in step.
 * Reading checks a container to its end before it touches the session's attribute definitions.
 */
#include "solids/bi/body_store.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace bi {

// Entity i of each kind gets entity i of input 0 as its one source, so face 2 has the list {0,
// kFace, 2}. AddDerivedBody looks for exactly this pattern to recognise a plain copy or transform.
History History::Identity(const Topology& t) {
  History h;
  for (int k : {kEdge, kFace, kVertex}) {
    size_t n = t.count(k);
    h.from[k].resize(n);
    for (size_t i = 0; i < n; ++i) h.from[k][i].push_back(Source{0, k, int(i)});
  }
  return h;
}

// The map is keyed by id alone, without the kind, so an id may occur only once among the four
// lists of a body. It has to be run again after ids or list positions change, since resolve trusts
// the stored index.
void Body::reindex() {
  byId.clear();
  for (int k = 1; k <= 4; ++k)
    for (size_t i = 0; i < attrs[k].size(); ++i) byId[attrs[k][i].id] = {k, int(i)};
}

Store& TheStore() {
  static Store s;
  return s;
}

// Asking twice for the same entity gives the same tag. A tag is the position in tagKeys plus one:
// the first key gets tag 1, which resolve looks up at tagKeys[0], and 0 is left to mean no entity.
UBiEntity Store::tagOf(uint64_t body, int kind, uint64_t id) {
  auto key = std::make_tuple(body, kind, id);
  auto it = tags.find(key);
  if (it != tags.end()) return it->second;
  tagKeys.push_back(key);
  UBiEntity t = UBiEntity(tagKeys.size());
  tags.emplace(key, t);
  return t;
}

Body* Store::body(uint64_t id) const {
  auto it = bodies.find(id);
  return it == bodies.end() ? nullptr : it->second.get();
}

// A tag that is zero, out of range, or whose body or entity is gone gives a default Resolved, so
// callers test r.body. For a body tag, kind and index also keep their defaults.
Resolved Store::resolve(UBiEntity tag) const {
  Resolved r;
  if (tag == 0 || tag > tagKeys.size()) return r;
  auto [bid, kind, id] = tagKeys[tag - 1];
  Body* b = body(bid);
  if (!b) return r;
  if (kind == kBodyKind) {
    r.body = b;
    return r;
  }
  auto it = b->byId.find(id);
  if (it == b->byId.end() || it->second.first != kind) return r;
  r.body = b;
  r.kind = kind;
  r.index = it->second.second;
  return r;
}

void Store::clear() {
  bodies.clear();
  nextId = 1;
}

// Needs b.shape to be set. Regions are not counted like the other kinds but taken from regionType.
// New records still need ids, which the callers hand out afterwards.
static void SizeAttrs(Body& b) {
  const Topology& t = b.shape->topology();
  for (int k : {kEdge, kFace, kVertex}) b.attrs[k].resize(t.count(k));
  b.attrs[kRegion].resize(t.regionType.size());
}

Body* AddFreshBody(std::unique_ptr<Shape> shape) {
  Store& s = TheStore();
  auto b = std::make_unique<Body>();
  b->id = s.newId();
  b->self.id = b->id;
  b->facetTol = s.defaultFacetTol;
  // The flag is read here because the next statement moves the shape away.
  b->flags = shape->isFacet() ? kBodyFacet : 0;
  b->shape = std::move(shape);
  SizeAttrs(*b);
  for (int k = 1; k <= 4; ++k)
    for (Attr& a : b->attrs[k]) a.id = s.newId();
  b->reindex();
  Body* raw = b.get();
  s.bodies.emplace(raw->id, std::move(b));
  return raw;
}

// The id rule: an entity keeps the id of a source that came out as exactly this one entity
// (the first such source whose id is still free in the result); pieces of a split source and
// generated entities get new ids. Marks, colours and layers follow every derived entity (from
// its first source that carries one); selection flags do not survive an operation.
Body* AddDerivedBody(std::unique_ptr<Shape> shape, const History& h,
                     const std::vector<const Body*>& inputs) {
  Store& s = TheStore();
  auto b = std::make_unique<Body>();
  b->id = s.newId();
  // Body-level attributes and the facet tolerance come from the first input alone. The id is then
  // replaced, so the result is a body of its own even when its entities keep their ids.
  b->self = inputs.empty() ? Attr{} : inputs[0]->self;
  b->self.id = b->id;
  b->self.selected = false;
  b->facetTol = inputs.empty() ? s.defaultFacetTol : inputs[0]->facetTol;
  b->flags = shape->isFacet() ? kBodyFacet : 0;
  b->shape = std::move(shape);
  SizeAttrs(*b);
  bool identity = true;  // a copy or transform: selection flags survive too
  for (int k : {kEdge, kFace, kVertex}) {
    // How many result entities each source entity went into.
    std::map<std::tuple<int, int, int>, int> images;
    // Counts must be complete before any id is given out. If face 3 of the input became result
    // faces 3 and 7, its count is 2 and neither piece may take the old id; with a single pass,
    // face 3 would have taken it before face 7 was seen.
    for (size_t i = 0; i < b->attrs[k].size(); ++i) {
      const auto& from = i < h.from[k].size() ? h.from[k][i] : std::vector<Source>{};
      for (const Source& src : from) images[{src.input, src.kind, src.index}]++;
      if (from.size() != 1 || from[0].input != 0 || from[0].kind != k || from[0].index != int(i))
        identity = false;
    }
    // Two inputs can carry equal ids, as when one is a copy of the other. The first result entity
    // to claim such an id keeps it and the next one gets a new id, which keeps ids unique within
    // the body.
    std::set<uint64_t> used;
    for (size_t i = 0; i < b->attrs[k].size(); ++i) {
      Attr& a = b->attrs[k][i];
      const auto& from = i < h.from[k].size() ? h.from[k][i] : std::vector<Source>{};
      bool haveMark = false, haveColor = false, haveLayer = false, haveName = false, haveImport = false;
      for (const Source& src : from) {
        if (src.input < 0 || size_t(src.input) >= inputs.size()) continue;
        const Body* in = inputs[size_t(src.input)];
        if (src.kind < 1 || src.kind > 3 || src.index < 0 ||
            size_t(src.index) >= in->attrs[src.kind].size())
          continue;
        const Attr& sa = in->attrs[src.kind][size_t(src.index)];
        // The id needs a source of the same kind, but the properties below do not: a face made
        // from an edge can take the edge's colour while getting a new id.
        if (a.id == 0 && src.kind == k && images[{src.input, src.kind, src.index}] == 1 &&
            !used.count(sa.id)) {
          a.id = sa.id;
          used.insert(sa.id);
        }
        // Each property is settled separately, so an entity with two sources can take its mark
        // from the first and its colour from the second if the first has none.
        if (!haveMark && sa.hasMark) a.hasMark = haveMark = true, a.mark = sa.mark;
        if (!haveColor && sa.hasColor) {
          a.hasColor = haveColor = true;
          std::memcpy(a.rgb, sa.rgb, sizeof a.rgb);
        }
        if (!haveLayer && !sa.layer.empty()) haveLayer = true, a.layer = sa.layer;
        if (!haveName && sa.hasName) haveName = a.hasName = true, a.name = sa.name;
        if (!haveImport && sa.hasImportId) haveImport = a.hasImportId = true, a.importId = sa.importId;
      }
    }
  }
  // The history says nothing about regions, so their number is compared as well before the lists
  // are taken over one for one.
  const bool copied = identity && inputs.size() == 1 &&
                      b->attrs[kRegion].size() == inputs[0]->attrs[kRegion].size();
  if (copied) {
    // Replaces the whole records, which brings along region attributes, selection flags and the
    // values of definitions. This comes before new ids are dealt out, so the copied ids stay.
    for (int k = 1; k <= 4; ++k) b->attrs[k] = inputs[0]->attrs[k];
  }
  for (int k = 1; k <= 4; ++k)
    for (Attr& a : b->attrs[k])
      if (a.id == 0) a.id = s.newId();
  // Attributes whose definition follows operations: a copy keeps them all (copy events); else
  // each result entity takes the first same-kind source's (split when that source went into
  // more than one entity, else copy), and one made of two or more carriers is also merged.
  std::vector<AttrEvent> events;
  // A second pass, because the events name the result entity by a.id, which is final only now.
  // Sources of another kind are ignored here, unlike for marks and colours.
  for (int k : {kEdge, kFace, kVertex}) {
    std::map<std::tuple<int, int>, int> images;
    for (size_t i = 0; i < b->attrs[k].size(); ++i)
      if (i < h.from[k].size())
        for (const Source& src : h.from[k][i])
          if (src.kind == k) images[{src.input, src.index}]++;
    for (size_t i = 0; i < b->attrs[k].size(); ++i) {
      Attr& a = b->attrs[k][i];
      const auto& from = i < h.from[k].size() ? h.from[k][i] : std::vector<Source>{};
      std::map<uint32_t, int> carriers;
      for (const Source& src : from) {
        if (src.kind != k || src.input < 0 || size_t(src.input) >= inputs.size()) continue;
        const Body* in = inputs[size_t(src.input)];
        if (src.index < 0 || size_t(src.index) >= in->attrs[k].size()) continue;
        const Attr& sa = in->attrs[k][size_t(src.index)];
        for (const auto& [def, values] : sa.attributes) {
          if (!AttrDefFollows(def)) continue;
          // Counts every source that carries the definition but lets only the first one supply
          // values. If two faces with the same definition fuse into one, the result has the first
          // face's values, one event for that source and then one merge event, in which the result
          // entity is both source and target.
          if (carriers[def]++ > 0) continue;
          // For a copy the values already came with the record; only the event is still needed.
          if (!copied) a.attributes[def] = values;
          const bool split = !copied && images[{src.input, src.index}] > 1;
          events.push_back(AttrEvent{def, split ? kBiAttSplit : kBiAttCopy, in->id, sa.id, k,
                                     b->id, a.id, k});
        }
      }
      for (const auto& [def, n] : carriers)
        if (n > 1 && !copied)
          events.push_back(AttrEvent{def, kBiAttMerge, b->id, a.id, k, b->id, a.id, k});
    }
  }
  b->reindex();
  Body* raw = b.get();
  s.bodies.emplace(raw->id, std::move(b));
  // Runs last, when the body is indexed and in the store, so that tags for its entities can
  // already be resolved. The pointer raw was taken earlier because b is empty after the move.
  RunAttrEvents(events);
  return raw;
}

// ---- CRC-32 (IEEE 802.3, reflected, as zlib) --------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t len) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < len; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- The container ----------------------------------------------------------------------------

namespace {

constexpr uint8_t kMagic[8] = {'K', 'V', 'B', 'I', 'D', 'B', 0x0D, 0x0A};
// Version 2 adds each body's attributes of definitions; version 1 files are still read.
constexpr uint16_t kVersion = 2;
constexpr uint16_t kFirstVersion = 1;
constexpr uint32_t kMaxDefs = 4096;
constexpr uint32_t kMaxFields = 64;
// 28 bytes in all. The checksum is the last field and covers the 24 bytes before it.
constexpr size_t kHeaderSize = 8 + 2 + 2 + 8 + 4 + 4;  // magic, version, file version, next, count, crc
// A limit in bytes for more than layers: ReadAttr also applies it to entity names and ReadDefAttrs
// to definition names.
constexpr uint32_t kMaxLayer = 4096;

// Appends numbers low byte first whatever the machine's own order, so 258 as a u16 becomes the
// bytes 2, 1. Floating-point values go out as their bit patterns.
struct Writer {
  std::vector<uint8_t>& v;
  void u8(uint8_t x) { v.push_back(x); }
  void u16(uint16_t x) { for (int i = 0; i < 2; ++i) v.push_back(uint8_t(x >> (8 * i))); }
  void u32(uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }
  void u64(uint64_t x) { for (int i = 0; i < 8; ++i) v.push_back(uint8_t(x >> (8 * i))); }
  void f64(double d) { uint64_t x; std::memcpy(&x, &d, 8); u64(x); }
  void f32(float f) { uint32_t x; std::memcpy(&x, &f, 4); u32(x); }
  void bytes(const uint8_t* p, size_t n) { v.insert(v.end(), p, p + n); }
};

// Reads what Writer wrote, within n bytes. Failure is sticky: once ok is false each read returns 0
// and the position stays put, so several reads can run in a row, but ok must be tested before a
// value is relied on.
struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  bool ok = true;
  bool need(size_t k) {
    // Compares with what is left instead of adding k to at, which could wrap for a huge k. It
    // works because at never passes n. A successful call does not advance, so callers that take
    // bytes directly move at themselves.
    if (!ok || n - at < k) return ok = false;
    return true;
  }
  uint64_t le(int k) {
    if (!need(size_t(k))) return 0;
    uint64_t x = 0;
    for (int i = 0; i < k; ++i) x |= uint64_t(p[at + size_t(i)]) << (8 * i);
    at += size_t(k);
    return x;
  }
  uint8_t u8() { return uint8_t(le(1)); }
  uint16_t u16() { return uint16_t(le(2)); }
  uint32_t u32() { return uint32_t(le(4)); }
  uint64_t u64() { return le(8); }
  double f64() { uint64_t x = u64(); double d; std::memcpy(&d, &x, 8); return d; }
  float f32() { uint32_t x = u32(); float f; std::memcpy(&f, &x, 4); return f; }
};

// The fixed part is 8 + 1 + 4 + 12 + 4 = 29 bytes, the minimum ReadContainer counts with. Mark and
// colour are written even when their flags are off; name and import id take space only when
// flagged.
void WriteAttr(Writer& w, const Attr& a) {
  w.u64(a.id);
  w.u8(uint8_t((a.hasMark ? 1 : 0) | (a.hasColor ? 2 : 0) | (a.selected ? 4 : 0) |
               (a.hasName ? 8 : 0) | (a.hasImportId ? 16 : 0)));
  w.u32(uint32_t(a.mark));
  for (float c : a.rgb) w.f32(c);
  w.u32(uint32_t(a.layer.size()));
  w.bytes(reinterpret_cast<const uint8_t*>(a.layer.data()), a.layer.size());
  if (a.hasName) {
    w.u32(uint32_t(a.name.size()));
    w.bytes(reinterpret_cast<const uint8_t*>(a.name.data()), a.name.size());
  }
  if (a.hasImportId) w.u32(uint32_t(a.importId));
}

bool ReadAttr(Reader& r, Attr& a) {
  a.id = r.u64();
  uint8_t f = r.u8();
  a.mark = int32_t(r.u32());
  for (float& c : a.rgb) c = r.f32();
  uint32_t len = r.u32();
  // Flag bits above the five known ones are refused, because an unknown bit could mean extra
  // fields that would shift everything after them.
  if (!r.ok || (f & ~31u) || len > kMaxLayer || !r.need(len)) return false;
  a.hasMark = f & 1;
  a.hasColor = f & 2;
  a.selected = f & 4;
  a.layer.assign(reinterpret_cast<const char*>(r.p + r.at), len);
  r.at += len;
  a.hasName = f & 8;
  if (a.hasName) {
    const uint32_t n = r.u32();
    if (!r.ok || n > kMaxLayer || !r.need(n)) return false;
    a.name.assign(reinterpret_cast<const char*>(r.p + r.at), n);
    r.at += n;
  }
  a.hasImportId = f & 16;
  if (a.hasImportId) a.importId = int32_t(r.u32());
  // A stored id of 0 is refused, since 0 marks an entity that has no id yet.
  return r.ok && a.id != 0;
}

// ---- Attributes of definitions (version 2) ------------------------------------------------------

// The entity lists of a body by the kind byte of the section: 0 the body itself.
const Attr* AttrAt(const Body& b, int kind, size_t index) {
  // Null past the end is what stops the loop in WriteDefAttrs and rejects bad indices in
  // ReadDefAttrs. The kind itself is not checked, so it must be at most kRegion.
  if (kind == kBodyKind) return index == 0 ? &b.self : nullptr;
  return index < b.attrs[kind].size() ? &b.attrs[kind][index] : nullptr;
}

void WriteValues(Writer& w, const std::vector<int>& fields, const Attr::Values& v) {
  for (size_t f = 0; f < fields.size(); ++f) {
    // Values made for the definition hold every field; anything shorter is written as empty.
    if (f >= v.ints.size() || f >= v.doubles.size() || f >= v.pointers.size() || f >= v.texts.size() ||
        f >= v.wideTexts.size()) {
      w.u32(0);
      continue;
    }
    switch (fields[f]) {
      case kBiFieldInt:
        w.u32(uint32_t(v.ints[f].size()));
        for (int32_t x : v.ints[f]) w.u32(uint32_t(x));
        break;
      case kBiFieldDouble:
        w.u32(uint32_t(v.doubles[f].size()));
        for (double x : v.doubles[f]) w.f64(x);
        break;
      case kBiFieldPoint:
      case kBiFieldVector:
        w.u32(uint32_t(v.doubles[f].size() / 3));
        // Whole triples only, to agree with the count just written: 7 doubles give a count of 2
        // and 6 values.
        for (size_t i = 0; i < v.doubles[f].size() / 3 * 3; ++i) w.f64(v.doubles[f][i]);
        break;
      case kBiFieldText:
        w.u32(uint32_t(v.texts[f].size()));
        for (const std::string& t : v.texts[f]) {
          w.u32(uint32_t(t.size()));
          w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
        }
        break;
      case kBiFieldWideText:
        w.u32(uint32_t(v.wideTexts[f].size()));
        for (const std::wstring& t : v.wideTexts[f]) {
          w.u32(uint32_t(t.size()));
          // Four bytes per unit, so the layout does not depend on the size of wchar_t.
          for (wchar_t c : t) w.u32(uint32_t(c));
        }
        break;
      default:  // a pointer is an address of this session: it is never written
        w.u32(0);
        break;
    }
  }
}

// The section of one body: the definitions its entities use, then each attribute.
void WriteDefAttrs(Writer& w, const Body& b) {
  // Definitions are listed in the order they are first met, and attributes refer to that position,
  // not to the session's number. If 7 is met first and 3 next, an attribute of definition 3 stores
  // 1.
  std::vector<uint32_t> used;
  std::map<uint32_t, std::pair<std::string, std::vector<int>>> shapes;
  struct Item { uint8_t kind; uint32_t index; uint32_t def; const Attr::Values* values; };
  std::vector<Item> items;
  for (int kind = kBodyKind; kind <= kRegion; ++kind)
    for (size_t i = 0;; ++i) {
      const Attr* a = AttrAt(b, kind, i);
      if (!a) break;
      for (const auto& [def, values] : a->attributes) {
        auto it = shapes.find(def);
        if (it == shapes.end()) {
          std::pair<std::string, std::vector<int>> shape;
          // A definition whose shape cannot be had is left out together with its values; the
          // failed lookup is not remembered, so it is tried again at the next entity.
          if (!AttrDefShape(def, shape.first, shape.second)) continue;
          it = shapes.emplace(def, std::move(shape)).first;
          used.push_back(def);
        }
        const uint32_t at = uint32_t(std::find(used.begin(), used.end(), def) - used.begin());
        items.push_back(Item{uint8_t(kind), uint32_t(i), at, &values});
      }
    }
  w.u32(uint32_t(used.size()));
  for (uint32_t def : used) {
    const auto& [name, fields] = shapes[def];
    w.u32(uint32_t(name.size()));
    w.bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    w.u32(uint32_t(fields.size()));
    for (int t : fields) w.u8(uint8_t(t));
  }
  w.u32(uint32_t(items.size()));
  for (const Item& it : items) {
    w.u8(it.kind);
    w.u32(it.index);
    w.u32(it.def);
    WriteValues(w, shapes[used[it.def]].second, *it.values);
  }
}

// What a body's section holds until the whole container has been checked: only then are its
// definitions matched with (or made in) the session.
struct FileDef {
  std::string name;
  std::vector<int> fields;
};
struct FileAttr {
  int kind = 0;
  uint32_t index = 0;
  uint32_t def = 0;
  Attr::Values values;
};
struct FileDefAttrs {
  std::vector<FileDef> defs;
  std::vector<FileAttr> attrs;
};

// n items of `size` bytes each fit in what is left.
bool Fits(Reader& r, uint32_t n, size_t size) {
  // The product is taken in 64 bits. With n = 0x40000000 and size 4, a 32-bit product would wrap
  // to 0 and pass. Callers test this before their loops, so a false count cannot make them
  // allocate more than the data could fill.
  return r.ok && uint64_t(n) * size <= uint64_t(r.n - r.at);
}

bool ReadValues(Reader& r, const std::vector<int>& fields, Attr::Values& v) {
  // Every list gets one slot per field, whatever the field's type, so that the field number
  // indexes all of them. WriteValues depends on this and writes shorter lists as empty.
  const size_t nf = fields.size();
  v.ints.assign(nf, {});
  v.doubles.assign(nf, {});
  v.pointers.assign(nf, {});
  v.texts.assign(nf, {});
  v.wideTexts.assign(nf, {});
  for (size_t f = 0; f < nf; ++f) {
    const uint32_t n = r.u32();
    if (!r.ok) return false;
    switch (fields[f]) {
      case kBiFieldInt:
        if (!Fits(r, n, 4)) return false;
        for (uint32_t i = 0; i < n; ++i) v.ints[f].push_back(int32_t(r.u32()));
        break;
      case kBiFieldDouble:
        if (!Fits(r, n, 8)) return false;
        for (uint32_t i = 0; i < n; ++i) v.doubles[f].push_back(r.f64());
        break;
      case kBiFieldPoint:
      case kBiFieldVector:
        if (!Fits(r, n, 24)) return false;
        for (uint32_t i = 0; i < 3 * n; ++i) v.doubles[f].push_back(r.f64());
        break;
      case kBiFieldText:
        if (n > 1) return false;  // a text field holds one text or none
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t len = r.u32();
          if (!Fits(r, len, 1)) return false;
          v.texts[f].emplace_back(reinterpret_cast<const char*>(r.p + r.at), len);
          r.at += len;
        }
        break;
      case kBiFieldWideText:
        if (n > 1) return false;
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t len = r.u32();
          if (!Fits(r, len, 4)) return false;
          std::wstring t;
          for (uint32_t c = 0; c < len; ++c) t.push_back(wchar_t(r.u32()));
          v.wideTexts[f].push_back(std::move(t));
        }
        break;
      default:
        if (n != 0) return false;  // no writer puts a pointer in a file
        break;
    }
  }
  return r.ok;
}

bool ReadDefAttrs(Reader& r, const Body& b, FileDefAttrs& out) {
  const uint32_t nd = r.u32();
  // A definition takes at least its two lengths and a one-byte name.
  if (!r.ok || nd > kMaxDefs || !Fits(r, nd, 9)) return false;
  for (uint32_t d = 0; d < nd; ++d) {
    FileDef def;
    const uint32_t len = r.u32();
    if (!r.ok || len == 0 || len > kMaxLayer || !Fits(r, len, 1)) return false;
    def.name.assign(reinterpret_cast<const char*>(r.p + r.at), len);
    r.at += len;
    const uint32_t nf = r.u32();
    if (!r.ok || nf > kMaxFields || !Fits(r, nf, 1)) return false;
    for (uint32_t f = 0; f < nf; ++f) {
      const uint8_t t = r.u8();
      if (t < kBiFieldInt || t > kBiFieldVector) return false;
      def.fields.push_back(t);
    }
    // PlaceDefAttrs matches definitions by name, so a name has to stand for one definition within
    // a section.
    for (const FileDef& other : out.defs)
      if (other.name == def.name) return false;
    out.defs.push_back(std::move(def));
  }
  const uint32_t na = r.u32();
  // An attribute takes at least its kind, index and definition (9 bytes).
  if (!r.ok || !Fits(r, na, 9)) return false;
  std::set<std::tuple<int, uint32_t, uint32_t>> seen;
  for (uint32_t i = 0; i < na; ++i) {
    FileAttr a;
    a.kind = r.u8();
    a.index = r.u32();
    a.def = r.u32();
    // The order matters: the kind is tested before AttrAt uses it as an index, and a.def before it
    // selects a definition below. The body's attribute lists must already have been read.
    if (!r.ok || a.kind > kRegion || !AttrAt(b, a.kind, a.index) || a.def >= nd) return false;
    // An entity holds one set of values per definition, so a repeated pair of entity and
    // definition counts as damage.
    if (!seen.insert({a.kind, a.index, a.def}).second) return false;
    if (!ReadValues(r, out.defs[a.def].fields, a.values)) return false;
    out.attrs.push_back(std::move(a));
  }
  return true;
}

// Puts a checked section's attributes on the body's entities under the session's definitions.
// Those of a definition the session has with other fields are left out.
void PlaceDefAttrs(Body& b, FileDefAttrs& in) {
  std::vector<uint32_t> numbers;
  // Runs parallel to in.defs: a.def indexes it and gives the session's number. A 0 means the
  // definition has no place in this session, and its attributes are skipped.
  for (const FileDef& d : in.defs) numbers.push_back(AttrDefForFile(d.name, d.fields));
  for (FileAttr& a : in.attrs) {
    const uint32_t def = numbers[a.def];
    if (def == 0) continue;
    Attr& to = a.kind == kBodyKind ? b.self : b.attrs[a.kind][a.index];
    to.attributes[def] = std::move(a.values);
  }
}

}  // namespace

// Everything is built in buf first, so a shape that cannot be written returns false with out
// untouched; on success the container is appended to what out already holds. Each body is stored
// as a length, the payload and the payload's checksum.
bool WriteContainer(const std::vector<const Body*>& bodies, uint16_t fileVersion, uint64_t nextId,
                    std::vector<uint8_t>& out) {
  std::vector<uint8_t> buf;
  Writer w{buf};
  w.bytes(kMagic, 8);
  w.u16(kVersion);
  w.u16(fileVersion);
  w.u64(nextId);
  w.u32(uint32_t(bodies.size()));
  // The arguments are evaluated before the checksum is appended, so it covers the 24 header bytes
  // and not itself.
  w.u32(Crc32(buf.data(), buf.size()));
  for (const Body* b : bodies) {
    std::vector<uint8_t> shape;
    if (!b->shape->write(shape)) return false;
    std::vector<uint8_t> pay;
    Writer p{pay};
    p.u64(b->id);
    p.u16(uint16_t(b->shape->topology().type));
    p.u16(b->flags);
    p.f64(b->facetTol);
    WriteAttr(p, b->self);
    for (int k = 1; k <= 4; ++k) {
      p.u32(uint32_t(b->attrs[k].size()));
      for (const Attr& a : b->attrs[k]) WriteAttr(p, a);
    }
    WriteDefAttrs(p, *b);
    p.u32(uint32_t(shape.size()));
    p.u32(Crc32(shape.data(), shape.size()));
    p.bytes(shape.data(), shape.size());
    w.u32(uint32_t(pay.size()));
    w.bytes(pay.data(), pay.size());
    w.u32(Crc32(pay.data(), pay.size()));
  }
  out.insert(out.end(), buf.begin(), buf.end());
  return true;
}

// Bodies are appended to out as they pass, and nextId is set straight from the header. After a
// failure both may hold partial results, so they mean something only when this returns true.
bool ReadContainer(const uint8_t* data, size_t len, uint64_t& nextId,
                   std::vector<std::unique_ptr<Body>>& out) {
  // Data too short for a header counts as damaged if it at least starts with the magic bytes, and
  // as foreign otherwise.
  if (!data || len < kHeaderSize) return Fail(data && len >= 8 && !std::memcmp(data, kMagic, 8)
                                                  ? kBiErrDatabaseDamaged
                                                  : kBiErrDatabaseForeign);
  if (std::memcmp(data, kMagic, 8)) return Fail(kBiErrDatabaseForeign);
  Reader r{data, len};
  r.at = 8;
  uint16_t version = r.u16();
  r.u16();
  nextId = r.u64();
  uint32_t count = r.u32();
  uint32_t crc = r.u32();
  // Checked before the version, so a corrupted version number is reported as damage, while an
  // intact header with an unknown version is reported as foreign.
  if (crc != Crc32(data, kHeaderSize - 4)) return Fail(kBiErrDatabaseDamaged);
  if (version != kVersion && version != kFirstVersion) return Fail(kBiErrDatabaseForeign);
  if (nextId == 0 || nextId == UINT64_MAX) return Fail(kBiErrDatabaseDamaged);
  // Each body needs at least its length and checksum: a count beyond that is damage.
  if (count > (len - kHeaderSize) / 8) return Fail(kBiErrDatabaseDamaged);
  Kernel* k = CurrentKernel();
  std::set<uint64_t> bodyIds;
  std::vector<FileDefAttrs> sections;
  const size_t first = out.size();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t plen = r.u32();
    // Covers the payload and the checksum behind it in one test, so both can be read below without
    // another.
    if (!r.ok || !r.need(size_t(plen) + 4)) return Fail(kBiErrDatabaseDamaged);
    const uint8_t* pay = data + r.at;
    r.at += plen;
    if (r.u32() != Crc32(pay, plen)) return Fail(kBiErrDatabaseDamaged);
    // A reader of its own, bounded by the payload: a wrong length inside one body cannot run on
    // into the next.
    Reader p{pay, plen};
    auto b = std::make_unique<Body>();
    b->id = p.u64();
    uint16_t type = p.u16();
    b->flags = p.u16();
    b->facetTol = p.f64();
    if (!ReadAttr(p, b->self) || b->self.id != b->id) return Fail(kBiErrDatabaseDamaged);
    if (b->id == 0 || b->id >= nextId || !bodyIds.insert(b->id).second)
      return Fail(kBiErrDatabaseDamaged);
    // Written as a negated range so that a NaN tolerance fails too, as every comparison with NaN
    // is false.
    if (!(b->facetTol > 0 && b->facetTol < 1e3) || (b->flags & ~3u))
      return Fail(kBiErrDatabaseDamaged);
    // One set for all four kinds, as reindex needs, but a new one for each body, since a derived
    // body may share entity ids with its input.
    std::set<uint64_t> ids;
    for (int kind = 1; kind <= 4; ++kind) {
      uint32_t n = p.u32();
      // An attribute record takes at least 29 bytes.
      if (!p.ok || n > (plen - p.at) / 29) return Fail(kBiErrDatabaseDamaged);
      b->attrs[kind].resize(n);
      for (Attr& a : b->attrs[kind]) {
        if (!ReadAttr(p, a) || a.id >= nextId || !ids.insert(a.id).second)
          return Fail(kBiErrDatabaseDamaged);
      }
    }
    FileDefAttrs section;
    if (version >= 2 && !ReadDefAttrs(p, *b, section)) return Fail(kBiErrDatabaseDamaged);
    uint32_t slen = p.u32();
    uint32_t scrc = p.u32();
    // The shape comes last and must fill the rest of the payload exactly, so stray bytes count as
    // damage.
    if (!p.ok || size_t(slen) != plen - p.at) return Fail(kBiErrDatabaseDamaged);
    if (scrc != Crc32(pay + p.at, slen)) return Fail(kBiErrDatabaseDamaged);
    // Asked only once a shape has to be read, so a container without bodies can be read with no
    // modeller.
    if (!k) return Fail(kBiErrNoModeller);
    k->setError(0);
    b->shape = k->read(pay + p.at, slen);
    if (!b->shape) return FailWhy(kBiErrBadShape, "body " + std::to_string(i + 1) + ": " + k->lastWhy());
    const Topology& t = b->shape->topology();
    // Attributes belong to entities by position alone, so differing counts would put ids and
    // colours on the wrong entities.
    if (t.type != type || t.count(kFace) != b->attrs[kFace].size() ||
        t.count(kEdge) != b->attrs[kEdge].size() || t.count(kVertex) != b->attrs[kVertex].size() ||
        t.regionType.size() != b->attrs[kRegion].size())
      return FailWhy(kBiErrBadShape, "body " + std::to_string(i + 1) + ": its shape does not match its attributes");
    b->reindex();
    out.push_back(std::move(b));
    sections.push_back(std::move(section));
  }
  if (r.at != len) return Fail(kBiErrDatabaseDamaged);
  // Offset by first because out may have held bodies before the call: with 2 already there,
  // section 0 belongs to out[2].
  for (size_t i = 0; i < sections.size(); ++i) PlaceDefAttrs(*out[first + i], sections[i]);
  return true;
}

}  // namespace bi
