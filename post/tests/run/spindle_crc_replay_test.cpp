// Spindle and compensation words of the 801-900 group over replayed parts: the steps carry the
// turret group's spindle and the compensation side (tool-control elements of codes 4 and 11 to
// 13 in the toolpaths), and a small post writes its commands at every step of the feature loop.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/definition/post_file.h"
#include "post/definition/posting_model.h"
#include "post/definition/post_tables.h"
#include "post/run/post_run_services.h"
#include "post/engine/format_output.h"
#include "post/output/post_output.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/posting_replay_fixture.h"

namespace {

using namespace replaytest;
using namespace Korvanex::PostEngine;

ProgCommand Cmd(int32_t id) { return {id, 100 + id, kRecCommand, 0, 0.0}; }
ProgCommand Lit(int32_t n) { return {n, 200 + n, kRecLiteral, 0, 0.0}; }
Command Code(const char* letter, int32_t n) {
  Command c;
  c.letter = letter;
  c.number = n;
  return c;
}

class SpindleWordsReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    posttest::StartPostingTest();
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<posttest::LevelLink>(2, nullptr);
    });
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(dir_ + "mill.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }
  // The shipped post's definition with a program of its own: its feature loop writes the
  // commands' words at every step, one line per step. Its spindle words carry their blanks
  // (" S", " M"); the fixed-speed and compensation codes are added here.
  static std::shared_ptr<const Korvanex::Posting::PostProcessor> SpindlePost(std::vector<int32_t> perStep) {
    std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    text = text.substr(0, text.find("literals \"%\""));
    text += "literals \"%\"\nliterals \"M30\"\nliterals \"STEP\"\ncode 0\n  name \"Root\"\n  literal 1\n  command 15\n  command 143\n"
            "  command 112\n";
    // 0 stands for the literal "STEP", which marks every step's line.
    for (int32_t c : perStep) text += c == 0 ? std::string("  literal 3\n") : "  command " + std::to_string(c) + "\n";
    text += "  command 15\n  command 113\n  command 144\n  literal 2\n  command 15\nend\n";
    auto def = ReadPostDefinition(text.data(), text.size());
    EXPECT_NE(def, nullptr);
    if (!def) return nullptr;
    def->formInfo.speedInfo.FixedRPMCode = Code(" G", 97);
    def->formInfo.speedInfo.CSSCode = Code(" G", 96);
    // Turnings too, with a lathe spindle of its own codes.
    def->formInfo.turnOps = true;
    SpindleControl lathe = def->millSpindles.front();
    lathe.forward = Code(" M", 13);
    lathe.reverse = Code(" M", 14);
    lathe.off = Code(" M", 15);
    def->latheSpindles = {lathe};
    def->crc.CRCLeft = Code(" G", 41);
    def->crc.CRCRight = Code(" G", 42);
    def->crc.CRCOff = Code(" G", 40);
    return def;
  }
  std::vector<std::string> Post(std::vector<int32_t> perStep) {
    SetPostDefinitionForRun(nullptr);
    SetPostModelForRun(SpindlePost(perStep));
    EXPECT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    PostCleanup();
    return PostFiles().Lines();
  }
  static CFeature Spindle(int32_t dir, double rpm) {
    CFeature f;
    return ctool::Make(4, 1, dir, rpm, f);
  }
  void ThreeContours();
  std::shared_ptr<PostingSettings> settings_;
};

// The contour starts the spindle forward at 1200; the second contour reverses it at 800; the
// third runs on at 800 and then stops it. The feature loop visits the moves, not the spindle
// elements: its steps carry the new speed and direction, but the change flags belong to the
// steps of the elements.
void SpindleWordsReplay::ThreeContours() {
  OpWithPath(1, Contour(1, 0), 1,
             {Spindle(0, 1200), Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
  OpWithPath(2, Contour(1, 0), 1,
             {Spindle(1, 800), Move(kFeatLine, {2, 2, -0.1}, {3, 2, -0.1}), Move(kFeatLine, {3, 2, -0.1}, {3, 3, -0.1})});
  OpWithPath(3, Contour(1, 0), 1,
             {Move(kFeatLine, {3, 3, -0.1}, {4, 3, -0.1}), Spindle(0, 0), Move(kFeatLine, {4, 3, -0.1}, {4, 4, -0.1})});
}

TEST_F(SpindleWordsReplay, TheMillSpeedIsWrittenWhenTheStepsSpeedDiffersFromTheLastWritten) {
  ThreeContours();
  // No change flag at a visited step, so no restart: the modal speed alone, once per new speed,
  // and nothing once the step's spindle stands.
  EXPECT_EQ(Post({881}), (std::vector<std::string>{"%\n", "S1200\n", "S800\n", "M30\n"}));
}

TEST_F(SpindleWordsReplay, AForcedSequenceRestartsWithTheFixedSpeedCode) {
  ThreeContours();
  // Forced at every step: the fixed-speed code and the speed each time the spindle turns; the
  // direction code needs the step's change flag.
  EXPECT_EQ(Post({883, 881}), (std::vector<std::string>{"%\n", "G97 S1200\n", "G97 S1200\n", "G97 S800\n",
                                                        "G97 S800\n", "G97 S800\n", "M30\n"}));
}

TEST_F(SpindleWordsReplay, AForcedOffCodeIsWrittenWhereTheStepsSpindleStands) {
  ThreeContours();
  EXPECT_EQ(Post({883, 887}), (std::vector<std::string>{"%\n", "M5\n", "M30\n"}));
}

// A contour the control compensates: left from its first move, off before the last; a second
// one right. The too-short first move of the second contour leaves compensation off until the
// next move. Each word is written where its step asks for a change.
TEST_F(SpindleWordsReplay, CompensationWordsAroundOperationsThatAskForIt) {
  const auto crc = [](int32_t code) {
    CFeature f;
    return ctool::Make(code, 0, 0, 0.0, f);
  };
  trOpInfo info = Contour(1, 0);
  info.set(OpInfoCommon::kCutterComp, uint8_t(1));
  info.set(OpInfoCommon::kToolSide, uint8_t(0));
  OpWithPath(1, info, 1,
             {crc(11), Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1}),
              crc(13), Move(kFeatLine, {2, 2, -0.1}, {2, 3, -0.1})});
  OpWithPath(2, info, 1,
             {crc(12), Move(kFeatLine, {2, 3, -0.1}, {2, 3, -0.1000001}), Move(kFeatLine, {2, 3, -0.1}, {3, 3, -0.1}),
              crc(13), Move(kFeatLine, {3, 3, -0.1}, {3, 4, -0.1})});
  EXPECT_EQ(Post({0, 801}), (std::vector<std::string>{"%\n", "STEP G41\n", "STEP\n", "STEP G40\n", "STEP\n",
                                                     "STEP G42\n", "STEP G40\n", "M30\n"}));
}

// The lathe spindle words on the shipped lathe: a turning at fixed speed (800 rpm, forward),
// then one under constant surface speed (300, reverse). The steps of the feature loop carry the
// part spindle of their turning; its change flags belong to the spindle elements' own steps.
class LatheSpindleWordsReplay : public SpindleWordsReplay {
 protected:
  void SetUp() override {
    SpindleWordsReplay::SetUp();
    UseMachine("lathe_2axis.mtk");
  }
  static trOpInfo Turning(bool css) {
    trOpInfo info = Blank(1, 0);
    info.set(OpInfoCommon::kUseRPM, uint8_t(1));
    info.set(OpInfoLathe::kCSS, uint8_t(css ? 1 : 0));
    return info;
  }
  static CFeature PartSpindle(int32_t cw, double speed) {
    CFeature f;
    return ctool::Make(53, 1, cw, speed, f);
  }
  void Turnings() {
    OpWithPath(1, Turning(false), 1,
               {PartSpindle(0, 800), Move(kFeatLine, {1.2, 0, 0.2}, {1, 0, 0}), Move(kFeatLine, {1, 0, 0}, {1, 0, -1})});
    OpWithPath(2, Turning(true), 1,
               {PartSpindle(1, 300), Move(kFeatLine, {1, 0, -1}, {0.8, 0, -1}), Move(kFeatLine, {0.8, 0, -1}, {0.8, 0, -2})});
  }
};

TEST_F(LatheSpindleWordsReplay, AForcedSequenceRestartsAtEveryStepInTheTurningsMode) {
  Turnings();
  // Spindle and speed forced at every step: the mode code, the speed (the surface speed under
  // constant surface speed) and the direction code of a full restart.
  EXPECT_EQ(Post({0, 882, 890, 880}), (std::vector<std::string>{"%\n", "STEP G97 S800 M13\n", "STEP G97 S800 M13\n",
                                                              "STEP G96 S300 M14\n", "STEP G96 S300 M14\n",
                                                              "M30\n"}));
}

TEST_F(LatheSpindleWordsReplay, AModeChangeRestartsWithoutTheDirectionCodeOfAForcedSpindle) {
  Turnings();
  // Only the speed forced: the fixed-speed turning writes its speed alone; the change to
  // constant surface speed restarts with the mode code, and the direction code stays out, since
  // neither the step's restart flag nor the spindle's forced flag is set.
  EXPECT_EQ(Post({0, 890, 880}), (std::vector<std::string>{"%\n", "STEP S800\n", "STEP S800\n", "STEP G96 S300\n",
                                                          "STEP S300\n", "M30\n"}));
}

}  // namespace
