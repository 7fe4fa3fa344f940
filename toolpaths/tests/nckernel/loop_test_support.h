#pragma once
// A fixture for the loop-level kernel tests: inch tolerances, a current allocation table that
// must hold no live block at the end, loops and features owned by the fixture, and a heap that
// can be told to refuse from its n-th request on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/tolerances.h"

namespace looptest {

// Packed fields are read by value, never bound to a reference.
template <class T>
T V(T v) {
  return v;
}

struct Pt {
  double x, y;
};

// Requests left before the heap refuses; negative: never refuses.
inline int gRequestsLeft = -1;
inline bool Refuse() {
  if (gRequestsLeft < 0) return false;
  if (gRequestsLeft == 0) return true;
  --gRequestsLeft;
  return false;
}
inline void* CountedAlloc(size_t n) { return Refuse() ? nullptr : std::malloc(n); }
inline void* CountedRealloc(void* p, size_t n) { return Refuse() ? nullptr : std::realloc(p, n); }

// Live blocks of the table under a tag.
inline int LiveBlocks(const NC_MemTable& t, int32_t tag) {
  int n = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.blocks[i] && t.origins[i] == tag && t.liveBytes[i] > 0) ++n;
  return n;
}

class LoopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PartUnitsInches();
    SetPartUnits(true);
    NC_SetTolerances();
    NC_MemTable_Init(&table_);
    NC_CurrentMemTable = &table_;
  }
  void TearDown() override {
    for (NC_Loop* l : loops_) {
      NC_Loop_Destroy(l);
      delete l;
    }
    for (int32_t i = 0; i < table_.count; ++i)
      if (table_.blocks[i]) {
        EXPECT_EQ(table_.liveBytes[i], 0u) << "live block of tag " << table_.origins[i];
      }
    NC_CurrentMemTable = nullptr;
    NC_MemTable_Release(&table_);
    SetPartUnits(saved_);
    NC_SetTolerances();
  }
  NC_Loop* NewLoop() {
    loops_.push_back(new NC_Loop);
    NC_Loop_Init(loops_.back());
    return loops_.back();
  }
  static void AddLine(NC_Loop* l, Pt a, Pt b, int32_t attribute = 1, int32_t owner = 5, double za = 0,
                      double zb = 0) {
    const double pa[3] = {a.x, a.y, za}, pb[3] = {b.x, b.y, zb};
    NC_Loop_AddLine(l, pa, pb, attribute, owner);
  }
  // The arc about c from a to b (both on its circle), counter-clockwise for sense 1.
  static void AddArc(NC_Loop* l, Pt c, Pt a, Pt b, int32_t sense, int32_t attribute = 1, int32_t owner = 6) {
    const double pc[3] = {c.x, c.y, 0}, pa[3] = {a.x, a.y, 0}, pb[3] = {b.x, b.y, 0};
    NC_Loop_AddArcAt(l, pc, std::hypot(a.x - c.x, a.y - c.y), pa, pb, sense, attribute, owner);
  }
  // The closed polygon as a loop of LINEs.
  NC_Loop* PolyLoop(const std::vector<Pt>& p, int32_t attribute = 1) {
    NC_Loop* l = NewLoop();
    for (size_t i = 0; i < p.size(); ++i) AddLine(l, p[i], p[(i + 1) % p.size()], attribute, int32_t(i));
    return l;
  }
  static Pt StartXY(const NC_Loop* l, int32_t i) {
    const TPt3d p = NC_Feature_Start(&l->features[i]);
    return {p.x, p.y};
  }
  static Pt EndXY(const NC_Loop* l, int32_t i) {
    const TPt3d p = NC_Feature_End(&l->features[i]);
    return {p.x, p.y};
  }
  bool saved_ = true;
  NC_MemTable table_;
  std::vector<NC_Loop*> loops_;
};

inline std::vector<Pt> Square(double x0, double y0, double s) {
  return {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
}
inline std::vector<Pt> Reversed(std::vector<Pt> p) {
  return std::vector<Pt>(p.rbegin(), p.rend());
}

}  // namespace looptest
