// Arrange from the Window submenu end to end: the built program plays a script that opens the
// trace settings dialog (window 177) from the Journal menu, moves it somewhere with a
// MOVE_WINDOW line and chooses Arrange (item 1 of the Window submenu at the end of the Windows
// menu). The dialog must then stand at the cascade's first place, (72, 56): the run's screen is
// the same as that of a run whose script moved the dialog there itself before the same Arrange.
#include "app/tests/program_run.h"
#include "platform/png_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr long kTraceSettings = 500L * 65536 + 6;  // Journal menu, "Trace Settings..."
constexpr long kArrange = 210L * 65536 + 1;        // Window submenu, Arrange

class WindowArrangeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-arrange");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  // Opens window 177, moves it to (h, v), arranges; the screen shot of the run's end.
  DecodedPNG ShotAfterArrange(const std::string& name, int h, int v) {
    std::ostringstream s;
    s << "MENU_SELECT " << kTraceSettings << " 0\n"
      << "MOVE_WINDOW 177 " << h << " " << v << "\n"
      << "MENU_SELECT " << kArrange << " 0\n";
    std::ofstream(where_.root + name + ".txt") << s.str();
    const programrun::ProgramRun run = programrun::RunProgram(
        KV_PROGRAM_BINARY, {"-s", where_.root + name + ".txt", "-shot", where_.root + name + ".png"}, where_, {},
        std::chrono::seconds(120));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    DecodedPNG shot;
    std::string error;
    EXPECT_TRUE(ReadPNGFile((where_.root + name + ".png").c_str(), &shot, &error)) << error;
    return shot;
  }
  programrun::PrivateHome where_;
};

TEST_F(WindowArrangeRun, ArrangeFromTheWindowSubmenuPutsTheDialogAtTheCascadesFirstPlace) {
  const DecodedPNG moved = ShotAfterArrange("moved", 300, 200);
  const DecodedPNG placed = ShotAfterArrange("placed", 72, 56);
  ASSERT_GT(moved.width, 0);
  ASSERT_EQ(moved.width, placed.width);
  ASSERT_EQ(moved.height, placed.height);
  EXPECT_TRUE(moved.rgb == placed.rgb) << "window 177 is not where Arrange should have put it";
}

}  // namespace
