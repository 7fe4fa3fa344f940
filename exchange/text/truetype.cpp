/*
 * Reads TrueType fonts held whole in memory: it finds tables, maps characters to glyphs and loads
 * names, metrics and outlines. The current folder, file and member offset are shared state:
 * TTReadFontFile opens what the first two name, and TTFindTable starts at the third, so a
 * collection member must be selected before its tables are read. An outline goes from TTLoadGlyph
 * to TTBuildContours, whose block TTSegmentIter walks as lines and curves. Loaded coordinates are
 * 16.16 fractions of the em with y pointing down.
 */
#include "exchange/text/truetype.h"

#include "platform/codepage.h"
#include "platform/os.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace {

std::string gFontFile;
std::string gFolder;
// Position of the table directory in the image: 0 for a single font, the member's offset for a
// collection. TTFreeFontFile sets it back to 0.
uint32_t gMemberOffset = 0;

// Big-endian reads that say whether the bytes are inside the image.
struct TTBytes {
  const uint8_t* p = nullptr;
  size_t n = 0;
  // Subtracts instead of adding off and len, so large values from the file cannot wrap: with n
  // 100, off 98 and len 4 the test is 4 <= 2 and fails. The readers below leave *v untouched when
  // they return false.
  bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
  bool u16(size_t off, uint16_t* v) const {
    if (!has(off, 2)) return false;
    *v = uint16_t((p[off] << 8) | p[off + 1]);
    return true;
  }
  bool s16(size_t off, int16_t* v) const {
    uint16_t u;
    if (!u16(off, &u)) return false;
    *v = int16_t(u);
    return true;
  }
  bool u32(size_t off, uint32_t* v) const {
    if (!has(off, 4)) return false;
    *v = (uint32_t(p[off]) << 24) | (uint32_t(p[off + 1]) << 16) | (uint32_t(p[off + 2]) << 8) | p[off + 3];
    return true;
  }
  bool u8(size_t off, uint8_t* v) const {
    if (!has(off, 1)) return false;
    *v = p[off];
    return true;
  }
};

TTBytes WholeImage(const TTFontImage* image) {
  if (!image) return {};
  return {image->bytes.data(), image->bytes.size()};
}

// A table as a window of the image; empty when it is absent or does not fit.
TTBytes Table(const TTFontImage* image, const char tag[4]) {
  TTTableRef ref;
  if (TTFindTable(image, tag, &ref) != 0) return {};
  return {image->bytes.data() + ref.offset, ref.length};
}

// A path that begins with a slash, or any path while no folder is set, is used as it stands;
// otherwise the folder goes in front with exactly one slash added if it has none.
std::string ResolvedFontPath() {
  if (gFontFile.empty()) return {};
  if (gFontFile.front() == '/' || gFolder.empty()) return gFontFile;
  std::string path = gFolder;
  if (path.back() != '/') path += '/';
  return path + gFontFile;
}

struct LoadContext {
  const TTFontImage* image;
  uint16_t unitsPerEm;
  uint16_t numberOfHMetrics;
  TTBytes hmtx;
};

int32_t LoadGlyphAt(const LoadContext& ctx, int32_t index, TTGlyph* glyph, int32_t depth);

// Keeps the advance because LoadGlyphAt has set it before the outline is loaded.
void ClearGlyph(TTGlyph* g) {
  const int32_t advance = g->advance;
  *g = TTGlyph{};
  g->advance = advance;
}

int32_t LoadSimple(const LoadContext& ctx, const TTBytes& data, int16_t contours, int16_t xMin, int16_t lsb, TTGlyph* g) {
  size_t at = 10;
  std::vector<uint16_t> ends(static_cast<size_t>(contours));
  for (int16_t c = 0; c < contours; ++c) {
    if (!data.u16(at, &ends[size_t(c)])) return -6;
    // End points rise strictly; a falling one would give a contour of negative length.
    if (c > 0 && ends[size_t(c)] <= ends[size_t(c - 1)]) return -6;
    at += 2;
  }
  // End points rise strictly, so the last one gives the total: ends 3 and 7 mean 8 points. The
  // caller passes at least one contour, so ends is not empty.
  const int32_t points = int32_t(ends.back()) + 1;
  uint16_t instructionLength;
  if (!data.u16(at, &instructionLength)) return -6;
  at += 2;
  if (!data.has(at, instructionLength)) return -6;
  at += instructionLength;
  std::vector<uint8_t> flags(static_cast<size_t>(points));
  for (int32_t i = 0; i < points;) {
    uint8_t f;
    if (!data.u8(at++, &f)) return -6;
    flags[size_t(i++)] = f;
    // A repeated flag stands for itself plus the count in the next byte: a count of 3 covers four
    // points. A count that runs beyond the last point is refused before the array is written.
    if (f & 0x08) {
      uint8_t repeat;
      if (!data.u8(at++, &repeat)) return -6;
      if (repeat > points - i) return -6;
      for (uint8_t r = 0; r < repeat; ++r) flags[size_t(i++)] = f;
    }
  }
  std::vector<int32_t> xs(static_cast<size_t>(points)), ys(static_cast<size_t>(points));
  int16_t v = int16_t(xMin - lsb);
  for (int32_t i = 0; i < points; ++i) {
    const uint8_t f = flags[size_t(i)];
    // Bit 0x02 marks a one-byte step whose sign is in 0x10. Without 0x02, a set 0x10 means the
    // coordinate is unchanged and takes no bytes, and a clear one means a signed two-byte step.
    if (f & 0x02) {
      uint8_t d;
      if (!data.u8(at++, &d)) return -6;
      v = int16_t((f & 0x10) ? v + d : v - d);
    } else if (!(f & 0x10)) {
      int16_t d;
      if (!data.s16(at, &d)) return -6;
      at += 2;
      v = int16_t(v + d);
    }
    xs[size_t(i)] = TTToFixedEm(v, ctx.unitsPerEm);
  }
  v = 0;
  for (int32_t i = 0; i < points; ++i) {
    const uint8_t f = flags[size_t(i)];
    // The same scheme as for x, with 0x04 for the short step and 0x20 for its sign or for no
    // change. All x values precede all y values, so this loop must follow the other.
    if (f & 0x04) {
      uint8_t d;
      if (!data.u8(at++, &d)) return -6;
      v = int16_t((f & 0x20) ? v + d : v - d);
    } else if (!(f & 0x20)) {
      int16_t d;
      if (!data.s16(at, &d)) return -6;
      at += 2;
      v = int16_t(v + d);
    }
    // The sum runs in font units and each point is scaled on its own, so rounding does not build
    // up along the contour. The minus turns y downwards.
    ys[size_t(i)] = -TTToFixedEm(v, ctx.unitsPerEm);
  }
  // Only the on-curve bit is kept; the others described how the coordinates were packed.
  for (auto& f : flags) f &= 0x01;
  g->contourCount = contours;
  g->pointCount = points;
  g->endPts = std::move(ends);
  g->flags = std::move(flags);
  g->x = std::move(xs);
  g->y = std::move(ys);
  return 0;
}

// Gathers the components into one glyph, which keeps the composite's own advance. Data that ends
// early returns 0 with the components read so far.
int32_t LoadComposite(const LoadContext& ctx, const TTBytes& data, TTGlyph* g, int32_t depth) {
  ClearGlyph(g);
  size_t at = 10;
  uint16_t flags = 0;
  do {
    uint16_t component;
    if (!data.u16(at, &flags) || !data.u16(at + 2, &component)) return 0;
    at += 4;
    int32_t arg1, arg2;
    if (flags & 0x0001) {
      int16_t a, b;
      if (!data.s16(at, &a) || !data.s16(at + 2, &b)) return 0;
      arg1 = a;
      arg2 = b;
      at += 4;
    } else {
      uint8_t a, b;
      if (!data.u8(at, &a) || !data.u8(at + 1, &b)) return 0;
      arg1 = (flags & 0x0002) ? int32_t(int8_t(a)) : int32_t(a);
      arg2 = (flags & 0x0002) ? int32_t(int8_t(b)) : int32_t(b);
      at += 2;
    }
    // The transformation is stepped over: scales are not applied.
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    // Limits nesting, so a composite that refers to itself comes to an end. The continue jumps to
    // the loop's condition, which still tests this component's flag for a further one.
    if (depth + 1 >= kTTMaxCompositeDepth) continue;
    TTGlyph part;
    if (LoadGlyphAt(ctx, component, &part, depth + 1) != 0) continue;
    if (flags & 0x0002) {
      // The vertical offset is negated because loaded outlines already have y pointing down.
      TTOffsetGlyph(&part, TTToFixedEm(arg1, ctx.unitsPerEm), -TTToFixedEm(arg2, ctx.unitsPerEm));
    } else {
      // Point matching: the parent's point arg1 meets the component's point arg2.
      if (arg1 >= g->pointCount || arg2 >= part.pointCount) continue;
      TTOffsetGlyph(&part, g->x[size_t(arg1)] - part.x[size_t(arg2)], g->y[size_t(arg1)] - part.y[size_t(arg2)]);
    }
    TTAppendGlyph(g, part);
  } while (flags & 0x0020);
  return 0;
}

// Loads the metrics first and then the outline. Returns -1 for missing metrics, -6 for outline
// data that cannot be read, -3 when memory runs out and -4 for a negative contour count other than
// -1.
int32_t LoadGlyphAt(const LoadContext& ctx, int32_t index, TTGlyph* glyph, int32_t depth) {
  if (index < 0) return -6;
  // Advance and left side bearing; an index past the metrics takes the last advance and its own
  // entry of the leftSideBearing array.
  const int32_t nh = ctx.numberOfHMetrics;
  uint16_t advance;
  int16_t lsb;
  if (index < nh) {
    if (!ctx.hmtx.u16(size_t(index) * 4, &advance) || !ctx.hmtx.s16(size_t(index) * 4 + 2, &lsb)) return -1;
  } else {
    // Full entries take 4 bytes and the bearings after them 2. With 3 full entries, glyph 5 takes
    // its advance from byte 8 and its bearing from byte 12 + 2 * 2 = 16.
    if (!ctx.hmtx.u16(size_t(nh - 1) * 4, &advance) ||
        !ctx.hmtx.s16(size_t(nh) * 4 + size_t(index - nh) * 2, &lsb))
      return -1;
  }
  *glyph = TTGlyph{};
  glyph->advance = TTToFixedEm(advance, ctx.unitsPerEm);
  uint32_t length = 0;
  const uint8_t* p = TTGetGlyphData(ctx.image, index, &length);
  if (!p) return -6;
  // No data is a valid blank glyph, such as a space: it succeeds with its advance and no contours.
  if (length == 0) return 0;
  const TTBytes data{p, length};
  int16_t contours, xMin;
  if (!data.s16(0, &contours) || !data.s16(2, &xMin) || !data.has(0, 10)) return -6;
  if (contours == 0) return 0;
  try {
    if (contours > 0) return LoadSimple(ctx, data, contours, xMin, lsb, glyph);
    if (contours == -1) return LoadComposite(ctx, data, glyph, depth);
  } catch (const std::bad_alloc&) {
    *glyph = TTGlyph{};
    return -3;
  }
  return -4;
}

// Gives an empty string when the file cannot be opened, which the callers' bounds checks then turn
// down.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Keeps at most 255 characters; a longer path is cut.
void TTSetCurrentFontFile(std::string_view path) { gFontFile.assign(path.substr(0, 255)); }
const std::string& TTCurrentFontFile() { return gFontFile; }
void TTSetCurrentFolder(std::string_view folder) { gFolder.assign(folder); }
const std::string& TTCurrentFolder() { return gFolder; }
uint32_t TTMemberOffset() { return gMemberOffset; }
void TTSetMemberOffset(uint32_t offset) { gMemberOffset = offset; }

// The caller owns the image and hands it back through TTFreeFontFile. A null result means no file
// is set, it could not be read or memory ran out.
TTFontImage* TTReadFontFile() {
  const std::string path = ResolvedFontPath();
  if (path.empty()) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto* image = new (std::nothrow) TTFontImage;
  if (!image) return nullptr;
  try {
    image->bytes.assign(std::istreambuf_iterator<char>(in), {});
  } catch (const std::bad_alloc&) {
    delete image;
    return nullptr;
  }
  if (in.bad()) {
    delete image;
    return nullptr;
  }
  return image;
}

void TTFreeFontFile(TTFontImage* image) {
  // Deleting null does nothing, but the offset is reset even then. It has to be set again before
  // tables of another collection member are read.
  delete image;
  gMemberOffset = 0;
}

bool TTIsCollectionName(std::string_view path) {
  return path.find(".TTC") != std::string_view::npos || path.find(".ttc") != std::string_view::npos;
}

int32_t TTFindTable(const TTFontImage* image, const char tag[4], TTTableRef* ref) {
  const TTBytes b = WholeImage(image);
  uint16_t numTables;
  if (!b.u16(size_t(gMemberOffset) + 4, &numTables)) return -1;
  for (uint16_t i = 0; i < numTables; ++i) {
    // The directory has a 12-byte head and 16-byte records, so in a single font the third record
    // starts at 12 + 2 * 16 = 44.
    const size_t rec = size_t(gMemberOffset) + 12 + size_t(i) * 16;
    if (!b.has(rec, 16)) return -1;
    if (std::memcmp(b.p + rec, tag, 4) != 0) continue;
    TTTableRef r;
    // These reads cannot fail, as the whole record was checked above. Table offsets count from the
    // start of the image, not from the member, so gMemberOffset is not added.
    b.u32(rec + 4, &r.checksum);
    b.u32(rec + 8, &r.offset);
    b.u32(rec + 12, &r.length);
    // The first record of the tag answers; one that lies outside the image is no table.
    if (!b.has(r.offset, r.length)) return -1;
    if (ref) *ref = r;
    return 0;
  }
  return -1;
}

const uint8_t* TTGetTable(const TTFontImage* image, const char tag[4]) {
  TTTableRef ref;
  if (TTFindTable(image, tag, &ref) != 0) return nullptr;
  return image->bytes.data() + ref.offset;
}

// A result of 0 is the font's missing glyph, not an error. Errors are negative: -1 for no usable
// cmap table, -5 for no readable subtable of platform 3, -4 for an unhandled format.
int32_t TTCharToGlyph(const TTFontImage* image, uint8_t byte, uint8_t trail, int32_t kind) {
  const TTBytes cmap = Table(image, "cmap");
  if (!cmap.p) return -1;
  uint16_t count;
  if (!cmap.u16(2, &count)) return -1;
  uint32_t sub = 0;
  bool found = false;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t platform;
    if (!cmap.u16(4 + size_t(i) * 8, &platform) || !cmap.u32(4 + size_t(i) * 8 + 4, &sub)) return -5;
    // The first subtable of platform 3 is taken, whatever its encoding.
    if (platform == 3) {
      found = true;
      break;
    }
  }
  if (!found || sub == 0) return -5;
  uint16_t format;
  if (!cmap.u16(sub, &format)) return -5;
  const bool dbcs = kind == -1;
  const uint32_t character = dbcs ? (uint32_t(byte) << 8) | trail : byte;
  uint16_t g = 0;
  switch (format) {
    case 0:
      return cmap.u8(sub + 6 + size_t(byte), &byte) ? byte : 0;
    case 2: {
      uint16_t key;
      if (!cmap.u16(sub + 6 + size_t(byte) * 2, &key)) return 0;
      // The keys fill 512 bytes after the 6-byte head, and the 8-byte subheaders follow. A key is
      // the subheader's index times 8: key 16 leads to the third one.
      const size_t head = sub + 6 + 512 + size_t(key / 8) * 8;
      uint16_t firstCode, entryCount, rangeOffset;
      int16_t delta;
      if (!cmap.u16(head, &firstCode) || !cmap.u16(head + 2, &entryCount) || !cmap.s16(head + 4, &delta) ||
          !cmap.u16(head + 6, &rangeOffset))
        return 0;
      // Key 0 marks a single-byte character, so the byte itself is looked up; otherwise the trail
      // byte is.
      const uint32_t low = key == 0 ? byte : trail;
      if (low < firstCode || low >= uint32_t(firstCode) + entryCount) return 0;
      // idRangeOffset counts from its own field.
      if (!cmap.u16(head + 6 + rangeOffset + size_t(low - firstCode) * 2, &g)) return 0;
      if (g != 0) g = uint16_t(g + delta);
      return g;
    }
    case 4: {
      const std::string bytes = dbcs ? std::string{char(byte), char(trail)} : std::string(1, char(byte));
      // This format is looked up by Unicode value, so the code page bytes are converted first.
      // Only the first composed UTF-16 unit is used.
      const std::u16string wide = ComposeUnicode(MultiByteToWideChar(0, bytes));
      if (wide.empty()) return 0;
      const uint16_t unit = uint16_t(wide[0]);
      uint16_t segX2;
      if (!cmap.u16(sub + 6, &segX2)) return 0;
      const size_t segs = segX2 / 2;
      // Four parallel arrays lie one after another; the extra 2 skip the padding word between the
      // end codes and the start codes.
      const size_t ends = sub + 14, starts = ends + size_t(segs) * 2 + 2, deltas = starts + segs * 2,
                   ranges = deltas + segs * 2;
      for (size_t s = 0; s < segs; ++s) {
        uint16_t endCode;
        if (!cmap.u16(ends + s * 2, &endCode)) return 0;
        // Segments are sorted by end code, so the first that does not end before the character is
        // the only one that can hold it. If it starts after the character, the font has no glyph
        // for it.
        if (endCode < unit) continue;
        uint16_t startCode, rangeOffset;
        int16_t delta;
        if (!cmap.u16(starts + s * 2, &startCode) || !cmap.s16(deltas + s * 2, &delta) ||
            !cmap.u16(ranges + s * 2, &rangeOffset))
          return 0;
        if (unit < startCode) return 0;
        // The sum is taken modulo 65536. With delta -29, the letter A, 65, gives glyph 36.
        if (rangeOffset == 0) return uint16_t(unit + delta);
        // rangeOffset counts from its own position in the ranges array, so that position is part
        // of the address.
        if (!cmap.u16(ranges + s * 2 + rangeOffset + size_t(unit - startCode) * 2, &g)) return 0;
        if (g != 0) g = uint16_t(g + delta);
        return g;
      }
      return 0;
    }
    case 6: {
      uint16_t firstCode, entryCount;
      if (!cmap.u16(sub + 6, &firstCode) || !cmap.u16(sub + 8, &entryCount)) return 0;
      if (character < firstCode) return 0;
      const uint32_t i = character - firstCode;
      if (i >= entryCount || !cmap.u16(sub + 10 + size_t(i) * 2, &g)) return 0;
      return g;
    }
    default:
      return -4;
  }
}

// An empty glyph returns a pointer with length 0, while null means it could not be found; callers
// have to tell the two apart.
const uint8_t* TTGetGlyphData(const TTFontImage* image, int32_t index, uint32_t* length) {
  if (length) *length = 0;
  const TTBytes head = Table(image, "head"), loca = Table(image, "loca"), glyf = Table(image, "glyf");
  int16_t longOffsets;
  if (!glyf.p || !loca.p || !head.s16(50, &longOffsets) || index < 0) return nullptr;
  uint32_t from, to;
  if (longOffsets) {
    // A glyph's end is the start of the next, so entry index + 1 must exist as well.
    if (!loca.u32(size_t(index) * 4, &from) || !loca.u32(size_t(index) * 4 + 4, &to)) return nullptr;
  } else {
    uint16_t a, b;
    if (!loca.u16(size_t(index) * 2, &a) || !loca.u16(size_t(index) * 2 + 2, &b)) return nullptr;
    // Short entries store half the offset: 100 and 150 mean bytes 200 to 300, a length of 100.
    from = uint32_t(a) * 2;
    to = uint32_t(b) * 2;
  }
  if (to < from || !glyf.has(from, to - from)) return nullptr;
  if (length) *length = to - from;
  return glyf.p + from;
}

int32_t TTLoadGlyph(const TTFontImage* image, int32_t index, TTGlyph* glyph) {
  const TTBytes head = Table(image, "head"), hhea = Table(image, "hhea");
  LoadContext ctx{image, 0, 0, Table(image, "hmtx")};
  // A count of 0 is refused because LoadGlyphAt reads the last full entry at count - 1.
  if (!head.u16(18, &ctx.unitsPerEm) || !hhea.u16(34, &ctx.numberOfHMetrics) || !ctx.hmtx.p ||
      ctx.numberOfHMetrics == 0)
    return -1;
  return LoadGlyphAt(ctx, index, glyph, 0);
}

void TTOffsetGlyph(TTGlyph* glyph, int32_t dx, int32_t dy) {
  for (auto& v : glyph->x) v += dx;
  for (auto& v : glyph->y) v += dy;
  glyph->offsetX += dx;
  glyph->offsetY += dy;
}

void TTAppendGlyph(TTGlyph* to, const TTGlyph& from) {
  // Appended end points move up by the points already there: after a glyph whose last end point is
  // 3, an appended end point 2 becomes 6.
  const int32_t base = to->contourCount > 0 ? int32_t(to->endPts.back()) + 1 : 0;
  for (uint16_t e : from.endPts) to->endPts.push_back(uint16_t(e + base));
  to->flags.insert(to->flags.end(), from.flags.begin(), from.flags.end());
  to->x.insert(to->x.end(), from.x.begin(), from.x.end());
  to->y.insert(to->y.end(), from.y.begin(), from.y.end());
  to->contourCount += from.contourCount;
  to->pointCount += from.pointCount;
}

int32_t TTToFixedEm(int32_t value, uint16_t unitsPerEm) {
  // Without a scale the result goes to the limit of the value's sign, with 0 counted as negative.
  // -INT32_MAX is used because it can still be negated without overflow.
  if (unitsPerEm == 0) return value <= 0 ? -INT32_MAX : INT32_MAX;
  // The product needs 64 bits, since 32768 * 65536 is already too large for int32_t. In an em of
  // 2048 units, 1024 gives 32768, one half.
  return int32_t(int64_t(value) * 65536 / unitsPerEm);
}

// Lays the outline out as one block: the contour count, then for each contour its point count, a
// mask with one bit per point, and the x, y pairs. A set bit marks an off-curve point, starting at
// the highest bit of each word.
std::vector<int32_t> TTBuildContours(const TTGlyph& glyph) {
  std::vector<int32_t> block{glyph.contourCount};
  int32_t first = 0;
  for (int32_t c = 0; c < glyph.contourCount && size_t(c) < glyph.endPts.size(); ++c) {
    // End points beyond the stored points are cut back, and a contour left without points gets
    // count 0.
    const int32_t last = std::min<int32_t>(glyph.endPts[size_t(c)], glyph.pointCount - 1);
    const int32_t n = std::max(0, last - first + 1);
    block.push_back(n);
    const size_t maskAt = block.size();
    block.resize(block.size() + size_t((n + 31) / 32), 0);
    for (int32_t i = 0; i < n; ++i) {
      if ((glyph.flags[size_t(first + i)] & 1) == 0)
        block[maskAt + size_t(i / 32)] = int32_t(uint32_t(block[maskAt + size_t(i / 32)]) | (1u << (31 - i % 32)));
    }
    for (int32_t i = 0; i < n; ++i) {
      block.push_back(glyph.x[size_t(first + i)]);
      block.push_back(glyph.y[size_t(first + i)]);
    }
    first = last + 1;
  }
  return block;
}

const int32_t* TTNextContour(const int32_t* contour) {
  const int32_t n = contour[0];
  // Must match the layout that TTBuildContours writes: 33 points take 1 + 2 + 66 = 69 words.
  return contour + 1 + (n + 31) / 32 + 2 * n;
}

void TTSegmentIter::Init(const int32_t* contour, bool openPath) {
  const int32_t n = contour[0];
  last_ = n - 1;
  // The iterator keeps pointers into the block, which must therefore outlive it and not be resized
  // meanwhile.
  mask_ = reinterpret_cast<const uint32_t*>(contour + 1);
  pts_ = contour + 1 + (n + 31) / 32;
  open_ = openPath;
  started_ = false;
  cur_ = 0;
  if (n <= 0) return;
  if (open_) {
    start = point(0);
    cur_ = 1;
  } else if (!offCurve(last_)) {
    start = point(last_);
  } else if (!offCurve(0)) {
    start = point(0);
    cur_ = 1;
  } else {
    // With both ends off the curve, the curve passes through their midpoint. The last segment ends
    // at the same midpoint and closes the contour.
    const TTPoint a = point(0), b = point(last_);
    start = {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
  }
  end = start;
}

bool TTSegmentIter::offCurve(int32_t i) const { return (mask_[i / 32] >> (31 - i % 32)) & 1u; }
TTPoint TTSegmentIter::point(int32_t i) const { return {pts_[2 * i], pts_[2 * i + 1]}; }

bool TTSegmentIter::Next() {
  if (last_ < 0) return false;
  if (started_) start = end;
  started_ = true;
  while (cur_ <= last_) {
    const int32_t d = cur_++;
    // A closed contour wraps from the last point to point 0. On an open path the last point is its
    // own successor, so a control point at the very end is also the curve's end.
    const int32_t after = d == last_ ? (open_ ? d : 0) : d + 1;
    if (offCurve(d)) {
      control = point(d);
      if (!offCurve(after) || after == d) {
        end = point(after);
      } else {
        // Two control points in a row imply an on-curve point halfway: (0, 0) and (10, 20) give
        // (5, 10).
        const TTPoint a = point(d), b = point(after);
        end = {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
      }
      straight = false;
      return true;
    }
    const int32_t before = d == 0 ? last_ : d - 1;
    if (!offCurve(before) || (open_ && d == 0)) {
      control = start;
      end = point(d);
      straight = true;
      return true;
    }
    // Reached already as the end of the curve before it.
  }
  return false;
}

// Encoding 1 is accepted for any locale; a locale not listed here accepts nothing else.
bool TTNameEncoding(uint32_t locale, uint16_t encodingId) {
  if (encodingId == 1) return true;
  switch (locale) {
    case 1028: return encodingId == 4;
    case 1041: return encodingId == 2;
    case 1042: return encodingId == 5 || encodingId == 6;
    case 2052: return encodingId == 3;
    default: return false;
  }
}

// Writes a length byte followed by up to 255 bytes without a closing zero. A record in the user's
// language wins at once, then one in language 1033, then the first usable one. Returns -1 when the
// table is missing or too short and -2 when no record fits.
int32_t TTGetNameString(const TTFontImage* image, uint16_t nameId, uint8_t out[256]) {
  out[0] = 0;
  const TTBytes name = Table(image, "name");
  uint16_t count, storage;
  if (!name.u16(2, &count) || !name.u16(4, &storage)) return -1;
  uint32_t locale = ZMKGetUserDefaultLCID();
  if (locale == 0) locale = 1033;
  struct Found {
    uint16_t language;
    size_t at, length;
  };
  std::vector<Found> collected;
  auto deliver = [&](const Found& f) {
    std::u16string wide;
    // Strings are stored as big-endian two-byte units. With the length capped at 255, at most 127
    // of them are read, and an odd last byte is dropped.
    for (size_t i = 0; i + 1 < f.length; i += 2) wide.push_back(char16_t((name.p[f.at + i] << 8) | name.p[f.at + i + 1]));
    std::string text = WideCharToMultiByte(0, wide, false);
    if (text.size() > 255) text.resize(255);
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
    return 0;
  };
  for (uint16_t i = 0; i < count; ++i) {
    const size_t rec = 6 + size_t(i) * 12;
    uint16_t platform, encoding, language, id, length, offset;
    if (!name.u16(rec, &platform) || !name.u16(rec + 2, &encoding) || !name.u16(rec + 4, &language) ||
        !name.u16(rec + 6, &id) || !name.u16(rec + 8, &length) || !name.u16(rec + 10, &offset))
      break;
    if (platform != 3 || id != nameId || !TTNameEncoding(locale, encoding)) continue;
    const Found f{language, size_t(storage) + offset, std::min<size_t>(length, 255)};
    if (!name.has(f.at, f.length)) continue;  // a string outside the table is no record
    if (language == locale) return deliver(f);
    collected.push_back(f);
  }
  for (const Found& f : collected)
    if (f.language == 1033) return deliver(f);
  if (!collected.empty()) return deliver(collected.front());
  return -2;
}

uint16_t TTUnitsPerEm(const TTFontImage* image) {
  uint16_t u = 0;
  // The failed read leaves u at 0, so 0 is the sign of a missing or too short head table.
  Table(image, "head").u16(18, &u);
  return u;
}

// Uses the same rule as LoadGlyphAt for glyphs beyond the full entries, but returns font units. On
// false, *advance may already have been written.
bool TTHorMetrics(const TTFontImage* image, int32_t index, uint16_t* advance, int16_t* lsb) {
  const TTBytes hhea = Table(image, "hhea"), hmtx = Table(image, "hmtx");
  uint16_t nh;
  if (!hhea.u16(34, &nh) || nh == 0 || index < 0) return false;
  if (index < nh) return hmtx.u16(size_t(index) * 4, advance) && hmtx.s16(size_t(index) * 4 + 2, lsb);
  return hmtx.u16(size_t(nh - 1) * 4, advance) && hmtx.s16(size_t(nh) * 4 + size_t(index - nh) * 2, lsb);
}

bool TTGlyphBox(const TTFontImage* image, int32_t index, int16_t box[4]) {
  uint32_t length;
  const uint8_t* p = TTGetGlyphData(image, index, &length);
  // Ten bytes cover the contour count and the four values, so the reads below cannot fail.
  if (!p || length < 10) return false;
  const TTBytes data{p, length};
  for (int i = 0; i < 4; ++i) data.s16(2 + size_t(i) * 2, &box[i]);
  return true;
}

bool TTVerticalMetrics(const TTFontImage* image, int16_t* ascender, int16_t* descender, int16_t* lineGap) {
  const TTBytes hhea = Table(image, "hhea");
  return hhea.s16(4, ascender) && hhea.s16(6, descender) && hhea.s16(8, lineGap);
}

int32_t TTGetCapBox(const TTFontImage* image, TTCapBox* box) {
  box->found = false;
  // Glyph 0 is accepted too, so a font without an A is measured by its missing glyph.
  const int32_t g = TTCharToGlyph(image, 'A', 0, 0);
  if (g < 0) return -1;
  uint32_t length;
  const uint8_t* p = TTGetGlyphData(image, g, &length);
  if (!p) return -6;
  const TTBytes data{p, length};
  int16_t contours, v[4];
  if (length == 0 || !data.s16(0, &contours) || contours == 0) return -9;
  for (int i = 0; i < 4; ++i)
    if (!data.s16(2 + size_t(i) * 2, &v[i])) return -6;
  box->xMin = v[0];
  box->yMin = v[1];
  box->xMax = v[2];
  box->yMax = v[3];
  box->found = true;
  return 0;
}

// Scales the font so that the capital A gets the requested height. With 1000 units, an A of 700,
// ascender 900 and descender -200, c is 84, a is 108 and d is 24; height 42 gives scale 0.5,
// ascender 54 and line height 66.
int32_t TTGetTextMetrics(const TTFontImage* image, double height, const TTCapBox& cap, TTTextMetrics* out) {
  const uint16_t u = TTUnitsPerEm(image);
  int16_t A, D, L;
  if (u == 0 || !TTVerticalMetrics(image, &A, &D, &L)) return -8;
  const double a = A * 120.0 / u, d = std::abs(D * 120.0 / u), g = std::abs(L * 120.0 / u);
  double c = cap.found ? (cap.yMax - cap.yMin) * 120.0 / u : 0.0;
  // A capital A without height gives no scale: the font's ascender and descender stand in.
  if (!(c > 0)) c = a - d;
  if (!(c > 0)) c = a + d;
  if (!(c > 0)) return -8;
  out->scale = height / c;
  out->ascender = out->scale * a;
  out->lineGap = out->scale * g;
  out->lineHeight = out->scale * (a + d);
  out->linePitch = out->lineHeight + out->lineGap;
  return 0;
}

// Changes the current font file and leaves it changed, so a caller that needs the old one has to
// restore it.
std::string GetTTFontName(std::string_view path) {
  TTSetCurrentFontFile(path);
  TTFontImage* image = TTReadFontFile();
  if (!image) return {};
  uint8_t text[256];
  std::string name;
  if (TTGetNameString(image, 4, text) == 0) name.assign(reinterpret_cast<char*>(text + 1), text[0]);
  TTFreeFontFile(image);
  std::replace(name.begin(), name.end(), '!', ' ');
  return name;
}

int32_t GetTTCFontCount(std::string_view path) {
  TTSetCurrentFontFile(path);
  const std::string bytes = ReadAll(ResolvedFontPath());
  const TTBytes b{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  uint32_t n;
  if (!b.u32(8, &n)) return 0;
  // Only members whose directory entry lies inside the file count.
  if (n > (bytes.size() - 12) / 4) return 0;
  return int32_t(n);
}

// Works on the current font file, which has to be set first. 0 stands for no such member, as the
// collection's own header lies there.
uint32_t GetTTCMemberOffset(int32_t member) {
  const std::string bytes = ReadAll(ResolvedFontPath());
  const TTBytes b{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  uint32_t n, offset;
  if (member < 0 || !b.u32(8, &n) || uint32_t(member) >= n) return 0;
  if (!b.u32(12 + size_t(member) * 4, &offset) || !b.has(offset, 12)) return 0;
  return offset;
}

std::string GetTTCFontName(std::string_view path, int32_t member) {
  TTSetCurrentFontFile(path);
  const uint32_t offset = GetTTCMemberOffset(member);
  if (offset == 0) return {};
  TTFontImage* image = TTReadFontFile();
  if (!image) return {};
  // Must come before the name is read, or the directory would be looked for at the wrong place.
  // Freeing the image sets the offset back to 0.
  TTSetMemberOffset(offset);
  uint8_t text[256];
  std::string name;
  if (TTGetNameString(image, 4, text) == 0) name.assign(reinterpret_cast<char*>(text + 1), text[0]);
  TTFreeFontFile(image);
  return name;
}

void TTSelectCollectionMember(std::string_view chosenName) {
  gMemberOffset = 0;
  // Copied because the calls below assign the current font file again.
  const std::string file = gFontFile;
  if (!TTIsCollectionName(file)) return;
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
  };
  const int32_t count = GetTTCFontCount(file);
  for (int32_t i = 0; i < count; ++i) {
    if (same(GetTTCFontName(file, i), chosenName)) {
      TTSetCurrentFontFile(file);
      // Looked up only after the match, because every name read in the loop resets the offset when
      // it frees its image.
      gMemberOffset = GetTTCMemberOffset(i);
      return;
    }
  }
  // No member has the chosen name: the file stays current and the offset is 0.
  TTSetCurrentFontFile(file);
}
