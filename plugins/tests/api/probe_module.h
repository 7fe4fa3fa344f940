#pragma once
// A C test plug-in loaded as the program loads one, for the tests that drive it through its own
// entries: the record file it writes its answers to is named by KV_PLUGIN_RECORD while it is
// loaded, its init entry gives its title, and dispatch runs one of its scenarios.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/modules.h"

namespace probetest {

// The whole text of a record or golden file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProbeModule {
 public:
  // Loads KV_TEST_PLUGIN_DIR/file with the record at record; a load or init that fails is a
  // test failure and leaves ok() false.
  ProbeModule(const std::string& file, const std::string& record) {
    setenv("KV_PLUGIN_RECORD", record.c_str(), 1);
    module_ = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + file);
    if (!module_) {
      ADD_FAILURE() << file << ": " << LastModuleError();
      return;
    }
    auto init = ModuleEntry<int32_t (*)(char*)>(module_, "init_plugin");
    dispatch_ = ModuleEntry<int32_t (*)(int32_t)>(module_, "dispatch");
    if (!init || !dispatch_) {
      ADD_FAILURE() << file << ": no init_plugin or dispatch entry";
      return;
    }
    char title[256] = {};
    const int32_t rc = init(title);
    EXPECT_EQ(rc, 0) << file << ": init_plugin";
    title_ = title;
    ok_ = rc == 0;
  }
  ~ProbeModule() { Free(); }
  ProbeModule(const ProbeModule&) = delete;
  ProbeModule& operator=(const ProbeModule&) = delete;

  bool ok() const { return ok_; }
  const std::string& title() const { return title_; }
  int32_t Dispatch(int32_t code) const { return dispatch_ ? dispatch_(code) : -99; }
  // Unloads the module (its record complete) and clears KV_PLUGIN_RECORD; done once.
  void Free() {
    if (module_) FreeModule(module_);
    module_ = nullptr;
    dispatch_ = nullptr;
    unsetenv("KV_PLUGIN_RECORD");
  }

 private:
  ModuleRef module_ = nullptr;
  int32_t (*dispatch_)(int32_t) = nullptr;
  std::string title_;
  bool ok_ = false;
};

}  // namespace probetest
