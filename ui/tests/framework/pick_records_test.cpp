// The pick records' rules (equality, the limits, the duplicates removed) and the searches of the
// geometry window against the aperture, over a view whose pixel positions are worked by hand
// (world origin at local (100, 75), 8 pixels per unit, y upward).
#include "ui/tests/framework/select_other_fixture.h"

#include "geometry/curve_data.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/tests/curve_fixture.h"

#include <gtest/gtest.h>

namespace pickstest {
namespace {

// The defaults leave both owners at -1, as in an empty record. Only a line gets its geometry type
// set; for the other kinds it stays 0, so tests built on this helper tell picks apart by kind,
// slot, subId and owners.
PickRec Pick(int32_t kind, int32_t slot, int32_t sub = 0, int32_t op = -1, int32_t index = -1) {
  PickRec p = MakeEntityPick(GeoRef{slot, kind == kPickKindLine ? kGeoLine : 0}, kind);
  p.subId = sub;
  p.ownerA = op;
  p.ownerB = index;
  return p;
}

TEST(PickRecords, EqualityFollowsTheKind) {
  struct Case {
    PickRec a, b;
    bool equal;
  } cases[] = {
      {Pick(kPickKindLine, 3), Pick(kPickKindLine, 3, 7), true},       // by entity
      {Pick(kPickKindLine, 3), Pick(kPickKindLine, 4), false},
      {Pick(kPickKindLine, 3), Pick(kPickKindCircle, 3), false},       // kinds differ
      {Pick(kPickKindSolid, 2, 10), Pick(kPickKindSolid, 2, 11), true},
      {Pick(kPickKindToolPath, -1, 0, 5, 1), Pick(kPickKindToolPath, -1, 0, 5, 0), true},  // by operation
      {Pick(kPickKindProfilePath, -1, 0, 5, 1), Pick(kPickKindProfilePath, -1, 0, 6, 1), false},
      {Pick(kPickKindFace, 2, 10), Pick(kPickKindFace, 2, 10), true},   // whole record
      {Pick(kPickKindFace, 2, 10), Pick(kPickKindFace, 2, 11), false},
      {Pick(kPickKindEdge, 2, 10, -1, 3), Pick(kPickKindEdge, 2, 10, -1, 4), false},
      {Pick(0, -1), Pick(0, -1), false},                                // none equals nothing
  };
  // Each pair is compared in both directions, so a rule that looks only at the left record's kind
  // would be caught when the kinds differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.kind << " " << c.a.geo.slot << " / " << c.b.kind << " " << c.b.geo.slot);
    EXPECT_EQ(c.a.Equals(c.b), c.equal);
    EXPECT_EQ(c.b.Equals(c.a), c.equal);
  }
  // A fresh record must hold -1 rather than 0 in its slot and owners, so that it cannot be taken
  // for a reference to item 0.
  PickRec none;
  EXPECT_EQ(none.geo.slot, -1);
  EXPECT_EQ(none.ownerA, -1);
  EXPECT_EQ(none.ownerB, -1);
  EXPECT_EQ(int32_t(none.element.type), kFeatNothing);
}

TEST(PickRecords, AListIsFullByItsTotalOrPerKindLimit) {
  // A limit of 0 means no limit. With a per-kind limit of 2, two lines and one circle make the
  // list full for lines only, and the question without a kind still answers false, because it
  // looks at the total alone.
  struct Case {
    int64_t total, perKind;
    int lines, circles;
    bool fullAny, fullLine, fullCircle;
  } cases[] = {
      {0, 0, 50, 50, false, false, false},  // no limits
      {2, 0, 1, 1, true, true, true},       // the total counts for every kind
      {3, 0, 1, 1, false, false, false},
      {0, 2, 2, 1, false, true, false},     // per kind: only the kind that reached it
      {99, 9, 9, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << "/" << c.perKind << " " << c.lines << "+" << c.circles);
    PickList list(c.total, c.perKind);
    for (int i = 0; i < c.lines; ++i) list.picks.push_back(Pick(kPickKindLine, i + 1));
    for (int i = 0; i < c.circles; ++i) list.picks.push_back(Pick(kPickKindCircle, i + 1));
    EXPECT_EQ(list.IsFull(), c.fullAny);
    EXPECT_EQ(list.IsFull(kPickKindLine), c.fullLine);
    EXPECT_EQ(list.IsFull(kPickKindCircle), c.fullCircle);
    // This comes last because a successful Add changes the list the checks above rely on. A
    // refusal must agree with what IsFull said for lines.
    EXPECT_EQ(list.Add(Pick(kPickKindLine, 100)), !c.fullLine);
  }
}

TEST(PickRecords, DuplicatePathPicksAndFacesOfOneBodyGo) {
  PickList paths;
  // Paths count as the same when kind and operation agree, whatever ownerB holds. The third pick
  // repeats the first and the sixth repeats the fourth, so four of the six stay. The profile path
  // of operation 5 is no duplicate of its tool path, since the kinds differ.
  paths.picks = {Pick(kPickKindToolPath, -1, 0, 5, 1), Pick(kPickKindLine, 1), Pick(kPickKindToolPath, -1, 0, 5, 0),
                 Pick(kPickKindProfilePath, -1, 0, 5, 1), Pick(kPickKindToolPath, -1, 0, 6, 1),
                 Pick(kPickKindProfilePath, -1, 0, 5, 2)};
  paths.RemoveDuplicates(1);
  ASSERT_EQ(paths.Count(), 4);
  EXPECT_EQ(paths.picks[0].ownerB, 1) << "the first of an operation stays";
  EXPECT_EQ(paths.picks[1].kind, kPickKindLine);
  EXPECT_EQ(paths.picks[2].kind, kPickKindProfilePath);
  EXPECT_EQ(paths.picks[3].ownerA, 6);

  PickList faces;
  faces.picks = {Pick(kPickKindFace, 2, 10), Pick(kPickKindFace, 2, 11), Pick(kPickKindFace, 3, 10),
                 Pick(kPickKindEdge, 2, 12)};
  // Here faces turn into picks of their body: faces 10 and 11 of body 2 become one solid pick, and
  // face 10 of body 3 becomes another. The edge on body 2 keeps its own record.
  faces.RemoveDuplicates(0);
  ASSERT_EQ(faces.Count(), 3);
  EXPECT_EQ(faces.picks[0].kind, kPickKindSolid);
  EXPECT_EQ(faces.picks[0].geo.slot, 2);
  EXPECT_EQ(faces.picks[1].kind, kPickKindSolid);
  EXPECT_EQ(faces.picks[1].geo.slot, 3);
  EXPECT_EQ(faces.picks[2].kind, kPickKindEdge) << "edges are not faces";
}

class PickSearchTest : public PickTest {};

TEST_F(PickSearchTest, TheApertureIsASquareAboutThePointInPixels) {
  // Point takes the vertical coordinate first, so this is v 75, h 100, the pixel of the world
  // origin.
  SetPickAperture(Point{75, 100}, 3);
  const Rect r = GetPickRect();
  EXPECT_EQ(r.top, 72);
  EXPECT_EQ(r.left, 97);
  // The square covers 3 pixels to either side of the centre pixel, and bottom and right lie one
  // past the last pixel: 75 + 3 + 1 = 79.
  EXPECT_EQ(r.bottom, 79);
  EXPECT_EQ(r.right, 104);
  EXPECT_DOUBLE_EQ(GetPickModelHalfSize(), 3.0 / 8);
  // World points: x pixel 100 + 8x, y pixel 75 - 8y.
  struct Case {
    double x, y;
    bool hit;
  } points[] = {{0, 0, true}, {3.0 / 8, 0, true}, {0, -3.0 / 8, true}, {4.0 / 8, 0, false},
                {0, 0.5, false}, {-3.0 / 8, 3.0 / 8, true}, {1e9, 0, false}};
  for (const Case& c : points) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(PickPointHit({c.x, c.y, 0}, GetCurCS()), c.hit);
  }
  // A segment can hit with both ends outside the square. At y 0.25 it runs along pixel row 73,
  // inside the top of 72; at 0.5 it runs along row 71 and misses. The last case shows that only
  // the stretch between the ends counts, not the endless line.
  struct Seg {
    TPt3d a, b;
    bool hit;
  } segments[] = {
      {{-5, 0, 0}, {5, 0, 0}, true},       // through the square
      {{-5, 0.25, 0}, {5, 0.25, 0}, true},  // 2 pixels above
      {{-5, 0.5, 0}, {5, 0.5, 0}, false},   // 4 pixels above
      {{1, -1, 0}, {1, 1, 0}, false},       // 8 pixels right
      {{-1, 1, 0}, {1, -1, 0}, true},       // the diagonal
      {{1, 0, 0}, {5, 0, 0}, false},        // on the line through the point, beside it
  };
  for (const Seg& s : segments) {
    SCOPED_TRACE(testing::Message() << s.a.x << "," << s.a.y << " - " << s.b.x << "," << s.b.y);
    EXPECT_EQ(PickSegmentHit(s.a, s.b, GetCurCS()), s.hit);
  }
}

TEST_F(PickSearchTest, GeometryIsFoundInKindOrderWhileItIsShownAndNotHidden) {
  // The entities are made in the order circle, line, point, the reverse of the order expected
  // below, so the result cannot come from creation order.
  const GeoRef circle = CircleThroughOrigin(2);
  const GeoRef line = LineThroughOrigin(0, 1);
  const GeoRef point = PointAtOrigin();
  // Extended, this line would pass through the origin, so it must be missed because of where its
  // ends lie.
  const GeoRef away = Line(3, 3, 4, 4);
  const GeoRef arcAway = Circle(0, 0, 3);  // its rim is 24 pixels from the point
  // These two must really exist; a failed creation would also leave them out of the list and make
  // the count of 3 mean nothing.
  ASSERT_GT(away.slot, 0);
  ASSERT_GT(arcAway.slot, 0);
  PickList list;
  EXPECT_TRUE(CollectGeometryPicks(kOriginLocal, list, 0xFF));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.picks[0].geo, point);
  EXPECT_EQ(list.picks[0].kind, kPickKindPoint);
  EXPECT_EQ(list.picks[1].geo, line);
  EXPECT_EQ(list.picks[2].geo, circle);
  EXPECT_EQ(list.picks[2].kind, kPickKindCircle);

  // By kind bit; the total limit stops the search.
  PickList lines;
  // The pick kinds double as mask bits, so a kind can be passed directly to search for it alone.
  CollectGeometryPicks(kOriginLocal, lines, kPickKindLine);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.picks[0].geo, line);
  PickList one(1, 0);
  CollectGeometryPicks(kOriginLocal, one, 0xFF);
  EXPECT_EQ(one.Count(), 1);

  // Points not shown, a hidden line, the geometry switch off.
  SetPointsShown(false);
  SetGeoHidden(wg_, line, true);
  GeoServiceHooks hooks = GetGeoServiceHooks();
  // Hiding the line is not enough by itself: the display mode decides whether hidden entities can
  // still be picked. The other hooks are kept by changing a copy of the current set.
  hooks.customDisplayMode = [] { return int32_t(1); };  // hidden entities vanish
  SetGeoServiceHooks(hooks);
  PickList rest;
  CollectGeometryPicks(kOriginLocal, rest, 0xFF);
  ASSERT_EQ(rest.Count(), 1);
  EXPECT_EQ(rest.picks[0].geo, circle);
  SetDisplayBarItem(5, 0);
  // The circle was still found a moment ago, so an empty result now comes from the switch alone.
  PickList none;
  EXPECT_FALSE(CollectGeometryPicks(kOriginLocal, none, 0xFF));
}

TEST_F(PickSearchTest, TheSearchesRunInTheirOrderWhileTheListHasRoom) {
  // Static, so that the lambdas below can use it without capturing; it therefore has to be cleared
  // before each run.
  static std::vector<uint32_t> ran;
  ran.clear();
  // The comma expression notes the bit and then returns false, meaning nothing was found. Only the
  // hole search below adds a pick.
  SetPickSearch(0x800, [](Point, PickList&) { return ran.push_back(0x800), false; });
  SetPickSearch(0x1000, [](Point, PickList& l) {
    ran.push_back(0x1000);
    return l.Add(MakeEntityPick(GeoRef{1, kGeoHole}, kPickKindHole));
  });
  SetPickSearch(0x40, [](Point, PickList&) { return ran.push_back(0x40), false; });
  SetPickSearch(0x80, [](Point, PickList&) { return ran.push_back(0x80), false; });
  SetPickSearch(0x10, [](Point, PickList&) { return ran.push_back(0x10), false; });
  SetPickSearch(0x400, [](Point, PickList&) { return ran.push_back(0x400), false; });
  // The geometry search is not replaced by a recorder, so it leaves no mark in ran; this line
  // makes it show up in the list instead.
  LineThroughOrigin(0, 1);
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 1);
  PickList all;
  EXPECT_TRUE(CollectPickHits(all, kOriginLocal, 0xFFFF));
  // Edges wait for display-options item 11.
  EXPECT_EQ(ran, (std::vector<uint32_t>{0x800, 0x1000, 0x80, 0x10, 0x400}));
  ASSERT_EQ(all.Count(), 2);
  // The hole comes before the line because its search runs before the geometry search.
  EXPECT_EQ(all.picks[0].kind, kPickKindHole);
  EXPECT_EQ(all.picks[1].kind, kPickKindLine);

  // A list filled by the hole search runs nothing after it; bits leave searches out.
  ran.clear();
  // With edges now switched on, the missing 0x40 in the next run can only be due to the full list.
  SetDisplayBarItem(11, 1);
  PickList one(1, 0);
  CollectPickHits(one, kOriginLocal, 0xFFFF);
  EXPECT_EQ(ran, (std::vector<uint32_t>{0x800, 0x1000}));
  ran.clear();
  PickList some;
  // Both bits are asked for and the list has no limit, so 0x40 runs at last and the searches left
  // out of the mask stay silent.
  CollectPickHits(some, kOriginLocal, 0x40 | 0x400);
  EXPECT_EQ(ran, (std::vector<uint32_t>{0x40, 0x400}));
}

TEST_F(PickSearchTest, DimensionsAreFoundByTheirLinesAndText) {
  // The two points lie at pixels 68 and 132 on row 75, so the dimension is centred on column 100.
  const GeoRef a = Point3(-4, 0), b = Point3(4, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  CAnnotationList annots(GetWGAnnotations(wg_));
  ASSERT_EQ(annots.AddDimension(d), 0);
  SetDisplayBarItem(14, 1);
  // Its text box lies about (100, 65).
  PickList at;
  // Row 65, column 100: the vertical coordinate comes first here too.
  EXPECT_TRUE(CollectDimensionPicks(Point{65, 100}, at));
  ASSERT_EQ(at.Count(), 1);
  EXPECT_EQ(at.picks[0].geo, (GeoRef{1, kGeoDimension}));
  EXPECT_EQ(at.picks[0].kind, kPickKindDimension);
  PickList away;
  EXPECT_FALSE(CollectDimensionPicks(Point{140, 20}, away));
  SetDisplayBarItem(14, 0);
  // The same point that hit before now finds nothing, so the miss is due to item 14 being off and
  // not to the position.
  PickList hidden;
  EXPECT_FALSE(CollectDimensionPicks(Point{65, 100}, hidden));
}

TEST_F(PickSearchTest, CurvesAndTextsAreFoundWhereTheyLie) {
  // The arch x = 3t, y = 3t(1 - t): its top (1.5, 0.75) lies at local (112, 69).
  InstallCurveStoreHooks();
  // The top is reached at t = 0.5: x = 1.5 gives column 100 + 12 = 112, and y = 0.75 gives row 75
  // - 6 = 69.
  const int32_t slot = CreateCurve(wg_, curvetest::Arch());
  ASSERT_GT(slot, 0);
  PickList top;
  EXPECT_TRUE(CollectGeometryPicks(Point{69, 112}, top, 0xFF));
  ASSERT_EQ(top.Count(), 1);
  EXPECT_EQ(top.picks[0].geo, (GeoRef{slot, kGeoCurve}));
  EXPECT_EQ(top.picks[0].kind, kPickKindCurve);
  // (1.5, -0.75): 12 pixels below the top, under the arch; the default aperture of 5 pixels
  // reaches 5 pixels about the point.
  PickList under;
  // The point lies between the arch's ends but below the curve, so a test against the bounding
  // area grown too far, or against a filled shape, would show up here.
  EXPECT_FALSE(CollectGeometryPicks(Point{81, 112}, under, 0xFF));

  // A text whose rectangle runs from world (-2, 1), 40 pixels wide and 16 high.
  InstallAnnotationServices();
  SetDisplayBarItem(14, 1);
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, GetCurCS());
  // The anchor (-2, 1) lies at column 84, row 67. With a box 40 wide and 16 high the text covers
  // columns 84 to 124 and rows 67 to 83, so column 100 on row 75 is inside and column 140 is 16
  // pixels too far right.
  lecodec::PutF64(rec + textrec::kAnchor, -2);
  lecodec::PutF64(rec + textrec::kAnchor + 8, 1);
  lecodec::PutI16(rec + textrec::kBoxBottom, 16);
  lecodec::PutI16(rec + textrec::kBoxRight, 40);
  GetWGAnnotations(wg_)->AddText(rec, "over");
  PickList in;
  EXPECT_TRUE(CollectTextPicks(Point{75, 100}, in));
  ASSERT_EQ(in.Count(), 1);
  EXPECT_EQ(in.picks[0].geo, (GeoRef{1, kGeoText}));
  EXPECT_EQ(in.picks[0].kind, kPickKindText);
  PickList out;
  EXPECT_FALSE(CollectTextPicks(Point{75, 140}, out));
  SetDisplayBarItem(14, 0);
  PickList hidden;
  EXPECT_FALSE(CollectTextPicks(Point{75, 100}, hidden));
  // The hooks are global, so they are cleared again before the next test.
  SetCurveSplineHooks(CurveSplineHooks{});
}

TEST_F(PickSearchTest, SolidPicksComeWhileSolidsAreShownAndMergeByBodyWithoutFaceSelection) {
  SetPickSearch(0x10, [](Point, PickList& l) {
    for (auto [body, face] : {std::pair{2, 10}, std::pair{2, 11}, std::pair{3, 10}}) {
      PickRec p = MakeEntityPick(GeoRef{body, kGeoSolid}, kPickKindFace);
      p.subId = face;
      l.Add(p);
    }
    return true;
  });
  PickList off;
  // The search is already installed and would add picks, so the empty result shows that it was not
  // used while solids are off.
  EXPECT_FALSE(off.CollectSolidPicks(kOriginLocal)) << "display-options items 6 and 7 off";
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 1);
  PickList merged;
  EXPECT_TRUE(merged.CollectSolidPicks(kOriginLocal));
  ASSERT_EQ(merged.Count(), 2);
  EXPECT_EQ(merged.picks[0].kind, kPickKindSolid);
  EXPECT_EQ(merged.picks[0].geo.slot, 2);
  EXPECT_EQ(merged.picks[1].geo.slot, 3);
  // Only this switch changes between the two collections; with it on, the faces keep their kind
  // and their subId instead of becoming picks of their body.
  SetDisplayBarItem(4, 1);  // face selection
  PickList faces;
  faces.CollectSolidPicks(kOriginLocal);
  ASSERT_EQ(faces.Count(), 3);
  EXPECT_EQ(faces.picks[1].kind, kPickKindFace);
  EXPECT_EQ(faces.picks[1].subId, 11);
}

TEST_F(PickSearchTest, PickingAnEntityReplacesOrExtendsTheSelection) {
  const GeoRef l1 = Line(0, 0, 1, 0), l2 = Line(0, 1, 1, 1);
  // The third argument decides between replacing and extending: with false the second pick drops
  // l1, and with true l1 is added behind l2.
  PickGeoAtPoint(l1, 1, false, 0, kOriginLocal);
  PickGeoAtPoint(l2, 1, false, 0, kOriginLocal);
  std::vector<GeoRef> sel;
  GetGeoSelectList().CollectAll(sel);
  EXPECT_EQ(sel, std::vector<GeoRef>{l2});
  PickGeoAtPoint(l1, 1, true, 0, kOriginLocal);
  // The vector still holds l2 from the call before; the result of exactly two entries shows that
  // CollectAll starts it afresh rather than appending.
  GetGeoSelectList().CollectAll(sel);
  EXPECT_EQ(sel, (std::vector<GeoRef>{l2, l1}));
  EXPECT_TRUE(IsGeoSelected(l1, false));
}

}  // namespace
}  // namespace pickstest
