#pragma once
// The OpenGL device of one drawable: its contexts (the window's and, while the view is drawn
// into a bitmap, the bitmap's), viewport, projection and lights of the current view, frame
// clearing, presentation, read-back and selection, and the cached render state and polyline
// buffer of the port drawing. GL itself stays in the source files.
#include "display/opengl/pixel_formats.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class EglDrawable;
class GLSurface;

// The drawable a device draws into: the window's own (its port stands for the device context).
using GLDrawTarget = const void*;

// A view as GL devices are given it: the flag byte is 1 once filled from a view; the matrix is
// the display matrix (column-major); each block holds nine doubles (see the kViewRecord indices).
enum : int {
  kViewRecordInverse = 0,        // the display matrix's inverse, its 3 x 3 part, by rows
  kViewRecordInverseOrigin = 1,  // the inverse's translation (three doubles)
  kViewRecordViewDirection = 2,  // into the screen, a unit vector in display-CS directions
  kViewRecordUpVector = 3,       // up the screen, likewise
};
struct GLViewRecord {
  uint8_t flag = 0;
  uint8_t blocks[4][72] = {};
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  void Reset() { *this = GLViewRecord(); }
  // Nine doubles of block `i`.
  void Block(int i, double out[9]) const { std::memcpy(out, blocks[i], sizeof blocks[i]); }
};

// The pen attributes of a drawing port as OpenGL drawing uses them.
struct GLPenState {
  uint8_t kind = 0;          // 0 line drawing, 1 taken for text (the logic op follows the text mode)
  uint8_t notColorPort = 1;  // built without a colour port
  int32_t penWidth = 0;
  uint8_t penPattern[8] = {};
  int32_t textMode = 0;
  int32_t penMode = 0;
  RGBColor fore{0, 0, 0};
  int32_t penH = 0, penV = 0;  // pen location in window pixels
  // The port drawing's share: the clip region's bounds, the fill and back patterns and the back
  // colour.
  Rect clipBox{0, 0, 0, 0};
  uint8_t fillPattern[8] = {};
  uint8_t backPattern[8] = {};
  RGBColor back{0, 0, 0};
};
void CopyPortPen(GLPenState* state, const GrafPort* port, uint8_t kind);
bool SamePenState(const GLPenState& a, const GLPenState& b);  // the pen location aside

class COpenGl;

// Points of the port polyline being collected, drawn as one vertex array a flush.
class GLPolylineBuffer {
 public:
  static constexpr int32_t kCapacity = 1024;
  explicit GLPolylineBuffer(COpenGl* device) : device_(device) {}
  void Start(const GLPenState& s);
  // A full buffer is flushed first (drawn and restarted at its last point), so a point is
  // never written past the buffer.
  void Append(Point p);
  void Flush(const GLPenState& s, bool force);
  int32_t Count() const { return count_; }
  const int32_t* Points() const { return points_[0]; }

 private:
  COpenGl* device_;
  int32_t points_[kCapacity][2] = {};
  int32_t count_ = 0;
  GLPenState pen_;
};

struct GLImage {
  std::vector<uint8_t> pixels;  // blue, green, red, alpha; rows bottom-up
  int32_t width = 0;
  int32_t height = 0;
};

class COpenGl {
 public:
  COpenGl();
  virtual ~COpenGl();
  COpenGl(const COpenGl&) = delete;
  COpenGl& operator=(const COpenGl&) = delete;

  virtual void ClearFrame(int32_t mode);
  virtual void DrawTriad(int32_t x, int32_t y, int32_t size);  // with the triads, later
  virtual void SetupLights();
  virtual void SetupView(GLDrawTarget target, const GLViewRecord* view);

  // 0 done (or already current), -1 the software context cannot be made current (or no
  // context at all can be had).
  int32_t CreateContext(GLDrawTarget target, const Rect* bounds);
  int32_t Activate(GLDrawTarget target, const GLViewRecord* view);
  int32_t BeginSelection(GLDrawTarget target, const GLViewRecord* view, int32_t pickX, int32_t pickY,
                         int32_t width, int32_t height, uint32_t* buffer, int32_t size, uint8_t option);
  int32_t EndSelection(GLDrawTarget target);
  int32_t BeginBitmapDrawing(GLDrawTarget memory, const GLViewRecord* view, int32_t width, int32_t height);
  GLImage* EndBitmapDrawing(GLDrawTarget memory);
  GLImage* ReadBack(bool skip);
  // The front buffer into the image (the drawable's whole size).
  GLImage* ReadFront();
  void Present();
  int32_t DestroyContext(GLDrawTarget target);
  bool SetSwapHintRect(const int32_t r[4]);  // left, top, right, bottom, y from the top

  bool IsDoubleBuffered() const { return doubleBuffered_; }
  bool IsAccelerated() const { return accelerated_; }
  bool KeepsBackImage() const { return true; }
  uint8_t& WholeFrame() { return wholeFrame_; }
  int32_t& CurrentColor() { return currentColor_; }
  int32_t& StippleKind() { return stippleKind_; }
  int32_t& LogicOpKind() { return logicOpKind_; }
  double& LineWidth() { return lineWidth_; }
  uint8_t VendorWorkaround() const { return vendorWorkaround_; }
  double& RedrawRate() { return redrawRate_; }
  GLPenState& PenState() { return penState_; }
  // The polygon stipple port drawing set last: it follows the verb as well as the pen state,
  // so it is kept apart from the pen state's cache.
  struct PolygonStipple {
    bool known = false;
    uint8_t bits[8] = {};
  };
  PolygonStipple& PortPolygonStipple() { return portStipple_; }
  GLPolylineBuffer& Polyline() { return polyline_; }
  const Rect& Bounds() const { return bounds_; }
  const GLImage& Image() const { return image_; }
  bool HasWindowContext() const { return windowContext_ != nullptr; }
  bool HasBitmapContext() const { return bitmapContext_ != nullptr; }
  // The context drawing goes to now: the bitmap's while bitmap drawing runs.
  GLSurface* Drawable() const;
  GLSurface* WindowSurface() const { return windowContext_; }
  bool SwapCopies() const { return swapCopies_; }
  // Where the window's drawable lies on the screen (global coordinates of its top-left):
  // a GLX child window is placed there.
  void SetScreenOrigin(int32_t h, int32_t v) { originH_ = h, originV_ = v; }
  // Tests: window contexts are made on this configuration of the display in use (0: the one
  // the chooser picks).
  static void ForceWindowFormat(int32_t format);
  GLDrawTarget WindowTarget() const { return windowDC_; }
  // The registry's handle of the window context (its creation order), 0 when none.
  uint64_t ContextHandle() const;
  // The handle the window context shares its lists with, 0 when none.
  uint64_t SharedWith() const { return sharedWith_; }

  // Render state (cached: a request equal to the cache sends nothing).
  void SetColor(int32_t packed);
  void SetRGBColor(const RGBColor* c);
  void SetLineStipple(int32_t kind);
  double SetLineWidth(double w);
  void SetLogicOp(int32_t kind);
  void EraseRect(const int32_t r[4]);  // left, top, right, bottom, y from the top
  bool ViewportQuery(int32_t a, int32_t b, int32_t c);

  static bool IsGLSelecting();
  // The option of the running selection (non-zero: faces carry their names); 0 when none runs.
  static uint8_t SelectionOption();
  // The selection rectangle as a port region (the caller disposes of it).
  RgnHandle PickRegion() const;

 private:
  friend class GLPolylineBuffer;
  void SelectBuffers(bool back);
  GLImage* ReadBuffer(bool back);

  GLPenState penState_;
  PolygonStipple portStipple_;
  GLPolylineBuffer polyline_{this};
  Rect bounds_{0, 0, 64, 64};
  GLSurface* windowContext_ = nullptr;
  EglDrawable* bitmapContext_ = nullptr;
  int32_t originH_ = 0, originV_ = 0;
  int32_t pickWidth_ = 2, pickHeight_ = 2, pickX_ = 0, pickY_ = 0;
  double redrawRate_ = 0;
  bool accelerated_ = true;
  uint8_t vendorWorkaround_ = 0;
  GLImage image_;
  GLViewRecord view_;
  uint32_t displayListBase_ = 0;
  std::vector<char> vendorText_;
  bool doubleBuffered_ = true;
  bool swapCopies_ = true;
  GLDrawTarget windowDC_ = nullptr;
  GLDrawTarget bitmapDC_ = nullptr;
  int32_t swapHint_[4] = {0, 0, 0, 0};
  bool swapHintActive_ = false;
  bool madeForSelection_ = false;
  int32_t currentColor_ = -1;
  int32_t stippleKind_ = -1;
  int32_t logicOpKind_ = -1;
  double lineWidth_ = -1.0;
  uint8_t wholeFrame_ = 0;
  uint64_t sharedWith_ = 0;
};

// Sends a colour with the renderer's overrides (override colour, capture inversion,
// pre-selection alpha).
void ApplyGLColor(int32_t r, int32_t g, int32_t b);
void BeginBackgroundPen(int32_t saved[2]);
void EndBackgroundPen(const int32_t saved[2]);
bool IsLineStippled();
void FillGLRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
struct Point3 {
  double x, y, z;
};
void UnprojectPoints(Point3* p, int32_t n);
void ProjectPoints(Point3* p, int32_t n);
void MarkGLDrawn(bool drawn);
bool AcceptPickPoint(const void* basePoint);
uint8_t& GLDrawTracking();
uint8_t& GLDrawn();

// glFlush then glFinish on the current context.
void GLFlushFinish();

// A scoped GL enable or disable: the state found is put back on every way out.
class GLCapabilityGuard {
 public:
  GLCapabilityGuard(uint32_t capability, bool wanted);
  ~GLCapabilityGuard();
  GLCapabilityGuard(const GLCapabilityGuard&) = delete;
  GLCapabilityGuard& operator=(const GLCapabilityGuard&) = delete;

 private:
  uint32_t capability_;
  bool found_ = false;
  bool changed_ = false;
};

// The handles of every context made, in creation order (the registry of shared contexts).
std::vector<uint64_t> SharedGLContextHandles();
