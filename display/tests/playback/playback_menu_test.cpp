// The playback preferences as the playback reads them, and the playback palette's menu built
// from the shipped menu 330 and string list 533.
#include "display/playback/playback_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "display/playback/playback_prefs.h"
#include "display/playback/playback_rules.h"
#include "document/tests/ops_fixture.h"
#include "services/res_compiler.h"
#include "services/tests/rez_current_file_sink.h"

namespace {

int gFlows = 1;
double gThrottleValue = 0;

std::string Raw(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(char(v));
  return s;
}

// The defaults: counterFlow 1, stopOp 1, both rules off, speed 1.0 (IEEE 754: 3FF0 0000 0000
// 0000), startOp 1, start option off, four zero bytes.
const std::string kDefaultRecord = Raw({1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0, 0,
                                          0, 0, 0, 0});

class PlaybackPrefsTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    opstest::OpsTest::SetUp();
    gFlows = 1;
    OpServiceHooks h;
    h.flowCount = [] { return int32_t(gFlows); };
    SetOpServiceHooks(h);
    defaultsPath_ = dir_ + "defaults.rsc";
    createresfile(defaultsPath_.c_str());
    refnums.defaultRefNum = openresfile(defaultsPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    for (int16_t op = 1; op <= 8; ++op) MakeOp(op, Info(1, 1), 1, -1, 0, 2);
    SetStartSkipLatch(false);
    SetRenderLoop(false);
  }
  void TearDown() override {
    SetThrottleReader(nullptr);
    refnums.defaultRefNum = -1;
    refnums.lumStrRefNum = -1;
    SetStartSkipLatch(false);
    SetRenderLoop(false);
    opstest::OpsTest::TearDown();
  }
  std::string DefaultBytes() {
    UseResFile(refnums.defaultRefNum);
    Handle h = Get1Resource(FourCC("vcrp"), 0);
    if (!h) return "<missing>";
    LoadResource(h);
    return std::string(*h, size_t(GetHandleSize(h)));
  }
  void PutDefault(const std::string& bytes) {
    UseResFile(refnums.defaultRefNum);
    addresource(Bytes(bytes), FourCC("vcrp"), 0, "VCR Prefs");
    ASSERT_EQ(ResError(), noErr);
  }
  void Store(const PlaybackPrefs& p) { ASSERT_TRUE(PutPlaybackPrefs(p)); }
  PlaybackPrefs Read() {
    PlaybackPrefs p;
    EXPECT_TRUE(GetPlaybackPrefs(p));
    return p;
  }
  std::string defaultsPath_;
};

TEST_F(PlaybackPrefsTest, APartWithoutARecordGetsTheTwentyOneDefaultBytesInBothFiles) {
  ASSERT_FALSE(PartHas("vcrp", 0));
  const PlaybackPrefs p = Read();
  EXPECT_EQ(PartResBytes("vcrp", 0), kDefaultRecord);
  EXPECT_EQ(DefaultBytes(), kDefaultRecord);
  EXPECT_EQ(p.counterFlow, 1);
  EXPECT_EQ(p.speed, 1.0);
  // Whatever the reserved field held, it is written as zeros.
  PlaybackPrefs q = p;
  q.reserved = -77;
  q.stopOp = 0x0102;
  Store(q);
  const std::string stored = PartResBytes("vcrp", 0);
  ASSERT_EQ(stored.size(), 21u);
  EXPECT_EQ(stored.substr(2, 2), Raw({2, 1}));
  EXPECT_EQ(stored.substr(17), std::string(4, '\0'));
  EXPECT_EQ(DefaultBytes(), stored);
}

TEST_F(PlaybackPrefsTest, ADefaultsCopyOfAnotherSizeIsReplacedByTheDefaults) {
  PlaybackPrefs seeded;
  seeded.counterFlow = 0;
  uint8_t buf[kPlaybackPrefsSize];
  EncodePlaybackPrefs(seeded, buf);
  // A 21-byte default seeds the part.
  PutDefault(std::string(reinterpret_cast<char*>(buf), sizeof buf));
  EXPECT_EQ(Read().counterFlow, 0);
  // A 10-byte default and no part record: both get the built-in defaults.
  UseResFile(partRef_);
  if (Handle h = Get1Resource(FourCC("vcrp"), 0)) {
    RemoveResource(h);
    DisposeHandle(h);
  }
  UseResFile(refnums.defaultRefNum);
  if (Handle h = Get1Resource(FourCC("vcrp"), 0)) {
    RemoveResource(h);
    DisposeHandle(h);
  }
  PutDefault(std::string(10, '\x07'));
  EXPECT_EQ(Read().counterFlow, 1);
  EXPECT_EQ(DefaultBytes(), kDefaultRecord);
  EXPECT_EQ(PartResBytes("vcrp", 0), kDefaultRecord);
  // A part record of 10 bytes opens with the defaults too.
  PutPartRes("vcrp", 0, std::string(10, '\x05'));
  EXPECT_EQ(Read().stopOp, 1);
  EXPECT_EQ(PartResBytes("vcrp", 0), kDefaultRecord);
}

TEST_F(PlaybackPrefsTest, TheRecordSurvivesASaveAndAnOpen) {
  PlaybackPrefs p;
  p.counterFlow = 0;
  p.stopOp = 6;
  p.stopAtOp = 1;
  p.stopAtPartMove = 1;
  p.speed = 0.375;
  p.startOp = 2;
  p.startAtOp = 1;
  Store(p);
  const std::string bytes = PartResBytes("vcrp", 0);
  SaveAndReopen();
  EXPECT_EQ(PartResBytes("vcrp", 0), bytes);
  const PlaybackPrefs q = Read();
  EXPECT_EQ(q.counterFlow, 0);
  EXPECT_EQ(q.stopOp, 6);
  EXPECT_EQ(q.stopAtOp, 1);
  EXPECT_EQ(q.stopAtPartMove, 1);
  EXPECT_EQ(q.speed, 0.375);
  EXPECT_EQ(q.startOp, 2);
  EXPECT_EQ(q.startAtOp, 1);
  // A part saved with a 10-byte record opens with the defaults: the defaults file's copy (the
  // last record written), or without one the built-in record.
  PutPartRes("vcrp", 0, std::string(10, '\x09'));
  SaveAndReopen();
  EXPECT_EQ(Read().counterFlow, 0);
  EXPECT_EQ(PartResBytes("vcrp", 0), DefaultBytes());
  PutPartRes("vcrp", 0, std::string(10, '\x09'));
  SaveAndReopen();
  UseResFile(refnums.defaultRefNum);
  if (Handle h = Get1Resource(FourCC("vcrp"), 0)) {
    RemoveResource(h);
    DisposeHandle(h);
  }
  EXPECT_EQ(Read().counterFlow, 1);
  EXPECT_EQ(PartResBytes("vcrp", 0), kDefaultRecord);
}

TEST_F(PlaybackPrefsTest, StartAndStopRulesFollowTheRecordAndTheOperations) {
  struct Case {
    uint8_t startAtOp;
    int16_t startOp;
    uint8_t stopAtOp;
    int16_t stopOp;
    bool startInForce, stopInForce;
    uint8_t storedStartAtOp;
  } cases[] = {
      {1, 7, 1, 5, true, false, 1},   // the start lies after the stop: no stop rule
      {1, 5, 1, 5, true, false, 1},   // at the stop as well
      {1, 3, 1, 5, true, true, 1},
      {0, 7, 1, 5, false, true, 0},
      {1, 9, 1, 5, false, true, 0},   // operation 9 does not exist: the option goes off
      {0, 1, 0, 5, false, false, 0},
  };
  for (const Case& c : cases) {
    PlaybackPrefs p;
    p.startAtOp = c.startAtOp;
    p.startOp = c.startOp;
    p.stopAtOp = c.stopAtOp;
    p.stopOp = c.stopOp;
    Store(p);
    EXPECT_EQ(StartOpInForce(), c.startInForce) << c.startOp << " " << c.stopOp;
    int16_t stop = -1;
    EXPECT_EQ(StopOpInForce(&stop), c.stopInForce) << c.startOp << " " << c.stopOp;
    if (c.stopInForce) EXPECT_EQ(stop, c.stopOp);
    EXPECT_EQ(Read().startAtOp, c.storedStartAtOp) << c.startOp;
  }
}

TEST_F(PlaybackPrefsTest, OperationsBeforeTheStartAreSkippedUntilTheStartIsReached) {
  PlaybackPrefs p;
  p.startAtOp = 1;
  p.startOp = 3;
  Store(p);
  EXPECT_FALSE(StartOpSkipping(1));  // no latch: the render did not start over
  SetStartSkipLatch(true);
  EXPECT_TRUE(StartOpSkipping(1));
  EXPECT_TRUE(StartOpSkipping(2));
  EXPECT_FALSE(StartOpSkipping(3));
  EXPECT_FALSE(GetStartSkipLatch());
  EXPECT_FALSE(StartOpSkipping(1));
  // With the option off nothing is skipped, latch or not.
  p.startAtOp = 0;
  Store(p);
  SetStartSkipLatch(true);
  EXPECT_FALSE(StartOpSkipping(1));
  EXPECT_TRUE(GetStartSkipLatch());
}

TEST_F(PlaybackPrefsTest, TheCounterShowsTheTimeOrAFlowTheMachineHas) {
  struct Case {
    int16_t stored;
    int flows;
    int16_t shown;
  } cases[] = {{0, 1, 0}, {0, 2, 0}, {3, 2, 1}, {2, 2, 2}, {1, 1, 1}};
  for (const Case& c : cases) {
    PlaybackPrefs p;
    p.counterFlow = c.stored;
    Store(p);
    gFlows = c.flows;
    EXPECT_EQ(GetCounterFlow(), c.shown) << c.stored << " of " << c.flows;
  }
}

TEST_F(PlaybackPrefsTest, TheThrottleIsStoredAsTheSpeed) {
  StoreThrottleSpeed();  // no palette: nothing read, nothing written
  EXPECT_FALSE(PartHas("vcrp", 0));
  SetThrottleReader([] { return gThrottleValue; });
  gThrottleValue = 0.25;
  StoreThrottleSpeed();
  EXPECT_EQ(Read().speed, 0.25);
  EXPECT_EQ(PartResBytes("vcrp", 0).substr(6, 8), Raw({0, 0, 0, 0, 0, 0, 0xD0, 0x3F}));
  gThrottleValue = 1.5;  // beyond the throttle's travel
  StoreThrottleSpeed();
  EXPECT_EQ(Read().speed, 1.0);
}

// Every write tells the machine-simulation bridge once, after both copies hold the record.
TEST_F(PlaybackPrefsTest, EveryWriteTellsTheSimulationBridgeOnceTheRecordIsStored) {
  static int calls;
  static int16_t seen;
  calls = 0;
  seen = 0;
  PlaybackPrefsHooks h = GetPlaybackPrefsHooks();
  const PlaybackPrefsHooks saved = h;
  h.simPrefsChanged = [] {
    ++calls;
    PlaybackPrefs p;
    if (GetPlaybackPrefs(p)) seen = p.stopOp;
  };
  SetPlaybackPrefsHooks(h);
  PlaybackPrefs p = Read();
  EXPECT_EQ(calls, 0);  // reading writes the defaults, but changes no choice
  p.stopOp = 6;
  Store(p);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 6);
  DoPlaybackMenu(3);
  EXPECT_EQ(calls, 2);
  SetPlaybackPrefsHooks(saved);
}

// A flow arriving at the stop operation stops the playback once; the stop operation is the
// first existing one from the stored number on.
TEST_F(PlaybackPrefsTest, TheStopRuleFiresOnceWhenAFlowArrivesAtTheStopOperation) {
  MakeOp(12, Info(1, 1), 1, -1, 0, 2);
  auto at = [](int32_t flow, int16_t op, int16_t next) {
    FlowPos p;
    p.FlowNum = flow;
    p.CurOp = OpInstID{op, 1};
    p.NextOp = OpInstID{next, 1};
    return p;
  };
  PlaybackPrefs p;
  p.stopAtOp = 1;
  p.stopOp = 10;  // 10 and 11 do not exist: the rule stops at 12
  Store(p);
  ResetStopLatches();
  struct Step {
    FlowPos from, to;
    bool seek;
    bool stop;
  } steps[] = {
      {at(1, 8, 12), at(1, 12, 0), true, false},   // a seek is pending: no stop
      {at(1, 8, 12), at(1, 12, 0), false, true},
      {at(1, 8, 12), at(1, 12, 0), false, false},  // latched
      {at(1, 12, 0), at(1, 12, 0), false, false},  // flow 1 goes on: the latch is released
      {at(1, 8, 12), at(1, 12, 0), false, true},
      {at(1, 12, 12), at(1, 12, 0), false, false},  // not coming from another operation
      {FlowPos{}, at(1, 12, 0), false, false},
  };
  for (const Step& s : steps)
    EXPECT_EQ(CheckStopAtOp(s.from, s.to, s.seek), s.stop) << s.from.CurOp.op << " " << s.seek;
  // With a start operation at or after the stop operation the rule is not in force.
  ResetStopLatches();
  p.startAtOp = 1;
  p.startOp = 12;
  p.stopOp = 12;
  Store(p);
  EXPECT_FALSE(CheckStopAtOp(at(1, 8, 12), at(1, 12, 0), false));
}

// The shipped menu 330 and string list 533, compiled from their resource text into a language
// file of the test's own.
class PlaybackMenuTest : public PlaybackPrefsTest {
 protected:
  void SetUp() override {
    PlaybackPrefsTest::SetUp();
    InitMenus();
    const std::string lang = dir_ + "lang.rsc";
    createresfile(lang.c_str());
    refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    std::ifstream in(KV_RESOURCES_SOURCE "/english/playback_menu.r");
    std::stringstream text;
    text << in.rdbuf();
    UseResFile(refnums.lumStrRefNum);
    CurrentFileRezSink sink;
    const RezTextOutcome out = RezCompileText(text.str(), "playback_menu.r", false, sink);
    ASSERT_EQ(out.err, noErr);
    ASSERT_EQ(out.count, 2);
    UseResFile(refnums.lumStrRefNum);
    menu_ = GetMenu(330);
    ASSERT_NE(menu_, nullptr);
    ASSERT_EQ(CountMItems(menu_), 6);
  }
  void TearDown() override {
    if (menu_) DisposeMenu(menu_);
    PlaybackPrefsTest::TearDown();
  }
  std::string Text(int16_t item) {
    char buf[256] = {0};
    getmenuitemtext(menu_, item, buf);
    return buf;
  }
  bool Marked(int16_t item) {
    int16_t mark = 0;
    GetItemMark(menu_, item, &mark);
    return mark != 0;
  }
  MenuHandle menu_ = nullptr;
};

TEST_F(PlaybackMenuTest, TheMenuListsTheFlowsAndMarksTheStoredChoices) {
  gFlows = 2;
  PlaybackPrefs p;
  p.counterFlow = 3;  // more than the machine has: the last flow is marked
  p.stopAtOp = 1;
  Store(p);
  FillPlaybackMenu(menu_);
  ASSERT_EQ(CountMItems(menu_), 6 + 2 + 2);
  EXPECT_EQ(Text(7), "Show Flow 1 Operation");
  EXPECT_EQ(Text(8), "Show Flow 2 Operation");
  EXPECT_EQ(Text(9), "-");
  EXPECT_EQ(Text(10), "Render Loop");
  EXPECT_FALSE(IsMenuItemEnabled(menu_, 2));  // start at operation needs one flow
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 4));
  const bool marks[] = {false, false, true, false, false, false, false, true, false, false};
  for (int16_t i = 1; i <= 10; ++i) EXPECT_EQ(Marked(i), marks[i - 1]) << i;
  // Filled again it keeps its length; one flow enables item 2 and names the flow plainly.
  gFlows = 1;
  p.counterFlow = 0;
  Store(p);
  SetRenderLoop(true);
  FillPlaybackMenu(menu_);
  ASSERT_EQ(CountMItems(menu_), 6 + 1 + 2);
  EXPECT_EQ(Text(7), "Show Operation ");
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 2));
  EXPECT_TRUE(Marked(6));
  EXPECT_FALSE(Marked(7));
  EXPECT_TRUE(Marked(9));
}

TEST_F(PlaybackMenuTest, ChoosingAnItemChangesTheStoredChoice) {
  gFlows = 2;
  struct Case {
    int16_t item;
    int16_t counterFlow;
    uint8_t stopAtOp, stopAtPartMove;
    bool loop;
  } cases[] = {
      {3, 1, 1, 0, false},   // stop at operation on
      {4, 1, 1, 1, false},   // stop at part moves on
      {6, 0, 1, 1, false},   // the time
      {8, 2, 1, 1, false},   // flow 2
      {9, 1, 1, 1, false},   // the separator's number counts as flow 1
      {10, 1, 1, 1, true},   // render loop
      {5, 1, 1, 1, true},    // nothing
      {11, 1, 1, 1, true},   // beyond the menu: nothing
      {3, 1, 0, 1, true},
  };
  for (const Case& c : cases) {
    DoPlaybackMenu(c.item);
    const PlaybackPrefs p = Read();
    EXPECT_EQ(p.counterFlow, c.counterFlow) << c.item;
    EXPECT_EQ(p.stopAtOp, c.stopAtOp) << c.item;
    EXPECT_EQ(p.stopAtPartMove, c.stopAtPartMove) << c.item;
    EXPECT_EQ(GetRenderLoop(), c.loop) << c.item;
  }
  gFlows = 1;
  DoPlaybackMenu(2);
  EXPECT_EQ(Read().startAtOp, 1);
  DoPlaybackMenu(2);
  EXPECT_EQ(Read().startAtOp, 0);
}

}  // namespace
