// The hole wizard's model in the built program, in a fresh private home: the demo part's
// drilling group is loaded (its bolt circle's six points become the selection), a test plug-in
// adds a spot drill and a 90-degree countersink and describes a drilled hole of the part's drill,
// 0.5 deep with a 0.02 chamfer, proposes and matches its steps, builds one process per step and
// finishes, which presses the CAM palette's Do-It. The part is saved, opened again and the group
// of the new operations loaded, which brings the hole back into the wizard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

// Item 4 of the actions palette (the CAM button) at its centre.
constexpr int kActionsItem4H = 15, kActionsItem4V = 80;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

// The value after `key ` on the record's line that starts with it.
std::string After(const std::string& record, const std::string& key) {
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "<none>";
}

class HoleWizardRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-holewiz");
    ASSERT_FALSE(where_.root.empty());
    // A copy of the program folder with the probe in its Plugins folder.
    const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where_.root, "", &program_);
    ASSERT_TRUE(error.empty()) << error;
    fs::copy_file(KV_TEST_HOLE_PROBE, program_ / "Plugins" / "HoleProbe.so");
    record_ = where_.root + "record.txt";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::string& script) {
    const std::string path = where_.root + "run.txt";
    std::ofstream(path) << script;
    return programrun::RunProgram((program_ / "korvanex").string(), {"-s", path}, where_, {},
                                  std::chrono::minutes(3), {"KV_PLUGIN_RECORD=" + record_});
  }
  programrun::PrivateHome where_;
  fs::path program_;
  std::string record_;
};

TEST_F(HoleWizardRun, ADescribedHoleBecomesOneDrillingPerStepAndComesBackWithItsGroup) {
  const std::string part = where_.root + "hole.ekvx";
  const std::string script =
      "@CMD ERR_LOG \"" + where_.root + "qa.txt\"\n"
      "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
      Click(2, kActionsItem4H, kActionsItem4V) + MenuChoice(4, 12) +
      "// The bolt circle's first drilling: its group and its points.\n"
      "@CMD REDO_OP 4\n"
      "@CMD RUN_PLUGIN 1 CODE 5 \"HoleProbe.so\"\n"
      "SAVE_COPY \"" + part + "\" -1\n"
      "@CMD NO_SAVE_CLOSE\n"
      "OPEN_FILE \"" + part + "\"\n"
      "@CMD RUN_PLUGIN 1 CODE 6 \"HoleProbe.so\"\n"
      "@CMD NO_SAVE_CLOSE\n"
      "@CMD EXIT\n";
  const programrun::ProgramRun run = Run(script);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  const std::string qa = programrun::ReadText(where_.root + "qa.txt");
  ASSERT_NE(After(record, "points"), "<none>") << "the probe did not run\n" << run.output << qa;
  EXPECT_EQ(After(record, "points"), "6") << record;
  // A small chamfered hole whose spot drill is too small to chamfer: spot, drill and chamfer.
  EXPECT_EQ(After(record, "steps"), "0 1 3") << record;
  EXPECT_EQ(After(record, "missing"), "0") << record;
  EXPECT_EQ(After(record, "step 0 tool"), "10");
  EXPECT_EQ(After(record, "step 1 tool"), "3");
  EXPECT_EQ(After(record, "step 3 tool"), "11");
  // 0.5 deep plus the point over 0.25 is 230 % of the diameter: the chip-breaking cycle (5).
  EXPECT_EQ(After(record, "process 1 tool"), "10 cycle 0") << record;
  EXPECT_EQ(After(record, "process 2 tool"), "3 cycle 5") << record;
  EXPECT_EQ(After(record, "process 3 tool"), "11 cycle 0") << record;

  // The Do-It made one operation per process after the demo's three milling operations, each with
  // its step's tool; the demo's two drillings of the group went with their processes.
  EXPECT_EQ(After(record, "op 4 tool"), "10 status 2") << record;
  EXPECT_EQ(After(record, "op 5 tool"), "3 status 2") << record;
  EXPECT_EQ(After(record, "op 6 tool"), "11 status 2") << record;
  EXPECT_EQ(After(record, "op 7 tool"), "<none>") << record;
  EXPECT_EQ(qa.find("Error"), std::string::npos) << qa;

  // Opened again, the group has its hole record and loading it gives the wizard that hole.
  const std::string built = After(record, "hole");
  ASSERT_EQ(built.size(), 544u) << record;
  EXPECT_NE(After(record, "group"), "-1") << record;
  EXPECT_EQ(After(record, "kind"), "1") << record;
  EXPECT_EQ(After(record, "saved"), built) << record;
  EXPECT_EQ(After(record, "current"), built) << record;
}

}  // namespace
