#include "display/opengl/gl_ext_probe.h"

#include <cstring>
#include <initializer_list>

namespace {

bool Has(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == 0 || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// The extension groups of the probe: the pixel-buffer and pixel-format ones decide the answer.
struct Group {
  const char* extension;
  const char* entries[6];
  bool decides;
};
constexpr Group kPbuffer{"GLX_SGIX_pbuffer",
                         {"glXCreateGLXPbufferSGIX", "glXDestroyGLXPbufferSGIX", "glXQueryGLXPbufferSGIX",
                          "glXSelectEventSGIX", "glXGetSelectedEventSGIX"},
                         true};
constexpr Group kPixelFormat{"GLX_SGIX_fbconfig", {"glXGetFBConfigAttribSGIX", "glXChooseFBConfigSGIX"}, true};
// The core pixel formats: no extension names them, the platform's version does.
constexpr Group kCoreFormats{nullptr,
                             {"glXGetFBConfigs", "glXChooseFBConfig", "glXGetFBConfigAttrib",
                              "glXGetVisualFromFBConfig", "glXCreateWindow", "glXDestroyWindow"},
                             true};

using SetIntervalProc = int (*)(int);
// glXSwapIntervalEXT(Display*, GLXDrawable, int), with the X types spelled out.
using SetDrawableIntervalProc = void (*)(void*, unsigned long, int);
using GetIntervalProc = int (*)();

}  // namespace

int32_t SwapIntervalSetting() { return 0; }

CGLExtPBuffer::~CGLExtPBuffer() { Release(); }

bool CGLExtPBuffer::LoadExtensions() {
  if (Has(source_->GLExtensions(), "GL_EXT_bgra")) bgra_ = true;
  if (loaded_) return true;
  const char* platform = source_->PlatformExtensions();
  if (!platform) return true;
  loaded_ = true;
  bool answer = true;
  int slot = 0;
  for (const Group* g : {&kPbuffer, &kPixelFormat, &kCoreFormats}) {
    if (g->extension ? !Has(platform, g->extension) : !source_->CoreFormats()) continue;
    bool all = true;
    for (const char* name : g->entries) {
      if (!name) continue;
      void* f = source_->Lookup(name);
      entries_[slot++] = f;
      all = all && f != nullptr;
    }
    if (g == &kPbuffer) pbufferFound_ = all;
    if (g == &kCoreFormats) coreFormatsFound_ = all;
    if (g->decides && !all) answer = false;
  }
  // The swap interval: either extension serves; the answer does not depend on it.
  if (Has(platform, "GLX_MESA_swap_control")) {
    setInterval_ = source_->Lookup("glXSwapIntervalMESA");
    getInterval_ = source_->Lookup("glXGetSwapIntervalMESA");
  } else if (Has(platform, "GLX_EXT_swap_control")) {
    setInterval_ = source_->Lookup("glXSwapIntervalEXT");
    setIntervalNamesDrawable_ = true;
  }
  return answer;
}

void CGLExtPBuffer::ApplySwapInterval() {
  if (getInterval_) reinterpret_cast<GetIntervalProc>(getInterval_)();
  if (setInterval_ && setIntervalNamesDrawable_) {
    void* display = source_->CurrentDisplay();
    const unsigned long drawable = source_->CurrentDrawable();
    // Without a current drawable the call would name no window and raise an X error.
    if (display && drawable)
      reinterpret_cast<SetDrawableIntervalProc>(setInterval_)(display, drawable, SwapIntervalSetting());
  } else if (setInterval_) {
    reinterpret_cast<SetIntervalProc>(setInterval_)(SwapIntervalSetting());
  }
  if (getInterval_) reinterpret_cast<GetIntervalProc>(getInterval_)();
}

bool CGLExtPBuffer::Release() {
  // No pixel buffer is ever made, so no pixel-buffer function is called.
  pbuffer_ = nullptr;
  return true;
}
