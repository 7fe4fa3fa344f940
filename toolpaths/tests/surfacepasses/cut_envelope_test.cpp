#include "toolpaths/surfacepasses/cut_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "services/surface_warning.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/interval_tree.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/surfacepasses/envelope_cuts.h"

namespace {

struct El {
  double u0, z0, u1, z1;
  int32_t face;
};

class Envelope : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitCutBuffers(), 0);
    SetGapTolerance(0.01);  // link tolerance 1e-4
    SetSurfaceMode(0);
    ClearSurfaceWarning();
    InitVSPathSet(&set_, 1, 0.01, 0);
  }
  void TearDown() override {
    FreeVSPathSet(&set_);
    FreeCutBuffers();
    SetSurfaceMode(0);
    ClearSurfaceWarning();
    SetCrossingRealloc(nullptr);
    SetIdListRealloc(nullptr);
  }
  VSCutList Fill(const std::vector<VSCut>& cuts, IntervalNode* tree = nullptr) {
    VSCutList l;
    const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    OpenCutList(&l, p, d, 0, 0);
    VSToleranceSet tol;
    for (double& t : tol.tol) t = 0.01;
    EXPECT_EQ(AddCutsIndexed(&l, int32_t(cuts.size()), cuts.data(), -1e6, nullptr, tol, tree), 0);
    return l;
  }
  std::vector<El> Plane(int32_t k) {
    std::vector<El> out;
    const VSPlanePath* p = set_.passes[k];
    for (int32_t i = 0; i < p->count; ++i) {
      CFeature f;
      set_.path.get(p->first + i, f);
      out.push_back({f.start().x, f.start().y, f.end().x, f.end().y, FeatureFace(f)});
    }
    return out;
  }
  std::vector<El> Trace(const std::vector<VSCut>& cuts) {
    VSCutList l = Fill(cuts);
    VSCutRun run;
    EXPECT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), 0);
    CloseCutList(&l);
    return Plane(set_.count - 1);
  }
  VSPathSet set_;
};

void ExpectEls(const std::vector<El>& got, const std::vector<El>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].u0, want[i].u0, 1e-12) << i;
    EXPECT_NEAR(got[i].z0, want[i].z0, 1e-12) << i;
    EXPECT_NEAR(got[i].u1, want[i].u1, 1e-12) << i;
    EXPECT_NEAR(got[i].z1, want[i].z1, 1e-12) << i;
    EXPECT_EQ(got[i].face, want[i].face) << i;
  }
}

// The walk's edge cases, each a small list of chords and the elements it must give (face -2 the
// vertical links).
TEST_F(Envelope, TableOfSmallCutLists) {
  struct Case {
    const char* name;
    std::vector<VSCut> cuts;
    std::vector<El> want;
  };
  const Case cases[] = {
      {"same start: the higher", {Cut(0, 0, 1, 0, 256, 1), Cut(0, 1, 1, 1, 256, 2)}, {{0, 1, 1, 1, 2}}},
      {"same start and height: the steeper",
       {Cut(0, 0, 1, 0, 256, 1), Cut(0, 0, 1, 1, 256, 2)},
       {{0, 0, 1, 1, 2}}},
      {"starts above the middle: piece, link up, upper item",
       {Cut(0, 0, 2, 0, 256, 1), Cut(1, 1, 3, 1, 256, 2)},
       {{0, 0, 1, 0, 1}, {1, 0, 1, 1, -2}, {1, 1, 3, 1, 2}}},
      {"crossing chords: leave the lower at the crossing",
       {Cut(0, 2, 2, 0, 256, 1), Cut(0, 0.5, 2, 2.5, 256, 2)},
       {{0, 2, 0.75, 1.25, 1}, {0.75, 1.25, 2, 2.5, 2}}},
      {"end of an item onto a lower spanning one: link down",
       {Cut(0, 0, 3, 0, 256, 1), Cut(0, 1, 1, 1, 256, 2)},
       {{0, 1, 1, 1, 2}, {1, 1, 1, 0, -2}, {1, 0, 3, 0, 1}}},
      {"a gap wider than the link tolerance: no link",
       {Cut(0, 0, 1, 0, 256, 1), Cut(1.5, 1, 2, 1, 256, 2)},
       {{0, 0, 1, 0, 1}, {1.5, 1, 2, 1, 2}}},
      {"a gap within the link tolerance: a link",
       {Cut(0, 0, 1, 0, 256, 1), Cut(1 + 5e-5, 1, 2, 1, 256, 2)},
       {{0, 0, 1, 0, 1}, {1, 0, 1 + 5e-5, 1, -2}, {1 + 5e-5, 1, 2, 1, 2}}},
      {"an item wholly below another is never walked",
       {Cut(0, 2, 4, 2, 256, 1), Cut(1, 0, 3, 1, 256, 2)},
       {{0, 2, 4, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEls(Trace(c.cuts), c.want);
  }
}

// Two faces meeting along the pass line (a tangent seam) hand over the same chords, one face's
// heights a rounding lower at a joint. Which face the walk follows must not hang on that rounding
// (in another unit system it falls the other way): the first item stays, in both forms of the
// walk, while a real rise beyond the margin still wins.
TEST_F(Envelope, TheSameChordsOfTwoFacesARoundingApartAreWalkedAlongTheFirst) {
  const double lo = std::nextafter(5.0, 0.0);
  struct Case {
    const char* name;
    std::vector<VSCut> cuts;
    std::vector<El> want;
  };
  const Case cases[] = {
      {"onto the next chord at an end",
       {Cut(0, 5, 1, 5, 256, 1), Cut(1, 5, 2, 5.003, 256, 1), Cut(2, 5.003, 3, 5.001, 256, 1),
        Cut(0, 5, 1, 5, 256, 2), Cut(1, lo, 2, 5.003, 256, 2), Cut(2, 5.003, 3, 5.001, 256, 2)},
       {{0, 5, 1, 5, 1}, {1, 5, 2, 5.003, 1}, {2, 5.003, 3, 5.001, 1}}},
      {"the next item after a gap",
       {Cut(0, 5, 1, 5, 256, 1), Cut(2, 5, 3, 5.003, 256, 1), Cut(2, lo, 3, 5.003, 256, 2)},
       {{0, 5, 1, 5, 1}, {2, 5, 3, 5.003, 1}}},
      {"climbing from a lower item",
       {Cut(0, 4, 3, 4, 256, 3), Cut(1, 5, 2, 5.003, 256, 1), Cut(1, lo, 2, 5.003, 256, 2)},
       {{0, 4, 1, 4, 3}, {1, 4, 1, 5, -2}, {1, 5, 2, 5.003, 1}, {2, 5.003, 2, 4, -2}, {2, 4, 3, 4, 3}}},
      {"a rise beyond the margin is taken",
       {Cut(0, 5, 1, 5, 256, 1), Cut(2, 5, 3, 5.003, 256, 1), Cut(2, 5, 3, 5.003 + 1e-9, 256, 2)},
       {{0, 5, 1, 5, 1}, {2, 5, 3, 5.003 + 1e-9, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEls(Trace(c.cuts), c.want);
    IntervalNode* tree = nullptr;
    ASSERT_EQ(NewIntervalNode(&tree, 0, 0), 0);
    ASSERT_EQ(SubdivideIntervalNode(tree, 4), 0);
    ResetIntervalTree(tree, 0, 3);
    VSCutList l = Fill(c.cuts, tree);
    VSCutRun run;
    ASSERT_EQ(TraceCutEnvelopeIndexed(run, &set_, &l, tree, nullptr), 0);
    CloseCutList(&l);
    FreeIntervalTree(tree);
    ExpectEls(Plane(set_.count - 1), c.want);
  }
}

TEST_F(Envelope, LinkKindByModeAndWords) {
  auto el = [](double z, uint32_t attr) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(TPt3d{0, z, 0});
    f.set_end(TPt3d{1, z, 0});
    f.u.std_feat.attr = int32_t(attr);
    return f;
  };
  constexpr uint32_t kHeld = 0x303, kCut = 0x100, kNonCut = 0x200;
  struct Case {
    int32_t mode;
    uint32_t lower, upper, want;
  };
  const Case cases[] = {
      {3, kCut, kCut | 0x1000, 256},   {3, kCut, kCut | 0x2000, 512},  {4, kCut, kCut | 0x3000, 512},
      {4, kCut, kHeld, 771},           {5, kCut, kCut | 0x400, 515},   {10, kCut, kNonCut, 512},
      {3, kHeld, kHeld, 771},          {3, kCut, kCut, 256},           {3, kCut, kNonCut, 512},
      {9, kNonCut, kCut, 512},         {7, kCut, kHeld, 256},          {7, kNonCut, kHeld, 512},
      {8, kCut, kNonCut, 512},         {8, kCut, kHeld, 512},          {8, kNonCut, kHeld, 256},
      {6, kCut, kNonCut, 256},
  };
  for (const Case& c : cases) {
    SetSurfaceMode(c.mode);
    // The upper side is the higher one at the joint, whichever of the two comes first.
    EXPECT_EQ(LinkKind(el(0, c.lower), el(1, c.upper)), c.want) << c.mode << " " << c.lower << " " << c.upper;
    EXPECT_EQ(LinkKind(el(1, c.upper), el(0, c.lower)), c.want) << c.mode << " " << c.lower << " " << c.upper;
  }
}

TEST_F(Envelope, AHeldPieceAboveGivesTheLinkWord771InMode4) {
  SetSurfaceMode(4);
  VSCutList l = Fill({Cut(0, 0, 2, 0, 256, 1), Cut(1, 1, 3, 1, 0x303, 2)});
  VSCutRun run;
  ASSERT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), 0);
  CloseCutList(&l);
  CFeature link;
  ASSERT_EQ(set_.passes[0]->count, 3);
  set_.path.get(1, link);
  EXPECT_EQ(FeatureFace(link), -2);
  EXPECT_EQ(FeatureAttr(link), 771u);
}

TEST_F(Envelope, ANarrowSlotIsBridgedWhereTheFiltersApply) {
  const std::vector<VSCut> slot = {Cut(0, 1, 1, 1, 256, 1), Cut(1, 0, 1 + 5e-5, 0, 256, 2),
                                   Cut(1 + 5e-5, 1, 2, 1, 256, 3)};
  // Mode 4: no filters, the slot stays with its two links.
  SetSurfaceMode(4);
  EXPECT_EQ(Trace(slot).size(), 5u);
  EXPECT_EQ(PendingSurfaceWarning(), 0);
  SetSurfaceMode(3);
  NoteSurfaceWarning(-5255);  // an earlier code is kept
  ExpectEls(Trace(slot), {{0, 1, 1, 1, 1}, {1, 1, 1 + 5e-5, 1, 1}, {1 + 5e-5, 1, 2, 1, 3}});
  EXPECT_EQ(PendingSurfaceWarning(), -5255);
  ClearSurfaceWarning();
  Trace(slot);
  EXPECT_EQ(PendingSurfaceWarning(), -5277);
  // A slot wider than the link tolerance is a real slot.
  ClearSurfaceWarning();
  EXPECT_EQ(Trace({Cut(0, 1, 1, 1, 256, 1), Cut(1, 0, 1.2, 0, 256, 2), Cut(1.2, 1, 2, 1, 256, 3)}).size(), 5u);
  EXPECT_EQ(PendingSurfaceWarning(), 0);
}

TEST_F(Envelope, ShortSegmentsOfAValleyAreMergedAndAPeakIsNot) {
  SetSurfaceMode(3);
  ExpectEls(Trace({Cut(0, 0.002, 0.1, 0, 256, 1), Cut(0.1, 0, 0.25, 0.002, 256, 2)}), {{0, 0.002, 0.25, 0.002, 2}});
  EXPECT_EQ(Trace({Cut(0, 0, 0.1, 0.002, 256, 1), Cut(0.1, 0.002, 0.2, 0, 256, 2)}).size(), 2u);
  // Too deep a valley for the threshold (1.33 x the tolerance) stays.
  EXPECT_EQ(Trace({Cut(0, 0.05, 0.1, 0, 256, 1), Cut(0.1, 0, 0.2, 0.05, 256, 2)}).size(), 2u);
  // Kind 2 next to kind 1 is never merged.
  EXPECT_EQ(Trace({Cut(0, 0.002, 0.1, 0, 256, 1), Cut(0.1, 0, 0.2, 0.002, 512, 2)}).size(), 2u);
}

TEST_F(Envelope, AStopEndsTheTraceAndLeavesThePlaneEmpty) {
  VSCutList l = Fill({Cut(0, 0, 1, 0), Cut(1, 1, 2, 1)});
  VSCutRun run;
  EXPECT_EQ(TraceCutEnvelope(run, &set_, &l, [] { return true; }), -5256);
  CloseCutList(&l);
  ASSERT_EQ(set_.count, 1);
  EXPECT_EQ(set_.passes[0]->count, 0);
  EXPECT_EQ(set_.path.count(), 0);
}

void* Refuse(void*, size_t) { return nullptr; }

// More candidates ahead of one item than the crossing array holds, and no room to grow it: the
// trace ends with -5263 instead of walking on without a crossing (and gouging the face above).
TEST_F(Envelope, ACrossingArrayThatCannotGrowEndsTheTrace) {
  std::vector<VSCut> cuts{Cut(0, 0, 2000, 0, 256, 1)};
  for (int k = 0; k < kCrossingEntries + 1; ++k) cuts.push_back(Cut(k + 0.5, 1, k + 0.6, 1, 256, 2));
  SetCrossingRealloc(Refuse);
  VSCutList l = Fill(cuts);
  VSCutRun run;
  EXPECT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), -5263);
  EXPECT_EQ(set_.path.count(), 0);
  // With room to grow the same list is walked: every raised item is climbed.
  SetCrossingRealloc(nullptr);
  for (int32_t i = 0; i < l.count; ++i) l.items[i].t0 = 0, l.items[i].t1 = 1;
  EXPECT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), 0);
  CloseCutList(&l);
  EXPECT_GE(CrossingCapacity(), 2000);
  int raised = 0;
  for (const El& e : Plane(1)) raised += e.face == 2;
  EXPECT_EQ(raised, kCrossingEntries + 1);
}

void* RefuseGrowth(void* block, size_t bytes) { return block ? nullptr : std::realloc(block, bytes); }

// The indexed walk asks the tree through a query list of its own. When that list cannot be had
// the trace ends with -5262 before it writes anything; when it cannot grow for a query, with
// -5262 and nothing of the plane in the set's path.
TEST_F(Envelope, TheIndexedTraceEndsWith5262WhenItsQueryListCannotBeHad) {
  std::vector<VSCut> cuts{Cut(0, 0, 2000, 0, 256, 1)};
  for (int k = 0; k < 600; ++k) cuts.push_back(Cut(k + 0.5, 1, k + 0.6, 1, 256, 2));
  struct Case {
    const char* name;
    IdListRealloc grow;
    int16_t want;
    int32_t planes;  // plane paths in the set afterwards
  };
  const Case cases[] = {{"no list at all", Refuse, -5262, 0},
                        {"a list of 500 that cannot grow for 601 ids", RefuseGrowth, -5262, 1},
                        {"the C library's", nullptr, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeVSPathSet(&set_);
    InitVSPathSet(&set_, 1, 0.01, 0);
    IntervalNode* tree = nullptr;
    ASSERT_EQ(NewIntervalNode(&tree, 0, 2048), 0);
    ASSERT_EQ(SubdivideIntervalNode(tree, 6), 0);
    VSCutList l = Fill(cuts, tree);
    VSCutRun run;
    SetIdListRealloc(c.grow);
    EXPECT_EQ(TraceCutEnvelopeIndexed(run, &set_, &l, tree, nullptr), c.want);
    SetIdListRealloc(nullptr);
    CloseCutList(&l);
    FreeIntervalTree(tree);
    EXPECT_EQ(set_.count, c.planes);
    if (c.want != 0) {
      EXPECT_EQ(set_.path.count(), 0);
      if (set_.count > 0) {
        EXPECT_EQ(set_.passes[0]->count, 0);
      }
    } else {
      int raised = 0;
      for (const El& e : Plane(0)) raised += e.face == 2;
      EXPECT_EQ(raised, 600);
    }
  }
}

// Oracle: the largest height of the chords over u, by brute force.
double BruteUpper(const std::vector<VSCut>& cuts, double u, bool* covered) {
  double best = -1e300;
  *covered = false;
  for (const VSCut& c : cuts) {
    const double lo = std::min(c.u0, c.u1), hi = std::max(c.u0, c.u1);
    if (u < lo || u > hi) continue;
    *covered = true;
    best = std::max(best, c.z0 + (u - c.u0) * (c.z1 - c.z0) / (c.u1 - c.u0));
  }
  return best;
}

void CheckAgainstBruteForce(const std::vector<VSCut>& cuts, const std::vector<El>& els) {
  // Every cut piece lies on the upper envelope (inside it: at a vertical step the envelope has
  // two heights).
  for (const El& e : els) {
    if (e.face == -2) continue;
    ASSERT_LT(e.u0, e.u1 + 1e-12);
    for (int k = 1; k < 8; ++k) {
      const double u = e.u0 + (e.u1 - e.u0) * k / 8;
      bool covered;
      const double z = BruteUpper(cuts, u, &covered);
      ASSERT_TRUE(covered) << u;
      ASSERT_NEAR(e.z0 + (e.z1 - e.z0) * (u - e.u0) / (e.u1 - e.u0 == 0 ? 1 : e.u1 - e.u0), z, 1e-9) << u;
    }
  }
  // And the pieces cover every u that some chord covers.
  double lo = 1e300, hi = -1e300;
  for (const VSCut& c : cuts) lo = std::min(lo, std::min(c.u0, c.u1)), hi = std::max(hi, std::max(c.u0, c.u1));
  for (int k = 0; k <= 2000; ++k) {
    const double u = lo + (hi - lo) * (k + 0.37) / 2001;
    bool covered;
    BruteUpper(cuts, u, &covered);
    if (!covered) continue;
    bool written = false;
    for (const El& e : els) written |= e.face != -2 && u >= e.u0 - 1e-9 && u <= e.u1 + 1e-9;
    ASSERT_TRUE(written) << u;
  }
}

std::vector<VSCut> RandomChords(uint32_t seed, int n, double range) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, range), len(0.2, range / 8), h(0, 10);
  std::vector<VSCut> cuts;
  for (int i = 0; i < n; ++i) {
    const double u = pos(rng), l = len(rng);
    // Some run right to left; the intake turns them.
    if (i % 3 == 0) cuts.push_back(Cut(u + l, h(rng), u, h(rng), 256, i));
    else cuts.push_back(Cut(u, h(rng), u + l, h(rng), 256, i));
  }
  return cuts;
}

// The indexed form over a tree of the chords' range, and over a tree whose range covers only the
// middle of the chords (as the faces' range leaves out where a ball's centre runs beyond them).
TEST_F(Envelope, RandomChordsMatchTheBruteForceEnvelopeInBothForms) {
  struct Case {
    uint32_t seed;
    int n;
    double treeLo, treeHi;
  };
  for (const Case& c : {Case{1, 300, 0, 120}, Case{7, 300, 0, 120}, Case{42, 300, 0, 120}, Case{5, 200, 30, 70}}) {
    SCOPED_TRACE(c.seed);
    const std::vector<VSCut> cuts = RandomChords(c.seed, c.n, 100);
    const std::vector<El> sorted = Trace(cuts);
    CheckAgainstBruteForce(cuts, sorted);
    IntervalNode* tree = nullptr;
    ASSERT_EQ(NewIntervalNode(&tree, 0, 0), 0);
    ASSERT_EQ(SubdivideIntervalNode(tree, 8), 0);
    ResetIntervalTree(tree, c.treeLo, c.treeHi);
    VSCutList l = Fill(cuts, tree);
    VSCutRun run;
    ASSERT_EQ(TraceCutEnvelopeIndexed(run, &set_, &l, tree, nullptr), 0);
    CloseCutList(&l);
    FreeIntervalTree(tree);
    const std::vector<El> indexed = Plane(set_.count - 1);
    CheckAgainstBruteForce(cuts, indexed);
    ExpectEls(indexed, sorted);
  }
}

struct Drawn {
  TPt3d s, e;
  int colour;
};
std::vector<Drawn>* gDrawn = nullptr;

TEST_F(Envelope, DrawingWhileComputingMapsPiecesIntoThePlane) {
  std::vector<Drawn> drawn;
  gDrawn = &drawn;
  PathDrawHooks hooks;
  hooks.drawPathFeature = [](const CFeature& f, int, int colour) { gDrawn->push_back({f.start(), f.end(), colour}); };
  SetPathDrawHooks(hooks);
  SetShowPasses(1);
  VSCutList l;
  const double p[3] = {1, 2, 0}, d[3] = {0, 1, 0};
  OpenCutList(&l, p, d, 0, 0);
  const VSCut cuts[2] = {Cut(0, 0, 2, 0, 0x303, 1), Cut(1, 1, 3, 1, 512, 2)};
  VSToleranceSet tol;
  ASSERT_EQ(AddCuts(&l, 2, cuts, -1e6, nullptr, tol), 0);
  VSCutRun run;
  run.cornerRadius = 0.5;
  ASSERT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), 0);
  CloseCutList(&l);
  SetShowPasses(0);
  SetPathDrawHooks(PathDrawHooks{});
  gDrawn = nullptr;
  ASSERT_EQ(drawn.size(), 3u);
  // u runs along (0, 1) from (1, 2); heights lowered by the corner radius.
  EXPECT_NEAR(drawn[0].s.x, 1, 1e-12);
  EXPECT_NEAR(drawn[0].s.y, 2, 1e-12);
  EXPECT_NEAR(drawn[0].s.z, -0.5, 1e-12);
  EXPECT_NEAR(drawn[0].e.y, 3, 1e-12);
  EXPECT_EQ(drawn[0].colour, 1);  // held
  EXPECT_NEAR(drawn[2].e.y, 5, 1e-12);
  EXPECT_NEAR(drawn[2].e.z, 0.5, 1e-12);
  EXPECT_EQ(drawn[2].colour, 4);  // kind 2
}

}  // namespace
