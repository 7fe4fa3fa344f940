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
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/probe_module.h"

using namespace replaytest;

namespace {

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
  probetest::ProbeModule probe("replay_probe.so", answers);
  ASSERT_TRUE(probe.ok());
  EXPECT_EQ(probe.title(), "Replay probe");
  EXPECT_EQ(probe.Dispatch(1), 0);
  EXPECT_EQ(probe.Dispatch(9), -1);
  // The post functions it registered go before the module does: nothing may call into it after.
  EXPECT_EQ(qv_ClearPostCommandCallBack("kv_probe"), 0);
  EXPECT_EQ(qv_ClearPostBooleanCallBack("KvSeen"), 0);
  probe.Free();
  // The operations' lines; the last line, the agreement with the run-time replay, needs the time
  // markers that the program's link builder writes and this hand-written part lacks.
  std::string got = probetest::ReadAll(answers);
  const size_t end = got.find("end time");
  ASSERT_NE(end, std::string::npos) << got;
  EXPECT_EQ(got.substr(0, end), probetest::ReadAll(KV_REPLAY_GOLDEN));
  EXPECT_NE(got.find("\npost command 0 boolean 0\n", end), std::string::npos) << got;
  std::remove(answers.c_str());
}
