#pragma once
// The renderer's private drawing state: one drawable per window that OpenGL draws into, each
// with its own device, and the default device used when no drawable is current.
#include "display/opengl/opengl_render_device.h"
#include "platform/quickdraw.h"

#include <memory>
#include <vector>

class CPrivateOpenGLRenderData {
 public:
  struct Drawable {
    bool valid = false;  // a GL context exists for it
    GrafPtr port = nullptr;
    GrafPtr imagePort = nullptr;
    COpenGl device;
    bool portProcs = false;  // the GL port procedures are installed
  };

  virtual ~CPrivateOpenGLRenderData();

  // The drawable of the port, made when it has none; it becomes the current one.
  Drawable* AddDrawable(GrafPtr port, GrafPtr imagePort);
  Drawable* FindDrawable(GrafPtr port);
  Drawable* Current();
  COpenGl& CurrentDevice();
  void SetCurrentPort(GrafPtr port);
  void SetCurrentImagePort(GrafPtr imagePort);
  void RemoveDrawables();

  std::vector<std::unique_ptr<Drawable>> drawables;
  COpenGl defaultDevice;
  int32_t current = -1;

  // ---- The 2-D port drawing (gl_port_drawing.cpp) ----
  // Enters the port-drawing mode for the port (null: the current drawable's port).
  void BeginPortDrawing(GrafPtr port);
  void EndPortDrawing(GrafPtr port);
  // Installs (on) or removes the GL procedures in the ports of the port's drawables (null: all).
  void SetGLPortProcs(GrafPtr port, bool on);
  // The drawables of one port go (their procedures out of the port, their contexts destroyed);
  // those of other ports stay, and so does the current one when it is another port's.
  void RemoveDrawables(GrafPtr port);
  GrafPtr CurrentPort();
  GrafPtr CurrentImagePort();
  bool CurrentDrawableValid();
  COpenGl& FindDeviceForPort(GrafPtr port);
  void ApplyCurrentView();
  bool portDrawing = false;
  GrafPtr portDrawingPort = nullptr;
  QDProcs portProcs{};
};

// The GLX child windows the server reported uncovered show their frame again: swapped once more
// where the swap kept the back buffer, else redrawn by the next repaint. Run after each pump of
// the X window's input.
void AnswerGlxExposures();

// With OpenGL off the GLX child windows are hidden, so that the window's port shows; the next
// attachment shows them again.
void HideGlxWindows();
