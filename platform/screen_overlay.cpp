/*
 * Keeps one process-wide presenter callback and passes each overlay picture on to it; setting a
 * null presenter turns showing off.
 */
#include "platform/screen_overlay.h"

namespace {
ScreenOverlayPresenter gPresenter = nullptr;
}  // namespace

void SetScreenOverlayPresenter(ScreenOverlayPresenter presenter) { gPresenter = presenter; }
ScreenOverlayPresenter GetScreenOverlayPresenter() { return gPresenter; }

bool PresentScreenOverlay(CGrafPtr picture, const Rect* where) {
  if (!gPresenter) return false;
  gPresenter(picture, where);
  return true;
}
