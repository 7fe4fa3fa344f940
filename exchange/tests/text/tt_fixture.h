/*
 * Builds complete TrueType files in memory from a few glyphs, metrics and names. Bytes appends
 * big-endian numbers, and the glyph, name and character map builders return finished tables made
 * with it. Font::Tables joins them with the fixed tables, Directory places them behind a table
 * directory, and FontFile or Collection gives the bytes of the whole file. Sizes and ranges are
 * not checked: a value too large for its field loses its high bits.
 */
#pragma once
// Small TrueType fonts made by hand for the reader's tests: each test names the tables it needs
// and the glyphs it draws, so a fixture shows exactly the case it is about.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ttfix {

// Each call returns the object itself, so fields are chained in file order.
struct Bytes : std::vector<uint8_t> {
  Bytes& u8(uint32_t v) {
    push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) {
    push_back(uint8_t(v >> 8));
    push_back(uint8_t(v));
    return *this;
  }
  Bytes& u32(uint32_t v) {
    u16(v >> 16);
    return u16(v & 0xFFFF);
  }
  Bytes& raw(const std::vector<uint8_t>& b) {
    insert(end(), b.begin(), b.end());
    return *this;
  }
  Bytes& pad4() {
    while (size() % 4) push_back(0);
    return *this;
  }
};

struct Pt {
  int16_t x, y;
  bool on = true;
};
using Contour = std::vector<Pt>;

// A simple glyph with full 16-bit deltas and no flag repeats.
inline Bytes SimpleGlyph(const std::vector<Contour>& contours) {
  // A glyph without points keeps these reversed limits as its box, so a useful box needs at least
  // one point.
  int16_t xMin = INT16_MAX, yMin = INT16_MAX, xMax = INT16_MIN, yMax = INT16_MIN;
  for (const auto& c : contours)
    for (const auto& p : c) {
      xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
      xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
    }
  Bytes g;
  g.u16(uint16_t(contours.size())).u16(uint16_t(xMin)).u16(uint16_t(yMin)).u16(uint16_t(xMax)).u16(uint16_t(yMax));
  // Starting at -1 makes each entry the index of a contour's last point: contours of 4 and 3
  // points give 3 and 6.
  int end = -1;
  for (const auto& c : contours) g.u16(uint16_t(end += int(c.size())));
  g.u16(0);  // no instructions
  for (const auto& c : contours)
    for (const auto& p : c) g.u8(p.on ? 1 : 0);
  // The previous value carries over from one contour to the next, since deltas run through the
  // whole glyph. The x values 50, 50, 450, 450 are stored as 50, 0, 400, 0.
  int16_t last = 0;
  for (const auto& c : contours)
    for (const auto& p : c) g.u16(uint16_t(int16_t(p.x - last))), last = p.x;
  last = 0;
  for (const auto& c : contours)
    for (const auto& p : c) g.u16(uint16_t(int16_t(p.y - last))), last = p.y;
  return g;
}

struct Component {
  uint16_t glyph;
  int16_t dx, dy;
  uint16_t scaleFlag = 0;  // 0x0008, 0x0040 or 0x0080: a transformation the reader steps over
  bool wordArgs = true;
};

// The box is written as given and is not worked out from the parts.
inline Bytes CompositeGlyph(const std::vector<Component>& parts, int16_t box[4]) {
  Bytes g;
  g.u16(0xFFFF).u16(uint16_t(box[0])).u16(uint16_t(box[1])).u16(uint16_t(box[2])).u16(uint16_t(box[3]));
  for (size_t i = 0; i < parts.size(); ++i) {
    const Component& c = parts[i];
    uint16_t flags = uint16_t(0x0002 | c.scaleFlag | (c.wordArgs ? 0x0001 : 0));
    // Set on all parts but the last; this bit tells a reader that another component follows.
    if (i + 1 < parts.size()) flags |= 0x0020;
    g.u16(flags).u16(c.glyph);
    if (c.wordArgs) g.u16(uint16_t(c.dx)).u16(uint16_t(c.dy));
    else g.u8(uint8_t(int8_t(c.dx))).u8(uint8_t(int8_t(c.dy)));
    const int words = c.scaleFlag == 0x0008 ? 1 : c.scaleFlag == 0x0040 ? 2 : c.scaleFlag == 0x0080 ? 4 : 0;
    for (int w = 0; w < words; ++w) g.u16(0x2000);  // 0.5 in 2.14, never applied
  }
  return g;
}

struct NameRec {
  uint16_t platform, encoding, language, id;
  std::u16string text;
};

// Text offsets count from the start of the storage, which follows the 6-byte header and 12 bytes
// per record. Lengths are in bytes, so "Font" has 8.
inline Bytes NameTable(const std::vector<NameRec>& recs) {
  Bytes t, storage;
  t.u16(0).u16(uint16_t(recs.size())).u16(uint16_t(6 + 12 * recs.size()));
  for (const auto& r : recs) {
    t.u16(r.platform).u16(r.encoding).u16(r.language).u16(r.id).u16(uint16_t(r.text.size() * 2)).u16(uint16_t(storage.size()));
    for (char16_t ch : r.text) storage.u16(ch);
  }
  return t.raw(storage);
}

// A format 4 character map on platform 3 with one segment per run of glyph ids.
struct CmapRun {
  uint16_t first, last, glyph;
};
// Runs must be given in ascending order without overlap, because the format is searched by last
// character. The closing 0xFFFF segment is added here.
inline Bytes Format4(const std::vector<CmapRun>& runs) {
  std::vector<CmapRun> segs = runs;
  segs.push_back({0xFFFF, 0xFFFF, 0});
  const uint16_t n = uint16_t(segs.size());
  Bytes s;
  s.u16(4).u16(uint16_t(16 + 8 * n)).u16(0).u16(uint16_t(n * 2)).u16(0).u16(0).u16(0);
  for (const auto& r : segs) s.u16(r.last);
  s.u16(0);
  for (const auto& r : segs) s.u16(r.first);
  // The delta is added modulo 65536: 'A' (65) to glyph 10 stores 65481. For 0xFFFF a delta of 1
  // wraps to glyph 0.
  for (const auto& r : segs) s.u16(r.first == 0xFFFF ? 1 : uint16_t(r.glyph - r.first));
  for (size_t i = 0; i < segs.size(); ++i) s.u16(0);
  return s;
}
inline Bytes Cmap(const Bytes& subtable, uint16_t platform = 3, uint16_t encoding = 1) {
  Bytes t;
  t.u16(0).u16(1).u16(platform).u16(encoding).u32(12);
  return t.raw(subtable);
}

struct Font {
  uint16_t unitsPerEm = 1000;
  int16_t ascender = 800, descender = -200, lineGap = 90;
  std::vector<Bytes> glyphs;
  std::vector<std::pair<uint16_t, int16_t>> hmetrics;  // advance, lsb
  std::vector<int16_t> extraLsb;                       // leftSideBearing array
  Bytes cmap;
  Bytes name;
  bool longLoca = false;
  std::map<std::string, Bytes> extra;  // further or replacing tables

  // Makes the tables from the fields; an empty cmap or name leaves that table out.
  std::map<std::string, Bytes> Tables() const {
    std::map<std::string, Bytes> t;
    Bytes glyf, loca;
    for (const auto& g : glyphs) {
      // Short offsets are stored halved, so each glyph is padded to an even size. Glyphs of 0, 34
      // and 29 bytes give 0, 0, 17 and a closing 32.
      longLoca ? loca.u32(uint32_t(glyf.size())) : loca.u16(uint16_t(glyf.size() / 2));
      glyf.raw(g);
      if (glyf.size() % 2) glyf.u8(0);
    }
    longLoca ? loca.u32(uint32_t(glyf.size())) : loca.u16(uint16_t(glyf.size() / 2));
    Bytes head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(unitsPerEm);
    while (head.size() < 50) head.u8(0);
    head.u16(longLoca ? 1 : 0).u16(0);
    Bytes hhea;
    hhea.u32(0x00010000).u16(uint16_t(ascender)).u16(uint16_t(descender)).u16(uint16_t(lineGap));
    while (hhea.size() < 34) hhea.u8(0);
    hhea.u16(uint16_t(hmetrics.size()));
    Bytes hmtx;
    for (auto [a, l] : hmetrics) hmtx.u16(a).u16(uint16_t(l));
    for (int16_t l : extraLsb) hmtx.u16(uint16_t(l));
    Bytes maxp;
    maxp.u32(0x00005000).u16(uint16_t(glyphs.size()));
    t["head"] = head;
    t["hhea"] = hhea;
    t["hmtx"] = hmtx;
    t["maxp"] = maxp;
    t["loca"] = loca;
    t["glyf"] = glyf;
    if (!cmap.empty()) t["cmap"] = cmap;
    if (!name.empty()) t["name"] = name;
    // Extras come last so that they replace a table made above, even with an empty one.
    for (const auto& [k, v] : extra) t[k] = v;
    return t;
  }
};

// The table directory and tables of one font placed at base in a file; the tables follow it.
inline Bytes Directory(const std::map<std::string, Bytes>& tables, uint32_t base) {
  Bytes dir, body;
  const uint16_t n = uint16_t(tables.size());
  dir.u32(0x00010000).u16(n).u16(0).u16(0).u16(0);
  // Offsets count from the start of the file, not of this font, so base is included.
  uint32_t at = base + 12 + 16u * n;
  for (const auto& [tag, data] : tables) {
    dir.insert(dir.end(), tag.begin(), tag.begin() + 4);
    dir.u32(0).u32(at + uint32_t(body.size())).u32(uint32_t(data.size()));
    body.raw(data).pad4();
  }
  return dir.raw(body);
}

inline Bytes FontFile(const Font& f) { return Directory(f.Tables(), 0); }

inline Bytes Collection(const std::vector<Font>& members) {
  Bytes file;
  file.u32(0x74746366).u32(0x00010000).u32(uint32_t(members.size()));
  uint32_t at = 12 + 4 * uint32_t(members.size());
  std::vector<Bytes> dirs;
  for (const auto& m : members) {
    file.u32(at);
    // The member's directory must know its final position, as its table offsets depend on it.
    dirs.push_back(Directory(m.Tables(), at));
    at += uint32_t(dirs.back().size());
  }
  for (const auto& d : dirs) file.raw(d);
  return file;
}

}  // namespace ttfix
