// The machine-simulation module in the built program: a copy of the program folder with the
// stand-in module in its Plugins folder, run headless in a private home by a script that opens
// the demo part, renders it in the simulation's mode, saves it and quits. The module is loaded
// once and handed the host procedure when the defaults file opens; it stores its preference
// record in the defaults file then and in the part at the render. The files the run leaves are
// read back as resource files; the module's own record of the slots it was asked is the other
// witness. Without the module the same script runs the same and stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#ifdef KV_TEST_SIM_MODULE

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultsBytes[] = "defaults from the module";
constexpr char kPartBytes[] = "part from the module";

struct Stored {
  bool found = false;
  std::string bytes;
  std::string name;
};

Stored ReadFcpr(const std::string& path) {
  Stored s;
  if (!fs::exists(path)) return s;
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref <= 0) return s;
  if (Handle h = Get1ResInFile(ref, FourCC("fcpr"), 0, true)) {
    s.found = true;
    s.bytes.assign(static_cast<const char*>(*h), size_t(GetHandleSize(h)));
    char name[256] = "";
    GetResName(h, name);
    s.name = name;
  }
  CloseResFile(ref);
  UseResFile(saved);
  return s;
}

class SimModuleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-simmodule");
    ASSERT_FALSE(where_.root.empty());
    programrun::Installation made;
    const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-simmodule", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
  }

  programrun::ProgramRun Play() {
    const std::string saved = where_.root + "saved.ekvx";
    std::ofstream(where_.root + "script.txt") << "@CMD ERR_LOG \"" << where_.root << "qa.txt\"\n"
                                              << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                              << "@CMD RENDER 0 MODE 4 CYCLES 1 SPEED 0.5\n"
                                              << "SAVE_AS \"" << saved << "\"\n"
                                              << "@CMD NO_SAVE_CLOSE\n@CMD ERR_END\n@CMD EXIT\n";
    const std::vector<std::string> env = {"KV_SIM_RECORD=" + where_.root + "record.txt",
                                          std::string("KV_SIM_DEFAULTS_PREFS=") + kDefaultsBytes,
                                          std::string("KV_SIM_PART_PREFS=") + kPartBytes};
    programrun::ProgramRun run = programrun::RunProgram((program_ / "korvanex").string(),
                                                        {"-s", where_.root + "script.txt"}, where_, {},
                                                        std::chrono::minutes(2), env);
    EXPECT_FALSE(run.timedOut);
    return run;
  }
  std::vector<std::string> Record() const {
    return programrun::Lines(programrun::ReadText(where_.root + "record.txt"));
  }

  programrun::PrivateHome where_;
  std::string installation_;
  fs::path program_;
};

TEST_F(SimModuleRun, TheModuleKeepsItsRecordInTheDefaultsAndTheSavedPart) {
  std::error_code ec;
  fs::create_directories(program_ / "Plugins" / "Simulation", ec);
  fs::copy_file(KV_TEST_SIM_MODULE, program_ / "Plugins" / "Simulation" / "KinemaSim.so", ec);
  ASSERT_FALSE(ec) << ec.message();
  const programrun::ProgramRun run = Play();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = Record();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "slot 0"), 1) << run.output;
  ASSERT_GE(lines.size(), 3u) << run.output;
  EXPECT_EQ(lines[0], "slot 0");
  EXPECT_EQ(lines[1], "slot 1 ptr 0");
  EXPECT_EQ(lines[2], "defaults record stored");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "slot 78 4"), lines.end()) << run.output;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "part record stored"), lines.end()) << run.output;

  const Stored defaults = ReadFcpr(where_.config + "/korvanex/sysdef.rsc");
  ASSERT_TRUE(defaults.found) << run.output;
  EXPECT_EQ(defaults.bytes, kDefaultsBytes);
  EXPECT_EQ(defaults.name, "VozuzIVU Prefs");
  const Stored part = ReadFcpr(where_.root + "saved.ekvx");
  ASSERT_TRUE(part.found) << run.output << programrun::ReadText(where_.root + "qa.txt");
  EXPECT_EQ(part.bytes, kPartBytes);
  EXPECT_EQ(part.name, "VozuzIVU Prefs");
}

TEST_F(SimModuleRun, WithoutTheModuleTheSameScriptRunsAndStoresNothing) {
  const programrun::ProgramRun run = Play();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Record().empty());
  EXPECT_TRUE(fs::exists(where_.root + "saved.ekvx")) << run.output;
  EXPECT_FALSE(ReadFcpr(where_.root + "saved.ekvx").found);
  EXPECT_FALSE(ReadFcpr(where_.config + "/korvanex/sysdef.rsc").found);
}

}  // namespace

#endif
