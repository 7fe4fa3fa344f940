// Loop sorting: small bags of features whose chaining is worked out by hand, random polygons cut
// into shuffled pieces that must come back in polygon order, and sorts whose memory runs out.
#include "toolpaths/nckernel/nc_loop_sort.h"

#include <algorithm>
#include <new>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

constexpr double kPi = 3.14159265358979323846;

class KernelLoopSort : public LoopFixture {
 protected:
  void TearDown() override {
    FreeResult();
    LoopFixture::TearDown();
  }
  void Sort(NC_Loop* l, int32_t mode, double tol) {
    FreeResult();
    NC_Loop_SortLoop(l, mode, tol, &list_, &ends_, &loops_n_);
  }
  void FreeResult() {
    if (list_) NC_Free(list_, NC_CurrentMemTable);
    if (ends_) NC_Free(ends_, NC_CurrentMemTable);
    list_ = nullptr;
    ends_ = nullptr;
    loops_n_ = 0;
  }
  // The facet_index tags of loop k's features in order.
  std::vector<int32_t> Tags(int32_t k) const {
    std::vector<int32_t> out;
    const int32_t first = k == 0 ? 0 : ends_[k - 1] + 1;
    for (int32_t i = first; i <= ends_[k]; ++i) out.push_back(V(list_[i]->facet_index));
    return out;
  }
  static void TagAll(NC_Loop* l) {
    for (int32_t i = 0; i < l->count; ++i) l->features[i].facet_index = i;
  }
  static bool AnyMarked(const NC_Loop* l) {
    for (int32_t i = 0; i < l->count; ++i)
      if (l->features[i].mark) return true;
    return false;
  }
  NC_Feature** list_ = nullptr;
  int32_t* ends_ = nullptr;
  int32_t loops_n_ = 0;
};

// Cyclic order: the tags are a rotation of 0 .. n-1.
bool IsRotationOfRange(const std::vector<int32_t>& tags, int32_t n) {
  if (int32_t(tags.size()) != n) return false;
  for (int32_t i = 0; i < n; ++i)
    if (tags[size_t(i)] != (tags[0] + i) % n) return false;
  return true;
}

TEST_F(KernelLoopSort, NothingToChainGivesEmptyOutputs) {
  NC_Loop* empty = NewLoop();
  Sort(empty, 2, 0.01);
  EXPECT_EQ(list_, nullptr);
  EXPECT_EQ(ends_, nullptr);
  EXPECT_EQ(loops_n_, 0);
  NC_Loop* tiny = NewLoop();
  AddLine(tiny, {0, 0}, {1e-10, 0});
  AddLine(tiny, {1e-10, 0}, {1e-10, 5e-10});
  Sort(tiny, 2, 0.01);
  EXPECT_EQ(list_, nullptr);
  EXPECT_EQ(ends_, nullptr);
  EXPECT_EQ(loops_n_, 0);
  EXPECT_FALSE(AnyMarked(tiny));
}

TEST_F(KernelLoopSort, ShuffledClosedRunIsOneLoopWithItsJointsLeftAlone) {
  // A square whose sides are shuffled and meet with small gaps; the longest side seeds the loop.
  NC_Loop* l = NewLoop();
  AddLine(l, {10, 10.504}, {0, 10.5}, 0, 2);  // 2: top
  AddLine(l, {0, 0}, {10, 0}, 0, 0);          // 0: bottom
  AddLine(l, {0, 10.5}, {0, 0}, 0, 3);        // 3: left
  AddLine(l, {10.003, 0}, {10, 10.5}, 0, 1);  // 1: right, the longest
  for (int32_t i = 0; i < 4; ++i) l->features[i].facet_index = l->features[i].owner_id;
  Sort(l, 2, 0.01);
  ASSERT_EQ(loops_n_, 1);
  EXPECT_EQ(Tags(0), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_FALSE(AnyMarked(l));
  // One chain: no joint is snapped, so the gaps stay as they were.
  EXPECT_DOUBLE_EQ(NC_Feature_Start(list_[0]).x, 10.003);
  EXPECT_DOUBLE_EQ(NC_Feature_End(list_[0]).y, 10.5);
  EXPECT_DOUBLE_EQ(NC_Feature_Start(list_[1]).y, 10.504);
}

TEST_F(KernelLoopSort, ReversedDuplicateIsNeverTheNeighbour) {
  // a then b; d is b backwards with b's owner: from b, both d and c start at b's end, d first in
  // the list; d must be passed over.
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {4, 0}, 1, 1);  // a
  AddLine(l, {4, 0}, {4, 3}, 1, 2);  // b
  AddLine(l, {4, 3}, {4, 0}, 1, 2);  // d, b reversed
  AddLine(l, {4, 3}, {0, 6}, 1, 3);  // c
  TagAll(l);
  Sort(l, 3, 0.01);
  ASSERT_GE(loops_n_, 1);
  EXPECT_EQ(Tags(0), (std::vector<int32_t>{0, 1, 3}));
  // The duplicate comes out on its own.
  ASSERT_EQ(loops_n_, 2);
  EXPECT_EQ(Tags(1), (std::vector<int32_t>{2}));
}

TEST_F(KernelLoopSort, PlanarModeChainsAcrossZAndSpatialDoesNot) {
  struct Case {
    int32_t mode;
    int32_t loops;
  } cases[] = {{2, 1}, {3, 2}};
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {5, 0}, 1, 1, 0, 0);
    AddLine(l, {5, 0}, {5, 4}, 0, 2, 0.5, 0.5);  // other attributes: no merging
    TagAll(l);
    Sort(l, c.mode, 0.01);
    EXPECT_EQ(loops_n_, c.loops) << "mode " << c.mode;
    if (c.loops == 1) {
      EXPECT_EQ(Tags(0), (std::vector<int32_t>{0, 1}));
    }
  }
}

TEST_F(KernelLoopSort, OpenChainsMeetingWithinTolAreJoinedUnderTheLowerNumber) {
  // a's successor b is claimed by g, whose end lies nearer b's start, and b's predecessor g is
  // claimed by h; so a, b and g-h come out as three chains, and a's chain then takes b's.
  NC_Loop* l = NewLoop();
  AddLine(l, {0, 0}, {10, 0}, 1, 1);           // 0 a, the longest: chain 0
  AddLine(l, {10.05, 0}, {19.9, 0}, 1, 2);     // 1 b: chain 1
  AddLine(l, {10.05, 5}, {10.05, 0.02}, 0, 3); // 2 g
  AddLine(l, {10.05, 0.02}, {10.05, -5}, 1, 4); // 3 h
  TagAll(l);
  Sort(l, 3, 0.1);
  ASSERT_EQ(loops_n_, 2);
  EXPECT_EQ(Tags(0), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Tags(1), (std::vector<int32_t>{2, 3}));
  // Several chains: the joints of two lines meet at their midpoint.
  EXPECT_DOUBLE_EQ(NC_Feature_End(list_[0]).x, 10.025);
  EXPECT_DOUBLE_EQ(NC_Feature_Start(list_[1]).x, 10.025);
  EXPECT_FALSE(AnyMarked(l));
}

TEST_F(KernelLoopSort, NearerStartWinsAndTiesGoToTheFirst) {
  struct Case {
    const char* name;
    double y1, y2;  // the starts of the two candidates near (5, 0)
    int32_t taken;
  } cases[] = {{"nearer second", 0.004, 0.001, 2}, {"nearer first", 0.001, 0.004, 1}};
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {5, 0}, 1, 1);
    AddLine(l, {5, c.y1}, {5, 3}, 1, 2);
    AddLine(l, {5, c.y2}, {8, -3}, 1, 3);
    TagAll(l);
    Sort(l, 3, 0.01);
    ASSERT_GE(loops_n_, 1) << c.name;
    std::vector<int32_t> tags = Tags(0);
    ASSERT_GE(tags.size(), 2u) << c.name;
    EXPECT_EQ(tags[0], 0) << c.name;
    EXPECT_EQ(tags[1], c.taken) << c.name;
  }
}

// Pieces of random star polygons with arcs, shuffled, some polygons run clockwise, reversed
// duplicates of some pieces added and gaps below the tolerance opened: the polygon comes back
// as one loop in its own cyclic order, and every duplicate on its own.
TEST_F(KernelLoopSort, ShuffledPolygonPiecesComeBackInOrder) {
  std::mt19937 rng(1420);
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t mode = trial % 2 == 0 ? 2 : 3;
    const double tol = 0.01;
    std::uniform_int_distribution<int> nd(4, 9), pd(1, 3);
    std::uniform_real_distribution<double> rd(20, 40), jit(0.2, 0.8), u(0, 1);
    const int n = nd(rng);
    std::vector<Pt> poly;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * (i + jit(rng)) / n, r = rd(rng);
      poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    if (trial % 3 == 1) poly = Reversed(poly);
    struct Piece {
      bool arc;
      Pt c, a, b;
      int32_t sense;
      bool edgeEnd = false;  // the last piece of a polygon edge
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < n; ++i) {
      const Pt a = poly[size_t(i)], b = poly[size_t((i + 1) % n)];
      const int parts = pd(rng);
      if (u(rng) < 0.4) {
        // A shallow arc bulging to the right of travel, centre to the left.
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        const Pt c{mx - dy / len * 2 * len, my + dx / len * 2 * len};
        const double r = std::hypot(a.x - c.x, a.y - c.y);
        double t0 = std::atan2(a.y - c.y, a.x - c.x), t1 = std::atan2(b.y - c.y, b.x - c.x);
        if (t1 < t0) t1 += 2 * kPi;
        for (int k = 0; k < parts; ++k) {
          const double s0 = t0 + (t1 - t0) * k / parts, s1 = t0 + (t1 - t0) * (k + 1) / parts;
          const Pt p{k == 0 ? a.x : c.x + r * std::cos(s0), k == 0 ? a.y : c.y + r * std::sin(s0)};
          const Pt q{k == parts - 1 ? b.x : c.x + r * std::cos(s1), k == parts - 1 ? b.y : c.y + r * std::sin(s1)};
          pieces.push_back({true, c, p, q, 1, k == parts - 1});
        }
      } else {
        for (int k = 0; k < parts; ++k) {
          const double s0 = double(k) / parts, s1 = double(k + 1) / parts;
          pieces.push_back({false, {}, {a.x + (b.x - a.x) * s0, a.y + (b.y - a.y) * s0},
                            {a.x + (b.x - a.x) * s1, a.y + (b.y - a.y) * s1}, 0, k == parts - 1});
        }
      }
    }
    const int32_t m = int32_t(pieces.size());
    // Duplicated pieces: never two neighbours, and no gap at either joint of one. Gaps open only
    // between edges: collinear pieces of one edge meet exactly.
    std::vector<bool> dup(size_t(m), false), gapAfter(size_t(m), false);
    for (int32_t i = 0; i < m; i += 3)
      if (u(rng) < 0.5 && i + 1 < m) dup[size_t(i)] = true;
    for (int32_t i = 0; i < m; ++i) {
      const bool touchesDup = dup[size_t(i)] || dup[size_t((i + 1) % m)];
      if (!pieces[size_t(i)].arc && pieces[size_t(i)].edgeEnd && !touchesDup && u(rng) < 0.7)
        gapAfter[size_t(i)] = true;
    }
    NC_Loop* l = NewLoop();
    std::vector<int32_t> order(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    int32_t dups = 0;
    // Each piece as written (and each duplicate, tagged m + i): a merged line that replaced one
    // is known by its ends.
    struct Written {
      Pt a, b;
      int32_t tag;
    };
    std::vector<Written> written;
    for (int32_t i : order) {
      const Piece& p = pieces[size_t(i)];
      const int32_t attribute = i % 2;  // neighbours differ: collinear pieces are not merged
      if (p.arc) {
        AddArc(l, p.c, p.a, p.b, p.sense, attribute, i);
      } else {
        Pt b = p.b;
        if (gapAfter[size_t(i)]) {
          const double len = std::hypot(p.b.x - p.a.x, p.b.y - p.a.y), g = 0.4 * tol;
          b = {p.b.x - (p.b.x - p.a.x) / len * g, p.b.y - (p.b.y - p.a.y) / len * g};
        }
        AddLine(l, p.a, b, attribute, i);
      }
      written.push_back({p.a, pieces[size_t(i)].arc ? p.b : EndXY(l, l->count - 1), i});
      l->features[l->count - 1].facet_index = i;
      if (dup[size_t(i)] && !p.arc) {
        AddLine(l, p.b, p.a, attribute, i);
        l->features[l->count - 1].facet_index = m + i;
        written.push_back({p.b, p.a, m + i});
        ++dups;
      }
    }
    Sort(l, mode, tol);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " mode " << mode << " pieces " << m);
    ASSERT_EQ(loops_n_, 1 + dups);
    int32_t polygonLoops = 0;
    for (int32_t k = 0; k < loops_n_; ++k) {
      std::vector<int32_t> tags;
      for (int32_t q = k == 0 ? 0 : ends_[k - 1] + 1; q <= ends_[k]; ++q) {
        const TPt3d s0 = NC_Feature_Start(list_[q]), e0 = NC_Feature_End(list_[q]);
        int32_t tag = -1;
        double best = 2 * tol;
        for (const Written& w : written) {
          const double d = std::hypot(s0.x - w.a.x, s0.y - w.a.y) + std::hypot(e0.x - w.b.x, e0.y - w.b.y);
          if (d < best) best = d, tag = w.tag;
        }
        tags.push_back(tag);
      }
      if (int32_t(tags.size()) == m) {
        EXPECT_TRUE(IsRotationOfRange(tags, m));
        ++polygonLoops;
      } else {
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_GE(tags[0], m);
      }
    }
    EXPECT_EQ(polygonLoops, 1);
    EXPECT_FALSE(AnyMarked(l));
  }
}

// Every allocation of a sort in turn is refused: the sort either completes or lets the error
// pass, and then holds no block of its own tags, nor the scratch array, nor the endpoint lists.
TEST_F(KernelLoopSort, RefusedMemoryRaisesAndReleasesEverything) {
  const NC_Heap old = NC_SetHeap(NC_Heap{CountedAlloc, CountedRealloc, nullptr, nullptr});
  int raised = 0;
  bool completed = false;
  for (int refuseAt = 0; refuseAt < 60 && !completed; ++refuseAt) {
    NC_Loop* l = NewLoop();
    gRequestsLeft = -1;
    AddLine(l, {0, 0}, {10, 0}, 1, 1);
    AddLine(l, {10.05, 0}, {19.9, 0}, 1, 2);
    AddLine(l, {10.05, 5}, {10.05, 0.02}, 0, 3);
    AddLine(l, {10.05, 0.02}, {10.05, -5}, 1, 4);
    AddLine(l, {30, 0}, {31, 0}, 1, 5);
    AddLine(l, {31, 0}, {32, 0}, 1, 5);  // merged with the line before in planar mode
    gRequestsLeft = refuseAt;
    try {
      Sort(l, 2, 0.1);
      completed = true;
      EXPECT_GT(loops_n_, 0);
    } catch (const std::bad_alloc&) {
      ++raised;
      EXPECT_EQ(list_, nullptr);
      EXPECT_EQ(loops_n_, 0);
    }
    gRequestsLeft = -1;
    FreeResult();
    EXPECT_FALSE(AnyMarked(l)) << "refused at " << refuseAt;
    for (int32_t tag : {NC_Tag_GetNextFeatureF, NC_Tag_GetNextFeatureB, NC_Tag_SortLoop, NC_Tag_LoopInsert,
                        NC_Tag_LoopMergeLines, NC_Tag_SortDataMemory})
      EXPECT_EQ(LiveBlocks(table_, tag), 0) << "tag " << tag << " refused at " << refuseAt;
    EXPECT_EQ(NC_Loop_SortScratch().values, nullptr);
  }
  NC_SetHeap(old);
  EXPECT_TRUE(completed);
  EXPECT_GE(raised, 5);
}

}  // namespace

namespace {

using namespace looptest;

class KernelChainNext : public LoopFixture {};

TEST_F(KernelChainNext, LooksAheadThroughTwoGrids) {
  // From a: b starts 0.002 past a's end, c 0.001 past it but points back at a's end; d, whose
  // end lies nearer b's start than a's end, claims b in the second case.
  struct Case {
    const char* name;
    bool withClaim;
    int32_t want;  // index of the feature found, -1 none
  } cases[] = {{"the nearest start that points on", false, 1}, {"claimed from behind", true, -1}};
  for (const Case& c : cases) {
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {5, 0}, 1, 1);           // 0 a
    AddLine(l, {5.002, 0}, {9, 2}, 1, 2);       // 1 b
    AddLine(l, {5.001, 0}, {5.0, 0.0004}, 1, 3);  // 2 c, its end nearer a's end than its start
    if (c.withClaim) AddLine(l, {5, 4}, {5.0021, 0.0002}, 1, 4);  // 3 d
    NC_Dumpster starts, ends;
    NC_Dumpster_Init(&starts);
    NC_Dumpster_Init(&ends);
    const double lo[3] = {-1, -5, 0}, hi[3] = {10, 5, 0};
    NC_Dumpster_set_2(&starts, 1, 1, lo, hi, 0.01, kDumpsterMode);
    NC_Dumpster_set_2(&ends, 1, 1, lo, hi, 0.01, kDumpsterMode);
    for (int32_t i = 0; i < l->count; ++i) {
      NC_Dumpster_InsertFeatureEnd(&starts, 0, &l->features[i]);
      NC_Dumpster_InsertFeatureEnd(&ends, 1, &l->features[i]);
    }
    NC_Feature* found = nullptr;
    double gap = 0;
    const bool ok = NC_Loop_ChainNext(2, &starts, &ends, &l->features[0], 0.01, &found, &gap);
    EXPECT_EQ(ok, c.want >= 0) << c.name;
    if (ok) {
      EXPECT_EQ(found, &l->features[c.want]) << c.name;
      EXPECT_NEAR(gap, 0.002, 1e-12) << c.name;
    }
    for (int32_t i = 0; i < l->count; ++i) EXPECT_EQ(V(l->features[i].in_walk), 0) << c.name;
    NC_Dumpster_Release(&starts);
    NC_Dumpster_Release(&ends);
  }
}

}  // namespace

namespace {

using namespace looptest;

class KernelLoopSortDumps : public LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
  }
  void TearDown() override {
    GetDebugSwitches() = saved_;
    LoopFixture::TearDown();
  }
  DebugSwitches saved_;
};

TEST_F(KernelLoopSortDumps, BeforeAndAfterTheSortUnderTheirSwitches) {
  const std::string path = NC_TreeStuffPath();
  ASSERT_FALSE(path.empty());
  auto blocks = [&] {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int n = 0;
    for (size_t at = text.find("*****"); at != std::string::npos; at = text.find("*****", at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* name;
    std::vector<const char*> switches;
    int blocks;
  } cases[] = {{"outside debug mode", {}, -1},
               {"before", {"PRESORT", "SHOW3_S"}, 1},
               {"before and after the two loops", {"PRESORT", "POSTSORT", "SHOW3_S"}, 3}};
  for (const Case& c : cases) {
    std::remove(path.c_str());
    GetDebugSwitches() = DebugSwitches{};
    if (!c.switches.empty()) GetDebugSwitches().found = 1;
    for (const char* k : c.switches) GetDebugSwitches().flags[NC_SwitchIndex(k)] = 1;
    NC_Loop* l = NewLoop();
    AddLine(l, {0, 0}, {10, 0}, 1, 1);
    AddLine(l, {10.05, 0}, {19.9, 0}, 1, 2);
    AddLine(l, {10.05, 5}, {10.05, 0.02}, 0, 3);
    AddLine(l, {10.05, 0.02}, {10.05, -5}, 1, 4);
    NC_Feature** list = nullptr;
    int32_t* ends = nullptr;
    int32_t n = 0;
    NC_Loop_SortLoop(l, 3, 0.1, &list, &ends, &n);
    EXPECT_EQ(n, 2) << c.name;
    NC_Free(list, NC_CurrentMemTable);
    NC_Free(ends, NC_CurrentMemTable);
    if (c.blocks < 0) {
      EXPECT_FALSE(std::ifstream(path).good()) << c.name;
    } else {
      EXPECT_EQ(blocks(), c.blocks) << c.name;
    }
  }
  std::remove(path.c_str());
}

}  // namespace
