#pragma once
// The X window back-end of the toolbox layer: the composed screen (ComposeScreen) shown in one X
// window of the main device's size, and that window's input fed to the event layer through its
// pump (SetEventSourcePump). Xlib stays inside x11_link.cpp; nothing here names an X type.
//
// Showing. Between two passes of an event loop (the pump's loop pass) the screen is composed
// into a picture of its own and the rows that differ from what the window shows are put: at once
// after input, else kX11PresentIntervalMs after the last look, an interval that doubles while the
// screen stays the same, up to kX11IdlePresentIntervalMs (an idle program costs little). An Expose puts the exposed part
// again from that picture, without composing. When the main device changes size the window is
// sized to it; when the user sizes the window, the main device takes the window's size
// (ZMKXSetMainDeviceBounds, so event hook kind 1 is raised).
//
// Input, in the window's coordinates, which are the main device's (global) coordinates:
//   button 1   the toolbox button: SetMouseState, then mouseDown or mouseUp; a press in the
//              menu bar's strip posts a menu selection (kMenuSelectEvt) in place of mouseDown,
//              and while the window is open MenuSelect tracks the bar's menus live
//              (platform/menu_bar.h), the screen put after every change;
//   button 2   the wheel button: a wheel event of 121 when pressed, -121 when released, and
//              VK_MBUTTON; buttons 4 and 5 are wheel events of 120 and -120;
//   button 3   VK_RBUTTON only (the toolbox has one button);
//   motion     SetMouseState;
//   keys       keyDown, autoKey (the key is already down) and keyUp with the character in the
//              low byte and the key code in the next: the toolbox's codes (arrows 0x7B1C left,
//              0x7C1D right, 0x7E1E up, 0x7D1F down; Return 0x240D, Escape 0x351B, ...);
//              a modifier key alone posts nothing;
//   modifiers  Control is the command key and control, Alt (Mod1) option, Shift shift, Lock
//              caps lock (SetKeyModifiers, and so GetKeys and GetAsyncKeyState);
//   focus out  every key and button is taken as released; focus in and out, and the pointer
//              coming and going, are kept (X11ScreenHasFocus, X11ScreenHasPointer);
//   close      the window manager's WM_DELETE_WINDOW calls the close hook;
//   drop       files dragged from another program and dropped on the window (XDND version 5,
//              the data taken as "text/uri-list") call the drop hook with their local paths;
//              URIs that name no local file are left out, and a drop of none calls nothing;
//   lost       when the connection to the server breaks, every key and button is taken as
//              released, the back-end closes itself (the run goes on headless, a line on stderr
//              says so) and calls the close hook.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/quickdraw.h"

constexpr int kX11PresentIntervalMs = 30;
constexpr int kX11IdlePresentIntervalMs = 240;

struct X11ScreenHooks {
  void (*closeRequested)() = nullptr;
  // Files dropped on the window (XDND, "text/uri-list"): the local paths, in the drop's order.
  void (*filesDropped)(const char* const* paths, size_t count) = nullptr;
  // The pointer moved over the window, the mouse state already at its new place.
  void (*pointerMoved)() = nullptr;
};
void SetX11ScreenHooks(const X11ScreenHooks& hooks);

// Opens the display (null or empty: $DISPLAY) and a window of the main device's size, maps it
// and installs the pump. False, with the reason and the display's name in `error`, when the
// display cannot be opened or offers no true-colour visual of 24 bits or more. Open already:
// true.
bool OpenX11Screen(const char* displayName, std::string* error);
// Removes the pump, destroys the window and closes the display.
void CloseX11Screen();
bool IsX11ScreenOpen();
// Whether the window has the keyboard focus, and the pointer is over it (a child of it
// counts as the window); both true while the back-end is closed (headless).
bool X11ScreenHasFocus();
bool X11ScreenHasPointer();

// The X screen's resolution in dots per inch (from its size in pixels and millimetres, rounded).
// False, and nothing written, while the back-end is closed.
bool GetX11ScreenResolution(int16_t* h, int16_t* v);

// Composes the screen and puts what changed now, whatever the interval (false when closed).
bool PresentX11Screen();
// Reads the input the server has sent now (the pump does it on every event call).
void PumpX11Events();
// The X window's id (0 while closed), for tests that look at the window from another client.
uint32_t GetX11WindowId();

// Called after each pump of the window's input: other connections to the server (GLX child
// windows of this window) answer their own events there. Null: none.
void SetX11PumpListener(void (*listener)());

// The name of the display the window is on (as opened: the given name or $DISPLAY); empty
// while closed. Other connections to the same server (GLX) use it.
std::string GetX11DisplayName();

// A picture laid over the composed screen at `where` (global, the picture's port rectangle's
// size) each time the screen is shown, until another is laid or null takes it away: what the
// back-end draws above every window, as its pop-up menus (x11_popup_menu.h). The picture stays
// the caller's; it must outlive its use here.
void SetX11ScreenOverlay(CGrafPtr picture, const Rect* where);
