#pragma once
// A private world for start-up file tests: program folder, resource folder, user folder and
// working folders under one temporary folder, with resource files made by the test.
#include "app/tests/res_file_fixture.h"
#include "app/tests/saved_env.h"
#include "app/auto_trace.h"
#include "app/globals.h"
#include "app/start_files.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/text_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;

inline Res VersionByte(const char (&type)[5], uint8_t value) { return {FourCC(type), 0, {value}}; }

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> AlertTexts() {
  std::vector<std::string> texts;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
  return texts;
}

class StartFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-app-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    root_ = std::string(made) + "/";
    program_ = root_ + "share/korvanex/";
    res_ = root_ + "share/Res/";
    fs::create_directories(program_);
    fs::create_directories(res_);
    SaveEnv("XDG_CONFIG_HOME", root_ + "config");
    SaveEnv("XDG_RUNTIME_DIR", root_ + "run");
    SaveEnv("LC_MEASUREMENT", "de_DE.UTF-8");
    SaveEnv("LC_ALL", "");
    fs::create_directories(root_ + "run");
    user_ = root_ + "config/korvanex/";
    SetProgramFolder(program_.c_str());
    OSKSetCurrentDirectory(program_.c_str());
    refnums = RefNums{};
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
    ResetStartFilesState();
    // Each test's program folder decides the trace mode afresh ("AutoTrace.opt" is read once).
    ResetAutoTraceOptionsForTest();
    OSKClearMessageBoxLog();
    OSKSetCommandLine("korvanex");
    qvi_SetSilent(0);
    // Reading the defaults sets the program's units from them (metric under this locale): the
    // tests after these find the units they had.
    savedInches_ = PartUnitsInches();
    savedDecimals_ = gRealDecimals;
  }

  void TearDown() override {
    DisposeGlobals();
    ResetStartFilesState();
    zmk_close_all_resfiles();
    refnums = RefNums{};
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
    SetProgramFolder(nullptr);
    OSKSetCurrentDirectory("/");
    savedEnv_.RestoreAll();
    SetPartUnits(savedInches_);
    gRealDecimals = savedDecimals_;
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void SaveEnv(const std::string& name, const std::string& value) { savedEnv_.Set(name, value); }

  // The program's own file with its list of file names; opened as the program's file.
  void MakeProgramFile(const std::vector<std::string>& names = {"prompt.rsc", "spprompt.rsc",
                                                                 "tooltip.rsc", "defaults.rsc"}) {
    MakeResFile(program_ + "kvmain.rsc", {{FourCC("STR#"), 128, StrList(names)}});
    refnums.appRefNum = openresfile((program_ + "kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(refnums.appRefNum, 0);
  }

  // A language file with the start-up alerts and part-default texts.
  void MakeLanguage(const std::string& name, uint8_t jver, std::vector<Res> more = {}) {
    std::vector<std::string> alerts(81);
    alerts[19] = "flavour missing";
    alerts[21] = "prompt missing";
    alerts[33] = "status prompt missing";
    alerts[42] = "tooltip missing";
    std::vector<Res> all = {VersionByte("jver", jver),
                            {FourCC("STR#"), 911, StrList(alerts)},
                            {FourCC("STR#"), 0, StrList({"", "", "", "Steel", "Carbon", "Soft"})}};
    all.insert(all.end(), more.begin(), more.end());
    MakeResFile(res_ + name, all);
  }

  // Every program file in place, each with its version record.
  void MakeFullInstallation() {
    MakeProgramFile();
    MakeLanguage("english.LOC", '2');
    MakeResFile(res_ + "images.rsc", {{FourCC("TYPE"), 0, {8, 0}}});
    MakeResFile(res_ + "branches.rsc", {{FourCC("TYPE"), 0, {9, 0}}});
    MakeResFile(res_ + "wizard.qwz", {VersionByte("wver", 1)});
    MakeResFile(res_ + "korvanex.opt", {{FourCC("TYPE"), 0, {1, 0}}});
    MakeResFile(res_ + "lumenar.flv", {VersionByte("fver", 26)});
    MakeResFile(res_ + "prompt.rsc", {{FourCC("STR "), 0, {1, 'p'}}});
    MakeResFile(res_ + "spprompt.rsc", {{FourCC("STR "), 0, {1, 's'}}});
    MakeResFile(res_ + "tooltip.rsc", {{FourCC("STR "), 0, {1, 't'}}});
    MakeResFile(res_ + "exchange.xch", {VersionByte("ever", 17)});
  }

  std::string WorkingFolder() const {
    char buf[kZmkPathMax];
    EXPECT_EQ(qv_GetFolderPath(8, buf, sizeof buf), 0);
    return buf;
  }

  std::string root_, program_, res_, user_;
  kvtest::SavedEnv savedEnv_;
  bool savedInches_ = true;
  int16_t savedDecimals_ = 5;
};

}  // namespace kvtest
