/*
 * Draws outlines of milling tools into a path and checks their shape. A test sets up a tool, calls
 * CreateProfile on the fixture's path or on one it opened itself, then reads the elements back as
 * lines and arcs. In these outlines X runs along the tool axis from the tip at 0 and Y is the
 * radius on either side of it, so a loop that climbs the tip line and returns along negative Y is
 * clockwise, which LoopDirection reports as 0. The parameterised suite near the end applies one
 * set of closure and extent checks to a table of tool factories, and the last tests call the taper
 * and face mill edge helpers directly.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/mill_profiles.h"
#include "tools/tests/profiles/profile_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

// Radians in one degree, because std::tan takes radians while the tool setters take degrees.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class MillOutline : public OutlineTest {};

// Start and end are compared separately, so a line drawn in the opposite direction fails even
// though it covers the same points.
void ExpectLine(const CFeature& f, double x0, double y0, double x1, double y1) {
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
  EXPECT_NEAR(f.start().x, x0, 1e-12);
  EXPECT_NEAR(f.start().y, y0, 1e-12);
  EXPECT_NEAR(f.end().x, x1, 1e-12);
  EXPECT_NEAR(f.end().y, y1, 1e-12);
}

// The loop climbs the tip from -R to R, follows the positive flank to the flute length, comes down
// the top and returns along the negative flank. The element order matters here, not just the
// shape.
TEST_F(MillOutline, APlainEndMillIsFourLinesClockwise) {
  QV_FinishEndMill t;  // R 0.5, FL 1.0, no corners
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 4u);
  ExpectLine(els[0], 0, -0.5, 0, 0.5);
  ExpectLine(els[1], 0, 0.5, 1, 0.5);
  ExpectLine(els[2], 1, 0.5, 1, -0.5);
  ExpectLine(els[3], 1, -0.5, 0, -0.5);
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(MillOutline, AMillimetreToolInAnInchPartGivesInchCoordinates) {
  QV_FinishEndMill t;
  t.SetUnits(kToolMM);
  // 12.7 mm is 0.5 inch and the flute length of 25.4 mm is 1 inch, so the result must match the
  // default end mill's outline.
  t.SetRad(12.7);
  t.SetFluteLen(25.4);
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 4u);
  ExpectLine(els[0], 0, -0.5, 0, 0.5);
  ExpectLine(els[2], 1, 0.5, 1, -0.5);
}

// With the corner equal to the radius the tip shrinks to the point (0, 0). The first element is
// then the quarter arc about (R, 0), here from (0, 0) up to (0.25, 0.25), which is clockwise.
TEST_F(MillOutline, ABallEndMillStartsWithAQuarterArcAndHasNoBottomLine) {
  QV_BallEndMill t;
  t.SetRad(0.25);
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_GE(els.size(), 2u);
  ASSERT_EQ(int32_t(els[0].type), int32_t(kFeatCircle));
  EXPECT_NEAR(els[0].start().x, 0, 1e-12);
  EXPECT_NEAR(els[0].start().y, 0, 1e-12);
  EXPECT_NEAR(els[0].end().x, 0.25, 1e-12);
  EXPECT_NEAR(els[0].end().y, 0.25, 1e-12);
  EXPECT_NEAR(FeatureCentre(els[0]).x, 0.25, 1e-12);
  EXPECT_NEAR(FeatureCentre(els[0]).y, 0, 1e-12);
  EXPECT_EQ(ArcDir(els[0]), 0);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  for (const CFeature& f : els) {
    // No line along the tip.
    if (f.type == kFeatLine) EXPECT_FALSE(f.start().x == 0 && f.end().x == 0);
  }
}

// Four lines and four arcs make eight elements. The tip line loses the corner radius at both ends,
// so it spans 0.5 - 0.1 = 0.4 either side of the axis. The top arc ends at X 1.0 with radius 0.5 -
// 0.05 = 0.45.
TEST_F(MillOutline, CornerAndTopCornerRadiiRoundTheFourCorners) {
  QV_FinishEndMill t;
  t.SetOptions(true);
  t.SetCornerRad(0.1);
  t.SetTopCornerRad(0.05);
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 8u);
  ExpectLine(els[0], 0, -0.4, 0, 0.4);
  EXPECT_NEAR(els[1].end().x, 0.1, 1e-12);
  EXPECT_NEAR(els[1].end().y, 0.5, 1e-12);
  EXPECT_NEAR(els[3].end().x, 1.0, 1e-12);
  EXPECT_NEAR(els[3].end().y, 0.45, 1e-12);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(MillOutline, ATaperedEndMillNarrowsTowardTheTip) {
  QV_FinishEndMill t;
  t.SetOptions(true);
  t.SetDraftAngle(10);
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  // The set radius holds at the flute length and the draft takes material away below it: 0.5 -
  // tan(10 degrees) * 1.0 is about 0.324 at the tip.
  const double tip = 0.5 - std::tan(10 * kDeg) * 1.0;
  const auto els = Elements(path);
  EXPECT_NEAR(els[0].end().y, tip, 1e-12);
  EXPECT_NEAR(MaxCoord(path, 1), 0.5, 1e-9);
}

// A top corner as large as the radius leaves 0.25 - 0.25 = 0 for the top line on both sides of the
// axis, so its two ends coincide. The key cutter leaves that line out, which makes its path one
// element shorter than the end mill's.
TEST_F(MillOutline, AKeyCutterWithFlushCornersDropsTheZeroLengthTopLine) {
  QV_KeyCutter key;
  key.SetRad(0.25);
  key.SetCornerRad(0.25);
  key.SetTopCornerRad(0.25);
  key.CreateProfile(path);
  for (const CFeature& f : Elements(path)) {
    EXPECT_FALSE(f.type == kFeatLine && IsDegenerate(f.start(), f.end(), 1e-9));
  }
  ExpectChain(path, true);
  // Another end mill with the same corners keeps its zero-length top line.
  CPath other;
  // The key cutter's outline must stay in path for the count comparison below, so the end mill
  // draws into a path of its own.
  ASSERT_TRUE(other.open(2, -1));
  QV_FinishEndMill end;
  end.SetOptions(true);
  end.SetRad(0.25);
  end.SetCornerRad(0.25);
  end.SetTopCornerRad(0.25);
  end.CreateProfile(other);
  EXPECT_EQ(other.count(), path.count() + 1);
  other.close();
}

// Half of a 180 degree tip is 90 degrees, where the tangent blows up, so every end point is
// checked for being finite.
TEST_F(MillOutline, AThreadMillWithA180DegreeTipStaysFinite) {
  QV_ThrdMillHalf t;
  t.SetTipAngle(180);
  t.CreateProfile(path);
  ExpectChain(path, true);
  for (const CFeature& f : Elements(path)) {
    EXPECT_TRUE(std::isfinite(f.end().x) && std::isfinite(f.end().y));
  }
  // A 60-degree form: a pointed profile from the flute radius back in to r0 at each end.
  CPath p60;
  ASSERT_TRUE(p60.open(2, -1));
  QV_ThrdMillHalf m;  // R 0.5, FL 1.0, 60 degrees
  m.CreateProfile(p60);
  ExpectChain(p60, true);
  EXPECT_EQ(LoopDirection(p60), 0);
  // Half the flute length at 30 degrees needs a depth of 0.5 / tan(30 degrees), about 0.866, which
  // exceeds the radius and gives r0 of about -0.366.
  const double r0 = 0.5 - 0.5 / std::tan(30 * kDeg);
  EXPECT_LT(r0, 0);  // the tip half is too steep: the flute length shrinks to fit
  // The fitted length is the one whose halves reach exactly the axis: 2 * 0.5 * tan(30 degrees),
  // about 0.577 instead of 1.0.
  EXPECT_NEAR(MaxCoord(p60, 0), 2 * 0.5 * std::tan(30 * kDeg), 1e-9);
  p60.close();
}

TEST_F(MillOutline, AFaceMillHeadIsNonCutting) {
  QV_FaceMill t;
  t.SetHeadLen(1.5);
  t.SetCornerRad(0.1);
  t.SetLeadAngle(30);
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  int head = 0;
  // Low nibble value 1 marks a non-cutting element; the comparison adds 0 or 1 to the count.
  for (const CFeature& f : Elements(path)) head += f.nibble(0) == 1;
  EXPECT_EQ(head, 3);
  EXPECT_NEAR(MaxCoord(path, 0), 1.5, 1e-12);
  // The nose arc rounds over from the lead into the head: it bulges one corner radius past the
  // radius the edge reaches at the flute length.
  EXPECT_NEAR(MaxCoord(path, 1), t.GetRad(true) + 0.1, 1e-9);
}

TEST_F(MillOutline, ARoundOverStartsAndEndsAtTheTopCentre) {
  QV_RoundOver t;
  t.SetRad(0.75);
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  const auto els = Elements(path);
  // The chain is checked as closed, so the first start point is also the last end point.
  EXPECT_NEAR(els.front().start().x, 1.0, 1e-12);
  EXPECT_NEAR(els.front().start().y, 0, 1e-12);
  EXPECT_EQ(els.front().nibble(0), 1);
  // With the corner reaching the tip the arc ends on the tip plane.
  CPath low;
  ASSERT_TRUE(low.open(2, -1));
  t.SetTipToCornerRadLen(0.125);
  t.CreateProfile(low);
  bool arcAtTip = false;
  // The comparison with 0 is exact: the arc has to end on the tip plane itself, not merely near
  // it.
  for (const CFeature& f : Elements(low)) arcAtTip |= f.type == kFeatCircle && f.end().x == 0;
  EXPECT_TRUE(arcAtTip);
  low.close();
}

TEST_F(MillOutline, ALollipopIsABallOnItsNeck) {
  QV_Lollipop t;  // ball 0.5, neck 0.25
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  // The ball's centre is at X 0.5 and the neck of radius 0.25 meets the ball where sqrt(0.5² -
  // 0.25²) = sqrt(0.1875) is left along the axis, so the top is at about 0.933.
  EXPECT_NEAR(MaxCoord(path, 0), 0.5 + std::sqrt(0.1875), 1e-9);
  EXPECT_NEAR(Elements(path).front().start().x, 0, 1e-12);
}

// Two corners of 0.125 need 0.25 of flute length. At 0.2 they don't fit and the path stays empty,
// while 0.5 leaves room for a side between them.
TEST_F(MillOutline, ADoveTailShorterThanTwiceItsCornerDrawsNothing) {
  QV_DoveTailMill t;  // corner 0.125
  t.SetFluteLen(0.2);
  t.CreateProfile(path);
  EXPECT_EQ(path.count(), 0);
  t.SetFluteLen(0.5);
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  EXPECT_NEAR(MaxCoord(path, 1), 0.5, 1e-9);
}

TEST_F(MillOutline, ABarrelWhoseProfileRadiusIsTooSmallStillCloses) {
  QV_BarrelMill t;
  // An arc spanning the flute length of 1.0 needs a radius of at least 0.5, so 0.3 cannot reach
  // both ends, yet the outline must still close over the full length.
  t.SetProfileRad(0.3);  // not above half the flute length
  t.CreateProfile(path);
  ExpectChain(path, true);
  EXPECT_EQ(LoopDirection(path), 0);
  EXPECT_NEAR(MaxCoord(path, 0), 1.0, 1e-9);
}

// Every parametric mill outline: closed, lines and arcs at Z 0, the tip at X = 0, clockwise.
struct OutlineCase {
  const char* name;
  // A factory rather than a tool, so the tool is built inside the running test and not while the
  // cases are being registered.
  std::function<std::unique_ptr<QV_MillTool>()> make;
  double topX;  // the largest X
};

class EveryMillOutline : public MillOutline, public ::testing::WithParamInterface<OutlineCase> {};

// The tolerances on the chain and the top are looser than in the single-tool tests.
TEST_P(EveryMillOutline, IsClosedClockwiseAndSpansTipToTop) {
  std::unique_ptr<QV_MillTool> t = GetParam().make();
  t->CreateProfile(path);
  ExpectChain(path, true, 1e-7);
  EXPECT_EQ(LoopDirection(path), 0);
  EXPECT_NEAR(MinCoord(path, 0), 0, 1e-9);
  EXPECT_NEAR(MaxCoord(path, 0), GetParam().topX, 1e-7);
}

// The setup callable receives the concrete T, so it can use setters that the base class need not
// have; only afterwards is the tool handed on as a QV_MillTool. The callable is captured by value
// because the returned function outlives this call.
template <typename T, typename Fn>
std::function<std::unique_ptr<QV_MillTool>()> Build(Fn set) {
  return [set] {
    auto t = std::make_unique<T>();
    set(*t);
    return std::unique_ptr<QV_MillTool>(std::move(t));
  };
}
// Generic, so one no-op serves any tool type and leaves the tool at its defaults.
auto None = [](auto&) {};

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryMillOutline,
    ::testing::Values(
        OutlineCase{"rough", Build<QV_RoughEndMill>(None), 1.0},
        OutlineCase{"spotface", Build<QV_SpotFaceTool>([](auto& t) {
                      t.SetOptions(true);
                      t.SetCornerRad(0.2);
                    }), 1.0},
        OutlineCase{"ballOptions", Build<QV_BallEndMill>([](auto& t) {
                      t.SetOptions(true);
                      t.SetDraftAngle(5);
                      t.SetCornerRad(0.2);
                    }), 1.0},
        OutlineCase{"shell", Build<QV_ShellMill>(None), 1.0},
        OutlineCase{"fly", Build<QV_FlyCutter>(None), 1.0},
        OutlineCase{"face", Build<QV_FaceMill>(None), 1.0},
        OutlineCase{"faceLead", Build<QV_FaceMill>([](auto& t) {
                      t.SetCornerRad(0.1);
                      t.SetLeadAngle(45);
                    }), 1.0},
        OutlineCase{"faceSharpLead", Build<QV_FaceMill>([](auto& t) { t.SetLeadAngle(20); }), 1.0},
        OutlineCase{"thread", Build<QV_ThrdMillHalf>([](auto& t) { t.SetTipAngle(90); }), 1.0},
        OutlineCase{"roundover", Build<QV_RoundOver>([](auto& t) { t.SetRad(0.75); }), 1.0},
        OutlineCase{"lollipopWide", Build<QV_Lollipop>([](auto& t) {
                      // The cast is unchecked and relies on the lollipop's shank being a
                      // QV_MillAdvShank. A neck as wide as the ball meets it at its equator, so
                      // the top is at 0.5 + sqrt(0) = 0.5.
                      static_cast<QV_MillAdvShank*>(t.GetShank())->SetNeckRad(0.5);
                    }), 0.5},
        OutlineCase{"convex", Build<QV_ConvexTipMill>(None), 1.0},
        OutlineCase{"convexSharp", Build<QV_ConvexTipMill>([](auto& t) { t.SetCornerRad(0); }), 1.0},
        OutlineCase{"convexOptions", Build<QV_ConvexTipMill>([](auto& t) {
                      t.SetOptions(true);
                      t.SetDraftAngle(3);
                      t.SetTopCornerRad(0.05);
                    }), 1.0},
        // A side leaning in toward the top: its corner circle must round the tool's side of
        // the side line, where it also meets the convex tip.
        OutlineCase{"convexInwardDraft", Build<QV_ConvexTipMill>([](auto& t) {
                      t.SetOptions(true);
                      t.SetRad(0.4);
                      t.SetFluteLen(1.5);
                      t.SetFlatRad(0);
                      t.SetConvexRad(2.3);
                      t.SetCornerRad(0.1);
                      t.SetDraftAngle(-30);
                    }), 1.5},
        OutlineCase{"barrel", Build<QV_BarrelMill>(None), 1.0},
        OutlineCase{"barrelCorner", Build<QV_BarrelMill>([](auto& t) { t.SetCornerRad(0.05); }), 1.0},
        OutlineCase{"dovetail", Build<QV_DoveTailMill>(None), 1.0},
        OutlineCase{"dovetailSharp", Build<QV_DoveTailMill>([](auto& t) { t.SetCornerRad(0); }), 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// At 45 degrees the tangent is 1, so the taper length equals the drop in radius, 0.5 - 0.25 =
// 0.25.
TEST(MillProfileHelpers, TaperFormulas) {
  EXPECT_NEAR(TaperLengthFromRadii(0.5, 45, 0.25), 0.25, 1e-12);
  // A zero corner radius gives the plain taper length.
  EXPECT_NEAR(TaperCornerOffset(0.5, 45, 0), 0.5, 1e-12);
}

TEST(MillProfileHelpers, AFaceMillEdgeReachesNosePlusCornerWithoutLead) {
  // These tests run without the tool fixture, so the part units are set here before the helper is
  // called.
  SetPartUnits(true);
  CFeature corner, lead, nose;
  EXPECT_NEAR(BuildFaceMillEdge(1.0, 0.2, 0, 1.0, nullptr, &corner, &lead, &nose), 1.2, 1e-12);
  EXPECT_EQ(int32_t(nose.type), int32_t(kFeatNothing));
  // The helper's edge carries the radius as negative X, whereas the finished outlines carry it as
  // Y.
  EXPECT_NEAR(lead.end().x, -1.2, 1e-12);
  // A sharp corner with a lead: the radius where the lead meets the flute length.
  EXPECT_NEAR(BuildFaceMillEdge(1.0, 0, 45, 1.0, nullptr, &corner, &lead, &nose), 2.0, 1e-9);
  // A zero corner radius leaves the corner feature empty. The lead alone then widens the radius
  // from 1.0 by 1.0 * tan(45 degrees) to 2.0.
  EXPECT_EQ(int32_t(corner.type), int32_t(kFeatNothing));
}

}  // namespace
}  // namespace tooltest
