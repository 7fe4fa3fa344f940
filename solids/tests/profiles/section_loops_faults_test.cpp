// Section loops when the modeller fails part of the way: a cut it cannot make, a solid without
// faces, and section edges it cannot copy out. The test kit does none of these on demand, so a
// kernel that wraps the kit fails the one call each case needs and leaves the rest to the kit.
// Oracles: the database's body count before and after, and the hand-worked section of a block
// 40 x 30 x 20 (four sides, 1200 square millimetres).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "solids/bi/bi_errors.h"
#include "solids/bi/kernel.h"
#include "solids/profiles/body_slices.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

// A shape of the kit seen through a filter: with noFaces its topology is that of a solid with
// nothing in it; edges in the plane x = edgeX (modeller units) cannot be copied out.
class FilteredShape : public bi::Shape {
 public:
  FilteredShape(std::unique_ptr<bi::Shape> inner, bool noFaces, double edgeX)
      : inner_(std::move(inner)), edgeX_(edgeX) {
    if (noFaces) empty_.type = 9;
    topo_ = noFaces ? &empty_ : &inner_->topology();
  }
  const bi::Topology& topology() const override { return *topo_; }
  bool isFacet() const override { return inner_->isFacet(); }
  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    return inner_->box(kind, index, precise, t);
  }
  CBiBBox bodyBox(bool precise, const CBiTransform* t) const override { return inner_->bodyBox(precise, t); }
  CBiPoint vertexPoint(int index) const override { return inner_->vertexPoint(index); }
  bool faceStrips(int face, double tol, std::vector<bi::Strip>& out) const override {
    return inner_->faceStrips(face, tol, out);
  }
  bool edgePoints(int edge, double tol, std::vector<CBiPoint>& out) const override {
    return inner_->edgePoints(edge, tol, out);
  }
  bool massProps(double accuracy, bi::MassProps& out) const override { return inner_->massProps(accuracy, out); }
  bool faceEval(int face, double u, double v, CBiPoint& p) const override { return inner_->faceEval(face, u, v, p); }
  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    return inner_->faceParam(face, p, u, v);
  }
  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    return inner_->faceNormal(face, u, v, n);
  }
  bool faceBounds(int face, double b[4]) const override { return inner_->faceBounds(face, b); }
  bool edgeEval(int edge, double t, CBiPoint& p) const override { return inner_->edgeEval(edge, t, p); }
  bool edgeParam(int edge, const CBiPoint& p, double& t) const override { return inner_->edgeParam(edge, p, t); }
  bool edgeBounds(int edge, double b[2]) const override { return inner_->edgeBounds(edge, b); }
  bool edgeNeutral(int edge, bi::NeutralEdge& out) const override {
    const CBiBBox b = inner_->box(bi::kEdge, edge, true, nullptr);
    if (std::fabs(b.minpnt.x - edgeX_) < 1e-9 && std::fabs(b.maxpnt.x - edgeX_) < 1e-9) {
      ++refused;
      return false;
    }
    return inner_->edgeNeutral(edge, out);
  }
  bool faceNeutral(int face, bool pcurves, bi::NeutralFace& out) const override {
    return inner_->faceNeutral(face, pcurves, out);
  }
  bool edgeSpline(int edge, bi::NeutralCurve& out) const override { return inner_->edgeSpline(edge, out); }
  int surfaceClass(int face) const override { return inner_->surfaceClass(face); }
  int faceDirectionClass(int face, const CBiVector& d) const override { return inner_->faceDirectionClass(face, d); }
  bool check() const override { return inner_->check(); }
  bool write(std::vector<uint8_t>& out) const override { return inner_->write(out); }

  static inline int refused = 0;  // edge copies refused, over all filtered shapes

 private:
  std::unique_ptr<bi::Shape> inner_;
  bi::Topology empty_;
  const bi::Topology* topo_ = nullptr;
  double edgeX_;
};

// The kit, with a cut that fails from a given call on, and the pieces of every other cut seen
// through the filter.
class FaultKernel : public bi::Kernel {
 public:
  explicit FaultKernel(std::unique_ptr<bi::Kernel> kit) : kit_(std::move(kit)) {}
  const char* name() const override { return "faulty kit"; }

  static inline int failSliceFrom = -1;  // the first cut (counted from 0) that fails; -1 none
  static inline int slices = 0;
  static inline double refuseEdgesAtX = 1e9;

  std::unique_ptr<bi::Shape> block(const CBiPoint& lo, const CBiPoint& hi) override {
    return Pass(kit_->block(lo, hi));
  }
  std::unique_ptr<bi::Shape> sphere(const CBiPoint& c, double r) override { return Pass(kit_->sphere(c, r)); }
  std::unique_ptr<bi::Shape> copy(const bi::Shape& s) override { return Pass(kit_->copy(s)); }
  std::unique_ptr<bi::Shape> transform(const bi::Shape& s, const CBiTransform& t, bool affine) override {
    return Pass(kit_->transform(s, t, affine));
  }
  std::unique_ptr<bi::Shape> read(const uint8_t* data, size_t len) override { return Pass(kit_->read(data, len)); }
  std::unique_ptr<bi::Shape> boolean(const bi::Shape& a, const bi::Shape& b, int code, bi::History& h) override {
    return Pass(kit_->boolean(a, b, code, h));
  }
  std::unique_ptr<bi::Shape> blend(const bi::Shape& s, const std::vector<int>& edges, double size, bool chamfer,
                                   bi::History& h) override {
    return Pass(kit_->blend(s, edges, size, chamfer, h));
  }
  std::unique_ptr<bi::Shape> offsetSolid(const bi::Shape& s, double d) override {
    return Pass(kit_->offsetSolid(s, d));
  }
  bool slice(const bi::Shape& s, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
             std::vector<std::unique_ptr<bi::Shape>>& out, std::vector<bi::History>& histories) override {
    if (failSliceFrom >= 0 && slices++ >= failSliceFrom) {
      out.clear();
      histories.clear();
      setError(kBiErrModellerFailure);
      return false;
    }
    const bool ok = kit_->slice(s, origin, normal, keepBoth, out, histories);
    setError(kit_->lastError());
    if (ok)
      for (auto& piece : out) piece = std::make_unique<FilteredShape>(std::move(piece), false, refuseEdgesAtX);
    return ok;
  }

 private:
  std::unique_ptr<bi::Shape> Pass(std::unique_ptr<bi::Shape> s) {
    setError(kit_->lastError());
    return s;
  }
  std::unique_ptr<bi::Kernel> kit_;
};

class SectionLoopFaults : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    FaultKernel::failSliceFrom = -1;
    FaultKernel::slices = 0;
    FaultKernel::refuseEdgesAtX = 1e9;
    FilteredShape::refused = 0;
    bi::InstallKernel(std::make_unique<FaultKernel>(bi::MakeTestKernel()));
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    SetPartUnits(false);
    SetModellerScale(false);
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    xAccuracy = savedTol_;
    OSKClearMessageBoxLog();
    SolidTableTest::TearDown();
    bi::InstallTestKit();
    QDShutdown();
  }
  static SolidRec Block() {
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
    return r;
  }
  double savedTol_ = 0;
};

// A cut the modeller fails, at the first level or after one that worked: the set stops there
// with the modeller's error standing, the pieces of the cut that worked are gone, its loop stays
// the only one and the solid is untouched. A cut that yields no body is the no-section status.
TEST_F(SectionLoopFaults, ACutTheModellerFailsStopsTheSlicing) {
  struct Case {
    int failFrom;
    size_t loops;  // stored before the failure
  } cases[] = {{0, 0}, {1, 1}};
  for (const Case& c : cases) {
    FaultKernel::failSliceFrom = c.failFrom;
    FaultKernel::slices = 0;
    const SolidRec r = Block();
    ASSERT_NE(uint64_t(r.bodyId), 0u);
    const int bodies = BiDatabaseCount();
    {
      SliceLoopSet set(0, 0, 0.01);
      set.add_solid(r);
      set.levels_from_list({15, 10, 5});
      EXPECT_EQ(set.slice_solids(), kSliceNoSection) << c.failFrom;
      EXPECT_EQ(BiError(), int(kBiErrModellerFailure)) << c.failFrom;
      EXPECT_EQ(FaultKernel::slices, c.failFrom + 1) << c.failFrom << ": nothing is cut after the failure";
      ASSERT_EQ(set.loops().size(), c.loops) << c.failFrom;
      for (const SliceLoopRec& l : set.loops()) EXPECT_TRUE(l.closed);
      EXPECT_EQ(BiDatabaseCount(), bodies) << c.failFrom << ": no piece is left behind";
      EXPECT_EQ(uint64_t(set.solids()[0].bodyId), uint64_t(r.bodyId));
      EXPECT_TRUE(CBiBody(CBiId(uint64_t(r.bodyId))).is());
    }
    // The set owned the body.
    EXPECT_EQ(BiDatabaseCount(), bodies - 1) << c.failFrom;
  }
  // Through the contour order: the failure comes back as the status, no region is made.
  FaultKernel::failSliceFrom = 0;
  FaultKernel::slices = 0;
  ContourSliceRequest q;
  q.solids.push_back(Block());
  q.toolRadius = 2;
  q.cutTolerance = 0.02;
  q.depths = {15};
  CRgnContainer out;
  EXPECT_EQ(BuildContourSectionRegions(q, out), kSliceNoSection);
  EXPECT_TRUE(out.regions.empty());
  EXPECT_EQ(BiDatabaseCount(), 0);
}

// A solid without faces cannot be offset: the set says so before asking for an offset, and the
// record keeps its body.
TEST_F(SectionLoopFaults, ASolidWithoutFacesIsNotOffset) {
  auto shape = bi::CurrentKernel()->block({0, 0, 0}, {0.04, 0.03, 0.02});
  ASSERT_TRUE(shape);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(bi::AddShapeBody(std::make_unique<FilteredShape>(std::move(shape), true, 1e9)));
  ASSERT_NE(uint64_t(r.bodyId), 0u);
  ASSERT_EQ(CBiBody(CBiId(uint64_t(r.bodyId))).type(), 9);
  SolidRec ball;  // a sound solid first: it is offset
  ball.cs = 1;
  ball.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.010));
  ASSERT_NE(uint64_t(ball.bodyId), 0u);
  const int bodies = BiDatabaseCount();
  SliceLoopSet set(1.2, 0, 0.01);
  set.add_solid(ball);
  set.add_solid(r);
  EXPECT_EQ(set.offset_solids(), kSliceOffsetFailed);
  EXPECT_NE(uint64_t(set.solids()[0].bodyId), uint64_t(ball.bodyId));
  EXPECT_FALSE(CBiBody(CBiId(uint64_t(ball.bodyId))).is());
  EXPECT_EQ(uint64_t(set.solids()[1].bodyId), uint64_t(r.bodyId));
  EXPECT_TRUE(CBiBody(CBiId(uint64_t(r.bodyId))).is());
  EXPECT_EQ(BiDatabaseCount(), bodies) << "the sphere's offset replaced it, nothing else is made";
}

// Section edges the modeller cannot copy out (here the side x = 40 of the block) are bridged
// between their vertices: the section still closes in both sequences, and the body slices say
// once per cut that an edge could not be copied.
TEST_F(SectionLoopFaults, EdgesThatCannotBeCopiedStillCloseTheSection) {
  FaultKernel::refuseEdgesAtX = 0.04;
  SolidRec r = Block();
  const int32_t solid = AddSolidToList(r, "block");
  CRgnContainer set;
  GetBodySlices(solid, 1, 0.01, 1, {15, 5}, set);
  EXPECT_EQ(FilteredShape::refused, 2);
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  ASSERT_EQ(set.regions.size(), 2u);
  for (const auto& g : set.regions) {
    ASSERT_EQ(g->shape_count(), 1);
    const CPathShape& s = g->shapes()[0];
    ASSERT_EQ(s.last - s.first + 1, 4);
    CBox3d b;
    ASSERT_TRUE(g->path()->bbox(b, s.first, s.last));
    EXPECT_NEAR(b.max.x, 40, 1e-9);
    EXPECT_NEAR(b.max.y, 30, 1e-9);
    EXPECT_NEAR(b.min.x, 0, 1e-9);
  }

  FilteredShape::refused = 0;
  SliceLoopSet loops(0, 0, 0.01);
  loops.add_solid(Block());
  loops.levels_from_list({10});
  ASSERT_EQ(loops.slice_solids(), 0);
  EXPECT_EQ(FilteredShape::refused, 1);
  ASSERT_EQ(loops.loops().size(), 1u);
  EXPECT_TRUE(loops.loops()[0].closed);
  const std::vector<CFeature> e = loops.loop_elements(0);
  ASSERT_EQ(e.size(), 4u);
  double area = 0;
  for (const CFeature& f : e) area += f.start().x * f.end().y - f.end().x * f.start().y;
  EXPECT_NEAR(std::fabs(0.5 * area), 1200, 1e-6);
  EXPECT_TRUE(loops.is_same_sense(0));
}

}  // namespace
}  // namespace solidtest
