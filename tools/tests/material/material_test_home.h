#pragma once
// A private home for a material database test: a temporary folder whose "config" is the run's
// XDG_CONFIG_HOME (the database file lives below it) and a user defaults file of its own, which
// the program's defaults calls find through refnums. Open in SetUp, Close in TearDown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "services/res_access.h"

namespace materialtest {

class TestHome {
 public:
  // A failure is fatal to the calling test (check HasFatalFailure when more set-up follows).
  void Open(const char* prefix) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::path(::testing::TempDir()) / (std::string(prefix) + "XXXXXX")).string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
    fs::create_directories(dir_ + "config/korvanex");
    createresfile((dir_ + "user_prefs.rsc").c_str());
    user_ = openresfile((dir_ + "user_prefs.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(user_, 0);
    refnums.userDefaultsRefNum = user_;
  }
  void Close() {
    if (user_ > 0) CloseResFile(user_);
    user_ = -1;
    refnums.userDefaultsRefNum = -1;
    if (hadConfig_) setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  int16_t user() const { return user_; }

 private:
  std::string dir_;
  int16_t user_ = -1;
  bool hadConfig_ = false;
  std::string savedConfig_;
};

}  // namespace materialtest
