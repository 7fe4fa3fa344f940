// Screen rectangles of solids and the rubber-band hit test, on an orthographic view of known
// scale. Oracle: the corners of the blocks mapped by the view's own formula and rounded by hand,
// and triangles placed where the rectangle's position against them is plain.
#include <gtest/gtest.h>

#include <cmath>

#include "solids/tests/table/table_fixture.h"
#include "solids/tests/table/view_fixture.h"

namespace solidtest {
namespace {

class ScreenBoxTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    TestView::Install();
  }
  void TearDown() override {
    TestView::Remove();
    SolidTableTest::TearDown();
  }
  static TestView& V() { return TestView::Get(); }
  // The rectangle of a box of metres (x0..x1, y0..y1) under the view, rounded outwards.
  static Rect Expected(double x0, double y0, double x1, double y1) {
    double ax, ay, bx, by;
    V().Map(x0, y0, &ax, &ay);
    V().Map(x1, y1, &bx, &by);
    return Rect{int16_t(std::floor(std::min(ay, by))), int16_t(std::floor(std::min(ax, bx))),
                int16_t(std::ceil(std::max(ay, by))), int16_t(std::ceil(std::max(ax, bx)))};
  }
  static int32_t Block(double x0, double y0, double x1, double y1, int16_t cs = 1) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x0, y0, 0}, {x1, y1, 0.01}));
    r.cs = cs;
    return AddSolidToList(r, "b");
  }
};

void ExpectRect(const Rect& r, const Rect& e) {
  EXPECT_EQ(r.top, e.top);
  EXPECT_EQ(r.left, e.left);
  EXPECT_EQ(r.bottom, e.bottom);
  EXPECT_EQ(r.right, e.right);
}

TEST_F(ScreenBoxTest, TheInvalidatedRectangleIsOnePixelLargerOnEverySide) {
  V().ox = 100.3;
  V().oy = 400.2;
  const int32_t s = Block(0.01, 0.02, 0.0354, 0.0708);
  V().csMade.clear();
  EXPECT_EQ(InvalSolidBox(s), 0);
  ASSERT_EQ(V().repaints.size(), 1u);
  Rect e = Expected(0.01, 0.02, 0.0354, 0.0708);
  EXPECT_EQ(e.left, 110);   // 100.3 + 10 floored
  EXPECT_EQ(e.right, 136);  // 135.7 ceiled
  InsetRect(&e, -1, -1);
  ExpectRect(V().repaints[0], e);
  // A solid wholly off the screen repaints nothing.
  const int32_t away = Block(2, 0, 2.1, 0.1);  // x from 2,100 pixels
  EXPECT_EQ(InvalSolidBox(away), 0);
  EXPECT_EQ(V().repaints.size(), 1u);
  // The solid's CS was made current with the modeller flag.
  ASSERT_FALSE(V().csMade.empty());
  EXPECT_EQ(V().csMade[0], (std::pair<int16_t, int>{1, 1}));
}

TEST_F(ScreenBoxTest, NothingIsInvalidatedWhileTheSolidDisplayIsOffOrAFullRedrawIsPending) {
  const int32_t s = Block(0, 0, 0.02, 0.02);
  const CBiId body = GetSolidBiId(s);
  const UBiEntity face = CBiBody(body).first_topology().first_face().entity();
  struct Case {
    bool item6;
    int32_t item7;
    bool pending;
    int32_t result;
  } cases[] = {{false, 1, false, 0}, {true, 0, false, 0}, {false, 0, false, 0}, {true, 1, true, 1}};
  for (const Case& c : cases) {
    V().item6 = c.item6;
    V().item7 = c.item7;
    V().fullRedraw = c.pending;
    EXPECT_EQ(InvalSolidBox(s), c.result);
    EXPECT_EQ(InvalBodyBox(body, 1), c.result);
    EXPECT_EQ(InvalFaceBox(face, 1), c.result);
    EXPECT_TRUE(V().repaints.empty());
  }
  V().item6 = true;
  V().item7 = 2;
  V().fullRedraw = false;
  EXPECT_EQ(InvalFaceBox(face, 1), 0);
  EXPECT_EQ(V().repaints.size(), 1u);
}

TEST_F(ScreenBoxTest, BoxesOffScreenStraddlingAndInsideTheClip) {
  const Rect clip{100, 100, 300, 300};
  struct Case {
    double x0, y0, x1, y1;
    bool visible, inside;
  } cases[] = {
      {0.05, 0.25, 0.1, 0.3, true, true},      // x 150..200, y 200..250
      {-0.09, 0.25, 0.05, 0.3, true, false},   // x 10..150: over the left edge
      {0.5, 0.25, 0.6, 0.3, false, false},     // x 600..700: right of it
      {0.05, -0.2, 0.1, -0.1, false, false},   // y 600..700: below it
  };
  for (const Case& c : cases) {
    CBiBBox box;
    box.add({c.x0, c.y0, 0});
    box.add({c.x1, c.y1, 0.01});
    bool inside = !c.inside;
    Rect sect;
    EXPECT_EQ(BiBoxToScreenRect(box, 1, &clip, nullptr, &sect, &inside), c.visible) << c.x0;
    EXPECT_EQ(inside, c.inside) << c.x0;
    // The same against a region of the clip's shape.
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &clip);
    EXPECT_EQ(BiBoxToScreenRect(box, 1, nullptr, rgn, nullptr, &inside), c.visible) << c.x0;
    EXPECT_EQ(inside, c.inside) << c.x0;
    DisposeRgn(rgn);
  }
  // A box that meets the region's bounds but not the region: an L-shaped region's empty corner.
  RgnHandle a = NewRgn(), b = NewRgn();
  SetRectRgn(a, 100, 100, 300, 150);
  SetRectRgn(b, 100, 100, 150, 300);
  UnionRgn(a, b, a);
  CBiBBox corner;
  corner.add({0.15, 0.21, 0});  // x 250..290, y 250..290
  corner.add({0.19, 0.25, 0});
  EXPECT_FALSE(BiBoxToScreenRect(corner, 1, nullptr, a, nullptr, nullptr));
  DisposeRgn(a);
  DisposeRgn(b);
}

TEST_F(ScreenBoxTest, ARubberBandInsideOneLargeTriangleTouchesTheSolid) {
  // The block's top face covers x 100..500, y 100..500: two triangles split on a diagonal.
  const int32_t s = Block(0, 0, 0.4, 0.4);
  SolidRec rec;
  ASSERT_TRUE(GetSolidRec(rec, s));
  // Far from every corner and from the diagonals: no facet point lies in it.
  const Rect band{180, 140, 200, 160};
  EXPECT_TRUE(SolidTouchesRect(rec, band));
  EXPECT_TRUE(SolidTouchesRectEveryTriangle(rec, band));
  // Beside the block it touches nothing.
  const Rect beside{180, 520, 200, 540};
  EXPECT_FALSE(SolidTouchesRect(rec, beside));
  EXPECT_FALSE(SolidTouchesRectEveryTriangle(rec, beside));
}

TEST_F(ScreenBoxTest, ABandBesideAThinDiagonalFaceInsideItsBoxDoesNotTouchIt) {
  // A long thin block turned 45 degrees on screen: its box is a large square, the block a thin
  // diagonal strip through it.
  V().angle = M_PI / 4;
  V().ox = 100;
  V().oy = 500;
  const int32_t s = Block(0, 0, 0.4, 0.004);
  SolidRec rec;
  ASSERT_TRUE(GetSolidRec(rec, s));
  // Near the box's upper left corner (screen x ~100, y ~217): far off the strip.
  const Rect corner{225, 105, 235, 115};
  EXPECT_FALSE(SolidTouchesRect(rec, corner));
  EXPECT_FALSE(SolidTouchesRectEveryTriangle(rec, corner));
  // On the strip's middle it does.
  double mx, my;
  V().Map(0.2, 0.002, &mx, &my);
  const Rect middle{int16_t(my - 2), int16_t(mx - 2), int16_t(my + 2), int16_t(mx + 2)};
  EXPECT_TRUE(SolidTouchesRect(rec, middle));
}

TEST(TriangleMissesRect, CornersAgainstEachEdge) {
  const double a[2] = {0, 0}, b[2] = {100, 0}, c[2] = {0, 100};
  struct Case {
    ScreenBox box;
    bool misses;
  } cases[] = {
      {{10, 10, 20, 20}, false},    // inside
      {{80, 80, 90, 90}, true},     // beyond the hypotenuse
      {{-20, 10, -10, 20}, true},   // left of the vertical edge
      {{40, 40, 60, 60}, false},    // across the hypotenuse
      {{-10, -10, 110, 110}, false},  // holds the whole triangle
  };
  for (const Case& k : cases) EXPECT_EQ(TriangleMissesRect(k.box, a, b, c), k.misses) << k.box.left;
  // Either winding gives the same answer.
  for (const Case& k : cases) EXPECT_EQ(TriangleMissesRect(k.box, a, c, b), k.misses) << k.box.left;
}

TEST(ScreenOutcode, FourBitsOfTheLineClip) {
  const ScreenBox box{10, 20, 30, 40};
  EXPECT_EQ(ScreenOutcode(15, 30, box), 0);
  EXPECT_EQ(ScreenOutcode(5, 30, box), kOutLeft);
  EXPECT_EQ(ScreenOutcode(15, 10, box), kOutAbove);
  EXPECT_EQ(ScreenOutcode(35, 45, box), kOutRight | kOutBelow);
  EXPECT_EQ(ScreenOutcode(5, 10, box), kOutLeft | kOutAbove);
}

TEST_F(ScreenBoxTest, WithoutAViewNothingProjectsAndNothingIsHit) {
  const int32_t s = Block(0, 0, 0.4, 0.4);
  TestView::Remove();
  SolidRec rec;
  ASSERT_TRUE(GetSolidRec(rec, s));
  EXPECT_EQ(InvalSolidBox(s), 0);
  EXPECT_FALSE(SolidTouchesRect(rec, Rect{0, 0, 600, 800}));
  Rect r{1, 1, 1, 1};
  BiBoxScreenRect(CBiEntity(GetSolidBiId(s)).bbox(), &r, 1, 1);
  EXPECT_TRUE(EmptyRect(&r));
}

}  // namespace
}  // namespace solidtest
