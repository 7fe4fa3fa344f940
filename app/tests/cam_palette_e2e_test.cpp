// The CAM palette end to end: the built program plays a copy of the demo script in a private
// home, and a click on the palette's first Do-It button (window 13, item 1's centre) reaches the
// Do-It. The demo part has no stock, so the Do-It refuses with the stock alert and changes
// nothing: the NC file posted after it is the demo's own, byte for byte, and LinuxCNC's
// interpreter reads it with the demo's tool table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

// Item 1 of dialog 44 is {2, 334, 34, 404}: the palette's width is the dialog's while it has no
// custom tiles.
constexpr int kItem1H = 369, kItem1V = 18;

class CamPaletteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-campal");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo.txt"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The demo with its outputs in folder `name` (the NC file keeps the demo's file name, which
  // the post writes into the program's title) and `afterOpen` put before its REDO_ALL_OPS line
  // or, with `replace`, in its place.
  std::string DemoCopy(const std::string& name, const std::string& lines, bool replace) {
    fs::create_directories(root_ + name);
    std::string text = programrun::ReadText(program_ + "samples/demo.txt");
    text = std::regex_replace(text, std::regex("samples/out/QA_Log.txt"), root_ + name + "/qa.txt");
    text = std::regex_replace(text, std::regex("samples/out/demo-mill.ngc"), root_ + name + "/demo-mill.ngc");
    const size_t redo = text.find("@CMD REDO_ALL_OPS");
    EXPECT_NE(redo, std::string::npos);
    if (replace)
      text.replace(redo, text.find('\n', redo) - redo + 1, lines);
    else
      text.insert(text.find('\n', redo) + 1, lines);
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  programrun::ProgramRun Run(const std::string& script) {
    const programrun::PrivateHome where = programrun::PrivateHomeAt(root_);
    programrun::ProgramRun run =
        programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script}, where, {}, std::chrono::minutes(2));
    if (run.timedOut) ADD_FAILURE() << "the run did not end within two minutes";
    return run;
  }

  static int Interpret(const std::string& nc, std::string* out) {
    const std::string cmd = "RS274_ROOT=\"${RS274_ROOT:-" + std::string(KV_SCRIPTS_DIR) + "/../build/rs274}\" '" +
                            std::string(KV_SCRIPTS_DIR) + "/rs274.sh' -t '" + std::string(KV_PROGRAM_DIR) +
                            "/samples/demo-mill.tbl' '" + nc + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string root_, program_;
};

std::string DoItClick() {
  return "MOUSE_DOWN 13 " + std::to_string(kItem1H) + " " + std::to_string(kItem1V) + " 0 0\n" +
         "MOUSE_UP 13 " + std::to_string(kItem1H) + " " + std::to_string(kItem1V) + " 0 0\n";
}

TEST_F(CamPaletteRun, TheDoItClickReachesTheRunAndAPartWithoutStockPostsTheDemosProgram) {
  const programrun::ProgramRun demo = Run(DemoCopy("demo", "@CMD REDO_ALL_OPS 1\n", true));
  ASSERT_EQ(demo.exitCode, 0) << demo.output;
  // The redo shows the palette (the actions palette's item 4); Select All takes the processes,
  // and each click on the Do-It button is refused by the stock check.
  const std::string lines = "MENU_SELECT " + std::to_string(3L * 65536 + 9) + " 0\n" + DoItClick() + DoItClick();
  const programrun::ProgramRun run = Run(DemoCopy("palette", lines, false));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = programrun::ReadText(root_ + "palette/qa.txt");
  EXPECT_EQ(qa.find("MOUSE_DOWN for window 13"), std::string::npos) << qa;
  size_t refusals = 0;
  for (size_t at = qa.find("The stock has no size"); at != std::string::npos; at = qa.find("The stock has no size", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2u) << qa;
  const std::string expected = programrun::ReadText(root_ + "demo/demo-mill.ngc");
  const std::string posted = programrun::ReadText(root_ + "palette/demo-mill.ngc");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(posted, expected);
  std::string out;
  const int status = Interpret(root_ + "palette/demo-mill.ngc", &out);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
