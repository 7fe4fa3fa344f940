/*
 * Draws closed loops in a part, selects them and checks the profile that form tools build from the
 * selection, then runs the shaping helpers on hand-made paths. The fixture opens `out` before a
 * test, which fills it through CreateProfile or a helper and reads it back with Elements. A
 * milling form is expected as an open half profile from the top of the axis down to its bottom, a
 * lathe form as a closed clockwise loop. The selection list and the silent flag outlive a test, so
 * TearDown resets both.
 */
#include "tools/profiles/form_profiles.h"

#include <vector>

#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"
#include "services/run_mode.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/tests/profiles/profile_test_support.h"

namespace tooltest {
namespace {

using namespace QVTools;

// A part with joined geometry: closed chains of lines are drawn and selected, then a form
// tool is defined from the selection.
class FormFromSelection : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    qvi_SetSilent(1);
    ASSERT_TRUE(out.open(2, -1));
  }
  void TearDown() override {
    out.close();
    GetGeoSelectList().Clear(false);
    qvi_SetSilent(0);
    shapetest::ShapeGeoTest::TearDown();
  }
  // A closed chain of lines through the points, every line selected.
  void SelectLoop(const std::vector<TPt3d>& pts) {
    // Each corner is created once and used by both lines that meet there, so neighbours share a
    // point rather than equal coordinates. The modulo ties the last line back to the first point.
    std::vector<GeoRef> points;
    for (const TPt3d& p : pts) points.push_back(Point(p));
    CSelectList& list = GetGeoSelectList();
    list.Clear(false);
    for (size_t i = 0; i < points.size(); ++i) {
      list.Add(Line(points[i], points[(i + 1) % points.size()]), false);
    }
  }
  CPath out;
};

// The side lying on the axis is left out, so three lines remain of the 1 by 2 rectangle, running
// clockwise from the top.
void ExpectHalfOfTheRectangle(CPath& out) {
  const auto els = Elements(out);
  ASSERT_EQ(els.size(), 3u);
  const double pts[4][2] = {{0, 2}, {1, 2}, {1, 0}, {0, 0}};
  EXPECT_NEAR(els[0].start().x, pts[0][0], 1e-9);
  EXPECT_NEAR(els[0].start().y, pts[0][1], 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(els[i].end().x, pts[i + 1][0], 1e-9) << i;
    EXPECT_NEAR(els[i].end().y, pts[i + 1][1], 1e-9) << i;
  }
}

TEST_F(FormFromSelection, AMillFormKeepsTheHalfOnTheAxisAndTakesItsSize) {
  SelectLoop({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}});
  QV_Mill2DForm form;
  form.CreateProfile(out);
  ExpectHalfOfTheRectangle(out);
  EXPECT_NEAR(form.GetMaxRad(false), 1, 1e-9);
  EXPECT_NEAR(form.GetRad(false), 1, 1e-9);
  EXPECT_NEAR(form.GetLen(false), 2, 1e-9);
}

TEST_F(FormFromSelection, AMillFormDrawnLeftOfTheAxisIsMirroredToTheRight) {
  // Negating X turns this loop into the same 1 by 2 rectangle, hence the same expected half.
  SelectLoop({{0, 0, 0}, {0, 2, 0}, {-1, 2, 0}, {-1, 0, 0}});
  QV_Mill2DForm form;
  form.CreateProfile(out);
  ExpectHalfOfTheRectangle(out);
}

TEST_F(FormFromSelection, AMillFormCrossingTheAxisLeavesThePathAndToolAlone) {
  SelectLoop({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}});
  QV_Mill2DForm form;
  form.CreateProfile(out);
  EXPECT_EQ(out.count(), 0);
  EXPECT_EQ(form.GetRad(false), 1.0);
  // A half of this rectangle would also have radius 1, so it is the maximum radius still being 0.5
  // that shows the tool was not resized.
  EXPECT_EQ(form.GetMaxRad(false), 0.5);
  // Nothing selected: nothing happens either.
  GetGeoSelectList().Clear(false);
  form.CreateProfile(out);
  EXPECT_EQ(out.count(), 0);
}

TEST_F(FormFromSelection, ALatheFormKeepsTheClosedShapeClockwise) {
  SelectLoop({{2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {2, 2, 0}});  // drawn counter-clockwise
  QV_2DFormLT form;
  form.CreateProfile(out);
  ASSERT_EQ(out.count(), 4);
  ExpectChain(out, true);
  // Direction 0 is clockwise, so the drawn loop has been reversed; the smallest X of 2 shows it
  // was not moved to the axis.
  EXPECT_EQ(LoopDirection(out), 0);
  EXPECT_NEAR(MinCoord(out, 0), 2, 1e-9);
}

// Makes one line fewer than there are points, so a closed shape must repeat its first point at the
// end.
void AddLines(CPath& path, const std::vector<TPt3d>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) path.append(MakeProfileLine(pts[i], pts[i + 1]));
}

TEST_F(FormFromSelection, AClosedShapeOpensAtItsAxisParallelElementNearestTheAxis) {
  CPath closed;
  ASSERT_TRUE(closed.open(2, -1));
  AddLines(closed, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  OpenClosedFormShape(closed);
  const auto els = Elements(closed);
  ASSERT_EQ(els.size(), 3u);
  // The element at X = 1 is left out; the loop starts right after it.
  EXPECT_EQ(els[0].start().x, 1);
  EXPECT_EQ(els[0].start().y, 0);
  EXPECT_EQ(els[2].end().x, 1);
  EXPECT_EQ(els[2].end().y, 1);
  // A triangle has no element parallel to the axis: nothing is left.
  CPath tri;
  ASSERT_TRUE(tri.open(2, -1));
  AddLines(tri, {{0, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 0, 0}});
  OpenClosedFormShape(tri);
  EXPECT_EQ(tri.count(), 0);
  CPath none;
  ASSERT_TRUE(none.open(2, -1));
  // `tri` was emptied just above, so this covers a source without elements.
  NormalizeFormHalfProfile(tri, none);
  EXPECT_EQ(none.count(), 0);
  none.close();
  tri.close();
  closed.close();
}

TEST_F(FormFromSelection, AHalfOffTheAxisIsJoinedToItAndRunsDownward) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  AddLines(src, {{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}});  // runs upward, both ends off the axis
  // Two source lines plus a joining line at either end give four: (0,1), (0.5,1), (1,0.5),
  // (0.5,0), (0,0).
  NormalizeFormHalfProfile(src, out);
  const auto els = Elements(out);
  ASSERT_EQ(els.size(), 4u);
  EXPECT_EQ(els[0].start().x, 0);
  EXPECT_EQ(els[0].start().y, 1);
  EXPECT_EQ(els[0].end().x, 0.5);
  EXPECT_EQ(els[3].end().x, 0);
  EXPECT_EQ(els[3].end().y, 0);
  EXPECT_EQ(ProfileMark(els[0]), kNoMark);
  src.close();
}

TEST_F(FormFromSelection, DegenerateLinesGoButArcsStay) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  AddLines(p, {{0, 0, 0}, {1, 0, 0}, {1, 0.00001, 0}, {1, 1, 0}});
  // A full circle starts and ends at the same point, so a test on end distance alone would drop it
  // together with the 0.00001 long line.
  p.append(MakeProfileArc(TPt3d{1, 1, 0}, TPt3d{1, 1, 0}, TPt3d{1, 1.5, 0}, 0.5, 0));
  DropDegenerateElements(p);
  const auto els = Elements(p);
  ASSERT_EQ(els.size(), 3u);
  EXPECT_EQ(int32_t(els[2].type), int32_t(kFeatCircle));
  p.close();
}

}  // namespace
}  // namespace tooltest
