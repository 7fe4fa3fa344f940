// The hole wizard's pages in the built program, driven by a script through the event queue: the
// Features menu's "Hole Wizard..." opens the hole kind page, a second choice makes no second
// wizard, a click on the Drill button makes the drill hole and opens the drill page, which stores
// its first values as the page's defaults in the user's defaults file, and Next on the drill page
// asks for the pattern page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace {

namespace fs = std::filesystem;

// Centres of the Drill button (item 8 of window 179) and of Next (item 1 of window 182), in the
// windows' local coordinates.
constexpr int kDrillH = 53, kDrillV = 103;
constexpr int kNextH = 285, kNextV = 306;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string MenuChoice(int menu, int item) { return "MENU_SELECT " + std::to_string(menu * 65536L + item) + " 0\n"; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HoleWizardPagesRun, TheMenuOpensTheKindPageAndTheDrillButtonTheDrillPage) {
  programrun::PrivateHome where = programrun::MakePrivateHome("kv-holepages");
  ASSERT_FALSE(where.root.empty());
  const std::string path = where.root + "run.txt", qa = where.root + "qa.txt";
  std::ofstream(path) << "@CMD ERR_LOG \"" + qa + "\"\n" + "OPEN_FILE \"samples/demo-mill.ekvx\"\n" +
                             MenuChoice(320, 3) + MenuChoice(320, 3) + Click(179, kDrillH, kDrillV) +
                             Click(182, kNextH, kNextV) + "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(std::string(KV_PROGRAM_DIR) + "/korvanex", {"-s", path}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Only Next on the drill page asks for the page after it, and it does so once.
  const std::string log = programrun::ReadText(qa);
  EXPECT_EQ(Count(log, "The wizard has no page to go to"), 1u) << log << run.output;
  // The drill page stored the first values of an inch part's drill hole as its defaults.
  const std::string sysdef = where.config + "/korvanex/sysdef.rsc";
  const int16_t file = openresfile(sysdef.c_str(), fsRdPerm);
  ASSERT_GT(file, 0) << sysdef;
  UseResFile(file);
  Handle h = Get1Resource(FourCC("EngV"), 182);
  ASSERT_NE(h, nullptr) << "no drill page defaults\n" << log;
  ASSERT_EQ(GetHandleSize(h), 52);
  double diameter = 0, depth = 0, chamfer = 0;
  std::memcpy(&diameter, *h, 8);
  std::memcpy(&depth, *h + 8, 8);
  std::memcpy(&chamfer, *h + 16, 8);
  EXPECT_DOUBLE_EQ(diameter, 0.25);
  EXPECT_DOUBLE_EQ(depth, 1.0);
  EXPECT_DOUBLE_EQ(chamfer, 0.02);
  CloseResFile(file);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
