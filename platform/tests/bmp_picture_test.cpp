// Pictures whose body is a BMP file, drawn by DrawPicture, and the hilite mode's inversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

namespace {

// Pushes the low byte first, whatever the host's own byte order, so 0x1234 goes out as 34 12. The
// BMP fields and the picture head are both built this way.
void Le16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
// Overwrites four bytes in place, low byte first, and does not grow the vector, so `at + 3` must
// already be inside it.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A BMP file written by hand: headers, the colour table (or masks) as given, the rows as given.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                         const std::vector<uint8_t>& table, const std::vector<uint8_t>& rows,
                         uint32_t colourCount = 0) {
  std::vector<uint8_t> v{'B', 'M'};
  // The pixels start after the 14-byte file header, the 40-byte information header and the table.
  // Six colours take 24 bytes, so the offset is 78, and with two 4-byte rows the file size below
  // is 86.
  const uint32_t offset = 14 + 40 + uint32_t(table.size());
  Le32(v, offset + uint32_t(rows.size()));
  Le32(v, 0);
  Le32(v, offset);
  // The information header starts here, at byte 14, with its own length. The damage cases patch
  // fields by their byte position, so the order and width of these writes must stay: pixel offset
  // at 10, width at 18, height at 22, depth at 28, compression at 30, colour count at 46.
  Le32(v, 40);
  Le32(v, uint32_t(width));
  // A negative height keeps its two's complement bits: -2 is stored as 0xFFFFFFFE, which marks
  // rows stored top-down.
  Le32(v, uint32_t(height));
  Le16(v, 1);
  Le16(v, bpp);
  Le32(v, compression);
  Le32(v, uint32_t(rows.size()));
  Le32(v, 2835);
  Le32(v, 2835);
  Le32(v, colourCount);
  Le32(v, 0);
  v.insert(v.end(), table.begin(), table.end());
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

std::vector<uint8_t> Table(const std::vector<uint32_t>& colours) {
  std::vector<uint8_t> t;
  for (uint32_t c : colours) Le32(t, c);  // blue, green, red, 0
  return t;
}

// The 10-byte head (low 16 bits of the body's length, frame 0, 0, height, width), then the body.
PicHandle BmpPict(const std::vector<uint8_t>& bmp, int16_t width, int16_t height) {
  std::vector<uint8_t> bytes;
  // The cast keeps only the low 16 bits, so for a large body this field alone does not give the
  // length; the handle's size does.
  Le16(bytes, uint16_t(bmp.size()));
  Le16(bytes, 0);
  Le16(bytes, 0);
  Le16(bytes, uint16_t(height));
  Le16(bytes, uint16_t(width));
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  // The handle is exactly head plus body, with no slack, so a length or offset that is one byte
  // too large already points outside it. The caller releases it with KillPicture.
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return reinterpret_cast<PicHandle>(h);
}

uint32_t Px(GrafPtr port, int h, int v) {
  // Assumes four bytes a pixel, so it works for 32-bit ports only. The top two bits of rowBytes
  // are masked off because they are not part of the row length. The fourth byte of a pixel is left
  // out, which lets results compare directly with 0xRRGGBB.
  const PixMap& pm = **port->portPixMap;
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(v) * size_t(pm.rowBytes & 0x3FFF);
  return uint32_t(row[h * 4]) | (uint32_t(row[h * 4 + 1]) << 8) | (uint32_t(row[h * 4 + 2]) << 16);
}

RGBColor Rgb(uint32_t v) {
  // Repeating the byte spreads 8 bits over the full 16-bit range: 0xFF becomes 0xFFFF and 0x73
  // becomes 0x7373, and the high byte is still the original value.
  auto up = [](uint32_t c) { return uint16_t((c << 8) | c); };
  return RGBColor{up((v >> 16) & 0xFF), up((v >> 8) & 0xFF), up(v & 0xFF)};
}

// Draws the picture at its frame into a new white 32-bit port; the pixels, row by row.
std::vector<uint32_t> Drawn(PicHandle pic, int16_t width, int16_t height, OSErr* err) {
  // A Rect is top, left, bottom, right, hence height before width.
  const Rect r{0, 0, height, width};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  DrawPicture(pic, &r);
  *err = QDError();
  std::vector<uint32_t> out;
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h) out.push_back(Px(port, h, v));
  // The earlier port is made current again before this one is disposed of, so the current port is
  // not left pointing at a dead one.
  SetPort(saved);
  DisposeOffscreenPort(port);
  return out;
}

// 5 bits of a 16-bit pixel on 8 bits, rounded.
uint32_t Five(uint32_t v) { return (v * 255 + 15) / 31; }

// Rows are padded to a multiple of four bytes, as BMP requires, and `rows` must include that
// padding.
struct DepthCase {
  const char* name;
  uint16_t bpp;
  int32_t height;                 // negative: rows top-down
  std::vector<uint8_t> table;
  std::vector<uint8_t> rows;      // as the file stores them
  std::vector<uint32_t> expected;  // 3 x 2 pixels, top row first
};

// A 3 x 2 image of every depth DrawPicture takes.
std::vector<DepthCase> DepthCases() {
  // Its three channels all differ, so a mix-up of red, green and blue shows, which grey or white
  // would hide.
  const uint32_t odd = 0x804020;
  std::vector<DepthCase> cases;
  // The leftmost pixel is the highest bit: 0x60 is 0110 0000, giving entries 0 1 1, and 0xA0 is
  // 1010 0000, giving 1 0 1.
  cases.push_back({"1 bit", 1, 2, Table({0x112233, 0xFFEEDD}),
                   {0x60, 0, 0, 0,    // bottom row 0 1 1
                    0xA0, 0, 0, 0},   // top row 1 0 1
                   {0xFFEEDD, 0x112233, 0xFFEEDD, 0x112233, 0xFFEEDD, 0xFFEEDD}});
  // The high half of a byte is the left pixel: 0x34 0x50 reads as entries 3, 4, 5 and an unused
  // half, and is the bottom row.
  cases.push_back({"4 bits", 4, 2, Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}),
                   {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0},
                   {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}});
  cases.push_back({"8 bits", 8, 2, Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}),
                   {3, 4, 5, 0, 0, 1, 2, 0},
                   {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}});
  // 5-5-5: red, green, blue / white, black, (16, 8, 4).
  auto p16 = [](uint16_t r, uint16_t g, uint16_t b) { return uint16_t((r << 10) | (g << 5) | b); };
  std::vector<uint8_t> rows16;
  // Three pixels take 6 bytes, so the zero after each three pads the row to 8.
  for (uint16_t px : {p16(31, 31, 31), p16(0, 0, 0), p16(16, 8, 4), uint16_t(0), p16(31, 0, 0), p16(0, 31, 0),
                      p16(0, 0, 31), uint16_t(0)})
    Le16(rows16, px);
  // The rounding in Five makes the last pixel 0x844221: 16 gives 4095 / 31 = 132, 8 gives 66 and 4
  // gives 33.
  cases.push_back({"16 bits", 16, 2, {}, rows16,
                   {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, (Five(16) << 16) | (Five(8) << 8) | Five(4)}});
  // Each row is 9 bytes of blue, green, red triples and 3 of padding; 0x20, 0x40, 0x80 is
  // therefore 0x804020.
  std::vector<uint8_t> rows24{0xFF, 0xFF, 0xFF, 0, 0, 0, 0x20, 0x40, 0x80, 0, 0, 0,
                              0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
  cases.push_back({"24 bits", 24, 2, {}, rows24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}});
  // The same two rows in the opposite order; with the negative height they must give the same
  // picture.
  std::vector<uint8_t> topDown24{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,
                                 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x20, 0x40, 0x80, 0, 0, 0};
  cases.push_back({"24 bits top-down", 24, -2, {}, topDown24,
                   {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}});
  std::vector<uint8_t> rows32;
  // The fourth byte is filled with a non-zero value that must not disturb the colours. Four-byte
  // pixels need no row padding.
  for (uint32_t c : {0xFFFFFFu, 0x000000u, odd, 0xFF0000u, 0x00FF00u, 0x0000FFu}) Le32(rows32, c | 0xAB000000u);
  cases.push_back({"32 bits", 32, 2, {}, rows32, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, odd}});
  return cases;
}

TEST(BmpPictureDrawTest, DrawsEveryDepthAsItsPixels) {
  for (const DepthCase& c : DepthCases()) {
    SCOPED_TRACE(c.name);
    PicHandle pic = BmpPict(Bmp(3, c.height, c.bpp, 0, c.table, c.rows, uint32_t(c.table.size() / 4)), 3, 2);
    EXPECT_EQ(CheckPicture(pic), noErr);
    OSErr err = 1;
    const std::vector<uint32_t> got = Drawn(pic, 3, 2, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(got, c.expected);
    KillPicture(pic);
  }
}

TEST(BmpPictureDrawTest, ScalesToTheDestinationLikeAnyPicture) {
  // Picked by position, so a case inserted earlier in DepthCases would shift it; the depth and
  // height passed to Bmp below must match its rows.
  const DepthCase c = DepthCases()[4];  // 24 bits
  PicHandle pic = BmpPict(Bmp(3, 2, 24, 0, {}, c.rows), 3, 2);
  const Rect r{0, 0, 4, 6};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  SetPort(port);
  DrawPicture(pic, &r);
  // The destination is twice the image both ways, so each source pixel covers a 2 x 2 block: h 5,
  // v 3 comes from index 1 * 3 + 2 = 5.
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 6; ++h) EXPECT_EQ(Px(port, h, v), c.expected[size_t(v / 2) * 3 + size_t(h / 2)]) << h << "," << v;
  DisposeOffscreenPort(port);
  KillPicture(pic);
}

TEST(BmpPictureDrawTest, BodiesOf32KBOrMoreAreReadByTheHandlesSize) {
  // 128 x 96 at 24 bits: 36,918 bytes, more than the head's 16-bit size can tell.
  constexpr int32_t w = 128, h = 96;
  std::vector<uint8_t> rows;
  // No channel overflows: x * 2 reaches 254, y * 2 reaches 190 and x + y reaches 222. Every
  // position has its own colour, so a shifted row or column is noticed.
  auto colour = [](int32_t x, int32_t y) { return uint32_t((x * 2) << 16 | (y * 2) << 8 | ((x + y) & 0xFF)); };
  // Rows go in bottom first. 128 pixels of 3 bytes make 384, already a multiple of four, so no
  // padding is added.
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      rows.push_back(uint8_t(c));
      rows.push_back(uint8_t(c >> 8));
      rows.push_back(uint8_t(c >> 16));
    }
  const std::vector<uint8_t> bmp = Bmp(w, h, 24, 0, {}, rows);
  ASSERT_GT(bmp.size(), 32767u);
  PicHandle pic = BmpPict(bmp, w, h);
  OSErr err = 1;
  const std::vector<uint32_t> got = Drawn(pic, w, h, &err);
  EXPECT_EQ(err, noErr);
  // Mismatches are counted, so a failure gives one message and not up to 12,288.
  size_t wrong = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) wrong += got[size_t(y) * w + size_t(x)] != colour(x, y);
  EXPECT_EQ(wrong, 0u);
  KillPicture(pic);
}

// Damage to a good 3 x 2 picture (8 bits: header, table and rows); offsets are into the body.
struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. It runs before the
  // handle is built, so the head's length follows a resized body, whereas `cut` shortens the
  // finished handle and leaves the head claiming the full length.
  void (*apply)(std::vector<uint8_t>& bmp, int16_t* frameWidth);
  size_t cut;  // bytes taken off the end of the handle
};

TEST(BmpPictureDrawTest, HeadersThatPointPastTheHandleDrawNothing) {
  const DepthCase good = DepthCases()[2];
  // Where a width is damaged to test the rows, the frame width is changed along with it; otherwise
  // the mismatch between frame and image would be enough to refuse the picture.
  const Damage damages[] = {
      {"rows cut short", [](std::vector<uint8_t>&, int16_t*) {}, 1},
      {"only the signature", [](std::vector<uint8_t>& b, int16_t*) { b.resize(2); }, 0},
      {"header cut short", [](std::vector<uint8_t>& b, int16_t*) { b.resize(30); }, 0},
      {"file size past the end", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 2, uint32_t(b.size() + 1)); }, 0},
      {"information header past the end", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 14, 4000); }, 0},
      {"pixel offset past the end", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 10, uint32_t(b.size() + 4)); }, 0},
      {"pixel offset inside the header", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 10, 20); }, 0},
      {"colour table larger than the depth", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 46, 257); }, 0},
      {"colour table past the end", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 46, 250); }, 0},
      {"two planes", [](std::vector<uint8_t>& b, int16_t*) { b[26] = 2; }, 0},
      {"unknown depth", [](std::vector<uint8_t>& b, int16_t*) { b[28] = 7; }, 0},
      {"run-length compressed", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 30, 1); }, 0},
      {"width past the rows", [](std::vector<uint8_t>& b, int16_t* fw) { Set32(b, 18, 40); *fw = 40; }, 0},
      {"huge height", [](std::vector<uint8_t>& b, int16_t*) { Set32(b, 22, 0x7FFFFFFF); }, 0},
      {"frame not the image's size", [](std::vector<uint8_t>&, int16_t* fw) { *fw = 4; }, 0},
  };
  {
    // The undamaged picture draws: each damage below is what stops it.
    PicHandle pic = BmpPict(Bmp(3, 2, 8, 0, good.table, good.rows, 6), 3, 2);
    OSErr err = 1;
    EXPECT_EQ(Drawn(pic, 3, 2, &err), good.expected);
    EXPECT_EQ(err, noErr);
    KillPicture(pic);
  }
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> bmp = Bmp(3, 2, 8, 0, good.table, good.rows, 6);
    int16_t frameWidth = 3;
    d.apply(bmp, &frameWidth);
    PicHandle pic = BmpPict(bmp, frameWidth, 2);
    if (d.cut) SetHandleSize(reinterpret_cast<Handle>(pic), GetHandleSize(reinterpret_cast<Handle>(pic)) - Size(d.cut));
    EXPECT_EQ(CheckPicture(pic), badPictureErr);
    OSErr err = noErr;
    // Always drawn into a 3 x 2 port, even when the frame width was changed, so six white pixels
    // are the expected result in every case. Any other colour would mean that part of the picture
    // was drawn before the fault was found.
    const std::vector<uint32_t> got = Drawn(pic, 3, 2, &err);
    EXPECT_EQ(err, badPictureErr);
    EXPECT_EQ(got, std::vector<uint32_t>(6, 0xFFFFFF));
    KillPicture(pic);
  }
}

// ---- the hilite mode ---------------------------------------------------------------------------

class HiliteModeTest : public ::testing::Test {
 protected:
  // The highlight colour and mode are shared by all ports, so they are saved here and put back in
  // TearDown, which also runs after a failed check. Without that, one test's changes would reach
  // the next.
  void SetUp() override {
    InitGraf();
    LMGetHiliteRGB(&systemHilite_);
    mode_ = LMGetHiliteMode();
    GetPort(&saved_);
  }
  void TearDown() override {
    LMSetHiliteRGB(&systemHilite_);
    LMSetHiliteMode(mode_);
    SetPort(saved_);
  }
  RGBColor systemHilite_{};
  uint8_t mode_ = 0;
  GrafPtr saved_ = nullptr;
};

TEST_F(HiliteModeTest, InvertingWithTheBitClearedSwapsBackgroundAndHighlight) {
  const uint32_t grey = 0x737373, dark = 0x050505, red = 0xFF0000;
  const Rect r{0, 0, 4, 4};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  SetPort(port);
  const RGBColor bg = Rgb(grey), hi = Rgb(dark), ink = Rgb(red);
  RGBBackColor(&bg);
  // Fills the port with the background colour just set, so every pixel not set below is grey.
  EraseRect(&r);
  SetCPixel(1, 1, &hi);
  SetCPixel(2, 1, &ink);
  SetCPixel(0, 0, &hi);  // outside the inverted rectangle
  HiliteColor(&hi);
  // The bit is cleared in a copy of the mode, which is then stored back, so its other bits are
  // kept.
  uint8_t mode = LMGetHiliteMode();
  BitClr(&mode, pHiliteBit);
  LMSetHiliteMode(mode);
  // Bottom and right are exclusive: this covers pixels 1 and 2 each way, and 3,3 lies just
  // outside.
  const Rect inner{1, 1, 3, 3};
  InvertRect(&inner);
  EXPECT_EQ(Px(port, 1, 1), grey);   // highlight became background
  EXPECT_EQ(Px(port, 2, 1), red);    // any other colour stays
  EXPECT_EQ(Px(port, 1, 2), dark);   // background became highlight
  EXPECT_EQ(Px(port, 2, 2), dark);
  EXPECT_EQ(Px(port, 0, 0), dark);   // outside: untouched
  EXPECT_EQ(Px(port, 3, 3), grey);
  // The bit is set again: the next inversion flips colours as usual.
  mode = LMGetHiliteMode();
  EXPECT_TRUE(BitTst(&mode, pHiliteBit));
  InvertRect(&inner);
  // Red survived the swap, so its complement is expected here; 1,1 had become grey and now reads
  // 0x8C8C8C.
  EXPECT_EQ(Px(port, 2, 1), 0x00FFFFu);
  EXPECT_EQ(Px(port, 1, 1), 0xFFFFFF ^ grey);
  DisposeOffscreenPort(port);
}

TEST_F(HiliteModeTest, TheSwapIsClippedLikeAnyDrawing) {
  const Rect r{0, 0, 2, 4};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  SetPort(port);
  const RGBColor hi = Rgb(0x123456);
  HiliteColor(&hi);
  // Only the left two of the four columns may change, although the whole port is inverted below:
  // 1,1 turns from white background to the highlight colour and 2,1 stays white.
  const Rect clip{0, 0, 2, 2};
  ClipRect(&clip);
  uint8_t mode = LMGetHiliteMode();
  BitClr(&mode, pHiliteBit);
  LMSetHiliteMode(mode);
  InvertRect(&r);
  EXPECT_EQ(Px(port, 1, 1), 0x123456u);
  EXPECT_EQ(Px(port, 2, 1), 0xFFFFFFu);
  DisposeOffscreenPort(port);
}

TEST_F(HiliteModeTest, NewPortsTakeTheSystemColourAndHiliteColorSetsTheCurrentPort) {
  const RGBColor system = Rgb(0x336699);
  // Must come before the ports are made, since the test expects them to start with this colour.
  LMSetHiliteRGB(&system);
  const Rect r{0, 0, 2, 2};
  CGrafPtr a = NewOffscreenPort(&r, 32);
  CGrafPtr b = NewOffscreenPort(&r, 32);
  SetPort(a);
  RGBColor c{};
  GetHiliteColor(&c);
  EXPECT_EQ(c.red, system.red);
  EXPECT_EQ(c.blue, system.blue);
  const RGBColor orange = Rgb(0xFFF810);
  HiliteColor(&orange);
  GetHiliteColor(&c);
  EXPECT_EQ(c.green, orange.green);
  // Changing to the second port shows that HiliteColor altered the first one alone.
  SetPort(b);
  GetHiliteColor(&c);
  EXPECT_EQ(c.green, system.green);
  LMGetHiliteRGB(&c);
  EXPECT_EQ(c.green, system.green);  // a port's colour is not the system's
  DisposeOffscreenPort(b);
  DisposeOffscreenPort(a);
}

}  // namespace
