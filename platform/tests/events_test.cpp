/*
 * Tests the event layer by posting events or setting mouse, modifier and key state, then reading
 * them back through the queue calls and the state calls. Queue, hooks, pump, string table and
 * input state are shared by the whole process, so the fixture resets most of them around each
 * test. The string table and the pump are not among these, and the tests that install them take
 * them out again. Hooks and pump are plain functions, which is why what they record goes into
 * globals.
 */
#include "platform/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace {

// Holds a copy of the event, since the hook's pointer need not outlive the call. A null event is
// stored as an empty record.
struct HookCall {
  int32_t kind;
  EventRecord event;
};
std::vector<HookCall> gHookCalls;

int32_t RecordHook(int32_t kind, EventRecord* e) {
  gHookCalls.push_back({kind, e ? *e : EventRecord{}});
  // An arbitrary mark: a request that returns 5 has passed on this hook's result, while 0 means
  // that no hook ran.
  return 5;
}

class EventsTest : public ::testing::Test {
 protected:
  // The position 100, 200 with the button up is what later tests expect in events they post
  // without a position of their own.
  void SetUp() override {
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    for (int32_t k = 0; k < kZMKXEventHookKinds; ++k) ZMKXSetEventHook(k, nullptr, nullptr);
    SetMouseState(Point{100, 200}, false);
    SetKeyModifiers(0);
    gHookCalls.clear();
  }
  void TearDown() override {
    InitWindows();
    FlushEvents(everyEvent, 0);
    for (int32_t k = 0; k < kZMKXEventHookKinds; ++k) ZMKXSetEventHook(k, nullptr, nullptr);
    QDShutdown();  // handles still held at exit would count as leaks
  }
  // The cast to uint8_t keeps a char above 127 from being sign-extended into the message. A
  // failing ASSERT leaves only this helper, and the test itself goes on.
  static void Key(char c) { ASSERT_EQ(PostEvent(keyDown, uint8_t(c)), noErr); }
};

TEST_F(EventsTest, QueueKeepsOrderWithinAMask) {
  Key('a');
  ASSERT_EQ(PostEvent(mouseDown, 0), noErr);
  Key('b');
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(e.message & charCodeMask, 'a');
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, 'b');
  // A call that finds nothing still writes the record: `what` becomes nullEvent, so no stale key
  // remains in it.
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, nullEvent);
  // The mouseDown posted between the two keys was passed over by the key mask and is still queued.
  // Its position is the mouse state from SetUp, stamped on by PostEvent.
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where.v, 100);
  EXPECT_EQ(e.where.h, 200);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
}

TEST_F(EventsTest, EventAvailLeavesTheEventQueued) {
  Key('x');
  EventRecord e;
  ASSERT_TRUE(EventAvail(everyEvent, &e));
  // The second look would fail if the first had removed the event.
  ASSERT_TRUE(EventAvail(everyEvent, &e));
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.message & charCodeMask, 'x');
  EXPECT_FALSE(EventAvail(everyEvent, &e));
}

TEST_F(EventsTest, MasksOfKinds) {
  struct Case {
    EventKind kind;
    EventMask mask;
  };
  const Case cases[] = {{mouseDown, mDownMask},     {mouseUp, mUpMask},    {keyDown, keyDownMask},
                        {keyUp, keyUpMask},         {autoKey, autoKeyMask}, {updateEvt, updateMask},
                        {diskEvt, diskMask},        {activateEvt, activMask}, {osEvt, osMask},
                        {kHighLevelEvent, highLevelEventMask}};
  // Each kind is alone in the queue during its turn, so a mask bit shared with another kind would
  // show up in the first read.
  for (const Case& c : cases) {
    EXPECT_EQ(EventMaskOf(c.kind), c.mask) << c.kind;
    ASSERT_EQ(PostEvent(c.kind, 7), noErr);
    EventRecord e;
    // Everything but the kind's own bit leaves it queued.
    EXPECT_FALSE(GetNextEvent(EventMask(everyEvent & ~c.mask), &e)) << c.kind;
    ASSERT_TRUE(GetNextEvent(c.mask, &e)) << c.kind;
    EXPECT_EQ(e.what, c.kind);
  }
  EXPECT_EQ(updateMask | activMask, 0x0140);
  EXPECT_EQ(PostEvent(nullEvent, 0), evtNotEnb);
  EXPECT_EQ(PostEvent(20, 0), evtNotEnb);
}

TEST_F(EventsTest, FlushEventsStopsAtTheFirstStopEvent) {
  Key('a');
  ASSERT_EQ(PostEvent(mouseDown, 0), noErr);
  Key('b');
  ASSERT_EQ(PostEvent(mouseUp, 0), noErr);
  Key('c');
  // The first mask says what to remove, the second where to stop. 'a' goes, mouseDown stays
  // because it is not in the first mask, 'b' goes, and mouseUp ends the flush, so 'c' behind it
  // survives.
  FlushEvents(keyDownMask, mUpMask);
  std::vector<EventKind> left;
  std::string keys;
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {
    left.push_back(e.what);
    if (e.what == keyDown) keys += char(e.message & charCodeMask);
  }
  EXPECT_EQ(left, (std::vector<EventKind>{mouseDown, mouseUp, keyDown}));
  EXPECT_EQ(keys, "c");
}

TEST_F(EventsTest, FullQueueDropsTheOldest) {
  // The messages run from 0 to capacity + 2. The three posts too many push out 0, 1 and 2, so the
  // first one read is 3, and no post reports an error.
  for (size_t i = 0; i < kEventQueueCapacity + 3; ++i) ASSERT_EQ(PostEvent(keyDown, intptr_t(i)), noErr);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.message, 3);
  // Starts at 1 for the event already taken above.
  size_t n = 1;
  while (GetNextEvent(everyEvent, &e)) ++n;
  EXPECT_EQ(n, kEventQueueCapacity);
}

TEST_F(EventsTest, PostedRecordKeepsItsFields) {
  EventRecord in{};
  in.what = kHighLevelEvent;
  // Wider than 32 bits, because the message must be able to carry a pointer, as the version text
  // request does.
  in.message = intptr_t(0x123456789ALL);
  in.when = 77;
  // Differs from the mouse position of SetUp, so a record whose position was stamped over would be
  // noticed.
  in.where = Point{5, 6};
  in.modifiers = shiftKey;
  ASSERT_EQ(PostEventRecord(in), noErr);
  EventRecord out;
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &out));
  EXPECT_EQ(out.message, in.message);
  EXPECT_EQ(out.when, 77u);
  EXPECT_EQ(out.where.h, 6);
  EXPECT_EQ(out.modifiers, shiftKey);
}

TEST_F(EventsTest, MouseButtonStillDownAndModifiers) {
  SetKeyModifiers(shiftKey | cmdKey);
  EventRecord e;
  // The result is ignored: the queue is empty, and the null event still carries the current
  // modifiers.
  GetNextEvent(everyEvent, &e);
  EXPECT_EQ(e.modifiers, shiftKey | cmdKey | btnState);  // btnState: the button is up

  SetMouseState(Point{10, 20}, true);
  EXPECT_TRUE(Button());
  EXPECT_TRUE(StillDown());
  GetNextEvent(everyEvent, &e);
  EXPECT_EQ(e.modifiers & btnState, 0);
  // The mouse state still says down, but a queued mouseUp is enough to make StillDown false. Once
  // WaitMouseUp has removed it, StillDown follows the mouse state again and is true.
  ASSERT_EQ(PostEvent(mouseUp, 0), noErr);
  EXPECT_FALSE(StillDown());  // the press has ended in the queue
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(EventAvail(mUpMask, &e));  // WaitMouseUp took it
  EXPECT_TRUE(StillDown());
  SetMouseState(Point{10, 20}, false);
  EXPECT_FALSE(StillDown());
}

TEST_F(EventsTest, GetMouseIsLocalToTheCurrentPort) {
  Rect b{50, 60, 150, 260};
  WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  // The window's content starts at 50, 60, so the global point 70, 100 becomes 20, 40 in its port.
  SetMouseState(Point{70, 100}, false);
  Point p;
  GetMouse(&p);
  EXPECT_EQ(p.v, 20);
  EXPECT_EQ(p.h, 40);
  // The old port comes back before the window is disposed of, so the current port never refers to
  // a window that is gone.
  SetPort(saved);
  DisposeWindow(w);
}

TEST_F(EventsTest, VersionTextAndViewBarHooks) {
  // The request passes its buffer in the message field, and the hook writes the text there.
  // Returning the kind shows that the hook's result reaches the caller.
  ZMKXSetEventHook(7, [](int32_t kind, EventRecord* e) -> int32_t {
    char* buffer = reinterpret_cast<char*>(e->message);
    if (buffer) std::strcpy(buffer, "Version 6.0");
    return kind;
  }, reinterpret_cast<void*>(0x42));
  // The hook does not get this pointer as an argument; it is fetched by kind.
  EXPECT_EQ(ZMKXGetEventHookUserData(7), reinterpret_cast<void*>(0x42));
  char text[256] = {};
  EXPECT_EQ(ZMKXRequestVersionText(text), 7);
  EXPECT_STREQ(text, "Version 6.0");

  EXPECT_EQ(ZMKXRequestViewBarRedraw(), 0);  // no hook for kind 4 yet
  ZMKXSetEventHook(4, RecordHook, nullptr);
  EXPECT_EQ(ZMKXRequestViewBarRedraw(), 5);
  ASSERT_EQ(gHookCalls.size(), 1u);
  EXPECT_EQ(gHookCalls[0].kind, 4);
  ZMKXSetEventHook(4, nullptr, nullptr);
  EXPECT_EQ(ZMKXRequestViewBarRedraw(), 0);
  EXPECT_EQ(ZMKXGetEventHook(99), nullptr);
}

TEST_F(EventsTest, DisplayChangeRaisesKindOne) {
  ZMKXSetEventHook(1, RecordHook, nullptr);
  Rect before = (**GetMainDevice()).gdRect;
  Rect bigger{0, 0, 900, 1400};
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&bigger), noErr);
  ASSERT_EQ(gHookCalls.size(), 1u);
  EXPECT_EQ(gHookCalls[0].kind, 1);
  // Unchanged: no hook. Changed through the drawing core directly: noticed by the next event call.
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&bigger), noErr);
  EXPECT_EQ(gHookCalls.size(), 1u);
  // Putting the old bounds back is itself the second change, so the test also leaves the device as
  // it found it.
  ASSERT_EQ(SetMainDeviceBounds(&before), noErr);
  EventRecord e;
  GetNextEvent(everyEvent, &e);
  EXPECT_EQ(gHookCalls.size(), 2u);
}

TEST_F(EventsTest, FlushWinEventsDropsWindowEventsOnly) {
  Key('k');
  ASSERT_EQ(PostEvent(updateEvt, 0), noErr);
  ASSERT_EQ(PostEvent(activateEvt, 0), noErr);
  // The mask covers every kind, so it is the function itself that spares the key and takes just
  // the update and activate events.
  ZMKXFlushWinEvents(everyEvent);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
}

TEST_F(EventsTest, SplashAndAppState) {
  ZMKXShowApp(false);
  EXPECT_FALSE(ZMKXIsAppShown());
  ZMKXShowSplash(true, 18);
  EXPECT_TRUE(ZMKXIsSplashShown());
  EXPECT_EQ(ZMKXGetSplashPicture(), 18);
  ZMKXSetSplashStatusLine("Initializing Windows...", -1);
  EXPECT_STREQ(ZMKXGetSplashStatusLine(), "Initializing Windows...");
  // The second argument is a length: -1 takes the whole text, and 12 keeps the twelve letters of
  // "Initializing".
  ZMKXSetSplashStatusLine("Initializing Menus...", 12);
  EXPECT_STREQ(ZMKXGetSplashStatusLine(), "Initializing");
  ZMKXShowSplash(false, 20);
  EXPECT_FALSE(ZMKXIsSplashShown());
  ZMKXShowApp(true);
  EXPECT_TRUE(ZMKXIsAppShown());
}

TEST_F(EventsTest, NativeStringsComeFromTheRegisteredTable) {
  // Seven characters and the terminator: "Windows" just fits, and the longer table entry is cut to
  // "Fenster".
  char buf[8];
  EXPECT_STREQ(ZMKXGetNativeResourceString(9025, "Windows", buf, sizeof buf), "Windows");
  ZMKXSetNativeStringTable([](int32_t id) -> const char* { return id == 9025 ? "Fenster werden" : nullptr; });
  EXPECT_STREQ(ZMKXGetNativeResourceString(9025, "Windows", buf, sizeof buf), "Fenster");  // cut to fit
  // The table answers null for this id, so the caller's own text is used.
  EXPECT_STREQ(ZMKXGetNativeResourceString(9026, "Menus", buf, sizeof buf), "Menus");
  // SetUp does not reset the table, so it has to be removed here.
  ZMKXSetNativeStringTable(nullptr);
}

TEST_F(EventsTest, WaitNextEventReturnsPromptlyWithoutEvents) {
  EventRecord e;
  // The wait asked for is huge: a call that really slept that long would hang the test.
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0x7FFFFFFF, nullptr));
  EXPECT_EQ(e.what, nullEvent);
  Key('w');
  EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 60, nullptr));
}

}  // namespace

TEST_F(EventsTest, KeyMapReportsTheHeldModifiersInWordOne) {
  struct Case {
    EventModifiers held;
    uint32_t word1;
  };
  const Case cases[] = {
      {0, 0},
      {shiftKey, kKeyMapShift},
      {optionKey, kKeyMapOption},
      {cmdKey, kKeyMapCommand},
      {controlKey, kKeyMapControl},
      {EventModifiers(cmdKey | shiftKey | btnState), kKeyMapCommand | kKeyMapShift},
  };
  for (const Case& c : cases) {
    SetKeyModifiers(c.held);
    // The nines show that GetKeys writes all four words, including those that must become 0.
    KeyMap keys = {9, 9, 9, 9};
    GetKeys(keys);
    // In the last case btnState is held as well and must add no bit, since it is a button and not
    // a key.
    EXPECT_EQ(keys[1], c.word1) << c.held;
    EXPECT_EQ(keys[0] | keys[2] | keys[3], 0u);
  }
  SetKeyModifiers(0);
}

TEST_F(EventsTest, ProgramKindsAreTakenOnlyWithEveryEvent) {
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(PostEvent(kMenuSelectEvt, 0), noErr);
  ASSERT_EQ(PostEvent(kWheelEvt, 360), noErr);
  EXPECT_EQ(PostEvent(25, 0), evtNotEnb);  // a kind nobody defined
  EventRecord e{};
  // One missing bit, here that of mouseDown, is enough to hide these kinds: they have no mask bit
  // of their own and need the full everyEvent.
  EXPECT_FALSE(GetNextEvent(EventMask(everyEvent & ~mDownMask), &e));
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, kMenuSelectEvt);
  FlushEvents(everyEvent, 0);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
}

TEST_F(EventsTest, AsyncKeyStateFollowsTheMouseTheModifiersAndTheKeysSet) {
  struct Case {
    int32_t key;
    bool buttonDown;
    EventModifiers held;
    bool set;  // SetAsyncKeyDown(key, true) first
    bool down;
  };
  const Case cases[] = {
      {VK_LBUTTON, true, 0, false, true},
      {VK_LBUTTON, false, 0, true, false},  // the button is the mouse's state, whatever was set
      {VK_CONTROL, false, controlKey, false, true},
      {VK_CONTROL, false, cmdKey, false, false},
      {VK_SHIFT, false, shiftKey, false, true},
      {VK_MENU, false, optionKey, false, true},
      {VK_MENU, false, EventModifiers(shiftKey | controlKey), false, false},
      {VK_RBUTTON, true, 0, false, false},
      {VK_RBUTTON, false, 0, true, true},
      {VK_ESCAPE, false, 0, true, true},
      {'A', false, shiftKey, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ClearAsyncKeys();
    SetMouseState(Point{1, 1}, c.buttonDown);
    SetKeyModifiers(c.held);
    if (c.set) SetAsyncKeyDown(c.key, true);
    EXPECT_EQ(GetAsyncKeyState(c.key) < 0, c.down);
    // Down is exactly the top bit, which makes the int16_t negative, so callers may test for `<
    // 0`. No other bit is set.
    EXPECT_EQ(GetAsyncKeyState(c.key), c.down ? int16_t(0x8000) : 0);
  }
  SetAsyncKeyDown(VK_ESCAPE, true);
  SetAsyncKeyDown(VK_ESCAPE, false);
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
  SetAsyncKeyDown(300, true);  // outside the keys: nothing kept
  EXPECT_EQ(GetAsyncKeyState(300), 0);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  // The fixture does not clear these keys, so a key left down would reach later tests.
  ClearAsyncKeys();
  SetKeyModifiers(0);
  SetMouseState(Point{0, 0}, false);
}

namespace {

std::vector<bool> gPumpCalls;
bool gPumpPosts = false;

void RecordingPump(bool loopPass) {
  gPumpCalls.push_back(loopPass);
  if (gPumpPosts) {
    // Cleared before posting, so that just one pump run adds the key.
    gPumpPosts = false;
    PostEvent(keyDown, 'k');
    // Reading the queue from inside the pump does not run it again.
    EventRecord e;
    // If these reads ran the pump again, gPumpCalls would get further entries and the test's check
    // for a single one would fail.
    EventAvail(everyEvent, &e);
    Button();
  }
}

}  // namespace

TEST_F(EventsTest, TheBackEndsPumpRunsBeforeTheQueueAndTheStateAreRead) {
  SetEventSourcePump(RecordingPump);
  gPumpCalls.clear();
  gPumpPosts = true;
  EventRecord e{};
  // What the pump brings is there for the same call.
  ASSERT_TRUE(EventAvail(keyDownMask, &e));
  EXPECT_EQ(e.message, 'k');
  EXPECT_EQ(gPumpCalls, std::vector<bool>{false});
  gPumpCalls.clear();
  Point p;
  GetMouse(&p);
  Button();
  StillDown();
  KeyMap keys;
  GetKeys(keys);
  GetAsyncKeyState(VK_SHIFT);
  // Also takes the 'k' that the pump posted and EventAvail left in the queue.
  GetNextEvent(keyDownMask, &e);
  // Six reads above, one pump run for each, none of them a loop pass.
  EXPECT_EQ(gPumpCalls, std::vector<bool>(6, false));
  // Only the event loop's wait is a loop pass.
  gPumpCalls.clear();
  WaitNextEvent(everyEvent, &e, 0, nullptr);
  ASSERT_FALSE(gPumpCalls.empty());
  EXPECT_TRUE(gPumpCalls.front());
  // The wait may run the pump more than once, but only its first run may be flagged as a loop
  // pass.
  EXPECT_EQ(std::count(gPumpCalls.begin(), gPumpCalls.end(), true), 1);
  // SetUp does not remove the pump, so it would otherwise run in every later test.
  SetEventSourcePump(nullptr);
  gPumpCalls.clear();
  GetNextEvent(everyEvent, &e);
  EXPECT_TRUE(gPumpCalls.empty());
}
