// Native window records, their procedures, messages, timers, capture and focus.
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/oswin/child_windows.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/oswin/oswin_internal.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>
#include <unordered_set>

namespace oswin {
namespace {

// One entry of the timer table, whose key holds the window and id. QueueDueTimers turns it into a
// WM_TIMER message and moves `next` on; the entry repeats until KillTimer or the end of its window
// takes it out.
struct Timer {
  UINT period = 0;
  // The due time on Now()'s millisecond clock, which wraps at 32 bits, so it has to be compared by
  // signed difference and not with a plain less-than.
  uint32_t next = 0;
  // Travels in the lParam of the WM_TIMER message. DispatchMessageA calls it in place of the
  // window procedure; null sends the message to the procedure.
  TIMERPROC proc = nullptr;
};

// The state behind the functions here, reached through S(). Handles kept in it are plain pointers
// that own nothing, so readers pass them through Live before following them.
struct State {
  // The windows that exist now. CreateWindowExA adds a handle before its first message and
  // DestroyTree removes it just before the memory is freed.
  std::unordered_set<HWND> live;
  // Windows without a parent, in order of creation. Owned windows are here too, since an owner is
  // not a parent.
  std::vector<HWND> topLevels;
  // Posted messages, oldest first. Those with a null window are thread messages, which a pass puts
  // back for PeekMessageA and GetMessageA to collect.
  std::deque<MSG> posted;
  // Keyed by window and id, so setting the same pair again replaces the timer. Timers without a
  // window sit under a null handle with ids from nextThreadTimer.
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
  UINT_PTR nextThreadTimer = 1;
  // Pointers, not copies: a registered class must stay at its address for as long as lookups or
  // windows use it.
  std::vector<const WindowClass*> classes;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND tracking = nullptr;  // TME_LEAVE asked
  uint32_t (*clock)() = nullptr;
  bool hooked = false;
  // True while OSWinRunPass is working; a nested call from a window procedure then returns at
  // once.
  bool inPass = false;
  int16_t moduleResFile = -1;
  int16_t moduleStringFile = -1;
  HCURSOR cursor = nullptr;
};

State& S() {
  static State s;
  return s;
}

// Milliseconds since the first call, which itself gives 0. The cut to 32 bits makes the count wrap
// after about 49.7 days.
uint32_t SteadyMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

LRESULT PlainWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

const WindowClass kPlainClass{"KVNativeWindow", &PlainWindowProc, 0};

void AddClassOnce(const WindowClass* c) {
  auto& cl = S().classes;
  if (std::find(cl.begin(), cl.end(), c) == cl.end()) cl.push_back(c);
}

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// The overlap of two half-open rectangles. Ones that merely touch do not meet: right edge 10
// against left edge 10 gives false, and `out` is then left as it was.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  if (out) *out = r;
  return true;
}

void Unite(RECT* into, const RECT& r) {
  into->left = std::min(into->left, r.left);
  into->top = std::min(into->top, r.top);
  into->right = std::max(into->right, r.right);
  into->bottom = std::max(into->bottom, r.bottom);
}

// A window counts as its own descendant, so the focus checks in ShowWindow and EnableWindow cover
// the window itself as well as what lies inside it.
bool IsDescendant(HWND ancestor, HWND h) {
  for (HWND p = h; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// Must run before the window is freed: a later window could get the same address and would
// otherwise receive the old one's messages. DropTimers is needed for the same reason.
void DropQueued(HWND h) {
  auto& q = S().posted;
  q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG& m) { return m.hwnd == h; }), q.end());
}

void DropTimers(HWND h) {
  auto& t = S().timers;
  for (auto it = t.begin(); it != t.end();) it = it->first.first == h ? t.erase(it) : std::next(it);
}

void Unlink(HWND h) {
  if (h->parent) {
    auto& c = h->parent->children;
    c.erase(std::remove(c.begin(), c.end(), h), c.end());
  } else {
    auto& t = S().topLevels;
    t.erase(std::remove(t.begin(), t.end(), h), t.end());
  }
}

// Ends a window and its children. WM_DESTROY goes out from the parent downwards while the tree is
// still whole; WM_NCDESTROY reaches a window after its children are gone. The handle stays live
// through both messages, so the procedure can still use it, and `destroying` makes a DestroyWindow
// call from inside them return FALSE.
void DestroyTree(HWND h) {
  h->destroying = true;
  State& s = S();
  if (s.capture == h) s.capture = nullptr;
  if (s.tracking == h) s.tracking = nullptr;
  if (s.focus == h) s.focus = nullptr;
  SendMessageA(h, WM_DESTROY, 0, 0);
  // A copy, because each destroyed child unlinks itself from h->children. A child's procedure may
  // also destroy siblings, hence the Live test before a copied handle is followed.
  const std::vector<HWND> kids = h->children;
  for (HWND c : kids)
    if (Live(c) && !c->destroying) DestroyTree(c);
  SendMessageA(h, WM_NCDESTROY, 0, 0);
  Unlink(h);
  DropQueued(h);
  DropTimers(h);
  s.live.erase(h);
  // The control's data goes after WM_NCDESTROY, so the class procedure can still read it there.
  // The font is not freed: the window merely refers to it.
  delete h->data;
  h->magic = 0;
  delete h;
}

// WM_QUIT passes any filter, so a loop that waits for one window still learns of the end. A window
// filter also lets through messages for that window's descendants, and 0 to 0 means no range
// limit.
bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (m.message == WM_QUIT) return true;
  if (filter && !(m.hwnd && Live(m.hwnd) && IsDescendant(filter, m.hwnd))) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

bool TimerQueued(HWND h, UINT_PTR id) {
  for (const MSG& m : S().posted)
    if (m.message == WM_TIMER && m.hwnd == h && m.wParam == id) return true;
  return false;
}

// Due timers become WM_TIMER messages, one waiting per timer at most.
void QueueDueTimers() {
  const uint32_t now = Now();
  for (auto& [key, t] : S().timers) {
    // The signed difference survives the clock's wrap. With next = 5 just past the wrap and now =
    // 0xFFFFFFF0, now - next is 0xFFFFFFEB, which is negative as an int32_t, so the timer waits.
    if (int32_t(now - t.next) < 0) continue;
    // Counted from now and not from the missed due time, so a long stall yields one message and
    // not a burst. It moves on even when a message is already waiting.
    t.next = now + t.period;
    if (TimerQueued(key.first, key.second)) continue;
    MSG m{key.first, WM_TIMER, key.second, reinterpret_cast<LPARAM>(t.proc), now, {}};
    S().posted.push_back(m);
  }
}

void LoopPass() { OSWinRunPass(); }

}  // namespace

// The set is asked before the record is read, so a handle whose memory is already freed is turned
// down without touching that memory.
bool Live(HWND h) { return h && S().live.count(h) && h->magic == kMagic; }

const WindowClass* FindClass(const char* name) {
  if (!name) return nullptr;
  // Added on each lookup but stored once, so the plain class is there before any window has been
  // made.
  AddClassOnce(&kPlainClass);
  // The static's initialiser registers the control classes once, at the first lookup with a name.
  // Lookups before that moment would not find them, which is why registration hangs on this
  // function.
  static const bool controls = (RegisterControlClasses(), true);
  (void)controls;
  for (const WindowClass* c : S().classes)
    if (strcasecmp(c->name, name) == 0) return c;
  return nullptr;
}

void RegisterBuiltInClass(const WindowClass* cls) { AddClassOnce(cls); }

const std::vector<HWND>& TopLevels() { return S().topLevels; }

uint32_t Now() { return S().clock ? S().clock() : SteadyMs(); }

HWND TopLevelOf(HWND h) {
  while (h && h->parent) h = h->parent;
  return h;
}

// Adds up the child offsets to the top-level window, whose origin comes from its toolbox window
// when there is one. A child at (10, 20) in a window whose content region starts at (100, 50)
// gives (110, 70).
POINT ClientOrigin(HWND h) {
  if (!Live(h)) return {0, 0};
  if (h->parent) {
    POINT p = ClientOrigin(h->parent);
    return {p.x + h->rect.left, p.y + h->rect.top};
  }
  // The stored rect can lag behind, since the user may drag the toolbox window; the bounding box
  // of its content region is the current place in screen coordinates.
  WindowRecord* tb = h->host ? h->host : h->standsFor;
  if (tb && IsValidWindowPtr(tb)) {
    const Rect b = (**tb->contRgn).rgnBBox;
    return {b.left, b.top};
  }
  return {h->rect.left, h->rect.top};
}

// Walks the children from the top of the z-order and goes down into the first visible one that
// holds the point. The rectangles are half-open, so a point on the right or bottom edge belongs to
// the neighbour.
HWND ChildAtPoint(HWND h, POINT client) {
  for (HWND c : h->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (client.x >= c->rect.left && client.x < c->rect.right && client.y >= c->rect.top &&
        client.y < c->rect.bottom) {
      // A child that lets the mouse through (a plain static) leaves the point to what lies under it.
      POINT screen{client.x, client.y};
      ClientToScreen(h, &screen);
      if (SendMessageA(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
      // The point is moved into the child's own coordinates before the descent, because the rects
      // of its children are relative to it.
      return ChildAtPoint(c, POINT{client.x - c->rect.left, client.y - c->rect.top});
    }
  }
  return h;
}

// A hosted window is shown and hidden with the toolbox window that hosts it.
bool ShownHere(HWND h) {
  // The toolbox window's own flag decides here and WS_VISIBLE is not asked, so the answer stays
  // right when the window is shown or hidden from the toolbox side.
  if (!h->parent && h->host) return IsValidWindowPtr(h->host) && h->host->visible;
  return (h->style & WS_VISIBLE) != 0;
}

void PaintTree(HWND h) {
  if (!Live(h) || !ShownHere(h)) return;
  if (h->invalid) {
    // Copied before WM_PAINT, since the procedure may validate or change the rectangle, and the
    // area is still needed afterwards to find the children it covers.
    const RECT painted = h->invalidRect;
    SendMessageA(h, WM_PAINT, 0, 0);
    if (!Live(h)) return;
    h->invalid = false;  // a procedure that did not paint is not asked again and again
    h->erase = false;
    // One surface holds the whole tree: what the parent painted over its children they paint again.
    for (HWND c : h->children) {
      RECT part;
      if (Intersect(painted, c->rect, &part)) {
        OffsetRectBy(&part, -c->rect.left, -c->rect.top);
        InvalidateRect(c, &part, TRUE);
      }
    }
  }
  // Bottom to top, so that a window on top is drawn last; a sibling painted under a higher one
  // has that one drawn again where they meet.
  const std::vector<HWND> kids = h->children;
  for (size_t i = kids.size(); i-- > 0;) {
    HWND c = kids[i];
    if (!Live(c)) continue;
    // Noted with the area before the child paints, because painting clears `invalid`. A child with
    // nothing to paint leaves the siblings above it alone.
    const bool willPaint = c->invalid && (c->style & WS_VISIBLE);
    RECT area = c->invalidRect;
    OffsetRectBy(&area, c->rect.left, c->rect.top);
    PaintTree(c);
    if (!willPaint) continue;
    // Lower indexes lie higher and have not been reached yet, so the overlap is drawn in this same
    // walk. With two children, index 1 paints first, its overlap makes index 0 invalid, and index
    // 0 follows.
    for (size_t j = 0; j < i; ++j) {
      HWND above = kids[j];
      RECT part;
      if (Live(above) && Intersect(area, above->rect, &part)) {
        OffsetRectBy(&part, -above->rect.left, -above->rect.top);
        InvalidateRect(above, &part, TRUE);
      }
    }
  }
}

void EnsureLoopHook() {
  if (S().hooked) return;
  S().hooked = true;
  SetEventLoopPassHook(&LoopPass);
}

void OffsetRectBy(RECT* r, LONG dx, LONG dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

int16_t ModuleResFile() { return S().moduleResFile; }
bool OSWinHasTimers() { return !S().timers.empty(); }

}  // namespace oswin

using namespace oswin;

// ---- Windows ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int32_t x, int32_t y,
                     int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  const WindowClass* cls = FindClass(className);
  if (!cls) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  // A child needs a living parent. For other windows the parent argument is the owner, which may
  // be null but not a dead handle.
  if (child && !Live(parent)) return nullptr;
  if (!child && parent && !Live(parent)) return nullptr;
  EnsureLoopHook();
  HWND h = new OSWindow;
  h->magic = kMagic;
  h->cls = cls;
  h->text = windowName ? windowName : "";
  h->style = style;
  h->exStyle = exStyle;
  h->instance = instance;
  h->proc = cls->proc;
  // A negative size becomes zero, so right and bottom do not come before left and top.
  h->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  if (child) {
    h->parent = parent;
    // For a child window the menu argument carries its control id, the number GetDlgItem looks
    // for.
    h->id = LONG_PTR(reinterpret_cast<intptr_t>(menu));
    // Appended, so a new child starts at the bottom of the z-order, below the siblings made before
    // it.
    parent->children.push_back(h);
  } else {
    h->owner = parent;
    S().topLevels.push_back(h);
  }
  // Has to come before the first message: SendMessageA drops messages for handles that are not
  // live, and the 0 it returns would read as a refused WM_NCCREATE.
  S().live.insert(h);
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  // The procedure may refuse the window, with 0 here or with -1 from WM_CREATE. The half-made
  // window is then destroyed, so it still gets WM_DESTROY and WM_NCDESTROY.
  if (SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    DestroyWindow(h);
    return nullptr;
  }
  if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Live(h)) return nullptr;
  SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(h->rect), Height(h->rect)));
  SendMessageA(h, WM_MOVE, 0, MAKELPARAM(h->rect.left, h->rect.top));
  if (Live(h) && (h->style & WS_VISIBLE)) InvalidateRect(h, nullptr, TRUE);
  return Live(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h) {
  if (!Live(h) || h->destroying) return FALSE;
  // Owned top-level windows go before their owner.
  const std::vector<HWND> tops = S().topLevels;
  for (HWND t : tops)
    if (t != h && Live(t) && t->owner == h) DestroyWindow(t);
  if (!Live(h)) return TRUE;
  // A child's rect is already in its parent's client coordinates, so it serves directly as the
  // area to redraw where the child stood.
  if (h->parent && (h->style & WS_VISIBLE)) InvalidateRect(h->parent, &h->rect, TRUE);
  // Both toolbox windows are read before DestroyTree frees the record. Clearing `host` first
  // unhooks the window from its host, so destroy handlers no longer move, show or hide that
  // toolbox window.
  WindowRecord* host = h->host;
  h->host = nullptr;
  WindowRecord* standsFor = h->standsFor;
  DestroyTree(h);
  if (host) OSWinHostGone(host, true);
  if (standsFor) OSWinHostGone(standsFor, false);
  return TRUE;
}

// A name already taken counts as success and keeps the earlier procedure and background. The name
// is held as a pointer, so the caller's string must outlive its use.
bool OSWinRegisterWindowClass(const char* name, WNDPROC proc, int32_t background) {
  if (!name || !*name || !proc) return false;
  if (FindClass(name)) return true;
  static std::deque<WindowClass> registered;  // lives as long as the program, as the names do
  // The caller gives a plain system colour index and the class stores it plus one, leaving 0 for
  // no background: COLOR_WINDOW, 5, is stored as 6, and -1 turns erasing off. A deque keeps its
  // elements in place as it grows, so the registered address stays good.
  registered.push_back(WindowClass{name, proc, background + 1});
  RegisterBuiltInClass(&registered.back());
  return true;
}

BOOL IsWindow(HWND h) { return Live(h) ? TRUE : FALSE; }

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!proc) return 0;
  return proc(h, m, w, l);
}

// Delivers at once by calling the window's procedure, without the queue. A null or dead handle
// gives 0, which callers such as SendDlgItemMessageA rely on when no such item exists.
LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!Live(h)) return 0;
  return h->proc ? h->proc(h, m, w, l) : DefWindowProcA(h, m, w, l);
}

LRESULT DefWindowProcA(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!Live(h)) return 0;
  switch (m) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      h->text = l ? reinterpret_cast<LPCSTR>(l) : "";
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      if (w == 0 || !l) return 0;
      // The count in w includes the terminator. With "hello" and w = 4, three characters and a
      // zero are written and 3 is returned.
      const size_t n = std::min<size_t>(h->text.size(), size_t(w) - 1);
      std::memcpy(reinterpret_cast<char*>(l), h->text.data(), n);
      reinterpret_cast<char*>(l)[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(h->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (h->cls && h->cls->background > 0) {
        RECT r;
        GetClientRect(h, &r);
        // The brush comes from the index less one, undoing the shift made at registration.
        FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(h->cls->background - 1));
        return 1;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_NCHITTEST: {
      if (h->standsFor) return OSWinToolboxHitTest(h->standsFor, GET_X_LPARAM(l), GET_Y_LPARAM(l));
      RECT r;
      GetWindowRect(h, &r);
      const LONG x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      // Windows here have no frame of their own, so a point inside the window is always HTCLIENT.
      // The edges are half-open, as in ChildAtPoint.
      return (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETFONT:
      h->font = reinterpret_cast<void*>(w);
      if (l) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(h->font);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNTEXT));
      SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return 0;
  }
}

LONG_PTR GetWindowLongPtrA(HWND h, int32_t index) {
  if (!Live(h)) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(h->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(h->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(h->parent ? h->parent : h->owner);
    case GWLP_ID:
      return h->id;
    case GWL_STYLE:
      return LONG_PTR(h->style);
    case GWL_EXSTYLE:
      return LONG_PTR(h->exStyle);
    case GWLP_USERDATA:
      return h->userData;
    case DWLP_MSGRESULT:
      return h->isDialog ? h->dlgResult : 0;
    case DWLP_DLGPROC:
      return h->isDialog ? reinterpret_cast<LONG_PTR>(h->dlgProc) : 0;
    case DWLP_USER:
      return h->isDialog ? h->dlgUser : 0;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND h, int32_t index, LONG_PTR value) {
  if (!Live(h)) return 0;
  LONG_PTR old = GetWindowLongPtrA(h, index);
  switch (index) {
    case GWLP_WNDPROC:
      h->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      h->id = value;
      break;
    case GWL_STYLE:
      // WS_CHILD cannot be changed: it must agree with the parent link and with the list the
      // window was put in at creation. Other bits, WS_VISIBLE among them, change without a message
      // or a redraw, unlike in ShowWindow.
      h->style = (DWORD(value) & ~DWORD(WS_CHILD)) | (h->style & WS_CHILD);
      break;
    case GWL_EXSTYLE:
      h->exStyle = DWORD(value);
      break;
    case GWLP_USERDATA:
      h->userData = value;
      break;
    case DWLP_MSGRESULT:
      if (h->isDialog) h->dlgResult = value;
      break;
    case DWLP_DLGPROC:
      if (h->isDialog) h->dlgProc = reinterpret_cast<DLGPROC>(value);
      break;
    case DWLP_USER:
      if (h->isDialog) h->dlgUser = value;
      break;
    default:
      return 0;
  }
  return old;
}

// A null window is allowed and makes a thread message. A dead handle is refused here, but the
// window may still die before delivery, so delivery checks again.
BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h && !Live(h)) return FALSE;
  EnsureLoopHook();
  POINT pt{};
  S().posted.push_back(MSG{h, m, w, l, Now(), pt});
  return TRUE;
}

void PostQuitMessage(int32_t exitCode) {
  S().posted.push_back(MSG{nullptr, WM_QUIT, WPARAM(exitCode), 0, Now(), {}});
}

BOOL PeekMessageA(MSG* msg, HWND h, UINT lo, UINT hi, UINT remove) {
  QueueDueTimers();
  auto& q = S().posted;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, h, lo, hi)) continue;
    if (msg) *msg = *it;
    // The message is copied out first, and the loop ends right after, since erasing invalidates
    // the iterator.
    if (remove & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND h, UINT lo, UINT hi) {
  for (;;) {
    MSG m{};
    if (PeekMessageA(&m, h, lo, hi, PM_REMOVE)) {
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    // Nothing posted: the toolbox's loop passes bring input and hosted painting; a headless run
    // with no timer left would wait for ever.
    if (S().timers.empty() && !HasEventSourcePump()) return -1;
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

namespace {
BOOL (*gPreTranslate)(MSG*) = nullptr;
}  // namespace

void OSWinSetPreTranslateHook(BOOL (*hook)(MSG*)) { gPreTranslate = hook; }

bool oswin::OSWinPreTranslate(MSG* msg) { return gPreTranslate && msg && Live(msg->hwnd) && gPreTranslate(msg) != 0; }

int16_t GetKeyState(int32_t virtualKey) { return GetAsyncKeyState(virtualKey); }

int32_t GetSystemMetrics(int32_t index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    default:
      return 0;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd || !Live(msg->hwnd)) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

HWND GetParent(HWND h) {
  if (!Live(h)) return nullptr;
  return h->parent ? h->parent : h->owner;
}

HWND GetDlgItem(HWND dlg, int32_t id) {
  if (!Live(dlg)) return nullptr;
  for (HWND c : dlg->children)
    if (c->id == id) return c;
  return nullptr;
}

HWND GetWindow(HWND h, UINT command) {
  if (!Live(h)) return nullptr;
  if (command == GW_CHILD) return h->children.empty() ? nullptr : h->children.front();
  if (command == GW_OWNER) return h->owner;
  // The sibling commands work among the children of one parent; a top-level window gets null for
  // them. The list runs from top to bottom, so GW_HWNDNEXT is the window just below.
  if (!h->parent || !Live(h->parent)) return nullptr;
  const std::vector<HWND>& siblings = h->parent->children;
  const auto it = std::find(siblings.begin(), siblings.end(), h);
  if (it == siblings.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

int32_t GetDlgCtrlID(HWND h) { return Live(h) && h->parent ? int32_t(h->id) : 0; }

HWND GetDesktopWindow() {
  static HWND desktop = nullptr;
  // Made on first use and made again if it has been destroyed, as OSWinResetForTests does. It is
  // an ordinary top-level window as large as the main screen and has no toolbox window.
  if (!Live(desktop)) {
    Rect d = (**GetMainDevice()).gdRect;
    desktop = CreateWindowExA(0, "KVNativeWindow", "", WS_VISIBLE, d.left, d.top, d.right - d.left,
                              d.bottom - d.top, nullptr, nullptr, nullptr, nullptr);
  }
  return desktop;
}

BOOL ShowWindow(HWND h, int32_t cmd) {
  if (!Live(h)) return FALSE;
  const bool was = (h->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  if (was != show) {
    if (show)
      h->style |= WS_VISIBLE;
    else
      h->style &= ~DWORD(WS_VISIBLE);
    SendMessageA(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!Live(h)) return was;
    // The parent is repainted on hiding, to cover the place left behind, and on showing, so that
    // its children are drawn in order.
    if (h->parent) InvalidateRect(h->parent, &h->rect, TRUE);
    if (show) InvalidateRect(h, nullptr, TRUE);
    // Focus must not stay in a hidden tree. It is cleared directly, so no WM_KILLFOCUS is sent.
    if (!show && S().focus && IsDescendant(h, S().focus)) S().focus = nullptr;
    if (h->host && IsValidWindowPtr(h->host)) show ? ShowWindow(h->host) : HideWindow(h->host);
  }
  return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND h) {
  if (!Live(h)) return FALSE;
  for (HWND p = h; p; p = p->parent)
    if (!ShownHere(p)) return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  if (!Live(h)) return FALSE;
  const bool wasDisabled = (h->style & WS_DISABLED) != 0;
  // Nothing is sent when the state stays the same. The result tells whether the window was
  // disabled before, not whether the call succeeded.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    h->style &= ~DWORD(WS_DISABLED);
  else
    h->style |= WS_DISABLED;
  if (!enable && S().focus && IsDescendant(h, S().focus)) S().focus = nullptr;
  SendMessageA(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) { return Live(h) && !(h->style & WS_DISABLED) ? TRUE : FALSE; }

BOOL SetWindowPos(HWND h, HWND after, int32_t x, int32_t y, int32_t cx, int32_t cy, UINT flags) {
  if (!Live(h)) return FALSE;
  RECT old = h->rect;
  if (!h->parent && (h->host || h->standsFor)) {
    // A hosted window's place is its toolbox window's: read it back before changing it.
    RECT now;
    GetWindowRect(h, &now);
    old = now;
    h->rect = now;
  }
  RECT r = old;
  if (!(flags & SWP_NOMOVE)) {
    // Right and bottom are worked out from the old size before a new size is applied. Moving {10,
    // 10, 110, 60} to (20, 30) gives {20, 30, 120, 80}.
    r.right = x + Width(old);
    r.bottom = y + Height(old);
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  h->rect = r;
  if (!(flags & SWP_NOZORDER) && h->parent) {
    auto& c = h->parent->children;
    c.erase(std::remove(c.begin(), c.end(), h), c.end());
    if (after == HWND_BOTTOM())
      c.push_back(h);
    else if (after == HWND_TOP() || !Live(after) || after->parent != h->parent)
      c.insert(c.begin(), h);
    else
      c.insert(std::find(c.begin(), c.end(), after) + 1, h);
  }
  // The toolbox window follows before WM_MOVE and WM_SIZE go out, so a procedure that asks for its
  // client rectangle then gets the new one. Toolbox coordinates are 16-bit.
  if (h->host && IsValidWindowPtr(h->host)) {
    if (!(flags & SWP_NOMOVE)) MoveWindow(h->host, int16_t(r.left), int16_t(r.top), false);
    if (!(flags & SWP_NOSIZE)) SizeWindow(h->host, int16_t(Width(r)), int16_t(Height(r)), true);
  }
  const bool moved = r.left != old.left || r.top != old.top;
  const bool sized = Width(r) != Width(old) || Height(r) != Height(old);
  if (moved) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if (Live(h) && sized) SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(r), Height(r)));
  if (!Live(h)) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  if (!(flags & SWP_NOREDRAW) && (moved || sized || !(flags & SWP_NOZORDER))) {
    if (h->parent) {
      // Old and new places are both marked, since the parent has to fill the first and the second
      // may cover other children.
      InvalidateRect(h->parent, &old, TRUE);
      InvalidateRect(h->parent, &r, TRUE);
    }
    InvalidateRect(h, nullptr, TRUE);
  }
  return TRUE;
}

BOOL MoveWindow(HWND h, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

BOOL GetClientRect(HWND h, RECT* r) {
  if (!Live(h) || !r) return FALSE;
  // With a toolbox window, the size is read from its content region, for the same reason as the
  // origin in ClientOrigin.
  if (!h->parent && (h->host || h->standsFor)) {
    WindowRecord* tb = h->host ? h->host : h->standsFor;
    if (IsValidWindowPtr(tb)) {
      const Rect b = (**tb->contRgn).rgnBBox;
      *r = RECT{0, 0, b.right - b.left, b.bottom - b.top};
      return TRUE;
    }
  }
  *r = RECT{0, 0, Width(h->rect), Height(h->rect)};
  return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* r) {
  if (!Live(h) || !r) return FALSE;
  RECT c;
  GetClientRect(h, &c);
  const POINT o = ClientOrigin(h);
  *r = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt) {
  if (!Live(h) || !pt) return FALSE;
  const POINT o = ClientOrigin(h);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
  if (!Live(h) || !pt) return FALSE;
  const POINT o = ClientOrigin(h);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

BOOL SetWindowTextA(HWND h, LPCSTR text) {
  if (!Live(h)) return FALSE;
  return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int32_t GetWindowTextA(HWND h, LPSTR text, int32_t maxCount) {
  if (!Live(h) || !text || maxCount <= 0) return 0;
  return int32_t(SendMessageA(h, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

int32_t GetWindowTextLengthA(HWND h) { return Live(h) ? int32_t(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

HWND SetFocus(HWND h) {
  if (h && !Live(h)) return nullptr;
  HWND old = S().focus;
  if (old == h) return old;
  // The new focus is recorded before the messages, so GetFocus gives the new window inside
  // WM_KILLFOCUS. That handler may destroy h, hence the second Live test.
  S().focus = h;
  if (Live(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (Live(h)) SendMessageA(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(Live(old) ? old : nullptr), 0);
  return Live(old) ? old : nullptr;
}

HWND GetFocus() { return Live(S().focus) ? S().focus : nullptr; }

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!Live(h)) return FALSE;
  RECT client;
  GetClientRect(h, &client);
  RECT area = client;
  // An area wholly outside the client rectangle marks nothing and still counts as success.
  if (r && !Intersect(*r, client, &area)) return TRUE;
  if (h->invalid)
    Unite(&h->invalidRect, area);
  else
    h->invalidRect = area;
  h->invalid = true;
  // An erase request sticks: a later call with FALSE does not take it back before the window
  // paints.
  if (erase) h->erase = true;
  return TRUE;
}

BOOL UpdateWindow(HWND h) {
  if (!Live(h)) return FALSE;
  PaintTree(h);
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL) {
  if (!Live(h)) return FALSE;
  if (r) *r = h->invalid ? h->invalidRect : RECT{0, 0, 0, 0};
  return h->invalid ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (h && !Live(h)) return 0;
  EnsureLoopHook();
  // Without a window the caller's id is ignored and a fresh one is given, so thread timers do not
  // replace one another. KillTimer needs the returned number.
  if (!h) id = S().nextThreadTimer++;
  Timer t;
  // Periods under 10 ms are raised to 10, so a timer of 0 does not come due on every pass.
  t.period = std::max<UINT>(elapseMs, 10);
  t.next = Now() + t.period;
  t.proc = proc;
  S().timers[{h, id}] = t;
  return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  auto& t = S().timers;
  auto it = t.find({h, id});
  if (it == t.end()) return FALSE;
  t.erase(it);
  auto& q = S().posted;
  // A tick already waiting in the queue goes too; otherwise the window would still get WM_TIMER
  // after stopping its timer.
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == h && m.wParam == id; }),
          q.end());
  return TRUE;
}

HWND SetCapture(HWND h) {
  HWND old = GetCapture();
  if (!Live(h)) return old;
  // Set before WM_CAPTURECHANGED goes out, so the window losing the mouse sees the new holder. A
  // dead handle leaves the capture where it was.
  S().capture = h;
  if (old && old != h) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = GetCapture();
  S().capture = nullptr;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return Live(S().capture) ? S().capture : nullptr; }

// Handles leave tracking alone, for one window at a time: a new request replaces the earlier one,
// and a cancel works just for the window being tracked.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || !(tme->dwFlags & TME_LEAVE)) return FALSE;
  if (tme->dwFlags & TME_CANCEL) {
    if (S().tracking == tme->hwndTrack) S().tracking = nullptr;
    return TRUE;
  }
  if (!Live(tme->hwndTrack)) return FALSE;
  S().tracking = tme->hwndTrack;
  return TRUE;
}

namespace oswin {
HWND TrackedWindow() { return Live(S().tracking) ? S().tracking : nullptr; }
void EndTracking() { S().tracking = nullptr; }
}  // namespace oswin

struct OSCursor {
  int32_t id;
};

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  static OSCursor arrow{IDC_ARROW}, ibeam{IDC_IBEAM}, wait{IDC_WAIT}, cross{IDC_CROSS};
  if (!IS_INTRESOURCE(name)) return nullptr;
  switch (int32_t(reinterpret_cast<uintptr_t>(name))) {
    case IDC_ARROW:
      return &arrow;
    case IDC_IBEAM:
      return &ibeam;
    case IDC_WAIT:
      return &wait;
    case IDC_CROSS:
      return &cross;
    default:
      return nullptr;  // no hand cursor among the toolbox's
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursor;
  S().cursor = cursor;
  // A null cursor is remembered but leaves the one on screen as it is. The SetCursor calls below
  // take a toolbox cursor and so are the toolbox's own function, not this one again.
  if (!cursor) return old;
  switch (cursor->id) {
    case IDC_IBEAM:
      SetCursor(*GetCursor(iBeamCursor));
      break;
    case IDC_WAIT:
      SetCursor(*GetCursor(watchCursor));
      break;
    case IDC_CROSS:
      SetCursor(*GetCursor(crossCursor));
      break;
    default:
      SetCursor(GetArrowCursor());
      break;
  }
  return old;
}

BOOL MessageBeep(UINT) {
  SysBeep(1);
  return TRUE;
}

BOOL SetDlgItemTextA(HWND dlg, int32_t id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dlg, id), text); }

UINT GetDlgItemTextA(HWND dlg, int32_t id, LPSTR text, int32_t maxCount) {
  HWND item = GetDlgItem(dlg, id);
  if (!item) {
    if (text && maxCount > 0) text[0] = '\0';
    return 0;
  }
  return UINT(GetWindowTextA(item, text, maxCount));
}

UINT GetDlgItemInt(HWND dlg, int32_t id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND item = GetDlgItem(dlg, id);
  if (!item) return 0;
  // Reads the record's text directly, without WM_GETTEXT. Spaces around the number are allowed but
  // nothing else is: " 42 " gives 42, while "42x" gives 0 with `translated` FALSE.
  const std::string& t = item->text;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  if (i >= t.size() || t[i] < '0' || t[i] > '9') return 0;
  uint64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + uint64_t(t[i] - '0');
    // Signed input may reach 2147483647, or 2147483648 after a minus sign. Checking at each digit
    // keeps v within 32 bits before the next step, so the 64-bit product cannot overflow.
    if (v > (isSigned ? uint64_t(INT32_MAX) + (negative ? 1 : 0) : uint64_t(UINT32_MAX))) return 0;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size()) return 0;
  if (translated) *translated = TRUE;
  // A negative result comes back in two's complement: "-5" gives 0xFFFFFFFB, which the caller
  // casts to a signed type.
  return negative ? UINT(-int64_t(v)) : UINT(v);
}

BOOL SetDlgItemInt(HWND dlg, int32_t id, UINT value, BOOL isSigned) {
  const std::string t = isSigned ? std::to_string(int32_t(value)) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, t.c_str());
}

LRESULT SendDlgItemMessageA(HWND dlg, int32_t id, UINT msg, WPARAM w, LPARAM l) {
  return SendMessageA(GetDlgItem(dlg, id), msg, w, l);
}

// ---- Modules and strings ----

struct OSInstance {
  int32_t tag;
};

HINSTANCE GetModuleHandleA(LPCSTR name) {
  static OSInstance program{1};
  return name ? nullptr : &program;
}

void OSWinSetModuleFiles(int16_t resourceFile, int16_t stringFile) {
  S().moduleResFile = resourceFile;
  S().moduleStringFile = stringFile;
}

int16_t OSWinModuleResourceFile(HINSTANCE) { return S().moduleResFile; }

int32_t LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int32_t maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = '\0';
  // Resource ids are signed 16-bit numbers, so a larger id would turn negative in the cast below.
  if (S().moduleStringFile < 0 || id > 32767) return 0;
  const int16_t saved = CurResFile();
  UseResFile(S().moduleStringFile);
  Handle text = Get1Resource(FourCC("TEXT"), int16_t(id));
  // The current resource file is put back before the result is tested, so a missing string does
  // not leave the program on the string file.
  UseResFile(saved);
  if (!text || !*text) return 0;
  const size_t n = std::min<size_t>(size_t(GetHandleSize(text)), size_t(maxCount) - 1);
  std::memcpy(buffer, *text, n);
  buffer[n] = '\0';
  ReleaseResource(text);
  // Counts up to the first zero byte, so a text with a zero inside reports less than was copied.
  return int32_t(std::strlen(buffer));
}

// ---- Passes and tests ----

void OSWinSetClockForTests(uint32_t (*clock)()) { S().clock = clock; }

void OSWinRunPass() {
  State& s = S();
  // A procedure that runs its own event loop comes back here through the loop hook. The nested
  // pass does nothing, and the rest of the outer batch waits until that procedure returns.
  if (s.inPass) return;
  s.inPass = true;
  QueueDueTimers();
  // Only what was posted before the pass: a window that posts to itself runs once per pass.
  // Thread messages (WM_QUIT among them) stay for PeekMessageA and GetMessageA.
  std::deque<MSG> batch;
  batch.swap(s.posted);
  std::deque<MSG> kept;
  while (!batch.empty()) {
    const MSG m = batch.front();
    batch.pop_front();
    if (m.message == WM_QUIT || !m.hwnd) {
      kept.push_back(m);
      continue;
    }
    // An earlier message of the batch may have destroyed the window. The batch was taken out of
    // the queue, so DropQueued could not remove its messages.
    if (!Live(m.hwnd)) continue;
    // The hook gets a copy, so its changes do not reach the message that is dispatched.
    MSG look = m;
    if (OSWinPreTranslate(&look)) continue;
    DispatchMessageA(&m);
  }
  // Kept messages go ahead of those posted during the pass, which preserves their order. From a
  // batch of A, WM_QUIT, B, where A posts C, the queue ends as WM_QUIT, C.
  s.posted.insert(s.posted.begin(), kept.begin(), kept.end());
  // Runs after the messages, so what they made invalid can be painted in the same pass.
  HostingPass();
  s.inPass = false;
}

void OSWinResetForTests() {
  State& s = S();
  // Newest first, through the ordinary DestroyWindow, so procedures still get their messages. The
  // count ends the loop if a procedure keeps making new windows.
  for (int guard = 0; !s.topLevels.empty() && guard < 10000; ++guard) {
    HWND h = s.topLevels.back();
    if (!DestroyWindow(h)) break;
  }
  // Cleared after the windows are gone, because their destroy handlers may post messages or set
  // timers. Registered classes, the loop hook and the module files stay.
  s.posted.clear();
  s.timers.clear();
  s.capture = s.focus = s.tracking = nullptr;
  s.clock = nullptr;
  s.cursor = nullptr;
  gPreTranslate = nullptr;
  ResetHostingForTests();
}
