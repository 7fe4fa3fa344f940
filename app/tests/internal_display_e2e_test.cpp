// The display side of the internal interface in the built program: a script opens the demo part
// and runs the test module "display_probe.so", which reads and writes the view record, switches
// the active viewport set and reads it back by its UUID, and gives line 1 of the current
// workgroup the user colour green; the run ends with -shot. What the module is answered equals a
// golden file written from the interface's documented answers; the shot of the geometry window
// shows green where a run without the module shows none (the oracle is the colour the module
// wrote), and is kept as a golden image (app/tests/data/internal_display_line1.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

// The geometry window's content in a shot: 800 x 600 under the menu bar (20) and the toolbar (26).
constexpr int kGeoLeft = 0, kGeoTop = 46, kGeoWidth = 800, kGeoHeight = 600;

// Pixels of a clear green: green at least 60 above both other channels.
int CountGreen(const DecodedPNG& image) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    n += g >= r + 60 && g >= b + 60;
  }
  return n;
}

class InternalDisplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.where.root.empty());
    root_ = folder_.where.root;
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx")) << "the demo part";
    const std::string error =
        programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"display_probe.so"}, root_, &program_);
    ASSERT_TRUE(error.empty()) << error;
  }
  // The geometry window of the run's shot; with the module run once the part is open.
  void Shoot(const std::string& name, bool probe, DecodedPNG* geo, std::string* answers) {
    const std::string script = root_ + name + ".txt";
    std::ofstream out(script);
    out << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
    if (probe) out << "@CMD RUN_PLUGIN 1 \"display_probe.so\" 1\n";
    out << "@CMD EXIT\n";
    out.close();
    const std::string path = root_ + name + ".png", record = root_ + name + ".answers.txt";
    const programrun::ProgramRun run =
        programrun::RunProgram((program_ / "korvanex").string(), {"-s", script, "-shot", path},
                               programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2),
                               {"KV_PLUGIN_RECORD=" + record});
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    *answers = programrun::ReadText(record);
    DecodedPNG shot;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path.c_str(), &shot, &error)) << error;
    *geo = shottest::Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
    ASSERT_EQ(geo->width, kGeoWidth) << "the shot is smaller than the geometry window";
  }
  programrun::ScopedRunFolder folder_{"kv-internal-display"};
  std::string root_;
  fs::path program_;
};

TEST_F(InternalDisplayRun, TheModulesViewSetAndColourCallsAnswerAndShow) {
  DecodedPNG plain, green;
  std::string none, answers;
  Shoot("plain", false, &plain, &none);
  ASSERT_FALSE(HasFatalFailure());
  Shoot("probe", true, &green, &answers);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(answers, programrun::ReadText(KV_APP_TEST_DATA "/internal_display_answers.txt"));
  EXPECT_EQ(CountGreen(plain), 0) << "the demo part shows no green of its own";
  EXPECT_GT(CountGreen(green), 20) << "line 1 in the module's green";

  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/internal_display_line1.png";
  if (std::getenv("KV_UPDATE_GOLDEN"))
    WriteRGBAsPNGFile(goldenPath.c_str(), green.width, green.height, green.rgb.data());
  DecodedPNG golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(green.width == golden.width && green.height == golden.height && green.rgb == golden.rgb)
      << "the geometry window differs from " << goldenPath;
}

}  // namespace
