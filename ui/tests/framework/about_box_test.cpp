// The About box over the program's compiled resource files, with plug-ins of the test's own.
#include "ui/framework/about_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/oswin/native_controls.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/golden_png.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/plugin_lookup.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "services/version.h"
#include "toolkit/table/window_table.h"

namespace {

// One plug-in of the fake lookup: the path also serves as its name, and info is the text it gives
// when asked.
struct FakePlugIn {
  std::string path;
  std::string info;
};
// Read at the time of each call, so a test may fill it after SetUp as long as it does so before
// ShowAboutBox builds the list.
std::vector<FakePlugIn> gPlugIns;

int32_t FakeCount() { return int32_t(gPlugIns.size()); }
bool FakeEntry(int32_t i, PlugInEntryInfo* info) {
  if (i < 0 || size_t(i) >= gPlugIns.size()) return false;
  info->name = gPlugIns[size_t(i)].path;
  info->path = gPlugIns[size_t(i)].path;
  return true;
}
// Answers only message 1, where pointer is the caller's buffer and argument its size. A longer
// text is cut and still terminated; any other request returns 0, meaning no answer.
int64_t FakeCall(int32_t i, int32_t message, int64_t argument, void* pointer) {
  if (message != 1 || !pointer || argument <= 0) return 0;
  const std::string& s = gPlugIns[size_t(i)].info;
  std::snprintf(static_cast<char*>(pointer), size_t(argument), "%s", s.c_str());
  return 1;
}

// Runs the box on a 32-bit screen with empty window tables, the program's resource file, the
// string table file and the fake plug-ins. Each test opens the box through ShowAboutBox and
// inspects both its toolkit window and the native controls inside.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    SetMainDeviceDepth(32);
    InitWindows();
    OSWinResetForTests();
    ClearWindowTable();
    // Opening a resource file makes it the current one, so the earlier current file is put back
    // afterwards, or the program's file if there was none.
    const int16_t saved = CurResFile();
    refnums.appRefNum = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    gTextFileRefs.uiText = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    UseResFile(saved > 0 ? saved : refnums.appRefNum);
    ASSERT_GT(refnums.appRefNum, 0);
    ASSERT_GT(gTextFileRefs.uiText, 0);
    gPlugIns.clear();
    PlugInLookup lookup{&FakeCount, &FakeEntry, &FakeCall};
    SetPlugInLookup(&lookup);
  }
  // Windows are taken down before the resource files they were built from are closed. The
  // reference numbers then go back to -1, so nothing later uses a closed file.
  void TearDown() override {
    SetPlugInLookup(nullptr);
    OSWinResetForTests();
    ClearWindowTable();
    InitWindows();
    FlushEvents(everyEvent, 0);
    OSWinSetModuleFiles(-1, -1);
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    if (refnums.appRefNum > 0) CloseResFile(refnums.appRefNum);
    gTextFileRefs.uiText = -1;
    refnums.appRefNum = -1;
    QDShutdown();
  }
  static int CountWindows() {
    int n = 0;
    for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) ++n;
    return n;
  }
  // Returns at most 9999 characters; a longer text would come back cut.
  static std::string Text(HWND h) {
    std::vector<char> buf(10000, '\0');
    GetWindowTextA(h, buf.data(), int32_t(buf.size()));
    return buf.data();
  }
  // Reads one list cell as text; sub 0 is the item itself and higher numbers are the columns to
  // its right.
  static std::string Cell(HWND list, int row, int sub) {
    char buf[300] = {};
    LVITEMA item{};
    item.iSubItem = sub;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return buf;
  }
};

TEST_F(AboutBoxTest, OpeningFillsSlot48AndShowsTheVersionAndTheLicenseTab) {
  ShowAboutBox();
  CAboutDlg* about = GetAboutDlg();
  ASSERT_NE(about, nullptr);
  ASSERT_NE(about->GetSafeHwnd(), nullptr);
  const WindowSlotRec& slot = gWindowTable[kAboutWindowNumber];
  ASSERT_NE(slot.window, nullptr);
  EXPECT_TRUE(ZMKXWinIsWindowSubclassed(slot.window));
  EXPECT_EQ(ZMKXGetSubclassedNativeWindow(slot.window), about->GetSafeHwnd());
  EXPECT_EQ(slot.resourceId, kAboutWindowID);
  EXPECT_EQ(slot.kindTag, 0x57494E44);
  EXPECT_EQ(slot.resFile, refnums.appRefNum);
  EXPECT_TRUE(slot.window->visible);
  EXPECT_EQ(FrontWindow(), slot.window);
  // The expected text comes from the program's own version function, so a new version does not
  // break the test. The check against an empty string rules out two blanks that merely agree.
  char version[kVersionTextSize] = {};
  GetVersionText(version, 0, sizeof version);
  char shown[kVersionTextSize] = {};
  GetDlgItemTextA(about->GetSafeHwnd(), 1038, shown, sizeof shown);
  EXPECT_STREQ(shown, version);
  EXPECT_NE(std::string(shown), "");
  HWND tabs = about->Tabs().GetSafeHwnd();
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(about->Page1().GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(about->Page2().GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(about->Page3().GetSafeHwnd()));
  char title[256];
  getwtitle(slot.window, title);
  EXPECT_STREQ(title, "About Korvanex");
}

TEST_F(AboutBoxTest, ChoosingAboutWhileItIsOpenBringsItForwardAndMakesNothing) {
  ShowAboutBox();
  WindowPtr box = gWindowTable[kAboutWindowNumber].window;
  HWND native = GetAboutDlg()->GetSafeHwnd();
  Rect b{40, 0, 100, 100};
  WindowPtr other = NewCWindow(nullptr, &b, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  SelectWindow(other);
  ASSERT_EQ(FrontWindow(), other);
  // Counted after the second window exists, so any window made by the second ShowAboutBox call
  // raises the number.
  const int before = CountWindows();
  ShowAboutBox();
  EXPECT_EQ(CountWindows(), before);
  EXPECT_EQ(gWindowTable[kAboutWindowNumber].window, box);
  EXPECT_EQ(GetAboutDlg()->GetSafeHwnd(), native);
  EXPECT_EQ(FrontWindow(), box);
}

TEST_F(AboutBoxTest, AfterItsWindowIsClosedTheSameObjectMakesItAgain) {
  ShowAboutBox();
  CAboutDlg* about = GetAboutDlg();
  // Closing the window destroys the native dialog but not the C++ object, which is left with a
  // null handle and must be able to create everything anew.
  DisposeWindow(gWindowTable[kAboutWindowNumber].window);
  EXPECT_EQ(about->GetSafeHwnd(), nullptr);
  ShowAboutBox();
  EXPECT_EQ(GetAboutDlg(), about);
  ASSERT_NE(about->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(IsValidWindowPtr(gWindowTable[kAboutWindowNumber].window));
  EXPECT_EQ(SendMessageA(about->Tabs().GetSafeHwnd(), TCM_GETITEMCOUNT, 0, 0), 3);  // rebuilt, not doubled
}

TEST_F(AboutBoxTest, PlugInsAreListedNewestFirstOnceEachAndNeverUnknown) {
  // Each accepted entry goes in at the top, and a path already listed is skipped. Of the six,
  // "Unknown" and the second A.so drop out, leaving four. A.so keeps its first text and ends up
  // last, while a.so counts as a different path because case matters.
  gPlugIns = {{"/opt/kv/A.so", "first"}, {"/opt/kv/B.so", "second"}, {"Unknown", "hidden"},
              {"/opt/kv/A.so", "again"}, {"/opt/kv/C.so", "third"}, {"/opt/kv/a.so", "case differs"}};
  ShowAboutBox();
  HWND list = GetDlgItem(GetAboutDlg()->Page3().GetSafeHwnd(), 1020);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 4);
  const char* paths[] = {"/opt/kv/a.so", "/opt/kv/C.so", "/opt/kv/B.so", "/opt/kv/A.so"};
  const char* infos[] = {"case differs", "third", "second", "first"};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Cell(list, r, 0), paths[r]) << r;
    EXPECT_EQ(Cell(list, r, 2), infos[r]) << r;
    EXPECT_EQ(Cell(list, r, 1), "") << r;  // no version block in a file that does not exist
  }
  RECT client;
  GetClientRect(list, &client);
  // Column widths are whole-number percentages of the client width: a list 401 pixels wide would
  // give 200 and 100.
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), client.right * 50 / 100);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), client.right * 25 / 100);
  // Only the label tip bit is compared, so other extended styles may be set as well.
  EXPECT_EQ(DWORD(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) & LVS_EX_LABELTIP, DWORD(LVS_EX_LABELTIP));
  char title[64] = {};
  LVCOLUMNA col{LVCF_TEXT, 0, 0, title, sizeof title, 0};
  SendMessageA(list, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&col));
  EXPECT_STREQ(title, "Information");
}

TEST_F(AboutBoxTest, TheNoticesAndTheContacts) {
  ShowAboutBox();
  CAboutDlg* about = GetAboutDlg();
  const std::string notices = Text(about->Page1().Edit().GetSafeHwnd());
  // The first notice's bare line feed is a line break; an empty line follows it.
  EXPECT_EQ(notices.rfind("Korvanex CAM workstation.\r\nCopyright", 0), 0u) << notices;
  EXPECT_NE(notices.find("reserved.\r\n\r\nThis program"), std::string::npos) << notices;
  EXPECT_NE(notices.find("holds its full text.\r\nText is drawn"), std::string::npos) << notices;
  // Starts at 1 because each line feed is checked against the character before it; the text is
  // already known to begin with a letter.
  for (size_t i = 1; i < notices.size(); ++i) {
    if (notices[i] == '\n') {
      EXPECT_EQ(notices[i - 1], '\r') << i;
    }
  }
  HWND page2 = about->Page2().GetSafeHwnd();
  EXPECT_EQ(about->Page2().Link(0).GetURL(), "mailto:support@korvanex.example");
  EXPECT_EQ(about->Page2().Link(1).GetURL(), "mailto:sales@korvanex.example");
  EXPECT_EQ(about->Page2().Link(2).GetURL(), "https://korvanex.example");
  // The style bit is read directly because page 2 is hidden while the first tab is chosen, and
  // IsWindowVisible reports false for every control on a hidden page.
  EXPECT_FALSE(GetWindowLongPtrA(GetDlgItem(page2, 1008), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongPtrA(GetDlgItem(page2, 1038), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(AboutBoxTest, AClickOnThePluginsTabShowsThePlugInPage) {
  ShowAboutBox();
  CAboutDlg* about = GetAboutDlg();
  HWND tabs = about->Tabs().GetSafeHwnd();
  // Clicks from the right in steps of 4 pixels until tab 2 is chosen, so the test needs no tab
  // widths. If no click hits it, the loop ends at the left edge and the check below fails.
  for (int x = 300; x > 0 && SendMessageA(tabs, TCM_GETCURSEL, 0, 0) != 2; x -= 4)
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(IsWindowVisible(about->Page3().GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(about->Page1().GetSafeHwnd()));
}

TEST_F(AboutBoxTest, TheBoxAsItIsDrawn) {
  gPlugIns = {{"/opt/kv/plugins/Sample.so", "A sample plug-in"}};
  ShowAboutBox();
  // Lets the pending drawing happen before the pixels are read.
  OSWinRunPass();
  WindowPtr box = gWindowTable[kAboutWindowNumber].window;
  const Rect c = (**box->contRgn).rgnBBox;
  const DecodedPNG img = xtest::PortRGB(box, c.right - c.left, c.bottom - c.top);
  // The logo's band colour at the top left of the logo area.
  const size_t at = (size_t(10) * size_t(img.width) + 200) * 3;
  EXPECT_EQ(img.rgb[at + 2] > 60 && img.rgb[at] < 60, true);
  // The environment variable points to the test data; without it the path only works when the
  // tests run from the source root.
  const std::string dir = std::string(getenv("KV_TEST_DATA") ? getenv("KV_TEST_DATA") : "ui/tests/data");
  const std::string diff =
      kvtest::CompareImageWithGolden(img, dir + "/golden/about_box.png", "about box", "/tmp/about_box_drawn.png");
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST(AboutNoticesTest, TheJoinStopsAtItsLimitAndEachNoticeAtItsOwn) {
  // The first notice is followed by two returns, which later show as an empty line, and the others
  // are separated by one. A single notice still gets both returns, while an empty list gives no
  // text at all.
  EXPECT_EQ(JoinAboutNotices({"a", "b", "c"}), "a\r\rb\rc");
  EXPECT_EQ(JoinAboutNotices({"only"}), "only\r\r");
  EXPECT_EQ(JoinAboutNotices({}), "");
  const std::string longNotice(600, 'x');
  // The notice is cut before the returns are added, so the result is the limit plus 2.
  EXPECT_EQ(JoinAboutNotices({longNotice}).size(), size_t(kAboutNoticeLimit) + 2);
  // Uncut, the join would have 40 * 500 characters, 2 returns after the first notice and 38
  // between the rest, 20040 in all, so the total limit has to cut it.
  std::vector<std::string> many(40, std::string(500, 'n'));
  const std::string joined = JoinAboutNotices(many);
  EXPECT_EQ(joined.size(), size_t(kAboutNoticesLimit));
  EXPECT_EQ(joined.substr(0, 502), std::string(500, 'n') + "\r\r");
}

TEST(AboutEditTest, LineEndsBecomePairsAndNothingIsSelected) {
  InitGraf();
  OSWinResetForTests();
  HWND top = CreateWindowExA(0, "KVNativeWindow", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND e = CreateWindowExA(0, "Edit", "", DWORD(WS_CHILD) | ES_MULTILINE | ES_READONLY, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
  CAboutEdit edit;
  edit.Attach(e);
  // Each return and each line feed becomes a pair on its own, so the existing pair before "d"
  // turns into two line breaks. That is also how the double return after the first notice becomes
  // an empty line.
  edit.SetText("a\nb\rc\r\nd");
  char buf[64];
  GetWindowTextA(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "a\r\nb\r\nc\r\n\r\nd");
  // Different starting values keep the comparison from passing when the message writes nothing.
  DWORD s = 1, t = 2;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(s, t);
  // The object gives up its handle before the reset removes the native windows, so it is not left
  // holding a dead one when it is destroyed.
  edit.Detach();
  OSWinResetForTests();
  QDShutdown();
}

}  // namespace
