// The graphics preferences window end to end: the built program plays a script that opens it
// from Preferences > Graphics, types a new facet accuracy into its field and clicks Apply; the
// graphics preferences record in the user's settings file then holds it, read back by the
// resource manager alone; a script that types 0 instead leaves the record as it was.
#include "app/tests/program_run.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Item centres of 'DITL' 128: the facet field (10) at {74, 180, 90, 300}, Apply (1) at
// {322, 300, 342, 380}.
constexpr int kFieldH = 240, kFieldV = 82, kApplyH = 340, kApplyV = 332;

class GraphicsPrefsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-gprefs");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::string& script) {
    std::ofstream(where_.root + "script.txt") << script;
    return programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where_.root + "script.txt"}, where_, {},
                                  std::chrono::seconds(120));
  }
  // Offset 0 of 'EngV' 102 in the user's settings file; -1 when the record is not there.
  double StoredAccuracy() {
    const std::string path = where_.config + "/korvanex/user_prefs.rsc";
    const int16_t file = openresfile(path.c_str(), fsRdPerm);
    if (file <= 0) return -1;
    const int16_t before = CurResFile();
    UseResFile(file);
    double v = -1;
    if (Handle h = Get1Resource(FourCC("EngV"), 102); h && GetHandleSize(h) == 21)
      v = GetLEDouble(reinterpret_cast<const uint8_t*>(*h));
    UseResFile(before);
    CloseResFile(file);
    return v;
  }
  programrun::PrivateHome where_;
};

// Preferences (menu 16) item 8 opens the window; a click puts the caret at the end of the
// field's text, which backspaces clear before the accuracy is typed; then Apply.
std::string ApplyScript(const std::string& typed) {
  std::ostringstream s;
  s << "MENU_SELECT " << 16L * 65536 + 8 << " 0\n"
    << "MOUSE_DOWN 102 " << kFieldH << " " << kFieldV << " 0 0\n"
    << "MOUSE_UP 102 " << kFieldH << " " << kFieldV << " 0 0\n";
  for (int i = 0; i < 16; ++i) s << "KEY_DOWN 8 0\n";
  for (char c : typed) s << "KEY_DOWN " << int(c) << " 0\n";
  s << "MOUSE_DOWN 102 " << kApplyH << " " << kApplyV << " 0 0\n"
    << "MOUSE_UP 102 " << kApplyH << " " << kApplyV << " 0 0\n";
  return s.str();
}

TEST_F(GraphicsPrefsRun, TheAccuracyAppliedInTheWindowIsInTheSettingsFile) {
  const programrun::ProgramRun run = Run(ApplyScript("0.005"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_DOUBLE_EQ(StoredAccuracy(), 0.005) << run.output;
}

TEST_F(GraphicsPrefsRun, AnAccuracyOfZeroLeavesTheRecordAsItWas) {
  const programrun::ProgramRun run = Run(ApplyScript("0"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_DOUBLE_EQ(StoredAccuracy(), 0.01) << run.output;
}

}  // namespace
