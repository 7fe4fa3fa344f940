#pragma once
// The probe of the optional platform extensions that off-screen pixel buffers, extended pixel
// formats and the swap interval need, run once after a window context is made: the entry
// points are looked up and the swap interval is set to 0 (swaps do not wait for the retrace).
// No pixel buffer is ever made; captures use framebuffer objects.
//
// The platform's extensions stand for the WGL ones: GLX 1.3 pixel formats (fbconfigs) and
// pbuffers, and GLX_EXT_swap_control or GLX_MESA_swap_control. The surfaceless EGL drawable
// advertises none of them (configurations are core there and it never swaps), so on EGL the
// probe only notes GL_EXT_bgra.
#include <cstdint>

class GLExtSource {
 public:
  virtual ~GLExtSource() = default;
  virtual const char* GLExtensions() = 0;  // null when GL gives none
  // The platform's extension string; null when the call that gives it is missing.
  virtual const char* PlatformExtensions() = 0;
  virtual void* Lookup(const char* name) = 0;  // null when not found
  // True when the platform has pixel formats in its core (GLX 1.3 framebuffer configurations):
  // their entry points are then advertised as surely as an extension's.
  virtual bool CoreFormats() { return false; }
  // The current display and drawable, which GLX_EXT_swap_control's call names; null and 0 when
  // nothing is current.
  virtual void* CurrentDisplay() { return nullptr; }
  virtual unsigned long CurrentDrawable() { return 0; }
};

class CGLExtPBuffer {
 public:
  explicit CGLExtPBuffer(GLExtSource* source) : source_(source) {}
  virtual ~CGLExtPBuffer();

  // False only when an advertised extension lacks one of its entry points.
  bool LoadExtensions();
  // Asks the current interval, sets 0, asks again: each step only when its entry point exists.
  // The GLX_EXT_swap_control form sets the current drawable's interval, so it waits for one.
  void ApplySwapInterval();
  bool Release();

  bool BgraSupported() const { return bgra_; }
  bool HasPbuffers() const { return pbufferFound_; }
  bool HasCoreFormats() const { return coreFormatsFound_; }
  bool HasSwapControl() const { return setInterval_ != nullptr; }

 private:
  GLExtSource* source_;
  bool bgra_ = false;
  bool loaded_ = false;
  bool pbufferFound_ = false;
  bool coreFormatsFound_ = false;
  void* pbuffer_ = nullptr;  // never made here
  void* entries_[16] = {};
  void* setInterval_ = nullptr;
  bool setIntervalNamesDrawable_ = false;  // the GLX_EXT_swap_control form
  void* getInterval_ = nullptr;
};

// The swap interval the probe sets.
int32_t SwapIntervalSetting();
