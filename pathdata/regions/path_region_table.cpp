/*
 * Maintains a list of regions by height that all refer into one shared path, and saves their
 * heights, directions and loop index ranges as a byte table in a block of that path. Opening
 * decodes the table and rebuilds the regions through insert; adding appends a region's loops to
 * the level at its height; closing encodes the table again if the container is writable, then
 * frees it. Since loops are index ranges, regions have to be dropped or moved together with the
 * path they index. Each open needs a matching close, even when the open found nothing.
 */
#include "pathdata/regions/path_region_table.h"

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_tables.h"

namespace {

// Shifting instead of copying memory fixes the byte order at lowest byte first on any host: 258 is
// written as 2, 1, 0, 0.
void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}
void PutI16(uint8_t* p, int16_t v) {
  const uint16_t u = uint16_t(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
}
void PutF64(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(u >> (8 * i));
}
int32_t GetI32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
  return int32_t(u);
}
// The step through uint16_t brings the sign back: bytes 255, 255 give 65535 and then -1, which the
// decoder relies on to reject a negative count.
int16_t GetI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
double GetF64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
// The empty box: maximum corner first (-3.4e38 each), then the minimum corner (3.4e38 each).
void PutEmptyBox(uint8_t* p) {
  // Maximum below minimum marks the box as holding nothing. The decoder skips these bytes, so
  // boxes are not restored from the table.
  for (int i = 0; i < 3; ++i) PutF64(p + 8 * i, -3.4e38);
  for (int i = 0; i < 3; ++i) PutF64(p + 24 + 8 * i, 3.4e38);
}

// Both limits are inclusive. The relation does not chain: with tol 1, heights 0 and 1 match, 1 and
// 2 match, but 0 and 2 do not.
bool SameLevel(double a, double b, double tol) { return !(a > b + tol) && !(b > a + tol); }

}  // namespace

bool RgnZGreater(const CPathRgn& a, const CPathRgn& b) {
  return a.z() > b.z() + 0.02 * xAccuracy;
}

CRgnContainer::~CRgnContainer() {
  regions.clear();  // regions are attached: they never close the path
  path.close();
}

// The container keeps ownership of the result. Regions are held by pointer, so later inserts do
// not move it.
CPathRgn* CRgnContainer::find_level(double z) {
  const double tol = 0.02 * xAccuracy;
  for (auto& r : regions) {
    if (SameLevel(r->z(), z, tol)) return r.get();
  }
  return nullptr;
}

// The first hit is the nearest lower level only while the list runs from high to low z, the order
// insert keeps. A list sorted by insert_keyed groups by direction first.
CPathRgn* CRgnContainer::level_below(double z) {
  const double tol = 0.02 * xAccuracy;
  for (auto& r : regions)
    if (r->z() < z - tol) return r.get();
  return nullptr;
}

// A level already at this height is returned as it is, keeping its own direction whatever was
// asked for. Otherwise the new one goes in behind all higher ones: 7 into 10, 5, 0 lands at
// position 1.
CPathRgn* CRgnContainer::insert(int32_t direction, double z, bool* created) {
  if (created) *created = false;
  if (CPathRgn* r = find_level(z)) return r;
  auto r = std::make_unique<CPathRgn>();
  // The region keeps the address of this container's path, so the container itself must stay where
  // it is while regions exist.
  r->attach(&path, direction, z);
  size_t pos = 0;
  while (pos < regions.size() && RgnZGreater(*regions[pos], *r)) ++pos;
  CPathRgn* raw = r.get();
  regions.insert(regions.begin() + long(pos), std::move(r));
  if (created) *created = true;
  return raw;
}

// Here direction is part of the key, so two regions at one height stay apart when their directions
// differ. Direction 0 sorts before 1, and z falls within each: (0, 5), (0, 2), (1, 9).
CPathRgn* CRgnContainer::insert_keyed(int32_t direction, double z, bool* created) {
  if (created) *created = false;
  const double tol = 0.02 * xAccuracy;
  for (auto& r : regions)
    if (r->direction() == direction && SameLevel(r->z(), z, tol)) return r.get();
  auto r = std::make_unique<CPathRgn>();
  r->attach(&path, direction, z);
  const auto before = [](const CPathRgn& a, const CPathRgn& b) {
    return a.direction() != b.direction() ? a.direction() < b.direction() : RgnZGreater(a, b);
  };
  size_t pos = 0;
  while (pos < regions.size() && before(*regions[pos], *r)) ++pos;
  CPathRgn* raw = r.get();
  regions.insert(regions.begin() + long(pos), std::move(r));
  if (created) *created = true;
  return raw;
}

std::vector<uint8_t> EncodeRegionTable(const CRgnContainer& c) {
  std::vector<RgnTableRecord> records;
  records.reserve(c.regions.size());
  for (const auto& r : c.regions) {
    // Shape tags and cached boxes are left out of the record.
    RgnTableRecord rec{r->z(), r->direction(), {}};
    for (const CPathShape& s : r->shapes())
      rec.shapes.push_back({s.closed ? 1 : 0, s.outer ? 1 : 0, s.first, s.last});
    records.push_back(std::move(rec));
  }
  return EncodeRegionTable(records);
}

std::vector<uint8_t> EncodeRegionTable(const std::vector<RgnTableRecord>& records) {
  // The exact size is summed first, so the writing loop below can advance its pointer without
  // bounds checks.
  size_t size = 0;
  for (const auto& r : records) size += kRgnHeaderSize + kRgnShapeRecSize * r.shapes.size();
  // Bytes never written (16-17 and 20-23 of a header, 8-11 of a shape) stay 0, so the same
  // regions always give the same bytes.
  std::vector<uint8_t> out(size, 0);
  uint8_t* p = out.data();
  for (const auto& r : records) {
    PutF64(p, r.z);
    PutI32(p + 8, r.direction);
    PutI16(p + 18, int16_t(r.shapes.size()));
    PutEmptyBox(p + 24);
    p += kRgnHeaderSize;
    for (const RgnTableShape& s : r.shapes) {
      PutI32(p, s.closed);
      PutI32(p + 4, s.outer);
      PutI32(p + 12, s.first);
      PutI32(p + 16, s.last);
      PutEmptyBox(p + 20);
      p += kRgnShapeRecSize;
    }
  }
  return out;
}

// All or nothing: on false, records is empty, including those already decoded. Zero length is a
// valid table with no regions, while leftover bytes too few for a header make it fail.
bool DecodeRegionTable(const uint8_t* data, size_t len, std::vector<RgnTableRecord>& records) {
  records.clear();
  size_t at = 0;
  while (at < len) {
    if (len - at < size_t(kRgnHeaderSize)) {
      records.clear();
      return false;
    }
    RgnTableRecord rec;
    rec.z = GetF64(data + at);
    rec.direction = GetI32(data + at + 8);
    const int16_t n = GetI16(data + at + 18);
    at += kRgnHeaderSize;
    // Dividing the remaining length avoids a product that could overflow. Once this passes, the
    // loop below can read n shapes unchecked.
    if (n < 0 || (len - at) / kRgnShapeRecSize < size_t(n)) {
      records.clear();
      return false;
    }
    for (int16_t k = 0; k < n; ++k) {
      const uint8_t* s = data + at;
      rec.shapes.push_back({GetI32(s), GetI32(s + 4), GetI32(s + 12), GetI32(s + 16)});
      at += kRgnShapeRecSize;
    }
    records.push_back(std::move(rec));
  }
  return true;
}

// Mode 0 opens for reading, any other mode for writing, and mode 1 first deletes a stored path of
// that index. A container is allocated even on failure, and the previous pointer is overwritten
// without being freed.
void OpenRgnPath(CRgnContainer** container, int32_t kind, int16_t index, int mode, bool flag) {
  auto* c = new CRgnContainer();
  *container = c;
  c->writable = mode != 0;
  if (mode == 1 && index >= 0 && StoredPathExists(int16_t(kind), index))
    DeleteStoredPath(int16_t(kind), index);
  if (mode == 0 && (index < 0 || !StoredPathExists(int16_t(kind), index))) {
    c->writable = 0;  // nothing to read and nothing to write back
    return;
  }
  if (!c->path.open_ex(kind, index, flag, c->writable ? 1 : 0, 0)) {
    c->writable = 0;
    return;
  }
  Handle h = c->path.block(kPathRegionBlockId);
  const int32_t size = c->path.block_size(kPathRegionBlockId);
  // No table means an empty set that keeps its writable state.
  if (!h || !*h || size <= 0) return;
  std::vector<RgnTableRecord> records;
  if (!DecodeRegionTable(reinterpret_cast<const uint8_t*>(*h), size_t(size), records)) {
    // A damaged table is kept as it is: closing must not replace it with an empty one.
    c->writable = 0;
    return;
  }
  for (const RgnTableRecord& rec : records) {
    CPathRgn* r = c->insert(rec.direction, rec.z, nullptr);
    for (const RgnTableShape& s : rec.shapes) r->add_range(s.closed != 0, s.outer != 0, s.first, s.last);
  }
}

// Null is accepted, and the pointer is nulled so a second call does nothing. The table must be set
// before the delete, because the destructor closes the path.
void CloseRgnPath(CRgnContainer** container) {
  CRgnContainer* c = *container;
  if (!c) return;
  if (c->writable && c->path.is_open()) {
    const std::vector<uint8_t> table = EncodeRegionTable(*c);
    c->path.set_block(kPathRegionBlockId, table.data(), int32_t(table.size()));
    if (c->path.has_no_moves(false)) c->path.set_discard(true);
  }
  delete c;
  *container = nullptr;
}

CPathRgn* RgnContainerAdd(CRgnContainer* c, CPathRgn& region) {
  if (!c || region.shapes().empty()) return nullptr;
  if (!c->path.is_open()) c->path.open(2, -1);
  CPathRgn* level = c->insert(region.direction(), region.z(), nullptr);
  level->append_region(region);
  return level;
}

CPathRgn* RgnContainerAddKeyed(CRgnContainer* c, CPathRgn& region) {
  if (!c || region.shapes().empty()) return nullptr;
  if (!c->path.is_open()) c->path.open(2, -1);
  CPathRgn* level = c->insert_keyed(region.direction(), region.z(), nullptr);
  level->append_region(region);
  return level;
}

// The container stays usable; regions go first because their ranges would otherwise index removed
// elements.
void RgnContainerClear(CRgnContainer* c) {
  if (!c) return;
  c->regions.clear();
  c->path.clear();
}

// The old target pointer is not closed here; RgnContainerAssign is the call for replacing a live
// set.
void RgnContainerCopy(CRgnContainer** target, CRgnContainer* source) {
  OpenRgnPath(target, 2, -1, 1, true);
  if (!source) return;
  for (auto& r : source->regions) RgnContainerAdd(*target, *r);
}

void RgnContainerAssign(CRgnContainer** target, CRgnContainer* source) {
  if (*target == source) return;
  // The copy is complete before the swap, so the old set is closed last. A null source leaves an
  // empty container.
  CRgnContainer* copy = nullptr;
  RgnContainerCopy(&copy, source);
  std::swap(*target, copy);
  CloseRgnPath(&copy);
}

// Only the pointers change hands, so each region still points at the path in its own container.
bool RgnContainerSwap(CRgnContainer** a, CRgnContainer** b) {
  if (!*a || !*b || !(*a)->writable || !(*b)->writable) return false;
  std::swap(*a, *b);
  return true;
}

void RgnContainerMerge(CRgnContainer** target, CRgnContainer* source, double tolerance) {
  // A set merged into itself would join every level with its own copy.
  if (!source || source->regions.empty() || source == *target) return;
  if (!*target || (*target)->regions.empty()) {
    RgnContainerAssign(target, source);
    return;
  }
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  auto& ta = (*target)->regions;
  auto& sb = source->regions;
  // Walks both lists from the top, so both must run from high to low z. With tolerance 0.01,
  // target 10, 5 and source 10.005, 3: the first two pair up at 10, then 5 and 3 are added alone.
  size_t i = 0, j = 0;
  while (i < ta.size() || j < sb.size()) {
    if (j == sb.size() || (i < ta.size() && ta[i]->z() > sb[j]->z() + tolerance)) {
      RgnContainerAdd(out, *ta[i++]);
    } else if (i == ta.size() || sb[j]->z() > ta[i]->z() + tolerance) {
      RgnContainerAdd(out, *sb[j++]);
    } else {
      CPathRgn both(*ta[i++]);
      both.append_region(*sb[j++]);
      RgnContainerAdd(out, both);
    }
  }
  std::swap(*target, out);
  CloseRgnPath(&out);
}

int32_t RgnContainerCount(const CRgnContainer* c) { return c ? int32_t(c->regions.size()) : 0; }
bool RgnContainerIsEmpty(const CRgnContainer* c) { return RgnContainerCount(c) == 0; }
bool RgnContainerNoPath(const CRgnContainer* c) { return !c || !c->path.is_open(); }

// Numbers restart at 1 in each region, so a tag identifies a shape only together with its region.
void RgnContainerNumberShapes(CRgnContainer* c) {
  if (!c) return;
  for (auto& r : c->regions) {
    int32_t k = 0;
    for (CPathShape& s : r->shapes()) s.tag = ++k;
  }
}

void RgnContainerClearTags(CRgnContainer* c) {
  if (!c) return;
  for (auto& r : c->regions)
    for (CPathShape& s : r->shapes()) s.tag = 0;
}

void RgnContainerTransform(CRgnContainer* c, const trMatrix& mat) {
  if (!c || !c->writable || !c->path.is_open()) return;
  // Regions adjust just their heights and boxes here; the shared elements are transformed once
  // below, since doing it per region would apply the matrix repeatedly.
  for (auto& r : c->regions) r->shift_z_boxes(mat);
  c->path.transform(mat);
}
