#pragma once
// The native-window layer's records, shared by its own sources only (platform/oswin/*.cpp).
#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"

#include <string>
#include <vector>

struct WindowRecord;

namespace oswin {

// A built-in window class: its default procedure and the background its WM_ERASEBKGND paints
// (a system colour index + 1; 0 paints nothing).
struct WindowClass {
  const char* name;
  WNDPROC proc;
  int32_t background;
  bool doubleClicks = false;  // a second press soon on the same window comes as WM_LBUTTONDBLCLK
};

// The control-specific state a class keeps with a window (controls.cpp); freed with it.
struct ClassData {
  virtual ~ClassData() = default;
};

}  // namespace oswin

struct OSWindow {
  uint32_t magic = 0;
  const oswin::WindowClass* cls = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;   // null for top-level windows
  HWND owner = nullptr;    // top-level windows: the owner given at creation
  std::vector<HWND> children;  // z-order: the first is on top
  RECT rect{};             // child: parent client coordinates; top-level: screen coordinates
  WNDPROC proc = nullptr;
  bool destroying = false;
  bool invalid = false;    // something to paint
  bool erase = false;      // WM_ERASEBKGND at the next BeginPaint
  RECT invalidRect{};      // client coordinates, while invalid
  // Hosting: the toolbox window whose port this top-level window draws into, and for the handle
  // of a toolbox window itself, the toolbox window it stands for.
  WindowRecord* host = nullptr;
  WindowRecord* standsFor = nullptr;
  int32_t hostFlags = 0;
  int32_t hostOptions = 0;
  // Dialogs.
  bool isDialog = false;
  DLGPROC dlgProc = nullptr;
  LONG_PTR dlgResult = 0;
  LONG_PTR dlgUser = 0;
  bool ended = false;
  INT_PTR endCode = 0;
  void* font = nullptr;  // HFONT of WM_SETFONT
  oswin::ClassData* data = nullptr;
};

namespace oswin {

constexpr uint32_t kMagic = 0x4B56574E;  // "KVWN"

bool Live(HWND h);
const WindowClass* FindClass(const char* name);
void RegisterBuiltInClass(const WindowClass* cls);
// The window's client top-left in screen coordinates.
POINT ClientOrigin(HWND h);
// The top-level ancestor (h itself for a top-level window).
HWND TopLevelOf(HWND h);
// The deepest visible, enabled-or-not child of h (h itself when none) under a client point of h.
HWND ChildAtPoint(HWND h, POINT client);
// Paints every invalid window of the tree, parents before children.
void PaintTree(HWND h);
// Called by the hosting when a toolbox window goes.
void ForgetToolboxWindow(WindowRecord* w);
// The list of top-level windows, oldest first.
const std::vector<HWND>& TopLevels();
uint32_t Now();
// Loop-pass hooks of the other sources: painting hosted windows and routing the mouse.
void HostingPass();
// Makes sure the toolbox's event loop runs our pass (registered on first use).
void EnsureLoopHook();
void OffsetRectBy(RECT* r, LONG dx, LONG dy);
bool OSWinHasTimers();
void RegisterControlClasses();  // controls.cpp
void RegisterComboBoxClass();   // combo_box.cpp
void ResetHostingForTests();
// The resource file of the executable's module (dialog templates, pictures); -1 when not set.
int16_t ModuleResFile();
// TrackMouseEvent's window, and its end.
HWND TrackedWindow();
void EndTracking();
// hosting.cpp: a hosting (or stood-for) toolbox window loses its native window; dispose: the
// toolbox window goes too. The hit answer of the default procedure of a toolbox window's handle.
void OSWinHostGone(WindowRecord* w, bool dispose);
LRESULT OSWinToolboxHitTest(WindowRecord* w, LONG x, LONG y);
// The pre-translation hook's look at a message about to be delivered (windows_core.cpp).
bool OSWinPreTranslate(MSG* msg);
// The system colours (gdi.cpp).
COLORREF SysColor(int32_t index);

// The drawing surface of a window: the port of its host and the window's client origin in that
// port's local coordinates; false when the window is not hosted (nothing is drawn).
bool SurfaceOf(HWND h, GrafPtr* port, POINT* origin, RECT* clip);

}  // namespace oswin
