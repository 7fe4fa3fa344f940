#pragma once
// Scoped GL state of the OpenGL drawing: the state of toolpath drawing over solids, the polygon
// mode, and the model-view matrix of a coordinate system. Each puts back what it changed.
#include "display/opengl/opengl_render_device.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <memory>

// Lighting off, depth test as the display flag says, colour logic op on, line smoothing and face
// culling off, line width 1: toolpaths drawn over the solids.
class PathOverlayState {
 public:
  void Set();
  void Restore();

 private:
  std::unique_ptr<GLCapabilityGuard> guards_[5];  // lighting, depth, logic op, smoothing, culling
};

// Holds a PathOverlayState for one toolpath drawing pass; made while GL is not active it holds
// and restores nothing.
class PathOverlayStateHolder {
 public:
  PathOverlayStateHolder();
  ~PathOverlayStateHolder();
  PathOverlayStateHolder(const PathOverlayStateHolder&) = delete;
  PathOverlayStateHolder& operator=(const PathOverlayStateHolder&) = delete;
  bool Holds() const { return state_ != nullptr; }

 private:
  std::unique_ptr<PathOverlayState> state_;
};

class PolygonModeGuard {
 public:
  void Set(uint32_t face, uint32_t mode);
  void Restore();
  int32_t Front() const { return front_; }
  int32_t Back() const { return back_; }

 private:
  int32_t front_ = 0;
  int32_t back_ = 0;
};

// Multiplies the pushed model-view matrix by the matrix of a CS to the view's base CS (the
// identity for the base CS itself); scaled adds the solid modeller's unit scale.
void PushCSMatrix(int16_t cs, bool scaled);
void PopCSMatrix();
// The GL column-order form of a CS matrix (rotation columns, then the translation).
void CSMatrixToGL(const trMatrix& m, double out[16]);
