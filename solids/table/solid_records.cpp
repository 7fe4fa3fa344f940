/*
 * Converts solid and solid-group records to and from packed little-endian bytes, field by field,
 * so the stored form depends on neither struct padding nor the machine's byte order. The writer
 * and reader walk a bare pointer forward, which makes the order of calls the layout: each encode
 * function and its decode partner must list the same fields in the same order and widths. The
 * table decoder checks the sizes and counts of both blocks before it lets any record through to
 * the caller.
 */
#include "solids/table/solid_records.h"

#include <cstring>

namespace {

// Little-endian field writer and reader over one record's bytes.
struct Put {
  // Moves past each field written. There is no bounds check: the caller supplies room for the
  // whole record.
  uint8_t* p;
  void u8(uint8_t v) { *p++ = v; }
  // Goes through the unsigned type of the same width, so -1 becomes the bytes FF FF and its sign
  // does not spread into the wider value.
  void i16(int16_t v) { u(uint64_t(uint16_t(v)), 2); }
  void i32(int32_t v) { u(uint64_t(uint32_t(v)), 4); }
  void u64(uint64_t v) { u(v, 8); }
  void bytes(const uint8_t* b, size_t n) {
    std::memcpy(p, b, n);
    p += n;
  }
  void u(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) *p++ = uint8_t(v >> (8 * i));
  }
};

struct Get {
  // Reads without a bounds check, so the block's length has to be verified before a record is
  // decoded.
  const uint8_t* p;
  uint8_t u8() { return *p++; }
  int16_t i16() { return int16_t(uint16_t(u(2))); }
  int32_t i32() { return int32_t(uint32_t(u(4))); }
  uint64_t u64() { return u(8); }
  void bytes(uint8_t* b, size_t n) {
    std::memcpy(b, p, n);
    p += n;
  }
  uint64_t u(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(*p++) << (8 * i);
    return v;
  }
};

}  // namespace

SolidRec NewSolidRec() {
  SolidRec r;
  r.status = 0;
  r.type = 0;
  r.revision = r.sourceRevision = r.secondRevision = -1;
  r.attrSet = -1;
  r.wpCs = -1;
  return r;
}

void EncodeSolidGroupRec(const SolidGroupRec& g, uint8_t* out) {
  Put w{out};
  w.u8(g.changed);
  w.i32(g.count);
  w.i32(g.lowestFree);
  w.u8(g.freeKnown);
  // Zero still fills the 8 bytes, which keeps the last field at byte 18 of the 22-byte record.
  w.u64(0);  // the list handle means nothing outside this run
  w.i32(g.reserved);
}

SolidGroupRec DecodeSolidGroupRec(const uint8_t* in) {
  Get r{in};
  SolidGroupRec g;
  g.changed = r.u8();
  g.count = r.i32();
  g.lowestFree = r.i32();
  g.freeKnown = r.u8();
  // Whatever number was stored comes back; it is not a handle of this run.
  g.list = r.u64();
  g.reserved = r.i32();
  return g;
}

void EncodeSolidRec(const SolidRec& s, uint8_t* out) {
  Put w{out};
  w.i32(s.status);
  w.i32(s.type);
  w.u8(s.selected);
  w.u8(s.stashed);
  // Starts at byte 10, directly behind the two flag bytes and without padding.
  w.u64(s.bodyId);
  w.i16(s.cs);
  for (int i = 0; i < 4; ++i) w.i16(s.thumbRect[i]);
  w.i32(s.opKind);
  w.i32(s.revision);
  w.i32(s.sourceRevision);
  w.i32(s.secondRevision);
  w.i16(s.useCount);
  w.i32(s.rebuildStamp);
  w.u8(s.orphaned);
  w.u8(s.multiRegion);
  w.i16(s.opWorkgroup);
  w.i16(s.opCS);
  w.i32(s.source);
  w.i32(s.secondSource);
  w.i32(s.familyStamp);
  w.i16(s.pieceIndex);
  w.i16(s.copyCount);
  // The array's own size sets the width here, so resizing it shifts every later field and changes
  // the record size that the table decoder checks against.
  w.bytes(s.opParams, sizeof s.opParams);
  w.bytes(s.opParam116, sizeof s.opParam116);
  w.u8(s.opParam120);
  w.bytes(s.scaleState, sizeof s.scaleState);
  w.u8(s.attributes);
  w.u8(s.reserved);
  w.i32(s.attrSet);
  w.i16(s.wpCs);
}

SolidRec DecodeSolidRec(const uint8_t* in) {
  // Values are taken as stored, with no range checks; only the table decoder tests anything, and
  // that just in the group record.
  Get r{in};
  SolidRec s;
  s.status = r.i32();
  s.type = r.i32();
  s.selected = r.u8();
  s.stashed = r.u8();
  s.bodyId = r.u64();
  s.cs = r.i16();
  for (int i = 0; i < 4; ++i) s.thumbRect[i] = r.i16();
  s.opKind = r.i32();
  s.revision = r.i32();
  s.sourceRevision = r.i32();
  s.secondRevision = r.i32();
  s.useCount = r.i16();
  s.rebuildStamp = r.i32();
  s.orphaned = r.u8();
  s.multiRegion = r.u8();
  s.opWorkgroup = r.i16();
  s.opCS = r.i16();
  s.source = r.i32();
  s.secondSource = r.i32();
  s.familyStamp = r.i32();
  s.pieceIndex = r.i16();
  s.copyCount = r.i16();
  r.bytes(s.opParams, sizeof s.opParams);
  r.bytes(s.opParam116, sizeof s.opParam116);
  s.opParam120 = r.u8();
  r.bytes(s.scaleState, sizeof s.scaleState);
  s.attributes = r.u8();
  s.reserved = r.u8();
  s.attrSet = r.i32();
  s.wpCs = r.i16();
  return s;
}

bool DecodeSolidTableBlocks(const uint8_t* groups, size_t groupsLen, const uint8_t* list,
                            size_t listLen, SolidGroupRec out[2], std::vector<SolidRec>& records,
                            std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (!groups || groupsLen != kSolidGroupBlockSize)
    return fail("the solid group block is " + std::to_string(groups ? groupsLen : 0) +
                " bytes, not " + std::to_string(kSolidGroupBlockSize));
  SolidGroupRec g[2] = {DecodeSolidGroupRec(groups), DecodeSolidGroupRec(groups + kSolidGroupRecSize)};
  // The second group's count governs the list; the first group is decoded and passed on unchecked.
  const int32_t count = g[1].count;
  if (count < 0) return fail("the solid group holds a negative solid count");
  // count + 1 records must fit the list exactly; the product is taken in 64 bits.
  const uint64_t want = (uint64_t(count) + 1) * kSolidRecSize;
  if (!list || uint64_t(listLen) != want)
    return fail("the solid list is " + std::to_string(list ? listLen : 0) + " bytes, not " +
                std::to_string(want) + " for " + std::to_string(count) + " solids");
  // One past the count is allowed and means that no number in use so far is free: with 3 solids, 1
  // to 4 pass. The sum is taken in 64 bits because the largest count plus 1 would overflow 32.
  if (g[1].lowestFree < 1 || int64_t(g[1].lowestFree) > int64_t(count) + 1)
    return fail("the first free solid number " + std::to_string(g[1].lowestFree) +
                " lies outside 1.." + std::to_string(int64_t(count) + 1));
  // The caller's records and groups are touched only from here on, so a refused table leaves them
  // as they were.
  records.clear();
  records.reserve(size_t(count) + 1);
  for (int64_t i = 0; i <= count; ++i) records.push_back(DecodeSolidRec(list + i * kSolidRecSize));
  out[0] = g[0];
  out[1] = g[1];
  return true;
}

std::vector<uint8_t> EncodeSolidGroups(const SolidGroupRec groups[2]) {
  std::vector<uint8_t> b(kSolidGroupBlockSize);
  // The order matters: the decoder takes the solid count from the second record.
  EncodeSolidGroupRec(groups[0], b.data());
  EncodeSolidGroupRec(groups[1], b.data() + kSolidGroupRecSize);
  return b;
}

std::vector<uint8_t> EncodeSolidList(const std::vector<SolidRec>& records) {
  // Slot 0 is written too. For the decoder to accept the result, records must hold one more than
  // the count in the second group.
  std::vector<uint8_t> b(records.size() * kSolidRecSize);
  for (size_t i = 0; i < records.size(); ++i) EncodeSolidRec(records[i], b.data() + i * kSolidRecSize);
  return b;
}
