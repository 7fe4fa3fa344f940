#include "display/viewports/touch_input.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "platform/events.h"
#include "platform/os.h"
#include "services/folders.h"
#include "services/log.h"

namespace {

struct TouchState {
  void* module = nullptr;
  TouchModuleEntry entry = nullptr;
  bool looked = false;
  std::map<intptr_t, NativeWindowProc> subclassed;  // window -> its previous procedure
  std::map<intptr_t, NativeWindowProc> procs;       // every window's procedure
  int32_t trackballPoints[4] = {};
  void (*dropReplay)() = nullptr;
};

TouchState& T() {
  static TouchState s;
  return s;
}

void RemovePendingMouse() {
  FlushEvents(mDownMask | mUpMask, 0);
}

double Amount(const uint8_t* answer, size_t offset) {
  double v;
  std::memcpy(&v, answer + offset, sizeof v);
  return v;
}

// A trackball turn in the current viewport from the stored position to the new one (the
// first two of the four points: h, v local to the window).
void TrackballTo(const int32_t pts[4]) {
  WindowPtr w = gViewportManager.GetViewportWindow(gViewportManager.GetCurrentViewport());
  if (w == nullptr) return;
  const TPt3d from{double(T().trackballPoints[0]), double(T().trackballPoints[1]), 0};
  const TPt3d to{double(pts[0]), double(pts[1]), 0};
  TrackballDrag(w, from, false, &to);
}

}  // namespace

void SetNativeWindowProc(intptr_t window, NativeWindowProc proc) {
  if (proc) {
    T().procs[window] = proc;
  } else {
    T().procs.erase(window);
  }
}

NativeWindowProc GetNativeWindowProc(intptr_t window) {
  auto it = T().procs.find(window);
  return it == T().procs.end() ? DefaultNativeWindowProc : it->second;
}

intptr_t DefaultNativeWindowProc(intptr_t, uint32_t, uintptr_t, intptr_t) { return 0; }

int32_t LoadTouchModuleFrom(const char* path) {
  if (T().entry || !path || !*path) return -1;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    KvLogDebug("touch module not loaded: %s", dlerror());
    return -1;
  }
  auto entry = reinterpret_cast<TouchModuleEntry>(dlsym(module, kTouchModuleEntryName));
  if (!entry) {
    dlclose(module);
    return -1;
  }
  T().module = module;
  T().entry = entry;
  T().looked = true;
  return 0;
}

void UnloadTouchModule() {
  if (T().module) dlclose(T().module);
  T().module = nullptr;
  T().entry = nullptr;
  T().looked = false;
}

bool FindTouchModule() {
  TouchState& t = T();
  if (!t.looked) {
    t.looked = true;
    char folder[1024] = {};
    GetCatFolderPath(folder, sizeof folder);
    if (folder[0]) LoadTouchModuleFrom((std::string(folder) + kTouchModuleName).c_str());
    t.looked = true;
  }
  return t.entry != nullptr;
}

bool TouchModuleAvailable() { return FindTouchModule() && T().entry(3, nullptr, nullptr) != -1; }

void AttachTouchInput(intptr_t w) {
  if (w == 0 || !FindTouchModule() || T().subclassed.count(w)) return;
  if (T().entry(1, reinterpret_cast<void*>(w), nullptr) == -1) return;
  T().subclassed[w] = GetNativeWindowProc(w);
  SetNativeWindowProc(w, TouchWindowProc);
}

bool IsTouchAttached(intptr_t window) { return T().subclassed.count(window) != 0; }

intptr_t TouchWindowProc(intptr_t w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  auto it = T().subclassed.find(w);
  if (it == T().subclassed.end()) return DefaultNativeWindowProc(w, message, wparam, lparam);
  if (DispatchTouchMessage(w, message, wparam, lparam)) return 0;
  const NativeWindowProc previous = it->second;
  if (message == kWmDestroy) {
    const intptr_t result = previous(w, message, wparam, lparam);
    SetNativeWindowProc(w, previous == DefaultNativeWindowProc ? nullptr : previous);
    T().subclassed.erase(w);
    return result;
  }
  return previous(w, message, wparam, lparam);
}

bool DispatchTouchMessage(intptr_t w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!FindTouchModule()) return false;
  TouchMessageRecord request{};
  request.window = w;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  uint8_t answer[128] = {};
  const int64_t result = T().entry(2, &request, answer);
  if (result == -1) return false;
  const int32_t gesture = int32_t(result & 0xFF);
  if (gesture >= 1 && gesture <= 5) gViewportManager.SelectViewport(ViewportIndexOfHandle(w), true);
  int32_t pts[4];
  switch (gesture) {
    case 1:
      PanView(Amount(answer, 0), Amount(answer, 8));
      break;
    case 2:
      SetRotationCentreAt(PackPoint(Point{int16_t(Amount(answer, 8)), int16_t(Amount(answer, 0))}));
      ZoomBy(Amount(answer, 16));
      break;
    case 3:
      std::memcpy(pts, answer + 16, sizeof pts);
      if (std::lround(Amount(answer, 32)) == 0) {
        SetRotationCentreAt(PackPoint(Point{int16_t(Amount(answer, 8)), int16_t(Amount(answer, 0))}));
        std::memcpy(T().trackballPoints, pts, sizeof pts);
      }
      TrackballTo(pts);
      std::memcpy(T().trackballPoints, pts, sizeof pts);
      if (Amount(answer, 48) != 1) ZoomBy(Amount(answer, 48));
      break;
    case 4:
      std::memcpy(pts, answer, sizeof pts);
      if (std::lround(Amount(answer, 16)) == 0) std::memcpy(T().trackballPoints, pts, sizeof pts);
      TrackballTo(pts);
      std::memcpy(T().trackballPoints, pts, sizeof pts);
      break;
    case 5:
      ZoomToFit(nullptr);
      break;
    case 6:
      PreviousView();
      break;
    default:
      break;
  }
  if (gesture >= 1 && gesture <= 6) RemovePendingMouse();
  if (result & 0x100) {
    RemovePendingMouse();
    FlushEvents(everyEvent, 0);
    if (T().dropReplay) T().dropReplay();
  }
  return true;
}

void SetTouchReplayDropHook(void (*hook)()) { T().dropReplay = hook; }
