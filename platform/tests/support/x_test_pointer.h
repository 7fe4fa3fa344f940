#pragma once
// The pointer of a test's X server driven through its XTest extension: the moves and buttons
// arrive as a user's would, through the server's own input path (grabs, pointer position,
// button state), not as events sent to one window. Xlib and XTest stay inside
// x_test_pointer.cpp.
#include <cstdint>
#include <string>

namespace xtest {

class XTestPointer {
 public:
  XTestPointer() = default;
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;
  ~XTestPointer();

  // False with the reason when the display cannot be opened or has no XTest extension.
  bool Connect(const std::string& display, std::string* error);
  // Moves the pointer to (x, y) of the window; false when the window cannot be placed.
  bool MoveTo(uint32_t window, int x, int y);
  void Button(unsigned int button, bool press);
  // A key of the keyboard by its keysym (XK_Return, XK_Escape, 'o'), pressed or released.
  void Key(unsigned long keysym, bool press);
  // Types a string of printable ASCII as key presses and releases, holding Shift for the
  // characters the keyboard gives on its shifted level ("A", "_", ":"); false, with nothing
  // typed, when the keyboard has no key for one of them.
  bool Type(const std::string& text);
  // Waits until the server has handled everything sent so far.
  void Sync();

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace xtest
