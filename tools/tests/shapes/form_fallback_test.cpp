// A form tool whose own profile cannot be made gets its profile cell from the selected shape.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/profiles/profile_test_support.h"

namespace tooltest {
namespace {

// Its CreateProfile always throws, so BuildToolProfileCell can only succeed here by taking the
// outline from the selected lines.
class ThrowingMillForm : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void CreateProfile(CPath&) override { throw std::runtime_error("no profile"); }
};
class ThrowingLatheForm : public QV_LatheTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(215); }
  void CreateProfile(CPath&) override { throw std::runtime_error("no profile"); }
  double GetSize(bool) const override { return 0.25; }
  void SetSize(double) override {}
};

class FormFallback : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // tool environment would start on a half-made fixture.
    if (HasFatalFailure()) return;
    BeginToolEnv();
    SetPart(true, true);
  }
  void TearDown() override {
    // Undoes SetUp in reverse; the selection is emptied first, while the part its lines belong to
    // is still there.
    GetGeoSelectList().Clear(false);
    EndToolEnv();
    shapetest::ShapeGeoTest::TearDown();
  }
  // Neighbouring lines share one point object, and the modulo closes the loop: with four points
  // the last line runs from points[3] back to points[0].
  void SelectLoop(const std::vector<TPt3d>& pts) {
    std::vector<GeoRef> points;
    for (const TPt3d& p : pts) points.push_back(Point(p));
    CSelectList& list = GetGeoSelectList();
    list.Clear(false);
    for (size_t i = 0; i < points.size(); ++i) {
      list.Add(Line(points[i], points[(i + 1) % points.size()]), false);
    }
  }
  template <typename T>
  void PlaceAt(int32_t n) {
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    PutToolAtSlot(FindFreeToolSlot(), std::make_shared<T>());
  }
  // The store is keyed by the tool's cell index, not its number, so n needs a cell from PlaceAt
  // first.
  bool Stored(int32_t n) {
    return StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(n)));
  }
};

}  // namespace

TEST_F(FormFallback, MillFormDrawnLeftOfTheAxisIsTurnedRight) {
  PlaceAt<ThrowingMillForm>(3);
  SelectLoop({{0, 0, 0}, {0, 2, 0}, {-1, 2, 0}, {-1, 0, 0}});
  ASSERT_TRUE(BuildToolProfileCell(3));
  CPath p;
  // With both flags false the path is only read, never built, so this checks what the call above
  // stored.
  ASSERT_TRUE(GetToolCellPath(p, 3, false, false));
  EXPECT_EQ(p.count(), 4);
  // The loop spans x from -1 to 0; the stored one must span 0 to 1.
  EXPECT_NEAR(MinCoord(p, 0), 0, 1e-9);
  double maxX = 0;
  p.max_coord(0, maxX);
  EXPECT_NEAR(maxX, 1, 1e-9);
  p.close();
}

TEST_F(FormFallback, MillFormAcrossTheAxisIsRefusedAndNothingStored) {
  PlaceAt<ThrowingMillForm>(3);
  // With x from -1 to 1 the loop lies on both sides of the axis.
  SelectLoop({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}});
  EXPECT_FALSE(BuildToolProfileCell(3));
  EXPECT_FALSE(Stored(3));
  GetGeoSelectList().Clear(false);  // nothing selected: the same
  EXPECT_FALSE(BuildToolProfileCell(3));
  EXPECT_FALSE(Stored(3));
}

TEST_F(FormFallback, LatheFormRunsClockwise) {
  PlaceAt<ThrowingLatheForm>(4);
  SelectLoop({{2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {2, 2, 0}});  // drawn counter-clockwise
  ASSERT_TRUE(BuildToolProfileCell(4));
  CPath p;
  ASSERT_TRUE(GetToolCellPath(p, 4, false, false));
  EXPECT_EQ(p.count(), 4);
  // Direction 0 is clockwise, so the stored loop runs opposite to the drawn one.
  EXPECT_EQ(LoopDirection(p), 0);
  p.close();
}

}  // namespace tooltest
