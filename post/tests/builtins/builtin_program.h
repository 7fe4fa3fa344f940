#pragma once
// A hand-built compiled program run through the record loop into a temporary NC file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "post/definition/post_loader.h"
#include "post/run/program_setup.h"
#include "post/tests/fresh_post_state.h"

namespace builtin_test {

using Korvanex::PostEngine::ProgCommand;
using Korvanex::PostEngine::ProgSub;
using Korvanex::PostEngine::PostFormPtr;

inline ProgCommand Rec(int32_t type, int32_t command, double value = 0.0) {
  return {command, 0, type, 0, value};
}
inline ProgCommand Cmd(int32_t id) { return Rec(Korvanex::PostEngine::kRecCommand, id); }
inline ProgCommand Num(int32_t id) { return Rec(Korvanex::PostEngine::kRecNumber, id); }
inline ProgCommand Bool(int32_t id) { return Rec(Korvanex::PostEngine::kRecBoolean, id); }
inline ProgCommand Lit(int32_t n) { return Rec(Korvanex::PostEngine::kRecLiteral, n); }
inline ProgCommand Const(double v) { return Rec(Korvanex::PostEngine::kRecNumericConstant, 0, v); }

class BuiltinProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    dir_ = std::filesystem::temp_directory_path() / ("kv_builtins_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    def_ = std::make_shared<Korvanex::PostEngine::PostProcessor>();
    PostFormPtr() = def_;
    PostRun().endOfBlock.clear();
  }
  void TearDown() override {
    ClearCallStack();
    PostFormPtr().reset();
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    ResetLineEndState();
    ClearNumberFormats();
    std::filesystem::remove_all(dir_);
    posttest::ResetPostToFreshState();
  }
  // Installs a root segment of these records and enters it.
  void Load(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    def_->code.clear();
    def_->code[0] = ProgSub{0, "Root", 0, {}, std::move(records)};
    def_->literals = std::move(literals);
    StartRootSegment();
    bPostDone = false;
  }
  // Steps to the end (bounded, so a loop that never ends fails instead of hanging).
  void Run(int32_t limit = 500) {
    for (int32_t steps = 0; !bPostDone && steps < limit; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone);
  }
  // The post error message a run raises, empty without one.
  std::string RunError() {
    try {
      Run();
    } catch (const CPostException& e) {
      return e.message;
    }
    return {};
  }
  std::vector<std::string> Lines() const { return PostFiles().Lines(); }
  // The value of number `id` delivered into an expression (literals for the ones that read one).
  double NumberValue(int32_t id, std::vector<std::string> literals = {}) {
    std::vector<ProgCommand> records = {Num(id)};
    if (!literals.empty()) records.push_back(Lit(1));
    Load(records, literals);
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    ProcessFile();
    const double v = GetCurFrame()->localVariables["V"];
    ClearCallStack();
    return v;
  }
  // The line being built, which is then emptied.
  static std::string TakeLine() {
    const std::string s = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    return s;
  }

  std::filesystem::path dir_;
  std::shared_ptr<Korvanex::PostEngine::PostProcessor> def_;
};

}  // namespace builtin_test
