// Bitmaps and BMP files as pictures, and the recent-item lists kept with the part.
#include "toolkit/pictures/bitmap_pictures.h"
#include "toolkit/pictures/recent_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bmp_image.h"
#include "platform/resources.h"
#include "toolkit/tests/wind_dlog_support.h"

namespace {

using tktest::WindowObjectTest;

// The cast keeps the low eight bits, so the low byte goes first whatever the host's byte order:
// 0x1234 is stored as 34 12.
void Le16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
// Overwrites four bytes in place and does not grow the vector, so at + 4 must lie within it. The
// damaged-file cases use it on header fields at fixed offsets.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}
// Putting the value together from single bytes works at odd addresses, which matters because the
// file inside a picture starts after a ten-byte head.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; shifted as a plain int, a top byte of 0x80 or more
  // would run into the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A BMP file written by hand (rows as the file stores them).
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                         const std::vector<uint8_t>& table, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> v{'B', 'M'};
  // The pixels follow the 14-byte file header, the 40-byte info header and the table. With no
  // table that is 54, so Bmp24, with 24 bytes of rows, comes to 78 bytes.
  const uint32_t offset = 14 + 40 + uint32_t(table.size());
  Le32(v, offset + uint32_t(rows.size()));
  Le32(v, 0);
  Le32(v, offset);
  Le32(v, 40);
  Le32(v, uint32_t(width));
  // A signed size is stored as its 32-bit pattern, low byte first. Width lands at byte 18 and
  // height at byte 22.
  Le32(v, uint32_t(height));
  // The plane count sits at byte 26, the depth at byte 28 and the image size at byte 34; the
  // damaged-file cases patch these offsets, so the order of the writes must stay.
  Le16(v, 1);
  Le16(v, bpp);
  Le32(v, compression);
  Le32(v, uint32_t(rows.size()));
  Le32(v, 2835);
  Le32(v, 2835);
  // A table entry takes four bytes, so a table of 12 bytes counts as three colours.
  Le32(v, uint32_t(table.size() / 4));
  Le32(v, 0);
  v.insert(v.end(), table.begin(), table.end());
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

// 3 x 2 at 24 bits: top row red, green, blue; bottom row white, black, (0x80, 0x40, 0x20).
std::vector<uint8_t> Bmp24() {
  // Rows are stored bottom row first and pixels as blue, green, red. Three pixels take 9 bytes and
  // are padded to 12, the next multiple of four; 0x20, 0x40, 0x80 is therefore the colour 0x804020
  // at the end of the bottom row.
  return Bmp(3, 2, 24, 0, {},
             {0xFF, 0xFF, 0xFF, 0, 0, 0, 0x20, 0x40, 0x80, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0});
}

// Copies the block out of the handle, so the result stays valid after the handle moves or is
// disposed of.
std::vector<uint8_t> Bytes(Handle h) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return {p, p + GetHandleSize(h)};
}

// The pixels of a port as 0xRRGGBB, row by row, read through the toolbox.
std::vector<uint32_t> PortPixels(CGrafPtr port) {
  // GetCPixel reads from the current port, so the port is switched for the loop and the caller's
  // one is put back afterwards.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  const Rect r = port->portRect;
  std::vector<uint32_t> out;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) {
      RGBColor c;
      GetCPixel(h, v, &c);
      // Colour components have 16 bits; the high byte of each is kept, so 0xFFFF becomes 0xFF.
      out.push_back((uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8));
    }
  SetPort(saved);
  return out;
}

// The picture drawn at its frame into a white 32-bit port.
std::vector<uint32_t> DrawnPixels(PicHandle pic) {
  // The frame is copied because the picture's block may move while it is drawn, which would leave
  // a pointer into it dangling.
  const Rect frame = (*pic)->picFrame;
  // The port has exactly the picture's frame as its bounds, so the picture is drawn unscaled and
  // its pixels can be compared one to one.
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  DrawPicture(pic, &frame);
  // The caller's port is made current again before the offscreen one is disposed of, so the
  // current port is not left pointing at a freed one.
  SetPort(saved);
  std::vector<uint32_t> px = PortPixels(port);
  DisposeOffscreenPort(port);
  return px;
}

// Fixture for the picture tests: Write turns bytes into a file for the loaders, and Painted makes
// a source bitmap that the test must dispose of itself.
class BitmapPictureTest : public WindowObjectTest {
 protected:
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the path is returned. A file of the same name is replaced, which lets a loop reuse
    // one name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // A 5 x 3 offscreen port of the depth with a few coloured pixels.
  static CGrafPtr Painted(int16_t depth) {
    // A Rect lists top, left, bottom, right, so this is 3 high and 5 wide. Five pixels do not fill
    // a 32-bit row unit at 1 or 8 bits, so row padding is exercised too.
    const Rect r{0, 0, 3, 5};
    CGrafPtr port = NewOffscreenPort(&r, depth);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    const RGBColor black{0, 0, 0}, red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    // The four marked pixels together have no symmetry: an image with its rows reversed or its
    // columns mirrored compares unequal.
    SetCPixel(0, 0, &black);
    SetCPixel(4, 2, &black);
    // A port of depth 1 has just two colours, so the coloured pixels are black there.
    SetCPixel(2, 1, depth == 1 ? &black : &red);
    SetCPixel(3, 0, depth == 1 ? &black : &blue);
    SetPort(saved);
    return port;
  }
};

TEST_F(BitmapPictureTest, A24BitFileGivesAPictureOfItsSizeHoldingTheFileItself) {
  const std::vector<uint8_t> file = Bmp24();
  BmpPicture bp;
  PicHandle pic = bp.LoadFromFile(Write("a.bmp", file));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(bp.GetStatus(), 0);
  const std::vector<uint8_t> bytes = Bytes(reinterpret_cast<Handle>(pic));
  // The ten extra bytes are a size word and the four words of the frame. 78 bytes of file give a
  // picture of 88, and this check also guards the reads below.
  ASSERT_EQ(bytes.size(), file.size() + 10);
  // The size word counts the file without the head: 78, not 88.
  EXPECT_EQ(U16(bytes.data()), file.size());
  EXPECT_EQ(U16(bytes.data() + 2), 0);  // frame: top, left, bottom, right
  EXPECT_EQ(U16(bytes.data() + 4), 0);
  EXPECT_EQ(U16(bytes.data() + 6), 2);
  EXPECT_EQ(U16(bytes.data() + 8), 3);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes.begin() + 10));
  EXPECT_EQ(bp.Width(), 3);
  EXPECT_EQ(bp.Height(), 2);
  EXPECT_EQ(bp.Planes(), 1);
  EXPECT_EQ(bp.BitsPerPixel(), 24);
  // Compares as many bytes as FileHeader() holds with the start of the file.
  EXPECT_TRUE(std::equal(bp.FileHeader().begin(), bp.FileHeader().end(), file.begin()));
  // And the toolbox draws it as its pixels.
  EXPECT_EQ(DrawnPixels(pic), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x804020}));
}

TEST_F(BitmapPictureTest, BadFilesGiveNoPictureAndTheirStatus) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Status 1 goes with a file that is missing, cut short or inconsistent, 4 with a plane count
    // or depth that is not supported, and 6 with compression.
    int16_t status;
  };
  const std::vector<uint8_t> good = Bmp24();
  std::vector<Case> cases;
  cases.push_back({"run-length compressed", Bmp(3, 2, 8, 1, std::vector<uint8_t>(8, 0), {2, 0, 0, 1}), 6});
  // 40 bytes end inside the info header, which would need 54 together with the file header.
  cases.push_back({"shorter than its headers", std::vector<uint8_t>(good.begin(), good.begin() + 40), 1});
  cases.push_back({"empty", {}, 1});
  // Each lambda damages its own copy of the good file, so a case differs from a loadable file in
  // one field.
  cases.push_back({"no signature", [&] { auto b = good; b[0] = 'X'; return b; }(), 1});
  cases.push_back({"pixel offset past the end", [&] { auto b = good; Set32(b, 10, 4096); return b; }(), 1});
  cases.push_back({"image size past the end", [&] { auto b = good; Set32(b, 34, 4096); return b; }(), 1});
  // The headers are whole here, but 73 bytes remain of the 78 they announce.
  cases.push_back({"rows cut", std::vector<uint8_t>(good.begin(), good.end() - 5), 1});
  cases.push_back({"two planes", [&] { auto b = good; b[26] = 2; return b; }(), 4});
  cases.push_back({"unknown depth", [&] { auto b = good; b[28] = 5; return b; }(), 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case keeps the status of one case from passing for that of the next.
    BmpPicture bp;
    EXPECT_EQ(bp.LoadFromFile(Write("bad.bmp", c.bytes)), nullptr);
    EXPECT_EQ(bp.GetStatus(), c.status);
    EXPECT_EQ(bp.Picture(), nullptr);
  }
  BmpPicture missing;
  EXPECT_EQ(missing.LoadFromFile(dir_ + "/none.bmp"), nullptr);
  EXPECT_EQ(missing.GetStatus(), 1);
}

TEST_F(BitmapPictureTest, BitmapsOfEveryDepthGiveTheirFileHeaderAndDrawAsTheirPixels) {
  struct Case {
    int16_t depth;
    uint16_t bits;
    uint32_t colours;
    // 14 + 40 header bytes plus four for each colour: 2 colours give 62, 256 give 1078 and none
    // gives 54.
    uint32_t offset;
  };
  // From 24 bits on no colour table: the pixels right after the two headers.
  const Case cases[] = {{1, 1, 2, 62}, {8, 8, 256, 1078}, {32, 32, 0, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    CGrafPtr port = Painted(c.depth);
    PixMapHandle bitmap = GetPortPixMap(port);
    BitmapInfo info;
    ASSERT_TRUE(NewBitmapInfo(bitmap, &info));
    EXPECT_EQ(info.bitCount, c.bits);
    EXPECT_EQ(info.colours.size(), c.colours);
    // A row is rounded up to whole 32-bit units. Five pixels take 4 bytes at 1 bit, 8 at 8 bits
    // and 20 at 32 bits, so the three rows make 12, 24 and 60 bytes.
    EXPECT_EQ(info.imageSize, 3u * ((5u * c.bits + 31) / 32) * 4);
    EXPECT_EQ(info.compression, 0u);
    BmpPicture bp;
    PicHandle pic = bp.LoadFromBitmap(bitmap);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(bp.GetStatus(), 0);
    const std::vector<uint8_t> bytes = Bytes(reinterpret_cast<Handle>(pic));
    const uint8_t* file = bytes.data() + 10;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file + 2), bytes.size() - 10);  // DIB size + 14
    EXPECT_EQ(U32(file + 10), c.offset);
    // The size fits the 16-bit word at each of these depths; the largest file is 1078 + 24 = 1102
    // bytes.
    EXPECT_EQ(U16(bytes.data()), bytes.size() - 10);
    EXPECT_EQ(U32(file + 14 + 20), info.imageSize);
    EXPECT_EQ(bytes.size() - 10, c.offset + info.imageSize);
    // An independent reading of the file gives the bitmap's pixels, and so does the toolbox.
    BmpImage img;
    std::string error;
    // DecodeBmp reads the bytes without DrawPicture, so an error shared by writing and drawing the
    // picture would still show up here.
    ASSERT_TRUE(DecodeBmp(file, bytes.size() - 10, &img, &error)) << error;
    const std::vector<uint32_t> source = PortPixels(port);
    EXPECT_EQ(img.pixels, source);
    EXPECT_EQ(DrawnPixels(pic), source);
    // TKBitmapToPict holds the same image; its head counts the head too.
    PicHandle other = TKBitmapToPict(bitmap);
    ASSERT_NE(other, nullptr);
    const std::vector<uint8_t> otherBytes = Bytes(reinterpret_cast<Handle>(other));
    EXPECT_EQ(U16(otherBytes.data()), uint16_t(otherBytes.size()));
    // The first two bytes are left out because the size words differ by the ten bytes of the head;
    // the frame and the file must agree.
    EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.end(), otherBytes.begin() + 2));
    KillPicture(other);
    DisposeOffscreenPort(port);
  }
}

TEST_F(BitmapPictureTest, LargeBitmapsAreDrawnThoughTheHeadCannotTellTheirSize) {
  const Rect r{0, 0, 100, 100};  // 40,054 bytes at 32 bits
  CGrafPtr port = NewOffscreenPort(&r, 32);
  SetPort(port);
  for (int16_t v = 0; v < 100; v += 7)
    for (int16_t h = 0; h < 100; h += 3) {
      // The largest products, 99 x 600 = 59,400 and 197 x 300 = 59,100, stay below 65,536, so no
      // component wraps. Red follows the column and green the row, which makes swapped axes
      // visible.
      const RGBColor c{uint16_t(h * 600), uint16_t(v * 600), uint16_t((h + v) * 300)};
      SetCPixel(h, v, &c);
    }
  PicHandle pic = TKBitmapToPict(GetPortPixMap(port));
  ASSERT_NE(pic, nullptr);
  // 54 + 40,000 bytes of file and the ten of the head come to 40,064, more than a signed 16-bit
  // size can hold, so drawing cannot depend on the size word.
  EXPECT_GT(GetHandleSize(reinterpret_cast<Handle>(pic)), 32767);
  EXPECT_EQ(DrawnPixels(pic), PortPixels(port));
  KillPicture(pic);
  DisposeOffscreenPort(port);
}

TEST_F(BitmapPictureTest, NoBitmapGivesStatus1AndOdBitmapsStatus4) {
  BmpPicture bp;
  EXPECT_EQ(bp.LoadFromBitmap(nullptr), nullptr);
  EXPECT_EQ(bp.GetStatus(), 1);
  EXPECT_EQ(TKBitmapToPict(nullptr), nullptr);
  PixMap empty{};
  // A PixMapHandle is a pointer to a pointer, so the address of this local serves as one without
  // any allocation.
  PixMap* emptyPtr = &empty;
  EXPECT_EQ(bp.LoadFromBitmap(&emptyPtr), nullptr);
  EXPECT_EQ(bp.GetStatus(), 4);
  BitmapInfo info;
  EXPECT_FALSE(NewBitmapInfo(&emptyPtr, &info));
}

TEST_F(BitmapPictureTest, PlacementAndClear) {
  BmpPicture bp;
  EXPECT_EQ(bp.PlacementFlag(), 0);
  // The negative value checks that the sign of a placement survives.
  bp.SetPlacement(1, 20, -3);
  EXPECT_EQ(bp.PlacementFlag(), 1);
  EXPECT_EQ(bp.PlacementFirst(), 20);
  EXPECT_EQ(bp.PlacementSecond(), -3);
  ASSERT_NE(bp.LoadFromFile(Write("a.bmp", Bmp24())), nullptr);
  // The result is ignored on purpose: what counts is that the picture loaded just before is gone
  // afterwards.
  bp.LoadFromBitmap(nullptr);
  EXPECT_EQ(bp.Picture(), nullptr);  // a failed load leaves no earlier picture behind
  ASSERT_NE(bp.LoadFromFile(Write("a.bmp", Bmp24())), nullptr);
  // Clear drops the picture and also resets the placement, which the two loads before it were not
  // asked to change.
  bp.Clear();
  EXPECT_EQ(bp.Picture(), nullptr);
  EXPECT_EQ(bp.PlacementFirst(), 0);
  EXPECT_EQ(bp.GetStatus(), 0);
}

// ---- bitmap resources -------------------------------------------------------------------------------

// The form the resource compiler writes: width, height, then 0x00RRGGBB words, all big-endian.
std::vector<uint8_t> NativeBitmap(uint32_t w, uint32_t h, const std::vector<uint32_t>& px) {
  std::vector<uint8_t> v;
  auto be = [&v](uint32_t x) {
    // The shift must be signed, since the loop ends when it drops from 0 to -8. 0x123456 is
    // written as 00 12 34 56.
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
  };
  be(w);
  be(h);
  // The number of pixels is not checked against w x h, so the same helper can build a resource
  // whose size and contents disagree.
  for (uint32_t c : px) be(c);
  return v;
}

// Bitmap resources in a file of their own, in both forms (a whole BMP file at 24 and at 4 bits,
// the compiler's form) and damaged: each readable one becomes a port of its size holding exactly
// its pixels; the damaged ones and a missing id give none.
TEST_F(BitmapPictureTest, BitmapResourcesOfBothFormsBecomePortsHoldingTheirPixels) {
  const std::vector<uint32_t> native = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  // 4 bits, 3 x 1: indexes 1, 0, 2 of a three-colour table (stored blue, green, red, 0).
  const std::vector<uint8_t> bmp4 = Bmp(3, 1, 4, 0, {0x10, 0x20, 0x30, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0},
                                        {0x10, 0x20, 0, 0});
  // A 3 x 2 bitmap takes 8 + 6 x 4 = 32 bytes. One byte more and one byte less are both refused,
  // so the length has to match exactly.
  std::vector<uint8_t> longer = NativeBitmap(3, 2, native);
  longer.push_back(0);
  std::vector<uint8_t> shorter = NativeBitmap(3, 2, native);
  shorter.pop_back();
  std::vector<uint8_t> cutFile = Bmp24();
  cutFile.resize(cutFile.size() - 3);
  // In resource 202 the first pixel has index 1, stored as 0xFF, 0, 0 in the order blue, green,
  // red, and so reads 0x0000FF; index 0 gives 0x302010 and index 2 gives 0xFFFF00.
  const struct Case {
    int16_t id;
    std::vector<uint8_t> bytes;
    int16_t width, height;
    std::vector<uint32_t> pixels;  // empty: no port
  } cases[] = {
      {200, NativeBitmap(3, 2, native), 3, 2, native},
      {201, Bmp24(), 3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x804020}},
      {202, bmp4, 3, 1, {0x0000FF, 0x302010, 0xFFFF00}},
      {203, longer, 0, 0, {}},
      {204, shorter, 0, 0, {}},
      {205, NativeBitmap(0, 2, {}), 0, 0, {}},
      {206, NativeBitmap(5000, 1, {}), 0, 0, {}},
      {207, cutFile, 0, 0, {}},
  };
  const std::string path = dir_ + "/bitmaps.rsc";
  createresfile(path.c_str());
  // Opening the file makes it the current resource file, which is where AddResource puts the
  // entries below.
  const int16_t file = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  for (const Case& c : cases) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(c.bytes.data(), &h, Size(c.bytes.size())), noErr);
    // From here on the handle belongs to the resource file, so the test does not dispose of it.
    AddResource(h, FourCC("BMP "), c.id, nullptr);
  }
  for (const Case& c : cases) {
    CGrafPtr port = NewPortFromBitmapResource(c.id);
    if (c.pixels.empty()) {
      EXPECT_EQ(port, nullptr) << c.id;
      // A port that should not exist has already failed the test; disposing of it keeps the
      // failure from leaking as well.
      if (port) DisposeOffscreenPort(port);
      continue;
    }
    ASSERT_NE(port, nullptr) << c.id;
    // The size is taken as differences, so the test does not depend on where the port's origin
    // lies.
    const Rect r = port->portRect;
    EXPECT_EQ(r.right - r.left, c.width) << c.id;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    EXPECT_EQ(PortPixels(port), c.pixels) << c.id;
    DisposeOffscreenPort(port);
  }
  EXPECT_EQ(NewPortFromBitmapResource(299), nullptr);
  CloseResFile(file);
}

// ---- recent-item lists ----------------------------------------------------------------------------

constexpr int16_t kDialog = 900;
// Serves both as the dialog's slot number and as the resource id of its stored list; the second
// list uses -60.
constexpr int16_t kNumber = 60;

// Fixture that puts a four-item dialog into a window slot and makes an empty file the current
// document, so that lists can draw around real items and be stored and read back.
class RecentItemsTest : public WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    DitlRecord d;
    // The items are 40 wide and 50 apart, from 20 to 50 vertically: item 1 spans 20 to 60 across,
    // item 2 spans 70 to 110 and item 3 spans 120 to 160. The pixel positions in the tests follow
    // from this.
    for (int16_t i = 0; i < 4; ++i)
      d.items.push_back({0, {int16_t(20), int16_t(20 + 50 * i), int16_t(50), int16_t(60 + 50 * i)}, userItem, ""});
    AddDialog(kDialog, Rect{100, 100, 200, 330}, d);
    dialog_ = GetNewDialog(kDialog, nullptr, kFirstWindowOfClass());
    ASSERT_NE(dialog_, nullptr);
    WindowSlotOf(kNumber)->window = dialog_;
    const std::string part = dir_ + "/part.kvx";
    createresfile(part.c_str());
    savedDoc_ = refnums.docRefNum;
    refnums.docRefNum = openresfile(part.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    Settle();
  }
  void TearDown() override {
    // TearDown runs even when an assertion stopped SetUp, so the file may not have been opened.
    if (refnums.docRefNum > 0) CloseResFile(refnums.docRefNum);
    refnums.docRefNum = savedDoc_;
    WindowObjectTest::TearDown();  // disposes of the dialog in its slot
  }
  // Nothing left to draw: what a test sees drawn or invalidated is its own.
  void Settle() {
    // ValidRect works on the current port, so the dialog's port has to be set first.
    SetPort(GetWindowPort(dialog_));
    ValidRect(&GetWindowPort(dialog_)->portRect);
  }
  bool UpdatePending() {
    RgnHandle rgn = NewRgn();
    GetWindowUpdateRgn(dialog_, rgn);
    const bool pending = !EmptyRgn(rgn);
    DisposeRgn(rgn);
    return pending;
  }
  // Samples three points. A point stands for the pixel below and to the right of it, so the last
  // one inside is at bottom - 1, right - 1, and the row at bottom must be outside; for {16, 16,
  // 54, 64} these are rows 16, 53 and 54.
  bool UpdateCovers(const Rect& local) {
    RgnHandle rgn = NewRgn();
    GetWindowUpdateRgn(dialog_, rgn);
    // Local coordinates, as the update region is given.
    const bool touches = PtInRgn(Point{local.top, local.left}, rgn) &&
                         PtInRgn(Point{int16_t(local.bottom - 1), int16_t(local.right - 1)}, rgn) &&
                         !PtInRgn(Point{int16_t(local.bottom), local.left}, rgn);
    DisposeRgn(rgn);
    return touches;
  }
  uint32_t Pixel(int16_t h, int16_t v) {
    SetPort(GetWindowPort(dialog_));
    RGBColor c;
    GetCPixel(h, v, &c);
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  }
  std::vector<int16_t> Items(const RecentItemList& l) {
    std::vector<int16_t> v;
    for (int16_t i = 0; i < l.Count(); ++i) v.push_back(l.ItemAt(i));
    return v;
  }
  // A stored list is bare 16-bit items with no count; the length comes from the handle's size. An
  // absent list gives an empty vector.
  std::vector<int16_t> Stored(int16_t id) {
    Handle h = GetDocRes(FourCC("citm"), id, true);
    if (h == nullptr || *h == nullptr) return {};
    std::vector<int16_t> v(size_t(GetHandleSize(h)) / 2);
    std::memcpy(v.data(), *h, v.size() * 2);
    return v;
  }
  void Store(int16_t id, const std::vector<int16_t>& items) {
    Handle h = NewHandle(Size(items.size() * 2));
    std::memcpy(*h, items.data(), items.size() * 2);
    AddDocResCk(h, FourCC("citm"), id, "");
  }

  DialogPtr dialog_ = nullptr;
  int16_t savedDoc_ = -1;
};

TEST_F(RecentItemsTest, MoveToFrontShiftsThoseBeforeTheItemBack) {
  struct Case {
    int16_t item;
    std::vector<int16_t> after;
  };
  // Moving 3 takes it from index 2 to the front, pushes 1 and 2 back by one and leaves 4 in place.
  // Item 9 is not in the list, so the order stays as it was.
  const Case cases[] = {{3, {3, 1, 2, 4}}, {4, {4, 1, 2, 3}}, {2, {2, 1, 3, 4}}, {1, {1, 2, 3, 4}}, {9, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    RecentItemList list(kNumber, false);
    for (int16_t i : {1, 2, 3, 4}) list.Append(i);
    list.MoveToFront(c.item);
    EXPECT_EQ(Items(list), c.after);
    EXPECT_EQ(list.First(), c.after.front());
    EXPECT_EQ(list.Last(), c.after.back());
  }
  RecentItemList list(kNumber, false);
  list.Append(5);
  list.Append(7);
  EXPECT_EQ(list.IndexOf(7), 1);
  EXPECT_EQ(list.IndexOf(8), 0);  // not in the list: alerted, 0
  // Indexes count from 0, so 2 is the first one past a list of two; it and a negative index both
  // give 0.
  EXPECT_EQ(list.ItemAt(2), 0);
  EXPECT_EQ(list.ItemAt(-1), 0);
}

TEST_F(RecentItemsTest, MovingTheFirstItemChangesAndRedrawsNothing) {
  RecentItemList list(kNumber, true);
  for (int16_t i : {2, 1, 3}) list.Append(i);
  const uint32_t before = Pixel(36, 16);
  list.MoveToFront(2);
  EXPECT_EQ(Items(list), (std::vector<int16_t>{2, 1, 3}));
  // SetUp validated the whole dialog, so a pending update could come only from the list.
  EXPECT_FALSE(UpdatePending());
  EXPECT_EQ(Pixel(36, 16), before);
}

TEST_F(RecentItemsTest, ANewFirstItemGetsTheFrameAndTheOldOnesIsInvalidated) {
  RecentItemList list(kNumber, true);
  for (int16_t i : {1, 2, 3}) list.Append(i);
  list.MoveToFront(3);
  // Item 3 is (20, 120, 50, 160): its frame runs 4 pixels outside, top edge at 16.
  const RGBColor c = ZmkColor(12);
  const uint32_t highlight = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  EXPECT_EQ(Pixel(140, 16), highlight);
  // The left edge lies at 120 - 4 = 116; row 35 is half way down the item.
  EXPECT_EQ(Pixel(116, 35), highlight);
  // One row below the top edge the highlight is gone, so the frame is one pixel thick.
  EXPECT_NE(Pixel(140, 17), highlight);
  EXPECT_TRUE(UpdateCovers(Rect{16, 16, 54, 64}));  // item 1 grown by 4
  // Without marking nothing is drawn or invalidated.
  Settle();
  RecentItemList plain(kNumber, false);
  for (int16_t i : {1, 2, 3}) plain.Append(i);
  // Column 90 is the middle of the top edge that a frame around item 2 would have.
  const uint32_t before = Pixel(90, 16);
  plain.MoveToFront(2);
  EXPECT_FALSE(UpdatePending());
  EXPECT_EQ(Pixel(90, 16), before);
}

TEST_F(RecentItemsTest, AStoredListWithAnItemTheDialogLacksIsReplacedAndSaved) {
  const int16_t valid[] = {1, 2, 3, 4};
  Store(kNumber, {3, 9, 1});
  RecentItemList list(0, false);
  LoadOrResetRecentItemList(kNumber, &list, valid, 4, false, false);
  // The whole list gives way to the default order; dropping just the unknown 9 would have left 3,
  // 1.
  EXPECT_EQ(Items(list), (std::vector<int16_t>{1, 2, 3, 4}));
  // The list was built with number 0, so loading must also have set its window number.
  EXPECT_EQ(list.WindowNumber(), kNumber);
  EXPECT_EQ(Stored(kNumber), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST_F(RecentItemsTest, AValidStoredListIsKeptAndTheSecondListHasTheNegatedId) {
  const int16_t valid[] = {1, 2, 3, 4};
  Store(kNumber, {3, 1});
  Store(-kNumber, {4, 2});
  RecentItemList first(0, false), second(0, false);
  LoadOrResetRecentItemList(kNumber, &first, valid, 4, true, false);
  // The last argument selects the list under the negated id, here -60; the one before it sets
  // marking.
  LoadOrResetRecentItemList(kNumber, &second, valid, 4, false, true);
  EXPECT_EQ(Items(first), (std::vector<int16_t>{3, 1}));
  EXPECT_TRUE(first.Marking());
  EXPECT_EQ(Items(second), (std::vector<int16_t>{4, 2}));
  EXPECT_EQ(Stored(kNumber), (std::vector<int16_t>{3, 1}));
  // Absent: no list loads; the reset saves the default order.
  RecentItemList none(0, false);
  EXPECT_FALSE(LoadRecentItemList(kNumber + 1, &none, false, false));
  // With a count of 2 just the first two valid items form the default order, hence 1, 2.
  LoadOrResetRecentItemList(kNumber + 1, &none, valid, 2, false, false);
  EXPECT_EQ(Stored(kNumber + 1), (std::vector<int16_t>{1, 2}));
  // Saving replaces what was stored.
  first.MoveToFront(1);
  SaveRecentItemList(kNumber, first, false);
  // Moving 1 to the front turns the loaded 3, 1 into 1, 3.
  EXPECT_EQ(Stored(kNumber), (std::vector<int16_t>{1, 3}));
}

}  // namespace
