// Collecting the Duz3 engine's bodies on the test kit, through doubles of the face information
// services (bodies, selection, reach boxes from the faces' own boxes). Oracles: the blocks'
// closed-form boxes and volumes, and the faces selected before the collection.
#include "toolpaths/duz3/body_collection.h"

#include <gtest/gtest.h>

#include <set>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

constexpr double mm = 0.001;

// Two blocks 10 mm apart as one mesh body of two lumps: [0, 10] and [20, 30] in x, 10 mm square.
bi::MeshBodySpec TwoBlocks() {
  bi::MeshBodySpec a = bi::MeshBlock({0, 0, 0}, {10 * mm, 10 * mm, 10 * mm});
  const bi::MeshBodySpec b = bi::MeshBlock({20 * mm, 0, 0}, {30 * mm, 10 * mm, 10 * mm});
  const int points = int(a.points.size()), faces = int(a.faces.size());
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  for (auto t : b.triangles) {
    for (int& p : t) p += points;
    a.triangles.push_back(t);
  }
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  for (int f : b.triangleFace) a.triangleFace.push_back(f + faces);
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return a;
}

// The boxes of the faces that face up at z = 10 mm, by their x.
bool IsTop(const CBiFace& f) {
  const CBiBBox b = f.precise_bbox();
  return std::fabs(b.minpnt.z - 10 * mm) < 1e-12 && std::fabs(b.maxpnt.z - 10 * mm) < 1e-12;
}

std::set<double> SelectedTopXs(CBiId body) {
  std::set<double> xs;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next())
      if (f.selected()) xs.insert(std::round(f.precise_bbox().minpnt.x / mm));
  return xs;
}

int Marked(CBiId body) {
  int n = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) n += f.mark_attached() != 0;
  return n;
}

class Duz3Bodies : public edgetest::KitModellerTest {
 protected:
  void SetUp() override {
    KitModellerTest::SetUp();
    auto& h = Duz3BodyHooks::Get();
    saved_ = h;
    h = Duz3BodyHooks{};
    h.collectBodies = [this](std::vector<SolidBodyRef>& p, std::vector<SolidBodyRef>& s) {
      p = part_;
      s = stock_;
    };
    // The reach boxes as the face information builds them: each selected face's box grown by
    // the reach on all sides.
    h.reachRegions = [](const std::vector<SolidBodyRef>& part, double reach, BoxList& regions) {
      for (const SolidBodyRef& r : part)
        for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
          for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
            if (!f.selected()) continue;
            CBox3d b = BiBBoxToBox3d(f.precise_bbox());
            b.min = {b.min.x - reach, b.min.y - reach, b.min.z - reach};
            b.max = {b.max.x + reach, b.max.y + reach, b.max.z + reach};
            regions.MergeBox(b);
          }
    };
  }
  void TearDown() override {
    Duz3BodyHooks::Get() = saved_;
    bi::SetTestKitFissionFails(false);
    KitModellerTest::TearDown();
  }
  // The compound with only its two top faces selected.
  CBiId Part(bool selectTops = true) {
    bi::MeshBodySpec spec = TwoBlocks();
    for (auto& f : spec.faces) f.selected = false;
    const CBiId body = bi::MakeMeshBody(spec);
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        if (selectTops && IsTop(f)) f.select();
    return body;
  }
  std::vector<SolidBodyRef> part_, stock_;
  Duz3BodyHooks saved_;
};

TEST_F(Duz3Bodies, TheTwoBlockPartGivesTwoLumpsWithTheirSelectionsAndTheStockAPiecePerBox) {
  const CBiId part = Part();
  ASSERT_EQ(SelectedTopXs(part), (std::set<double>{0, 20}));
  part_ = {SolidBodyRef::OfBody(part)};
  // A stock block over both, and one far away.
  stock_ = {SolidBodyRef::OfBody(BiPrimitiveBlock({-5 * mm, -5 * mm, -5 * mm}, {35 * mm, 15 * mm, 15 * mm})),
            SolidBodyRef::OfBody(BiPrimitiveBlock({100 * mm, 0, 0}, {110 * mm, 10 * mm, 10 * mm}))};
  std::vector<SolidBodyRef> partLumps, stockLumps;
  // A reach of 3 mm: each top face's box grown by 3 holds its block (10 mm from the other).
  ASSERT_EQ(Duz3CollectBodies(3 * mm, partLumps, stockLumps), 0);
  ASSERT_EQ(partLumps.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CBiBody l(partLumps[i].body());
    EXPECT_EQ(l.n_faces(), 6);
    EXPECT_EQ(l.n_solidregions(), 1);
    const double x0 = i == 0 ? 0 : 20;
    EXPECT_NEAR(l.precise_bbox().minpnt.x, x0 * mm, 1e-12);
    EXPECT_EQ(SelectedTopXs(partLumps[i].body()), (std::set<double>{x0})) << "only its top face is selected";
    EXPECT_EQ(Marked(partLumps[i].body()), 0);
  }
  EXPECT_EQ(Marked(part), 0) << "the marks are removed from the body too";
  // The stock block reaches out of both boxes: a piece for each; the far block gives none.
  ASSERT_EQ(stockLumps.size(), 2u);
  for (const SolidBodyRef& s : stockLumps) EXPECT_NE(s.body(), stock_[0].body());
  // The same collection again starts from empty lists.
  ASSERT_EQ(Duz3CollectBodies(3 * mm, partLumps, stockLumps), 0);
  EXPECT_EQ(partLumps.size(), 2u);
}

TEST_F(Duz3Bodies, ABodyWhollyInsideOneBoxGoesOnAsTheSameReference) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {10 * mm, 10 * mm, 10 * mm});
  for (CBiFace f = CBiBody(block).first_topology().first_face(); f.is(); f = f.next()) f.select();
  part_ = {SolidBodyRef::OfBody(block)};
  std::vector<SolidBodyRef> partLumps, stockLumps;
  ASSERT_EQ(Duz3CollectBodies(1 * mm, partLumps, stockLumps), 0);
  ASSERT_EQ(partLumps.size(), 1u);
  EXPECT_TRUE(partLumps[0].same(part_[0]));
}

TEST_F(Duz3Bodies, APartWithoutSelectedFacesGivesNoLumps) {
  part_ = {SolidBodyRef::OfBody(Part(false))};
  stock_ = {SolidBodyRef::OfBody(BiPrimitiveBlock({0, 0, 0}, {30 * mm, 10 * mm, 10 * mm}))};
  std::vector<SolidBodyRef> partLumps{part_[0]}, stockLumps{part_[0]};
  ASSERT_EQ(Duz3CollectBodies(3 * mm, partLumps, stockLumps), 0);
  EXPECT_TRUE(partLumps.empty());
  EXPECT_TRUE(stockLumps.empty());
}

TEST_F(Duz3Bodies, AFailedSplitKeepsTheBodyWholeWithoutMarks) {
  const CBiId part = Part();
  part_ = {SolidBodyRef::OfBody(part)};
  bi::SetTestKitFissionFails(true);
  const int errorSilent = BiErrorSilent(0), progressSilent = BiProgressSilent(0);
  std::vector<SolidBodyRef> lumps;
  SolidBodyRef::SplitLumps(part_[0], lumps);
  ASSERT_EQ(lumps.size(), 1u);
  EXPECT_TRUE(lumps[0].same(part_[0]));
  EXPECT_EQ(CBiBody(part).n_faces(), 12);
  EXPECT_EQ(Marked(part), 0);
  EXPECT_EQ(SelectedTopXs(part), (std::set<double>{0, 20})) << "the selection is as it was";
  // The silence states are the caller's again.
  EXPECT_EQ(BiErrorSilent(errorSilent), 0);
  EXPECT_EQ(BiProgressSilent(progressSilent), 0);
  // Through the collection: a reach of 30 mm makes one box that holds the whole body.
  std::vector<SolidBodyRef> partLumps, stockLumps;
  ASSERT_EQ(Duz3CollectBodies(30 * mm, partLumps, stockLumps), 0);
  ASSERT_EQ(partLumps.size(), 1u);
  EXPECT_TRUE(partLumps[0].same(part_[0]));
}

TEST_F(Duz3Bodies, AStopWhileClippingAnswers5256) {
  part_ = {SolidBodyRef::OfBody(Part())};
  int polls = 0;
  Duz3BodyHooks::Get().stopPoll = [&] { return ++polls == 2; };
  std::vector<SolidBodyRef> partLumps, stockLumps;
  EXPECT_EQ(Duz3CollectBodies(3 * mm, partLumps, stockLumps), -5256);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(partLumps.size(), 1u) << "the first lump was clipped before the stop";
}

TEST_F(Duz3Bodies, ClipToRegionRefusesWhatTheRegionDoesNotTouch) {
  const SolidBodyRef ref = SolidBodyRef::OfBody(BiPrimitiveBlock({0, 0, 0}, {10 * mm, 10 * mm, 10 * mm}));
  BoxList region;
  CBox3d far;
  far.min = {20 * mm, 0, 0};
  far.max = {30 * mm, 10 * mm, 0};
  region.AppendBox(far);
  SolidBodyRef out;
  EXPECT_FALSE(SolidBodyRef::ClipToRegion(ref, region, out));
  EXPECT_FALSE(SolidBodyRef::ClipToRegion(SolidBodyRef(), region, out));
  // Half over the block: the piece is a body of its own (the whole block while no clip is
  // registered), the input untouched.
  CBox3d half;
  half.min = {5 * mm, 0, 0};
  half.max = {30 * mm, 10 * mm, 0};
  region.boxes[0] = half;
  ASSERT_TRUE(SolidBodyRef::ClipToRegion(ref, region, out));
  EXPECT_FALSE(out.same(ref));
  EXPECT_NE(out.body(), ref.body());
  EXPECT_TRUE(CBiBody(ref.body()).is());
}

}  // namespace

namespace {

// The reach by kind: the allowances written into the mill record's own single-value fields
// (mode 0), read back through nothing but the sum the record kind asks for.
TEST(Duz3Reach, TheCutterTheToleranceAndTheAllowancesTheKindAsksFor) {
  NC_Tool_FLAT cutter;
  cutter.radius = 3;
  cutter.offset = 0.5;
  struct Case {
    const char* what;
    int32_t machine, kind;
    double stockA, stockB, altA;
    double extra;  // what the allowances add
  };
  const Case cases[] = {
      {"pocket adds its allowance", 0, 2, 0.1, 0.05, 0.5, 0.15},
      {"contour takes the larger alternate", 0, 1, 0.1, 0.05, 0.5, 0.5},
      {"contour keeps the larger primary", 0, 1, 0.1, 0.05, 0.01, 0.15},
      {"a drill record adds nothing", 0, 0, 0.1, 0.05, 0.5, 0},
      {"a lathe record adds nothing", 1, 2, 0.1, 0.05, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo info{};
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    info.set(OpInfoField<int32_t>{3555}, int32_t(0));  // primary allowance mode: single values
    info.set(OpInfoField<int32_t>{3559}, int32_t(0));  // alternate mode: single values
    info.set(OpInfoField<double>{3572}, c.stockA);
    info.set(OpInfoField<double>{3580}, c.stockB);
    info.set(OpInfoField<double>{3644}, c.altA);
    EXPECT_EQ(info.GetStockC(), 0) << "outside the per-entry list mode the third value is 0";
    EXPECT_EQ(info.GetAltStockC(), 0);
    if (c.machine == 0 && c.kind != 0) {
      ASSERT_DOUBLE_EQ(info.GetStockA() + info.GetStockB(), c.stockA + c.stockB);
      ASSERT_DOUBLE_EQ(info.GetAltStockA() + info.GetAltStockB(), c.altA);
    }
    EXPECT_NEAR(Duz3ReachDistance(cutter, info), 3.5 + GetOpInfoTolerance(info) + c.extra, 1e-12);
  }
}

}  // namespace
