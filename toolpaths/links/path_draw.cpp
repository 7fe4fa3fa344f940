/*
 * Forwards each drawing call to a function pointer in one process-wide hook table, and skips the
 * call while that pointer is null.
 */
#include "toolpaths/links/path_draw.h"

namespace {
PathDrawHooks& Hooks() {
  static PathDrawHooks h;
  return h;
}
}  // namespace

// Replaces the whole table, so a pointer left null in `hooks` also switches off one installed
// earlier.
void SetPathDrawHooks(const PathDrawHooks& hooks) { Hooks() = hooks; }

void DrawPathFeature(const CFeature& f, int penMode, int colour) {
  if (Hooks().drawPathFeature) Hooks().drawPathFeature(f, penMode, colour);
}

void DrawPathPreview(CLoopReader& reader) {
  if (Hooks().drawPathPreview) Hooks().drawPathPreview(reader);
}

void GetDisplayCS(int16_t& cs, int32_t& flag) {
  cs = 0;
  flag = 0;
  if (Hooks().getDisplayCS) Hooks().getDisplayCS(cs, flag);
}

void SetDisplayCS(int16_t cs, int32_t flag) {
  if (Hooks().setDisplayCS) Hooks().setDisplayCS(cs, flag);
}

void ResetPathPen() {
  if (Hooks().resetPathPen) Hooks().resetPathPen();
}

