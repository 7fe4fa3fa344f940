// The event loop: its ends, the dispatch by kind and what the handlers of later subsystems
// receive meanwhile, the replayed click, the wheel, and the idle pass.
#include "app/event_loop.h"

#include "app/idle.h"
#include "app_test_support.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"

#include <csignal>
#include <string>
#include <vector>

namespace apptest {
namespace {

std::vector<std::string> gSeen;

void Note(const std::string& s) { gSeen.push_back(s); }

bool KeyDownSeen(EventRecord* e) {
  Note("DoKeyDown " + std::to_string(e->message));
  return false;
}
bool DialogTakesAll(EventRecord*) {
  Note("HandleDialogEvent");
  return true;
}
bool ContentClick(EventRecord* e, int16_t n) {
  Note("DoContentClick " + std::to_string(n) + " " + std::to_string(e->message));
  return true;
}
int32_t Kind0(int32_t n, int32_t, void*, void*) {
  Note("kind0 " + std::to_string(n));
  return 0;
}
int32_t gKind1Answer = 0;
int32_t Kind1(int32_t n, int32_t, void*, void*) {
  Note("kind1 " + std::to_string(n));
  return gKind1Answer;
}
int32_t Kind2(int32_t n, int32_t, void*, void*) {
  Note("kind2 " + std::to_string(n));
  return 0;
}
int gZoomDown = 0, gZoomUp = 0;

EventRecord MakeEvent(EventKind what, intptr_t message, Point where = {0, 0},
                      EventModifiers modifiers = 0) {
  EventRecord e{};
  e.what = what;
  e.message = message;
  e.where = where;
  e.modifiers = modifiers;
  e.when = TickCount();
  return e;
}

WindowPtr MakeWindow(int16_t number, Rect r) {
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true,
                           documentProc, kFirstWindowOfClass(), false, 0);
  gWindowTable[number].window = w;
  return w;
}

// Takes the activate and update events new windows report, as a pass of the loop would.
void SettleWindows() {
  EventRecord e;
  for (int i = 0; i < 64 && GetNextEvent(updateMask | activMask, &e); ++i) DispatchEvent(&e);
}

class EventLoopTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ClearCallbackLists();
    gSeen.clear();
    gKind1Answer = 0;
    gZoomDown = gZoomUp = 0;
    EventPendingHooks hooks;
    hooks.doKeyDown = KeyDownSeen;
    SetEventPendingHooks(hooks);
    ClearWindowClickRegistries();
    RegisterContentClickHandler(kEveryWindowClick, ContentClick);
  }
  void TearDown() override {
    ClearWindowClickRegistries();
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
      gWindowTable[n].window = nullptr;
    }
    AppTest::TearDown();
  }
};

int gIdleCalls = 0;
bool EndsOnThirdCall() { return ++gIdleCalls == 3; }
bool SetsQuitFlag() {
  SetQuitFlag(true);
  return false;
}

TEST_F(EventLoopTest, NestedLoopEndsThroughItsIdleProcedureWithoutTheQuitFlag) {
  gIdleCalls = 0;
  ASSERT_EQ(PostEventRecord(MakeEvent(keyDown, 'a')), noErr);
  EXPECT_TRUE(EventLoop(EndsOnThirdCall));
  EXPECT_EQ(gIdleCalls, 3);  // after the key, then after two idle passes
  EXPECT_FALSE(GetQuitFlag());
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoKeyDown 97"}));

  // The quit flag set during a pass ends every loop, and that loop returns false.
  EXPECT_FALSE(EventLoop(SetsQuitFlag));
  EXPECT_TRUE(GetQuitFlag());
}

// A key handler: 'q' answers true (end the loop); 'n' runs a nested loop whose idle step runs
// one more pass of the loop, in which a 'q' it posts is handled.
int gNestedResult = -1;
bool gNestedQuitSeen = false;
bool NestedIdle() {
  PostEventRecord(MakeEvent(keyDown, 'q'));
  RunEventLoopOnce();
  gNestedQuitSeen = GetQuitFlag();
  return false;
}
bool KeyRunsNestedLoop(EventRecord* e) {
  Note("key " + std::to_string(e->message));
  if (e->message == 'q') return true;
  if (e->message == 'n') gNestedResult = EventLoop(NestedIdle) ? 1 : 0;
  return false;
}

TEST_F(EventLoopTest, AHandlerEndsTheTopLevelLoopAndANestedLoopThenAnswersFalse) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.doKeyDown = KeyRunsNestedLoop;
  SetEventPendingHooks(hooks);
  // Top level: the handler's true ends the loop and sets the quit flag.
  SetQuitFlag(false);
  ASSERT_EQ(PostEventRecord(MakeEvent(keyDown, 'q')), noErr);
  EXPECT_TRUE(EventLoop(nullptr));
  EXPECT_TRUE(GetQuitFlag());

  // A nested loop running while a handler of an inner pass answers true: the quit flag is set
  // and the nested loop answers false on its next pass; the top-level loop then ends too.
  SetQuitFlag(false);
  gSeen.clear();
  gNestedResult = -1;
  gNestedQuitSeen = false;
  ASSERT_EQ(PostEventRecord(MakeEvent(keyDown, 'n')), noErr);
  EXPECT_FALSE(EventLoop(nullptr));
  EXPECT_TRUE(gNestedQuitSeen);
  EXPECT_EQ(gNestedResult, 0);
  EXPECT_TRUE(GetQuitFlag());
  EXPECT_EQ(gSeen, (std::vector<std::string>{"key 110", "key 113"}));
  SetQuitFlag(false);
}

bool gStopScript = false;
int gScriptCalls = 0;
bool ScriptEvent(EventRecord* e, bool* stop) {
  ++gScriptCalls;
  *e = MakeEvent(keyDown, 'z');
  *stop = gStopScript;
  return true;
}

TEST_F(EventLoopTest, ScriptThatReportsItsEndStopsTheMainLoopUndispatched) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.getScriptEvent = ScriptEvent;
  SetEventPendingHooks(hooks);
  gStopScript = true;
  gScriptCalls = 0;
  RunMainEventLoop();
  EXPECT_TRUE(GetQuitFlag());
  EXPECT_EQ(gScriptCalls, 1);
  EXPECT_TRUE(gSeen.empty());

  // While a posting run is active the script is not asked; the idle pass runs instead.
  ClearCallbackLists();
  AddIdleCallback([](int32_t) { SetQuitFlag(true); });
  SetPostProcessing(true);
  gScriptCalls = 0;
  RunMainEventLoop();
  EXPECT_EQ(gScriptCalls, 0);
}

int gIdlePasses = 0;

TEST_F(EventLoopTest, OnePassTakesOneEventThenOneScriptStepUnlessScriptInputIsSuspended) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.getScriptEvent = ScriptEvent;
  SetEventPendingHooks(hooks);
  gStopScript = false;
  gScriptCalls = 0;
  gIdlePasses = 0;
  AddIdleCallback([](int32_t) { ++gIdlePasses; });

  // A queued event is handled once, and the script is not asked in that pass.
  ASSERT_EQ(PostEventRecord(MakeEvent(keyDown, 'a')), noErr);
  EXPECT_FALSE(RunEventLoopOnce());
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoKeyDown 97"}));
  EXPECT_EQ(gScriptCalls, 0);
  EXPECT_EQ(gIdlePasses, 0);

  // The queue empty, the next pass takes exactly one scripted event and dispatches it.
  gSeen.clear();
  EXPECT_FALSE(RunEventLoopOnce());
  EXPECT_EQ(gScriptCalls, 1);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoKeyDown 122"}));
  EXPECT_EQ(gIdlePasses, 0);

  // Suspended, the player is not asked: the pass is an idle one.
  gSeen.clear();
  SetScriptInputSuspended(true);
  EXPECT_FALSE(RunEventLoopOnce());
  EXPECT_EQ(gScriptCalls, 1);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_EQ(gIdlePasses, 1);
  EXPECT_FALSE(GetQuitFlag());

  // Lifted, the script's end ends the pass with true and the quit flag, undispatched.
  SetScriptInputSuspended(false);
  gStopScript = true;
  EXPECT_TRUE(RunEventLoopOnce());
  EXPECT_EQ(gScriptCalls, 2);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_TRUE(GetQuitFlag());
}

TEST_F(EventLoopTest, SuspendedScriptInputKeepsTheLoopOnItsIdleSteps) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.getScriptEvent = ScriptEvent;
  SetEventPendingHooks(hooks);
  gStopScript = true;  // asked even once, the player would end the loop
  gScriptCalls = 0;
  gIdleCalls = 0;
  SetScriptInputSuspended(true);
  EXPECT_TRUE(EventLoop(EndsOnThirdCall));
  EXPECT_EQ(gScriptCalls, 0);
  EXPECT_EQ(gIdleCalls, 3);
  EXPECT_FALSE(GetQuitFlag());
  ResetEventLoopState();
  EXPECT_FALSE(GetScriptInputSuspended());
}

TEST_F(EventLoopTest, KeyAndMouseEventsReachTheirPlaceholdersOnly) {
  MakeWindow(3, Rect{100, 100, 200, 300});
  SettleWindows();
  AddEventKindCallback(0, Kind0);
  AddEventKindCallback(1, Kind1);
  AddEventKindCallback(2, Kind2);

  EventRecord key = MakeEvent(keyDown, 'k');
  EXPECT_FALSE(DispatchEvent(&key));
  EventRecord click = MakeEvent(mouseDown, 0, Point{150, 150});
  EXPECT_FALSE(DispatchEvent(&click));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoKeyDown 107", "kind0 3", "kind1 3",
                                             "DoContentClick 3 0", "kind2 3"}));

  // A kind-1 procedure that claims the click keeps it from the window.
  gSeen.clear();
  gKind1Answer = 1;
  DispatchEvent(&click);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"kind0 3", "kind1 3"}));

  // A click on the desk reaches no window and no callback.
  gSeen.clear();
  EventRecord desk = MakeEvent(mouseDown, 0, Point{500, 700});
  DispatchEvent(&desk);
  EXPECT_TRUE(gSeen.empty());
}

bool gRouteTakes = true;
bool SecondWindowRoute(EventRecord* e, int16_t slot) {
  Note("second " + std::to_string(slot) + " " + std::to_string(e->what));
  return gRouteTakes;
}

// A slot's second window (a prompt palette) is in no slot of its own: its clicks and its keys
// while it is in front go to the second-window route with the slot that holds it, before the
// dialog layer and the window clicks; what the route leaves goes on as before.
TEST_F(EventLoopTest, ClicksAndKeysOfASlotsSecondWindowGoToItsRoute) {
  WindowPtr palette = MakeWindow(13, Rect{100, 100, 200, 300});
  const Rect r{220, 100, 260, 300};
  WindowPtr second = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01p"), true, documentProc,
                                kFirstWindowOfClass(), false, 0);
  ASSERT_NE(second, nullptr);
  gWindowTable[13].secondWindow = second;
  SettleWindows();
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.secondWindowEvent = SecondWindowRoute;
  SetEventPendingHooks(hooks);
  gRouteTakes = true;
  struct Case {
    const char* what;
    WindowPtr front;
    EventRecord event;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"a click in the second window", second, MakeEvent(mouseDown, 0, Point{240, 150}), {"second 13 1"}},
      {"a click in the palette", second, MakeEvent(mouseDown, 0, Point{150, 150}), {"DoContentClick 13 0"}},
      {"a key with the second window in front", second, MakeEvent(keyDown, 'k'), {"second 13 3"}},
      {"a key with the palette in front", palette, MakeEvent(keyDown, 'k'), {"DoKeyDown 107"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectWindow(c.front);
    SettleWindows();
    gSeen.clear();
    EventRecord e = c.event;
    DispatchEvent(&e);
    EXPECT_EQ(gSeen, c.seen);
  }
  // A route that leaves the key hands it on to the keyboard commands.
  gRouteTakes = false;
  SelectWindow(second);
  SettleWindows();
  gSeen.clear();
  EventRecord key = MakeEvent(keyDown, 'k');
  DispatchEvent(&key);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"second 13 3", "DoKeyDown 107"}));
  // Without a route nothing changes for the window nobody's slot holds.
  SetEventPendingHooks(EventPendingHooks{});
  hooks = EventPendingHooks{};
  hooks.doKeyDown = KeyDownSeen;
  SetEventPendingHooks(hooks);
  gSeen.clear();
  DispatchEvent(&key);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoKeyDown 107"}));
  gWindowTable[13].secondWindow = nullptr;
  DisposeWindow(second);
}

TEST_F(EventLoopTest, ContentClickIsRefusedWhileTheSpreadsheetIsModal) {
  MakeWindow(3, Rect{100, 100, 200, 300});
  MakeWindow(7, Rect{300, 100, 400, 300});
  MakeWindow(15, Rect{300, 400, 400, 600});
  SettleWindows();
  const int32_t beeps = GetSysBeepCount();
  EventRecord click = MakeEvent(mouseDown, 0, Point{150, 150});
  DispatchEvent(&click);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_TRUE(CheckModalClick(9));
  EXPECT_TRUE(CheckModalClick(15));
  DisposeWindow(gWindowTable[15].window);
  gWindowTable[15].window = nullptr;
  DispatchEvent(&click);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"DoContentClick 3 0"}));
}

TEST_F(EventLoopTest, CommandQGoesToTheKeyboardEvenWithADialogInFront) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.handleDialogEvent = DialogTakesAll;
  SetEventPendingHooks(hooks);
  Handle items = NewHandle(2);
  (*items)[0] = char(0xFF);
  (*items)[1] = char(0xFF);  // no items
  const Rect r{50, 50, 150, 250};
  DialogPtr d = NewDialog(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01" "D"), true,
                          documentProc, kFirstWindowOfClass(), false, 0, items);
  ASSERT_NE(d, nullptr);
  SettleWindows();
  gSeen.clear();

  EventRecord typed = MakeEvent(keyDown, 'q');
  DispatchEvent(&typed);
  EventRecord quit = MakeEvent(keyDown, 'q', Point{0, 0}, cmdKey);
  DispatchEvent(&quit);
  EventRecord shiftQuit = MakeEvent(keyDown, 'q', Point{0, 0}, EventModifiers(cmdKey | shiftKey));
  DispatchEvent(&shiftQuit);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"HandleDialogEvent", "DoKeyDown 113",
                                             "HandleDialogEvent"}));
  DisposeDialog(d);
}

TEST_F(EventLoopTest, ReplayedClickComesAfterPendingWindowEventsWithItsMark) {
  WindowPtr w = MakeWindow(3, Rect{100, 100, 200, 300});
  SettleWindows();
  EventRecord click = MakeEvent(mouseDown, 0, Point{150, 150});
  SetReplayEvent(click);
  Rect all{0, 0, 100, 200};
  InvalWindowRect(w, &all);

  EventRecord e{};
  ASSERT_TRUE(GetNextAppEvent(&e));
  EXPECT_EQ(e.what, updateEvt);
  EXPECT_TRUE(IsReplayPending());
  DispatchEvent(&e);  // the update empties the update region
  ASSERT_TRUE(GetNextAppEvent(&e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.message, kReplayedClickMessage);
  EXPECT_EQ(e.where.h, 150);
  EXPECT_FALSE(IsReplayPending());
  EXPECT_FALSE(GetNextAppEvent(&e));
}

TEST_F(EventLoopTest, WheelZoomsByWholeStepsUpToTwenty) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.isPartOpen = [] { return true; };
  hooks.zoomViewStepDown = [] { ++gZoomDown; };
  hooks.zoomViewStepUp = [] { ++gZoomUp; };
  SetEventPendingHooks(hooks);
  MakeWindow(9, Rect{100, 100, 400, 600});
  SettleWindows();

  struct Case {
    int16_t delta;
    EventModifiers modifiers;
    int down, up;
  };
  const Case cases[] = {
      {360, 0, 3, 0},      {6000, 0, 20, 0},    {60, 0, 0, 0},   {-360, 0, 0, 3},
      {-119, 0, 0, 0},     {240, shiftKey, 0, 0},  // shift alone scrolls nothing here
      {240, EventModifiers(cmdKey | shiftKey), 2, 0},
      {240, cmdKey, 2, 0},  // the command key over the geometry window anchors the zoom
  };
  for (const Case& c : cases) {
    gZoomDown = gZoomUp = 0;
    EventRecord e = MakeEvent(kWheelEvt, uint16_t(c.delta), Point{200, 200}, c.modifiers);
    DispatchEvent(&e);
    EXPECT_EQ(gZoomDown, c.down) << c.delta << " " << c.modifiers;
    EXPECT_EQ(gZoomUp, c.up) << c.delta << " " << c.modifiers;
  }

  // Without an open part the wheel does nothing.
  hooks.isPartOpen = nullptr;
  SetEventPendingHooks(hooks);
  gZoomDown = 0;
  EventRecord e = MakeEvent(kWheelEvt, 360, Point{200, 200});
  DispatchEvent(&e);
  EXPECT_EQ(gZoomDown, 0);
}

TEST_F(EventLoopTest, SuspendAndResumeSetTheirFlagsAndTheResumeLastsTwoIdlePasses) {
  ClearCallbackLists();
  EventRecord suspend = MakeEvent(osEvt, intptr_t(0x01000000));
  DispatchEvent(&suspend);
  EXPECT_TRUE(IsAppSuspended());
  EXPECT_FALSE(IsAppResumed());
  DoIdle();
  EXPECT_EQ(GetLastIdlePaceLimit(), 250);  // in the background with nothing to post

  EventRecord resume = MakeEvent(osEvt, intptr_t(0x01000001));
  DispatchEvent(&resume);
  EXPECT_FALSE(IsAppSuspended());
  DoIdle();
  EXPECT_TRUE(IsAppResumed());
  EXPECT_EQ(GetLastIdlePaceLimit(), 10);
  DoIdle();
  EXPECT_FALSE(IsAppResumed());

  // Other operating-system messages change nothing.
  EventRecord other = MakeEvent(osEvt, intptr_t(0x02000000));
  DispatchEvent(&other);
  EXPECT_FALSE(IsAppSuspended());
}

int gSlices = 0;
TEST_F(EventLoopTest, IdlePassGivesThePostingRunItsSlicesAndPacesBySleepLong) {
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.postProcess = [](bool) { return ++gSlices < 2; };
  hooks.geoKeyModeIdle = nullptr;
  SetEventPendingHooks(hooks);
  ClearCallbackLists();
  EventRecord suspend = MakeEvent(osEvt, intptr_t(0x01000000));
  DispatchEvent(&suspend);
  gSlices = 0;
  SetPostProcessing(true);
  const int32_t beeps = GetSysBeepCount();
  DoIdle();
  EXPECT_EQ(gSlices, 1);
  EXPECT_TRUE(IsPostProcessing());
  EXPECT_EQ(GetLastIdlePaceLimit(), 10);  // a run goes on: short passes even in the background
  SetPostHold(true);
  DoIdle();
  EXPECT_EQ(gSlices, 1);  // held: no slice
  SetPostHold(false);
  DoIdle();
  EXPECT_EQ(gSlices, 2);
  EXPECT_FALSE(IsPostProcessing());
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);  // the end of the run beeps

  // In the geometry window's keyboard mode the pass does its own work and is not paced.
  hooks.geoKeyModeIdle = [] { return true; };
  SetEventPendingHooks(hooks);
  DoIdle();
  EXPECT_EQ(GetLastIdlePaceLimit(), 0);
}

TEST_F(EventLoopTest, IdleCallbacksRunInTheIdlePass) {
  static int calls;
  calls = 0;
  AddIdleCallback([](int32_t) { ++calls; });
  DoIdle();
  DoIdle();
  EXPECT_EQ(calls, 2);
}

TEST_F(EventLoopTest, DeferredSelectionNeedsItsFrontWindowStillInFront) {
  WindowPtr a = MakeWindow(20, Rect{100, 100, 200, 300});
  WindowPtr b = MakeWindow(21, Rect{100, 400, 200, 600});  // in front
  WindowPtr c = MakeWindow(22, Rect{300, 100, 400, 300});
  (void)c;
  SelectWindow(b);
  SettleWindows();
  DeferWindowSelect(21, 20);
  SelectDeferredWindow();
  EXPECT_EQ(FrontWindow(), a);

  // B must stay in front, but C came forward: C is selected again, A is not.
  SelectWindow(b);
  DeferWindowSelect(21, 20);
  SelectWindow(c);
  SelectDeferredWindow();
  EXPECT_EQ(FrontWindow(), c);
  // The request is gone after one pass.
  SelectDeferredWindow();
  EXPECT_EQ(FrontWindow(), c);
}

TEST_F(EventLoopTest, MenuChoiceEventRunsTheChosenCommand) {
  // The Help menu with its command table: items 1 and 2 are balloon help and prompts.
  const std::vector<int32_t> table = {86, 87, 0};
  std::vector<uint8_t> bytes;
  for (int32_t v : table)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  MakeResFile(root_ + "lang.rsc", {{FourCC("MEFU"), 12, bytes}});
  refnums.lumStrRefNum = openresfile((root_ + "lang.rsc").c_str(), fsRdPerm);
  ASSERT_GT(refnums.lumStrRefNum, 0);
  LoadMenuCommandTables();
  MenuHandle help = newmenu(12, "Help");
  appendmenu(help, "Balloon Help;Prompts");
  InsertMenu(help, 0);

  PostMenuChoice(12, 2);
  EventRecord e = MakeEvent(kMenuSelectEvt, 0);
  EXPECT_FALSE(DispatchEvent(&e));
  EXPECT_TRUE(GetPromptsOn());
  int16_t mark = 0;
  GetItemMark(help, 2, &mark);
  EXPECT_EQ(mark, checkMark);

  // With the option key only View commands run.
  PostMenuChoice(12, 1);
  e.modifiers = optionKey;
  DispatchEvent(&e);
  EXPECT_FALSE(GetBalloonHelp());
  DeleteMenu(12);
  DisposeMenu(help);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(EventLoopTest, PrivateMessagesReachTheMainWindowAndTheQuitRequestEndsTheLoop) {
  ClearCallbackLists();
  static int seen;
  seen = 0;
  AddWinEventHook(2, kMsgMaximize, [](void*, uint32_t, uintptr_t, intptr_t) {
    ++seen;
    return int32_t(0);
  });
  PostAppMessage(kMsgMaximize);
  PostQuitRequest();
  ASSERT_EQ(PostEventRecord(MakeEvent(keyDown, 'x')), noErr);  // after the quit: not taken
  RunMainEventLoop();
  EXPECT_TRUE(GetQuitFlag());
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(gSeen.empty());
  FlushEvents(everyEvent, 0);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(EventLoopTest, TerminationSignalEndsTheMainLoopThroughTheEndRequest) {
  ClearCallbackLists();
  static int passes;
  passes = 0;
  AddIdleCallback([](int32_t) {
    if (++passes == 1) std::raise(SIGTERM);
    if (passes > 50) SetQuitFlag(true);  // the signal was lost
  });
  RunMainEventLoop();
  EXPECT_TRUE(GetQuitFlag());
  EXPECT_EQ(passes, 2);  // the next pass posted the request, which ended the loop
  // Outside the loop the program's handlers are gone again.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace apptest
