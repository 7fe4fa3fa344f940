/*
 * Keeps the open part's texts, pictures and operation data in one in-memory list and converts such
 * lists to and from a little-endian byte block. Calls by solid number go through EntryOf, which
 * turns the number into a body id and finds or appends the entry; the setters then change its
 * blocks and mark the solid group changed. Reading parses through a bounds-checked cursor into a
 * separate vector and hands that over only when the last entry has been read whole. Pointers and
 * references into the list hold only until an entry is added or removed.
 */
#include "solids/table/solid_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "services/alerts.h"
#include "services/log.h"
#include "solids/table/solid_table.h"

namespace {

SolidInfoList gList;

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads fields in order and refuses any field that does not lie inside the block.
struct Cursor {
  // Invariant: at never exceeds len, so the unsigned len - at cannot wrap. The tests compare
  // against what is left rather than adding to at, which could overflow.
  const uint8_t* p;
  size_t len;
  size_t at = 0;
  bool u32(uint32_t* v) {
    if (len - at < 4) return false;
    *v = Get32(p + at);
    at += 4;
    return true;
  }
  bool u64(uint64_t* v) {
    // Low half first. When only the high half is missing, the cursor has already moved 4 bytes, so
    // a caller has to give up after a failure.
    uint32_t lo = 0, hi = 0;
    if (!u32(&lo) || !u32(&hi)) return false;
    *v = uint64_t(hi) << 32 | lo;
    return true;
  }
  bool block(std::vector<uint8_t>* out) {
    uint32_t n = 0;
    // The sign test refuses lengths of 2^31 and up; the last test runs after u32 has moved the
    // cursor, so it measures only the bytes behind the length.
    if (!u32(&n) || int32_t(n) < 0 || len - at < n) return false;
    out->assign(p + at, p + at + n);
    at += n;
    return true;
  }
};

void ReadList(SolidInfoList& list, const uint8_t* block, size_t len, bool old) {
  ClearSolidInfoList(list);
  if (!block) return;
  Cursor c{block, len};
  uint32_t count = 0;
  if (!c.u32(&count) || int32_t(count) < 0) return;
  // Entries gather here so that an early return leaves the caller's list empty instead of half
  // filled. Nothing is reserved from count: a huge count in a short block fails at the first
  // absent field without a large allocation.
  std::vector<SolidInfoEntry> read;
  for (uint32_t i = 0; i < count; ++i) {
    SolidInfoEntry e;
    uint32_t size = 0;
    // The entry size is checked for its sign only. The next entry is found by walking the five
    // block lengths, not by skipping this many bytes.
    if (!c.u32(&size) || int32_t(size) < 0) return;
    if (old) {
      uint32_t id = 0;
      if (!c.u32(&id)) return;
      e.bodyId = SolidIdFromOld(int32_t(id));
    } else {
      uint64_t id = 0;
      if (!c.u64(&id)) return;
      e.bodyId = CBiId(id);
    }
    if (!c.block(&e.name) || !c.block(&e.comment) || !c.block(&e.picture) || !c.block(&e.mask) ||
        !c.block(&e.opData))
      return;
    // Names and comments longer than the stored limit are cut, as every setter would.
    if (e.name.size() > kSolidTextMax) e.name.resize(kSolidTextMax);
    if (e.comment.size() > kSolidTextMax) e.comment.resize(kSolidTextMax);
    read.push_back(std::move(e));
  }
  list.entries = std::move(read);
}

std::vector<uint8_t> WriteList(const SolidInfoList& list, bool old) {
  std::vector<uint8_t> b;
  size_t total = 4;
  for (const SolidInfoEntry& e : list.entries) total += size_t(e.size());
  b.reserve(total);
  Put32(b, uint32_t(list.count()));
  for (const SolidInfoEntry& e : list.entries) {
    // size() counts the 8-byte id, and the older form stores 4 bytes for it. With a 5-byte name
    // and four empty blocks this writes 37, or 33 in the older form; the figure includes these
    // four size bytes themselves.
    Put32(b, uint32_t(e.size() - (old ? 4 : 0)));
    if (old) {
      Put32(b, uint32_t(SolidIdToOld(e.bodyId)));
    } else {
      Put32(b, uint32_t(uint64_t(e.bodyId)));
      Put32(b, uint32_t(uint64_t(e.bodyId) >> 32));
    }
    for (const std::vector<uint8_t>* blk : {&e.name, &e.comment, &e.picture, &e.mask, &e.opData}) {
      Put32(b, uint32_t(blk->size()));
      b.insert(b.end(), blk->begin(), blk->end());
    }
  }
  return b;
}

// The entry of a solid's body, made when missing.
SolidInfoEntry* EntryOf(int32_t solid) {
  // A read through a getter also lands here, so merely asking for the name of a solid without an
  // entry adds an empty one, without marking the group changed.
  if (!GetSolidRecPtr(solid)) return nullptr;
  const CBiId id = GetSolidBiId(solid);
  const int32_t i = FindSolidInfo(id);
  if (i >= 0) return &gList.entries[size_t(i)];
  gList.entries.push_back(SolidInfoEntry{id, {}, {}, {}, {}, {}});
  return &gList.entries.back();
}

void SetText(std::vector<uint8_t>& field, const char* text) {
  // A null text gives length 0 and so empties the field.
  const size_t n = text ? std::min(std::strlen(text), kSolidTextMax) : 0;
  field.assign(text, text + n);
}

char* CopyText(const std::vector<uint8_t>& field, char* buffer) {
  if (!buffer) return buffer;
  // The buffer must hold 256 bytes: up to 255 of text and the terminator, which the stored field
  // lacks.
  const size_t n = std::min(field.size(), kSolidTextMax);
  if (n) std::memcpy(buffer, field.data(), n);
  buffer[n] = 0;
  return buffer;
}

Handle HandleOf(const uint8_t* bytes, size_t n) {
  // A length of 0 still asks for a handle, so an empty item can be told from no item.
  Handle h = NewHandle(Size(n));
  if (h && n) std::memcpy(*h, bytes, n);
  return h;
}

}  // namespace

int32_t SolidInfoEntry::size() const {
  // 32 is 4 for the size field, 8 for the id and 5 times 4 for the block lengths.
  return int32_t(32 + name.size() + comment.size() + picture.size() + mask.size() + opData.size());
}

SolidInfoList& OpenSolidInfo() { return gList; }

int32_t FindSolidInfo(CBiId id) {
  for (size_t i = 0; i < gList.entries.size(); ++i)
    if (gList.entries[i].bodyId == id) return int32_t(i);
  return -1;
}

SolidInfoEntry& NewSolidInfo(CBiId id) {
  // Dropping the old entry first keeps FindSolidInfo, which returns the first match, from finding
  // it instead of the new one.
  RemoveSolidInfo(id);
  gList.entries.push_back(SolidInfoEntry{id, {}, {}, {}, {}, {}});
  return gList.entries.back();
}

void RemoveSolidInfo(CBiId id) {
  const int32_t i = FindSolidInfo(id);
  if (i >= 0) gList.entries.erase(gList.entries.begin() + i);
}

// The body id is copied along with the blocks, so a target meant for another body needs its own id
// set afterwards.
void CopySolidInfoEntry(SolidInfoEntry& target, const SolidInfoEntry& source) { target = source; }

void ClearSolidInfoList(SolidInfoList& list) { list.entries.clear(); }

void ReadSolidInfoList(SolidInfoList& list, const uint8_t* block, size_t len) {
  ReadList(list, block, len, false);
}
void ReadSolidInfoListOld(SolidInfoList& list, const uint8_t* block, size_t len) {
  ReadList(list, block, len, true);
}
std::vector<uint8_t> WriteSolidInfoList(const SolidInfoList& list) { return WriteList(list, false); }
std::vector<uint8_t> WriteSolidInfoListOld(const SolidInfoList& list) { return WriteList(list, true); }

CBiId SolidIdFromOld(int32_t old) {
  if (old >= 0) return CBiId(uint64_t(old));
  // A negative old id is packed: bits 0-13 stay, bits 14-15 go to 30-31 of the low half, bits
  // 16-28 become bits 0-12 of the high half and bits 29-31 keep their place there. For example
  // 0x80014005 gives low 0x40000005 and high 0x80000001.
  const uint32_t x = uint32_t(old);
  const uint32_t low = (x & 0x3FFFu) | ((x >> 14) & 3u) << 30;
  const uint32_t high = ((x >> 16) & 0x1FFFu) | (x & 0xE0000000u);
  return CBiId(uint64_t(high) << 32 | low);
}

// Keeps the low 32 bits, which undoes SolidIdFromOld for old ids that are not negative.
int32_t SolidIdToOld(CBiId id) { return int32_t(uint32_t(uint64_t(id))); }

// ---- By solid number ------------------------------------------------------------------------

char* GetSolidName(int32_t solid, char* buffer) {
  SolidInfoEntry* e = EntryOf(solid);
  return CopyText(e ? e->name : std::vector<uint8_t>{}, buffer);
}

void SetSolidName(int32_t solid, const char* text) {
  if (SolidInfoEntry* e = EntryOf(solid)) {
    SetText(e->name, text);
    MarkSolidGroupChanged(1);
  }
}

char* GetSolidComment(int32_t solid, char* buffer) {
  SolidInfoEntry* e = EntryOf(solid);
  return CopyText(e ? e->comment : std::vector<uint8_t>{}, buffer);
}

void SetSolidComment(int32_t solid, const char* text) {
  if (SolidInfoEntry* e = EntryOf(solid)) {
    SetText(e->comment, text);
    MarkSolidGroupChanged(1);
  }
}

void AppendSolidComment(int32_t solid, const char* text) {
  SolidInfoEntry* e = EntryOf(solid);
  if (!e || !text) return;
  // The inner min keeps the unsigned subtraction from wrapping. With 250 bytes stored, an
  // 8-character text adds its first 5.
  const size_t room = kSolidTextMax - std::min(e->comment.size(), kSolidTextMax);
  const size_t n = std::min(std::strlen(text), room);
  e->comment.insert(e->comment.end(), text, text + n);
  MarkSolidGroupChanged(1);
}

char* GetFullSolidName(int32_t solid, bool withId, bool withKind, char* buffer) {
  if (!buffer) return buffer;
  char name[256];
  GetSolidName(solid, name);
  char id[32] = "";
  if (withId) std::snprintf(id, sizeof id, "(%d)", int32_t(uint32_t(uint64_t(GetSolidBiId(solid)))));
  char kind[260] = "";
  if (withKind) {
    char text[256] = "";
    const SolidRec* r = GetSolidRecPtr(solid);
    if (r) getlocalresstr(text, 45, int16_t(r->opKind + 1));
    std::snprintf(kind, sizeof kind, " %s", text);
  }
  // The three pieces joined, cut to the caller's 256 bytes.
  std::string full = std::string(name) + id + kind;
  // The cut falls on the end, so the kind goes first, then the id: a 250-byte name with "(1234)"
  // makes 256 and loses the closing bracket.
  if (full.size() > 255) full.resize(255);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  return buffer;
}

void ClearSolidPicture(int32_t solid) {
  if (SolidInfoEntry* e = EntryOf(solid)) {
    e->picture.clear();
    MarkSolidGroupChanged(1);
  }
}

int32_t AppendSolidOpData(int32_t solid, Handle data, bool keep, bool lengthFlag) {
  SolidInfoEntry* e = EntryOf(solid);
  if (!e) return 0;
  if (!keep) e->opData.clear();
  const size_t n = data ? size_t(GetHandleSize(data)) : 0;
  int32_t added = 0;
  // The length is written even for no data, as a 0, so a following list keeps its place as the
  // second item. A 12-byte handle adds 16 bytes in all. The handle is not disposed here.
  if (lengthFlag) {
    Put32(e->opData, uint32_t(n));
    added += 4;
  }
  if (n) e->opData.insert(e->opData.end(), *data, *data + n);
  MarkSolidGroupChanged(1);
  return added + int32_t(n);
}

// With a cursor at a non-zero offset: with the length flag the item whose 32-bit length stands at
// the cursor, else everything from the cursor on. With no cursor or one at 0: the first item, or
// a copy of the whole data. A length that is negative or runs past the data is a damaged record:
// no handle, the cursor stays where it was.
Handle ReadSolidOpData(int32_t solid, int32_t* cursor, bool lengthFlag) {
  SolidInfoEntry* e = EntryOf(solid);
  if (!e || e->opData.empty()) return nullptr;
  const std::vector<uint8_t>& d = e->opData;
  const size_t at = cursor ? size_t(std::max<int32_t>(*cursor, 0)) : 0;
  if (cursor && *cursor < 0) {
    KvLogInfo("%s", "ReadSolidOpData: negative cursor");
    return nullptr;
  }
  // Must come before the subtractions below, which would wrap for a cursor past the end. A cursor
  // exactly at the end passes; without the length flag it yields a zero-length handle.
  if (at > d.size()) {
    KvLogInfo("%s", "ReadSolidOpData: cursor past the data");
    return nullptr;
  }
  if (!lengthFlag) {
    // The cursor is left at 0 here, unlike the read from a later offset, which moves it to the
    // end.
    if (at == 0) return HandleOf(d.data(), d.size());
    if (cursor) *cursor = int32_t(d.size());
    return HandleOf(d.data() + at, d.size() - at);
  }
  if (d.size() - at < 4) {
    KvLogInfo("%s", "ReadSolidOpData: no length at the cursor");
    return nullptr;
  }
  const int32_t n = int32_t(Get32(d.data() + at));
  if (n < 0 || d.size() - at - 4 < size_t(n)) {
    KvLogInfo("%s", "ReadSolidOpData: an item's length runs past the data");
    return nullptr;
  }
  // Steps over the length and the item: with 8 bytes stored at 0 the cursor becomes 12, where the
  // next length stands. It moves even if the handle then cannot be made.
  if (cursor) *cursor = int32_t(at + 4 + size_t(n));
  return HandleOf(d.data() + at + 4, size_t(n));
}

Handle ReadRecordedOpList(int32_t solid, int which, bool twoLists) {
  if (!twoLists) return which == 0 ? ReadSolidOpData(solid, nullptr, false) : nullptr;
  int32_t cursor = 0;
  Handle first = ReadSolidOpData(solid, &cursor, true);
  if (which == 0) return first;
  // The first list is read just to move the cursor, so its handle is released here.
  if (first) DisposeHandle(first);
  // A sound first item moves the cursor by at least 4, even when empty, so 0 means it was damaged
  // or absent. Reading on from 0 would return the first list as the second.
  return cursor > 0 ? ReadSolidOpData(solid, &cursor, true) : nullptr;
}
