/*
 * Checks the insert outlines that lathe tools draw into an open path, first kind by kind with
 * worked corner positions and marks, then as a table of tools held to the same general rules. A
 * test sets a tool up, calls CreateProfile and reads the elements back; their order matters, since
 * the marked nose or tip edge is looked up by its place in the loop. Outlines are expected
 * clockwise, reported as direction 0, except where a holder of type 1 turns them round. Refused
 * input must leave the path empty, which some tests use to draw into the same path again.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/profiles/profile_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class LatheOutline : public OutlineTest {};

void ExpectPoint(const TPt3d& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
}

TEST_F(LatheOutline, ASharpDiamondIsTheBareRhombus) {
  QV_80DiamondCLT d(0, 0.5, 0.1875, 0, 0);
  d.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 4u);
  // These are the half diagonals of a rhombus round a circle of radius 0.25 with an 80 degree
  // corner at the origin: c is about 0.389 along X and h about 0.326 along Y.
  const double c = 0.25 / std::sin(40 * kDeg), h = 0.25 / std::cos(40 * kDeg);
  ExpectPoint(els[0].start(), 0, 0);
  ExpectPoint(els[0].end(), c, h);
  ExpectPoint(els[1].end(), 2 * c, 0);
  ExpectPoint(els[2].end(), c, -h);
  ExpectPoint(els[3].end(), 0, 0);
  EXPECT_EQ(ProfileMark(els[0]), kLeadingEdgeMark);
  EXPECT_EQ(ProfileMark(els[3]), kTrailingEdgeMark);
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(LatheOutline, ARoundedDiamondStartsWithItsMarkedNose) {
  QV_80DiamondCLT d;  // tip radius 0.007
  d.CreateProfile(path);
  const auto els = Elements(path);
  // Four edges and four rounded corners. With a tip radius the origin is the centre of the nose
  // arc, not the sharp corner as in the test above.
  ASSERT_EQ(els.size(), 8u);
  ASSERT_EQ(int32_t(els[0].type), int32_t(kFeatCircle));
  EXPECT_EQ(ProfileMark(els[0]), kNoseMark);
  ExpectPoint(FeatureCentre(els[0]), 0, 0);
  // The nose points toward -X.
  EXPECT_NEAR(MinCoord(path, 0), -0.007, 1e-9);
  // Held at its obtuse corner the nose opens to 100 degrees.
  CPath obtuse;
  ASSERT_TRUE(obtuse.open(2, -1));
  ASSERT_TRUE(d.SetHolderDataUseObtuse(true));
  d.CreateProfile(obtuse);
  const auto o = Elements(obtuse);
  // The arc meets the edge where the radius stands square to it, at X = -r · sin(half the corner
  // angle). Half of 100 degrees gives -0.007 · sin 50°, about -0.00536.
  EXPECT_NEAR(o[0].start().x, -0.007 * std::sin(50 * kDeg), 1e-12);
  obtuse.close();
}

TEST_F(LatheOutline, ARoundInsertOfSizeZeroIsACircleOfTheLinearTolerance) {
  QV_RoundRLT r;
  r.SetInscribedCircle(0);
  r.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 1u);
  // A zero size must still give one drawable element, so the radius falls back to 0.00005. The
  // circle starts and ends at its leftmost point.
  EXPECT_EQ(ArcRadius(els[0]), 0.00005);
  ExpectPoint(els[0].start(), -0.00005, 0);
  ExpectPoint(els[0].end(), -0.00005, 0);
  EXPECT_EQ(ProfileMark(els[0]), kNoseMark);
}

TEST_F(LatheOutline, AParallelogramsNoseFilletCarriesNoNoseMark) {
  QV_ParallelKLT p;
  p.SetTipRad(0.03125);
  p.CreateProfile(path);
  ExpectChain(path, true, 1e-9);
  EXPECT_EQ(LoopDirection(path), 0);
  EXPECT_EQ(CountMark(path, kNoseMark), 0);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 8u);
  // Here the nose fillet closes the loop instead of opening it, so it is found at the back; its
  // centre is still the origin.
  ExpectPoint(FeatureCentre(els.back()), 0, 0);
  // Sharp: the outline runs through the origin and the three other corners.
  CPath sharp;
  ASSERT_TRUE(sharp.open(2, -1));
  QV_ParallelKLT s;
  s.CreateProfile(sharp);
  const auto se = Elements(sharp);
  ASSERT_EQ(se.size(), 4u);
  ExpectPoint(se[0].start(), 0, 0);
  // The first side is 0.5 long and rises at 27.5 degrees, to about (0.4435, 0.2309). The second is
  // 0.375 long and falls at the same angle, to about (0.7761, 0.0577).
  const TPt3d p1{0.5 * std::cos(27.5 * kDeg), 0.5 * std::sin(27.5 * kDeg), 0};
  ExpectPoint(se[0].end(), p1.x, p1.y);
  ExpectPoint(se[1].end(), p1.x + 0.375 * std::cos(27.5 * kDeg), p1.y - 0.375 * std::sin(27.5 * kDeg));
  sharp.close();
}

TEST_F(LatheOutline, AProfilingInsertNoWiderThanItsNoseIsASlot) {
  QV_ProfileVNLT v;
  v.SetTipRad(0.25);
  // A nose of radius 0.25 is already 0.5 across, wider than the 0.25 circle, so no taper can be
  // drawn behind it.
  v.SetInscribedCircle(0.25);
  v.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 4u);
  ExpectPoint(els[0].start(), 0, -0.25);
  // The second element stops one nose radius short of 0.876, at X = 0.626.
  ExpectPoint(els[1].end(), 0.876 - 0.25, 0.25);
  EXPECT_EQ(LoopDirection(path), 0);
}

TEST_F(LatheOutline, ASharpCutOffRunsItsFrontEdgeFromTheOrigin) {
  QV_CutOffLT c;
  c.SetTipRad(0);
  c.SetFaceAngle(10);
  c.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_FALSE(els.empty());
  EXPECT_EQ(int32_t(els[0].type), int32_t(kFeatLine));
  EXPECT_EQ(ProfileMark(els[0]), kTipFlatMark);
  ExpectPoint(els[0].start(), 0, 0);
  // Dividing by cos 10° stretches the slanted edge so that its height stays 0.1875. Its direction
  // of 100 degrees leans it toward -X, ending at about (-0.0331, 0.1875).
  const double l = 0.1875 / std::cos(10 * kDeg);
  ExpectPoint(els[0].end(), l * std::cos(100 * kDeg), l * std::sin(100 * kDeg));
  for (const CFeature& f : els) EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
}

TEST_F(LatheOutline, ACutOffsNoseArcCarriesNoMark) {
  QV_CutOffLT c;
  c.CreateProfile(path);
  ExpectChain(path, true, 1e-9);
  EXPECT_EQ(LoopDirection(path), 0);
  const auto els = Elements(path);
  // The loop opens with the marked front edge and closes with the nose arc. That arc has mark 0,
  // so code that looks for a nose mark finds none on this kind.
  EXPECT_EQ(int32_t(els.back().type), int32_t(kFeatCircle));
  EXPECT_EQ(ProfileMark(els.back()), 0);
  EXPECT_EQ(ProfileMark(els.front()), kTipFlatMark);
  EXPECT_EQ(CountMark(path, kNoseMark), 0);
}

TEST_F(LatheOutline, AUtilityToolIsFiveLinesEvenWithoutARadius) {
  QV_UtilLT u;
  u.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_EQ(els.size(), 5u);
  // The vertical at X = 0 is split at the origin, so that the loop can start and end there; that
  // makes five lines instead of a rectangle's four.
  const double pts[5][2] = {{0, 0.5}, {1, 0.5}, {1, -0.5}, {0, -0.5}, {0, 0}};
  ExpectPoint(els[0].start(), 0, 0);
  for (int i = 0; i < 5; ++i) {
    ExpectPoint(els[i].end(), pts[i][0], pts[i][1]);
    EXPECT_EQ(ProfileMark(els[i]), 0);
  }
  EXPECT_EQ(LoopDirection(path), 0);
  CPath flat;
  ASSERT_TRUE(flat.open(2, -1));
  u.SetRad(0);
  u.CreateProfile(flat);
  // With radius 0 the upright lines shrink to points, yet they are still in the path and counted.
  EXPECT_EQ(flat.count(), 5);
  flat.close();
}

TEST_F(LatheOutline, ANotchThreadWithAFlatPutsItOnTheTipRadiusLine) {
  QV_ThreadNLT t;
  t.SetTPI(20);
  t.SetFlatLen(0.01);
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_GE(els.size(), 3u);
  EXPECT_EQ(ProfileMark(els[1]), kNoseMark);
  EXPECT_EQ(int32_t(els[1].type), int32_t(kFeatLine));
  ExpectPoint(els[1].start(), -0.003, 0);
  // The flat stands at X = -0.003 and is as long as the flat length of 0.01, running upward as a
  // clockwise loop does on its left side.
  ExpectPoint(els[1].end(), -0.003, 0.01);
  // The pitch form's depth: the upper flank ends cos 30 deg times the pitch in from the flat.
  EXPECT_NEAR(els[2].end().x, std::cos(30 * kDeg) / 20 - 0.003, 1e-12);
  EXPECT_EQ(ProfileMark(els[0]), kTrailingEdgeMark);
  EXPECT_EQ(ProfileMark(els[2]), kLeadingEdgeMark);
}

TEST_F(LatheOutline, ANotchThreadWithoutAPitchRoundsItsPointAtTheOrigin) {
  QV_ThreadNLT t;  // no threads per inch: the width form
  t.CreateProfile(path);
  const auto els = Elements(path);
  ASSERT_GE(els.size(), 2u);
  ASSERT_EQ(int32_t(els[1].type), int32_t(kFeatCircle));
  EXPECT_EQ(ProfileMark(els[1]), kNoseMark);
  // Moved so that the point's rounding centre lies on X = 0.
  EXPECT_NEAR(FeatureCentre(els[1]).x, 0, 1e-12);
  // With the centre on X = 0, the leftmost point lies one tip radius of 0.003 to the left.
  EXPECT_NEAR(MinCoord(path, 0), -0.003, 1e-9);
  EXPECT_NEAR(MaxCoord(path, 1) - MinCoord(path, 1), t.GetWidth(true), 1e-9);
}

TEST_F(LatheOutline, AFullRadiusGrooveDrawsItsNoseAsOneArc) {
  QV_GrooveLT g;
  g.SetHolderType(2);
  g.SetTipRad(0.0155);
  // The width is exactly twice the tip radius of 0.0155, so no straight front is left between the
  // corners and no tip flat mark may appear.
  g.SetTipWidth(0.031);
  g.CreateProfile(path);
  ExpectChain(path, true, 1e-9);
  EXPECT_EQ(LoopDirection(path), 0);
  EXPECT_EQ(CountMark(path, kTipFlatMark), 0);
  const auto els = Elements(path);
  const CFeature& nose = els.back();
  ASSERT_EQ(int32_t(nose.type), int32_t(kFeatCircle));
  EXPECT_EQ(ProfileMark(nose), kNoseMark);
  // From the bottom of the tip over the front to the top of the tip.
  EXPECT_NEAR(nose.end().y, 0.0155, 1e-9);
  EXPECT_NEAR(nose.start().y, -0.0155, 1e-9);
}

TEST_F(LatheOutline, AGrooveInAHolderOfTypeOneIsMirroredAndRunsTheOtherWay) {
  QV_GrooveLT g;
  g.SetHolderType(1);
  g.CreateProfile(path);
  ExpectChain(path, true, 1e-9);
  // Mirroring reverses the sense of travel, so the loop and its arcs must both report direction 1.
  // A loop turned without its arcs would bulge the wrong way.
  EXPECT_EQ(LoopDirection(path), 1);
  for (const CFeature& f : Elements(path)) {
    if (f.type == kFeatCircle) EXPECT_EQ(ArcDir(f), 1);
  }
}

// The laydown insert: three thread corners, each with its own marks, turned about the centre.
struct LaydownCase {
  int style;
  double tpi;
};
// The fixture already derives from the test base, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second test base.
class LaydownOutline : public LatheOutline, public ::testing::WithParamInterface<LaydownCase> {};

TEST_P(LaydownOutline, HasThreeMarkedCornersRoundTheInsert) {
  QV_ThreadLLT t;
  t.SetHolderType(2);
  t.SetThreadStyle(GetParam().style);
  t.SetTPI(GetParam().tpi);
  t.SetSize(0.375);
  t.CreateProfile(path);
  ASSERT_GT(path.count(), 0);
  // The three corners are copies of one another, so the element count divides by 3 and each mark
  // occurs three times.
  EXPECT_EQ(path.count() % 3, 0);
  for (int32_t mark : {kNoseMark, kLeadingEdgeMark, kTrailingEdgeMark}) {
    EXPECT_EQ(CountMark(path, mark), 3) << mark;
  }
  for (const CFeature& f : Elements(path)) {
    EXPECT_TRUE(f.type == kFeatLine || f.type == kFeatCircle);
    EXPECT_EQ(f.start().z, 0);
  }
  // Style 11 is held to the marks, element types and Z above, but not to a closed chain or a
  // direction.
  if (GetParam().style != 11) {
    ExpectChain(path, true, 1e-7);
    EXPECT_EQ(LoopDirection(path), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, LaydownOutline,
                         ::testing::Values(LaydownCase{0, 16}, LaydownCase{1, 16},
                                           LaydownCase{3, 12}, LaydownCase{7, 11},
                                           LaydownCase{4, 8}, LaydownCase{5, 8},
                                           LaydownCase{10, 12.7}, LaydownCase{11, 8}),
                         [](const auto& info) { return "style" + std::to_string(info.param.style); });

TEST_F(LatheOutline, ALaydownInsertWithoutAPitchOrKnownStyleDrawsNothing) {
  QV_ThreadLLT t;
  t.SetTPI(0);
  t.CreateProfile(path);
  EXPECT_EQ(path.count(), 0);
  // With a pitch in place, the unknown style alone must stop the drawing.
  t.SetTPI(8);
  t.SetThreadStyle(12);
  t.CreateProfile(path);
  EXPECT_EQ(path.count(), 0);
  // Turned a half turn for a holder of type 1: the outline runs the other way.
  t.SetThreadStyle(0);
  t.SetHolderType(1);
  // The same path can be used a third time because both earlier calls left it empty; leftover
  // elements would spoil the direction check.
  t.CreateProfile(path);
  ASSERT_GT(path.count(), 0);
  EXPECT_EQ(LoopDirection(path), 1);
}

// An insert kind that draws no outline of its own reaches the base's, which refuses.
class UndrawnInsert : public QV_ISOLathe {
 public:
  qv_teToolTypes GetType() const override { return ToolType(214); }
};

TEST_F(LatheOutline, TheInsertBaseOutlineIsNotImplemented) {
  UndrawnInsert t;
  try {
    t.CreateProfile(path);
    // Reached only when nothing was thrown; FAIL records the failure and returns from the test.
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "not implemented");
  }
  // The refusal must come before anything is appended, or a caller that catches it would be left
  // with a partial outline.
  EXPECT_EQ(path.count(), 0);
}

TEST_F(LatheOutline, AThreeDFormWithoutASelectedSolidDrawsNothing) {
  QV_3DFormLT f;
  f.CreateProfile(path);
  EXPECT_EQ(path.count(), 0);
}

// Every built insert outline: closed, lines and arcs at Z 0, clockwise, each mark at most once.
struct LatheOutlineCase {
  const char* name;
  // A factory instead of a finished tool: test parameters have to be copyable, which a unique_ptr
  // is not, and the tool is built inside the running test.
  std::function<std::unique_ptr<QV_LatheTool>()> make;
};

class EveryInsertOutline : public LatheOutline,
                           public ::testing::WithParamInterface<LatheOutlineCase> {};

TEST_P(EveryInsertOutline, IsClosedClockwiseWithEachMarkOnce) {
  std::unique_ptr<QV_LatheTool> t = GetParam().make();
  t->CreateProfile(path);
  ExpectChain(path, true, 1e-7);
  EXPECT_EQ(LoopDirection(path), 0);
  for (int32_t mark : {kNoseMark, kTipFlatMark, kLeadingEdgeMark, kTrailingEdgeMark}) {
    // At most one, not exactly one: a sharp insert has no nose arc to mark, and some kinds leave
    // marks out.
    EXPECT_LE(CountMark(path, mark), 1) << mark;
  }
}

// T is named by the caller, which lets a generic lambda convert to the setter type; without a
// setter the tool keeps its default sizes.
template <typename T>
std::function<std::unique_ptr<QV_LatheTool>()> Make(std::function<void(T&)> set = nullptr) {
  // The setter is captured by value because the returned factory runs long after Make has ended.
  return [set] {
    auto t = std::make_unique<T>();
    if (set) set(*t);
    return std::unique_ptr<QV_LatheTool>(std::move(t));
  };
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryInsertOutline,
    ::testing::Values(
        LatheOutlineCase{"d80", Make<QV_80DiamondCLT>()},
        LatheOutlineCase{"d55", Make<QV_55DiamondDLT>()},
        LatheOutlineCase{"d35", Make<QV_35DiamondVLT>()},
        LatheOutlineCase{"d75", Make<QV_75DiamondELT>()},
        LatheOutlineCase{"square", Make<QV_SquareSLT>([](auto& t) { t.SetTipRad(0.03); })},
        LatheOutlineCase{"triangle", Make<QV_TriangleTLT>([](auto& t) { t.SetTipRad(0.03); })},
        LatheOutlineCase{"triangleSharp", Make<QV_TriangleTLT>()},
        LatheOutlineCase{"trigon", Make<QV_TrigonWLT>([](auto& t) { t.SetTipRad(0.03); })},
        LatheOutlineCase{"trigonSharp", Make<QV_TrigonWLT>()},
        LatheOutlineCase{"pentagon", Make<QV_PentagonPLT>([](auto& t) { t.SetTipRad(0.03); })},
        LatheOutlineCase{"pentagonSharp", Make<QV_PentagonPLT>()},
        LatheOutlineCase{"rectangle", Make<QV_RectangleLLT>([](auto& t) { t.SetTipRad(0.03); })},
        LatheOutlineCase{"rectangleObtuse", Make<QV_RectangleLLT>([](auto& t) {
                           t.SetHolderType(2);
                           t.SetHolderDataUseObtuse(true);
                         })},
        LatheOutlineCase{"profile", Make<QV_ProfileVNLT>([](auto& t) { t.SetTipRad(0.015); })},
        LatheOutlineCase{"round", Make<QV_RoundRLT>()},
        LatheOutlineCase{"cutoff", Make<QV_CutOffLT>()},
        LatheOutlineCase{"cutoffAngled", Make<QV_CutOffLT>([](auto& t) {
                           t.SetFaceAngle(5);
                           t.SetSideAngle(3);
                         })},
        LatheOutlineCase{"utility", Make<QV_UtilLT>()},
        // Grooves in a holder of type 2: type 1 mirrors them (below).
        LatheOutlineCase{"groove", Make<QV_GrooveLT>([](auto& t) { t.SetHolderType(2); })},
        LatheOutlineCase{"grooveAngled", Make<QV_GrooveLT>([](auto& t) {
                           t.SetHolderType(2);
                           t.SetFaceAngle(4);
                         })},
        LatheOutlineCase{"grooveDoubleEnded", Make<QV_GrooveLT>([](auto& t) {
                           t.SetHolderType(2);
                           t.SetTipOffset(-0.01);
                         })},
        LatheOutlineCase{"grooveDoubleEndedSide", Make<QV_GrooveLT>([](auto& t) {
                           t.SetHolderType(2);
                           t.SetTipOffset(0);
                           t.SetSideAngle(3);
                         })},
        LatheOutlineCase{"notchWidth", Make<QV_ThreadNLT>()},
        LatheOutlineCase{"notchWidthStyle5", Make<QV_ThreadNLT>([](auto& t) { t.SetThreadStyle(5); })},
        LatheOutlineCase{"notchWidthStyle6", Make<QV_ThreadNLT>([](auto& t) { t.SetThreadStyle(6); })},
        LatheOutlineCase{"notchPitch", Make<QV_ThreadNLT>([](auto& t) { t.SetTPI(20); })},
        LatheOutlineCase{"notchAcme", Make<QV_ThreadNLT>([](auto& t) {
                           t.SetTPI(10);
                           t.SetThreadStyle(2);
                         })},
        LatheOutlineCase{"notchSquare", Make<QV_ThreadNLT>([](auto& t) {
                           t.SetTPI(20);
                           // The same pitch and flat as in the notch test above, here checked for
                           // closure, direction and single marks.
                           t.SetFlatLen(0.01);
                         })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tooltest
