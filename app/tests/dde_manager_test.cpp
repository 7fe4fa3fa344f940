// The desktop's requests: the execute command's parse, the manager's handling of the execute
// and drop messages, the instance socket's answer with and without a modal dialog, a started run
// opening a part asked for through its socket, and the -dde client against a test instance.
#include "app/dde_manager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "platform/dialogs.h"
#include "platform/oswin/oswin.h"

namespace apptest {
namespace {

TEST(DDECommandParse, VerbsAndQuotedPaths) {
  struct Case {
    std::string command;
    bool parses;
    int32_t kind;
    std::string path;
  } cases[] = {
      {"[open(\"/home/user/My parts/a.ekvx\")]", true, kDDEOpen, "/home/user/My parts/a.ekvx"},
      {"[print(\"/home/user/a.ekvx\")]", true, kDDEPrint, "/home/user/a.ekvx"},
      {"[printto(\"/a.ekvx\",\"printer\",\"driver\",\"port\")]", true, kDDEPrintTo, "/a.ekvx"},
      {"[open(\"\")]", true, kDDEOpen, ""},
      {"[open(/home/user/a.ekvx)]", false, 0, ""},
      {"[open(\"/home/user/a.ekvx)]", false, 0, ""},  // no closing quote
      {"[OPEN(\"/a.ekvx\")]", false, 0, ""},
      {"[close(\"/a.ekvx\")]", false, 0, ""},
      {"open(\"/a.ekvx\")", false, 0, ""},
      {"", false, 0, ""},
      // Within the limit the path is whole; beyond it the command is refused, never cut.
      {"[open(\"/" + std::string(kMaxDDECommand - 11, 'x') + "\")]", true, kDDEOpen, "/" + std::string(kMaxDDECommand - 11, 'x')},
      {"[open(\"/" + std::string(kMaxDDECommand - 10, 'x') + "\")]", false, 0, ""},
  };
  for (const Case& c : cases) {
    DDECommand got;
    ASSERT_EQ(ParseDDECommand(c.command.c_str(), &got), c.parses) << c.command.substr(0, 60);
    if (!c.parses) continue;
    EXPECT_EQ(got.kind, c.kind) << c.command.substr(0, 60);
    EXPECT_EQ(got.path, c.path) << c.command.substr(0, 60);
  }
  EXPECT_FALSE(ParseDDECommand(nullptr, nullptr));
}

struct Call {
  int32_t kind;
  std::string path;
  bool operator==(const Call&) const = default;
};

class RecordingMgr : public CDDEMgr {
 public:
  bool HandleCommand(int32_t kind, const char* path) override {
    calls.push_back({kind, path ? path : ""});
    return true;
  }
  std::vector<Call> calls;
};

intptr_t Execute(CDDEMgr& m, const std::string& command) {
  intptr_t result = -7;
  m.HandleMessage(m.Window(), kWmDdeExecute, 0, reinterpret_cast<intptr_t>(command.c_str()), &result);
  return result;
}

intptr_t Drop(CDDEMgr& m, std::vector<std::string> paths) {
  std::vector<const char*> p;
  for (const std::string& s : paths) p.push_back(s.c_str());
  intptr_t result = -7;
  m.HandleMessage(m.Window(), kWmDropFiles, reinterpret_cast<uintptr_t>(OSWinMakeDropHandle(p.data(), p.size())), 0, &result);
  return result;
}

TEST(DDEManager, ExecuteAndDropReachHandleCommand) {
  RecordingMgr m;
  EXPECT_EQ(Execute(m, "[open(\"/home/user/My parts/a.ekvx\")]"), 1);
  EXPECT_EQ(Execute(m, "[open(/home/user/a.ekvx)]"), 0);  // ignored
  EXPECT_EQ(Execute(m, "[print(\"/p.ekvx\")]"), 1);
  EXPECT_EQ(Drop(m, {"/drop/first.ekvx", "/drop/second.ekvx"}), 1);
  EXPECT_EQ(Drop(m, {}), 0);
  EXPECT_EQ(Drop(m, {"/" + std::string(kMaxDropPath, 'd')}), 0);  // longer than 260: refused whole
  EXPECT_EQ(m.calls, (std::vector<Call>{{kDDEOpen, "/home/user/My parts/a.ekvx"},
                                        {kDDEPrint, "/p.ekvx"},
                                        {kDDEDrop, "/drop/first.ekvx"}}));
  // Another window's messages are not the manager's.
  intptr_t result = -7;
  const std::string open = "[open(\"/x.ekvx\")]";
  EXPECT_FALSE(m.HandleMessage(&m, kWmDdeExecute, 0, reinterpret_cast<intptr_t>(open.c_str()), &result));
  EXPECT_EQ(result, -7);
  EXPECT_FALSE(m.HandleMessage(m.Window(), 0x0010, 0, 0, &result));
}

TEST(DDEManager, NothingIsCarriedOutUnderAModalDialogOrInReadOnlyMode) {
  RecordingMgr m;
  {
    const ModalLoopScope modal;
    EXPECT_EQ(Execute(m, "[open(\"/a.ekvx\")]"), 0);
  }
  qvi_SetFrankenDevReadOnly(1);
  EXPECT_EQ(Drop(m, {"/drop/a.ekvx"}), 0);
  qvi_SetFrankenDevReadOnly(0);
  EXPECT_TRUE(m.calls.empty());
  EXPECT_EQ(Execute(m, "[open(\"/a.ekvx\")]"), 1);
  EXPECT_EQ(m.calls.size(), 1u);
}

class DDERequests : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ClearDDECommands();
    ResetDocumentRequests();
  }
  void TearDown() override {
    CloseInstanceSocket();
    ClearDDECommands();
    SetDDEMessageSink(nullptr);
    AppTest::TearDown();
  }
};

TEST_F(DDERequests, TheProgramsManagerOpensAndRefusesPrinting) {
  CLumenarDDEMgr m;
  EXPECT_FALSE(m.HandleCommand(kDDEPrint, "/home/user/a.ekvx"));
  EXPECT_FALSE(m.HandleCommand(kDDEPrintTo, "/home/user/a.ekvx"));
  EXPECT_EQ(GetPendingDocumentKind(), 0);
  // While start-up runs the request is held for its end.
  EXPECT_TRUE(m.HandleCommand(kDDEOpen, "/home/user/My parts/a.ekvx"));
  EXPECT_EQ(GetPendingDocumentKind(), kDocRequestOpen);
  EXPECT_EQ(GetPendingDocumentPath(), "/home/user/My parts/a.ekvx");
  EXPECT_TRUE(m.HandleCommand(kDDEDrop, "/drop/b.ekvx"));
  EXPECT_EQ(GetPendingDocumentKind(), kDocRequestArgument);
  EXPECT_EQ(GetPendingDocumentPath(), "/drop/b.ekvx");
}

std::vector<std::string> gExecuted;
intptr_t RecordExecute(uint32_t message, uintptr_t, intptr_t lparam) {
  if (message == kWmDdeExecute) gExecuted.push_back(reinterpret_cast<const char*>(lparam));
  return 0;
}

TEST_F(DDERequests, TheSocketQueuesWhatParsesWhenNoModalDialogHoldsTheWindow) {
  ASSERT_TRUE(OpenInstanceSocket());
  const std::string sock = GetInstanceSocketPath();
  EXPECT_EQ(QueryInstanceSocket(sock, "[open(\"/home/user/My parts/a.ekvx\")]"), "1");
  EXPECT_EQ(QueryInstanceSocket(sock, "[open(/home/user/a.ekvx)]"), "0");
  EXPECT_EQ(QueryInstanceSocket(sock, "[print(\"/home/user/a.ekvx\")]"), "1");  // parses: refused later
  EXPECT_EQ(QueryInstanceSocket(sock, "[open(\"/" + std::string(600, 'x') + "\")]"), "0");
  // Longer than the socket's packet room: refused whole, never read as a cut command.
  EXPECT_EQ(QueryInstanceSocket(sock, "[open(\"/a.ekvx\")]" + std::string(2000, ' ')), "0");
  {
    const ModalLoopScope modal;
    EXPECT_EQ(QueryInstanceSocket(sock, "[open(\"/home/user/b.ekvx\")]"), "0");
  }
  EXPECT_EQ(PendingDDECommands(), 2u);
  gExecuted.clear();
  SetDDEMessageSink(RecordExecute);
  EXPECT_EQ(PumpDDEMessages(), 2);
  EXPECT_EQ(gExecuted, (std::vector<std::string>{"[open(\"/home/user/My parts/a.ekvx\")]", "[print(\"/home/user/a.ekvx\")]"}));
  EXPECT_EQ(PendingDDECommands(), 0u);
}

TEST_F(DDERequests, APumpTakesAtMost1024Commands) {
  for (int i = 0; i < 1030; ++i) ASSERT_EQ(AnswerDDERequest("[open(\"/p" + std::to_string(i) + ".ekvx\")]"), "1");
  gExecuted.clear();
  SetDDEMessageSink(RecordExecute);
  EXPECT_EQ(PumpDDEMessages(), 1024);
  EXPECT_EQ(PumpDDEMessages(), 6);
  ASSERT_EQ(gExecuted.size(), 1030u);
  EXPECT_EQ(gExecuted.back(), "[open(\"/p1029.ekvx\")]");
}

std::string gOpened;
int gPasses = 0;

// Another program at the run's first idle pass asks the run to open a part, as the desktop's
// double-click does; the run ends once the part was opened (or, lost, after many passes).
void DesktopOpen(int32_t) {
  if (++gPasses == 1) QueryInstanceSocket(GetInstanceSocketPath(), "[open(\"/parts/My parts/given.ekvx\")]");
  if (!gOpened.empty() || gPasses > 300) SetQuitFlag(true);
}

TEST_F(DDERequests, AStartedRunOpensThePartItIsAskedFor) {
  MakeInstallation();
  PendingCallHooks hooks;
  hooks.openPart = [](const char* p) {
    gOpened = p;
    return 0;
  };
  SetPendingCallHooks(hooks);
  gOpened.clear();
  gPasses = 0;
  ClearCallbackLists();
  AddIdleCallback(DesktopOpen);
  ASSERT_EQ(RunProcess({}), kExitOk);
  EXPECT_EQ(gOpened, "/parts/My parts/given.ekvx");
  // The run registered the part type in the private home.
  EXPECT_TRUE(fs::exists(root_ + "home/.local/share/applications/korvanex.desktop"));
}

// A test instance: a socket in the runtime folder answering the ready status and the open
// command with the given answer, recording what it was asked.
class TestInstance {
 public:
  TestInstance(const std::string& folder, const char* openAnswer) : answer_(openAnswer) {
    fs::create_directories(folder);
    path_ = folder + "instance-999999.sock";
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    unlink(path_.c_str());
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
    worker_ = std::thread([this] {
      for (int served = 0; served < 2; ++served) {
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[1024];
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        const std::string request(buf, n > 0 ? size_t(n) : 0);
        requests_.push_back(request);
        const std::string reply = request == "LMNRM_GETREADYSTATUS" ? "1" : answer_;
        send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(c);
      }
    });
  }
  ~TestInstance() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (worker_.joinable()) worker_.join();
    unlink(path_.c_str());
  }
  void Join() { worker_.join(); }
  std::vector<std::string> requests_;

 private:
  std::string path_, answer_;
  int fd_ = -1;
  std::thread worker_;
};

TEST_F(DDERequests, TheDDEClientHandsThePathToARunningInstance) {
  const std::string folder = root_ + "run/korvanex/";
  EXPECT_EQ(RunDDEClient("/parts/a.ekvx"), -1);  // nobody there: start as usual
  {
    TestInstance taking(folder, "1");
    EXPECT_EQ(RunDDEClient("/parts/My parts/a.ekvx"), 0);
    taking.Join();
    EXPECT_EQ(taking.requests_, (std::vector<std::string>{"LMNRM_GETREADYSTATUS", "[open(\"/parts/My parts/a.ekvx\")]"}));
  }
  {
    TestInstance refusing(folder, "0");
    EXPECT_EQ(RunDDEClient("/parts/a.ekvx"), 1);
  }
  // A path the command cannot carry is refused before anything is asked.
  EXPECT_EQ(RunDDEClient("/parts/\"quoted\".ekvx"), 1);
  EXPECT_EQ(RunDDEClient("/" + std::string(300, 'p')), 1);
}

}  // namespace
}  // namespace apptest
