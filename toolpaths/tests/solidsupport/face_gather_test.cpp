// Gathering the faces of part, stock and fixture solids on the test kit: classes and grown boxes
// by selection, role and mode, the direction filter, fixture merging, flat levels, box lists and
// the marking of the selection. Oracles: the blocks' own corners (inches) with the offsets
// written out from the parameter record, and the faces the test picked.
#include "toolpaths/solidsupport/face_gather.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "geometry/coord_systems.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/build/solid_history.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"

namespace {

constexpr double in = 0.0254;  // metres per part unit (the test part is in inches)

using heldtest::Params;
constexpr double kDriveGrow = 0.261, kCheckGrow = 0.272, kStockGrow = 0.003 + 0.25 + 0.02,
                 kFixtureGrow = 0.03 + 0.25 + 0.004;

class FaceGather : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    savedRun_ = SurfaceRun();
  }
  void TearDown() override {
    SurfaceRun() = savedRun_;
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  // A block solid of the type with corners in inches, in CS 1.
  static int32_t Block(int32_t type, CBiPoint lo, CBiPoint hi) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * in, lo.y * in, lo.z * in}, {hi.x * in, hi.y * in, hi.z * in}));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "b");
    SetSolidType(s, type);
    return s;
  }
  // The face of the solid whose box is flat at z (top) or whose normal is along an axis.
  static CBiFace FaceAt(int32_t s, const std::string& which) {
    const CBiBody b(GetSolidBiId(s));
    const CBiBBox box = b.precise_bbox();
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox fb = f.precise_bbox();
      const bool flatZ = std::fabs(fb.maxpnt.z - fb.minpnt.z) < 1e-12;
      if (which == "top" && flatZ && std::fabs(fb.maxpnt.z - box.maxpnt.z) < 1e-12) return f;
      if (which == "bottom" && flatZ && std::fabs(fb.minpnt.z - box.minpnt.z) < 1e-12) return f;
      if (which == "xwall" && std::fabs(fb.maxpnt.x - fb.minpnt.x) < 1e-12 && std::fabs(fb.maxpnt.x - box.maxpnt.x) < 1e-12)
        return f;
    }
    return CBiFace();
  }
  static void Pick(int32_t s, const std::string& which, int32_t mark = 0) {
    GetSolidSelectList().AddWithValue(s, FaceAt(s, which).entity(), kSolidListFace, mark, false);
  }
  // (solid, class) of every entry, and the entries by their face.
  static std::multiset<std::pair<int32_t, int32_t>> Classes(const FaceEntryList& l) {
    std::multiset<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < l.count; ++i) out.insert({l[i].solid, l[i].faceClass});
    return out;
  }
  static const FaceEntry* EntryOf(const FaceEntryList& l, const CBiFace& f) {
    for (int32_t i = 0; i < l.count; ++i)
      if (l[i].face == f.entity()) return &l[i];
    return nullptr;
  }
  static void ExpectBox(const FaceEntry* e, double x0, double y0, double x1, double y1, double d) {
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->minX, x0 - d, 1e-9);
    EXPECT_NEAR(e->minY, y0 - d, 1e-9);
    EXPECT_NEAR(e->maxX, x1 + d, 1e-9);
    EXPECT_NEAR(e->maxY, y1 + d, 1e-9);
  }
  uint16_t savedCS_ = 0;
  SurfaceRunState savedRun_;
};

TEST_F(FaceGather, TheFaceInfosOffsetsFollowTheRecord) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 2, 3});
  const SurfaceParams p = Params();
  CBiFace top = FaceAt(a, "top");
  const CPartFaceInfo part(p);
  EXPECT_EQ(part.FaceClass(top), kFaceClassCheck);
  EXPECT_DOUBLE_EQ(part.FaceOffset(top), kCheckGrow);
  top.select();
  EXPECT_EQ(part.FaceClass(top), kFaceClassDrive);
  EXPECT_DOUBLE_EQ(part.FaceOffset(top), kDriveGrow);
  EXPECT_EQ(CStockFaceInfo(p).FaceClass(top), kFaceClassStock);
  EXPECT_DOUBLE_EQ(CStockFaceInfo(p).FaceOffset(top), kStockGrow);
  SurfaceParams q = p;
  q.driveAllowance = 0.05;  // the larger allowance counts
  EXPECT_DOUBLE_EQ(CStockFaceInfo(q).FaceOffset(top), 0.003 + 0.25 + 0.05);
  EXPECT_EQ(CFixtureFaceInfo(p).FaceClass(top), kFaceClassFixture);
  EXPECT_DOUBLE_EQ(CFixtureFaceInfo(p).FaceOffset(top), kFixtureGrow);
}

TEST_F(FaceGather, ClassesBoxesAndFixtureMergingByMode) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 2, 3}), b = Block(0, {5, 0, 0}, {6, 1, 1});
  const int32_t fx = Block(2, {-4, 0, 0}, {-3, 1, 1}), st = Block(1, {-10, -10, -1}, {10, 10, 3});
  Pick(a, "top");
  Pick(a, "xwall");
  // b is a part through its bottom alone, which faces along the tool: only its top comes, as a
  // check face.
  Pick(b, "bottom");
  struct Case {
    int32_t mode;
    size_t part, fixture;
    bool wallKept;
  } cases[] = {{3, 2 + 5, 0, false}, {9, 2 + 5, 0, false}, {4, 2, 5, false},
               {6, 2, 5, false},     {8, 3, 5, true},      {7, 2, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    SurfaceModel m;
    const SurfaceParams p = Params(c.mode);
    BuildSurfaceModel(m, false, p, nullptr);
    EXPECT_EQ(size_t(m.partList.count), c.part);
    EXPECT_EQ(size_t(m.fixtureList.count), c.fixture);
    // The stock's top and four walls; its bottom faces along the tool.
    EXPECT_EQ(m.stockList.count, 5);
    std::multiset<std::pair<int32_t, int32_t>> want{{a, 1}, {b, 2}};
    if (c.wallKept) want.insert({a, 1});
    if (c.fixture == 0)
      for (int i = 0; i < 5; ++i) want.insert({fx, 5});
    EXPECT_EQ(Classes(m.partList), want);
    for (int32_t i = 0; i < m.fixtureList.count; ++i) EXPECT_EQ(m.fixtureList[i].faceClass, kFaceClassFixture);
    ExpectBox(EntryOf(m.partList, FaceAt(a, "top")), 0, 0, 1, 2, kDriveGrow);
    ExpectBox(EntryOf(m.partList, FaceAt(b, "top")), 5, 0, 6, 1, kCheckGrow);
    ExpectBox(EntryOf(m.stockList, FaceAt(st, "top")), -10, -10, 10, 10, kStockGrow);
    const FaceEntryList& fl = c.fixture ? m.fixtureList : m.partList;
    ExpectBox(EntryOf(fl, FaceAt(fx, "top")), -4, 0, -3, 1, kFixtureGrow);
    EXPECT_EQ(EntryOf(m.partList, FaceAt(a, "bottom")), nullptr);
    EXPECT_EQ(EntryOf(m.partList, FaceAt(a, "xwall")) != nullptr, c.wallKept);
    const FaceEntry* e = EntryOf(m.partList, FaceAt(a, "top"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->solidCS, 1);
    EXPECT_EQ(e->isSolidBody, 1);
    // The box list: the drive and fixture boxes of the part list, merged where they touch.
    size_t boxes = 1 + (c.fixture == 0 ? 1 : 0);
    EXPECT_EQ(size_t(m.boxList.count()), boxes);
  }
}

TEST_F(FaceGather, SheetsAreNeverFilteredAndMissingSolidsAddNothing) {
  // A sheet facing down (an underside) and a block, gathered as part faces.
  bi::MeshBodySpec s;
  s.points = {{0, 0, 0}, {in, 0, 0}, {in, in, 0}};
  s.triangles = {{0, 2, 1}};
  s.normals = {{CBiVector(0, 0, -1), CBiVector(0, 0, -1), CBiVector(0, 0, -1)}};
  s.triangleFace = {0};
  s.faces.resize(1);
  s.faces[0].surface.kind = bi::kPlaneSurface;
  s.faces[0].selected = false;
  SolidRec r;
  const uint64_t sheetBody = uint64_t(bi::MakeMeshBody(s));
  ASSERT_NE(sheetBody, 0u);
  r.bodyId = sheetBody;
  r.cs = 1;
  const int32_t sheet = AddSolidToList(r, "sheet");
  const int32_t a = Block(0, {0, 0, 0}, {1, 2, 3}), gone = Block(0, {3, 3, 3}, {4, 4, 4});
  SetSolidStatus(gone, 2);
  const SolidRefList refs{SolidBodyRef(), SolidBodyRef::OfSolid(0), SolidBodyRef::OfSolid(gone),
                          SolidBodyRef::OfSolid(sheet), SolidBodyRef::OfSolid(a)};
  FaceEntryList l;
  GatherSolidsFaces(refs, CPartFaceInfo(Params()), l, true);
  // The sheet's face stays though it faces along the tool; the block keeps only its top.
  EXPECT_EQ(Classes(l), (std::multiset<std::pair<int32_t, int32_t>>{{sheet, 2}, {a, 2}}));
  EXPECT_EQ(l.capacity, l.count) << "fitted exactly";
  for (int32_t i = 0; i < l.count; ++i) EXPECT_EQ(l[i].isSolidBody, l[i].solid == a ? 1 : 0);
  // Without the down filter every face of the block comes.
  FaceEntryList all;
  GatherBodyFaces(SolidBodyRef::OfSolid(a), CAnyFaceInfo(), false, true, false, all);
  EXPECT_EQ(all.count, 6);
  for (int32_t i = 0; i < all.count; ++i) EXPECT_EQ(all[i].faceClass, kFaceClassDrive);
}

TEST_F(FaceGather, SelectionMarksOnlyListedPartFacesAndClearsStockAndFixtures) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 2, 3}), st = Block(0, {5, 0, 0}, {6, 1, 1});
  CBiFace stockTop = FaceAt(st, "top");
  stockTop.select();
  Pick(a, "top", 0);
  Pick(a, "bottom", 1);  // another role's mark: not a part face to machine
  // An edge of the x wall listed: selects the wall in mode 6 only.
  const CBiFace wall = FaceAt(a, "xwall");
  GetSolidSelectList().AddWithValue(a, wall.edge_n(0).entity(), kSolidListEdge, 0, false);
  const SolidRefList part{SolidBodyRef::OfSolid(a)}, stock{SolidBodyRef::OfSolid(st)};
  struct Case {
    int32_t mode;
    bool skipFlat;
    bool top, wall;
  } cases[] = {{3, false, true, false}, {6, false, true, true}, {6, true, false, true}};
  for (const Case& c : cases) {
    SurfaceParams p = Params(c.mode);
    MarkFaceSelection(&part, nullptr, &stock, &p, c.skipFlat);
    EXPECT_EQ(FaceAt(a, "top").selected() != 0, c.top) << c.mode;
    EXPECT_EQ(FaceAt(a, "xwall").selected() != 0, c.wall) << c.mode;
    EXPECT_EQ(FaceAt(a, "bottom").selected(), 0);
    EXPECT_EQ(FaceAt(st, "top").selected(), 0) << "stock faces are deselected";
  }
  EXPECT_TRUE(FaceHasListedEdge(wall.entity(), a));
  EXPECT_FALSE(FaceHasListedEdge(wall.entity(), st)) << "listed under another solid";
  EXPECT_FALSE(FaceHasListedEdge(FaceAt(st, "top").entity(), st));
  // A solid without list entries ends with nothing selected; a deleted one is left alone.
  CBiFace t = FaceAt(st, "top");
  t.select();
  SelectPartFaces(SolidBodyRef::OfSolid(st), nullptr, false);
  EXPECT_EQ(FaceAt(st, "top").selected(), 0);
  t.select();
  SetSolidStatus(st, 2);
  EXPECT_FALSE(DeselectSolidFaces(SolidBodyRef::OfSolid(st)));
  EXPECT_NE(t.selected(), 0);
}

TEST_F(FaceGather, FlatLevelsAreUniqueAndHighestFirst) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 1, 3}), b = Block(0, {2, 0, 0}, {3, 1, 3 + 4e-11}),
                c = Block(0, {4, 0, 0}, {5, 1, 1}), d = Block(0, {6, 0, 0}, {7, 1, 2});
  for (int32_t s : {a, b, c}) FaceAt(s, "top").select();
  FaceAt(d, "xwall").select();  // a wall gives no level
  FaceAt(d, "bottom").select();
  std::vector<double> levels;
  const SolidRefList refs{SolidBodyRef::OfSolid(c), SolidBodyRef::OfSolid(a), SolidBodyRef::OfSolid(b),
                          SolidBodyRef::OfSolid(d)};
  GetFlatFaceLevels(refs, levels);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], 3, 1e-9);
  EXPECT_NEAR(levels[1], 1, 1e-9);
  std::vector<double> u{1.0};
  EXPECT_FALSE(AddUniqueLevel(1 + 5e-11, u));
  EXPECT_TRUE(AddUniqueLevel(1 + 2e-10, u));
  EXPECT_EQ(u.size(), 2u);
}

TEST_F(FaceGather, SelectedFaceBoxesMergeWhereTheyTouchAndLeaveUndersidesOut) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 1, 1}), b = Block(0, {1.2, 0, 0}, {2, 1, 1}),
                c = Block(0, {10, 0, 0}, {11, 1, 1});
  for (int32_t s : {a, b}) FaceAt(s, "top").select();
  FaceAt(c, "bottom").select();
  BoxList boxes;
  boxes.MergeBox(CBox3d{{100, 100, 0}, {99, 99, 0}});  // cleared first
  GetSelectedFaceBoxes(0.25, {SolidBodyRef::OfSolid(a), SolidBodyRef::OfSolid(b), SolidBodyRef::OfSolid(c)}, boxes);
  ASSERT_EQ(boxes.count(), 1) << "the tops grown by 0.25 overlap; the underside adds nothing";
  EXPECT_NEAR(boxes.boxes[0].min.x, -0.25, 1e-9);
  EXPECT_NEAR(boxes.boxes[0].max.x, 2.25, 1e-9);
  EXPECT_NEAR(boxes.boxes[0].max.y, 1.25, 1e-9);
  // The part list's boxes: two overlapping drive boxes make one, a check box none.
  SurfaceModel m;
  FaceEntry e;
  e.faceClass = kFaceClassDrive;
  e.maxX = 1, e.maxY = 1, e.minX = 0, e.minY = 0;
  m.partList.Append(e);
  e.maxX = 2, e.minX = 0.5;
  m.partList.Append(e);
  e.faceClass = kFaceClassCheck;
  e.maxX = 40, e.minX = 30;
  m.partList.Append(e);
  CollectFaceBoxes(m);
  ASSERT_EQ(m.boxList.count(), 1);
  EXPECT_EQ(m.boxList.boxes[0].max.x, 2);
  EXPECT_EQ(m.boxList.boxes[0].min.x, 0);
  // The stock extent.
  m.stockList.Append(e);
  e.maxX = 5, e.minX = -3, e.maxY = 7, e.minY = -1;
  m.stockList.Append(e);
  SetStockFaceExtent(m);
  EXPECT_EQ(SurfaceRun().stockMaxX, 40);
  EXPECT_EQ(SurfaceRun().stockMinX, -3);
  EXPECT_EQ(SurfaceRun().stockMaxY, 7);
  EXPECT_EQ(SurfaceRun().stockMinY, -1);
  SurfaceModel empty;
  SetStockFaceExtent(empty);
  EXPECT_EQ(SurfaceRun().stockMaxX, -3.4e38);
  EXPECT_EQ(SurfaceRun().stockMinY, 3.4e38);
}

TEST_F(FaceGather, TheProcessSolidsAndAnExtraStockBecomeReferences) {
  const int32_t a = Block(0, {0, 0, 0}, {1, 1, 1}), fx = Block(2, {3, 0, 0}, {4, 1, 1}),
                st = Block(1, {-5, -5, -1}, {5, 5, 1});
  Pick(a, "top");
  SolidRefList part, fixture, stock;
  GetProcessSolidRefs(&part, &fixture, &stock);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_EQ(part[0].solid(), a);
  EXPECT_EQ(part[0].flags(), 1);
  ASSERT_EQ(fixture.size(), 1u);
  EXPECT_EQ(fixture[0].solid(), fx);
  ASSERT_EQ(stock.size(), 1u);
  EXPECT_EQ(stock[0].solid(), st);
  GetProcessSolidRefs(nullptr, nullptr, nullptr);  // nothing asked, nothing done
  // An extra stock solid joins the stock list.
  const int32_t extra = Block(0, {20, 0, 0}, {21, 1, 1});
  const SolidBodyRef ref = SolidBodyRef::OfSolid(extra);
  SurfaceModel m;
  BuildSurfaceModel(m, false, Params(4), &ref);
  EXPECT_EQ(m.stockList.count, 10);
  EXPECT_EQ(m.partList.count, 1);
  EXPECT_EQ(m.fixtureList.count, 5);
  ASSERT_EQ(m.boxList.count(), 1);
  EXPECT_NEAR(m.boxList.boxes[0].max.x, 1 + kDriveGrow, 1e-9);
  EXPECT_EQ(m.boxList.boxes[0].max.z, 0) << "box list boxes are XY boxes";
}

}  // namespace

namespace {

using TemporarySolids = FaceGather;

TEST_F(TemporarySolids, AnOwnedReferenceEntersItsSolidAndRemovesItWithTheLastHolder) {
  const int32_t kept = Block(0, {0, 0, 0}, {1, 1, 1});
  const int32_t before = SolidCount(), liveBefore = LiveSolidCount();
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  int32_t solid = 0;
  {
    SolidBodyRef first = SolidBodyRef::Temporary(body, 2);
    solid = first.solid();
    ASSERT_GT(solid, kept);
    EXPECT_TRUE(first.owned());
    EXPECT_EQ(first.flags(), 1);
    EXPECT_EQ(first.cs(), 2);
    EXPECT_EQ(uint64_t(GetSolidBiId(solid)), uint64_t(body));
    EXPECT_EQ(GetSolidCS(solid), 2);
    EXPECT_TRUE(IsSolidLive(solid));
    const int32_t kind = GetSolidRecPtr(solid)->opKind;  // a packed field: read by value
    EXPECT_EQ(kind, int32_t(kOpAuxiliary));
    {
      SolidBodyRef second = first;  // a second holder of the same reference
      EXPECT_TRUE(second.same(first));
    }
    EXPECT_TRUE(IsSolidLive(solid)) << "one holder is left";
    EXPECT_TRUE(CBiBody(body).is());
  }
  // The slot is free again, the list as long, the body gone, the other solid untouched.
  EXPECT_EQ(GetSolidStatus(solid), 1);
  EXPECT_EQ(SolidCount(), before);
  EXPECT_EQ(LiveSolidCount(), liveBefore);
  EXPECT_FALSE(CBiBody(body).is());
  EXPECT_TRUE(IsSolidLive(kept));
  EXPECT_TRUE(CBiBody(GetSolidBiId(kept)).is());
}

TEST_F(TemporarySolids, AFreedSlotBetweenSolidsIsTakenByTheNextSolid) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  SolidBodyRef temp = SolidBodyRef::Temporary(body, 1);
  const int32_t slot = temp.solid();
  ASSERT_GT(slot, 0);
  const int32_t later = Block(0, {0, 0, 0}, {1, 1, 1});
  ASSERT_GT(later, slot);
  temp = SolidBodyRef();  // the last holder lets go
  EXPECT_EQ(GetSolidStatus(slot), 1) << "free";
  EXPECT_TRUE(IsSolidLive(later));
  EXPECT_EQ(Block(0, {0, 0, 0}, {2, 2, 2}), slot);
}

TEST_F(TemporarySolids, AReferenceToAnExistingSolidRemovesNothing) {
  const int32_t s = Block(0, {0, 0, 0}, {1, 1, 1});
  const CBiId body = GetSolidBiId(s);
  { SolidBodyRef r = SolidBodyRef::OfSolid(s); EXPECT_FALSE(r.owned()); }
  { SolidBodyRef r = SolidBodyRef::OfBody(body); EXPECT_FALSE(r.owned()); }
  EXPECT_TRUE(IsSolidLive(s));
  EXPECT_TRUE(CBiBody(body).is());
  // A slot that holds another body is not given back for a stale reference.
  EXPECT_FALSE(RemoveTemporarySolid(s, CBiId(uint64_t(body) + 1000)));
  EXPECT_TRUE(IsSolidLive(s));
}

}  // namespace
