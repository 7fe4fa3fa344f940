// The list view's owner-facing messages (hit tests, bounds, scrolling, custom drawing, the
// offered changes, its header's items and drags), the edit's update notice and limit, and the
// drop-down list.
#include "platform/oswin/native_controls.h"
#include "platform/tests/oswin/oswin_fixture.h"

using namespace oswintest;

namespace {

// Holds one string per WM_COMMAND or WM_NOTIFY, in the order they arrive. The tests compare whole
// vectors, so an extra, a missing or a reordered notice fails them.
std::vector<std::string> gTold;
// Nonzero refuses the change. The offer is logged before this is returned, so a refused change
// still leaves its entry in gTold.
LRESULT gRefuseChanging = 0;        // answer to LVN_ITEMCHANGING
LRESULT gRefuseHeaderChanging = 0;  // answer to HDN_ITEMCHANGINGA
LRESULT gItemAnswer = CDRF_DODEFAULT;
// By default the rows' own draw stages are asked for, so gItemAnswer takes effect unless a test
// changes this answer.
LRESULT gPrePaintAnswer = CDRF_NOTIFYITEMDRAW;
std::string gEditRewrite;  // what the parent sets on EN_UPDATE, once

// Window procedure of dlg_, the parent of the controls made by Make. It turns each notice into a
// string built from its code and the fields the tests look at, logs it, and then gives the answer
// the globals call for.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    // The control's id is in the low word and the notice code in the high one: EN_UPDATE (0x400)
    // from control 103 reads "command:103:1024".
    gTold.push_back("command:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    if (HIWORD(w) == EN_UPDATE && !gEditRewrite.empty()) {
      // The text is copied and the global emptied before SetWindowTextA, so an update told from
      // inside that call finds nothing to set and cannot start another rewrite.
      const std::string t = gEditRewrite;
      gEditRewrite.clear();
      SetWindowTextA(reinterpret_cast<HWND>(l), t.c_str());
    }
    return 0;
  }
  if (m == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    // The code field is unsigned, and the cast brings back the negative numbers the notices are
    // defined by: LVN_ITEMCHANGING reads "notify:-100".
    std::string s = "notify:" + std::to_string(int32_t(nm->code));
    if (nm->code == NM_CUSTOMDRAW) {
      const auto* cd = reinterpret_cast<const NMLVCUSTOMDRAW*>(l);
      // The text starts over with its own prefix, by which the custom draw test picks these
      // entries out of the log.
      s = "draw:" + std::to_string(cd->nmcd.dwDrawStage);
      // Row fields are logged for the item stages alone. Row 0 with data 100 and no state, its top
      // at 20, reads "draw:65537:0:100:0:20".
      if (cd->nmcd.dwDrawStage & CDDS_ITEM) {
        s += ":" + std::to_string(cd->nmcd.dwItemSpec) + ":" + std::to_string(cd->nmcd.lItemlParam) + ":" +
             std::to_string(cd->nmcd.uItemState);
        // A sub-item stage logs its column in place of the row's top.
        if (cd->nmcd.dwDrawStage & CDDS_SUBITEM) s += ":sub" + std::to_string(cd->iSubItem);
        else s += ":" + std::to_string(cd->nmcd.rc.top);
      }
      gTold.push_back(s);
      // The stage is compared whole, because CDDS_ITEMPREPAINT also contains the CDDS_PREPAINT
      // bit; a bit test would give rows the answer meant for the whole list.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return gPrePaintAnswer;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return gItemAnswer;
      return CDRF_DODEFAULT;
    }
    if (nm->code == LVN_ITEMCHANGING || nm->code == LVN_ITEMCHANGED) {
      const auto* lv = reinterpret_cast<const NMLISTVIEW*>(l);
      // Item, then old state and new state: selecting row 2, which had no state, adds ":2:0>2".
      s += ":" + std::to_string(lv->iItem) + ":" + std::to_string(lv->uOldState) + ">" + std::to_string(lv->uNewState);
    }
    if (nm->code == NM_DBLCLK || nm->code == NM_CLICK) {
      const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(l);
      s += ":" + std::to_string(a->iItem) + ":" + std::to_string(a->iSubItem);
    }
    if (nm->code == LVN_COLUMNCLICK) s += ":" + std::to_string(reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem);
    if (nm->code == HDN_ITEMCHANGINGA || nm->code == HDN_ITEMCHANGEDA || nm->code == HDN_ENDDRAG) {
      const auto* hd = reinterpret_cast<const NMHEADERA*>(l);
      s += ":" + std::to_string(hd->iItem);
      // The item pointer may be null, and its width means something only when the mask has
      // HDI_WIDTH, so both are checked before the width is logged.
      if (hd->pitem && (hd->pitem->mask & HDI_WIDTH)) s += ":" + std::to_string(hd->pitem->cxy);
    }
    gTold.push_back(s);
    // The two "changing" notices are questions: the value returned here decides whether the
    // control goes on with the change.
    if (nm->code == LVN_ITEMCHANGING) return gRefuseChanging;
    if (nm->code == HDN_ITEMCHANGINGA) return gRefuseHeaderChanging;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Gives each test a visible parent window whose procedure is ParentProc, with helpers that make
// controls in it and wrap the list view's messages.
class OSWinListControlsTest : public OSWinTest {
 protected:
  void SetUp() override {
    OSWinTest::SetUp();
    // At 32 bits per pixel a colour read back with GetPixel can equal the exact system colour it
    // was drawn with.
    SetMainDeviceDepth(32);
    // The log and the answers are globals that outlive a test, so they are put back to their
    // defaults before each one.
    gTold.clear();
    gRefuseChanging = gRefuseHeaderChanging = 0;
    gItemAnswer = CDRF_DODEFAULT;
    gPrePaintAnswer = CDRF_NOTIFYITEMDRAW;
    gEditRewrite.clear();
    dlg_ = CreateWindowExA(0, "KVNativeWindow", "Lists", WS_VISIBLE, 20, 40, 300, 240, nullptr, nullptr, nullptr, nullptr);
    // The procedure is replaced after creation, so messages sent while dlg_ is being created do
    // not reach ParentProc.
    SetWindowLongPtrA(dlg_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
  }
  HWND Make(const char* cls, int id, DWORD style, int x, int y, int w, int h) {
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND.
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg_,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  }
  // A report list of `rows` rows ("r0", "r1", ...; data 100 + row) under three columns of the
  // given widths.
  HWND MakeList(int rows, std::vector<int> widths, int w = 200, int h = 20 + 4 * kListRowHeight) {
    // The default height is the 20 pixel header plus four rows, so ten rows need scrolling and two
    // rows leave two empty slots.
    HWND list = Make("SysListView32", 1034, LVS_REPORT, 0, 0, w, h);
    for (size_t c = 0; c < widths.size(); ++c) {
      // The fields are mask, format, width, text, text size and sub-item.
      LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, widths[c], const_cast<LPSTR>("T"), 0, int32_t(c)};
      SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int r = 0; r < rows; ++r) {
      const std::string t = "r" + std::to_string(r);
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      // Each row is inserted at the index after the last, so index and text agree; the data is
      // offset by 100 so that a log entry cannot confuse it with the index.
      item.iItem = r;
      item.pszText = const_cast<LPSTR>(t.c_str());
      item.lParam = 100 + r;
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    return list;
  }
  // Only the bits in mask change, and each takes its value from state.
  static void SetState(HWND list, int row, UINT state, UINT mask) {
    LVITEMA s{};
    s.state = state;
    s.stateMask = mask;
    SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
  }
  static RECT SubRect(HWND list, int row, int sub) {
    // The rectangle is input as well as output: left carries the LVIR_ code and top the sub-item,
    // and the answer overwrites both.
    RECT r{LVIR_BOUNDS, sub, 0, 0};
    EXPECT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  // Returns the row and sub-item at a client point, or {-1, -1} on a miss, and checks that the
  // message's result agrees with the row written to the structure.
  static std::pair<int, int> Hit(HWND list, int x, int y) {
    LVHITTESTINFO info{};
    info.pt = POINT{x, y};
    const auto row = int(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(row, info.iItem);
    return {info.iItem, info.iItem >= 0 ? info.iSubItem : -1};
  }
  HWND dlg_ = nullptr;
};

TEST_F(OSWinListControlsTest, HitTestsAndBoundsFollowTheColumnOrderAndTheScrolledPlace) {
  HWND list = MakeList(10, {40, 50, 60});
  int32_t order[3] = {2, 0, 1};  // shown: column 2 (60), column 0 (40), column 1 (50)
  ASSERT_TRUE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  // With a 20 pixel header and 18 pixel rows this is y 40, inside row 1, which covers 38 to 55.
  const int y1 = kListHeaderHeight + kListRowHeight + 2;  // row 1
  struct Case {
    int x, y, row, sub;
  };
  // Shown left to right, column 2 covers x 0 to 59, column 0 60 to 99 and column 1 100 to 149. So
  // x 65 gives sub-item 0, x 155 is past the columns, y 5 is in the header, and the first y below
  // the header is already row 0.
  for (const Case& c : {Case{5, y1, 1, 2}, Case{65, y1, 1, 0}, Case{105, y1, 1, 1}, Case{155, y1, -1, -1},
                        Case{5, 5, -1, -1}, Case{5, kListHeaderHeight, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(Hit(list, c.x, c.y), std::make_pair(c.row, c.sub));
  }
  // Sub-item 0 with LVIR_BOUNDS is the whole row; another sub-item its column as shown.
  const RECT whole = SubRect(list, 1, 0);
  EXPECT_EQ(whole.left, 0);
  // 60 + 40 + 50: the row ends with its columns, not at the list's width of 200.
  EXPECT_EQ(whole.right, 150);
  EXPECT_EQ(whole.top, kListHeaderHeight + kListRowHeight);
  const RECT c1 = SubRect(list, 1, 1);
  EXPECT_EQ(c1.left, 100);
  EXPECT_EQ(c1.right, 150);
  // Ensure-visible moves the top row just enough; the hit test and bounds move with it.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 7, FALSE));
  const auto top = int(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  const auto page = int(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // Row 7 becomes the last full row of the page: with four rows to a page the top row is 4.
  EXPECT_EQ(top + page - 1, 7);
  EXPECT_EQ(Hit(list, 5, kListHeaderHeight + 1).first, top);
  EXPECT_EQ(SubRect(list, 7, 0).top, kListHeaderHeight + (7 - top) * kListRowHeight);
  // The rows are 0 to 9, so 10 is refused.
  EXPECT_FALSE(SendMessageA(list, LVM_ENSUREVISIBLE, 10, FALSE));
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE));
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  // Scrolling: rows by pixels rounded to whole rows, sideways by pixels; both stay inside.
  SendMessageA(list, LVM_SCROLL, 0, kListRowHeight + 1);
  // 19 pixels with 18 pixel rows moves two rows: a part of a row counts as a whole one.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 2);
  SendMessageA(list, LVM_SCROLL, 0, 1000);
  // The scroll stops where the last page is full, which is top row 6 with four rows to a page.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 10 - page);
  SendMessageA(list, LVM_SCROLL, 0, -1000);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 200);  // 300 wide now: a horizontal bar
  EXPECT_NE(GetWindowLongPtrA(list, GWL_STYLE) & WS_HSCROLL, 0);
  EXPECT_NE(GetWindowLongPtrA(list, GWL_STYLE) & WS_VSCROLL, 0);
  SendMessageA(list, LVM_SCROLL, 30, 0);
  // Column 2 is shown first, so its left edge is the scroll offset negated.
  EXPECT_EQ(SubRect(list, 0, 2).left, -30);
  // x 35 plus the 30 scrolled is 65 in the unscrolled row, which is in column 0.
  EXPECT_EQ(Hit(list, 35, kListHeaderHeight + 1), std::make_pair(0, 0));
  SendMessageA(list, LVM_SCROLL, 5000, 0);  // as far as the last column shown ends at the bar
  // Column 1 is shown last, so its right edge marks the end of the scroll range, short of the
  // vertical bar.
  EXPECT_EQ(SubRect(list, 0, 1).right, 200 - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(OSWinListControlsTest, FocusedRowsAreFoundAndOfferedChangesCanBeRefused) {
  HWND list = MakeList(3, {60});
  SetState(list, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  // The search begins after the row given, so -1 includes row 0, while starting from row 1 on the
  // next line passes over the focused row itself.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(1), LVNI_FOCUSED), -1);
  // Building the list and setting its state may already have logged notices, so the log is emptied
  // just before the change under test.
  gTold.clear();
  gRefuseChanging = 1;
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:-100:2:0>2"}));  // offered, refused, not told
  gRefuseChanging = 0;
  gTold.clear();
  SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);  // the focus and selection move a row
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
  SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);  // the last row: nothing moves
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
  // This y is three pixels into row 0 and x 10 is in column 0, which gives the ":0:0" after
  // NM_DBLCLK (-3).
  SendMessageA(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, kListHeaderHeight + 3));
  EXPECT_EQ(gTold.back(), "notify:-3:0:0");
}

TEST_F(OSWinListControlsTest, CustomDrawAsksEachStageAndTheOwnerCanTakeTheRows) {
  HWND list = MakeList(2, {60, 40});
  SetState(list, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  // Hosting dlg_ in a toolbox window gives the list a surface to paint on and to read pixels from.
  WindowPtr host = ZMKXCreateSubclassedWindow(dlg_, 0, 0);
  ASSERT_NE(host, nullptr);
  // ParentProc has to be in place while the list paints, since it both logs the draw stages and
  // supplies their answers.
  SetWindowLongPtrA(dlg_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
  // Repaints the whole list at once and returns the draw entries in order. UpdateWindow paints
  // before it returns, so the log is complete when it is read.
  auto paint = [&] {
    gTold.clear();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    std::vector<std::string> draws;
    for (const std::string& s : gTold)
      if (s.rfind("draw:", 0) == 0) draws.push_back(s);
    return draws;
  };
  // The row tops that end an item entry: 20 for row 0 and 38 for row 1.
  const std::string r0 = ":" + std::to_string(kListHeaderHeight), r1 = ":" + std::to_string(kListHeaderHeight + kListRowHeight);
  const std::string item = "draw:" + std::to_string(CDDS_ITEMPREPAINT), sub = "draw:" + std::to_string(CDDS_ITEMPREPAINT | CDDS_SUBITEM);
  const std::string focusSel = std::to_string(CDIS_FOCUS | CDIS_SELECTED);
  // No item stage unless the pre-paint answer asks for it.
  gPrePaintAnswer = CDRF_DODEFAULT;
  EXPECT_EQ(paint(), (std::vector<std::string>{"draw:1"}));
  gPrePaintAnswer = CDRF_NOTIFYITEMDRAW;
  EXPECT_EQ(paint(), (std::vector<std::string>{"draw:1", item + ":0:100:0" + r0, item + ":1:101:" + focusSel + r1}));
  gItemAnswer = CDRF_NOTIFYSUBITEMDRAW;
  // Each row's own stage comes first, then one stage per column, before the next row begins.
  EXPECT_EQ(paint(), (std::vector<std::string>{"draw:1", item + ":0:100:0" + r0, sub + ":0:100:0:sub0", sub + ":0:100:0:sub1",
                                               item + ":1:101:" + focusSel + r1, sub + ":1:101:" + focusSel + ":sub0",
                                               sub + ":1:101:" + focusSel + ":sub1"}));
  // With CDRF_SKIPDEFAULT the row is the owner's: the selected row's highlight is not drawn.
  gItemAnswer = CDRF_DODEFAULT;
  paint();
  HDC dc = GetDC(list);
  // The point is in the selected row 1, one pixel inside the right edge of the 60 wide column 0
  // and clear of the short text "r1".
  EXPECT_EQ(GetPixel(dc, 58, kListHeaderHeight + kListRowHeight + 1), GetSysColor(COLOR_HIGHLIGHT));
  gItemAnswer = CDRF_SKIPDEFAULT;
  paint();
  // The row has gone back to the window colour, because ParentProc answers that it took over the
  // drawing but draws nothing itself.
  EXPECT_EQ(GetPixel(dc, 58, kListHeaderHeight + kListRowHeight + 1), GetSysColor(COLOR_WINDOW));
  ReleaseDC(list, dc);
}

TEST_F(OSWinListControlsTest, GridLinesMarkEachCellsLastPixelsOverTheRowsAndTheEmptyRoomBelow) {
  // Two rows in columns of 60 and 40 in a list 200 wide with room for four rows: the columns end
  // at x 59 and 99, the row slots at y 20 + 18k - 1; nothing right of the last column.
  HWND list = MakeList(2, {60, 40});
  SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_NE(ZMKXCreateSubclassedWindow(dlg_, 0, 0), nullptr);  // a surface to draw on
  const COLORREF grid = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW), high = GetSysColor(COLOR_HIGHLIGHT);
  // If the grid colour equalled either of the others, the pixel checks below could pass with no
  // line drawn.
  ASSERT_NE(grid, window);
  ASSERT_NE(grid, high);
  struct Case {
    // Each point is read twice: plain is its colour without grid lines, gridded its colour with
    // them.
    int x, y;
    COLORREF plain, gridded;
  };
  const int top = kListHeaderHeight;
  const Case cases[] = {
      {59, top + 5, window, grid},         // column 0's last pixel column, row 0
      {99, top + 3 * kListRowHeight + 5, window, grid},  // column 1's, in the empty slot below the rows
      {30, top + kListRowHeight - 1, window, grid},      // row 0's last pixel row
      {30, top + 4 * kListRowHeight - 1, window, grid},  // the last empty slot's
      {30, top + 2 * kListRowHeight - 1, high, grid},    // over the selected row's highlight
      {30, top + 2 * kListRowHeight - 2, high, high},    // inside the selected row
      {58, top + 5, window, window},                     // inside a cell
      {100, top + kListRowHeight - 1, window, window},   // right of the last column
      {150, top + 5, window, window},
  };
  auto paint = [&] {
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  };
  HDC dc = GetDC(list);
  paint();
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.plain) << c.x << "," << c.y;
  // The first argument selects the style bits to change and the second gives their values; the
  // result is the former style, here 0.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES), 0);
  paint();
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.gridded) << c.x << "," << c.y;
  ReleaseDC(list, dc);
  // In a list 80 wide scrolled 10 sideways the first column ends at 49, the second is cut off.
  HWND narrow = MakeList(2, {60, 40}, 80);
  SendMessageA(narrow, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
  // The columns add up to 100 in a list 80 wide, so 10 is within the 20 pixels it can scroll.
  SendMessageA(narrow, LVM_SCROLL, 10, 0);
  InvalidateRect(narrow, nullptr, TRUE);
  UpdateWindow(narrow);
  dc = GetDC(narrow);
  EXPECT_EQ(GetPixel(dc, 49, top + 5), grid);
  // x 59 was the line's place before scrolling; now it is inside column 1, so no line may be left
  // there.
  EXPECT_EQ(GetPixel(dc, 59, top + 5), window);
  // Column 1 now covers 49 or so to the list's edge at 80, and the line under row 0 runs on
  // through its visible part.
  EXPECT_EQ(GetPixel(dc, 75, top + kListRowHeight - 1), grid);
  ReleaseDC(narrow, dc);
}

TEST_F(OSWinListControlsTest, AutoSizedColumnsFitTheirWidestText) {
  HWND list = MakeList(0, {30, 30});
  for (const char* t : {"a", "a much longer text"}) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    // iItem stays 0, so the longer text is inserted above the shorter one; the width has to come
    // from the widest row, whichever was added last.
    item.pszText = const_cast<LPSTR>(t);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  HDC dc = GetDC(list);
  SIZE wide{};
  // 18 is the length of the text, and the device context is the list's own, taken as the measure
  // for the column.
  GetTextExtentPoint32A(dc, "a much longer text", 18, &wide);
  ReleaseDC(list, dc);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(-1, 0));  // the low 16 bits, signed
  // The column has to leave some margin around the text, but less than 20 pixels.
  EXPECT_GT(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), wide.cx);
  EXPECT_LT(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), wide.cx + 20);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 0xFFFF);  // -1 by its low 16 bits: an empty column
  // The rows have text in column 0 alone, so column 1 shrinks from its 30 pixels.
  EXPECT_LT(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 20);
}

TEST_F(OSWinListControlsTest, TheHeaderResizesOnOfferReordersByDragAndKeepsItemFormats) {
  HWND list = MakeList(1, {40, 50, 60});
  HWND header = ListView_GetHeader(list);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
  // Dragging the border of column 0 (at x 40): each step offered, then made and told.
  gTold.clear();
  // The press is one pixel off the border at x 40 and still takes hold of it. Moving from 41 to 51
  // adds 10 to the width of 40.
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(41, 5));
  SendMessageA(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(51, 5));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 50);
  gRefuseHeaderChanging = 1;
  // The mouse is now 20 from the press, so 60 is offered, but the refusal leaves the column at 50.
  SendMessageA(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(61, 5));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 50);
  gRefuseHeaderChanging = 0;
  SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(61, 5));
  // The first step is offered (-300) and told (-301). The refused one is offered alone, and the
  // release adds nothing.
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:-300:0:50", "notify:-301:0:50", "notify:-300:0:60"}));
  // A press and release on one title is a column click; a drag onto another moves the column
  // only with LVS_EX_HEADERDRAGDROP.
  gTold.clear();
  // Column 0 is 50 wide by now, so column 1 covers 50 to 99, and both 70 and 72 are on its title.
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 5));
  SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(72, 5));
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:-108:1"}));
  // Column 2 starts at 100, so this goes from its title to that of column 0. Without the style the
  // order stays as it was.
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 5));
  SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  int32_t order[3] = {};
  SendMessageA(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
  EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{0, 1, 2}));
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
  gTold.clear();
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 5));
  SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  SendMessageA(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
  // The column dropped on the first place takes it and the others move along, keeping their order.
  EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(gTold, (std::vector<std::string>{"notify:-311:2"}));
  // Item formats and bitmaps are kept and read back; HDI_ORDER is the place shown.
  HBITMAP arrow = CreateBitmap(12, 12, 1, 32, nullptr);
  HDITEMA set{};
  set.mask = HDI_FORMAT | HDI_BITMAP;
  set.fmt = HDF_STRING | HDF_BITMAP | HDF_BITMAP_ON_RIGHT | HDF_SORTUP;
  set.hbm = arrow;
  EXPECT_TRUE(SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&set)));
  HDITEMA got{};
  got.mask = HDI_FORMAT | HDI_BITMAP | HDI_ORDER | HDI_WIDTH;
  // The index is the column's own, not its place: column 1 is shown last, so its order reads 2
  // while its width is still 50.
  EXPECT_TRUE(SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.fmt, set.fmt);
  EXPECT_EQ(got.hbm, arrow);
  EXPECT_EQ(got.iOrder, 2);
  EXPECT_EQ(got.cxy, 50);
  // The columns are 0 to 2, so index 3 is refused.
  EXPECT_FALSE(SendMessageA(header, HDM_GETITEMA, 3, reinterpret_cast<LPARAM>(&got)));
  // The list goes first, since its header item still refers to the bitmap.
  DestroyWindow(list);
  DeleteObject(arrow);
}

TEST_F(OSWinListControlsTest, AnEditTellsTheUpdateBeforeTheChangeAndKeepsItsLimit) {
  HWND edit = Make("EDIT", 103, ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, 10, 10, 80, 20);
  ASSERT_NE(edit, nullptr);  // the class name in any case
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  // The limit is three characters, so the "4" is dropped and the parent is told EN_MAXTEXT. The
  // cast keeps a character code from being sign-extended.
  for (char c : std::string("1234")) SendMessageA(edit, WM_CHAR, WPARAM(uint8_t(c)), 0);
  char buf[16];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "123");
  EXPECT_EQ(gTold.back(), "command:103:" + std::to_string(EN_MAXTEXT));
  // The parent may set another text while the update is told: that text stands.
  gTold.clear();
  gEditRewrite = "9";
  // The backspace alone would turn "123" into "12"; the parent replaces that with "9" while it
  // handles EN_UPDATE.
  SendMessageA(edit, WM_CHAR, 0x08, 0);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "9");
  EXPECT_EQ(gTold.front(), "command:103:" + std::to_string(EN_UPDATE));
}

TEST_F(OSWinListControlsTest, ADropDownListFindsChoosesOpensAndCloses) {
  HWND combo = Make("COMBOBOX", 103, CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL | WS_BORDER, 10, 10, 100, 80);
  ASSERT_NE(combo, nullptr);
  for (const char* t : {"Mill", "Lathe", "lathe 2", "Wire"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
  struct Find {
    int from;
    const char* text;
    LRESULT found;
  };
  // The search compares beginnings without regard to case, starts after the given entry and wraps
  // round: from 2, "la" passes "Wire" and "Mill" and finds "Lathe" at 1.
  for (const Find& f : {Find{-1, "la", 1}, Find{1, "LA", 2}, Find{2, "la", 1}, Find{-1, "", 0}, Find{-1, "x", CB_ERR}}) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, WPARAM(f.from), reinterpret_cast<LPARAM>(f.text)), f.found);
  }
  gTold.clear();
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  char buf[32];
  GetWindowTextA(combo, buf, sizeof buf);
  EXPECT_STREQ(buf, "Lathe");
  EXPECT_TRUE(gTold.empty());  // set by the program: not told
  const std::string id = "command:103:";
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The arrow key moves the choice from 1 to 2 while the list stays open, and the parent is told.
  SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  // A click on the fourth entry of the open list chooses it and closes the list.
  SendMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, kComboBoxHeight + 3 * kComboEntryHeight + 2));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The two CBN_SELCHANGE come from the arrow key and from the click; the click's notice comes
  // before the closing one.
  EXPECT_EQ(gTold, (std::vector<std::string>{id + std::to_string(CBN_DROPDOWN), id + std::to_string(CBN_SELCHANGE),
                                             id + std::to_string(CBN_SELCHANGE), id + std::to_string(CBN_CLOSEUP)}));
  // Losing the focus closes an open list too.
  SendMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The opening has logged its own notice, so the log is emptied to leave the closing one alone.
  gTold.clear();
  SetFocus(dlg_);
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(gTold, (std::vector<std::string>{id + std::to_string(CBN_CLOSEUP)}));
}

TEST(OSWinCachedFontTest, OneFontPerArgumentSetThatDeletingLeaves) {
  HFONT a = OSKGetCachedSystemFont(0, 11, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  // The same arguments give back the same handle, not just an equal font.
  EXPECT_EQ(OSKGetCachedSystemFont(0, 11, 0, 0, 0), a);
  HFONT italic = OSKGetCachedSystemFont(0, 11, 500, 1, 0);
  EXPECT_NE(italic, a);
  // The size 11 is stored as a negative height, which for Windows fonts means the height of the
  // characters and not of the whole cell.
  EXPECT_EQ(a->lf.lfHeight, -11);
  EXPECT_EQ(italic->lf.lfItalic, 1);
  // Callers share the cached font, so DeleteObject has to refuse it; otherwise one caller's
  // cleanup would take it from the others.
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_EQ(OSKGetCachedSystemFont(0, 11, 0, 0, 0)->lf.lfHeight, -11);
}

}  // namespace
