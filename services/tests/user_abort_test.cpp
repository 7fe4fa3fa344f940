#include "services/user_abort.h"

#include "services/run_mode.h"
#include "services/ticks.h"
#include "services/usage_stats.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int32_t> gInterruptModes;

// Puts exactly these events in the event manager's queue.
void Queue(std::initializer_list<EventRecord> events) {
  FlushEvents(everyEvent, 0);
  for (const EventRecord& e : events) ASSERT_EQ(PostEventRecord(e), noErr);
}

// Takes everything queued, oldest first.
std::vector<EventRecord> Drain() {
  std::vector<EventRecord> out;
  EventRecord e{};
  while (GetNextEvent(everyEvent, &e)) out.push_back(e);
  return out;
}

// The window layer as the polls see it.
int16_t gViewBarMode = 0;
struct DialogHit {
  int16_t v, h, window, item;
};
std::vector<DialogHit> gDialogItems;
std::vector<std::string> gCalls;

bool FindItem(const EventRecord& e, int16_t* window, int16_t* item) {
  for (const DialogHit& d : gDialogItems) {
    if (d.v == e.where.v && d.h == e.where.h) {
      *window = d.window;
      *item = d.item;
      return true;
    }
  }
  return false;  // not a dialog event
}

uint32_t gNow = 0;
uint32_t FakeTicks() { return gNow; }

// The recorder of usage rows, to see the stop button's row.
std::vector<std::string> gRows;
int32_t Named(const char* name, void** proc) {
  const std::string n = name;
  if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(+[](int32_t*) {});
  else if (n == "QVUserStats")
    *proc = reinterpret_cast<void*>(+[](int16_t c, const char* k, const char* v) {
      gRows.push_back(std::to_string(c) + "|" + k + "|" + v);
    });
  else return -1;
  return 0;
}

EventRecord Key(char c, EventModifiers modifiers = 0, EventKind what = keyDown) {
  return EventRecord{what, intptr_t(uint8_t(c)) | (0x2F << 8), 1, Point{0, 0}, modifiers};
}
EventRecord Click(int16_t v, int16_t h, EventModifiers modifiers = 0) {
  return EventRecord{mouseDown, 0, 1, Point{v, h}, modifiers};
}
EventRecord Other() { return EventRecord{mouseUp, 0, 1, Point{0, 0}, 0}; }

class StopPolls : public svctest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    FlushEvents(everyEvent, 0);
    gInterruptModes.clear();
    gViewBarMode = 0;
    gDialogItems.clear();
    gCalls.clear();
    gRows.clear();
    StopPollHooks hooks;
    hooks.setInterruptMode = [](int32_t on) { gInterruptModes.push_back(on); };
    hooks.viewBarMode = [] { return gViewBarMode; };
    hooks.stopButtonContains = [](Point p) {
      return p.v >= 10 && p.v < 30 && p.h >= 100 && p.h < 120;
    };
    hooks.pressStopButton = [] { gCalls.push_back("press"); };
    hooks.sysBeep = [](int16_t d) { gCalls.push_back("beep " + std::to_string(d)); };
    hooks.callOpEventCallbacks = [](int32_t e, int32_t v) {
      gCalls.push_back("event " + std::to_string(e) + " " + std::to_string(v));
    };
    hooks.findDialogItem = FindItem;
    hooks.emptyPendingOpQueue = [] { gCalls.push_back("empty queue"); };
    SetStopPollHooks(hooks);
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    QDShutdown();  // the event manager's screen, made on first use
    SetStopPollHooks({});
    SetTickSource(nullptr);
    SetStopPollClock(nullptr);
    SetUsageStatsHooks({});
    ResetUsageStatistics();
    ServiceTest::TearDown();
  }
};

TEST_F(StopPolls, CommandPeriodStopsAndLeavesNoKeyBehind) {
  Queue({Key('.', cmdKey), Other()});
  EXPECT_TRUE(CheckUserAbort(0));
  EXPECT_TRUE(Drain().empty());  // every pending event flushed on a stop
  EXPECT_EQ(gInterruptModes, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"empty queue"}));
}

// The program-wide flag answers its previous value and no poll touches it: the toolbox switch
// goes on and off around the poll through its own hook.
TEST_F(StopPolls, TheProgramWideInterruptFlagIsNotThePollsToolboxSwitch) {
  EXPECT_EQ(InterruptMode(), 0);
  EXPECT_EQ(SetInterruptMode(1), 0);
  EXPECT_EQ(SetInterruptMode(1), 1);
  Queue({Key('.', cmdKey)});
  EXPECT_TRUE(CheckUserAbort(0));
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_EQ(gInterruptModes, (std::vector<int32_t>{1, 0, 1, 0}));
  EXPECT_EQ(InterruptMode(), 1);
  EXPECT_EQ(SetInterruptMode(0), 1);
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_EQ(InterruptMode(), 0);
}

TEST_F(StopPolls, EscapeStopsLikeCommandPeriod) {
  Queue({Key(0x1B)});
  EXPECT_TRUE(CheckUserAbort(0));
  Queue({Key(0x1B, 0, autoKey), Other()});
  EXPECT_TRUE(PollStopRequest());
  const auto left = Drain();  // the poll alone takes the key and nothing else
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].what, mouseUp);
}

TEST_F(StopPolls, OtherKeysDoNotStopAndStayQueued) {
  Queue({Key('.'), Key('a', cmdKey)});  // a period without command, then command-a
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_EQ(Drain().size(), 2u);
  Queue({Key('a', cmdKey), Key('.', cmdKey)});  // only the oldest click or key is looked at
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_EQ(Drain().size(), 2u);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(StopPolls, OtherKindsStopWithoutEmptyingTheOperationQueue) {
  Queue({Key('.', cmdKey), Other()});
  EXPECT_TRUE(CheckUserAbort(7));
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(StopPolls, AClickInAnUnrelatedWindowIsSwallowedWithoutStopping) {
  gDialogItems = {{50, 50, 40, 1}};  // item 1 of a window that runs no computation
  Queue({Click(50, 50), Key('x')});
  EXPECT_FALSE(CheckUserAbort(0));
  auto left = Drain();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].what, keyDown);
  // A click that is no dialog event is taken as well.
  Queue({Click(1, 1)});
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_TRUE(Drain().empty());
}

struct TargetCase {
  int16_t window, item;
  bool stops;
};

class StopTargets : public StopPolls, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(StopTargets, ClickOnAnItemStopsOnlyOnTheTargets) {
  gDialogItems = {{70, 80, GetParam().window, GetParam().item}};
  Queue({Click(70, 80)});
  EXPECT_EQ(CheckUserAbort(0), GetParam().stops)
      << "window " << GetParam().window << " item " << GetParam().item;
  EXPECT_TRUE(Drain().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopTargets,
    ::testing::Values(TargetCase{13, 1, true}, TargetCase{13, 2, true}, TargetCase{13, 3, false},
                      TargetCase{27, 1, true}, TargetCase{28, 1, true}, TargetCase{31, 1, true},
                      TargetCase{36, 1, true}, TargetCase{37, 1, false}, TargetCase{43, 1, true},
                      TargetCase{48, 1, true}, TargetCase{97, 1, true}, TargetCase{98, 1, true},
                      TargetCase{100, 1, true}, TargetCase{129, 1, true},
                      TargetCase{154, 1, true}, TargetCase{154, 2, false},
                      TargetCase{30, 1, false}, TargetCase{27, 0, false}),
    [](const ::testing::TestParamInfo<TargetCase>& info) {
      return "Window" + std::to_string(info.param.window) + "Item" +
             std::to_string(info.param.item);
    });

TEST_F(StopPolls, StopButtonOnlyInViewBarMode2) {
  Queue({Click(15, 105)});
  EXPECT_FALSE(CheckUserAbort(0));  // mode 0: the button is not there, the click is swallowed
  EXPECT_TRUE(gCalls.empty());

  // With usage recording on, the stop is reported as a row.
  UsageStatsHooks usage;
  usage.getNamedCallback = Named;
  SetUsageStatsHooks(usage);
  InitUsageStatistics();

  gViewBarMode = 2;
  Queue({Click(15, 105), Key('a')});
  gCalls.clear();
  gRows.clear();
  EXPECT_TRUE(CheckUserAbort(0));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"press", "beep 10", "event 38 900", "empty queue"}));
  EXPECT_TRUE(Drain().empty());
  ASSERT_EQ(gRows.size(), 1u);
  EXPECT_EQ(gRows[0], "10|STOP Pressed|1");

  gCalls.clear();
  Queue({Click(40, 105)});  // beside the button
  EXPECT_FALSE(CheckUserAbort(0));
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(StopPolls, Kind1StopsOnAnyInputButTakesOnlyCommandPeriod) {
  Queue({Key('a')});
  EXPECT_TRUE(CheckUserAbort(1));
  EXPECT_EQ(Drain().size(), 1u);  // left for the program
  Queue({Key('.', cmdKey), Key('b')});
  EXPECT_TRUE(CheckUserAbort(1));
  auto left = Drain();
  ASSERT_EQ(left.size(), 1u);  // the command-period is gone, nothing else flushed
  EXPECT_EQ(left[0].message & charCodeMask, 'b');
  Queue({Click(5, 5)});
  EXPECT_TRUE(CheckUserAbort(1));
  EXPECT_EQ(Drain().size(), 1u);
  Queue({Other()});  // not a click or a key
  EXPECT_FALSE(CheckUserAbort(1));
  EXPECT_TRUE(gInterruptModes.empty());
}

TEST_F(StopPolls, Kind1IgnoresMarkedClicksAndScriptEvents) {
  Queue({Click(5, 5, 2)});  // a click with modifier bit 2
  EXPECT_FALSE(CheckUserAbort(1));
  SetScriptRunning(true);
  EXPECT_TRUE(CheckUserAbort(1));  // while a script runs only the message counts
  EventRecord fromScript = Key('a');
  fromScript.message = 1;
  Queue({fromScript});
  EXPECT_FALSE(CheckUserAbort(1));
  Queue({Key('a')});
  EXPECT_TRUE(CheckUserAbort(1));
}

uint64_t gMicros = 0;
uint64_t FakeMicros() { return gMicros; }

// A paced poll looks through the queue at its first call and then only once the pace has passed
// since its last look; in between it answers false and leaves the queue as it is, so a stop
// asked for meanwhile is seen by the first call after the pace.
TEST_F(StopPolls, APacedPollLooksOnlyOnceThePaceHasPassedSinceItsLastLook) {
  SetStopPollClock(FakeMicros);
  gMicros = 5000;
  struct Step {
    uint64_t advance;
    bool escapeQueued;
    int16_t kind;
    bool stops;
    size_t left;  // events left in the queue
  } steps[] = {
      {0, true, 0, true, 0},                          // the first call looks
      {kStopPollPaceMicros - 1, true, 0, false, 1},   // too soon: the key stays queued
      {1, true, 0, true, 0},                          // the pace has passed since the look
      {kStopPollPaceMicros, false, 0, false, 0},      // looked, nothing there
      {500, true, 0, false, 1},                       // too soon after that empty look
      {kStopPollPaceMicros - 500, true, 0, true, 0},  // the pace counts from the empty look
      {kStopPollPaceMicros * 10, true, 2, false, 1},  // kind 2 looks and never stops
      {kStopPollPaceMicros, false, 3, true, 1},       // kind 3: any event, taken from no queue
      {1, false, 3, false, 1},
  };
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << i++);
    gMicros += st.advance;
    if (st.escapeQueued) {
      Queue({Key(0x1B)});
    } else if (st.kind == 3) {
      Queue({Other()});
    } else {
      Queue({});
    }
    EXPECT_EQ(CheckUserAbortPaced(st.kind), st.stops);
    EXPECT_EQ(Drain().size(), st.left);
  }
  // Setting the clock starts the pace anew: the next call looks at once.
  SetStopPollClock(FakeMicros);
  Queue({Key(0x1B)});
  EXPECT_TRUE(CheckUserAbortPaced(0));
}

// On the steady clock a stop is seen once the pace has passed since the last look.
TEST_F(StopPolls, OnTheSteadyClockAPacedPollSeesAStopOnceThePaceHasPassed) {
  SetStopPollClock(nullptr);
  Queue({});
  EXPECT_FALSE(CheckUserAbortPaced(0));  // the first look
  Queue({Key(0x1B)});
  std::this_thread::sleep_for(std::chrono::microseconds(kStopPollPaceMicros + 1000));
  EXPECT_TRUE(CheckUserAbortPaced(0));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(StopPolls, Kind2NeverStops) {
  gViewBarMode = 2;
  Queue({Key('.', cmdKey), Click(15, 105), Key(0x1B)});
  EXPECT_FALSE(CheckUserAbort(2));
  EXPECT_EQ(Drain().size(), 3u);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(StopPolls, Kind3StopsOnAnyPendingEvent) {
  EXPECT_FALSE(CheckUserAbort(3));
  Queue({Other()});
  EXPECT_TRUE(CheckUserAbort(3));
  EXPECT_TRUE(AnyEventPending());
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(StopPolls, EmptyQueueNeverStops) {
  for (int16_t kind : {0, 1, 2, 3, 9}) EXPECT_FALSE(CheckUserAbort(kind)) << "kind " << kind;
}

// ---- Timers -------------------------------------------------------------------------------

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    SetTickSource(FakeTicks);
    TickIntervalElapsed(-1);
  }
  void TearDown() override { SetTickSource(nullptr); }
};

TEST_F(Timers, IntervalAnswersTrueAtMostOncePerInterval) {
  // Over three seconds, polled every tick, an interval of 30 answers true once per 30 ticks.
  int trues = 0;
  uint32_t last = gNow;
  for (int i = 1; i <= 180; ++i) {
    gNow = 1000 + uint32_t(i);
    if (TickIntervalElapsed(30)) {
      ++trues;
      EXPECT_GE(gNow - last, 30u);
      last = gNow;
    }
  }
  EXPECT_EQ(trues, 6);
}

TEST_F(Timers, MinusOneAlwaysAnswersTrueAndRestarts) {
  gNow += 29;
  EXPECT_TRUE(TickIntervalElapsed(-1));
  gNow += 29;
  EXPECT_FALSE(TickIntervalElapsed(30));  // 29 ticks since the restart
  gNow += 1;
  EXPECT_TRUE(TickIntervalElapsed(30));
  EXPECT_TRUE(TickIntervalElapsed(0));
}

TEST_F(Timers, IntervalSurvivesTheTickCountWrapping) {
  gNow = 0xFFFFFFF0u;
  TickIntervalElapsed(-1);
  gNow = 0x00000005u;  // 21 ticks later
  EXPECT_FALSE(TickIntervalElapsed(30));
  gNow = 0x0000000Eu;  // 30 ticks later
  EXPECT_TRUE(TickIntervalElapsed(30));
}

TEST_F(Timers, ElapsedSinceMovesTheCallersStamp) {
  uint32_t stamp = gNow;
  gNow += 19;
  EXPECT_FALSE(TickElapsedSince(&stamp, 20));
  EXPECT_EQ(stamp, 1000u);
  gNow += 1;
  EXPECT_TRUE(TickElapsedSince(&stamp, 20));
  EXPECT_EQ(stamp, gNow);
  EXPECT_FALSE(TickElapsedSince(&stamp, 20));
  EXPECT_FALSE(TickElapsedSince(nullptr, 0));
  stamp = 0xFFFFFFFFu;  // a stamp just before the wrap
  gNow = 18;
  EXPECT_FALSE(TickElapsedSince(&stamp, 20));
  gNow = 19;
  EXPECT_TRUE(TickElapsedSince(&stamp, 20));
}

TEST_F(Timers, AbortPollIsDueEvery20TicksOnlyInInterruptMode) {
  const int32_t previous = SetInterruptMode(1);
  gNow += 100000;  // far past any earlier poll: due now, and that re-arms the interval
  EXPECT_TRUE(AbortPollDue());
  gNow += 19;
  EXPECT_FALSE(AbortPollDue());
  gNow += 1;
  EXPECT_TRUE(AbortPollDue());
  EXPECT_FALSE(AbortPollDue());
  // Out of interrupt mode a poll is never due, however long it has been, and nothing re-arms.
  SetInterruptMode(0);
  gNow += 500;
  EXPECT_FALSE(AbortPollDue());
  SetInterruptMode(1);
  EXPECT_TRUE(AbortPollDue());
  SetInterruptMode(previous);
}

}  // namespace
