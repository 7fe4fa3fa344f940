// The Z cut's passes, retries, switches, stop and refusals, on small mesh bodies. A body turned
// inside out (every triangle reversed) gives a clockwise loop at the top of every level, which
// fails the level's own check: that is how a retry is asked for here.
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/util.h"
#include "services/progress.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

// A getter that answers from a script first, then from a list getter, and reports its calls.
class ScriptGetter : public ZGetter {
 public:
  ScriptGetter(std::vector<double> zs, double nudge) : inner_(zs, nudge) {}
  int32_t First(double& z) override {
    ++firsts;
    if (onFirst) onFirst(firsts);
    if (firstAnswer >= 0) return firstAnswer;
    return inner_.First(z);
  }
  int32_t Next(double& z) override {
    ++nexts;
    if (onNext) onNext(nexts);
    return inner_.Next(z);
  }
  int32_t Retry(double& z) override {
    if (tess) tolAtRetry.push_back(tess->tol);
    return inner_.Retry(z);
  }
  int32_t firstAnswer = -1;
  int firsts = 0, nexts = 0;
  NC_Tess* tess = nullptr;
  std::vector<double> tolAtRetry;
  std::function<void(int)> onNext, onFirst;

 private:
  CNonPartZGetter inner_;
};

bi::MeshBodySpec InsideOut(bi::MeshBodySpec s) {
  for (size_t i = 0; i < s.triangles.size(); ++i) {
    std::swap(s.triangles[i][1], s.triangles[i][2]);
    std::swap(s.normals[i][1], s.normals[i][2]);
    for (CBiVector& n : s.normals[i]) n = CBiVector{-n.x, -n.y, -n.z};
  }
  return s;
}

constexpr double kTol = 0.01;

class ZCutDriver : public ZCutFixture {
 protected:
  NC_Tess* Block() { return Prepare(bi::MeshBlock({0, 0, 0}, {20, 20, 10}), Cutter(0, 2, 0, 0), -1, kTol); }
  NC_Tess* InsideOutBlock() { return Prepare(InsideOut(bi::MeshBlock({0, 0, 0}, {20, 20, 10})), Cutter(0, 2, 0, 0), -1, kTol); }
};

TEST_F(ZCutDriver, AGetterWithNoLevelGivesAnEmptyListAndAFailingOneGivesItsCode) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  for (const auto& [answer, status] : {std::pair{1, 0}, std::pair{2, NC_StatusGetterFailed}}) {
    ScriptGetter g({5}, kTol);
    g.firstAnswer = answer;
    NC_LoopGroups out = {std::make_shared<NC_LoopGroup>()};  // cleared at entry
    EXPECT_EQ(NC_Tess_ZCut_2(t, g, out), status);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(NC_CurrentTess, nullptr);
  }
}

TEST_F(ZCutDriver, RepeatedLevelsShareTheirGroupUnlessTolSliceIsGiven) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  const std::vector<double> zs = {5, 5 + 0.1 * NC_TinyTol, 3};
  for (bool tolSlice : {false, true}) {
    SCOPED_TRACE(tolSlice);
    if (tolSlice) Switches("/PART/_VXQ_DEBUG/TOLSLICE2/");
    CNonPartZGetter g(zs, kTol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0] == out[1], !tolSlice);
    EXPECT_NE(out[1], out[2]);
    for (const auto& grp : out) EXPECT_EQ(LiveLoops(grp.get()).size(), 1u);
  }
}

TEST_F(ZCutDriver, ALevelThatFailsItsCheckIsRetriedUntilTheGetterRefuses) {
  NC_Tess* t = InsideOutBlock();
  ASSERT_TRUE(t);
  ScriptGetter g({6, 4}, kTol);
  g.tess = t;
  NC_LoopGroups out;
  EXPECT_EQ(NC_Tess_ZCut_2(t, g, out), NC_StatusGetterFailed);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(t->tol, kTol);  // back to its value at entry
  // Six attempts: five retries, the sixth call refused; each with 10% more tolerance.
  ASSERT_EQ(g.tolAtRetry.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(g.tolAtRetry[i], kTol * (1 + 0.1 * double(i)), 1e-15) << i;
  EXPECT_EQ(NC_CurrentTess, nullptr);
}

TEST_F(ZCutDriver, TheDebugSwitchesOfTheRetry) {
  struct Case {
    const char* path;
    int32_t status;
    size_t retries;      // calls of the getter's retry slot
    double firstRetryTol;  // the tolerance at the first of them, in units of the entry value
  } cases[] = {
      {"/PART/_VXQ_DEBUG/NOSAFETY/", 0, 0, 0},
      {"/PART/_VXQ_DEBUG/NO_RETRY_SLICE/", NC_StatusGetterFailed, 1, 1.0},
      // Odd retries keep the Z: the getter is asked at even ones only, the tolerance still grows.
      {"/PART/_VXQ_DEBUG/TOLSLICE2/", NC_StatusGetterFailed, 6, 1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Switches(c.path);
    NC_Tess* t = InsideOutBlock();
    ASSERT_TRUE(t);
    ScriptGetter g({6, 4}, kTol);
    g.tess = t;
    NC_LoopGroups out;
    EXPECT_EQ(NC_Tess_ZCut_2(t, g, out), c.status);
    EXPECT_EQ(g.tolAtRetry.size(), c.retries);
    if (c.retries > 0) EXPECT_NEAR(g.tolAtRetry[0], kTol * c.firstRetryTol, 1e-15);
    EXPECT_EQ(t->tol, kTol);
    if (c.status == 0) {
      EXPECT_EQ(g.firsts, 1);  // no second pass
      ASSERT_EQ(out.size(), 2u);
      for (const auto& grp : out) {
        const auto loops = LiveLoops(grp.get());
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(int32_t(loops[0]->direction), 0);  // accepted though clockwise
      }
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
  // TOLSLICE: at the k-th call of the retry slot the tolerance is 1 + 0.1 (2k - 1) times its value.
  Switches("/PART/_VXQ_DEBUG/TOLSLICE2/");
  NC_Tess* t = InsideOutBlock();
  ScriptGetter g({6}, kTol);
  g.tess = t;
  NC_LoopGroups out;
  NC_Tess_ZCut_2(t, g, out);
  ASSERT_EQ(g.tolAtRetry.size(), 6u);
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(g.tolAtRetry[k], kTol * (1 + 0.1 * double(2 * k + 1)), 1e-15) << k;
}

TEST_F(ZCutDriver, AStopEndsTheCutWithNothingAndNoPollIsMadeWithTheFlagClear) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  const EventRecord escape{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0};
  const int32_t saved = SetInterruptMode(0);
  for (int32_t flag : {1, 0}) {
    SCOPED_TRACE(flag);
    FlushEvents(everyEvent, 0);
    SetInterruptMode(flag);
    ScriptGetter g({8, 6, 4, 2}, kTol);
    // The stop is asked for once two levels are done.
    g.onNext = [&](int n) {
      if (n == 2) {
        ASSERT_EQ(PostEventRecord(escape), noErr);
        NC_ResetStopPoll();
      }
    };
    const int64_t polls = NC_StopPollCount();
    NC_LoopGroups out;
    const int32_t r = NC_Tess_ZCut_2(t, g, out);
    if (flag) {
      EXPECT_EQ(r, NC_StatusUserStop);
      EXPECT_TRUE(out.empty());
      EXPECT_GT(NC_StopPollCount(), polls);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(out.size(), 4u);
      EXPECT_EQ(NC_StopPollCount(), polls);
    }
    EXPECT_EQ(t->tol, kTol);
    EXPECT_EQ(NC_CurrentTess, nullptr);
  }
  FlushEvents(everyEvent, 0);
  SetInterruptMode(saved);
  NC_ResetStopPoll();
  QDShutdown();
}

// Requests left before the kernel heap refuses; negative: never.
int gLeft = -1;
void* RefusingAlloc(size_t n) { return gLeft == 0 ? nullptr : (gLeft > 0 ? --gLeft : 0, std::malloc(n)); }
void* RefusingRealloc(void* p, size_t n) { return gLeft == 0 ? nullptr : (gLeft > 0 ? --gLeft : 0, std::realloc(p, n)); }

TEST_F(ZCutDriver, ARefusedAllocationRaisesOutWithNothingLeftBehind) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  const NC_Heap old = NC_SetHeap(NC_Heap{RefusingAlloc, RefusingRealloc, nullptr, nullptr});
  int raised = 0, completed = 0;
  for (int refuseAt : {0, 1, 3, 10, 30, 100, 300, 1000, 3000, 100000}) {
    gLeft = refuseAt;
    CNonPartZGetter g({7, 4}, kTol);
    NC_LoopGroups out = {std::make_shared<NC_LoopGroup>()};
    try {
      EXPECT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
      EXPECT_EQ(out.size(), 2u);
      ++completed;
    } catch (const std::bad_alloc&) {
      ++raised;
      EXPECT_TRUE(out.empty()) << refuseAt;
    }
    gLeft = -1;
    EXPECT_EQ(NC_CurrentTess, nullptr) << refuseAt;
    EXPECT_EQ(t->tol, kTol);
  }
  NC_SetHeap(old);
  EXPECT_GE(raised, 5);
  EXPECT_GE(completed, 1);
}

// A square inside the block's footprint at mid height gouges the block: mode 1 tests its middle
// and drops it, mode 0 tests nothing whatever the facets argument.
TEST_F(ZCutDriver, OnlyMode1TestsPiecesForGouging) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  NC_Loop l;
  NC_Loop_Init(&l);
  const double p[4][3] = {{5, 5, 5}, {15, 5, 5}, {15, 15, 5}, {5, 15, 5}};
  for (int i = 0; i < 4; ++i) NC_Loop_AddLine(&l, p[i], p[(i + 1) % 4], 1, i);
  auto marker = [&](int32_t state, int32_t ia, int32_t ib, double da, double db, const double* at) {
    NC_IntersectPoint r;
    NC_IntersectPoint_Init(&r);
    r.point[0] = at[0], r.point[1] = at[1], r.point[2] = at[2];
    r.loop_a = r.loop_b = &l;
    r.index_a = ia, r.index_b = ib, r.dist_a = da, r.dist_b = db;
    r.side_a = state == 0 ? 0 : 2, r.side_b = 2, r.state = state, r.flag = 0;
    return r;
  };
  NC_CurrentTess = t;
  struct Case {
    int32_t mode;
    NC_Facets* facets;
    size_t loops;
  } cases[] = {{1, &t->facets, 0}, {1, nullptr, 1}, {0, &t->facets, 1}};
  for (const Case& c : cases) {
    NC_IntersectPoint rec[2] = {marker(0, 0, 3, 0, 80, p[0]), marker(2, 3, 3, 40, 40, p[0])};
    NC_LoopGroup target;
    NC_LGroup_RemoveLoops(c.mode, t->tool, c.facets, kTol, &l, rec, 2, &target);
    EXPECT_EQ(LiveLoops(&target).size(), c.loops) << c.mode;
  }
  NC_CurrentTess = nullptr;
  NC_Loop_Destroy(&l);
}

bi::MeshBodySpec Joined(bi::MeshBodySpec a, const bi::MeshBodySpec& b) {
  const int p0 = int(a.points.size()), f0 = int(a.faces.size());
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  for (auto t : b.triangles) a.triangles.push_back({t[0] + p0, t[1] + p0, t[2] + p0});
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  for (int f : b.triangleFace) a.triangleFace.push_back(f + f0);
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return a;
}

// Beside the block, an inside-out plate 0.015 thick from z 5: a level through it fails its own
// check; the down strategy's second retry (three steps down) leaves the plate and is accepted.
TEST_F(ZCutDriver, ALevelAcceptedAfterRetriesIsMarkedAndTheToleranceIsBack) {
  NC_Tess* t = Prepare(Joined(bi::MeshBlock({0, 0, 0}, {20, 20, 10}), InsideOut(bi::MeshBlock({40, 0, 5}, {50, 10, 5.015}))),
                       Cutter(0, 2, 0, 0), -1, kTol);
  ASSERT_TRUE(t);
  // In debug mode the retried level's net is drawn as well; it changes nothing.
  for (const char* path : {"/PART/", "/PART/_VXQ_DEBUG/"}) {
    SCOPED_TRACE(path);
    Switches(path);
    if (std::string(path) == "/PART/") GetDebugSwitches().found = 0;
    ScriptGetter g({8, 5.01, 3}, kTol);
    g.tess = t;
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(t->tol, kTol);
    EXPECT_EQ(int(out[0]->retried), 0);
    EXPECT_EQ(int(out[1]->retried), 1);
    EXPECT_EQ(int(out[2]->retried), 0);
    EXPECT_NEAR(double(out[1]->z), 5.01 - 3 * kTol, 1e-12);
    ASSERT_EQ(g.tolAtRetry.size(), 2u);
    EXPECT_NEAR(g.tolAtRetry[1], 1.1 * kTol, 1e-15);
    for (const auto& grp : out) EXPECT_EQ(LiveLoops(grp.get()).size(), 1u);
  }
}

// Two blocks stacked with a gap: the loop of the upper one (level 0) lies in the lower one's
// (level 2) with no level 1 between, which the loop tree flags, so a second pass runs. Without
// a stop the flagged levels are nudged until the getter refuses; a stop asked for as the second
// pass starts ends the cut with -5256 and nothing.
TEST_F(ZCutDriver, AStopInALaterPassLeavesNothing) {
  NC_Tess* t = Prepare(Joined(bi::MeshBlock({-10, -10, 0}, {30, 30, 4}), bi::MeshBlock({0, 0, 7}, {20, 20, 10})), Cutter(0, 2, 0, 0), -1, kTol);
  ASSERT_TRUE(t);
  const EventRecord escape{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0};
  const int32_t saved = SetInterruptMode(1);
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    FlushEvents(everyEvent, 0);
    ScriptGetter g({8, 5.5, 2}, kTol);
    g.onFirst = [&](int n) {
      if (stop && n == 2) {
        ASSERT_EQ(PostEventRecord(escape), noErr);
        NC_ResetStopPoll();
      }
    };
    NC_LoopGroups out;
    EXPECT_EQ(NC_Tess_ZCut_2(t, g, out), stop ? NC_StatusUserStop : NC_StatusGetterFailed);
    EXPECT_GE(g.firsts, 2);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(t->tol, kTol);
  }
  FlushEvents(everyEvent, 0);
  SetInterruptMode(saved);
  NC_ResetStopPoll();
  QDShutdown();
}

std::vector<std::string> gShown;
uint32_t gNow = 0;

// In debug mode the progress text names the level and the previous pass's group count, then
// the smoothing step; outside it the text is left alone.
TEST_F(ZCutDriver, TheProgressTextInDebugMode) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  ProgressDisplayHooks display;
  display.showProgress = [](double, const char* text) { gShown.emplace_back(text); };
  SetProgressDisplayHooks(display);
  InstallUtilityHooks();
  SetTickSource([] { return gNow += 1000; });
  for (bool debug : {false, true}) {
    gShown.clear();
    Switches("/PART/_VXQ_DEBUG/");
    if (!debug) GetDebugSwitches().found = 0;
    CNonPartZGetter g({7, 4}, kTol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
    const auto has = [](const char* s) { return std::find(gShown.begin(), gShown.end(), s) != gShown.end(); };
    EXPECT_EQ(has("00:00"), debug);
    EXPECT_EQ(has("01:00"), debug);
    EXPECT_EQ(has("SMOOTH"), debug);
  }
  SetTickSource(nullptr);
  SetProgressDisplayHooks({});
  UtHookAlert = nullptr;
  UtHookCursorArrow = nullptr;
  UtHookProgress = nullptr;
  UtHookProgressTitle = nullptr;
  UtHookProgressString = nullptr;
  UtHookSpinCursor = nullptr;
}

// "LOOP" dumps the sorted loops instead of cleaning them: every level's group stays empty.
TEST_F(ZCutDriver, TheLoopSwitchLeavesEveryLevelEmpty) {
  NC_Tess* t = Block();
  ASSERT_TRUE(t);
  for (bool loop : {false, true}) {
    Switches(loop ? "/PART/_VXQ_DEBUG/LOOP/" : "/PART/_VXQ_DEBUG/");
    CNonPartZGetter g({7, 4}, kTol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& grp : out) EXPECT_EQ(LiveLoops(grp.get()).size(), loop ? 0u : 1u) << loop;
  }
}

TEST_F(ZCutDriver, ARecordWithoutFacetsGivesAnEmptyGroupPerLevel) {
  NC_Tess t;  // no vertex or facet block
  CNonPartZGetter g({3, 2, 1}, kTol);
  NC_LoopGroups out;
  ASSERT_EQ(NC_Tess_ZCut_2(&t, g, out), 0);
  ASSERT_EQ(out.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(int32_t(out[k]->count), 0);
    EXPECT_EQ(double(out[k]->z), 3.0 - double(k));
  }
}

}  // namespace
