// The attribute colour display end to end: the built program plays a script that opens the
// block part (samples/block-mm.ekvx), runs the test module "attr_tagger.so", which through the
// program's UATR functions defines the user colour attribute "Face colour" (blue in the global
// table) and writes red onto the block's top face and green onto its other faces, each as the
// face's own value, and clicks item 21 of the display-options toolbar (window 121); the run ends
// with -shot. The click goes from the normal colours to the colour mode (the part has no
// feature, so the feature mode is passed over).
//
// The oracle is what the module wrote: the part's saved view looks down on the block, and in the
// colour mode the top face shows in shades of its red, with nothing left in the block's bluish
// stock colour or the table's blue; without the click the block shows in its stock colour and
// no red or green appears. The geometry window of the colour run is also kept as a
// golden image (app/tests/data/attr_colour_block.png).
//
// A part saved after the module's writes keeps them: opened again in a second run, the module
// finds red on the top face and green on the others as their own values (it only defines the
// attribute in the global table again, as the attribute manager does after loading), the click
// on item 21 shows the same picture as the first run, and the display gives each face its
// colour.
//
// A further script plays an import's mapping: the module puts the modeller's colour attribute
// "ZOV/TYSA_COLOUR" (red on the top face, green on the five others) onto the block, maps it with
// a feature per colour and lists the features made in the run's QA log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "platform/png_codec.h"

namespace {

namespace fs = std::filesystem;

// Item 21 as the toolbar lays it out, from 312 to 332 across and 3 to 23 down in window 121 (the
// shot shows its picture at 373 to 393, the window starting at 61): a press in its upper three
// quarters is a click (lower down it is a long press, which shows the menu of modes).
constexpr int kItem21H = 322, kItem21V = 8;
// The geometry window's content in a shot: 800 x 600 at the screen's left edge, under the menu
// bar (20) and the toolbar (26).
constexpr int kGeoLeft = 0, kGeoTop = 46, kGeoWidth = 800, kGeoHeight = 600;

struct Tally {
  int red = 0, green = 0, blue = 0;
  int pale = 0;  // light pixels of no clear hue
};

// Pixels of a clear hue: one channel at least 20 above both others (the shading lightens a
// colour towards white, so a lit face of pure red is a pale red).
Tally CountHues(const DecodedPNG& image) {
  Tally t;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    if (r >= g + 20 && r >= b + 20) ++t.red;
    if (g >= r + 20 && g >= b + 20) ++t.green;
    if (b >= r + 20 && b >= g + 20) ++t.blue;
    if (std::min({r, g, b}) > 150 && std::max({r, g, b}) - std::min({r, g, b}) < 20) ++t.pale;
  }
  return t;
}

class AttrColourDisplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.where.root.empty());
    root_ = folder_.where.root;
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/block-mm.ekvx")) << "the block part";
    const std::string error =
        programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"attr_tagger.so"}, root_, &program_);
    ASSERT_TRUE(error.empty()) << error;
  }

  // The geometry window of the run's shot; click: item 21 is clicked once the part is open.
  void Shoot(const std::string& name, bool click, DecodedPNG* geo) {
    const std::string script = root_ + name + ".txt";
    std::ofstream out(script);
    // The view palette and the tool list float over the geometry window: the user moves them
    // aside first.
    out << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"samples/block-mm.ekvx\"\n"
        << "@CMD RUN_PLUGIN 1 \"attr_tagger.so\" 1\n";
    if (click) {
      const std::string at = std::to_string(kItem21H) + " " + std::to_string(kItem21V);
      out << "MOUSE_DOWN 121 " << at << " 0 0\nMOUSE_UP 121 " << at << " 0 0\n";
    }
    out << "@CMD EXIT\n";
    out.close();
    const std::string path = root_ + name + ".png";
    const std::string answers = root_ + name + ".answers.txt";
    const programrun::ProgramRun run =
        programrun::RunProgram((program_ / "korvanex").string(), {"-s", script, "-shot", path},
                               programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2),
                               {"KV_PLUGIN_RECORD=" + answers});
    // The module's writes: the definition, then one top face and five others.
    const std::string wrote = programrun::ReadText(answers);
    EXPECT_EQ(wrote.rfind("define rc=0\n", 0), 0u) << wrote;
    size_t top = 0, sides = 0;
    for (const std::string& line : programrun::Lines(wrote)) {
      top += line == "solid 1 face top red rc=0";
      sides += line == "solid 1 face green rc=0";
    }
    EXPECT_EQ(top, 1u) << wrote;
    EXPECT_EQ(sides, 5u) << wrote;
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    DecodedPNG shot;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path.c_str(), &shot, &error)) << error;
    *geo = shottest::Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
    ASSERT_EQ(geo->width, kGeoWidth) << "the shot is smaller than the geometry window";
  }

  programrun::ScopedRunFolder folder_{"kv-attrcolour"};
  std::string root_;
  fs::path program_;
};

TEST_F(AttrColourDisplayRun, AClickOnItem21DrawsTheFacesInTheirAttributeColours) {
  DecodedPNG normal, coloured;
  Shoot("normal", false, &normal);
  ASSERT_FALSE(HasFatalFailure());
  Shoot("colours", true, &coloured);
  ASSERT_FALSE(HasFatalFailure());

  const Tally before = CountHues(normal), after = CountHues(coloured);
  // The part's saved view looks down on the block: its top face covers most of the window.
  EXPECT_EQ(before.red, 0) << "the normal colours show no attribute colour";
  EXPECT_EQ(before.green, 0);
  // A part solid takes the part solids' other colour (kind 4) while item 12 is off, as the
  // OpenGL drawing shows it: a pale grey, lit, of no clear hue.
  EXPECT_EQ(before.blue, 0);
  EXPECT_GT(before.pale, 100000) << "the block in the part solids' colour";
  EXPECT_GT(after.red, 100000) << "the top face in its own red";
  EXPECT_EQ(after.blue, 0) << "neither the stock colour nor the table's own value is left";

  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/attr_colour_block.png";
  if (std::getenv("KV_UPDATE_GOLDEN"))
    WriteRGBAsPNGFile(goldenPath.c_str(), coloured.width, coloured.height, coloured.rgb.data());
  DecodedPNG golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(coloured.width == golden.width && coloured.height == golden.height && coloured.rgb == golden.rgb)
      << "the geometry window differs from " << goldenPath;
}

TEST_F(AttrColourDisplayRun, APartSavedWithFaceColoursShowsThemAfterOpening) {
  const std::string saved = root_ + "coloured.ekvx";
  const std::string writeScript = root_ + "write.txt", writeAnswers = root_ + "write.answers.txt";
  std::ofstream(writeScript) << "OPEN_FILE \"samples/block-mm.ekvx\"\n@CMD RUN_PLUGIN 1 \"attr_tagger.so\" 1\n"
                             << "SAVE_AS \"" << saved << "\"\n@CMD EXIT\n";
  const programrun::ProgramRun write =
      programrun::RunProgram((program_ / "korvanex").string(), {"-s", writeScript}, programrun::PrivateHomeAt(root_),
                             {}, std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + writeAnswers});
  ASSERT_FALSE(write.timedOut);
  ASSERT_EQ(write.exitCode, 0) << write.output;
  const std::string wrote = programrun::ReadText(writeAnswers);
  ASSERT_NE(wrote.find("solid 1 face top red rc=0\n"), std::string::npos) << wrote;
  ASSERT_TRUE(fs::exists(saved)) << write.output;

  const std::string script = root_ + "reopen.txt", answers = root_ + "reopen.answers.txt";
  const std::string shotPath = root_ + "reopen.png";
  const std::string at = std::to_string(kItem21H) + " " + std::to_string(kItem21V);
  std::ofstream(script) << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"" << saved << "\"\n"
                        << "@CMD RUN_PLUGIN 1 \"attr_tagger.so\" 4\n"
                        << "MOUSE_DOWN 121 " << at << " 0 0\nMOUSE_UP 121 " << at << " 0 0\n"
                        << "@CMD RUN_PLUGIN 1 \"attr_tagger.so\" 5\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram((program_ / "korvanex").string(), {"-s", script, "-shot", shotPath},
                             programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2),
                             {"KV_PLUGIN_RECORD=" + answers});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The oracle is what the first run wrote: red on the one top face, green on the five others.
  const std::string read = programrun::ReadText(answers);
  std::map<std::string, int> lines;
  for (const std::string& line : programrun::Lines(read)) ++lines[line];
  EXPECT_EQ(lines["define again rc=0"], 1) << read;
  EXPECT_EQ(lines["solid 1 face top reads red"], 1) << read;
  EXPECT_EQ(lines["solid 1 face side reads green"], 5) << read;
  EXPECT_EQ(lines["display mode 2"], 1) << read;
  EXPECT_EQ(lines["colour table :Attr-Color:1: 2 values on 6 carriers"], 1) << read;
  EXPECT_EQ(lines["solid 1 face top shows 1.00 0.00 0.00 rc=0"], 1) << read;
  EXPECT_EQ(lines["solid 1 face side shows 0.00 1.00 0.00 rc=0"], 5) << read;

  DecodedPNG shot;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shotPath.c_str(), &shot, &error)) << error;
  const DecodedPNG geo = shottest::Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
  ASSERT_EQ(geo.width, kGeoWidth);
  const Tally t = CountHues(geo);
  EXPECT_GT(t.red, 100000) << "the top face in its own red";
  EXPECT_EQ(t.blue, 0) << "neither the stock colour nor the table's own value is left";
  DecodedPNG golden;
  ASSERT_TRUE(ReadPNGFile((std::string(KV_APP_TEST_DATA) + "/attr_colour_block.png").c_str(), &golden, &error))
      << error;
  EXPECT_TRUE(geo.width == golden.width && geo.height == golden.height && geo.rgb == golden.rgb)
      << "the reopened part is drawn as the part the colours were written in";
}

TEST_F(AttrColourDisplayRun, TheModellersColourAttributeBecomesOneFeaturePerColour) {
  const std::string script = root_ + "map.txt", qa = root_ + "map.qa.txt", answers = root_ + "map.answers.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << qa << "\"\nOPEN_FILE \"samples/block-mm.ekvx\"\n"
                        << "@CMD RUN_PLUGIN 1 \"attr_tagger.so\" 3\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram((program_ / "korvanex").string(), {"-s", script}, programrun::PrivateHomeAt(root_), {},
                             std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + answers});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), "map rc=0\n");
  // Two distinct values, numbered in the order the walk meets them: whichever comes first, the
  // red feature holds the top face and the green one the five sides, each in its own colour.
  std::set<std::string> features;
  for (const std::string& line : programrun::Lines(programrun::ReadText(qa)))
    if (line.rfind("Feature ", 0) == 0) features.insert(line.substr(line.find(':')));
  const std::set<std::string> expected = {": colour 1.00 0.00 0.00, faces 1", ": colour 0.00 1.00 0.00, faces 5"};
  EXPECT_EQ(features, expected) << programrun::ReadText(qa);
  const std::string log = programrun::ReadText(qa);
  EXPECT_NE(log.find("Feature \"Colour 1\""), std::string::npos) << log;
  EXPECT_NE(log.find("Feature \"Colour 2\""), std::string::npos) << log;
  EXPECT_EQ(log.find("Colour 3"), std::string::npos) << log;
}

}  // namespace
