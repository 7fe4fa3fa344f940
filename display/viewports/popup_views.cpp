#include "display/viewports/popup_views.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/opengl/opengl_render.h"
#include "display/viewports/splitter.h"
#include "display/viewports/touch_input.h"
#include "display/viewports/viewport_manager.h"
#include "platform/quickdraw.h"

CMultiViewportPopupWindow::~CMultiViewportPopupWindow() {
  if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
}

WindowPtr CMultiViewportPopupWindow::Create(int16_t windowNumber) {
  windowNumber_ = windowNumber;
  if (window_) return window_;
  Rect r{0, 0, 100, 100};
  const bool bare = windowNumber == kLastViewportWindow;
  window_ = NewCWindow(nullptr, &r, nullptr, false, bare ? plainDBox : zoomDocProc, kFirstWindowOfClass(), !bare, 0);
  if (window_ == nullptr) return nullptr;
  ZMKXSetWindowNumber(window_, windowNumber);
  AttachTouchInput(window_->nativeID);
  return window_;
}

intptr_t CMultiViewportPopupWindow::WindowProc(uint32_t message, uintptr_t, intptr_t) {
  switch (message) {
    case kWmPaint:
      gViewportManager.DrawViewport(windowNumber_, false);
      break;
    case kWmClose:
      gViewportManager.ShowPopupView(windowNumber_ - kFirstPopupWindow, false, nullptr);
      break;
    default:
      break;
  }
  return 0;
}

namespace {

Rect RecRect(const ViewportRec& r) {
  int32_t v[4];
  std::memcpy(v, r.windowRect, sizeof v);
  return Rect{int16_t(v[1]), int16_t(v[0]), int16_t(v[3]), int16_t(v[2])};
}

void StoreRect(ViewportRec* r, const Rect& g) {
  const int32_t v[4] = {g.left, g.top, g.right, g.bottom};
  std::memcpy(r->windowRect, v, sizeof v);
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect MainWindowRect() {
  if (GetViewportHooks().mainWindowRect) return GetViewportHooks().mainWindowRect();
  GDHandle gd = GetMainDevice();
  return gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
}

}  // namespace

CMultiViewportPopupWindow* CMultiViewportManager::FindPopup(int16_t windowNumber) {
  for (CMultiViewportPopupWindow* p : popups_)
    if (p->GetWindowNumber() == windowNumber) return p;
  return nullptr;
}

void CMultiViewportManager::ShowPopupView(int32_t index, bool show, const Rect* rect) {
  if (index < 0 || index > 27) return;
  const int16_t n = int16_t(kFirstPopupWindow + index);
  ViewportSetRec* set = GetSet(-1);
  ViewportRec& r = set->viewports[index + 4];
  r.viewportIndex = index + 4;  // the title and the default name read it
  const int32_t slot = index + 4;
  if (show && windows_[slot] == nullptr) {
    auto* popup = new CMultiViewportPopupWindow;
    WindowPtr w = popup->Create(n);
    if (w == nullptr) {
      delete popup;
      return;
    }
    windows_[slot] = w;
    popups_.push_back(popup);
    r.windowCreated = 1;
    Rect place = rect ? *rect : RecRect(r);
    if (IsEmpty(place)) {
      // First show: beside the current viewport's window, 20 pixels right and down.
      WindowPtr current = GetViewportWindow(currentViewport_);
      place = GlobalContentRect(current && current != w ? current : w);
      OffsetRect(&place, 20, 20);
      StoreRect(&r, place);
    }
    PlaceWindow(w, place);
    GetOpenGLRender()->PrepareWindow(GrafPtr(w), GetGeoOffscreenPort());
    r.nativeWindow = uint64_t(w->nativeID);
  }
  WindowPtr w = windows_[slot];
  if (w == nullptr) return;
  if (CMultiViewportPopupWindow* p = FindPopup(n)) p->shown = show;
  const bool old = r.shown != 0;
  r.shown = show;
  if (rect) {
    PlaceWindow(w, *rect);
  } else if (r.viewInitialised) {
    // The popup keeps its place relative to the main window.
    const Rect main = MainWindowRect();
    Rect place = RecRect(r);
    OffsetRect(&place, int16_t(main.left - savedMainRects_[currentSet_][0]), int16_t(main.top - savedMainRects_[currentSet_][1]));
    PlaceWindow(w, place);
  }
  UpdatePopupTitle(&r);
  if (show) {
    if (!w->visible) {
      ShowWindow(w);
      BringToFront(w);
      SelectViewport(slot, true);
      if (!GetOpenGLRender()->UseOpenGL()) SetGeoBufferValid(false);
      const Rect port = w->portRect;
      InvalWindowRect(w, &port);
    }
    if (GetViewportHooks().doIdle) GetViewportHooks().doIdle();
  } else {
    // Byte 961 is only refreshed when the record is handed out: the window itself says whether
    // drawing targets it now.
    if (r.drawTarget || w == GetGeoWindow()) {
      r.drawTarget = 0;
      SelectViewport(0, true);
    }
    StoreRect(&r, GlobalContentRect(w));
    HideWindow(w);
  }
  if (show != old) CallViewSetModule(8198, 4, nullptr);
}

void CMultiViewportManager::UpdatePopupTitle(ViewportRec* r) {
  if (r == nullptr || !r->windowCreated || !r->shown) return;
  const std::string main = GetViewportHooks().mainWindowTitle ? GetViewportHooks().mainWindowTitle() : std::string();
  const int32_t index = r->viewportIndex;
  bool blank = true;
  for (size_t i = 0; i < sizeof r->name && r->name[i]; ++i) blank = blank && r->name[i] == ' ';
  if (blank) std::snprintf(r->name, sizeof r->name, "Popup View %d", int(index - 4));
  const std::string name(r->name, strnlen(r->name, sizeof r->name - 1));
  std::string title = main + " (" + name + ")";
  if (title.size() > 255) title.resize(255);
  if (index < 4 || index > 31) return;
  WindowPtr w = windows_[index];
  if (w == nullptr) return;
  Str255 now;
  GetWTitle(w, now);
  if (std::string(reinterpret_cast<const char*>(now + 1), now[0]) == title) return;
  Str255 text;
  text[0] = uint8_t(title.size());
  std::memcpy(text + 1, title.data(), title.size());
  SetWTitle(w, text);
}

void CMultiViewportManager::ClosePopups(bool dispose) {
  for (CMultiViewportPopupWindow* p : popups_) {
    const int32_t slot = p->GetWindowNumber() - kFirstViewportWindow;
    if (slot >= 0 && slot < kViewportCount) windows_[slot] = nullptr;
    if (!dispose) p->Forget();
    delete p;
  }
  popups_.clear();
}
