/*
 * Decides whether GLX or EGL surfaces serve and opens the X display GLX needs. The setting is read
 * once into a function-static state and kept until ResetGLSurfaceForm. GlxFormDisplay consults it
 * first, then the X window, and returns null whenever the caller has to use EGL.
 */
#include "display/opengl/gl_surface_form.h"

#include "display/opengl/glx_display.h"
#include "display/opengl/prefs_module.h"
#include "platform/settings.h"
#include "platform/x11/x11_screen.h"
#include "services/log.h"

#include <string>

namespace {

struct FormState {
  bool read = false;
  GLSurfaceForm form = GLSurfaceForm::kEgl;
  bool displayTried = false;
  std::string displayName;  // of the display last opened
  // Kept to the very end: GLX windows are destroyed by the renderer's destructor at exit.
  GlxDisplay* display = new GlxDisplay;
};
FormState& F() {
  static auto* s = new FormState;
  return *s;
}

}  // namespace

GLSurfaceForm ChosenGLSurfaceForm() {
  FormState& s = F();
  if (s.read) return s.form;
  s.read = true;
  const std::string v = SettingsReadString(kPrefsModuleKey, kGLSurfaceSettingValue, "");
  if (v == "glx") s.form = GLSurfaceForm::kGlx;
  else if (!v.empty() && v != "egl")
    KvLogInfo("OpenGL: the surface setting \"%s\" is neither \"egl\" nor \"glx\"; \"egl\" is used", v.c_str());
  return s.form;
}

GlxDisplay* GlxFormDisplay() {
  FormState& s = F();
  if (ChosenGLSurfaceForm() != GLSurfaceForm::kGlx || !IsX11ScreenOpen()) return nullptr;
  const std::string name = GetX11DisplayName();
  if (s.display->IsOpen() && !s.display->Lost() && s.displayName == name) return s.display;
  // A display name that failed, or whose connection was lost, is not tried again, so the log line
  // is not repeated on each call; a different name gets a new attempt.
  if (s.displayTried && s.displayName == name) return nullptr;
  s.displayTried = true;
  s.displayName = name;
  std::string error;
  if (!s.display->Open(name, &error)) {
    KvLogInfo("OpenGL: %s; the geometry window is drawn through EGL", error.c_str());
    return nullptr;
  }
  return s.display;
}

uint32_t GlxFormParentWindow() { return GetX11WindowId(); }

// The GlxDisplay object is kept; clearing the name is what sends the next lookup through Open
// again.
void ResetGLSurfaceForm() {
  FormState& s = F();
  s.read = false;
  s.form = GLSurfaceForm::kEgl;
  s.displayTried = false;
  s.displayName.clear();
}
