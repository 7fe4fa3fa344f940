// The instance socket: the ready status other programs ask for, and the part hand-over.
#include "app/instance_socket.h"

#include "app_test_support.h"

#include <sys/stat.h>

#include <fstream>

#include <string>

namespace apptest {
namespace {

class InstanceSocketTest : public AppTest {};

TEST_F(InstanceSocketTest, ReadyStatusAnswersZeroUntilStartUpEndsThenOne) {
  ASSERT_TRUE(OpenInstanceSocket());
  const std::string path = GetInstanceSocketPath();
  EXPECT_EQ(path.rfind(root_ + "run/korvanex/instance-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);  // the user's own

  EXPECT_EQ(QueryInstanceSocket(path, "LMNRM_GETREADYSTATUS"), "0");
  ProcessDeferredDocumentRequest();
  EXPECT_EQ(QueryInstanceSocket(path, "LMNRM_GETREADYSTATUS"), "1");
  EXPECT_EQ(QueryInstanceSocket(path, "SOMETHING_ELSE"), "-1");

  CloseInstanceSocket();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(QueryInstanceSocket(path, "LMNRM_GETREADYSTATUS"), "");
}

TEST_F(InstanceSocketTest, HandOverRequestBecomesTheMainWindowsMessage) {
  ASSERT_TRUE(OpenInstanceSocket());
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(QueryInstanceSocket(GetInstanceSocketPath(), "1025"), "0");
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, kHighLevelEvent);
  EXPECT_EQ(e.message, intptr_t(kMsgPartHandover));
}

std::string gHandedOver;
std::string gAnswer;
int gPasses = 0;

// A second instance at the run's first idle pass: it asks for the ready status and hands its
// part over; the run ends once the part was opened (or, lost, after many passes).
void SecondInstance(int32_t) {
  if (++gPasses == 1) {
    gAnswer = QueryInstanceSocket(GetInstanceSocketPath(), "LMNRM_GETREADYSTATUS");
    QueryInstanceSocket(GetInstanceSocketPath(), "1025");
  }
  if (!gHandedOver.empty() || gPasses > 300) SetQuitFlag(true);
}

TEST_F(InstanceSocketTest, AStartedRunAnswersAndTakesAPartOver) {
  MakeInstallation();
  PendingCallHooks hooks;
  hooks.openPart = [](const char* p) {
    gHandedOver = p;
    return 0;
  };
  SetPendingCallHooks(hooks);
  gHandedOver.clear();
  gAnswer.clear();
  gPasses = 0;
  ClearCallbackLists();
  AddIdleCallback(SecondInstance);
  std::ofstream(program_ + "app.tmp") << "\"/parts/given.ekvx\"\n";
  ASSERT_EQ(RunProcess({}), kExitOk);
  EXPECT_EQ(gAnswer, "1");
  EXPECT_EQ(gHandedOver, "/parts/given.ekvx");
  EXPECT_FALSE(fs::exists(program_ + "app.tmp"));
  EXPECT_FALSE(IsInstanceSocketOpen());  // closed by the shutdown
}

}  // namespace
}  // namespace apptest
