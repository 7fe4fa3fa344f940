#include "display/opengl/glx_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

class GlxSource : public GLExtSource {
 public:
  explicit GlxSource(const GlxDisplay* d) : d_(d) {}
  const char* GLExtensions() override { return nullptr; }
  const char* PlatformExtensions() override { return d_->Extensions(); }
  bool CoreFormats() override {
    return d_->VersionMajor() > 1 || (d_->VersionMajor() == 1 && d_->VersionMinor() >= 3);
  }
  void* CurrentDisplay() override { return glXGetCurrentDisplay(); }
  unsigned long CurrentDrawable() override { return glXGetCurrentDrawable(); }
  void* Lookup(const char* name) override {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  }

 private:
  const GlxDisplay* d_;
};

}  // namespace

struct GlxDisplay::State {
  Display* display = nullptr;
  int screen = 0;
  std::vector<GLXFBConfig> configs;
  std::unique_ptr<GlxSource> source;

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
      // A slow configuration is the software rasteriser's, as the generic formats are.
      if (a.slow || GetForceSoftwareGL()) pfd.flags |= kPfdGenericFormat;
      pfd.rgba = a.rgba;
      pfd.alphaBits = a.alphaSize;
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

GlxDisplay::GlxDisplay() : s_(std::make_unique<State>()) {
  s_->source = std::make_unique<GlxSource>(this);
  s_->table = std::make_unique<State::Table>(this);
}

GlxDisplay::~GlxDisplay() { Close(); }

bool GlxDisplay::Open(const std::string& name, std::string* error) {
  Close();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  s_->display = XOpenDisplay(name.c_str());
  if (!s_->display) return fail("cannot open X display " + name);
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(s_->display, &errorBase, &eventBase)) return fail("X display " + name + " has no GLX");
  int major = 0, minor = 0;
  if (!glXQueryVersion(s_->display, &major, &minor)) return fail("GLX version query failed on " + name);
  major_ = major;
  minor_ = minor;
  if (major < 1 || (major == 1 && minor < 3))
    return fail("GLX " + std::to_string(major) + "." + std::to_string(minor) + " on " + name +
                " has no framebuffer configurations (1.3 needed)");
  s_->screen = DefaultScreen(s_->display);
  int n = 0;
  GLXFBConfig* list = glXGetFBConfigs(s_->display, s_->screen, &n);
  if (list) {
    s_->configs.assign(list, list + n);
    XFree(list);
  }
  return true;
}

void GlxDisplay::Close() {
  s_->configs.clear();
  if (s_->display) XCloseDisplay(s_->display);
  s_->display = nullptr;
}

bool GlxDisplay::IsOpen() const { return s_->display != nullptr; }

const char* GlxDisplay::Extensions() const {
  return s_->display ? glXQueryExtensionsString(s_->display, s_->screen) : nullptr;
}

GLExtSource* GlxDisplay::ExtSource() { return s_->source.get(); }

const PixelFormatTable& GlxDisplay::Formats() const { return *s_->table; }

bool GlxDisplay::ConfigAttributes(int32_t index, GlxConfigAttribs* out) const {
  if (!out || index < 1 || index > int32_t(s_->configs.size())) return false;
  const GLXFBConfig c = s_->configs[size_t(index - 1)];
  bool ok = true;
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
  *out = a;
  return true;
}
