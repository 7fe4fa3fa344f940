// The TrueType reader on hand-made fonts: each fixture shows one case the DejaVu fonts do not.
#include "exchange/text/truetype.h"
#include "exchange/tests/text/tt_fixture.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ttfix;

namespace {

std::string WriteFont(const std::string& name, const Bytes& bytes) {
  const std::string path = ::testing::TempDir() + "kv_tt_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Reads a font image from bytes through the reader's own file path.
struct Image {
  explicit Image(const Bytes& bytes, const std::string& name = "font.ttf") {
    TTSetCurrentFolder("");
    TTSetCurrentFontFile(WriteFont(name, bytes));
    image = TTReadFontFile();
  }
  ~Image() { TTFreeFontFile(image); }
  TTFontImage* image;
};

Contour Square(int16_t x0, int16_t y0, int16_t s) { return {{x0, y0}, {x0, int16_t(y0 + s)}, {int16_t(x0 + s), int16_t(y0 + s)}, {int16_t(x0 + s), y0}}; }

int32_t Em(int32_t v, uint16_t upem = 1000) { return TTToFixedEm(v, upem); }

Font BaseFont() {
  Font f;
  f.glyphs.push_back({});                                          // 0: missing glyph, empty
  f.glyphs.push_back(SimpleGlyph({Square(50, 0, 400)}));           // 1
  f.glyphs.push_back(SimpleGlyph({{{30, 0}, {230, 0}, {130, 300}}}));  // 2: a triangle
  f.hmetrics = {{500, 0}, {500, 50}, {300, 30}};
  f.cmap = Cmap(Format4({{'A', 'B', 1}}));
  return f;
}

}  // namespace

TEST(TrueTypeReader, SingleHorizontalMetricGivesEveryGlyphItsAdvanceAndOwnBearing) {
  Font f = BaseFont();
  // One long metric; the bearings of glyphs 1 and 2 come from the leftSideBearing array. Glyph 2's
  // xMin is 30 and its bearing 25, so every x moves by 5 (30, 230, 130 become 35, 235, 135).
  f.hmetrics = {{600, 0}};
  f.extraLsb = {50, 25};
  Image img(FontFile(f));
  ASSERT_NE(img.image, nullptr);
  for (int32_t g = 0; g < 3; ++g) {
    TTGlyph glyph;
    ASSERT_EQ(TTLoadGlyph(img.image, g, &glyph), 0) << g;
    EXPECT_EQ(glyph.advance, Em(600)) << g;
  }
  TTGlyph tri;
  ASSERT_EQ(TTLoadGlyph(img.image, 2, &tri), 0);
  ASSERT_EQ(tri.pointCount, 3);
  EXPECT_EQ(tri.x, (std::vector<int32_t>{Em(35), Em(235), Em(135)}));
  EXPECT_EQ(tri.y, (std::vector<int32_t>{0, 0, -Em(300)}));
  EXPECT_EQ(tri.offsetX, 0);
  uint16_t adv;
  int16_t lsb;
  ASSERT_TRUE(TTHorMetrics(img.image, 2, &adv, &lsb));
  EXPECT_EQ(adv, 600);
  EXPECT_EQ(lsb, 25);
}

TEST(TrueTypeReader, CompositeReadsScaledComponentsAndIgnoresTheScales) {
  Font f = BaseFont();
  int16_t box[4] = {0, 0, 900, 900};
  f.glyphs.push_back(CompositeGlyph({{1, 100, 50, 0x0008}, {2, -20, 7, 0x0040, false}, {1, 0, 500, 0x0080}}, box));
  f.hmetrics.push_back({900, 0});
  Image img(FontFile(f));
  TTGlyph one, two, c;
  ASSERT_EQ(TTLoadGlyph(img.image, 1, &one), 0);
  ASSERT_EQ(TTLoadGlyph(img.image, 2, &two), 0);
  ASSERT_EQ(TTLoadGlyph(img.image, 3, &c), 0);
  EXPECT_EQ(c.contourCount, 3);
  EXPECT_EQ(c.pointCount, 11);
  EXPECT_EQ(c.endPts, (std::vector<uint16_t>{3, 6, 10}));
  EXPECT_EQ(c.advance, Em(900));
  // Each component keeps its shape, moved by its offsets alone (y is stored negated).
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.x[size_t(i)], one.x[size_t(i)] + Em(100));
    EXPECT_EQ(c.y[size_t(i)], one.y[size_t(i)] - Em(50));
    EXPECT_EQ(c.x[size_t(7 + i)], one.x[size_t(i)]);
    EXPECT_EQ(c.y[size_t(7 + i)], one.y[size_t(i)] - Em(500));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.x[size_t(4 + i)], two.x[size_t(i)] + Em(-20));
    EXPECT_EQ(c.y[size_t(4 + i)], two.y[size_t(i)] - Em(7));
  }
}

TEST(TrueTypeReader, SelfIncludingCompositesStopAtTheDepthBound) {
  Font f = BaseFont();
  int16_t box[4] = {0, 0, 500, 500};
  f.glyphs.push_back(CompositeGlyph({{3, 0, 0}, {1, 10, 0}}, box));  // 3 includes itself
  f.glyphs.push_back(CompositeGlyph({{5, 0, 0}}, box));              // 4 -> 5 -> 4 ...
  f.glyphs.push_back(CompositeGlyph({{4, 0, 0}, {2, 0, 0}}, box));
  f.hmetrics.insert(f.hmetrics.end(), {{500, 0}, {500, 0}, {500, 0}});
  Image img(FontFile(f));
  TTGlyph g;
  ASSERT_EQ(TTLoadGlyph(img.image, 3, &g), 0);
  // Every level below the bound adds one square; the levels past it add nothing.
  EXPECT_EQ(g.contourCount, kTTMaxCompositeDepth - 1);
  EXPECT_EQ(g.pointCount, 4 * (kTTMaxCompositeDepth - 1));
  ASSERT_EQ(TTLoadGlyph(img.image, 4, &g), 0);
  EXPECT_GT(g.contourCount, 0);
  EXPECT_LT(g.contourCount, kTTMaxCompositeDepth);
}

TEST(TrueTypeReader, TablesAndGlyphsOutsideTheImageAreMissing) {
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
    int32_t load;  // TTLoadGlyph of glyph 1
  };
  auto patchRecord = [](Bytes& b, const char* tag, int field, uint32_t v) {
    const uint16_t n = uint16_t((b[4] << 8) | b[5]);
    for (uint16_t i = 0; i < n; ++i) {
      uint8_t* rec = b.data() + 12 + 16 * i;
      if (std::memcmp(rec, tag, 4) != 0) continue;
      uint8_t* p = rec + 4 + 4 * field;
      p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    }
  };
  static decltype(patchRecord)* patch = &patchRecord;
  const Case cases[] = {
      {"glyf offset past the end", [](Bytes& b) { (*patch)(b, "glyf", 1, uint32_t(b.size()) + 16); }, -6},
      {"glyf length past the end", [](Bytes& b) { (*patch)(b, "glyf", 2, 0x7FFFFFF0); }, -6},
      {"loca cut short", [](Bytes& b) { (*patch)(b, "loca", 2, 2); }, -6},
      {"hmtx offset wraps", [](Bytes& b) { (*patch)(b, "hmtx", 1, 0xFFFFFFF0); }, -1},
      {"hmtx too short for the glyph", [](Bytes& b) { (*patch)(b, "hmtx", 2, 4); }, -1},
      {"head cut before unitsPerEm", [](Bytes& b) { (*patch)(b, "head", 2, 10); }, -1},
      {"numTables beyond the file", [](Bytes& b) { b[4] = 0x7F; }, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes = FontFile(BaseFont());
    c.damage(bytes);
    Image img(bytes);
    ASSERT_NE(img.image, nullptr);
    TTGlyph g;
    EXPECT_EQ(TTLoadGlyph(img.image, 1, &g), c.load) << c.what;
    EXPECT_EQ(TTLoadGlyph(img.image, 99, &g) < 0, true) << c.what;
  }
  // A table whose record points past the end is not found at all.
  Bytes bytes = FontFile(BaseFont());
  patchRecord(bytes, "cmap", 1, uint32_t(bytes.size()));
  Image img(bytes);
  TTTableRef ref;
  EXPECT_EQ(TTFindTable(img.image, "cmap", &ref), -1);
  EXPECT_EQ(TTGetTable(img.image, "cmap"), nullptr);
  EXPECT_EQ(TTCharToGlyph(img.image, 'A', 0, 0), -1);
  EXPECT_EQ(TTFindTable(img.image, "glyf", &ref), 0);
}

TEST(TrueTypeReader, DamagedSimpleGlyphsFailWithoutReadingPastThem) {
  // A glyph whose flags promise more points than its data holds, one whose repeat count runs
  // past its points, and one whose end points fall.
  Bytes shortData = SimpleGlyph({Square(0, 0, 100)});
  shortData.resize(shortData.size() - 3);
  Bytes repeat;
  repeat.u16(1).u16(0).u16(0).u16(100).u16(100).u16(2).u16(0).u8(0x09).u8(200);
  Bytes falling;
  falling.u16(2).u16(0).u16(0).u16(100).u16(100).u16(3).u16(1).u16(0);
  Bytes hugeInstructions;
  hugeInstructions.u16(1).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0xFFFF);
  for (const Bytes& bad : {shortData, repeat, falling, hugeInstructions}) {
    Font f = BaseFont();
    f.glyphs[1] = bad;
    Image img(FontFile(f));
    TTGlyph g;
    EXPECT_EQ(TTLoadGlyph(img.image, 1, &g), -6);
    EXPECT_EQ(TTLoadGlyph(img.image, 2, &g), 0);  // its neighbour still reads
  }
  Font f = BaseFont();
  f.glyphs[1] = Bytes().u16(uint16_t(-2)).u16(0).u16(0).u16(0).u16(0);
  Image img(FontFile(f));
  TTGlyph g;
  EXPECT_EQ(TTLoadGlyph(img.image, 1, &g), -4);
}

TEST(TrueTypeReader, CharacterMapFormats) {
  Bytes f0;
  f0.u16(0).u16(262).u16(0);
  for (int i = 0; i < 256; ++i) f0.u8(i == 'A' ? 2 : i == 0xC9 ? 1 : 0);
  Bytes f6;
  f6.u16(6).u16(16).u16(0).u16('A').u16(3).u16(7).u16(8).u16(9);
  // Format 2: lead byte 0x81 selects subheader 1 (trail bytes 0x40.. map to 20..), single bytes
  // use subheader 0 over 0x20..0x7F with glyph = byte.
  Bytes f2;
  f2.u16(2).u16(0).u16(0);
  for (int i = 0; i < 256; ++i) f2.u16(i == 0x81 ? 8 : 0);
  // subheader 0: firstCode 0x20, 96 entries, delta 0, range to the array after both subheaders.
  f2.u16(0x20).u16(96).u16(0).u16(2 + 8);
  f2.u16(0x40).u16(2).u16(5).u16(2 + 96 * 2);
  for (int i = 0; i < 96; ++i) f2.u16(uint16_t(0x20 + i));
  f2.u16(20).u16(0);
  Bytes f12;
  f12.u16(12).u16(0).u32(28).u32(0).u32(1).u32('A').u32('A').u32(2);
  Bytes f4 = Format4({{'A', 'C', 10}, {0xE9, 0xE9, 40}, {0x20AC, 0x20AC, 30}});
  struct Case {
    const char* what;
    Bytes cmap;
    uint8_t byte, trail;
    int32_t kind, glyph;
  };
  const Case cases[] = {
      {"format 0", Cmap(f0), 'A', 0, 0, 2},
      {"format 0 high byte", Cmap(f0), 0xC9, 0, 0, 1},
      {"format 6 inside", Cmap(f6), 'B', 0, 0, 8},
      {"format 6 below", Cmap(f6), '@', 0, 0, 0},
      {"format 6 past", Cmap(f6), 'D', 0, 0, 0},
      {"format 2 single byte", Cmap(f2), 'a', 0, 0, 'a'},
      {"format 2 double byte", Cmap(f2), 0x81, 0x40, -1, 25},
      {"format 2 double byte zero entry", Cmap(f2), 0x81, 0x41, -1, 0},
      {"format 2 trail outside", Cmap(f2), 0x81, 0x50, -1, 0},
      {"format 4 run", Cmap(f4), 'B', 0, 0, 11},
      {"format 4 code page to unicode", Cmap(f4), 0x80, 0, 0, 30},  // the euro of windows-1252
      {"format 4 accented", Cmap(f4), 0xE9, 0, 0, 40},
      {"format 4 gap", Cmap(f4), 'Z', 0, 0, 0},
      {"format 12 unsupported", Cmap(f12), 'A', 0, 0, -4},
      {"only a Mac subtable", Cmap(f0, 1, 0), 'A', 0, 0, -5},
      {"encoding id is not looked at", Cmap(f0, 3, 10), 'A', 0, 0, 2},
  };
  for (const Case& c : cases) {
    Font f = BaseFont();
    f.cmap = c.cmap;
    Image img(FontFile(f));
    EXPECT_EQ(TTCharToGlyph(img.image, c.byte, c.trail, c.kind), c.glyph) << c.what;
  }
  Font none = BaseFont();
  none.cmap.clear();
  Image img(FontFile(none));
  EXPECT_EQ(TTCharToGlyph(img.image, 'A', 0, 0), -1);
  // A subtable offset of 0 names no subtable.
  Font zero = BaseFont();
  zero.cmap = Bytes().u16(0).u16(1).u16(3).u16(1).u32(0);
  Image img0(FontFile(zero));
  EXPECT_EQ(TTCharToGlyph(img0.image, 'A', 0, 0), -5);
}

TEST(TrueTypeReader, NameRecordsOfOtherLanguages) {
  const NameRec de{3, 1, 1031, 4, u"Schrift"}, fr{3, 1, 1036, 4, u"Police"}, us{3, 1, 1033, 4, u"Font"},
      mac{1, 0, 0, 4, u"Mac"}, other{3, 1, 1033, 1, u"Family"}, sym{3, 0, 1033, 4, u"Symbol"};
  struct Case {
    std::vector<NameRec> recs;
    uint32_t locale;
    int32_t result;
    std::string text;
  };
  const Case cases[] = {
      {{de, us, fr}, 1033, 0, "Font"},
      {{de, fr, us}, 1031, 0, "Schrift"},  // the user's own language at once
      {{de, fr, us}, 1040, 0, "Font"},      // else US English
      {{mac, de, fr}, 1040, 0, "Schrift"},  // else the first accepted
      {{mac, other, sym}, 1033, -2, ""},
  };
  for (const Case& c : cases) {
    ZMKSetUserDefaultLCID(c.locale);
    Font f = BaseFont();
    f.name = NameTable(c.recs);
    Image img(FontFile(f));
    uint8_t out[256];
    EXPECT_EQ(TTGetNameString(img.image, 4, out), c.result);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.text);
  }
  ZMKSetUserDefaultLCID(0);
  Font f = BaseFont();
  Image img(FontFile(f));
  uint8_t out[256];
  EXPECT_EQ(TTGetNameString(img.image, 4, out), -1);
  // A record whose text lies past the table is not taken.
  Font g = BaseFont();
  g.name = NameTable({us});
  g.name[6 + 10 + 1] = 0xF0;
  Image img2(FontFile(g));
  EXPECT_EQ(TTGetNameString(img2.image, 4, out), -2);
  EXPECT_EQ(out[0], 0);
}

TEST(TrueTypeReader, FontNameReplacesExclamationMarks) {
  Font f = BaseFont();
  f.name = NameTable({{3, 1, 1033, 4, u"Engrave!Mono!1"}});
  const std::string path = WriteFont("bang.ttf", FontFile(f));
  EXPECT_EQ(GetTTFontName(path), "Engrave Mono 1");
  EXPECT_EQ(GetTTFontName(path + ".missing"), "");
}

TEST(TrueTypeReader, CollectionMembersAreFoundByName) {
  Font a = BaseFont(), b = BaseFont();
  a.name = NameTable({{3, 1, 1033, 4, u"Alpha Sans"}});
  b.name = NameTable({{3, 1, 1033, 4, u"Beta Serif"}});
  b.glyphs[1] = SimpleGlyph({Square(0, 0, 100), Square(200, 0, 100)});
  const std::string path = WriteFont("pair.ttc", Collection({a, b}));
  EXPECT_EQ(GetTTCFontCount(path), 2);
  EXPECT_EQ(GetTTCFontName(path, 0), "Alpha Sans");
  EXPECT_EQ(GetTTCFontName(path, 1), "Beta Serif");
  EXPECT_EQ(GetTTCFontName(path, 2), "");
  EXPECT_EQ(TTMemberOffset(), 0u);

  TTSetCurrentFontFile(path);
  TTSelectCollectionMember("BETA serif");
  const uint32_t second = TTMemberOffset();
  EXPECT_EQ(second, GetTTCMemberOffset(1));
  EXPECT_NE(second, 0u);
  TTFontImage* image = TTReadFontFile();
  ASSERT_NE(image, nullptr);
  TTGlyph g;
  ASSERT_EQ(TTLoadGlyph(image, 1, &g), 0);
  EXPECT_EQ(g.contourCount, 2);
  TTFreeFontFile(image);
  EXPECT_EQ(TTMemberOffset(), 0u);

  // No member of that name: the offset stays 0, where a collection holds no tables.
  TTSelectCollectionMember("Gamma");
  EXPECT_EQ(TTMemberOffset(), 0u);
  image = TTReadFontFile();
  EXPECT_EQ(TTFindTable(image, "glyf", nullptr), -1);
  EXPECT_EQ(TTLoadGlyph(image, 1, &g), -1);
  TTFreeFontFile(image);

  // A collection that claims more members than its header holds counts none.
  Bytes lying = Collection({a});
  lying[8] = 0x7F;
  EXPECT_EQ(GetTTCFontCount(WriteFont("lying.ttc", lying)), 0);
}

namespace {
std::vector<int32_t> Block(const std::vector<TTPoint>& pts, const std::vector<bool>& on) {
  TTGlyph g;
  g.contourCount = 1;
  g.pointCount = int32_t(pts.size());
  g.endPts = {uint16_t(pts.size() - 1)};
  for (size_t i = 0; i < pts.size(); ++i) {
    g.x.push_back(pts[i].x);
    g.y.push_back(pts[i].y);
    g.flags.push_back(on[i] ? 1 : 0);
  }
  return TTBuildContours(g);
}
struct Seg {
  TTPoint s, c, e;
  bool straight;
  bool operator==(const Seg&) const = default;
};
std::vector<Seg> Walk(const std::vector<int32_t>& block, bool open) {
  TTSegmentIter it;
  it.Init(block.data() + 1, open);
  std::vector<Seg> out;
  while (it.Next()) out.push_back({it.start, it.straight ? it.start : it.control, it.end, it.straight});
  return out;
}
}  // namespace

TEST(TrueTypeReader, SegmentsOfContours) {
  // All off-curve: starts at the midpoint of first and last, curves only, back to the start.
  const auto offs = Walk(Block({{0, 0}, {100, 0}, {100, 101}, {0, 101}}, {false, false, false, false}), false);
  ASSERT_EQ(offs.size(), 4u);
  EXPECT_EQ(offs.front().s, (TTPoint{0, 50}));
  for (const Seg& s : offs) EXPECT_FALSE(s.straight);
  EXPECT_EQ(offs[0], (Seg{{0, 50}, {0, 0}, {50, 0}, false}));
  EXPECT_EQ(offs.back().e, offs.front().s);

  // Closed with the last point on-curve: the first segment comes from the last point.
  const auto closed = Walk(Block({{0, 0}, {100, 0}, {100, 100}}, {true, true, true}), false);
  EXPECT_EQ(closed, (std::vector<Seg>{{{100, 100}, {100, 100}, {0, 0}, true},
                                      {{0, 0}, {0, 0}, {100, 0}, true},
                                      {{100, 0}, {100, 0}, {100, 100}, true}}));
  // The same points open: no segment back from the last to the first.
  const auto open = Walk(Block({{0, 0}, {100, 0}, {100, 100}}, {true, true, true}), true);
  EXPECT_EQ(open, (std::vector<Seg>{{{0, 0}, {0, 0}, {100, 0}, true}, {{100, 0}, {100, 0}, {100, 100}, true}}));

  // Last point off-curve, first on: the walk starts at the first point and the closing curve
  // ends on it; an on-curve point after an off-curve one is not a segment of its own.
  const auto mixed = Walk(Block({{0, 0}, {50, -7}, {100, 0}, {50, 50}}, {true, false, true, false}), false);
  EXPECT_EQ(mixed, (std::vector<Seg>{{{0, 0}, {50, -7}, {100, 0}, false}, {{100, 0}, {50, 50}, {0, 0}, false}}));
  // Midpoints halve with integer division toward zero.
  const auto odd = Walk(Block({{0, 0}, {-3, 3}, {-6, 0}, {0, -5}}, {true, false, false, true}), false);
  ASSERT_GE(odd.size(), 2u);
  EXPECT_EQ(odd[1].e, (TTPoint{-4, 1}));
}

TEST(TrueTypeReader, ContourBlockLayout) {
  TTGlyph g;
  g.contourCount = 2;
  g.pointCount = 35;
  for (int i = 0; i < 35; ++i) {
    g.x.push_back(i);
    g.y.push_back(-i);
    g.flags.push_back(i == 1 || i == 33 ? 0 : 1);
  }
  g.endPts = {33, 34};
  const std::vector<int32_t> b = TTBuildContours(g);
  ASSERT_EQ(b.size(), size_t(1 + (1 + 2 + 68) + (1 + 1 + 2)));
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 34);
  EXPECT_EQ(uint32_t(b[2]), 1u << 30);
  EXPECT_EQ(uint32_t(b[3]), 1u << 30);
  const int32_t* second = TTNextContour(b.data() + 1);
  EXPECT_EQ(second[0], 1);
  EXPECT_EQ(second[1], 0);
  EXPECT_EQ(second[2], 34);
  EXPECT_EQ(second[3], -34);
}

TEST(TrueTypeReader, MetricsMakeTheCapitalAsTallAsTheHeight) {
  Font f = BaseFont();  // 'A' is glyph 1, 400 units tall
  Image img(FontFile(f));
  TTCapBox cap;
  ASSERT_EQ(TTGetCapBox(img.image, &cap), 0);
  EXPECT_EQ(cap.yMax - cap.yMin, 400);
  TTTextMetrics m;
  ASSERT_EQ(TTGetTextMetrics(img.image, 10.0, cap, &m), 0);
  EXPECT_DOUBLE_EQ(m.scale * 400 * 120.0 / 1000, 10.0);
  EXPECT_DOUBLE_EQ(m.ascender, m.scale * 96);
  EXPECT_DOUBLE_EQ(m.lineHeight, m.scale * 120);
  EXPECT_DOUBLE_EQ(m.linePitch, m.lineHeight + m.scale * 10.8);
  // A capital of zero height, and a font without one, take ascender minus descender.
  for (bool flat : {true, false}) {
    Font g = BaseFont();
    if (flat) g.glyphs[1] = SimpleGlyph({{{0, 0}, {100, 0}, {200, 0}}});
    else g.cmap = Cmap(Format4({{'x', 'x', 1}}));
    Image im(FontFile(g));
    TTCapBox c;
    EXPECT_EQ(TTGetCapBox(im.image, &c), flat ? 0 : -9);
    EXPECT_EQ(c.found, flat);
    ASSERT_EQ(TTGetTextMetrics(im.image, 10.0, c, &m), 0);
    EXPECT_TRUE(std::isfinite(m.scale));
    EXPECT_DOUBLE_EQ(m.scale * (96 - 24), 10.0);
  }
  Font noHhea = BaseFont();
  noHhea.extra["hhea"] = Bytes();
  Image im(FontFile(noHhea));
  EXPECT_EQ(TTGetTextMetrics(im.image, 10.0, cap, &m), -8);
}
