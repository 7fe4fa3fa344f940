/*
 * Opens an X display, offers its GLX framebuffer configurations as a table of pixel formats, and
 * makes child windows with a GL context of their own on a chosen one. The display has to be opened
 * first: the surfaces keep a pointer to it and reach into its State for the connection, the
 * configuration list and the lost mark, so it must outlive them. Format numbers count from 1 in
 * both the table and Create. X reports errors late, so window and context requests run inside a
 * trap that syncs before it judges them. The surface calls that change buffers go through
 * MakeCurrent, which first releases a current EGL context.
 */
#include "display/opengl/glx_display.h"

#include "display/opengl/egl_drawable.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifndef GLX_SWAP_METHOD_OML
#define GLX_SWAP_METHOD_OML 0x8060
#define GLX_SWAP_COPY_OML 0x8062
#endif

namespace {

// Answers extension queries from whatever GLX context is current and from the display given; it
// holds a plain pointer, so it lives inside that display's State.
class GlxSource : public GLExtSource {
 public:
  explicit GlxSource(const GlxDisplay* d) : d_(d) {}
  // GL's own string once a context is current.
  const char* GLExtensions() override {
    // glGetString has no defined result without a current context, hence null until there is one.
    return glXGetCurrentContext() ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
  }
  const char* PlatformExtensions() override { return d_->Extensions(); }
  bool CoreFormats() override {
    return d_->VersionMajor() > 1 || (d_->VersionMajor() == 1 && d_->VersionMinor() >= 3);
  }
  void* CurrentDisplay() override { return glXGetCurrentDisplay(); }
  unsigned long CurrentDrawable() override { return glXGetCurrentDrawable(); }
  // A non-null result does not prove that the driver has the function: GLX may hand out a stub for
  // an unknown name, so the extension string has to be asked as well.
  void* Lookup(const char* name) override {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  }

 private:
  const GlxDisplay* d_;
};

}  // namespace

struct GlxDisplay::State {
  Display* display = nullptr;
  // Set from Xlib's exit handler. Close leaves it as it is, and the next successful XOpenDisplay
  // clears it.
  bool lost = false;
  bool swapMethod = false;  // GLX_OML_swap_method is offered
  int screen = 0;
  // In the order the server gave them: format i is configs[i - 1]. Empty while closed, so that
  // every format number is then refused.
  std::vector<GLXFBConfig> configs;
  std::unique_ptr<GlxSource> source;

  // Reads the State's list at each call, so one table object stays valid across Close and Open and
  // simply counts 0 in between.
  class Table : public PixelFormatTable {
   public:
    explicit Table(const GlxDisplay* d) : d_(d) {}
    int32_t Count() const override { return int32_t(d_->s_->configs.size()); }
    bool Describe(int32_t index, PixelFormatDesc* out) const override {
      GlxConfigAttribs a;
      if (!out || !d_->ConfigAttributes(index, &a)) return false;
      PixelFormatDesc pfd;
      pfd.flags = kPfdSupportOpenGL;  // every GLX configuration renders with OpenGL
      if (a.window) pfd.flags |= kPfdDrawToWindow;
      if (a.pixmap) pfd.flags |= kPfdDrawToBitmap;
      if (a.doubleBuffer) pfd.flags |= kPfdDoubleBuffer;
      if (a.doubleBuffer && a.swapCopy) pfd.flags |= kPfdSwapCopy;
      // A slow configuration is the software rasteriser's, as the generic formats are.
      if (a.slow || GetForceSoftwareGL()) pfd.flags |= kPfdGenericFormat;
      pfd.rgba = a.rgba;
      pfd.alphaBits = a.alphaSize;
      // GLX counts alpha in the buffer size, the pixel format does not: a 32-bit buffer with 8
      // bits of alpha gives 24 colour bits.
      pfd.colorBits = a.bufferSize - a.alphaSize;
      pfd.depthBits = a.depthSize;
      pfd.stencilBits = a.stencilSize;
      pfd.layerType = a.level;
      // A configuration of another level is an overlay or underlay plane.
      pfd.reserved = a.level != 0 ? 1 : 0;
      *out = pfd;
      return true;
    }

   private:
    const GlxDisplay* d_;
  };
  std::unique_ptr<Table> table;
};

// Both helpers only store the pointer here. They exist before any Open, so ExtSource and Formats
// have something to return on a closed display.
GlxDisplay::GlxDisplay() : s_(std::make_unique<State>()) {
  s_->source = std::make_unique<GlxSource>(this);
  s_->table = std::make_unique<State::Table>(this);
}

GlxDisplay::~GlxDisplay() { Close(); }

// Closes what was open first. On failure the display ends up closed and the reason goes to error,
// if given. A server that lists no configurations still opens, with an empty table.
bool GlxDisplay::Open(const std::string& name, std::string* error) {
  Close();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  s_->display = XOpenDisplay(name.c_str());
  if (!s_->display) return fail("cannot open X display " + name);
  name_ = name;
  // Cleared before the handler below is set. The handler gets the State's address, so the State
  // must stay in place for as long as the connection is open.
  s_->lost = false;
  // Xlib would end the process when the server goes away; the display is only marked lost.
  XSetIOErrorExitHandler(
      s_->display, [](Display*, void* state) { static_cast<State*>(state)->lost = true; }, s_.get());
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(s_->display, &errorBase, &eventBase)) return fail("X display " + name + " has no GLX");
  int major = 0, minor = 0;
  if (!glXQueryVersion(s_->display, &major, &minor)) return fail("GLX version query failed on " + name);
  major_ = major;
  minor_ = minor;
  // Checked before the configurations are asked for, since glXGetFBConfigs and glXCreateWindow
  // came with GLX 1.3: 1.2 is refused, 1.4 passes.
  if (major < 1 || (major == 1 && minor < 3))
    return fail("GLX " + std::to_string(major) + "." + std::to_string(minor) + " on " + name +
                " has no framebuffer configurations (1.3 needed)");
  s_->screen = DefaultScreen(s_->display);
  const char* ext = glXQueryExtensionsString(s_->display, s_->screen);
  s_->swapMethod = false;
  // Looks for the name as a whole word: it must start the string or follow a space, and be
  // followed by a space or the end. A longer name that merely begins with these 19 characters does
  // not count. A null string skips the loop.
  for (const char* p = ext; p && (p = std::strstr(p, "GLX_OML_swap_method")) != nullptr; p += 19)
    if ((p == ext || p[-1] == ' ') && (p[19] == ' ' || p[19] == 0)) s_->swapMethod = true;
  int n = 0;
  GLXFBConfig* list = glXGetFBConfigs(s_->display, s_->screen, &n);
  if (list) {
    s_->configs.assign(list, list + n);
    // Frees only the array; the configuration handles copied out of it belong to the connection.
    XFree(list);
  }
  return true;
}

// A lost connection is dropped without XCloseDisplay, which would try to talk to the server again.
// Surfaces deleted after this release nothing themselves, as their destructor returns early on a
// closed display.
void GlxDisplay::Close() {
  s_->configs.clear();
  if (s_->display && !s_->lost) XCloseDisplay(s_->display);
  s_->display = nullptr;
  name_.clear();
}

// Stays true after the connection is lost, until Close; that is why callers test Lost as well.
bool GlxDisplay::IsOpen() const { return s_->display != nullptr; }
bool GlxDisplay::Lost() const { return s_->lost; }

const char* GlxDisplay::Extensions() const {
  return s_->display ? glXQueryExtensionsString(s_->display, s_->screen) : nullptr;
}

GLExtSource* GlxDisplay::ExtSource() { return s_->source.get(); }

const PixelFormatTable& GlxDisplay::Formats() const { return *s_->table; }

// Index from 1. One failed query fails the whole call, and out is written only on success.
bool GlxDisplay::ConfigAttributes(int32_t index, GlxConfigAttribs* out) const {
  if (!out || index < 1 || index > int32_t(s_->configs.size())) return false;
  const GLXFBConfig c = s_->configs[size_t(index - 1)];
  bool ok = true;
  // Notes a failure in ok and returns 0, so that the queries can run in a row and be judged once
  // at the end.
  auto get = [&](int attribute) {
    int v = 0;
    if (glXGetFBConfigAttrib(s_->display, c, attribute, &v) != Success) ok = false;
    return v;
  };
  GlxConfigAttribs a;
  a.bufferSize = get(GLX_BUFFER_SIZE);
  a.alphaSize = get(GLX_ALPHA_SIZE);
  a.depthSize = get(GLX_DEPTH_SIZE);
  a.stencilSize = get(GLX_STENCIL_SIZE);
  a.level = get(GLX_LEVEL);
  a.doubleBuffer = get(GLX_DOUBLEBUFFER) != 0;
  a.rgba = (get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
  const int drawables = get(GLX_DRAWABLE_TYPE);
  a.window = (drawables & GLX_WINDOW_BIT) != 0;
  a.pixmap = (drawables & GLX_PIXMAP_BIT) != 0;
  a.slow = get(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
  if (!ok) return false;
  // Asked only where the server knows the attribute.
  if (s_->swapMethod) {
    // A failure here only leaves swapCopy false; the configuration is still described.
    int method = 0;
    a.swapCopy = glXGetFBConfigAttrib(s_->display, c, GLX_SWAP_METHOD_OML, &method) == Success &&
                 method == GLX_SWAP_COPY_OML;
  }
  *out = a;
  return true;
}

// ---- The GLX window surface ---------------------------------------------------------------------

namespace {

// X errors of one request sequence, caught instead of reported (the default handler would end
// the process); the handler found is put back.
struct XErrorTrap {
  // Static because an X error handler is a plain function with no user data. All traps share the
  // count and a new one zeroes it: when Create deletes a half-made surface, the destructor's trap
  // does so after Create has read its own result.
  static int& Count() {
    static int n = 0;
    return n;
  }
  explicit XErrorTrap(Display* d) : d_(d) {
    // Errors of earlier requests still under way go to the handler in force before, not into this
    // count.
    XSync(d_, False);
    Count() = 0;
    old_ = XSetErrorHandler([](Display*, XErrorEvent*) {
      ++Count();
      return 0;
    });
  }
  // True when no error came since the trap was set.
  bool Clean() {
    // Requests are buffered and their errors come back later; without the round trip the count
    // could still be 0 after a refused request.
    XSync(d_, False);
    return Count() == 0;
  }
  ~XErrorTrap() {
    // Late errors must arrive while this handler is still set, or the old one would get them.
    XSync(d_, False);
    XSetErrorHandler(old_);
  }
  Display* d_;
  int (*old_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

// The caller owns the result. Null means failure, with the reason in error. On success the new
// context is left current.
GlxWindowSurface* GlxWindowSurface::Create(GlxDisplay* glx, int32_t format, const GlxWindowSurface* share,
                                           uint32_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                           std::string* error) {
  auto fail = [&](const std::string& why) -> GlxWindowSurface* {
    if (error) *error = why;
    return nullptr;
  };
  if (!glx || !glx->IsOpen() || glx->Lost()) return fail("no GLX display");
  if (format < 1 || format > int32_t(glx->s_->configs.size())) return fail("no GLX configuration " + std::to_string(format));
  if (parent == 0) return fail("no X window to draw in");
  Display* d = glx->s_->display;
  const GLXFBConfig config = glx->s_->configs[size_t(format - 1)];
  // X refuses a window of zero width or height, so the smallest size is 1 by 1.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  // Null for a configuration that cannot draw to an X window, such as one for pixmaps only.
  XVisualInfo* vi = glXGetVisualFromFBConfig(d, config);
  if (!vi) return fail("GLX configuration " + std::to_string(format) + " has no visual");
  auto* s = new GlxWindowSurface;
  s->glx_ = glx;
  {
    XErrorTrap trap(d);
    // The visual may differ from the parent's, and X then refuses a window that inherits the
    // parent's colormap. The border pixel below is given for the same reason: the inherited border
    // fails with BadMatch when the depths differ.
    s->colormap_ = XCreateColormap(d, Window(parent), vi->visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = Colormap(s->colormap_);
    attrs.border_pixel = 0;
    // No background: what the window showed stays until GL draws again.
    attrs.background_pixmap = None;
    // Exposures only: the pointer and keys go on to the parent.
    attrs.event_mask = ExposureMask;
    s->window_ = XCreateWindow(d, Window(parent), x, y, unsigned(width), unsigned(height), 0, vi->depth, InputOutput,
                               vi->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attrs);
    XFree(vi);
    if (!trap.Clean() || !s->window_) {
      // XCreateWindow returns an id even when the server refuses the window, so the id proves
      // nothing; zeroed, it keeps the destructor from destroying it.
      s->window_ = 0;
      delete s;
      return fail("the GLX window cannot be made in X window " + std::to_string(parent));
    }
    s->glxWindow_ = glXCreateWindow(d, config, Window(s->window_), nullptr);
    // With share, the two contexts have their display lists and textures in common. The final True
    // asks for direct rendering.
    s->context_ = glXCreateNewContext(d, config, GLX_RGBA_TYPE,
                                      share ? static_cast<GLXContext>(share->context_) : nullptr, True);
    if (!trap.Clean() || !s->glxWindow_ || !s->context_) {
      // The destructor frees whichever of the context, GLX window, X window and colormap were
      // made.
      delete s;
      return fail("the GLX context cannot be made on configuration " + std::to_string(format));
    }
    XMapWindow(d, Window(s->window_));
  }
  int db = 0;
  glXGetFBConfigAttrib(d, config, GLX_DOUBLEBUFFER, &db);
  s->doubleBuffered_ = db != 0;
  s->x_ = x;
  s->y_ = y;
  s->width_ = width;
  s->height_ = height;
  s->serial_ = NextGLSurfaceSerial();
  if (!s->MakeCurrent()) {
    delete s;
    return fail("the GLX context cannot be made current");
  }
  // As a window's context starts: both buffers cleared.
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  // The back buffer is skipped on a single-buffered configuration, where selecting it is a GL
  // error.
  for (GLenum b : {GLenum(GL_FRONT), GLenum(GL_BACK)}) {
    if (b == GL_BACK && !s->doubleBuffered_) continue;
    glDrawBuffer(b);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glDrawBuffer(s->doubleBuffered_ ? GL_BACK : GL_FRONT);
  glReadBuffer(s->doubleBuffered_ ? GL_BACK : GL_FRONT);
  return s;
}

// Goes in the reverse order of creation: the context is released before it is destroyed, and the
// GLX window goes before the X window beneath it. The trap catches the errors that come when the
// parent was destroyed first and took this window with it.
GlxWindowSurface::~GlxWindowSurface() {
  if (!glx_ || !glx_->IsOpen()) return;
  Display* d = glx_->s_->display;
  if (glx_->Lost()) return;
  XErrorTrap trap(d);
  if (IsCurrent()) glXMakeContextCurrent(d, None, None, nullptr);
  if (context_) glXDestroyContext(d, static_cast<GLXContext>(context_));
  if (glxWindow_) glXDestroyWindow(d, GLXWindow(glxWindow_));
  if (window_) XDestroyWindow(d, Window(window_));
  if (colormap_) XFreeColormap(d, Colormap(colormap_));
}

bool GlxWindowSurface::MakeCurrent() {
  if (!context_ || !glx_ || !glx_->IsOpen() || glx_->Lost()) return false;
  // Comparing contexts is enough, because MakeCurrent binds this context only to its own GLX
  // window.
  if (IsCurrent()) return true;
  // One window system's context at a time is current on a thread.
  EglDrawable::ReleaseCurrent();
  return glXMakeContextCurrent(glx_->s_->display, GLXDrawable(glxWindow_), GLXDrawable(glxWindow_),
                               static_cast<GLXContext>(context_)) == True;
}

bool GlxWindowSurface::IsCurrent() const { return context_ && glXGetCurrentContext() == context_; }

// Releases whichever GLX context the thread has, on that context's own display, not just this
// surface's.
void GlxWindowSurface::ReleaseCurrent() {
  if (glXGetCurrentContext()) glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr);
}

// Position is relative to the parent window. A hidden surface is mapped again even if its place is
// unchanged.
bool GlxWindowSurface::Place(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!glx_ || !glx_->IsOpen() || glx_->Lost() || !window_) return false;
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  Display* d = glx_->s_->display;
  if (!shown_) {
    XMapWindow(d, Window(window_));
    XSync(d, False);
    shown_ = true;
  }
  // Compared after clamping: a width of 0 is kept as 1, so asking for 0 again moves nothing and
  // costs no round trip.
  if (x == x_ && y == y_ && width == width_ && height == height_) return MakeCurrent();
  XMoveResizeWindow(d, Window(window_), x, y, unsigned(width), unsigned(height));
  // GL takes the new size from the server: it must have it first.
  XSync(d, False);
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  return MakeCurrent();
}

// Only unmaps: the context, the size and the position remain for the next Place.
void GlxWindowSurface::Hide() {
  if (!shown_ || !glx_ || !glx_->IsOpen() || glx_->Lost() || !window_) return;
  XUnmapWindow(glx_->s_->display, Window(window_));
  XSync(glx_->s_->display, False);
  shown_ = false;
}

// On a single-buffered surface a request for the back buffer selects the front one.
void GlxWindowSurface::SelectDrawBuffer(bool back) {
  if (MakeCurrent()) glDrawBuffer(back && doubleBuffered_ ? GL_BACK : GL_FRONT);
}

void GlxWindowSurface::SelectReadBuffer(bool back) {
  if (MakeCurrent()) glReadBuffer(back && doubleBuffered_ ? GL_BACK : GL_FRONT);
}

// Asks the context that is current and does not switch to this surface's, which must therefore be
// current already.
bool GlxWindowSurface::IsDrawingBack() const {
  GLint b = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &b);
  return GLenum(b) != GL_FRONT && GLenum(b) != GL_FRONT_LEFT;
}

bool GlxWindowSurface::Swap() {
  if (!doubleBuffered_ || !MakeCurrent()) return false;
  // Must come before the swap, after which the contents of the back buffer are undefined.
  KeepFrontAsShown();
  glXSwapBuffers(glx_->s_->display, GLXDrawable(glxWindow_));
  return true;
}

void GlxWindowSurface::KeepFrontAsShown() {
  // Mesa's software GLX keeps the front buffer of a double-buffered window apart from the window:
  // a swap shows the back buffer but leaves the front as it was (cleared), and the next flush
  // of front-buffer drawing puts that whole front buffer over the frame just shown. The front
  // gets the frame it shows, so that drawing over the shown frame starts from it.
  using BlitProc = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
  // Looked up once per process; without the function the swap goes ahead with the front left
  // alone.
  static const auto blit =
      reinterpret_cast<BlitProc>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBlitFramebuffer")));
  if (!blit) return;
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &draw);
  glGetIntegerv(GL_READ_BUFFER, &read);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  // The scissor box clips a blit too, and would leave part of the front buffer old.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glReadBuffer(GL_BACK);
  glDrawBuffer(GL_FRONT);
  blit(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glDrawBuffer(GLenum(draw));
  glReadBuffer(GLenum(read));
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Fills width * height * 4 bytes, aligned to the window's top left corner. What lies beyond the
// window stays zero, alpha included, while pixels read have alpha 0xFF.
bool GlxWindowSurface::ReadShown(uint8_t* bgra, int32_t width, int32_t height) {
  if (!bgra || width <= 0 || height <= 0 || !glx_ || !glx_->IsOpen() || glx_->Lost() || !window_) return false;
  Display* d = glx_->s_->display;
  // What GL drew must be at the server first.
  if (IsCurrent()) glFinish();
  // XGetImage raises an X error when, for instance, the window is not viewable; the trap turns
  // that into a false return.
  XErrorTrap trap(d);
  const int w = std::min(width, width_), h = std::min(height, height_);
  XImage* image = XGetImage(d, Window(window_), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!trap.Clean() || !image) {
    if (image) XDestroyImage(image);
    return false;
  }
  // Position of the mask's lowest set bit: 0xFF0000 gives 16. An empty mask gives 0 instead of
  // looping forever.
  auto shift = [](unsigned long mask) {
    int n = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++n;
    return n;
  };
  const int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
  std::memset(bgra, 0, size_t(width) * size_t(height) * 4);
  // Window row 0 goes to the last row of the buffer. With height 100 and a window 80 high, y = 0
  // fills row 99 and y = 79 row 20, and rows 0 to 19 stay zero.
  for (int y = 0; y < h; ++y) {
    // GL's rows run bottom-up.
    uint8_t* row = bgra + size_t(height - 1 - y) * size_t(width) * 4;
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // With masks 0xFF0000, 0xFF00 and 0xFF, pixel 0x112233 is stored as 33 22 11 FF.
      row[x * 4 + 0] = uint8_t((p & image->blue_mask) >> bs);
      row[x * 4 + 1] = uint8_t((p & image->green_mask) >> gs);
      row[x * 4 + 2] = uint8_t((p & image->red_mask) >> rs);
      row[x * 4 + 3] = 0xFF;
    }
  }
  XDestroyImage(image);
  return true;
}

// Takes all waiting Expose events of this window off the queue, so several count as one redraw;
// events of other types or windows stay queued.
bool GlxWindowSurface::TakeExposures() {
  if (!glx_ || !glx_->IsOpen() || glx_->Lost() || !window_) return false;
  Display* d = glx_->s_->display;
  bool any = false;
  XEvent ev;
  while (XCheckTypedWindowEvent(d, Window(window_), Expose, &ev)) any = true;
  return any;
}
