// A calculator field end to end: the built program plays a script in a private home that opens
// the demo part, chooses "Trace Settings..." (item 6 of the Journal menu, 500) and types 2, +, 3,
// *, 4 and Return into its pace field with KEY_DOWN lines, then ends. "2+3" turns into 5 when the
// "*" comes, the Return works out 5*4, and the dialog keeps the pace it shows: the defaults file
// then holds 'EngD' 177 with 20 ticks. A second run typing "7/0" and Return keeps 7.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

constexpr long kJournalMenu = 500;
constexpr long kTraceSettingsItem = 6;
constexpr int16_t kTraceWindow = 177;

class CalculatorFieldRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-calc");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Script(const std::string& name, const std::string& typed) {
    std::string text = "@CMD ERR_LOG \"" + root_ + name + ".qa.txt\"\n";
    text += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
    text += "MENU_SELECT " + std::to_string(kJournalMenu * 65536 + kTraceSettingsItem) + " 0\n";
    for (char c : typed) text += "KEY_DOWN " + std::to_string(int(c)) + " 0\n";
    text += "KEY_DOWN 13 0\n";
    text += "@CMD NO_SAVE_CLOSE\n@CMD ERR_END\n@CMD EXIT\n";
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  // The pace kept in the user's defaults file; -1 when it holds none.
  int StoredPace() {
    const std::string path = root_ + "home/.config/korvanex/sysdef.rsc";
    if (!fs::exists(path)) return -1;
    const int16_t saved = CurResFile();
    const int16_t ref = openresfile(path.c_str(), fsRdPerm);
    if (ref <= 0) return -1;
    int pace = -1;
    if (Handle h = Get1ResInFile(ref, FourCC("EngD"), kTraceWindow, true); h && GetHandleSize(h) >= 2) {
      const auto* b = reinterpret_cast<const uint8_t*>(*h);
      pace = int16_t(b[0] | (b[1] << 8));
    }
    CloseResFile(ref);
    UseResFile(saved);
    return pace;
  }

  std::string root_;
};

TEST_F(CalculatorFieldRun, TheTypedExpressionIsWorkedOutAndKept) {
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script("calc", "2+3*4")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StoredPace(), 20) << programrun::ReadText(root_ + "calc.qa.txt") << run.output;

  // A divisor of 0 leaves the first operand.
  const programrun::ProgramRun zero = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script("zero", "7/0")});
  ASSERT_EQ(zero.exitCode, 0) << zero.output;
  EXPECT_EQ(StoredPace(), 7) << programrun::ReadText(root_ + "zero.qa.txt");
}

}  // namespace
