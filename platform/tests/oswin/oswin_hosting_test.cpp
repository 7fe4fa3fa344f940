#include "platform/tests/oswin/oswin_fixture.h"
#include "platform/oswin/native_controls.h"
#include "platform/oswin/toolbox_bridge.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace oswintest;

namespace {

class OSWinHostingTest : public OSWinTest {
 protected:
  // A native top-level window at (100, 80) of 200 x 120 with two children, hosted.
  void SetUp() override {
    OSWinTest::SetUp();
    top_ = Top("top", 100, 80, 200, 120);
    left_ = Child(top_, "left", 1, 10, 10, 50, 30);
    right_ = Child(top_, "right", 2, 100, 10, 50, 30);
    host_ = ZMKXCreateSubclassedWindow(top_, 0, 0);
    ASSERT_NE(host_, nullptr);
    Log().clear();
  }
  static void Click(int16_t h, int16_t v) {
    SetMouseState(Point{v, h}, true);
    PostEvent(mouseDown, 0);
    SetMouseState(Point{v, h}, false);
    PostEvent(mouseUp, 0);
  }
  // The toolbox loop taking the queued input (a hosted window's share never reaches it).
  static int TakeInput() {
    EventRecord e;
    int left = 0;
    while (GetNextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask, &e)) ++left;
    return left;
  }
  HWND top_ = nullptr, left_ = nullptr, right_ = nullptr;
  WindowPtr host_ = nullptr;
};

TEST_F(OSWinHostingTest, TheToolboxWindowTakesTheNativeWindowsPlaceAndSize) {
  EXPECT_TRUE(ZMKXWinIsWindowSubclassed(host_));
  EXPECT_EQ(ZMKXGetSubclassedNativeWindow(host_), top_);
  EXPECT_EQ(OSWinHandle(ZMKXGetNativeWindowHandle(host_)), top_);
  EXPECT_EQ(OSWinToolboxWindowOf(right_), host_);
  const Rect b = (**host_->contRgn).rgnBBox;
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 80);
  EXPECT_EQ(b.right - b.left, 200);
  EXPECT_EQ(b.bottom - b.top, 120);
  EXPECT_EQ(ZMKXCreateSubclassedWindow(top_, 0, 0), nullptr);  // hosted already
  EXPECT_EQ(ZMKXCreateSubclassedWindow(left_, 0, 0), nullptr);  // not a top-level window
  // Dragging the toolbox window moves the native one with it.
  MoveWindow(host_, 300, 200, false);
  POINT p{0, 0};
  ClientToScreen(right_, &p);
  EXPECT_EQ(p.x, 300 + 100);
  EXPECT_EQ(p.y, 200 + 10);
}

TEST_F(OSWinHostingTest, AClickBecomesButtonMessagesToTheChildUnderIt) {
  Click(100 + 100 + 7, 80 + 10 + 5);
  EventRecord e;
  // The toolbox's loop does not see the click: it went to the native window.
  EXPECT_FALSE(GetNextEvent(mDownMask | mUpMask, &e));
  const auto seq = Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(seq, (std::vector<std::string>{Tag("right", WM_LBUTTONDOWN), Tag("right", WM_LBUTTONUP)}));
  for (const Seen& s : Log())
    if (s.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(s.l), 7);
      EXPECT_EQ(GET_Y_LPARAM(s.l), 5);
      EXPECT_EQ(s.w, WPARAM(MK_LBUTTON));
    }
}

TEST_F(OSWinHostingTest, TheCaptureWindowTakesAPressAnywhereAndADisabledChildNone) {
  SetCapture(left_);
  Click(100 + 100 + 7, 80 + 10 + 5);
  TakeInput();
  EXPECT_EQ(Sequence({WM_LBUTTONDOWN}), (std::vector<std::string>{Tag("left", WM_LBUTTONDOWN)}));
  ReleaseCapture();
  Log().clear();
  EnableWindow(right_, FALSE);
  Click(100 + 100 + 7, 80 + 10 + 5);
  TakeInput();
  EXPECT_TRUE(Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(OSWinHostingTest, AClickOutsideTheContentStaysWithTheToolbox) {
  Click(50, 50);  // on the desk
  EventRecord e;
  EXPECT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(Sequence({WM_LBUTTONDOWN}).empty());
}

TEST_F(OSWinHostingTest, KeysGoToTheFocusOfTheFrontHostedWindow) {
  SelectWindow(host_);
  SetFocus(left_);
  Log().clear();
  PostEvent(keyDown, 'a');
  PostEvent(keyDown, 0x08);
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : Log())
    if (s.who == "left" && (s.msg == WM_KEYDOWN || s.msg == WM_CHAR)) got.push_back({s.msg, s.w});
  const std::vector<std::pair<UINT, WPARAM>> want{
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x08}};
  EXPECT_EQ(got, want);
}

TEST_F(OSWinHostingTest, MouseMovesAndTheLeaveOfATrackedChild) {
  SetMouseState(Point{80 + 15, 100 + 15}, false);
  OSWinRunPass();
  ASSERT_EQ(Sequence({WM_MOUSEMOVE}), (std::vector<std::string>{Tag("left", WM_MOUSEMOVE)}));
  TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, left_, 0};
  EXPECT_TRUE(TrackMouseEvent(&t));
  SetMouseState(Point{80 + 15, 100 + 105}, false);
  OSWinRunPass();
  EXPECT_EQ(Sequence({WM_MOUSELEAVE, WM_MOUSEMOVE}),
            (std::vector<std::string>{Tag("left", WM_MOUSEMOVE), Tag("left", WM_MOUSELEAVE), Tag("right", WM_MOUSEMOVE)}));
  OSWinRunPass();  // no move, nothing new
  EXPECT_EQ(Sequence({WM_MOUSEMOVE}).size(), 2u);
}

TEST_F(OSWinHostingTest, EachSideGoesWithTheOther) {
  DisposeWindow(host_);
  EXPECT_FALSE(IsWindow(top_));
  EXPECT_FALSE(IsWindow(right_));
  HWND again = Top("again", 0, 40, 50, 50);
  WindowPtr w = ZMKXCreateSubclassedWindow(again, 0, 0);
  ASSERT_NE(w, nullptr);
  DestroyWindow(again);
  EXPECT_FALSE(IsValidWindowPtr(w));
}

TEST_F(OSWinHostingTest, TheNextToolboxWindowHostsTheCreationSubclassWindow) {
  HWND prefs = Top("prefs", 0, 0, 120, 90, 0);
  EXPECT_TRUE(ZMKXSetCreationSubclassWin(prefs, 1, 0));
  Rect b{200, 300, 250, 350};
  WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, noGrowDocProc, kFirstWindowOfClass(), false, 0);
  EXPECT_EQ(ZMKXGetSubclassedNativeWindow(w), prefs);
  const Rect c = (**w->contRgn).rgnBBox;
  EXPECT_EQ(c.left, 300);  // the toolbox window keeps its place and takes the native size
  EXPECT_EQ(c.top, 200);
  EXPECT_EQ(c.right - c.left, 120);
  EXPECT_EQ(c.bottom - c.top, 90);
  // Only the next one.
  WindowPtr other = NewCWindow(nullptr, &b, nullptr, true, noGrowDocProc, kFirstWindowOfClass(), false, 0);
  EXPECT_FALSE(ZMKXWinIsWindowSubclassed(other));
}

// ---- Native handles of toolbox windows ----

LRESULT gAnswer = HTNOWHERE;
LRESULT EdgeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCHITTEST) {
    Log().push_back({"edge", m, w, l});
    return gAnswer;
  }
  return DefWindowProcA(h, m, w, l);
}

// A recording window that asks for tracking sizes of at least 150 x 100 and at most gMaxTrack.
POINT gMaxTrack{260, 400};
LRESULT MinMaxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(l);
    info->ptMinTrackSize = POINT{150, 100};
    info->ptMaxTrackSize = gMaxTrack;
    return 0;
  }
  return RecordingProc(h, m, w, l);
}

TEST_F(OSWinHostingTest, GrowingAHostedWindowKeepsToTheTrackingSizesItAsksFor) {
  // The 200 x 120 window's size box corner is at (300, 200); GrowWindow's limits are offered
  // as 64 x 64 to 32767 x 32767. Each case: where the mouse ends, then the size grown to.
  const Rect offered{64, 64, 32767, 32767};
  auto grow = [&](int16_t h, int16_t v) {
    SetMouseState(Point{v, h}, false);
    return GrowWindow(host_, Point{200, 300}, &offered);
  };
  auto size = [](int w, int h) { return int32_t(h) << 16 | w; };
  // The hosted window keeps the default answer: the offered limits stand.
  EXPECT_EQ(grow(150, 130), size(64, 64));
  EXPECT_EQ(grow(350, 260), size(250, 180));
  SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MinMaxProc));
  EXPECT_EQ(grow(150, 130), size(150, 100));  // 50 x 50 asked: its minimum
  EXPECT_EQ(grow(500, 700), size(260, 400));  // 400 x 620 asked: its maximum
  EXPECT_EQ(grow(320, 250), size(220, 170));  // within: as the mouse goes
  // A maximum below the minimum is read as the minimum.
  gMaxTrack = POINT{90, 50};
  EXPECT_EQ(grow(500, 700), size(150, 100));
  gMaxTrack = POINT{260, 400};
  // Windows that host nothing are not asked.
  Rect plain = offered;
  Rect bounds{10, 10, 50, 50};
  WindowPtr other = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  OSWinGrowLimits(other, &plain);
  EXPECT_EQ(plain.left, 64);
  EXPECT_EQ(plain.bottom, 32767);
  DisposeWindow(other);
}

TEST_F(OSWinTest, FindWindowAsksAReplacedProcedureOfAToolboxWindowsHandle) {
  Rect back{100, 100, 300, 300};
  WindowPtr behind = NewCWindow(nullptr, &back, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  Rect front{150, 150, 250, 250};
  WindowPtr w = NewCWindow(nullptr, &front, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  const intptr_t handle = ZMKXGetNativeWindowHandle(w);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(ZMKXGetNativeWindowHandle(w), handle);  // made once
  WindowPtr found = nullptr;
  const Point inside{200, 200};
  EXPECT_EQ(FindWindow(inside, &found), inContent);
  EXPECT_EQ(found, w);
  // Its default procedure answers as the toolbox does.
  EXPECT_EQ(SendMessageA(OSWinHandle(handle), WM_NCHITTEST, 0, MAKELPARAM(200, 200)), HTCLIENT);
  SetWindowLongPtrA(OSWinHandle(handle), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EdgeProc));
  struct Case {
    LRESULT answer;
    int16_t part;
    bool isFront;
  } cases[] = {
      {HTBOTTOM, inGrow, true}, {HTTOP, inGrow, true},        {HTCLIENT, inContent, true},
      {HTCAPTION, inDrag, true}, {HTCLOSE, inGoAway, true},   {HTTRANSPARENT, inContent, false},
      {HTNOWHERE, inContent, false},
  };
  for (const Case& c : cases) {
    gAnswer = c.answer;
    Log().clear();
    found = nullptr;
    EXPECT_EQ(FindWindow(inside, &found), c.part) << c.answer;
    EXPECT_EQ(found, c.isFront ? w : behind) << c.answer;
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].l, MAKELPARAM(200, 200));  // the point in global coordinates, x first
  }
  DisposeWindow(w);
  EXPECT_FALSE(IsWindow(OSWinHandle(handle)));
}

TEST_F(OSWinTest, TheMainWindowIsTheDesktopUntilOneIsSet) {
  EXPECT_EQ(OSKGetMainWin(), GetDesktopWindow());
  Rect b{40, 0, 400, 600};
  WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  OSKSetMainWin(w);
  EXPECT_EQ(OSKGetMainWin(), OSWinHandle(ZMKXGetNativeWindowHandle(w)));
  RECT r;
  GetClientRect(OSKGetMainWin(), &r);
  EXPECT_EQ(r.right, 600);
  EXPECT_EQ(r.bottom, 360);
  DisposeWindow(w);
  EXPECT_EQ(OSKGetMainWin(), GetDesktopWindow());
}

// A native window answering the toolbox's help request (notification 100) for its left control:
// kind 1 its help text, kind 3 a context string; the right control has none.
LRESULT HelpAnsweringProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* request = reinterpret_cast<ZMKXWrappedWindowRequest*>(l);
    if (request->hdr.code != kZMKXWrappedWindowRequestCode || request->hdr.hwndFrom != h) return 0;
    request->buffer[0] = '\0';
    if (request->controlId != 1) return 1;
    const char* text = request->kind == 1 ? "Left control help" : request->kind == 3 ? "left.ctx" : "";
    std::snprintf(request->buffer, size_t(request->bufferSize), "%s", text);
    if (text[0]) request->result = request->kind == 1 ? 5 : 7;
    return 1;
  }
  return RecordingProc(h, m, w, l);
}

TEST_F(OSWinHostingTest, TheControlUnderALocalPointAndItsRectangle) {
  struct Case {
    Point local;
    int16_t id;
  };
  const Case cases[] = {
      {Point{20, 20}, 1},   // inside left
      {Point{10, 10}, 1},   // its first pixel
      {Point{20, 60}, -1},  // one right of left: the native window's background
      {Point{39, 149}, 2},  // right's last pixel
      {Point{5, 5}, -1},
  };
  for (const Case& c : cases) {
    int16_t sub = 9;
    EXPECT_EQ(ZMKXWinGetNativeControlID(host_, c.local, &sub), c.id) << c.local.h << "," << c.local.v;
    EXPECT_EQ(sub, 0);
  }
  const Rect r = ZMKXWinGetNativeControlRect(host_, 2);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 150);
  EXPECT_EQ(r.bottom, 40);
  const Rect none = ZMKXWinGetNativeControlRect(host_, 77);
  EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
  // A toolbox window that hosts nothing has no native controls.
  const Rect b{10, 10, 60, 60};
  WindowPtr plain = NewCWindow(nullptr, &b, nullptr, true, noGrowDocProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ZMKXWinGetNativeControlID(plain, Point{20, 20}, nullptr), -1);
  DisposeWindow(plain);
}

TEST_F(OSWinHostingTest, TheHelpRequestAsksTheHostedWindowWithNotification100) {
  SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HelpAnsweringProc));
  struct Case {
    int16_t control;
    int32_t kind;
    int32_t size;
    const char* text;
    int32_t result;
  };
  const Case cases[] = {
      {1, 1, 256, "Left control help", 5},
      {1, 3, 256, "left.ctx", 7},
      {1, 1, 5, "Left", 5},  // cut to the caller's buffer, never written past
      {2, 1, 256, "", 0},    // a control without help
      {1, 2, 256, "", 0},    // a kind the window does not answer
  };
  for (const Case& c : cases) {
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, c.control, c.kind, buffer, c.size), c.result)
        << c.control << " " << c.kind;
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.size], 'x');
  }
  // The window's own procedure, unreplaced, answers nothing; neither does a window hosting none.
  SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
  char buffer[32] = "stale";
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, 1, 1, buffer, 32), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(nullptr, 1, 1, buffer, 32), 0);
}

// A native window answering the toolbox's help questions the plug-ins' way, through the decoded
// record: its left control's text with balloon 5, its help context "QV" 4100, and, asked which
// part of a control lies under a point, the point's column of ten pixels.
LRESULT DecodingHelpProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_NOTIFY) return RecordingProc(h, m, w, l);
  int32_t kind = -1;
  void *point = nullptr, *number = nullptr, *field = nullptr, *record = nullptr;
  if (ZMKXDecodeHelpRequest(int32_t(m), reinterpret_cast<void*>(l), &kind, &point, &number, &field, &record) != 0)
    return 0;
  const auto* request = reinterpret_cast<const ZMKXWrappedWindowRequest*>(l);
  auto* n = static_cast<int32_t*>(number);
  if (kind == 1) {
    *n = static_cast<const int16_t*>(point)[1] / 10;  // h of the (v, h) point
    return 1;
  }
  if (request->controlId != 1) return 1;
  if (kind == 0) {
    std::snprintf(static_cast<char*>(record), size_t(kZMKXHelpRecordSize), "Decoded help at %d,%d",
                  int(static_cast<const int16_t*>(point)[1]), int(static_cast<const int16_t*>(point)[0]));
    *n = 5;
  } else {
    std::memcpy(field, "QV", 3);
    *n = 4100;
  }
  return 1;
}

TEST_F(OSWinHostingTest, AWindowDecodingTheHelpRecordAnswersTextContextAndPart) {
  SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DecodingHelpProc));
  // The mouse over the left control: client (25, 17) of a window whose client starts at
  // (100, 80) on the screen.
  POINT origin{0, 0};
  ClientToScreen(top_, &origin);
  SetMouseState(Point{int16_t(origin.y + 17), int16_t(origin.x + 25)}, false);
  char buffer[64];
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, 1, 1, buffer, 64), 5);
  EXPECT_STREQ(buffer, "Decoded help at 25,17");
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, 1, 3, buffer, 64), 4100);
  EXPECT_STREQ(buffer, "QV");
  // The right control answers neither.
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, 2, 1, buffer, 64), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ZMKXWinGetNativeControlContextString(host_, 2, 3, buffer, 64), 0);
  EXPECT_STREQ(buffer, "");
  int16_t sub = -1;
  EXPECT_EQ(ZMKXWinGetNativeControlID(host_, Point{20, 47}, &sub), 1);
  EXPECT_EQ(sub, 4);
  EXPECT_EQ(ZMKXWinGetNativeControlID(host_, Point{20, 120}, &sub), 2);
  EXPECT_EQ(sub, 12);
  SetMouseState(Point{0, 0}, false);
}

TEST(OSWinHelpRecord, TheDecoderNamesTheFieldsByCodeAndMode) {
  char text[kZMKXHelpRecordSize] = {};
  struct Case {
    int32_t message;
    UINT code;
    int32_t mode;
    int32_t answer, kind;
    bool textFields;  // the answer field and the help record given
  };
  const Case cases[] = {
      {0x4E, 100, 0, 0, 0, true},   {0x4E, 100, 3, 0, 2, true},  {0x4E, 100, 2, 0, 0, true},
      {0x4E, 101, 3, 0, 1, false},  {0x4E, 102, 0, -1, -1, false}, {0x4F, 100, 0, -1, -1, false},
  };
  for (const Case& c : cases) {
    ZMKXWrappedWindowRequest r{};
    r.hdr.code = c.code;
    r.mode = c.mode;
    r.extra = int64_t(reinterpret_cast<intptr_t>(text));
    auto* base = reinterpret_cast<uint8_t*>(&r);
    int32_t kind = -1;
    void *point = nullptr, *number = nullptr, *field = nullptr, *record = nullptr;
    EXPECT_EQ(ZMKXDecodeHelpRequest(c.message, &r, &kind, &point, &number, &field, &record), c.answer) << c.code;
    EXPECT_EQ(kind, c.kind) << c.code;
    EXPECT_EQ(point, c.answer == 0 ? base + 64 : nullptr) << c.code;
    EXPECT_EQ(number, c.answer == 0 ? base + 68 : nullptr) << c.code;
    EXPECT_EQ(field, c.textFields ? base + 48 : nullptr) << c.code;
    EXPECT_EQ(record, c.textFields ? static_cast<void*>(text) : nullptr) << c.code;
  }
  EXPECT_EQ(ZMKXDecodeHelpRequest(0x4E, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// ---- The shell's opener ----

class ShellTest : public OSWinTest {
 protected:
  void SetUp() override {
    OSWinTest::SetUp();
    char tmpl[] = "/tmp/kv_oswin_shell_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
    OSWinTest::TearDown();
  }
  // An opener that writes each argument on a line of its own.
  void FakeOpener() {
    const std::string script = dir_ + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << dir_ << "/args'; done\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", dir_.c_str(), 1);
  }
  std::string Args() {
    std::ifstream in(dir_ + "/args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, oldPath_;
};

bool Silent() { return true; }

TEST_F(ShellTest, OpenRunsTheOpenerWithTheTargetAsOneArgumentAndNoShell) {
  FakeOpener();
  const std::string target = "http://example.org/a b;touch " + dir_ + "/x$(touch " + dir_ + "/y)";
  HINSTANCE r = ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<uintptr_t>(r), 32u);
  // The opener runs detached: wait for its line.
  for (int i = 0; i < 200 && Args().empty(); ++i) usleep(10000);
  EXPECT_EQ(Args(), target + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/y"));
  ASSERT_EQ(OSWinShellRequestCount(), 1);
  EXPECT_TRUE(OSWinShellRequest(0).started);
}

TEST_F(ShellTest, SilentRunsOnlyLogAndBadRequestsAreRefused) {
  FakeOpener();
  OSWinSetSilentQuery(&Silent);
  EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "mailto:a@b", nullptr, nullptr, 1)), 32u);
  OSWinSetSilentQuery(nullptr);
  struct Case {
    const char* verb;
    const char* target;
    const char* parameters;
  } refused[] = {{"print", "x.txt", nullptr}, {"open", "", nullptr}, {"open", "--help", nullptr}, {"open", "a", "-b"}};
  for (const Case& c : refused)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, c.verb, c.target, c.parameters, nullptr, 1)), 2u) << c.target;
  usleep(50000);
  EXPECT_EQ(Args(), "");
  ASSERT_EQ(OSWinShellRequestCount(), 5);
  EXPECT_STREQ(OSWinShellRequest(0).target, "mailto:a@b");
  EXPECT_FALSE(OSWinShellRequest(0).started);
}

TEST_F(ShellTest, AMissingOpenerFails) {
  setenv("PATH", dir_.c_str(), 1);  // no xdg-open there
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "http://example.org", nullptr, nullptr, 1)), 2u);
}

}  // namespace

namespace {

// The pre-translation hook of the tests: takes the key downs (and presses) of one window.
HWND gTaken = nullptr;
std::vector<std::string> gLooked;
BOOL TakeKeyDowns(MSG* m) {
  gLooked.push_back(std::to_string(m->message));
  return m->hwnd == gTaken && (m->message == WM_KEYDOWN || m->message == WM_LBUTTONDOWN) ? TRUE : FALSE;
}

class OSWinPreTranslateTest : public OSWinHostingTest {
 protected:
  void TearDown() override {
    OSWinSetPreTranslateHook(nullptr);
    gTaken = nullptr;
    gLooked.clear();
    OSWinHostingTest::TearDown();
  }
};

TEST_F(OSWinPreTranslateTest, TheHookSeesInputFirstAndWhatItTakesIsNotDelivered) {
  SelectWindow(host_);
  SetFocus(left_);
  OSWinSetPreTranslateHook(&TakeKeyDowns);
  gTaken = left_;
  Log().clear();
  PostEvent(keyDown, 'a');
  TakeInput();
  // The key down was taken; its character still comes (there is no translation of its own).
  EXPECT_EQ(Sequence({WM_KEYDOWN, WM_CHAR}), (std::vector<std::string>{Tag("left", WM_CHAR)}));
  EXPECT_EQ(gLooked, (std::vector<std::string>{std::to_string(WM_KEYDOWN), std::to_string(WM_CHAR)}));
  // Posted messages pass the hook too.
  Log().clear();
  PostMessageA(left_, WM_KEYDOWN, 'B', 0);
  PostMessageA(right_, WM_KEYDOWN, 'C', 0);
  OSWinRunPass();
  EXPECT_EQ(Sequence({WM_KEYDOWN}), (std::vector<std::string>{Tag("right", WM_KEYDOWN)}));
  OSWinSetPreTranslateHook(nullptr);
  Log().clear();
  PostMessageA(left_, WM_KEYDOWN, 'B', 0);
  OSWinRunPass();
  EXPECT_EQ(Sequence({WM_KEYDOWN}), (std::vector<std::string>{Tag("left", WM_KEYDOWN)}));
}

TEST_F(OSWinPreTranslateTest, ASecondPressSoonOnAListViewIsADoubleClick) {
  HWND list = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 50, 150, 60, top_,
                              reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  std::vector<UINT> seen;
  static std::vector<UINT>* gSeen = nullptr;
  gSeen = &seen;
  OSWinSetPreTranslateHook([](MSG* m) -> BOOL {
    if (m->message == WM_LBUTTONDOWN || m->message == WM_LBUTTONDBLCLK) gSeen->push_back(m->message);
    return FALSE;
  });
  auto press = [&](uint32_t at) {
    Clock() = at;
    Click(int16_t(100 + 40), int16_t(80 + 70));
    TakeInput();
  };
  press(1000);
  press(1100);  // soon: a double click
  press(1200);  // the one after a double click starts afresh
  press(5000);  // late: a plain press
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  // Other windows never get double clicks.
  seen.clear();
  press(6000);
  Click(int16_t(100 + 15), int16_t(80 + 15));
  TakeInput();
  Click(int16_t(100 + 15), int16_t(80 + 15));
  TakeInput();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  gSeen = nullptr;
}

}  // namespace
