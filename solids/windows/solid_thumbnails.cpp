/*
 * Converts between 8-bit pixel maps and the packed picture and mask bytes kept in a solid's info
 * entry. Storing moves a tint's palette ramp onto the base ramp and then packs; drawing unpacks
 * and then moves the pixels into one or two tint ramps, so a single stored picture can be shown in
 * any tint. The functions that take a solid number find the entry and the map, and leave the byte
 * work to the pure functions. Rendering needs both the shared off-screen port and the installed
 * renderer to be in place beforehand.
 */
#include "solids/windows/solid_thumbnails.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int32_t kBaseFirst = 16, kBaseLast = 66;
constexpr int16_t kTintCount = 5;

// Diagonal stripes eight pixels wide: where a bit is set the second tint is used.
constexpr uint16_t kStripes[16] = {0xF00F, 0xF807, 0xFC03, 0xFE01, 0xFF00, 0x7F80, 0x3FC0, 0x1FE0,
                                   0x0FF0, 0x07F8, 0x03FC, 0x01FE, 0x00FF, 0x807F, 0xC03F, 0xE01F};

// p' = first + ((p - first) shifted) + offset for p in [first, last]; others stay.
struct Remap {
  // The default range is empty: every pixel value is greater than -1, so a default Remap returns
  // its input unchanged.
  int32_t first = 0, last = -1, offset = 0;
  int shift = 0;  // 1 doubles, -1 halves
  uint8_t operator()(uint8_t p) const {
    if (p < first || p > last) return p;
    int32_t d = p - first;
    if (shift > 0) d <<= 1;
    else if (shift < 0) d >>= 1;
    // Drawing in tint 4 maps 66 to 16 + (50 >> 1) + 204 = 245, and storing maps 245 back to 220 +
    // (25 << 1) - 204 = 66. The halving drops the low bit, so 17 is drawn as 220 and would come
    // back as 16.
    return uint8_t(first + d + offset);
  }
};

bool ValidTint(int16_t t) { return t >= 0 && t < kTintCount; }

// From a tint's ramp back to the base ramp (storing).
Remap ToBase(int16_t tint) {
  Remap m;
  if (!ValidTint(tint) || tint == 0) return m;  // empty range: nothing changes
  m.first = TintRampFirst(tint);
  m.last = m.first + TintRampEntries(tint) - 1;
  m.offset = kBaseFirst - m.first;
  m.shift = tint == 4 ? 1 : 0;
  return m;
}

// From the base ramp into a tint's ramp (drawing).
Remap FromBase(int16_t tint) {
  // The range is the base ramp for every tint, so pixels outside 16..66, such as a background,
  // keep their index whatever the tint.
  Remap m;
  m.first = kBaseFirst;
  m.last = kBaseLast;
  if (!ValidTint(tint)) tint = 0;
  m.offset = TintRampFirst(tint) - kBaseFirst;
  m.shift = tint == 4 ? -1 : 0;
  return m;
}

// Goes through uint16_t so that the sign survives: the bytes FF FF read as -1, which lets the
// unpacker refuse negative sizes.
int16_t Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
void Put16(std::vector<uint8_t>& b, int16_t v) {
  b.push_back(uint8_t(uint16_t(v) & 0xFF));
  b.push_back(uint8_t(uint16_t(v) >> 8));
}

// The 8-bit pixel map of a port, or null.
PixMap* EightBitMap(CGrafPtr world) {
  // Both the handle and the pointer behind it are tested, since either may be null.
  if (!world || !world->portPixMap || !*world->portPixMap) return nullptr;
  PixMap* pm = *world->portPixMap;
  if (pm->pixelSize != 8 || !pm->baseAddr) return nullptr;
  return pm;
}

// The entry of a solid's body, made when missing; null for an unknown solid.
SolidInfoEntry* PictureEntry(int32_t solid) {
  // A free slot has no body: an entry made for it would name no solid.
  if (!GetSolidRecPtr(solid) || GetSolidStatus(solid) == 1) return nullptr;
  const CBiId id = GetSolidBiId(solid);
  const int32_t i = FindSolidInfo(id);
  SolidInfoList& list = OpenSolidInfo();
  if (i >= 0) return &list.entries[size_t(i)];
  // The result points into the list itself, so callers must finish with it before another entry is
  // appended.
  list.entries.push_back(SolidInfoEntry{id, {}, {}, {}, {}, {}});
  return &list.entries.back();
}

CGrafPtr gPicturePort = nullptr;

}  // namespace

// The ramps lie 51 entries apart, so tint 4 starts at 16 + 51 * 4 = 220.
int32_t TintRampFirst(int16_t tint) {
  if (!ValidTint(tint)) tint = 0;
  return kBaseFirst + 51 * tint;
}
// Halving the base distances 0..50 leaves 0..25, hence 26 entries for tint 4.
int32_t TintRampEntries(int16_t tint) { return tint == 4 ? 26 : 51; }

std::vector<uint8_t> PackSolidPicture(const uint8_t* pixels, int32_t stride, int16_t rows,
                                      int16_t columns, int16_t tint) {
  std::vector<uint8_t> block;
  // Zero rows or columns are accepted and give a block of just the four header bytes; an empty
  // block means bad arguments.
  if (!pixels || rows < 0 || columns < 0) return block;
  // Two bytes per pixel covers the worst case, a piece of one pixel that packs into a count and a
  // byte. The slack is given back at the end.
  block.reserve(size_t(rows) * size_t(columns) * 2 + 4);
  Put16(block, rows);
  Put16(block, columns);
  const Remap remap = ToBase(tint);
  uint8_t piece[kThumbPieceBytes];
  uint8_t packed[PackBitsMaxSize(kThumbPieceBytes)];
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = pixels + size_t(r) * size_t(stride);
    // Pieces start afresh on each row and never span two: 200 columns give pieces of 127 and 73
    // bytes. The unpacker must cut the rows in the same way.
    for (int32_t c = 0; c < columns; c += kThumbPieceBytes) {
      const int32_t n = std::min<int32_t>(kThumbPieceBytes, columns - c);
      for (int32_t k = 0; k < n; ++k) piece[k] = remap(row[c + k]);
      const int32_t len = PackBitsChecked(piece, n, packed, int32_t(sizeof packed));
      block.insert(block.end(), packed, packed + len);
    }
  }
  block.shrink_to_fit();
  return block;
}

bool UnpackSolidPicture(const std::vector<uint8_t>& block, uint8_t* pixels, int32_t stride,
                        int32_t mapRows, int32_t mapColumns, int16_t tintA, int16_t tintB) {
  if (!pixels || block.size() < 4) return false;
  const int32_t rows = Get16(block.data()), columns = Get16(block.data() + 2);
  if (rows < 0 || columns < 0) return false;
  // Every piece packs into two bytes at least: a block too short for its rows and columns is
  // refused before anything is allocated for them.
  const size_t pieces = size_t(rows) * size_t((columns + kThumbPieceBytes - 1) / kThumbPieceBytes);
  // For 200 by 200 pixels there are 2 pieces per row, 400 in all, so at least 800 bytes must
  // follow the header.
  if (pieces * 2 > block.size() - 4) return false;
  // Unpacked whole first, so that a damaged block changes no pixel of the map.
  std::vector<uint8_t> picture(size_t(rows) * size_t(columns));
  const uint8_t* src = block.data() + 4;
  int32_t left = int32_t(block.size() - 4);
  uint8_t* dst = picture.data();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; c += kThumbPieceBytes) {
      const int32_t n = std::min<int32_t>(kThumbPieceBytes, columns - c);
      // Each piece must yield exactly n bytes; the count of source bytes used is the only thing
      // that tells where the next piece starts.
      const int32_t used = UnpackBitsChecked(src, left, dst, n);
      if (used < 0) return false;
      src += used;
      left -= used;
      dst += n;
    }
  }
  const Remap a = FromBase(tintA), b = FromBase(tintB);
  const bool plain = (ValidTint(tintA) ? tintA : 0) == 0 && (ValidTint(tintB) ? tintB : 0) == 0;
  // Comparing offsets is enough because each ramp has its own start. A tint outside 0..4 has
  // already become tint 0, so it matches that one.
  const bool oneTint = a.offset == b.offset;
  const int32_t h = std::min(rows, mapRows), w = std::min(columns, mapColumns);
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* from = picture.data() + size_t(r) * size_t(columns);
    uint8_t* to = pixels + size_t(r) * size_t(stride);
    for (int32_t c = 0; c < w; ++c) {
      const uint8_t p = from[c];
      if (plain) to[c] = p;
      else if (oneTint || (kStripes[r % 16] >> (c % 16)) & 1) to[c] = b(p);
      else to[c] = a(p);
    }
  }
  return true;
}

bool StoreSolidPicture(int32_t solid, CGrafPtr world, int16_t tint) {
  PixMap* pm = EightBitMap(world);
  if (!pm) return false;
  const int32_t rows = world->portRect.bottom - world->portRect.top;
  const int32_t columns = world->portRect.right - world->portRect.left;
  const int32_t mapRows = pm->bounds.bottom - pm->bounds.top;
  const int32_t mapColumns = pm->bounds.right - pm->bounds.left;
  // The rectangle gives the size only; it must fit the map it is read from.
  if (rows <= 0 || columns <= 0 || rows > mapRows || columns > mapColumns) return false;
  // Looked up only after the port has passed its checks, because this call may add an entry and a
  // refused port should not leave an empty one behind.
  SolidInfoEntry* e = PictureEntry(solid);
  if (!e) return false;
  // The top two bits of rowBytes are flags in a pixel map, so they are masked off to get the
  // stride.
  e->picture = PackSolidPicture(reinterpret_cast<const uint8_t*>(pm->baseAddr),
                                pm->rowBytes & 0x3FFF, int16_t(rows), int16_t(columns), tint);
  MarkSolidGroupChanged(1);
  return true;
}

bool DrawSolidPicture(int32_t solid, CGrafPtr world, int16_t tintA, int16_t tintB) {
  if (!GetSolidRecPtr(solid)) return false;
  // Searches without adding: drawing a solid that has no entry leaves the list as it is.
  const int32_t i = FindSolidInfo(GetSolidBiId(solid));
  if (i < 0) return false;
  const SolidInfoEntry& e = OpenSolidInfo().entries[size_t(i)];
  if (e.picture.empty()) return false;
  PixMap* pm = EightBitMap(world);
  if (!pm) return false;
  const bool ok = UnpackSolidPicture(e.picture, reinterpret_cast<uint8_t*>(pm->baseAddr),
                                     pm->rowBytes & 0x3FFF, pm->bounds.bottom - pm->bounds.top,
                                     pm->bounds.right - pm->bounds.left, tintA, tintB);
  if (!ok) KvLogInfo("the stored picture of solid %d is damaged: it is not drawn", solid);
  return ok;
}

std::vector<uint8_t> FlattenSolidMask(RgnHandle rgn) {
  std::vector<uint8_t> b;
  if (!rgn || !*rgn) return b;
  const Size have = GetHandleSize(reinterpret_cast<Handle>(rgn));
  const int32_t size = (**rgn).rgnSize;
  // The claimed size must cover the fixed head, stay within the handle and leave whole 16-bit
  // values after the head; otherwise the copy loop would read past the record or lose a byte.
  if (have < Size(sizeof(Region)) || size < int32_t(sizeof(Region)) || size > have ||
      (size - int32_t(sizeof(Region))) % 2 != 0)
    return b;
  const Region& r = **rgn;
  // Written lowest byte first whatever the machine's order: a size of 300 becomes 2C 01 00 00.
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(size) >> (8 * k)));
  Put16(b, r.rgnBBox.top);
  Put16(b, r.rgnBBox.left);
  Put16(b, r.rgnBBox.bottom);
  Put16(b, r.rgnBBox.right);
  const int16_t* v = reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(*rgn) + sizeof(Region));
  for (int32_t i = 0; i < (size - int32_t(sizeof(Region))) / 2; ++i) Put16(b, v[i]);
  return b;
}

RgnHandle UnflattenSolidMask(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < sizeof(Region) || bytes.size() % 2 != 0) return nullptr;
  const int32_t size = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                               uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
  if (size != int32_t(bytes.size())) return nullptr;
  Handle raw = NewHandle(Size(bytes.size()));
  if (!raw) return nullptr;
  Region* r = reinterpret_cast<Region*>(*raw);
  r->rgnSize = size;
  r->rgnBBox = Rect{Get16(&bytes[4]), Get16(&bytes[6]), Get16(&bytes[8]), Get16(&bytes[10])};
  int16_t* v = reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(*raw) + sizeof(Region));
  for (size_t i = sizeof(Region); i + 1 < bytes.size(); i += 2) v[(i - sizeof(Region)) / 2] = Get16(&bytes[i]);
  // Rebuilt through the region operations, which keep only sound bands in their one canonical
  // record: a stored record that does not come back byte for byte was damaged.
  RgnHandle rgn = NewRgn();
  RgnHandle src = reinterpret_cast<RgnHandle>(raw);
  UnionRgn(src, src, rgn);
  // The union has its own record in rgn, so the raw handle is released here for both outcomes
  // below.
  DisposeHandle(raw);
  if (FlattenSolidMask(rgn) != bytes) {
    DisposeRgn(rgn);
    return nullptr;
  }
  return rgn;
}

RgnHandle GetSolidMaskRegion(int32_t solid) {
  const SolidRec* rec = GetSolidRecPtr(solid);
  if (!rec) return nullptr;
  const int32_t i = FindSolidInfo(GetSolidBiId(solid));
  if (i >= 0 && !OpenSolidInfo().entries[size_t(i)].mask.empty()) {
    if (RgnHandle stored = UnflattenSolidMask(OpenSolidInfo().entries[size_t(i)].mask)) return stored;
    KvLogInfo("the stored mask of solid %d is damaged: its picture rectangle is used", solid);
  }
  RgnHandle rgn = NewRgn();
  // thumbRect runs top, left, bottom, right, while SetRectRgn takes left, top, right, bottom. A
  // thumbRect of {10, 20, 50, 100} gives a region 80 wide and 40 high.
  SetRectRgn(rgn, 0, 0, int16_t(rec->thumbRect[3] - rec->thumbRect[1]),
             int16_t(rec->thumbRect[2] - rec->thumbRect[0]));
  return rgn;
}

void SetSolidMaskRegion(int32_t solid, RgnHandle mask) {
  SolidInfoEntry* e = PictureEntry(solid);
  if (!e) return;
  // The region is only read, so the caller keeps its handle. A region that cannot be flattened
  // gives empty bytes and so clears the mask, just as null does.
  e->mask = mask ? FlattenSolidMask(mask) : std::vector<uint8_t>{};
  MarkSolidGroupChanged(1);
}

bool DrawSolidPictureTinted(int32_t solid, CGrafPtr world, int16_t tint) {
  return DrawSolidPicture(solid, world, tint, tint);
}

void OpenSolidPicturePort() {
  // A second call keeps the open port instead of leaking it.
  if (gPicturePort) return;
  const Rect r{0, 0, 200, 200};
  gPicturePort = NewOffscreenPort(&r, 8);
  if (!gPicturePort) KvLogInfo("the solid picture port could not be made");
}
CGrafPtr SolidPicturePort() { return gPicturePort; }
void CloseSolidPicturePort() {
  if (gPicturePort) DisposeOffscreenPort(gPicturePort);
  // Cleared so that closing twice is harmless and the port can be opened again.
  gPicturePort = nullptr;
}

namespace {
bool (*gThumbnailRenderer)(int32_t, CGrafPtr) = nullptr;
}  // namespace

void SetSolidThumbnailRenderer(bool (*render)(int32_t, CGrafPtr)) { gThumbnailRenderer = render; }

bool RenderSolidThumbnail(int32_t solid) {
  if (!gThumbnailRenderer || !gPicturePort || !GetSolidRecPtr(solid) || GetSolidStatus(solid) == 1) return false;
  if (!gThumbnailRenderer(solid, gPicturePort)) return false;
  // Tint 0 stores the pixels as rendered, since its remap changes nothing.
  return StoreSolidPicture(solid, gPicturePort, 0);
}
