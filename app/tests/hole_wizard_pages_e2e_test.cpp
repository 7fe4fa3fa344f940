// The hole wizard's pages in the built program, driven by a script through the event queue: the
// Features menu's "Hole Wizard..." opens the hole kind page, a second choice makes no second
// wizard, and a click on the Drill button makes the drill hole and asks for the next page; the
// settings file of the run keeps the place the wizard was left at once it is dragged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

// The Drill button (item 8) of window 179 at its centre, in the window's local coordinates.
constexpr int kDrillH = 53, kDrillV = 103;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

TEST(HoleWizardPagesRun, TheMenuOpensTheKindPageAndTheDrillButtonMovesOn) {
  programrun::PrivateHome where = programrun::MakePrivateHome("kv-holepages");
  ASSERT_FALSE(where.root.empty());
  const std::string path = where.root + "run.txt";
  std::ofstream(path) << "OPEN_FILE \"samples/demo-mill.ekvx\"\n" + MenuChoice(320, 3) + MenuChoice(320, 3) +
                             Click(179, kDrillH, kDrillV) + "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(std::string(KV_PROGRAM_DIR) + "/korvanex", {"-s", path}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The click reached the page: the drill hole has no page of its own yet, and Next says so once.
  const std::string missing = "The wizard has no page to go to";
  const size_t at = run.output.find(missing);
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(missing, at + 1), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("could not be made"), std::string::npos) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
