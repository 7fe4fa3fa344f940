#pragma once
// What a device's context draws into: a surfaceless EGL context with framebuffer objects
// (egl_drawable.h), or a GLX context on a child window over the geometry window
// (glx_display.h). The device and the renderer see only this.
#include <cstdint>

class GLSurface {
 public:
  enum class Kind { kEgl, kGlx };
  virtual ~GLSurface() = default;

  virtual Kind SurfaceKind() const = 0;
  virtual bool MakeCurrent() = 0;
  virtual bool IsCurrent() const = 0;
  // Buffers of the given size (at least 1 x 1; the pixels are lost when the size changes);
  // false when they cannot be had.
  virtual bool Resize(int32_t width, int32_t height) = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // The buffer GL_BACK (true) or GL_FRONT (false) stands for.
  virtual void SelectDrawBuffer(bool back) = 0;
  virtual void SelectReadBuffer(bool back) = 0;
  // What the draw buffer is now: true anything but the front buffer.
  virtual bool IsDrawingBack() const = 0;
  // Shows the back buffer by the platform's swap; false when the surface has none (the
  // caller then copies the back buffer to the front one).
  virtual bool Swap() { return false; }
  // What the screen shows of the surface, `width` x `height` pixels of blue, green, red, alpha
  // with the rows bottom-up, as GL reads them; false when the surface shows nothing of its own
  // (its front buffer is read instead).
  virtual bool ReadShown(uint8_t* bgra, int32_t width, int32_t height) {
    (void)bgra, (void)width, (void)height;
    return false;
  }
  // The creation order of the context: a handle the registry orders by.
  virtual uint64_t Serial() const = 0;
};

// No context of either kind is current on this thread any more.
void ReleaseCurrentGLSurface();
// Contexts are numbered in creation order across both kinds.
uint64_t NextGLSurfaceSerial();
