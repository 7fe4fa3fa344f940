#pragma once
// The GLX side of an X display: its extension string and entry points for the extension probe,
// and its framebuffer configurations (GLX 1.3) described as pixel formats, so the same choosers
// rate them as they rate the EGL ones. GLX and Xlib stay inside glx_display.cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/pixel_formats.h"

// The attributes of one configuration that the descriptions are made of, as GLX gives them.
struct GlxConfigAttribs {
  int32_t bufferSize = 0, alphaSize = 0, depthSize = 0, stencilSize = 0, level = 0;
  bool doubleBuffer = false, rgba = false, window = false, pixmap = false, slow = false;
  // The back buffer is kept through a swap (GLX_OML_swap_method's GLX_SWAP_COPY_OML).
  bool swapCopy = false;
};

class GlxDisplay {
 public:
  GlxDisplay();
  ~GlxDisplay();
  GlxDisplay(const GlxDisplay&) = delete;
  GlxDisplay& operator=(const GlxDisplay&) = delete;

  // Connects to the X display `name` (":N"). False, with the reason, when there is no such
  // display, it has no GLX, or its GLX is older than 1.3 (no framebuffer configurations).
  bool Open(const std::string& name, std::string* error);
  void Close();
  bool IsOpen() const;
  int32_t VersionMajor() const { return major_; }
  int32_t VersionMinor() const { return minor_; }

  // glXQueryExtensionsString of the default screen; null when not open.
  const char* Extensions() const;
  // The probe's source: the GLX extensions and entry points. No context is made here, so GL's
  // own extension string is null.
  GLExtSource* ExtSource();
  // The framebuffer configurations of the default screen, numbered from 1.
  const PixelFormatTable& Formats() const;
  // False when `index` names no configuration.
  bool ConfigAttributes(int32_t index, GlxConfigAttribs* out) const;

  // The display's name as opened.
  const std::string& Name() const { return name_; }
  // The server's connection went away: nothing more is asked of it.
  bool Lost() const;

 private:
  friend class GlxWindowSurface;
  std::string name_;
  struct State;
  std::unique_ptr<State> s_;
  int32_t major_ = 0, minor_ = 0;
};

// A GLX context of one configuration drawing into a child window of `parent` (an X window of
// another connection, by id) at (x, y) of it, width x height. The child lies over that part of
// the parent, which shows it instead of its own content; it takes no input, so the pointer and
// keys still reach the parent.
class GlxWindowSurface : public GLSurface {
 public:
  // Null, with the reason, when the configuration has no visual or the window or context
  // cannot be made. The context shares display lists and textures with `share` when given.
  static GlxWindowSurface* Create(GlxDisplay* display, int32_t format, const GlxWindowSurface* share,
                                  uint32_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                  std::string* error);
  ~GlxWindowSurface() override;
  GlxWindowSurface(const GlxWindowSurface&) = delete;
  GlxWindowSurface& operator=(const GlxWindowSurface&) = delete;

  Kind SurfaceKind() const override { return Kind::kGlx; }
  bool MakeCurrent() override;
  bool IsCurrent() const override;
  // No GLX context current on this thread.
  static void ReleaseCurrent();
  bool Resize(int32_t width, int32_t height) override { return Place(x_, y_, width, height); }
  // Moves and sizes the child window (at least 1 x 1), and shows it again when it was hidden.
  bool Place(int32_t x, int32_t y, int32_t width, int32_t height);
  // Unmapped, the parent shows its own content there again.
  void Hide();
  bool Shown() const { return shown_; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  // GL_BACK or GL_FRONT; a single-buffered window has only the front one.
  void SelectDrawBuffer(bool back) override;
  void SelectReadBuffer(bool back) override;
  bool IsDrawingBack() const override;
  // glXSwapBuffers; false for a single-buffered window.
  bool Swap() override;
  // The child window's pixels as the server holds them (XGetImage): the front buffer as shown.
  bool ReadShown(uint8_t* bgra, int32_t width, int32_t height) override;
  uint64_t Serial() const override { return serial_; }
  bool DoubleBuffered() const { return doubleBuffered_; }
  // Whether the server reported part of the window exposed (uncovered, its pixels lost) since
  // the last call; the reports are taken.
  bool TakeExposures();
  uint32_t WindowId() const { return uint32_t(window_); }

 private:
  GlxWindowSurface() = default;
  // Before a swap: the back buffer's frame copied to the front buffer too.
  void KeepFrontAsShown();
  GlxDisplay* glx_ = nullptr;
  void* context_ = nullptr;
  unsigned long window_ = 0, glxWindow_ = 0, colormap_ = 0;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool doubleBuffered_ = false;
  bool shown_ = true;
  uint64_t serial_ = 0;
};
