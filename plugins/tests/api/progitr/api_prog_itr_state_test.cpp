// The machine side of a program iterator as plug-ins read it: the axes against the shipped
// machine file, each flow's operation, tool, groups and repeats, the next operation an older
// plug-in sees, the errors of every kind, the tree and its transforms, the loaded tools of
// several iterators and the numbers outside the machine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/prog_itr_errors.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/progitr/api_prog_itr.h"

using namespace replaytest;

namespace {

// The shipped 3-axis mill gives its lengths in metres; the test part is in inches.
constexpr double kInch = 39.37007874;

class ProgItrStateApi : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 1, 2);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -1}, {1, 0, -1}), Move(kFeatLine, {1, 0, -1}, {1, 1, -1})});
    OpWithPath(2, Contour(1, 0), 2,
               {Move(kFeatLine, {0, 0, -2}, {2, 0, -2}), Move(kFeatLine, {2, 0, -2}, {2, 2, -2})});
  }
  void TearDown() override {
    for (void* h : handles_) qv_ProgIteratorDelete(h);
    ReplayTest::TearDown();
  }
  void* Make() {
    void* h = nullptr;
    EXPECT_EQ(qv_GetProgIterator(&h), 0);
    handles_.push_back(h);
    return h;
  }
  void* MakeReset(int32_t version = 22) {
    void* h = Make();
    ProgItrResetOptions r{};
    r.Version = version;
    r.AllOps = 1;
    r.TrackTime = r.LazyIJKSolutions = r.CopyToolpaths = 1;
    EXPECT_EQ(qv_ProgIteratorReset(h, &r), 0);
    return h;
  }
  // Steps until flow 1 stands on the toolpath of operation op; false at the end.
  static bool StepToBody(void* h, int32_t op) {
    for (int n = 0; n < 10000 && qv_ProgIteratorNext(h) == 0; ++n) {
      int32_t state = -1, cur = -1;
      if (qv_GetProgItrFeatState(h, 1, &state) == 0 && qv_GetProgItrOpNum(h, 1, &cur) == 0 && state == 0 &&
          cur == op)
        return true;
    }
    return false;
  }
  std::vector<void*> handles_;
};

}  // namespace

TEST_F(ProgItrStateApi, TheAxesListInNameOrderWithTheMachineFilesLimitsAndTheCustomAxis) {
  void* h = MakeReset();
  ASSERT_EQ(qv_AddProgItrCustomAxis(h, "C1", 0, 1), 0);  // a rotary custom axis
  ASSERT_EQ(qv_SetProgItrAxisVal(h, "X", 1.5), 0);
  ASSERT_EQ(qv_SetProgItrAxisMaxStep(h, "Y", 0.25), 0);

  int32_t count = -1, custom = -1;
  ASSERT_EQ(qv_GetProgItrAxisCount(h, &count), 0);
  ASSERT_EQ(qv_GetProgItrCustomAxisCount(h, &custom), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(custom, 1);

  char names[4][16];
  double values[4], steps[4], feeds[4];
  int32_t types[4], f1[4], f2[4];
  ASSERT_EQ(qv_GetProgItrAxes2(h, &names[0][0], values, types, f1, f2, steps, feeds), 0);
  const char* want[] = {"C1", "X", "Y", "Z"};
  const int32_t wantType[] = {1, 0, 0, 0};
  const int32_t wantFlag1[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i]);
    EXPECT_STREQ(names[i], want[i]);
    EXPECT_EQ(types[i], wantType[i]);
    EXPECT_EQ(f1[i], wantFlag1[i]);
    EXPECT_EQ(f2[i], 0);
    double v = -1;
    ASSERT_EQ(qv_GetProgItrAxisVal(h, want[i], &v), 0);
    EXPECT_DOUBLE_EQ(values[i], v);
  }
  EXPECT_DOUBLE_EQ(values[1], 1.5);
  EXPECT_DOUBLE_EQ(steps[2], 0.25);
  // The machine's maximum rapid rate, 30 m/min, in inches.
  EXPECT_NEAR(feeds[1], 30 * kInch, 1e-6);

  // Only the custom axes.
  char cname[16];
  int32_t ctype = -1;
  ASSERT_EQ(qv_GetProgItrCustomAxes(h, cname, nullptr, &ctype, nullptr, nullptr), 0);
  EXPECT_STREQ(cname, "C1");
  EXPECT_EQ(ctype, 1);
  EXPECT_EQ(qv_GetProgItrCustomAxisType(h, "X", &ctype), -2);

  // Without names or values nothing is written.
  int32_t untouched[4] = {7, 7, 7, 7};
  ASSERT_EQ(qv_GetProgItrAxes(h, nullptr, nullptr, untouched, nullptr, nullptr), 0);
  EXPECT_EQ(untouched[0], 7);

  // The travel limits as the machine file gives them (metres), in part units.
  struct Limit {
    const char* axis;
    double min, max;
  } limits[] = {{"X", -0.4, 0.4}, {"Y", -0.25, 0.25}, {"Z", -0.5, 0}};
  for (const Limit& l : limits) {
    uint8_t limited = 0;
    double mm[2] = {0, 0};
    ASSERT_EQ(qv_GetProgItrAxisLimits(h, l.axis, &limited, mm), 0) << l.axis;
    EXPECT_EQ(limited, 1) << l.axis;
    EXPECT_NEAR(mm[0], l.min * kInch, 1e-6) << l.axis;
    EXPECT_NEAR(mm[1], l.max * kInch, 1e-6) << l.axis;
  }
  int32_t type = 9;
  EXPECT_EQ(qv_GetProgItrAxisType(h, "Q", &type), -2);
  EXPECT_EQ(qv_GetProgItrAxisType(h, nullptr, &type), -1);
  EXPECT_EQ(qv_GetProgItrAxisLimits(h, "Q", nullptr, nullptr), -2);
  EXPECT_EQ(type, 9);
  EXPECT_EQ(qv_GetProgItrAxisCount(h, nullptr), -1);
  EXPECT_EQ(qv_GetProgItrAxisCount(nullptr, &count), -1);
}

TEST_F(ProgItrStateApi, TheFlowsOperationToolGroupsRepeatsAndPosition) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 1));
  // Inside its operation a flow's next operation is that operation: the next one is taken when
  // the flow leaves it.
  struct Case {
    const char* name;
    int32_t (*get)(void*, int32_t, int32_t*);
    int32_t want;
  } cases[] = {
      {"op", qv_GetProgItrOpNum, 1},         {"next op", qv_GetProgItrNextOpNum, 1},
      {"tool", qv_GetProgItrToolNum, 1},     {"next tool", qv_GetProgItrNextToolNum, 1},
      {"instance", qv_GetProgItrOpInstance, 1}, {"tg", qv_GetProgItrTGNum, 1},
      {"wp", qv_GetProgItrWPNum, 1},         {"next tg", qv_GetProgItrNextTGNum, 1},
      {"next wp", qv_GetProgItrNextWPNum, 1}, {"z passes", qv_GetProgItrZPasses, 1},
      {"z pass", qv_GetProgItrZPassIndex, 0}, {"rotations", qv_GetProgItrRotations, 1},
      {"rotation", qv_GetProgItrRotationIndex, 0}, {"origins", qv_GetProgItrOrigins, 1},
      {"origin", qv_GetProgItrOriginIndex, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -99;
    EXPECT_EQ(c.get(h, 1, &v), 0) << c.name;
    EXPECT_EQ(v, c.want) << c.name;
  }
  // The flow-1 forms answer the same.
  int32_t op = 0, next = 0, passes = 0;
  EXPECT_EQ(qv_GetProgOpNum(h, &op), 0);
  EXPECT_EQ(qv_GetProgNextOpNum(h, &next), 0);
  EXPECT_EQ(qv_GetProgZPasses(h, &passes), 0);
  EXPECT_EQ(op, 1);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(passes, 1);

  // The loaded tool of the group, the work piece it works on, the tool-centre mode.
  int32_t tool = 0, wp = 0, tcp = 9;
  EXPECT_EQ(qv_GetProgItrTGToolNum(h, 1, &tool), 0);
  EXPECT_EQ(tool, 1);
  EXPECT_EQ(qv_GetProgItrTGCurWP(h, 1, &wp), 0);
  EXPECT_EQ(wp, 1);
  EXPECT_EQ(qv_GetProgItrTGTCPState(h, 1, &tcp), 0);
  EXPECT_EQ(tcp, 0);
  // A group the machine lacks: no tool, work piece 1, no tool-centre mode.
  EXPECT_EQ(qv_GetProgItrTGToolNum(h, 5, &tool), 0);
  EXPECT_EQ(tool, 0);
  EXPECT_EQ(qv_GetProgItrTGCurWP(h, 5, &wp), 0);
  EXPECT_EQ(wp, 1);

  // The axis set and interpolation set of the machine file's flow 1: X, Y and Z, no rotary axis.
  char set[256];
  ASSERT_EQ(qv_GetProgItrAxisSet(h, 1, set), 0);
  EXPECT_STREQ(set, "XYZ");
  EXPECT_EQ(qv_GetProgItrFlowControlsAxis(h, 1, "Z"), 1);
  EXPECT_EQ(qv_GetProgItrFlowControlsAxis(h, 1, "C1"), 0);
  EXPECT_EQ(qv_GetProgItrFlowControlsAxis(nullptr, 1, "Z"), 0);
  qv_InterpSet interp;
  ASSERT_EQ(qv_GetProgItrInterpSet(h, 1, &interp), 0);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(interp.nodes[i].type, 1) << i;  // axis nodes
  for (int i = 5; i < 7; ++i) {
    EXPECT_EQ(interp.nodes[i].type, 10) << i;
    EXPECT_EQ(interp.nodes[i].id, -1) << i;
  }

  // Compensation is off in this toolpath.
  int32_t side = 7, crc = 7;
  EXPECT_EQ(qv_GetProgItrCRCSide(h, 1, &side), -2);
  EXPECT_EQ(side, 7);
  EXPECT_EQ(qv_GetProgItrCRCState(h, 1, &crc), 0);
  EXPECT_EQ(crc, 0);

  // The state record agrees with the single queries.
  ProgItrFlowState st;
  std::memset(&st, 0x55, sizeof st);
  ASSERT_EQ(qv_GetProgItrState(h, 1, &st), 0);
  int32_t index = -1;
  ASSERT_EQ(qv_GetProgItrFeatIndex(h, 1, &index), 0);
  EXPECT_EQ(st.flow, 1);
  EXPECT_EQ(st.op, 1);
  EXPECT_EQ(st.nextOp, 1);
  EXPECT_EQ(st.reserved, -1);
  EXPECT_EQ(st.posKind, 0);
  EXPECT_EQ(st.featIndex, index);
  double minutes = -5;
  ASSERT_EQ(qv_ProgIteratorTime(h, &minutes), 0);
  EXPECT_DOUBLE_EQ(st.runTime, minutes);
  EXPECT_EQ(qv_GetProgItrState(h, 1, nullptr), 0);
  EXPECT_EQ(qv_GetProgItrState(h, 2, &st), -2);
}

TEST_F(ProgItrStateApi, AnOlderResetSeesTheNextOperationOnlyBetweenOperations) {
  struct Case {
    int32_t version;
    int32_t nextOnBody;
  } cases[] = {{17, 0}, {18, 1}, {22, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    void* h = MakeReset(c.version);
    ASSERT_TRUE(StepToBody(h, 1));
    int32_t next = -1;
    ASSERT_EQ(qv_GetProgItrNextOpNum(h, 1, &next), 0);
    EXPECT_EQ(next, c.nextOnBody);
    // Once the flow has left operation 1 every version sees operation 2 ahead.
    bool sawTwo = false;
    for (int n = 0; n < 10000 && qv_ProgIteratorNext(h) == 0 && !sawTwo; ++n) {
      int32_t kind = -1, op = -1;
      qv_GetProgItrFeatState(h, 1, &kind);
      qv_GetProgItrOpNum(h, 1, &op);
      if (op == 1 && (kind == 1 || kind == 2)) {
        ASSERT_EQ(qv_GetProgItrNextOpNum(h, 1, &next), 0);
        sawTwo = next == 2;
      }
    }
    EXPECT_TRUE(sawTwo);
  }
}

TEST_F(ProgItrStateApi, NumbersOutsideTheMachineAnswerMinusTwoAndWriteNothing) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 1));
  using Get = std::function<int32_t(int32_t, double*)>;
  // Each query with a bad flow, turret-group or work-piece number (or rotary index) and a
  // sentinel in its out buffer.
  struct Case {
    const char* name;
    Get get;
  } cases[] = {
      {"op flow 0", [&](int32_t, double* o) { return qv_GetProgItrOpNum(h, 0, reinterpret_cast<int32_t*>(o)); }},
      {"op flow 2", [&](int32_t, double* o) { return qv_GetProgItrOpNum(h, 2, reinterpret_cast<int32_t*>(o)); }},
      {"tool flow -1", [&](int32_t, double* o) { return qv_GetProgItrToolNum(h, -1, reinterpret_cast<int32_t*>(o)); }},
      {"zpasses flow 3", [&](int32_t, double* o) { return qv_GetProgItrZPasses(h, 3, reinterpret_cast<int32_t*>(o)); }},
      {"axis set flow 2", [&](int32_t, double* o) { return qv_GetProgItrAxisSet(h, 2, reinterpret_cast<char*>(o)); }},
      {"interp flow 2",
       [&](int32_t, double* o) { return qv_GetProgItrInterpSet(h, 2, reinterpret_cast<qv_InterpSet*>(o)); }},
      {"tg dir 2", [&](int32_t, double* o) { return qv_GetProgItrTGDir(h, 2, reinterpret_cast<int32_t*>(o)); }},
      {"tg rpm 0", [&](int32_t, double* o) { return qv_GetProgItrTGRPM(h, 0, o); }},
      {"tg angle 2", [&](int32_t, double* o) { return qv_GetProgItrTGAngle(h, 2, 0, o); }},
      {"tg angle index 3", [&](int32_t, double* o) { return qv_GetProgItrTGAngle(h, 1, 3, o); }},
      {"tg angles 2", [&](int32_t, double* o) { return qv_GetProgItrTGAngles(h, 2, o); }},
      {"wp rpm 2", [&](int32_t, double* o) { return qv_GetProgItrWPRPM(h, 2, o); }},
      {"wp dir 0", [&](int32_t, double* o) { return qv_GetProgItrWPDir(h, 0, reinterpret_cast<int32_t*>(o)); }},
      {"wp angle 2", [&](int32_t, double* o) { return qv_GetProgItrWPAngle(h, 2, 0, o); }},
      {"wp angle index -1", [&](int32_t, double* o) { return qv_GetProgItrWPAngle(h, 1, -1, o); }},
      {"wp angle index 3", [&](int32_t, double* o) { return qv_GetProgItrWPAngle(h, 1, 3, o); }},
      {"wp angles 9", [&](int32_t, double* o) { return qv_GetProgItrWPAngles(h, 9, o); }},
      {"wp linked 2", [&](int32_t, double* o) { return qv_GetProgItrWPLinked(h, 2, reinterpret_cast<int32_t*>(o)); }},
      {"event count flow 2",
       [&](int32_t, double* o) { return qv_GetProgItrInterOpEventCount(h, 2, reinterpret_cast<int32_t*>(o)); }},
      {"event index 0 of none",
       [&](int32_t, double* o) { return qv_GetProgItrInterOpEvent(h, 1, 0, reinterpret_cast<int32_t*>(o)); }},
      {"set tg angle 2", [&](int32_t, double*) { return qv_SetProgItrTGAngle(h, 2, 0, 5.0); }},
      {"set wp angle index 3", [&](int32_t, double*) { return qv_SetProgItrWPAngle(h, 1, 3, 5.0); }},
  };
  for (const Case& c : cases) {
    double buf[32];
    std::memset(buf, 0x5A, sizeof buf);
    EXPECT_EQ(c.get(0, buf), -2) << c.name;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buf);
    for (size_t i = 0; i < sizeof buf; ++i)
      if (bytes[i] != 0x5A) {
        ADD_FAILURE() << c.name << " wrote byte " << i;
        break;
      }
  }
  // Null outputs the functions would otherwise write through.
  EXPECT_EQ(qv_GetProgItrOpNum(h, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrAxisSet(h, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrWPRPM(h, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrWPLinked(h, 1, nullptr), -1);
  // A null handle.
  int32_t v = 0;
  EXPECT_EQ(qv_GetProgItrOpNum(nullptr, 1, &v), -1);
  EXPECT_EQ(qv_GetProgItrOpWFO(nullptr, 1, &v), 0);
  EXPECT_EQ(qv_GetProgItrOpWFO(h, 1, &v), 1);
  // The work piece spins no part: no speed, a fixed-rpm state, no surface speed.
  double rpm = -1, supm = -7;
  int32_t fixed = -1;
  EXPECT_EQ(qv_GetProgItrWPRPM(h, 1, &rpm), 0);
  EXPECT_EQ(rpm, 0.0);
  EXPECT_EQ(qv_GetProgItrWPRPMFixed(h, 1, &fixed), 0);
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(qv_GetProgItrWPSUPM(h, 1, &supm), -2);
  EXPECT_EQ(supm, -7);
}

TEST_F(ProgItrStateApi, FlowsDoneAndBlockedOverTheWholeRange) {
  void* h = MakeReset();
  ASSERT_EQ(qv_ProgIteratorNext(h), 0);
  struct Case {
    int32_t flow;
    int32_t rc, done;
  } cases[] = {{1, 0, 0}, {2, 0, 1}, {32, 0, 1}, {0, 0, 1}, {33, -3, -9}, {-1, -3, -9}};
  for (const Case& c : cases) {
    int32_t done = -9, blocked = -9;
    EXPECT_EQ(qv_GetProgItrFlowDone(h, c.flow, &done), c.rc) << c.flow;
    EXPECT_EQ(done, c.done) << c.flow;
    EXPECT_EQ(qv_GetProgItrFlowBlocked(h, c.flow, &blocked), c.rc) << c.flow;
    EXPECT_EQ(blocked, c.rc == 0 ? 0 : -9) << c.flow;
  }
  EXPECT_EQ(qv_GetProgItrFlowDone(h, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrFlowBlocked(h, 1, nullptr), -2);
  // A single flow never waits at a sync point: nothing released.
  int32_t released = -1;
  ASSERT_EQ(qv_GetProgItrNumReleasedSyncs(h, &released), 0);
  EXPECT_EQ(released, 0);
  qv_SyncID id{7, 7};
  EXPECT_EQ(qv_GetProgItrReleasedSyncID(h, 0, &id), -3);
  EXPECT_EQ(id.first, 7);
  EXPECT_EQ(qv_GetProgItrReleasedSyncID(h, 0, nullptr), -2);
  // At the end every flow is done.
  while (qv_ProgIteratorNext(h) == 0) {
  }
  int32_t done = 0;
  ASSERT_EQ(qv_GetProgItrFlowDone(h, 1, &done), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(ProgItrStateApi, EveryErrorKindWithItsCodeItsOperationAndItsAxes) {
  void* h = MakeReset();
  CErrList& errors = qvprogitr::ItrOf(h)->GetErrors();
  errors.clear();
  ProgItrErr_LimitsExceeded limits;
  limits.add("X", FlowPos{});
  limits.add("Z", FlowPos{});
  ProgItrErr_AxisConflict conflict(4, 5);
  conflict.add_axis("Y");
  const std::string longMessage(300, 'm');
  struct Case {
    const CErr* err;
    int32_t type, opRc, op;
  };
  ProgItrErr_RPM rpm(3);
  ProgItrErr_SpinDir spin(6, 1);
  ProgItrErr_DeadLock dead(std::vector<SyncErrInfo>{});
  ProgItrErr_BadPosition pos(MachTree::NodeID(MachTree::NodeID::Tool, 1), 8);
  ProgItrErr_UtilOpErr util(9, longMessage);
  ProgItrErr_EdgePath edge(10);
  ProgItrErr_NoAxisSet noSet(70000);  // kept as a 32-bit number
  ProgItrErr_FeedRate feed(-3);       // 16-bit, sign-extended
  const Case cases[] = {
      {&rpm, 0, 0, 3},       {&spin, 1, 0, 6},      {&dead, 2, -4, 0},  {&pos, 4, 0, 8},   {&limits, 6, -4, 0},
      {&conflict, 7, 0, 4},  {&util, 8, 0, 9},      {&edge, -1, 0, 10}, {&noSet, 12, 0, 70000},
      {&feed, 9, 0, -3},
  };
  for (const Case& c : cases) errors.add(*c.err);
  int32_t count = -1;
  ASSERT_EQ(qv_GetProgItrErrorCount(h, &count), 0);
  ASSERT_EQ(count, int32_t(std::size(cases)));
  for (int32_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "error " << i);
    int32_t type = -99, op = -99;
    ASSERT_EQ(qv_GetProgItrErrorType(h, i, &type), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(qv_GetProgItrErrorOp(h, i, &op), c.opRc);
    EXPECT_EQ(op, c.opRc == 0 ? c.op : -99);
  }
  const int32_t iLimits = 4, iConflict = 5, iUtil = 6;
  // The axes of the limits error and of the conflict, each only through its own kind.
  int32_t n = -1;
  char name[256];
  ASSERT_EQ(qv_GetProgItrLimitErrorAxisCount(h, iLimits, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_GetProgItrLimitErrorAxisName(h, iLimits, 1, name), 0);
  EXPECT_STREQ(name, "Z");
  EXPECT_EQ(qv_GetProgItrLimitErrorAxisName(h, iLimits, 2, name), -5);
  EXPECT_EQ(qv_GetProgItrLimitErrorAxisName(h, iLimits, -1, name), -5);
  EXPECT_EQ(qv_GetProgItrLimitErrorAxisName(h, iLimits, 0, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrLimitErrorAxisName(h, iConflict, 0, name), -4);
  n = 5;
  EXPECT_EQ(qv_GetProgItrLimitErrorAxisCount(h, iConflict, &n), -4);
  EXPECT_EQ(n, 0);  // set to 0 first
  ASSERT_EQ(qv_GetProgItrConflictErrorAxisCount(h, iConflict, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(qv_GetProgItrConflictErrorAxisName(h, iConflict, 0, name), 0);
  EXPECT_STREQ(name, "Y");
  // The message fills at most 255 characters and a NUL of the 256-byte buffer.
  char msg[300];
  std::memset(msg, 'x', sizeof msg);
  ASSERT_EQ(qv_GetProgItrUtilOpErrorMsg(h, iUtil, msg), 0);
  EXPECT_EQ(std::strlen(msg), 255u);
  EXPECT_EQ(msg[256], 'x');
  EXPECT_EQ(qv_GetProgItrUtilOpErrorMsg(h, iLimits, msg), -4);
  // Indices outside the list.
  int32_t type = -99;
  EXPECT_EQ(qv_GetProgItrErrorType(h, count, &type), -3);
  EXPECT_EQ(qv_GetProgItrErrorType(h, -1, &type), -3);
  EXPECT_EQ(qv_GetProgItrErrorOp(h, count, &type), -3);
  EXPECT_EQ(type, -99);
  EXPECT_EQ(qv_GetProgItrErrorCount(h, nullptr), -2);
  // A reset empties the list.
  ProgItrResetOptions r{};
  r.Version = 22;
  r.AllOps = 1;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ASSERT_EQ(qv_GetProgItrErrorCount(h, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ProgItrStateApi, TheTreeTheTransformsBetweenItsNodesAndThePreviousPosition) {
  void* fresh = Make();
  qv_node* root = reinterpret_cast<qv_node*>(1);
  EXPECT_EQ(qv_GetProgItrTree(fresh, &root), -3);  // never reset: no tree
  EXPECT_EQ(root, nullptr);
  double m[12];
  EXPECT_EQ(qv_GetProgItrNodeTransform(fresh, "X", "Y", m), -2);

  void* h = MakeReset();
  ASSERT_EQ(qv_GetProgItrTree(h, &root), 0);
  ASSERT_NE(root, nullptr);
  qv_node* x = nullptr;
  ASSERT_EQ(qv_FindNodeFromName(root, "X", &x), 0);
  // Shared, not copied: an axis value set through the iterator shows in the handle.
  ASSERT_EQ(qv_SetProgItrAxisVal(h, "X", 2.0), 0);
  double v = 0;
  ASSERT_EQ(qv_GetAxisNodeVal(x, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.0);

  // A node with itself is the identity.
  ASSERT_EQ(qv_GetProgItrNodeTransform(h, "X", "X", m), 0);
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], identity[i], 1e-12) << i;
  // X hangs on Y with direction (-1, 0, 0) in the machine file: moving X from 2 to 5 moves its
  // frame by 3 along -x in Y's frame (or the frame of Y by 3 along +x in X's), nothing else.
  ASSERT_EQ(qv_GetProgItrNodeTransform(h, "X", "Y", m), 0);
  const double at2 = m[3];
  ASSERT_EQ(qv_SetProgItrAxisVal(h, "X", 5.0), 0);
  ASSERT_EQ(qv_GetProgItrNodeTransform(h, "X", "Y", m), 0);
  EXPECT_NEAR(std::fabs(m[3] - at2), 3.0, 1e-9);
  EXPECT_NEAR(m[7], 0, 1e-12);
  EXPECT_NEAR(m[11], 0, 1e-12);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r * 4 + c], r == c ? 1 : 0, 1e-12);
  EXPECT_EQ(qv_GetProgItrNodeTransform(h, "X", "NoSuchNode", m), -3);
  EXPECT_EQ(qv_GetProgItrNodeTransform(h, nullptr, "X", m), -3);
  EXPECT_EQ(qv_GetProgItrTree(h, nullptr), -2);
  qv_DeleteNode(x);
  qv_DeleteNode(root);

  // The previous tree stands where the axes stood before the last step.
  ASSERT_TRUE(StepToBody(h, 1));
  double before[3];
  const char* axes[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(qv_GetProgItrAxisVal(h, axes[i], &before[i]), 0);
  ASSERT_EQ(qv_ProgIteratorNext(h), 0);
  double after[3];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(qv_GetProgItrAxisVal(h, axes[i], &after[i]), 0);
  ASSERT_TRUE(before[0] != after[0] || before[1] != after[1]) << "the step must move X or Y";
  qv_node* prev = nullptr;
  ASSERT_EQ(qv_GetProgItrPrevTree(h, &prev), 0);
  for (int i = 0; i < 3; ++i) {
    qv_node* a = nullptr;
    ASSERT_EQ(qv_FindNodeFromName(prev, axes[i], &a), 0) << axes[i];
    double pv = -1e9;
    ASSERT_EQ(qv_GetAxisNodeVal(a, &pv), 0);
    EXPECT_NEAR(pv, before[i], 1e-9) << axes[i];
    qv_DeleteNode(a);
  }
  // The copy is the plug-in's: the iterator's axes keep their values.
  for (int i = 0; i < 3; ++i) {
    double cur = 0;
    ASSERT_EQ(qv_GetProgItrAxisVal(h, axes[i], &cur), 0);
    EXPECT_DOUBLE_EQ(cur, after[i]) << axes[i];
  }
  qv_DeleteNode(prev);

  void* def = nullptr;
  ASSERT_EQ(qv_GetProgItrMachDef(h, &def), 0);
  EXPECT_EQ(def, &qvprogitr::ItrOf(h)->GetMachDef());
  EXPECT_EQ(qv_GetProgItrMachDef(nullptr, &def), -1);
  EXPECT_EQ(def, nullptr);
}

TEST_F(ProgItrStateApi, TwoHandlesUsedInTurnEachReadTheirOwnLoadedTools) {
  void* a = MakeReset();
  void* b = Make();  // never reset: no tree, no tools
  ASSERT_TRUE(StepToBody(a, 1));
  for (int round = 0; round < 3; ++round) {
    int32_t na = -1, nb = -1;
    ASSERT_EQ(qv_GetProgItrNumLoadedTools(a, &na), 0);
    ASSERT_EQ(qv_GetProgItrNumLoadedTools(b, &nb), 0);
    EXPECT_EQ(na, 1) << round;
    EXPECT_EQ(nb, 0) << round;
  }
  int32_t tools[4] = {0, 0, 0, 0};
  ASSERT_EQ(qv_GetProgItrLoadedTools(a, tools), 0);
  EXPECT_EQ(tools[0], 1);
  // On operation 2 the spindle holds tool 2.
  ASSERT_TRUE(StepToBody(a, 2));
  ASSERT_EQ(qv_GetProgItrLoadedTools(a, tools), 0);
  EXPECT_EQ(tools[0], 2);

  // An iterator made after another was deleted reads its own list, whatever address it gets.
  ASSERT_EQ(qv_ProgIteratorDelete(a), 0);
  handles_.erase(handles_.begin());
  void* c = Make();
  int32_t nc = -1;
  ASSERT_EQ(qv_GetProgItrNumLoadedTools(c, &nc), 0);
  EXPECT_EQ(nc, 0);
  // A reset back to the first step count reads the tools of the new position.
  ProgItrResetOptions r{};
  r.Version = 22;
  r.AllOps = 1;
  ASSERT_EQ(qv_ProgIteratorReset(c, &r), 0);
  ASSERT_EQ(qv_GetProgItrNumLoadedTools(c, &nc), 0);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(qv_GetProgItrNumLoadedTools(c, nullptr), -2);
}

TEST_F(ProgItrStateApi, RotaryValuesNeedAStepAndARotaryAxisAndReadInDegreesOrRadians) {
  UseMachine("millturn_2flow.mtk");
  MillTool(3, 1, 1);
  OpWithPath(3, Blank(1, 0), 3, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  void* h = MakeReset();
  double a[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetProgItrRotAngles(h, 1, 1.0, a), -2);  // no step since the reset
  EXPECT_EQ(a[0], 0.0);
  ASSERT_TRUE(StepToBody(h, 3));
  // Flow 1 moves X1, Z1 and C: the one rotary value is C's, where the axis stands.
  ASSERT_EQ(qv_SetProgItrAxisVal(h, "C", 30.0), 0);
  ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, 1.0, a), 0);
  EXPECT_DOUBLE_EQ(a[0], 30.0);
  EXPECT_EQ(a[1], 0.0);
  EXPECT_EQ(a[2], 0.0);
  double r[3];
  ASSERT_EQ(qv_GetProgWorkpieceAngles(h, r), 0);
  EXPECT_NEAR(r[0], 30.0 * M_PI / 180.0, 1e-12);
  // A plain line does not move C along it.
  ASSERT_EQ(qv_GetProgItrRotAngles(h, 1, 0.5, a), 0);
  EXPECT_DOUBLE_EQ(a[0], 30.0);
  // Flow 2's set has no rotary axis; flow 3 is none of the machine's.
  std::memset(a, 0x5A, sizeof a);
  EXPECT_EQ(qv_GetProgItrRotAngles(h, 3, 1.0, a), -2);
  EXPECT_EQ(qv_GetProgItrRotAngles(h, 1, 1.0, nullptr), -2);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(a);
  EXPECT_EQ(bytes[0], 0x5A);
}

TEST_F(ProgItrStateApi, AToolsPositionInTheWorkPieceFrameMatchesTheReplaysOwn) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 1));
  ProgItr* itr = qvprogitr::ItrOf(h);
  const TPt3d want = ToolInPart(*itr, 1);
  double p[3];
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 0, 0, p), 0);
  EXPECT_NEAR(p[0], want.x, 1e-9);
  EXPECT_NEAR(p[1], want.y, 1e-9);
  EXPECT_NEAR(p[2], want.z, 1e-9);
  // The step stands at the end of its piece of the first line, on the toolpath itself.
  double s[3], e[3];
  ASSERT_EQ(qv_GetProgItrFeatLine(h, 1, s, e), 0);
  EXPECT_NEAR(p[0], e[0], 1e-9);
  EXPECT_NEAR(p[1], e[1], 1e-9);
  EXPECT_NEAR(p[2], e[2], 1e-9);
  // The loaded tool by its number reads the same; a tool the group does not hold is refused and
  // nothing changes.
  double q[3];
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 1, 1, q), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], p[i], 1e-9) << i;
  std::memset(q, 0x5A, sizeof q);
  EXPECT_EQ(qv_GetProgItrTGPos(h, 1, 5, 1, q), -3);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(q)[0], 0x5A);
  // Tool 2 waits in its pocket; loaded for the calculation it comes to the spindle, where tool 1
  // stands, and the replay's own tree keeps tool 1 alone.
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 2, 0, q), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], p[i], 1e-9) << i;
  int32_t loaded = 0, count = 0;
  ASSERT_EQ(qv_GetProgItrTGToolNum(h, 1, &loaded), 0);
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(qv_GetProgItrNumLoadedTools(h, &count), 0);
  EXPECT_EQ(count, 1);
  // The group's own node lies on the tool's axis (+Z on this mill), over the tool.
  double g[3];
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 0x8000, 0, g), 0);
  EXPECT_NEAR(g[0], p[0], 1e-9);
  EXPECT_NEAR(g[1], p[1], 1e-9);
  EXPECT_GE(g[2], p[2] - 1e-9);
  std::memset(q, 0x5A, sizeof q);
  EXPECT_EQ(qv_GetProgItrTGPos(h, 2, 0, 0, q), -2);
  EXPECT_EQ(qv_GetProgItrTGPos(h, 1, 0, 2, q), -2);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(q)[0], 0x5A);
}

// Two flows meet at a sync point: a flow that waits reads as blocked and has no element, and the
// step that finds both there releases the point, whose identifier reads back in both words.
TEST_F(ProgItrStateApi, AFlowWaitingAtASyncPointIsBlockedUntilTheStepThatReleasesIt) {
  const SyncID id{5, 2};
  struct Case {
    const char* name;
    bool arrived[2];
    bool released;
  } cases[] = {{"both flows wait", {true, true}, true}, {"the second flow has not come", {true, false}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = MakeReset();
    ProgItr* itr = qvprogitr::ItrOf(h);
    ProgItr::impl& d = itr->get_impl();
    d.Flows.resize(2);
    d.Sync->clear();
    for (int i = 0; i < 2; ++i) {
      FlowInfo& f = d.Flows[size_t(i)];
      f.FlowNum = i + 1;
      f.owner = itr;
      f.Active = 1;
      f.StepEnd = 1;
      f.PathIndex = -1;
      ASSERT_TRUE(f.OpPath.open(2, -1));
      f.OpPath.append(Move(kFeatLine, {0, 0, double(i)}, {1, 0, double(i)}));
      SyncParticipant p;
      p.flow = i + 1;
      p.arrived = c.arrived[i] ? 1 : 0;
      ASSERT_TRUE(d.Sync->Add(id, p));
      f.Blocked = c.arrived[i] ? id.pack() : 0;
    }
    int32_t blocked = -1;
    ASSERT_EQ(qv_GetProgItrFlowBlocked(h, 1, &blocked), 0);
    EXPECT_EQ(blocked, 1);
    int moved[32];
    ProgItr::StepFlows(*itr, moved);
    int32_t released = -1;
    ASSERT_EQ(qv_GetProgItrNumReleasedSyncs(h, &released), 0);
    ASSERT_EQ(released, c.released ? 1 : 0);
    for (int32_t flow = 1; flow <= 2; ++flow) {
      const bool waits = c.arrived[flow - 1] && !c.released;
      ASSERT_EQ(qv_GetProgItrFlowBlocked(h, flow, &blocked), 0);
      EXPECT_EQ(blocked, waits ? 1 : 0) << flow;
      int32_t type = -9;
      EXPECT_EQ(qv_GetProgItrFeatType(h, flow, &type), waits ? -2 : 0) << flow;
    }
    if (c.released) {
      qv_SyncID got{0, 0};
      ASSERT_EQ(qv_GetProgItrReleasedSyncID(h, 0, &got), 0);
      EXPECT_EQ(got.first, 5);
      EXPECT_EQ(got.second, 2);
    }
    for (FlowInfo& f : d.Flows) f.OpPath.close();
  }
}

TEST_F(ProgItrStateApi, InterOperationEventsReadInOrderAndAClearEmptiesOneFlowsList) {
  void* h = MakeReset();
  FlowInfo* f = qvprogitr::ItrOf(h)->flow_info(1);
  ASSERT_NE(f, nullptr);
  // The codes a flow collected: 0 to 17 pass, any other reads 18.
  f->EventKinds = {3, 17, 25, 0};
  const int32_t want[] = {3, 17, 18, 0};
  int32_t count = -1;
  ASSERT_EQ(qv_GetProgItrInterOpEventCount(h, 1, &count), 0);
  ASSERT_EQ(count, 4);
  for (int32_t i = 0; i < count; ++i) {
    int32_t code = -1;
    ASSERT_EQ(qv_GetProgItrInterOpEvent(h, 1, i, &code), 0);
    EXPECT_EQ(code, want[i]) << i;
  }
  int32_t code = -7;
  EXPECT_EQ(qv_GetProgItrInterOpEvent(h, 1, 4, &code), -2);
  EXPECT_EQ(qv_GetProgItrInterOpEvent(h, 1, -1, &code), -2);
  EXPECT_EQ(code, -7);
  ASSERT_EQ(qv_ClearProgItrInterOpEvents(h, 1), 0);
  ASSERT_EQ(qv_GetProgItrInterOpEventCount(h, 1, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ProgItrStateApi, TheCompensationSideComesFromTheFlowsStateAndTheOperationsToolSide) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 1));
  FlowInfo* f = qvprogitr::ItrOf(h)->flow_info(1);
  // 1 when state and tool side are both 1, or neither is.
  struct Case {
    int32_t state;
    uint8_t toolSide;
    int32_t side;
  } cases[] = {{1, 1, 1}, {1, 2, 0}, {2, 1, 0}, {2, 2, 1}, {2, 0, 1}};
  for (const Case& c : cases) {
    f->CRCState = c.state;
    SetOpToolSide(1, c.toolSide);
    int32_t side = -9, on = -9;
    ASSERT_EQ(qv_GetProgItrCRCSide(h, 1, &side), 0) << c.state << " " << int(c.toolSide);
    EXPECT_EQ(side, c.side) << c.state << " " << int(c.toolSide);
    ASSERT_EQ(qv_GetProgItrCRCState(h, 1, &on), 0);
    EXPECT_EQ(on, 1);
  }
  EXPECT_EQ(qv_GetProgItrCRCSide(h, 2, nullptr), -2);
}

namespace {

// 3x4 matrices as the API writes them, and the products the checks below form by hand.
using M12 = std::array<double, 12>;

M12 Mul(const M12& a, const M12& b) {
  M12 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      double v = c == 3 ? a[r * 4 + 3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a[r * 4 + k] * b[k * 4 + c];
      out[size_t(r * 4 + c)] = v;
    }
  return out;
}

M12 RotZ(double degrees) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
}

std::array<double, 3> Apply(const M12& m, const std::array<double, 3>& p) {
  std::array<double, 3> q{};
  for (int r = 0; r < 3; ++r) q[size_t(r)] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return q;
}

// The inverse of a rotation with a shift: the transposed rotation, the shift taken back.
M12 RigidInverse(const M12& m) {
  M12 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[size_t(r * 4 + c)] = m[c * 4 + r];
    out[size_t(r * 4 + 3)] = -(m[0 * 4 + r] * m[3] + m[1 * 4 + r] * m[7] + m[2 * 4 + r] * m[11]);
  }
  return out;
}

void ExpectNear(const M12& got, const M12& want, const std::string& what) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-9) << what << " entry " << i;
}

// The mill-turn's flow 1 turns the part with its C spindle; the operation runs in a coordinate
// system turned 90 degrees about Z and shifted, so each frame carries a known part.
class ProgItrRotaryFrames : public ProgItrStateApi {
 protected:
  void SetUp() override {
    ProgItrStateApi::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(3, 1, 1);
    trMatrix m;
    m.m[0][0] = 0, m.m[0][1] = -1, m.m[1][0] = 1, m.m[1][1] = 0;
    m.m[0][3] = 0.5, m.m[1][3] = -0.25, m.m[2][3] = 0.125;
    ClassifyMatrix(m);
    cs_ = NewCSFromMatrix(m, 1, "Turned");
    ASSERT_GT(cs_, 0);
    csM_ = {0, -1, 0, 0.5, 1, 0, 0, -0.25, 0, 0, 1, 0.125};
    // The line lies in the part's XZ plane, which the machine reaches without turning C.
    OpWithPath(3, Blank(1, 0), 3, {Move(kFeatLine, {0.25, 0, 0.5}, {0.25, 0.2, -1})});
    SetOpCS(3, cs_);
  }
  int16_t cs_ = 0;
  M12 csM_{};
};

}  // namespace

TEST_F(ProgItrRotaryFrames, TheFramesOfTheSpindleTurnMatchTheRotationAboutItsAxis) {
  void* h = MakeReset();
  M12 m;
  m.fill(7.0);
  EXPECT_EQ(qv_GetProgItrRotMatrix(h, 1, 1.0, m.data()), -2);  // no step since the reset
  ExpectNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "identity without a solution");
  ASSERT_TRUE(StepToBody(h, 3));
  int32_t cs = -1;
  ASSERT_EQ(qv_GetProgItrToolCS(h, 1, &cs), 0);
  EXPECT_EQ(cs, cs_);
  ASSERT_EQ(qv_GetProgToolCS(h, &cs), 0);
  EXPECT_EQ(cs, cs_);
  // Flow 2 has no operation in this part: it is not active and has no tool coordinate system.
  cs = -1;
  ASSERT_EQ(qv_GetProgItrToolCS(h, 2, &cs), 0);
  EXPECT_EQ(cs, 0);

  // The tool stands on the end of the step's piece of the line: in the tool's frame that point
  // is the origin.
  double s[3], e[3];
  ASSERT_EQ(qv_GetProgItrFeatLine(h, 1, s, e), 0);
  M12 mach0;
  ASSERT_EQ(qv_GetProgItrMachMatrix(h, 1, 1.0, mach0.data()), 0);
  const auto tip = Apply(mach0, {e[0], e[1], e[2]});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tip[size_t(i)], 0.0, 1e-9) << i;

  for (double c : {0.0, 30.0, -135.0}) {
    const std::string at = "C " + std::to_string(c);
    ASSERT_EQ(qv_SetProgItrAxisVal(h, "C", c), 0);
    M12 rot, wp, mach;
    ASSERT_EQ(qv_GetProgItrRotMatrix(h, 1, 1.0, rot.data()), 0);
    ASSERT_EQ(qv_GetProgWorkpieceRotMatrix(h, wp.data()), 0);
    ASSERT_EQ(qv_GetProgItrMachMatrix(h, 1, 1.0, mach.data()), 0);
    // The spindle turns the part about +Z: the turn by C after the coordinate system's matrix.
    ExpectNear(rot, Mul(RotZ(c), csM_), at + " rotation");
    ExpectNear(wp, rot, at + " flow 1");
    // The spindle turns the part datum about the machine's Z: a toolpath point q sits, against
    // the tool, where the point C^-1 Rz(C) C q sat before the turn.
    for (const std::array<double, 3>& q : {std::array<double, 3>{0.3, -0.2, 0.1}, {1.0, 0.5, -1.0}}) {
      const auto got = Apply(mach, q);
      const auto want = Apply(mach0, Apply(Mul(RigidInverse(csM_), Mul(RotZ(c), csM_)), q));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-9) << at << " axis " << i;
    }
    // The upper turret's mill tool lies along the part's X, and a turning operation run with a
    // mill tool asks for it along its coordinate system's Z (the part's Z here): the orientation
    // check fails wherever C stands.
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
    EXPECT_EQ(err, 5) << at;
  }
}

TEST_F(ProgItrRotaryFrames, TheSpindleBeyondItsTravelIsReportedAndTheAxesStandWhereTheyWere) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 3));
  struct Case {
    double c;
    int32_t err;
  };
  // The machine file gives C the travel -360 to 360. Within it the radial mill tool fails the
  // orientation check (see above); beyond it the range error is reported instead.
  for (const Case& k : {Case{360.0, 5}, Case{-360.0, 5}, Case{360.01, 3}, Case{-400.0, 3}, Case{12.5, 5}}) {
    ASSERT_EQ(qv_SetProgItrAxisVal(h, "C", k.c), 0);
    int32_t err = -1;
    ASSERT_EQ(qv_GetProgItrRotError(h, 1, 1.0, &err), 0);
    EXPECT_EQ(err, k.err) << k.c;
    M12 m;
    ASSERT_EQ(qv_GetProgItrRotMatrix(h, 1, 1.0, m.data()), 0);
    // Reading the frames turns the axes to zero and back: C stands where it was set.
    double v = 0;
    ASSERT_EQ(qv_GetProgItrAxisVal(h, "C", &v), 0);
    EXPECT_EQ(v, k.c);
  }
}

TEST_F(ProgItrRotaryFrames, BadArgumentsGiveTheirCodesAndWriteNothing) {
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 3));
  M12 m;
  int32_t n = 0;
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    int32_t rc;
  };
  const std::vector<Case> cases = {
      {"rot null handle", [&] { return qv_GetProgItrRotMatrix(nullptr, 1, 1.0, m.data()); }, -1},
      {"rot flow 0", [&] { return qv_GetProgItrRotMatrix(h, 0, 1.0, m.data()); }, -2},
      {"rot flow 3", [&] { return qv_GetProgItrRotMatrix(h, 3, 1.0, m.data()); }, -2},
      {"rot null out", [&] { return qv_GetProgItrRotMatrix(h, 1, 1.0, nullptr); }, -2},
      {"mach null handle", [&] { return qv_GetProgItrMachMatrix(nullptr, 1, 1.0, m.data()); }, -1},
      {"mach flow -1", [&] { return qv_GetProgItrMachMatrix(h, -1, 1.0, m.data()); }, -2},
      {"mach null out", [&] { return qv_GetProgItrMachMatrix(h, 1, 1.0, nullptr); }, -2},
      {"wp null out", [&] { return qv_GetProgWorkpieceRotMatrix(h, nullptr); }, -2},
      {"wp null handle", [&] { return qv_GetProgWorkpieceRotMatrix(nullptr, m.data()); }, -1},
      {"error flow 3", [&] { return qv_GetProgItrRotError(h, 3, 1.0, &n); }, -2},
      {"error null out", [&] { return qv_GetProgItrRotError(h, 1, 1.0, nullptr); }, -2},
      {"error null handle", [&] { return qv_GetProgItrRotError(nullptr, 1, 1.0, &n); }, -1},
      {"tool cs flow 3", [&] { return qv_GetProgItrToolCS(h, 3, &n); }, -2},
      {"tool cs null out", [&] { return qv_GetProgItrToolCS(h, 1, nullptr); }, -2},
      {"tool cs null handle", [&] { return qv_GetProgToolCS(nullptr, &n); }, -1},
  };
  for (const Case& c : cases) {
    std::memset(m.data(), 0x5A, sizeof(double) * 12);
    n = 0x5A5A5A5A;
    EXPECT_EQ(c.call(), c.rc) << c.name;
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(m.data())[0], 0x5A) << c.name;
    EXPECT_EQ(n, 0x5A5A5A5A) << c.name;
  }
  // Flow 2 runs no operation of this part and its set has no rotary axis: no solution, the
  // identity and error 0.
  n = 7;
  EXPECT_EQ(qv_GetProgItrRotError(h, 2, 1.0, &n), -2);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(qv_GetProgItrMachMatrix(h, 2, 1.0, m.data()), -2);
  ExpectNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, "flow 2");
}

namespace {

using Pair = std::pair<int32_t, int32_t>;  // tool, work piece

std::vector<Pair> ReadInstances(void* h, bool added) {
  int32_t n = -1;
  EXPECT_EQ((added ? qv_GetProgItrNumNewIncidentalCuttingInstances : qv_GetProgItrNumRemovedIncidentalCuttingInstances)(
                h, &n),
            0);
  std::vector<int32_t> tools(size_t(std::max(n, 0)) + 1, -7), wps(tools.size(), -7);
  EXPECT_EQ((added ? qv_GetProgItrNewIncidentalCuttingInstances : qv_GetProgItrRemovedIncidentalCuttingInstances)(
                h, tools.data(), wps.data()),
            0);
  EXPECT_EQ(tools.back(), -7);  // nothing past the count
  std::vector<Pair> out;
  for (int32_t i = 0; i < n; ++i) out.push_back({tools[size_t(i)], wps[size_t(i)]});
  return out;
}

}  // namespace

// The changer holds tool 1 in pocket 1 while operation 1 runs and empties the pocket when it
// loads tool 2. A rule for tool 2 stands until it is removed; a rule for pocket 1 stands for the
// tool loaded there. Replaying the appeared and gone lists must give, at every step, the set
// the group's loaded tool says.
TEST_F(ProgItrStateApi, IncidentalInstancesAppearAndGoWithTheRulesAndTheToolInThePocket) {
  void* h = MakeReset();
  ASSERT_EQ(qv_AddProgItrIncidentalCuttingRule(h, 2, 1), 0);
  ASSERT_EQ(qv_AddProgItrIncidentalCuttingRule2(h, 1, 1, 1), 0);
  std::vector<Pair> none = ReadInstances(h, true);
  EXPECT_TRUE(none.empty());  // no step since the reset
  std::vector<Pair> live;
  int appeared1 = 0, went1 = 0, went2 = 0;
  bool ruleRemoved = false;
  for (int step = 0; step < 10000 && qv_ProgIteratorNext(h) == 0; ++step) {
    const std::vector<Pair> added = ReadInstances(h, true), removed = ReadInstances(h, false);
    EXPECT_TRUE(std::is_sorted(added.begin(), added.end())) << step;
    for (const Pair& p : removed) {
      auto it = std::find(live.begin(), live.end(), p);
      ASSERT_NE(it, live.end()) << step << " removed " << p.first;
      live.erase(it);
      went1 += p.first == 1;
      went2 += p.first == 2;
    }
    for (const Pair& p : added) {
      ASSERT_EQ(std::find(live.begin(), live.end(), p), live.end()) << step << " added twice " << p.first;
      live.push_back(p);
      appeared1 += p.first == 1;
    }
    std::sort(live.begin(), live.end());
    int32_t loaded = 0;
    ASSERT_EQ(qv_GetProgItrTGToolNum(h, 1, &loaded), 0);
    std::vector<Pair> want;
    if (loaded == 1) want.push_back({1, 1});
    if (!ruleRemoved) want.push_back({2, 1});
    EXPECT_EQ(live, want) << "step " << step << ", tool " << loaded;
    // The tool rule goes once operation 2 has its tool: the next step reports it gone.
    if (!ruleRemoved && loaded == 2) {
      ASSERT_EQ(qv_RemoveProgItrIncidentalCuttingRule(h, 2, 1), 0);
      ruleRemoved = true;
    }
  }
  EXPECT_TRUE(ruleRemoved);
  EXPECT_EQ(appeared1, 1);
  EXPECT_EQ(went1, 1);
  EXPECT_EQ(went2, 1);
}

TEST_F(ProgItrStateApi, TwoIteratorsReadTheirOwnIncidentalChangesAndBadArgumentsWriteNothing) {
  void* a = MakeReset();
  void* b = MakeReset();
  ASSERT_EQ(qv_AddProgItrIncidentalCuttingRule(a, 2, 1), 0);
  ASSERT_EQ(qv_ProgIteratorNext(a), 0);
  ASSERT_EQ(qv_ProgIteratorNext(b), 0);
  // Both stand at the same step count; only a has a rule.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ReadInstances(a, true), (std::vector<Pair>{{2, 1}})) << round;
    EXPECT_TRUE(ReadInstances(b, true).empty()) << round;
  }
  int32_t n = 0x5A5A;
  int32_t tools[2] = {0x5A5A, 0x5A5A};
  EXPECT_EQ(qv_GetProgItrNumNewIncidentalCuttingInstances(nullptr, &n), -1);
  EXPECT_EQ(qv_GetProgItrNumRemovedIncidentalCuttingInstances(a, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrNewIncidentalCuttingInstances(a, nullptr, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrRemovedIncidentalCuttingInstances(nullptr, tools, tools), -1);
  EXPECT_EQ(n, 0x5A5A);
  EXPECT_EQ(tools[0], 0x5A5A);
  // One array alone is written.
  ASSERT_EQ(qv_GetProgItrNewIncidentalCuttingInstances(a, nullptr, tools), 0);
  EXPECT_EQ(tools[0], 1);
  EXPECT_EQ(tools[1], 0x5A5A);
}

// The upper turret's second station is moved off the first; a tool there, loaded on a copy of
// the tree for the calculation, stands that far from the tool in use, in the part's inches.
TEST_F(ProgItrStateApi, AnotherToolOfATurretIsPlacedAtItsOwnStation) {
  UseMachine("millturn_2flow.mtk");
  CMachDef def = the_machine_def;
  const double shift[3] = {0.01, 0.0, 0.02};  // metres
  bool moved = false;
  for (int i = 0; i < def.node_count(); ++i) {
    auto* g = dynamic_cast<CTGDef*>(def.node(i));
    if (!g || g->get_flow() != 1) continue;
    std::vector<CToolPos> stations;
    for (int32_t k = 0; k < g->tool_pos_count(); ++k) stations.push_back(g->get_tool_pos(k));  // station 1 first
    ASSERT_GE(stations.size(), 2u);
    trMatrix m = stations[1].matrix();
    for (int r = 0; r < 3; ++r) m.m[r][3] += shift[r];
    stations[1].set_matrix(m);
    g->clear_tool_pos();
    for (const CToolPos& s : stations) g->add_tool_pos(s);
    moved = true;
  }
  ASSERT_TRUE(moved);
  SetCurrentMachineDef(def);
  MillTool(3, 1, 1);
  MillTool(4, 1, 2);
  OpWithPath(3, Blank(1, 0), 3, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  void* h = MakeReset();
  ASSERT_TRUE(StepToBody(h, 3));
  double p3[3], p4[3], again[3];
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 0, 0, p3), 0);
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 4, 1, p4), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p4[i] - p3[i], shift[i] * kInch, 1e-9) << i;
  // The replay's own tool stays where it was.
  ASSERT_EQ(qv_GetProgItrTGPos(h, 1, 3, 0, again), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(again[i], p3[i], 1e-12) << i;
  int32_t loaded = 0;
  ASSERT_EQ(qv_GetProgItrTGToolNum(h, 1, &loaded), 0);
  EXPECT_EQ(loaded, 3);
  // A tool of the other turret is not this group's.
  MillTool(5, 2, 1);
  EXPECT_EQ(qv_GetProgItrTGPos(h, 1, 5, 0, again), -3);
}
