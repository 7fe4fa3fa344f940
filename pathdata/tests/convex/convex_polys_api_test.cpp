// The plug-in form of the convex test and split: closed 3-D point lists in any plane, pieces in
// the caller's coordinates and the input's turning sense, and the list accessors' codes.
#include "pathdata/convex/convex_polys_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"

namespace {

// Flattens the points to x, y, z triples and repeats the first at the end, as the plug-in calls
// expect. The list must not be empty, since its front is read.
std::vector<double> Closed(const std::vector<std::array<double, 3>>& pts) {
  std::vector<double> out;
  for (const auto& p : pts) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), pts.front().begin(), pts.front().end());
  return out;
}

// Counts points with the closing one included, so a square gives 5.
int32_t Count(const std::vector<double>& v) { return int32_t(v.size() / 3); }

// A point (x, y) of the plane tilted 30 degrees about the x axis and lifted by 2.
std::array<double, 3> Tilted(double x, double y) {
  // The tilt keeps lengths and areas: (0, 2) becomes (0, 1.732, 3), still 2 away from the image of
  // the origin.
  const double a = M_PI / 6;
  return {x, y * std::cos(a), 2 + y * std::sin(a)};
}

TEST(ConvexPolysApi, ConvexityOfClosedLists) {
  const auto square = Closed({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const auto ell = Closed({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  // Outlines too small or too flat to have an area pass as convex but cannot be split: the same
  // lists give -1 below. A 1 from the test therefore does not promise that a split will succeed.
  const auto tiny = Closed({{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}});
  const auto line = Closed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(Count(square), 5);
  EXPECT_EQ(qv_IsPolyConvex(Count(square), square.data()), 1);
  EXPECT_EQ(Count(ell), 7);
  EXPECT_EQ(qv_IsPolyConvex(Count(ell), ell.data()), 0);
  EXPECT_EQ(qv_IsPolyConvex(Count(tiny), tiny.data()), 1);
  EXPECT_EQ(qv_IsPolyConvex(Count(line), line.data()), 1);
  EXPECT_EQ(qv_IsPolyConvex(3, square.data()), 1) << "three points are not tested";

  // A non-null dummy, not dereferenced here, shows that a failing call sets the result to null
  // instead of leaving it untouched.
  PolyList* out = reinterpret_cast<PolyList*>(1);
  EXPECT_EQ(qv_MakeConvexPolys(Count(tiny), tiny.data(), 0, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(qv_MakeConvexPolys(Count(line), line.data(), 0, &out), -1);
  // The square itself is fine; the third argument being 1 instead of 0 is what gives -3.
  EXPECT_EQ(qv_MakeConvexPolys(Count(square), square.data(), 1, &out), -3);
  EXPECT_EQ(out, nullptr);
}

TEST(ConvexPolysApi, PiecesComeBackInTheCallersPlaneAndTurningSense) {
  for (bool clockwise : {false, true}) {
    std::vector<std::array<double, 3>> pts = {Tilted(0, 0), Tilted(2, 0), Tilted(2, 1),
                                              Tilted(1, 1), Tilted(1, 2), Tilted(0, 2)};
    // Reversing the points keeps the shape but turns it the other way, which the pieces must
    // follow.
    if (clockwise) std::reverse(pts.begin(), pts.end());
    const auto ell = Closed(pts);
    PolyList* list = nullptr;
    ASSERT_EQ(qv_MakeConvexPolys(Count(ell), ell.data(), 0, &list), 0);
    int32_t n = 0;
    ASSERT_EQ(qv_GetPolyListCount(list, &n), 0);
    ASSERT_EQ(n, 2);
    double area = 0;
    for (int32_t i = 0; i < n; ++i) {
      int32_t m = 0;
      ASSERT_EQ(qv_GetPolyNumVerts(list, i, &m), 0);
      std::vector<double> v(size_t(3 * m));
      ASSERT_EQ(qv_GetPolyVerts(list, i, v.data(), 0), 0);
      // Back in the tilted plane: y' = y cos a, z = 2 + y sin a.
      double signedArea = 0;
      // Sums the cross products of neighbouring vertices, wrapping from the last to the first
      // because pieces come without a closing point. The tilt shortened y by cos 30, so dividing
      // by it gives the true area.
      for (int32_t k = 0; k < m; ++k) {
        const double y = v[3 * k + 1] / std::cos(M_PI / 6);
        EXPECT_NEAR(v[3 * k + 2], 2 + y * std::sin(M_PI / 6), 1e-9);
        const int32_t l = (k + 1) % m;
        signedArea += v[3 * k] * v[3 * l + 1] / std::cos(M_PI / 6) -
                      v[3 * l] * v[3 * k + 1] / std::cos(M_PI / 6);
      }
      signedArea /= 2;
      EXPECT_EQ(signedArea < 0, clockwise) << "each piece turns as the input does";
      area += std::fabs(signedArea);
    }
    // The L is a 2 by 2 square less a 1 by 1 corner, so the pieces must add up to 3 with no
    // overlap or gap in the total.
    EXPECT_NEAR(area, 3.0, 1e-9);
    std::vector<double> none(3, -1);
    EXPECT_EQ(qv_GetPolyVerts(list, 0, none.data(), 1), -3);
    EXPECT_EQ(none[0], -1) << "nothing written";
    // With two pieces the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(qv_GetPolyNumVerts(list, 2, &n), -2);
    EXPECT_EQ(qv_GetPolyNumVerts(list, -1, &n), -2);
    // The caller owns the list and has to release it.
    DeletePolyList(list);
  }
  // A null list is reported with -1 even when the output pointer is null too.
  EXPECT_EQ(qv_GetPolyListCount(nullptr, nullptr), -1);
  EXPECT_EQ(qv_GetPolyVerts(nullptr, 0, nullptr, 0), -1);
}

TEST(ConvexPolysApi, AConvexInputIsOnePiece) {
  const auto square = Closed({{0, 0, 1}, {0, 3, 1}, {3, 3, 1}, {3, 0, 1}});  // clockwise
  PolyList* list = nullptr;
  ASSERT_EQ(qv_MakeConvexPolys(Count(square), square.data(), 0, &list), 0);
  int32_t n = 0, m = 0;
  qv_GetPolyListCount(list, &n);
  ASSERT_EQ(n, 1);
  qv_GetPolyNumVerts(list, 0, &m);
  // Five points went in and four come out: the closing point is dropped.
  EXPECT_EQ(m, 4);
  DeletePolyList(list);
}

// A pentagram turns the same way at every point but winds round twice; an outline that runs
// out along an edge and straight back bends nowhere there. Neither is convex.
TEST(ConvexPolysApi, OnlyOutlinesThatTurnOnceRoundWithoutReversingAreConvex) {
  // Star corners are 144 degrees apart, so five steps make 720 degrees, two full turns. The
  // pentagon's 72 degree steps make 360. The turning sense alone cannot tell them apart; the total
  // can.
  std::vector<std::array<double, 3>> star, pentagon;
  for (int k = 0; k < 5; ++k) {
    const double a = M_PI / 2 + k * 4 * M_PI / 5, b = M_PI / 2 + k * 2 * M_PI / 5;
    star.push_back({std::cos(a), std::sin(a), 0});
    pentagon.push_back({std::cos(b), std::sin(b), 0});
  }
  // Its corners differ in z, so the turns have to be measured in the polygon's own plane.
  std::vector<std::array<double, 3>> tiltedSquare = {Tilted(0, 0), Tilted(1, 0), Tilted(1, 1), Tilted(0, 1)};
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> pts;
    // The expected result. A straight run through a mid-edge point is allowed, but a reversal is
    // not, although the cross product is zero in both cases.
    int32_t convex;
  } cases[] = {
      {"pentagram", star, 0},
      {"pentagram the other way", {star.rbegin(), star.rend()}, 0},
      {"pentagon", pentagon, 1},
      {"triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 1},
      {"out and back along the base", {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 1, 0}}, 0},
      {"spike back from a corner", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 3, 0}, {2, 2, 0}, {0, 2, 0}}, 0},
      {"a point in the middle of an edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1},
      {"square in a tilted plane", tiltedSquare, 1},
      {"square wound twice", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
  };
  for (const Case& c : cases) {
    const auto closed = Closed(c.pts);
    EXPECT_EQ(qv_IsPolyConvex(Count(closed), closed.data()), c.convex) << c.what;
  }
  // The split of a simple polygon is unchanged: an L still gives two pieces.
  const auto ell = Closed({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  PolyList* list = nullptr;
  ASSERT_EQ(qv_MakeConvexPolys(Count(ell), ell.data(), 0, &list), 0);
  int32_t n = 0;
  ASSERT_EQ(qv_GetPolyListCount(list, &n), 0);
  EXPECT_EQ(n, 2);
  for (int32_t i = 0; i < n; ++i) {
    int32_t m = 0;
    ASSERT_EQ(qv_GetPolyNumVerts(list, i, &m), 0);
    std::vector<double> v(static_cast<size_t>(3 * m));
    ASSERT_EQ(qv_GetPolyVerts(list, i, v.data(), 0), 0);
    // Pieces are returned open while the convexity test takes closed lists, so the first point is
    // appended and the count becomes m + 1.
    v.insert(v.end(), v.begin(), v.begin() + 3);
    EXPECT_EQ(qv_IsPolyConvex(m + 1, v.data()), 1) << "piece " << i;
  }
  DeletePolyList(list);
}

}  // namespace
