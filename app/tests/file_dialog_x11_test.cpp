// The program's file dialog in the X window of a server of this suite's own (Xvfb): drawn into
// the window as the toolbox composes the screen, driven by the server's XTest pointer and keys
// as a person's hand would drive it (a double click on a folder, a click on a file, Return;
// Escape), and a queued answer taken first without drawing anything although the window is open.
// The places clicked come from the dialog's own item records and list, which the dialog's idle
// hook publishes for the hand on its own thread.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/partio/file_dialogs.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "post/run/posting_bridge.h"
#include "ui/dialogs/file_dialog.h"
#include "ui/dialogs/post_form.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int16_t kScreenWidth = 800, kScreenHeight = 600;
constexpr int32_t kDialogLeft = 120, kDialogTop = 60;  // where the position hook puts it

// What the dialog shows, as its idle hook last saw it (main thread), for the hand (its thread).
struct Shown {
  // Publish writes these fields on the main thread and the hand's thread reads them, so both sides
  // hold this lock for every access.
  std::mutex lock;
  bool open = false;
  std::vector<std::string> rows;
  // Runs parallel to rows: rowRects[i] is the place to click for rows[i], so both are replaced
  // together under one hold of the lock.
  std::vector<Rect> rowRects;  // global, row by row
  Rect cancel{0, 0, 0, 0}, list{0, 0, 0, 0};
  DecodedPNG composed;         // the composed screen at that moment
};
Shown gShown;
// Counts the calls of Publish. A count still at zero after a request shows that the dialog's idle
// loop did not run.
std::atomic<int> gIdleCalls{0};

// LocalToGlobal works on the current port, so the window's port is set for the two corners and the
// former one restored. With a local origin of 0,0 and the content at top 60, left 120, a local
// corner at top 10, left 20 becomes top 70, left 140.
Rect GlobalRect(int16_t window, Rect r) {
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(GetWindowOfNumber(window));
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(was);
  return Rect{tl.v, tl.h, br.v, br.h};
}

// Runs on the main thread from inside the dialog's loop, the only place where the toolbox list and
// items are read; the hand gets copies. A window without a list is still published as open, with
// no rows.
void Publish(int16_t window) {
  ++gIdleCalls;
  std::vector<std::string> rows;
  std::vector<Rect> rects;
  ListHandle list = TKGetItemList(window, kFDList);
  if (list) {
    const Rect view = (*list)->rView;
    const int16_t h = (*list)->cellSize.v;
    for (int16_t r = 0; r < (*list)->dataBounds.bottom; ++r) {
      char buf[256] = {};
      // The length goes in as the room in buf and comes back as the bytes copied, so the string is
      // built from it and not from a terminator.
      int16_t len = 255;
      LGetCell(buf, &len, Cell{r, 0}, list);
      rows.emplace_back(buf, size_t(len));
      // Rows are laid out from the top of the view, which holds while the list is not scrolled.
      // With a view top of 100 and cells 16 high, row 2 spans 132 to 148.
      rects.push_back(GlobalRect(window, Rect{int16_t(view.top + r * h), view.left, int16_t(view.top + (r + 1) * h), view.right}));
    }
  }
  std::lock_guard<std::mutex> g(gShown.lock);
  gShown.open = true;
  gShown.rows = rows;
  gShown.rowRects = rects;
  gShown.cancel = GlobalRect(window, TKGetItemRecRect(window, kFDCancel));
  gShown.list = GlobalRect(window, TKGetItemRecRect(window, kFDList));
  // Taken under the same hold of the lock as the rectangles, so a pixel comparison uses the places
  // that belong to this picture.
  gShown.composed = xtest::ComposedScreenRGB();
}

// Answers only the call that loads a position. The call with load at 0 changes nothing, so each
// dialog opens at the same place whatever happened to the one before.
int32_t FixedPlace(const char*, int32_t* pos, int32_t load) {
  if (!load) return 0;
  pos[0] = kDialogLeft;
  pos[1] = kDialogTop;
  return 1;
}

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// The sums are done in int, so two large int16_t edges cannot overflow before the halving. Top
// 132, bottom 148, left 130 and right 330 give v 140, h 230.
Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

class FileDialogX11 : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    // The base may skip or fail, and the steps below need its server, so nothing more is set up in
    // that case.
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    // A Rect is given as top, left, bottom, right, so the height comes before the width.
    Rect device{0, 0, kScreenHeight, kScreenWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    // The process id keeps test processes running at the same time out of each other's folder; a
    // folder left under the same id is removed first.
    dir_ = fs::temp_directory_path() / ("kv_file_dialog_x11_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "posts");
    Touch(dir_ / "demo-mill.ekvx");
    Touch(dir_ / "posts" / "linuxcnc-mill.post");
    Touch(dir_ / "posts" / "fanuc-mill.post");
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    window_ = GetX11WindowId();
    SetFileDialogPresenter([] { PresentX11Screen(); });
    SetFileDialogIdleHook(Publish);
    // The hand and the eye each have a connection of their own, so the second thread can send
    // input and capture the window while the main thread runs the dialog.
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
    {
      // gShown outlives a test, so without this reset a wait could pass on the state of an earlier
      // dialog.
      std::lock_guard<std::mutex> g(gShown.lock);
      gShown.open = false;
      gShown.rows.clear();
    }
    gIdleCalls = 0;
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    SetFileDialogIdleHook(nullptr);
    SetFileDialogPresenter(nullptr);
    CloseX11Screen();
    fs::remove_all(dir_);
    refnums = saved_;
    // Both numbers start at -1 and SetUp can stop before opening either file, hence the checks.
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }
  FileDialogRequest Request() const {
    FileDialogRequest r;
    r.title = "Open Post";
    r.folder = dir_.string();
    r.filters = ParseDialogFilters("Posts (*.post)|*.post|");
    r.position = FixedPlace;
    return r;
  }
  // Waits, at most 20 seconds, until the dialog's published state passes the check.
  bool WaitFor(const std::function<bool(const Shown&)>& check) {
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(gShown.lock);
        // The check runs with the lock held and must not take it again, as std::mutex is not
        // recursive. The lock is dropped before the sleep so that Publish can get in.
        if (check(gShown)) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Moves first and syncs, so the pointer is in place before a button goes down. Two clicks follow
  // each other without a pause, which makes them a double click.
  void ClickAt(Point p, int times = 1) {
    hand_.MoveTo(window_, p.h, p.v);
    hand_.Sync();
    for (int i = 0; i < times; ++i) {
      hand_.Button(1, true);
      hand_.Button(1, false);
    }
    hand_.Sync();
  }
  void Press(unsigned long keysym) {
    hand_.Key(keysym, true);
    hand_.Key(keysym, false);
    hand_.Sync();
  }
  // The window shows the dialog's part of the screen as the toolbox composed it.
  bool WindowShowsTheDialog(bool* seen) {
    Rect list;
    DecodedPNG want;
    {
      // The picture is copied out so that the long comparison does not hold up Publish.
      std::lock_guard<std::mutex> g(gShown.lock);
      list = gShown.list;
      want = gShown.composed;
    }
    const int w = list.right - list.left, h = list.bottom - list.top;
    eye_.CaptureStable(
        window_, list.left, list.top, w, h,
        [&](const DecodedPNG& img) {
          if (img.width != w || img.height != h || want.width < list.right) return false;
          // The capture starts at the list's corner, while the composed picture is the whole
          // screen, hence the offset on one side. With w 200, list top 100, left 130 and screen
          // width 800, pixel x 3, y 2, channel 1 is byte 1210 of the capture and byte 245200 of
          // the screen.
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              for (int c = 0; c < 3; ++c)
                if (img.rgb[size_t((y * w + x) * 3 + c)] !=
                    want.rgb[size_t(((list.top + y) * want.width + list.left + x) * 3 + c)])
                  return false;
          return true;
        },
        seen, 20s, 50ms);
    return *seen;
  }

  xtest::XTestPointer hand_;
  xtest::XClient eye_;
  uint32_t window_ = 0;
  fs::path dir_;
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(FileDialogX11, TheHandOpensAFolderChoosesAFileAndEscapeCancels) {
  bool shown = false, entered = false;
  // RunFileDialog keeps the main thread until the dialog ends, so the input comes from a thread
  // started before it. The thread only sets flags; they are read after the join.
  std::thread hand([&] {
    if (!WaitFor([](const Shown& s) { return s.open && !s.rows.empty(); })) return;
    if (!WindowShowsTheDialog(&shown)) return;
    Point posts;
    {
      std::lock_guard<std::mutex> g(gShown.lock);
      if (gShown.rows.front() != "posts/") return;
      posts = Centre(gShown.rowRects.front());
    }
    ClickAt(posts, 2);
    entered = WaitFor([](const Shown& s) {
      return s.rows == std::vector<std::string>{"fanuc-mill.post", "linuxcnc-mill.post"};
    });
    if (!entered) return;
    Point second;
    {
      std::lock_guard<std::mutex> g(gShown.lock);
      second = Centre(gShown.rowRects[1]);
    }
    ClickAt(second);
    // Gives the dialog time to take the click as its selection before Return confirms it.
    std::this_thread::sleep_for(100ms);
    Press(XK_Return);
  });
  const FileDialogResult r = RunFileDialog(Request());
  hand.join();
  EXPECT_TRUE(shown) << "the window never showed the dialog as composed";
  EXPECT_TRUE(entered) << "the double click did not enter the folder";
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.folder, (dir_ / "posts").string());
  EXPECT_EQ(r.name, "linuxcnc-mill.post");

  // Escape from the keyboard closes it; nothing is chosen.
  {
    // Publish only ever sets open to true, so it is still set from the first dialog. Left so, the
    // second hand would send Escape before the new dialog is up.
    std::lock_guard<std::mutex> g(gShown.lock);
    gShown.open = false;
  }
  std::thread again([&] {
    if (!WaitFor([](const Shown& s) { return s.open; })) return;
    Press(XK_Escape);
  });
  const auto start = Clock::now();
  const FileDialogResult cancelled = RunFileDialog(Request());
  again.join();
  EXPECT_FALSE(cancelled.chosen);
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_EQ(GetWindowOfNumber(20), nullptr);
}

TEST_F(FileDialogX11, AQueuedAnswerIsTakenFirstWithoutDrawingTheDialog) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  // The host reports the screen as open, so drawing is possible here and the queued answer has to
  // win over it.
  SetFileDialogHost(DrawnFileDialogHost([]() -> int32_t { return IsX11ScreenOpen() ? 1 : 0; }));
  const std::string posts = (dir_ / "posts").string();
  QueueFileDialogModuleAnswer(kKvAnswerChoose, posts.c_str(), "fanuc-mill.post");
  // Both buffers are read and written: the folder goes in as the parent folder and must come back
  // as the queued one.
  char folder[512] = {}, name[256] = {};
  std::snprintf(folder, sizeof folder, "%s", dir_.c_str());
  int32_t index = 1;
  const int32_t r = GetFileDialogEntries().doOpenBasic("Open Post", folder, name, "Posts (*.post)|*.post|", &index,
                                                       nullptr, 0, FixedPlace);
  SetFileDialogHost(KvDialogHost{});
  UnloadFileDialogModule();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(std::string(folder), posts);
  EXPECT_STREQ(name, "fanuc-mill.post");
  EXPECT_EQ(gIdleCalls.load(), 0) << "the dialog was drawn although an answer was queued";
}

// The posting form's Browse for the post, in the window: the module's dialog entry runs the
// drawn dialog (nothing queued, the window open), started in the folder of the form's post; a
// double click on the other post takes it into the form.
TEST_F(FileDialogX11, ThePostingFormsBrowseRunsTheDrawnDialogInTheWindow) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  SetFileDialogHost(DrawnFileDialogHost([]() -> int32_t { return IsX11ScreenOpen() ? 1 : 0; }));
  ResetPostingBridge();
  SetPostDialogForm(PostFormHooks());
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  // The form's post decides where Browse starts; the hand waits for exactly the two posts of that
  // folder.
  LoadPostForm((dir_ / "posts" / "fanuc-mill.post").string());
  bool listed = false;
  std::thread hand([&] {
    listed = WaitFor([](const Shown& s) {
      return s.open && s.rows == std::vector<std::string>{"fanuc-mill.post", "linuxcnc-mill.post"};
    });
    if (!listed) {
      // Ends the dialog when the expected rows never came, so that the main thread gets out of
      // Browse and the test fails by its flag.
      Press(XK_Escape);
      return;
    }
    Point second;
    {
      std::lock_guard<std::mutex> g(gShown.lock);
      second = Centre(gShown.rowRects[1]);
    }
    ClickAt(second, 2);
  });
  PostFormItemHit(kPFPostBrowse);
  hand.join();
  // Copied before the form is closed and the bridge reset, so the check at the end does not depend
  // on the form's settings.
  const std::string chosen = PostFormSettings()->PostProcessorFile.FullName;
  ClosePostDialog();
  SetPostDialogForm(PostDialogForm{});
  ResetPostingBridge();
  SetFileDialogHost(KvDialogHost{});
  UnloadFileDialogModule();
  EXPECT_TRUE(listed) << "the dialog did not open in the post's folder";
  EXPECT_EQ(chosen, (dir_ / "posts" / "linuxcnc-mill.post").string());
}

}  // namespace
