// The extension probe over made-up drivers: which entry points it looks up, its answer, and the
// swap interval it sets.
#include "display/opengl/gl_ext_probe.h"

#include <gtest/gtest.h>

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
  FakeDriver(const char* gl, const char* platform, std::set<std::string> missing = {})
      : gl_(gl), platform_(platform), missing_(std::move(missing)) {}
  const char* GLExtensions() override { return gl_; }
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
};

TEST(GLExtProbe, AnswerIsFalseOnlyWhenAnAdvertisedExtensionLacksAnEntryPoint) {
  const struct {
    const char* platform;
    std::set<std::string> missing;
    bool answer;
  } cases[] = {
      {"GLX_SGIX_pbuffer GLX_SGIX_fbconfig", {}, true},
      {"GLX_SGIX_pbuffer", {"glXQueryGLXPbufferSGIX"}, false},
      {"GLX_SGIX_fbconfig", {"glXChooseFBConfigSGIX"}, false},
      {"GLX_ARB_create_context", {"glXQueryGLXPbufferSGIX", "glXChooseFBConfigSGIX"}, true},  // not advertised
      {"GLX_EXT_swap_control", {"glXSwapIntervalEXT"}, true},  // swap control never decides
      {"GLX_SGIX_pbufferX GLX_SGIX_fbconfig_ext", {"glXQueryGLXPbufferSGIX"}, true},  // whole names only
  };
  for (const auto& c : cases) {
    FakeDriver driver("GL_ARB_multitexture", c.platform, c.missing);
    CGLExtPBuffer probe(&driver);
    EXPECT_EQ(probe.LoadExtensions(), c.answer) << c.platform;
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
