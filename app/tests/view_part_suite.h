// The picture tests' common suite: the view test part is made once, by make_view_part in a
// private home of the suite's own, before its tests, and the home is removed after them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/png_codec.h"

class ViewPartSuite : public ::testing::Test {
 protected:
  // Makes `part` in a fresh private home named after `tag`; `kind` is make_view_part's mode
  // ("annotated", "with-ops", ...), empty for the plain part.
  static void MakeViewPart(const char* tag, const std::string& part, const std::string& kind) {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome(tag);
    ASSERT_FALSE(fresh.root.empty());
    root_ = new std::string(fresh.root);
    std::vector<std::string> args{KV_PROGRAM_DIR, *root_ + part};
    if (!kind.empty()) args.push_back(kind);
    const programrun::ProgramRun made =
        programrun::RunProgram(KV_MAKE_VIEW_PART, args, Where(), {}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (root_) std::filesystem::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }
  // Runs the program on the part and reads the picture and the logged stock volume.
  static void RenderCutPart(const std::vector<std::string>& extra, const std::string& out,
                            DecodedPNG* img, double* volume) {
    std::vector<std::string> args{"-png", out, "-render", "-size", "400x400"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(*root_ + "part.kvx");
    ReadCutPart(programrun::RunProgram(KV_PROGRAM_BINARY, args, Where(), {}, std::chrono::minutes(2)), out, img,
                volume);
  }
  // The same render with the lathe section state (0 to 2) set as the user sets it, through
  // make_view_part's "render-cut".
  static void RenderCutPartInSection(int state, const std::string& out, DecodedPNG* img, double* volume) {
    const std::vector<std::string> args{KV_PROGRAM_DIR, "render-cut", *root_ + "part.kvx", out, std::to_string(state)};
    ReadCutPart(programrun::RunProgram(KV_MAKE_VIEW_PART, args, Where(), {}, std::chrono::minutes(2)), out, img,
                volume);
  }
  // The picture of a render run and the stock volume it logged.
  static void ReadCutPart(const programrun::ProgramRun& run, const std::string& out, DecodedPNG* img,
                          double* volume) {
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(out.c_str(), img, &error)) << error;
    const std::string key = "stock volume of work piece 1: ";
    const size_t at = run.output.find(key);
    ASSERT_NE(at, std::string::npos) << run.output;
    *volume = std::atof(run.output.c_str() + at + key.size());
  }
  static programrun::PrivateHome Where() { return programrun::PrivateHomeAt(*root_); }
  static inline std::string* root_ = nullptr;
};
