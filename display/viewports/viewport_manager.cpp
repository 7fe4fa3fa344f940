#include "display/viewports/viewport_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/view_history.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"

CMultiViewportManager gViewportManager;

namespace {

ViewportHooks gHooks;

// Blocks SaveViewportState while a restore applies stored options: the getters would read
// values half way between two viewports.
bool gSaveBlocked = false;

bool InWindowRange(int16_t n) { return n >= kFirstViewportWindow && n <= kLastViewportWindow; }

bool Differ(double a, double b) { return !(a == b); }  // an unordered pair counts as different

void InvalidateWindow(WindowPtr w) {
  if (w == nullptr) return;
  const Rect r = w->portRect;
  InvalWindowRect(w, &r);
}

void InitSets(ViewportSetRec* sets, int32_t count) {
  for (int32_t i = 0; i < count; ++i) InitViewportSetRec(&sets[i]);
}

}  // namespace

void SetViewportHooks(const ViewportHooks& hooks) { gHooks = hooks; }

CMultiViewportManager::CMultiViewportManager() { Reset(); }

CMultiViewportManager::~CMultiViewportManager() = default;

void CMultiViewportManager::Reset() {
  InitSets(sets_, 12);
  std::memset(&ids_, 0, sizeof ids_);
  // The second slot names set 1 too: built-in set 2 is only reached through the menu.
  static constexpr int kSlotSets[4] = {0, 0, 2, 3};
  for (int i = 0; i < 4; ++i) std::strncpy(ids_.identifiers[i], kBuiltInViewSetIds[kSlotSets[i]], 63);
  ids_.simulationMode = 1;
  std::memset(savedMainRects_, 0, sizeof savedMainRects_);
  savedGeoWindow_ = nullptr;
  currentViewport_ = 0;
  switching_ = restoring_ = enabled_ = false;
  redrawOthersPending_ = false;
  redrawOthersWindow_ = 9;
  viewChanged_ = activationPending_ = false;
  activationWindow_ = 0;
  replaying_ = lock_ = loading_ = displayState15_ = false;
  displayMode_ = 0;
  setSwitching_ = 0;
  currentSet_ = 0;
  InitViewportRec(&lockSnapshot_);
  changes_.clear();
  for (WindowPtr& w : windows_) w = nullptr;
  for (int i = 0; i < 4; ++i) {
    ViewportSetRec& s = sets_[8 + i];
    std::strncpy(s.identifier, kBuiltInViewSetIds[i], sizeof s.identifier - 1);
    s.setNumber = i + 1;
  }
}

void CMultiViewportManager::SetViewportWindow(int32_t index, WindowPtr window) {
  if (index < 0 || index >= kViewportCount) return;
  windows_[index] = window;
}

int32_t CMultiViewportManager::RenderMode() const { return gHooks.renderMode ? gHooks.renderMode() : 0; }

void CMultiViewportManager::SetGeoWindow(WindowPtr window) {
  SetGeoWindowPorts(window, GetGeoOffscreenPort());
  if (gHooks.geoWindowChanged) gHooks.geoWindowChanged(window);
}

// ---- Queries -----------------------------------------------------------------------------------

int16_t CMultiViewportManager::GetCurrentWindowNumber() const {
  WindowPtr geo = GetGeoWindow();
  for (int32_t i = 0; i < kViewportCount; ++i) {
    if (GetViewportWindow(i) == geo) return int16_t(kFirstViewportWindow + i);
  }
  return 9;
}

WindowPtr CMultiViewportManager::GetViewportWindow(int32_t index) const {
  if (enabled_ && index >= 0 && index < kViewportCount) return windows_[index];
  return GetGeoWindow();
}

int16_t CMultiViewportManager::MapWindowNumber(int16_t n) const {
  if (!InWindowRange(n)) return n;
  return GetViewportWindow(n - kFirstViewportWindow) == GetGeoWindow() ? int16_t(9) : n;
}

ViewportSetRec* CMultiViewportManager::GetSet(int32_t n) {
  if (n == -1) n = currentSet_;
  // Record 4, the first spare, is reachable; anything above it falls back to record 0.
  if (n < 0 || n > 4) n = 0;
  return &sets_[n];
}

ViewportSetRec* CMultiViewportManager::GetBuiltInSet(int32_t n) {
  if (n < 0 || n > 3) n = 0;
  return &sets_[8 + n];
}

bool CMultiViewportManager::IsViewportShown(int32_t index) {
  if (!enabled_) return index == 0;
  if (index < 0 || index >= kViewportRecCount) return false;
  return GetSet(-1)->viewports[index].shown != 0;
}

ViewportRec* CMultiViewportManager::GetViewport(int32_t index) {
  ViewportSetRec* set = GetSet(-1);
  ViewportRec* rec = (enabled_ && index >= 0 && index < kViewportCount) ? &set->viewports[index] : &set->viewports[0];
  WindowPtr w = GetViewportWindow(index);
  rec->nativeWindow = w ? uint64_t(w->nativeID) : 0;
  rec->nativeDC = rec->nativeWindow;
  rec->glContext = 0;
  if (w) {
    // The content rectangle on the screen: the port's origin is the window's content corner.
    Point tl{w->portRect.top, w->portRect.left};
    Point br{w->portRect.bottom, w->portRect.right};
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(w));
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    SetPort(saved);
    rec->windowRect[0] = tl.h;
    rec->windowRect[1] = tl.v;
    rec->windowRect[2] = br.h;
    rec->windowRect[3] = br.v;
  }
  rec->drawTarget = 0;
  if (w != nullptr && w == GetGeoWindow()) {
    rec->drawTarget = 1;
    SaveViewportState(int32_t(rec - set->viewports));
  }
  return rec;
}

ViewportRec* CMultiViewportManager::GetViewportByWindow(int16_t n) {
  if (n == 9) n = GetCurrentWindowNumber();
  if (!InWindowRange(n)) return nullptr;
  return GetViewport(n - kFirstViewportWindow);
}

bool CMultiViewportManager::ShowsWindow(int16_t n) {
  const int32_t mode = RenderMode();
  if (mode == 0) {
    WindowPtr w = n == 9 ? GetGeoWindow() : InWindowRange(n) ? GetViewportWindow(n - kFirstViewportWindow) : nullptr;
    return w != nullptr && w == GetViewportWindow(currentViewport_);
  }
  const ViewportRec* v = GetViewportByWindow(n);
  if (v == nullptr || !v->viewInitialised) return false;
  if (mode == 4) return v->showsRender4 != 0;
  if (mode >= 1 && mode <= 3) return v->showsRender13 != 0;
  return false;
}

bool CMultiViewportManager::AnyViewportShows(int32_t option) {
  if (option < 0 || option > 21) return false;
  const ViewportSetRec* set = GetSet(-1);
  for (int32_t i = 0; i < kViewportCount; ++i) {
    const ViewportRec& v = set->viewports[i];
    if (windows_[i] == nullptr || !v.shown || !v.viewInitialised) continue;
    if (*ViewportOptionByte(v, option) != 0) return true;
  }
  return false;
}

// ---- Switching ---------------------------------------------------------------------------------

void CMultiViewportManager::SelectViewport(int32_t index, bool activate) {
  if (!enabled_ || index < 0 || index >= kViewportCount || windows_[index] == nullptr) return;
  ViewportSetRec* set = GetSet(-1);
  SaveViewportState(set->currentViewport);
  set->currentViewport = index;
  WindowPtr w = windows_[index];
  SetGeoWindow(w);
  GetOpenGLRender()->SelectDrawable(GrafPtr(w));
  RestoreViewportState(index, activate);
  ViewportRec& v = set->viewports[index];
  if (!v.viewInitialised) {
    v.viewInitialised = 1;
    const bool animationWasOff = IsViewAnimationOff();
    SetViewAnimationOff(true);
    ZoomToFit(nullptr);
    SetViewAnimationOff(animationWasOff);
  }
  if (!activate) return;
  currentViewport_ = index;
  if (gHooks.prefsModuleRequest) gHooks.prefsModuleRequest(8197, 5);
  InvalidatePreSelectBackground();
  if (lock_) {
    if (const ViewportRec* r = GetViewportByWindow(int16_t(index + kFirstViewportWindow))) lockSnapshot_ = *r;
  }
  if (gHooks.notifySimViewChanged) gHooks.notifySimViewChanged();
  if (!GetOpenGLRender()->UseOpenGL()) SetGeoBufferValid(false);
  NoteGeoViewChanged();
  FindViewHistory();
  InvalidateWindow(w);
}

void CMultiViewportManager::SaveViewportState(int32_t index) {
  if (index < 0 || index > 32 || gSaveBlocked) return;
  ViewportRec& v = GetSet(-1)->viewports[index];
  const ViewRecord& cur = CurrentView();
  v.zoom = cur.zoom;
  v.panX = cur.panX;
  v.panY = cur.panY;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) v.orientation[r * 4 + c] = cur.orientation.m[r][c];
  v.entityLabels = AreEntityLabelsShown();
  v.barItem7 = GetDisplayBarItem(7);
  v.barItem5 = IsDisplayBarItem5On();
  v.barItem9 = GetDisplayBarItem(9);
  v.barItem6 = GetDisplayBarItem(6) != 0;
  v.barItem14 = IsDisplayBarItem14On();
  v.barItem23 = IsDisplayBarItem23On();
  v.workpieceOutlines = AreWorkpieceOutlinesShown();
  v.barItem12 = GetDisplayBarItem(12) != 0;
  v.displayMode = displayMode_;
  v.barItem18 = GetDisplayBarItem(18) != 0;
  v.barItem19 = GetDisplayBarItem(19) != 0;
  v.barItem15 = GetDisplayBarItem(15) != 0;
  v.barItem11 = GetDisplayBarItem(11) != 0;
  v.barItem4 = GetTBFaces();
  v.barItem16 = GetDisplayBarItem(16) != 0;
  v.points = ArePointsShown();
  v.option50 = GetDisplayOption50();
}

void CMultiViewportManager::RestoreViewportState(int32_t index, bool /*fromUser*/) {
  if (index < 0 || index > 32) return;
  const bool guardWas = gSaveBlocked;
  gSaveBlocked = true;
  restoring_ = true;
  const bool renderWasCurrent = IsRenderCurrent();
  const ViewportRec& v = GetSet(-1)->viewports[index];
  if (!v.viewInitialised) {
    restoring_ = false;
    gSaveBlocked = guardWas;
    return;
  }
  ViewRecord& cur = CurrentView();
  bool changed = false;
  bool viewMoved = false;
  if (Differ(v.zoom, cur.zoom) || Differ(v.panX, cur.panX) || Differ(v.panY, cur.panY)) {
    cur.zoom = v.zoom < 0 ? -v.zoom : v.zoom == 0 ? 1.0 : v.zoom;
    cur.panX = v.panX;
    cur.panY = v.panY;
    changed = viewMoved = true;
  }
  double now[12];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) now[r * 4 + c] = cur.orientation.m[r][c];
  if (std::memcmp(now, v.orientation, sizeof now) != 0) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) cur.orientation.m[r][c] = v.orientation[r * 4 + c];
    SanitizeViewMatrix(&cur.orientation, false);
    changed = viewMoved = true;
  }
  if (viewMoved) {
    ClassifyMatrix(cur.orientation);
    ClearViewMatrixCache();
    InvalidateRotationCentre();
  }
  // Each option is applied only when it differs, so a switch between viewports that show the
  // same options redraws nothing.
  const auto apply = [&](bool differs, auto&& set) {
    if (!differs) return;
    set();
    changed = true;
  };
  apply(v.entityLabels != AreEntityLabelsShown(), [&] { SetEntityLabelsShown(v.entityLabels != 0); });
  apply(v.barItem7 != GetDisplayBarItem(7), [&] { SetDisplayBarItem(7, v.barItem7); });
  apply(v.barItem5 != IsDisplayBarItem5On(), [&] { SetDisplayBarItem(5, v.barItem5); });
  apply(v.barItem9 != GetDisplayBarItem(9), [&] { SetDisplayBarItem(9, v.barItem9); });
  apply(v.barItem6 != (GetDisplayBarItem(6) != 0), [&] { SetDisplayBarItem(6, v.barItem6); });
  apply(v.barItem14 != IsDisplayBarItem14On(), [&] { SetDisplayBarItem(14, v.barItem14); });
  apply(v.barItem23 != IsDisplayBarItem23On(), [&] { SetDisplayBarItem(23, v.barItem23); });
  apply(v.workpieceOutlines != AreWorkpieceOutlinesShown(), [&] {
    SetWorkpieceOutlinesShown(v.workpieceOutlines != 0);
    SetDisplayBarItem(8, v.workpieceOutlines);
  });
  apply(v.barItem12 != (GetDisplayBarItem(12) != 0), [&] { SetDisplayBarItem(12, v.barItem12); });
  apply(v.barItem15 != (GetDisplayBarItem(15) != 0), [&] {
    SetDisplayBarItem(15, v.barItem15);
    UpdateAxisLabels(375);
  });
  apply(v.barItem4 != GetTBFaces(), [&] {
    SetDisplayBarItem(4, v.barItem4);
    SetTBFaces(v.barItem4 != 0);
  });
  apply(v.points != ArePointsShown(), [&] { SetPointsShown(v.points != 0); });
  apply(v.option50 != GetDisplayOption50(), [&] { SetDisplayOption50(v.option50 != 0); });
  apply(v.barItem18 != (GetDisplayBarItem(18) != 0), [&] { SetDisplayBarItem(18, v.barItem18); });
  apply(v.barItem19 != (GetDisplayBarItem(19) != 0), [&] {
    SetDisplayBarItem(19, v.barItem19);
    EnablePreSelect(v.barItem19 != 0);
  });
  apply(v.displayMode != displayMode_, [&] { displayMode_ = v.displayMode; });
  restoring_ = false;
  if (changed) {
    RefreshGeoWindow(true, nullptr);
    if (RenderMode() == 0) SetRenderCurrent(renderWasCurrent, 0, true);
    else if (gHooks.notifySimViewChanged) gHooks.notifySimViewChanged();
  }
  gSaveBlocked = guardWas;
}

void CMultiViewportManager::ActivateByWindow(int16_t* windowNumber) {
  if (windowNumber == nullptr || !enabled_) return;
  const int16_t n = *windowNumber;
  if (!InWindowRange(n)) return;
  const int32_t index = n - kFirstViewportWindow;
  WindowPtr old = GetGeoWindow();
  if (windows_[index] != nullptr && windows_[index] != old) {
    SelectViewport(index, true);
    currentViewport_ = index;
    switching_ = true;
    const bool portPath = !GetOpenGLRender()->UseOpenGL();
    if (old) {
      if (portPath) SetGeoBufferValid(false);
      InvalidateWindow(old);
    }
    if (RenderMode() == 0) {
      RestoreViewportState(currentViewport_, false);
      SetRenderCurrent(false, 0, true);
    }
    InvalidateWindow(windows_[index]);
    switching_ = false;
    if (gHooks.doIdle) gHooks.doIdle();
  }
  // The caller goes on as with a click in the geometry window.
  *windowNumber = 9;
}

void CMultiViewportManager::RequestActivation(int16_t windowNumber) {
  activationPending_ = true;
  activationWindow_ = windowNumber;
}

void CMultiViewportManager::RequestRedrawOthers(int16_t windowNumber) {
  redrawOthersPending_ = true;
  redrawOthersWindow_ = windowNumber;
}

void CMultiViewportManager::SyncViewports() {
  if (redrawOthersPending_) {
    // Drawing the other viewports in their own views comes with their drawing pass; until
    // then the request is only consumed.
    viewChanged_ = false;
    ZMKXSetDirtyBuffer(false);
    redrawOthersPending_ = false;
  } else if (activationPending_) {
    const int32_t index = activationWindow_ - kFirstViewportWindow;
    SelectViewport(index, true);
    switching_ = true;
    if (index >= 0 && index < kViewportCount && windows_[index] != nullptr) currentViewport_ = index;
    if (!GetOpenGLRender()->UseOpenGL()) SetGeoBufferValid(false);
    InvalidateWindow(GetGeoWindow());
    switching_ = false;
    activationPending_ = false;
  } else if (viewChanged_) {
    viewChanged_ = false;
  }
}

void CMultiViewportManager::RecordViewChange(int32_t kind, const double* values, int32_t count) {
  // Reports matter only to locked viewports, and a replay must not report itself again.
  if (!lock_ || replaying_) return;
  ViewChangeRecord r;
  r.kind = kind;
  for (int32_t i = 0; i < count && i < 4 && values; ++i) r.values[i] = values[i];
  if (kind == 0x100000) {
    SyncViewports();
    changes_.push_back(r);
    return;
  }
  changes_.push_back(r);
  SyncViewports();
}

// ---- Free functions ------------------------------------------------------------------------------

bool IsViewportWindowNumber(int16_t n) { return n == 9 || InWindowRange(n); }

int32_t ViewportIndexOfHandle(intptr_t nativeHandle) {
  for (int32_t i = 0; i < kViewportCount; ++i) {
    WindowPtr w = gViewportManager.GetViewportWindow(i);
    if (w != nullptr && w->nativeID == nativeHandle) return i;
  }
  return 0;
}

void SanitizeViewMatrix(trMatrix* matrix, bool normalize) {
  if (matrix == nullptr) return;
  double (&m)[3][4] = matrix->m;
  double len[3];
  for (int c = 0; c < 3; ++c) len[c] = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
  const double scale = std::max({len[0], len[1], len[2], 1.0});
  const bool nonUniform = std::fabs(len[0] - len[1]) > 1e-12 * scale || std::fabs(len[0] - len[2]) > 1e-12 * scale;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (nonUniform || !std::isfinite(det) || std::fabs(std::fabs(det) - 1.0) > 0.00005 || std::fabs(det) < 0.00005) {
    GetIdentityMatrix(*matrix);
    return;
  }
  if (normalize) {
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) m[r][c] /= len[c];
    ClassifyMatrix(*matrix);
  }
}

void InvalAllWindows(bool all, bool update) {
  const int32_t shown = gViewportManager.GetShownCount();
  const bool portPath = !GetOpenGLRender()->UseOpenGL();
  for (int32_t i = 0; i < kViewportCount; ++i) {
    WindowPtr w = gViewportManager.IsEnabled() ? gViewportManager.GetViewportWindow(i) : nullptr;
    if (w != nullptr && w->visible) {
      if (portPath) SetGeoBufferValid(false);
      InvalidateWindow(w);
      if (update && w == GetGeoWindow()) RedrawGeoWindow(9, true, false);
    }
    if (!all && i + 1 == shown) break;
  }
}
