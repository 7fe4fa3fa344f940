#include <cmath>
#include <memory>

#include "tools/kinds/milling_cutters.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

class MillKinds : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterToolKinds();
  }
};

// Each milling cutter kind from the factory: its type, options class and shank as born, and a
// round trip of its own record through PreserveData from a tool of the same kind.
struct KindCase {
  int32_t type;
  qv_teOptionsType options;  // -1: none
  qv_teShankType shank;      // -99: none
};

class EveryMillCutter : public MillKinds, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EveryMillCutter, IsBornWithItsOptionsAndShankAndRoundTrips) {
  const KindCase& k = GetParam();
  std::unique_ptr<QV_MarskTool> made(CreateToolOfKind(ToolType(k.type), "", nullptr));
  ASSERT_NE(made, nullptr);
  auto* mill = GetMillTool(made.get());
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(int32_t(mill->GetType()), k.type);
  EXPECT_EQ(mill->GetShankType(), k.shank);
  if (k.options < 0) {
    EXPECT_EQ(mill->GetOptionsPtr(), nullptr);
  } else {
    ASSERT_NE(mill->GetOptionsPtr(), nullptr);
    EXPECT_EQ(mill->GetOptionsPtr()->GetType(), k.options);
  }

  // Distinctive values, copied into a new tool of the same kind.
  mill->SetOptions(true);
  mill->SetLen(3.25);
  mill->SetCornerRad(0.0625);
  mill->SetNumFlutes(3);
  std::unique_ptr<QV_MarskTool> copy(CreateToolOfKind(ToolType(k.type), "", made.get()));
  auto* c = GetMillTool(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetLen(false), 3.25);
  EXPECT_EQ(c->GetNumFlutes(), 3);
  EXPECT_EQ(c->GetOptions(), mill->GetOptions());
  EXPECT_EQ(c->GetCornerRad(false), mill->GetCornerRad(false));
  EXPECT_EQ(c->GetRad(false), mill->GetRad(false));
  EXPECT_EQ(c->GetFluteLen(false), mill->GetFluteLen(false));
  EXPECT_EQ(c->GetDraftAngle(), mill->GetDraftAngle());
  EXPECT_EQ(c->GetTopCornerRad(false), mill->GetTopCornerRad(false));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryMillCutter,
    ::testing::Values(KindCase{0, 3, 0}, KindCase{1, 3, 0}, KindCase{2, 3, 0}, KindCase{3, 3, 0},
                      KindCase{4, 2, 0}, KindCase{5, 2, 0}, KindCase{13, 3, 0}, KindCase{14, 3, 0},
                      KindCase{15, -1, 0}, KindCase{18, -1, 0}, KindCase{19, -1, -99},
                      KindCase{20, -1, -99}, KindCase{22, 4, 2}, KindCase{23, 5, 0},
                      KindCase{24, -1, 0}, KindCase{25, -1, 0}),
    [](const auto& info) { return std::to_string(info.param.type); });

TEST_F(MillKinds, ABallEndMillWithoutOptionsUsesItsRadiusAsCorner) {
  QV_BallEndMill t;
  EXPECT_EQ(t.GetCornerRad(false), 0.5);
  t.SetCornerRad(0.3);
  EXPECT_EQ(t.GetRad(false), 0.3);
  // With options the corner is its own, and a new radius carries it along while straight.
  t.SetOptions(true);
  t.SetCornerRad(0.1);
  EXPECT_EQ(t.GetCornerRad(false), 0.1);
  t.SetRad(0.4);
  EXPECT_EQ(t.GetCornerRad(false), 0.4);
}

TEST_F(MillKinds, ALollipopDerivesItsCuttingLengthFromBallAndNeck) {
  QV_Lollipop t;  // ball 0.5, neck 0.25
  EXPECT_NEAR(t.GetFluteLen(false), 0.5 + std::sqrt(0.1875), 1e-12);
  static_cast<QV_MillAdvShank*>(t.GetShank())->SetNeckRad(0.5);
  EXPECT_EQ(t.GetFluteLen(false), 0.5);
  // Set only with options in force, where the options keep the length.
  t.SetFluteLen(0.7);
  EXPECT_EQ(t.GetFluteLen(false), 0.5);
  t.SetOptions(true);
  t.SetFluteLen(0.7);
  EXPECT_EQ(t.GetFluteLen(false), 0.7);
  t.SetRad(0.6);
  EXPECT_EQ(t.GetFluteRad(false), 0.6);
}

TEST_F(MillKinds, ALollipopTakingOverKeepsItsNeckInsideTheBall) {
  QV_FinishEndMill end;
  end.SetRad(0.2);
  QV_Lollipop t;
  t.PreserveData(&end);
  EXPECT_EQ(t.GetRad(false), 0.2);
  // It takes over the end mill's straight shank, half as wide as the ball.
  EXPECT_EQ(t.GetShankType(), 0);
  EXPECT_EQ(t.GetShankRad(false), 0.1);
  // A stepped shank whose neck is as wide as the ball gets a neck half the ball.
  QV_Lollipop wide;
  wide.SetRad(0.2);
  QV_Lollipop other;
  other.PreserveData(&wide);
  EXPECT_EQ(static_cast<QV_MillAdvShank*>(other.GetShank())->GetNeckRad(false), 0.1);
}

TEST_F(MillKinds, AFaceMillRadiusFollowsItsEdge) {
  QV_FaceMill t;  // nose 1.0, no lead
  t.SetCornerRad(0.2);
  EXPECT_NEAR(t.GetRad(false), 1.2, 1e-12);
  // The head radius moves the nose by the same amount.
  t.SetRad(1.5);
  EXPECT_NEAR(t.GetNoseRad(false), 1.3, 1e-12);
  EXPECT_EQ(t.GetTipRad(false), t.GetNoseRad(false));
  // Radius at heights: on the corner arc, then the vertical lead.
  EXPECT_NEAR(t.GetRadAtVal(0.2), 1.5, 1e-9);
  EXPECT_NEAR(t.GetRadAtVal(0.1), 1.3 + std::sqrt(0.04 - 0.01), 1e-9);
  EXPECT_NEAR(t.GetRadAtVal(5), 1.5, 1e-12);
}

TEST_F(MillKinds, AFaceMillFromAnotherKindTakesTheDraftAsLead) {
  QV_FinishEndMill end;
  end.SetOptions(true);
  end.SetDraftAngle(12);
  end.SetFluteLen(0.75);
  QV_FaceMill t;
  t.PreserveData(&end);
  EXPECT_EQ(t.GetLeadAngle(), 12);
  EXPECT_EQ(t.GetHeadLen(false), 0.75);
  end.SetDraftAngle(-3);
  t.PreserveData(&end);
  EXPECT_EQ(t.GetLeadAngle(), 0);
}

TEST_F(MillKinds, AHalfThreadMillNarrowsBelowHalfItsFlute) {
  QV_ThrdMillHalf t;  // 60 degrees, R 0.5, FL 1.0
  const double tn = std::tan(30 * 3.14159265358979323846 / 180);
  EXPECT_EQ(t.GetRadAtVal(0.5), 0.5);
  EXPECT_EQ(t.GetRadAtVal(2.0), 0.5);
  EXPECT_NEAR(t.GetRadAtVal(0.45), 0.5 - 0.05 / tn, 1e-12);
  // Past the axis the distance is taken as positive.
  EXPECT_NEAR(t.GetRadAtVal(0), std::fabs(0.5 - 0.5 / tn), 1e-12);
}

TEST_F(MillKinds, TakingOverFromAnotherKindSeedsTheKindsOwnValues) {
  QV_FinishEndMill end;
  end.SetRad(0.4);
  QV_ConvexTipMill convex;
  convex.PreserveData(&end);
  EXPECT_NEAR(convex.GetConvexRad(false), 0.44, 1e-12);
  EXPECT_NEAR(convex.GetFlatRad(false), 0.04, 1e-12);
  QV_RoundOver round;
  round.PreserveData(&end);
  EXPECT_EQ(round.GetPilotRad(false), 0.2);
  QV_BarrelMill barrel;
  barrel.PreserveData(&end);
  EXPECT_EQ(barrel.GetShankRad(false), 0.2);
}

TEST_F(MillKinds, RoundOverAndFormToolsMapTheirAccessors) {
  QV_RoundOver r;
  EXPECT_EQ(r.GetFluteRad(false), 0.375);
  r.SetFluteRad(2);
  EXPECT_EQ(r.GetFluteRad(false), 0.375);
  r.SetFluteLen(1.75);
  EXPECT_EQ(r.GetBodyLen(false), 1.75);
  QV_Mill2DForm f;
  f.SetShankType(0);
  EXPECT_EQ(f.GetShankType(), -99);
  f.SetMaxRad(0.8);
  EXPECT_EQ(f.GetMaxRad(false), 0.8);
  EXPECT_EQ(f.GetRad(false), 1.0);
}

TEST_F(MillKinds, AKeyCutterHasItsOwnTopCornerAndAnEndMillTakesItOver) {
  QV_KeyCutter key;
  key.SetTopCornerRad(0.05);
  EXPECT_EQ(key.GetTopCornerRad(false), 0.05);
  // Options come over with the mill record: the top corner takes effect where they are in force.
  QV_FinishEndMill end;
  end.PreserveData(&key);
  EXPECT_EQ(end.GetTopCornerRad(false), 0);
  key.SetOptions(true);
  end.PreserveData(&key);
  EXPECT_EQ(end.GetTopCornerRad(false), 0.05);
}

}  // namespace
}  // namespace tooltest
