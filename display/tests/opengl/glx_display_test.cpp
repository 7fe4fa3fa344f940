// The GLX side of a real X server (the test's own Xvfb, with Mesa's software GLX): the extension
// probe over its extension string and entry points, and its framebuffer configurations rated by
// the pixel-format choosers.
#include "display/opengl/glx_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/pixel_formats.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/test_skip.h"

namespace {

// The extension names of a GLX string, split here rather than by the probe's own matcher.
std::set<std::string> Words(const char* s) {
  std::set<std::string> out;
  std::istringstream in(s ? s : "");
  for (std::string w; in >> w;) out.insert(w);
  return out;
}

class GlxDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (xtest::FindXvfb().empty()) return;
    server_ = new xtest::XvfbServer;
    std::string error;
    if (!server_->Start(&error)) {
      delete server_;
      server_ = nullptr;
      FAIL() << "Xvfb did not start: " << error;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    ASSERT_NE(server_, nullptr);
    std::string error;
    ASSERT_TRUE(glx_.Open(server_->display(), &error)) << error;
  }
  static xtest::XvfbServer* server_;
  GlxDisplay glx_;
};
xtest::XvfbServer* GlxDisplayTest::server_ = nullptr;

TEST_F(GlxDisplayTest, TheProbeFindsEveryEntryPointTheServerAdvertises) {
  EXPECT_TRUE(glx_.VersionMajor() > 1 || glx_.VersionMinor() >= 3);
  const std::set<std::string> ext = Words(glx_.Extensions());
  ASSERT_FALSE(ext.empty());
  CGLExtPBuffer probe(glx_.ExtSource());
  // Mesa's GLX has every entry point it advertises, so the answer is true ...
  EXPECT_TRUE(probe.LoadExtensions()) << glx_.Extensions();
  EXPECT_TRUE(probe.HasCoreFormats());
  EXPECT_EQ(probe.HasPbuffers(), ext.count("GLX_SGIX_pbuffer") == 1);
  EXPECT_EQ(probe.HasSwapControl(), ext.count("GLX_MESA_swap_control") + ext.count("GLX_EXT_swap_control") > 0);
  EXPECT_FALSE(probe.BgraSupported());  // no context is current, so GL gives no string
  // ... and the core's own entry points are found. (The GL vendor-neutral library hands back a
  // dispatch stub for any glX name, known or not, so a missing one cannot be shown here; the
  // probe's table over made-up drivers covers that answer.)
  EXPECT_NE(glx_.ExtSource()->Lookup("glXGetFBConfigs"), nullptr);
  // With nothing current the swap interval is not set for any drawable, and nothing breaks.
  probe.ApplySwapInterval();
}

TEST_F(GlxDisplayTest, ConfigurationsAreDescribedFromTheirGlxAttributes) {
  const PixelFormatTable& table = glx_.Formats();
  ASSERT_GT(table.Count(), 0);
  PixelFormatDesc pfd;
  EXPECT_FALSE(table.Describe(0, &pfd));
  EXPECT_FALSE(table.Describe(table.Count() + 1, &pfd));
  int windows = 0, doubles = 0;
  for (int32_t i = 1; i <= table.Count(); ++i) {
    GlxConfigAttribs a;
    ASSERT_TRUE(glx_.ConfigAttributes(i, &a));
    ASSERT_TRUE(table.Describe(i, &pfd));
    EXPECT_EQ(pfd.colorBits + pfd.alphaBits, a.bufferSize) << i;
    EXPECT_EQ(pfd.alphaBits, a.alphaSize) << i;
    EXPECT_EQ(pfd.depthBits, a.depthSize) << i;
    EXPECT_EQ(pfd.stencilBits, a.stencilSize) << i;
    EXPECT_EQ(pfd.layerType, a.level) << i;
    EXPECT_EQ(pfd.rgba, a.rgba) << i;
    EXPECT_EQ((pfd.flags & kPfdDoubleBuffer) != 0, a.doubleBuffer) << i;
    EXPECT_EQ((pfd.flags & kPfdSwapCopy) != 0, a.doubleBuffer && a.swapCopy) << i;
    EXPECT_EQ((pfd.flags & kPfdDrawToWindow) != 0, a.window) << i;
    EXPECT_EQ((pfd.flags & kPfdDrawToBitmap) != 0, a.pixmap) << i;
    EXPECT_TRUE(pfd.flags & kPfdSupportOpenGL);
    windows += a.window;
    doubles += a.window && a.doubleBuffer;
  }
  // A 24-bit Xvfb screen has window configurations, double-buffered among them.
  EXPECT_GT(windows, 0);
  EXPECT_GT(doubles, 0);
}

// The best any configuration of the table could score under the window chooser's preferences,
// worked from the raw GLX attributes: stencil, alpha, the main plane, a swap that keeps the back
// buffer; double-buffered RGBA windows with a depth of 16 or more only.
TEST_F(GlxDisplayTest, TheWindowChooserTakesTheBestDoubleBufferedWindowConfiguration) {
  const PixelFormatTable& table = glx_.Formats();
  int best = -1, firstBest = 0;
  for (int32_t i = 1; i <= table.Count(); ++i) {
    GlxConfigAttribs a;
    ASSERT_TRUE(glx_.ConfigAttributes(i, &a));
    if (!a.window || !a.doubleBuffer || !a.rgba || a.depthSize < 16) continue;
    const int score =
        (a.stencilSize > 0) * 1 + (a.alphaSize > 0) * 2 + (a.level == 0) * 12 + 16 * a.swapCopy + 32 * !a.slow;
    if (score > best) best = score, firstBest = i;
  }
  ASSERT_GT(firstBest, 0) << "no double-buffered RGBA window configuration";
  const int32_t picked = PickWindowPixelFormat(table, 24, false, false);
  EXPECT_EQ(picked, firstBest);
  GlxConfigAttribs a;
  ASSERT_TRUE(glx_.ConfigAttributes(picked, &a));
  EXPECT_TRUE(a.window && a.doubleBuffer && a.rgba);
  EXPECT_EQ(a.level, 0);
  EXPECT_GE(a.depthSize, 16);
  EXPECT_GT(a.stencilSize, 0);  // Mesa offers depth24/stencil8 windows
  EXPECT_GT(a.alphaSize, 0);
  // Mesa's GLX offers swap-copy windows (GLX_OML_swap_method): presentation swaps.
  if (Words(glx_.Extensions()).count("GLX_OML_swap_method")) EXPECT_TRUE(a.swapCopy);
}

// The bitmap chooser over the pixmap configurations: 24 colour bits, more than 8 depth bits,
// and among those the rating's own preferences (24-bit depth first).
TEST_F(GlxDisplayTest, TheBitmapChooserTakesAPixmapConfigurationOfTheColourDepth) {
  const PixelFormatTable& table = glx_.Formats();
  bool any = false;
  int bestDepthScore = -1;
  for (int32_t i = 1; i <= table.Count(); ++i) {
    GlxConfigAttribs a;
    ASSERT_TRUE(glx_.ConfigAttributes(i, &a));
    if (!a.pixmap || !a.rgba || a.bufferSize - a.alphaSize != 24 || a.depthSize <= 8) continue;
    any = true;
    bestDepthScore = std::max(bestDepthScore, a.depthSize >= 24 ? 128 - a.depthSize : 0);
  }
  if (!any) KV_SKIP_MISSING("the server offers no 24-bit pixmap configuration");
  const int32_t picked = PickPixelFormat(table, 24, true, false);
  GlxConfigAttribs a;
  ASSERT_TRUE(glx_.ConfigAttributes(picked, &a));
  EXPECT_TRUE(a.pixmap);
  EXPECT_EQ(a.bufferSize - a.alphaSize, 24);
  EXPECT_EQ(a.depthSize >= 24 ? 128 - a.depthSize : 0, bestDepthScore);
}

TEST(GlxDisplay, AMissingDisplayIsRefusedWithItsName) {
  GlxDisplay glx;
  std::string error;
  EXPECT_FALSE(glx.Open(":9999", &error));
  EXPECT_NE(error.find(":9999"), std::string::npos) << error;
  EXPECT_FALSE(glx.IsOpen());
  EXPECT_EQ(glx.Extensions(), nullptr);
  EXPECT_EQ(glx.Formats().Count(), 0);
}

}  // namespace
