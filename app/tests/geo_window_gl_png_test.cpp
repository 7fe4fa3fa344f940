// The geometry window drawn through OpenGL end to end: "-gl -png" renders the view test part
// through EGL offscreen on Mesa's software rasteriser. With the gradient preference stored by
// the preferences module the corners carry the colour-table entries of the port path's gradient
// (an independent formula: the table entries themselves), and the picture matches its golden,
// made with the Mesa version its name gives. Bad input: a stored record of 100 bytes leaves
// OpenGL off and the defaults in force, and without an EGL display "-gl -png" writes the port
// path's picture and still exits 0. Under X with the GLX surface chosen, "korvanex -gl" shows
// the same frame in the geometry window's GLX child window, read back from the X server by
// another client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/geo_window_top.h"
#include "app/tests/program_run.h"
#include "app/tests/view_part_suite.h"
#include "app/tests/view_palette_oracle.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/prefs_module.h"
#include "display/tests/support/image_compare.h"
#include "display/opengl/gl_surface_form.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/settings.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

uint32_t At(const DecodedPNG& img, int x, int y) { return kvimage::PixelOrBlack(img, x, y); }

// Sets an environment variable for the scope (the child programs inherit it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, saved_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

class GeoWindowGLPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() {
    // Every machine draws alike on Mesa's software rasteriser.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    // The GL call checks of the program: a GL error would be logged at the end of the run.
    setenv("KV_GL_CHECKS", "1", 1);
    // Mesa writes a fresh home's shader cache from a thread of its own that is still at work
    // when the run ends, and the leak checker's tracer crashes on it (the run then exits 134 with
    // its picture written). The pictures do not depend on the cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    MakeViewPart("kv-glpng", "part.kvx", "");
  }
  void TearDown() override {
    StoreRaw("");
    StoreSurface("");
  }
  static void StoreSurface(const std::string& form) {
    ScopedEnv config("XDG_CONFIG_HOME", *root_ + "home/.config");
    if (form.empty()) SettingsDeleteValue(kPrefsModuleKey, kGLSurfaceSettingValue);
    else ASSERT_EQ(SettingsWriteString(kPrefsModuleKey, kGLSurfaceSettingValue, form.c_str()), SettingsStatus::ok);
  }
  // The preferences module's record in the private home's settings store.
  static void StoreRecord(bool gradient, int32_t flags = 0) {
    ScopedEnv config("XDG_CONFIG_HOME", *root_ + "home/.config");
    COpenGLRender defaults;
    std::array<uint8_t, kDisplayPrefsSize> rec = defaults.Prefs();
    PutPrefsInt(rec.data(), kPrefsGradient, gradient ? 1 : 0);
    PutPrefsInt(rec.data(), kPrefsFlagWord, flags);
    ASSERT_TRUE(PrefsModuleApply(rec.data(), rec.size(), false));
  }
  static void StoreRaw(const std::string& hex) {
    ScopedEnv config("XDG_CONFIG_HOME", *root_ + "home/.config");
    if (hex.empty()) SettingsDeleteValue(kPrefsModuleKey, kPrefsModuleValue);
    else ASSERT_EQ(SettingsWriteString(kPrefsModuleKey, kPrefsModuleValue, hex.c_str()), SettingsStatus::ok);
  }
  static ProgramRun Render(const std::vector<std::string>& args) {
    ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, args, Where(), {}, std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    return run;
  }
  static DecodedPNG Read(const std::string& path) { return kvimage::ReadTestPNG(path); }
};
TEST_F(GeoWindowGLPng, GradientFrameCarriesTheTableCornersAndMatchesItsGolden) {
  StoreRecord(true);
  const std::string out = *root_ + "gl.png";
  const ProgramRun run = Render({"-png", out, "-gl", "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("GL call raised"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("OpenGL: no"), std::string::npos) << run.output;  // drawn through EGL
  const DecodedPNG img = Read(out);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  const COpenGLRender table;
  const struct {
    int x, y, entry;
  } corners[] = {{0, 0, 9}, {639, 0, 8}, {0, 479, 6}, {639, 479, 7}};
  for (const auto& c : corners) {
    uint8_t want[3];
    table.TableColor8(c.entry, &want[0], &want[1], &want[2]);
    const uint32_t got = At(img, c.x, c.y);
    const int ch[3] = {int(got >> 16), int((got >> 8) & 0xFF), int(got & 0xFF)};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ch[k], want[k], 2) << "corner entry " << c.entry << " channel " << k;
  }
  // Mesa's rasterisation: channel difference 2, 0.5 % of the pixels.
  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_gl_gradient_640x480_mesa-22.3.6.png", {2, 0.005}), "");

  // The port path's gradient of the same record has the same corners.
  const std::string port = *root_ + "port.png";
  ASSERT_EQ(Render({"-png", port, "-size", "640x480", *root_ + "part.kvx"}).exitCode, 0);
  const DecodedPNG portImg = Read(port);
  for (const auto& c : corners) {
    const uint32_t a = At(img, c.x, c.y), b = At(portImg, c.x, c.y);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF), 2) << c.entry;
  }
  // The geometry reaches the GL frame where the port path draws it: every yellow pixel of the
  // port picture (lines, circle, point markers) has a yellow pixel within one pixel in the GL one,
  // or lies under the CS marker's letters, drawn over the geometry in both paths: outline glyphs
  // under GL (white, their outline a quarter as bright), strokes in the port path.
  auto yellow = [](uint32_t c) { return (c >> 16) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80; };
  auto letter = [](uint32_t c) {
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 40 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
  };
  int portYellow = 0, missing = 0;
  for (int y = 1; y + 1 < 480; ++y)
    for (int x = 1; x + 1 < 640; ++x) {
      if (!yellow(At(portImg, x, y))) continue;
      ++portYellow;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = yellow(At(img, x + dx, y + dy));
      missing += !near && !letter(At(img, x, y));
    }
  EXPECT_GT(portYellow, 500);
  EXPECT_EQ(missing, 0);
  // The corner triad at window point (30, 30) from the lower left of what the processes list
  // leaves: the list (window 5, 61 pixels wide with the tool position ids of the program's first
  // machine) lies over the window's left edge from the start, and the triad steps over it. Red,
  // green and blue pixels near it (their directions are checked against the view in the display
  // tests).
  constexpr int kProcessListWidth = 61;
  for (int axis = 0; axis < 3; ++axis) {
    int n = 0;
    for (int y = 480 - 60; y < 480; ++y)
      for (int x = kProcessListWidth; x < kProcessListWidth + 60; ++x) {
        const uint32_t c = At(img, x, y);
        const int ch[3] = {int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)};
        n += ch[axis] > 100 && ch[(axis + 1) % 3] < ch[axis] / 2 && ch[(axis + 2) % 3] < ch[axis] / 2;
      }
    EXPECT_GT(n, 5) << "axis " << axis;
  }
}

TEST_F(GeoWindowGLPng, TextsAsTexturesGiveTheBitmapTextPicture) {
  StoreRecord(true, 0x1);
  const std::string out = *root_ + "gl_textures.png";
  const ProgramRun run = Render({"-png", out, "-gl", "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("GL call raised"), std::string::npos) << run.output;
  const DecodedPNG img = Read(out);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "view_part_gl_gradient_640x480_mesa-22.3.6.png", {2, 0.01}), "");
}

TEST_F(GeoWindowGLPng, AStoredRecordOfAHundredBytesLeavesTheDefaults) {
  StoreRecord(false);
  const std::string plain = *root_ + "plain.png";
  ASSERT_EQ(Render({"-png", plain, "-size", "640x480", *root_ + "part.kvx"}).exitCode, 0);
  StoreRaw(std::string(200, 'f'));  // 100 bytes, every field 0xFF...
  const std::string out = *root_ + "short.png";
  const ProgramRun run = Render({"-png", out, "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("the stored record has 100 bytes"), std::string::npos) << run.output;
  // ...but none of them reaches the picture: the defaults draw what they always draw.
  EXPECT_EQ(kvimage::CompareWithGolden(Read(out), "view_part_640x480.png", {0, 0.001}), "");
  const DecodedPNG a = Read(out), b = Read(plain);
  EXPECT_EQ(a.rgb, b.rgb);
}

TEST_F(GeoWindowGLPng, WithoutAnEGLDisplayTheRunDrawsThePortPathAndSucceeds) {
  const std::string port = *root_ + "port2.png";
  ASSERT_EQ(Render({"-png", port, "-size", "640x480", *root_ + "part.kvx"}).exitCode, 0);
  // No vendor library: Mesa's EGL cannot be found.
  ScopedEnv noVendor("__EGL_VENDOR_LIBRARY_FILENAMES", *root_ + "none.json");
  const std::string out = *root_ + "nogl.png";
  const ProgramRun run = Render({"-png", out, "-gl", "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  size_t lines = 0;
  for (size_t at = run.output.find("OpenGL: no"); at != std::string::npos; at = run.output.find("OpenGL: no", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << run.output;
  EXPECT_EQ(Read(out).rgb, Read(port).rgb);
}

// Pixels whose channels differ from the other picture's by more than `channel`.
size_t Beyond(const DecodedPNG& a, const DecodedPNG& b, int channel) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return size_t(-1);
  size_t n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    bool differs = false;
    for (size_t k = 0; k < 3; ++k) differs |= std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])) > channel;
    n += differs;
  }
  return n;
}

// Both surfaces under X, each against the offscreen render of the same record: the EGL form's
// frame reaches the screen through the window's port, under the windows that float over it (the
// tool list as the headless run's whole-screen shot of the same record shows it, the palette
// from its files), the GLX form's through a child window of the program's X window that lies
// over the geometry window's content (the other client sees it in the window tree and reads its
// pixels).
TEST_F(GeoWindowGLPng, UnderXBothSurfacesShowTheFrameOfTheOffscreenRender) {
  if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
  StoreRecord(true);
  // "-png" has no X window: the frame is drawn through EGL whatever the setting.
  StoreSurface("glx");
  const std::string egl = *root_ + "egl.png";
  const ProgramRun offscreen = Render({"-png", egl, "-gl", "-size", "640x480", *root_ + "part.kvx"});
  ASSERT_EQ(offscreen.exitCode, 0) << offscreen.output;
  const DecodedPNG want = Read(egl);
  ASSERT_EQ(want.width, 640);
  EXPECT_EQ(kvimage::CompareWithGolden(want, "view_part_gl_gradient_640x480_mesa-22.3.6.png", {2, 0.005}), "");
  const std::string exit = *root_ + "exit.txt", screenPath = *root_ + "gl-screen.png";
  std::ofstream(exit) << "@CMD EXIT\n";
  const ProgramRun headless =
      Render({*root_ + "part.kvx", "-gl", "-size", "640x480", "-s", exit, "-shot", screenPath});
  ASSERT_EQ(headless.exitCode, 0) << headless.output;
  const DecodedPNG content = palettetest::ContentOfScreen(Read(screenPath), want);
  ASSERT_EQ(content.width, 640) << "no content block in the headless screen";
  // The headless screen is the same frame under the floating windows.
  EXPECT_EQ(palettetest::ScreenShowsTheDrawingUnderTheFloatingWindows(content, want), "");
  // The offscreen frame under the floating windows, those laid over it exactly (the palette's
  // indicator black taken from `shown`).
  const auto expectedFor = [&](bool glx, const DecodedPNG& shown, size_t* paletteOff) {
    *paletteOff = 0;
    return glx ? want : palettetest::WithFloatingWindows(want, content, shown, paletteOff);
  };

  const COpenGLRender table;
  // Drawn once the corners beside the tool list carry the gradient's entries (the GLX child lies
  // over the list, so all four there) and the rest is the expected picture.
  const auto drawn = [&](const DecodedPNG& img, bool glx) {
    if (img.width != 640 || img.height != 480) return false;
    const struct {
      int x, y, entry;
    } corners[] = {{0, 0, 9}, {639, 0, 8}, {0, 479, 6}, {639, 479, 7}};
    for (const auto& c : corners) {
      if (!glx && c.x < palettetest::kToolListWidth) continue;
      uint8_t e[3];
      table.TableColor8(c.entry, &e[0], &e[1], &e[2]);
      const uint32_t got = At(img, c.x, c.y);
      const int ch[3] = {int(got >> 16), int((got >> 8) & 0xFF), int(got & 0xFF)};
      for (int k = 0; k < 3; ++k)
        if (std::abs(ch[k] - int(e[k])) > 2) return false;
    }
    size_t off = 0;
    return Beyond(img, expectedFor(glx, img, &off), 2) <= size_t(640 * 480 * 0.005);
  };
  for (const char* form : {"egl", "glx"}) {
    SCOPED_TRACE(form);
    const bool glx = std::string(form) == "glx";
    StoreSurface(form);
    xtest::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    DecodedPNG shown, child;
    bool found = false, stable = false;
    std::vector<xtest::XClient::Child> children;
    const ProgramRun run = programrun::RunProgram(
        KV_PROGRAM_BINARY, {*root_ + "part.kvx", "-gl", "-size", "640x480"}, Where(),
        [&](pid_t) {
          xtest::XClient client;
          std::string why;
          if (!client.Connect(server.display(), &why)) return;
          const uint32_t window = client.WaitForWindow("Korvanex", std::chrono::seconds(60));
          found = window != 0;
          if (!found) return;
          shown = client.CaptureStable(
              window, 0, kGeoWindowTop, 640, 480, [&](const DecodedPNG& img) { return drawn(img, glx); }, &stable,
              std::chrono::seconds(60));
          children = client.MappedChildren(window);
          if (children.size() == 1) child = client.Capture(children[0].window, 0, 0, 640, 480);
          client.SendDeleteWindow(window);
        },
        std::chrono::minutes(2), {"DISPLAY=" + server.display()});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_TRUE(found) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(stable) << run.output;
    // The chosen form served: no fallback line, and no GL error.
    EXPECT_EQ(run.output.find("drawn through EGL"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("OpenGL: no"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("GL call raised"), std::string::npos) << run.output;
    // Mesa's rasterisation: channel difference 2, 0.5 % of the pixels. Through the port (EGL)
    // the tool list and the view palette are drawn over the frame, the palette pixel for pixel
    // its own pictures; the GLX child window lies over the whole content, both included.
    size_t paletteOff = 0;
    const DecodedPNG expected = expectedFor(glx, shown, &paletteOff);
    EXPECT_EQ(paletteOff, 0u) << "palette pixels that are not the palette's pictures";
    EXPECT_LE(Beyond(shown, expected, 2), size_t(640 * 480 * 0.005)) << "of " << 640 * 480;
    ASSERT_EQ(children.size(), glx ? 1u : 0u);
    if (glx) {
      // The child lies exactly over the geometry window's content, and it is what shows there.
      EXPECT_EQ(children[0].x, 0);
      EXPECT_EQ(children[0].y, kGeoWindowTop);
      EXPECT_EQ(children[0].width, 640);
      EXPECT_EQ(children[0].height, 480);
      EXPECT_LE(Beyond(child, want, 2), size_t(640 * 480 * 0.005));
    }
  }
}

}  // namespace
