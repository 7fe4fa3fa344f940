#pragma once
// The native-window layer: the window handles, window procedures, messages, timers, dialog
// templates and device contexts that the program's native windows (the About box, the window
// preferences, the tile lists' native sides, the list controls) are written against, with the
// names and message numbers those windows use. It is ours, headless like the toolbox: a native
// top-level window is hosted in a toolbox window (ZMKXCreateSubclassedWindow), draws into that
// window's port and takes that window's mouse and keys; every toolbox window also has a native
// handle of its own (ZMKXGetNativeWindowHandle), made on first use.
//
// What it does: window records with parents and children (children first created lie on top),
// creation (WM_NCCREATE, WM_CREATE) and destruction (WM_DESTROY to the window and then to its
// children, WM_NCDESTROY to the children first and the window last), procedures replaced and
// chained, sent and posted messages (posted ones are dispatched at the next pass of the toolbox's
// event loop, WaitNextEvent, or by PeekMessageA / GetMessageA), timers (due ones fire at that
// pass), capture and mouse-leave tracking, enabled and visible states, positions, invalid areas
// and painting, dialog templates of our own resource type 'NDLG' (see dialog_templates.h).
//
// What it does not do: window classes other than the built-in ones (the dialog class "#32770",
// the plain window class "KVNativeWindow" and the controls of native_controls.h); non-client
// areas (a hosted window's frame is the toolbox window's), menus, accelerators, keyboard
// navigation between controls, owner-drawn controls, scroll bars, window properties, hooks,
// Unicode ("W") calls, threads (main thread only), any message not named below. A message the
// layer does not know reaches the window procedure and DefWindowProcA answers 0.
//
// Handles are pointers to records of ours; a handle stays valid until its window is destroyed
// (IsWindow then answers false). Coordinates are pixels: a child's rectangle is in its parent's
// client coordinates, a top-level window's in screen (global) coordinates; a window has no
// non-client area, so its client rectangle is (0, 0, width, height).
#include <cstddef>
#include <cstdint>

struct OSWindow;
using HWND = OSWindow*;
struct OSInstance;
using HINSTANCE = OSInstance*;
using HMODULE = HINSTANCE;
struct OSCursor;
using HCURSOR = OSCursor*;
using HMENU = void*;

using BOOL = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using LPCSTR = const char*;
using LPSTR = char*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
// WM_GETMINMAXINFO's question (lParam): the window answers by changing the sizes it cares for.
// Only the tracking sizes are asked here, when the user sizes a hosted top-level window.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int32_t cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

inline WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int32_t lo, int32_t hi) {
  return LPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
inline WPARAM MAKEWPARAM(int32_t lo, int32_t hi) { return WPARAM(uint32_t(MAKELPARAM(lo, hi))); }
// The signed 16-bit coordinates of a mouse message's lparam.
inline int32_t GET_X_LPARAM(LPARAM l) { return int16_t(l & 0xFFFF); }
inline int32_t GET_Y_LPARAM(LPARAM l) { return int16_t((l >> 16) & 0xFFFF); }
inline LPCSTR MAKEINTRESOURCEA(int32_t id) { return reinterpret_cast<LPCSTR>(uintptr_t(uint16_t(id))); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }

// ---- Messages ----
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014,
  WM_SHOWWINDOW = 0x0018,
  WM_SETCURSOR = 0x0020,
  WM_GETMINMAXINFO = 0x0024,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_NOTIFY = 0x004E,
  WM_NCCREATE = 0x0081,
  WM_NCDESTROY = 0x0082,
  WM_NCHITTEST = 0x0084,
  WM_NCMOUSEMOVE = 0x00A0,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_CTLCOLORMSGBOX = 0x0132,
  WM_CTLCOLOREDIT = 0x0133,
  WM_CTLCOLORLISTBOX = 0x0134,
  WM_CTLCOLORBTN = 0x0135,
  WM_CTLCOLORDLG = 0x0136,
  WM_CTLCOLORSCROLLBAR = 0x0137,
  WM_CTLCOLORSTATIC = 0x0138,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_CAPTURECHANGED = 0x0215,
  WM_MOUSELEAVE = 0x02A3,
  WM_USER = 0x0400,
};

// Mouse message key flags (wparam).
enum : WPARAM { MK_LBUTTON = 0x0001, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };
// WM_SIZE kinds.
enum : WPARAM { SIZE_RESTORED = 0 };
// Key codes of WM_KEYDOWN that the controls read.
enum : WPARAM { VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_LEFT = 0x25, VK_UP = 0x26,
                VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_HOME = 0x24, VK_END = 0x23,
                VK_CLEAR = 0x0C, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_NUMPAD0 = 0x60,
                VK_DIVIDE = 0x6F, VK_F2 = 0x71, VK_F4 = 0x73 };
// Escape, shift, control and alt (VK_MENU) are the toolbox's virtual keys (platform/events.h);
// GetKeyState answers as its GetAsyncKeyState (negative while down).
int16_t GetKeyState(int32_t virtualKey);
// The size of the parts the layer draws: SM_CXVSCROLL (a vertical scroll bar's width) and
// SM_CYHSCROLL (a horizontal one's height); 0 for any other.
enum : int32_t { SM_CXVSCROLL = 2, SM_CYHSCROLL = 3 };
int32_t GetSystemMetrics(int32_t index);

// WM_NCHITTEST answers. The toolbox's FindWindow asks a toolbox window's handle whose procedure
// was replaced and takes HTCLIENT as inContent, HTCAPTION as inDrag, HTGROWBOX and every sizing
// edge (HTLEFT to HTBOTTOMRIGHT) as inGrow, HTCLOSE as inGoAway, HTMAXBUTTON as inZoomOut; with
// HTNOWHERE, HTTRANSPARENT or HTERROR it passes over the window to the ones behind. A caller that
// needs to tell the edges apart asks the handle itself (SendMessageA). The default procedure
// answers as the toolbox's own hit test does.
enum : LRESULT {
  HTERROR = -2,
  HTTRANSPARENT = -1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTGROWBOX = 4,
  HTMAXBUTTON = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTCLOSE = 20,
};

// ---- Styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Window fields.
enum : int32_t {
  GWLP_WNDPROC = -4,
  GWLP_HINSTANCE = -6,
  GWLP_HWNDPARENT = -8,
  GWLP_ID = -12,
  GWL_STYLE = -16,
  GWL_EXSTYLE = -20,
  GWLP_USERDATA = -21,
  // Dialogs' own fields.
  DWLP_MSGRESULT = 0,
  DWLP_DLGPROC = 8,
  DWLP_USER = 16,
};

enum : int32_t {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_SHOWNA = 8,
};

enum : UINT {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
};
inline HWND HWND_TOP() { return nullptr; }
inline HWND HWND_BOTTOM() { return reinterpret_cast<HWND>(uintptr_t(1)); }

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
enum : int32_t { IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_HAND = 32649 };
enum : UINT { MB_OK = 0x0, MB_ICONWARNING = 0x30 };
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1 };
enum : int32_t { IDOK = 1, IDCANCEL = 2 };

// ---- Windows ----
// lpClassName: a built-in class (see above and native_controls.h); an unknown class fails (null).
// hMenu carries a child's id. Null when WM_NCCREATE answers 0 or WM_CREATE answers -1 (the window
// is then destroyed with its messages).
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int32_t x,
                     int32_t y, int32_t nWidth, int32_t nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, void* lpParam);
BOOL DestroyWindow(HWND hWnd);
// A window class of ours, by name only: its procedure and the system colour its
// WM_ERASEBKGND fills with (-1: none). Re-registering a name changes nothing; false for an
// empty name or no procedure. The name must live as long as the program.
bool OSWinRegisterWindowClass(const char* name, WNDPROC proc, int32_t backgroundColor);
BOOL IsWindow(HWND hWnd);
LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int32_t index);
// Answers the field's previous value; GWL_STYLE keeps WS_CHILD as it was made.
LONG_PTR SetWindowLongPtrA(HWND hWnd, int32_t index, LONG_PTR value);
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32_t exitCode);
// Posted messages of hWnd (null: of every window) between the two numbers (both 0: all), oldest
// first. Due timers are made into WM_TIMER messages first.
BOOL PeekMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// As PeekMessageA with PM_REMOVE, running the toolbox's event loop passes while nothing is posted:
// 0 for WM_QUIT; -1 when nothing is posted, no timer runs and no window is left that could post
// (headless, it never waits for ever).
BOOL GetMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);  // nothing to translate: WM_CHAR comes with the key
// The message loop's first look at each key and button message the layer delivers from the
// toolbox's input and at each posted message it dispatches (a wrapper's PreTranslateMessage):
// a non-zero answer takes the message, which is then not delivered. Null: none.
void OSWinSetPreTranslateHook(BOOL (*hook)(MSG* msg));
LRESULT DispatchMessageA(const MSG* msg);

HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int32_t id);  // a direct child with that id
int32_t GetDlgCtrlID(HWND hWnd);
HWND GetDesktopWindow();
BOOL ShowWindow(HWND hWnd, int32_t cmd);  // the previous visibility; WM_SHOWWINDOW when it changes
BOOL IsWindowVisible(HWND hWnd);          // visible with all its ancestors
BOOL EnableWindow(HWND hWnd, BOOL enable);  // non-zero when it was disabled; WM_ENABLE on change
BOOL IsWindowEnabled(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, UINT flags);
BOOL GetClientRect(HWND hWnd, RECT* r);
BOOL GetWindowRect(HWND hWnd, RECT* r);  // screen coordinates
BOOL ClientToScreen(HWND hWnd, POINT* pt);
BOOL ScreenToClient(HWND hWnd, POINT* pt);
BOOL SetWindowTextA(HWND hWnd, LPCSTR text);
int32_t GetWindowTextA(HWND hWnd, LPSTR text, int32_t maxCount);
int32_t GetWindowTextLengthA(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();

BOOL InvalidateRect(HWND hWnd, const RECT* r, BOOL erase);  // null: the whole client area
BOOL UpdateWindow(HWND hWnd);  // WM_PAINT now when something is invalid, then the same for children
BOOL GetUpdateRect(HWND hWnd, RECT* r, BOOL erase);

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hWnd, UINT_PTR id);
HWND SetCapture(HWND hWnd);  // the previous capture
BOOL ReleaseCapture();       // WM_CAPTURECHANGED to the window that had it
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);  // the system cursors above
HCURSOR SetCursor(HCURSOR cursor);                     // the previous one
BOOL MessageBeep(UINT type);                           // the toolbox's beep

BOOL SetDlgItemTextA(HWND hDlg, int32_t id, LPCSTR text);
UINT GetDlgItemTextA(HWND hDlg, int32_t id, LPSTR text, int32_t maxCount);
UINT GetDlgItemInt(HWND hDlg, int32_t id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND hDlg, int32_t id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND hDlg, int32_t id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int32_t id);
LRESULT SendDlgItemMessageA(HWND hDlg, int32_t id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Modules and strings ----
// The executable's module: its dialog templates and pictures come from the resource file given
// to OSWinSetModuleFiles, its strings ('TEXT' by number) from the string file.
HINSTANCE GetModuleHandleA(LPCSTR name);  // null name: the executable's module
void OSWinSetModuleFiles(int16_t resourceFile, int16_t stringFile);
// The resource file a module's dialogs and pictures come from (any instance: the executable's);
// -1 when none was set.
int16_t OSWinModuleResourceFile(HINSTANCE instance);

// The toolbox library's question to a window it wraps (WM_NOTIFY with code 100): request kind 1
// asks for the help text of the control named by controlId, at most 254 characters into buffer;
// the window sets result to 5 when it gave one. Kind 3 asks for the control's help context: the
// window answers the help file's tag (at most three letters, "QV" for the program's own) in the
// four bytes of result and the context number in number, or a text into buffer and result.
// The same record carries what a window decoding it the plug-ins' way reads (see
// ZMKXDecodeHelpRequest): the mouse in the window's client coordinates at byte 64, the number
// field at 68, the mode at 80 (3 for kind 3) and, at 52, the help record: the text buffer again,
// kZMKXHelpRecordSize bytes. Code 101 asks which sub-item of a control lies under the point: the
// window answers it in number (0: none).
#pragma pack(push, 4)
struct ZMKXWrappedWindowRequest {
  NMHDR hdr;
  int32_t kind;
  int32_t controlId;
  char* buffer;
  int32_t bufferSize;
  int32_t reserved;
  int32_t result;     // byte 48
  int64_t extra;      // byte 52: the help record
  int32_t reserved2;  // byte 60
  int16_t pointV;     // byte 64: the point, toolbox order (v, h)
  int16_t pointH;
  int32_t number;  // byte 68
  int32_t reserved3[2];
  int32_t mode;  // byte 80
};
#pragma pack(pop)
static_assert(offsetof(ZMKXWrappedWindowRequest, result) == 48);
static_assert(offsetof(ZMKXWrappedWindowRequest, extra) == 52);
static_assert(offsetof(ZMKXWrappedWindowRequest, pointV) == 64);
static_assert(offsetof(ZMKXWrappedWindowRequest, number) == 68);
static_assert(offsetof(ZMKXWrappedWindowRequest, mode) == 80);
constexpr UINT kZMKXWrappedWindowRequestCode = 100;
constexpr UINT kZMKXWrappedWindowHitCode = 101;
constexpr int32_t kZMKXHelpRecordSize = 256;
// A help query unpacked as the plug-ins see it (message 78 is WM_NOTIFY): for code 100 the
// addresses of the point, the number field and the four bytes at 48 (the tag or answer field),
// the help record (the text buffer of kZMKXHelpRecordSize bytes, null when the asker gave none)
// and kind 2 for mode 3 (a help-context query), else 0 (a text query); for code 101 the point
// and the number field, kind 1. -1 for another message, a null record or another code; 0 else.
int32_t ZMKXDecodeHelpRequest(int32_t message, void* block, int32_t* kind, void** point, void** number,
                              void** field48, void** record);
// The length copied (the text cut to maxCount - 1 bytes and terminated); 0 for a missing string.
int32_t LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int32_t maxCount);

// ---- Dialogs ----
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
// Runs the dialog until EndDialog: posted messages are dispatched and the toolbox's event loop
// is passed through in between. -1 when the template is missing.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND hDlg, INT_PTR result);

// ---- Shell ----
// "open" of a target with the desktop's opener: `xdg-open <target>` as an argument vector, no
// shell; nothing is run in a silent run (OSWinSetSilentQuery), where the request is logged.
// Answers a value above 32 when the opener was started (or logged), 2 otherwise.
HINSTANCE ShellExecuteA(HWND hWnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int32_t showCmd);
void OSWinSetSilentQuery(bool (*isSilent)());

// ---- Hosting in toolbox windows ----
struct WindowRecord;
// Hosts a native top-level window in a new toolbox window (plain frame with a caption, window id
// for the program's window table, the native window's size and screen place); the toolbox
// window's port becomes the native window's surface and its mouse and key events become
// messages to the native window under the point. options: unused, 0. Null when hWnd is not a
// top-level native window or is hosted already.
WindowRecord* ZMKXCreateSubclassedWindow(HWND hWnd, int16_t windowID, int32_t options);
// The next toolbox window made (NewCWindow, GetNewDialog, ...) hosts hWnd: the toolbox window
// keeps its place and takes the native window's size. flags and options are kept with the native
// window. FALSE when hWnd is not a top-level native window or is hosted already.
BOOL ZMKXSetCreationSubclassWin(HWND hWnd, int32_t flags, int32_t options);
// The native window a hosting toolbox window hosts, or null.
HWND ZMKXGetSubclassedNativeWindow(WindowRecord* window);
// The toolbox window of a handle: the host of a hosted window or of its children, or the toolbox
// window a ZMKXGetNativeWindowHandle handle stands for; null otherwise.
WindowRecord* OSWinToolboxWindowOf(HWND hWnd);
// The main window's native handle: the handle of the toolbox window given to OSKSetMainWin.
HWND OSKGetMainWin();
void OSKSetMainWin(WindowRecord* window);
// ZMKXGetNativeWindowHandle (platform/windows.h) answers the HWND's value: reinterpret it.
inline HWND OSWinHandle(intptr_t nativeHandle) { return reinterpret_cast<HWND>(nativeHandle); }

// ---- Dropped files ----
// A drop handle: the paths of one drop of files on a window, in the order they came. Made by the
// display back-end (or a test), handed to the window as WM_DROPFILES' wparam, read with
// DragQueryFileA and freed with DragFinish.
struct OSDrop;
using HDROP = OSDrop*;
constexpr UINT WM_DROPFILES = 0x0233;
HDROP OSWinMakeDropHandle(const char* const* paths, size_t count);
// index 0xFFFFFFFF: the number of paths. A null buffer: the path's length without its zero.
// Otherwise the path copied (at most size - 1 characters and a zero) and the characters copied;
// 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// ---- Test aids ----
// The clock the timers run by (milliseconds); null puts the steady clock back.
void OSWinSetClockForTests(uint32_t (*clock)());
// Runs one pass as the toolbox's event loop does: due timers, then every message posted before
// the pass, then the painting of invalid hosted windows.
void OSWinRunPass();
// Every native window destroyed, queues and timers emptied, hooks back to their defaults.
void OSWinResetForTests();
struct OSWinShellRecord {
  const char* verb;
  const char* target;
  bool started;
};
// The shell requests of this run, oldest first (at most 64 kept).
int32_t OSWinShellRequestCount();
OSWinShellRecord OSWinShellRequest(int32_t index);
