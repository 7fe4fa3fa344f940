// The renderer's drawables, drawing sections and buffers, and its binding to the geometry
// window: attaching the window's context, the GL side of a geometry update pass, presentation
// and the copy of the GL picture into the window's image port.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/glx_display.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "services/log.h"
#include "services/ticks.h"
#include "solids/bi/body_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// True from the start to the end of a section begun as exclusive. Sections opened in between count
// toward the depth but change neither the buffer, the tracking nor the flush setting.
bool gExclusiveSection = false;
// Open sections, nested ones included, even those that an exclusive section reduces to mere
// counting.
int32_t gDrawSectionDepth = 0;
bool gImmediateFlush = false;
// Handed out by WholeFrameFlag while GL is not active, so a caller gets a writable byte in that
// case too. What is written here reaches no device.
uint8_t gSpareWholeFrame = 0;

void ReportNoContextOnce() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  KvLogInfo("OpenGL: no GL context for the geometry window; it is drawn without OpenGL");
}

// Where the port's local origin lies on the screen.
Point GlobalOrigin(GrafPtr port) {
  // LocalToGlobal converts with the current port's origin, so the port is made current for the one
  // call and the caller's port is put back afterwards.
  Point p{0, 0};
  GrafPtr saved = GetQDPort();
  SetPort(port);
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

int16_t PortDepth(GrafPtr port) {
  if (!port || !port->portPixMap || !*port->portPixMap) return 0;
  return (**port->portPixMap).pixelSize;
}

}  // namespace

// ---- Private data -------------------------------------------------------------------------------

CPrivateOpenGLRenderData::~CPrivateOpenGLRenderData() = default;

// The pointer returned is owned by the vector's unique_ptr. It survives later additions, because
// the Drawable itself does not move when the vector grows, but not RemoveDrawables.
CPrivateOpenGLRenderData::Drawable* CPrivateOpenGLRenderData::FindDrawable(GrafPtr port) {
  for (auto& d : drawables)
    if (d->port == port) return d.get();
  return nullptr;
}

// Finds or creates the entry for a port and makes it current, so there is one drawable per port.
// An existing entry keeps its device and its valid flag; its image port is replaced.
CPrivateOpenGLRenderData::Drawable* CPrivateOpenGLRenderData::AddDrawable(GrafPtr port, GrafPtr imagePort) {
  Drawable* d = FindDrawable(port);
  if (!d) {
    drawables.push_back(std::make_unique<Drawable>());
    d = drawables.back().get();
    d->port = port;
  }
  d->imagePort = imagePort;
  for (size_t i = 0; i < drawables.size(); ++i)
    if (drawables[i].get() == d) current = int32_t(i);
  return d;
}

CPrivateOpenGLRenderData::Drawable* CPrivateOpenGLRenderData::Current() {
  // An index of -1 means that there is no current drawable; the size test covers an index beyond
  // the list.
  return current >= 0 && size_t(current) < drawables.size() ? drawables[size_t(current)].get() : nullptr;
}

// Without a current drawable the default device answers, so callers get a device to ask even
// before a window is prepared.
COpenGl& CPrivateOpenGLRenderData::CurrentDevice() {
  Drawable* d = Current();
  return d ? d->device : defaultDevice;
}

void CPrivateOpenGLRenderData::SetCurrentPort(GrafPtr port) {
  // Port drawing under way for another port is ended while the current index still selects the old
  // drawable; after the loop CurrentDevice would answer with a different device. A port that is
  // not in the list leaves the index as it was.
  if (portDrawing && portDrawingPort && portDrawingPort != port) EndPortDrawing(portDrawingPort);
  for (size_t i = 0; i < drawables.size(); ++i)
    if (drawables[i]->port == port) current = int32_t(i);
}

void CPrivateOpenGLRenderData::SetCurrentImagePort(GrafPtr imagePort) {
  if (Drawable* d = Current()) d->imagePort = imagePort;
}

// Port drawing is switched off first, then the contexts are destroyed while their devices still
// exist, and last the devices go with the list. Pointers from FindDrawable or Current are dead
// after this.
void CPrivateOpenGLRenderData::RemoveDrawables() {
  SetGLPortProcs(nullptr, false);
  portDrawing = false;
  portDrawingPort = nullptr;
  for (auto& d : drawables) d->device.DestroyContext(d->port);
  drawables.clear();
  current = -1;
  // The shadow texture went with the contexts: the next shadow is made afresh.
  std::fill(shadowTextures, shadowTextures + 4, 0u);
  shadowSolids.clear();
  shadowTransparent.clear();
}

// ---- The renderer -------------------------------------------------------------------------------

COpenGLRender::COpenGLRender() {
  ResetPrefs();
  BiSetFacetBodyCallback(&OnFacetBodyEvent);
  private_ = std::make_unique<CPrivateOpenGLRenderData>();
}
COpenGLRender::~COpenGLRender() = default;

// The valid flag is set by AttachWindow once a context exists, so a window that was merely
// prepared does not count yet.
bool COpenGLRender::HasCurrentDrawable() const {
  const CPrivateOpenGLRenderData::Drawable* d = private_ ? private_->Current() : nullptr;
  return d && d->valid;
}

// Both halves are needed: a context may exist while OpenGL is switched off, and OpenGL may be
// switched on before a window has its context. Most drawing entry points here do nothing unless
// this holds.
bool IsGLActive() {
  const COpenGLRender* r = GetOpenGLRender();
  return r->HasCurrentDrawable() && r->UseOpenGL();
}

COpenGl* COpenGLRender::CurrentDevice() const { return private_ ? &private_->CurrentDevice() : nullptr; }

void COpenGLRender::Activate() {
  if (!IsGLActive()) return;
  // The 2-D port-drawing mode comes with the GL port drawing: here only the context.
  if (GLSurface* d = CurrentDevice()->Drawable()) d->MakeCurrent();
}

// A request for the back buffer becomes the front one on a device without double buffering, so the
// result, and not the argument, tells where drawing goes. Inactive GL gives 0 here, while
// IsDrawingBack gives -1.
int32_t COpenGLRender::SelectDrawBuffer(bool back) {
  if (!IsGLActive()) return 0;
  COpenGl* dev = CurrentDevice();
  if (GLSurface* d = dev->Drawable()) d->SelectDrawBuffer(back && dev->IsDoubleBuffered());
  return IsDrawingBack();
}

// Three answers: 1 for the back buffer, 0 for the front one, -1 when GL is inactive or the context
// cannot be made current. Asking also makes the context current, so this is not a pure query.
int32_t COpenGLRender::IsDrawingBack() const {
  if (!IsGLActive()) return -1;
  GLSurface* d = CurrentDevice()->Drawable();
  if (!d || !d->MakeCurrent()) return -1;
  return d->IsDrawingBack() ? 1 : 0;
}

void COpenGLRender::SetMarkChanges(bool on) { GLDrawTracking() = on ? 1 : 0; }

void COpenGLRender::Flush() {
  if (!UseOpenGL()) return;
  GLSurface* d = CurrentDevice()->Drawable();
  if (d && d->MakeCurrent()) GLFlushFinish();
}

// The lookup comes first because SetCurrentPort ends port drawing on another port even when the
// new port is unknown; here an unknown port changes nothing.
void COpenGLRender::SelectDrawable(GrafPtr port) {
  if (private_ && private_->FindDrawable(port)) private_->SetCurrentPort(port);
}

void COpenGLRender::SetDrawablePorts(GrafPtr port, GrafPtr imagePort) {
  // The order counts: the image port is stored in whichever drawable is current after the port has
  // been selected.
  if (!private_) return;
  private_->SetCurrentPort(port);
  private_->SetCurrentImagePort(imagePort);
}

void COpenGLRender::GetDrawablePorts(GrafPtr* port, GrafPtr* imagePort) const {
  const CPrivateOpenGLRenderData::Drawable* d = private_ ? private_->Current() : nullptr;
  if (port) *port = d ? d->port : nullptr;
  if (imagePort) *imagePort = d ? d->imagePort : nullptr;
}

void COpenGLRender::PrepareWindow(GrafPtr port, GrafPtr imagePort) {
  if (!private_) return;
  // No context is made here, just the entry; AttachWindow makes the context at the first draw.
  private_->AddDrawable(port, imagePort);
  SetPortProcs(port, UseOpenGL());
}

bool COpenGLRender::DrawLabelText(int16_t h, int16_t v, int32_t length, const char* text, int32_t size, double scale) {
  if (!IsGLActive()) return false;
  // A Point holds its vertical coordinate first, hence v before h.
  DrawText3D(Point{v, h}, length, text, size, scale);
  return true;
}

uint64_t COpenGLRender::GetCurrentContext() const {
  const CPrivateOpenGLRenderData::Drawable* d = private_ ? private_->Current() : nullptr;
  return d ? d->device.ContextHandle() : 0;
}

uint64_t COpenGLRender::GetContextForPort(GrafPtr port) const {
  CPrivateOpenGLRenderData::Drawable* d = private_ ? private_->FindDrawable(port) : nullptr;
  return d ? d->device.ContextHandle() : 0;
}

void COpenGLRender::ReleaseGLResources() {
  if (private_) {
    // Display lists are invalidated while the contexts that hold them still exist; RemoveDrawables
    // then destroys those contexts.
    InvalidateDisplayLists(-1);
    private_->RemoveDrawables();
  }
  ConnectPrefsModule();
}

void COpenGLRender::SetOverrideColor(const int32_t* rgb) {
  // Null switches the override off and leaves the stored triple as it was. While it is on,
  // ApplyGLColor sends this colour in place of the one asked for.
  overrideSet_ = rgb != nullptr;
  if (rgb) std::copy(rgb, rgb + 3, override_);
}

bool COpenGLRender::GetOverrideColor(int32_t* rgb) const {
  if (overrideSet_ && rgb) std::copy(override_, override_ + 3, rgb);
  return overrideSet_;
}

void COpenGLRender::StartFrameTimer(uint32_t* ticks) const {
  if (ticks) *ticks = CurrentTicks();
}

void COpenGLRender::EndFrameTimer(uint32_t start) {
  if (!private_) return;
  // The subtraction is done in 64 bits, so an end count below the start gives a negative number,
  // whose magnitude is used, and not a huge unsigned one. Zero would divide by zero and gets a
  // fixed 1000; 20 ticks give 60000 / 20 = 3000.
  const int64_t elapsed = int64_t(CurrentTicks()) - int64_t(start);
  CurrentDevice()->RedrawRate() = elapsed == 0 ? 1000.0 : 60000.0 / double(elapsed < 0 ? -elapsed : elapsed);
}

double COpenGLRender::GetRedrawRate() const { return private_ ? CurrentDevice()->RedrawRate() : 1000.0; }

int32_t COpenGLRender::ClearFrame() {
  if (!IsGLActive()) return -1;
  CurrentDevice()->ClearFrame(frameMode_);
  return 0;
}

bool COpenGLRender::IsHardwareAccelerated() const { return UseOpenGL() && CurrentDevice()->IsAccelerated(); }
uint8_t COpenGLRender::IsVendorWorkaround() const {
  return UseOpenGL() && private_ ? CurrentDevice()->VendorWorkaround() : 0;
}
// The address belongs to the device that is current now, so it has to be fetched again after
// another drawable is selected or the drawables are removed.
uint8_t* COpenGLRender::WholeFrameFlag() { return IsGLActive() ? &CurrentDevice()->WholeFrame() : &gSpareWholeFrame; }
uint8_t* COpenGLRender::GLDrawnFlag() { return &GLDrawn(); }

// ---- Drawing sections ---------------------------------------------------------------------------

void BeginGLDraw(GLDrawSection* s, bool update, bool back, bool exclusive) {
  ++gDrawSectionDepth;
  if (gExclusiveSection) {
    // Just this field is filled in for a section inside an exclusive one. The zero makes EndGLDraw
    // return before it reads the others.
    s->exclusive = 0;
    return;
  }
  s->exclusive = exclusive ? 1 : 0;
  if (exclusive) gExclusiveSection = true;
  s->update = update ? 1 : 0;
  COpenGLRender* r = GetOpenGLRender();
  if (r->UseOpenGL()) {
    // An answer of -1 counts as not back, so EndGLDraw then asks for the front buffer.
    s->backAtStart = r->IsDrawingBack() == 1 ? 1 : 0;
    // The highlight goes before the section draws, and the cursor is taken afresh after it.
    UpdatePreSelect(nullptr);
    ForgetPreSelectMouse();
    if (update) {
      r->Activate();
      r->SetMarkChanges(true);
    } else {
      r->SelectDrawBuffer(back);
    }
  }
  if (update) ZMKXSetDirtyBufferUpdateFlag(1);
  // The setting is remembered here and put back by EndGLDraw, so a change made by
  // SetImmediateFlush inside the section ends with it.
  s->flush = gImmediateFlush ? 1 : 0;
}

// Takes the same record that BeginGLDraw filled. With an exclusive section A and a section B
// inside it, ending B lowers the depth from 2 to 1 and returns, since B's field is 0; ending A
// passes the test, clears the flag and restores the state.
void EndGLDraw(GLDrawSection* s) {
  if (gDrawSectionDepth > 0) --gDrawSectionDepth;
  if (gExclusiveSection && s->exclusive == 0) return;
  s->exclusive = 0;
  gExclusiveSection = false;
  gImmediateFlush = s->flush != 0;
  COpenGLRender* r = GetOpenGLRender();
  // The section's port lines are drawn before its buffer is left.
  if (r->Private() && r->Private()->portDrawing && IsGLActive()) r->Private()->EndPortDrawing(nullptr);
  if (r->UseOpenGL()) {
    if (!s->update) r->Activate();
    else r->SetMarkChanges(false);
    // What a section drew to the front buffer is on screen now.
    const bool drewFront = r->IsDrawingBack() == 0;
    // Whether the front buffer was in use had to be read before this call, because the call may
    // change the answer.
    r->SelectDrawBuffer(s->backAtStart != 0);
    if (drewFront) r->ShowFrontBuffer();
    InvalidatePreSelectBackground();
  }
  if (s->update) ZMKXSetDirtyBufferUpdateFlag(0);
}

void SetImmediateFlush(GLDrawSection* s, bool on) {
  // While an exclusive section is open, just its own record may change the setting; a null record
  // is refused then and accepted otherwise.
  if (!gExclusiveSection || (s && s->exclusive)) gImmediateFlush = on;
}
bool IsImmediateFlush() { return gImmediateFlush; }

void PortCallEpilogue() {
  if (!gImmediateFlush) return;
  COpenGLRender* r = GetOpenGLRender();
  GrafPtr port = GetQDPort();
  // Both top bits of the row bytes mark a colour port, the kind that CopyPortPen can read a pen
  // from. The unforced Flush leaves a stroke pending when the port's pen has the same style and
  // still stands at the stroke's last point.
  if (r->Private() && port && (uint16_t(port->portBits.rowBytes) & 0xC000) == 0xC000) {
    COpenGl* dev = r->CurrentDevice();
    CopyPortPen(&dev->PenState(), port, 0);
    dev->Polyline().Flush(dev->PenState(), false);
  }
  r->Flush();
}
bool IsExclusiveGLSection() { return gExclusiveSection; }
bool IsInGLDrawSection() { return gDrawSectionDepth > 0; }

// Repairs exposed GLX child windows. TakeExposures is asked for every such window, and a window
// that cannot be repaired by a swap leads to a single invalidation after the loop, however many
// there are.
void AnswerGlxExposures() {
  CPrivateOpenGLRenderData* p = GetOpenGLRender()->Private();
  if (!p) return;
  bool redraw = false;
  for (auto& d : p->drawables) {
    GLSurface* s = d->device.WindowSurface();
    if (!s || s->SurfaceKind() != GLSurface::Kind::kGlx) continue;
    if (!static_cast<GlxWindowSurface*>(s)->TakeExposures()) continue;
    // Between passes the kept back buffer is the frame last presented.
    if (!(d->device.SwapCopies() && GetGeoUpdateDepth() == 0 && s->Swap())) redraw = true;
  }
  if (redraw) InvalWindowRect(9, nullptr);
}

void HideGlxWindows() {
  CPrivateOpenGLRenderData* p = GetOpenGLRender()->Private();
  if (!p) return;
  for (auto& d : p->drawables) {
    GLSurface* s = d->device.WindowSurface();
    if (s && s->SurfaceKind() == GLSurface::Kind::kGlx) static_cast<GlxWindowSurface*>(s)->Hide();
  }
}

// ---- Binding and presentation -------------------------------------------------------------------

void GetCurrentViewRecord(GLViewRecord* view) {
  if (!view) return;
  view->Reset();
  // The display matrix takes display-CS points to window pixels: zoom, the y axis negated (rows
  // run downward) and the origin's translation are in it. GL order: column-major.
  const trMatrix& m = *CurrentViewMatrix();
  // The source is indexed by row and column, GL by column * 4 + row: the x translation m[0][3]
  // lands in matrix[12].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) view->matrix[c * 4 + r] = m.m[r][c];
  // Indices 3, 7, 11 and 15 form the bottom row 0 0 0 1, which the 3 x 4 source matrix does not
  // hold.
  view->matrix[3] = view->matrix[7] = view->matrix[11] = 0;
  view->matrix[15] = 1;
  const trMatrix& inv = *CurrentInverseViewMatrix();
  double block[4][9] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) block[kViewRecordInverse][r * 3 + c] = inv.m[r][c];
  for (int r = 0; r < 3; ++r) block[kViewRecordInverseOrigin][r] = inv.m[r][3];
  // Into the screen (away from the viewer) and up the screen, in display-CS directions.
  auto direction = [&](double x, double y, double z, double* out) {
    TPt3d v{x, y, z};
    TransformNorm(v, inv);
    // The directions are brought to unit length after the transform, since the view matrix
    // contains the zoom. A vector of length zero is left as it is, which avoids a division by
    // zero.
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0) v = TPt3d{v.x / len, v.y / len, v.z / len};
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
  };
  direction(0, 0, -1, block[kViewRecordViewDirection]);
  direction(0, -1, 0, block[kViewRecordUpVector]);
  // The copy below goes block by block, so both sides have to agree on nine doubles per block; a
  // changed record layout stops the build here.
  static_assert(sizeof block[0] == sizeof view->blocks[0]);
  for (int i = 0; i < 4; ++i) std::memcpy(view->blocks[i], block[i], sizeof block[i]);
  view->flag = 1;
}

// True means that this call bound a new drawable. A drawable that is already valid is refreshed
// and also answers false, so false is not by itself a failure.
bool COpenGLRender::AttachWindow(GrafPtr port) {
  if (!UseOpenGL() || !private_) return false;
  CPrivateOpenGLRenderData::Drawable* d = private_->Current();
  // This is true just when a drawable exists, so the code after the test of deep may use d without
  // checking it again.
  const bool deep = d && PortDepth(d->port) == 32;
  COpenGl& dev = private_->CurrentDevice();
  if (!OSKOSWinIsOSWMComposited()) vendorWorkaround_ = dev.VendorWorkaround();
  GLViewRecord view;
  GetCurrentViewRecord(&view);
  if (d && d->port) {
    const Point origin = GlobalOrigin(d->port);
    // Stored before CreateContext, which places the GLX child window at this origin. A local
    // origin at screen (100, 50) with a port rectangle starting at 0, 0 gives 100, 50.
    dev.SetScreenOrigin(origin.h + d->port->portRect.left, origin.v + d->port->portRect.top);
  }
  if (d && d->valid && !captureMode_) {
    dev.CreateContext(d->port, &d->port->portRect);
    dev.Activate(d->port, &view);
    if (RgnHandle clip = GetGeoUpdateClip()) {
      // The clip comes after Activate, because SetupView switches the scissor test off and opens
      // its box to the full size. Set earlier, it would be lost.
      const Rect b = (**clip).rgnBBox;
      const int32_t r[4] = {b.left, b.top, b.right, b.bottom};
      dev.SetSwapHintRect(r);
    }
    return false;
  }
  if (!deep) return false;
  // A window's pixel map is the screen's: its drawable is the window's own content.
  const Rect rect = captureMode_ && d->imagePort ? d->imagePort->portRect : d->port->portRect;
  if (dev.CreateContext(d->port, &rect) != 0 || !dev.HasWindowContext()) {
    // Without a display that was said once already, when the display was looked for.
    if (EglDrawable::DisplayAvailable()) ReportNoContextOnce();
    return false;
  }
  d->valid = true;
  // BeginBitmapDrawing sets up the view on the capture context itself, so in capture mode Activate
  // is not called for the window context.
  if (captureMode_ && !dev.HasBitmapContext()) {
    dev.BeginBitmapDrawing(d->imagePort, &view, rect.right - rect.left, rect.bottom - rect.top);
  }
  if (!captureMode_) dev.Activate(d->port, &view);
  SelectDrawBuffer(false);
  (void)port;
  return true;
}

void COpenGLRender::BeginWindowDraw(GrafPtr) {
  if (!UseOpenGL()) return;
  GrafPtr port = nullptr;
  GetDrawablePorts(&port, nullptr);
  AttachWindow(port);
  Activate();
  // SetClip below works on the current port, so the window's port has to be current by then.
  if (port) SetPort(port);
  if (port && GetPrefsInt(kPrefsUpdateClipSwitch) == 0) {
    // Without update clipping the whole window is drawn: its rectangle, in global coordinates,
    // is the update clip of later passes. The port's own regions are local, so they get the
    // same rectangle in the port's coordinates.
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &port->portRect);
    if (port->visRgn) CopyRgn(rgn, port->visRgn);
    SetClip(rgn);
    const Point origin = GlobalOrigin(port);
    // CopyRgn and SetClip have taken their own copies by now, so moving this region to global
    // coordinates leaves the port's local regions in place.
    OffsetRgn(rgn, origin.h, origin.v);
    SetGeoUpdateClip(rgn);
    DisposeRgn(rgn);
  }
  // In capture mode the buffer was chosen by BeginBitmapDrawing, so it is not changed here.
  if (!captureMode_) SelectDrawBuffer(true);
}

void COpenGLRender::EndWindowDraw() {
  // The 2-D drawing's pending lines are drawn, and the 3-D state is back, before presenting.
  if (private_ && private_->portDrawing) private_->EndPortDrawing(nullptr);
  if (captureMode_) {
    // Reads the capture, copies it to the image port and ends the capture context. There is
    // nothing to present in this mode.
    CopyBitmapToImage(true);
    return;
  }
  GrafPtr port = nullptr;
  GetDrawablePorts(&port, nullptr);
  if (port) SetPort(port);
  // The corner triad once a cleared frame, over everything else.
  DrawCornerTriad();
  // A pass that marked nothing as drawn is not presented, so the picture on screen stays. The
  // triad comes before this test so that it is part of the frame shown.
  if (GLDrawn()) Present();
  CopyBitmapToImage(true);
  SelectDrawBuffer(false);
}

void COpenGLRender::Present() {
  if (!IsGLActive()) return;
  const int32_t was = IsDrawingBack();
  SelectDrawBuffer(true);
  SelectDrawBuffer(was == 1);
  COpenGl* dev = CurrentDevice();
  dev->Present();
  // Cleared after the swap or copy, so a later pass that draws nothing does not present again.
  GLDrawn() = 0;
  ShowFrontBuffer();
}

void COpenGLRender::ShowFrontBuffer() {
  if (!IsGLActive()) return;
  // The composed screen (X window or "-png") shows the window's port: the front buffer goes there.
  GrafPtr port = nullptr;
  GetDrawablePorts(&port, nullptr);
  if (port) CopyReadBackToPort(CurrentDevice()->ReadFront(), port, nullptr);
}

// With a capture context, reading it also destroys it, so a second call takes the other branch. In
// that branch bitmapOnly decides whether the window's back buffer is read at all, limited to the
// update clip if there is one. The result is 0 in every case.
int32_t COpenGLRender::CopyBitmapToImage(bool bitmapOnly) {
  if (!IsGLActive()) return 0;
  COpenGl* dev = CurrentDevice();
  GrafPtr port = nullptr, imagePort = nullptr;
  GetDrawablePorts(&port, &imagePort);
  Rect clipBox{};
  const Rect* rect = nullptr;
  if (RgnHandle clip = GetGeoUpdateClip()) {
    clipBox = (**clip).rgnBBox;
    rect = &clipBox;
  }
  if (dev->HasBitmapContext()) {
    GLImage* image = dev->EndBitmapDrawing(imagePort);
    if (image && imagePort) CopyReadBackToPort(image, imagePort, &imagePort->portRect);
  } else if (!bitmapOnly) {
    GLImage* image = dev->ReadBack(false);
    if (image && imagePort) CopyReadBackToPort(image, imagePort, rect);
  }
  return 0;
}

void COpenGLRender::CopyWindowToImage() {
  if (!IsGLActive()) return;
  COpenGl* dev = CurrentDevice();
  GrafPtr port = nullptr, imagePort = nullptr;
  GetDrawablePorts(&port, &imagePort);
  GLImage* image = dev->ReadBack(false);
  if (image && imagePort) CopyReadBackToPort(image, imagePort, &imagePort->portRect);
}

void CopyReadBackToPort(const GLImage* image, GrafPtr port, const Rect* rect) {
  if (!image || !port || image->pixels.empty() || !port->portPixMap || !*port->portPixMap) return;
  const PixMap& pm = **port->portPixMap;
  if (pm.pixelSize != 32 || !pm.baseAddr) return;
  const Rect r = rect ? *rect : port->portRect;
  // The two top bits of rowBytes are flags and not part of the stride: 0x9000 masks to 0x1000, or
  // 4096 bytes.
  const int32_t rowBytes = pm.rowBytes & 0x3FFF;
  const int32_t mapW = pm.bounds.right - pm.bounds.left, mapH = pm.bounds.bottom - pm.bounds.top;
  const int32_t rows = std::min<int32_t>(r.bottom - r.top, image->height);
  const int32_t imageRow = image->width * 4;
  for (int32_t i = 0; i < rows; ++i) {
    // The image's rows run upward from the bottom while the port's run downward. With a height of
    // 100 and a top of 10, the first row copied is 100 - 10 - 1 = 89.
    const int32_t src = image->height - r.top - 1 - i;
    const int32_t dstY = r.top + i - pm.bounds.top;
    if (src < 0 || src >= image->height || dstY < 0 || dstY >= mapH) continue;
    // The row is cut to the rectangle, the image and then the pixel map. An image 200 pixels wide
    // and a rectangle from 150 to 250 give min(400, 800 - 600) = 200 bytes.
    int32_t bytes = std::min<int32_t>((r.right - r.left) * 4, imageRow - r.left * 4);
    const int32_t dstX = r.left - pm.bounds.left;
    bytes = std::min<int32_t>(bytes, (mapW - dstX) * 4);
    // The offsets are cast to size_t below, where a negative one would become huge, so such rows
    // are skipped before that.
    if (bytes <= 0 || r.left < 0 || dstX < 0) continue;
    const uint8_t* from = image->pixels.data() + size_t(src) * size_t(imageRow) + size_t(r.left) * 4;
    uint8_t* to = reinterpret_cast<uint8_t*>(pm.baseAddr) + size_t(dstY) * size_t(rowBytes) + size_t(dstX) * 4;
    std::memcpy(to, from, size_t(bytes));
    // The port's words are 0x00RRGGBB: the alpha byte read back is not carried.
    for (int32_t k = 3; k < bytes; k += 4) to[k] = 0;
  }
}
