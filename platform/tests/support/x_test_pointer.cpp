#include "platform/tests/support/x_test_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

void XTestPointer::Sync() {
  if (display_) XSync(D(display_), False);
}

}  // namespace xtest
