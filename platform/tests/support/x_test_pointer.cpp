/*
 * Drives the pointer and keyboard of an X server over a connection of its own, through XTest
 * requests that the server handles as input from a device. Connect keeps the connection only once
 * the server has answered for the extension; until then MoveTo and Type return false and the other
 * calls do nothing. The calls that send input flush it, so it leaves at once, but only Sync waits
 * until the server has processed it.
 */
#include "platform/tests/support/x_test_pointer.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <utility>
#include <vector>

namespace xtest {

namespace {
Display* D(void* p) { return static_cast<Display*>(p); }
}  // namespace

XTestPointer::~XTestPointer() {
  if (display_) XCloseDisplay(D(display_));
}

bool XTestPointer::Connect(const std::string& display, std::string* error) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) {
    if (error) *error = "cannot open the display " + display;
    return false;
  }
  int event = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &err, &major, &minor)) {
    if (error) *error = "the server of " + display + " has no XTest extension";
    XCloseDisplay(d);
    return false;
  }
  display_ = d;
  return true;
}

bool XTestPointer::MoveTo(uint32_t window, int x, int y) {
  Display* d = D(display_);
  if (d == nullptr) return false;
  int rx = 0, ry = 0;
  ::Window child = 0;
  // The motion request takes root coordinates, so the server converts them: with the window's
  // origin at (100, 50), its point (7, 3) becomes (107, 53).
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child)) return false;
  XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
  XFlush(d);
  return true;
}

void XTestPointer::Button(unsigned int button, bool press) {
  Display* d = D(display_);
  if (d == nullptr) return;
  XTestFakeButtonEvent(d, button, press ? True : False, CurrentTime);
  XFlush(d);
}

void XTestPointer::Key(unsigned long keysym, bool press) {
  Display* d = D(display_);
  if (d == nullptr) return;
  const KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
  if (code == 0) return;
  XTestFakeKeyEvent(d, code, press ? True : False, CurrentTime);
  XFlush(d);
}

bool XTestPointer::Type(const std::string& text) {
  Display* d = D(display_);
  if (d == nullptr) return false;
  // Every key worked out before any is pressed, so that a string the keyboard cannot type
  // leaves the field as it was.
  std::vector<std::pair<KeyCode, bool>> keys;  // the key and whether Shift is held for it
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
    const KeySym sym = u;  // the printable ASCII keysyms are their characters' codes
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    // Level 0 is the key alone and level 1 the key with Shift: on a US layout 'a' matches at level
    // 0 and 'A' at level 1 of the same key.
    if (XkbKeycodeToKeysym(d, code, 0, 0) == sym)
      keys.emplace_back(code, false);
    else if (XkbKeycodeToKeysym(d, code, 0, 1) == sym)
      keys.emplace_back(code, true);
    else
      return false;
  }
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  for (const auto& [code, shifted] : keys) {
    // Shift goes down and up around each shifted key, so the next character starts without it.
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
  }
  XFlush(d);
  return true;
}

void XTestPointer::Sync() {
  if (display_) XSync(D(display_), False);
}

}  // namespace xtest
