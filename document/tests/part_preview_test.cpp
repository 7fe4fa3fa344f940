/*
 * Checks how a part's preview is made, packed into a block, read back and carried through a part
 * file. Synthetic pictures go into a preview, BuildPreviewBlock packs it as indexed rows, an
 * optional RGB section and an optional PNG, and a local unpacker finds where the sections end so
 * that tests can cut or damage known bytes. The reader must then return the same pixels, or return
 * 0 and leave its outputs alone. Most state sits in one shared preview object and in installed
 * sources, which the fixture resets around each test. A second fixture adds a temporary folder and
 * a resource file for building whole part files.
 */
#include "document/part_preview.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/part_blocks.h"
#include "document/part_file.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

using Bgr = std::array<uint8_t, 3>;

// Builds the value byte by byte, so it works at unaligned offsets and on a host of either byte
// order. The casts come before the shifts to keep a high top byte out of signed arithmetic.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A synthetic picture: blue, green, red from the position.
std::vector<uint8_t> Picture(int32_t w, int32_t h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h) * 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 3];
      // Values wrap at 256: at x = 100, y = 10 blue is 710, stored as 198. Neighbouring pixels
      // differ, so a swapped channel, a shifted row or a wrong stride shows up in a comparison.
      q[0] = uint8_t(x * 7 + y);
      q[1] = uint8_t(y * 3);
      q[2] = uint8_t(255 - x);
    }
  return p;
}

std::vector<uint8_t> Uniform(int32_t w, int32_t h, Bgr c) {
  std::vector<uint8_t> p;
  for (int32_t i = 0; i < w * h; ++i) p.insert(p.end(), c.begin(), c.end());
  return p;
}

Bgr At(const PreviewRGBImage& img, int32_t x, int32_t y) {
  const uint8_t* p = img.Pixel(x, y);
  return {p[0], p[1], p[2]};
}

// RGBColor has 16-bit channels with the 8-bit value in the high byte, so 0xFF becomes 0xFF00. The
// order turns round too, since Bgr starts with blue and RGBColor with red.
uint8_t IndexOf(Bgr c) {
  const RGBColor rgb{uint16_t(c[2] * 256), uint16_t(c[1] * 256), uint16_t(c[0] * 256)};
  return uint8_t(Color2Index(&rgb));
}

// A preview as the save makes it, with small RGB and large images of the given sizes.
PartPreview Synthetic(int32_t smallW = kSmallPreviewWidth, int32_t smallH = kSmallPreviewHeight,
                      int32_t largeW = 512, int32_t largeH = 256) {
  PartPreview p;
  for (int32_t y = 0; y < kSmallPreviewHeight; ++y)
    for (int32_t x = 0; x < kSmallPreviewWidth; ++x)
      p.small[size_t(y) * kSmallPreviewWidth + size_t(x)] = uint8_t(x < 60 ? 5 : (x * 3 + y) & 0xFF);
  const std::vector<uint8_t> s = Picture(smallW, smallH);
  p.smallRGB.SetSize(smallW, smallH);
  // The replacement must have the length that SetSize gave the image, width x height x 3, because
  // the size fields are not touched by this assignment.
  p.smallRGB.pixels = s;
  const std::vector<uint8_t> l = Picture(largeW, largeH);
  p.largeRGB.SetSize(largeW, largeH);
  p.largeRGB.pixels = l;
  p.made = true;
  return p;
}

// Where the sections of a block end, found by unpacking it here.
struct Sections {
  size_t indexedEnd = 0;
  size_t rgbEnd = 0;
};
// Repeats the block's layout independently of the reader under test. The sizes of the RGB image
// must be passed in and match those the block was built with, or the walk ends at the wrong
// offset.
Sections Walk(const std::vector<uint8_t>& block, int32_t rgbW, int32_t rgbH) {
  Sections s;
  size_t pos = 0;
  // Serves both kinds of row, so it takes the longer one: for an RGB image 8 pixels wide that is
  // 188 bytes, not 24.
  std::vector<uint8_t> row(size_t(std::max(rgbW * 3, kSmallPreviewWidth)));
  // An indexed row of 188 pixels is packed as two pieces of 94, which makes 282 pieces for 141
  // rows. Unpacking returns how many packed bytes a piece took, and that is the only way to find
  // the next one.
  for (int i = 0; i < kSmallPreviewHeight * 2; ++i) {
    const int32_t used =
        UnpackBitsChecked(block.data() + pos, int32_t(block.size() - pos), row.data(), 94);
    EXPECT_GT(used, 0);
    pos += size_t(used);
  }
  s.indexedEnd = pos;
  // Skips three 32-bit values: a 1, the width and the height.
  pos += 12;
  for (int32_t y = 0; y < rgbH; ++y) {
    const int32_t used =
        UnpackBitsChecked(block.data() + pos, int32_t(block.size() - pos), row.data(), rgbW * 3);
    EXPECT_GT(used, 0);
    pos += size_t(used);
  }
  s.rgbEnd = pos;
  return s;
}

class PartPreviewTest : public ::testing::Test {
 protected:
  // The preview and the sources are global, so a test that leaves them set would change the next
  // one. They are reset both here and in TearDown, which also keeps them from reaching other test
  // suites.
  void SetUp() override {
    ThePartPreview() = PartPreview{};
    SetPartPreviewSource(PartPreviewSource{});
    SetPartBlockSources(PartBlockSources{});
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    ThePartPreview() = PartPreview{};
    SetPartPreviewSource(PartPreviewSource{});
    SetPartBlockSources(PartBlockSources{});
  }
};

// The longer window side becomes 512 and the shorter one scales with it. For 1000 x 999 the height
// is 511.49, cut to 511; for 100 x 300 the width is 170.67, raised to a multiple of 4. A zero or
// negative side gives the full square.
TEST_F(PartPreviewTest, LargePreviewFollowsTheWindowShape) {
  const struct {
    int32_t windowW, windowH, w, h;
  } cases[] = {
      {200, 100, 512, 256},  // twice as wide as high
      {100, 200, 256, 512},  // twice as high
      {3, 1000, 4, 512},     // rounded up to a multiple of 4
      {1000, 999, 512, 511}, // height truncated
      {640, 640, 512, 512},
      {0, 480, 512, 512},    // no window size
      {640, 0, 512, 512},
      {100, 300, 172, 512},  // 170.67 up to 172
      {-5, 10, 512, 512},    // not a window size
      {100000, 1, 512, 1},   // a sliver keeps one row
      {1, 100000, 4, 512},   // and four columns
  };
  for (const auto& c : cases) {
    int32_t w = 0, h = 0;
    LargePreviewSize(c.windowW, c.windowH, 512, &w, &h);
    EXPECT_EQ(w, c.w) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(h, c.h) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(w % 4, 0);
  }
  // Uses the first row of the table again, this time storing the result in the shared preview with
  // the limit of 512 built in.
  SetLargePreviewSize(200, 100);
  EXPECT_EQ(ThePartPreview().largeWidth, 512);
  EXPECT_EQ(ThePartPreview().largeHeight, 256);
}

TEST_F(PartPreviewTest, ResamplingFitsCentresAveragesAndLeavesGaps) {
  PreviewRGBImage img;
  // Two source pixels land on preview pixel 1 and are averaged; pixel 3 rounds past the edge.
  {
    std::vector<uint8_t> src = Uniform(4, 2, {0, 0, 0});
    const Bgr s[4] = {{1, 2, 3}, {10, 11, 255}, {21, 0, 254}, {99, 99, 99}};
    for (int i = 0; i < 4; ++i) std::memcpy(&src[size_t(i) * 3], s[i].data(), 3);
    // The scale is 1/2, so source pixels 0 to 3 map to 0, 0.5, 1 and 1.5, rounded to 0, 1, 1 and
    // 2. The second source row rounds to row 1, outside a preview one row high; if it landed
    // inside, its black would darken the result.
    ResampleIntoPreview(src.data(), 4, 2, img, 2, 1, nullptr, 0);
    EXPECT_EQ(At(img, 0, 0), (Bgr{1, 2, 3}));
    // Averages are truncated: (10 + 21) / 2 = 15, (11 + 0) / 2 = 5 and (255 + 254) / 2 = 254.
    EXPECT_EQ(At(img, 1, 0), (Bgr{15, 5, 254}));
  }
  // Three on one pixel: averaged two at a time, in source order.
  {
    std::vector<uint8_t> src = {100, 0, 0, 0, 100, 0, 0, 0, 200, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // The first two pixels give {50, 50, 0}, and averaging that with {0, 0, 200} gives {25, 25,
    // 100}. A later pixel therefore weighs more than an earlier one, and a true mean of three
    // would fail here. The last three pixels round past the edge.
    ResampleIntoPreview(src.data(), 6, 1, img, 1, 1, nullptr, 0);
    EXPECT_EQ(At(img, 0, 0), (Bgr{25, 25, 100}));
  }
  // A smaller source leaves black gaps between the mapped pixels.
  {
    const std::vector<uint8_t> src = {9, 9, 9, 200, 100, 50};
    // The scale is 4 in both directions, so the two source pixels go to columns 0 and 4 of row 0.
    // Each source pixel sets a single preview pixel and is not spread over the space around it.
    ResampleIntoPreview(src.data(), 2, 1, img, 8, 4, nullptr, 0);
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 4);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const Bgr want = y == 0 && x == 0 ? Bgr{9, 9, 9} : y == 0 && x == 4 ? Bgr{200, 100, 50} : Bgr{0, 0, 0};
        EXPECT_EQ(At(img, x, y), want) << x << "," << y;
      }
  }
  // A tall picture in a wide preview is centred across.
  {
    const std::vector<uint8_t> src = {1, 1, 1, 2, 2, 2};
    // The picture keeps its size of 1 x 2, which leaves three spare columns. Half of three is cut
    // to one, so it lands in column 1 with one free column on the left and two on the right.
    ResampleIntoPreview(src.data(), 1, 2, img, 4, 2, nullptr, 0);
    EXPECT_EQ(At(img, 1, 0), (Bgr{1, 1, 1}));
    EXPECT_EQ(At(img, 1, 1), (Bgr{2, 2, 2}));
    for (int32_t x : {0, 2, 3}) EXPECT_EQ(At(img, x, 0), (Bgr{0, 0, 0})) << x;
  }
  // A wide picture in a square preview is centred down.
  {
    const std::vector<uint8_t> src = Uniform(4, 1, {5, 6, 7});
    // Three spare rows again leave one above and two below.
    ResampleIntoPreview(src.data(), 4, 1, img, 4, 4, nullptr, 0);
    for (int32_t y = 0; y < 4; ++y)
      EXPECT_EQ(At(img, 2, y), (y == 1 ? Bgr{5, 6, 7} : Bgr{0, 0, 0})) << y;
  }
  // No source: black, of the asked size.
  ResampleIntoPreview(nullptr, 0, 0, img, 3, 2, nullptr, 0);
  EXPECT_EQ(img.pixels, std::vector<uint8_t>(18, 0));
  // A preview without width becomes an empty image, even though a source picture is given.
  ResampleIntoPreview(std::vector<uint8_t>(3).data(), 1, 1, img, 0, 5, nullptr, 0);
  EXPECT_TRUE(img.Empty());
}

TEST_F(PartPreviewTest, TwoToOnePictureCoversTheWholeLargePreviewAndTheIndexedPort) {
  const Bgr colour{0, 0x33, 0xFF};
  const std::vector<uint8_t> src = Uniform(1024, 512, colour);
  PreviewRGBImage img;
  // The port's rows are 520 bytes apart while the preview is 512 wide. The 0xEE filling shows
  // whether the last eight bytes of a row stay untouched.
  std::vector<uint8_t> indexed(size_t(520) * 256, 0xEE);
  // Both shapes are 2 to 1, so the picture must fill the preview without a black border. As the
  // source has one colour, averaging cannot change it and each pixel can be compared exactly.
  ResampleIntoPreview(src.data(), 1024, 512, img, 512, 256, indexed.data(), 520);
  ASSERT_EQ(img.width, 512);
  ASSERT_EQ(img.height, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 512; ++x) ASSERT_EQ(At(img, x, y), colour) << x << "," << y;
  const uint8_t index = IndexOf(colour);
  RGBColor back{};
  Index2Color(index, &back);
  EXPECT_EQ(back.red >> 8, 0xFF);  // a colour of the table maps onto itself
  EXPECT_EQ(back.green >> 8, 0x33);
  EXPECT_EQ(back.blue >> 8, 0);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) ASSERT_EQ(indexed[size_t(y) * 520 + size_t(x)], index);
    for (int32_t x = 512; x < 520; ++x) ASSERT_EQ(indexed[size_t(y) * 520 + size_t(x)], 0xEE);
  }
}

TEST_F(PartPreviewTest, IndexedAreaIsCopiedThroughTheColourTableCentred) {
  const uint8_t area[4] = {0, 35, 215, 255};
  PreviewRGBImage img;
  img.SetSize(4, 4);
  // The last argument is false, so the image stays 4 x 4 and the 2 x 2 area is moved in by (4 - 2)
  // / 2 = 1. It covers columns and rows 1 and 2, and the edge stays black.
  img.FromIndexed(area, 2, 2, 2, false);
  for (int i = 0; i < 4; ++i) {
    RGBColor c{};
    Index2Color(area[i], &c);
    EXPECT_EQ(At(img, 1 + i % 2, 1 + i / 2), (Bgr{uint8_t(c.blue >> 8), uint8_t(c.green >> 8), uint8_t(c.red >> 8)}));
  }
  EXPECT_EQ(At(img, 0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(img, 3, 3), (Bgr{0, 0, 0}));
  // An area larger than the image starts at 0 and is cut.
  PreviewRGBImage small;
  small.SetSize(1, 1);
  small.FromIndexed(area, 2, 2, 2, false);
  RGBColor c{};
  Index2Color(0, &c);
  EXPECT_EQ(At(small, 0, 0)[2], c.red >> 8);
  // With resizing the image takes the area's size.
  small.FromIndexed(area, 2, 2, 2, true);
  EXPECT_EQ(small.width, 2);
  EXPECT_EQ(small.height, 2);
}

TEST_F(PartPreviewTest, BlockHoldsIndexedRowsThenRgbThenPng) {
  const PartPreview p = Synthetic();
  std::vector<uint8_t> block = {0xAA};  // appended after what is there
  const size_t n = BuildPreviewBlock(p, block);
  // The result counts only the bytes added, so the one that was there before makes the difference.
  ASSERT_EQ(n + 1, block.size());
  // Removed so that the offsets found by Walk count from the start of the block.
  block.erase(block.begin());

  const Sections s = Walk(block, kSmallPreviewWidth, kSmallPreviewHeight);
  EXPECT_EQ(Le32(&block[s.indexedEnd]), 1u);
  EXPECT_EQ(Le32(&block[s.indexedEnd + 4]), uint32_t(kSmallPreviewWidth));
  EXPECT_EQ(Le32(&block[s.indexedEnd + 8]), uint32_t(kSmallPreviewHeight));
  // Makes sure the tag and the length, four bytes each, are present before they are read.
  ASSERT_LT(s.rgbEnd + 8, block.size());
  EXPECT_EQ(std::string(block.begin() + long(s.rgbEnd), block.begin() + long(s.rgbEnd) + 4), "PNG0");
  const uint32_t pngLen = Le32(&block[s.rgbEnd + 4]);
  // The length covers the PNG data alone, without tag or length field, and nothing follows the
  // PNG.
  ASSERT_EQ(s.rgbEnd + 8 + pngLen, block.size());

  // The PNG: 8-bit RGB, no alpha, channels red, green, blue of the large image.
  const uint8_t* png = &block[s.rgbEnd + 8];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png, pngLen));
  EXPECT_EQ(image.width, 512u);
  EXPECT_EQ(image.height, 256u);
  EXPECT_EQ(image.format, uint32_t(PNG_FORMAT_RGB));
  // PNG_IMAGE_SIZE works from the format and the dimensions, so the format is settled before the
  // buffer is sized.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int32_t y : {0, 100, 255})
    for (int32_t x : {0, 77, 511}) {
      const Bgr want = At(p.largeRGB, x, y);
      const uint8_t* got = &rgb[(size_t(y) * 512 + size_t(x)) * 3];
      // The image in memory starts a pixel with blue and the PNG with red, so the first and third
      // channels are compared crosswise.
      EXPECT_EQ(got[0], want[2]);
      EXPECT_EQ(got[1], want[1]);
      EXPECT_EQ(got[2], want[0]);
    }
}

TEST_F(PartPreviewTest, SectionsArePresentAsTheImagesAre) {
  PartPreview p = Synthetic(8, 5, 8, 4);
  std::vector<uint8_t> full;
  BuildPreviewBlock(p, full);
  const Sections s = Walk(full, 8, 5);
  EXPECT_GT(full.size(), s.rgbEnd);  // PNG present

  // Without a large image the block simply ends after the RGB rows, with no empty PNG section. The
  // bytes before that must be the same as in the full block.
  p.largeRGB.SetSize(0, 0);
  std::vector<uint8_t> noPng;
  BuildPreviewBlock(p, noPng);
  EXPECT_EQ(noPng, std::vector<uint8_t>(full.begin(), full.begin() + long(s.rgbEnd)));

  // No small RGB: indexed rows alone, even with a large image.
  p = Synthetic(8, 5, 8, 4);
  // The RGB section cannot be left out on its own. A reader takes whatever follows the indexed
  // rows for an RGB header, so a PNG placed there would make the block unreadable.
  p.smallRGB.SetSize(0, 0);
  std::vector<uint8_t> indexedOnly;
  BuildPreviewBlock(p, indexedOnly);
  EXPECT_EQ(indexedOnly, std::vector<uint8_t>(full.begin(), full.begin() + long(s.indexedEnd)));

  // The flag outranks the images: the indexed pixels and the large image are still there, yet
  // nothing is written.
  p.made = false;
  std::vector<uint8_t> none;
  EXPECT_EQ(BuildPreviewBlock(p, none), 0u);
  EXPECT_TRUE(none.empty());
}

TEST_F(PartPreviewTest, BlockReadsBack) {
  const PartPreview p = Synthetic();
  std::vector<uint8_t> block;
  BuildPreviewBlock(p, block);

  // A destination with a wider stride: each row lands at its stride, the rest untouched.
  const int32_t stride = 200;
  std::vector<uint8_t> dest(size_t(stride) * kSmallPreviewHeight, 0xEE);
  PreviewRGBImage rgb;
  // The result is the whole block length, including the PNG section, which the reader passes over.
  EXPECT_EQ(ReadPartPreview(block.data(), block.size(), stride, dest.data(), &rgb),
            int32_t(block.size()));
  for (int32_t y = 0; y < kSmallPreviewHeight; ++y) {
    ASSERT_EQ(0, std::memcmp(&dest[size_t(y) * stride], &p.small[size_t(y) * kSmallPreviewWidth],
                             kSmallPreviewWidth)) << y;
    for (int32_t x = kSmallPreviewWidth; x < stride; ++x) ASSERT_EQ(dest[size_t(y) * stride + size_t(x)], 0xEE);
  }
  EXPECT_EQ(rgb.width, kSmallPreviewWidth);
  EXPECT_EQ(rgb.height, kSmallPreviewHeight);
  EXPECT_EQ(rgb.pixels, p.smallRGB.pixels);

  // Into the open part's preview.
  ThePartPreview().largeRGB.SetSize(4, 4);  // left from another part
  EXPECT_EQ(LoadPartPreview(block.data(), block.size()), int32_t(block.size()));
  EXPECT_TRUE(ThePartPreview().made);
  EXPECT_EQ(ThePartPreview().small, p.small);
  EXPECT_EQ(ThePartPreview().smallRGB.pixels, p.smallRGB.pixels);
  // The PNG is not read back into the preview, so the image left from another part must be
  // dropped; otherwise it would stand beside small images it does not belong to.
  EXPECT_TRUE(ThePartPreview().largeRGB.Empty());
}

TEST_F(PartPreviewTest, BlockWithoutRgbSectionMakesRgbThroughTheColourTable) {
  PartPreview p = Synthetic();
  p.smallRGB.SetSize(0, 0);
  std::vector<uint8_t> block;
  BuildPreviewBlock(p, block);
  std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight);
  PreviewRGBImage rgb;
  // A block that ends after the indexed rows is complete and is reported at its full length. The
  // RGB image is then derived from those rows.
  ASSERT_EQ(ReadPartPreview(block.data(), block.size(), kSmallPreviewWidth, dest.data(), &rgb),
            int32_t(block.size()));
  EXPECT_EQ(dest, p.small);
  ASSERT_EQ(rgb.width, kSmallPreviewWidth);
  ASSERT_EQ(rgb.height, kSmallPreviewHeight);
  // The samples take the first, middle and last rows and, in each, both ends and the two columns
  // where the constant run of 60 pixels meets the changing ones.
  for (int32_t y : {0, 70, 140})
    for (int32_t x : {0, 59, 60, 187}) {
      RGBColor c{};
      Index2Color(p.small[size_t(y) * kSmallPreviewWidth + size_t(x)], &c);
      EXPECT_EQ(At(rgb, x, y), (Bgr{uint8_t(c.blue >> 8), uint8_t(c.green >> 8), uint8_t(c.red >> 8)}));
    }
}

// A block cut anywhere reads only where a reader stops on its own: after the indexed rows (an
// older block) or anywhere in the PNG section it never reads.
TEST_F(PartPreviewTest, EveryCutOfTheBlock) {
  // The loop below rewrites the indexed pixels. In row 3, for example, 90 pixels hold 3 and the
  // rest climb from 104 to 109 in steps of up to 20 pixels, so the rows pack tightly.
  PartPreview p = Synthetic(8, 5, 8, 4);
  // Rows of runs with a few literals keep the block small enough to cut at every byte.
  for (size_t i = 0; i < p.small.size(); ++i) p.small[i] = uint8_t(i % 188 < 90 ? i / 188 : (i % 188) / 20 + 100);
  std::vector<uint8_t> block;
  BuildPreviewBlock(p, block);
  const Sections s = Walk(block, 8, 5);
  ASSERT_GT(block.size(), s.rgbEnd);
  for (size_t cut = 0; cut <= block.size(); ++cut) {
    std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight, 0xEE);
    PreviewRGBImage rgb;
    // A size of 1 x 1 lets the test tell an image left alone from one that was emptied or resized.
    rgb.SetSize(1, 1);
    // A cut exactly after the indexed rows looks like a block without RGB. One byte more starts an
    // RGB header that is never finished, so the block stays unreadable until its last RGB row is
    // complete.
    const bool readable = cut == s.indexedEnd || cut >= s.rgbEnd;
    // Copied to a buffer of exactly this length, so the reader cannot come across the rest of the
    // block behind the cut.
    const std::vector<uint8_t> piece(block.begin(), block.begin() + long(cut));
    const int32_t n = ReadPartPreview(piece.data(), piece.size(), kSmallPreviewWidth, dest.data(), &rgb);
    if (readable) {
      ASSERT_EQ(n, int32_t(cut)) << cut;
      ASSERT_EQ(dest, p.small) << cut;
    } else {
      ASSERT_EQ(n, 0) << cut;
      // Nothing may be written even when many rows before the cut are intact, so rows cannot be
      // handed out until the whole readable part has been checked.
      ASSERT_EQ(dest, std::vector<uint8_t>(dest.size(), 0xEE)) << cut;
      ASSERT_EQ(rgb.width, 1) << cut;
    }
  }
}

TEST_F(PartPreviewTest, DamagedFieldsDropThePreview) {
  const PartPreview p = Synthetic(8, 5, 8, 4);
  std::vector<uint8_t> good;
  BuildPreviewBlock(p, good);
  const Sections s = Walk(good, 8, 5);
  // The width and the height are the second and third 32-bit values after the indexed rows.
  const size_t wAt = s.indexedEnd + 4, hAt = s.indexedEnd + 8;
  // Works on a copy, so each case damages one field and leaves the good block as it was. The value
  // is written low byte first, as the block stores it.
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"width 0", with32(wAt, 0)},
      {"negative width", with32(wAt, 0xFFFFFFFF)},
      {"huge width", with32(wAt, 0x7FFFFFFF)},
      {"width past the reader's limit", with32(wAt, 9000)},
      {"height 0", with32(hAt, 0)},
      {"negative height", with32(hAt, 0x80000000)},
      {"more rows than the block holds", with32(hAt, 6)},
      {"rows wider than packed", with32(wAt, 9)},
      {"a big picture from a few bytes", with32(hAt, 8000)},
      {"literal run past the first piece", [&] {
         std::vector<uint8_t> b = good;
         // In PackBits a count byte of 0 to 127 announces one more literal than its value.
         b[0] = 127;  // 128 literals for a 94-byte piece
         return b;
       }()},
      {"repeat run past the first piece", [&] {
         std::vector<uint8_t> b(good.begin(), good.end());
         // A count byte of -127 repeats the next byte 128 times, so the first run alone already
         // overruns the piece.
         b.insert(b.begin(), {uint8_t(-127), 0, uint8_t(-127), 0});  // 256 bytes for 94
         return b;
       }()},
      {"indexed rows only, truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(s.indexedEnd) - 1)},
      {"stray bytes after the indexed rows", [&] {
         std::vector<uint8_t> b(good.begin(), good.begin() + long(s.indexedEnd));
         // Five bytes are too few for the 12-byte RGB header. They must not be ignored as if the
         // block had ended after the indexed rows.
         b.insert(b.end(), {1, 0, 0, 0, 8});
         return b;
       }()},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight, 0xEE);
    PreviewRGBImage rgb;
    EXPECT_EQ(ReadPartPreview(c.block.data(), c.block.size(), kSmallPreviewWidth, dest.data(), &rgb), 0)
        << c.what;
    EXPECT_EQ(dest[0], 0xEE) << c.what;
    EXPECT_TRUE(rgb.Empty()) << c.what;
  }
  // A stride narrower than a row, an empty block, no block.
  std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight);
  // Rows 188 pixels wide placed 187 bytes apart would overlap, so the call is refused although the
  // block itself is good. The RGB output is optional and is passed as null here.
  EXPECT_EQ(ReadPartPreview(good.data(), good.size(), kSmallPreviewWidth - 1, dest.data(), nullptr), 0);
  EXPECT_EQ(ReadPartPreview(good.data(), 0, kSmallPreviewWidth, dest.data(), nullptr), 0);
  EXPECT_EQ(ReadPartPreview(nullptr, 10, kSmallPreviewWidth, dest.data(), nullptr), 0);

  // Loading a damaged block changes nothing of the open part's preview.
  ThePartPreview() = Synthetic(8, 5, 8, 4);
  ThePartPreview().made = false;
  // Uses the case with width 0. The flag was cleared beforehand, so a load that marked the preview
  // as made before checking the block would be caught.
  EXPECT_EQ(LoadPartPreview(cases[0].block.data(), cases[0].block.size()), 0);
  EXPECT_FALSE(ThePartPreview().made);
  // Synthetic fills the indexed pixels the same way each time, so p can serve as the reference.
  EXPECT_EQ(ThePartPreview().small, p.small);
  EXPECT_EQ(ThePartPreview().largeRGB.width, 8);
}

TEST_F(PartPreviewTest, MadeFlagDecidesWhatIsWritten) {
  std::vector<uint8_t> out;
  // A fresh preview has its indexed buffer but was never marked as made, so there is nothing to
  // write.
  EXPECT_EQ(WritePartPreview(out), 0u);  // nothing made yet
  EXPECT_TRUE(out.empty());
  ThePartPreview() = Synthetic(8, 5, 8, 4);
  EXPECT_GT(WritePartPreview(out), 0u);
  InvalidatePartPreview();
  std::vector<uint8_t> after;
  EXPECT_EQ(WritePartPreview(after), 0u);
  // Invalidating stops the writing; this call then clears the pixels. The RGB images become empty,
  // and the indexed buffer is checked to hold only zeros.
  DisposePartPreview();
  EXPECT_TRUE(ThePartPreview().smallRGB.Empty());
  EXPECT_TRUE(ThePartPreview().largeRGB.Empty());
  EXPECT_EQ(ThePartPreview().small, std::vector<uint8_t>(ThePartPreview().small.size(), 0));
}

TEST_F(PartPreviewTest, PngOfThirtyTwoBitPixels) {
  // A width of zero, a negative height and missing pixels each give an empty result, which is how
  // the encoder reports that there is no PNG.
  EXPECT_TRUE(EncodePNG(0, 1, std::vector<uint8_t>(4).data()).empty());
  EXPECT_TRUE(EncodePNG(1, -1, std::vector<uint8_t>(4).data()).empty());
  EXPECT_TRUE(EncodePNG(1, 1, nullptr).empty());
  // Memory order blue, green, red, unused: the fourth byte never shows.
  const std::vector<uint8_t> px = {1, 2, 3, 0xFF, 40, 50, 60, 0x00};
  const std::vector<uint8_t> png = EncodePNG(2, 1, px.data());
  // Checked first, because the comparison below reads the eight signature bytes.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.format, uint32_t(PNG_FORMAT_RGB));
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Each pixel comes out turned round: 40, 50, 60 in memory becomes 60, 50, 40.
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1, 60, 50, 40}));
}

// The display's side, as MakePartPreview sees it.
struct FakeDisplay {
  // Static members can be reached from the callbacks without a capture. Their values outlast a
  // test, so the test sets them all before use.
  static inline bool open = true;
  static inline bool hasPicture = true;
  static inline int begins = 0, ends = 0;
  static inline std::vector<std::pair<int32_t, int32_t>> asked;
};

TEST_F(PartPreviewTest, MakingThePreviewFromTheDisplaysPicture) {
  FakeDisplay::open = true;
  FakeDisplay::hasPicture = true;
  FakeDisplay::begins = FakeDisplay::ends = 0;
  FakeDisplay::asked.clear();
  PartPreviewSource source;
  source.isPartOpen = [] { return FakeDisplay::open; };
  source.windowSize = [](int32_t* w, int32_t* h) { *w = 800, *h = 400; };
  source.capture = [](int32_t w, int32_t h, std::vector<uint8_t>& px, int32_t* pw, int32_t* ph) {
    FakeDisplay::asked.push_back({w, h});
    if (!FakeDisplay::hasPicture) return false;
    // The window's picture at its own size, whatever was asked.
    px = Uniform(800, 400, {0, 0, 0xFF});
    *pw = 800;
    *ph = 400;
    return true;
  };
  source.beginCapture = [] { ++FakeDisplay::begins; };
  source.endCapture = [] { ++FakeDisplay::ends; };

  // With no callbacks installed the call must return quietly, even though the fake display says a
  // part is open.
  MakePartPreview();  // no source yet
  EXPECT_FALSE(ThePartPreview().made);

  SetPartPreviewSource(source);
  MakePartPreview();
  const PartPreview& p = ThePartPreview();
  EXPECT_TRUE(p.made);
  // One begin and one end enclose both captures, so the display is prepared once for the small and
  // the large picture together.
  EXPECT_EQ(FakeDisplay::begins, 1);
  EXPECT_EQ(FakeDisplay::ends, 1);
  // The small size is asked for first. The large one follows the window: 800 x 400 is 2 to 1, so
  // 512 x 256.
  EXPECT_EQ(FakeDisplay::asked, (std::vector<std::pair<int32_t, int32_t>>{{188, 141}, {512, 256}}));
  EXPECT_EQ(p.largeRGB.width, 512);
  EXPECT_EQ(p.largeRGB.height, 256);
  EXPECT_EQ(At(p.largeRGB, 0, 0), (Bgr{0, 0, 0xFF}));
  EXPECT_EQ(At(p.largeRGB, 511, 255), (Bgr{0, 0, 0xFF}));
  // 800 x 400 into 188 x 141: 188 x 94, centred down with black above and below.
  EXPECT_EQ(p.smallRGB.width, 188);
  // The 94 picture rows leave 47 spare, of which 23 lie above. The picture thus covers rows 23 to
  // 116: row 70 is inside it and row 0 in the black border.
  EXPECT_EQ(At(p.smallRGB, 100, 70), (Bgr{0, 0, 0xFF}));
  EXPECT_EQ(At(p.smallRGB, 100, 0), (Bgr{0, 0, 0}));
  // Row 70, column 100. The indexed image is filled along with the RGB one, so its picture and its
  // border sit in the same places.
  EXPECT_EQ(p.small[70 * 188 + 100], IndexOf({0, 0, 0xFF}));
  EXPECT_EQ(p.small[0], IndexOf({0, 0, 0}));

  // No part open, or no picture: nothing is made.
  ThePartPreview() = PartPreview{};
  FakeDisplay::open = false;
  MakePartPreview();
  EXPECT_FALSE(ThePartPreview().made);
  FakeDisplay::open = true;
  FakeDisplay::hasPicture = false;
  MakePartPreview();
  EXPECT_FALSE(ThePartPreview().made);
  // A capture that fails after it was begun must still be ended, or the display would stay in its
  // capture state.
  EXPECT_EQ(FakeDisplay::begins, FakeDisplay::ends);
}

TEST_F(PartPreviewTest, BitmapFormOfTheLargePreview) {
  EXPECT_EQ(GetPartPreviewBitmap(), nullptr);  // nothing to make it from
  ThePartPreview().largeRGB.SetSize(6, 2);     // 18 bytes a row, padded to 20
  const std::vector<uint8_t> px = Picture(6, 2);
  ThePartPreview().largeRGB.pixels = px;
  Handle h = GetPartPreviewBitmap();
  ASSERT_NE(h, nullptr);
  // A 40-byte header and two rows of 20 bytes.
  ASSERT_EQ(GetHandleSize(h), 40 + 40);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
  EXPECT_EQ(Le32(b), 40u);
  EXPECT_EQ(int32_t(Le32(b + 4)), 6);
  // A negative height marks a bitmap whose rows run from top to bottom, so they can be copied in
  // the order of the image without being turned over.
  EXPECT_EQ(int32_t(Le32(b + 8)), -2);
  EXPECT_EQ(b[12] | b[13] << 8, 1);
  EXPECT_EQ(b[14] | b[15] << 8, 24);
  EXPECT_EQ(Le32(b + 16), 0u);
  EXPECT_EQ(Le32(b + 20), 40u);
  EXPECT_EQ(0, std::memcmp(b + 40, px.data(), 18));
  EXPECT_EQ(b[58], 0);
  EXPECT_EQ(b[59], 0);
  // The second row starts at 40 + 20 = 60, after the two zero bytes that pad the first one.
  EXPECT_EQ(0, std::memcmp(b + 60, px.data() + 18, 18));
  // The handle belongs to the caller, who has to dispose of it.
  DisposeHandle(h);
}

// ---- Through the part file ----

class PartPreviewFileTest : public PartPreviewTest {
 protected:
  void SetUp() override {
    PartPreviewTest::SetUp();
    // The folder is remembered because the resource file below is created by a bare name in the
    // current directory, which therefore has to change for the test.
    ASSERT_NE(getcwd(savedCwd_, sizeof savedCwd_), nullptr);
    // mkdtemp writes the final name over the X characters, so this must be an array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kv_partprev_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    createresfile("res.rsc");
    const int16_t ref = openresfile("res.rsc", fsRdWrPerm);
    ASSERT_GT(ref, 0);
    addresource(NewHandle(3), FourCC("abcd"), 1, "");
    // Closed before the bytes are read, so that the resource just added has reached the file.
    CloseResFile(ref);
    std::ifstream in("res.rsc", std::ios::binary);
    res_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(res_.empty());
  }
  void TearDown() override {
    // Resource files are closed and the folder is left before it is deleted. The error code
    // overload keeps a failed removal from throwing.
    zmk_close_all_resfiles();
    EXPECT_EQ(chdir(savedCwd_), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    PartPreviewTest::TearDown();
  }

  // Wraps a preview block in a complete part file around the fixture's resource bytes; an empty
  // vector gives a part without a preview. The block goes in as it is, which lets a test store a
  // damaged one. EXPECT is used because ASSERT needs a function returning void.
  std::vector<uint8_t> PartFileWith(const std::vector<uint8_t>& preview) {
    PartFileContent c;
    c.comment = u"part";
    c.preview = preview;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(BuildPartFile(res_.data(), res_.size(), c, kPartVersion, file, &error)) << error;
    return file;
  }

  std::vector<uint8_t> res_;
  std::string dir_;
  char savedCwd_[4096];
};

TEST_F(PartPreviewFileTest, PreviewTravelsThroughThePartBlocks) {
  InstallPartPreviewBlocks();
  const PartPreview made = Synthetic(kSmallPreviewWidth, kSmallPreviewHeight, 64, 32);
  ThePartPreview() = made;
  PartFileContent content;
  // The flags leave the solids out and ask for the preview, which comes from the shared object
  // through the installed blocks.
  ASSERT_TRUE(CollectPartBlocks(content, false, true));
  std::vector<uint8_t> direct;
  BuildPreviewBlock(made, direct);
  EXPECT_EQ(content.preview, direct);
  // Without the preview asked for, nothing.
  PartFileContent bare;
  ASSERT_TRUE(CollectPartBlocks(bare, false, false));
  EXPECT_TRUE(bare.preview.empty());

  const std::vector<uint8_t> file = PartFileWith(content.preview);
  PartFileLayout layout;
  std::string error;
  ASSERT_TRUE(ParsePartFile(file.data(), file.size(), layout, &error)) << error;
  EXPECT_EQ(layout.previewSize, direct.size());

  // Closing and opening the part again.
  InvalidatePartPreview();
  // Clears the pixels as well, so the matches below must come from the file.
  DisposePartPreview();
  ASSERT_TRUE(DeliverPartBlocks(file.data(), file.size(), layout, false, true));
  EXPECT_TRUE(ThePartPreview().made);
  EXPECT_EQ(ThePartPreview().small, made.small);
  EXPECT_EQ(ThePartPreview().smallRGB.pixels, made.smallRGB.pixels);

  // The open dialog's preview of the same file.
  std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight);
  PreviewRGBImage rgb;
  // This path takes the raw file bytes and finds the preview itself, without a layout from the
  // caller and without the shared preview object.
  EXPECT_EQ(ReadPartFilePreview(file.data(), file.size(), kSmallPreviewWidth, dest.data(), &rgb),
            int32_t(direct.size()));
  EXPECT_EQ(dest, made.small);
  EXPECT_EQ(rgb.pixels, made.smallRGB.pixels);
}

TEST_F(PartPreviewFileTest, NoPreviewMadeMeansNoBlockAndNoPreviewOnOpen) {
  InstallPartPreviewBlocks();
  ThePartPreview() = Synthetic(8, 5, 8, 4);
  ThePartPreview().made = false;  // images left over, but nothing made for this part
  PartFileContent content;
  ASSERT_TRUE(CollectPartBlocks(content, false, true));
  EXPECT_TRUE(content.preview.empty());
  const std::vector<uint8_t> file = PartFileWith(content.preview);
  PartFileLayout layout;
  std::string error;
  ASSERT_TRUE(ParsePartFile(file.data(), file.size(), layout, &error)) << error;
  EXPECT_EQ(layout.previewSize, 0u);
  EXPECT_EQ(Le32(&file[file.size() - 4]), 0u);  // the preview size ends the trailer
  // A part without a preview is no error: delivery succeeds and the flag stays off.
  ASSERT_TRUE(DeliverPartBlocks(file.data(), file.size(), layout, false, true));
  EXPECT_FALSE(ThePartPreview().made);
}

TEST_F(PartPreviewFileTest, DamagedPreviewOpensWithoutItAndTheDialogShowsNone) {
  InstallPartPreviewBlocks();
  std::vector<uint8_t> block;
  BuildPreviewBlock(Synthetic(), block);
  block[0] = 127;  // the first piece overruns its row
  const std::vector<uint8_t> file = PartFileWith(block);
  PartFileLayout layout;
  std::string error;
  // Parsing succeeds because the damage lies inside the preview block, and the layout records only
  // where the block is and how long.
  ASSERT_TRUE(ParsePartFile(file.data(), file.size(), layout, &error)) << error;
  DeliverPartBlocks(file.data(), file.size(), layout, false, true);
  EXPECT_FALSE(ThePartPreview().made);

  std::vector<uint8_t> dest(kSmallPreviewWidth * kSmallPreviewHeight, 0xEE);
  EXPECT_EQ(ReadPartFilePreview(file.data(), file.size(), kSmallPreviewWidth, dest.data(), nullptr), 0);
  // Not a part file, a cut part file, a part without a preview: no preview either.
  const std::vector<uint8_t> junk(2000, 0x41);
  EXPECT_EQ(ReadPartFilePreview(junk.data(), junk.size(), kSmallPreviewWidth, dest.data(), nullptr), 0);
  // The trailer is located from the end of the file, so one missing byte shifts all its fields and
  // the file no longer passes as a part.
  EXPECT_EQ(ReadPartFilePreview(file.data(), file.size() - 1, kSmallPreviewWidth, dest.data(), nullptr), 0);
  const std::vector<uint8_t> plain = PartFileWith({});
  EXPECT_EQ(ReadPartFilePreview(plain.data(), plain.size(), kSmallPreviewWidth, dest.data(), nullptr), 0);
  EXPECT_EQ(ReadPartFilePreview(nullptr, 0, kSmallPreviewWidth, dest.data(), nullptr), 0);
  EXPECT_EQ(dest[0], 0xEE);
  // A missing or damaged preview is passed over without a message to the user.
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

}  // namespace
