#pragma once
// An X server for one test and a client that looks at it from outside the program, shared by the
// tests of the X window back-end and of the program's windows under X.
//
// XvfbServer starts "Xvfb -displayfd N -screen 0 1280x1024x24 -nolisten tcp": the server picks a
// free display number itself and writes it to the descriptor once it accepts clients, so tests
// running at once never share a display and no test waits a fixed time. Stop (and the
// destructor) ends it. XClient is a second connection that finds windows, reads their pixels
// back (XGetImage), lays windows over them and sends them input as a window manager or a user
// would. Xlib stays inside x_test_display.cpp.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/png_codec.h"

namespace xtest {

// The path of Xvfb found on PATH; empty when it is not installed.
std::string FindXvfb();

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  // False, with the reason and the server's own error output in `error`, when the server
  // cannot be started or has not given its display within `limit`.
  bool Start(std::string* error, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void Stop();
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string errorFile_;
};

// X's modifier bits as key and button events carry them.
enum : unsigned int { kXShift = 1u << 0, kXLock = 1u << 1, kXControl = 1u << 2, kXMod1 = 1u << 3 };

class XClient {
 public:
  XClient() = default;
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  bool Connect(const std::string& display, std::string* error);

  // The first mapped top-level window named `title`, waited for up to `limit`; 0 when none.
  uint32_t WaitForWindow(const std::string& title, std::chrono::milliseconds limit);
  bool WindowSize(uint32_t window, int* width, int* height);
  // The mapped child windows of a window, each with its place and size in the window.
  struct Child {
    uint32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::vector<Child> MappedChildren(uint32_t window);
  // The pixels of a rectangle of the window as RGB rows; an empty image when it cannot be read.
  DecodedPNG Capture(uint32_t window, int x, int y, int width, int height);
  // Captures until two captures in a row, `gap` apart, are equal and `accept` takes them;
  // the last capture, and `stable` false when `limit` passed first.
  DecodedPNG CaptureStable(uint32_t window, int x, int y, int width, int height,
                           const std::function<bool(const DecodedPNG&)>& accept, bool* stable,
                           std::chrono::milliseconds limit = std::chrono::seconds(20),
                           std::chrono::milliseconds gap = std::chrono::milliseconds(100));
  // Runs `pass` (one pass of the program's event loop) and captures the window's top-left
  // want.width x want.height pixels until they equal `want` or `limit` passes; the last capture.
  DecodedPNG CaptureUntil(uint32_t window, const DecodedPNG& want, const std::function<void()>& pass,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

  // A top-level window of one colour (0xRRGGBB) laid over the given rectangle of the root,
  // returned once it is mapped and painted; 0 on failure.
  uint32_t MapCoveringWindow(int x, int y, int width, int height, uint32_t rgb);
  void DestroyWindow(uint32_t window);  // returns once the server has done it

  // Input as the server would deliver it to the window (sent events): a key by its X name
  // ("q", "Left", "Escape"), a button with the pointer at (x, y) in the window, a motion.
  bool SendKey(uint32_t window, const std::string& keyName, unsigned int state, bool press);
  void SendButton(uint32_t window, unsigned int button, int x, int y, unsigned int state, bool press);
  void SendMotion(uint32_t window, int x, int y, unsigned int state);
  // Focus taken or lost (FocusIn/FocusOut) and the pointer coming or going (EnterNotify/
  // LeaveNotify); `inferior` for a change to or from a child of the window.
  void SendFocus(uint32_t window, bool in, bool inferior);
  void SendCrossing(uint32_t window, bool enter, bool inferior);
  // The window manager's close request (WM_PROTOCOLS with WM_DELETE_WINDOW).
  void SendDeleteWindow(uint32_t window);
  // A drag from a source window of this client dropped on `target` (XDND version 5) offering
  // `uriList` as "text/uri-list": enter, position, drop, the data on request, until the
  // target's XdndFinished. `pass` runs the program's event loop between looks. The target's
  // XdndAware version (0 without one), its status answer and its finished answer are recorded.
  struct DropResult {
    long awareVersion = 0;
    bool statusAccepted = false;
    bool finished = false;
    bool finishedAccepted = false;
    bool dataRequested = false;
  };
  DropResult DropUriList(uint32_t target, const std::string& uriList, const std::function<void()>& pass,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool IsMapped(uint32_t window);
  // Sizes another client's window, as a user dragging its frame would.
  void ResizeWindow(uint32_t window, int width, int height);
  void Sync();

 private:
  void* display_ = nullptr;  // Display*
};

bool SameImage(const DecodedPNG& a, const DecodedPNG& b);
// How many pixels of two pictures differ (the most a size_t holds when their sizes do), for
// failure messages.
size_t DifferingPixels(const DecodedPNG& a, const DecodedPNG& b);

}  // namespace xtest
