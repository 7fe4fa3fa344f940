// Views, interface services and the cut-part render as a plug-in drives them in the built
// program: a script opens the demo part and runs the plug-in "ui_probe.so" with its commands 1
// (the view), 2 (progress, handle map, formatting), 3 (the tile lists with the tile events they
// raise), 4 and 5 (file, idle and draw procedures registered, the part saved under a new name
// between them, and what the file and draw procedures heard) and 6 (the render played through over a stock block the
// plug-in sets); the close at the end raises the file row the plug-in left registered. The answer file
// equals the golden file; the render's lines say that the uncut stock is the block's volume and
// the cut one smaller, and that every operation was started and ended once, in program order
// (the demo part's five operations).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(UiProbeProgram, APlugInDrivesTheViewTheServicesAndTheRender) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder folder("kv-ui-probe");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt";
  std::ostringstream script;
  script << "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
  for (int code : {1, 2, 3, 4}) script << "@CMD RUN_PLUGIN 1 \"ui_probe.so\" " << code << "\n";
  // The procedures command 4 registered hear the part saved under a new name.
  script << "SAVE_AS \"" << where.root << "probe-saved.ekvx\"\n";
  for (int code : {5, 6}) script << "@CMD RUN_PLUGIN 1 \"ui_probe.so\" " << code << "\n";
  script << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "ui_probe.so", where,
                                                            script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> got = programrun::Lines(programrun::ReadText(answers));
  const std::vector<std::string> want = programrun::Lines(programrun::ReadText(KV_APP_TEST_DATA "/ui_probe_answers.txt"));
  // The two volumes' figures depend on the raster's pixels and are left out; the lines that
  // compare them with the block's volume and with each other stay.
  auto withoutVolumes = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
      if (l.rfind("volumes ", 0) != 0) kept.push_back(l);
    return kept;
  };
  EXPECT_EQ(withoutVolumes(got), withoutVolumes(want)) << programrun::ReadText(answers) << run.output;
  // Each operation once at its start and once at its end, in program order.
  std::vector<int> starts, ends;
  for (const std::string& l : got) {
    if (l.rfind("operation start ", 0) == 0) starts.push_back(std::stoi(l.substr(16)));
    if (l.rfind("operation end ", 0) == 0) ends.push_back(std::stoi(l.substr(14)));
  }
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts, ends);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i - 1], starts[i]);
  // Two contours, the pocket and the two drillings of the demo part.
  EXPECT_EQ(starts.size(), 5u);
}

}  // namespace
