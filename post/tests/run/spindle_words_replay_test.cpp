// Spindle words of the 801-900 group over replayed parts: the steps carry the turret group's
// spindle (tool-control elements of code 4 in the toolpaths), and a small post writes the mill
// spindle sequence at every step of the feature loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/definition/post_tables.h"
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
  // A post whose feature loop writes the commands' words at every step, one line per step.
  static std::shared_ptr<PostProcessor> SpindlePost(std::vector<int32_t> perStep) {
    auto def = std::make_shared<PostProcessor>();
    def->formInfo.uOps = true;
    def->formInfo.millOps = true;
    def->literals = {"%", "M30"};
    def->formInfo.aiLineTerm = {10};
    SpindleControl mill;
    mill.label = "S";
    mill.forward = Code("M", 3);
    mill.reverse = Code("M", 4);
    mill.off = Code("M", 5);
    def->millSpindles = {mill};
    def->formInfo.speedInfo.FixedRPMCode = Code("G", 97);
    for (const char* label : {"S", "M", "G"}) def->formats[label] = {CompileFormat("########0"), nullptr};
    std::vector<ProgCommand> records = {Lit(1), Cmd(15), Cmd(143), Cmd(112)};
    for (int32_t c : perStep) records.push_back(Cmd(c));
    for (int32_t c : {15, 113, 144}) records.push_back(Cmd(c));
    records.push_back(Lit(2));
    records.push_back(Cmd(15));
    def->code[0] = ProgSub{0, "", 0, {}, records};
    return def;
  }
  std::vector<std::string> Post(std::vector<int32_t> perStep) {
    SetPostDefinitionForRun(SpindlePost(perStep));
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
  EXPECT_EQ(Post({883, 881}), (std::vector<std::string>{"%\n", "G97S1200\n", "G97S1200\n", "G97S800\n",
                                                        "G97S800\n", "G97S800\n", "M30\n"}));
}

TEST_F(SpindleWordsReplay, AForcedOffCodeIsWrittenWhereTheStepsSpindleStands) {
  ThreeContours();
  EXPECT_EQ(Post({883, 887}), (std::vector<std::string>{"%\n", "M5\n", "M30\n"}));
}

}  // namespace
