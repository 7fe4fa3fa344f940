/*
 * Checks window calls by creating small window trees and reading back the messages that reached
 * their procedures. Creation itself records messages, so tests that look at a later step clear the
 * log first and then compare a filtered sequence. Sent messages show up at once, while posted
 * messages and timers need a loop pass, and timers also need the clock moved by hand. Handles,
 * return values and coordinates are checked directly. A few tests install their own procedures,
 * which hand whatever they don't treat to the recording one.
 */
#include "platform/tests/oswin/oswin_fixture.h"

using namespace oswintest;

namespace {

TEST_F(OSWinTest, CreationSendsNcCreateCreateSizeMoveInOrder) {
  HWND h = Top("a", 10, 20, 30, 40);
  ASSERT_NE(h, nullptr);
  std::vector<UINT> got;
  for (const Seen& s : Log()) got.push_back(s.msg);
  const std::vector<UINT> want{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(got, want);
  // Both messages pack two values into lParam, the low word first: width 30 and height 40 for the
  // size, x 10 and y 20 for the move.
  EXPECT_EQ(Log()[2].l, MAKELPARAM(30, 40));
  EXPECT_EQ(Log()[3].l, MAKELPARAM(10, 20));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // A child needs a live parent.
  EXPECT_EQ(Child(nullptr, "orphan", 1, 0, 0, 1, 1), nullptr);
}

TEST_F(OSWinTest, CreateAnsweringMinusOneDestroysTheWindow) {
  EXPECT_EQ(Top("refuse", 0, 0, 10, 10), nullptr);
  // The caller gets a null handle, yet the procedure still sees both destroy messages, so state
  // set up in WM_CREATE can be released on the usual path.
  EXPECT_EQ(Sequence({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{Tag("refuse", WM_CREATE), Tag("refuse", WM_DESTROY), Tag("refuse", WM_NCDESTROY)}));
}

TEST_F(OSWinTest, DestructionGoesDownWithDestroyAndUpWithNcDestroy) {
  HWND p = Top("P", 0, 0, 100, 100);
  HWND a = Child(p, "A", 1, 0, 0, 50, 50);
  HWND a1 = Child(a, "A1", 11, 0, 0, 10, 10);
  HWND b = Child(p, "B", 2, 50, 0, 50, 50);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(p));
  // WM_DESTROY reaches a parent before its children, WM_NCDESTROY after them. Siblings are not
  // interleaved: A and its child A1 are completely finished before B hears anything, and P's
  // WM_NCDESTROY closes the list.
  EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{Tag("P", WM_DESTROY), Tag("A", WM_DESTROY), Tag("A1", WM_DESTROY),
                                      Tag("A1", WM_NCDESTROY), Tag("A", WM_NCDESTROY), Tag("B", WM_DESTROY),
                                      Tag("B", WM_NCDESTROY), Tag("P", WM_NCDESTROY)}));
  for (HWND h : {p, a, a1, b}) EXPECT_FALSE(IsWindow(h));
  // A stale handle is answered, not acted on: a second destroy fails and a send returns 0.
  EXPECT_FALSE(DestroyWindow(p));
  EXPECT_EQ(SendMessageA(p, WM_USER, 0, 0), 0);
}

TEST_F(OSWinTest, DestroyingAChildLeavesTheParentAndItsOtherChildren) {
  HWND p = Top("P", 0, 0, 100, 100);
  HWND a = Child(p, "A", 1, 0, 0, 50, 50);
  HWND b = Child(p, "B", 2, 50, 0, 50, 50);
  DestroyWindow(a);
  EXPECT_TRUE(IsWindow(p));
  EXPECT_EQ(GetDlgItem(p, 1), nullptr);
  EXPECT_EQ(GetDlgItem(p, 2), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(GetParent(b), p);
}

std::vector<std::string> gChain;
// A window procedure has no argument for extra context, so the next procedure in the chain sits at
// file level. It must be set before OuterProc receives a message, because every path there calls
// through it.
WNDPROC gOldProc = nullptr;
LRESULT OuterProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    gChain.push_back("outer");
    LRESULT inner = CallWindowProcA(gOldProc, h, m, w, l);
    // Adding to the inner answer shows that the result travels back through the chain: 7 from
    // SevenProc becomes 107.
    return inner + 100;
  }
  return CallWindowProcA(gOldProc, h, m, w, l);
}
LRESULT SevenProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    gChain.push_back("seven");
    return 7;
  }
  return RecordingProc(h, m, w, l);
}

TEST_F(OSWinTest, ReplacedProceduresChainToThePreviousOne) {
  HWND h = Top("w", 0, 0, 10, 10);
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SevenProc));
  gChain.clear();
  // The swap returns the procedure it replaced, which is the only link OuterProc has to SevenProc.
  gOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
  EXPECT_EQ(gOldProc, &SevenProc);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OuterProc));
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 107);
  EXPECT_EQ(gChain, (std::vector<std::string>{"outer", "seven"}));
  // Putting the previous one back takes the outer one out of the chain.
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOldProc));
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 7);
}

TEST_F(OSWinTest, WindowFieldsKeepWhatIsSet) {
  HWND p = Top("P", 0, 0, 100, 100);
  HWND c = Child(p, "C", 5, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(GetWindowLongPtrA(c, GWLP_ID), 5);
  // Setting a field answers its former value, and the new id takes effect for lookups at once.
  EXPECT_EQ(SetWindowLongPtrA(c, GWLP_ID, 9), 5);
  EXPECT_EQ(GetDlgItem(p, 9), c);
  SetWindowLongPtrA(c, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetWindowLongPtrA(c, GWL_EXSTYLE), LONG_PTR(WS_EX_CLIENTEDGE));
  // The child bit stays as the window was made.
  SetWindowLongPtrA(c, GWL_STYLE, WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrA(c, GWL_STYLE), LONG_PTR(WS_VISIBLE | WS_CHILD));
  EXPECT_EQ(GetWindowLongPtrA(p, GWLP_HWNDPARENT), 0);
  EXPECT_EQ(GetWindowLongPtrA(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(p));
}

TEST_F(OSWinTest, PostedMessagesWaitForTheNextLoopPassInOrder) {
  HWND h = Top("w", 0, 0, 10, 10);
  Log().clear();
  EXPECT_TRUE(PostMessageA(h, WM_USER + 1, 1, 0));
  EXPECT_TRUE(PostMessageA(h, WM_USER + 2, 2, 0));
  // Posting only queues; the procedure has seen neither message until the pass below.
  EXPECT_TRUE(Sequence({WM_USER + 1, WM_USER + 2}).empty());
  Pass();
  EXPECT_EQ(Sequence({WM_USER + 1, WM_USER + 2}), (std::vector<std::string>{Tag("w", WM_USER + 1), Tag("w", WM_USER + 2)}));
  // A second pass adds nothing, since delivery removed both messages from the queue.
  Pass();
  EXPECT_EQ(Sequence({WM_USER + 1, WM_USER + 2}).size(), 2u);
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(uintptr_t(0x1000)), WM_USER, 0, 0));
}

// Each WM_USER posts its successor with wParam one higher, so a pass that ran until the queue was
// empty would never end.
LRESULT RepostingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    Log().push_back({"re", m, w, l});
    PostMessageA(h, WM_USER, w + 1, 0);
    return 0;
  }
  return RecordingProc(h, m, w, l);
}

TEST_F(OSWinTest, AMessagePostedWhileDispatchingRunsAtTheFollowingPass) {
  HWND h = Top("w", 0, 0, 10, 10);
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RepostingProc));
  PostMessageA(h, WM_USER, 0, 0);
  Log().clear();
  Pass();
  // Only the message with wParam 0 ran. The one it posted, with wParam 1, waits for the next pass.
  ASSERT_EQ(Log().size(), 1u);
  Pass();
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].w, 1u);
}

TEST_F(OSWinTest, MessagesOfADestroyedWindowAreDropped) {
  HWND h = Top("w", 0, 0, 10, 10);
  PostMessageA(h, WM_USER, 0, 0);
  DestroyWindow(h);
  MSG m;
  // A null window and a 0 to 0 range filter nothing out, so a false answer means that no message
  // at all is left.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(OSWinTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
  HWND a = Top("a", 0, 0, 10, 10);
  HWND b = Top("b", 0, 0, 10, 10);
  HWND bc = Child(b, "bc", 1, 0, 0, 5, 5);
  PostMessageA(a, WM_USER + 5, 0, 0);
  PostMessageA(bc, WM_USER + 1, 0, 0);
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));  // a child's message counts for its parent
  EXPECT_EQ(m.hwnd, bc);
  // The range skips the child's WM_USER + 1 and takes WM_USER + 5 from window a, leaving a with
  // nothing.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.message, UINT(WM_USER + 5));
  EXPECT_FALSE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  // The child's message is still here because the first peek used PM_NOREMOVE.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, bc);
}

TEST_F(OSWinTest, GetMessageEndsAtQuitAndDoesNotWaitForEverHeadless) {
  HWND h = Top("w", 0, 0, 10, 10);
  PostMessageA(h, WM_USER, 3, 0);
  PostQuitMessage(4);
  MSG m{};
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(DispatchMessageA(&m), 0);
  // Quit comes after the message posted before it: GetMessageA answers zero and wParam carries the
  // exit code 4.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 4u);
  // With the queue empty and quit consumed, the answer is -1 instead of a wait. That is nonzero,
  // so a loop that stops only on zero would carry on.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
}

std::vector<std::pair<UINT_PTR, DWORD>> gTimerCalls;
void TimerCallback(HWND, UINT, UINT_PTR id, DWORD time) { gTimerCalls.push_back({id, time}); }

TEST_F(OSWinTest, TimersFireAtTheFirstPassAfterTheirPeriodOncePerPass) {
  HWND h = Top("w", 0, 0, 10, 10);
  EXPECT_EQ(SetTimer(h, 122, 250, nullptr), 122u);
  Log().clear();
  // One millisecond short of the 250 period gives no tick; the next one completes it.
  Clock() += 249;
  Pass();
  EXPECT_TRUE(Sequence({WM_TIMER}).empty());
  Clock() += 1;
  Pass();
  ASSERT_EQ(Sequence({WM_TIMER}).size(), 1u);
  EXPECT_EQ(Log().back().w, 122u);
  // A late pass gives one tick, not the ones it missed.
  Clock() += 1000;
  Pass();
  EXPECT_EQ(Sequence({WM_TIMER}).size(), 2u);
  EXPECT_TRUE(KillTimer(h, 122));
  // The first kill removed the timer, so the second finds none.
  EXPECT_FALSE(KillTimer(h, 122));
  Clock() += 1000;
  Pass();
  EXPECT_EQ(Sequence({WM_TIMER}).size(), 2u);
}

TEST_F(OSWinTest, ATimerWithACallbackCallsItAndATimerOfADestroyedWindowStops) {
  HWND h = Top("w", 0, 0, 10, 10);
  gTimerCalls.clear();
  SetTimer(h, 7, 100, &TimerCallback);
  Clock() += 100;
  Pass();
  ASSERT_EQ(gTimerCalls.size(), 1u);
  EXPECT_EQ(gTimerCalls[0].first, 7u);
  // The callback's time argument is the clock value at the pass that fired it.
  EXPECT_EQ(gTimerCalls[0].second, Clock());
  DestroyWindow(h);
  Clock() += 100;
  Pass();
  EXPECT_EQ(gTimerCalls.size(), 1u);
}

TEST_F(OSWinTest, CaptureChangesTellTheWindowThatLosesIt) {
  HWND a = Top("a", 0, 0, 10, 10);
  HWND b = Top("b", 0, 0, 10, 10);
  EXPECT_EQ(SetCapture(a), nullptr);
  Log().clear();
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(Sequence({WM_CAPTURECHANGED}), (std::vector<std::string>{Tag("a", WM_CAPTURECHANGED)}));
  EXPECT_EQ(GetCapture(), b);
  // Releasing notifies the holder just as losing capture to another window does.
  ReleaseCapture();
  EXPECT_EQ(Sequence({WM_CAPTURECHANGED}).back(), Tag("b", WM_CAPTURECHANGED));
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(OSWinTest, ChildCoordinatesAddUpToTheScreen) {
  HWND p = Top("P", 100, 50, 200, 150);
  HWND c = Child(p, "C", 1, 10, 20, 30, 40);
  HWND cc = Child(c, "CC", 2, 3, 4, 5, 6);
  POINT pt{1, 2};
  ClientToScreen(cc, &pt);
  // Each level adds its own origin with no frame offset: x is 100 + 10 + 3 + 1 = 114, y is 50 + 20
  // + 4 + 2 = 76. Taking off C's screen origin (110, 70) below leaves (4, 6).
  EXPECT_EQ(pt.x, 100 + 10 + 3 + 1);
  EXPECT_EQ(pt.y, 50 + 20 + 4 + 2);
  ScreenToClient(c, &pt);
  EXPECT_EQ(pt.x, 3 + 1);
  EXPECT_EQ(pt.y, 4 + 2);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.bottom, 110);
  GetClientRect(c, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);
}

TEST_F(OSWinTest, MovingAndSizingSendOnlyWhatChanged) {
  HWND p = Top("P", 0, 0, 200, 200);
  HWND c = Child(p, "C", 1, 10, 10, 30, 30);
  Log().clear();
  MoveWindow(c, 20, 10, 30, 30, TRUE);
  // Only x changed, from 10 to 20, so no size message is sent.
  EXPECT_EQ(Sequence({WM_MOVE, WM_SIZE}), (std::vector<std::string>{Tag("C", WM_MOVE)}));
  Log().clear();
  // SWP_NOMOVE makes the two zeros ignored: the left edge stays at 20 and the right becomes 20 +
  // 50 = 70.
  SetWindowPos(c, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Sequence({WM_MOVE, WM_SIZE}), (std::vector<std::string>{Tag("C", WM_SIZE)}));
  EXPECT_EQ(Log().back().l, MAKELPARAM(50, 60));
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 70);
}

TEST_F(OSWinTest, ShowAndEnableAnswerThePreviousStateAndTellOnlyChanges) {
  HWND p = Top("P", 0, 0, 200, 200);
  // The final 0 replaces the style bits, so the child starts without WS_VISIBLE and the first show
  // is a real change.
  HWND c = Child(p, "C", 1, 10, 10, 30, 30, 0);
  Log().clear();
  EXPECT_FALSE(ShowWindow(c, SW_SHOW));
  EXPECT_TRUE(ShowWindow(c, SW_SHOWNA));
  EXPECT_EQ(Sequence({WM_SHOWWINDOW}).size(), 1u);
  EXPECT_TRUE(IsWindowVisible(c));
  ShowWindow(p, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(c));  // hidden with its parent
  // The answer tells whether the window was disabled before, hence false, true, true. The middle
  // call changes nothing, so three calls send two WM_ENABLE messages.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_TRUE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  EXPECT_EQ(Sequence({WM_ENABLE}).size(), 2u);
}

TEST_F(OSWinTest, FocusMovesWithKillAndSetFocus) {
  HWND p = Top("P", 0, 0, 200, 200);
  HWND a = Child(p, "A", 1, 0, 0, 10, 10);
  HWND b = Child(p, "B", 2, 20, 0, 10, 10);
  SetFocus(a);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}),
            (std::vector<std::string>{Tag("A", WM_KILLFOCUS), Tag("B", WM_SETFOCUS)}));
  EXPECT_EQ(GetFocus(), b);
  // Hiding the focused window leaves no focus at all; it does not pass to the sibling A.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(OSWinTest, DialogItemTextsAndNumbers) {
  HWND p = Top("P", 0, 0, 200, 200);
  Child(p, "E", 1027, 0, 0, 10, 10);
  // The cases cover both ends of the signed range, the top of the unsigned one and one step beyond
  // each maximum. Surrounding blanks are accepted, trailing letters are not, and a failure gives
  // value 0.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {
      {"42", FALSE, TRUE, 42},          {"-5", TRUE, TRUE, UINT(-5)}, {"-5", FALSE, FALSE, 0},
      {" 7 ", TRUE, TRUE, 7},           {"12a", TRUE, FALSE, 0},      {"", TRUE, FALSE, 0},
      {"2147483647", TRUE, TRUE, 2147483647u}, {"2147483648", TRUE, FALSE, 0}, {"-2147483648", TRUE, TRUE, 0x80000000u},
      {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemTextA(p, 1027, c.text);
    // Starting from 2, neither TRUE nor FALSE, shows that the call writes the flag on success and
    // on failure alike.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(p, 1027, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(p, 1027, UINT(-5), TRUE);
  char buf[16];
  EXPECT_EQ(GetDlgItemTextA(p, 1027, buf, sizeof buf), 2u);
  EXPECT_STREQ(buf, "-5");
  // Unsigned, the same bits read 4294967291; a buffer of 4 holds three digits and the terminator.
  SetDlgItemInt(p, 1027, UINT(-5), FALSE);
  GetDlgItemTextA(p, 1027, buf, 4);  // cut to the buffer
  EXPECT_STREQ(buf, "429");
  BOOL ok = TRUE;
  EXPECT_EQ(GetDlgItemInt(p, 999, &ok, TRUE), 0u);
  EXPECT_FALSE(ok);
}

TEST_F(OSWinTest, MessageBeepIsTheToolboxBeep) {
  // The count is compared with its earlier value, so beeps from other tests don't matter.
  const int32_t before = GetSysBeepCount();
  MessageBeep(MB_ICONWARNING);
  EXPECT_EQ(GetSysBeepCount(), before + 1);
}

}  // namespace
