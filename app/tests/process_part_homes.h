#pragma once
// The view part with its listed process file ("with-process"), made once for a test in a
// private home, and for every program run a private home of its own holding copies of both:
// runs side by side never share a part file or defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/program_run.h"

namespace processpart {

class ProcessPartHomes : public ::testing::Test {
 protected:
  explicit ProcessPartHomes(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    made_ = programrun::MakePrivateHome(prefix_);
    ASSERT_FALSE(made_.root.empty());
    const programrun::ProgramRun made =
        programrun::RunProgram(KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, made_.root + "part.kvx", "with-process"}, made_,
                               {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_TRUE(std::filesystem::exists(made_.root + "part.eprc2"));
  }
  void TearDown() override {
    std::error_code ec;
    for (const programrun::PrivateHome& h : homes_) std::filesystem::remove_all(h.root, ec);
    if (!made_.root.empty()) std::filesystem::remove_all(made_.root, ec);
  }
  programrun::PrivateHome Home() {
    homes_.push_back(programrun::MakePrivateHome(prefix_));
    const programrun::PrivateHome& h = homes_.back();
    std::error_code ec;
    for (const char* f : {"part.kvx", "part.eprc2"}) std::filesystem::copy_file(made_.root + f, h.root + f, ec);
    return h;
  }

  std::string prefix_;
  programrun::PrivateHome made_;
  std::vector<programrun::PrivateHome> homes_;
};

}  // namespace processpart
