/*
 * Opens one surfaceless EGL display for the process and hands out OpenGL contexts that draw into
 * framebuffer objects. The display, its configurations and the test switches sit in one shared
 * state, filled by the first call that needs the display and read by both the format table and
 * context creation. A drawable is built in order: context, then current, then buffers; a failure
 * at any step undoes the earlier ones. Resizing or selecting a buffer first makes the drawable's
 * context current, which also lets go of a GLX context on the thread.
 */
#include "display/opengl/egl_drawable.h"

#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/glx_display.h"
#include "services/log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace {

struct DisplayState {
  // Set before the first attempt, so a failed opening is remembered too and is not tried or logged
  // again.
  bool tried = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  std::vector<EGLConfig> configs;
  bool generic = false;
  bool forceFailure = false;
  int32_t currentFailures = 0;
};
// Kept to the very end: contexts are destroyed by the renderer's destructor at exit.
DisplayState& D() {
  static auto* s = new DisplayState;
  return *s;
}

constexpr GLenum kBackBuffer = GL_COLOR_ATTACHMENT0;
constexpr GLenum kFrontBuffer = GL_COLOR_ATTACHMENT1;

EGLint Attrib(EGLConfig c, EGLint name) {
  // Stays 0 when EGL refuses the query, so an attribute that cannot be read counts as absent.
  EGLint v = 0;
  eglGetConfigAttrib(D().display, c, name, &v);
  return v;
}

class ConfigTable : public PixelFormatTable {
 public:
  int32_t Count() const override { return int32_t(D().configs.size()); }
  bool Describe(int32_t index, PixelFormatDesc* out) const override {
    // Indexes run from 1 to Count(). For 0, an index past the end or a null out, nothing is
    // written.
    if (index < 1 || index > Count() || !out) return false;
    const EGLConfig c = D().configs[size_t(index - 1)];
    PixelFormatDesc d;
    const EGLint surfaces = Attrib(c, EGL_SURFACE_TYPE);
    // Window and bitmap drawables are framebuffer objects with two colour buffers.
    if (surfaces & (EGL_PBUFFER_BIT | EGL_WINDOW_BIT)) d.flags |= kPfdDrawToWindow | kPfdDoubleBuffer;
    if (surfaces & EGL_PBUFFER_BIT) d.flags |= kPfdDrawToBitmap;
    if (Attrib(c, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) d.flags |= kPfdSupportOpenGL;
    // The software switch is asked at each call, so a change of it shows in the next description
    // without reopening the display.
    if (D().generic || GetForceSoftwareGL()) d.flags |= kPfdGenericFormat;
    d.rgba = Attrib(c, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    d.alphaBits = Attrib(c, EGL_ALPHA_SIZE);
    // EGL_BUFFER_SIZE includes alpha: 32 bits with 8 of alpha leave 24 colour bits.
    d.colorBits = Attrib(c, EGL_BUFFER_SIZE) - d.alphaBits;
    d.depthBits = Attrib(c, EGL_DEPTH_SIZE);
    d.stencilBits = Attrib(c, EGL_STENCIL_SIZE);
    d.layerType = Attrib(c, EGL_LEVEL);
    *out = d;
    return true;
  }
};

const EGLint kContextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                  EGL_NONE};

bool OpenDisplay() {
  DisplayState& s = D();
  if (s.tried) return s.display != EGL_NO_DISPLAY;
  s.tried = true;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = getPlatformDisplay
                           ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : EGL_NO_DISPLAY;
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    KvLogInfo("OpenGL: no surfaceless EGL display (error 0x%x); the geometry window is drawn without OpenGL",
              unsigned(eglGetError()));
    return false;
  }
  // eglCreateContext makes contexts of the API bound here, and EGL starts out with OpenGL ES, so
  // this must come before the first context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    KvLogInfo("OpenGL: the EGL display offers no desktop OpenGL; the geometry window is drawn without OpenGL");
    eglTerminate(display);
    return false;
  }
  // Stored once both earlier steps have succeeded; until then the shared display stays
  // EGL_NO_DISPLAY, which is what later calls test.
  s.display = display;
  EGLint n = 0;
  // The first call asks for the count, the second fills the array and may change n, hence the
  // second resize.
  eglGetConfigs(display, nullptr, 0, &n);
  s.configs.resize(size_t(n > 0 ? n : 0));
  if (n > 0) eglGetConfigs(display, s.configs.data(), n, &n);
  s.configs.resize(size_t(n > 0 ? n : 0));
  // Which rasteriser serves: softpipe and swrast are the generic ones.
  EGLContext probe = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttribs);
  if (probe != EGL_NO_CONTEXT) {
    // The probe has to be current for glGetString to answer. Whatever EGL context was current
    // before is put back afterwards, also when it was none.
    EGLContext was = eglGetCurrentContext();
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, probe)) {
      const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      s.generic = r && (std::strstr(r, "softpipe") || std::strstr(r, "swrast"));
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, was);
    eglDestroyContext(display, probe);
  }
  return true;
}

class EglExtSource : public GLExtSource {
 public:
  const char* GLExtensions() override { return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)); }
  const char* PlatformExtensions() override {
    return D().display != EGL_NO_DISPLAY ? eglQueryString(D().display, EGL_EXTENSIONS) : nullptr;
  }
  void* Lookup(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
};

}  // namespace

GLExtSource* EglDrawable::ExtensionSource() {
  static EglExtSource source;
  return &source;
}

bool EglDrawable::DisplayAvailable() { return OpenDisplay(); }

const PixelFormatTable& EglDrawable::Formats() {
  OpenDisplay();
  // The table holds nothing itself and reads the shared state at each call, so one object serves;
  // without a display it counts 0 formats.
  static const ConfigTable table;
  return table;
}

bool EglDrawable::IsGenericRenderer() { return OpenDisplay() && D().generic; }

void EglDrawable::ForceCreateFailure(bool fail) { D().forceFailure = fail; }
void EglDrawable::ForceCurrentFailures(int32_t count) { D().currentFailures = count; }

EglDrawable* EglDrawable::Create(int32_t format, const EglDrawable* share, int32_t width, int32_t height) {
  if (!OpenDisplay()) return nullptr;
  DisplayState& s = D();
  if (s.forceFailure) {
    KvLogDebug("OpenGL: the context could not be made (refused)");
    return nullptr;
  }
  // Format 1 is configs[0]. A format outside the list, such as 0, gives a context tied to no
  // configuration, which suffices because the drawing goes to a framebuffer object.
  const EGLConfig config =
      format >= 1 && size_t(format) <= s.configs.size() ? s.configs[size_t(format - 1)] : EGL_NO_CONFIG_KHR;
  EGLContext context = eglCreateContext(s.display, config, share ? share->context_ : EGL_NO_CONTEXT, kContextAttribs);
  if (context == EGL_NO_CONTEXT) {
    KvLogDebug("OpenGL: the context could not be made (EGL error 0x%x)", unsigned(eglGetError()));
    return nullptr;
  }
  auto* d = new EglDrawable;
  d->context_ = context;
  d->serial_ = NextGLSurfaceSerial();
  // The buffers are GL objects, so the context must be current before they are made. On failure
  // the destructor releases whatever exists by then.
  if (!d->MakeCurrent() || !d->MakeBuffers(width, height)) {
    KvLogDebug("OpenGL: the context's buffers could not be made");
    delete d;
    return nullptr;
  }
  return d;
}

EglDrawable::~EglDrawable() {
  if (!context_) return;
  // If the context cannot be made current the buffers are left alone, since GL calls would then
  // reach some other context or none.
  if (MakeCurrent()) FreeBuffers();
  // EGL puts off destroying a context while it is current, so it is released first.
  ReleaseCurrent();
  eglDestroyContext(D().display, context_);
}

bool EglDrawable::MakeCurrent() {
  if (!context_) return false;
  // Tested ahead of the shortcut for a current context, so a forced failure also strikes a
  // drawable that is already current. A count of 2 fails two calls, then things are normal.
  if (D().currentFailures > 0) {
    --D().currentFailures;
    return false;
  }
  if (IsCurrent()) return true;
  // One window system's context at a time is current on a thread.
  GlxWindowSurface::ReleaseCurrent();
  if (!eglMakeCurrent(D().display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
  // Still 0 while Create makes the context current for the first time; MakeBuffers binds the new
  // framebuffer itself.
  if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

bool EglDrawable::IsCurrent() const { return context_ && eglGetCurrentContext() == context_; }

void EglDrawable::ReleaseCurrent() {
  if (D().display != EGL_NO_DISPLAY) eglMakeCurrent(D().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglDrawable::MakeBuffers(int32_t width, int32_t height) {
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(2, colour_);
  for (int i = 0; i < 2; ++i) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour_[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // i = 0 gives kBackBuffer and i = 1 gives kFrontBuffer; the order must match those two
    // constants.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_RENDERBUFFER, colour_[i]);
  }
  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    FreeBuffers();
    return false;
  }
  // The size is recorded after the completeness test. A failed attempt leaves it 0 x 0, so a later
  // Resize to the same size tries again.
  width_ = width;
  height_ = height;
  // As a window's context starts: the viewport and scissor box of the whole drawable.
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);
  glDrawBuffer(kBackBuffer);
  glReadBuffer(kBackBuffer);
  // Both buffers start cleared, as a new window's are.
  for (GLenum b : {kFrontBuffer, kBackBuffer}) {
    glDrawBuffer(b);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  return true;
}

void EglDrawable::FreeBuffers() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  // Both colour buffers are made in one call, so testing the first stands for the pair.
  if (colour_[0]) glDeleteRenderbuffers(2, colour_);
  if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
  fbo_ = depthStencil_ = colour_[0] = colour_[1] = 0;
  width_ = height_ = 0;
}

bool EglDrawable::Resize(int32_t width, int32_t height) {
  if (!MakeCurrent()) return false;
  if (width == width_ && height == height_) return true;
  // The old pictures are not carried over; after a change of size both buffers are clear.
  FreeBuffers();
  return MakeBuffers(width, height);
}

void EglDrawable::SelectDrawBuffer(bool back) {
  if (MakeCurrent()) glDrawBuffer(back ? kBackBuffer : kFrontBuffer);
}
void EglDrawable::SelectReadBuffer(bool back) {
  if (MakeCurrent()) glReadBuffer(back ? kBackBuffer : kFrontBuffer);
}

bool EglDrawable::IsDrawingBack() const {
  // Answers for the context that is current and does not switch to this one, so the drawable must
  // be current already.
  GLint b = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &b);
  return GLenum(b) != kFrontBuffer;
}

uint64_t NextGLSurfaceSerial() {
  // Starts at 1, so the 0 a drawable holds before Create numbers it is not a serial in use.
  static uint64_t next = 1;
  return next++;
}

void ReleaseCurrentGLSurface() {
  EglDrawable::ReleaseCurrent();
  GlxWindowSurface::ReleaseCurrent();
}
