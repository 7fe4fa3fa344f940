// One render picture per operation through the export, over the real cut-part render of a
// 2 x 2 x 1 stock block: operation 1 cuts a slot along y = 1, operation 2 one along x = 1, so
// the second picture holds more cut than the first and neither is blank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/geowindow/render_ports.h"
#include "display/cutpart/render_colors.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/render_plugin_calls.h"
#include "display/tests/playback/mill_render_fixture.h"
#include "document/part_io.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/file/save_image.h"
#include "plugins/api/qv_plugin.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& f, size_t at) {
  return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
         uint32_t(uint8_t(f[at + 3])) << 24;
}

class SaveOpImagesApi : public MillRenderTest {
 protected:
  void SetUp() override {
    MillRenderTest::SetUp();
    if (HasFatalFailure()) return;
    char tmpl[] = "/tmp/kv_opimg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    // The program's image palette, 'pltt' 5 of 256 grey levels, in the resource file the render
    // runs over (the playback makes it current), as the program's own file holds it.
    ref_ = CurResFile();
    ASSERT_GT(ref_, 0);
    std::vector<uint8_t> d(16 + 16 * 256, 0);
    d[1] = 1;
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k) d[size_t(16 + 16 * i + 2 * k)] = d[size_t(16 + 16 * i + 2 * k + 1)] = uint8_t(i);
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    addresource(h, FourCC("pltt"), 5, "");
    RenderPluginHooks r;
    r.toggleRenderItem = [] { SetRenderMode(!IsRenderMode()); };
    SetRenderPluginHooks(r);
    InstallPluginPictureHooks();
    ResetRenderState();
    ForgetSeenOps();
    SetRenderMode(false);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}), Move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}),
                Move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25})});
    OpWithPath(2, Contour(2, 0), 1,
               {Move(kFeatRapid, {1, 0.5, 1}, {1, 0.5, 0.1}), Move(kFeatLine, {1, 0.5, 0.1}, {1, 0.5, -0.5}),
                Move(kFeatLine, {1, 0.5, -0.5}, {1, 1.5, -0.5})});
  }
  void TearDown() override {
    SetRenderPluginHooks({});
    SetRenderMode(false);
    ResetRenderState();
    ForgetSeenOps();
    if (ref_ > 0) {
      UseResFile(ref_);
      if (Handle p = Get1Resource(FourCC("pltt"), 5)) {
        RemoveResource(p);
        DisposeHandle(p);
      }
    }
    MillRenderTest::TearDown();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string dir_;
  int16_t ref_ = -1;
};

TEST_F(SaveOpImagesApi, EachOperationLeavesThePictureOfTheRenderAsItEnds) {
  const std::string prefix = dir_ + "op";
  ASSERT_EQ(qv_SaveOpImages(0, 0, prefix.c_str(), ".bmp"), 0);
  EXPECT_FALSE(IsRenderMode()) << "the render is left off as it was found";
  const std::string first = ReadAll(prefix + "1.bmp"), second = ReadAll(prefix + "2.bmp");
  ASSERT_GT(first.size(), 1078u);
  ASSERT_EQ(second.size(), first.size());
  for (const std::string* f : {&first, &second}) {
    EXPECT_EQ(f->substr(0, 2), "BM");
    EXPECT_EQ(U32(*f, 2), f->size());
    EXPECT_EQ(U32(*f, 10), 1078u);
  }
  // Neither picture is blank, and the second slot changes the picture.
  const auto shades = [](const std::string& f) {
    std::vector<bool> seen(256, false);
    int n = 0;
    for (size_t i = 1078; i < f.size(); ++i)
      if (!seen[uint8_t(f[i])]) seen[uint8_t(f[i])] = true, ++n;
    return n;
  };
  EXPECT_GT(shades(first), 1);
  int differ = 0;
  for (size_t i = 1078; i < first.size(); ++i) differ += first[i] != second[i];
  EXPECT_GT(differ, 0);
  EXPECT_FALSE(fs::exists(prefix + "3.bmp"));
}

}  // namespace
