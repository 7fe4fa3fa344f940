// The annotation palette's dimension commands on a workgroup's selection: what each item
// creates (kinds read back from the workgroup's annotation list), its one undo step and the
// selections that give nothing.
#include "display/annotations/dimension_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/tests/annotations/annotation_fixture.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/geo_events.h"

namespace annotest {
namespace {

int gCreatedCalls = 0;

class DimensionCommands : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    SetPartChanged(false);
    gCreatedCalls = 0;
    ClearAllGeomCallbacks();
    // Only the creations of dimensions count (the points and lines made here are told too).
    SetGeomCallback(0, [](void* arg) {
      if (UnpackGeoId(static_cast<int32_t*>(arg)[1]).type == kGeoDimension) ++gCreatedCalls;
    });
    // The changed mark is read only while a part is open.
    savedOpen_ = rPart.open;
    rPart.open = 1;
    SetPartChanged(false);
  }
  void TearDown() override {
    SetPartChanged(false);
    rPart.open = savedOpen_;
    ClearAllGeomCallbacks();
    CommitUndoStates();
    ResetUndoManager();
    AnnotationTest::TearDown();
  }
  // The kinds of the workgroup's dimensions in list order.
  std::vector<int32_t> Kinds() {
    CAnnotList list(GetWGAnnotations(wg_));
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.DimensionCount(); ++i)
      if (CDimension* d = list.GetDimension(i)) out.push_back(d->kind);
    return out;
  }
  std::vector<GeoRef> RefsOf(int32_t i) {
    CAnnotList list(GetWGAnnotations(wg_));
    CDimension* d = list.GetDimension(i);
    if (!d) return {};
    return {d->refs[0], d->refs[1], d->refs[2]};
  }
  decltype(rPart.open) savedOpen_ = 0;
  static void Select(const std::vector<GeoRef>& refs) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  // Nothing made: no dimension, no undo step, the part unchanged and the selection kept.
  void ExpectNothing(size_t selected) {
    EXPECT_TRUE(Kinds().empty());
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(IsPartChanged());
    EXPECT_EQ(size_t(GetGeoSelectList().Count()), selected);
    EXPECT_EQ(gCreatedCalls, 0);
  }
  // Made: the kinds, one undo step that takes them all back, the part changed, no selection.
  void ExpectMade(const std::vector<int32_t>& kinds) {
    EXPECT_EQ(Kinds(), kinds);
    EXPECT_TRUE(IsPartChanged());
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    EXPECT_EQ(gCreatedCalls, int(kinds.size()));
  }
};

bool Same(const GeoRef& a, const GeoRef& b) { return a.type == b.type && a.slot == b.slot; }

TEST_F(DimensionCommands, TwoEntityItemsTakeTheFirstLaterPointThatTheirTestTellsApart) {
  struct Case {
    const char* what;
    void (*item)();
    std::vector<TPt3d> points;
    int32_t kind;     // 0: nothing
    int partner;      // index of the second point used
  };
  const Case cases[] = {
      {"2: coinciding points", DimensionItem2, {{1, 1, 0}, {1, 1, 0}}, 0, 0},
      {"2: a third point elsewhere", DimensionItem2, {{1, 1, 0}, {1 + 4e-5, 1, 0}, {4, 5, 0}}, 1, 2},
      {"3: same x", DimensionItem3, {{0, 0, 0}, {0, 5, 0}}, 0, 0},
      {"3: x apart", DimensionItem3, {{0, 0, 0}, {0, 5, 0}, {2, 5, 0}}, 2, 2},
      {"4: y apart", DimensionItem4, {{0, 0, 0}, {0, 5, 0}}, 3, 1},
      {"4: same y", DimensionItem4, {{0, 0, 0}, {7, 0, 0}}, 0, 0},
      {"2: one point", DimensionItem2, {{0, 0, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetUndoManager();
    SetPartChanged(false);
    gCreatedCalls = 0;
    CAnnotList list(GetWGAnnotations(wg_));
    const int32_t before = list.DimensionCount();
    std::vector<GeoRef> pts;
    for (const TPt3d& p : c.points) pts.push_back(Point3(p.x, p.y, p.z));
    Select(pts);
    c.item();
    const std::vector<int32_t> kinds = Kinds();
    if (c.kind == 0) {
      EXPECT_EQ(int32_t(kinds.size()), before);
      EXPECT_FALSE(CanUndo());
      EXPECT_EQ(size_t(GetGeoSelectList().Count()), pts.size());
      continue;
    }
    ASSERT_EQ(int32_t(kinds.size()), before + 1);
    EXPECT_EQ(kinds.back(), c.kind);
    // The references are the anchor and the partner (in either order: the builder may swap).
    const std::vector<GeoRef> refs = RefsOf(before);
    EXPECT_TRUE((Same(refs[0], pts[0]) && Same(refs[1], pts[c.partner])) ||
                (Same(refs[1], pts[0]) && Same(refs[0], pts[c.partner])));
    EXPECT_TRUE(CanUndo());
    EXPECT_TRUE(IsPartChanged());
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    EXPECT_EQ(gCreatedCalls, 1);
  }
}

TEST_F(DimensionCommands, CoordinateItemsMakeOnePerPointAndSkipTheOriginForXAndY) {
  struct Case {
    void (*item)();
    int32_t kind;
    size_t count;  // of the three points (0, 0), (10, 0), (3, 4)
  } cases[] = {{DimensionItem5, 4, 2},   // x of (10, 0) and (3, 4): the origin is skipped
               {DimensionItem6, 5, 1},   // y of (3, 4): y = 0 gives no ordinate
               {DimensionItem7, 10, 3}}; // every point
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ResetUndoManager();
    SetPartChanged(false);
    gCreatedCalls = 0;
    const size_t before = Kinds().size();
    Select({Point3(0, 0), Point3(10, 0), Point3(3, 4)});
    c.item();
    std::vector<int32_t> kinds = Kinds();
    ASSERT_EQ(kinds.size(), before + c.count);
    for (size_t i = before; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], c.kind);
    EXPECT_TRUE(IsPartChanged());
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    EXPECT_EQ(gCreatedCalls, int(kinds.size() - before));
  }
}

TEST_F(DimensionCommands, ItemFiveWithAPointAtTheOriginAndOneAtTenMakesOneXDimension) {
  Select({Point3(0, 0), Point3(10, 0)});
  DimensionItem5();
  ExpectMade({4});
  ASSERT_TRUE(CanUndo());
}

TEST_F(DimensionCommands, ItemEightPrefersThreePointsElseTwoLines) {
  const GeoRef p1 = Point3(1, 0), p2 = Point3(0, 0), p3 = Point3(0, 1);
  const GeoRef l1 = Line(0, 0, 5, 0), l2 = Line(0, 0, 0, 5);
  Select({p1, p2, l1, l2});  // two points: the lines
  DimensionItem8();
  ExpectMade({6});
  std::vector<GeoRef> refs = RefsOf(0);
  EXPECT_TRUE((Same(refs[0], l1) && Same(refs[1], l2)) || (Same(refs[0], l2) && Same(refs[1], l1)));
  Select({p1, p2, p3, l1, l2});
  DimensionItem8();
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{6, 7}));
  Select({p1, l1});
  DimensionItem8();
  EXPECT_EQ(Kinds().size(), 2u);
  EXPECT_EQ(GetGeoSelectList().Count(), 2) << "nothing to measure: the selection stays";
}

TEST_F(DimensionCommands, CircleItemsMakeOnePerCircleInOneUndoStep) {
  struct Case {
    void (*item)();
    int32_t kind;
  } cases[] = {{DimensionItem9, 9}, {DimensionItem10, 8}};
  for (const Case& c : cases) {
    auto item = c.item;
    const int32_t kind = c.kind;
    SCOPED_TRACE(kind);
    ResetUndoManager();
    CAnnotList list(GetWGAnnotations(wg_));
    const int32_t before = list.DimensionCount();
    Select({Circle(0, 0, 1), Point3(5, 5), Circle(4, 0, 2), Circle(-3, 2, 0.5)});
    item();
    std::vector<int32_t> kinds = Kinds();
    ASSERT_EQ(int32_t(kinds.size()), before + 3);
    for (int32_t i = before; i < before + 3; ++i) EXPECT_EQ(kinds[i], kind);
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    ASSERT_TRUE(CanUndo());
    UndoLastStep();
    EXPECT_FALSE(CanUndo()) << "one step for the three";
    EXPECT_EQ(int32_t(Kinds().size()), before) << "and undone together";
  }
}

TEST_F(DimensionCommands, SelectionsThatGiveNoDimensionChangeNothing) {
  const GeoRef origin = Point3(0, 0), line = Line(0, 0, 1, 1);
  const std::vector<std::pair<std::vector<GeoRef>, void (*)()>> cases = {
      {{}, DimensionItem2},       {{origin}, DimensionItem5},  {{origin}, DimensionItem6},
      {{line}, DimensionItem7},   {{origin, line}, DimensionItem8}, {{origin}, DimensionItem9},
      {{line}, DimensionItem10},  {{origin, line}, DimensionItem3}};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Select(cases[i].first);
    cases[i].second();
    ExpectNothing(cases[i].first.size());
  }
  Select({origin, Point3(2, 3)});
  RunDimensionItem(1);  // the text tool's item: no dimension command
  RunDimensionItem(11);
  ExpectNothing(2);
  RunDimensionItem(2);
  ExpectMade({1});
}

}  // namespace
}  // namespace annotest
