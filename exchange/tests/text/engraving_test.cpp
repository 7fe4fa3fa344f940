// Engraving text built into part geometry: the defaults record, the layout (height, anchors,
// lines, bent text) and the geometry (shared contour points, lines for straight curves, open
// strokes), with FreeType's outlines of the same DejaVu glyphs as the outside measure.
#include "document/partio/defaults_store.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_exchange_abi.h"
#include "document/undo/undo_manager.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/tests/text/tt_fixture.h"
#include "exchange/text/engraving.h"
#include "exchange/text/truetype.h"
#include "geometry/entity_access.h"
#include "geometry/param_geo_context.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <fstream>
#include <limits>

namespace {

struct Made {
  std::vector<trPoint> points;
  std::vector<int32_t> pointSlots;
  int32_t lines = 0, circles = 0, curves = 0;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  int32_t entities() const { return lines + circles + curves; }
};

Made Collect() {
  Made m;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) {
    trPoint p;
    if (!IsValidGeo(MakeGeoRef(s, kGeoPoint)) || !GetPointRecord(s, false, p)) continue;
    m.points.push_back(p);
    m.pointSlots.push_back(s);
    const double x = p.x, y = p.y;
    m.minX = std::min(m.minX, x), m.maxX = std::max(m.maxX, x);
    m.minY = std::min(m.minY, y), m.maxY = std::max(m.maxY, y);
  }
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s) m.lines += IsValidGeo(MakeGeoRef(s, kGeoLine));
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCircle); ++s) m.circles += IsValidGeo(MakeGeoRef(s, kGeoCircle));
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoCurve); ++s) m.curves += IsValidGeo(MakeGeoRef(s, kGeoCurve));
  return m;
}

constexpr const char* kSans = "truetype/dejavu/DejaVuSans.ttf";

class Engraving : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("engrave.ekvx"));
  }
  // Stores the defaults the build reads.
  void Store(const std::string& text, int32_t anchor = 6, const char* font = kSans, double height = 10) {
    EngravingParams p = DefaultEngravingParams(PartUnitsInches());
    std::memset(p.text, 0, sizeof p.text);
    std::memcpy(p.text, text.data(), std::min<size_t>(text.size(), 255));
    std::memset(p.fontFile, 0, sizeof p.fontFile);
    std::strncpy(p.fontFile, font, 255);
    p.base[0] = 3, p.base[1] = -2, p.base[2] = 0.25;
    p.anchor = anchor;
    p.height = height;
    params = p;
    StoreEngravingRecord(p);
  }
  void Restore() { StoreEngravingRecord(params); }
  EngravingParams params{};
};

// FreeType's reading of one glyph of DejaVu Sans: its exact box and the segments its outline has.
struct FtGlyph {
  FT_BBox box{};
  int32_t segments = 0;
  uint16_t advance = 0;
  int16_t lsb = 0;
};
FtGlyph FreeTypeGlyph(char c, uint16_t* upem) {
  FtGlyph out;
  FT_Library lib;
  FT_Face face;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
  *upem = face->units_per_EM;
  EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
  const FT_Outline& o = face->glyph->outline;
  FT_Outline_Get_BBox(const_cast<FT_Outline*>(&o), &out.box);
  // A closed contour has one segment for each on-curve point and one for each pair of
  // consecutive off-curve points (their implied midpoint ends a curve).
  int first = 0;
  for (int c2 = 0; c2 < o.n_contours; ++c2) {
    const int last = o.contours[c2];
    for (int i = first; i <= last; ++i) {
      const int next = i == last ? first : i + 1;
      const bool on = o.tags[i] & 1, nextOn = o.tags[next] & 1;
      out.segments += on ? 1 : (!nextOn ? 1 : 0);
    }
    first = last + 1;
  }
  out.advance = uint16_t(face->glyph->metrics.horiAdvance);
  out.lsb = int16_t(face->glyph->metrics.horiBearingX);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

}  // namespace

TEST(EngravingRecord, FieldsSitAtTheirOffsetsAndTheDefaultsAreTheStoredOnes) {
  EngravingParams p = DefaultEngravingParams(true);
  p.base[1] = -4.5;
  std::strcpy(p.fontFile, "truetype/dejavu/DejaVuSans.ttf");
  p.justification = 2;
  p.angle = 12.5;
  p.arcRadius = 7;
  p.charSpacing = 0.1, p.wordSpacing = 0.2, p.lineSpacing = 0.3;
  p.direction = 3;
  uint8_t b[874];
  EncodeEngravingParams(p, b);
  auto dbl = [&](int at) {
    double v;
    std::memcpy(&v, b + at, 8);
    return v;
  };
  auto i32 = [&](int at) { return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  auto i16 = [&](int at) { return int16_t(b[at] | b[at + 1] << 8); };
  EXPECT_EQ(dbl(264), -4.5);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 536), "truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(dbl(800), 0.5);
  EXPECT_EQ(i32(808), 2);
  EXPECT_EQ(i16(812), 33);
  EXPECT_EQ(i16(814), -1);
  EXPECT_EQ(i32(816), 6);
  EXPECT_EQ(dbl(820), 12.5);
  EXPECT_EQ(dbl(828), 7);
  EXPECT_EQ(i16(836), 54);
  EXPECT_EQ(dbl(838), 0.1);
  EXPECT_EQ(dbl(846), 0.2);
  EXPECT_EQ(dbl(854), 0.3);
  EXPECT_EQ(i32(862), 3);
  EXPECT_EQ(i32(866), 1);
  EXPECT_EQ(i32(870), 1);
  const EngravingParams back = DecodeEngravingParams(b);
  uint8_t again[874];
  EncodeEngravingParams(back, again);
  EXPECT_EQ(std::memcmp(b, again, 874), 0);
  EXPECT_EQ(+DefaultEngravingParams(false).height, 10.0);
}

TEST_F(Engraving, MissingDefaultsAreMadeAndTheResetWipesThem) {
  const ResType type = PartUnitsInches() ? FourCC("EngX") : FourCC("MetX");
  EXPECT_EQ(GetDefaultRes(type, kEngravingDefaultsId), nullptr);
  EngravingParams p;
  GetEngravingDefaults(&p);
  EXPECT_EQ(+p.anchor, 6);
  EXPECT_EQ(+p.arcMode, 1);
  Handle h = GetDefaultRes(type, kEngravingDefaultsId);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 874);
  Str255 name;
  short id;
  ResType t;
  GetResInfo(h, &id, &t, name);
  EXPECT_EQ(parttest::CountedText(name), kEngravingDefaultsName);
  // A stored record is read back as stored.
  p.height = 1.25;
  StoreEngravingRecord(p);
  LoadEngravingParams();
  EXPECT_EQ(+EngravingWorkingCopy().height, 1.25);
  ResetDefaultsFile();
  EXPECT_EQ(GetDefaultRes(type, kEngravingDefaultsId), nullptr);
  // A record cut short is not read: the defaults replace it.
  Handle cut = NewHandle(10);
  std::memset(*cut, 0x7F, 10);
  AddDefaultResCk(cut, type, kEngravingDefaultsId, kEngravingDefaultsName);
  GetEngravingDefaults(&p);
  EXPECT_EQ(+p.height, DefaultEngravingParams(PartUnitsInches()).height);
  EXPECT_EQ(+p.anchor, 6);
  Handle fixed = GetDefaultRes(type, kEngravingDefaultsId);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GetHandleSize(fixed), 874);
}

// Defaults stored in an older layout are read with their own values, the tail of numbers taken
// from where that layout keeps it; the stored record is left as it was.
TEST_F(Engraving, DefaultsInAnOlderLayoutAreReadWithTheirValues) {
  const ResType type = PartUnitsInches() ? FourCC("EngX") : FourCC("MetX");
  EngravingParams want = DefaultEngravingParams(PartUnitsInches());
  std::strncpy(want.fontFile, kSans, 255);
  want.height = 3.5;
  want.anchor = 2;
  want.lineSpacing = 1.75;
  want.lineOrder = 0;
  uint8_t current[874];
  EncodeEngravingParams(want, current);
  struct Case {
    int32_t size;
    size_t tail;
  };
  for (const Case& c : {Case{870, 796}, Case{878, 804}}) {
    ResetDefaultsFile();
    Handle h = NewHandle(c.size);
    std::memset(*h, 0x55, size_t(c.size));
    std::memcpy(*h, current, 792);
    std::memcpy(*h + c.tail, current + 800, 74);
    AddDefaultResCk(h, type, kEngravingDefaultsId, kEngravingDefaultsName);
    EngravingParams got;
    GetEngravingDefaults(&got);
    EXPECT_STREQ(got.fontFile, kSans) << c.size;
    EXPECT_EQ(+got.height, 3.5) << c.size;
    EXPECT_EQ(+got.anchor, 2) << c.size;
    EXPECT_EQ(+got.lineSpacing, 1.75) << c.size;
    EXPECT_EQ(+got.lineOrder, 0) << c.size;
    EXPECT_EQ(GetHandleSize(GetDefaultRes(type, kEngravingDefaultsId)), c.size);
  }
}

TEST_F(Engraving, CapitalAIsTheHeightAndStartsAtTheBasePoint) {
  Store("A");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made m = Collect();
  ASSERT_GT(m.points.size(), 0u);
  EXPECT_NEAR(m.maxY - m.minY, 10.0, 1e-9);
  // Anchor 6, direction 0: the ink starts at the base point's x, the baseline is its y.
  EXPECT_NEAR(m.minX, 3.0, 1e-9);
  EXPECT_NEAR(m.minY, -2.0, 1e-9);
  for (const trPoint& p : m.points) EXPECT_EQ(+p.z, 0.25);
}

TEST_F(Engraving, TopRightAnchorEndsTheLongestLineAndTouchesTheTop) {
  Store("AO\rA", 2);
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made m = Collect();
  EXPECT_NEAR(m.maxX, 3.0, 1e-9);
  EXPECT_NEAR(m.maxY, -2.0, 1e-9);
}

namespace {
std::vector<std::pair<double, double>> Positions(const std::vector<trPoint>& pts, size_t from) {
  std::vector<std::pair<double, double>> out;
  for (size_t i = from; i < pts.size(); ++i) out.emplace_back(double(pts[i].x), double(pts[i].y));
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

TEST_F(Engraving, CarriageReturnsMakeLinesAndLineFeedsDrawNothing) {
  uint16_t upem;
  const FtGlyph a = FreeTypeGlyph('A', &upem);
  Store("A");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made one = Collect();
  Store("A\r\rA");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made three = Collect();
  EXPECT_EQ(three.points.size(), 3 * one.points.size());
  // Three lines, the middle one empty; anchored at the bottom, the last line sits on the base
  // point and the first two line pitches above it.
  int16_t asc, desc, gap;
  {
    TTSetCurrentFolder("/usr/share/fonts");
    TTSetCurrentFontFile(kSans);
    TTFontImage* image = TTReadFontFile();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(TTVerticalMetrics(image, &asc, &desc, &gap));
    TTFreeFontFile(image);
  }
  const double scale = 10.0 / ((a.box.yMax - a.box.yMin) * 120.0 / upem);
  const double pitch = scale * ((asc - desc) * 120.0 / upem + std::abs(gap * 120.0 / upem));
  EXPECT_NEAR(three.minY, -2.0, 1e-9);
  EXPECT_NEAR(three.maxY, -2.0 + 2 * pitch + 10.0, 1e-9);
  // A line feed between the letters: the same geometry as the letters side by side.
  Store("AA");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made side = Collect();
  Store("A\nA");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made lf = Collect();
  EXPECT_EQ(Positions(lf.points, side.points.size()), Positions(side.points, three.points.size()));
}

TEST_F(Engraving, DirectionsPlaceTheSecondGlyphWhereTheyWrite) {
  // "AI": the A's points are made first; the I follows to the right, to the left, above or
  // below, by an advance or by a line height.
  Store("A");
  ASSERT_EQ(BuildEngravingText(), 0);
  const size_t aPoints = Collect().points.size();
  struct Case {
    int32_t direction;
    double dx, dy;  // sign of the I's centre minus the A's
  };
  const Case cases[] = {{0, 1, 0}, {1, -1, 0}, {2, 0, 1}, {3, 0, -1}};
  size_t from = aPoints;
  for (const Case& c : cases) {
    Store("AI");
    EngravingParams p = params;
    p.direction = c.direction;
    StoreEngravingRecord(p);
    ASSERT_EQ(BuildEngravingText(), 0);
    const Made m = Collect();
    ASSERT_EQ(m.points.size(), from + aPoints + 4) << c.direction;
    double ax = 0, ay = 0, ix = 0, iy = 0;
    for (size_t i = from; i < from + aPoints; ++i) ax += m.points[i].x / aPoints, ay += m.points[i].y / aPoints;
    for (size_t i = from + aPoints; i < m.points.size(); ++i) ix += m.points[i].x / 4, iy += m.points[i].y / 4;
    from = m.points.size();
    SCOPED_TRACE(c.direction);
    if (c.dx != 0) EXPECT_GT((ix - ax) * c.dx, 5.0);
    else EXPECT_NEAR(ix, ax, 3.5);
    if (c.dy != 0) EXPECT_GT((iy - ay) * c.dy, 10.0);
    else EXPECT_NEAR(iy, ay, 3.5);
  }
}

TEST_F(Engraving, AOgFollowsFreeTypesOutlines) {
  uint16_t upem = 0;
  const FtGlyph A = FreeTypeGlyph('A', &upem), O = FreeTypeGlyph('O', &upem), g = FreeTypeGlyph('g', &upem);
  Store("AOg");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made m = Collect();
  // Every closed contour shares its start and end point: as many points as entities, and as
  // many entities as FreeType's outlines have segments.
  EXPECT_EQ(m.entities(), A.segments + O.segments + g.segments);
  EXPECT_EQ(int32_t(m.points.size()), m.entities());
  EXPECT_EQ(m.lines + m.curves, m.entities());
  // Glyph boxes: FreeType's exact boxes in font units, placed at their pens.
  const double k = 120.0 / upem * (10.0 / ((A.box.yMax - A.box.yMin) * 120.0 / upem));
  const double x0 = 3.0 - A.lsb * k;
  const double pens[3] = {x0, x0 + A.advance * k, x0 + (A.advance + O.advance) * k};
  const FtGlyph* glyphs[3] = {&A, &O, &g};
  for (int i = 0; i < 3; ++i) {
    const FT_BBox& b = glyphs[i]->box;
    double lo = 1e300, hi = -1e300, bottom = 1e300, top = -1e300;
    for (const trPoint& p : m.points) {
      // A point belongs to the glyph whose box holds it (the three boxes do not overlap here).
      const double x = p.x, y = p.y;
      if (x < pens[i] + b.xMin * k - 1e-6 || x > pens[i] + b.xMax * k + 1e-6) continue;
      lo = std::min(lo, x), hi = std::max(hi, x);
      bottom = std::min(bottom, y), top = std::max(top, y);
    }
    SCOPED_TRACE(i);
    EXPECT_NEAR(lo, pens[i] + b.xMin * k, xAccuracy);
    EXPECT_NEAR(hi, pens[i] + b.xMax * k, xAccuracy);
    EXPECT_NEAR(bottom, -2.0 + b.yMin * k, xAccuracy);
    EXPECT_NEAR(top, -2.0 + b.yMax * k, xAccuracy);
  }
}

TEST_F(Engraving, ClosedContourSharesOnePointJoinedToBothEntities) {
  Store("O");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made m = Collect();
  ASSERT_EQ(int32_t(m.points.size()), m.entities());
  for (size_t i = 0; i < m.points.size(); ++i) {
    const trPoint& p = m.points[i];
    SCOPED_TRACE(m.pointSlots[i]);
    EXPECT_EQ(+p.joined, 1);
    EXPECT_TRUE(IsValidGeo(GeoRef(p.ref1)));
    EXPECT_TRUE(IsValidGeo(GeoRef(p.ref2)));
    EXPECT_FALSE(GeoRef(p.ref1) == GeoRef(p.ref2));
    const GeoRef me = MakeGeoRef(m.pointSlots[i], kGeoPoint);
    // Each entity names the point at one of its ends.
    for (const GeoRef e : {GeoRef(p.ref1), GeoRef(p.ref2)}) EXPECT_TRUE(GetGeoConnect(e, 1) == me || GetGeoConnect(e, 2) == me);
  }
}

TEST_F(Engraving, OneBuildIsOneUndoStepThatUndoTakesBackWhole) {
  Store("A");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made first = Collect();
  const int32_t steps = UndoHistoryCount();
  Store("Og");
  ASSERT_EQ(BuildEngravingText(), 0);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  EXPECT_GT(Collect().points.size(), first.points.size());
  UndoLastStep();
  const Made back = Collect();
  EXPECT_EQ(back.points.size(), first.points.size());
  EXPECT_EQ(back.entities(), first.entities());
}

TEST_F(Engraving, MissingFontDrawsNothing) {
  Store("A", 6, "truetype/dejavu/NoSuchFont.ttf");
  EXPECT_EQ(BuildEngravingText(), -7);
  EXPECT_EQ(Collect().points.size(), 0u);
}

TEST_F(Engraving, TheEngravingContextCapturesWhatTheBuildMade) {
  Store("A");
  ASSERT_EQ(BuildEngravingText(), 0);  // something already there
  const Made before = Collect();
  Store("O");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made after = Collect();
  const auto& got = TheEngravingContext().captured();
  EXPECT_FALSE(TheEngravingContext().capturing());
  EXPECT_EQ(int32_t(got.size()), int32_t(after.points.size() - before.points.size()) + after.entities() - before.entities());
  for (const GeoRef& r : got) EXPECT_TRUE(IsValidGeo(r));
}

TEST_F(Engraving, BentTextSitsOnTheCircleAboutTheBasePoint) {
  // A centred I on a circle of radius 50 about the base point: at 90 degrees it stands upright
  // above the centre, at 0 degrees it lies on its right. The glyph turns about the middle of its
  // advance, which is the middle of its ink only for equal side bearings.
  uint16_t upem;
  const FtGlyph A = FreeTypeGlyph('A', &upem), I = FreeTypeGlyph('I', &upem);
  ASSERT_EQ(I.lsb, I.advance - I.box.xMax);
  const double k = 10.0 / (A.box.yMax - A.box.yMin);
  const double tall = (I.box.yMax - I.box.yMin) * k;
  struct Case {
    double angle;
    double Made::*low;
    double expected;
  };
  const Case cases[] = {{90, &Made::minY, -2.0 + 50}, {0, &Made::minX, 3.0 + 50}};
  size_t before = 0;
  for (const Case& c : cases) {
    Store("I", 7);
    EngravingParams p = params;
    p.arcMode = 0;
    p.arcRadius = 50;
    p.angle = c.angle;
    p.justification = 1;
    StoreEngravingRecord(p);
    ASSERT_EQ(BuildEngravingText(), 0);
    const Made all = Collect();
    Made m;
    for (size_t i = before; i < all.points.size(); ++i) {
      const double x = all.points[i].x, y = all.points[i].y;
      m.minX = std::min(m.minX, x), m.maxX = std::max(m.maxX, x);
      m.minY = std::min(m.minY, y), m.maxY = std::max(m.maxY, y);
    }
    before = all.points.size();
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(m.*c.low, c.expected, 1e-9);
    const double across = c.angle == 90 ? m.maxY - m.minY : m.maxX - m.minX;
    EXPECT_NEAR(across, tall, 1e-9);
    const double centre = c.angle == 90 ? (m.minX + m.maxX) / 2 - 3.0 : (m.minY + m.maxY) / 2 + 2.0;
    EXPECT_NEAR(centre, 0.0, 1e-9);
  }
}

TEST_F(Engraving, VerticalBentTextIsHorizontalBentTextWithTheAnchorTurned) {
  // Each vertical bent layout draws exactly what its horizontal counterpart draws.
  struct Layout {
    int32_t direction, arcMode, anchor;
  };
  const std::pair<Layout, Layout> cases[] = {
      {{2, 0, 6}, {0, 0, 0}},  // turn B: (row 2, column 0) to (0, 0)
      {{3, 0, 6}, {1, 0, 0}},
      {{2, 2, 6}, {1, 0, 8}},  // turn A: (row 2, column 0) to (2, 2)
      {{3, 2, 4}, {0, 0, 4}},  // the centre stays
  };
  size_t from = 0;
  auto build = [&](const Layout& l) {
    Store("AI\rO", l.anchor);
    EngravingParams p = params;
    p.direction = l.direction;
    p.arcMode = l.arcMode;
    p.arcRadius = 40;
    p.angle = 30;
    StoreEngravingRecord(p);
    EXPECT_EQ(BuildEngravingText(), 0);
    const Made m = Collect();
    auto out = Positions(m.points, from);
    from = m.points.size();
    return out;
  };
  for (const auto& [vertical, horizontal] : cases) {
    const auto a = build(vertical), b = build(horizontal);
    SCOPED_TRACE(vertical.direction * 100 + vertical.arcMode * 10 + vertical.anchor);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 0u);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].first, b[i].first, 1e-9);
      EXPECT_NEAR(a[i].second, b[i].second, 1e-9);
    }
  }
}

namespace {
// A font marked by name ID 0: glyph 'A' (1) is a square whose bottom edge is a quadratic with its
// control point on the chord; glyph 'B' (2) a quarter-round bulge; glyph 'I' (3) an open stroke.
std::string MarkedFont(const std::string& dir, const std::u16string& marks) {
  using namespace ttfix;
  Font f;
  f.glyphs.push_back({});
  f.glyphs.push_back(SimpleGlyph({{{0, 0}, {100, 0, false}, {200, 0}, {200, 200}, {0, 200}}}));
  f.glyphs.push_back(SimpleGlyph({{{0, 0}, {200, 0, false}, {200, 200}}}));
  f.glyphs.push_back(SimpleGlyph({{{0, 0}, {0, 200}}}));
  f.hmetrics = {{300, 0}, {300, 0}, {300, 0}, {300, 0}};
  f.cmap = Cmap(Format4({{'A', 'B', 1}, {'I', 'I', 3}}));
  f.name = NameTable({{3, 1, 1033, 0, marks}, {3, 1, 1033, 4, u"Marked"}});
  const Bytes b = FontFile(f);
  const std::string path = dir + "marked.ttf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return path;
}
}  // namespace

TEST_F(Engraving, UseArcsTurnsStraightCurvesIntoLinesAndBulgesIntoArcs) {
  SaveFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, dir_.c_str(), "");
  ASSERT_EQ(EngravingFontsFolder() + (EngravingFontsFolder().back() == '/' ? "" : "/"), dir_);
  MarkedFont(dir_, u"Use Arcs");
  Store("A", 6, "marked.ttf");
  ASSERT_EQ(BuildEngravingText(), 0);
  Made m = Collect();
  EXPECT_EQ(m.lines, 4);
  EXPECT_EQ(m.circles + m.curves, 0);
  EXPECT_EQ(m.points.size(), 4u);  // the straight curve left one end point
  Store("B", 6, "marked.ttf");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made n = Collect();
  EXPECT_EQ(n.circles - m.circles, 1);
  EXPECT_EQ(n.curves, 0);
}

TEST_F(Engraving, OpenPathFontsGiveOpenStrokes) {
  SaveFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, dir_.c_str(), "");
  MarkedFont(dir_, u"Open Paths Use Arcs");
  Store("I", 6, "marked.ttf");
  ASSERT_EQ(BuildEngravingText(), 0);
  const Made m = Collect();
  ASSERT_EQ(m.lines, 1);
  ASSERT_EQ(m.points.size(), 2u);
  // Both ends of the stroke name its only entity in both slots.
  for (const trPoint& p : m.points) {
    EXPECT_EQ(+p.joined, 1);
    EXPECT_EQ(+p.ref1.type, kGeoLine);
    EXPECT_TRUE(GeoRef(p.ref1) == GeoRef(p.ref2));
  }
}

TEST_F(Engraving, ACollectionsMemberIsChosenByTheFontName) {
  using namespace ttfix;
  // Two members whose A differ: one square, or two.
  auto member = [](const char16_t* name, int squares) {
    Font f;
    f.glyphs.push_back({});
    std::vector<Contour> contours;
    for (int i = 0; i < squares; ++i)
      contours.push_back({{int16_t(300 * i), 0}, {int16_t(300 * i), 200}, {int16_t(300 * i + 200), 200}, {int16_t(300 * i + 200), 0}});
    f.glyphs.push_back(SimpleGlyph(contours));
    f.hmetrics = {{700, 0}, {700, 0}};
    f.cmap = Cmap(Format4({{'A', 'A', 1}}));
    f.name = NameTable({{3, 1, 1033, 4, name}});
    return f;
  };
  const Bytes b = Collection({member(u"Pair One", 1), member(u"Pair Two", 2)});
  std::ofstream(dir_ + "pair.ttc", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  SaveFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, dir_.c_str(), "");
  struct Case {
    const char* name;
    int32_t lines;  // made by this build
  };
  // No member of the name: the collection's own header holds no tables, nothing is drawn.
  const Case cases[] = {{"pair two", 8}, {"Pair One", 4}, {"Pair Three", 0}};
  int32_t before = 0;
  for (const Case& c : cases) {
    Store("A", 6, "pair.ttc");
    EngravingParams p = params;
    std::strcpy(p.fontName, c.name);
    StoreEngravingRecord(p);
    const int32_t result = BuildEngravingText();
    const int32_t lines = Collect().lines;
    EXPECT_EQ(lines - before, c.lines) << c.name;
    EXPECT_EQ(result, c.lines ? 0 : -8) << c.name;
    before = lines;
    EXPECT_EQ(TTMemberOffset(), 0u);
  }
}

TEST_F(Engraving, ChosenFontsFolderIsWhereTheBuildReadsFonts) {
  EXPECT_EQ(EngravingFontsFolder(), kSystemFontsFolder);
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  std::filesystem::create_directories(dir_ + "myfonts");
  MarkedFont(dir_ + "myfonts/", u"Use Arcs");
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "myfonts/").c_str(), "");
  ChooseFontsFolder();
  EXPECT_EQ(EngravingFontsFolder(), dir_ + "myfonts/");
  Store("A", 6, "marked.ttf");
  EXPECT_EQ(BuildEngravingText(), 0);
  EXPECT_EQ(Collect().lines, 4);
  // A cancelled choice keeps the folder.
  ChooseFontsFolder();
  EXPECT_EQ(EngravingFontsFolder(), dir_ + "myfonts/");
  UnloadFileDialogModule();
}

TEST_F(Engraving, PluginTextLengthsAndResult) {
  EXPECT_EQ(EngraveTextFromPlugin(""), -1);
  EXPECT_EQ(EngraveTextFromPlugin(std::string(256, 'A').c_str()), -1);
  Store("x", 6, "truetype/dejavu/NoSuchFont.ttf");
  EXPECT_EQ(EngraveTextFromPlugin("A"), -1);  // the build failed
  Store("x");
  EXPECT_EQ(EngraveTextFromPlugin("AO"), 0);
  LoadEngravingParams();
  EXPECT_STREQ(EngravingWorkingCopy().text, "AO");
  EXPECT_GT(Collect().points.size(), 0u);
}

TEST(EngravingPalette, TextItemGrowsToOneLineAndGetsItsRectangleBack) {
  static EngravingItemRect rect{10, 20, 200, 300};
  EngravingPaletteHooks h;
  h.getTextItemRect = [](EngravingItemRect* r) {
    *r = rect;
    return true;
  };
  h.setTextItemRect = [](const EngravingItemRect& r) { rect = r; };
  h.textLineHeight = [] { return int16_t(14); };
  SetEngravingPaletteHooks(h);
  SetEngravingTextItemRect(true);
  EXPECT_EQ(rect.bottom, 10 + 14 + 2);
  EXPECT_EQ(rect.right, 300);
  SetEngravingTextItemRect(false);
  EXPECT_EQ(rect.bottom, 200);
  SetEngravingPaletteHooks({});
}
