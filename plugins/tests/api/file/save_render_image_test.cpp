// The pictures of the headless geometry window a plug-in writes: the cut-part render's final
// picture (source 0) and the geometry window zoomed to the part for the picture only (flag bit
// 8), checked against what was painted and where the part's line lies.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/geowindow/render_ports.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"

namespace {

using geowin::GeoWindowTest;
using geowin::kHeight;
using geowin::kWidth;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class SaveRenderImageApi : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // 'pltt' 5 of 256 grey levels: colour i is (i, i, i).
    std::vector<uint8_t> d(16 + 16 * 256, 0);
    d[1] = 1;  // 256 entries
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k) d[size_t(16 + 16 * i + 2 * k)] = d[size_t(16 + 16 * i + 2 * k + 1)] = uint8_t(i);
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    UseResFile(langRef_);
    addresource(h, FourCC("pltt"), 5, "");
  }
  void TearDown() override {
    CloseRenderPort();
    GeoWindowTest::TearDown();
  }
  // The palette index of window pixel (x, y) in a written file: rows bottom-up, 200 bytes each.
  static uint8_t At(const std::string& file, int x, int y) {
    return uint8_t(file[1078 + size_t(kHeight - 1 - y) * size_t(kWidth) + size_t(x)]);
  }
};

TEST_F(SaveRenderImageApi, TheRenderIsWrittenFromItsFinalPicture) {
  ASSERT_TRUE(OpenRenderPort());
  Fill(GetRenderCleanPort(), 0x404040);  // the stock alone
  Fill(GetRenderToolsPort(), 0x808080);  // the stock with the tools: what the window shows
  const std::string out = dir_ + "render.bmp";
  ASSERT_EQ(qv_SaveImage(0, 0, out.c_str()), 0);
  const std::string f = ReadAll(out);
  ASSERT_EQ(f.size(), 1078u + size_t(kWidth) * kHeight);
  EXPECT_EQ(f.substr(0, 2), "BM");
  size_t grey = 0;
  for (size_t i = 1078; i < f.size(); ++i) grey += uint8_t(f[i]) == 0x80;
  EXPECT_EQ(grey, size_t(kWidth) * kHeight);
  // The white flag lifts only black pixels: a black corner of the render becomes 255.
  Fill(GetRenderToolsPort(), 0x000000);
  ASSERT_EQ(qv_SaveImage(0, 1, out.c_str()), 0);
  EXPECT_EQ(At(ReadAll(out), 0, 0), 255);
  EXPECT_TRUE(RenderPortsOpen()) << "the render stays as it was";
}

TEST_F(SaveRenderImageApi, FitZoomsForThePictureOnlyAndPutsTheViewBack) {
  ASSERT_TRUE(LoadWorkgroupTable());
  // A line from world (50, 50) to (60, 50): at 8 pixels a unit from the centre, far right of and
  // above the window in its own view.
  trLine l{};
  l.start[0] = 50;
  l.start[1] = 50;
  l.end[0] = 60;
  l.end[1] = 50;
  l.feed = 1;
  ASSERT_GT(CreateLine(GetCurWG(), l, false, false), 0);
  const ViewRecord before = CurrentView();
  const std::string plain = dir_ + "plain.bmp", fitted = dir_ + "fitted.bmp", again = dir_ + "again.bmp";
  ASSERT_EQ(qv_SaveImage(1, 0, plain.c_str()), 0);
  ASSERT_EQ(qv_SaveImage(1, 0x100, fitted.c_str()), 0);
  EXPECT_EQ(CurrentView().zoom, before.zoom);
  EXPECT_EQ(CurrentView().panX, before.panX);
  EXPECT_EQ(CurrentView().panY, before.panY);
  ASSERT_EQ(qv_SaveImage(1, 0, again.c_str()), 0);
  const std::string a = ReadAll(plain), b = ReadAll(fitted);
  ASSERT_EQ(a.size(), b.size());
  // Outside the window's own view the line is not drawn; fitted, the picture shows it.
  int differ = 0;
  for (size_t i = 1078; i < a.size(); ++i) differ += a[i] != b[i];
  EXPECT_GT(differ, 20) << "fitted to the part, the picture shows the line";
  EXPECT_EQ(ReadAll(again), a) << "the window's own view is back";
}

}  // namespace
