/*
 * Starts a private Xvfb server and works on its screen as an X client: it finds windows, reads
 * their pixels and sends them events. XvfbServer::Start forks the server and learns its display
 * number through a pipe; XClient::Connect opens that display and has to succeed first, because the
 * other client methods use the connection it stores. Input goes out through XSendEvent to a given
 * window, so the real pointer, keyboard and focus do not move. Methods with a `pass` callback call
 * it between looks, which lets the program's loop run on the test's own thread. Failed X requests
 * are ignored, so they show up as empty images, zero or false.
 */
#include "platform/tests/support/x_test_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace xtest {

namespace {

using Clock = std::chrono::steady_clock;

// A missing file gives an empty string, just like an empty one; Start then reports "no output".
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Display* D(void* p) { return static_cast<Display*>(p); }

// The program's window may go away while the test looks at it: a failed request is an answer.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Takes the first executable Xvfb in PATH order, or looks in /usr/bin and /bin when PATH is unset
// or empty. The full path is needed because execl does not search PATH itself. Empty when there is
// none.
std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path && *path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

// Ends a server started earlier, then starts a new one and waits up to `limit` for its display
// number. True means the number has arrived and display_ is set; on false, `error`, if given,
// holds the reason.
bool XvfbServer::Start(std::string* error, std::chrono::milliseconds limit) {
  Stop();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string exe = FindXvfb();
  if (exe.empty()) return fail("Xvfb is not installed");
  char name[] = "/tmp/kv-xvfb-XXXXXX";
  const int errFd = mkstemp(name);
  if (errFd < 0) return fail("no file for Xvfb's error output");
  // Noted before the next steps can fail, so that Stop can remove the file after an early return
  // too.
  errorFile_ = name;
  int fds[2];
  if (pipe(fds) != 0) {
    close(errFd);
    return fail("no pipe for Xvfb's display number");
  }
  // Only the read end closes on exec. The write end has to stay open in Xvfb, which gets its
  // number through -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Built before the fork: in the child of a process that may have several threads, allocating
  // memory could hang on a lock another thread held.
  const std::string fdText = std::to_string(fds[1]);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the test, even when the test dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl, and then no signal would ever come. A
    // changed parent id gives that away.
    if (getppid() != parent) _exit(126);
    dup2(errFd, 1);
    dup2(errFd, 2);
    // No reset when the last client leaves: a server resetting between two tests refuses the
    // next test's connection for a moment.
    execl(exe.c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves out the exit handlers and stream buffers copied
    // from the test process.
    _exit(127);
  }
  // With this copy open, the read below would not see end of file when the server dies, and the
  // loop would wait out the whole limit.
  close(fds[1]);
  close(errFd);
  if (pid < 0) {
    close(fds[0]);
    return fail("Xvfb cannot be started: no process");
  }
  // Stored before the wait, so that Stop can end a server that gives no number in time.
  pid_ = pid;
  std::string number;
  bool complete = false;
  const auto deadline = Clock::now() + limit;
  while (!complete) {
    // Worked out anew in each round, so output that arrives slowly cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll just goes round again; the check above decides when to give
    // up.
    if (poll(&p, 1, int(left)) <= 0) continue;
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;  // the server ended without a display
    if (c == '\n') {
      // Only the newline completes the number: "99" and a newline become ":99", while digits cut
      // off by end of file might be part of a longer number and do not count.
      complete = !number.empty();
      if (!complete) break;
    } else if (c >= '0' && c <= '9') {
      number.push_back(c);
    }
  }
  close(fds[0]);
  if (!complete) {
    // Read before Stop, which deletes the file.
    const std::string text = ReadText(name);
    Stop();
    return fail("Xvfb did not start: " + (text.empty() ? std::string("no output") : text));
  }
  display_ = ":" + number;
  return true;
}

// Asks with SIGTERM, waits up to five seconds, then uses SIGKILL. The child is reaped either way,
// so no zombie stays behind. Calling it again, or without a server, does nothing.
void XvfbServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the id may be given to another process, so a second Stop must not signal it.
    pid_ = -1;
  }
  if (!errorFile_.empty()) {
    std::remove(errorFile_.c_str());
    errorFile_.clear();
  }
  display_.clear();
}

// Closing the connection also makes the server destroy the windows this client created, such as a
// covering window left on screen.
XClient::~XClient() {
  if (display_) XCloseDisplay(D(display_));
}

bool XClient::Connect(const std::string& display, std::string* error) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) {
    if (error) *error = "cannot connect to the X display " + display;
    return false;
  }
  // Xlib's default handler ends the process on a failed request. The handler holds for the whole
  // process, so it also covers any other X connection opened there.
  XSetErrorHandler(IgnoreXError);
  display_ = d;
  return true;
}

// Looks every 20 ms for a viewable window with exactly this title, at least once even when the
// limit is zero. Only direct children of the root are searched, which is where top-level windows
// stay unless a window manager puts them into frames. Returns 0, which is no window's id, when
// time runs out.
uint32_t XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
  Display* d = D(display_);
  const auto deadline = Clock::now() + limit;
  do {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        // A window can vanish after the tree was listed; the fetch then fails and the search moves
        // on.
        const bool named = XFetchName(d, children[i], &name) && name && title == name;
        if (name) XFree(name);
        XWindowAttributes a;
        if (named && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
          const auto id = uint32_t(children[i]);
          XFree(children);
          return id;
        }
      }
      if (children) XFree(children);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return 0;
}

// Gives the size without the border. Either pointer may be null, and both targets stay as they
// were when the window is gone.
bool XClient::WindowSize(uint32_t window, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(D(display_), window, &a)) return false;
  if (width) *width = a.width;
  if (height) *height = a.height;
  return true;
}

// XQueryTree lists children from bottom to top, so later entries lie above earlier ones. Positions
// are relative to `window`. Children of an unmapped window are left out, as they are not viewable.
// A window that is gone gives an empty list, like one without children.
std::vector<XClient::Child> XClient::MappedChildren(uint32_t window) {
  std::vector<Child> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(D(display_), window, &root, &parent, &children, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(D(display_), children[i], &a) && a.map_state == IsViewable)
      out.push_back({uint32_t(children[i]), a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return out;
}

// An image without pixels means failure. XGetImage refuses a window that is not viewable and a
// rectangle that leaves the window or the screen. Visible child windows are part of the picture.
DecodedPNG XClient::Capture(uint32_t window, int x, int y, int width, int height) {
  DecodedPNG out;
  if (width <= 0 || height <= 0) return out;
  XImage* img = XGetImage(D(display_), window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  // Counts the zero bits below a colour mask: 0xFF0000 gives 16 and 0x00FF00 gives 8. The test for
  // zero keeps an empty mask from looping forever.
  auto shiftOf = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  const int rs = shiftOf(img->red_mask), gs = shiftOf(img->green_mask), bs = shiftOf(img->blue_mask);
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * size_t(height) * 3);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(img, col, row);
      uint8_t* px = &out.rgb[(size_t(row) * size_t(width) + size_t(col)) * 3];
      // Gives the full 0 to 255 range only when each mask is eight bits wide, as on the 24-bit
      // screen Start asks for.
      px[0] = uint8_t((p & img->red_mask) >> rs);
      px[1] = uint8_t((p & img->green_mask) >> gs);
      px[2] = uint8_t((p & img->blue_mask) >> bs);
    }
  }
  XDestroyImage(img);
  return out;
}

// Waits until two captures taken `gap` apart are equal and `accept`, if given, agrees. The last
// capture comes back even if that never happens, so callers have to look at `stable`.
DecodedPNG XClient::CaptureStable(uint32_t window, int x, int y, int width, int height,
                                  const std::function<bool(const DecodedPNG&)>& accept, bool* stable,
                                  std::chrono::milliseconds limit, std::chrono::milliseconds gap) {
  const auto deadline = Clock::now() + limit;
  DecodedPNG last = Capture(window, x, y, width, height);
  if (stable) *stable = false;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(gap);
    DecodedPNG next = Capture(window, x, y, width, height);
    // Two failed captures are both empty and would count as equal, hence the test for pixels.
    const bool same = !next.rgb.empty() && SameImage(last, next);
    last = std::move(next);
    if (same && (!accept || accept(last))) {
      if (stable) *stable = true;
      break;
    }
  }
  return last;
}

// Runs `pass`, then captures from the window's top left at the size of `want`, until the two
// match. The last capture comes back whether it matches or not, so the caller still has to
// compare.
DecodedPNG XClient::CaptureUntil(uint32_t window, const DecodedPNG& want, const std::function<void()>& pass,
                                  std::chrono::milliseconds limit) {
  DecodedPNG got;
  const auto deadline = Clock::now() + limit;
  do {
    // Comes before the capture so that the program can draw first; it runs at least once, whatever
    // the limit.
    pass();
    got = Capture(window, 0, 0, want.width, want.height);
    if (SameImage(got, want)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (Clock::now() < deadline);
  return got;
}

// Puts a plain window of one colour on top and returns once it is painted, or returns 0.
uint32_t XClient::MapCoveringWindow(int x, int y, int width, int height, uint32_t rgb) {
  Display* d = D(display_);
  XSetWindowAttributes attrs{};
  // Keeps a window manager from moving or framing the window.
  attrs.override_redirect = True;
  attrs.background_pixel = rgb;  // the default visual of the test server is 24-bit true colour
  // Selected at creation, so the Expose that mapping causes cannot be missed.
  attrs.event_mask = ExposureMask;
  const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
  if (w == 0) return 0;
  XMapRaised(d, w);
  // The server paints the background before it reports the window exposed.
  XEvent ev;
  // This wait has no limit, so some of the rectangle has to show on screen; a window wholly
  // outside it gets no Expose.
  XWindowEvent(d, w, ExposureMask, &ev);
  XSync(d, False);
  return uint32_t(w);
}

void XClient::DestroyWindow(uint32_t window) {
  XDestroyWindow(D(display_), window);
  // Once this returns the server has removed the window and sent its Expose events to whatever lay
  // beneath.
  XSync(D(display_), False);
}

// False means that the name is unknown or the keyboard has no such key; true says only that the
// event was sent. "a" and "A" give the same key code, so Shift has to be passed in `state`.
bool XClient::SendKey(uint32_t window, const std::string& keyName, unsigned int state, bool press) {
  Display* d = D(display_);
  const KeySym sym = XStringToKeysym(keyName.c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return false;
  XEvent ev{};
  ev.xkey.type = press ? KeyPress : KeyRelease;
  ev.xkey.display = d;
  ev.xkey.window = window;
  ev.xkey.root = DefaultRootWindow(d);
  ev.xkey.time = CurrentTime;
  ev.xkey.x = ev.xkey.y = 1;
  ev.xkey.same_screen = True;
  ev.xkey.state = state;
  ev.xkey.keycode = code;
  // With propagation on, the event goes to clients that selected this kind on the window, or else
  // to the nearest ancestor where one did.
  XSendEvent(d, window, True, press ? KeyPressMask : KeyReleaseMask, &ev);
  XFlush(d);
  return true;
}

// x and y are relative to `window`. By X convention, `state` holds the buttons and modifiers from
// just before the event: a first press comes without its own button's bit, its release with it.
void XClient::SendButton(uint32_t window, unsigned int button, int x, int y, unsigned int state, bool press) {
  Display* d = D(display_);
  XEvent ev{};
  ev.xbutton.type = press ? ButtonPress : ButtonRelease;
  ev.xbutton.display = d;
  ev.xbutton.window = window;
  ev.xbutton.root = DefaultRootWindow(d);
  // CurrentTime is zero and the server does not fill in a real time, so the program cannot tell
  // from these events how far apart two clicks are.
  ev.xbutton.time = CurrentTime;
  ev.xbutton.x = x;
  ev.xbutton.y = y;
  ev.xbutton.same_screen = True;
  ev.xbutton.state = state;
  ev.xbutton.button = button;
  XSendEvent(d, window, True, press ? ButtonPressMask : ButtonReleaseMask, &ev);
  XFlush(d);
}

// For a drag the caller passes the held button in `state`.
void XClient::SendMotion(uint32_t window, int x, int y, unsigned int state) {
  Display* d = D(display_);
  XEvent ev{};
  ev.xmotion.type = MotionNotify;
  ev.xmotion.display = d;
  ev.xmotion.window = window;
  ev.xmotion.root = DefaultRootWindow(d);
  ev.xmotion.time = CurrentTime;
  ev.xmotion.x = x;
  ev.xmotion.y = y;
  ev.xmotion.same_screen = True;
  ev.xmotion.state = state;
  // Sent under PointerMotionMask, so a program that selected only button motion does not get it.
  XSendEvent(d, window, True, PointerMotionMask, &ev);
  XFlush(d);
}

// Tells the program about a focus change without moving the server's focus. `inferior` marks a
// move between the window and one of its own children, where the focus stays within the window.
void XClient::SendFocus(uint32_t window, bool in, bool inferior) {
  Display* d = D(display_);
  XEvent ev{};
  ev.xfocus.type = in ? FocusIn : FocusOut;
  ev.xfocus.display = d;
  ev.xfocus.window = window;
  ev.xfocus.mode = NotifyNormal;
  ev.xfocus.detail = inferior ? NotifyInferior : NotifyNonlinear;
  XSendEvent(d, window, True, FocusChangeMask, &ev);
  XFlush(d);
}

// As for focus: the pointer stays where it is, and `inferior` stands for crossing between the
// window and its own child.
void XClient::SendCrossing(uint32_t window, bool enter, bool inferior) {
  Display* d = D(display_);
  XEvent ev{};
  ev.xcrossing.type = enter ? EnterNotify : LeaveNotify;
  ev.xcrossing.display = d;
  ev.xcrossing.window = window;
  ev.xcrossing.root = DefaultRootWindow(d);
  ev.xcrossing.time = CurrentTime;
  ev.xcrossing.mode = NotifyNormal;
  ev.xcrossing.detail = inferior ? NotifyInferior : NotifyNonlinear;
  ev.xcrossing.same_screen = True;
  XSendEvent(d, window, True, enter ? EnterWindowMask : LeaveWindowMask, &ev);
  XFlush(d);
}

// The message a window manager sends when the user closes a window; the program decides what to do
// with it.
void XClient::SendDeleteWindow(uint32_t window) {
  Display* d = D(display_);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty mask the event goes to the client that created the window, whatever events it
  // selected.
  XSendEvent(d, window, False, NoEventMask, &ev);
  XFlush(d);
}

// Plays the source side of an XDND drag: enter, position, wait for the status, drop, hand over the
// list when asked, wait for the finish. Both waits have a `limit` of their own, so the call can
// take twice that. What the program never answered keeps its starting value in the result.
XClient::DropResult XClient::DropUriList(uint32_t target, const std::string& uriList,
                                        const std::function<void()>& pass, std::chrono::milliseconds limit) {
  Display* d = D(display_);
  DropResult r;
  const Atom aware = XInternAtom(d, "XdndAware", False), enter = XInternAtom(d, "XdndEnter", False),
             position = XInternAtom(d, "XdndPosition", False), status = XInternAtom(d, "XdndStatus", False),
             drop = XInternAtom(d, "XdndDrop", False), finished = XInternAtom(d, "XdndFinished", False),
             selection = XInternAtom(d, "XdndSelection", False), copy = XInternAtom(d, "XdndActionCopy", False),
             uris = XInternAtom(d, "text/uri-list", False);
  {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success && data) {
      // Xlib hands out format 32 properties as an array of long, even where long has 64 bits, so
      // reading it as long is right.
      if (n == 1 && format == 32) r.awareVersion = *reinterpret_cast<long*>(data);
      XFree(data);
    }
  }
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  // The program fetches the list by converting this selection, so it has to be owned before the
  // first message goes out. The source window is never mapped; it only owns the selection and
  // receives the replies.
  XSetSelectionOwner(d, selection, source, CurrentTime);
  // Each of these messages carries the source window first, which is where the program sends its
  // answers.
  auto send = [&](Atom type, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(source);
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &ev);
    XFlush(d);
  };
  // Our events until `done` holds or the limit passes, the program's loop run between looks.
  const auto until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      pass();
      // XNextEvent blocks on an empty queue, so only events already there are taken and `pass`
      // soon gets its turn again.
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == ClientMessage && ev.xclient.window == source) {
          // The lowest bit tells whether the target would take the drop here.
          if (ev.xclient.message_type == status) r.statusAccepted = (ev.xclient.data.l[1] & 1) != 0;
          if (ev.xclient.message_type == finished) {
            r.finished = true;
            r.finishedAccepted = (ev.xclient.data.l[1] & 1) != 0;
          }
        } else if (ev.type == SelectionRequest && ev.xselectionrequest.owner == source) {
          const XSelectionRequestEvent& q = ev.xselectionrequest;
          XEvent reply{};
          reply.xselection.type = SelectionNotify;
          reply.xselection.requestor = q.requestor;
          reply.xselection.selection = q.selection;
          reply.xselection.target = q.target;
          reply.xselection.time = q.time;
          // None means refusal. The reply goes out in either case, as the program may be waiting
          // for it; only text/uri-list with a property to put it in gets data.
          reply.xselection.property = None;
          if (q.target == uris && q.property != None) {
            r.dataRequested = true;
            // The data has to be in the property before the notify event tells the program to read
            // it.
            XChangeProperty(d, q.requestor, q.property, uris, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
            reply.xselection.property = q.property;
          }
          XSendEvent(d, q.requestor, False, NoEventMask, &reply);
          XFlush(d);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // The top byte holds the protocol version, 5. The lowest bit is clear, so the offered types are
  // those in the message itself: just text/uri-list.
  send(enter, 5L << 24, long(uris), 0, 0);
  // The position is in root coordinates, x in the upper 16 bits and y in the lower: (10, 10) is
  // sent as 655370.
  send(position, 0, (10L << 16) | 10L, CurrentTime, long(copy));
  bool statusSeen = false;
  // Only an acceptance ends this wait early; after a refusal it runs to the limit.
  until([&] { return statusSeen = statusSeen || r.statusAccepted; });
  send(drop, 0, CurrentTime, 0, 0);
  until([&] { return r.finished; });
  // Also gives up the selection, so it has to come after the wait in which the program fetches the
  // data.
  XDestroyWindow(d, source);
  XSync(d, False);
  return r;
}

// A window that is mapped inside an unmapped parent counts as not mapped, and so does one that is
// gone.
bool XClient::IsMapped(uint32_t window) {
  XWindowAttributes a;
  return XGetWindowAttributes(D(display_), window, &a) && a.map_state == IsViewable;
}

void XClient::ResizeWindow(uint32_t window, int width, int height) {
  XResizeWindow(D(display_), window, unsigned(width), unsigned(height));
  // The server has handled the request by now, but the program still has to run its loop to learn
  // of the new size and redraw.
  XSync(D(display_), False);
}

// Returns when the server has handled this client's requests; it does not mean that the program
// has dealt with the events sent to it. False keeps events already queued.
void XClient::Sync() { XSync(D(display_), False); }

// The sizes have to be compared too: 2 x 3 and 3 x 2 pixels take the same number of bytes.
bool SameImage(const DecodedPNG& a, const DecodedPNG& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// A pixel counts once, however many of its components differ. Images of different size give the
// largest size_t, so a check for "at most n" fails on them as well.
size_t DifferingPixels(const DecodedPNG& a, const DecodedPNG& b) {
  if (a.width != b.width || a.height != b.height) return size_t(-1);
  size_t n = 0;
  // The bound comes from `a` alone, so `b` has to hold all the pixels its size promises.
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  return n;
}

}  // namespace xtest
