// Pass operations of the blend faces on the test implementation's patches: iso-curve lengths over
// a box, resampling a parameter run, trimming parameter-plane passes at polylines with the
// extension of a short pass, the co-edge passes between two boundary runs, boundary runs and
// links, and parameters of points off the face's box. Oracles: closed forms of a bilinear sheet
// and the cylinder r (cos u, sin u, v), and positions worked out by hand in the parameter plane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolpaths/surfacepasses/blend_pass_ops.h"
#include "toolpaths/surfacepasses/flow_lines.h"
#include "toolpaths/tests/surfacepasses/cylinder_patch_fixture.h"

namespace {

using namespace cyl_patch;

class BlendPassOps : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTestKitDatabase();
  }
  void TearDown() override {
    faces_.clear();
    BiDatabaseClose();
  }
  CBlendFace& Make(const bi::PatchSpec& s) {
    const CBiId body = bi::MakePatchBody(s);
    EXPECT_NE(body, 0u);
    const CBiFace f = CBiBody(body).first_topology().first_face();
    faces_.emplace_back(new CBlendFace(f.id(), f.body_id(), 4, stBlendInfo{Rc, kBiBlendRound}));
    CBlendFace& b = *faces_.back();
    b.umin = s.u0, b.umax = s.u1, b.vmin = s.v0, b.vmax = s.v1;
    b.outline.boundary = {{s.u0, s.v0}, {s.u1, s.v0}, {s.u1, s.v1}, {s.u0, s.v1}, {s.u0, s.v0}};
    return b;
  }
  CBlendFace& Cylinder() {
    bi::PatchSpec s;
    s.surface = bi::kPatchCylinder;
    s.r1 = Rc;
    s.u0 = 0, s.u1 = kPi / 2, s.v0 = 0, s.v1 = Hc;
    return Make(s);
  }
  // A parameter-plane face: only its box is read.
  CBlendFace& Plane() {
    faces_.emplace_back(new CBlendFace(CBiId(0), CBiId(0), 4, stBlendInfo{}));
    CBlendFace& b = *faces_.back();
    b.umin = 0, b.umax = 1, b.vmin = 0, b.vmax = 1;
    return b;
  }
  std::vector<boost::shared_ptr<CBlendFace>> faces_;
};

// A point of a parameter run: (u, v) also in x and y of its surface point.
stBlendPassPoint UV(double u, double v, uint8_t marked = 1) {
  stBlendPassPoint p;
  p.surfacePoint = {u, v, 0};
  p.u = u, p.v = v;
  p.faceId = CBiId(1);
  p.reEvaluate = marked;
  return p;
}

std::vector<stUV> Params(const BlendPass& p, bool markedOnly = false) {
  std::vector<stUV> out;
  for (const stBlendPassPoint& q : p)
    if (!markedOnly || q.reEvaluate) out.push_back({q.u, q.v});
  return out;
}

void ExpectUV(const std::vector<stUV>& got, const std::vector<stUV>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].u, want[i].u, tol) << "point " << i;
    EXPECT_NEAR(got[i].v, want[i].v, tol) << "point " << i;
  }
}

TEST_F(BlendPassOps, PassLengthSumsTheStraightSteps) {
  EXPECT_EQ(BlendPassLength({}), 0);
  EXPECT_EQ(BlendPassLength({UV(1, 1)}), 0);
  EXPECT_NEAR(BlendPassLength({UV(0, 0), UV(3, 4), UV(3, 5)}), 6, 1e-15);
}

TEST_F(BlendPassOps, IsoCurveLengthsOverABoxSampleTheUpperBoundLast) {
  // x = 0.01 u, y = 0.01 v, z = 0.002 (1 - u) v: the curve u = const is a straight line of length
  // sqrt(0.01^2 + (0.002 (1 - u))^2), longest at u = 0 and shortest at u = 1.
  bi::PatchSpec s;
  s.surface = bi::kPatchSpline;
  s.spline.kind = bi::kSplineSurface;
  s.spline.degU = s.spline.degV = 1;
  s.spline.nU = s.spline.nV = 2;
  s.spline.knotsU = s.spline.knotsV = {0, 1};
  s.spline.multsU = s.spline.multsV = {2, 2};
  s.spline.poles = {0, 0, 0, 1, 0, 0.01, 0.002, 1, 0.01, 0, 0, 1, 0.01, 0.01, 0, 1};
  CBlendFace& f = Make(s);
  const double box[4] = {0, 0, 1, 1};
  auto atU = [](double u) { return std::hypot(0.01, 0.002 * (1 - u)); };
  struct Case {
    int32_t count;
    double want;
  };
  for (const Case& c : {Case{1, atU(1)}, Case{2, atU(0)}, Case{0, 0}}) {
    EXPECT_NEAR(f.TrimmedUMaxLength(box, c.count), c.want, 1e-9) << c.count;
  }
  // Half the box: the last sample at its upper bound u = 0.5.
  const double half[4] = {0, 0, 0.5, 1};
  EXPECT_NEAR(f.TrimmedUMaxLength(half, 1), atU(0.5), 1e-9);
  // The curves v = const are all 0.01 long at v = 0 and longer above.
  auto atV = [](double v) { return std::hypot(0.01, 0.002 * v); };
  EXPECT_NEAR(f.TrimmedVMaxLength(box, 1), atV(1), 1e-9);
  const double low[4] = {0, 0, 1, 0.25};
  EXPECT_NEAR(f.TrimmedVMaxLength(low, 3), atV(0.25), 1e-9);
}

TEST_F(BlendPassOps, ResamplingARunSpacesItsParametersByTheStepAndAStepOfNothingLeavesIt) {
  CBlendFace& f = Cylinder();
  const std::vector<stUV> run{{0.3, 0}, {0.3, 0.004}, {0.3, Hc}};
  std::vector<stUV> same = run;
  f.ResampleUVRun(0, same);
  ExpectUV(same, run, 0);
  std::vector<stUV> spaced = run;
  f.ResampleUVRun(0.011, spaced);  // 0.03 over 0.011: 3 intervals
  ExpectUV(spaced, {{0.3, 0}, {0.3, 0.01}, {0.3, 0.02}, {0.3, Hc}}, 1e-14);
}

TEST_F(BlendPassOps, APassIsCutAtThePolylineOrExtendedToMeetIt) {
  CBlendFace& f = Plane();
  const BlendPass pass{UV(0, 0.5, 0), UV(0.25, 0.5, 0), UV(0.5, 0.5, 0)};
  struct Case {
    double lineU;
    std::vector<stUV> want;
  };
  const Case cases[] = {
      {0.3, {{0, 0.5}, {0.25, 0.5}, {0.3, 0.5}}},               // cut inside its last step
      {0.25, {{0, 0.5}, {0.25, 0.5}}},                          // cut at a point of the pass
      {0.8, {{0, 0.5}, {0.25, 0.5}, {0.5, 0.5}, {0.8, 0.5}}},   // short of it: extended
      {1.6, {{0, 0.5}, {0.25, 0.5}, {0.5, 0.5}}},               // out of reach: ends at its end
  };
  for (const Case& c : cases) {
    BlendPass p = pass;
    TrimPassAtPolyline(f, {{c.lineU, -1}, {c.lineU, 2}}, p);
    ExpectUV(Params(p), c.want, 1e-12);
    for (const stBlendPassPoint& q : p) {
      EXPECT_EQ(q.reEvaluate, 0);
      EXPECT_EQ(q.surfacePoint.x, q.u);
    }
  }
  // At the exit the pass is walked from its end.
  BlendPassList both{pass};
  TrimPassesAtExit(f, {{0.1, -1}, {0.1, 2}}, both);
  ExpectUV(Params(both.front()), {{0.1, 0.5}, {0.25, 0.5}, {0.5, 0.5}}, 1e-12);
  // No polyline or no length: the pass stays.
  BlendPass p = pass;
  TrimPassAtPolyline(f, {}, p);
  ExpectUV(Params(p), Params(pass), 0);
}

TEST_F(BlendPassOps, CoEdgePassesRunBetweenTheRunsTrimmedToTheEntryAndExitLines) {
  CBlendFace& f = Plane();
  // The runs along u = 0 and u = 1; the passes between them are cut across at v = 0.3 and 0.9.
  const BlendPass runA{UV(0, 0), UV(0, 0.5), UV(0, 1)};
  const BlendPass runB{UV(1, 0), UV(1, 0.5), UV(1, 1)};
  const std::vector<stUV> entry{{-1, 0.9}, {2, 0.9}}, exit{{-1, 0.3}, {2, 0.3}};
  BlendPassList out;
  f.MakeCoEdgePasses(2, false, runA, runB, entry, exit, out);
  ASSERT_EQ(out.size(), 3u);
  auto it = out.begin();
  ExpectUV(Params(*it++, true), {{0, 0}, {0, 0.5}, {0, 1}}, 1e-12);
  ExpectUV(Params(*it++, true), {{0.5, 0.3}, {0.5, 0.6}, {0.5, 0.9}}, 1e-12);
  ExpectUV(Params(*it++, true), {{1, 0}, {1, 0.5}, {1, 1}}, 1e-12);
  // Evaluated anew on the cylinder: the passes stand on the face, equally divided.
  CBlendFace& c = Cylinder();
  auto onC = [&](double u, double v) {
    stBlendPassPoint p = UV(u, v);
    p.faceId = c.faceId, p.bodyId = c.bodyId;
    return p;
  };
  BlendPassList onFace;
  c.MakeCoEdgePasses(2, true, {onC(0.2, 0), onC(0.2, Hc / 2), onC(0.2, Hc)}, {onC(1.2, 0), onC(1.2, Hc / 2), onC(1.2, Hc)},
                     {{-1, 0.9 * Hc}, {2, 0.9 * Hc}}, {{-1, 0.3 * Hc}, {2, 0.3 * Hc}}, onFace);
  ASSERT_EQ(onFace.size(), 3u);
  ExpectUV(Params(*std::next(onFace.begin()), true), {{0.7, 0.3 * Hc}, {0.7, 0.6 * Hc}, {0.7, 0.9 * Hc}}, 1e-12);
  for (const BlendPass& p : onFace)
    for (const stBlendPassPoint& q : p) EXPECT_NEAR((q.surfacePoint - OnCylinder(q.u, q.v)).length(), 0, 1e-12);
  // Runs without marked points make no passes between them: nothing is appended.
  BlendPassList none;
  f.MakeCoEdgePasses(2, false, BlendPass{UV(0, 0, 0), UV(0, 1, 0)}, BlendPass{UV(1, 0, 0), UV(1, 1, 0)}, {}, {},
                     none);
  EXPECT_TRUE(none.empty());
}

TEST_F(BlendPassOps, ABoundaryLinkTakesTheShorterWayRoundTheFaceAndNothingBetweenTwoFaces) {
  CBlendFace& f = Cylinder();
  auto at = [&](double u, double v, uint64_t face) {
    stBlendPassPoint p;
    p.u = u, p.v = v;
    p.surfacePoint = OnCylinder(u, v);
    p.faceId = CBiId(face);
    return p;
  };
  const uint64_t id = f.faceId;
  BlendPass link;
  f.BoundaryLink(at(kPi / 4, 0, id), at(kPi / 2, Hc / 2, id + 1), link);
  EXPECT_TRUE(link.empty());
  // Along the bottom edge to the corner and half way up the side; the other way is longer.
  f.BoundaryLink(at(kPi / 4, 0, id), at(kPi / 2, Hc / 2, id), link);
  ExpectUV(Params(link), {{kPi / 4, 0}, {kPi / 2, 0}, {kPi / 2, Hc / 2}}, 1e-12);
  for (const stBlendPassPoint& p : link) {
    EXPECT_NEAR((p.surfacePoint - OnCylinder(p.u, p.v)).length(), 0, 1e-12);
    EXPECT_NEAR(p.normal.x, std::cos(p.u), 1e-9);
    EXPECT_NEAR(p.normal.y, std::sin(p.u), 1e-9);
    EXPECT_EQ(uint64_t(p.faceId), id);
  }
  // The run's length is measured on the face: a chord of an eighth of a turn, then half the side.
  std::vector<stUV> run;
  const double L = BoundaryRun(f, at(kPi / 4, 0, id), at(kPi / 2, Hc / 2, id),
                               std::vector<stUV>(f.outline.boundary.begin(), f.outline.boundary.end()), run);
  EXPECT_NEAR(L, 2 * Rc * std::sin(kPi / 8) + Hc / 2, 1e-12);
}

TEST_F(BlendPassOps, ThePointsParametersOffTheBoxMoveToTheNearerBoundaryCrossing) {
  CBlendFace& f = Cylinder();
  struct Case {
    double angle, z, u, v;
  };
  for (const Case& c : {Case{0.4, 0.01, 0.4, 0.01}, Case{-0.1, 0.01, 0, 0.01}, Case{kPi / 2 + 0.1, 0.02, kPi / 2, 0.02}}) {
    double u = 0, v = 0;
    f.PointToParams({Rc * std::cos(c.angle), Rc * std::sin(c.angle), c.z}, &u, &v);
    // The face's own projection is iterative: compared on the face, within 1e-9 m.
    EXPECT_NEAR((OnCylinder(u, v) - OnCylinder(c.u, c.v)).length(), 0, 1e-9) << c.angle;
  }
}

TEST_F(BlendPassOps, EqualisingGivesEveryPassTheFirstPassesCount) {
  CBlendFace& f = Plane();
  BlendPass a{UV(0, 0, 0), UV(0, 0.3, 0), UV(0, 1, 0)};
  BlendPass b{UV(1, 0, 0), UV(1, 1, 0)};
  EqualizeTwoPasses(f, BlendPass{UV(0, 0)}, 5, a, b);
  ExpectUV(Params(a, true), {{0, 0}, {0, 0.3}, {0, 1}}, 0);
  ExpectUV(Params(b, true), {{1, 0}, {1, 0.5}, {1, 1}}, 1e-12);
  BlendPassList two{{UV(0, 0, 0), UV(0, 1, 0)}, {UV(1, 0, 0), UV(1, 2, 0)}};
  EqualizePassPoints(f, BlendPass(), 4, two);
  ExpectUV(Params(two.front(), true), {{0, 0}, {0, 0.25}, {0, 0.5}, {0, 0.75}, {0, 1}}, 1e-12);
  ExpectUV(Params(two.back(), true), {{1, 0}, {1, 0.5}, {1, 1}, {1, 1.5}, {1, 2}}, 1e-12);
}

TEST_F(BlendPassOps, ReversalAndMarks) {
  BlendPassList passes{{UV(0, 0), UV(0, 1)}, {UV(1, 0), UV(1, 1)}};
  ReversePasses(passes, true, true);
  ExpectUV(Params(passes.front()), {{1, 1}, {1, 0}}, 0);
  ReversePasses(passes, false, true);
  ExpectUV(Params(passes.front()), {{0, 1}, {0, 0}}, 0);
  ClearPassMarks(passes);
  for (const BlendPass& p : passes)
    for (const stBlendPassPoint& q : p) EXPECT_EQ(q.reEvaluate, 0);
}

}  // namespace
