// Run-time estimation: the items a replay is cut into (phases, fillers, closing links), their
// order, lengths, the turret indexing at the end, quick mode, and the exported queries.
#include <new>
#include <sstream>
#include <stdexcept>

#include "toolpaths/tests/lathe/lathe_timing_support.h"

using namespace timingtest;

namespace {

// Builds the compact text the tables compare: phase letter, from and to operations, the event for
// links alone, then the start and end on the clock. "L0>5#17@0-1" is a link from no operation to 5
// with event 17 over minutes 0 to 1. The phase indexes the letters, and the unsigned clamp to 4
// makes a value outside the first four print as "?" instead of reading past the string.
std::string Fmt(const RTBlockInfo& i) {
  static const char* kPhase = "MRLA?";
  std::ostringstream o;
  o << kPhase[std::min<uint32_t>(uint32_t(i.key.phase), 4)] << i.key.from.op << ">" << i.key.to.op;
  if (i.key.phase == kRunLink) o << "#" << i.key.event;
  o << "@" << i.start << "-" << i.end;
  return o.str();
}
std::vector<std::string> Fmt(const RunTimeCalc& info) {
  std::vector<std::string> out;
  for (const RTBlockInfo& i : info.items) out.push_back(Fmt(i));
  return out;
}

// Runs the estimation on a replay the caller keeps, so a test can set its index time, skipping or
// released syncs beforehand and read its skip count afterwards. Syncs are requested on each build;
// mode and lengths are the two settings the tests vary.
RunTimeCalc Build(ScriptedReplay& replay, int32_t mode = 0, bool lengths = true) {
  RTCalcParams p;
  p.mode = mode;
  p.lengths = lengths;
  p.syncs = 1;
  RunTimeCalc info;
  BuildRunTimeInfoFrom(replay, info, p);
  return info;
}

// Operations 5 and 7 belong to flow 1 and operations 6 and 8 to flow 2; the scripts below have to
// name them on those flows.
class RunTime : public TwoFlowOps {
 protected:
  void SetUp() override {
    TwoFlowOps::SetUp();
    for (int16_t op : {5, 7}) LatheOp(op, 1);
    for (int16_t op : {6, 8}) LatheOp(op, 2);
  }
  // The replay factory is global, so it is cleared here even for tests that never set one;
  // otherwise a later test would build from this one's script.
  void TearDown() override {
    SetRunTimeReplayFactory(nullptr);
    TwoFlowOps::TearDown();
  }
};

}  // namespace

TEST_F(RunTime, ItemListsFollowTheMarkersAndFillSkippedPhases) {
  struct Case {
    const char* name;
    Script script;
    std::vector<std::string> items;
  };
  // Every scripted element, markers included, takes one minute. In the first case nine one-minute
  // items are separated by eight markers, hence the last end of 17. In the second, the start
  // marker fills minute 0 to 1 and the cut 1 to 2; the retract, link and approach that have no
  // markers of their own become zero-length fillers at 2, and after two more markers operation 7
  // cuts from 4 to 5.
  const std::vector<Case> cases = {
      {"two operations framed by markers", TwoOps(5, 7, 1, 1),
       {"L0>5#17@0-1", "A0>5@2-3", "M5>0@4-5", "R5>7@6-7", "L5>7#18@8-9", "A5>7@10-11", "M7>0@12-13",
        "R7>0@14-15", "L7>0#18@16-17"}},
      {"two machining runs without link markers between them",
       Script().In(0, 5, 1).M(kStart).In(5, 7, 1).C().M(kEnd).M(kStart).In(7, 0, 1).C(),
       {"L0>5#17@0-0", "A0>5@0-0", "M5>0@1-2", "R5>7@2-2", "L5>7#18@2-2", "A5>7@2-2", "M7>0@4-5"}},
      {"a flow that ends waiting closes with a link of event 14",
       Script().In(0, 5, 1).M(kStart).In(5, 0, 1).C().C().Wait({14}),
       {"L0>5#17@0-0", "A0>5@0-0", "M5>0@1-3", "L5>0#14@4-4"}},
      {"a wait without event 14 adds nothing", Script().In(0, 5, 1).M(kStart).In(5, 0, 1).C().Wait({12}),
       {"L0>5#17@0-0", "A0>5@0-0", "M5>0@1-2"}},
      {"a program without steps", Script(), {}},
  };
  for (const Case& c : cases) {
    ScriptedReplay replay({c.script.els});
    const RunTimeCalc info = Build(replay);
    EXPECT_EQ(Fmt(info), c.items) << c.name;
  }
}

// With the same tool at both ends nothing is added and the total stays 17. Ending on tool 3 after
// starting on tool 1 adds 0.25, and it is the closing link's own end that moves to 17.25, so the
// items and the total stay in agreement.
TEST_F(RunTime, TheTotalIsTheFinalLinkGrownByTheIndexingBackToTheFirstTool) {
  struct Case {
    int32_t toolA, toolB;
    double total, lastEnd;
  };
  // Tools 1 and 3 share turret group 1; the indexing back takes a quarter minute.
  for (const Case& c : {Case{1, 1, 17, 17}, Case{1, 3, 17.25, 17.25}}) {
    ScriptedReplay replay({TwoOps(5, 7, c.toolA, c.toolB).els});
    replay.indexTime = 0.25;
    const RunTimeCalc info = Build(replay);
    ASSERT_FALSE(info.items.empty());
    EXPECT_EQ(+info.items.back().key.phase, kRunLink);
    EXPECT_DOUBLE_EQ(+info.items.back().end, c.lastEnd) << c.toolB;
    EXPECT_DOUBLE_EQ(info.total, c.total) << c.toolB;
  }
  // A flow whose last item is not a link counts nothing.
  ScriptedReplay open({Script().In(0, 5, 1).M(kStart).In(5, 0, 1).C().els});
  EXPECT_EQ(Build(open).total, 0.0);
}

// Each flow yields nine items at identical times, so every start occurs exactly twice and the flow
// number has to break the tie, flow 1 first. The flows run side by side, which is why the total is
// 17 and not 34.
TEST_F(RunTime, ItemsOfTwoFlowsComeSortedByStartThenFlowThenSequence) {
  // Flow 2 runs op 6 then 8 with the same rhythm as flow 1 does 5 then 7.
  ScriptedReplay replay({TwoOps(5, 7, 1, 1).els, TwoOps(6, 8, 2, 2).els});
  const RunTimeCalc info = Build(replay);
  ASSERT_EQ(info.items.size(), 18u);
  for (size_t i = 0; i + 1 < info.items.size(); ++i) {
    const RTBlockInfo& a = info.items[i];
    const RTBlockInfo& b = info.items[i + 1];
    EXPECT_LE(+a.start, +b.start) << i;
    if (a.start == b.start) {
      EXPECT_EQ(RunTimeItemFlow(a), 1) << i;
      EXPECT_EQ(RunTimeItemFlow(b), 2) << i;
    }
  }
  EXPECT_DOUBLE_EQ(info.total, 17);
  // Sorted by the sequence order alone, each flow reads opening link, then op by op.
  std::vector<RTBlockInfo> seq = info.items;
  std::stable_sort(seq.begin(), seq.end(), RunTimeItemBefore);
  std::vector<std::string> flow2;
  // The first nine entries are flow 1's, so flow 2 begins at index 9. The text is cut at "@"
  // because only the order matters here, not the times.
  for (size_t i = 9; i < seq.size(); ++i) flow2.push_back(Fmt(seq[i]).substr(0, Fmt(seq[i]).find('@')));
  EXPECT_EQ(flow2, (std::vector<std::string>{"L0>6#17", "A0>6", "M6>0", "R6>8", "L6>8#18", "A6>8", "M8>0", "R8>0",
                                             "L8>0#18"}));
}

TEST_F(RunTime, LengthsGoToTheItemsAndModeTwoKeepsEveryTimeAtZero) {
  Script s;
  // The markers decide which item a length goes to. The rapid of 4 precedes the first-sync marker
  // and stays out of the approach, which gets only 1.5; cuts 2 and 3 add up to 5, the rapid of 0.5
  // before the end marker still counts as machining, and the rapid of 1 after it does not.
  s.In(0, 5, 1).R(4).M(kFirstSync).R(1.5).M(kStart).In(5, 0, 1).C(2).C(3).R(0.5).M(kEnd).R(1);
  for (int32_t mode : {0, 2}) {
    ScriptedReplay replay({s.els});
    const RunTimeCalc info = Build(replay, mode, true);
    RunTimeItemKey key;
    key.phase = kRunMachining;
    key.from = PackedOpInstID{5, 1};
    double start = -1, end = -1, cut = -1, rapid = -1;
    ASSERT_TRUE(FindRunTimeItem(info, key, &start, &end, &cut, &rapid)) << mode;
    EXPECT_DOUBLE_EQ(cut, 5) << mode;
    EXPECT_DOUBLE_EQ(rapid, 0.5) << mode;
    key.phase = kRunApproach;
    // The approach starts from no operation, so the lookup has to find it by its to-instance,
    // operation 5.
    key.from = PackedOpInstID{0, 1};
    key.to = PackedOpInstID{5, 1};
    ASSERT_TRUE(FindRunTimeItem(info, key, nullptr, nullptr, &cut, &rapid));
    EXPECT_DOUBLE_EQ(rapid, 1.5);
    EXPECT_EQ(cut, 0);
    if (mode == 2) {
      for (const RTBlockInfo& i : info.items) EXPECT_EQ(i.start + i.end, 0.0) << Fmt(i);
    } else {
      // Four elements run before the first cut, two rapids and two markers, so machining starts at
      // 4; two cuts and a rapid bring it to 7. The step lengths do not influence this clock.
      EXPECT_DOUBLE_EQ(start, 4);
      EXPECT_DOUBLE_EQ(end, 7);
    }
  }
}

TEST_F(RunTime, QuickModeSkipsTheRestOfAToolpathOncePerState) {
  Script s;
  s.In(0, 5, 1).M(kStart).In(5, 0, 1).C().C().C().C().C().M(kEnd).R().M(kLastSync).R();
  struct Case {
    int32_t mode;
    bool lengths;
    int skips;
    double machiningEnd;
  };
  // The replay permits skipping in all three cases, yet it happens only in mode 1 without lengths,
  // since lengths need every step visited. Unskipped, the start marker and five cuts end machining
  // at 6; a single skip ends it at 3.
  for (const Case& c : {Case{1, false, 1, 3}, Case{1, true, 0, 6}, Case{0, false, 0, 6}}) {
    ScriptedReplay replay({s.els});
    replay.allowSkip = true;
    const RunTimeCalc info = Build(replay, c.mode, c.lengths);
    EXPECT_EQ(replay.skips, c.skips) << c.mode << c.lengths;
    RunTimeItemKey key;
    key.phase = kRunMachining;
    key.from = PackedOpInstID{5, 1};
    double end = 0;
    ASSERT_TRUE(FindRunTimeItem(info, key, nullptr, &end, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(end, c.machiningEnd) << c.mode << c.lengths;
  }
}

TEST_F(RunTime, ReleasedSyncsAreListedWithTheClock) {
  ScriptedReplay replay({TwoOps(5, 0, 1, 1).els});
  // One list per replay step, and a sync gets the clock at the end of its step: the second list is
  // stamped 2, the fourth 4. The low 32 bits of an entry are the sync's id and the high 32 bits
  // its coupling, so the first entry reads as id 3, coupling 7. An id that was never released is
  // looked up as -1.
  replay.released = {{}, {(int64_t(7) << 32) | 3}, {}, {4, 9}};
  const RunTimeCalc info = Build(replay);
  ASSERT_EQ(info.syncs.size(), 3u);
  EXPECT_EQ(+info.syncs[0].id, 3);
  EXPECT_EQ(+info.syncs[0].coupling, 7);
  EXPECT_DOUBLE_EQ(+info.syncs[0].time, 2);
  EXPECT_DOUBLE_EQ(FindSyncTime(9, info.syncs), 4);
  EXPECT_DOUBLE_EQ(FindSyncTime(3, info.syncs), 2);
  EXPECT_EQ(FindSyncTime(5, info.syncs), -1.0);
}

// If both keys have a from-operation, the from-instances decide, instance number included; if one
// is 0, links and approaches fall back on the to-instances. A key with no phase matches nothing,
// not even its equal.
TEST(RunTimeItems, KeysMatchByPhaseThenFromOrToInstances) {
  auto K = [](uint32_t phase, int16_t from, int32_t fromInst, int16_t to, uint32_t event = 18) {
    return RunTimeItemKey{phase, PackedOpInstID{from, fromInst}, PackedOpInstID{to, 1}, event};
  };
  struct Case {
    RunTimeItemKey a, b;
    bool match;
  };
  const Case cases[] = {
      {K(kRunMachining, 5, 1, 0), K(kRunMachining, 5, 1, 0, 14), true},  // the event is not compared
      {K(kRunMachining, 5, 1, 0), K(kRunMachining, 5, 2, 0), false},
      {K(kRunMachining, 5, 1, 0), K(kRunRetract, 5, 1, 0), false},
      {K(kRunNoPhase, 5, 1, 0), K(kRunNoPhase, 5, 1, 0), false},
      {K(kRunLink, 5, 1, 7), K(kRunLink, 5, 1, 9), true},   // both from-operations: to is not looked at
      {K(kRunLink, 0, 1, 7), K(kRunLink, 0, 1, 7), true},   // opening links by their to-instance
      {K(kRunLink, 0, 1, 0), K(kRunLink, 0, 1, 0), false},  // nothing to compare
      {K(kRunApproach, 5, 1, 7), K(kRunApproach, 0, 1, 7), true},
      {K(kRunApproach, 5, 1, 7), K(kRunApproach, 0, 1, 8), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTimeItemKeyMatches(c.a, c.b), c.match) << c.a.phase << " " << c.a.from.op << " " << c.b.from.op;
  }
}

// The records are packed: the operation and instance pair takes 6 bytes, from offset 4 to 10, and
// start sits at 20 directly behind the key. Adding or reordering a field shifts these offsets for
// whoever reads the exported records. The unary plus on such fields passes a copy to the test
// macros, which take references that a misaligned packed field cannot bind to.
TEST(RunTimeItems, RecordLayoutsAreTheExportedOnes) {
  EXPECT_EQ(offsetof(RunTimeItemKey, from), 4u);
  EXPECT_EQ(offsetof(RunTimeItemKey, to), 10u);
  EXPECT_EQ(offsetof(RunTimeItemKey, event), 16u);
  EXPECT_EQ(offsetof(RTBlockInfo, start), 20u);
  EXPECT_EQ(offsetof(RTBlockInfo, rapid), 44u);
  EXPECT_EQ(offsetof(CPartMove, time), 2u);
  EXPECT_EQ(offsetof(CPartMove, seq), 10u);
  EXPECT_EQ(offsetof(SyncTime, time), 8u);
  const OpInstID id{12, 3};
  const PackedOpInstID p = PackOpInst(id);
  EXPECT_EQ(+p.op, 12);
  EXPECT_EQ(+p.inst, 3);
  EXPECT_EQ(+UnpackOpInst(p).inst, 3);
}

// The codes do not follow program order: the first-sync marker has 3 although it comes before the
// start marker's 0. For another marker or a plain cut the answer is false and the code still reads
// -1.
TEST(RunTimeItems, OnlyTheFourTimelineMarkersHaveCodes) {
  struct Case {
    CFeature feat;
    bool is;
    int32_t code;
  };
  const Case cases[] = {
      {Marker(kStart), true, 0},           {Marker(kEnd), true, 1},
      {Marker(kLastSync), true, 2},        {Marker(kFirstSync), true, 3},
      {Marker("MRK.PI.InterOp Op Switch"), false, -1}, {Cut(), false, -1},
  };
  for (const Case& c : cases) {
    int32_t code = -1;
    EXPECT_EQ(GetTimelineMarkerCode(c.feat, code), c.is);
    EXPECT_EQ(code, c.code);
  }
}

namespace {
// The factory is a plain function pointer and cannot capture, so what it was given is passed to
// the test through these globals.
uint8_t gSeenFlagB = 0;
int32_t gSeenMode = -1;
std::unique_ptr<RunTimeReplay> ScriptFactory(const RTCalcParams& p) {
  gSeenFlagB = p.flagB;
  gSeenMode = p.mode;
  return std::make_unique<ScriptedReplay>(std::vector<std::vector<FlowEl>>{TwoOps(5, 7, 1, 1).els});
}
// Two different exception types, so that the exported call is checked for more than running out of
// memory.
std::unique_ptr<RunTimeReplay> FailingFactory(const RTCalcParams&) { throw std::bad_alloc(); }
std::unique_ptr<RunTimeReplay> ThrowingFactory(const RTCalcParams&) { throw std::runtime_error("replay"); }
}  // namespace

// Null arguments answer -1 and an operation without a machining item, such as 6, answers -3, while
// null output pointers are accepted. The record counts in minutes and the query in seconds:
// operation 7 cuts from minute 12 to 13, reported as 720 to 780. Lengths are not scaled. The
// caller owns the record and releases it with the delete call.
TEST_F(RunTime, ExportedQueriesAnswerInSecondsAndWithTheirCodes) {
  EXPECT_EQ(qv_GetRunTimeInfo(nullptr), -1);
  EXPECT_EQ(qv_GetRunTimeInfoEx(nullptr, 1), -1);
  EXPECT_EQ(qv_GetOpRunTimeInfo(nullptr, 5, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(qv_DeleteRunTimeInfo(nullptr), -1);

  SetRunTimeReplayFactory(&ScriptFactory);
  RunTimeCalc* info = nullptr;
  ASSERT_EQ(qv_GetRunTimeInfoEx(&info, 1), 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(gSeenFlagB, 1);
  EXPECT_EQ(gSeenMode, 0);
  EXPECT_DOUBLE_EQ(info->total, 17);  // minutes inside the record
  double start = 0, end = 0, cut = 0, rapid = 0;
  EXPECT_EQ(qv_GetOpRunTimeInfo(info, 7, &start, &end, &cut, &rapid), 0);
  EXPECT_DOUBLE_EQ(start, 12 * 60.0);
  EXPECT_DOUBLE_EQ(end, 13 * 60.0);
  EXPECT_DOUBLE_EQ(cut, 1);
  EXPECT_DOUBLE_EQ(rapid, 0);
  EXPECT_EQ(qv_GetOpRunTimeInfo(info, 5, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(qv_GetOpRunTimeInfo(info, 6, &start, &end, &cut, &rapid), -3);
  EXPECT_EQ(qv_DeleteRunTimeInfo(info), 0);
}

TEST_F(RunTime, AFailedBuildAnswersZeroWithANullRecord) {
  for (RunTimeReplayFactory f : {&FailingFactory, &ThrowingFactory}) {
    SetRunTimeReplayFactory(f);
    RunTimeCalc sentinel;
    // Starting from a non-null pointer shows that the call itself writes the null. Since the
    // return code is 0 even when the build throws, callers have to test the pointer to notice the
    // failure.
    RunTimeCalc* info = &sentinel;
    EXPECT_EQ(qv_GetRunTimeInfo(&info), 0);
    EXPECT_EQ(info, nullptr);
  }
}
