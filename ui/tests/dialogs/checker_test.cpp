// The checker windows 199 and 216: lines and links, the size rule, drawing (against a golden), the
// link hit test and its callback, and the picture's fallback.
#include "ui/dialogs/checker.h"
#include "platform/cursors.h"
#include "platform/events.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "display/tests/support/image_compare.h"
#include "platform/bmp_image.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

namespace fs = std::filesystem;

// Holds what each clicked link passed to its callback, in click order. It is a global, so SetUp
// empties it before every test.
std::vector<std::string> gCalled;

// The callback the tests give to AddCheckerLink. The handle's size sets the length, so the exact
// bytes are recorded with no terminator needed, and a null handle is written as "(null)" to tell
// it from empty data.
void Link(Handle data) {
  gCalled.push_back(data ? std::string(*data, size_t(GetHandleSize(data))) : std::string("(null)"));
}

class CheckerTest : public ::testing::Test {
 protected:
  // Points the global state (program folder, window table, refnums, message box log) at a fresh
  // setting. The empty temporary folder means an installation picture exists only when a test
  // writes one.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable string.
    std::string tmpl = (fs::temp_directory_path() / "kv-checker-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl + "/";
    SetProgramFolder(folder_.c_str());
    InitGraf();
    InitWindows();
    ClearWindowTable();
    SetMainDeviceDepth(32);
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    wizard_ = openresfile((fs::path(KV_LANGUAGE_FILE).parent_path() / "wizard.qwz").c_str(), fsRdPerm);
    ASSERT_GT(wizard_, 0);
    refnums.appRefNum = program_;
    refnums.wizardRefNum = wizard_;
    // Opening a resource file makes it the current one, so the program file is selected again
    // after the wizard file was opened.
    UseResFile(program_);
    OSKClearMessageBoxLog();
    gCalled.clear();
  }
  // Windows close first, while QuickDraw and the resource files are still there, and the folder
  // goes last. The error_code form of remove_all reports a failure without throwing.
  void TearDown() override {
    for (int16_t w : {kWizardCheckerWindow, kSyncCheckerWindow})
      if (GetWindowOfNumber(w)) CloseSlotWindow(w);
    ClearWindowTable();
    QDShutdown();
    CloseResFile(wizard_);
    CloseResFile(program_);
    refnums = saved_;
    SetProgramFolder(nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // A small bitmap file of the installation: a 24 x 16 red block.
  void WriteFlavorBitmap(const char* name) {
    fs::create_directories(folder_ + "flavor");
    BmpImage img;
    img.width = 24;
    img.height = 16;
    img.pixels.assign(24 * 16, 0xC03020);
    std::string error;
    ASSERT_TRUE(WriteBmp24File(folder_ + "flavor/" + name, img, &error)) << error;
  }
  static Point LineMiddle(CChecker* c, int line) {
    const Point o = c->GetOrigin();
    return Point{int16_t(o.v + line * c->LineSpacing() - 4), int16_t(o.h + kCheckerGap + c->PictureWidth() + 3)};
  }
  std::string folder_;
  RefNums saved_;
  int16_t program_ = -1, wizard_ = -1;
};

TEST_F(CheckerTest, OpeningTwiceAnswersFalseAndOnlyTheTwoWindowsHoldCheckers) {
  EXPECT_FALSE(OpenChecker(200, true));
  EXPECT_EQ(GetWindowOfNumber(200), nullptr);
  ASSERT_TRUE(OpenChecker(kWizardCheckerWindow, false));
  CChecker* c = CheckerOf(kWizardCheckerWindow);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(reinterpret_cast<WindowPeek>(c->GetWindow())->visible);
  // The second call asks for a visible window, yet the checks below show that the refused call
  // does not even show the existing one.
  EXPECT_FALSE(OpenChecker(kWizardCheckerWindow, true));
  EXPECT_EQ(CheckerOf(kWizardCheckerWindow), c);  // the same one, still hidden
  EXPECT_FALSE(reinterpret_cast<WindowPeek>(c->GetWindow())->visible);
  Str255 title;
  GetWTitle(c->GetWindow(), title);
  // The title is a Pascal string: byte 0 is its length and the text starts at byte 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title) + 1, title[0]), "Wizard Checker");
  // Calls on a window without a checker do nothing.
  AddCheckerLine(kSyncCheckerWindow, "x", 0);
  EXPECT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 0);
  EXPECT_EQ(GetCheckerLine(kSyncCheckerWindow, 0), "");
  // A missing checker is passed over silently, unlike a bad index in an open checker, which puts
  // up a message.
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(CheckerTest, LinesTheirLengthLimitAndTheIndexChecks) {
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, true));
  // 126 characters is the longest line accepted; at 127 the whole line is refused with a message,
  // not shortened.
  AddCheckerLine(kSyncCheckerWindow, std::string(126, 'a').c_str(), 0);
  EXPECT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 1);
  AddCheckerLine(kSyncCheckerWindow, std::string(127, 'b').c_str(), 0);
  EXPECT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "The checker line is too long.");
  EXPECT_EQ(GetCheckerLine(kSyncCheckerWindow, 0), std::string(126, 'a'));
  struct Bad {
    int32_t index;
  };
  // With one line stored only index 0 is valid, so these are the first index past the end, one
  // below zero and one far out.
  for (Bad b : {Bad{1}, Bad{-1}, Bad{1000}}) {
    SCOPED_TRACE(b.index);
    // Cleared on each pass so that the size check counts only this index's message.
    OSKClearMessageBoxLog();
    EXPECT_EQ(GetCheckerLine(kSyncCheckerWindow, b.index), "");
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, "There is no such checker line.");
  }
  ClearChecker(kSyncCheckerWindow);
  EXPECT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 0);
  EnsureCheckerText(kSyncCheckerWindow);
  ASSERT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 1);
  EXPECT_EQ(CheckerOf(kSyncCheckerWindow)->Lines()[0].style, 1);
  EXPECT_EQ(GetCheckerLine(kSyncCheckerWindow, 0), "There is nothing to check.");
  EnsureCheckerText(kSyncCheckerWindow);  // not twice
  EXPECT_EQ(GetCheckerLineCount(kSyncCheckerWindow), 1);
}

TEST_F(CheckerTest, LinksCallTheirAuthorWithACopyOfTheData) {
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, true));
  AddCheckerLine(kSyncCheckerWindow, "Plain", 0);
  char data[] = "op 12";
  // The length 5 covers "op 12" without its terminator, and the callback must receive exactly
  // those five bytes.
  AddCheckerLink(kSyncCheckerWindow, "With data", &Link, 5, data, 0);
  data[0] = 'X';  // the line holds its own copy
  // A length of 0 gives the callback a null handle even though the data pointer is not null.
  AddCheckerLink(kSyncCheckerWindow, "Without data", &Link, 0, data, 1);
  CChecker* c = CheckerOf(kSyncCheckerWindow);
  RefreshChecker(kSyncCheckerWindow);
  EXPECT_EQ(c->LinkAt(LineMiddle(c, 0)), -1);  // a plain line is no link
  // LinkAt answers the line's index, not a count of links: the plain line takes 0, so the first
  // link is 1.
  EXPECT_EQ(c->LinkAt(LineMiddle(c, 1)), 1);
  EXPECT_EQ(c->LinkAt(LineMiddle(c, 2)), 2);
  Point beyond = LineMiddle(c, 1);
  beyond.h = int16_t(beyond.h + 400);
  EXPECT_EQ(c->LinkAt(beyond), -1);
  // The plain line is clicked last and must add nothing, which leaves two entries for three
  // clicks.
  for (int line : {1, 2, 0}) {
    EventRecord e{};
    e.what = mouseDown;
    Point p = LineMiddle(c, line);
    // An event carries global coordinates, and LocalToGlobal converts from the current port, so
    // the checker's window must be current first.
    SetPort(c->GetWindow());
    LocalToGlobal(&p);
    e.where = p;
    c->Click(e);
  }
  EXPECT_EQ(gCalled, (std::vector<std::string>{"op 12", "(null)"}));
}

// Over a link line the pointing hand of the program's cursors shows; elsewhere the cursor is
// left as it was, and the caller's port stays current either way.
TEST_F(CheckerTest, ThePointingHandShowsOverALinkLineOnly) {
  ASSERT_TRUE(OpenChecker(kWizardCheckerWindow, true));
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, true));
  AddCheckerLine(kSyncCheckerWindow, "Plain", 0);
  char data[] = "x";
  AddCheckerLink(kSyncCheckerWindow, "Link", &Link, 0, data, 0);
  CChecker* c = CheckerOf(kSyncCheckerWindow);
  RefreshChecker(kSyncCheckerWindow);
  // Leaves the other checker's window as the current port, so the tracking call has to convert the
  // mouse position for its own window and then put the caller's port back.
  auto mouseAt = [&](Point local) {
    SetPort(c->GetWindow());
    LocalToGlobal(&local);
    SetMouseState(local, false);
    SetPort(GetWindowOfNumber(kWizardCheckerWindow));
  };
  Point beyond = LineMiddle(c, 1);
  beyond.h = int16_t(beyond.h + 400);
  for (Point off : {LineMiddle(c, 0), beyond}) {
    // Starting each pass from the arrow lets the whole-structure comparison below prove that the
    // cursor was not touched.
    SetCursor(GetArrowCursor());
    mouseAt(off);
    EXPECT_FALSE(CheckerTrackCursor(kSyncCheckerWindow));
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    EXPECT_EQ(std::memcmp(&now, GetArrowCursor(), sizeof now), 0);
  }
  mouseAt(LineMiddle(c, 1));
  EXPECT_TRUE(CheckerTrackCursor(kSyncCheckerWindow));
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, GetWindowOfNumber(kWizardCheckerWindow));
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  // The hand as drawn: the finger's tip in the top row, the hot spot on it, the wrist below.
  EXPECT_EQ(now.hotSpot.v, 0);
  // Each cursor row is two bytes. 0x06 in the first byte sets columns 5 and 6 of the top row, so a
  // hot spot at column 6 lies on a drawn pixel.
  EXPECT_EQ(now.hotSpot.h, 6);
  EXPECT_EQ(now.data[0], 0x06);
  EXPECT_EQ(now.data[1], 0x00);
  EXPECT_EQ(now.data[30], 0x07);
  EXPECT_EQ(now.data[31], 0xF8);
  EXPECT_EQ(now.mask[14], 0xFF);
  // A checker with no lines has no link to be over.
  EXPECT_FALSE(CheckerTrackCursor(kWizardCheckerWindow));
  SetMouseState(Point{0, 0}, false);
}

TEST_F(CheckerTest, TheWindowFitsItsLinesAndPictureAndDrawsLinksBlue) {
  WriteFlavorBitmap("s_checker.bmp");
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, true));
  CChecker* c = CheckerOf(kSyncCheckerWindow);
  EXPECT_EQ(c->PictureWidth(), 24);  // the installation's bitmap
  EXPECT_EQ(c->PictureHeight(), 16);
  AddCheckerLine(kSyncCheckerWindow, "Flow 1 waits for flow 2", 1);
  AddCheckerLine(kSyncCheckerWindow, "", 0);  // empty lines take no room
  AddCheckerLink(kSyncCheckerWindow, "Go to operation 4", &Link, 0, nullptr, 0);
  RefreshChecker(kSyncCheckerWindow);
  SetPort(c->GetWindow());
  // Measures the texts as the window draws them: face 1 is bold for the style 1 line, face 4 is
  // underline for the link.
  TextFont(0);
  TextFace(1);
  const int16_t first = TextWidth("Flow 1 waits for flow 2", 0, 23);
  TextFace(4);
  const int16_t second = TextWidth("Go to operation 4", 0, 17);
  TextFace(0);
  const Rect port = c->GetWindow()->portRect;
  EXPECT_EQ(port.right - port.left, kCheckerGap + 24 + 20 + 2 + std::max(first, second));
  // Three lines were added but only two count, as the empty one takes no room. The picture sets
  // the lower bound, 20 + 16 + 2 = 38.
  EXPECT_EQ(port.bottom - port.top, std::max(20 + 2 * c->LineSpacing() + 2, 20 + 16 + 2));
  // The comparison answers an empty string on a match, so a failure prints its reason.
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(c->GetWindow())), "checker_sync.png",
                                       kvimage::Tolerance{8, 0.002}),
            "");
  // Without the file: the resource picture.
  CloseSlotWindow(kSyncCheckerWindow);
  fs::remove(folder_ + "flavor/s_checker.bmp");
  ASSERT_TRUE(OpenChecker(kSyncCheckerWindow, false));
  // The resource picture is 32 wide against the file's 24, so the width alone tells which one was
  // loaded.
  EXPECT_EQ(CheckerOf(kSyncCheckerWindow)->PictureWidth(), 32);
}

}  // namespace
