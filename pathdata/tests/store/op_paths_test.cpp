/*
 * Checks which stored path kind an operation uses and how its paths are opened, counted, cleared
 * and rebuilt. The paths are stored in a document opened in a temporary directory, while the
 * operations are fakes: the hooks answer from gOps, so a test must enter its operation there
 * before it calls the functions. A rebuild test stores a source under kind 14, calls RebuildOpPath
 * and compares the result as the compact text that Describe makes. The document must be open
 * before anything is stored and closed before its directory is removed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/wg_test_support.h"

using namespace pathops;

namespace {

// A small operation table standing in for the operations layer.
struct FakeOp {
  // The second half of a stored path's key. Paths are found by kind and slot, not by operation
  // number, so two fakes with the same slot would share their paths.
  int16_t slot = 0;
  // 2 stands for an operation with a generated toolpath; clearing its toolpaths sets 1.
  int32_t status = 2;
  int32_t machine = 0;
  int32_t mopType = 0;
  int32_t cycle = 0;  // drill cycle of kind 0
  bool usesWG = false;
  int16_t wg = 0;
  int16_t cs = 1;
  bool allowsAlt = false;
  double partZeroZ = 0;
  double retract = 0;
  int32_t rlevelSwitch = 0;  // field 283
  int32_t rlevelMode = 0;    // field 284
};
std::map<int16_t, FakeOp> gOps;
// The last status set for each operation, kept apart from gOps so that a test can tell a status
// that was set from one it entered itself.
std::map<int16_t, int32_t> gStatusSet;

// The pointer goes into the map, so it holds only until the entry is erased or gOps is cleared.
const FakeOp* Op(int16_t op) {
  auto it = gOps.find(op);
  return it == gOps.end() ? nullptr : &it->second;
}
bool IsSpecialCycle(int32_t c) { return c == 12 || c == 13 || c == 15; }
bool IsDrill(const FakeOp* o) { return o && o->machine == 0 && o->mopType == 0; }

// An unknown operation gets a neutral answer from each hook. The slot -1 matters most, since it
// keeps the path functions from opening or storing anything for it.
OpAccessHooks FakeHooks() {
  OpAccessHooks h;
  h.getOpDataIndex = [](int16_t op) -> int16_t { return Op(op) ? Op(op)->slot : int16_t(-1); };
  h.getOpStatus = [](int16_t op) { return Op(op) ? Op(op)->status : 0; };
  h.setOpStatus = [](int16_t op, int32_t s) {
    // Recorded before the lookup, so a status set for an operation that is not in the table is
    // seen as well.
    gStatusSet[op] = s;
    if (auto it = gOps.find(op); it != gOps.end()) it->second.status = s;
  };
  h.getOpMachineType = [](int16_t op) { return Op(op) ? Op(op)->machine : 0; };
  // The fallback 5 is neither the drill type 0 nor the thread mill type 3, so an unknown operation
  // is not taken for one of them.
  h.getMOpType = [](int16_t op) { return Op(op) ? Op(op)->mopType : 5; };
  h.isOpStdMillDrill = [](int16_t op) { return IsDrill(Op(op)) && !IsSpecialCycle(Op(op)->cycle); };
  h.isMillThreadOp = [](int16_t op) { return Op(op) && Op(op)->machine == 0 && Op(op)->mopType == 3; };
  // Unlike isOpStdMillDrill this accepts the special cycles too: a drill with cycle 13 is true
  // here and false there.
  h.opIsDrillOrThreadMill = [](int16_t op) {
    return IsDrill(Op(op)) || (Op(op) && Op(op)->machine == 0 && Op(op)->mopType == 3);
  };
  h.opUsesPatternWG = [](int16_t op) { return Op(op) && Op(op)->usesWG; };
  h.getOpPatternWG = [](int16_t op) -> int16_t { return Op(op) ? Op(op)->wg : int16_t(0); };
  h.getOpCS = [](int16_t op) -> int16_t { return Op(op) ? Op(op)->cs : int16_t(0); };
  h.opAllowsAltPath = [](int16_t op) { return Op(op) && Op(op)->allowsAlt; };
  h.getOpPartZeroZ = [](int16_t op) { return Op(op) ? Op(op)->partZeroZ : 0.0; };
  h.getOpRetractPlane = [](int16_t op) { return Op(op) ? Op(op)->retract : 0.0; };
  h.getOpInfoField = [](int16_t op, int32_t code) {
    if (!Op(op)) return 0;
    return code == 283 ? Op(op)->rlevelSwitch : code == 284 ? Op(op)->rlevelMode : 0;
  };
  return h;
}

// Start and end are the same position; a copy at a pattern point has to move both.
CFeature Point(double x, double y, double z = 0) {
  CFeature f;
  f.set_type(kFeatPoint);
  f.init_attributes();
  f.set_start({x, y, z});
  f.set_end({x, y, z});
  return f;
}
CFeature Rapid(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
CFeature CTool(int32_t code) {
  CFeature f;
  return MakeCToolFeature(code, TPt3d{}, f);
}
// The retract level goes into level[0] and the end level into level[1], the order in which
// Describe prints them.
CFeature Levels(double retract, double end) {
  CFeature f = CTool(RLevelCT);
  f.u.ctool.level[0] = retract;
  f.u.ctool.level[1] = end;
  return f;
}

// Compact text of a path: P(x,y) for points, L(r,e) for level markers, S/E for strokes, R for
// rapids (to their end).
std::string Describe(CPath& path) {
  // A point is printed without its z, so a test that cares about the height has to read the
  // element itself.
  std::string s;
  char buf[64];
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    path.get(i, f);
    if (f.type == kFeatPoint) {
      std::snprintf(buf, sizeof buf, "P(%g,%g) ", f.start().x, f.start().y);
    } else if (f.type == kFeatRapid) {
      std::snprintf(buf, sizeof buf, "R(%g,%g,%g) ", f.end().x, f.end().y, f.end().z);
    } else if (f.type == kFeatCTool && f.u.ctool.code == RLevelCT) {
      std::snprintf(buf, sizeof buf, "L(%g,%g) ", f.u.ctool.level[0], f.u.ctool.level[1]);
    } else if (f.type == kFeatCTool) {
      std::snprintf(buf, sizeof buf, "C%d ", int(f.u.ctool.code));
    } else {
      std::snprintf(buf, sizeof buf, "T%d ", int(f.type));
    }
    s += buf;
  }
  // Each piece ends in a blank. The last one is dropped, and an empty path stays an empty text.
  if (!s.empty()) s.pop_back();
  return s;
}

class OpPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvopXXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own buffer,
    // and the directory name is taken from it afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(wgtest::OpenDocument(dir_));
    gOps.clear();
    gStatusSet.clear();
    SetOpAccessHooks(FakeHooks());
  }
  void TearDown() override {
    SetOpAccessHooks(OpAccessHooks{});
    wgtest::CloseDocument();
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that can't be removed does
    // not break the teardown.
    std::filesystem::remove_all(dir_, ec);
  }

  // Stores the elements as the path (kind, slot).
  static void Store(int32_t kind, int16_t slot, const std::vector<CFeature>& elems, int32_t type = 0) {
    // A failed ASSERT leaves only this function and not the calling test, which goes on with the
    // failure recorded.
    CPath p;
    ASSERT_TRUE(p.open_ex(kind, slot, false, 1, type));
    for (const CFeature& f : elems) p.append(f);
    ASSERT_TRUE(p.close());
  }
  static std::string Stored(int32_t kind, int16_t slot) {
    if (!StoredPathExists(int16_t(kind), slot)) return "<none>";
    CPath p;
    if (!p.open(kind, slot)) return "<unopened>";
    return Describe(p);
  }

  std::string dir_;
};

// A thread mill has the two kinds the other way round: toolpath 3 and second path 0. Pattern
// positions are under kind 0 for it and for standard drills, otherwise under 3. The lathe case has
// type 3 as well, but machine 1 keeps it from counting as a thread mill.
TEST_F(OpPathsTest, PathKindsFollowTheOperation) {
  struct Case {
    const char* name;
    FakeOp op;
    int toolpath, second, pattern;
  };
  const std::vector<Case> cases = {
      {"standard mill drill", {.mopType = 0, .cycle = 0}, 0, 3, 0},
      {"drill with a special cycle", {.mopType = 0, .cycle = 13}, 0, 3, 3},
      {"thread mill", {.mopType = 3}, 3, 0, 0},
      {"pocket", {.mopType = 2}, 0, 3, 3},
      {"lathe", {.machine = 1, .mopType = 3}, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOps[1] = c.op;
    gOps[1].slot = 4;
    EXPECT_EQ(GetOpPathKind(1, false), c.toolpath);
    EXPECT_EQ(GetOpPathKind(1, true), c.toolpath);  // no alternate allowed
    EXPECT_EQ(GetOpSecondPathKind(1), c.second);
    EXPECT_EQ(GetOpPatternPathKind(1), c.pattern);
  }
}

// The alternate kind 6 needs three things at once: the caller asks for it, the operation allows
// it, and a path is stored there. If one is missing, the thread mill's usual kind 3 is the answer.
TEST_F(OpPathsTest, AlternatePathOnlyWhenAllowedAndStored) {
  gOps[1] = FakeOp{.slot = 2, .mopType = 3, .allowsAlt = true};
  EXPECT_EQ(GetOpPathKind(1, true), 3);  // allowed, not stored: falls back
  Store(6, 2, {Point(1, 1)});
  EXPECT_EQ(GetOpPathKind(1, true), 6);
  EXPECT_EQ(GetOpPathKind(1, false), 3);
  gOps[1].allowsAlt = false;
  EXPECT_EQ(GetOpPathKind(1, true), 3);
}

TEST_F(OpPathsTest, OpenersNeverCreateAndCountStrokeEnds) {
  gOps[1] = FakeOp{.slot = 3, .mopType = 2};
  CPath none = OpenOpToolpath(1, false);
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(none.count(), 0);
  // The failed open must not leave an empty path behind, which would look like a stored toolpath
  // later.
  EXPECT_FALSE(StoredPathExists(0, 3));
  EXPECT_EQ(CountOpStrokes(1), 0);

  Store(0, 3, {CTool(StrokeEntryCT), CTool(StrokeStartCT), Rapid({0, 0, 0}, {1, 0, 0}), CTool(StrokeEndCT),
               CTool(StrokeStartCT), CTool(StrokeEndCT)});
  // Only the end elements count: the entry and the two starts add nothing, so the six elements
  // give 2.
  EXPECT_EQ(CountOpStrokes(1), 2);
  gOps[1].status = 1;  // no generated toolpath
  EXPECT_EQ(CountOpStrokes(1), 0);
  CPath k3 = OpenOpKind3Path(1);
  EXPECT_FALSE(k3.is_open());
  // The status matters to the stroke count and not to the opener: with status 1 the same path
  // still opens with its six elements.
  CPath tp = OpenOpToolpath(1, false);
  EXPECT_EQ(tp.count(), 6);
  EXPECT_EQ(CountStrokeEnds(tp), 2);

  // No operation: no slot, nothing opened.
  CPath missing = OpenOpToolpath(9, false);
  EXPECT_FALSE(missing.is_open());
}

// Kind 3 is stored beside 0 and 6 in both slots to show that clearing leaves it alone. Both
// operations end with status 1.
TEST_F(OpPathsTest, ClearingRemovesToolpathAndAlternateOnly) {
  gOps[1] = FakeOp{.slot = 5, .mopType = 2};
  gOps[2] = FakeOp{.slot = 6, .mopType = 2};
  for (int16_t slot : {5, 6})
    for (int32_t kind : {0, 3, 6}) Store(kind, slot, {Point(kind, slot)});
  ClearOpToolpaths(std::vector<int16_t>{1, 2});
  for (int16_t slot : {5, 6}) {
    EXPECT_FALSE(StoredPathExists(0, slot));
    EXPECT_FALSE(StoredPathExists(6, slot));
    EXPECT_TRUE(StoredPathExists(3, slot));
  }
  EXPECT_EQ(gStatusSet[1], 1);
  EXPECT_EQ(gStatusSet[2], 1);
}

TEST_F(OpPathsTest, WorkgroupPointsAreLiveOrdinaryPointsAtZeroHeight) {
  const int16_t before = wgtest::CurrentWorkgroup();
  const int16_t wg = wgtest::NewWorkgroupWithPoints(
      {{1, 2, 7}, {3, 4, 0, 0, true}, {5, 6, 1, 1}, {7, 8, -2}});
  ASSERT_GT(wg, 0);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  // Of the four points, the second is left out for its fifth value and the third for its fourth.
  // The first loses its height 7, as the check on z below shows.
  AppendWGPoints(wg, 1, out);
  EXPECT_EQ(Describe(out), "P(1,2) P(7,8)");
  CFeature f;
  out.get(0, f);
  EXPECT_EQ(f.start().z, 0.0);
  EXPECT_EQ(f.end().x, 1.0);
  EXPECT_EQ(int32_t(f.u.std_feat.ref.slot), -1);
  // Reading another workgroup's points must leave the current one as it was.
  EXPECT_EQ(wgtest::CurrentWorkgroup(), before);

  // No points: one POINT at the origin.
  const int16_t empty = wgtest::NewWorkgroupWithPoints({{1, 1, 1, 0, true}});
  CPath out2;
  ASSERT_TRUE(out2.open(2, -1));
  AppendWGPoints(empty, 1, out2);
  EXPECT_EQ(Describe(out2), "P(0,0)");
}

// Each pattern point is added as an offset to every source element: the source (0,0), (1,1) at
// (20,5) becomes (20,5), (21,6). The copies follow the order of the points, and the path stored
// before is replaced, not extended.
TEST_F(OpPathsTest, RebuildRepeatsTheSourceAtEachPatternPoint) {
  const int16_t wg = wgtest::NewWorkgroupWithPoints({{10, 0, 0}, {20, 5, 0}});
  gOps[1] = FakeOp{.slot = 7, .mopType = 0, .usesWG = true, .wg = wg};  // standard drill
  Store(14, 7, {Point(0, 0), Point(1, 1)});
  Store(0, 7, {Point(99, 99)});  // the old drill points
  ASSERT_TRUE(RebuildOpPath(1));
  EXPECT_EQ(Stored(0, 7), "P(10,0) P(11,1) P(20,5) P(21,6)");

  // A thread mill keeps its positions under kind 0 as well; a special-cycle drill under kind 3.
  gOps[2] = FakeOp{.slot = 8, .mopType = 3, .usesWG = true, .wg = wg};
  Store(14, 8, {Point(0, 0)});
  ASSERT_TRUE(RebuildOpPath(2));
  EXPECT_EQ(Stored(0, 8), "P(10,0) P(20,5)");
  gOps[3] = FakeOp{.slot = 9, .mopType = 0, .cycle = 12, .usesWG = true, .wg = wg};
  Store(14, 9, {Point(0, 0)});
  ASSERT_TRUE(RebuildOpPath(3));
  EXPECT_EQ(Stored(3, 9), "P(10,0) P(20,5)");
  EXPECT_EQ(Stored(0, 9), "<none>");
}

// A workgroup without points still yields one point at the origin, so the drill gets one unmoved
// copy. The profile stores the pattern points themselves and not its source, which is why it ends
// as "P(0,0)", or as nothing without a workgroup.
TEST_F(OpPathsTest, RebuildWithoutUsablePatternWorkgroup) {
  const int16_t emptyWG = wgtest::NewWorkgroupWithPoints({});
  struct Case {
    const char* name;
    FakeOp op;
    int32_t kind;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"drill, workgroup without points: one copy at the origin",
       {.slot = 1, .mopType = 0, .usesWG = true, .wg = emptyWG}, 0, "P(1,2) R(1,2,5)"},
      {"drill, workgroup not in the table: the source as it is",
       {.slot = 2, .mopType = 0, .usesWG = true, .wg = 77}, 0, "P(1,2) R(1,2,5)"},
      {"drill, no pattern workgroup: the source as it is", {.slot = 3, .mopType = 0}, 0, "P(1,2) R(1,2,5)"},
      {"profile, no pattern workgroup: nothing stored", {.slot = 4, .mopType = 1}, 3, "<none>"},
      {"profile with a workgroup: its points", {.slot = 5, .mopType = 1, .usesWG = true, .wg = emptyWG}, 3, "P(0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOps[1] = c.op;
    Store(14, c.op.slot, {Point(1, 2), Rapid({1, 2, 0}, {1, 2, 5})});
    // If the old path survived, it would show up as "P(42,42)". The rebuild returns true even when
    // it ends with nothing stored.
    Store(c.kind, c.op.slot, {Point(42, 42)});  // the old path always goes
    ASSERT_TRUE(RebuildOpPath(1));
    EXPECT_EQ(Stored(c.kind, c.op.slot), c.expect);
  }
}

// A single copy is also the final one, so there is no next copy to raise a level for: the end
// level stays 0.5 although the first retract is 1.0.
TEST_F(OpPathsTest, OnePatternPointUsesThePlainRepeatWhateverTheLevels) {
  const int16_t wg = wgtest::NewWorkgroupWithPoints({{10, 0, 0}});
  gOps[1] = FakeOp{.slot = 3, .mopType = 0, .usesWG = true, .wg = wg, .rlevelSwitch = 1, .rlevelMode = 3};
  Store(14, 3, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)});
  ASSERT_TRUE(RebuildOpPath(1));
  EXPECT_EQ(Stored(0, 3), "L(1,0) P(10,0) L(0.2,0.5) P(11,0)");
}

// The first point has its own marker at retract 1.0, the last one ends at 0.5: every copy but
// the final one gets a marker before its last point whose end level is 1.0; none is added
// before first points.
TEST_F(OpPathsTest, RetractLevelsAreRaisedBetweenCopies) {
  // Three points are needed to cover a middle copy, which is neither the first nor the final one
  // and must be raised like the first.
  const int16_t wg = wgtest::NewWorkgroupWithPoints({{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  gOps[1] = FakeOp{.slot = 3, .mopType = 0, .usesWG = true, .wg = wg, .rlevelSwitch = 1, .rlevelMode = 0};
  Store(14, 3, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)});
  ASSERT_TRUE(RebuildOpPath(1));
  EXPECT_EQ(Stored(0, 3),
            "L(1,0) P(10,0) L(0.2,1) P(11,0) "
            "L(1,0) P(20,0) L(0.2,1) P(21,0) "
            "L(1,0) P(30,0) L(0.2,0.5) P(31,0)");
}

// Plain means that the source is repeated without touching its markers. An end level equal to the
// first retract, 1.0 and 1.0, is already plain, while 0.5 below 1.0 is not. In the case with part
// zero 2.5 the first point takes (2.0, 2.5) from the operation, the same as the last point's
// marker, so nothing needs changing.
TEST_F(OpPathsTest, LevelChoiceFollowsTheDrillSettings) {
  struct Case {
    const char* name;
    int32_t sw, mode, cycle;
    double partZeroZ;
    std::vector<CFeature> source;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"levels switched off", 0, 0, 0, -1, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)}, true},
      {"mode 1 ignores levels", 1, 1, 0, -1, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)}, true},
      {"special cycle", 1, 0, 12, -1, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)}, true},
      {"last end above the first retract", 1, 0, 0, -1, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 1.0), Point(1, 0)}, true},
      {"first retract above the last end", 1, 3, 0, -1, {Levels(1.0, 0), Point(0, 0), Levels(0.2, 0.5), Point(1, 0)}, false},
      // Without a marker of its own the first point takes the operation's levels (2.0, part zero).
      {"levels differ from the operation's", 1, 0, 0, -1, {Point(0, 0), Levels(2.0, 0.0), Point(1, 0)}, false},
      {"levels as the operation's", 1, 0, 0, 2.5, {Point(0, 0), Levels(2.0, 2.5), Point(1, 0)}, true},
      {"no points", 1, 0, 0, -1, {Levels(2.0, 0.0)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOps[1] = FakeOp{.slot = 3, .mopType = 0, .cycle = c.cycle, .retract = 2.0, .rlevelSwitch = c.sw, .rlevelMode = c.mode};
    gOps[1].partZeroZ = c.partZeroZ;
    Store(14, 3, c.source);
    CPath s;
    ASSERT_TRUE(s.open(14, 3));
    PointLevels l;
    EXPECT_EQ(UsePlainRepeat(1, s, l), c.plain);
  }
}

// The added marker goes directly before the point and not at the start of the copy, so in the
// second copy it follows the rapid. The first copy gets none.
TEST_F(OpPathsTest, FirstPointWithoutMarkerGetsOneBeforeItInLaterCopies) {
  const int16_t wg = wgtest::NewWorkgroupWithPoints({{10, 0, 0}, {20, 0, 0}});
  gOps[1] = FakeOp{.slot = 3, .mopType = 0, .usesWG = true, .wg = wg, .partZeroZ = 0, .retract = 2.0,
                   .rlevelSwitch = 1};
  Store(14, 3, {Rapid({0, 0, 0}, {0, 0, 3}), Point(0, 0), Levels(1.0, 0.0), Point(1, 0)});
  ASSERT_TRUE(RebuildOpPath(1));
  // The first point takes the operation's levels (2, 0), the last its marker's (1, 0): they
  // differ, and the retract is above the end, so the first copy raises its last point's end to
  // 2 and the final copy restates the first point's levels before it.
  EXPECT_EQ(Stored(0, 3), "R(10,0,3) P(10,0) L(1,2) P(11,0) R(20,0,3) L(2,0) P(20,0) L(1,0) P(21,0)");
}

// The last point's marker need not sit right before it: only the marker is replaced.
TEST_F(OpPathsTest, ReplacedMarkerIsTheOnlyElementLeftOut) {
  PointLevels l;
  l.first = PointLevelHalf{true, 0, false, 2.0, 0.0, -1};
  // The last point is element 3 and its marker element 1, with the rapid between them. The copy
  // drops element 1 and writes the new levels (0.2, 1) right before the point, so the rapid moves
  // ahead of the marker.
  l.last = PointLevelHalf{true, 3, true, 0.2, 1.0, 1};
  CPath s, out;
  ASSERT_TRUE(s.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  for (const CFeature& f : {Point(0, 0), Levels(0.2, 0.5), Rapid({0, 0, 0}, {1, 0, 4}), Point(1, 0)}) s.append(f);
  // Of the two flags only the second is set, so the last point gets a marker and the first point
  // goes without one.
  CopyWithLevels(s, TPt3d{5, 0, 0}, l, false, true, out);
  EXPECT_EQ(Describe(out), "P(5,0) R(6,0,4) L(0.2,1) P(6,0)");
}

TEST_F(OpPathsTest, PatternPathWithoutMotionIsNotStored) {
  gOps[1] = FakeOp{.slot = 4, .mopType = 2};
  Store(3, 4, {Point(1, 1)});
  CPath temp;
  ASSERT_TRUE(temp.open(2, -1));
  // A control element alone is no motion. The call still succeeds and deletes the old pattern
  // path, but stores nothing in its place.
  temp.append(CTool(StrokeStartCT));
  EXPECT_TRUE(StoreOpPatternPath(1, temp));
  EXPECT_FALSE(StoredPathExists(3, 4));
  // No operation: nothing deleted, nothing stored under a negative key.
  CPath pts;
  ASSERT_TRUE(pts.open(2, -1));
  pts.append(Point(1, 1));
  EXPECT_FALSE(StoreOpPatternPath(9, pts));
}

}  // namespace
