// Pictures through the layered resource files, the BMP reader on hand-made images of every depth
// it takes (and on damaged ones), and the export of a file's pictures as BMP files.
#include "toolkit/slots/window_slot_ops.h"

#include "platform/quickdraw.h"
#include "platform/bmp_image.h"
#include "toolkit/tests/slots_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using slotstest::Res;
using slotstest::SlotsTest;

void Le16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A BMP file written out by hand: the headers, the colour table or masks, then the rows as given.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                         const std::vector<uint8_t>& table, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> v{'B', 'M'};
  const uint32_t offset = 14 + 40 + uint32_t(table.size());
  Le32(v, offset + uint32_t(rows.size()));
  Le32(v, 0);
  Le32(v, offset);
  Le32(v, 40);
  Le32(v, uint32_t(width));
  Le32(v, uint32_t(height));
  Le16(v, 1);
  Le16(v, bpp);
  Le32(v, compression);
  Le32(v, uint32_t(rows.size()));
  Le32(v, 2835);
  Le32(v, 2835);
  Le32(v, bpp <= 8 ? uint32_t(table.size() / 4) : 0);
  Le32(v, 0);
  v.insert(v.end(), table.begin(), table.end());
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

// 2 x 2, 24 bits, bottom-up: top row red, white; bottom row blue, green.
std::vector<uint8_t> Bmp24() {
  return Bmp(2, 2, 24, 0, {},
             {0xFF, 0, 0, 0, 0xFF, 0, 0, 0,  // bottom: blue, green, padding
              0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
}

// The stored picture: a 10-byte head (size, frame) and the BMP file.
std::vector<uint8_t> PictOfBmp(const std::vector<uint8_t>& bmp, int16_t h, int16_t w) {
  std::vector<uint8_t> v;
  Le16(v, uint16_t(bmp.size() + 10));
  Le16(v, 0);
  Le16(v, 0);
  Le16(v, uint16_t(h));
  Le16(v, uint16_t(w));
  v.insert(v.end(), bmp.begin(), bmp.end());
  return v;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t At32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | (uint32_t(v[at + 1]) << 8) | (uint32_t(v[at + 2]) << 16) | (uint32_t(v[at + 3]) << 24);
}

// The pixels of a 24-bit bottom-up BMP file read straight from its bytes, top row first.
std::vector<uint32_t> Pixels24(const std::vector<uint8_t>& f) {
  std::vector<uint32_t> px;
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || f[28] != 24 || At32(f, 30) != 0) return px;
  const int32_t w = int32_t(At32(f, 18)), h = int32_t(At32(f, 22));
  const size_t stride = (size_t(w) * 3 + 3) / 4 * 4, off = At32(f, 10);
  if (At32(f, 2) != f.size() || off + stride * size_t(h) > f.size()) return px;
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = f.data() + off + stride * size_t(y) + size_t(x) * 3;
      px.push_back((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
    }
  return px;
}

TEST(SlotsBmp, TheReaderTakesEveryDepthAndBothRowOrders) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t width, height;
    std::vector<uint32_t> pixels;
  };
  // Bit-field masks after the 40-byte header: 32 bits as 0x00RRGGBB.
  std::vector<uint8_t> masks;
  Le32(masks, 0x00FF0000);
  Le32(masks, 0x0000FF00);
  Le32(masks, 0x000000FF);
  std::vector<uint8_t> bitFields = Bmp(2, 1, 32, 3, {}, {0x33, 0x22, 0x11, 0xAA, 0x00, 0x00, 0xFF, 0x00});
  // The masks stand between the header and the rows: move the rows' offset past them.
  bitFields.insert(bitFields.begin() + 54, masks.begin(), masks.end());
  bitFields[10] = 54 + 12;
  bitFields[2] = uint8_t(bitFields.size());
  const Case cases[] = {
      {"24 bits, bottom-up", Bmp24(), 2, 2, {0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00}},
      {"8 bits, top-down", Bmp(3, -1, 8, 0, {0, 0, 0, 0, 0x10, 0x20, 0x30, 0}, {1, 0, 1, 0}), 3, 1,
       {0x302010, 0x000000, 0x302010}},
      {"4 bits", Bmp(3, 1, 4, 0, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, {0x10, 0x10, 0, 0}), 3, 1,
       {0x00FF00, 0x0000FF, 0x00FF00}},
      {"1 bit, 9 wide", Bmp(9, 1, 1, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, {0xA0, 0x80, 0, 0}), 9, 1,
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}},
      {"16 bits, 5-5-5", Bmp(2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}), 2, 1, {0xFF0000, 0x0000FF}},
      {"32 bits", Bmp(1, 1, 32, 0, {}, {0x01, 0x02, 0x03, 0xFF}), 1, 1, {0x030201}},
      {"32 bits with masks", bitFields, 2, 1, {0x112233, 0xFF0000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpImage img;
    std::string error;
    ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), &img, &error)) << error;
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.pixels, c.pixels);
    // Written again as 24 bits, the file's own bytes hold the same pixels.
    EXPECT_EQ(Pixels24(EncodeBmp24(img)), c.pixels);
  }
}

TEST(SlotsBmp, DamagedImagesAreRefusedWithAReason) {
  std::vector<uint8_t> good = Bmp24();
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> v = good;
    v[at] = value;
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"no signature", with(0, 'X')},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"rows start past the end", with(10, 0xF0)},
      {"run-length compressed", Bmp(2, 1, 8, 1, {0, 0, 0, 0}, {2, 0, 0, 0})},
      {"zero width", with(18, 0)},
      {"absurd height", with(25, 0x7F)},
      {"colour table past the end", Bmp(1, 1, 8, 0, std::vector<uint8_t>(1024, 0), {}) },
      {"pixel outside the colour table", Bmp(1, 1, 8, 0, {0, 0, 0, 0}, {5, 0, 0, 0})},
      {"two planes", with(26, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpImage img;
    img.width = 77;
    std::string error;
    EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size(), &img, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(img.width, 77) << "nothing is written on failure";
  }
}

class SlotsPictures : public SlotsTest {
 protected:
  static Res Pict(int16_t id, std::vector<uint8_t> bytes) { return {FourCC("PICT"), id, std::move(bytes)}; }
  // A picture of our own format of one colour, w x h.
  static std::vector<uint8_t> OwnPicture(int16_t w, int16_t h, uint32_t rgb) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), rgb);
    const Rect frame{0, 0, h, w};
    PicHandle pic = NewPictureFromPixels(&frame, 32, px.data(), int32_t(w) * 4, false);
    EXPECT_NE(pic, nullptr);
    std::vector<uint8_t> bytes(size_t(GetHandleSize(reinterpret_cast<Handle>(pic))));
    std::memcpy(bytes.data(), *pic, bytes.size());
    KillPicture(pic);
    return bytes;
  }
  // The layer a picture came from: its first byte (the pictures are 1-byte markers).
  std::string From(PicHandle pic) {
    if (!pic) return "none";
    for (const auto& [layer, ref] : refs_)
      if (HomeResFile(reinterpret_cast<Handle>(pic)) == ref) return layer;
    return "?";
  }
};

TEST_F(SlotsPictures, APictureComesFromTheFirstLayerThatHoldsIt) {
  struct Case {
    std::vector<std::string> holders;
    std::string from;
  };
  const Case cases[] = {
      {{"branches", "images"}, "branches"},
      {{"flavour", "language"}, "flavour"},
      {{"option", "flavour", "wizard"}, "option"},
      {{"wizard", "language", "branches"}, "wizard"},
      {{"language", "images", "app"}, "language"},
      {{"images", "app"}, "images"},
      {{"app"}, "app"},
      {{}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::map<std::string, std::vector<Res>> layers;
    for (const char* l : {"app", "language", "images", "branches", "wizard", "option", "flavour"}) layers[l] = {};
    for (const std::string& l : c.holders) layers[l].push_back(Pict(130, {uint8_t(l[0])}));
    MakeLayers(layers);
    UseResFile(Ref("language"));
    EXPECT_EQ(From(GetPictFromResFiles(130)), c.from);
    EXPECT_EQ(CurResFile(), Ref("language")) << "the caller's file stays current";
    zmk_close_all_resfiles();
  }
}

TEST_F(SlotsPictures, ExportWritesEveryReadablePictureAndSkipsTheDamagedOnesWithALogLine) {
  std::vector<uint8_t> pastTheEnd = PictOfBmp(Bmp24(), 2, 2);
  pastTheEnd[12] = 0xFF;  // the BMP's size at byte 12 of the data now points far past the handle
  std::vector<uint8_t> zeroSize = PictOfBmp(Bmp24(), 2, 2);
  zeroSize[12] = zeroSize[13] = zeroSize[14] = zeroSize[15] = 0;
  std::vector<uint8_t> badHeader = PictOfBmp(Bmp24(), 2, 2);
  badHeader[10 + 28] = 7;  // 7 bits per pixel
  const std::vector<uint8_t> eightBit = Bmp(3, -1, 8, 0, {0, 0, 0, 0, 0x10, 0x20, 0x30, 0}, {1, 0, 1, 0});
  const int16_t file = MakeFile("pictures.rsc", {Pict(201, PictOfBmp(Bmp24(), 2, 2)),
                                                 Pict(202, PictOfBmp(eightBit, 1, 3)),
                                                 Pict(203, pastTheEnd),
                                                 Pict(204, zeroSize),
                                                 Pict(205, badHeader),
                                                 Pict(206, OwnPicture(3, 2, 0x0080FF)),
                                                 Pict(207, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})});
  const std::string out = dir_ + "out";
  std::filesystem::create_directories(out + "/24bpp");
  const int16_t other = MakeFile("other.rsc", {});
  UseResFile(other);
  logged().clear();
  EXPECT_EQ(ExportPictures(out.c_str(), file), 3);
  EXPECT_EQ(CurResFile(), other);

  // The BMP bodies are written as they stand, and their 24-bit copies hold the same pixels.
  const std::vector<uint8_t> body = Bmp24();
  EXPECT_EQ(ReadAll(out + "/201.bmp"), body);
  EXPECT_EQ(Pixels24(ReadAll(out + "/24bpp/zmk201.bmp")), (std::vector<uint32_t>{0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00}));
  EXPECT_EQ(ReadAll(out + "/202.bmp"), eightBit);
  EXPECT_EQ(Pixels24(ReadAll(out + "/24bpp/zmk202.bmp")), (std::vector<uint32_t>{0x302010, 0, 0x302010}));
  // A picture of our own format is written from its pixels.
  EXPECT_EQ(Pixels24(ReadAll(out + "/206.bmp")), std::vector<uint32_t>(6, 0x0080FF));
  EXPECT_EQ(Pixels24(ReadAll(out + "/24bpp/zmk206.bmp")), std::vector<uint32_t>(6, 0x0080FF));
  for (int id : {203, 204, 205, 207}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(std::filesystem::exists(out + "/" + std::to_string(id) + ".bmp"));
    EXPECT_FALSE(std::filesystem::exists(out + "/24bpp/zmk" + std::to_string(id) + ".bmp"));
  }
  EXPECT_TRUE(Logged("'PICT' 203 skipped: its BMP size"));
  EXPECT_TRUE(Logged("points past"));
  EXPECT_TRUE(Logged("'PICT' 204 skipped: its BMP size is 0"));
  EXPECT_TRUE(Logged("'PICT' 205 skipped: its BMP cannot be read"));
  EXPECT_TRUE(Logged("'PICT' 207 skipped: it is neither a BMP nor a picture of ours"));

  // A folder whose paths do not fit: every picture is skipped, each with its line.
  logged().clear();
  const std::string longFolder = out + "/" + std::string(500, 'x');
  EXPECT_EQ(ExportPictures(longFolder.c_str(), file), 0);
  EXPECT_TRUE(Logged("'PICT' 201 skipped: its path does not fit"));
  EXPECT_TRUE(Logged("'PICT' 206 skipped: its path does not fit"));
  // A folder that cannot be written to: nothing exported, said for each.
  logged().clear();
  EXPECT_EQ(ExportPictures((dir_ + "missing").c_str(), file), 0);
  EXPECT_TRUE(Logged("cannot be written"));
  EXPECT_EQ(ExportPictures(out.c_str(), -1), 0);
}

TEST_F(SlotsPictures, ConversionWritesA24BitCopyAndRefusesWhatItCannotRead) {
  const std::string src = dir_ + "four.bmp";
  const std::vector<uint8_t> four = Bmp(3, 1, 4, 0, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, {0x10, 0x10, 0, 0});
  std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(four.data()), std::streamsize(four.size()));
  ASSERT_TRUE(ConvertImageTo24bpp(src.c_str(), (dir_ + "deep.bmp").c_str()));
  EXPECT_EQ(Pixels24(ReadAll(dir_ + "deep.bmp")), (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0x00FF00}));
  logged().clear();
  EXPECT_FALSE(ConvertImageTo24bpp((dir_ + "none.bmp").c_str(), (dir_ + "x.bmp").c_str()));
  EXPECT_TRUE(Logged("cannot be read"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "x.bmp"));
  EXPECT_FALSE(ConvertImageTo24bpp(src.c_str(), (dir_ + "no/such/folder.bmp").c_str()));
  EXPECT_TRUE(Logged("cannot be written"));
}

}  // namespace
