#pragma once
// Set-up shared by the service tests here: a private folder that also serves as the settings
// and working folders, string files built with the resource layer, and the run modes, the
// environment and the text-file record put back afterwards.
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/run_mode.h"
#include "services/text_files.h"
#include "services/tests/text_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svctest {

inline Handle StrList(const std::vector<std::string>& items) { return kvtest::StrListHandle(items); }
inline Handle Bytes(const std::string& bytes) { return kvtest::BytesHandle(bytes); }

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvVar() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }
  void Set(const char* value) {
    if (value) setenv(name_, value, 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvsvcmXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    config_.Set((dir_ + "config").c_str());
    dontSend_.Set(nullptr);
    SetScriptRunning(false);
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
  }
  void TearDown() override {
    zmk_close_all_resfiles();
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
    SetScriptRunning(false);
    qvi_SetSilent(0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new resource file in the test folder, open, current and used as the language file.
  int16_t MakeStringFile(const std::vector<std::pair<int16_t, std::vector<std::string>>>& lists,
                         const std::string& name = "strings.LOC") {
    const std::string path = dir_ + name;
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GE(ref, 0) << path;
    for (const auto& [id, items] : lists) {
      addresource(StrList(items), FourCC("STR#"), id, "");
      EXPECT_EQ(ResError(), noErr);
    }
    refnums.lumStrRefNum = ref;
    return ref;
  }

  std::string dir_;
  EnvVar config_{"XDG_CONFIG_HOME"};
  EnvVar dontSend_{"QV_RECORD_DONT_SEND_AUS"};
};

}  // namespace svctest
