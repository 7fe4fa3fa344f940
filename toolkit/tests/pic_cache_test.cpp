// The picture cache: the named bitmaps first, then the layered files in their order, each id
// looked up once (a failure too), and pictures that outlive the files they came from.
#include "toolkit/pictures/pic_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/draw/item_drawing.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::ItemsTest;
using items_test::TestResFile;

// Our picture format, w x h, every pixel one 32-bit colour.
std::vector<uint8_t> Solid(int16_t w, int16_t h, uint32_t colour) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
  const Rect frame{0, 0, h, w};
  PicHandle p = NewPictureFromPixels(&frame, 32, px.data(), w * 4, false);
  EXPECT_NE(p, nullptr);
  std::vector<uint8_t> b(reinterpret_cast<uint8_t*>(*p), reinterpret_cast<uint8_t*>(*p) + GetHandleSize(reinterpret_cast<Handle>(p)));
  KillPicture(p);
  return b;
}

// The colour the picture draws at its first pixel.
uint32_t FirstPixel(PicHandle pic) {
  const Rect frame{0, 0, 4, 4};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  DrawPicture(pic, &frame);
  RGBColor c;
  GetCPixel(0, 0, &c);
  SetPort(saved);
  DisposeOffscreenPort(port);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

int16_t gImagesFile = -1;

class PicCacheTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    gPicCache.Clear();
    ClearNamedBitmaps();
    gImagesFile = -1;
    ToolkitHooks hooks = GetToolkitHooks();
    hooks.imagesFile = [] { return gImagesFile; };
    SetToolkitHooks(hooks);
  }
  void TearDown() override {
    gPicCache.Clear();
    ClearNamedBitmaps();
    ItemsTest::TearDown();
  }
};

TEST_F(PicCacheTest, TheNameOfAnIdIsTheProgramsBitmapName) {
  EXPECT_EQ(PicCacheName(2004), "ZMKPIC-2004");
  EXPECT_EQ(PicCacheName(-3), "ZMKPIC--3");
}

TEST_F(PicCacheTest, AnIdFoundNowhereIsSearchedForOnce) {
  int16_t saved = CurResFile();
  EXPECT_EQ(TKGetCachedPict(700), nullptr);
  EXPECT_EQ(gPicCache.EntryCount(), 1u) << "the failure is kept";
  // The picture turns up later: the cached failure still answers, without a search.
  file_.Add("PICT", 700, Solid(4, 4, 0xFF0000));
  EXPECT_EQ(TKGetCachedPict(700), nullptr);
  EXPECT_EQ(CurResFile(), saved) << "the current file is kept";
  // A cache of its own finds it.
  PicCache fresh;
  PicHandle found = fresh.Get(700);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FirstPixel(found), 0xFF0000u);
  EXPECT_EQ(fresh.Get(700), found) << "the same handle every time";
}

TEST_F(PicCacheTest, TheLayeredFilesAreAskedInTheirOrder) {
  // Each file holds picture 800 in its own colour; the first file of the order that is open wins.
  TestResFile language, wizard, branches, images;
  struct Layer {
    int16_t* ref;
    int16_t file;
    uint32_t colour;
  };
  int16_t imagesRef = images.Ref();
  Layer layers[] = {
      {&refnums.flavorRefNum, file_.Ref(), 0x100000}, {&refnums.lumStrRefNum, language.Ref(), 0x200000},
      {&refnums.wizardRefNum, wizard.Ref(), 0x300000}, {&gTextFileRefs.branches, branches.Ref(), 0x400000},
      {&gImagesFile, imagesRef, 0x500000},
  };
  file_.Add("PICT", 800, Solid(4, 4, 0x100000));
  language.Add("PICT", 800, Solid(4, 4, 0x200000));
  wizard.Add("PICT", 800, Solid(4, 4, 0x300000));
  branches.Add("PICT", 800, Solid(4, 4, 0x400000));
  images.Add("PICT", 800, Solid(4, 4, 0x500000));
  for (Layer& l : layers) *l.ref = l.file;
  for (Layer& l : layers) {
    PicCache cache;
    PicHandle p = cache.Get(800);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FirstPixel(p), l.colour);
    // The next time, without this layer.
    *l.ref = -1;
  }
  // The application file is no layer of this look-up.
  refnums.appRefNum = language.Ref();
  PicCache none;
  EXPECT_EQ(none.Get(800), nullptr);
  refnums.appRefNum = -1;
}

TEST_F(PicCacheTest, TheProgramsNamedBitmapWinsOverAPictOfTheSameId) {
  file_.Add("PICT", 900, Solid(4, 4, 0x00FF00));
  const Rect frame{0, 0, 6, 10};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  PaintRect(&frame);
  SetPort(saved);
  RegisterNamedBitmap("ZMKPIC-900", port->portPixMap);
  RegisterNamedBitmap("ZMKPIC-901", port->portPixMap);
  RegisterNamedBitmap("ZMKPIC-901", nullptr);  // removed again
  PicHandle p = TKGetCachedPict(900);
  ASSERT_NE(p, nullptr);
  // A picture holding a BMP image of the bitmap: the head, then "BM"; its frame the bitmap's size.
  ASSERT_GT(GetHandleSize(reinterpret_cast<Handle>(p)), 12);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(*p) + 10, "BM", 2), 0);
  const Rect f = (**p).picFrame;
  EXPECT_TRUE(items_test::SameRect(f, frame));
  EXPECT_EQ(FirstPixel(p), 0x0000FFu);
  // The bitmap may go: the cache keeps its picture.
  DisposeOffscreenPort(port);
  ClearNamedBitmaps();
  EXPECT_EQ(TKGetCachedPict(900), p);
  // No bitmap under that name: the file's picture.
  EXPECT_EQ(FindNamedBitmap("ZMKPIC-901"), nullptr);
  file_.Add("PICT", 901, Solid(4, 4, 0x00FF00));
  PicHandle q = TKGetCachedPict(901);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(FirstPixel(q), 0x00FF00u);
}

TEST_F(PicCacheTest, ACachedPictureOutlivesTheFileItCameFrom) {
  PicHandle p = nullptr;
  {
    TestResFile layer;
    layer.Add("PICT", 950, Solid(4, 4, 0x123456));
    refnums.lumStrRefNum = layer.Ref();
    p = TKGetCachedPict(950);
    ASSERT_NE(p, nullptr);
    refnums.lumStrRefNum = -1;
  }
  // The file is closed and removed; the picture still draws.
  EXPECT_EQ(TKGetCachedPict(950), p);
  EXPECT_EQ(CheckPicture(p), noErr);
  EXPECT_EQ(FirstPixel(p), 0x123456u);
}

TEST_F(PicCacheTest, ADamagedPictureIsLoggedOnceAndDrawsNothing) {
  // A head and a BMP file header whose pixel offset points past its bytes.
  std::vector<uint8_t> bmp = Solid(4, 4, 0);
  bmp.resize(10);
  const uint8_t file[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 40, 0, 0, 0};
  bmp.insert(bmp.end(), std::begin(file), std::end(file));
  file_.Add("PICT", 990, bmp);
  EXPECT_EQ(TKGetCachedPict(990), nullptr);
  EXPECT_EQ(TKGetCachedPict(990), nullptr);
  int told = 0;
  for (const std::string& l : items_test::LogLines()) told += l.find("picture 990 is damaged") != std::string::npos;
  EXPECT_EQ(told, 1);
  // A picture button of it draws nothing over what was there.
  TKInitPictureButton(true, false, items_test::kWin, 10, 0, 1);
  TKItemRec(items_test::kWin, 10)->data.pictButton.normalPict = 990;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(Dlg());
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  EraseRect(&Dlg()->portRect);
  TKDrawPictButton(items_test::kWin, 10);
  RGBColor c;
  GetCPixel(250, 110, &c);
  SetPort(saved);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.green, 0xFFFF);
}

}  // namespace
