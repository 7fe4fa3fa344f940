#pragma once
// Which surface the geometry window's GL contexts draw into. The surfaceless EGL drawable is the
// default; the setting "glx" asks for GLX child windows over the geometry window, which serve
// only while the program shows its X window and that window's display has GLX 1.3. Captures
// (memory bitmaps) are always EGL framebuffer objects.
#include <cstdint>

class GlxDisplay;

// The setting, in the settings store next to the display preferences record: the value
// "Surface" of the module's key, "glx" or "egl" (or none).
inline constexpr const char* kGLSurfaceSettingValue = "Surface";

enum class GLSurfaceForm { kEgl, kGlx };
// The setting as stored; any other text is logged once and counts as "egl".
GLSurfaceForm ChosenGLSurfaceForm();

// The GLX display of the program's X window when the GLX form is chosen and can serve; null
// otherwise (why is said once in the log, and the EGL form serves).
GlxDisplay* GlxFormDisplay();
// The X window the GLX child windows are made in (the program's window), 0 when none.
uint32_t GlxFormParentWindow();

// Tests: the setting and the display are looked at again on the next call.
void ResetGLSurfaceForm();
