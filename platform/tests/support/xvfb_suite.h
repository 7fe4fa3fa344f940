#pragma once
// A test suite with an X server of its own (x_test_display.h), started before the suite's first
// test and ended after its last. A suite's SetUp calls XvfbSuite::SetUp() first and returns when
// that skipped or failed (IsSkipped() || HasFatalFailure()): the test skips when Xvfb is not
// installed and fails with the server's own error output when the server did not start.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"

namespace xtest {

class XvfbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (FindXvfb().empty()) return;
    server_ = new XvfbServer;
    std::string error;
    started_ = server_->Start(&error);
    startError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete startError_;
    startError_ = nullptr;
    started_ = false;
  }
  void SetUp() override {
    if (server_ == nullptr) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    ASSERT_TRUE(started_) << *startError_;
  }

  // Null when Xvfb is not installed.
  static inline XvfbServer* server_ = nullptr;
  static inline bool started_ = false;
  static inline std::string* startError_ = nullptr;
};

}  // namespace xtest
