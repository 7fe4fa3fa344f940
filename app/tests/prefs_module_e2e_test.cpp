// The preferences module in the built program: a copy of the program folder with the module of
// the tests in its Plugins folder, run headless in a private home. The script chooses
// Preferences in the File menu; the module, from inside that message, reads the graphics page
// and writes it back with a facet accuracy of 0.005 and another grey level, then reads the part
// machining page and writes a new tolerance. A second run with the same home makes a new part
// and saves it. The user defaults file and the saved part are read back as resource files, and
// the stored values are checked against the page formulas worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#ifdef KV_TEST_PREFS_MODULE

namespace {

namespace fs = std::filesystem;

constexpr int16_t kFileMenu = 2;
constexpr int32_t kPrefsCommand = 140;
constexpr int32_t kGreyLevel = 200;
constexpr double kTolerance = 0.0025;

std::vector<uint8_t> ReadRes(const std::string& path, ResType type, int16_t id) {
  std::vector<uint8_t> out;
  if (!fs::exists(path)) return out;
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref <= 0) return out;
  if (Handle h = Get1ResInFile(ref, type, id, true))
    out.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + GetHandleSize(h));
  CloseResFile(ref);
  UseResFile(saved);
  return out;
}

double Le64Double(const std::vector<uint8_t>& b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(b[at + size_t(i)]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

class PrefsModuleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-prefsmodule");
    ASSERT_FALSE(where_.root.empty());
    programrun::Installation made;
    const std::string error =
        programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-prefsmodule", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
    std::error_code ec;
    fs::create_directories(program_ / "Plugins", ec);
    fs::copy_file(KV_TEST_PREFS_MODULE, program_ / "Plugins" / "settingsui.so", ec);
    ASSERT_FALSE(ec) << ec.message();
    prefsItem_ = programrun::ProgramMenuItems({{kFileMenu, kPrefsCommand}})[0];
    ASSERT_GT(prefsItem_, 0);
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
  }
  programrun::ProgramRun Play(const std::string& name, const std::string& lines) {
    const std::string script = where_.root + name + ".txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << where_.root << name << "_qa.txt\"\n" << lines << "@CMD EXIT\n";
    const std::vector<std::string> env = {"KV_PREFS_MODULE_EDIT=" + std::to_string(kGreyLevel),
                                          "KV_PREFS_MODULE_TOLERANCE=0.0025"};
    programrun::ProgramRun run = programrun::RunProgram((program_ / "korvanex").string(), {"-s", script}, where_, {},
                                                        std::chrono::minutes(2), env);
    EXPECT_FALSE(run.timedOut);
    return run;
  }
  std::string UserPrefs() const { return where_.config + "/korvanex/user_prefs.rsc"; }

  programrun::PrivateHome where_;
  std::string installation_;
  fs::path program_;
  int16_t prefsItem_ = 0;
};

TEST_F(PrefsModuleRun, PagesWrittenByTheModuleLastIntoTheNextRunAndANewPart) {
  const programrun::ProgramRun first =
      Play("edit", "MENU_SELECT " + std::to_string(long(kFileMenu) * 65536 + prefsItem_) + " 0\n");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("reads \"Settings from the module...\""), std::string::npos) << first.output;

  const programrun::ProgramRun second =
      Play("part", "NEW_FILE \"" + where_.root + "new.ekvx\"\nSAVE_AS \"" + where_.root + "saved.ekvx\"\n");
  ASSERT_EQ(second.exitCode, 0) << second.output;

  const std::vector<uint8_t> graphics = ReadRes(UserPrefs(), FourCC("EngV"), 102);
  ASSERT_EQ(graphics.size(), 21u) << first.output;
  EXPECT_DOUBLE_EQ(Le64Double(graphics, 0), 0.005);
  // The index the page stores for a level: level × 50 / 255 + 16, truncated.
  const int expectedIndex = kGreyLevel * 50 / 255 + 16;
  EXPECT_EQ(int(graphics[19] | graphics[20] << 8), expectedIndex);

  const std::vector<uint8_t> part = ReadRes(UserPrefs(), FourCC("EngV"), 370);
  ASSERT_EQ(part.size(), 19u) << first.output;
  EXPECT_DOUBLE_EQ(Le64Double(part, 0), kTolerance);
  EXPECT_EQ(part[16], 1);
  EXPECT_EQ(part[17], 1);
  EXPECT_EQ(part[18], 0);

  const std::vector<uint8_t> copy = ReadRes(where_.root + "saved.ekvx", FourCC("MPrf"), 0);
  EXPECT_EQ(copy, part) << second.output << programrun::ReadText(where_.root + "part_qa.txt");
}

}  // namespace

#endif
