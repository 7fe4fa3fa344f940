// The variable stepper's slope-spaced levels over the 3-D roughing driver's tessellations: node
// lists of the kernel (a vertex block and a facet block each), the facets in part units.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/z_steppers.h"

namespace {

// One node list of facets: each facet three corners with the normal given.
class NodeList {
 public:
  void Facet(const double (&p)[3][3], const double (&n)[3], int32_t badCorner = -1) {
    for (int c = 0; c < 3; ++c) {
      corners_.push_back(c == badCorner ? 99 : int32_t(positions_.size() / 3));
      positions_.insert(positions_.end(), {p[c][0], p[c][1], p[c][2]});
      normals_.insert(normals_.end(), {n[0], n[1], n[2]});
    }
  }
  SBiTessNode* Head() {
    vertices_.count = int32_t(positions_.size() / 3);
    vertices_.positions = positions_.data();
    vertices_.normals = normals_.data();
    facets_.count = int32_t(corners_.size() / 3);
    facets_.corners = corners_.data();
    v_ = {kBiTessVertices, nullptr, &vertices_, nullptr, &f_};
    f_ = {kBiTessFacets, nullptr, nullptr, &facets_, nullptr};
    return &v_;
  }

 private:
  std::vector<double> positions_, normals_;
  std::vector<int32_t> corners_;
  SBiTessVertices vertices_;
  SBiTessFacets facets_;
  SBiTessNode v_, f_;
};

std::vector<double> Zs(const ZLevelList& l) {
  std::vector<double> z;
  for (int32_t i = 0; i < l.count; ++i) z.push_back(l.data[i].z);
  return z;
}

constexpr double kFlat[3][3] = {{0, 0, -0.55}, {1, 0, -0.55}, {0, 1, -0.55}};
constexpr double kUp[3] = {0, 0, 1};
constexpr double kWall[3][3] = {{0, 0, -1}, {0, 1, -1}, {0, 0, 0}};
constexpr double kSide[3] = {1, 0, 0};

// Levels from 0 down to -1 at a step of 0.3: they descend and end at -1, no gap above the step
// by more than the spacing's resolution (a 299th of the range: the walk places a level at the
// first cell past the step). Over a flat facet at -0.55 one of them lies on it, to the same
// resolution; over a wall alone the steps stay at the maximum and none comes near -0.55.
TEST(AdaptiveNodeLevels, AFlatFacetTakesALevelAndAWallKeepsTheMaximumStep) {
  struct Case {
    const char* name;
    bool flat, wall;
    int32_t badCorner;  // a corner index out of range: that facet is skipped
    bool levelOnFlat;
  };
  for (const Case& k : {Case{"flat", true, false, -1, true}, Case{"wall", false, true, -1, false},
                        Case{"both", true, true, -1, true}, Case{"flat facet unreadable", true, true, 1, false}}) {
    SCOPED_TRACE(k.name);
    NodeList list;
    if (k.flat) list.Facet(kFlat, kUp, k.badCorner);
    if (k.wall) list.Facet(kWall, kSide);
    CTessInfo tess;
    tess.nodes.push_back(list.Head());
    ZLevelList levels;
    AddAdaptiveLevels(0, -1, 0.3, &tess, 0, levels);
    const std::vector<double> z = Zs(levels);
    ASSERT_GE(z.size(), 4u);
    EXPECT_NEAR(z.back(), -1, 1e-12);
    EXPECT_LE(z.front(), 0 + 1e-12);
    const double cell = 1.0 / 299;
    EXPECT_LE(0 - z.front(), 0.3 + cell + 1e-9);
    double nearest = 1;
    for (size_t i = 0; i < z.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(z[i], z[i - 1]);
        EXPECT_LE(z[i - 1] - z[i], 0.3 + cell + 1e-9) << i;
      }
      nearest = std::min(nearest, std::fabs(z[i] + 0.55));
    }
    if (k.levelOnFlat) {
      EXPECT_LE(nearest, cell + 1e-9);
    } else {
      EXPECT_GT(nearest, 0.1);
      // Plain steps of the maximum from the floor up, to the resolution.
      for (size_t i = 1; i + 1 < z.size(); ++i) EXPECT_NEAR(z[i - 1] - z[i], 0.3, 2 * cell) << i;
    }
  }
}

// The corner radius raises the corner centre: a flat facet at -0.55 under a corner of 0.2 stops
// the centre at -0.35, so the tip level lies on the facet.
TEST(AdaptiveNodeLevels, TheCornerRadiusOffsetsTheFacets) {
  NodeList list;
  list.Facet(kFlat, kUp);
  CTessInfo tess;
  tess.nodes.push_back(list.Head());
  ZLevelList levels;
  AddAdaptiveLevels(0, -1, 0.3, &tess, 0.2, levels);
  double nearest = 1;
  for (double z : Zs(levels)) nearest = std::min(nearest, std::fabs(z + 0.55));
  EXPECT_LE(nearest, 1.0 / 299 + 1e-9);
}

// Without node lists the even levels; the variable stepper without a source of its own takes
// the slope-spaced ones.
TEST(AdaptiveNodeLevels, WithoutNodeListsTheEvenLevelsAndTheStepperUsesThem) {
  ZLevelList even, none, empty;
  AddEvenLevels(0, -1, 0.3, even);
  AddAdaptiveLevels(0, -1, 0.3, static_cast<const CTessInfo*>(nullptr), 0, none);
  CTessInfo nothing;
  AddAdaptiveLevels(0, -1, 0.3, &nothing, 0, empty);
  EXPECT_EQ(Zs(none), Zs(even));
  EXPECT_EQ(Zs(empty), Zs(even));

  const AdaptiveLevelSource saved = SetAdaptiveLevelSource(nullptr);
  NodeList list;
  list.Facet(kFlat, kUp);
  auto tess = std::make_shared<CTessInfo>();
  tess->nodes.push_back(list.Head());
  CVarZStepper s(0, -1, 0.3, 1e-6, nullptr, false, false, tess, 0);
  double nearest = 1;
  nearest = std::fabs(s.CurrentZ() + 0.55);
  for (int i = 0; i < 100 && !s.IsDone(); ++i) {
    s.Next();
    nearest = std::min(nearest, std::fabs(s.CurrentZ() + 0.55));
  }
  EXPECT_TRUE(s.IsDone());
  EXPECT_LE(nearest, 1.0 / 299 + 1e-9);
  SetAdaptiveLevelSource(saved);
}

}  // namespace
