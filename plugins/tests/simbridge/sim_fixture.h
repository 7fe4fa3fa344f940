#pragma once
// A program folder of its own for each test, with a "Plugins/" folder the test fills with the
// stand-in simulation modules, and the module's call record read back line by line.
#include "plugins/simbridge/sim_bridge.h"
#include "services/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace simtest {

namespace fs = std::filesystem;

class SimBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kv_sim_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    plugins_ = root_ / "prog" / "Plugins";
    fs::create_directories(plugins_);
    record_ = root_ / "record.txt";
    setenv("KV_SIM_RECORD", record_.c_str(), 1);
    unsetenv("KV_SIM_ANSWERS");
    unsetenv("KV_SIM_DEFAULTS_PREFS");
    unsetenv("KV_SIM_PART_PREFS");
    SetProgramFolder(((root_ / "prog").string() + "/").c_str());
    ForgetSimSession();
    savedHooks_ = GetSimBridgeHooks();
    SetSimBridgeHooks(SimBridgeHooks{});
  }
  void TearDown() override {
    ForgetSimSession();
    SetSimBridgeHooks(savedHooks_);
    SetProgramFolder(nullptr);
    unsetenv("KV_SIM_RECORD");
    unsetenv("KV_SIM_ANSWERS");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Copies the built variant ("v26", "v25", ...) to rel below the plug-in folder.
  fs::path Place(const std::string& variant, const std::string& rel = "KinemaSim.so") {
    const fs::path to = plugins_ / rel;
    fs::create_directories(to.parent_path());
    fs::copy_file(std::string(KV_TEST_SIM_MODULES) + "sim_" + variant + ".so", to,
                  fs::copy_options::overwrite_existing);
    return to;
  }

  std::vector<std::string> Record() const {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ClearRecord() const { std::ofstream(record_, std::ios::trunc); }

  fs::path root_, plugins_, record_;
  SimBridgeHooks savedHooks_;
};

}  // namespace simtest
