/*
 * Checks how exploded groups are merged, ordered and spread out, and how the movement is eased.
 * The groups are cubes built in memory, so no window or part is needed. A layout runs in a fixed
 * order: the groups are sorted, anchors are chosen, the overlapping groups are counted, and that
 * count goes into the placement, which fills in the target centres. Merging is tested separately,
 * with an overlap test passed in by the caller.
 */
#include "display/geowindow/exploded_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// A group of one entity whose box is the cube of half-size h about c.
ExplodeGroup Group(int32_t kind, int32_t slot, TPt3d c, double h, int16_t cs = 1, int32_t wp = 1) {
  ExplodeGroup g;
  g.kind = kind;
  g.entities.insert(GeoRef{slot, kind == kExplodeSolid ? kGeoSolid : kGeoLine});
  CBox3d b;
  b.AddPoint(c - TPt3d{h, h, h});
  b.AddPoint(c + TPt3d{h, h, h});
  g.boxes.push_back(b);
  g.unionBox = b;
  g.cs = cs;
  g.workPiece = wp;
  // The sphere encloses the box, so it is set once the box is complete: a cube of half-size 1 gets
  // radius sqrt 3.
  SetExplodeGroupSphere(g);
  return g;
}

// Overlap is judged in x and y only, ignoring depth, and boxes that merely touch count as meeting.
bool BoxesMeet(const ExplodeGroup& a, const ExplodeGroup& b) {
  for (const CBox3d& x : a.boxes)
    for (const CBox3d& y : b.boxes)
      if (x.min.x <= y.max.x && y.min.x <= x.max.x && x.min.y <= y.max.y && y.min.y <= x.max.y) return true;
  return false;
}

size_t Entities(const std::vector<ExplodeGroup>& groups) {
  size_t n = 0;
  for (const ExplodeGroup& g : groups) n += g.entities.size();
  return n;
}

TEST(ExplodedLayout, ThreeHundredOverlappingChainsMergeToExactly256Groups) {
  std::vector<ExplodeGroup> groups;
  // The centres span only 0.299 while each cube is 2 wide, so all of them overlap and none may be
  // merged for being apart. The limit of 256 alone forces the 44 merges.
  for (int i = 0; i < 300; ++i) groups.push_back(Group(kExplodeChain, i + 1, TPt3d{i * 0.001, 0, 0}, 1));
  MergeExplodeGroups(groups, BoxesMeet);
  EXPECT_EQ(groups.size(), 256u);
  EXPECT_EQ(Entities(groups), 300u) << "every chain is still in a group";
}

TEST(ExplodedLayout, ThreeHundredOverlappingSolidsAreCutToTheFirst256) {
  std::vector<ExplodeGroup> groups;
  for (int i = 0; i < 300; ++i) groups.push_back(Group(kExplodeSolid, i + 1, TPt3d{i * 0.001, 0, 0}, 1));
  MergeExplodeGroups(groups, BoxesMeet);
  // Solids over the limit are dropped, not merged: each remaining group still has one entity.
  ASSERT_EQ(groups.size(), 256u);
  for (size_t i = 0; i < groups.size(); ++i) {
    ASSERT_EQ(groups[i].entities.size(), 1u);
    EXPECT_EQ(groups[i].entities.begin()->slot, int32_t(i + 1)) << "the first 256, in order";
  }
}

TEST(ExplodedLayout, ChainsThatDoNotOverlapTravelTogetherInTheirOwnCoordinateSystem) {
  std::vector<ExplodeGroup> groups = {
      Group(kExplodeChain, 1, {0, 0, 0}, 1),       Group(kExplodeChain, 2, {10, 0, 0}, 1),
      Group(kExplodeChain, 3, {0.5, 0, 0}, 1),     Group(kExplodeChain, 4, {20, 0, 0}, 1, 2),
      Group(kExplodeSolid, 5, {30, 0, 0}, 1),      Group(kExplodeSolid, 6, {40, 0, 0}, 1),
  };
  MergeExplodeGroups(groups, BoxesMeet);
  // 1 takes 2 (apart); 3 overlaps 1 and stays; 4 is in another system; solids are not merged
  // while there are few groups.
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0].entities.size(), 2u);
  EXPECT_NEAR(groups[0].centre.x, 5, 1e-12) << "the sphere follows the merged box";
  // The merged box runs from -1 to 11 in x and from -1 to 1 in y and z; the radius is half its
  // diagonal, sqrt(152) / 2, about 6.16.
  EXPECT_NEAR(groups[0].radius, std::sqrt(12.0 * 12 + 2 * 2 + 2 * 2) / 2, 1e-12);
  EXPECT_EQ(groups[1].entities.begin()->slot, 3);
  EXPECT_EQ(groups[2].cs, 2);
}

TEST(ExplodedLayout, OverlappingGroupsBecomeTwoChainsOfTouchingSpheresAboutTheAnchor) {
  // Five unit cubes about the origin (radius sqrt 3) and one far away that overlaps nothing.
  std::vector<ExplodeGroup> groups;
  for (int i = 0; i < 5; ++i) groups.push_back(Group(kExplodeChain, i + 1, TPt3d{0.01 * i, 0, 0}, 1));
  groups.push_back(Group(kExplodeChain, 9, TPt3d{100, 100, 0}, 1));
  CBox3d wp;
  for (const ExplodeGroup& g : groups) wp.Extend(g.unionBox);
  const std::map<int32_t, CBox3d> boxes{{1, wp}};
  // Ordering rearranges the vector to slots 9, 5, 4, 3, 2, 1, so the indices below refer to that
  // order.
  OrderExplodeGroups(groups, boxes);
  EXPECT_EQ(groups[0].entities.begin()->slot, 9) << "nearest the corner of greatest x, y, z";
  EXPECT_EQ(groups[1].entities.begin()->slot, 5);
  // The distance from the centre is about 70.68 for slot 5 and 70.71 for slot 9, so slot 5 becomes
  // the anchor.
  ChooseExplodeAnchors(groups, boxes);
  // The work piece's centre is (50, 50, 0): group 5 at x 0.04 is nearer than any other group.
  EXPECT_EQ(groups[1].state, kExplodeAnchor);
  const int32_t count = CountOverlappingGroups(groups);
  // The five cubes at the origin overlap; without the anchor, four are left to place.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(groups[0].state, kExplodeInitial) << "overlaps nothing";
  // A unit vector (0.36 + 0.64 = 1), so offsets along it are true distances.
  const TPt3d t{0.6, 0.8, 0};
  LayoutExplodeGroups(groups, t, count);
  const double r = std::sqrt(3.0);
  const TPt3d a = groups[1].centre;
  // Groups 4, 3 (in order) go the negative way, 2 and 1 the positive way, each touching the last.
  const double along[] = {-2 * r, -4 * r, 2 * r, 4 * r};
  for (int k = 0; k < 4; ++k) {
    const ExplodeGroup& g = groups[size_t(k + 2)];
    EXPECT_EQ(g.state, kExplodePlaced);
    EXPECT_NEAR(g.targetCentre.x, a.x + 0.6 * along[k], 1e-9) << k;
    EXPECT_NEAR(g.targetCentre.y, a.y + 0.8 * along[k], 1e-9) << k;
  }
  EXPECT_EQ(groups[0].targetCentre.x, groups[0].centre.x) << "stays where it is";
  EXPECT_EQ(groups[1].targetCentre.x, a.x) << "the anchor never moves";
}

TEST(ExplodedLayout, TheEasedFractionFollowsTheTrapezoidalProfile) {
  // The peak speed of a profile that speeds up over 0.45, runs evenly over 0.1 and slows down over
  // 0.45: the area v * 0.55 must be 1. While speeding up, the fraction is v * f * f / 0.9.
  const double v = 2 / 1.1;
  struct Case {
    double f, m;
  } cases[] = {
      {0, 0}, {0.2, v * 0.04 / 0.9}, {0.45, v * 0.225}, {0.5, 0.5}, {1, 1}, {-0.1, 1}, {1.5, 1}, {NAN, 1},
  };
  // Input outside 0..1, NaN included, gives 1, the finished position.
  for (const Case& c : cases) EXPECT_NEAR(ExplodeEase(c.f), c.m, 1e-12) << c.f;
  double last = 0;
  for (int i = 1; i <= 100; ++i) {
    const double f = i / 100.0, m = ExplodeEase(f);
    EXPECT_GE(m, last);
    EXPECT_NEAR(m + ExplodeEase(1 - f), 1, 1e-12) << "symmetric about the middle";
    last = m;
  }
}

}  // namespace
