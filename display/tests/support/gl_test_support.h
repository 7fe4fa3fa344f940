#pragma once
// What the OpenGL tests share: the log of GL calls the call checking reports, and the colour
// table entries they set before drawing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/opengl/opengl_render.h"

namespace gltest {

// The GL calls seen since the test last cleared the list (fed by a SetGLCallObserver).
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline int CountCalls(const char* prefix) {
  int n = 0;
  for (const std::string& c : Calls()) n += c.rfind(prefix, 0) == 0;
  return n;
}

// Colour table entry n of the renderer's preferences record, as three floats from 0 to 1.
inline void SetTableEntry(int n, float r, float g, float b) {
  uint8_t* e = GetOpenGLRender()->Prefs().data() + kPrefsColorTable + size_t(n) * 12;
  const float rgb[3] = {r, g, b};
  std::memcpy(e, rgb, 12);
}

}  // namespace gltest
