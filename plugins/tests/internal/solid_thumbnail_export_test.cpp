// The internal interface's thumbnail of a solid: the refusals, no bitmap for a solid without a
// picture, and the picture's pixels through the palette for one that has one.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/oswin/oswin_gdi.h"
#include "platform/toolbox_util.h"
#include "plugins/internal/qvi.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_thumbnails.h"

namespace {

using SolidThumbnailExport = solidtest::SolidTableTest;

TEST_F(SolidThumbnailExport, RefusesBadNumbersAndNullOutAndHandsOverThePicture) {
  OpenSolidPicturePort();
  const int32_t s = AddBlock("b");
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(qvi_GetSolidThumbnail(0, &out), -1);
  EXPECT_EQ(qvi_GetSolidThumbnail(s + 1, &out), -1);
  EXPECT_EQ(out, reinterpret_cast<void*>(1));  // a refusal writes nothing
  EXPECT_EQ(qvi_GetSolidThumbnail(s, nullptr), -2);
  EXPECT_EQ(qvi_GetSolidThumbnail(s, &out), 0);
  EXPECT_EQ(out, nullptr);  // no picture yet, and none rendered
  const Rect r{0, 0, 5, 7};
  CGrafPtr port = NewOffscreenPort(&r, 8);
  ASSERT_NE(port, nullptr);
  PixMap* pm = *port->portPixMap;
  for (int v = 0; v < 5; ++v) std::memset(reinterpret_cast<uint8_t*>(pm->baseAddr) + v * (pm->rowBytes & 0x3FFF), 30, 7);
  ASSERT_TRUE(StoreSolidPicture(s, port, 0));
  DisposeOffscreenPort(port);
  ASSERT_EQ(qvi_GetSolidThumbnail(s, &out), 0);
  HBITMAP bm = static_cast<HBITMAP>(out);
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  ASSERT_GT(GetObjectA(bm, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 5);
  RGBColor c{};
  Index2Color(30, &c);
  EXPECT_EQ(OSWinBitmapPixel(bm, 6, 4), (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8));
  DeleteObject(bm);
  CloseSolidPicturePort();
}

}  // namespace
