/*
 * Drives static, button, edit, tab and list view controls through window messages, and checks both
 * their state and what they report. The fixture makes a parent window whose procedure turns
 * commands, notices and its own clicks into strings in one shared list, in order of arrival. Tests
 * add child controls, act on them, and compare that list with the exact sequence expected; since
 * setup steps may report too, several clear it just before the step they watch. Image lists are
 * tested without the fixture, and the last test compares a whole drawn window with a stored
 * picture.
 */
#include "platform/oswin/native_controls.h"
#include "platform/tests/oswin/oswin_fixture.h"
#include "platform/tests/support/golden_png.h"
#include "platform/tests/support/screen_pixels.h"

using namespace oswintest;

namespace {

// What the controls tell their parent: "command:<id>:<code>" and "notify:<id>:<code>[:item]".
std::vector<std::string> gTold;
// The parent's answer to TCN_SELCHANGING; nonzero makes the tab control keep its present tab.
LRESULT gRefuseSelChanging = 0;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    // WM_COMMAND packs the control's id in the low word and the notification code in the high
    // word.
    gTold.push_back("command:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    return 0;
  }
  if (m == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    // Notice codes are negative numbers held in an unsigned field; the cast prints -551 rather
    // than a value above four billion.
    std::string s = "notify:" + std::to_string(nm->idFrom) + ":" + std::to_string(int32_t(nm->code));
    // The larger structures begin with the same NMHDR, so the pointer may be read as one of them
    // only once the code tells which was sent.
    if (nm->code == LVN_ITEMCHANGED) {
      const auto* lv = reinterpret_cast<const NMLISTVIEW*>(l);
      // Written as old>new, so "0>2" is a row gaining LVIS_SELECTED and "2>0" one losing it.
      s += ":" + std::to_string(lv->iItem) + ":" + std::to_string(lv->uOldState) + ">" + std::to_string(lv->uNewState);
    }
    if (nm->code == NM_CLICK) {
      const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(l);
      s += ":" + std::to_string(a->iItem) + ":" + std::to_string(a->iSubItem);
    }
    gTold.push_back(s);
    return nm->code == TCN_SELCHANGING ? gRefuseSelChanging : 0;
  }
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    // For this message wParam carries the device context. Filling it here and returning 1 says
    // that the background is done, so the default erase is not used.
    FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  // The click is recorded and then still goes on to the default procedure. The signed macros keep
  // coordinates left of or above the window negative.
  if (m == WM_LBUTTONDOWN) gTold.push_back("parent-click:" + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
  return DefWindowProcA(h, m, w, l);
}

class OSWinControlsTest : public OSWinTest {
 protected:
  void SetUp() override {
    OSWinTest::SetUp();
    SetMainDeviceDepth(32);
    gTold.clear();
    gRefuseSelChanging = 0;
    dlg_ = CreateWindowExA(0, "KVNativeWindow", "Controls", WS_VISIBLE, 20, 40, 240, 200, nullptr, nullptr, nullptr, nullptr);
    // The procedure is replaced after creation, so the messages sent while the window was being
    // made do not reach the list.
    SetWindowLongPtrA(dlg_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
  }
  // For a child window the menu argument carries the control's id, the number later seen in its
  // notices and used by the dialog item calls.
  HWND Make(const char* cls, const char* text, int id, DWORD style, int x, int y, int w, int h, DWORD ex = 0) {
    return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg_,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  }
  // Sends the press and release straight to the control in its own client coordinates, so neither
  // the event queue nor the search for the window under the mouse takes part.
  static void ClickAt(HWND h, int x, int y) {
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static std::string Text(HWND h) {
    char buf[256];
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  HWND dlg_ = nullptr;
};

TEST_F(OSWinControlsTest, AStaticTakesClicksOnlyWithSsNotify) {
  HWND plain = Make("Static", "Version", 1019, 0, 10, 10, 60, 16);
  HWND link = Make("Static", "support", 1035, SS_NOTIFY, 10, 30, 60, 16);
  // Unlike the other tests, this one posts toolbox events, so finding the window under the point
  // is part of what is checked.
  WindowPtr host = ZMKXCreateSubclassedWindow(dlg_, 0, 0);
  ASSERT_NE(host, nullptr);
  (void)plain;
  (void)link;
  EventRecord e;
  // Points are given as vertical, then horizontal, on the screen. The parent stands at x 20, y 40,
  // so the first point is (20, 15) inside it, over the plain static, and the second is (20, 35),
  // over the notifying one.
  for (Point p : {Point{int16_t(40 + 15), int16_t(20 + 20)}, Point{int16_t(40 + 35), int16_t(20 + 20)}}) {
    // PostEvent is given no position, so the mouse state has to be set before each post.
    SetMouseState(p, true);
    PostEvent(mouseDown, 0);
    SetMouseState(p, false);
    PostEvent(mouseUp, 0);
    // The empty body is intended: fetching the two events is what carries the click on to the
    // windows.
    while (GetNextEvent(mDownMask | mUpMask, &e)) {
    }
  }
  // The plain static let the click through to its parent; the notifying one told it.
  EXPECT_EQ(gTold, (std::vector<std::string>{"parent-click:20,15", "command:1035:0"}));
}

TEST_F(OSWinControlsTest, ButtonsClickOnAReleaseOverThemAndCheckBoxesFlip) {
  HWND ok = Make("Button", "Apply", 1057, BS_PUSHBUTTON, 10, 10, 60, 20);
  HWND autoBox = Make("Button", "Start Maximized", 1020, BS_AUTOCHECKBOX, 10, 40, 120, 16);
  HWND box = Make("Button", "Enable Caption", 1021, BS_CHECKBOX, 10, 60, 120, 16);
  ClickAt(ok, 5, 5);
  SendMessageA(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The button is 60 wide, so x 80 lies outside it. The messages go to the button itself, as they
  // do while it holds the capture.
  SendMessageA(ok, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 5));
  SendMessageA(ok, WM_LBUTTONUP, 0, MAKELPARAM(80, 5));  // released outside: no click
  // A press that ends without a click must still give the capture back, or later mouse input would
  // keep going to this button.
  EXPECT_EQ(GetCapture(), nullptr);
  ClickAt(autoBox, 3, 3);
  ClickAt(box, 3, 3);
  SendMessageA(ok, WM_CHAR, ' ', 0);
  // Code 0 is BN_CLICKED. The four entries are the first click, the two boxes and the typed space;
  // the press released outside adds none.
  EXPECT_EQ(gTold, (std::vector<std::string>{"command:1057:0", "command:1020:0", "command:1021:0", "command:1057:0"}));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 1020), UINT(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 1021), UINT(BST_UNCHECKED));  // only the automatic kind flips itself
  CheckDlgButton(dlg_, 1021, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 1021), UINT(BST_CHECKED));
  // No control has this id, so the call reports failure.
  EXPECT_FALSE(CheckDlgButton(dlg_, 4242, BST_CHECKED));
}

TEST_F(OSWinControlsTest, AnEditTakesTypingSelectionsAndTellsEachChange) {
  HWND edit = Make("Edit", "50", 1027, WS_BORDER, 10, 10, 80, 20);
  HWND number = Make("Edit", "", 1028, ES_NUMBER, 10, 40, 80, 20);
  HWND notes = Make("Edit", "", 1032, ES_MULTILINE | ES_READONLY, 10, 70, 200, 60);
  // Drops whatever the edits reported while being created, so that the comparison below sees only
  // the typing.
  gTold.clear();
  // From 0 to -1 selects the whole text, so the first typed digit replaces "50" instead of joining
  // it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  for (char c : std::string("250")) SendMessageA(edit, WM_CHAR, WPARAM(uint8_t(c)), 0);
  EXPECT_EQ(Text(edit), "250");
  // Each keystroke: the update (the new text in place), then the change.
  const std::string update = "command:1027:" + std::to_string(EN_UPDATE), change = "command:1027:" + std::to_string(EN_CHANGE);
  EXPECT_EQ(gTold, (std::vector<std::string>{update, change, update, change, update, change}));
  // Backspace turns "250" into "25", then Home and Delete take off the "2", leaving "5".
  SendMessageA(edit, WM_CHAR, 0x08, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(edit), "5");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Neither end of a selection in a one-character text can be 9, so values left unwritten would
  // show.
  DWORD a = 9, b = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  SendMessageA(edit, EM_SETSEL, WPARAM(-1), 0);  // no selection, the caret stays
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  // Equal ends mean that nothing is selected.
  EXPECT_EQ(a, b);
  // The beeps are counted as a difference because the counter may not start at zero. Only the
  // refused letter adds one; the digit is taken silently.
  const int32_t before = GetSysBeepCount();
  SendMessageA(number, WM_CHAR, 'x', 0);
  SendMessageA(number, WM_CHAR, '7', 0);
  EXPECT_EQ(Text(number), "7");
  EXPECT_EQ(GetSysBeepCount(), before + 1);
  SendMessageA(notes, WM_CHAR, 'x', 0);  // read-only: typing changes nothing
  EXPECT_EQ(Text(notes), "");
  SendMessageA(notes, EM_SETREADONLY, FALSE, 0);
  SendMessageA(notes, WM_CHAR, 'a', 0);
  SendMessageA(notes, WM_CHAR, '\r', 0);
  SendMessageA(notes, WM_CHAR, 'b', 0);
  // A Return typed into a multi-line edit is stored as two characters, carriage return and line
  // feed.
  EXPECT_EQ(Text(notes), "a\r\nb");
  SetWindowTextA(edit, "100");  // as the program rewrites a field
  // Text set by the program is reported as a change too, so a parent that rewrites a field while
  // handling EN_CHANGE gets a further notice.
  EXPECT_EQ(gTold.back(), "command:1027:" + std::to_string(EN_CHANGE));
  EXPECT_EQ(GetDlgItemInt(dlg_, 1027, nullptr, TRUE), 100u);
}

TEST_F(OSWinControlsTest, ATabControlSelectsByClickWithItsTwoNotices) {
  HWND tabs = Make("SysTabControl32", "", 1000, 0, 0, 0, 240, 150);
  // An empty control has no selection; the first tab inserted becomes the selected one without
  // being asked, as checked below.
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), -1);
  const char* titles[] = {"License", "Contacts", "Plugins"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(titles[i]), 0, -1, 0};
    EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item)), i);
  }
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
  // The third tab lies right of the first two: click well inside the row's right part.
  int x = 0;
  // Tab widths depend on the text, so the test steps in from the right by four pixels until the
  // third tab answers. Clearing the list at each step leaves only the notices of the click that
  // hit.
  for (int probe = 200; probe > 0; probe -= 4) {
    gTold.clear();
    ClickAt(tabs, probe, 10);
    if (SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == 2) {
      x = probe;
      break;
    }
  }
  ASSERT_GT(x, 0);
  // -552 is TCN_SELCHANGING, the question before the change, and -551 is TCN_SELCHANGE, the report
  // after it.
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:1000:-552", "notify:1000:-551"}));
  gRefuseSelChanging = 1;
  gTold.clear();
  // Position 5 is on the first tab. The refused change sends the question but not the report, and
  // the third tab stays selected.
  ClickAt(tabs, 5, 10);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:1000:-552"}));
  gTold.clear();
  // Selecting by message answers the previous index, 2, and sends no notices. Index 3 is one past
  // the last tab and answers -1.
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 1, 0), 2);
  EXPECT_TRUE(gTold.empty());
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 3, 0), -1);
  RECT r{0, 0, 240, 150};
  // FALSE turns the control's rectangle into the page area: the tab row and two pixels come off
  // the top, two pixels off each other side, so 240 becomes 238 and 150 becomes 148. TRUE undoes
  // it.
  SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, kTabRowHeight + 2);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 238);
  EXPECT_EQ(r.bottom, 148);
  SendMessageA(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 240);
}

// A negative result puts the first item earlier, so 30 comes before 20. Comparing rather than
// subtracting cannot overflow.
int32_t ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }

// Reads one cell through the list's own message. The buffer starts as zeros, so a cell without
// text gives an empty string.
std::string Cell(HWND list, int row, int sub) {
  char buf[64] = {};
  LVITEMA item{};
  item.iSubItem = sub;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  return buf;
}

TEST_F(OSWinControlsTest, AListViewKeepsRowsColumnsStatesAndSortsByItsCallback) {
  HWND list = Make("SysListView32", "", 1020, LVS_REPORT | LVS_SINGLESEL, 0, 0, 240, 150);
  ASSERT_NE(ListView_GetHeader(list), nullptr);
  const char* titles[] = {"Path", "Version", "Information"};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA col{LVCF_TEXT | LVCF_FMT | LVCF_WIDTH, LVCFMT_LEFT, 60, const_cast<LPSTR>(titles[c]), 0, c};
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&col)), c);
  }
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, 120);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 120);
  // Each row inserted at the index the previous insertion answered goes above it.
  int at = 0;
  const char* paths[] = {"a.so", "b.so", "c.so"};
  for (int i = 0; i < 3; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<LPSTR>(paths[i]);
    item.lParam = 10 * (i + 1);
    // The answer is the index the row got, here 0 each time, so the rows end up in reverse: c, b,
    // a.
    at = int(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPSTR>("1.0");
    // Only column 1 gets text; column 2 is left unset so that the empty cell can be checked below.
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
  }
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Cell(list, 0, 0), "c.so");
  EXPECT_EQ(Cell(list, 2, 0), "a.so");
  EXPECT_EQ(Cell(list, 1, 1), "1.0");
  EXPECT_EQ(Cell(list, 1, 2), "");
  // States: one selected row at a time, each change told.
  LVITEMA state{};
  state.state = LVIS_SELECTED;
  state.stateMask = LVIS_SELECTED;
  gTold.clear();
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  // The list allows one selected row, so row 0 is cleared first: its 2>0 notice comes before the
  // two for row 2.
  SendMessageA(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  // Each row's own change is offered first (LVN_ITEMCHANGING); the selection another row loses
  // with it is only told.
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:1020:-100", "notify:1020:-101:0:0>2", "notify:1020:-101:0:2>0",
                                             "notify:1020:-100", "notify:1020:-101:2:0>2"}));
  // Starting from -1 searches from the first row on.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 2);
  // Sorting by the item data through the callback: 30, 20, 10 descending keeps c, b, a.
  SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ByParamDescending));
  EXPECT_EQ(Cell(list, 0, 0), "c.so");
  LVITEMA data{};
  data.mask = LVIF_PARAM;
  data.iItem = 0;
  // With c.so lowered from 30 to 5, the data are 5, 20 and 10; sorting downwards gives b, a, c, so
  // c.so moves to row 2.
  data.lParam = 5;
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ByParamDescending));
  EXPECT_EQ(Cell(list, 2, 0), "c.so");
  // The header's order: a permutation only.
  int32_t order[3] = {2, 0, 1};
  EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  // Column 0 appears twice and column 2 not at all, so the order is refused and the earlier one
  // stays, as the read-back shows.
  int32_t bad[3] = {0, 0, 1};
  EXPECT_FALSE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(bad)));
  int32_t got[3] = {};
  SendMessageA(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(got));
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[2], 1);
  // The call answers the style that was set before, here none.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_LABELTIP), 0);
  EXPECT_EQ(DWORD(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)), DWORD(LVS_EX_LABELTIP));
  // A click on the second row, in the first column shown (column 2): select it and tell.
  gTold.clear();
  // Three pixels below the first row's end is inside row 1. With the order 2, 0, 1, x 10 falls in
  // column 2, hence "-2:1:2", where -2 is NM_CLICK.
  ClickAt(list, 10, kListHeaderHeight + kListRowHeight + 3);
  ASSERT_FALSE(gTold.empty());
  EXPECT_EQ(gTold.back(), "notify:1020:-2:1:2");
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LRESULT(LVIS_SELECTED));
  // Ten rows down lies below the three rows: the item is -1, but the click is still told, with the
  // column found from x.
  ClickAt(list, 10, kListHeaderHeight + 10 * kListRowHeight);
  EXPECT_EQ(gTold.back(), "notify:1020:-2:-1:2");
}

TEST(OSWinImageListTest, ImagesAreCutFromABitmapWithTheMaskColourClear) {
  // Two 2 x 1 images: magenta and red, then blue and magenta.
  const uint32_t px[4] = {0xFF00FF, 0xFF0000, 0x0000FF, 0xFF00FF};
  HBITMAP strip = CreateBitmap(4, 1, 1, 32, px);
  HIMAGELIST list = ImageList_Create(2, 1, ILC_MASK | ILC_COLOR32, 2, 0);
  // The strip is cut by the list's image width, so four pixels give two images. The answer is the
  // index of the first one added, not the number added.
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(2, 1, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 2, 1};
  // Green occurs in neither image, so a green pixel after drawing can only be background left
  // showing.
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  EXPECT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, 0));
  // Index 2 is one past the last image and must be refused.
  EXPECT_FALSE(ImageList_Draw(list, 2, dc, 0, 0, 0));
  EXPECT_EQ(OSWinBitmapPixel(target, 0, 0), 0x0000FFu);
  EXPECT_EQ(OSWinBitmapPixel(target, 1, 0), 0x00FF00u);  // the mask colour showed what was there
  // The old bitmap goes back first, because a bitmap should not be deleted while it is selected
  // into a device context.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(green);
  DeleteObject(target);
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST_F(OSWinControlsTest, TheControlsPlainLook) {
  Make("Static", "Version", 1019, 0, 8, 8, 60, 16);
  HWND edit = Make("Edit", "6.0.1", 1038, ES_READONLY, 70, 8, 80, 18, WS_EX_CLIENTEDGE);
  (void)edit;
  Make("Button", "Apply", 1057, BS_DEFPUSHBUTTON, 160, 6, 70, 22);
  HWND box = Make("Button", "Start Maximized", 1020, BS_AUTOCHECKBOX, 8, 32, 130, 16);
  // Setting the check by message needs no click, so no mouse state can affect the picture.
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  HWND tabs = Make("SysTabControl32", "", 1000, 0, 8, 56, 224, 136);
  for (const char* t : {"License", "Contacts", "Plugins"}) {
    TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(t), 0, -1, 0};
    // Index 9 is above the number of tabs at each step, which asks for a place after the last one.
    SendMessageA(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  // The page lies inside the tab control, as the About box's pages do.
  HWND list = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 4, 24, 214, 106, tabs,
                              reinterpret_cast<HMENU>(intptr_t(1021)), nullptr, nullptr);
  LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPSTR>("Path"), 0, 0};
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  LVITEMA row{};
  row.mask = LVIF_TEXT | LVIF_STATE;
  row.pszText = const_cast<LPSTR>("plug.so");
  // The row is inserted already selected, so that the picture covers the highlight as well.
  row.state = row.stateMask = LVIS_SELECTED;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
  WindowPtr host = ZMKXCreateSubclassedWindow(dlg_, 0, 0);
  ASSERT_NE(host, nullptr);
  // With this procedure in place after the host is made, the erase in the coming pass fills the
  // face colour the picture expects.
  SetWindowLongPtrA(dlg_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
  // TRUE asks for the background to be erased as well; the pass after it does the painting, which
  // must be finished before the pixels are read.
  InvalidateRect(dlg_, nullptr, TRUE);
  OSWinRunPass();
  const DecodedPNG img = xtest::PortRGB(host, 240, 200);
  // Without the variable the path is relative, so the test then has to run from the directory that
  // holds platform.
  const std::string dir = std::string(getenv("KV_TEST_DATA") ? getenv("KV_TEST_DATA") : "platform/tests/data");
  const std::string diff =
      kvtest::CompareImageWithGolden(img, dir + "/oswin/controls.png", "oswin controls", "/tmp/oswin_controls_drawn.png");
  // An empty text means that the pictures match; otherwise it holds the difference to show.
  EXPECT_TRUE(diff.empty()) << diff;
}

}  // namespace
