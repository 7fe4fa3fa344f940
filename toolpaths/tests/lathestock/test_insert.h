#pragma once
// The lathe stock tests' insert: an 80-degree diamond with a 0.4 nose radius. Every corner of a
// diamond is rounded with the nose radius, so the inscribed circle must be wider than twice the
// radius; on a smaller insert the straight edges run backwards and the outline crosses itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"

namespace lathetest {

constexpr double kInsertNose = 0.4;
constexpr double kInsertIC = 1.0;

inline int32_t PlaceTestInsert(int32_t n) {
  auto* insert = tooltest::Place<QVTools::QV_80DiamondCLT>(n);
  insert->SetInscribedCircle(kInsertIC);
  insert->SetTipRad(kInsertNose);
  return n;
}

// The test diamond as a 95-degree turning holder holds it for cuts towards the chuck with the tool
// above the part: its nose at the lower left, one edge running back along the axis and the other
// up the face, each 5 degrees clear of the surface it leaves, so that neither drags under the
// nose. The diamond's own angle of 0 points its nose straight along the axis, its lower edge 40
// degrees under the cut. xPlus is the operation's X+ agreement flag, which turns the tool over.
inline void HoldAsTurningHolder(int32_t tool, bool xPlus) {
  auto* insert = static_cast<QVTools::QV_LatheTool*>(QVTools::GetTool(tool));
  insert->SetInsertAngle(xPlus ? -45.0 : 45.0);
}

// A part with the tool tests' environment, a fine accuracy and no stop polls (the loop remover
// would otherwise open the event layer's port).
class InsertToolTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    saved_ = xAccuracy;
    xAccuracy = 0.0001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = savedPoll_;
    xAccuracy = saved_;
    ToolPartTest::TearDown();
  }
  double saved_ = 0;
  int savedPoll_ = 0;
};

}  // namespace lathetest
