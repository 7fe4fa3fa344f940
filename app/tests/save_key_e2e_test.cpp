// The menu key equivalents end to end: the built program plays scripts in a private home that
// open a copy of the demo part, change it (every operation regenerated) and type Command-S, a
// KEY_DOWN line with the command modifier (Control on this platform). The key saves through the
// File menu's Save: the copy's modification time changes, and the saved part, opened again and
// posted as it is, gives the NC program the untouched demo part gives. The same script with a
// plain "s" leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

class SaveKeyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-savekey");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/demo-mill.ekvx"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A copy of the demo part in folder `name`, under the demo's own file name (the post writes it
  // into the program's title), dated in the past so that a save shows.
  std::string CopyDemo(const std::string& name) {
    fs::create_directories(root_ + name);
    const std::string path = root_ + name + "/demo-mill.ekvx";
    fs::copy_file(program_ + "samples/demo-mill.ekvx", path);
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24 * 365));
    return path;
  }
  int Run(const std::string& name, const std::string& text) {
    const std::string script = root_ + name + ".txt";
    std::ofstream(script) << text;
    const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
    EXPECT_FALSE(run.timedOut) << name;
    return run.exitCode;
  }
  // Opens the part and posts it as it is; the NC program's text. The program is named after the
  // demo's NC file in a folder of its own, as the post writes its name into the text.
  std::string Post(const std::string& part, const std::string& name) {
    fs::create_directories(root_ + name);
    const std::string nc = root_ + name + "/demo-mill.ngc";
    const std::string text = "OPEN_FILE \"" + part + "\"\nPOST_FORMAT \"posts/linuxcnc-mill.post\"\nPOST_PROGRAM \"" +
                             nc + "\"\n@CMD PROCESS_POST 0 COMMENTS 1\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    EXPECT_EQ(Run(name, text), 0) << name;
    return programrun::ReadText(nc);
  }
  std::string root_, program_;
};

TEST_F(SaveKeyRun, CommandSSavesTheChangedPartThroughTheFileMenu) {
  const std::string reference = Post(CopyDemo("reference"), "reference");
  ASSERT_NE(reference.find("(OP 1:"), std::string::npos) << "the demo's operations are posted";
  struct Case {
    const char* name;
    const char* keys;  // the lines after the change
    bool saves;
  };
  const Case cases[] = {
      {"command_s", "KEY_DOWN 115 256\nKEY_UP 115 256\n", true},
      {"plain_s", "KEY_DOWN 115 0\nKEY_UP 115 0\n", false},
  };
  for (const Case& c : cases) {
    const std::string part = CopyDemo(c.name);
    const auto before = fs::last_write_time(part);
    // Closed without saving: only the key can have written the part.
    const std::string script = "OPEN_FILE \"" + part + "\"\n@CMD REDO_ALL_OPS 1\n" + std::string(c.keys) +
                               "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    EXPECT_EQ(Run(c.name, script), 0) << c.name;
    EXPECT_EQ(fs::last_write_time(part) != before, c.saves) << c.name;
    if (c.saves) EXPECT_EQ(Post(part, std::string(c.name) + "_posted"), reference) << c.name;
  }
}

}  // namespace
