#pragma once
// The Xlib side of the X window back-end (x11_screen.cpp is the toolbox side): one connection and
// one window, its input as plain records and pictures put into it. Xlib's names (Region, Window,
// Cursor, ...) clash with the toolbox's, so the two sides never share a translation unit and
// nothing here names an X type. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace x11link {

// X's modifier bits, as the input records carry them.
enum : unsigned int { kShift = 1u << 0, kLock = 1u << 1, kControl = 1u << 2, kMod1 = 1u << 3 };

struct Input {
  // kLost: the connection to the server broke; nothing more comes and Close must follow.
  // kFocusIn/kFocusOut: the window took or lost the keyboard focus; kEnter/kLeave: the pointer
  // came into or left it. `inferior` marks a change to or from one of the window's own children.
  // kDrop: files were dropped on the window (XDND); `paths` holds their local paths.
  enum Kind { kNone, kKey, kButton, kMotion, kExpose, kConfigure, kClose, kFocusOut, kLost, kFocusIn, kEnter, kLeave, kDrop };
  Kind kind = kNone;
  bool press = false;        // key and button
  int x = 0, y = 0;          // pointer (key, button, motion) or the rectangle's corner (expose)
  int width = 0, height = 0; // expose rectangle; configure: the window's new size
  unsigned int state = 0;    // X's modifier bits before the event
  unsigned int button = 0;
  unsigned int keycode = 0;  // X's key code
  // Keys: the toolbox's character and key code (translated false when it has none), the system's
  // virtual key (0 for none), and for a modifier key its X bit (modifierKey set).
  bool translated = false;
  uint8_t charCode = 0, keyCode = 0, virtualKey = 0;
  bool modifierKey = false;
  unsigned int modifierBit = 0;
  bool inferior = false;
  std::vector<std::string> paths;
};

// Opens the display (null or empty: $DISPLAY) and an unmapped window of the size; false with the
// reason, the display's name in it.
bool Open(const char* displayName, int width, int height, std::string* error);
void Map();
void Close();
bool IsOpen();

// The next input the server has sent, without waiting; false when there is none.
bool NextInput(Input* out);

// Asks the window to take this size (the answer comes as a configure input).
void RequestSize(int width, int height);
int WindowWidth();   // as the server last reported it
int WindowHeight();

// Puts the rectangle (x, y, w, h) of a picture of width x height words 0x00RRGGBB into the
// window at the same place, and sends it.
void Put(const uint32_t* pixels, int width, int height, int x, int y, int w, int h);

bool Resolution(int16_t* h, int16_t* v);
uint32_t WindowId();

}  // namespace x11link
