// The level clean-up on small hand-made loops: crossing classification, piece chaining, the
// self-crossing removal and the group clean-up. Oracles: the turn classes and positions worked
// out by hand, and Clipper's union of the polygons for the clean-up of crossing loops.
#include <polyclipping/clipper.hpp>

#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

class LevelCleanup : public LoopFixture {
 protected:
  NC_LoopGroup* Group() {
    groups_.push_back(std::make_unique<NC_LoopGroup>());
    return groups_.back().get();
  }
  std::vector<std::unique_ptr<NC_LoopGroup>> groups_;
  void TearDown() override {
    groups_.clear();
    LoopFixture::TearDown();
  }
};

double Area(const NC_Loop* l) {
  double a = 0;
  for (int32_t i = 0; i < l->count; ++i) {
    const TPt3d p = NC_Feature_Start(&l->features[i]), q = NC_Feature_End(&l->features[i]);
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

std::vector<const NC_Loop*> Live(const NC_LoopGroup* g) {
  std::vector<const NC_Loop*> out;
  for (int32_t i = 0; i < g->count; ++i)
    if (!g->loops[i].removed && g->loops[i].count > 0) out.push_back(&g->loops[i]);
  return out;
}

TEST_F(LevelCleanup, TurnClasses) {
  const double a[3] = {1, 0, 0};
  struct Case {
    double b[3], c[3];
    int32_t want;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 3},  {{1, 0, 0}, {0, -1, 0}, 4}, {{1, 0, 0}, {1, 0, 0}, 2},
      {{1, 0, 0}, {-1, 0, 0}, 1}, {{-1, 0, 0}, {0, 1, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NC_LGroup_TurnClass(a, c.b, c.c), c.want) << c.c[0] << " " << c.c[1];
}

NC_IntersectPoint Crossing(double x, double distA, double distB, double oy, NC_Loop* loop) {
  NC_IntersectPoint r;
  NC_IntersectPoint_Init(&r);
  r.point[0] = x, r.point[1] = 0, r.point[2] = 0;
  r.in_a[0] = r.out_a[0] = 1, r.in_a[1] = r.out_a[1] = 0, r.in_a[2] = r.out_a[2] = 0;
  r.in_b[0] = r.out_b[0] = 0, r.in_b[1] = r.out_b[1] = oy, r.in_b[2] = r.out_b[2] = 0;
  r.dist_a = distA, r.dist_b = distB;
  r.loop_a = r.loop_b = loop;
  r.index_a = r.in_index_a = r.out_index_a = 0;
  r.index_b = r.in_index_b = r.out_index_b = 1;
  r.state = 1, r.flag = 0;
  return r;
}

NC_IntersectPoint MarkerAt(int32_t state, double dist, double distB, NC_Loop* loop) {
  NC_IntersectPoint r;
  NC_IntersectPoint_Init(&r);
  r.loop_a = r.loop_b = loop;
  r.index_a = 0, r.index_b = loop->count - 1;
  r.dist_a = dist, r.dist_b = distB;
  r.side_a = state == 0 ? 0 : 2, r.side_b = 2;
  r.state = state, r.flag = 0;
  return r;
}

// The other path crossing from right to left is kept, from left to right dropped; two keys
// closer than the zero tolerance merge, the later one ignored, its drop passed to the first.
TEST_F(LevelCleanup, CrossingsAreClassifiedAndCoincidentKeysMerge) {
  NC_Loop* l = PolyLoop({{0, 0}, {30, 0}, {30, 10}, {0, 10}});
  NC_IntersectPoint rec[4] = {MarkerAt(0, 0, 160, l), MarkerAt(2, 80, 80, l), Crossing(5, 5, 20, 1, l),
                              Crossing(5, 5 + 0.1 * NC_ZeroTol, 30, -1, l)};
  NC_CrossKey* keys = nullptr;
  int32_t m = 0;
  NC_LGroup_ClassifyCrossings(rec, 4, &keys, &m);
  EXPECT_EQ(m, 8);
  EXPECT_EQ(V(rec[2].side_a), 2);  // kept by itself, dropped by its later twin
  EXPECT_EQ(V(rec[3].side_a), 4);  // merged
  EXPECT_EQ(V(rec[2].side_b), 2);  // B sides far apart: classified on their own
  EXPECT_EQ(V(rec[3].side_b), 1);
  for (int32_t k = 1; k < m; ++k) EXPECT_LE(V(keys[k - 1].position), V(keys[k].position));
  NC_Free(keys, NC_CurrentMemTable);
}

TEST_F(LevelCleanup, ALoopWithoutCrossingsIsOnePieceFromItsStartToItsEnd) {
  NC_Loop* l = PolyLoop(Square(0, 0, 10));
  const double L = 40;
  NC_IntersectPoint rec[2] = {MarkerAt(0, 0, 2 * L, l), MarkerAt(2, L, L, l)};
  const TPt3d s = NC_Feature_Start(&l->features[0]), e = NC_Feature_End(&l->features[3]);
  std::memcpy(rec[0].point, &s, sizeof rec[0].point);
  std::memcpy(rec[1].point, &e, sizeof rec[1].point);
  rec[1].index_a = 3;
  NC_LoopGroup* target = Group();
  NC_LGroup_RemoveLoops(0, nullptr, nullptr, 0.01, l, rec, 2, target);
  const auto loops = Live(target);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(int32_t(loops[0]->count), 4);
  EXPECT_NEAR(Area(loops[0]), 100, 1e-9);
}

// Pieces made by hand on a loop whose features are the pieces' single features.
struct Pieces {
  NC_Loop* loop;
  std::vector<NC_Seg> segs;
  void Add(int32_t feature, int32_t endCode = 1) {
    const NC_Feature* f = &loop->features[feature];
    NC_Seg s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.loop = loop;
    const TPt3d a = NC_Feature_Start(f), b = NC_Feature_End(f), d = NC_Feature_EndDir(f);
    s.start[0] = a.x, s.start[1] = a.y, s.end[0] = b.x, s.end[1] = b.y;
    s.end_dir[0] = d.x, s.end_dir[1] = d.y;
    s.first = s.last = feature;
    s.length = NC_Feature_GetLength(f);
    s.end_code = endCode;
    segs.push_back(s);
  }
};

TEST_F(LevelCleanup, OfTwoSuccessorsThePieceTurningRightIsTaken) {
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {10, 0});
  AddLine(l, {10, 0}, {10, 10});   // turns left
  AddLine(l, {10, 0}, {10, -10});  // turns right
  AddLine(l, {10, -10}, {0, 0});
  AddLine(l, {10, 10}, {0, 0});
  Pieces p{l, {}};
  for (int32_t i = 0; i < 5; ++i) p.Add(i);
  NC_LoopGroup* target = Group();
  NC_LGroup_ConnectSeg(0, p.segs.data(), 5, nullptr, 0.01, target);
  const auto loops = Live(target);
  ASSERT_GE(loops.size(), 1u);
  ASSERT_EQ(int32_t(loops[0]->count), 3);
  const TPt3d corner = NC_Feature_End(&loops[0]->features[1]);
  EXPECT_NEAR(corner.y, -10, 1e-12);
  EXPECT_NEAR(Area(loops[0]), -50, 1e-9);
}

TEST_F(LevelCleanup, OnePieceClosingOnItselfMakesALoopOnlyWhenLongerThanTwiceTheTolerance) {
  const double x = 0.01;
  struct Case {
    double side;
    size_t loops;
  } cases[] = {{10 * x, 1}, {0.5 * x, 0}, {0.3 * x, 0}};  // perimeters 40x, 2x, 1.2x
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {c.side, 0});
    AddLine(l, {c.side, 0}, {c.side, c.side});
    AddLine(l, {c.side, c.side}, {0, c.side});
    AddLine(l, {0, c.side}, {0, 0});
    Pieces p{l, {}};
    p.Add(0);
    NC_Seg& s = p.segs[0];
    s.last = 3;
    s.end[0] = 0, s.end[1] = 0;
    s.end_dir[0] = 0, s.end_dir[1] = -1;
    s.length = 4 * c.side;
    NC_LoopGroup* target = Group();
    NC_LGroup_ConnectSeg(1, p.segs.data(), 1, nullptr, x, target);
    EXPECT_EQ(Live(target).size(), c.loops) << c.side;
  }
}

TEST_F(LevelCleanup, ALoopOfTwoLinesIsRejectedInMode1AndKeptInMode0) {
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {10, 0});
  AddLine(l, {10, 0}, {10, 10});
  Pieces p{l, {}};
  p.Add(0, 2);
  NC_Seg& s = p.segs[0];
  s.last = 1;
  s.end[0] = 10, s.end[1] = 10;
  NC_Seg* chain[1] = {&s};
  for (int32_t mode : {1, 0}) {
    NC_LoopGroup* target = Group();
    EXPECT_EQ(NC_LGroup_MakeLoop(chain, 1, mode, nullptr, 0.01, target), mode == 0);
    EXPECT_EQ(Live(target).size(), mode == 0 ? 1u : 0u);
  }
}

// A closed square of four pieces with a dead-end branch off one corner: a branch of three goes
// completely, of a branch of seven the five nearest its open end.
TEST_F(LevelCleanup, PruningRemovesDeadEndsOnePiecePerPass) {
  for (int branch : {3, 7}) {
    NC_Loop* l = NewLoop();
    const std::vector<Pt> sq = Square(0, 0, 10);
    for (int i = 0; i < 4; ++i) AddLine(l, sq[size_t(i)], sq[size_t((i + 1) % 4)]);
    for (int i = 0; i < branch; ++i) AddLine(l, {10.0 + 3 * i, -3.0 * i}, {13.0 + 3 * i, -3.0 * (i + 1)});
    Pieces p{l, {}};
    for (int32_t i = 0; i < l->count; ++i) p.Add(i);
    const int32_t n = int32_t(p.segs.size());
    std::vector<NC_SegLinks> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    std::memset(static_cast<void*>(prev.data()), 0, prev.size() * sizeof(NC_SegLinks));
    std::memset(static_cast<void*>(next.data()), 0, next.size() * sizeof(NC_SegLinks));
    for (int32_t i = 0; i < n; ++i) p.segs[size_t(i)].prev = &prev[size_t(i)], p.segs[size_t(i)].next = &next[size_t(i)];
    NC_LGroup_BuildTree(p.segs.data(), n, 0.02, 0.0004);
    NC_LGroup_PruneSegs(p.segs.data(), n);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.segs[size_t(i)].state, 0) << i;
    const int kept = branch > 5 ? branch - 5 : 0;
    for (int i = 0; i < branch; ++i) EXPECT_EQ(p.segs[size_t(4 + i)].state, i < kept ? 0 : -1) << branch << " " << i;
    for (auto* v : {&prev, &next})
      for (NC_SegLinks& k : *v) NC_Free(k.items, NC_CurrentMemTable), NC_Free(k.dist2, NC_CurrentMemTable);
  }
}

TEST_F(LevelCleanup, SelfCrossingRemovalOfOneFeatureAndOfDeletedLoops) {
  NC_Loop* one = NewLoop();
  AddArc(one, {0, 0}, {5, 0}, {5, 0}, 1);  // a full circle
  NC_LoopGroup* target = Group();
  NC_LGroup_RemSelfInt(nullptr, one, nullptr, 0.01, target);
  auto loops = Live(target);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(int32_t(loops[0]->count), 1);
  EXPECT_NEAR(NC_Feature_GetLength(&loops[0]->features[0]), NC_Feature_GetLength(&one->features[0]), 1e-12);
  NC_Loop* dead = PolyLoop(Square(0, 0, 10));
  for (int32_t i = 0; i < dead->count; ++i) dead->features[i].state = NC_State_Deleted;
  NC_LoopGroup* none = Group();
  NC_LGroup_RemSelfInt(nullptr, dead, nullptr, 0.01, none);
  EXPECT_TRUE(Live(none).empty());
}

// A figure eight (0,0) (10,0) (0,10) (10,10) crossing itself at (5,5). Worked by hand from the
// turn classes: seen from the start, the way back to the start turns left of the other path
// (class 3, dropped); the path leaving the crossing along (10,0)-(0,10) turns right (class 4,
// kept), and the one leaving along (10,10)-(0,0) left (dropped). The upper lobe stays.
TEST_F(LevelCleanup, AFigureEightKeepsTheLobeLeavingToTheRight) {
  NC_Loop* l = PolyLoop({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
  NC_LoopGroup* target = Group();
  NC_LGroup_RemSelfInt(nullptr, l, nullptr, 0.01, target);
  const auto loops = Live(target);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_NEAR(Area(loops[0]), -25, 1e-9);
  for (int32_t i = 0; i < loops[0]->count; ++i) EXPECT_GE(NC_Feature_Start(&loops[0]->features[i]).y, 5 - 1e-9);
  EXPECT_FALSE(NC_Loop_SelfIntersects(loops[0], 0, loops[0]->count - 1, 0.01));
}

// A long line crossed 25 times by a zig-zag coming back: the crossing array grows once.
TEST_F(LevelCleanup, TwentyFiveSelfCrossingsGrowTheArrayOnce) {
  std::vector<Pt> p = {{0, 0}, {110, 0}, {110, 5}};
  for (int i = 0; i < 25; ++i) p.push_back({106.0 - 4 * i, i % 2 ? 5.0 : -5.0});
  p.push_back({0, -8});
  NC_Loop* l = PolyLoop(p);
  NC_LoopGroup* target = Group();
  NC_LGroup_RemSelfInt(nullptr, l, nullptr, 0.01, target);
  EXPECT_EQ(NC_LGroup_LastSelfIntCapacity(), 40);
  for (const NC_Loop* q : Live(target)) EXPECT_FALSE(NC_Loop_SelfIntersects(q, 0, q->count - 1, 0.01));
}

TEST_F(LevelCleanup, PositionsAlongTheConcatenatedLoops) {
  NC_Loop* s = NewLoop();
  AddLine(s, {0, 0}, {10, 0});
  AddLine(s, {0, 1}, {20, 1});
  AddLine(s, {0, 2}, {30, 2});
  std::vector<NC_IntersectPoint> rec;
  for (int32_t i = 0; i < 3; ++i) {
    NC_IntersectPoint r;
    NC_IntersectPoint_Init(&r);
    r.index_a = r.index_b = i;
    r.dist_a = r.dist_b = 0;
    r.state = 0;
    rec.push_back(r);
  }
  NC_IntersectPoint x;
  NC_IntersectPoint_Init(&x);
  x.index_a = 1, x.index_b = 2, x.dist_a = 3, x.dist_b = 4, x.state = 1;
  rec.push_back(x);
  NC_LGroup_GlobalPositions(rec.data(), 4, s);
  const double want[] = {5, 20, 45};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(V(rec[size_t(i)].dist_a), want[i]);
    EXPECT_EQ(V(rec[size_t(i)].dist_b), 150);
  }
  EXPECT_EQ(V(rec[3].dist_a), 23);
  EXPECT_EQ(V(rec[3].dist_b), 49);
}

TEST_F(LevelCleanup, AGroupOfLoopsShorterThanTheToleranceGivesNothing) {
  NC_LoopGroup* g = Group();
  for (double x0 : {0.0, 1.0, 2.0}) NC_LGroup_AddLoop(g, PolyLoop(Square(x0, 0, 0.002)));
  NC_LoopGroup *out = Group(), *fin = Group();
  NC_Loop* scratch = NewLoop();
  NC_LGroup_CleanUp(g, nullptr, nullptr, 0.01, out, scratch, fin);
  EXPECT_TRUE(Live(fin).empty());
}

double UnionArea(const std::vector<std::vector<Pt>>& polys) {
  ClipperLib::Clipper c;
  for (const auto& p : polys) {
    ClipperLib::Path path;
    for (const Pt& q : p) path.push_back({ClipperLib::cInt(std::llround(q.x * 1e6)), ClipperLib::cInt(std::llround(q.y * 1e6))});
    c.AddPath(path, ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double a = 0;
  for (const auto& p : out) a += ClipperLib::Area(p);
  return a / 1e12;
}

// Crossing loops become the outline of their union; a spike of one loop across its neighbour
// goes with the crossing.
TEST_F(LevelCleanup, CrossingLoopsBecomeTheOutlineOfTheirUnion) {
  const std::vector<Pt> a = Square(0, 0, 10), b = Square(5, 5, 10);
  const std::vector<Pt> spiky = {{20, 0}, {30, 0}, {30, 4}, {35.5, 5}, {30, 6}, {30, 10}, {20, 10}};
  const std::vector<Pt> neighbour = Square(33, 0, 10);
  struct Case {
    std::vector<std::vector<Pt>> loops;
  } cases[] = {{{a, b}}, {{spiky, neighbour}}};
  for (const Case& c : cases) {
    NC_LoopGroup* g = Group();
    for (const auto& p : c.loops) NC_LGroup_AddLoop(g, PolyLoop(p));
    NC_LoopGroup *out = Group(), *fin = Group();
    NC_Loop* scratch = NewLoop();
    NC_LGroup_CleanUp(g, nullptr, nullptr, 0.01, out, scratch, fin);
    const auto loops = Live(fin);
    ASSERT_EQ(loops.size(), 1u);
    // Clipper rounds its crossings to 1e-6: the areas agree to its perimeter times that.
    EXPECT_NEAR(Area(loops[0]), UnionArea(c.loops), 1e-4);
  }
}

// What the debug door receives while a switch is on.
struct Drawn {
  int type;
  TPt3d start, end, centre;
  double radius;
};
std::vector<Drawn>* gDrawn = nullptr;
void Record(const CFeature& f) {
  Drawn d{int(f.type), f.start(), f.end(), {}, 0};
  if (int32_t(f.type) == kFeatCircle) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    d.centre = {c.centre[0], c.centre[1], c.centre[2]};
    d.radius = c.radius;
  }
  gDrawn->push_back(d);
}

class CleanupDrawings : public LevelCleanup {
 protected:
  void SetUp() override {
    LevelCleanup::SetUp();
    savedSwitches_ = GetDebugSwitches();
    gDrawn = &drawn_;
    savedSink_ = SetDebugFeatureSink(Record);
  }
  void TearDown() override {
    SetDebugFeatureSink(savedSink_);
    gDrawn = nullptr;
    GetDebugSwitches() = savedSwitches_;
    LevelCleanup::TearDown();
  }
  void Switches(const char* path) {
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
    drawn_.clear();
  }
  // The live loops of a group as their features' ends, for comparing two runs.
  static std::vector<double> Ends(const NC_LoopGroup* g) {
    std::vector<double> v;
    for (const NC_Loop* l : Live(g)) {
      v.push_back(l->count);
      for (int32_t i = 0; i < l->count; ++i) {
        const TPt3d a = NC_Feature_Start(&l->features[i]), b = NC_Feature_End(&l->features[i]);
        for (double x : {a.x, a.y, b.x, b.y}) v.push_back(x);
      }
    }
    return v;
  }
  std::vector<Drawn> drawn_;
  DebugSwitches savedSwitches_;
  DebugFeatureSink savedSink_ = nullptr;
};

// A figure eight crosses itself once, at (5, 5): "SHOW2_J" marks that crossing (a circle of
// radius 0.05 about it and the two diagonals of half-size 0.0707) and nothing else, and the lobe
// kept is the same.
TEST_F(CleanupDrawings, TheSelfCrossingIsMarkedAndTheLoopKeptIsTheSame) {
  const std::vector<Pt> eight = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  Switches("/PART/_VXQ_DEBUG/");
  NC_LoopGroup* plain = Group();
  NC_LGroup_RemSelfInt(nullptr, PolyLoop(eight), nullptr, 0.01, plain);
  EXPECT_TRUE(drawn_.empty());
  Switches("/PART/_VXQ_DEBUG/SHOW2_J/");
  NC_LoopGroup* shown = Group();
  NC_LGroup_RemSelfInt(nullptr, PolyLoop(eight), nullptr, 0.01, shown);
  EXPECT_EQ(Ends(plain), Ends(shown));
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].type, int(kFeatCircle));
  EXPECT_NEAR(drawn_[0].centre.x, 5, 1e-9);
  EXPECT_NEAR(drawn_[0].centre.y, 5, 1e-9);
  EXPECT_NEAR(drawn_[0].radius, 0.05, 1e-12);
  const double h = 0.0707;
  const Drawn& d1 = drawn_[1];
  const Drawn& d2 = drawn_[2];
  EXPECT_NEAR(d1.start.x, 5 + h, 1e-9);
  EXPECT_NEAR(d1.start.y, 5 + h, 1e-9);
  EXPECT_NEAR(d1.end.x, 5 - h, 1e-9);
  EXPECT_NEAR(d1.end.y, 5 - h, 1e-9);
  EXPECT_NEAR(d2.start.x, 5 - h, 1e-9);
  EXPECT_NEAR(d2.start.y, 5 + h, 1e-9);
  EXPECT_NEAR(d2.end.x, 5 + h, 1e-9);
  EXPECT_NEAR(d2.end.y, 5 - h, 1e-9);
  // Outside debug mode (no marker file found) the same keyword draws nothing.
  Switches("/PART/_VXQ_DEBUG/SHOW2_J/");
  GetDebugSwitches().found = 0;
  NC_LGroup_RemSelfInt(nullptr, PolyLoop(eight), nullptr, 0.01, Group());
  EXPECT_TRUE(drawn_.empty());
}

// "SEGMENT2" draws the pieces and "SEGMENT3" dumps the loops the chaining makes, but only while
// the clean-up removes the crossings between loops: the self-crossing removal that runs before
// with the same switches on draws nothing, and the flags are down again afterwards.
TEST_F(CleanupDrawings, SegmentDrawingsOnlyWhileCrossingsBetweenLoopsAreRemoved) {
  const std::vector<Pt> a = Square(0, 0, 10), b = Square(5, 5, 10);
  const auto clean = [&](const char* path, size_t* drawn) {
    Switches(path);
    NC_LoopGroup* g = Group();
    NC_LGroup_AddLoop(g, PolyLoop(a));
    NC_LGroup_AddLoop(g, PolyLoop(b));
    NC_LoopGroup *out = Group(), *fin = Group();
    NC_LGroup_CleanUp(g, nullptr, nullptr, 0.01, out, NewLoop(), fin);
    *drawn = drawn_.size();
    EXPECT_FALSE(NC_SegmentDrawing().pieces || NC_SegmentDrawing().loops);
    return Ends(fin);
  };
  size_t none = 0, pieces = 0, loops = 0;
  const std::vector<double> plain = clean("/PART/_VXQ_DEBUG/", &none);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(clean("/PART/_VXQ_DEBUG/SEGMENT2/", &pieces), plain);
  EXPECT_EQ(clean("/PART/_VXQ_DEBUG/SEGMENT3/", &loops), plain);
  // The pieces kept between the two crossings and the loop ends, (0,0)-(10,0)-(10,5),
  // (10,5)-(15,5)-(15,15)-(5,15)-(5,10) and (5,10)-(0,10)-(0,0), are drawn feature by feature:
  // eight. Drawn during the self-crossing removal too, the squares' own pieces would add eight.
  EXPECT_EQ(pieces, 8u);
  // The one loop made of them, the union's eight sides, is dumped once.
  EXPECT_EQ(loops, 8u);
  // "SHOW2_M" holds the pieces' drawing back.
  size_t masked = 0;
  EXPECT_EQ(clean("/PART/_VXQ_DEBUG/SEGMENT2/SHOW2_M/", &masked), plain);
  EXPECT_EQ(masked, 0u);
  for (const char* path : {"/PART/_VXQ_DEBUG/SEGMENT2/", "/PART/_VXQ_DEBUG/SEGMENT3/"}) {
    Switches(path);
    NC_LGroup_RemSelfInt(nullptr, PolyLoop({{0, 0}, {10, 0}, {0, 10}, {10, 10}}), nullptr, 0.01, Group());
    EXPECT_TRUE(drawn_.empty()) << path;
  }
}

}  // namespace
