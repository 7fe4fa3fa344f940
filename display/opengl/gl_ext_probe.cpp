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
  const char* entries[5];
  bool decides;
};
constexpr Group kPbuffer{"GLX_SGIX_pbuffer",
                         {"glXCreateGLXPbufferSGIX", "glXDestroyGLXPbufferSGIX", "glXQueryGLXPbufferSGIX",
                          "glXSelectEventSGIX", "glXGetSelectedEventSGIX"},
                         true};
constexpr Group kPixelFormat{"GLX_SGIX_fbconfig", {"glXGetFBConfigAttribSGIX", "glXChooseFBConfigSGIX"}, true};

using SetIntervalProc = int (*)(int);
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
  for (const Group* g : {&kPbuffer, &kPixelFormat}) {
    if (!Has(platform, g->extension)) continue;
    bool all = true;
    for (const char* name : g->entries) {
      if (!name) continue;
      void* f = source_->Lookup(name);
      entries_[slot++] = f;
      all = all && f != nullptr;
    }
    if (g == &kPbuffer) pbufferFound_ = all;
    if (g->decides && !all) answer = false;
  }
  // The swap interval: either extension serves; the answer does not depend on it.
  if (Has(platform, "GLX_MESA_swap_control")) {
    setInterval_ = source_->Lookup("glXSwapIntervalMESA");
    getInterval_ = source_->Lookup("glXGetSwapIntervalMESA");
  } else if (Has(platform, "GLX_EXT_swap_control")) {
    setInterval_ = source_->Lookup("glXSwapIntervalEXT");
  }
  return answer;
}

void CGLExtPBuffer::ApplySwapInterval() {
  if (getInterval_) reinterpret_cast<GetIntervalProc>(getInterval_)();
  if (setInterval_) reinterpret_cast<SetIntervalProc>(setInterval_)(SwapIntervalSetting());
  if (getInterval_) reinterpret_cast<GetIntervalProc>(getInterval_)();
}

bool CGLExtPBuffer::Release() {
  // No pixel buffer is ever made, so no pixel-buffer function is called.
  pbuffer_ = nullptr;
  return true;
}
