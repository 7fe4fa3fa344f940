// The built program and the desktop: a running instance asked by a second `korvanex -dde PART`
// to open a part whose path holds blanks, the part type registered in the instance's private
// home, and `-dde` without a running instance starting the run with the part as its document.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;

bool AnySocketIn(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind("instance-", 0) == 0) return true;
  return false;
}

class DDEProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-dde");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::PrivateHome where_;
};

TEST_F(DDEProgram, ASecondRunHandsThePartToTheRunningOne) {
  const std::string part = where_.root + "My parts/gone.ekvx";  // its folder is not there
  ProgramRun client;
  bool sawSocket = false;
  const ProgramRun instance = programrun::RunProgram(
      KV_PROGRAM_BINARY, {}, where_,
      [&](pid_t pid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(sawSocket = AnySocketIn(where_.runtime + "/korvanex")) && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The client shares the runtime folder and the home, with an output file of its own.
        programrun::PrivateHome second = where_;
        second.root = where_.root + "client/";
        fs::create_directories(second.root);
        if (sawSocket) client = programrun::RunProgram(KV_PROGRAM_BINARY, {"-dde", part}, second, {}, std::chrono::seconds(60));
        // The instance takes the command at its next idle pass; then it is ended.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        kill(pid, SIGTERM);
      },
      std::chrono::seconds(120));
  ASSERT_TRUE(sawSocket) << instance.output;
  EXPECT_EQ(client.exitCode, 0) << client.output;
  // The running program tried the part by its whole path, blanks and all.
  EXPECT_NE(instance.output.find("'" + part + "' could not be opened"), std::string::npos) << instance.output;
  // It registered the part type for the desktop in its home, with our icon.
  const std::string data = where_.home + "/.local/share/";
  const std::string entry = programrun::ReadText(data + "applications/korvanex.desktop");
  EXPECT_NE(entry.find("Exec=" + std::string(KV_PROGRAM_BINARY) + " -dde %f\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::exists(data + "mime/packages/korvanex-document.xml"));
  EXPECT_TRUE(fs::exists(data + "icons/hicolor/48x48/mimetypes/application-x-korvanex-document.png"));
  EXPECT_NE(programrun::ReadText(where_.config + "/mimeapps.list").find("application/x-korvanex-document=korvanex.desktop"),
            std::string::npos);
}

TEST_F(DDEProgram, WithoutARunningProgramTheRunStartsWithThePart) {
  // A picture run names the part only through -dde: the part read is the one handed over.
  const std::string png = where_.root + "out.png";
  const ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-png", png, "-dde", std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"},
                                                where_, {}, std::chrono::seconds(120));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(png)) << run.output;
}

}  // namespace
