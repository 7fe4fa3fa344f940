// Arc words: modal centre and radius words, the collapsed-arc test and element end angles.
#include <gtest/gtest.h>

#include <set>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/tests/stepper_test_support.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/flow/arc_words.h"
#include "post/flow/post_markers.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

class ArcWords : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    const auto three = PE::CompileFormat("###0.000");
    for (const char* l : {"I", "J", "R", "X"}) def_->formats[l].inch = def_->formats[l].metric = three;
    PostRun().unitFactor = 1.0;
    ResetArcMemory(-kArcWordForgotten);
  }
  void TearDown() override {
    SetPartMachiningPrefLoader(nullptr);
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
};

TEST_F(ArcWords, IncrementalCentresLeaveOutZeroWordsOnly) {
  def_->formInfo.arcFormat.absArcCenter = false;
  CodeState().LastArcRadius = 2.0;
  WriteArcCentreWord(0.00001, 0, "I", true);  // rounds to 0: left out, radius memory kept
  EXPECT_EQ(TakeLine(), "");
  EXPECT_DOUBLE_EQ(CodeState().LastArcRadius, 2.0);
  WriteArcCentreWord(0.5, 1, "J", true);
  WriteArcCentreWord(0.5, 1, "J", true);  // incremental: written whenever it is not 0
  EXPECT_EQ(TakeLine(), "J0.500J0.500");
  EXPECT_DOUBLE_EQ(CodeState().LastArcRadius, kArcWordForgotten);
  WriteArcCentreWord(0.0, 0, "I", false);  // not modal: always written
  EXPECT_EQ(TakeLine(), "I0.000");
}

TEST_F(ArcWords, AbsoluteCentresAreModalUntilARadiusIsWritten) {
  def_->formInfo.arcFormat.absArcCenter = true;
  CodeState().AbsoluteMode = true;
  WriteArcCentreWord(1.25, 0, "I", true);
  WriteArcCentreWord(1.25, 0, "I", true);
  EXPECT_EQ(TakeLine(), "I1.250");
  WriteRadiusWord(3.0, "R", true);
  WriteRadiusWord(3.0, "R", true);
  EXPECT_EQ(TakeLine(), "R3.000");
  WriteArcCentreWord(1.25, 0, "I", true);
  EXPECT_EQ(TakeLine(), "I1.250");
  // In incremental mode the same centres are incremental again.
  CodeState().AbsoluteMode = false;
  WriteArcCentreWord(0.0, 0, "I", true);
  EXPECT_EQ(TakeLine(), "");
}

TEST_F(ArcWords, CollapsedArcsBySweepEndsAndHeight) {
  using steptest::Circle;
  using steptest::CircleFeature;
  XAccuracyScope tolerance(0.0001);
  static bool shortArcs = true;
  SetPartMachiningPrefLoader([](PartMachiningPref& p) {
    p = DefaultPartMachiningPref();
    p.flags[0] = shortArcs ? 1 : 0;
  });
  // A 170-degree arc whose ends lie 0.0004 apart (below half the last decimal of 0.001): its
  // chord rounds to nothing in X and Y.
  const double r170 = 0.0002 / std::sin(85.0 * steptest::kPi / 180.0);
  struct Case {
    double radius, from, to;
    int dir;
    bool flags, collapsed;
  };
  const Case cases[] = {
      {r170, -85, 85, 1, false, true},   // counter-clockwise through 0: 170 degrees
      {r170, -85, 85, 0, false, false},  // clockwise, the long way: 190 degrees
      {r170, 175, 185, 1, false, false}, // 350 degrees: ends agree but the sweep is too long
      {r170, 175, 185, 1, true, false},  // height 0.0004 is not below twice the tolerance
      {0.00008, 175, 185, 1, true, true}, // ... height 0.00016 is: collapsed by the height test
      {0.00008, 175, 185, 1, false, false},
      {2.0, 175, 185, 1, true, false},
      {2.0, 0, 170, 1, true, false},
  };
  for (const Case& c : cases) {
    shortArcs = c.flags;
    const CFeature f = CircleFeature(Circle({1, 1, 0}, c.radius, c.from, c.to, c.dir));
    EXPECT_EQ(IsCollapsedFeature(f), c.collapsed) << c.radius << " " << c.from << ".." << c.to << " dir " << c.dir;
  }
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({0, 0, 0});
  EXPECT_FALSE(IsCollapsedFeature(line));
}

TEST_F(ArcWords, ArcHeightIsTheSagittaOrItsComplement) {
  using steptest::Circle;
  using steptest::CircleFeature;
  struct Case {
    double from, to;
    int dir;
    double height;
  };
  for (const Case& c : {Case{0, 180, 1, 2.0}, Case{0, 90, 1, 2.0 - std::sqrt(2.0)},
                        Case{0, 90, 0, 2.0 + std::sqrt(2.0)}}) {
    Geom::Arc3D a;
    ASSERT_TRUE(CircleFeature(Circle({0, 0, 0}, 2.0, c.from, c.to, c.dir)).get_arc(a));
    EXPECT_NEAR(ArcHeight(a), c.height, 1e-9) << c.from << ".." << c.to << " dir " << c.dir;
  }
}

TEST_F(ArcWords, EndAnglesAreTangentDirectionsInTheXYPlane) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({0, -1, 0});
  EXPECT_NEAR(FeatureEndAngle(line), 270.0, 1e-9);
  EXPECT_NEAR(FeatureStartAngle(line), 270.0, 1e-9);
  const CFeature arc = steptest::CircleFeature(steptest::Circle({0, 0, 0}, 1.0, 0, 90, 1));
  EXPECT_NEAR(FeatureStartAngle(arc), 90.0, 1e-9);
  EXPECT_NEAR(FeatureEndAngle(arc), 180.0, 1e-9);
}

// A step's element as the post receives it: an arc thread stays one only while the definition
// writes arc threads (without a definition it does not), a collapsed one is a thread whatever
// the definition says, and a circle or a line is left as it is either way.
TEST_F(ArcWords, AnArcThreadReachesThePostOnlyWhenTheDefinitionWritesThem) {
  const CFeature arc = steptest::CircleFeature(steptest::Circle({0, 0, 0}, 1.0, 0, 90, 1));
  CFeature arcThread = arc;
  arcThread.set_type(kFeatArcThread);
  CFeature collapsed = steptest::CircleFeature(steptest::Circle({0, 0, 0}, 1e-9, 0, 1e-6, 1));
  collapsed.set_type(kFeatArcThread);
  ASSERT_TRUE(IsCollapsedFeature(collapsed));
  ASSERT_FALSE(IsCollapsedFeature(arcThread));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({1, 0, 0});
  enum Def { kNone, kWrites, kDoesNot };
  struct Case {
    const char* what;
    const CFeature* feature;
    Def def;
    int32_t want;
  };
  const Case cases[] = {
      {"arc thread, definition writes them", &arcThread, kWrites, kFeatArcThread},
      {"arc thread, definition does not", &arcThread, kDoesNot, kFeatThread},
      {"arc thread, no definition", &arcThread, kNone, kFeatThread},
      {"collapsed arc thread, definition writes them", &collapsed, kWrites, kFeatThread},
      {"circle, definition does not write arc threads", &arc, kDoesNot, kFeatCircle},
      {"circle, no definition", &arc, kNone, kFeatCircle},
      {"line, definition writes arc threads", &line, kWrites, kFeatLine},
  };
  const auto loaded = PE::PostFormPtr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PE::PostFormPtr() = c.def == kNone ? nullptr : loaded;
    if (c.def != kNone) def_->formInfo.supportArcThreading = c.def == kWrites;
    AxisStateRecord rec;
    rec.feat.feature = *c.feature;
    ConvertPostFeature(rec);
    EXPECT_EQ(int32_t{rec.feat.feature.type}, c.want);
  }
  PE::PostFormPtr() = loaded;
}

// A step of a kind PostFeatureMayConvert leaves out is passed by the posting iterator without
// the conversion: every kind, on collapsed and on whole arc geometry, with and without a
// definition that writes arc threads and with spline output off and on, keeps its kind unless
// it is one that the test names; each kind it names is changed by one of the settings.
TEST_F(ArcWords, OnlyTheKindsNamedAsConvertibleChangeInTheConversion) {
  const CFeature collapsed = steptest::CircleFeature(steptest::Circle({0, 0, 0}, 1e-9, 0, 1e-6, 1));
  ASSERT_TRUE(IsCollapsedFeature(collapsed));
  const CFeature whole = steptest::CircleFeature(steptest::Circle({0, 0, 0}, 1.0, 0, 90, 1));
  const int32_t kinds[] = {kFeatPoint,     kFeatLine,      kFeatCircle,    kFeatRapid,     kFeatCTool,
                           kFeatCurveSpan, kFeatNothing,   kFeatThread,    kFeatSpline,    kFeatCubic,
                           kFeatLineABC,   kFeatRapidABC,  kFeatDwell,     kFeatMarker,    kFeatPartMove,
                           kFeatLineIJK,   kFeatRapidIJK,  kFeatArc3D,     kFeatArcIJK,    kFeatSplineIJK,
                           kFeatSpiral,    kFeatSpiralIJK, kFeatAxisMove,  kFeatAxisSynch, kFeatSetNodePos,
                           kFeatInitAxisState, kFeatInitNodePos, kFeatArcThread};
  const auto loaded = PE::PostFormPtr();
  const bool splines = GetSplineOutput();
  std::set<int32_t> changedKinds;
  for (const int32_t kind : kinds) {
    for (const CFeature* shape : {&collapsed, &whole}) {
      for (const bool withDef : {false, true}) {
        for (const bool splineOut : {false, true}) {
          SCOPED_TRACE(testing::Message() << "kind " << kind << (shape == &collapsed ? " collapsed" : " whole")
                                          << (withDef ? " definition" : " none") << " splines " << splineOut);
          PE::PostFormPtr() = withDef ? loaded : nullptr;
          if (withDef) def_->formInfo.supportArcThreading = true;
          SetSplineOutput(splineOut);
          AxisStateRecord rec;
          rec.feat.feature = *shape;
          rec.feat.feature.set_type(kind);
          ConvertPostFeature(rec);
          if (rec.feat.feature.type == kind) continue;
          changedKinds.insert(kind);
          EXPECT_TRUE(PostFeatureMayConvert(kind)) << "changed to " << int32_t{rec.feat.feature.type};
        }
      }
    }
  }
  PE::PostFormPtr() = loaded;
  SetSplineOutput(splines);
  EXPECT_EQ(changedKinds, (std::set<int32_t>{kFeatCircle, kFeatSpline, kFeatArcThread}));
}

}  // namespace
