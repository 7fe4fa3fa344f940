// The sort of the selected drill positions on a part: the renumbering is read back from the
// workgroup's point and circle records, slot by slot.
#include <stdexcept>
#include <vector>

#include "document/part_io.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"
#include "services/res_access.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/drill_sort.h"

namespace xformtest {
namespace {

class DrillSortSelection : public XformTest {
 protected:
  TPt3d PointAt(int32_t slot) {
    trPoint p;
    EXPECT_TRUE(GetPointRecord(slot, false, p));
    return {p.x, p.y, p.z};
  }
  TPt3d CircleAt(int32_t slot) {
    trCircle c;
    EXPECT_TRUE(GetCircleRecord(slot, false, c));
    return {c.centre[0], c.centre[1], c.centre[2]};
  }
  static SortRecord ZigZag() {
    SortRecord r;
    r.method = kSortBands;
    r.bandWidth = 0.5;
    r.gap = 5;
    r.bandAxis = 1;
    r.startMaxX = r.startMaxY = 1;
    return r;
  }
  std::vector<GeoRef> Selection() {
    std::vector<GeoRef> refs;
    GetGeoSelectList().CollectAll(refs);
    return refs;
  }
};

TEST_F(DrillSortSelection, GridPointsAreRenumberedInZigZagRowsAndOneUndoStepPutsThemBack) {
  // The 3 x 3 grid made row by row from the bottom left: slot order is the reading order from
  // (0, 0). After the sort the slots follow the zig-zag from (2, 2).
  std::vector<GeoRef> pts;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) pts.push_back(Point(x, y, 0.25 * (3 * y + x)));
  Select(pts);
  EXPECT_FALSE(SortSelectedDrillPositions(ZigZag()));
  const TPt3d want[] = {{2, 2, 2}, {1, 2, 1.75}, {0, 2, 1.5}, {0, 1, 0.75}, {1, 1, 1},
                        {2, 1, 1.25}, {2, 0, 0.5}, {1, 0, 0.25}, {0, 0, 0}};
  for (size_t k = 0; k < pts.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectPt(PointAt(pts[k].slot), want[k]);  // the whole record moved, Z with it
  }
  // The selection is the sorted list, in its new order: the slots ascending.
  EXPECT_EQ(Selection(), pts);

  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  for (size_t k = 0; k < pts.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectPt(PointAt(pts[k].slot), {double(k % 3), double(k / 3), 0.25 * double(k)});
  }
}

TEST_F(DrillSortSelection, ConnectedPointsAndALoneCircleKeepTheirSlots) {
  // Free points at x 3, 1, 2 (slots in that order), a line with its two end points, one circle.
  const GeoRef a = Point(3, 0), b = Point(1, 0), c = Point(2, 0);
  const GeoRef line = Line({10, 0, 0}, {0, 0, 0});
  const GeoRef e1 = EndPoint(line, 10, 0), e2 = EndPoint(line, 0, 0);
  const GeoRef circle = Circle({5, 5, 0}, 1);
  ASSERT_TRUE(GeoIsConnected(e1));
  Select({a, b, c, e1, e2, circle});
  EXPECT_EQ(CollectDrillSortRefs(), (std::vector<GeoRef>{a, b, c}));

  SortRecord r;
  r.method = kSortNearest;
  r.startMaxX = r.startMaxY = 0;  // from (1, 0)
  SortSelectedDrillPositions(r);
  ExpectPt(PointAt(a.slot), {1, 0, 0});
  ExpectPt(PointAt(b.slot), {2, 0, 0});
  ExpectPt(PointAt(c.slot), {3, 0, 0});
  ExpectPt(PointAt(e1.slot), {10, 0, 0});
  ExpectPt(PointAt(e2.slot), {0, 0, 0});
  ExpectPt(CircleAt(circle.slot), {5, 5, 0});
  EXPECT_EQ(GetGeoConnect(e1, 1), line);
}

TEST_F(DrillSortSelection, PointsAndCirclesAreSortedAsOneListAndRenumberedPerType) {
  // Along X: circle at 0, point at 1, circle at 2, point at 3, made in the reverse order.
  const GeoRef p3 = Point(3, 0), c2 = Circle({2, 0, 0}, 0.25), p1 = Point(1, 0),
               c0 = Circle({0, 0, 0}, 0.25);
  Select({p3, c2, p1, c0});
  SortRecord r;
  r.method = kSortNearest;
  r.startMaxX = r.startMaxY = 0;
  SortSelectedDrillPositions(r);
  // The lower point slot holds the point met first, the lower circle slot the circle met first.
  ExpectPt(PointAt(std::min(p3.slot, p1.slot)), {1, 0, 0});
  ExpectPt(PointAt(std::max(p3.slot, p1.slot)), {3, 0, 0});
  ExpectPt(CircleAt(std::min(c2.slot, c0.slot)), {0, 0, 0});
  ExpectPt(CircleAt(std::max(c2.slot, c0.slot)), {2, 0, 0});
  const std::vector<GeoRef> sel = Selection();
  ASSERT_EQ(sel.size(), 4u);
  EXPECT_EQ(sel[0], MakeGeoRef(std::min(c2.slot, c0.slot), kGeoCircle));
  EXPECT_EQ(sel[1], MakeGeoRef(std::min(p3.slot, p1.slot), kGeoPoint));
}

TEST_F(DrillSortSelection, ReversingTwiceRestoresTheRecords) {
  std::vector<GeoRef> pts{Point(4, 1), Point(0, 7), Point(2, 2), Point(9, 3)};
  Select(pts);
  SortRecord r;
  r.method = kSortReverse;
  SortSelectedDrillPositions(r);
  ExpectPt(PointAt(pts[0].slot), {9, 3, 0});
  ExpectPt(PointAt(pts[3].slot), {4, 1, 0});
  SortSelectedDrillPositions(r);
  const TPt3d first[] = {{4, 1, 0}, {0, 7, 0}, {2, 2, 0}, {9, 3, 0}};
  for (size_t k = 0; k < pts.size(); ++k) ExpectPt(PointAt(pts[k].slot), first[k]);
}

TEST_F(DrillSortSelection, NothingUsableOrARefusedRecordChangesNothing) {
  struct Case {
    const char* name;
    bool points, linePoints, width0;
  } cases[] = {
      {"one free point", false, false, false},
      {"only connected points", false, true, false},
      {"a band width of 0", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    std::vector<GeoRef> sel{Point(5, 5)};
    if (c.points) sel.push_back(Point(1, 1));
    if (c.linePoints) {
      const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
      sel.push_back(EndPoint(l, 0, 0));
      sel.push_back(EndPoint(l, 1, 0));
    }
    Select(sel);
    SortRecord r = ZigZag();
    if (c.width0) {
      r.bandWidth = 0;
      EXPECT_THROW(SortSelectedDrillPositions(r), std::invalid_argument);
    } else {
      EXPECT_FALSE(SortSelectedDrillPositions(r));
    }
    EXPECT_FALSE(CanUndo());
    ExpectPt(PointAt(sel[0].slot), {5, 5, 0});
    EXPECT_EQ(Selection(), sel);
  }
}

TEST_F(DrillSortSelection, ThePlugInFormAnswersForAPartAndAPointSelection) {
  const auto savedOpen = rPart.open;
  const auto savedDoc = refnums.docRefNum;
  struct Restore {
    decltype(rPart.open) open;
    decltype(refnums.docRefNum) doc;
    ~Restore() {
      rPart.open = open;
      refnums.docRefNum = doc;
    }
  } restore{savedOpen, savedDoc};
  const GeoRef c1 = Circle({0, 0, 0}, 1), c2 = Circle({5, 0, 0}, 1);
  Select({c1, c2});
  rPart.open = 0;
  EXPECT_EQ(SortFeatsForPlugIn(1, 1, 0.1, 0.1, 1, 1), -1);
  rPart.open = 1;
  refnums.docRefNum = 1;
  // Circles alone: no point selected.
  EXPECT_EQ(SortFeatsForPlugIn(1, 1, 0.1, 0.1, 1, 1), -2);
  EXPECT_FALSE(CanUndo());

  const GeoRef p1 = Point(0, 0), p2 = Point(3, 0);
  Select({p1, p2});
  EXPECT_EQ(SortFeatsForPlugIn(0, 1, 0, 0.1, 1, 1), -3);  // a band width of 0
  EXPECT_FALSE(CanUndo());
  // Method 7 is taken as bands: one row, from max X.
  EXPECT_EQ(SortFeatsForPlugIn(7, 1, 0.1, 10, 1, 1), 0);
  ExpectPt(PointAt(p1.slot), {3, 0, 0});
  ExpectPt(PointAt(p2.slot), {0, 0, 0});
  ExpectPt(CircleAt(c1.slot), {5, 0, 0});
  ExpectPt(CircleAt(c2.slot), {0, 0, 0});
  EXPECT_TRUE(CanUndo());
}

TEST_F(DrillSortSelection, WhatIsBuiltOnAMovedPointFollowsIt) {
  // A lone circle (not sorted) keeps the point at its centre as its centre point.
  const GeoRef far = Point(2, 0), centre = Point(0, 0);
  const GeoRef circle = Circle({0, 0, 0}, 0.5);
  SetCircleCentreRef(circle, centre);
  Select({far, centre});
  SortRecord r;
  r.method = kSortNearest;
  r.startMaxX = r.startMaxY = 0;  // from (0, 0): the centre point first, into the lower slot
  SortSelectedDrillPositions(r);
  ExpectPt(PointAt(far.slot), {0, 0, 0});
  const GeoRef now = GetCircleCentreRef(circle);
  EXPECT_EQ(now, far);
  ExpectPt(PointAt(now.slot), CircleAt(circle.slot));
  // Undone, the reference goes back with the records.
  UndoLastStep();
  EXPECT_EQ(GetCircleCentreRef(circle), centre);
}

// Dimensions name what they measure by slot: after the renumbering each one still names the
// slot that holds the position it measured, and the undo step puts its references back.
TEST_F(DrillSortSelection, DimensionsGoOnNamingThePositionsTheyMeasure) {
  const GeoRef p1 = Point(3, 0), p2 = Point(1, 0), p3 = Point(2, 0), fixed = Point(10, 5);
  const GeoRef c1 = Circle({6, 0, 0}, 0.25), c2 = Circle({5, 0, 0}, 0.25);
  AnnotationList* list = GetWGAnnotations(wg_);
  if (!list) {
    LoadWGAnnotations(wg_);
    list = GetWGAnnotations(wg_);
  }
  ASSERT_NE(list, nullptr);
  auto add = [&](int32_t status, const std::vector<GeoRef>& refs) {
    uint8_t rec[kDimensionRecSize] = {};
    lecodec::PutI32(rec + dimrec::kStatus, status);
    lecodec::PutI16(rec + dimrec::kCS, cs_);
    lecodec::PutI32(rec + dimrec::kKind, 1);
    for (size_t k = 0; k < refs.size(); ++k) {
      lecodec::PutI32(rec + dimrec::kRefs + 8 * int32_t(k), refs[k].slot);
      lecodec::PutI32(rec + dimrec::kRefs + 8 * int32_t(k) + 4, refs[k].type);
    }
    return list->AddDimension(rec);
  };
  auto refsOf = [&](int32_t i) {
    uint8_t rec[kDimensionRecSize];
    EXPECT_TRUE(list->CopyDimension(i, rec));
    std::vector<GeoRef> out;
    for (int32_t k = 0; k < 3; ++k)
      out.push_back(MakeGeoRef(lecodec::GetI32(rec + dimrec::kRefs + 8 * k),
                               lecodec::GetI32(rec + dimrec::kRefs + 8 * k + 4)));
    return out;
  };
  const GeoRef none = MakeGeoRef(0, 0);
  const int32_t d1 = add(2, {p1, fixed}), d2 = add(2, {c1, p2, p3}), freed = add(0, {p1, p2});
  Select({p1, p2, p3, c1, c2});
  SortRecord r;
  r.method = kSortNearest;
  r.startMaxX = r.startMaxY = 0;  // from (1, 0): 1, 2, 3 along X, then the circles at 5 and 6
  SortSelectedDrillPositions(r);
  ExpectPt(PointAt(p1.slot), {1, 0, 0});  // the slots were renumbered
  ExpectPt(CircleAt(c1.slot), {5, 0, 0});
  struct Case {
    int32_t index;
    std::vector<GeoRef> before;
  } cases[] = {{d1, {p1, fixed, none}}, {d2, {c1, p2, p3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const std::vector<GeoRef> now = refsOf(c.index);
    for (size_t k = 0; k < 3; ++k) {
      const GeoRef was = c.before[k];
      EXPECT_EQ(now[k].type, was.type) << k;
      if (was.slot == 0) {
        EXPECT_EQ(now[k], was) << k;
        continue;
      }
      // The position measured before the sort, read where the dimension now points.
      const TPt3d want = was.type == kGeoCircle ? TPt3d{was == c1 ? 6.0 : 5.0, 0, 0}
                         : was == p1            ? TPt3d{3, 0, 0}
                         : was == p2            ? TPt3d{1, 0, 0}
                         : was == p3            ? TPt3d{2, 0, 0}
                                                : TPt3d{10, 5, 0};
      ExpectPt(was.type == kGeoCircle ? CircleAt(now[k].slot) : PointAt(now[k].slot), want);
    }
  }
  EXPECT_EQ(refsOf(freed)[0], p1) << "a free slot is left as it is";
  UndoLastStep();
  // The undo step brings the workgroup's record back: its annotations are read in again.
  LoadWGAnnotations(wg_);
  list = GetWGAnnotations(wg_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(refsOf(d1)[0], p1);
  EXPECT_EQ(refsOf(d2)[0], c1);
  EXPECT_EQ(refsOf(d2)[1], p2);
}

}  // namespace
}  // namespace xformtest
