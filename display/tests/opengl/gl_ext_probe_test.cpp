// The extension probe over made-up drivers: which entry points it looks up, its answer, and the
// swap interval it sets.
#include "display/opengl/gl_ext_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int>& Intervals() {
  static std::vector<int> v;
  return v;
}
int SetInterval(int i) {
  Intervals().push_back(i);
  return 0;
}
int GetInterval() {
  Intervals().push_back(-100);
  return 1;
}
void Dummy() {}

class FakeDriver : public GLExtSource {
 public:
  FakeDriver(const char* gl, const char* platform, std::set<std::string> missing = {}, bool core = false)
      : gl_(gl), platform_(platform), missing_(std::move(missing)), core_(core) {}
  const char* GLExtensions() override { return gl_; }
  bool CoreFormats() override { return core_; }
  const char* PlatformExtensions() override { return platform_; }
  void* Lookup(const char* name) override {
    looked.push_back(name);
    if (missing_.count(name)) return nullptr;
    if (std::string(name) == "glXSwapIntervalMESA" || std::string(name) == "glXSwapIntervalEXT")
      return reinterpret_cast<void*>(&SetInterval);
    if (std::string(name) == "glXGetSwapIntervalMESA") return reinterpret_cast<void*>(&GetInterval);
    return reinterpret_cast<void*>(&Dummy);
  }
  std::vector<std::string> looked;

 private:
  const char* gl_;
  const char* platform_;
  std::set<std::string> missing_;
  bool core_;
};

TEST(GLExtProbe, AnswerIsFalseOnlyWhenAnAdvertisedExtensionLacksAnEntryPoint) {
  const struct {
    const char* platform;
    std::set<std::string> missing;
    bool answer;
    bool core = false;  // the platform has pixel formats in its core
  } cases[] = {
      {"GLX_SGIX_pbuffer GLX_SGIX_fbconfig", {}, true},
      {"GLX_SGIX_pbuffer", {"glXQueryGLXPbufferSGIX"}, false},
      {"GLX_SGIX_fbconfig", {"glXChooseFBConfigSGIX"}, false},
      {"GLX_ARB_create_context", {"glXQueryGLXPbufferSGIX", "glXChooseFBConfigSGIX"}, true},  // not advertised
      {"GLX_EXT_swap_control", {"glXSwapIntervalEXT"}, true},  // swap control never decides
      {"GLX_SGIX_pbufferX GLX_SGIX_fbconfig_ext", {"glXQueryGLXPbufferSGIX"}, true},  // whole names only
      // Core pixel formats decide as an advertised extension does, and only when the core has them.
      {"GLX_EXT_swap_control", {}, true, true},
      {"GLX_EXT_swap_control", {"glXGetVisualFromFBConfig"}, false, true},
      {"GLX_EXT_swap_control", {"glXCreateWindow"}, false, true},
      {"GLX_EXT_swap_control", {"glXChooseFBConfig"}, true, false},
  };
  for (const auto& c : cases) {
    FakeDriver driver("GL_ARB_multitexture", c.platform, c.missing, c.core);
    CGLExtPBuffer probe(&driver);
    EXPECT_EQ(probe.LoadExtensions(), c.answer) << c.platform << " core " << c.core;
    EXPECT_EQ(probe.HasCoreFormats(), c.core && c.answer) << c.platform;
    // The core's entry points are looked up only when the core has them.
    const bool lookedCore = std::count(driver.looked.begin(), driver.looked.end(), "glXGetFBConfigs") == 1;
    EXPECT_EQ(lookedCore, c.core) << c.platform;
  }
  // Without the platform's extension string nothing is looked up and the answer is true.
  FakeDriver none("GL_EXT_bgra", nullptr);
  CGLExtPBuffer probe(&none);
  EXPECT_TRUE(probe.LoadExtensions());
  EXPECT_TRUE(none.looked.empty());
  EXPECT_TRUE(probe.BgraSupported());
}

TEST(GLExtProbe, SwapIntervalIsSetToZeroOnlyWhereTheDriverOffersIt) {
  Intervals().clear();
  {
    FakeDriver plain("", "GLX_SGIX_fbconfig");
    CGLExtPBuffer probe(&plain);
    probe.LoadExtensions();
    probe.ApplySwapInterval();
    EXPECT_FALSE(probe.HasSwapControl());
  }
  EXPECT_TRUE(Intervals().empty());
  {
    FakeDriver mesa("", "GLX_MESA_swap_control");
    CGLExtPBuffer probe(&mesa);
    probe.LoadExtensions();
    probe.ApplySwapInterval();
  }
  EXPECT_EQ(Intervals(), (std::vector<int>{-100, 0, -100}));  // asked, set to 0, asked again
}

struct DrawableCall {
  void* display;
  unsigned long drawable;
  int interval;
};
std::vector<DrawableCall>& DrawableCalls() {
  static std::vector<DrawableCall> v;
  return v;
}
void SetDrawableInterval(void* display, unsigned long drawable, int interval) {
  DrawableCalls().push_back({display, drawable, interval});
}

// GLX_EXT_swap_control's call names the display and drawable: it is made with the current ones,
// and not at all while nothing is current (it would name no window).
class ExtDriver : public FakeDriver {
 public:
  ExtDriver(void* display, unsigned long drawable)
      : FakeDriver("", "GLX_EXT_swap_control"), display_(display), drawable_(drawable) {}
  void* Lookup(const char* name) override {
    if (std::string(name) == "glXSwapIntervalEXT") return reinterpret_cast<void*>(&SetDrawableInterval);
    return FakeDriver::Lookup(name);
  }
  void* CurrentDisplay() override { return display_; }
  unsigned long CurrentDrawable() override { return drawable_; }

 private:
  void* display_;
  unsigned long drawable_;
};

TEST(GLExtProbe, TheDrawableFormOfSwapControlNamesTheCurrentDrawable) {
  int fakeDisplay = 0;
  const struct {
    void* display;
    unsigned long drawable;
    bool called;
  } cases[] = {{&fakeDisplay, 0x400005ul, true}, {&fakeDisplay, 0, false}, {nullptr, 0x400005ul, false}};
  for (const auto& c : cases) {
    DrawableCalls().clear();
    Intervals().clear();
    ExtDriver driver(c.display, c.drawable);
    CGLExtPBuffer probe(&driver);
    probe.LoadExtensions();
    EXPECT_TRUE(probe.HasSwapControl());
    probe.ApplySwapInterval();
    EXPECT_TRUE(Intervals().empty());  // never called as the one-argument form
    ASSERT_EQ(DrawableCalls().size(), c.called ? 1u : 0u) << c.drawable;
    if (c.called) {
      EXPECT_EQ(DrawableCalls()[0].display, c.display);
      EXPECT_EQ(DrawableCalls()[0].drawable, c.drawable);
      EXPECT_EQ(DrawableCalls()[0].interval, 0);
    }
  }
}

TEST(GLExtProbe, AnObjectWithoutAPixelBufferCallsNoPixelBufferFunction) {
  FakeDriver driver("", "GLX_SGIX_pbuffer");
  {
    CGLExtPBuffer probe(&driver);
    probe.LoadExtensions();
    EXPECT_TRUE(probe.HasPbuffers());
    const size_t looked = driver.looked.size();
    EXPECT_TRUE(probe.Release());
    EXPECT_EQ(driver.looked.size(), looked);
  }
  // Looked up once each, never called (the dummies would do nothing anyway): five names.
  EXPECT_EQ(driver.looked.size(), 5u);
}

}  // namespace
