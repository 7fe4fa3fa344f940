#pragma once
// The GLX side of an X display: its extension string and entry points for the extension probe,
// and its framebuffer configurations (GLX 1.3) described as pixel formats, so the same choosers
// rate them as they rate the EGL ones. GLX and Xlib stay inside glx_display.cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/pixel_formats.h"

// The attributes of one configuration that the descriptions are made of, as GLX gives them.
struct GlxConfigAttribs {
  int32_t bufferSize = 0, alphaSize = 0, depthSize = 0, stencilSize = 0, level = 0;
  bool doubleBuffer = false, rgba = false, window = false, pixmap = false, slow = false;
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

 private:
  struct State;
  std::unique_ptr<State> s_;
  int32_t major_ = 0, minor_ = 0;
};
