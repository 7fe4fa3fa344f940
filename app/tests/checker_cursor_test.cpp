// The shell's idle cursor over the checker windows: the pointing hand over a link line, the
// arrow over a plain line.
#include <gtest/gtest.h>

#include <cstring>

#include "app/idle.h"
#include "app/tests/program_dialog_fixture.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/checker.h"

namespace {

void Called(Handle) {}

class CheckerCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ClearWindowTable();
    SetMainDeviceDepth(32);
    files_.Open();
    UseResFile(files_.program());
  }
  void TearDown() override {
    SetMouseState(Point{0, 0}, false);
    // The toolkit's own close, whatever shell an earlier test of the run wired in.
    const ToolkitHooks saved = GetToolkitHooks();
    ToolkitHooks plain = saved;
    plain.closeWindowByNumber = nullptr;
    SetToolkitHooks(plain);
    if (GetWindowOfNumber(kSyncCheckerWindow)) CloseSlotWindow(kSyncCheckerWindow);
    SetToolkitHooks(saved);
    ClearWindowTable();
    QDShutdown();
    files_.Close();
  }
  programdlgtest::ProgramResourceFiles files_;
};

TEST_F(CheckerCursor, TheIdleCursorIsTheHandOverALinkLineOnly) {
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, true));
  AddCheckerLine(kSyncCheckerWindow, "Plain", 0);
  char data[] = "op";
  AddCheckerLink(kSyncCheckerWindow, "Select the operation", &Called, 2, data, 0);
  RefreshChecker(kSyncCheckerWindow);
  CChecker* c = CheckerOf(kSyncCheckerWindow);
  ASSERT_NE(c, nullptr);
  auto over = [&](int line) {
    const Point o = c->GetOrigin();
    Point p{int16_t(o.v + line * c->LineSpacing() - 4), int16_t(o.h + kCheckerGap + c->PictureWidth() + 3)};
    SetPort(c->GetWindow());
    LocalToGlobal(&p);
    SetMouseState(p, false);
    AdjustCursor(kSyncCheckerWindow, p, inContent);
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    return now;
  };
  const Cursor hand = over(1);
  CursHandle stored = GetCursor(kCheckerLinkCursor);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(std::memcmp(&hand, *stored, sizeof hand), 0);
  EXPECT_EQ(hand.hotSpot.h, 6);
  const Cursor plain = over(0);
  EXPECT_EQ(std::memcmp(&plain, GetArrowCursor(), sizeof plain), 0);
  // And back over the link: the hand again, though the shell's idle cursor was the arrow.
  const Cursor again = over(1);
  EXPECT_EQ(std::memcmp(&again, *stored, sizeof again), 0);
}

}  // namespace
