// Value, code and setting commands of the 201-300 and 501-600 groups through post programs:
// numbers written from the posting state, the forced compensation offset, the plane of the
// operation, numbered lathe spindles, the coolant-off-once pair, the sequence maximum, the
// spindle direction exchange, the message box and the custom-operation text event.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "post/output/output_mode.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/value_code_commands.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/builtins/logical_tests.h"
#include "post/run/modal_feed.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "services/custom_op_registries.h"
#include "platform/os.h"
#include "services/run_mode.h"

namespace {

using namespace Korvanex::PostEngine;
using namespace op_program_test;

Command Code(const char* letter, int32_t n) {
  Command c;
  c.letter = letter;
  c.number = n;
  return c;
}

class ValueCodes : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ResetValueCodeState();
    for (const char* label : {"M", "G", "D"}) def_->formats[label] = {CompileFormat("########0"), nullptr};
  }
  void TearDown() override {
    ResetValueCodeState();
    SetScriptRunning(false);
    OpProgram::TearDown();
  }
};

TEST_F(ValueCodes, FileNumberAndCutCountAreWrittenAsDecimals) {
  EXPECT_EQ(RunProgram({Cmd(206), Cmd(kEOL)}), (std::vector<std::string>{"2"}));  // the main file only
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  EXPECT_EQ(RunProgram({Cmd(208), Cmd(kEOL)}), (std::vector<std::string>{"0"}));  // one cut
}

TEST_F(ValueCodes, AForcedOffsetWordIsWrittenEvenWhenUnchanged) {
  Contour(1, true, 0, 7);
  Posting(1, 0, 1);
  const std::string d = "D" + FormatIntByName(7, "D").str();
  EXPECT_EQ(RunProgram({Cmd(381), Cmd(kEOL), Cmd(381), Cmd(kEOL)}), (std::vector<std::string>{d}));
  EXPECT_EQ(RunProgram({Cmd(249), Cmd(381), Cmd(kEOL)}), (std::vector<std::string>{d}));
}

TEST_F(ValueCodes, ThePlaneCodeOfTheOperationIsWrittenOnlyOnAChange) {
  def_->formInfo.plane.XYPlane.Code = Code("G", 17);
  def_->formInfo.plane.XZPlane.Code = Code("G", 18);
  EXPECT_EQ(RunProgram({Cmd(528), Cmd(529), Cmd(kEOL)}), (std::vector<std::string>{"G17"}));
  PostRun().lathePart = true;  // outside an operation a lathe part works in XZ
  EXPECT_EQ(RunProgram({Cmd(529), Cmd(kEOL)}), (std::vector<std::string>{"G18"}));
  PostRun().lathePart = false;
}

TEST_F(ValueCodes, NumberedLatheSpindlesTakeTheirNumberFromALiteralOrAVariable) {
  SpindleControl a, b;
  a.forward = Code("M", 3), a.reverse = Code("M", 4), a.off = Code("M", 5);
  b.forward = Code("M", 13), b.reverse = Code("M", 14), b.off = Code("M", 15);
  def_->latheSpindles = {a, b};
  Contour(1, false, 0, 4);  // its record turns forward
  Posting(1, 0, 1);
  SetGlobalPostVariable("SPINDLE", 2);
  EXPECT_EQ(RunProgram({Cmd(569), Lit(1), Cmd(kEOL)}, {"NSPINDLE"}), (std::vector<std::string>{"M13"}));
  EXPECT_EQ(RunProgram({Cmd(570), Lit(1), Cmd(kEOL)}, {"2"}), (std::vector<std::string>{"M15"}));
  EXPECT_EQ(RunProgram({Cmd(570), Lit(1), Cmd(kEOL)}, {"9"}), (std::vector<std::string>{"M5"}));  // beyond: first
  EXPECT_EQ(RunProgram({Cmd(570), Lit(1), Cmd(kEOL)}, {"0"}), (std::vector<std::string>{}));
  EXPECT_EQ(RunProgram({Cmd(570), Lit(1), Cmd(kEOL)}, {"two"}),
            (std::vector<std::string>{"error: String not convertible to int: 'two'"}));
  // The mill exchange switch turns the direction round for a mill operation.
  EXPECT_EQ(RunProgram({Cmd(701), Cmd(569), Lit(1), Cmd(kEOL), Cmd(702), Cmd(569), Lit(1), Cmd(kEOL)}, {"2"}),
            (std::vector<std::string>{"M14", "M13"}));
}

TEST_F(ValueCodes, CoolantOffIsWrittenOnceAfterItWasAskedFor) {
  EXPECT_EQ(RunProgram({Cmd(553), Cmd(kEOL)}), (std::vector<std::string>{}));
  const auto lines = RunProgram({Cmd(554), Cmd(553), Cmd(553), Cmd(kEOL)});
  const auto twice = RunProgram({Cmd(554), Cmd(553), Cmd(kEOL), Cmd(553), Cmd(kEOL)});
  EXPECT_EQ(lines.size(), twice.size());
  EXPECT_EQ(RunProgram({Cmd(554), Cmd(555), Cmd(553), Cmd(kEOL)}), (std::vector<std::string>{}));
}

TEST_F(ValueCodes, TheMoveCodeFollowsWhetherTheOperationComesInAtRapid) {
  def_->formInfo.linearCommands.Feed = Code("G", 1);
  def_->formInfo.linearCommands.Rapid = Code("G", 0);
  // A contour's rapid-in switch is byte 3207 of its record.
  for (const uint8_t rapidIn : {uint8_t(0), uint8_t(1)}) {
    trOpInfo info = Info(0, 1);
    info.set(OpInfoField<uint8_t>{3207}, rapidIn);
    MakeOp(1, info, 3);
    Posting(1, 0, 1);
    EXPECT_EQ(Direct(30), rapidIn ? "false" : "true");
    EXPECT_EQ(RunProgram({Cmd(273), Cmd(kEOL)}), (std::vector<std::string>{rapidIn ? "G0" : "G1"}));
  }
}

TEST_F(ValueCodes, TheRapidFeedWordIsLeftOutWhenTheRapidFeedIsInForce) {
  def_->formInfo.feedrateOptions.FLab = "F";
  def_->formInfo.feedrateOptions.rapidRate = 2000;
  // Without number 135's row the label is not written alone.
  const BuiltinNumberFn saved = NumberBuiltin(135);
  SetNumberBuiltin(135, nullptr);
  EXPECT_EQ(RunProgram({Cmd(290), Cmd(kEOL)}), (std::vector<std::string>{}));
  // The number is written in its own format (the post's default): "200.".
  SetNumberBuiltin(135, [] { PushNumericConstant(200); });
  EXPECT_EQ(RunProgram({Cmd(290), Cmd(kEOL)}), (std::vector<std::string>{"F200."}));
  ModalFeedStoreKind(PostModalFeed(), 3, 200);  // the rapid feed, rate / 10, was written last
  EXPECT_EQ(RunProgram({Cmd(291), Cmd(kEOL)}), (std::vector<std::string>{}));
  ModalFeedStoreKind(PostModalFeed(), 3, 12.5);
  EXPECT_EQ(RunProgram({Cmd(291), Cmd(kEOL)}), (std::vector<std::string>{"F200."}));
  // 551 forgets the last feed: 291 writes again.
  ModalFeedStoreKind(PostModalFeed(), 3, 200);
  EXPECT_EQ(RunProgram({Cmd(551), Cmd(291), Cmd(kEOL)}), (std::vector<std::string>{"F200."}));
  EXPECT_FALSE(PostModalFeed().valid);
  SetNumberBuiltin(135, saved);
}

TEST_F(ValueCodes, LegacySwitchesNeedAPostWithLegacyModes) {
  const std::string refused = "error: Post that supposedly doesn't use legacy modes used one";
  for (int32_t id : {530, 531, 548, 549}) EXPECT_EQ(RunProgram({Cmd(id)}), (std::vector<std::string>{refused})) << id;
  def_->formInfo.useLegacyModeCommands = true;
  RunProgram({Cmd(530), Cmd(548)});
  EXPECT_TRUE(PostFlags().flag530);
  EXPECT_TRUE(PostFlags().flag548);
  EXPECT_EQ(Direct(247), "true");
  RunProgram({Cmd(531), Cmd(549)});
  EXPECT_FALSE(PostFlags().flag530);
  EXPECT_EQ(Direct(261), "false");
  // A switch that changes marks the output mode for a new start (it is built anew at the next
  // state entered); one that stays as it is does not.
  const struct {
    int32_t id;
    bool newStart;
  } cases[] = {{531, false}, {530, true}, {530, false}, {531, true}, {549, false}, {548, true}, {548, false}, {549, true}};
  for (const auto& c : cases) {
    PostOutputMode().dirty = false;
    RunProgram({Cmd(c.id)});
    EXPECT_EQ(PostOutputMode().dirty, c.newStart) << c.id;
  }
}

// Command 552 marks the working operation's toolpath planar (boolean 95) unless one of its moves
// changes Z by more than the tolerance while it also moves in X or Y: plunges, retracts and level
// moves keep it planar, a ramp does not.
TEST_F(ValueCodes, AToolpathIsPlanarUnlessAMoveChangesZWhileItMovesAcross) {
  auto move = [](int32_t type, TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  const double tiny = xAccuracy / 2;
  const struct {
    const char* name;
    std::vector<CFeature> path;
    bool planar;
  } cases[] = {
      {"plunge, level lines, retract",
       {move(kFeatLine, {0, 0, 1}, {0, 0, -0.1}), move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}),
        move(kFeatLine, {2, 0, -0.1}, {2, 1, -0.1}), move(kFeatRapid, {2, 1, -0.1}, {2, 1, 1})},
       true},
      {"a ramp", {move(kFeatLine, {0, 0, 0}, {1, 0, -0.1})}, false},
      {"a rapid across and down", {move(kFeatRapid, {0, 0, 1}, {3, 3, 0.1})}, false},
      {"a Z change within the tolerance", {move(kFeatLine, {0, 0, 0}, {1, 1, tiny})}, true},
      {"no toolpath", {}, true},
  };
  for (const auto& c : cases) {
    Contour(1, false, 0, 0);
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0));
    for (const CFeature& f : c.path) p.append(f);
    ASSERT_TRUE(p.close());
    Posting(1, 0, 1);
    CodeState().PathIsPlanar = !c.planar;
    RunProgram({Cmd(552)});
    EXPECT_EQ(Direct(95), c.planar ? "true" : "false") << c.name;
  }
  // Stepped drilling of a depth-repeat operation (boolean 23) is never planar.
  const BuiltinBooleanFn depthRepeat = BooleanBuiltin(23);
  SetBooleanBuiltin(23, [] { return true; });
  def_->drillingInfo.stepperStyleDrills = true;
  RunProgram({Cmd(552)});
  EXPECT_EQ(Direct(95), "false");
  def_->drillingInfo.stepperStyleDrills = false;
  RunProgram({Cmd(552)});
  EXPECT_EQ(Direct(95), "true");  // the last toolpath, which is empty
  SetBooleanBuiltin(23, depthRepeat);
}

TEST_F(ValueCodes, SavedOutputFilesAreNumberedCopiesBesideTheMainFile) {
  RunProgram({Rec(Korvanex::PostEngine::kRecLiteral, 1), Cmd(kEOL), Cmd(545)}, {"G0"});
  const std::filesystem::path copy = std::filesystem::path(PostFiles().Folder()) / "T-1.NC";
  ASSERT_TRUE(std::filesystem::exists(copy));
  std::ifstream in(copy);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "G0");
}

TEST_F(ValueCodes, ThePreviousOperationsToolNumber) {
  def_->toolChanges = {ToolChange{"T", Command{}}};
  def_->formats["T"] = {CompileFormat("########0"), nullptr};
  Contour(1, false, 0, 4);
  Contour(2, false, 0, 4);
  PostOpRecords()[OpInstID{1, 1}]->postOp->tool = 7;
  Posting(2, 1, 2);
  EXPECT_EQ(RunProgram({Cmd(271), Cmd(kEOL)}), (std::vector<std::string>{"T7"}));
}

TEST_F(ValueCodes, TheSequenceMaximumFallsBackToTwoMillion) {
  RunProgram({Cmd(525), Lit(1)}, {"500"});
  EXPECT_EQ(PostRun().sequenceCeiling, 500);
  for (const char* text : {"0", "-4"}) {
    RunProgram({Cmd(525), Lit(1)}, {text});
    EXPECT_EQ(PostRun().sequenceCeiling, 2000000) << text;
  }
  EXPECT_EQ(RunProgram({Cmd(525)}), (std::vector<std::string>{"error: Required literal not found"}));
}

TEST_F(ValueCodes, TheMessageBoxShowsNothingWhileAScriptRunsAndThePostGoesOn) {
  OSKClearMessageBoxLog();
  SetScriptRunning(true);
  EXPECT_EQ(RunProgram({Cmd(574), Lit(1), Cmd(kEOL)}, {"Check the fixture"}), (std::vector<std::string>{}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Headless, outside a script, the box goes to the alert log with its text.
  SetScriptRunning(false);
  RunProgram({Cmd(574), Lit(1), Cmd(kEOL)}, {"Check the fixture"});
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog().front().text, "Check the fixture");
  OSKClearMessageBoxLog();
}

TEST_F(ValueCodes, TheCustomOperationTextIsCutToWhatACallbackHolds) {
  static std::string received;
  static int32_t calls = 0;
  calls = 0;
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  // Without a custom type name no callback is called.
  EXPECT_EQ(RunProgram({Cmd(562), Lit(1)}, {"hello"}), (std::vector<std::string>{}));
  trOpInfo info = Info(0, 1);
  info.setCustomName("ACME.SLOTTER");
  MakeOp(2, info, 3);
  Posting(2, 0, 2);
  static bool fromPost = false;
  ASSERT_TRUE(CustomOpEventCallbacks::Register("ACME.SLOTTER", 10, [](int32_t, int64_t b) {
    received = reinterpret_cast<const char*>(b);
    fromPost = CustomOpEventCallbacks::CalledFromPost();
    ++calls;
    return 0;
  }));
  EXPECT_FALSE(CustomOpEventCallbacks::CalledFromPost());
  RunProgram({Cmd(562), Lit(1)}, {std::string(300, 'a')});
  EXPECT_EQ(calls, 1);
  // The callback ran marked as the post's call; the mark is gone after it.
  EXPECT_TRUE(fromPost);
  EXPECT_FALSE(CustomOpEventCallbacks::CalledFromPost());
  EXPECT_EQ(received, std::string(255, 'a'));
  RunProgram({Cmd(562), Lit(1)}, {"short"});
  EXPECT_EQ(received, "short");
  EXPECT_EQ(RunProgram({Cmd(562)}), (std::vector<std::string>{"error: Required literal not found"}));
  CustomOpEventCallbacks::Erase("ACME.SLOTTER");
}


// A custom-data operation (boolean 162) turns its numbered lathe spindle by its own "Forward"
// setting: 1 forward, anything else (or no such setting) reverse, whatever its post record says.
TEST_F(ValueCodes, AUtilityOperationTurnsItsLatheSpindleByItsForwardSetting) {
  struct Forget {
    ~Forget() {
      CustomDataDescriptors::ClearAll();
      CustomOpEventCallbacks::Erase("LUtil");
      CustomOpEventCallbacks::Erase("LBare");
    }
  } forget;
  // A custom type's data counts once the plug-in answers its event 2.
  for (const char* type : {"LUtil", "LBare"})
    ASSERT_TRUE(CustomOpEventCallbacks::Register(type, 2, [](int32_t, int64_t) { return 0; }));
  SpindleControl a;
  a.forward = Code("M", 13), a.reverse = Code("M", 14), a.off = Code("M", 15);
  def_->latheSpindles = {a};
  const char* names[] = {"Forward"};
  const int32_t types[] = {4}, offsets[] = {0}, lengths[] = {4};
  ASSERT_TRUE(CustomDataDescriptors::Set("LUtil", 1, names, types, offsets, lengths));
  const char* other[] = {"Depth"};
  const int32_t otherTypes[] = {8}, otherLengths[] = {8};
  ASSERT_TRUE(CustomDataDescriptors::Set("LBare", 1, other, otherTypes, offsets, otherLengths));
  struct Case {
    const char* type;
    int32_t forward;
    const char* code;
  };
  const Case cases[] = {{"LUtil", 1, "M13"}, {"LUtil", 0, "M14"}, {"LBare", 1, "M14"}};
  for (const Case& c : cases) {
    Contour(1, false, 0, 4);  // its record turns forward
    SetOpCustomName(1, c.type);
    uint8_t block[8] = {};
    std::memcpy(block, &c.forward, 4);
    SetOpCustomData(1, 8, block);
    Posting(1, 0, 1);
    EXPECT_EQ(RunProgram({Cmd(569), Lit(1), Cmd(kEOL)}, {"1"}), (std::vector<std::string>{c.code}))
        << c.type << " " << c.forward;
  }
}

}  // namespace
