// The trace settings dialog end to end: the built program plays a script that opens it from the
// Journal menu, types a pace into its field and clicks it; the pace is then in the defaults file
// and paces the next run's script, and the run's screen shot shows the dialog.
#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The item centres of 'DITL' 413 (item 1, the pace field, at {24, 150, 40, 200}).
constexpr int kFieldH = 175, kFieldV = 32;

class TraceSettingsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-trace");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::string& scriptName, const std::string& script,
                             std::vector<std::string> extraArgs = {}, std::vector<std::string> env = {}) {
    std::ofstream(where_.root + scriptName) << script;
    std::vector<std::string> args = {"-s", where_.root + scriptName};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return programrun::RunProgram(KV_PROGRAM_BINARY, args, where_, {}, std::chrono::seconds(120), env);
  }
  // The pace stored as the defaults of window 177 ('EngD'), read from the dialogs' defaults file
  // ("sysdef.rsc" in the user's folder) by the resource manager alone; -1 when it is not there.
  int StoredPace() {
    const std::string path = where_.config + "/korvanex/sysdef.rsc";
    const int16_t file = openresfile(path.c_str(), fsRdPerm);
    if (file <= 0) return -1;
    const int16_t before = CurResFile();
    UseResFile(file);
    int pace = -1;
    if (Handle h = Get1Resource(FourCC("EngD"), 177); h && GetHandleSize(h) >= 2) {
      int16_t v = 0;
      std::memcpy(&v, *h, 2);
      pace = v;
    }
    UseResFile(before);
    CloseResFile(file);
    return pace;
  }
  programrun::PrivateHome where_;
};

std::string PaceScript() {
  std::ostringstream s;
  s << "// Journal menu (500), item 6: Trace Settings...\n"
    << "MENU_SELECT " << 500L * 65536 + 6 << " 0\n"
    << "KEY_DOWN " << int('3') << " 0\n"
    << "KEY_DOWN " << int('0') << " 0\n"
    << "MOUSE_DOWN 177 " << kFieldH << " " << kFieldV << " 0 0\n"
    << "MOUSE_UP 177 " << kFieldH << " " << kFieldV << " 0 0\n";
  return s.str();
}

// The ticks at which the script lines were played, from the debug log.
std::vector<unsigned> PlayedTicks(const std::string& output) {
  std::vector<unsigned> ticks;
  const std::regex line("script line [0-9]+ played at tick ([0-9]+)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    ticks.push_back(unsigned(std::stoul((*it)[1].str())));
  return ticks;
}

bool SamePixels(const DecodedPNG& a, const DecodedPNG& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST_F(TraceSettingsRun, ThePaceTypedIntoTheDialogIsStoredAndPacesTheNextRun) {
  const programrun::ProgramRun first = Run("pace.txt", PaceScript(), {"-shot", "shot.png"});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(StoredPace(), 30) << first.output;

  // The shot shows window 177 with its field: the golden was made by this run under the tests'
  // font configuration (KV_UPDATE_GOLDEN=1 writes it again).
  DecodedPNG shot, golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile((where_.root + "shot.png").c_str(), &shot, &error)) << error;
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/trace_settings_shot.png";
  if (std::getenv("KV_UPDATE_GOLDEN")) fs::copy_file(where_.root + "shot.png", goldenPath, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(SamePixels(shot, golden)) << "the screen shot differs from " << goldenPath;

  // A two-event script of the next run waits the stored pace between its events.
  const programrun::ProgramRun second =
      Run("two.txt", "KEY_UP 0 0\nKEY_UP 0 0\n", {}, {"KV_LOG=debug"});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::vector<unsigned> ticks = PlayedTicks(second.output);
  ASSERT_EQ(ticks.size(), 2u) << second.output;
  EXPECT_GE(ticks[1] - ticks[0], 30u);
}

TEST_F(TraceSettingsRun, WithoutAStoredPaceTheEventsAreNotHeldBack) {
  // The counterpart of the pacing check above: the same script with the pace never set (the
  // record made with its built-in 0) runs its events in consecutive passes.
  const programrun::ProgramRun run = Run("two.txt", "KEY_UP 0 0\nKEY_UP 0 0\n", {}, {"KV_LOG=debug"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StoredPace(), 0);
  const std::vector<unsigned> ticks = PlayedTicks(run.output);
  ASSERT_EQ(ticks.size(), 2u) << run.output;
  EXPECT_LT(ticks[1] - ticks[0], 30u);
}

}  // namespace
