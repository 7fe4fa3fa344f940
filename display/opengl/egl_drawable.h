#pragma once
// A GL context on the process's surfaceless EGL display (Mesa), drawing into a framebuffer object
// of the drawable's size: colour buffer 0 stands for GL_BACK, colour buffer 1 for GL_FRONT, with
// one depth and stencil buffer. The EGL and GL headers stay in this file's source.
#include "display/opengl/gl_surface.h"
#include "display/opengl/pixel_formats.h"

#include <cstdint>

class EglDrawable : public GLSurface {
 public:
  // The EGL display, opened once; false (with one line in the log) when Mesa gives none.
  static bool DisplayAvailable();
  // The display's configurations as pixel format descriptions, numbered from 1.
  static const PixelFormatTable& Formats();
  // The software rasteriser in use is a generic one (softpipe or swrast, not llvmpipe).
  static bool IsGenericRenderer();

  // A compatibility-profile context of configuration `format`, sharing display lists and
  // textures with `share` when given, with buffers of width x height (at least 1 x 1). Null,
  // with a line in the log, when the context or its buffers cannot be made.
  static EglDrawable* Create(int32_t format, const EglDrawable* share, int32_t width, int32_t height);
  ~EglDrawable() override;
  EglDrawable(const EglDrawable&) = delete;
  EglDrawable& operator=(const EglDrawable&) = delete;

  Kind SurfaceKind() const override { return Kind::kEgl; }
  bool MakeCurrent() override;
  bool IsCurrent() const override;
  // No EGL context current on this thread.
  static void ReleaseCurrent();
  bool Resize(int32_t width, int32_t height) override;
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  // Colour buffer 0 stands for GL_BACK, colour buffer 1 for GL_FRONT.
  void SelectDrawBuffer(bool back) override;
  void SelectReadBuffer(bool back) override;
  bool IsDrawingBack() const override;
  uint64_t Serial() const override { return serial_; }

  // The extensions of the current context and of the display, for the extension probe.
  static class GLExtSource* ExtensionSource();

  // Tests: every context creation fails from now on (false: normal again).
  static void ForceCreateFailure(bool fail);
  // Tests: the next `count` calls of MakeCurrent fail, whatever is current.
  static void ForceCurrentFailures(int32_t count);

 private:
  EglDrawable() = default;
  bool MakeBuffers(int32_t width, int32_t height);
  void FreeBuffers();

  void* context_ = nullptr;
  uint32_t fbo_ = 0;
  uint32_t colour_[2] = {0, 0};
  uint32_t depthStencil_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint64_t serial_ = 0;
};
