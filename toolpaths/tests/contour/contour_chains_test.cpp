// Chains before they are cut: marked runs, the seam test, trimmed ends, the shape record of a
// closed loop, and the small shared helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "platform/os.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/contour/contour_passes.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

// A slot of 0 or more names a line entity and the default -1 leaves the reference without a kind,
// so a test can choose whether features carry an identity. The mark is the value 1 in nibble 0,
// the one SplitChainAtMarks is tested on below.
CFeature LineF(TPt3d a, TPt3d b, int32_t slot = -1, bool marked = false) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  f.u.std_feat.ref = GeoRef{slot, slot >= 0 ? kGeoLine : kGeoNone};
  if (marked) f.set_nibble(0, 1, false);
  return f;
}

// Owns an open path for one scope. The destructor closes it even when a failed ASSERT leaves the
// test early.
struct Temp {
  CPath p;
  Temp() { p.open(2, -1); }
  ~Temp() { p.close(); }
};

class ContourChains : public ContourPartTest {};

TEST_F(ContourChains, MarkedFeaturesSplitAChainIntoItsUnmarkedRuns) {
  struct C {
    std::string name;
    std::vector<bool> marks;
    int32_t split;
    std::vector<std::pair<int32_t, int32_t>> runs;  // source ranges
  };
  // A split of 0 is expected when there is nothing to cut out, and also when just the last feature
  // is marked. With both ends of four marked, features 1 to 2 remain as one run; a mark on the
  // middle one of three leaves two runs of one feature each.
  const std::vector<C> cases = {
      {"no mark", {false, false, false}, 0, {}},
      {"only the last marked", {false, false, true}, 0, {}},
      {"both ends marked", {true, false, false, true}, 1, {{1, 2}}},
      {"a mark in the middle", {false, true, false}, 1, {{0, 0}, {2, 2}}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Temp chain, out;
    for (size_t i = 0; i < c.marks.size(); ++i)
      chain.p.append(LineF({double(i), 0, 0}, {double(i + 1), 0, 0}, -1, c.marks[i]));
    ChainRunTable runs;
    EXPECT_EQ(SplitChainAtMarks(chain.p, out.p, runs), c.split);
    // On a result of 0 the run table and the output path are not looked at, so the test promises
    // nothing about their contents then.
    if (!c.split) continue;
    ASSERT_EQ(runs.size(), c.runs.size());
    int32_t copied = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k].srcFirst, c.runs[k].first);
      EXPECT_EQ(runs[k].srcLast, c.runs[k].second);
      // Ranges include both ends, so a run of n features has a difference of n - 1. Comparing
      // differences checks the length without fixing where the run lies in the output path.
      EXPECT_EQ(runs[k].runLast - runs[k].runFirst, runs[k].srcLast - runs[k].srcFirst);
      copied += runs[k].runLast - runs[k].runFirst + 1;
    }
    // The output holds the runs and nothing else: for the middle mark that is 1 + 1 = 2 of the
    // three features.
    EXPECT_EQ(out.p.count(), copied);
  }
}

TEST_F(ContourChains, AClosedChainIsSmoothlyClosedOnlyAtATangentOrSameEntitySeam) {
  struct C {
    std::string name;
    std::vector<CFeature> features;
    bool closed;
  };
  const TPt3d a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0}, d{0, 10, 0};
  // The cases separate the two ways a seam can pass. At corner a the path arrives along -y and
  // leaves along +x, with references 4 and 1, so both ways fail. Started at (5, 0), the first and
  // last lines are collinear and share slot 1. The third case drops the references, leaving
  // direction alone to decide. The open chain's ends do not meet at all.
  const std::vector<C> cases = {
      {"corner seam between two entities", {LineF(a, b, 1), LineF(b, c, 2), LineF(c, d, 3), LineF(d, a, 4)}, false},
      {"seam inside one entity",
       {LineF({5, 0, 0}, b, 1), LineF(b, c, 2), LineF(c, d, 3), LineF(d, a, 4), LineF(a, {5, 0, 0}, 1)},
       true},
      {"tangent seam without a reference",
       {LineF({5, 0, 0}, b), LineF(b, c), LineF(c, d), LineF(d, a), LineF(a, {5, 0, 0})},
       true},
      {"open", {LineF(a, b, 1), LineF(b, c, 2)}, false},
  };
  for (const C& cs : cases) {
    SCOPED_TRACE(cs.name);
    Temp t;
    for (const CFeature& f : cs.features) t.p.append(f);
    EXPECT_EQ(IsSmoothlyClosed(t.p), cs.closed);
  }
}

TEST_F(ContourChains, TrimmingDropsOnlyTheEndFeaturesMarkedTwo) {
  Temp t;
  for (int i = 0; i < 5; ++i) {
    CFeature f = LineF({double(i), 0, 0}, {double(i + 1), 0, 0});
    // State 2 on features 0, 1 and 4 leaves features 2 and 3, so the trimmed path has two features
    // and starts at x = 2. State 1 stops the trimming from either end.
    f.u.std_feat.state = (i == 0 || i == 1 || i == 4) ? 2 : 1;
    t.p.append(f);
  }
  TrimUnmarkedEnds(t.p);
  ASSERT_EQ(t.p.count(), 2);
  CFeature f;
  t.p.get(0, f);
  EXPECT_NEAR(f.start().x, 2, 1e-12);
  // When the only feature is in state 2, trimming runs the path down to empty.
  Temp all;
  CFeature g = LineF({0, 0, 0}, {1, 0, 0});
  g.u.std_feat.state = 2;
  all.p.append(g);
  TrimUnmarkedEnds(all.p);
  EXPECT_EQ(all.p.count(), 0);
}

TEST_F(ContourChains, AClosedLoopSelectedInsideAnEntityHasEqualFirstAndLastReferences) {
  const std::vector<GeoRef> lines = Rectangle(0, 0, 40, 20);
  // One selected side is enough: the builder is expected to return the whole rectangle as a single
  // shape in the primary geometry and nothing in the secondary.
  Select(lines[1]);
  MakeProcess(1, ContourInfo());
  std::shared_ptr<CProcGeo> primary, secondary;
  MakeProcessProcGeo(1, primary, secondary);
  ASSERT_EQ(primary->GetCount(), 1);
  EXPECT_EQ(secondary->GetCount(), 0);
  // The shape record is read through the derived holder type, so the test stops here if the
  // builder returned another kind of geometry.
  auto* holder = dynamic_cast<CSelShapesProcGeo*>(primary.get());
  ASSERT_NE(holder, nullptr);
  trShapeRec r;
  ASSERT_TRUE(holder->record(0, r));
  EXPECT_TRUE(r.firstGeo == r.lastGeo);
  EXPECT_EQ(holder->GetSide(0), 0);
  Temp path;
  ASSERT_GT(holder->GetPath(0, path.p).count(), 0);
  EXPECT_TRUE(IsSmoothlyClosed(path.p));
}

// The same loop given as a chain that starts at a vertex, with a record that says so, is cut as
// an open chain: its offset is not closed round the seam.
TEST_F(ContourChains, ALoopStartedAtAVertexIsCutOpen) {
  for (bool atVertex : {false, true}) {
    SCOPED_TRACE(atVertex);
    // The framework runs SetUp before the body and TearDown after it, so this order keeps the
    // calls paired while giving each variant a fresh part.
    TearDown();
    SetUp();
    MakeProcess(1, ContourInfo());
    Temp chain;
    const TPt3d a{0, 0, 0}, b{40, 0, 0}, c{40, 20, 0}, d{0, 20, 0};
    if (atVertex) {
      for (auto [p, q, s] : {std::tuple{a, b, 1}, {b, c, 2}, {c, d, 3}, {d, a, 4}}) chain.p.append(LineF(p, q, s));
    } else {
      // The bottom side is split at x = 20, so the same rectangle takes five lines, the first and
      // last both on slot 1.
      for (auto [p, q, s] : {std::tuple{TPt3d{20, 0, 0}, b, 1}, {b, c, 2}, {c, d, 3}, {d, a, 4},
                             {a, TPt3d{20, 0, 0}, 1}})
        chain.p.append(LineF(p, q, s));
    }
    trShapeRec rec = EmptyShapeRec();
    rec.firstGeo = GeoRef{1, kGeoLine};
    rec.lastGeo = GeoRef{atVertex ? 4 : 1, kGeoLine};
    TPt3d start;
    chain.p.first_point(&start, nullptr);
    // Start and end point coincide in both variants, so the points alone cannot tell the open cut
    // from the closed one; the references and the corner at the seam do.
    for (int k = 0; k < 3; ++k) rec.startPt[k] = rec.endPt[k] = (&start.x)[k];
    const int16_t op = BuildChainContourOp(1, chain.p, 0, false, false, false, &rec);
    ASSERT_GT(op, 0);
    EXPECT_EQ(GetOpStoredStatus(op), 2);
    // The cut of a closed loop ends where it started; an open one does not.
    TPt3d first{}, last{};
    bool any = false;
    bool cutting = false;
    // Only moves between compensation on and compensation off count. Anything before or after them
    // would hide whether the cut itself closes.
    for (const CFeature& f : OpPath(op)) {
      if (f.type == kFeatCTool) {
        if (f.u.ctool.code == CRCOnCT) cutting = true;
        if (f.u.ctool.code == CRCOffCT) break;
        continue;
      }
      if (!cutting || !IsMove(f)) continue;
      if (!any) first = f.start();
      last = f.end();
      any = true;
    }
    ASSERT_TRUE(any);
    // The gap is measured in the plane only; a difference in z does not matter.
    const bool meets = std::hypot(first.x - last.x, first.y - last.y) < 1e-6;
    EXPECT_EQ(meets, !atVertex);
  }
}

TEST_F(ContourChains, SmallHelpers) {
  EXPECT_EQ(SwapSide(0), 1);
  EXPECT_EQ(SwapSide(1), 0);
  // Side 2 is on the chain, as the on-chain test below uses it, and has no opposite to swap to.
  EXPECT_EQ(SwapSide(2), 2);
  // Length does not matter, only heading within the tolerance. Opposite vectors are parallel but
  // do not count as the same direction.
  EXPECT_TRUE(IsSameDirection2D({1, 0, 0}, {2, 1e-9, 0}, 1e-6));
  EXPECT_FALSE(IsSameDirection2D({1, 0, 0}, {-1, 0, 0}, 1e-6));
  EXPECT_FALSE(IsSameDirection2D({1, 0, 0}, {0, 1, 0}, 1e-6));

  // The expected capacities follow doubling from 2: three records need 4, the fourth still fits,
  // and six need 8.
  LevelRecordList list(2);
  const LevelRecord a[3] = {{1, 1}, {2, 2}, {3, 3}};
  list.Insert(0, 3, a);
  EXPECT_EQ(list.capacity(), 4);
  const LevelRecord m{9, 9};
  list.Insert(1, 1, &m);  // the later records move up by one
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list[0].z, 1);
  EXPECT_EQ(list[1].z, 9);
  EXPECT_EQ(list[2].z, 2);
  EXPECT_EQ(list[3].z, 3);
  list.Insert(4, 2);  // at the end: appended, zero
  ASSERT_EQ(list.count(), 6);
  EXPECT_EQ(list[5].z, 0);
  EXPECT_EQ(list[5].flags, 0);
  EXPECT_EQ(list.capacity(), 8);
}

}  // namespace

namespace {

// The slots 40, 41 and 50 to 52 cannot be mistaken for places in the path, so the ids 0 to 4 can
// only come from the restamping. Numbering runs on across shapes: the second shape starts at 2,
// not at 0.
TEST_F(ContourChains, RestampingGivesEveryFeatureItsPlaceInTheOldPath) {
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  CPathRgn region(0, -1.0);
  region.begin_shape(false, true);  // a first shape of two features
  region.add(LineF({0, 0, -1}, {1, 0, -1}, 40));
  region.add(LineF({1, 0, -1}, {2, 0, -1}, 41));
  region.end_shape();
  region.begin_shape(true, false);  // then a closed one of three
  region.add(LineF({5, 5, -1}, {6, 5, -1}, 50));
  region.add(LineF({6, 5, -1}, {6, 6, -1}, 51));
  region.add(LineF({6, 6, -1}, {5, 5, -1}, 52));
  region.end_shape();
  RgnContainerAdd(set, region);
  // Kept only to compare addresses: restamping puts a different container into the caller's
  // pointer, and that one is closed at the end.
  CRgnContainer* before = set;
  RestampRegionSet(set);
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set, before);
  ASSERT_EQ(set->regions.size(), 1u);
  CPathRgn& r = *set->regions[0];
  EXPECT_NEAR(r.z(), -1.0, 1e-12);
  ASSERT_EQ(r.shape_count(), 2);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 2; ++i) {
    CPathShape* s = ShapeRecordAt(r, i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->closed, i == 1 ? 1 : 0);
    CFeature f;
    for (int32_t k = s->first; k <= s->last; ++k)
      if (r.path()->get(k, f)) ids.push_back(f.u.std_feat.ref.slot);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  // An index equal to the shape count gives null, so a caller can detect the end.
  EXPECT_EQ(ShapeRecordAt(r, 2), nullptr);
  CloseRgnPath(&set);
}

}  // namespace

namespace {

// Held at namespace scope because the lead hook below captures nothing and has to read its
// settings from here.
LeadSettings gChainLeads;

TEST_F(ContourChains, OnTheChainTheOperationStartsWithEndEntryAndGetsItsDepthPassesOnly) {
  gChainLeads = LeadSettings{};
  gChainLeads.entry.radius = gChainLeads.exit.radius = 2;  // leads a side cut would get
  PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
    out = gChainLeads;
    return true;
  };
  trOpInfo info = ContourInfo();
  info.set(OC::kOneDirection, uint8_t(0));  // zig-zag levels in the path
  MakeProcess(1, info);
  Temp chain;
  chain.p.append(LineF({0, 0, 0}, {10, 0, 0}, 1));
  chain.p.append(LineF({10, 0, 0}, {10, 5, 0}, 2));
  const int16_t op = BuildChainContourOp(1, chain.p, 2, false, false, false, nullptr);
  ASSERT_GT(op, 0);
  const std::vector<CFeature> path = OpPath(op);
  const std::vector<int32_t> codes = Codes(path);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), EndEntryCT);
  // The hook offers leads of radius 2, yet no entry or exit mark may appear, which shows that side
  // 2 leaves them out.
  for (int32_t c : codes) {
    EXPECT_NE(c, StartEntryMark);
    EXPECT_NE(c, StartExitMark);
  }
  // On the chain at -1, then back along it at -2; nothing is offset.
  std::vector<double> zs;
  for (const CFeature& f : path) {
    // Lines that change z are skipped, so plunges and retracts do not add depths.
    if (f.type != kFeatLine || std::fabs(f.start().z - f.end().z) > 1e-9) continue;
    // The distance to the nearer leg, y = 0 or x = 10, must be zero: a start at (10, 5) gives
    // min(5, 0) = 0, while a path offset to one side would not.
    EXPECT_NEAR(std::fmin(std::fabs(f.start().y), std::fabs(f.start().x - 10)), 0, 1e-9);
    // A depth is recorded only when it differs from the last one, so the result {-1, -2} also
    // proves that the first level is finished before the second and not returned to.
    if (zs.empty() || std::fabs(zs.back() - f.start().z) > 1e-9) zs.push_back(f.start().z);
  }
  EXPECT_EQ(zs, (std::vector<double>{-1, -2}));
  trOpInfo r;
  GetOpInfo(&r, op);
  EXPECT_EQ(r.get(OC::kSide), 2);
  EXPECT_EQ(r.get(OC::kDepthCuts), 1);  // the levels are in the path
}

TEST_F(ContourChains, ATiltedToolAxisWithATipRadiusAlertsAndLeavesTheOperationEmpty) {
  qvi_SetSilent(0);
  // Clearing the log first makes the count of one message below belong to this test alone.
  OSKClearMessageBoxLog();
  // An operation system turned 30 degrees about X: its tool axis leaves the chain's plane.
  trMatrix turned;
  // The last two arguments are the sine and cosine of 30 degrees.
  RotationMatrix(turned, TPt3d{1, 0, 0}, 0.5, std::sqrt(3.0) / 2);
  const int16_t tilted = NewCSFromMatrix(turned, 1, "Tilted");
  ASSERT_GT(tilted, 0);
  SetCurOpCS(uint16_t(tilted));
  // The path system stays on the fixture's own while the operation system is tilted; the
  // difference between the two is what the build has to notice.
  SetCurPathCS(uint16_t(cs_));
  MakeProcess(1, ContourInfo());
  Temp chain;
  chain.p.append(LineF({0, 0, 0}, {10, 0, 0}, 1));
  const int16_t op = BuildChainContourOp(1, chain.p, 0, false, false, false, nullptr);
  // The operation is still created, but with stored status 1 where the successful build above
  // stores 2, and with an empty path. The message must contain its number so the user can find it.
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStoredStatus(op), 1);
  EXPECT_TRUE(OpPath(op).empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(std::to_string(op)), std::string::npos);
  OSKClearMessageBoxLog();
}

}  // namespace
