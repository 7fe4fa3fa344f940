/*
 * Feeds hand-made lines through the pass writers, the tilt-limit split and the pass array, and
 * checks the elements that come out. The writer tests put lines into the one element path shared
 * by all passes of a set, close them off as a pass, run a writer and read the target path back.
 * Tolerances, heights and options are set through free functions rather than held by the fixture,
 * so they outlast a test and are set again before each one.
 */
#include "toolpaths/surfacepasses/surface_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"

namespace {

struct Seg {
  double u0, z0, u1, z1;
  uint32_t attr;
};

// The stored line is in plane coordinates: u goes into x and the height z into y. The writer turns
// this into space, so on the plane y = 2 a point (u, z) = (1, 0) comes out as (1, 2, 0).
CFeature PlaneLine(const Seg& s) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(TPt3d{s.u0, s.z0, 0});
  f.set_end(TPt3d{s.u1, s.z1, 0});
  f.u.std_feat.attr = int32_t(s.attr);
  return f;
}

// kHeld has both the 256 and the 512 bit set, plus the two lowest bits, so testing one bit alone
// does not tell a held piece from a cutting or non-cutting one.
constexpr uint32_t kCut = 256, kNonCut = 512, kHeld = 0x303;

class Passes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVSPathSet(&set_, 1, 0.01, 0);
    SetGapTolerance(0.01);
    SetPathTolerance(0.0001);
    SetSurfaceLinkHeight(5);
    SetSurfaceStartHeight(10);
    SetEntryMovesOn(false);
    SetSurfacePassOptions(SurfacePassOptions{});
    ASSERT_TRUE(target_.open(2, -1));
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
  }
  void TearDown() override {
    FreeVSPathSet(&set_);
    target_.close();
    SetSurfacePassOptions(SurfacePassOptions{});
    SetSurfaceLinkHeight(0);
    SetSurfaceStartHeight(0);
  }
  // A plane at y = offset along +X.
  VSPlanePath* AddPlane(double y, const std::vector<Seg>& segs) {
    VSPlanePath* p = NewVSPlanePath(&set_, 0, 1, 0.01);
    p->planePoint[1] = y;
    p->lineDirection[0] = 1;
    for (const Seg& s : segs) set_.path.append(PlaneLine(s));
    // The pass owns the range from first to the current end of the shared path, so its lines must
    // all be appended before the next pass is made.
    p->count = set_.path.count() - p->first;
    AppendPass(&set_, set_.count, p);
    return p;
  }
  // The written elements: type, ends, CTOOL code.
  struct Out {
    int32_t type;
    TPt3d s, e;
    int32_t code;
    int link;
  };
  std::vector<Out> Written() {
    std::vector<Out> out;
    for (int32_t i = 0; i < target_.count(); ++i) {
      CFeature f;
      target_.get(i, f);
      // The marker code shares a union with the data of other elements, so it is read for
      // kFeatCTool elements and set to 0 for the rest.
      out.push_back({f.type, f.start(), f.end(), f.type == kFeatCTool ? f.u.ctool.code : 0, f.nibble(3)});
    }
    return out;
  }
  // The pass elements (link kind 1 lines) only.
  std::vector<Out> PassLines() {
    std::vector<Out> out;
    for (const Out& o : Written())
      if (o.type == kFeatLine && o.link == 1) out.push_back(o);
    return out;
  }
  VSPathSet set_;
  CPath target_;
  trOpInfo info_;
};

TEST_F(Passes, ZigZagOverAnEmptyMiddlePassStillAlternates) {
  SurfacePassOptions o;
  o.alternate = true;
  SetSurfacePassOptions(o);
  AddPlane(0, {{0, 0, 1, 0, kCut}});
  // The empty pass must not use up a turn. If it did, the order would be reversed, forwards,
  // reversed, and the last line would run the same way as the first.
  AddPlane(1, {});
  AddPlane(2, {{0, 0, 1, 0, kCut}});
  WritePasses(&set_, target_, info_, 1, 0);
  const std::vector<Out> lines = PassLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].s.x - lines[0].e.x, 1, 1e-12);   // first reversed
  EXPECT_NEAR(lines[1].e.x - lines[1].s.x, 1, 1e-12);   // third forwards
  EXPECT_NEAR(lines[1].s.y, 2, 1e-12);
}

TEST_F(Passes, ApproachEntryMarkersAndLinksAroundThePasses) {
  ASSERT_EQ(GetOpInfoSetting(info_, 1), 0);
  // A gap wider than the link tolerance inside the first pass; the second pass starts where the
  // first one ends (no moves between them but the entry markers).
  AddPlane(0, {{0, 0, 1, 0, kCut}, {1.5, 0, 2, 0, kCut}, {2, 0, 3, 1, kCut}});
  AddPlane(1, {{0, 0, 1, 0, kCut}});
  WritePasses(&set_, target_, info_, 1, 0);
  const std::vector<Out> w = Written();
  std::vector<int32_t> types;
  // Adding 1000 to marker codes keeps them apart from element types, so one list can show the
  // order of both.
  for (const Out& o : w) types.push_back(o.type == kFeatCTool ? 1000 + o.code : o.type);
  const std::vector<int32_t> want = {
      1000 + StartEntryCT, kFeatLine, 1000 + EndEntryCT,  // approach from the start height
      kFeatLine,                                          // first piece
      kFeatRapid, kFeatRapid, 1000 + StartEntryCT, kFeatLine, 1000 + EndEntryCT,  // link over the gap
      kFeatLine, kFeatLine,                                                        // the rest of the pass
      1000 + ConnectStartCT, 1000 + ConnectEndCT,                                  // entry moves off
      kFeatLine};
  EXPECT_EQ(types, want);
  // Element 1 is the approach line between its two markers. Elements 4 and 5 are the rapids over
  // the gap from 1 to 1.5: up to height 5, then across. The line at 7 leads back to the path.
  EXPECT_NEAR(w[1].s.z, 10, 1e-12);
  EXPECT_NEAR(w[4].e.z, 5, 1e-12);   // up to the link height
  EXPECT_NEAR(w[5].e.x, 1.5, 1e-12);
}

TEST_F(Passes, AnElementStartingWhereThePathEndsGetsNoLink) {
  // The second line starts at (1, 0), exactly where the first ends, so the distance to bridge is
  // zero and the lines follow each other directly.
  AddPlane(0, {{0, 0, 1, 0, kCut}, {1, 0, 2, 1, kCut}});
  bool written = false;
  WritePass(*set_.passes[0], target_, &info_, 1, 0, &written, false);
  EXPECT_TRUE(written);
  const std::vector<Out> w = Written();
  ASSERT_EQ(w.size(), 5u);  // approach (3), two lines
  EXPECT_EQ(w[3].type, kFeatLine);
  EXPECT_EQ(w[4].type, kFeatLine);
}

TEST_F(Passes, LinksBelowTheLastPointRunAtTheLinkHeight) {
  SetSurfaceLinkHeight(-1);
  AddPlane(0, {{0, 0, 1, 0, kCut}, {1.5, 0, 2, 0, kCut}});
  bool written = false;
  WritePass(*set_.passes[0], target_, &info_, 1, 0, &written, false);
  const std::vector<Out> w = Written();
  // Three approach elements, the first line, three link moves and the second line make eight.
  ASSERT_EQ(w.size(), 8u);
  // With the link height at -1 and the path at 0, the link goes down, across to 1.5 and back up.
  // These moves are lines, where a link height above the path gives rapids.
  for (int k = 4; k < 7; ++k) EXPECT_EQ(w[size_t(k)].type, kFeatLine) << k;
  EXPECT_NEAR(w[4].e.z, -1, 1e-12);
  EXPECT_NEAR(w[5].e.x, 1.5, 1e-12);
  EXPECT_NEAR(w[6].e.z, 0, 1e-12);
}

TEST_F(Passes, HeldRunsByTheKeepOptionsAndGaps) {
  struct Case {
    const char* name;
    std::vector<Seg> segs;
    bool keep;
    double covered;  // length in u of what is written (the buffer may merge lines)
  };
  // With keepHeld clear, a held run survives when it joins the cuts on both sides. In the fourth
  // case the gap from 1 to 1.5 breaks that, so 1 + 1 = 2 is covered; with keepHeld set the held
  // half comes back and gives 2.5.
  const Case cases[] = {
      {"held only, keep clear", {{0, 0, 1, 0, kHeld}, {1, 0, 2, 0, kHeld}}, false, 0},
      {"held only, keep set", {{0, 0, 1, 0, kHeld}, {1, 0, 2, 0, kHeld}}, true, 2},
      {"held between cuts, no gap", {{0, 0, 1, 0, kCut}, {1, 0, 2, 0.5, kHeld}, {2, 0.5, 3, 0, kCut}}, false, 3},
      {"held between cuts, a gap", {{0, 0, 1, 0, kCut}, {1.5, 0, 2, 0.5, kHeld}, {2, 0.5, 3, 0, kCut}}, false, 2},
      {"held between cuts, a gap, keep set", {{0, 0, 1, 0, kCut}, {1.5, 0, 2, 0.5, kHeld}, {2, 0.5, 3, 0, kCut}}, true, 2.5},
      {"non-cutting pieces are left out", {{0, 0, 1, 0, kCut}, {1, 0, 2, 0, kNonCut}, {2, 0, 3, 0, kCut}}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is emptied for each case, but the path set keeps growing, so the case writes its
    // own pass p and not the whole set.
    target_.clear();
    SurfacePassOptions o;
    o.keepHeld = c.keep;
    SetSurfacePassOptions(o);
    VSPlanePath* p = AddPlane(0, c.segs);
    bool written = false;
    WritePass(*p, target_, &info_, 1, 0, &written, false);
    EXPECT_EQ(written, c.covered > 0);
    double covered = 0;
    // Summing lengths in u gives the same result whether neighbouring lines were merged or not,
    // which a count of elements would not.
    for (const Out& w : PassLines()) covered += std::fabs(w.e.x - w.s.x);
    EXPECT_NEAR(covered, c.covered, 1e-9);
  }
}

TEST_F(Passes, AToolAxisLinePastTheTiltLimitHalfwayIsSplit) {
  VSPlanePath* p = NewVSPlanePath(&set_, 0, 1, 0.01);
  CFeature f;
  f.set_type(kFeatLineIJK);
  f.set_start(TPt3d{0, 0, 0});
  f.set_end(TPt3d{2, 0, 0});
  // The axis swings from X to Y, a quarter turn over u from 0 to 2, so it reaches the limit of 45
  // degrees at u = 1.
  f.set_start_ijk(TPt3d{1, 0, 0});
  f.set_end_ijk(TPt3d{0, 1, 0});
  f.u.std_feat.attr = 256;
  set_.path.append(f);
  CFeature beyond(f);
  beyond.set_start_ijk(TPt3d{0, 1, 0});  // wholly past the limit: left out
  set_.path.append(beyond);
  p->count = 2;
  AppendPass(&set_, 0, p);
  ASSERT_EQ(SplitAtTiltLimit(&set_, M_PI / 4, 0), 0);
  // The first line became two and the second was dropped, so the count is 2 again, although the
  // elements are not the ones put in.
  ASSERT_EQ(p->count, 2);
  CFeature a, b;
  set_.path.get(p->first, a);
  set_.path.get(p->first + 1, b);
  EXPECT_NEAR(a.end().x, 1, 1e-9);
  EXPECT_NEAR(b.start().x, 1, 1e-9);
  EXPECT_NEAR(b.end().x, 2, 1e-12);
  EXPECT_EQ(FeatureAttr(a), 256u);
  // The half past the limit stays in the pass, marked as non-cutting.
  EXPECT_EQ(FeatureAttr(b), 512u);
  EXPECT_NEAR(AxisTiltAngle(a.end_ijk(), TPt3d{1, 0, 0}), M_PI / 4, 1e-6);
}

TEST_F(Passes, TheSimpleWriterMarksLinkKindsAndMakesNoMoves) {
  AddPlane(0, {{0, 0, 1, 0, kCut}, {1, 0, 2, 0, kHeld}, {2, 0, 3, 0, kNonCut}, {4, 0, 5, 0, kCut}});
  WritePassesSimple(&set_, target_, 1, 0, false, false);
  std::vector<int> kinds;
  // Any element that is not a line would show as -1, so the comparison also proves that the gap
  // from 3 to 4 got no link or marker.
  for (const Out& o : Written()) kinds.push_back(o.type == kFeatLine ? o.link : -1);
  // The held run before a kind-2 piece takes link kind 5; every piece its own kind; no moves.
  EXPECT_EQ(kinds, (std::vector<int>{1, 5, 2, 1}));
}

TEST_F(Passes, ThePassArrayGrowsFromItsStartAndReverses) {
  VSPathSet s;
  InitVSPathSet(&s, 1, 0.01, 5);
  EXPECT_EQ(s.capacity, 5);
  EXPECT_EQ(s.count, 0);
  std::vector<VSPlanePath*> made;
  for (int i = 0; i < 6; ++i) {
    // The second argument is true for the first pass alone, which is the one whose run is checked
    // below.
    made.push_back(NewVSPlanePath(&s, i == 0, 1, 0.01));
    ASSERT_TRUE(AppendPass(&s, s.count, made.back()));
  }
  // The set starts with room for 5, so the sixth append has to grow the array, and the earlier
  // passes must survive the move.
  EXPECT_EQ(s.capacity, 32);
  ReversePassOrder(&s);
  EXPECT_EQ(s.passes[0], made[5]);
  EXPECT_EQ(s.passes[5], made[0]);
  EXPECT_NE(made[0]->run, nullptr);  // curve mode
  FreeVSPathSet(&s);
}

}  // namespace
