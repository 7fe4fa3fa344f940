// Flow lines on a vertical round of a block rounded by OpenCASCADE's fillet maker (radius 5 mm):
// divided lines across and along the round, taken back onto the face, lie on it within 1e-9 m,
// as OpenCASCADE's projection of each point onto the surface (CBiFace::params, then the point at
// those parameters) tells; before they are taken back, the points between chords of the arc lie
// off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "toolpaths/surfacepasses/flow_lines.h"
#include "toolpaths/tests/surfacepasses/occt_round_fixture.h"

namespace {

using namespace occt_round;

class FlowLinesOcct : public OcctRoundTest {};

TEST_F(FlowLinesOcct, DividedAndProjectedPointsOfAVerticalRoundLieOnItsFace) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > H / 2 || b.minpnt.z > H - 1e-9) e.select();
  }
  const CBiId rounded = BiRound(block, Rr);
  ASSERT_NE(rounded, 0u);
  int checked = 0;
  for (CBiFace f = CBiBody(rounded).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox box = f.precise_bbox();
    if (!(box.maxpnt.z - box.minpnt.z > H / 2) || box.maxpnt.x - box.minpnt.x < 1e-7 ||
        box.maxpnt.y - box.minpnt.y < 1e-7)
      continue;  // not a vertical round
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_TRUE(f.param_bounds(&u0, &u1, &v0, &v1));
    // Lines of four face points along u and along v, a quarter in from the other bounds; and a
    // family of three lines along u with blended proportions.
    auto line = [&](bool alongU, double at) {
      BlendPass p;
      for (int i = 0; i < 4; ++i) {
        stBlendPassPoint q;
        q.u = alongU ? u0 + (u1 - u0) * i / 3 : at;
        q.v = alongU ? at : v0 + (v1 - v0) * i / 3;
        q.faceId = f.id(), q.bodyId = f.body_id();
        EXPECT_TRUE(f.eval(q.u, q.v, &q.surfacePoint));
        p.push_back(q);
      }
      return p;
    };
    const double vq = v0 + (v1 - v0) / 4, uq = u0 + (u1 - u0) / 4;
    BlendPassList lines{line(true, vq), line(false, uq)};
    const BlendPassList family{line(true, vq), line(true, (v0 + v1) / 2), line(true, v1 - (v1 - v0) / 4)};
    const std::vector<double> start{0.1, 0.2, 0.3, 0.4}, end{0.4, 0.3, 0.2, 0.1};
    for (bool project : {false, true}) {
      BlendPassList out;
      for (const BlendPass& l : lines) {
        out.emplace_back();
        DivideFlowLine(FlowDivision(7, nullptr, &l), out.back(), project);
      }
      DivideFlowLines(FlowFamilyDivision(4, &start, &end, &family), out, project);
      double worst = 0;
      int marked = 0;
      for (const BlendPass& p : out)
        for (const stBlendPassPoint& q : p) {
          if (!q.reEvaluate) continue;
          ++marked;
          worst = std::max(worst, OffFace(f, q.surfacePoint));
          if (project) {
            // The normal is the face's at the point's parameters.
            CBiUnitVector n;
            ASSERT_TRUE(f.normal(0, 0, q.u, q.v, &n));
            EXPECT_NEAR((q.normal - n).length(), 0, 1e-9);
          }
        }
      EXPECT_EQ(marked, 2 * 8 + 3 * 5);
      if (project) EXPECT_LE(worst, 1e-9);
      else EXPECT_GT(worst, 1e-6);  // chords of the arc cut inside the round
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

}  // namespace
