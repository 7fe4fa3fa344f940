#include "geometry/chain_ends.h"
#include "geometry/cs_transform.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/vecmat_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using geotest::NewTestLine;
using geotest::NewTestPoint;

GeoRef Pt(int32_t s) { return MakeGeoRef(s, kGeoPoint); }
GeoRef Ln(int32_t s) { return MakeGeoRef(s, kGeoLine); }

class ChainEnds : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    CSTest::TearDown();
  }
  GeoRef Point(double x, double y) { return Pt(NewTestPoint(wg_, x, y)); }
  // An open chain of lines through the corners, with a free end point at each end and a joining
  // point at each inner corner; the points are returned first end, then the inner ones, then the
  // last end.
  std::vector<GeoRef> Chain(const std::vector<std::pair<double, double>>& c, std::vector<GeoRef>* lines) {
    std::vector<GeoRef> ls, ps;
    for (size_t i = 0; i + 1 < c.size(); ++i)
      ls.push_back(Ln(NewTestLine(wg_, c[i].first, c[i].second, c[i + 1].first, c[i + 1].second)));
    ps.push_back(Point(c.front().first, c.front().second));
    JoinEntityToPoint(ps.back(), ls.front(), false);
    SetPointRefs(ps.back(), ls.front());
    for (size_t i = 0; i + 1 < ls.size(); ++i) {
      ps.push_back(Point(c[i + 1].first, c[i + 1].second));
      EXPECT_TRUE(JoinEntitiesAtPoint(ls[i], ls[i + 1], ps.back(), false));
    }
    ps.push_back(Point(c.back().first, c.back().second));
    JoinEntityToPoint(ps.back(), ls.back(), false);
    SetPointRefs(ps.back(), ls.back());
    if (lines) *lines = ls;
    return ps;
  }
  void SelectAll(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  int16_t wg_ = -1;
};

TEST_F(ChainEnds, TheFreeEndsOfTheSelectionAreFoundAndInnerPointsSkipped) {
  std::vector<GeoRef> lines;
  const std::vector<GeoRef> pts = Chain({{0, 0}, {1, 0}, {1, 1}}, &lines);
  const GeoRef loose = Point(5, 5);  // joins nothing
  GeoRef a, b;
  FindSelectedChainEnds(&a, &b);
  EXPECT_EQ(a, kNoGeoRef);  // nothing selected
  EXPECT_EQ(b, kNoGeoRef);
  SelectAll({loose, pts[1]});  // neither ends a chain
  FindSelectedChainEnds(&a, &b);
  EXPECT_EQ(a, kNoGeoRef);
  SelectAll({pts[2]});
  FindSelectedChainEnds(&a, &b);
  EXPECT_EQ(a, pts[2]);
  EXPECT_EQ(b, kNoGeoRef);
  SelectAll({pts[0]});
  FindSelectedChainEnds(&a, &b);
  EXPECT_EQ(a, pts[0]);  // slot order
  EXPECT_EQ(b, pts[2]);
}

TEST_F(ChainEnds, CoincidentEndsMergeIntoOneJoiningPoint) {
  std::vector<GeoRef> l1, l2;
  std::vector<GeoRef> a = Chain({{0, 0}, {1, 0}}, &l1);
  std::vector<GeoRef> b = Chain({{1, 0.0000001}, {2, 0}}, &l2);  // within the tolerance
  GeoRef a1 = a.front(), a2 = a.back(), b1 = b.front(), b2 = b.back();
  SelectAll({a1, a2, b1, b2});
  JoinCoincidentChainEnds(a1, a2, b1, b2, true);
  // (a2, b1) met: b1 is gone, a2 joins both lines.
  EXPECT_EQ(b1, kNoGeoRef);
  EXPECT_EQ(GetGeoStatus(wg_, b.front()), kGeoFree);
  EXPECT_FALSE(GetGeoSelectList().Contains(b.front()));
  EXPECT_TRUE(GetGeoSelectList().Contains(a2));
  const GeoRef r1 = GetGeoConnect(a2, 1), r2 = GetGeoConnect(a2, 2);
  EXPECT_TRUE((r1 == l1[0] && r2 == l2[0]) || (r1 == l2[0] && r2 == l1[0]));
  EXPECT_EQ(GetGeoConnect(l2[0], 1), a2);
  // The other ends stay free ends and the chain of four entities is one chain.
  EXPECT_EQ(a1, a.front());
  EXPECT_EQ(b2, b.back());
  std::vector<GeoRef> chain;
  CollectChain(l1[0], chain);
  EXPECT_EQ(chain.size(), 5u);  // two lines, three points
}

TEST_F(ChainEnds, EndsApartOrAlreadyMergedStayAsTheyAre) {
  std::vector<GeoRef> l1, l2;
  std::vector<GeoRef> a = Chain({{0, 0}, {1, 0}}, &l1);
  std::vector<GeoRef> b = Chain({{1.001, 0}, {2, 0}}, &l2);  // a thousandth apart
  GeoRef a1 = a.front(), a2 = a.back(), b1 = b.front(), b2 = b.back();
  JoinCoincidentChainEnds(a1, a2, b1, b2, false);
  EXPECT_EQ(b1, b.front());
  EXPECT_EQ(GetGeoStatus(wg_, b1), kGeoLive);
  // The same pair on both sides merges nothing away.
  GeoRef c1 = a1, c2 = a2;
  JoinCoincidentChainEnds(a1, a2, c1, c2, false);
  EXPECT_EQ(GetGeoStatus(wg_, a.front()), kGeoLive);
  EXPECT_EQ(GetGeoStatus(wg_, a.back()), kGeoLive);
  // Missing points are skipped.
  GeoRef none1 = kNoGeoRef, none2 = kNoGeoRef;
  JoinCoincidentChainEnds(a1, a2, none1, none2, false);
  EXPECT_EQ(GetGeoStatus(wg_, a2), kGeoLive);
}

TEST_F(ChainEnds, DisconnectingALineLeavesItsNeighbourWithAFreeEnd) {
  std::vector<GeoRef> lines;
  const std::vector<GeoRef> pts = Chain({{0, 0}, {1, 0}, {1, 1}}, &lines);
  DisconnectGeo(lines[0]);
  EXPECT_EQ(GetGeoConnect(lines[0], 1), kNoGeoRef);
  EXPECT_EQ(GetGeoConnect(lines[0], 2), kNoGeoRef);
  // The inner point now ends the second line alone; the first end point joins nothing.
  EXPECT_EQ(GetGeoConnect(pts[1], 1), lines[1]);
  EXPECT_EQ(GetGeoConnect(pts[1], 2), lines[1]);
  EXPECT_EQ(GetGeoConnect(lines[1], 1), pts[1]);
  EXPECT_FALSE(GeoIsConnected(pts[0]));
  EXPECT_EQ(GetGeoConnect(pts[0], 1), kNoGeoRef);
  GeoRef a, b;
  SelectAll({pts[0], pts[1], pts[2]});
  FindSelectedChainEnds(&a, &b);
  EXPECT_EQ(a, pts[1]);
  EXPECT_EQ(b, pts[2]);
}

TEST_F(ChainEnds, DisconnectingAPointFreesBothEntitiesItJoins) {
  std::vector<GeoRef> lines;
  const std::vector<GeoRef> pts = Chain({{0, 0}, {1, 0}, {1, 1}}, &lines);
  DisconnectGeo(pts[1]);
  EXPECT_FALSE(GeoIsConnected(pts[1]));
  EXPECT_EQ(FindJoinEnd(lines[0], pts[1]), 0);
  EXPECT_EQ(FindJoinEnd(lines[1], pts[1]), 0);
  EXPECT_EQ(GetGeoConnect(lines[0], 1), pts[0]);  // the far ends keep their points
  EXPECT_EQ(GetGeoConnect(lines[1], 2), pts[2]);
  DisconnectGeo(MakeGeoRef(999, kGeoLine));  // out of range: nothing
}

void ExpectNear(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(ChainEnds, TransformedCSKeepsEntitiesAtTheirImagesAndItsPlaneCode) {
  LoadCSList();
  const int16_t n = NewCSFromMatrix(cstest::Rot({1, 0, 0}, 40, {1, 2, 3}), 1, "Tilted");
  ASSERT_GT(n, 0);
  const TPt3d local{2, -1, 0.5};
  struct Case {
    const char* what;
    trMatrix m;
  };
  trMatrix rot, mir, mov;
  Rotate2dMatrix(rot, 90, {5, 0, 0});
  MirrorMatrix(mir, {-1, 1, 1}, {5, 0, 0});
  TranslationMatrix(mov, {1, 2, 3});
  for (const Case& c : {Case{"rotate", rot}, Case{"mirror", mir}, Case{"translate", mov}}) {
    SCOPED_TRACE(c.what);
    TPt3d was = local;
    TransformPos(was, *GetCSMatrix(n));
    (void)GetMatrixCSToCS(n, 0, false);  // a cached entry that must not survive
    TransformCS(n, c.m);
    // A point with unchanged local coordinates lands where the transform takes its old place.
    TPt3d want = was;
    TransformPos(want, c.m);
    TPt3d got = local;
    TransformPos(got, *GetCSMatrix(n));
    ExpectNear(got, want);
    TPt3d back = got;
    TransformPos(back, *GetCSInvMatrix(n));
    ExpectNear(back, local);
    TPt3d viaCache = local;
    TransformPos(viaCache, *GetMatrixCSToCS(n, 0, false));
    ExpectNear(viaCache, want);
  }
  // A copy of the work piece's XY CS turned a quarter turn about that CS's X axis has its Z
  // along -Y of the work piece: the plane code follows the move.
  const int16_t xy = WPStdCS(1, 0);
  const int16_t flat = NewCSFromMatrix(*GetCSMatrix(xy), 1, "Flat");
  ASSERT_GT(flat, 0);
  EXPECT_EQ(GetCSRec(flat)->planeKind, kPlaneXY);
  trMatrix quarter;
  RotationMatrix(quarter, {1, 0, 0}, 1.0, 0.0);
  trMatrix inPart = *GetCSMatrix(xy);
  ConcatMatrices(inPart, quarter);
  ConcatMatrices(inPart, *GetCSInvMatrix(xy));
  TransformCS(flat, inPart);
  EXPECT_EQ(GetCSRec(flat)->planeKind, kPlaneXZ);
  const trMatrix kept = *GetCSMatrix(flat);
  TransformCS(0, quarter);  // no part CS: nothing
  TransformCS(999, quarter);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(flat), kept));
}

}  // namespace
