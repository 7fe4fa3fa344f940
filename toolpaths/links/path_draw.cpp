#include "toolpaths/links/path_draw.h"

namespace {
PathDrawHooks& Hooks() {
  static PathDrawHooks h;
  return h;
}
}  // namespace

void SetPathDrawHooks(const PathDrawHooks& hooks) { Hooks() = hooks; }

void DrawPathFeature(const CFeature& f, int penMode, int colour) {
  if (Hooks().drawPathFeature) Hooks().drawPathFeature(f, penMode, colour);
}
