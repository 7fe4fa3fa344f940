// Booleans about the move the post is about to write and about the operation sequence.
#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/tests/ops_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/step_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "document/op_value_queries.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/tests/post_error_of.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

bool Ask(int32_t id) {
  BuiltinBooleanFn fn = BooleanBuiltin(id);
  EXPECT_NE(fn, nullptr) << id;
  return fn && fn();
}

class StepBooleans : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    posttest::ResetPostToFreshState();
    def_ = std::make_shared<PostProcessor>();
    PostFormPtr() = def_;
    PostOpRecords().clear();
    ResetCodeOutputState();
    ResetPostFlowState();
    ClearStepStates();
  }
  void TearDown() override {
    ClearStepStates();
    PostOpRecords().clear();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    posttest::ResetPostToFreshState();
    OpsTest::TearDown();
  }
  // The feature loop stands on a move: state 17 holds it.
  static void AtMove(const CFeature& f) {
    PostOpActive = true;
    PostLoopKind = 6;
    AxisStateRecord rec;
    rec.feat.feature = f;
    SetStepState(17, rec);
  }
  static CFeature Feature(int32_t type) {
    CFeature f;
    f.set_type(type);
    f.set_start({0, 0, 0});
    f.set_end({1, 0, 0});
    return f;
  }
  static CFeature Arc(int32_t direction) {
    CFeature f = Feature(kFeatCircle);
    f.set_start({2, 0, 0});
    f.set_end({2, 1, 0});
    auto& c = f.u.std_feat.feat_type.acircle;
    c.radius = 0.5;
    c.centre[0] = 2;
    c.centre[1] = 0.5;
    c.centre[2] = 0;
    c.direction = direction;
    return f;
  }
  static trPostOperation& Record(int16_t op, int16_t tool) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = tool;
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec->postOp;
  }
  static void Working(int16_t op, int16_t previous) {
    PostOpPair pair;
    pair.first = {op, 1};
    pair.second = {previous, 1};
    BuiltinState().iWhichOp = pair;
    BuiltinState().iGlobalOp = pair;
  }
  std::shared_ptr<PostProcessor> def_;
};

TEST_F(StepBooleans, StepKind2IsTheMoveBetweenOperations) {
  AtMove(Feature(kFeatLine));
  for (int32_t kind = 0; kind <= 12; ++kind) {
    AxisStateRecord rec = GetStepState(17);
    rec.position.FeatState = kind;
    SetStepState(17, rec);
    EXPECT_EQ(Ask(349), kind == 2) << kind;
  }
  // Another state of kind 2 is not the step the post stands on.
  AxisStateRecord other;
  other.position.FeatState = 2;
  SetStepState(16, other);
  AxisStateRecord rec = GetStepState(17);
  rec.position.FeatState = 0;
  SetStepState(17, rec);
  EXPECT_FALSE(Ask(349));
}

TEST_F(StepBooleans, RapidLikeStepsByFeatureType) {
  struct Case {
    int32_t type;
    const char* marker;
    bool rapidLike;
  };
  const Case cases[] = {
      {kFeatRapid, nullptr, true},      {kFeatRapidABC, nullptr, true},
      {kFeatRapidIJK, nullptr, true},   {kFeatAxisMove, nullptr, true},
      {kFeatLine, nullptr, false},      {kFeatCircle, nullptr, false},
      {kFeatMarker, "MRK.PI.InterOp Op End", true}, {kFeatMarker, "MRK.PI.InterOp Op Start", true},
      {kFeatMarker, "MRK.PI.Toolpath End", false},  {kFeatCTool, nullptr, false},
  };
  for (const Case& c : cases) {
    CFeature f = Feature(c.type);
    if (c.marker) MakeMarkerFeature(c.marker, f);
    AtMove(f);
    EXPECT_EQ(Ask(10), c.rapidLike) << c.type << " " << (c.marker ? c.marker : "");
  }
  // Control elements are rapid-like where custom features reach the post.
  def_->formInfo.allowCustomFeats = true;
  AtMove(Feature(kFeatCTool));
  EXPECT_TRUE(Ask(10));
  // Never in the second pass.
  AtMove(Feature(kFeatRapid));
  CodeState().PassMode = 1;
  EXPECT_FALSE(Ask(10));
}

TEST_F(StepBooleans, ArcsInTheWrittenPlaneAndTheirSense) {
  AtMove(Arc(1));
  // No plane written yet: the operation's plane (XY) is not the current one.
  EXPECT_FALSE(Ask(11));
  CodeState().CurrentPlane = 1;
  EXPECT_TRUE(Ask(11));
  EXPECT_TRUE(Ask(13));  // counter-clockwise
  EXPECT_FALSE(Ask(12));
  AtMove(Arc(0));
  EXPECT_TRUE(Ask(12));
  EXPECT_FALSE(Ask(13));
  AtMove(Feature(kFeatLine));
  EXPECT_FALSE(Ask(11));
  CodeState().PassMode = 1;
  AtMove(Arc(0));
  EXPECT_FALSE(Ask(11));
}

TEST_F(StepBooleans, ArcLimitsOfTheDefinition) {
  AtMove(Arc(1));  // radius 0.5, half a circle
  auto& arc = def_->formInfo.arcFormat;
  EXPECT_TRUE(Ask(3));  // centre words: no limit
  arc.useRFormat = true;
  arc.maxRadiusInch = 0.5;
  arc.maxRadiusMM = 0.1;
  PostRun().unitFactor = 1.0;
  EXPECT_EQ(Ask(3), !PostOutputIsMetric());
  arc.maxRadiusInch = arc.maxRadiusMM = 0.4;
  EXPECT_FALSE(Ask(3));
  EXPECT_TRUE(Ask(4));
  arc.useMaxAngle = true;
  arc.maxAngle = 170;  // the half circle sweeps 180: above the limit
  EXPECT_TRUE(Ask(3));
  arc.maxAngle = 180;
  EXPECT_FALSE(Ask(3));
  arc.maxAngle = -1;
  EXPECT_FALSE(Ask(3));
}

TEST_F(StepBooleans, ToolChangeAndNoToolChangeAreAlwaysOpposite) {
  Record(1, 1);
  Record(2, 1);
  Record(3, 2);
  struct Case {
    bool inOp;
    int16_t op, previous;
    bool change;
  };
  const Case cases[] = {
      {false, 2, 1, true},  // outside the operation loop
      {true, 1, 0, true},   // the first operation
      {true, 2, 1, false},  // the same tool
      {true, 3, 2, true},   // another tool
  };
  for (const Case& c : cases) {
    PostOpActive = c.inOp;
    Working(c.op, c.previous);
    EXPECT_EQ(Ask(19), c.change) << c.op << " after " << c.previous;
    EXPECT_EQ(Ask(20), !c.change);
    EXPECT_EQ(Ask(425), c.change);
  }
}

TEST_F(StepBooleans, FeatureShapes) {
  CFeature f = Feature(kFeatLine);
  f.set_start({1, 2, 0});
  f.set_end({1.00005, 5, 0});
  AtMove(f);
  EXPECT_TRUE(Ask(115));
  EXPECT_FALSE(Ask(114));
  EXPECT_FALSE(Ask(9));
  AtMove(Feature(kFeatPoint));
  EXPECT_TRUE(Ask(9));
  AtMove(Feature(kFeatDwell));
  EXPECT_TRUE(Ask(294));
  AtMove(Feature(kFeatThread));
  EXPECT_TRUE(Ask(7));
  // Utility-tool markers need extended markers.
  CFeature m;
  MakeMarkerFeature("MRK.UTool.ProgStop", m);
  AtMove(m);
  EXPECT_FALSE(Ask(460));
  def_->formInfo.supportExtendedMarkers = true;
  EXPECT_TRUE(Ask(460));
  EXPECT_FALSE(Ask(458));
}

TEST_F(StepBooleans, EventMarkersAtTheCurrentStep) {
  struct Case {
    const char* marker;
    bool toolpathEnd, cannedEnd, cannedEvent;
  };
  const Case cases[] = {
      {"MRK.PI.Toolpath End", true, true, false},     {"MRK.PI.Repeat End", true, false, false},
      {"MRK.PI.EndMillDrillHole", true, false, true}, {"MRK.PI.EndCannedPath", false, true, false},
      {"CannedPathEnd", false, false, true},          {"MRK.PI.Op Start", false, false, false},
  };
  for (const Case& c : cases) {
    CFeature m;
    MakeMarkerFeature(c.marker, m);
    AtMove(m);
    EXPECT_EQ(Ask(470), c.toolpathEnd) << c.marker;
    EXPECT_EQ(Ask(496), c.cannedEnd) << c.marker;
    EXPECT_EQ(Ask(518), c.cannedEvent) << c.marker;
  }
  AtMove(Feature(kFeatLine));  // a move is no event
  EXPECT_FALSE(Ask(470));
}

TEST_F(StepBooleans, DepthPassesOfTheWorkingOperation) {
  trOpInfo info = Info(0, 1);
  info.set(OpInfoField<int32_t>{3238}, int32_t(0));  // no compensation
  info.set(OpInfoCut::kSeveralDepths, uint8_t(1));
  info.set(OpInfoCut::kDepthCuts, uint16_t(3));
  MakeOp(1, info, 1);
  Working(1, 0);
  ASSERT_EQ(GetOpNumCuts(1), 3);
  for (int32_t index : {0, 1, 2}) {
    GetPostLoopState().depthIndex = index;
    EXPECT_EQ(Ask(109), index == 0) << index;
    EXPECT_EQ(Ask(268), index == 2) << index;
  }
  ClearPostLoopState();
}

TEST_F(StepBooleans, DwellOfTheWorkingDrillingOperation) {
  struct Case {
    int32_t machine, kind;
    double dwell;
    bool hasDwell;
  };
  const Case cases[] = {
      {0, 0, 0.5, true},    // mill drilling
      {0, 0, 0.001, false}, // at the threshold
      {1, 3, 0.5, true},    // lathe drilling
      {1, 1, 0.5, false},   // a lathe rough has no drilling dwell
      {0, 1, 0.5, false},   // nor a mill contour
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    trOpInfo info = Info(c.machine, c.kind);
    if (c.machine == 0) {
      info.set(OpInfoDrill::kDwell, c.dwell);
    } else {
      info.set(OpInfoLathe::kDwell, c.dwell);
    }
    MakeOp(op, info, 1);
    Working(op, 0);
    EXPECT_EQ(Ask(82), c.hasDwell) << c.machine << " " << c.kind << " " << c.dwell;
    ++op;
  }
  Working(99, 0);  // no such operation
  EXPECT_FALSE(Ask(82));
}

TEST_F(StepBooleans, ConstantsAndPartUnits) {
  for (int32_t id : {1, 2, 40, 51, 321}) EXPECT_FALSE(Ask(id)) << id;
  for (int32_t id : {322, 252}) EXPECT_TRUE(Ask(id)) << id;
  EXPECT_EQ(Ask(106), !PartUnitsInches());
}

}  // namespace

#include "post/tests/builtins/builtin_program.h"

namespace {

using namespace builtin_test;

class FeatureTypeWord : public BuiltinProgram {
 protected:
  // Runs "if the feature's type is `word` then write yes" with `f` the current move, and gives
  // the lines written; the output files are made anew for the next run.
  std::vector<std::string> LinesOfTypeTest(const CFeature& f, const std::string& word) {
    AxisStateRecord rec;
    rec.feat.feature = f;
    ClearStepStates();
    SetStepState(17, rec);
    PostOpActive = true;
    PostLoopKind = 6;
    PostFiles().lineBuffer.clear();
    Load({Cmd(388), Bool(280), Lit(1), Lit(2), Cmd(348), Cmd(15)}, {word, "yes"});
    Run();
    const std::vector<std::string> lines = Lines();
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    return lines;
  }
};

// Boolean 280 compares the current feature's type name (a marker's own name) with its literal,
// in any letter case; the failing test skips its block.
TEST_F(FeatureTypeWord, NamesTheCurrentFeaturesType) {
  struct Case {
    int32_t type;
    const char* marker;
    const char* word;
    bool holds;
  };
  const Case cases[] = {
      {kFeatLine, nullptr, "LINE", true},   {kFeatLine, nullptr, "line", true},
      {kFeatRapid, nullptr, "LINE", false}, {kFeatRapid, nullptr, "RAPID", true},
      {kFeatMarker, "MRK.PI.Toolpath End", "MRK.PI.TOOLPATH END", true},
      {kFeatMarker, "MRK.PI.Toolpath End", "MARKER", false},
  };
  for (const Case& c : cases) {
    CFeature f;
    f.set_type(c.type);
    if (c.marker) MakeMarkerFeature(c.marker, f);
    // The block's line is written only when the test holds.
    EXPECT_EQ(LinesOfTypeTest(f, c.word), c.holds ? std::vector<std::string>{"YES"} : std::vector<std::string>{})
        << c.type << " " << c.word;
  }
  ResetPostFlowState();
  ClearStepStates();
}

// The name is compared where the element keeps it: the answer is the one a copy of the name
// compared as a whole C text gives, for every type's name and for markers up to the longest
// name (also one whose 32 bytes hold no NUL), against words that differ in case, stop short,
// run on, are empty or hold a NUL.
TEST_F(FeatureTypeWord, AnswersAsTheNamesCopyComparedWhole) {
  struct Feature {
    int32_t type;
    std::string marker;
    bool unterminated = false;
  };
  std::vector<Feature> features;
  for (int32_t type : {0, 1, 2, 3, 4, 11, 12, 16, 18, 24, 34, 44, 99}) features.push_back({type, ""});
  for (const char* m : {"", "M", "MRK.PI.Toolpath End", "ab"}) features.push_back({kFeatMarker, m});
  features.push_back({kFeatMarker, std::string(30, 'q')});
  features.push_back({kFeatMarker, std::string(31, 'q')});
  features.push_back({kFeatMarker, std::string(31, 'q'), true});
  const std::vector<std::string> words = {"",
                                          "LINE",
                                          "line",
                                          "LIN",
                                          "LINES",
                                          "Rapid XYZABC",
                                          "rapid xyzab",
                                          "ARC THREAD",
                                          "UNKNOWN",
                                          "m",
                                          "mrk.pi.toolpath end",
                                          "MRK.PI.Toolpath End ",
                                          "A",
                                          "AB",
                                          std::string(30, 'Q'),
                                          std::string(31, 'Q'),
                                          std::string(32, 'q'),
                                          std::string("LINE\0X", 6),
                                          std::string("ab\0", 3)};
  for (const Feature& feature : features) {
    CFeature f;
    f.set_type(feature.type);
    if (feature.type == kFeatMarker) MakeMarkerFeature(feature.marker.c_str(), f);
    if (feature.unterminated) f.u.custom_feat.name[kMarkerNameSize - 1] = 'r';
    char copy[kMarkerNameSize + 16];
    FeatureTypeName(f, copy, sizeof copy);
    for (const std::string& word : words) {
      const bool holds = strcasecmp(copy, word.c_str()) == 0;
      EXPECT_EQ(LinesOfTypeTest(f, word), holds ? std::vector<std::string>{"YES"} : std::vector<std::string>{})
          << feature.type << " '" << feature.marker << "' " << feature.unterminated << " '" << word << "'";
    }
  }
  ResetPostFlowState();
  ClearStepStates();
}

}  // namespace

namespace {

using namespace Korvanex::PostEngine;

bool gFiveAxis = false;
bool gToolAxisPath = false;

// Rotary milling reads the tool-axis path boolean (445) and the record's rotary flag; 537 adds
// the five-axis boolean (290). Both are stood in for by test rows, put back afterwards.
TEST_F(StepBooleans, RotaryMillingFromTheToolAxisPathOrTheRecordsFlag) {
  const BuiltinBooleanFn saved445 = BooleanBuiltin(445), saved290 = BooleanBuiltin(290);
  struct Restore {
    BuiltinBooleanFn a, b;
    ~Restore() {
      SetBooleanBuiltin(445, a);
      SetBooleanBuiltin(290, b);
    }
  } restore{saved445, saved290};
  SetBooleanBuiltin(445, [] { return gToolAxisPath; });
  SetBooleanBuiltin(290, [] { return gFiveAxis; });
  struct Case {
    bool toolAxisPath, rotaryFlag, fiveAxis;
    bool rotary, fiveNotRotary;
  };
  const Case cases[] = {
      {false, false, false, false, false}, {true, false, true, true, false},  {false, true, true, true, false},
      {false, false, true, false, true},
  };
  for (const Case& c : cases) {
    Record(1, 1).rotaryMill = c.rotaryFlag ? 1 : 0;
    Working(1, 0);
    PostOpActive = true;
    gToolAxisPath = c.toolAxisPath;
    gFiveAxis = c.fiveAxis;
    EXPECT_EQ(Ask(186), c.rotary) << c.toolAxisPath << c.rotaryFlag;
    EXPECT_EQ(Ask(537), c.fiveNotRotary) << c.toolAxisPath << c.rotaryFlag << c.fiveAxis;
  }
  PostOpActive = false;
  EXPECT_EQ(PostErrorOf([] { (void)Ask(186); }), "RotaryMill? called outside op loop, unknown op context");
}

TEST_F(StepBooleans, TheDrillingOptionOfTheWorkingOperationsRecord) {
  Record(1, 1).cycleFlag = 1;
  Record(2, 1).cycleFlag = 0;
  Working(1, 0);
  EXPECT_TRUE(Ask(230));
  Working(2, 1);
  EXPECT_FALSE(Ask(230));
  Working(5, 2);  // no record
  EXPECT_FALSE(Ask(230));
}

}  // namespace
