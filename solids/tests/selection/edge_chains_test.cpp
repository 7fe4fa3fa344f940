// Chains of block edges on the test kit. The oracle is the block itself: which edges lie on
// the top, which face is the bottom, and the turning sense of a face's loop about its outward
// normal, all read from corner positions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "solids/selection/edge_chains.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using solidtest::SolidTableTest;

class EdgeChainTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    solid_ = AddBlock("block", 1, 0.0254);  // 1 x 2 x 3 inches
    ASSERT_GT(solid_, 0);
    body_ = CBiBody(GetSolidBiId(solid_));
    ASSERT_TRUE(body_.is());
  }
  double top() const { return 3 * 0.0254; }  // metres
  static bool OnZ(const CBiEdge& e, double z) {
    return std::fabs(e.vertex_n(0).point().z - z) < 1e-9 && std::fabs(e.vertex_n(1).point().z - z) < 1e-9;
  }
  CBiFace FaceFacing(const CBiVector& n) const {
    for (int i = 0; i < body_.n_faces(); ++i) {
      const CBiFace f = body_.face_n(i);
      CBiUnitVector fn;
      double b[4];
      f.param_bounds(&b[0], &b[1], &b[2], &b[3]);
      f.normal(0.5 * (b[0] + b[1]), 0.5 * (b[2] + b[3]), &fn);
      if (fn % n > 0.999) return f;
    }
    return CBiFace();
  }
  int32_t solid_ = 0;
  CBiBody body_;
};

// The four top edges selected: one closed shape, the square of the top, at the top's height.
TEST_F(EdgeChainTest, TheSelectedTopEdgesOfABlockMakeTheSquareOfItsTop) {
  int selected = 0;
  for (int i = 0; i < body_.n_edges(); ++i) {
    CBiEdge e = body_.edge_n(i);
    if (OnZ(e, top())) e.select(), ++selected;
  }
  ASSERT_EQ(selected, 4);
  CPathRgn region;
  UpFaceEdgeRegion(solid_, region, 1, false, 0);
  ASSERT_EQ(region.shape_count(), 1);
  const double h = top() / ModellerToFactor();
  EXPECT_NEAR(region.z(), h, 1e-9);
  const CPathShape& s = region.shapes()[0];
  ASSERT_EQ(s.last - s.first + 1, 4);
  const double w = 0.0254 / ModellerToFactor(), d = 2 * w;
  bool corner[4] = {};
  CFeature f, g;
  for (int32_t i = s.first; i <= s.last; ++i) {
    ASSERT_TRUE(region.path()->get(i, f));
    EXPECT_EQ(int32_t(f.type), kFeatLine);
    EXPECT_NEAR(f.start().z, h, 1e-9);
    // Each element starts where the one before ends.
    ASSERT_TRUE(region.path()->get(i == s.first ? s.last : i - 1, g));
    EXPECT_NEAR((f.start() - g.end()).length(), 0, 1e-9);
    const TPt3d p = f.start();
    for (int c = 0; c < 4; ++c) {
      const double cx = (c & 1) ? w : 0, cy = (c & 2) ? d : 0;
      if (std::fabs(p.x - cx) < 1e-9 && std::fabs(p.y - cy) < 1e-9) corner[c] = true;
    }
  }
  for (bool c : corner) EXPECT_TRUE(c);
}

// The face of a bottom edge that orients a chain is never the bottom (the plane facing the up
// direction (0, 0, -1)): face 1 is taken when face 0 is the bottom.
TEST_F(EdgeChainTest, AFacePlaneFacingUpHandsTheChainToTheOtherFace) {
  const CBiVector up(0, 0, -1);
  const CBiFace bottom = FaceFacing(up), top = FaceFacing({0, 0, 1});
  ASSERT_TRUE(bottom.is() && top.is());
  EXPECT_TRUE(IsUpFace(bottom, up));
  EXPECT_FALSE(IsUpFace(top, up));
  EXPECT_FALSE(IsUpFace(FaceFacing({1, 0, 0}), up));
  const CUpFace orienting(up);
  int bottomEdges = 0;
  for (int i = 0; i < body_.n_edges(); ++i) {
    const CBiEdge e = body_.edge_n(i);
    if (!OnZ(e, 0)) continue;
    ++bottomEdges;
    const CBiFace f = orienting.face_for(e);
    ASSERT_TRUE(f.is());
    EXPECT_NE(f.entity(), bottom.entity());
    EXPECT_FALSE(IsUpFace(f, up));
  }
  EXPECT_EQ(bottomEdges, 4);
  EXPECT_FALSE(orienting.face_for(CBiEdge()).is());
}

// An edge runs against a face when it turns clockwise about the face's outward normal: read
// from the edge's vertices and the face's centre.
TEST_F(EdgeChainTest, EdgesReversedInAFaceTurnClockwiseAboutItsNormal) {
  for (int i = 0; i < body_.n_faces(); ++i) {
    const CBiFace f = body_.face_n(i);
    CBiBBox b = f.precise_bbox();
    const CBiPoint c{0.5 * (b.minpnt.x + b.maxpnt.x), 0.5 * (b.minpnt.y + b.maxpnt.y), 0.5 * (b.minpnt.z + b.maxpnt.z)};
    double pb[4];
    f.param_bounds(&pb[0], &pb[1], &pb[2], &pb[3]);
    CBiUnitVector n;
    f.normal(0.5 * (pb[0] + pb[1]), 0.5 * (pb[2] + pb[3]), &n);
    for (int k = 0; k < f.n_edges(); ++k) {
      const CBiEdge e = f.edge_n(k);
      const CBiPoint a = e.vertex_n(0).point(), z = e.vertex_n(1).point();
      const bool clockwise = ((z - a) * (c - a)) % n < 0;
      EXPECT_EQ(EdgeReversedInFace(e, f), clockwise) << i << " " << k;
    }
  }
  // An edge that is not the face's.
  const CBiFace top = FaceFacing({0, 0, 1});
  for (int i = 0; i < body_.n_edges(); ++i) {
    const CBiEdge e = body_.edge_n(i);
    if (OnZ(e, 0)) EXPECT_FALSE(EdgeReversedInFace(e, top));
  }
}

// No face: the chain runs along each edge from vertex 0 to vertex 1.
class NoFace : public COrientingFace {
 public:
  CBiFace face_for(const CBiEdge&) const override { return CBiFace(); }
};

// Three edges meeting at a corner: the chain from the edge that ends there goes on along the
// first of the corner's other edges still in the set; the third stays for a later chain.
TEST_F(EdgeChainTest, AtAVertexOfThreeEdgesTheChainTakesTheFirstStillInTheSet) {
  // A corner and an edge that ends at it.
  CBiVertex corner;
  CBiEdge first;
  for (int i = 0; i < body_.n_edges() && !first.is(); ++i) {
    const CBiEdge e = body_.edge_n(i);
    if (e.vertex_n(1).n_edges() == 3) first = e, corner = e.vertex_n(1);
  }
  ASSERT_TRUE(first.is());
  EdgeIdSet set;
  for (int i = 0; i < 3; ++i) set.insert(uint64_t(corner.edge_n(i).id()));
  ASSERT_EQ(set.size(), 3u);
  CBiEdge expectedNext;
  for (int i = 0; i < 3 && !expectedNext.is(); ++i)
    if (corner.edge_n(i).entity() != first.entity()) expectedNext = corner.edge_n(i);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  BuildEdgeChain(uint64_t(first.id()), set, body_, 1, 1, 0, NoFace(), nullptr, path);
  EXPECT_EQ(path.count(), 2);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set.count(uint64_t(first.id())), 0u);
  EXPECT_EQ(set.count(uint64_t(expectedNext.id())), 0u);
  // The chain is connected: the second element starts at the corner.
  CFeature a, b;
  ASSERT_TRUE(path.get(0, a) && path.get(1, b));
  const CBiPoint cp = corner.point();
  const TPt3d c{cp.x / ModellerToFactor(), cp.y / ModellerToFactor(), cp.z / ModellerToFactor()};
  EXPECT_NEAR((a.end() - c).length(), 0, 1e-9);
  EXPECT_NEAR((b.start() - c).length(), 0, 1e-9);
  path.close();

  // The whole set: two shapes, the later one the third edge alone.
  for (int i = 0; i < 3; ++i) set.insert(uint64_t(corner.edge_n(i).id()));
  CPathRgn region;
  EdgeSetToRegion(set, body_, 1, 1, 0, NoFace(), nullptr, nullptr, region);
  EXPECT_TRUE(set.empty());
  ASSERT_EQ(region.shape_count(), 2);
  EXPECT_EQ(region.shapes()[0].last - region.shapes()[0].first + region.shapes()[1].last -
                region.shapes()[1].first + 2,
            3);
}

// With the set-references flag every element names the up face's mark (13); without it the
// reference the conversion gave stays.
TEST_F(EdgeChainTest, TheReferenceSetterNamesTheMarkOfTheUpFace) {
  for (int i = 0; i < body_.n_faces(); ++i) body_.face_n(i).mark_attach(100 + i);
  for (int i = 0; i < body_.n_edges(); ++i) {
    CBiEdge e = body_.edge_n(i);
    if (OnZ(e, top())) e.select();
  }
  const CUpFace up({0, 0, -1});
  for (bool refs : {true, false}) {
    SCOPED_TRACE(refs);
    CPathRgn region;
    UpFaceEdgeRegion(solid_, region, 1, refs, 0);
    ASSERT_EQ(region.shape_count(), 1);
    CFeature f;
    for (int32_t k = 0; k < region.path()->count(); ++k) {
      ASSERT_TRUE(region.path()->get(k, f));
      if (f.type != kFeatLine) continue;
      EXPECT_EQ(int32_t(f.ref()->type) == 13, refs);
      if (refs) EXPECT_GE(int32_t(f.ref()->slot), 100);
    }
  }
  int32_t mark = 0;
  for (int i = 0; i < body_.n_edges(); ++i) {
    const CBiEdge e = body_.edge_n(i);
    CFeature f;
    CUpFaceRefSetter(CBiVector(0, 0, -1)).modify(e, f);
    ASSERT_TRUE(up.face_for(e).mark_attached(&mark));
    EXPECT_EQ(int32_t(f.ref()->slot), mark);
    EXPECT_EQ(int32_t(f.ref()->type), 13);
  }
}

// The shadow builder's face: face 0 when it is selected or alone, else face 1.
TEST_F(EdgeChainTest, TheSelectedFaceOrientsTheShadowChains) {
  const CBiEdge e = body_.edge_n(0);
  ASSERT_EQ(e.n_faces(), 2);
  const CSelectedFace sel;
  EXPECT_EQ(sel.face_for(e).entity(), e.face_n(1).entity());
  CBiFace f0 = e.face_n(0);
  f0.select();
  EXPECT_EQ(sel.face_for(e).entity(), f0.entity());
  EXPECT_FALSE(sel.face_for(CBiEdge()).is());
}

// The chain simplifier: every element at the height; a spline arc replaced by arcs on the same
// circle, from the same start to the same end.
TEST_F(EdgeChainTest, TheSimplifierFlattensAndReplacesSplinesByArcs) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({-2, 0, 1});
  line.trFeature::set_end({2, 0, 1});
  path.append(line);
  Geom::Spline s;
  trCircleGeo arc;
  UnitCircleRecord(2, arc);
  arc.end = {-2, 0, 0};  // half a circle, counter-clockwise
  ArcToCubicSpline(arc, s, false);
  s.translate({0, 0, 1});
  CFeature spline;
  spline.set_geom(s);
  ASSERT_EQ(int32_t(spline.type), kFeatSpline);
  path.append(spline);
  CSimplifyPath(3, 0.01).modify(path);
  ASSERT_GE(path.count(), 2);
  CFeature f;
  TPt3d last{};
  for (int32_t i = 0; i < path.count(); ++i) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_NE(int32_t(f.type), kFeatSpline);
    EXPECT_NEAR(f.start().z, 3, 1e-12);
    EXPECT_NEAR(f.end().z, 3, 1e-12);
    if (i > 0) {
      EXPECT_EQ(int32_t(f.type), kFeatCircle);
      EXPECT_NEAR(std::hypot(f.start().x, f.start().y), 2, 0.0045);
      EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), 1);
    }
    last = f.end();
  }
  EXPECT_NEAR(last.x, -2, 1e-9);
  EXPECT_NEAR(last.y, 0, 1e-9);
  path.close();
}

}  // namespace
