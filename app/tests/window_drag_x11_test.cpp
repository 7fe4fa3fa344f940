// Dragging a dialog by its title bar under X, end to end: the built program runs on an X server
// of the test's own (Xvfb) with its journal recording, a script opens the trace settings dialog
// (window 177) and puts it at a known place, and the server's pointer, driven through XTest as
// a user's hand would, drags the dialog's title bar. What the server then shows (XGetImage, from
// outside the program) must be the same dialog moved by the pointer's way, and the journal must
// hold the move as its "MOVE_WINDOW" line with the new place.
//
// The journal records only in the automatic-trace mode, which "AutoTrace.opt" in the program
// folder turns on, and the journal file lies in that folder too. So that no other run sees the
// option or writes into this journal, the run gets a program folder of its own: a private
// installation beside the build's: the binary hard-linked (the program folder is the folder of
// the path the binary was started by, and a symbolic link would resolve to the build's), the
// large modules linked symbolically, the rest copied.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/png_codec.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr long kTraceSettings = 500L * 65536 + 6;  // Journal menu, "Trace Settings..."
// Where the script puts the dialog's port (global, the toolbox screen being the X window), and
// the pointer's way over the title bar (the top 19 pixels of the port of a movable dialog).
constexpr int kStartH = 200, kStartV = 150;
constexpr int kGrabH = 40, kGrabV = 9;
constexpr int kWayH = 90, kWayV = 60;
// The dialog's port is 260 by 72 ('DLOG' 413); its frame lies within this margin around it.
constexpr int kPortWidth = 260, kPortHeight = 72, kMargin = 16;

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

uint32_t Pixel(const DecodedPNG& img, int x, int y) {
  const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 3;
  return (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
}

// The smallest box around the pixels of `within` that are not the desk's colour.
Box DrawnBox(const DecodedPNG& img, const Box& within, uint32_t desk) {
  Box b{within.right, within.bottom, within.left, within.top};
  for (int y = std::max(within.top, 0); y < std::min(within.bottom, img.height); ++y)
    for (int x = std::max(within.left, 0); x < std::min(within.right, img.width); ++x)
      if (Pixel(img, x, y) != desk) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

// The area around a port placed at (h, v), big enough for its frame.
Box AroundPort(int h, int v) {
  return {h - kMargin, v - kMargin, h + kPortWidth + kMargin, v + kPortHeight + kMargin};
}

bool SameBoxPixels(const DecodedPNG& a, const Box& inA, const DecodedPNG& b, const Box& inB) {
  if (inA.right - inA.left != inB.right - inB.left || inA.bottom - inA.top != inB.bottom - inB.top) return false;
  for (int y = 0; y < inA.bottom - inA.top; ++y)
    for (int x = 0; x < inA.right - inA.left; ++x)
      if (Pixel(a, inA.left + x, inA.top + y) != Pixel(b, inB.left + x, inB.top + y)) return false;
  return true;
}

bool EveryPixelIs(const DecodedPNG& img, const Box& box, uint32_t rgb) {
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (Pixel(img, x, y) != rgb) return false;
  return true;
}

class WindowDragX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xtest::FindXvfb().empty()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    where_ = programrun::MakePrivateHome("kv-drag");
    ASSERT_FALSE(where_.root.empty());
    ASSERT_NO_FATAL_FAILURE(MakeInstallation());
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
  }

  void MakeInstallation() {
    programrun::Installation made;
    const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-drag", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
  }

  std::string Binary() const { return (program_ / fs::path(KV_PROGRAM_BINARY).filename()).string(); }
  std::string Journal() const { return (program_ / "Scripts" / "drag.txt").string(); }

  programrun::PrivateHome where_;
  std::string installation_;
  fs::path program_;
  xtest::XvfbServer server_;
};

// The lines of the journal that start with `word` and a tab.
std::vector<std::string> LinesOf(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  for (const std::string& line : programrun::Lines(text))
    if (line.rfind(word + "\t", 0) == 0) out.push_back(line);
  return out;
}

TEST_F(WindowDragX11, ADragOfTheTitleBarMovesTheDialogByThePointersWayAndTheJournalRecordsIt) {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  // The script opens the dialog, puts it where the test knows it, and then holds the run open
  // (the last line waits the long pace) until the window manager's close request ends it.
  std::ostringstream script;
  script << "MENU_SELECT " << kTraceSettings << " 0\n"
         << "MOVE_WINDOW 177 " << kStartH << " " << kStartV << "\n"
         << "DELAY_TIME 360000\n"
         << "// the run is ended from outside\n";
  std::ofstream(program_ / "Scripts" / "open.txt") << script.str();

  const Box before = AroundPort(kStartH, kStartV), after = AroundPort(kStartH + kWayH, kStartV + kWayV);
  DecodedPNG shown, moved;
  bool found = false, pointer = false, placed = false, recorded = false, shifted = false, closed = false;
  uint32_t desk = 0;
  std::string journal;
  const programrun::ProgramRun run = programrun::RunProgram(
      Binary(), {"-s", "Scripts/open.txt", "-j", "Scripts/drag.txt"}, where_,
      [&](pid_t pid) {
        xtest::XClient client;
        xtest::XTestPointer hand;
        std::string why;
        if (!client.Connect(server_.display(), &why)) return;
        pointer = hand.Connect(server_.display(), &why);
        const uint32_t window = client.WaitForWindow("Korvanex", 60s);
        found = window != 0;
        int width = 0, height = 0;
        if (!found || !pointer || !client.WindowSize(window, &width, &height)) {
          kill(pid, SIGKILL);
          return;
        }
        // The desk's colour in the middle of the screen's lower half, which no window of this run
        // covers (the shell's palettes stand at the edges, the list command palette in the far
        // corner, the dialog above).
        const auto deskOf = [&](const DecodedPNG& img) { return Pixel(img, img.width / 2, img.height * 3 / 4); };
        // Shown at its place: the only drawing around the place is a box that holds the port.
        const auto at = [&](const DecodedPNG& img, const Box& area, int h, int v) {
          if (img.rgb.empty()) return false;
          const Box b = DrawnBox(img, area, deskOf(img));
          return !b.empty() && b.left <= h && b.top <= v && b.right >= h + kPortWidth &&
                 b.bottom >= v + kPortHeight && b.left > area.left && b.top > area.top &&
                 b.right < area.right && b.bottom < area.bottom;
        };
        shown = client.CaptureStable(
            window, 0, 0, width, height, [&](const DecodedPNG& img) { return at(img, before, kStartH, kStartV); },
            &placed, 60s);
        if (!placed) {
          kill(pid, SIGKILL);
          return;
        }
        desk = deskOf(shown);
        // Down on the title bar, along the way in steps, up.
        hand.MoveTo(window, kStartH + kGrabH, kStartV + kGrabV);
        hand.Sync();
        hand.Button(1, true);
        hand.Sync();
        for (int step = 1; step <= 10; ++step) {
          hand.MoveTo(window, kStartH + kGrabH + kWayH * step / 10, kStartV + kGrabV + kWayV * step / 10);
          hand.Sync();
          std::this_thread::sleep_for(10ms);
        }
        hand.Button(1, false);
        hand.Sync();
        // The journal's line is written when the drag has ended.
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
          journal = programrun::ReadText(Journal());
          if (!LinesOf(journal, "MOVE_WINDOW").empty()) break;
          std::this_thread::sleep_for(50ms);
        }
        recorded = !LinesOf(journal, "MOVE_WINDOW").empty();
        moved = client.CaptureStable(
            window, 0, 0, width, height,
            [&](const DecodedPNG& img) { return at(img, after, kStartH + kWayH, kStartV + kWayV); }, &shifted, 30s);
        client.SendDeleteWindow(window);
        closed = true;
      },
      std::chrono::minutes(2), {"DISPLAY=" + server_.display()});
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_TRUE(found) << "no window named Korvanex on " << server_.display() << "\n" << run.output;
  ASSERT_TRUE(pointer) << "no XTest pointer on " << server_.display();
  ASSERT_TRUE(placed) << "the dialog never showed at its scripted place\n" << run.output;
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // The journal: the press on the title bar, in the dialog's own coordinates, then the move
  // to the place the pointer's way gives.
  ASSERT_TRUE(recorded) << "the journal holds no MOVE_WINDOW line:\n" << journal << "\n" << run.output;
  const std::vector<std::string> moves = LinesOf(journal, "MOVE_WINDOW");
  ASSERT_EQ(moves.size(), 1u) << journal;
  EXPECT_EQ(moves[0], "MOVE_WINDOW\t177\t" + std::to_string(kStartH + kWayH) + "\t" + std::to_string(kStartV + kWayV));
  const std::vector<std::string> downs = LinesOf(journal, "MOUSE_DOWN");
  ASSERT_FALSE(downs.empty()) << journal;
  EXPECT_EQ(downs[0], "MOUSE_DOWN\t177\t" + std::to_string(kGrabH) + "\t" + std::to_string(kGrabV) + "\t0\t0");
  EXPECT_LT(journal.find(downs[0]), journal.find(moves[0])) << journal;

  // The screen: the same picture of the dialog, moved by the way, and the desk where it was.
  ASSERT_TRUE(shifted) << "the dialog is not shown at its new place";
  const Box was = DrawnBox(shown, before, desk);
  const Box now = DrawnBox(moved, after, desk);
  EXPECT_EQ(now, (Box{was.left + kWayH, was.top + kWayV, was.right + kWayH, was.bottom + kWayV}));
  if (!SameBoxPixels(shown, was, moved, now)) {
    const std::string shot = (fs::temp_directory_path() / "kv_window_drag_x11.png").string();
    WriteRGBAsPNGFile(shot.c_str(), moved.width, moved.height, moved.rgb.data());
    ADD_FAILURE() << "the dialog moved is not the dialog as it was; the screen: " << shot;
  }
  // Where the dialog stood and its new place does not reach, the desk shows again.
  const Box uncovered{was.left, was.top, was.right, now.top};
  EXPECT_TRUE(EveryPixelIs(moved, uncovered, desk)) << "the dialog's old place was not drawn again";
}

}  // namespace
