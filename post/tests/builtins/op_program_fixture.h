#pragma once
// Operations of a part with their post records, posted by hand-built programs: the part's
// operation table (with the path layer's access to their toolpaths), a post definition of its
// own, an NC file, and a program runner that reports a post error as the line "error: " and its
// text. The mill tool 3 has radius 0.25.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/delivered_number.h"
#include "post/tests/fresh_post_state.h"

namespace op_program_test {

using Korvanex::PostEngine::ProgCommand;

inline ProgCommand Rec(int32_t type, int32_t command, double value = 0.0) { return {command, 0, type, 0, value}; }
inline ProgCommand Cmd(int32_t id) { return Rec(Korvanex::PostEngine::kRecCommand, id); }
inline ProgCommand Num(int32_t id) { return Rec(Korvanex::PostEngine::kRecNumber, id); }
inline ProgCommand Bool(int32_t id) { return Rec(Korvanex::PostEngine::kRecBoolean, id); }
inline ProgCommand Lit(int32_t n) { return Rec(Korvanex::PostEngine::kRecLiteral, n); }

inline constexpr int32_t kIf = 388, kEndIf = 348, kEOL = 15;

class OpProgram : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    posttest::ResetPostToFreshState();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();  // the path layer finds the operations' toolpaths through them
    saved_ = GetStepperServices();
    StepperServices steps = saved_;
    steps.GetToolType = [](int32_t tool) { return tool == 3 ? 0 : 99; };
    SetStepperServices(steps);
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t tool) { return tool == 3 ? 0.25 : 0.0; };
    SetOpServiceHooks(hooks);
    def_ = std::make_shared<Korvanex::PostEngine::PostProcessor>();
    def_->crc.offsetLabel = "D";
    Korvanex::PostEngine::PostFormPtr() = def_;
    PostRun().endOfBlock.clear();
    Reopen();
  }
  void TearDown() override {
    ClearCallStack();
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    Korvanex::PostEngine::PostFormPtr().reset();
    PostOpRecords().clear();
    ClearStepStates();
    ResetLineEndState();
    ClearNumberFormats();
    ResetBuiltinState();
    ResetPostFlowState();
    ResetCodeOutputState();
    SetStepperServices(saved_);
    SetOpAccessHooks(savedAccess_);
    SetPostFlowHooks(PostFlowHooks{});
    posttest::ResetPostToFreshState();
    OpsTest::TearDown();
  }
  void Reopen() {
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    const std::filesystem::path out = std::filesystem::path(dir_) / "nc";
    std::filesystem::create_directories(out);
    PostFiles().Init(out.string(), "T.NC");
    PostFiles().NewMain("T.NC");
  }
  // Runs the records as the root segment and answers the lines written; a post error is the one
  // line "error: " and its text.
  std::vector<std::string> RunProgram(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    Reopen();
    def_->code.clear();
    def_->code[0] = Korvanex::PostEngine::ProgSub{0, "Root", 0, {}, std::move(records)};
    def_->literals = std::move(literals);
    StartRootSegment();
    bPostDone = false;
    try {
      for (int32_t steps = 0; !bPostDone && steps < 200; ++steps) ProcessFile();
    } catch (const CPostException& e) {
      ClearCallStack();
      return {"error: " + e.message};
    }
    EXPECT_TRUE(bPostDone);
    return PostFiles().Lines();
  }
  // The answer of a boolean inside a legacy test, or its post error.
  std::string Answer(int32_t id) {
    const auto lines = RunProgram({Cmd(kIf), Bool(id), Lit(1), Cmd(kEndIf), Cmd(kEOL)}, {"yes"});
    if (lines.empty()) return "false";
    return lines.front() == "YES" ? "true" : lines.front();
  }
  // A boolean asked for the working operation as it stands (a program's record loop makes the
  // loop's operation the working one again after each record), or its post error.
  static std::string Direct(int32_t id) {
    try {
      const BuiltinBooleanFn fn = BooleanBuiltin(id);
      return fn && fn() ? "true" : "false";
    } catch (const CPostException& e) {
      return "error: " + e.message;
    }
  }
  // A number's value delivered into an expression.
  double NumberValue(int32_t id) {
    def_->code.clear();
    def_->code[0] = Korvanex::PostEngine::ProgSub{0, "Root", 0, {}, {Num(id)}};
    StartRootSegment();
    bPostDone = false;
    return posttest::DeliverLoadedNumber(id);
  }
  // A mill contour with tool 3, compensation on or off, a tool side and an offset number.
  static void Contour(int16_t op, bool comp, uint8_t side, int32_t offset) {
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCommon::kCutterComp, uint8_t(comp ? 1 : 0));
    info.set(OpInfoCommon::kToolSide, side);
    info.set(OpInfoCommon::kCutterCompOffset, offset);
    MakeOp(op, info, 3);
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 3;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  }
  // The loop stands on `global` after `previous`; the program addresses `working`.
  static void Posting(int16_t global, int16_t previous, int16_t working) {
    BuiltinState().iGlobalOp = PostOpPair{{global, 1}, {previous, 1}};
    BuiltinState().iWhichOp = PostOpPair{{working, 1}, {previous, 1}};
  }

  std::shared_ptr<Korvanex::PostEngine::PostProcessor> def_;
  StepperServices saved_;
  OpAccessHooks savedAccess_;
};

}  // namespace op_program_test
