// A plug-in replays a hand-written two-operation part through the exported iterator functions
// alone: per operation its positions on the toolpath under a length limit, their first and last
// points and the run time, against a golden file worked out from the toolpath's geometry and
// feed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/tests/progitr/replay_test_support.h"
#include "platform/modules.h"

using namespace replaytest;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReplayProbe : public ReplayTest {};

}  // namespace

TEST_F(ReplayProbe, APlugInReplaysThePartThroughTheExportsAlone) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  // Two unit lines, then one line of length 2, with one tool (no tool change takes time): the
  // limit of 0.25 cuts them into 8 steps each, and at the feed of 20 each operation takes 0.1
  // minute of cutting while the rapids between them take none.
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -1}, {1, 0, -1}), Move(kFeatLine, {1, 0, -1}, {1, 1, -1})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -2}, {2, 0, -2})});

  const std::string answers = testing::TempDir() + "replay_probe_answers.txt";
  std::remove(answers.c_str());
  setenv("KV_PLUGIN_RECORD", answers.c_str(), 1);
  ModuleRef module = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + "replay_probe.so");
  ASSERT_NE(module, nullptr) << LastModuleError();
  auto init = ModuleEntry<int32_t (*)(char*)>(module, "init_plugin");
  auto dispatch = ModuleEntry<int32_t (*)(int32_t)>(module, "dispatch");
  ASSERT_NE(init, nullptr);
  ASSERT_NE(dispatch, nullptr);
  char title[256] = {};
  ASSERT_EQ(init(title), 0);
  EXPECT_STREQ(title, "Replay probe");
  EXPECT_EQ(dispatch(1), 0);
  EXPECT_EQ(dispatch(9), -1);
  FreeModule(module);
  unsetenv("KV_PLUGIN_RECORD");
  // The operations' lines; the last line, the agreement with the run-time replay, needs the time
  // markers that the program's link builder writes and this hand-written part lacks.
  std::string got = ReadAll(answers);
  const size_t end = got.find("end time");
  ASSERT_NE(end, std::string::npos) << got;
  EXPECT_EQ(got.substr(0, end), ReadAll(KV_REPLAY_GOLDEN));
  std::remove(answers.c_str());
}
