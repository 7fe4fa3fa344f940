/*
 * Draws into small offscreen ports and windows, then reads back pixels, colour fields and
 * rectangles to check the port helpers. The fixture starts the graphics and window state for each
 * test and disposes of the ports it handed out afterwards. The window colour test finds its
 * windows through a lookup function over a global map, and the dialog test queues its answers
 * beforehand, so no user is needed. Several tests also check that the helper leaves the current
 * port and its colours as it found them.
 */
#include "services/port_utils.h"

#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "services/tests/test_support.h"

namespace {

constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr RGBColor kBlackRgb{0, 0, 0};
constexpr RGBColor kWhiteRgb{0xFFFF, 0xFFFF, 0xFFFF};

bool Same(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A 32-bit pixel as 0xRRGGBB, local coordinates.
uint32_t Px(GrafPtr port, int h, int v) {
  const PixMap& pm = **port->portPixMap;
  // Local coordinates count from the pixel map's bounds, not from zero: with a left bound of 20, h
  // = 22 is column 2 of the row.
  const int x = h - pm.bounds.left, y = v - pm.bounds.top;
  // The top two bits of rowBytes are flags, so they are masked off before the value serves as the
  // distance between rows.
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) +
                       size_t(y) * size_t(pm.rowBytes & 0x3FFF);
  // Blue lies first in memory and red third, so the bytes 00 00 FF give 0xFF0000. The fourth byte
  // is ignored.
  return uint32_t(row[x * 4]) | (uint32_t(row[x * 4 + 1]) << 8) | (uint32_t(row[x * 4 + 2]) << 16);
}

// LookUp receives nothing but a number, so the windows it can find have to lie in a global.
// TearDown empties it, which keeps one test's window pointers from the next.
std::map<int16_t, WindowPtr> gWindows;
WindowPtr LookUp(int16_t number) {
  // Searching with find gives null for an unknown number; the index operator would add an entry
  // for it.
  auto it = gWindows.find(number);
  return it == gWindows.end() ? nullptr : it->second;
}

class PortUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
  }
  void TearDown() override {
    SetWindowNumberLookup(nullptr);
    gWindows.clear();
    ClearFileDialogLog();
    // No port may be current while the ports are disposed of, or the current port would be a dead
    // one.
    SetPort(nullptr);
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    InitWindows();
    QDShutdown();
  }
  // Makes an offscreen port that the fixture owns, so a test must not dispose of it. The check is
  // an EXPECT because the fatal ASSERT form cannot be used in a function that returns a value.
  CGrafPtr Port(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t depth) {
    Rect r{top, left, bottom, right};
    CGrafPtr p = NewOffscreenPort(&r, depth);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    return p;
  }
  std::vector<CGrafPtr> ports_;
};

TEST_F(PortUtilsTest, CopyBitsNormColorsCopiesBlackAndWhiteAndKeepsThePortColours) {
  CGrafPtr src = Port(0, 0, 4, 4, 1);
  SetPort(src);
  const Rect ink{0, 0, 4, 2};  // left half black
  PaintRect(&ink);

  CGrafPtr dst = Port(0, 0, 4, 4, 32);
  SetPort(dst);
  // A plain CopyBits tints the copy with the destination's colours: black would come out red and
  // white blue. These two colours therefore make a missing normalisation visible.
  RGBForeColor(&kRed);
  RGBBackColor(&kBlue);
  const Rect all{0, 0, 4, 4};
  CopyBitsNormColors(src, dst, &all, &all, srcCopy, nullptr);

  for (int v = 0; v < 4; ++v) {
    for (int h = 0; h < 4; ++h) {
      EXPECT_EQ(Px(dst, h, v), h < 2 ? 0x000000u : 0xFFFFFFu) << h << "," << v;
    }
  }
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_TRUE(Same(fore, kRed));
  EXPECT_TRUE(Same(back, kBlue));
  EXPECT_EQ(GetQDPort(), dst);

  CopyBitsNormColors(nullptr, dst, &all, &all, srcCopy, nullptr);  // no source: nothing
  EXPECT_EQ(Px(dst, 0, 0), 0x000000u);
}

TEST_F(PortUtilsTest, CopyMaskBitsCopiesWhereTheMaskIsSet) {
  CGrafPtr src = Port(0, 0, 2, 4, 32);
  SetPort(src);
  RGBForeColor(&kRed);
  const Rect all{0, 0, 2, 4};
  PaintRect(&all);
  CGrafPtr mask = Port(0, 0, 2, 4, 1);
  SetPort(mask);
  const Rect right{0, 2, 2, 4};
  PaintRect(&right);
  CGrafPtr dst = Port(0, 0, 2, 4, 32);
  SetPort(dst);
  CopyMaskBits(src, mask, dst, &all, &all, &all);
  // The mask is painted in columns 2 and 3 alone, so those turn red and columns 0 and 1 keep the
  // white of a fresh port.
  for (int h = 0; h < 4; ++h) EXPECT_EQ(Px(dst, h, 1), h < 2 ? 0xFFFFFFu : 0xFF0000u) << h;
}

TEST_F(PortUtilsTest, PortBoundsOfBlackAndWhiteAndColourPorts) {
  CGrafPtr mono = Port(10, 20, 30, 60, 1);
  CGrafPtr colour = Port(5, 6, 25, 46, 32);
  // The two top bits of rowBytes tell the kinds of port apart: both clear for black and white,
  // both set for colour.
  ASSERT_EQ(mono->portBits.rowBytes & 0xC000, 0);
  ASSERT_EQ(colour->portBits.rowBytes & 0xC000, 0xC000);
  // A port rectangle away from the pixels shows which rectangle is read.
  mono->portRect = Rect{0, 0, 1, 1};
  colour->portRect = Rect{0, 0, 1, 1};
  EXPECT_FALSE(ZMKXGetNativeMode());

  const Rect monoBounds = GetPortBoundsRect(mono);
  EXPECT_TRUE(EqualRect(&monoBounds, &mono->portBits.bounds));
  const Rect expectMono{10, 20, 30, 60};
  EXPECT_TRUE(EqualRect(&monoBounds, &expectMono));

  // The colour port's pixel map, not its mirror in portBits.
  colour->portBits.bounds = Rect{0, 0, 2, 2};
  const Rect colourBounds = GetPortBoundsRect(colour);
  const Rect expectColour{5, 6, 25, 46};
  EXPECT_TRUE(EqualRect(&colourBounds, &expectColour));

  const Rect none = GetPortBoundsRect(nullptr);
  EXPECT_TRUE(EmptyRect(&none));
}

TEST_F(PortUtilsTest, MainDeviceBoundsFollowTheDevice) {
  const Rect screen{0, 0, 600, 800};
  ASSERT_EQ(SetMainDeviceBounds(&screen), noErr);
  // Starts as an empty rectangle unlike the screen's, so a call that writes nothing cannot pass.
  Rect got{1, 1, 1, 1};
  GetMainDeviceBounds(&got);
  EXPECT_TRUE(EqualRect(&got, &screen));
  GetMainDeviceBounds(nullptr);  // no crash
}

TEST_F(PortUtilsTest, WindowColoursByNumberKeepTheCurrentPort) {
  struct Case {
    int16_t number;
    RGBColor back;
    RGBColor fore;
  } cases[] = {
      {115, kBlackRgb, kWhiteRgb},
      {127, kWhiteRgb, kBlackRgb},
      {129, kWhiteRgb, kBlackRgb},
      {9, ZmkColor(11), ZmkColor(15)},
      {128, ZmkColor(11), ZmkColor(15)},
  };
  const Rect bounds{100, 100, 200, 300};
  for (const Case& c : cases) {
    WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, false, documentProc,
                             kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    // Colours no case sets, so that a missed assignment shows.
    SetPort(w);
    RGBForeColor(&kRed);
    RGBBackColor(&kBlue);
    gWindows[c.number] = w;
  }
  CGrafPtr other = Port(0, 0, 4, 4, 32);
  SetPort(other);
  RGBForeColor(&kRed);
  RGBBackColor(&kRed);

  // Window 115 is due a black background, so finding blue still there shows that nothing was
  // written.
  SetWindowColors(115);  // no lookup installed yet: nothing changes
  EXPECT_TRUE(Same(gWindows[115]->rgbBkColor, kBlue));

  SetWindowNumberLookup(LookUp);
  for (const Case& c : cases) {
    SetWindowColors(c.number);
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(Same(gWindows[c.number]->rgbBkColor, c.back));
    EXPECT_TRUE(Same(gWindows[c.number]->rgbFgColor, c.fore));
    EXPECT_EQ(GetQDPort(), other);
  }
  SetWindowColors(50);  // no window of that number
  EXPECT_EQ(GetQDPort(), other);
  // This port was current during all the calls, so colours set in the wrong port would show here.
  EXPECT_TRUE(Same(other->rgbFgColor, kRed));
  EXPECT_TRUE(Same(other->rgbBkColor, kRed));
}

// Starts as a colour that nothing here sets; if the dialog never called the filter, the comparison
// with ZmkColor(11) would fail.
RGBColor gSeenDuringDialog{1, 2, 3};
// Passed as the dialog's file filter, so it runs while the dialog is up and can sample the
// background at that moment. Returning false keeps the file in the list.
bool NoteWMgrBackground(const char*) {
  gSeenDuringDialog = LMGetWMgrPort()->rgbBkColor;
  return false;
}

TEST_F(PortUtilsTest, ColourDialogsGreyTheWindowManagerPortOnlyWhileTheyRun) {
  TempFolder dir;
  std::ofstream(dir / "macro.txt") << "text";
  GrafPtr wmgr = LMGetWMgrPort();
  ASSERT_NE(wmgr, nullptr);
  // An unusual colour tells a true restore from a reset to some default.
  const RGBColor custom{0x1234, 0x5678, 0x9ABC};
  wmgr->rgbBkColor = custom;
  CGrafPtr other = Port(0, 0, 4, 4, 32);
  SetPort(other);

  QueueFileDialogAnswer((dir / "macro.txt").c_str());
  SFReply reply{};
  const OSType txt = FourCC(".TXT");
  ColorSFGetFile(Point{104, 138}, nullptr, NoteWMgrBackground, 1, &txt, nullptr, &reply, -2995,
                 nullptr);
  EXPECT_TRUE(reply.good);
  // fName is a Pascal string: byte 0 holds the length, here 9, and the text starts at byte 1
  // without a closing zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.fName + 1), reply.fName[0]), "macro.txt");
  EXPECT_TRUE(Same(gSeenDuringDialog, ZmkColor(11)));
  EXPECT_TRUE(Same(wmgr->rgbBkColor, custom));
  EXPECT_EQ(GetQDPort(), other);

  // The leading byte is the length of the nine characters that follow. The escape ends after 09
  // because p is not a hex digit.
  const unsigned char name[] = "\x09part.ekvx";
  ColorSFPutFileStd(Point{0, 0}, nullptr, name, nullptr, &reply);  // nothing queued: cancel
  EXPECT_FALSE(reply.good);
  EXPECT_TRUE(Same(wmgr->rgbBkColor, custom));
  EXPECT_EQ(GetQDPort(), other);
  ASSERT_EQ(FileDialogLog().size(), 2u);
  EXPECT_TRUE(FileDialogLog()[1].save);
  EXPECT_EQ(FileDialogLog()[1].dialogID, -3999);

  // For saving, the queued answer is a folder and the proposed name supplies the rest, giving
  // part.ekvx inside it.
  QueueFileDialogAnswer(dir.path().c_str());
  ColorSFPutFileStd(Point{0, 0}, nullptr, name, nullptr, &reply);
  ASSERT_TRUE(reply.good);
  char full[kZmkPathMax];
  ASSERT_EQ(zmk_buildPath(reply.fName, reply.vRefNum, full, sizeof full), noErr);
  // The file is never created, so the weak form is needed: plain canonical fails on a path that
  // does not exist.
  EXPECT_EQ(std::filesystem::weakly_canonical(full),
            std::filesystem::weakly_canonical(dir / "part.ekvx"));
}

}  // namespace
