/*
 * Gives each host test a start-up state of its own and puts the process back afterwards. SetUp
 * makes the folders, points the environment and the program folder at them, then resets the table
 * and the menus. A test next copies in plug-ins, starts the host and compares what the plug-ins
 * wrote to the record file. All of this state belongs to the whole process, so tests in one
 * process have to run one after another.
 */
#pragma once
// A program folder of its own for each test: the test plug-ins copied into its "Plugins/"
// folder, a settings folder and a resource folder beside it, and the plug-in table, the menus
// and the command line as at program start.
#include "platform/menus.h"
#include "platform/os.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "services/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace plugintest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which tests use to mean that no plug-in
// wrote anything.
inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ids are those the tests hand out, including the default range from 6000. A test that uses an
// id beyond them must dispose of its menu itself.
inline void DisposePlugInMenus() {
  auto drop = [](int32_t id) {
    if (MenuHandle m = GetMenuHandle(int16_t(id))) DisposeMenu(m);
  };
  drop(kPlugInsMenuId);
  drop(12);
  drop(150);
  for (int32_t id = 149; id <= 199; ++id) drop(id);
  for (int32_t id = 6000; id <= 6999; ++id) drop(id);
}

class PlugInHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kv_plugin_host_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a folder under the same process id and test name.
    fs::remove_all(root_);
    program_ = root_ / "prog";
    fs::create_directories(program_ / "Plugins");
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "Res");
    // The value is copied because setenv may invalidate the pointer from getenv. The flag tells an
    // unset variable from an empty one, so TearDown can unset it again.
    savedConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    record_ = root_ / "record.txt";
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    SetProgramFolder((program_.string() + "/").c_str());
    OSKSetCommandLine("");
    ResetPlugInTable();
    ResetPlugInMenus();
    InitMenus();
    DisposePlugInMenus();
  }
  void TearDown() override {
    ResetPlugInTable();
    ResetPlugInMenus();
    DisposePlugInMenus();
    InitMenus();
    SetProgramFolder(nullptr);
    OSKSetCommandLine("");
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    unsetenv("KV_PLUGIN_RECORD");
    // With an error code a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Copies test plug-in `name` ("three_entries") into Plugins/<sub>, as `as` when given.
  fs::path AddPlugIn(const std::string& name, const std::string& sub = "", const std::string& as = "") {
    const fs::path folder = program_ / "Plugins" / sub;
    fs::create_directories(folder);
    const fs::path to = folder / (as.empty() ? name + ".so" : as);
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + name + ".so", to, fs::copy_options::overwrite_existing);
    return to;
  }
  std::string Record() const { return ReadText(record_); }
  static std::string ItemText(int16_t menuId, int16_t item) {
    char text[256];
    getmenuitemtext(GetMenuHandle(menuId), item, text);
    return text;
  }
  static int16_t Items(int16_t menuId) { return CountMItems(GetMenuHandle(menuId)); }

  fs::path root_, program_, record_;
  std::string savedConfig_;
  bool hadConfig_ = false;
};

}  // namespace plugintest
