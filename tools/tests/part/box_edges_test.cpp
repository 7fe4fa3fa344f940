#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tools/part/box_edges.h"

namespace {

using Edge = std::pair<int, int>;

std::set<Edge> Edges(const BoxEdgeList& l) {
  std::set<Edge> s;
  for (int i = 0; i < l.count; ++i) s.insert({std::min(l.edges[i][0], l.edges[i][1]), std::max(l.edges[i][0], l.edges[i][1])});
  return s;
}

TEST(BoxEdges, HiddenEdgesAreThoseBetweenTwoFacesTurnedAway) {
  const CBox3d box{{4, 3, 2}, {0, 0, 0}};  // max first
  struct Case {
    TPt3d toViewer;
    std::set<Edge> hidden;
  } cases[] = {
      // Seen from +x+y+z only the three edges at the far corner (min corner 0) are hidden.
      {{1, 1, 1}, {{0, 1}, {0, 2}, {0, 4}}},
      {{-1, -1, -1}, {{3, 7}, {5, 7}, {6, 7}}},
      // From above: the four sides are seen edge-on, so only the top face's edges show.
      {{0, 0, 1}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
      // Level with the box from +x+y: the edges of -x, -y and of the edge-on top and bottom.
      {{1, 0.5, 0}, {{0, 4}, {0, 1}, {4, 5}, {0, 2}, {4, 6}}},
  };
  for (const Case& c : cases) {
    BoxEdgeList hidden, visible;
    SortBoxEdges(box, c.toViewer, &hidden, &visible);
    EXPECT_EQ(hidden.count + visible.count, 12);
    EXPECT_EQ(Edges(hidden), c.hidden) << c.toViewer.x << " " << c.toViewer.y << " " << c.toViewer.z;
    // Every edge joins corners one axis apart, and the two lists share none.
    std::set<Edge> all = Edges(hidden);
    for (const Edge& e : Edges(visible)) EXPECT_TRUE(all.insert(e).second);
    for (const Edge& e : all) EXPECT_EQ(__builtin_popcount(unsigned(e.first ^ e.second)), 1);
  }
}

TEST(BoxEdges, CornersTakeTheBoxExtents) {
  const CBox3d box{{1, 2, 3}, {-1, -2, -3}};
  EXPECT_EQ(BoxCorner(box, 0), (TPt3d{-1, -2, -3}));
  EXPECT_EQ(BoxCorner(box, 5), (TPt3d{1, -2, 3}));
  EXPECT_EQ(BoxCorner(box, 7), (TPt3d{1, 2, 3}));
}

}  // namespace
