// Solid thumbnails: the packed row pieces, the tint remappings and stripes, damaged stored
// pictures and a picture kept through saving the part.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_thumbnails.h"

namespace solidtest {
namespace {

// An 8-bit port of rows x columns, every pixel `fill`.
struct Port {
  CGrafPtr p = nullptr;
  Port(int16_t rows, int16_t columns, uint8_t fill = 0) {
    const Rect r{0, 0, rows, columns};
    p = NewOffscreenPort(&r, 8);
    EXPECT_NE(p, nullptr);
    for (int16_t v = 0; v < rows; ++v) std::memset(Row(v), fill, size_t(columns));
  }
  ~Port() { DisposeOffscreenPort(p); }
  uint8_t* Row(int32_t v) const {
    PixMap* pm = *p->portPixMap;
    return reinterpret_cast<uint8_t*>(pm->baseAddr) + size_t(v) * size_t(pm->rowBytes & 0x3FFF);
  }
  uint8_t& At(int32_t v, int32_t h) const { return Row(v)[h]; }
  std::vector<uint8_t> All(int16_t rows, int16_t columns) const {
    std::vector<uint8_t> b;
    for (int16_t v = 0; v < rows; ++v) b.insert(b.end(), Row(v), Row(v) + columns);
    return b;
  }
};

std::vector<uint8_t>& Picture(int32_t solid) {
  return OpenSolidInfo().entries[size_t(FindSolidInfo(GetSolidBiId(solid)))].picture;
}

using SolidThumbnails = SolidTableTest;

TEST_F(SolidThumbnails, ARowIsPackedInPiecesOf127Bytes) {
  const int32_t s = AddBlock("b");
  Port port(1, 200, 5);
  ASSERT_TRUE(StoreSolidPicture(s, port.p, 0));
  // Rows 1, columns 200, then a run of 127 fives and a run of 73 fives, each its own piece
  // (a single PackBits stream of the row would be runs of 128 and 72).
  const std::vector<uint8_t> expected{1, 0, 200, 0, uint8_t(1 - 127), 5, uint8_t(1 - 73), 5};
  EXPECT_EQ(Picture(s), expected);
  Port back(1, 200, 0);
  ASSERT_TRUE(DrawSolidPictureTinted(s, back.p, 0));
  EXPECT_EQ(back.All(1, 200), std::vector<uint8_t>(200, 5));
}

TEST_F(SolidThumbnails, StoringAndDrawingMapBetweenTheTintRampAndTheBaseRamp) {
  struct Case {
    int16_t tint;
    uint8_t shown;   // the pixel in the tint's ramp
    uint8_t stored;  // the base-ramp pixel it is kept as
  };
  const Case cases[] = {
      {4, 220, 16}, {4, 221, 18}, {4, 232, 40}, {4, 245, 66},
      {1, 67, 16},  {2, 130, 28}, {3, 219, 66}, {0, 40, 40},
  };
  const int32_t s = AddBlock("b");
  for (const Case& c : cases) {
    Port port(2, 3, c.shown);
    ASSERT_TRUE(StoreSolidPicture(s, port.p, c.tint));
    Port plain(2, 3, 0);
    ASSERT_TRUE(DrawSolidPictureTinted(s, plain.p, 0));
    EXPECT_EQ(plain.At(1, 2), c.stored) << c.tint << " " << int(c.shown);
    Port tinted(2, 3, 0);
    ASSERT_TRUE(DrawSolidPictureTinted(s, tinted.p, c.tint));
    EXPECT_EQ(tinted.At(1, 2), c.shown) << c.tint << " " << int(c.shown);
  }
}

TEST_F(SolidThumbnails, TheHalfRampTakesBothNeighboursOfTheBaseRamp) {
  const int32_t s = AddBlock("b");
  for (int k = 0; k < 25; ++k) {
    Port port(1, 2, 0);
    port.At(0, 0) = uint8_t(16 + 2 * k);
    port.At(0, 1) = uint8_t(16 + 2 * k + 1);
    ASSERT_TRUE(StoreSolidPicture(s, port.p, 0));
    Port out(1, 2, 0);
    ASSERT_TRUE(DrawSolidPictureTinted(s, out.p, 4));
    EXPECT_EQ(out.At(0, 0), 220 + k) << k;
    EXPECT_EQ(out.At(0, 1), 220 + k) << k;
  }
}

TEST_F(SolidThumbnails, TwoTintsAreDrawnAsDiagonalStripes) {
  const int32_t s = AddBlock("b");
  Port port(16, 32, 20);  // base-ramp position 4
  ASSERT_TRUE(StoreSolidPicture(s, port.p, 0));
  Port out(16, 32, 0);
  ASSERT_TRUE(DrawSolidPicture(s, out.p, 1, 3));
  const uint8_t ramp1 = 67 + 4, ramp3 = 169 + 4;
  for (int c = 0; c < 32; ++c) {
    const int m = c % 16;
    EXPECT_EQ(out.At(0, c), (m < 4 || m >= 12) ? ramp3 : ramp1) << c;
  }
  // Row 4 (0xFF00): the first tint in the low eight bit positions' columns.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(out.At(4, c), c >= 8 ? ramp3 : ramp1) << c;
  // Row 12 (0x00FF): the other way round.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(out.At(12, c), c < 8 ? ramp3 : ramp1) << c;
  // The same tint twice is no stripe.
  Port same(16, 32, 0);
  ASSERT_TRUE(DrawSolidPicture(s, same.p, 2, 2));
  EXPECT_EQ(same.All(16, 32), std::vector<uint8_t>(16 * 32, 118 + 4));
}

TEST_F(SolidThumbnails, PixelsOutsideTheBaseRampNeverChange) {
  const int32_t s = AddBlock("b");
  const uint8_t outside[] = {0, 1, 15, 67, 118, 200, 219, 220, 245, 255};
  Port port(1, 10, 0);
  for (int i = 0; i < 10; ++i) port.At(0, i) = outside[i];
  ASSERT_TRUE(StoreSolidPicture(s, port.p, 0));
  const int16_t pairs[][2] = {{0, 0}, {1, 3}, {4, 4}, {2, 0}};
  for (const auto& t : pairs) {
    Port out(1, 10, 7);
    ASSERT_TRUE(DrawSolidPicture(s, out.p, t[0], t[1]));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out.At(0, i), outside[i]) << t[0] << t[1] << " " << i;
  }
}

TEST_F(SolidThumbnails, NoPictureDrawsNothing) {
  const int32_t s = AddBlock("b");
  Port out(4, 4, 9);
  EXPECT_FALSE(DrawSolidPicture(s, out.p, 1, 2));
  EXPECT_FALSE(DrawSolidPicture(999, out.p, 0, 0));
  EXPECT_EQ(out.All(4, 4), std::vector<uint8_t>(16, 9));
  // Cleared again after one was stored.
  Port in(4, 4, 30);
  ASSERT_TRUE(StoreSolidPicture(s, in.p, 0));
  ClearSolidPicture(s);
  EXPECT_FALSE(DrawSolidPictureTinted(s, out.p, 0));
  EXPECT_EQ(out.All(4, 4), std::vector<uint8_t>(16, 9));
}

TEST_F(SolidThumbnails, ADamagedStoredPictureDrawsNothing) {
  const int32_t s = AddBlock("b");
  // A good picture: 2 rows of 3 literal bytes.
  const std::vector<uint8_t> good{2, 0, 3, 0, 2, 20, 21, 22, 2, 23, 24, 25};
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {
      {"header only", {2, 0}},
      {"last piece cut short", {2, 0, 3, 0, 2, 20, 21, 22, 2, 23, 24}},
      {"a piece that unpacks past its row", {2, 0, 3, 0, 3, 20, 21, 22, 23, 2, 23, 24, 25}},
      {"a run past its row", {2, 0, 3, 0, uint8_t(-3), 20, 2, 23, 24, 25}},
      {"rows beyond the block", {0xFF, 0x7F, 3, 0, 2, 20, 21, 22}},
      {"columns beyond the block", {1, 0, 0xFF, 0x7F, 2, 20, 21, 22}},
      {"negative rows", {0xFE, 0xFF, 3, 0, 2, 20, 21, 22}},
  };
  Port out(4, 4, 9);
  Picture(s) = good;
  ASSERT_TRUE(DrawSolidPictureTinted(s, out.p, 0));
  EXPECT_EQ(out.At(1, 2), 25);
  for (const Case& c : cases) {
    Port fresh(4, 4, 9);
    Picture(s) = c.block;
    EXPECT_FALSE(DrawSolidPicture(s, fresh.p, 1, 3)) << c.what;
    EXPECT_EQ(fresh.All(4, 4), std::vector<uint8_t>(16, 9)) << c.what;
  }
}

TEST_F(SolidThumbnails, APictureLargerThanTheMapIsClippedToIt) {
  const int32_t s = AddBlock("b");
  Port in(3, 5, 0);
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 5; ++h) in.At(v, h) = uint8_t(16 + 5 * v + h);
  ASSERT_TRUE(StoreSolidPicture(s, in.p, 0));
  Port out(2, 2, 0);
  ASSERT_TRUE(DrawSolidPictureTinted(s, out.p, 0));
  EXPECT_EQ(out.All(2, 2), (std::vector<uint8_t>{16, 17, 21, 22}));
}

TEST_F(SolidThumbnails, OnlyEightBitPortsAreStoredOrDrawn) {
  const int32_t s = AddBlock("b");
  const Rect r{0, 0, 4, 4};
  CGrafPtr deep = NewOffscreenPort(&r, 32);
  ASSERT_NE(deep, nullptr);
  EXPECT_FALSE(StoreSolidPicture(s, deep, 0));
  Port in(4, 4, 30);
  ASSERT_TRUE(StoreSolidPicture(s, in.p, 0));
  EXPECT_FALSE(DrawSolidPictureTinted(s, deep, 0));
  DisposeOffscreenPort(deep);
}

TEST_F(SolidThumbnails, APictureIsKeptThroughSavingThePart) {
  const int32_t s = AddBlock("b");
  Port in(20, 150, 0);
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 150; ++h) in.At(v, h) = uint8_t(16 + (v * 7 + h / 3) % 51);
  ASSERT_TRUE(StoreSolidPicture(s, in.p, 0));
  Port before(20, 150, 0);
  ASSERT_TRUE(DrawSolidPicture(s, before.p, 1, 3));
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  Port after(20, 150, 0);
  ASSERT_TRUE(DrawSolidPicture(s, after.p, 1, 3));
  EXPECT_EQ(after.All(20, 150), before.All(20, 150));
}

std::vector<uint8_t>& Mask(int32_t solid) {
  return OpenSolidInfo().entries[size_t(FindSolidInfo(GetSolidBiId(solid)))].mask;
}

// An L of two rectangles: rows 0-1 columns 0-3, rows 2-3 columns 0-1.
RgnHandle LShape() {
  RgnHandle a = NewRgn(), b = NewRgn();
  SetRectRgn(a, 0, 0, 4, 2);
  SetRectRgn(b, 0, 2, 2, 4);
  UnionRgn(a, b, a);
  DisposeRgn(b);
  return a;
}

// Its record worked by hand: size 12 + 2 bands of 5 values, box (0, 0, 4, 4), then
// {top, bottom, span count, left, right} of each band, every field little-endian.
const std::vector<uint8_t> kLShapeBytes{32, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0,  //
                                        0, 0, 2, 0, 1, 0, 0, 0, 4, 0,          //
                                        2, 0, 4, 0, 1, 0, 0, 0, 2, 0};

void SetThumbRect(int32_t solid, int16_t top, int16_t left, int16_t bottom, int16_t right) {
  SolidRec* r = GetSolidRecPtr(solid);
  r->thumbRect[0] = top;
  r->thumbRect[1] = left;
  r->thumbRect[2] = bottom;
  r->thumbRect[3] = right;
}

TEST_F(SolidThumbnails, WithoutAMaskTheThumbRectangleAtTheOriginIsTheMask) {
  const int32_t s = AddBlock("b");
  SetThumbRect(s, 10, 20, 42, 60);  // 32 rows, 40 columns
  RgnHandle m = GetSolidMaskRegion(s);
  ASSERT_NE(m, nullptr);
  const Rect box = (**m).rgnBBox;
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 32);
  EXPECT_EQ(box.right, 40);
  EXPECT_EQ(RgnBandCount(m), 1);
  DisposeRgn(m);
  EXPECT_EQ(GetSolidMaskRegion(99), nullptr);
}

TEST_F(SolidThumbnails, AMaskIsKeptFlattenedAndComesBackAsACopy) {
  const int32_t s = AddBlock("b");
  SetThumbRect(s, 0, 0, 50, 50);
  RgnHandle l = LShape();
  SetSolidMaskRegion(s, l);
  EXPECT_EQ(Mask(s), kLShapeBytes);
  RgnHandle m = GetSolidMaskRegion(s);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m, l);
  EXPECT_TRUE(EqualRgn(m, l));
  EXPECT_TRUE(PtInRgn(Point{1, 3}, m));   // v 1, h 3: the long arm
  EXPECT_FALSE(PtInRgn(Point{3, 3}, m));  // v 3, h 3: outside the L
  DisposeRgn(m);
  DisposeRgn(l);

  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(Mask(s), kLShapeBytes);

  SetSolidMaskRegion(s, nullptr);
  EXPECT_TRUE(Mask(s).empty());
  m = GetSolidMaskRegion(s);
  EXPECT_EQ((**m).rgnBBox.right, 50);
  EXPECT_EQ(RgnBandCount(m), 1);
  DisposeRgn(m);
}

TEST_F(SolidThumbnails, ADamagedStoredMaskGivesThePictureRectangle) {
  const int32_t s = AddBlock("b");
  SetThumbRect(s, 0, 0, 8, 6);
  auto with = [](size_t at, uint8_t v) {
    std::vector<uint8_t> b = kLShapeBytes;
    b[at] = v;
    return b;
  };
  std::vector<uint8_t> cut(kLShapeBytes.begin(), kLShapeBytes.end() - 2);
  std::vector<uint8_t> longer = kLShapeBytes;
  longer.insert(longer.end(), {0, 0});
  const std::vector<std::vector<uint8_t>> damaged{
      with(0, 200),              // size beyond the block
      cut,                       // the block ends inside a band
      longer,                    // bytes past the record's size
      with(16, 9),               // a span count running past the record
      with(24, 1),               // second band's bottom above its top
      with(20, 0),               // first band's span empty (right 0 = left 0)
      with(4, 1),                // a box that is not the bands' box
      {1, 2, 3},                 // shorter than a record's head
  };
  for (size_t k = 0; k < damaged.size(); ++k) {
    Mask(s) = damaged[k];
    RgnHandle m = GetSolidMaskRegion(s);
    ASSERT_NE(m, nullptr) << k;
    EXPECT_EQ((**m).rgnBBox.bottom, 8) << k;
    EXPECT_EQ((**m).rgnBBox.right, 6) << k;
    EXPECT_EQ(RgnBandCount(m), 1) << k;
    DisposeRgn(m);
  }
  // A region record claiming more bytes than its handle holds is not stored: no mask.
  RgnHandle bad = LShape();
  (**bad).rgnSize = 400;
  SetSolidMaskRegion(s, bad);
  EXPECT_TRUE(Mask(s).empty());
  (**bad).rgnSize = 32;
  DisposeRgn(bad);
}

// A renderer that paints the port's left half in base-ramp pixel 40 and its right half black
// (255), or refuses.
bool gRendererRefuses = false;
int32_t gRenderedSolid = 0;
bool HalfRenderer(int32_t solid, CGrafPtr port) {
  gRenderedSolid = solid;
  if (gRendererRefuses) return false;
  PixMap* pm = *port->portPixMap;
  for (int v = 0; v < 200; ++v) {
    uint8_t* row = reinterpret_cast<uint8_t*>(pm->baseAddr) + size_t(v) * size_t(pm->rowBytes & 0x3FFF);
    std::memset(row, 40, 100);
    std::memset(row + 100, 255, 100);
  }
  return true;
}

// The thumbnail is rendered into the picture port and stored from it with tint 0, so that it is
// drawn back tinted; without a renderer, the port or a solid, or when the renderer refuses,
// nothing is stored and an earlier picture stays.
TEST_F(SolidThumbnails, AThumbnailIsRenderedIntoThePicturePortAndStored) {
  const int32_t s = AddBlock("b");
  SetSolidThumbnailRenderer(nullptr);
  OpenSolidPicturePort();
  EXPECT_FALSE(RenderSolidThumbnail(s)) << "no renderer";
  SetSolidThumbnailRenderer(HalfRenderer);
  gRendererRefuses = false;
  gRenderedSolid = 0;
  EXPECT_FALSE(RenderSolidThumbnail(s + 5)) << "a free slot";
  EXPECT_EQ(gRenderedSolid, 0);
  const size_t entries = OpenSolidInfo().entries.size();
  EXPECT_FALSE(StoreSolidPicture(s + 5, SolidPicturePort(), 0)) << "a free slot keeps no picture";
  EXPECT_EQ(OpenSolidInfo().entries.size(), entries);
  ASSERT_TRUE(RenderSolidThumbnail(s));
  EXPECT_EQ(gRenderedSolid, s);
  Port back(200, 200, 0);
  ASSERT_TRUE(DrawSolidPictureTinted(s, back.p, 3));
  EXPECT_EQ(back.At(10, 10), 40 - 16 + 169) << "tint 3 takes ramp 169 to 219";
  EXPECT_EQ(back.At(10, 150), 255);
  const std::vector<uint8_t> kept = Picture(s);
  gRendererRefuses = true;
  EXPECT_FALSE(RenderSolidThumbnail(s));
  EXPECT_EQ(Picture(s), kept) << "a refused render keeps the picture";
  CloseSolidPicturePort();
  gRendererRefuses = false;
  EXPECT_FALSE(RenderSolidThumbnail(s)) << "no port";
  SetSolidThumbnailRenderer(nullptr);
}

TEST(SolidPicturePort, IsOneEightBitPortOf200By200) {
  OpenSolidPicturePort();
  CGrafPtr p = SolidPicturePort();
  ASSERT_NE(p, nullptr);
  OpenSolidPicturePort();
  EXPECT_EQ(SolidPicturePort(), p);
  EXPECT_EQ((*p->portPixMap)->pixelSize, 8);
  EXPECT_EQ(p->portRect.bottom, 200);
  EXPECT_EQ(p->portRect.right, 200);
  CloseSolidPicturePort();
  EXPECT_EQ(SolidPicturePort(), nullptr);
}

}  // namespace
}  // namespace solidtest
