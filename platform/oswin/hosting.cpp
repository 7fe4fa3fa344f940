// Native windows hosted in toolbox windows, the native handles of toolbox windows, the routing
// of the toolbox's mouse and keys to hosted windows, and the shell's opener.
#include "platform/events.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/oswin/oswin_internal.h"
#include "platform/oswin/toolbox_bridge.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace oswin {
namespace {

LRESULT ToolboxWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
const WindowClass kToolboxClass{"KVToolboxWindow", &ToolboxWindowProc, 0};

struct HostState {
  std::map<WindowRecord*, HWND> handles;  // toolbox window -> its own native handle
  std::map<WindowRecord*, HWND> hosted;   // hosting toolbox window -> hosted native window
  HWND pendingCreation = nullptr;         // ZMKXSetCreationSubclassWin
  int32_t pendingFlags = 0, pendingOptions = 0;
  WindowRecord* mainWin = nullptr;
  HWND pressed = nullptr;                 // the window that took the last button press
  HWND lastDownWindow = nullptr;          // and the time of it, for double clicks
  uint32_t lastDownTicks = 0;
  Point lastMouse{-32768, -32768};
  bool filterSet = false;
  bool (*silent)() = nullptr;
  std::deque<std::pair<std::string, std::string>> shellVerbs;  // verb, target
  std::deque<bool> shellStarted;
};

HostState& H() {
  static HostState h;
  return h;
}

HWND HostedIn(WindowRecord* w) {
  auto it = H().hosted.find(w);
  return it != H().hosted.end() && Live(it->second) ? it->second : nullptr;
}

LRESULT HitToHT(int32_t hit) {
  switch (hit) {
    case wInContent: return HTCLIENT;
    case wInDrag: return HTCAPTION;
    case wInGrow: return HTBOTTOMRIGHT;
    case wInGoAway: return HTCLOSE;
    case wInZoomIn:
    case wInZoomOut: return HTMAXBUTTON;
    default: return HTNOWHERE;
  }
}

int32_t HTToHit(LRESULT ht) {
  switch (ht) {
    case HTCLIENT: return wInContent;
    case HTCAPTION: return wInDrag;
    case HTGROWBOX:
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT: return wInGrow;
    case HTCLOSE: return wInGoAway;
    case HTMAXBUTTON: return wInZoomOut;
    default: return wNoHit;
  }
}

WPARAM MouseKeys(uint16_t modifiers, bool down) {
  WPARAM k = down ? WPARAM(MK_LBUTTON) : 0;
  if (modifiers & shiftKey) k |= MK_SHIFT;
  if (modifiers & controlKey) k |= MK_CONTROL;
  return k;
}

// The hosted window under a global point in a hosting window's content, with the point in its
// client coordinates; the capture window takes every point.
HWND TargetAt(HWND top, Point global, POINT* client) {
  HWND target = GetCapture();
  POINT p{global.h, global.v};
  if (!target) {
    POINT c = p;
    ScreenToClient(top, &c);
    target = ChildAtPoint(top, c);
  }
  ScreenToClient(target, &p);
  *client = p;
  return target;
}

void SendMouse(HWND target, UINT msg, WPARAM keys, POINT client) {
  HWND tracked = TrackedWindow();
  if (tracked && tracked != target) {
    EndTracking();
    SendMessageA(tracked, WM_MOUSELEAVE, 0, 0);
  }
  if (Live(target)) SendMessageA(target, msg, keys, MAKELPARAM(client.x, client.y));
}

WPARAM VirtualKeyOf(const EventRecord& e, char* ch) {
  const uint8_t c = uint8_t(e.message & charCodeMask);
  *ch = char(c);
  switch (c) {
    case 0x08: return VK_BACK;
    case 0x09: return VK_TAB;
    case 0x0D:
    case 0x03: *ch = '\r'; return VK_RETURN;
    case 0x1C: *ch = 0; return VK_LEFT;
    case 0x1D: *ch = 0; return VK_RIGHT;
    case 0x1E: *ch = 0; return VK_UP;
    case 0x1F: *ch = 0; return VK_DOWN;
    case 0x7F: *ch = 0; return VK_DELETE;
    case 0x01: *ch = 0; return VK_HOME;
    case 0x04: *ch = 0; return VK_END;
    default: return (c >= 'a' && c <= 'z') ? WPARAM(c - 'a' + 'A') : WPARAM(c);
  }
}

// The message loop's look at a message before it is delivered: true when the hook took it.
bool PreTranslated(HWND target, UINT msg, WPARAM w, LPARAM l) {
  MSG m{target, msg, w, l, Now(), POINT{0, 0}};
  return OSWinPreTranslate(&m);
}

bool TakeEvent(const EventRecord& e) {
  HostState& s = H();
  if (e.what == mouseDown) {
    WindowPtr w = nullptr;
    const int16_t part = FindWindow(e.where, &w);
    HWND top = (part == inContent && w) ? HostedIn(w) : nullptr;
    if (!top) return false;
    if (FrontWindow() != w) SelectWindow(w);
    POINT client;
    HWND target = TargetAt(top, e.where, &client);
    if (!IsWindowEnabled(target)) return true;  // a disabled control takes nothing
    s.pressed = target;
    // A second press on a window whose class takes double clicks, soon enough, is one.
    // (By the layer's clock, in milliseconds: a test moves it.)
    const uint32_t now = Now();
    const bool dbl = target->cls && target->cls->doubleClicks && s.lastDownWindow == target &&
                     now - s.lastDownTicks <= GetDblTime() * 1000 / 60;
    s.lastDownWindow = dbl ? nullptr : target;
    s.lastDownTicks = now;
    const UINT msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    if (PreTranslated(target, msg, MouseKeys(e.modifiers, true), MAKELPARAM(client.x, client.y))) return true;
    SendMouse(target, msg, MouseKeys(e.modifiers, true), client);
    return true;
  }
  if (e.what == mouseUp) {
    HWND target = GetCapture() ? GetCapture() : (Live(s.pressed) ? s.pressed : nullptr);
    s.pressed = nullptr;
    if (!target) return false;
    POINT client{e.where.h, e.where.v};
    ScreenToClient(target, &client);
    if (PreTranslated(target, WM_LBUTTONUP, MouseKeys(e.modifiers, false), MAKELPARAM(client.x, client.y))) return true;
    SendMessageA(target, WM_LBUTTONUP, MouseKeys(e.modifiers, false), MAKELPARAM(client.x, client.y));
    return true;
  }
  // Keys go to the focus inside the front hosted window, else to that window.
  WindowPtr front = FrontWindow();
  HWND top = front ? HostedIn(front) : nullptr;
  if (!top) return false;
  HWND target = GetFocus();
  if (!target || TopLevelOf(target) != top) target = top;
  char ch = 0;
  const WPARAM vk = VirtualKeyOf(e, &ch);
  if (e.what == keyUp) {
    if (!PreTranslated(target, WM_KEYUP, vk, 0)) SendMessageA(target, WM_KEYUP, vk, 0);
    return true;
  }
  const LPARAM data = e.what == autoKey ? LPARAM(1) << 30 : 0;
  // The character comes with its key (there is no translation step of its own), also when the
  // look before delivery took the key.
  if (!PreTranslated(target, WM_KEYDOWN, vk, data)) SendMessageA(target, WM_KEYDOWN, vk, data);
  if (Live(target) && ch != 0 && !PreTranslated(target, WM_CHAR, WPARAM(uint8_t(ch)), 0))
    SendMessageA(target, WM_CHAR, WPARAM(uint8_t(ch)), 0);
  return true;
}

void EnsureFilter() {
  if (H().filterSet) return;
  H().filterSet = true;
  SetEventTakeFilter(&TakeEvent);
  EnsureLoopHook();
}

// The toolbox window's content becomes the native window's client area: at the native window's
// place, or (keepPlace) the native window moves to where the toolbox window was made.
void Host(HWND h, WindowRecord* w, bool keepPlace) {
  h->host = w;
  H().hosted[w] = h;
  const RECT r = h->rect;
  SizeWindow(w, int16_t(std::max<LONG>(1, r.right - r.left)), int16_t(std::max<LONG>(1, r.bottom - r.top)), true);
  if (!keepPlace) MoveWindow(w, int16_t(r.left), int16_t(r.top), false);
  const Rect b = (**w->contRgn).rgnBBox;
  h->rect = RECT{b.left, b.top, b.left + (r.right - r.left), b.top + (r.bottom - r.top)};
  if (!keepPlace) setwtitle(w, h->text.c_str());
  InvalidateRect(h, nullptr, TRUE);
  EnsureFilter();
}

std::string ShellText(const char* p) { return p ? std::string(p) : std::string(); }

void RecordShell(const std::string& verb, const std::string& target, bool started) {
  HostState& s = H();
  s.shellVerbs.emplace_back(verb, target);
  s.shellStarted.push_back(started);
  while (s.shellVerbs.size() > 64) {
    s.shellVerbs.pop_front();
    s.shellStarted.pop_front();
  }
}

// Starts `xdg-open target` detached (the intermediate child is reaped at once); false when the
// opener could not be run.
bool SpawnOpener(const std::string& target) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return false;
  }
  if (child == 0) {
    close(pipefd[0]);
    if (fork() == 0) {
      const char* argv[] = {"xdg-open", target.c_str(), nullptr};
      execvp(argv[0], const_cast<char* const*>(argv));
      const int err = errno;
      (void)!write(pipefd[1], &err, sizeof err);
      _exit(127);
    }
    _exit(0);
  }
  close(pipefd[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(pipefd[0]);
  return n == 0;  // the pipe closed on a successful exec
}

}  // namespace

LRESULT OSWinToolboxHitTest(WindowRecord* w, LONG x, LONG y) {
  return HitToHT(ZMKXToolboxHitOf(w, Point{int16_t(y), int16_t(x)}));
}

void OSWinHostGone(WindowRecord* w, bool dispose) {
  HostState& s = H();
  auto it = s.hosted.find(w);
  if (it != s.hosted.end()) s.hosted.erase(it);
  auto jt = s.handles.find(w);
  if (jt != s.handles.end() && !Live(jt->second)) s.handles.erase(jt);
  if (dispose && IsValidWindowPtr(w)) DisposeWindow(w);
}

void ResetHostingForTests() {
  HostState& s = H();
  s.pendingCreation = nullptr;
  s.pressed = nullptr;
  s.lastMouse = Point{-32768, -32768};
  s.silent = nullptr;
  s.mainWin = nullptr;
  s.shellVerbs.clear();
  s.shellStarted.clear();
}

void HostingPass() {
  HostState& s = H();
  if (!s.hosted.empty()) {
    Point g;
    GetGlobalMouse(&g);
    if (g.h != s.lastMouse.h || g.v != s.lastMouse.v) {
      s.lastMouse = g;
      HWND target = nullptr;
      POINT client{};
      if (HWND cap = GetCapture()) {
        target = cap;
        client = POINT{g.h, g.v};
        ScreenToClient(cap, &client);
      } else {
        WindowPtr w = nullptr;
        if (FindWindow(g, &w) == inContent && w)
          if (HWND top = HostedIn(w)) target = TargetAt(top, g, &client);
      }
      if (target) {
        SendMouse(target, WM_MOUSEMOVE, Button() ? WPARAM(MK_LBUTTON) : 0, client);
      } else if (HWND tracked = TrackedWindow()) {
        EndTracking();
        SendMessageA(tracked, WM_MOUSELEAVE, 0, 0);
      }
    }
  }
  // Copy: painting may create or destroy windows.
  std::vector<HWND> tops;
  for (auto& [w, h] : s.hosted) tops.push_back(h);
  for (HWND h : tops)
    if (Live(h)) UpdateWindow(h);
}

}  // namespace oswin

using namespace oswin;

intptr_t OSWinNativeHandleOfToolboxWindow(WindowRecord* w) {
  if (!w) return 0;
  if (HWND hosted = HostedIn(w)) return reinterpret_cast<intptr_t>(hosted);
  HostState& s = H();
  auto it = s.handles.find(w);
  if (it != s.handles.end() && Live(it->second)) return reinterpret_cast<intptr_t>(it->second);
  RegisterBuiltInClass(&kToolboxClass);
  HWND h = CreateWindowExA(0, "KVToolboxWindow", "", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!h) return 0;
  h->standsFor = w;
  s.handles[w] = h;
  return reinterpret_cast<intptr_t>(h);
}

bool OSWinIsHostWindow(WindowRecord* w) { return HostedIn(w) != nullptr; }

bool OSWinAskHitTest(WindowRecord* w, Point global, int32_t* hit) {
  HostState& s = H();
  auto it = s.handles.find(w);
  if (it == s.handles.end() || !Live(it->second)) return false;
  HWND h = it->second;
  if (h->proc == &ToolboxWindowProc) return false;  // the default answers as the toolbox does
  const LRESULT ht = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(global.h, global.v));
  *hit = HTToHit(ht);
  return true;
}

void OSWinGrowLimits(WindowRecord* w, Rect* limits) {
  HWND h = HostedIn(w);
  if (!h || !limits) return;
  MINMAXINFO info{};
  info.ptMinTrackSize = POINT{limits->left, limits->top};
  info.ptMaxTrackSize = POINT{limits->right, limits->bottom};
  info.ptMaxSize = info.ptMaxTrackSize;
  SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // A window's answer is kept within what a toolbox size can hold, its maximum never below its
  // minimum.
  auto clamp = [](LONG v) { return int16_t(std::clamp<LONG>(v, 0, 32767)); };
  limits->left = clamp(info.ptMinTrackSize.x);
  limits->top = clamp(info.ptMinTrackSize.y);
  limits->right = std::max(limits->left, clamp(info.ptMaxTrackSize.x));
  limits->bottom = std::max(limits->top, clamp(info.ptMaxTrackSize.y));
}

void OSWinToolboxWindowMade(WindowRecord* w) {
  HostState& s = H();
  HWND h = s.pendingCreation;
  s.pendingCreation = nullptr;
  if (!Live(h) || h->parent || h->host) return;
  h->hostFlags = s.pendingFlags;
  h->hostOptions = s.pendingOptions;
  Host(h, w, true);
}

void OSWinToolboxWindowGoing(WindowRecord* w) {
  HostState& s = H();
  if (s.mainWin == w) s.mainWin = nullptr;
  auto jt = s.handles.find(w);
  if (jt != s.handles.end()) {
    HWND h = jt->second;
    s.handles.erase(jt);
    if (Live(h)) {
      h->standsFor = nullptr;
      DestroyWindow(h);
    }
  }
  auto it = s.hosted.find(w);
  if (it != s.hosted.end()) {
    HWND h = it->second;
    s.hosted.erase(it);
    if (Live(h)) {
      h->host = nullptr;  // the toolbox window is going already
      DestroyWindow(h);
    }
  }
}

WindowRecord* ZMKXCreateSubclassedWindow(HWND h, int16_t windowID, int32_t options) {
  if (!Live(h) || h->parent || h->host || h->standsFor) return nullptr;
  WindowRecord* w = nullptr;
  // The window id names the toolbox window's frame when a 'WIND' of that id exists.
  if (windowID != 0 && GetResource(FourCC("WIND"), windowID)) w = GetNewCWindow(windowID, nullptr, kFirstWindowOfClass());
  if (!w) {
    const Rect bounds{int16_t(h->rect.top), int16_t(h->rect.left), int16_t(h->rect.bottom), int16_t(h->rect.right)};
    Str255 title{};
    w = NewCWindow(nullptr, &bounds, title, false, noGrowDocProc, kFirstWindowOfClass(), true, 0);
  }
  if (!w) return nullptr;
  h->hostOptions = options;
  Host(h, w, false);
  if (h->style & WS_VISIBLE)
    ShowWindow(w);
  else
    HideWindow(w);
  return w;
}

BOOL ZMKXSetCreationSubclassWin(HWND h, int32_t flags, int32_t options) {
  if (!Live(h) || h->parent || h->host || h->standsFor) return FALSE;
  HostState& s = H();
  s.pendingCreation = h;
  s.pendingFlags = flags;
  s.pendingOptions = options;
  return TRUE;
}

HWND ZMKXGetSubclassedNativeWindow(WindowRecord* w) { return HostedIn(w); }

int16_t ZMKXWinGetNativeControlID(WindowPtr w, Point local, int16_t* subItem) {
  if (subItem) *subItem = 0;
  HWND top = IsValidWindowPtr(w) ? HostedIn(w) : nullptr;
  if (!top) return -1;
  // The hosting window's port is the native window's surface: local points are client points.
  HWND target = ChildAtPoint(top, POINT{local.h, local.v});
  if (!Live(target) || target == top) return -1;
  const auto id = int16_t(GetDlgCtrlID(target));
  if (subItem) {
    // The window names the part of its control under the point (a list's cell, say), so that
    // help follows it from part to part; a window that does not answer leaves 0.
    ZMKXWrappedWindowRequest request{};
    request.hdr = NMHDR{top, UINT_PTR(GetDlgCtrlID(top)), kZMKXWrappedWindowHitCode};
    request.kind = 1;
    request.controlId = id;
    request.pointV = local.v;
    request.pointH = local.h;
    SendMessageA(top, WM_NOTIFY, WPARAM(request.hdr.idFrom), reinterpret_cast<LPARAM>(&request));
    *subItem = int16_t(request.number);
  }
  return id;
}

Rect ZMKXWinGetNativeControlRect(WindowPtr w, int16_t controlId) {
  HWND top = IsValidWindowPtr(w) ? HostedIn(w) : nullptr;
  HWND control = top ? GetDlgItem(top, controlId) : nullptr;
  if (!Live(control) || control == top) return Rect{};
  RECT r{};
  GetWindowRect(control, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(top, &a);
  ScreenToClient(top, &b);
  return Rect{int16_t(a.y), int16_t(a.x), int16_t(b.y), int16_t(b.x)};
}

int32_t ZMKXWinGetNativeControlContextString(WindowPtr w, int16_t controlId, int32_t kind, char* buffer,
                                             int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  HWND top = IsValidWindowPtr(w) ? HostedIn(w) : nullptr;
  if (!top) return 0;
  // The native window writes into a buffer of its own size bound, so a short answer buffer is
  // never written past; its text is then cut to fit.
  char text[kZMKXHelpRecordSize] = {};
  ZMKXWrappedWindowRequest request{};
  request.hdr = NMHDR{top, UINT_PTR(GetDlgCtrlID(top)), kZMKXWrappedWindowRequestCode};
  request.kind = kind;
  request.controlId = controlId;
  request.buffer = text;
  request.bufferSize = int32_t(sizeof text);
  request.extra = int64_t(reinterpret_cast<intptr_t>(text));
  request.mode = kind == 3 ? 3 : 0;
  Point g{};
  GetGlobalMouse(&g);
  POINT client{g.h, g.v};
  ScreenToClient(top, &client);
  request.pointV = int16_t(client.y);
  request.pointH = int16_t(client.x);
  SendMessageA(top, WM_NOTIFY, WPARAM(request.hdr.idFrom), reinterpret_cast<LPARAM>(&request));
  text[sizeof text - 1] = '\0';
  if (text[0] != '\0') {
    std::snprintf(buffer, size_t(size), "%s", text);
    // A window that answered through the number field (the plug-ins' way) gave its balloon there.
    return request.result != 0 ? request.result : request.number;
  }
  if (kind != 3) return 0;
  // A help context: the tag in the answer field, the number beside it.
  char tag[5] = {};
  std::memcpy(tag, &request.result, 4);
  if (tag[0] == '\0' || request.number == 0) return 0;
  std::snprintf(buffer, size_t(size), "%s", tag);
  return request.number;
}

int32_t ZMKXDecodeHelpRequest(int32_t message, void* block, int32_t* kind, void** point, void** number,
                              void** field48, void** record) {
  if (message != int32_t(WM_NOTIFY) || !block) return -1;
  auto* bytes = static_cast<uint8_t*>(block);
  int32_t code = 0;
  std::memcpy(&code, bytes + offsetof(NMHDR, code), sizeof code);
  if (code != int32_t(kZMKXWrappedWindowRequestCode) && code != int32_t(kZMKXWrappedWindowHitCode)) return -1;
  if (point) *point = bytes + offsetof(ZMKXWrappedWindowRequest, pointV);
  if (number) *number = bytes + offsetof(ZMKXWrappedWindowRequest, number);
  if (code == int32_t(kZMKXWrappedWindowHitCode)) {
    if (kind) *kind = 1;
    return 0;
  }
  if (field48) *field48 = bytes + offsetof(ZMKXWrappedWindowRequest, result);
  if (record) std::memcpy(record, bytes + offsetof(ZMKXWrappedWindowRequest, extra), sizeof(void*));
  int32_t mode = 0;
  std::memcpy(&mode, bytes + offsetof(ZMKXWrappedWindowRequest, mode), sizeof mode);
  if (kind) *kind = mode == 3 ? 2 : 0;
  return 0;
}

WindowRecord* OSWinToolboxWindowOf(HWND h) {
  HWND top = TopLevelOf(Live(h) ? h : nullptr);
  if (!top) return nullptr;
  WindowRecord* w = top->host ? top->host : top->standsFor;
  return w && IsValidWindowPtr(w) ? w : nullptr;
}

HWND OSKGetMainWin() {
  HostState& s = H();
  if (s.mainWin && IsValidWindowPtr(s.mainWin))
    return reinterpret_cast<HWND>(OSWinNativeHandleOfToolboxWindow(s.mainWin));
  return GetDesktopWindow();
}

void OSKSetMainWin(WindowRecord* w) { H().mainWin = w; }

void OSWinSetSilentQuery(bool (*isSilent)()) { H().silent = isSilent; }

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int32_t) {
  const std::string v = verb ? ShellText(verb) : "open";
  const std::string target = ShellText(file);
  auto fail = [] { return reinterpret_cast<HINSTANCE>(uintptr_t(2)); };
  // Only "open" of one target: parameters would need a command line split, which we never do,
  // and a target that looks like an option would be read as one by the opener.
  if (v != "open" || target.empty() || target[0] == '-' || (parameters && *parameters)) {
    RecordShell(v, target, false);
    std::fprintf(stderr, "korvanex: shell: refused \"%s\" of \"%s\"\n", v.c_str(), target.c_str());
    return fail();
  }
  if (H().silent && H().silent()) {
    RecordShell(v, target, false);
    std::fprintf(stderr, "korvanex: shell: open \"%s\" (not run: silent)\n", target.c_str());
    return reinterpret_cast<HINSTANCE>(uintptr_t(33));
  }
  const bool started = SpawnOpener(target);
  RecordShell(v, target, started);
  if (!started) {
    std::fprintf(stderr, "korvanex: shell: cannot run xdg-open for \"%s\"\n", target.c_str());
    return fail();
  }
  return reinterpret_cast<HINSTANCE>(uintptr_t(42));
}

int32_t OSWinShellRequestCount() { return int32_t(H().shellVerbs.size()); }

OSWinShellRecord OSWinShellRequest(int32_t index) {
  HostState& s = H();
  if (index < 0 || size_t(index) >= s.shellVerbs.size()) return OSWinShellRecord{"", "", false};
  return OSWinShellRecord{s.shellVerbs[size_t(index)].first.c_str(), s.shellVerbs[size_t(index)].second.c_str(),
                          s.shellStarted[size_t(index)]};
}
