/*
 * Shows several geometry windows with one live view: at any time one window is the geometry
 * window, and the other viewports exist as records in the current set. SelectViewport saves the
 * live view and options into the old record, changes the window and restores the new record;
 * drawing or replaying for another viewport does the same without activation and then switches
 * back. Requests made during event handling are carried out by SyncViewports, which also repeats
 * changes in the other viewports while the lock is on. The layout code places the windows and
 * splitter bars and writes their placement back into the set.
 */
#include "display/viewports/viewport_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/popup_views.h"
#include "display/viewports/touch_input.h"
#include "display/viewports/viewport_defaults.h"
#include "display/viewports/view_history.h"
#include "platform/menus.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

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
  for (int32_t i = 0; i < count; ++i) InitViewportSetRecord(&sets[i]);
}

}  // namespace

void SetViewportHooks(const ViewportHooks& hooks) { gHooks = hooks; }
const ViewportHooks& GetViewportHooks() { return gHooks; }

// The bars are made in the initialiser list because Reset calls Destroy on both. They last as long
// as the manager; only their windows come and go with the layouts.
CMultiViewportManager::CMultiViewportManager() : vbar_(new CSplitterCtrl), hbar_(new CSplitterCtrl) { Reset(); }

CMultiViewportManager::~CMultiViewportManager() {
  ClosePopups(false);
  vbar_->Forget();
  hbar_->Forget();
  delete vbar_;
  delete hbar_;
}

void CMultiViewportManager::Reset() {
  // Records 0 to 3 are the slots' working sets, 4 is the spare GetSet can reach, and 8 to 11 are
  // the built-in sets. This must come before the identifiers are written at the end, since it puts
  // defaults in every record.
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
  ClosePopups(true);
  for (WindowPtr& w : windows_) w = nullptr;
  placementGuard_ = false;
  vbar_->Destroy();
  hbar_->Destroy();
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

// Without the hook the mode is 0, which the code here treats as no cut-part render.
int32_t CMultiViewportManager::RenderMode() const { return gHooks.renderMode ? gHooks.renderMode() : 0; }

void CMultiViewportManager::SetGeoWindow(WindowPtr window) {
  SetGeoWindowPorts(window, GetGeoOffscreenPort());
  if (gHooks.geoWindowChanged) gHooks.geoWindowChanged(window);
}

// ---- Queries -----------------------------------------------------------------------------------

int16_t CMultiViewportManager::GetCurrentWindowNumber() const {
  // With viewports off, GetViewportWindow gives the geometry window for every index, so the first
  // number is returned. The 9 at the end is reached only when viewports are on and the geometry
  // window is none of theirs.
  WindowPtr geo = GetGeoWindow();
  for (int32_t i = 0; i < kViewportCount; ++i) {
    if (GetViewportWindow(i) == geo) return int16_t(kFirstViewportWindow + i);
  }
  return 9;
}

// An index out of range gives the geometry window, not null. A valid index gives null while
// viewports are on and that window has not been opened, so callers must still test the result.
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

// More than a getter: it refreshes the window handles, the screen rectangle and the drawTarget
// mark in the record, and when this viewport owns the geometry window it also saves the live view
// and options. The result therefore shows the present state, but it points into the set and
// changes with it.
ViewportRec* CMultiViewportManager::GetViewport(int32_t index) {
  ViewportSetRec* set = GetSet(-1);
  ViewportRec* rec = (enabled_ && index >= 0 && index < kViewportCount) ? &set->viewports[index] : &set->viewports[0];
  WindowPtr w = GetViewportWindow(index);
  rec->nativeWindow = w ? uint64_t(w->nativeID) : 0;
  rec->nativeDC = rec->nativeWindow;
  rec->glContext = 0;
  if (w) {
    // The content rectangle on the screen: the port's origin is the window's content corner.
    const Rect g = GlobalContentRect(w);
    rec->windowRect[0] = g.left;
    rec->windowRect[1] = g.top;
    rec->windowRect[2] = g.right;
    rec->windowRect[3] = g.bottom;
  }
  rec->drawTarget = 0;
  if (w != nullptr && w == GetGeoWindow()) {
    rec->drawTarget = 1;
    // The index comes from the record and not from the argument, because with viewports off or a
    // number out of range the record is viewport 0.
    SaveViewportState(int32_t(rec - set->viewports));
  }
  return rec;
}

ViewportRec* CMultiViewportManager::GetViewportByWindow(int16_t n) {
  // The lookup may give 9 again when no viewport owns the geometry window; the range test below
  // then returns null.
  if (n == 9) n = GetCurrentWindowNumber();
  if (!InWindowRange(n)) return nullptr;
  return GetViewport(n - kFirstViewportWindow);
}

bool CMultiViewportManager::ShowsWindow(int16_t n) {
  // Without a render, only the activated viewport counts. It is compared through currentViewport_,
  // which a temporary SelectViewport leaves alone, unlike the set's own index. With a render, the
  // viewport's flag for mode 4 or for modes 1 to 3 decides, and a viewport without a view shows
  // none.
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

void CMultiViewportManager::UpdateViewportBorder(int16_t n) {
  if (!InWindowRange(n)) return;
  WindowPtr w = windows_[n - kFirstViewportWindow];
  if (w == nullptr) return;
  const ViewportSetRec* set = GetSet(-1);
  int32_t style = set->borderStyle;
  bool popupInUse = false;
  // A popup counts as in use once it has a view. With one docked viewport and no such popup there
  // is nothing to tell apart, so the border is drawn in style 0 whatever the set asks for.
  for (int32_t i = kDockedViewportCount; i < kViewportCount; ++i) popupInUse = popupInUse || set->viewports[i].viewInitialised;
  if (set->shownCount < 2 && !popupInUse) style = 0;
  // The packed record's floats are read by copy.
  float c1[3], c2[3];
  std::memcpy(c1, set->border1, sizeof c1);
  std::memcpy(c2, set->border2, sizeof c2);
  // Packs three components from 0 to 1 into bytes, the first one lowest, cutting off fractions:
  // 1.0, 0.5, 0 become 255, 127, 0, which is 0x7FFF.
  const auto pack = [](const float* c) {
    uint32_t v = 0;
    for (int k = 0; k < 3; ++k) v |= uint32_t(uint8_t(int(c[k] * 255.0))) << (8 * k);
    return v;
  };
  OSKOSSetGeomWindowBorderAttributes(w, style, pack(c1), pack(c2));
  if (set->borderStyle <= 1) {
    ZMKXSetWindowExtraValue(w, 0);
  } else if (enabled_) {
    // 0x101 marks the set's current viewport and 0x100 the others, so both the old and the new
    // window need an update when the current viewport changes, as SelectViewport does.
    ZMKXSetWindowExtraValue(w, (n == set->currentViewport + kFirstViewportWindow ? 1 : 0) + 0x100);
  }
  InvalWindowRect(w, &w->portRect);
}

void CMultiViewportManager::UpdateAllBorders() {
  for (int16_t n = kFirstViewportWindow; n < kFirstViewportWindow + kViewportCount; ++n) UpdateViewportBorder(n);
}

// Makes a viewport's window the geometry window and its record the live view. With activate false
// this is a temporary switch for drawing or replaying, which the caller must undo by selecting the
// earlier index again. A closed window or an index out of range leaves everything as it was.
void CMultiViewportManager::SelectViewport(int32_t index, bool activate) {
  if (!enabled_ || index < 0 || index >= kViewportCount || windows_[index] == nullptr) return;
  ViewportSetRec* set = GetSet(-1);
  // Must run while currentViewport still names the viewport whose view is live. After the index
  // has changed, the old view would be saved into the new viewport's record.
  SaveViewportState(set->currentViewport);
  const int32_t old = set->currentViewport;
  set->currentViewport = index;
  if (activate) {
    UpdateViewportBorder(int16_t(old + kFirstViewportWindow));
    UpdateViewportBorder(int16_t(index + kFirstViewportWindow));
  }
  WindowPtr w = windows_[index];
  SetGeoWindow(w);
  GetOpenGLRender()->SelectDrawable(GrafPtr(w));
  RestoreViewportState(index, activate);
  ViewportRec& v = set->viewports[index];
  // RestoreViewportState does nothing for a record without a view, so the viewport would keep the
  // previous one's picture. It is fitted to the part instead, with animation off so that the
  // result is there at once.
  if (!v.viewInitialised) {
    v.viewInitialised = 1;
    const bool animationWasOff = IsViewAnimationOff();
    SetViewAnimationOff(true);
    ZoomToFit(nullptr);
    SetViewAnimationOff(animationWasOff);
  }
  // From here on the viewport becomes the user's. A temporary switch must not reach this, or
  // drawing another viewport would move currentViewport_, renew the lock snapshot and invalidate
  // the window just drawn.
  if (!activate) return;
  currentViewport_ = index;
  if (gHooks.prefsModuleRequest) gHooks.prefsModuleRequest(8197, 5);
  InvalidatePreSelectBackground();
  if (lock_) {
    // The snapshot must belong to the new viewport. Otherwise the next SyncLocked would take the
    // differences between the two viewports for changes and copy them to the others.
    if (const ViewportRec* r = GetViewportByWindow(int16_t(index + kFirstViewportWindow))) lockSnapshot_ = *r;
  }
  if (gHooks.notifySimViewChanged) gHooks.notifySimViewChanged();
  if (FrontWindow() == w && gHooks.frontWindowIsGeoWindow) gHooks.frontWindowIsGeoWindow();
  if (!GetOpenGLRender()->UseOpenGL()) SetGeoBufferValid(false);
  NoteGeoViewChanged();
  FindViewHistory();
  InvalidateWindow(w);
}

void CMultiViewportManager::SaveViewportState(int32_t index) {
  // No test is made that the live view belongs to this index; the caller must pass the viewport
  // that is current. Nothing is saved while a restore is applying options.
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
  // Kept because applying the options may change it; it is put back at the end when no render is
  // in use.
  const bool renderWasCurrent = IsRenderCurrent();
  // A reference into the set, not a copy: only the save block above keeps a setter that leads back
  // to SaveViewportState from changing the record while it is still being read.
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
    // The live zoom is kept positive: a stored -2.5 is applied as 2.5 and a stored 0 as 1.0.
    cur.zoom = v.zoom < 0 ? -v.zoom : v.zoom == 0 ? 1.0 : v.zoom;
    cur.panX = v.panX;
    cur.panY = v.panY;
    changed = viewMoved = true;
  }
  double now[12];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) now[r * 4 + c] = cur.orientation.m[r][c];
  // The bytes are compared, so 0.0 and -0.0 count as different; that costs one needless refresh
  // and nothing more. An orientation that is not a rotation is replaced by the identity in
  // SanitizeViewMatrix.
  if (std::memcmp(now, v.orientation, sizeof now) != 0) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) cur.orientation.m[r][c] = v.orientation[r * 4 + c];
    SanitizeViewMatrix(&cur.orientation, false);
    changed = viewMoved = true;
  }
  // The matrix class, the cached matrices and the rotation centre are derived from the view, so
  // they must be renewed before the refresh below draws with them.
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
  // Cleared before the refresh, while the save block stays on until the refresh is over.
  restoring_ = false;
  if (changed) {
    RefreshGeoWindow(true, nullptr);
    if (RenderMode() == 0) SetRenderCurrent(renderWasCurrent, 0, true);
    else if (gHooks.notifySimViewChanged) gHooks.notifySimViewChanged();
  }
  gSaveBlocked = guardWas;
}

// Activates the viewport a click landed in. For each number in the viewport range it is rewritten
// to 9, also when that viewport was already the current one, so the caller needs no case of its
// own.
void CMultiViewportManager::ActivateByWindow(int16_t* windowNumber) {
  if (windowNumber == nullptr || !enabled_) return;
  const int16_t n = *windowNumber;
  if (!InWindowRange(n)) return;
  const int32_t index = n - kFirstViewportWindow;
  WindowPtr old = GetGeoWindow();
  if (windows_[index] != nullptr && windows_[index] != old) {
    SelectViewport(index, true);
    currentViewport_ = index;
    // Keeps DrawOtherViewports from running while the old and new windows are being invalidated;
    // it is cleared before the idle call.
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

// Handles one request per call, a redraw before an activation, so with both pending the activation
// waits for the next call. A pending redraw is dropped without drawing when viewChanged_ is set,
// which uses up both flags.
void CMultiViewportManager::SyncViewports() {
  if (redrawOthersPending_) {
    if (!viewChanged_) DrawOtherViewports(redrawOthersWindow_, false);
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
  // A replayed operation syncs again on its own: the replay is not started twice.
  if (lock_ && !replaying_) SyncLocked();
}

// Locking also switches view animation off and takes the active viewport as the state later
// changes are measured against. Unlocking drops changes that have not been replayed.
void CMultiViewportManager::SetLock(bool on) {
  lock_ = on;
  SetViewAnimationOff(on);
  if (on) {
    if (const ViewportRec* r = GetViewportByWindow(GetActiveWindowNumber())) lockSnapshot_ = *r;
  } else {
    changes_.clear();
  }
}

void CMultiViewportManager::SyncLocked() {
  replaying_ = true;
  const bool animationWas = IsViewAnimationOff();
  SetViewAnimationOff(true);
  bool changed = false;
  ViewportSetRec* set = GetSet(-1);
  // Visits the shown viewports that have a view, leaving out the one that owns the geometry
  // window. That window is read anew at each step, so a callback that switches viewports must
  // switch back before it returns.
  const auto others = [&](auto&& each) {
    for (int32_t i = 0; i < kViewportCount; ++i) {
      const ViewportRec& v = set->viewports[i];
      if (windows_[i] == nullptr || windows_[i] == GetGeoWindow() || !v.shown || !v.viewInitialised) continue;
      each(i);
    }
  };
  if (const ViewportRec* got = GetViewportByWindow(GetActiveWindowNumber())) {
    // GetViewportByWindow returns a record inside the set, so a copy fixes the values that are
    // compared and then spread to the others.
    const ViewportRec q = *got;
    if (std::memcmp(&q, &lockSnapshot_, sizeof q) != 0) {
      const auto* qb = reinterpret_cast<const uint8_t*>(&q);
      const auto* sb = reinterpret_cast<const uint8_t*>(&lockSnapshot_);
      // Options 551 to 569 byte by byte (570 to 572 stay each viewport's own), then the four
      // int32 options and the three attribute blocks.
      const auto copyField = [&](size_t offset, size_t width) {
        if (std::memcmp(qb + offset, sb + offset, width) == 0) return;
        others([&](int32_t i) { std::memcpy(reinterpret_cast<uint8_t*>(&set->viewports[i]) + offset, qb + offset, width); });
        changed = true;
      };
      for (size_t off = 551; off <= 569; ++off) copyField(off, 1);
      for (size_t off : {size_t(573), size_t(581), size_t(577), size_t(585)}) copyField(off, 4);
      for (size_t off : {size_t(589), size_t(621), size_t(653)}) copyField(off, 32);
      // Renewed even when the difference lay only in fields that are not copied, such as the view
      // itself, so the next call sees just what changed since now.
      lockSnapshot_ = q;
      if (changed && gHooks.notifySimViewChanged) gHooks.notifySimViewChanged();
    }
  }
  if (!changes_.empty()) {
    const ViewRecord V = CurrentView();
    const double zs = V.zoom;
    bool afterOther = false;
    // The list is taken over before the replay starts, and clear gives the member a definite empty
    // state after the move. Each report is then replayed once.
    const std::vector<ViewChangeRecord> list = std::move(changes_);
    changes_.clear();
    for (const ViewChangeRecord& r : list) {
      if (r.kind == 0 || afterOther) continue;
      changed = true;
      double ratio = 1, dx = 0, dy = 0;
      trMatrix D;
      if (r.kind == 0x100000) {
        // The relative change from the reported view S to the view now: S^-1 x V.
        const ViewRecord& S = r.view;
        // If the zoom went from 2 to 3 the ratio is 1.5, and a viewport at zoom 4 goes to 6. Each
        // viewport thus follows the change but keeps its own scale. A reported zoom of 0 leaves
        // the zoom alone.
        ratio = S.zoom != 0 ? V.zoom / S.zoom : 1;
        D = S.orientation;
        InvertMatrix(D);
        trMatrix v = V.orientation;
        ConcatMatrices(D, v);
        dx = V.panX - S.panX;
        dy = V.panY - S.panY;
      }
      others([&](int32_t i) {
        // Remembered and selected again after each viewport, because the next step relies on the
        // geometry window being the source viewport once more.
        const int32_t remembered = set->currentViewport;
        SelectViewport(i, false);
        ViewRecord& cur = CurrentView();
        switch (r.kind) {
          case 1: ZoomToFit(nullptr); break;
          case 3: PreviousView(); break;
          case 5: {
            const Rect rect{int16_t(r.values[0]), int16_t(r.values[1]), int16_t(r.values[2]), int16_t(r.values[3])};
            ZoomToRect(&rect, nullptr, false);
            break;
          }
          case 6: {
            const double z = cur.zoom;
            // Scales the pan by the ratio of the two zooms: with the source at zoom 2 and this
            // viewport at 1, a pan of 30 becomes 15, the same distance on the part.
            const double k = zs != 0 ? z / zs : 1;
            PanView(r.values[0] * k, r.values[1] * k);
            break;
          }
          case 7: {
            const TPt3d axis{r.values[0], r.values[1], r.values[2]};
            RotateView(&axis, r.values[3]);
            break;
          }
          case 8: ZoomBy(r.values[0]); break;
          case 0x100000: {
            cur.zoom *= ratio;
            cur.panX += dx;
            cur.panY += dy;
            ConcatMatrices(cur.orientation, D);
            SanitizeViewMatrix(&cur.orientation, true);
            ClearViewMatrixCache();
            InvalidateRotationCentre();
            KeepCentreOnScreen();
            ClearViewMatrixCache();
            PushViewHistory();
            break;
          }
          default: break;
        }
        SelectViewport(remembered, false);
      });
      // The change was measured up to the present view, so it already contains whatever the later
      // reports did. Replaying those too would apply them twice.
      if (r.kind == 0x100000) afterOther = true;
    }
  }
  replaying_ = false;
  if (changed) DrawOtherViewports(9, true);
  SetViewAnimationOff(animationWas);
}

bool CMultiViewportManager::DrawViewport(int16_t n, bool erase) {
  if (!enabled_) return false;
  if (!InWindowRange(n)) return false;
  const int32_t index = n - kFirstViewportWindow;
  // The viewport's own picture must not be drawn over the render. Without erase nothing is done at
  // all, yet the answer is true, since the window counts as handled.
  if (RenderMode() != 0 && ShowsWindow(n)) {
    // The cut-part render draws it.
    if (erase) InvalidateWindow(windows_[index]);
    return true;
  }
  WindowPtr remembered = GetGeoWindow();
  // Drawing may itself set the redraw request. The earlier value is put back afterwards, so that
  // drawing one viewport does not ask for another round.
  const bool pendingWas = redrawOthersPending_;
  const int32_t indexWas = GetSet(-1)->currentViewport;
  COpenGLRender* render = GetOpenGLRender();
  render->SetMarkChanges(false);
  ZMKXSetDirtyBufferUpdateFlag(false);
  if (WindowPtr w = windows_[index]) {
    SelectViewport(index, false);
    render->SelectDrawable(GrafPtr(w));
    // The image holds another viewport's picture: this one is drawn whole.
    SetGeoBufferValid(false);
    RedrawGeoWindow(9, true, true);
  }
  // Switching back saves the drawn viewport's state into its record and restores the earlier
  // viewport, still without activation. The drawable must follow, as it was pointed at the other
  // window.
  SelectViewport(indexWas, false);
  render->SelectDrawable(GrafPtr(remembered));
  render->SetMarkChanges(true);
  ZMKXSetDirtyBufferUpdateFlag(true);
  ZMKXSetDirtyBuffer(false);
  redrawOthersPending_ = pendingWas;
  // The shared image now holds the other viewport's picture, so the geometry window must not be
  // refreshed from it.
  if (!render->UseOpenGL()) SetGeoBufferValid(false);
  return true;
}

void CMultiViewportManager::DrawOtherViewports(int16_t n, bool erase) {
  // Only a redraw of the geometry window, number 9, spreads to the others; a redraw of a single
  // viewport window by its number stops here.
  if (!enabled_ || n != 9 || switching_) return;
  GrafPtr saved = GetQDPort();
  const ViewportSetRec* set = GetSet(-1);
  for (int32_t i = 0; i < kViewportCount; ++i) {
    WindowPtr w = windows_[i];
    if (w == nullptr || w == GetGeoWindow() || !set->viewports[i].shown || !set->viewports[i].viewInitialised) continue;
    DrawViewport(int16_t(kFirstViewportWindow + i), erase);
  }
  SetPort(saved);
}

void CMultiViewportManager::RecordViewChange(int32_t kind, const double* values, int32_t count) {
  // Reports matter only to locked viewports, and a replay must not report itself again.
  if (!lock_ || replaying_) return;
  ViewChangeRecord r;
  r.kind = kind;
  for (int32_t i = 0; i < count && i < 4 && values; ++i) r.values[i] = values[i];
  // Kind 0x100000 keeps the view as it is at the report. Earlier changes are replayed first, then
  // the record waits without a sync, so that the next sync can measure how far the view has moved
  // from here. The other kinds carry their values with them and are replayed at once.
  if (kind == 0x100000) {
    SyncViewports();
    r.view = CurrentView();
    changes_.push_back(r);
    return;
  }
  changes_.push_back(r);
  SyncViewports();
}

// ---- Layouts and splitter bars -------------------------------------------------------------------

namespace {

// An empty name counts as blank too, and the text may fill its field without a closing zero.
// SetLayout gives such viewports a name of the form View 1.
bool IsBlankName(const char* name, size_t size) {
  for (size_t i = 0; i < size && name[i] != 0; ++i)
    if (name[i] != ' ') return false;
  return true;
}

// Takes left, top, right, bottom, while Rect itself is ordered top, left, bottom, right.
Rect R(int l, int t, int r, int b) { return Rect{int16_t(t), int16_t(l), int16_t(b), int16_t(r)}; }

}  // namespace

Rect GetViewportDeskRect() {
  if (gHooks.deskRect) return gHooks.deskRect();
  GDHandle gd = GetMainDevice();
  Rect r = gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
  r.top = int16_t(r.top + GetMBarHeight());
  return r;
}

int32_t LayoutViewportCount(int32_t layout) {
  static constexpr int32_t kCounts[8] = {1, 2, 2, 3, 3, 3, 3, 4};
  return layout >= 0 && layout <= 7 ? kCounts[layout] : 1;
}

// Works out rectangles only and moves nothing. Of the vertical bar just left and right are used,
// of the horizontal one just top and bottom; the layout decides how far each bar reaches. With a
// desk from 0 to 1000 and a bar from 498 to 502, layout 2 gives panes 0 to 498 and 502 to 1000.
LayoutRects ComputeLayout(int32_t layout, const Rect& d, const Rect& v, const Rect& h) {
  LayoutRects out;
  out.count = LayoutViewportCount(layout);
  Rect* p = out.viewports;
  const Rect fullV = R(v.left, d.top, v.right, d.bottom);
  const Rect fullH = R(d.left, h.top, d.right, h.bottom);
  switch (layout) {
    case 1:
      p[0] = R(d.left, d.top, d.right, h.top);
      p[1] = R(d.left, h.bottom, d.right, d.bottom);
      out.hbar = fullH;
      break;
    case 2:
      p[0] = R(d.left, d.top, v.left, d.bottom);
      p[1] = R(v.right, d.top, d.right, d.bottom);
      out.vbar = fullV;
      break;
    case 3:
      p[0] = R(d.left, d.top, v.left, d.bottom);
      p[1] = R(v.right, d.top, d.right, h.top);
      p[2] = R(v.right, h.bottom, d.right, d.bottom);
      out.vbar = fullV;
      out.hbar = R(v.left, h.top, d.right, h.bottom);
      break;
    case 4:
      p[0] = R(d.left, d.top, v.left, h.top);
      p[1] = R(d.left, h.bottom, v.left, d.bottom);
      p[2] = R(v.right, d.top, d.right, d.bottom);
      out.vbar = fullV;
      out.hbar = R(d.left, h.top, v.left, h.bottom);
      break;
    case 5:
      p[0] = R(d.left, d.top, v.left, h.top);
      p[1] = R(v.right, d.top, d.right, h.top);
      p[2] = R(d.left, h.bottom, d.right, d.bottom);
      out.vbar = R(v.left, d.top, v.right, h.top);
      out.hbar = fullH;
      break;
    case 6:
      p[0] = R(d.left, d.top, d.right, h.top);
      p[1] = R(d.left, h.bottom, v.left, d.bottom);
      p[2] = R(v.right, h.bottom, d.right, d.bottom);
      out.vbar = R(v.left, h.bottom, v.right, d.bottom);
      out.hbar = fullH;
      break;
    case 7:
      p[0] = R(d.left, d.top, v.left, h.top);
      p[1] = R(v.right, d.top, d.right, h.top);
      p[2] = R(d.left, h.bottom, v.left, d.bottom);
      p[3] = R(v.right, h.bottom, d.right, d.bottom);
      out.vbar = fullV;
      out.hbar = fullH;
      break;
    default:
      p[0] = d;
      break;
  }
  return out;
}

void CMultiViewportManager::SetLayout(int32_t layout, bool force) {
  ViewportSetRec* set = GetSet(-1);
  if (!enabled_ || (layout == set->layout && !force)) return;
  // Hiding, showing and moving the windows below must not be captured as the user's placement,
  // which would also replace the bar percentages.
  const bool guardWas = placementGuard_;
  placementGuard_ = true;
  set->layout = layout;
  const Rect desk = GetViewportDeskRect();
  // The stored percentage becomes a screen position, rounded by adding 0.5: 33.3 percent of a desk
  // 1000 wide that starts at 10 gives 10 + 333 = 343. The bar then takes the four pixels from
  // there.
  const int x = desk.left + int((desk.right - desk.left) * set->vBarPercent / 100.0 + 0.5);
  const int y = desk.top + int((desk.bottom - desk.top) * set->hBarPercent / 100.0 + 0.5);
  vbar_->Destroy();
  hbar_->Destroy();
  // All docked windows are hidden and marked as not shown first, so a change from four viewports
  // to two leaves none of the old ones behind. Popups are not touched.
  for (int32_t i = 0; i < kDockedViewportCount; ++i) {
    if (windows_[i]) {
      AttachTouchInput(windows_[i]->nativeID);
      HideWindow(windows_[i]);
    }
    set->viewports[i].shown = 0;
  }
  const int32_t n = LayoutViewportCount(layout);
  set->shownCount = n;
  for (int32_t i = 0; i < n; ++i) {
    ViewportRec& v = set->viewports[i];
    if (windows_[i]) {
      ShowWindow(windows_[i]);
      v.nativeWindow = uint64_t(windows_[i]->nativeID);
    }
    v.shown = 1;
    UpdateViewportBorder(int16_t(kFirstViewportWindow + i));
    if (IsBlankName(v.name, sizeof v.name)) std::snprintf(v.name, sizeof v.name, "View %d", int(i + 1));
  }
  // The windows go to their places first, so that the bars are set up between panes that
  // already touch them.
  const Rect barV = R(x, desk.top, x + 4, desk.bottom);
  const Rect barH = R(desk.left, y, desk.right, y + 4);
  const LayoutRects rects = ComputeLayout(layout, desk, barV, barH);
  for (int32_t i = 0; i < n; ++i) PlaceWindow(windows_[i], rects.viewports[i]);
  // Create names one pane on each side of a bar and AddPane brings in the others it divides. In
  // layout 3 the vertical bar has pane 0 before it and panes 1 and 2 after it, while the
  // horizontal bar divides only 1 and 2.
  WindowPtr* w = windows_;
  const auto setupV = [&](WindowPtr a, WindowPtr b) { vbar_->Create(desk, a, b, 4, 2, kSplitterVertical, 101); };
  const auto setupH = [&](WindowPtr a, WindowPtr b) { hbar_->Create(desk, a, b, 4, 2, kSplitterHorizontal, 102); };
  switch (layout) {
    case 1: setupH(w[0], w[1]); break;
    case 2: setupV(w[0], w[1]); break;
    case 3:
      setupV(w[0], w[1]);
      vbar_->AddPane(w[2], kSplitterAfter);
      setupH(w[1], w[2]);
      break;
    case 4:
      setupH(w[0], w[1]);
      setupV(w[0], w[2]);
      vbar_->AddPane(w[1], kSplitterBefore);
      break;
    case 5:
      setupV(w[0], w[1]);
      setupH(w[0], w[2]);
      hbar_->AddPane(w[1], kSplitterBefore);
      break;
    case 6:
      setupH(w[0], w[1]);
      hbar_->AddPane(w[2], kSplitterAfter);
      setupV(w[1], w[2]);
      break;
    case 7:
      setupH(w[0], w[2]);
      hbar_->AddPane(w[1], kSplitterBefore);
      hbar_->AddPane(w[3], kSplitterAfter);
      setupV(w[0], w[1]);
      vbar_->AddPane(w[2], kSplitterBefore);
      vbar_->AddPane(w[3], kSplitterAfter);
      break;
    default: break;
  }
  // The bars span the layout's own rectangles (a horizontal bar may pass under a vertical one);
  // moving them to the stored point lays their panes out beside them.
  if (vbar_->GetWindow()) vbar_->SetBarRect(rects.vbar);
  if (hbar_->GetWindow()) hbar_->SetBarRect(rects.hbar);
  // Point is ordered vertical first, so y comes before x. Both bars get the same point.
  const Point bar{int16_t(y), int16_t(x)};
  if (hbar_->GetWindow()) hbar_->MoveBarTo(bar, true);
  if (vbar_->GetWindow()) vbar_->MoveBarTo(bar, true);
  placementGuard_ = guardWas;
}

void CMultiViewportManager::PlaceDocked(const Rect& desk, const Rect& vbar, const Rect& hbar) {
  ViewportSetRec* set = GetSet(-1);
  const LayoutRects rects = ComputeLayout(set->layout, desk, vbar, hbar);
  for (int32_t i = 0; i < rects.count && i < kDockedViewportCount; ++i) PlaceWindow(windows_[i], rects.viewports[i]);
  if (vbar_->GetWindow()) vbar_->SetBarRect(rects.vbar);
  if (hbar_->GetWindow()) hbar_->SetBarRect(rects.hbar);
}

void CMultiViewportManager::ArrangeViewports(const Rect& bounds) {
  if (!enabled_ || setSwitching_ > 0) {
    // In the single-viewport slot the original geometry window is placed as well, and the docked
    // viewports are still arranged below; with viewports off this is all there is to do.
    WindowPtr geo = enabled_ ? savedGeoWindow_ : GetGeoWindow();
    if (geo) PlaceWindow(geo, bounds);
  }
  if (!enabled_) return;
  ViewportSetRec* set = GetSet(-1);
  const Rect desk = GetViewportDeskRect();
  // The bars stay where they are (a drag moved them); only their extent follows the layout.
  const Rect v = vbar_->GetWindow() ? vbar_->GetBarRect() : R(desk.left, desk.top, desk.left, desk.bottom);
  // A missing bar is replaced by one without thickness at the desk's edge, so ComputeLayout can be
  // called for each layout; the layouts without that bar do not use it for their panes.
  const Rect h = hbar_->GetWindow() ? hbar_->GetBarRect() : R(desk.left, desk.top, desk.right, desk.top);
  PlaceDocked(desk, v, h);
  const int32_t n = LayoutViewportCount(set->layout);
  for (int32_t i = 0; i < n; ++i) {
    if (vbar_->GetWindow()) NotifyPaneMoved(vbar_, windows_[i]);
    if (hbar_->GetWindow()) NotifyPaneMoved(hbar_, windows_[i]);
  }
  // A docked viewport the layout no longer shows cannot stay current: with layout 2 and viewport 3
  // current, the last shown one, 1, takes over. A current popup keeps its place.
  if (set->currentViewport < kDockedViewportCount && set->currentViewport >= n) set->currentViewport = n - 1;
  SelectViewport(set->currentViewport, true);
  GetOpenGLRender()->SelectDrawable(GrafPtr(GetGeoWindow()));
  if (!loading_) InvalAllWindows(false, true);
  if (gHooks.prefsModuleRequest) gHooks.prefsModuleRequest(8197, 5);
}

bool CMultiViewportManager::TrackSplitterClick(WindowPtr w, Point where) {
  if (!enabled_ || w == nullptr) return false;
  CSplitterCtrl* bar = w == vbar_->GetWindow() ? vbar_ : w == hbar_->GetWindow() ? hbar_ : nullptr;
  if (bar == nullptr) return false;
  // The drag moves the panes on the bar's two sides; the other bar's extent and the panes it
  // divides follow once the button is up.
  if (bar->TrackDrag(where)) ArrangeViewports(GetViewportDeskRect());
  return true;
}

void CMultiViewportManager::CaptureWindowPlacement() {
  // Nothing is placed while viewports are off: the stored placement must survive a save.
  if (placementGuard_ || !enabled_) return;
  ViewportSetRec* set = GetSet(-1);
  for (int32_t i = 0; i < kViewportCount; ++i) {
    ViewportRec& v = set->viewports[i];
    if (!v.shown || windows_[i] == nullptr) continue;
    const Rect r = GlobalContentRect(windows_[i]);
    v.windowRect[0] = r.left;
    v.windowRect[1] = r.top;
    v.windowRect[2] = r.right;
    v.windowRect[3] = r.bottom;
  }
  GDHandle gd = GetMainDevice();
  const Rect screen = gd && *gd ? (**gd).gdRect : Rect{0, 0, 0, 0};
  const Rect main = gHooks.mainWindowRect ? gHooks.mainWindowRect() : screen;
  const int32_t mainRect[4] = {main.left, main.top, main.right, main.bottom};
  const int32_t bounds[4] = {screen.left, screen.top, screen.right, screen.bottom};
  std::memcpy(set->mainWindowRect, mainRect, sizeof mainRect);
  std::memcpy(set->desktopBounds, bounds, sizeof bounds);
  const Rect desk = GetViewportDeskRect();
  WindowPtr hw = hbar_->GetWindow();
  WindowPtr vw = vbar_->GetWindow();
  // The inverse of the calculation in SetLayout: with a desk from 20 to 820 and the bar's top at
  // 420, 400 of 800 gives 50. A layout without this bar stores 50, so a later layout that has one
  // starts in the middle.
  set->hBarPercent = hw && hw->visible && desk.bottom > desk.top
                         ? double(hbar_->GetBarRect().top - desk.top) * 100.0 / double(desk.bottom - desk.top)
                         : 50.0;
  set->vBarPercent = vw && vw->visible && desk.right > desk.left
                         ? double(vbar_->GetBarRect().left - desk.left) * 100.0 / double(desk.right - desk.left)
                         : 50.0;
}

void CMultiViewportManager::SetSavedMainRect(int32_t slot, const Rect& r) {
  if (slot < 0 || slot > 3) return;
  savedMainRects_[slot][0] = r.left;
  savedMainRects_[slot][1] = r.top;
  savedMainRects_[slot][2] = r.right;
  savedMainRects_[slot][3] = r.bottom;
}

// ---- Free functions ------------------------------------------------------------------------------

bool IsViewportWindowNumber(int16_t n) { return n == 9 || InWindowRange(n); }

// A handle that belongs to no viewport gives 0, the same answer as for the first viewport, so the
// result cannot be used to test whether a window is a viewport.
int32_t ViewportIndexOfHandle(intptr_t nativeHandle) {
  for (int32_t i = 0; i < kViewportCount; ++i) {
    WindowPtr w = gViewportManager.GetViewportWindow(i);
    if (w != nullptr && w->nativeID == nativeHandle) return i;
  }
  return 0;
}

// Accepts only a rotation, mirrored or not: columns of equal length and a determinant within
// 0.00005 of 1 or -1. Anything else becomes the identity. A uniform scale of 1.001 has a
// determinant of about 1.003 and is rejected, while 1.00001 passes and is scaled back to unit
// columns when normalize is set.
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
  // The test for a finite determinant also catches NaN elements, for which the length comparisons
  // above are false.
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
    // Without all the loop ends after the first shown windows, so with two of them only indices 0
    // and 1 are invalidated and the popups are left alone. With all every visible viewport window
    // is covered.
    if (!all && i + 1 == shown) break;
  }
}
