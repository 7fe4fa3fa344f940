// The secondary instance's client: its exchange against the server loop on a thread and against
// small fake secondaries, the start and supervision of the secondary process (a shell script
// that only sleeps stands for it), and the exported functions over a scripted secondary.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc.h"
#include "platform/os.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/ipc/headless_request.h"
#include "plugins/ipc/headless_server.h"
#include "plugins/ipc/secondary_client.h"
#include "plugins/ipc/secondary_process_files.h"
#include "services/callback_lists.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"
#include "platform/memory.h"

namespace {

std::atomic<bool> gStop{false};
std::atomic<uint32_t> gTicks{1000};
std::atomic<int> gSleeps{0};
std::atomic<int> gSleepMs{0};

// How a fake secondary answers one request.
enum class Answer { kReply, kSilent, kShortReply, kHugeLength };

// A secondary on a thread of the test: it answers each request from its script and keeps the
// codes it was asked.
class FakeSecondary {
 public:
  std::map<int32_t, std::vector<uint8_t>> replies;  // code -> reply (absent: length 0)
  std::function<Answer(int32_t)> how = [](int32_t) { return Answer::kReply; };

  void Start() {
    pipe_.CreateServer(kHeadlessPipeName, 3, 6, 1, 4096, 4096, 1);
    pipe_.SetReadTimeout(2000);
    thread_ = std::thread([this] { Serve(); });
  }
  void Stop() {
    gStop = true;
    if (thread_.joinable()) thread_.join();
    pipe_.Close();
    gStop = false;
  }
  std::vector<int32_t> Asked() {
    std::lock_guard<std::mutex> lock(lock_);
    return asked_;
  }
  int Count(int32_t code) {
    int n = 0;
    for (int32_t c : Asked()) n += c == code;
    return n;
  }

 private:
  void Serve() {
    for (;;) {
      try {
        if (!pipe_.Connect()) return;
      } catch (PipeError) {
        return;  // told to stop
      }
      try {
        uint8_t bytes[kHeadlessRequestBytes];
        HeadlessRequest r;
        if (!DecodeHeadlessRequest(bytes, pipe_.Read(bytes, sizeof bytes), &r)) throw PipeError(EPROTO);
        {
          std::lock_guard<std::mutex> lock(lock_);
          asked_.push_back(r.command);
        }
        if (r.command == kHeadlessExit) throw PipeError(0);
        const Answer a = how(r.command);
        const auto hit = replies.find(r.command);
        const std::vector<uint8_t> reply = hit == replies.end() ? std::vector<uint8_t>() : hit->second;
        uint8_t word[4];
        if (a == Answer::kSilent) {
          // Accepts and never answers: the client's read must give up on its own.
          uint8_t sink[4];
          try { pipe_.Read(sink, 4); } catch (PipeError) {}
          throw PipeError(0);
        }
        PutHeadlessWord(word, a == Answer::kHugeLength ? 0x20000000u : uint32_t(reply.size()));
        pipe_.Write(word, 4);
        if (a == Answer::kHugeLength || reply.empty()) throw PipeError(0);
        pipe_.Read(word, 4);
        if (a == Answer::kShortReply) {
          pipe_.Write(reply.data(), uint32_t(reply.size() / 2));
          throw PipeError(0);  // and closes
        }
        pipe_.Write(reply.data(), uint32_t(reply.size()));
        pipe_.Read(word, 4);
      } catch (PipeError) {
      }
      try { pipe_.Disconnect(); } catch (PipeError) {}
    }
  }

  NamedPipe pipe_;
  std::thread thread_;
  std::mutex lock_;
  std::vector<int32_t> asked_;
};

std::vector<uint8_t> Word(uint32_t v) {
  std::vector<uint8_t> b(4);
  PutHeadlessWord(b.data(), v);
  return b;
}

// A part record of the secondary with a file open.
std::vector<uint8_t> OpenRecord() {
  std::vector<uint8_t> r(kSecondaryPartRecordBytes, 0);
  r[0] = 7;
  r[2] = 1;
  r[6] = 5;
  std::memcpy(&r[7], "a.prc", 5);
  return r;
}

bool NoChildLeft() {
  int status = 0;
  return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class SecondaryClient : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) old_ = old, hadOld_ = true;
    char tmpl[] = "/tmp/kv_secondary_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    // The stand-in for the secondary's process: it only sleeps until it is ended.
    script_ = base_ + "/secondary.sh";
    std::ofstream(script_) << "#!/bin/sh\nexec sleep 30\n";
    chmod(script_.c_str(), 0700);
    SetSecondaryProgram(script_);
    SetSecondaryReadTimeout(300);
    SetSecondaryStartWait(1000);
    SetSecondaryEndWait(100);
    gSleeps = 0;
    gSleepMs = 0;
    SetSecondarySleepHook([](int ms) {
      ++gSleeps;
      gSleepMs += ms;
    });
    gTicks = 1000;
    SetTickSource([] { return gTicks.load(); });
    SetPipeWaitStop([] { return gStop.load(); });
    OSKClearMessageBoxLog();
    ResetHeadlessServer();
  }
  void TearDown() override {
    ResetSecondaryClient();
    fake_.Stop();
    StopLoop();
    ResetHeadlessServer();
    SetSecondaryProgram("");
    SetSecondarySleepHook(nullptr);
    SetSecondaryReadTimeout(120000);
    SetSecondaryStartWait(kSecondaryStartWaitMs);
    SetSecondaryEndWait(2000);
    SetTickSource(nullptr);
    SetPipeWaitStop(nullptr);
    if (hadOld_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  // The server loop of the secondary on a thread of the test.
  void StartLoop() {
    loop_ = std::thread([] { HeadlessPipeServerLoop(0); });
    ASSERT_TRUE(NamedPipe::WaitForServer(".", kHeadlessPipeName, 2000));
  }
  void StopLoop() {
    gStop = true;
    if (loop_.joinable()) loop_.join();
    gStop = false;
  }
  // A secondary with a file open, answered by the fake.
  void OpenInFake() {
    fake_.replies[kHeadlessPing] = Word(0);
    fake_.replies[kHeadlessSetMachine] = Word(1);
    fake_.replies[kHeadlessOpenProcessFile] = Word(0);
    fake_.replies[kHeadlessPartRecord] = OpenRecord();
    const std::string path = "/parts/a.prc";
    std::vector<uint8_t> p(path.begin(), path.end());
    p.push_back(0);
    fake_.replies[kHeadlessPartPath] = p;
    fake_.replies[kHeadlessCloseProcessFile] = Word(0);
    fake_.replies[kHeadlessClosePart] = Word(0);
    fake_.Start();
    ASSERT_EQ(QV_IPC_OpenProcFile("/parts/a.prc"), 0);
    ASSERT_TRUE(IsSecondaryFileOpen());
  }

  FakeSecondary fake_;
  std::thread loop_;
  std::string base_, old_, script_;
  bool hadOld_ = false;
};

TEST_F(SecondaryClient, OneExchangeWithTheServerLoop) {
  StartLoop();
  std::vector<uint8_t> reply;
  ASSERT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kHeadlessPing), &reply), 0);
  EXPECT_EQ(reply, Word(0));
  ASSERT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kHeadlessSetMachine, 3), &reply), 0);
  EXPECT_EQ(reply, Word(1));
  EXPECT_EQ(GetHeadlessMachine(), 3);
  // Without an open part the tool list is length 0.
  EXPECT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kSecondaryToolList), &reply), -2);
  // The loop counts an exchange after its last write, so the client may be answered first.
  for (int i = 0; i < 400 && HeadlessServedCounts().served < 3u; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(HeadlessServedCounts().served, 3u);
  // A text longer than the record's is cut, never sent past it.
  const HeadlessRequest r = MakeHeadlessRequest(kHeadlessOpenPart, 0, std::string(600, 'x'));
  EXPECT_EQ(strnlen(r.text, sizeof r.text), sizeof r.text);
  EXPECT_EQ(r.terminator, 0);
}

// Each broken exchange is -1 and never hangs; the client then talks to the next server at once.
TEST_F(SecondaryClient, BrokenExchangesAreFailuresWithinTheReadTimeout) {
  std::vector<uint8_t> reply = {9};
  EXPECT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kHeadlessPing), &reply), -1) << "no server";
  EXPECT_EQ(reply, std::vector<uint8_t>{9});

  struct Case {
    const char* what;
    Answer answer;
    int32_t result;
  };
  fake_.replies[kSecondaryToolList] = std::vector<uint8_t>(64, 0x11);
  fake_.Start();
  for (const Case& c : {Case{"whole reply", Answer::kReply, 0},
                        Case{"accepts and never answers", Answer::kSilent, -1},
                        Case{"a reply shorter than its length, then closed", Answer::kShortReply, -1},
                        Case{"a length above 256 MiB", Answer::kHugeLength, -1}}) {
    fake_.how = [&c](int32_t) { return c.answer; };
    reply.clear();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kSecondaryToolList), &reply), c.result) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << c.what;
    EXPECT_EQ(reply.size(), c.result == 0 ? 64u : 0u) << c.what;
  }
  fake_.how = [](int32_t) { return Answer::kReply; };
  EXPECT_EQ(SendHeadlessRequest(MakeHeadlessRequest(kHeadlessPing), &reply), -2) << "length 0";
}

TEST_F(SecondaryClient, StartPingsTheSecondaryAndASecondStartStartsNothing) {
  StartLoop();
  EXPECT_FALSE(IsSecondaryRunning());
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  const pid_t pid = SecondaryProcessId();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), 0);
  EXPECT_EQ(CountIdleCallbacks() > 0, true);
  EXPECT_EQ(QV_IPC_StartServer(), 2);
  EXPECT_EQ(SecondaryProcessId(), pid) << "nothing else was started";
  // No file is open: the close sends nothing.
  const uint32_t served = HeadlessServedCounts().served;
  EXPECT_EQ(QV_IPC_CloseFile(), -1);
  EXPECT_EQ(HeadlessServedCounts().served, served);
  // The close asks the secondary to end (the loop here ends its wait), and this stand-in,
  // which does not listen, is ended: no process or zombie of it stays.
  EXPECT_EQ(QV_IPC_CloseServer(), 0);
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_TRUE(NoChildLeft());
  const HeadlessServerCounts after = HeadlessServedCounts();
  EXPECT_EQ(QV_IPC_CloseServer(), 0) << "none runs";
  EXPECT_EQ(HeadlessServedCounts().served, after.served) << "nothing sent";
}

// The secondary gets the one argument and none of this process's descriptors.
TEST_F(SecondaryClient, TheSecondaryIsStartedWithItsOptionAndInheritsNoDescriptor) {
  const int open = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(open, 3);
  const std::string seen = base_ + "/seen.txt";
  std::ofstream(script_) << "#!/bin/sh\necho \"$1\" > " << seen << "\nls /proc/$$/fd >> " << seen
                         << "\nexec sleep 30\n";
  StartLoop();
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::ifstream in(seen);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.find('\n') != text.rfind('\n')) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "-minimarsk");
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_NE(lines[i], std::to_string(open)) << "a descriptor of the starting process went along";
  ::close(open);
  EXPECT_EQ(QV_IPC_CloseServer(), 0);
}

TEST_F(SecondaryClient, ASecondaryThatEndsBeforeItsPipeIsUpIsNotWaitedFor) {
  // A long wait for a slow start, and a program that ends at once: the start gives up when it
  // ends, not when the wait runs out.
  std::ofstream(script_) << "#!/bin/sh\nexit 3\n";
  SetSecondaryStartWait(20000);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(QV_IPC_StartServer(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(SecondaryClient, ASecondaryThatNeverMakesItsPipeIsEndedAndReaped) {
  SetSecondaryStartWait(200);
  EXPECT_EQ(QV_IPC_StartServer(), -1);
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_TRUE(NoChildLeft()) << "the started process is ended and reaped";
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find("Could not determine if secondary process was running properly"),
            std::string::npos);
}

std::vector<std::string> gLogLines;

TEST_F(SecondaryClient, ASilentRunLogsTheFailedStartInPlaceOfTheBox) {
  SetSecondaryStartWait(200);
  const int32_t wasSilent = qvi_GetSilent();
  qvi_SetSilent(1);
  gLogLines.clear();
  KvSetLogSink([](bool, const std::string& line) { gLogLines.push_back(line); });
  OSKClearMessageBoxLog();
  EXPECT_EQ(QV_IPC_StartServer(), -1);
  KvSetLogSink(nullptr);
  qvi_SetSilent(wasSilent);
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << "no box in a silent run";
  EXPECT_NE(std::find(gLogLines.begin(), gLogLines.end(),
                      "Could not determine if secondary process was running properly"),
            gLogLines.end());
  EXPECT_TRUE(NoChildLeft());
}

// The import's close after a failed step ends the secondary too; after a load that went
// through the secondary stays for the next one.
TEST_F(SecondaryClient, TheImportsErrorPathClosesTheSecondary) {
  fake_.replies[kHeadlessPing] = Word(0);
  fake_.replies[kHeadlessSetMachine] = Word(1);
  fake_.replies[kHeadlessCloseProcessFile] = Word(0);
  fake_.Start();  // no answer to the open: the secondary cannot open the file
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  SecondaryProcessFileServer server;
  EXPECT_NE(server.OpenProcFile("/parts/none.prc"), 0);
  EXPECT_TRUE(IsSecondaryRunning());
  server.CloseProcFile();
  EXPECT_EQ(fake_.Count(kHeadlessExit), 1);
  EXPECT_FALSE(IsSecondaryRunning());

  fake_.replies[kHeadlessOpenProcessFile] = Word(0);
  fake_.replies[kHeadlessPartRecord] = OpenRecord();
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  ASSERT_EQ(server.OpenProcFile("/parts/a.prc"), 0);
  server.CloseProcFile();
  EXPECT_EQ(fake_.Count(kHeadlessCloseProcessFile), 1);
  EXPECT_EQ(fake_.Count(kHeadlessExit), 1) << "no second exit request";
  EXPECT_TRUE(IsSecondaryRunning());
  EXPECT_EQ(QV_IPC_CloseServer(), 0);
}

TEST_F(SecondaryClient, ASecondaryThatDoesNotAnswerThePingIsClosed) {
  fake_.Start();  // answers every request with length 0
  EXPECT_EQ(QV_IPC_StartServer(), -1);
  EXPECT_EQ(fake_.Count(kHeadlessPing), kSecondaryPingTries);
  EXPECT_EQ(gSleepMs.load() >= kSecondaryPingTries * 50, true);
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_TRUE(NoChildLeft());
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find("Could not determine"), std::string::npos);
}

TEST_F(SecondaryClient, ASecondaryThatDiedCountsAsRunningUntilItIsReaped) {
  fake_.replies[kHeadlessPing] = Word(0);
  fake_.Start();
  ASSERT_EQ(QV_IPC_StartServer(), 0);
  const pid_t pid = SecondaryProcessId();
  kill(pid, SIGKILL);
  for (int i = 0; i < 200 && kill(pid, 0) == 0; ++i) {
    // A zombie still answers kill 0; its state shows it has ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(stat, s);
    if (s.find(") Z") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(IsSecondaryRunning());
  SecondaryIdleWatch(0);  // the idle pass reaps it
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(SecondaryClient, TheIdleWatchClosesTheFileAndTheSecondaryAfterFiveMinutes) {
  OpenInFake();
  SecondaryIdleWatch(0);
  EXPECT_EQ(SecondaryIdleTimer(), 1000) << "the count starts on the first idle pass";
  gTicks = 1000 + kSecondaryIdleTicks;
  SecondaryIdleWatch(0);
  EXPECT_TRUE(IsSecondaryRunning()) << "not more than five minutes yet";
  // A key or mouse event starts the count again.
  EventRecord e{};
  CallEventKindCallbacks(9, 0, &e);
  EXPECT_EQ(SecondaryIdleTimer(), int32_t(1000 + kSecondaryIdleTicks));
  gTicks = 1000 + 2 * kSecondaryIdleTicks;
  SecondaryIdleWatch(0);
  EXPECT_TRUE(IsSecondaryRunning());
  CallEventKindCallbacks(2, 0, &e);
  gTicks = gTicks + kSecondaryIdleTicks + 1;
  SecondaryIdleWatch(0);
  EXPECT_FALSE(IsSecondaryRunning());
  EXPECT_FALSE(IsSecondaryFileOpen());
  const std::vector<int32_t> asked = fake_.Asked();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[asked.size() - 2], kHeadlessClosePart);
  EXPECT_EQ(asked.back(), kHeadlessExit);
  EXPECT_EQ(CountEventKindCallbacks(9), 0) << "the timer resets go with the secondary";
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(SecondaryClient, OpeningTakesThePartRecordAndPathAndCheckTheRecordsSize) {
  OpenInFake();
  EXPECT_EQ(SecondaryFilePath(), "/parts/a.prc");
  const std::vector<int32_t> asked = fake_.Asked();
  const std::vector<int32_t> order = {kHeadlessSetMachine, kHeadlessOpenProcessFile,
                                      kHeadlessPartRecord, kHeadlessPartPath};
  ASSERT_GE(asked.size(), order.size());
  EXPECT_EQ(std::vector<int32_t>(asked.end() - 4, asked.end()), order);
  EXPECT_EQ(QV_IPC_CloseProcFile(), 0);
  EXPECT_FALSE(IsSecondaryFileOpen());
  // A record of another size, or a refused open, fails the open.
  fake_.replies[kHeadlessOpenPart] = Word(0);
  ASSERT_EQ(QV_IPC_OpenFile("/parts/b.prc"), 0);
  fake_.replies[kHeadlessPartRecord] = std::vector<uint8_t>(728, 1);
  EXPECT_EQ(QV_IPC_OpenFile("/parts/b.prc"), -99);
  fake_.replies[kHeadlessPartRecord] = OpenRecord();
  fake_.replies[kHeadlessOpenPart] = Word(uint32_t(-1));
  EXPECT_EQ(QV_IPC_OpenFile("/parts/b.prc"), -99);
  EXPECT_FALSE(IsSecondaryFileOpen());
  // Without a file every table export answers -1 and sends nothing.
  const size_t before = fake_.Asked().size();
  int32_t n = 0;
  EXPECT_EQ(QV_IPC_LoadTools(), -1);
  EXPECT_EQ(QV_IPC_LoadProcesses(), -1);
  EXPECT_EQ(QV_IPC_GetNumSolids(&n), -1);
  EXPECT_EQ(QV_IPC_CloseFile(), -1);
  EXPECT_EQ(fake_.Asked().size(), before);
}

TEST_F(SecondaryClient, ToolListCountsAndBounds) {
  OpenInFake();
  int32_t n = 0;
  EXPECT_EQ(QV_IPC_GetNumTools(nullptr), -1);
  EXPECT_EQ(QV_IPC_GetNumTools(&n), -2) << "no tool list held";
  // An archive that cannot be read: -3, and nothing else is asked.
  fake_.replies[kSecondaryToolArchive] = {'n', 'o', 't', ' ', 'x', 'm', 'l'};
  EXPECT_EQ(QV_IPC_LoadTools(), -3);
  EXPECT_EQ(fake_.Count(kSecondaryToolList), 0);
  fake_.replies.erase(kSecondaryToolArchive);
  EXPECT_EQ(QV_IPC_LoadTools(), -2) << "an empty archive";
}

// The tools of the secondary: two drills, as tools 5 and 7 of its list at slots 2 and 3.
TEST_F(SecondaryClient, TransferToolsAreCountedByToolNumber) {
  QVTools::PutToolAtSlot(2, std::make_shared<QVTools::QV_Drill>());
  QVTools::PutToolAtSlot(3, std::make_shared<QVTools::QV_Drill>());
  Handle h = nullptr;
  ASSERT_TRUE(QVTools::ExportToolsText(&h));
  std::vector<uint8_t> archive(size_t(GetHandleSize(h)));
  std::memcpy(archive.data(), *h, archive.size());
  DisposeHandle(h);
  QVTools::ClearPartTools();
  std::vector<uint8_t> list(2 * 9, 0);
  list[10] = 2, list[11] = 0x80;  // tool 5: status 2, slot 2
  list[14] = 3, list[15] = 0x80;  // tool 7: status 2, slot 3
  list[16] = 9, list[17] = 0x40;  // tool 8: status 1
  OpenInFake();
  fake_.replies[kSecondaryToolArchive] = archive;
  fake_.replies[kSecondaryToolList] = list;
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  EXPECT_EQ(fake_.Count(kSecondaryToolPaths), 1) << "the transfer file is asked for";
  int32_t n = 0;
  ASSERT_EQ(QV_IPC_GetNumTools(&n), 0);
  EXPECT_EQ(n, 2);
  int32_t tools[2] = {};
  ASSERT_EQ(QV_IPC_GetToolList(tools), 0);
  EXPECT_EQ(tools[0], 5);
  EXPECT_EQ(tools[1], 7);
  // Tool 7 is a tool although the list holds only two; numbers beyond the list are no tools.
  int32_t type = -5;
  EXPECT_EQ(QV_IPC_GetToolType(7, &type), 0);
  EXPECT_NE(type, -5);
  for (int32_t t : {0, 6, 8, 9, 999, 1000, -1}) EXPECT_EQ(QV_IPC_GetToolType(t, &type), -1) << t;
  int32_t partTool = 9, level = 9;
  EXPECT_EQ(QV_IPC_FindMatchingTool(5, nullptr, &level), -2);
  EXPECT_EQ(QV_IPC_FindMatchingTool(5, &partTool, nullptr), -3);

  // With every tool number in use nothing is copied.
  for (int32_t t = 1; t <= 999; ++t) SetToolStatus(t, 2);
  const uint64_t stamp = ToolTableStamp();
  int32_t made = -7;
  EXPECT_EQ(QV_IPC_CopyToolToPart(5, &made), -1);
  EXPECT_EQ(made, -7);
  EXPECT_EQ(ToolTableStamp(), stamp);
  for (int32_t t = 1; t <= 999; ++t) SetToolStatus(t, 0);

  // A tool list shorter than one entry: no tools at all.
  fake_.replies[kSecondaryToolList] = {1};
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  EXPECT_EQ(QVTools::GetLoadedTool(2), nullptr);
  EXPECT_EQ(QV_IPC_GetNumTools(&n), -2);
}

TEST_F(SecondaryClient, AHolderSolidImportedOnceIsReusedFromTheMap) {
  auto holder = std::make_shared<QVTools::QV_Drill>();
  holder->SetCustomHolderSolidRef(12);
  QVTools::PutToolAtSlot(2, holder);
  Handle h = nullptr;
  ASSERT_TRUE(QVTools::ExportToolsText(&h));
  std::vector<uint8_t> archive(size_t(GetHandleSize(h)));
  std::memcpy(archive.data(), *h, archive.size());
  DisposeHandle(h);
  QVTools::ClearPartTools();
  std::vector<uint8_t> list(2 * 6, 0);
  list[10] = 2, list[11] = 0x80;  // tool 5 at slot 2
  OpenInFake();
  fake_.replies[kSecondaryToolArchive] = archive;
  fake_.replies[kSecondaryToolList] = list;
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  ASSERT_EQ(QVTools::GetLoadedTool(2)->GetCustomHolderSolidRef(), 12);
  // The part's tool 3 at slot 4.
  auto target = std::make_shared<QVTools::QV_Drill>();
  SetToolStatus(3, 2);
  ASSERT_EQ(AssignToolCellIndex(3) >= 0, true);
  QVTools::PutToolAtSlot(GetToolCellIndex(3), target);
  ASSERT_EQ(QVTools::GetTool(3), target.get());

  // No file of the holder: the tool gets no holder solid, and the answer is kept.
  ASSERT_EQ(QV_IPC_ImportSolidHolder(5, 3), 0);
  EXPECT_EQ(target->GetCustomHolderSolidRef(), -1);
  ASSERT_EQ(SecondarySolidHolderMap().size(), 1u);
  // A mapped holder takes its partner without a file read: the file left now in the folder
  // (which holds no body) would give none.
  const std::string file = GetSecondaryHolderFolder() + "12.x_t";
  std::ofstream(file) << "no body";
  ASSERT_EQ(QV_IPC_CloseProcFile(), 0);
  EXPECT_TRUE(SecondarySolidHolderMap().empty()) << "the map goes with the file";
  ASSERT_EQ(QV_IPC_OpenProcFile("/parts/a.prc"), 0);
  ASSERT_EQ(QV_IPC_LoadTools(), 0);
  AddSecondarySolidHolder(12, 33);
  ASSERT_EQ(QV_IPC_ImportSolidHolder(5, 3), 0);
  EXPECT_EQ(target->GetCustomHolderSolidRef(), 33);
  EXPECT_EQ(SecondarySolidHolderMap().size(), 1u);
  std::filesystem::remove(file);
  SetToolStatus(3, 0);
  QVTools::ClearPartTools();
}

TEST_F(SecondaryClient, ProcessTablesNeedOneWholeRecord) {
  OpenInFake();
  struct Case {
    size_t bytes;
    int32_t result;
  };
  for (const Case& c : {Case{3850, -2}, Case{3851, 0}, Case{0, -2}}) {
    if (c.bytes) fake_.replies[kSecondaryProcesses] = std::vector<uint8_t>(c.bytes, 1);
    else fake_.replies.erase(kSecondaryProcesses);
    fake_.replies[kSecondaryProcessPlain] = {1, 2, 3};
    EXPECT_EQ(QV_IPC_LoadProcesses(), c.result) << c.bytes;
  }
  fake_.replies[kSecondaryProcesses] = std::vector<uint8_t>(3851, 1);
  ASSERT_EQ(QV_IPC_LoadProcesses(), 0);
  EXPECT_EQ(SecondaryProcessTable().size(), 3851u);
  ASSERT_NE(SecondaryProcessPlain(), nullptr);
  EXPECT_EQ(*SecondaryProcessPlain(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(SecondaryProcessStream(), nullptr) << "the file has no stream block";
}

TEST_F(SecondaryClient, CustomDataBlocks) {
  OpenInFake();
  uint8_t out[8] = {};
  int32_t size = 0;
  EXPECT_EQ(QV_IPC_GetCustomPartData(out), -1) << "before any load";
  EXPECT_EQ(QV_IPC_GetCustomPartDataSize(&size), -2);
  fake_.replies[kSecondaryCustomData] = {5, 6, 7};
  ASSERT_EQ(QV_IPC_LoadCustomPartData("notes"), 0);
  ASSERT_EQ(QV_IPC_GetCustomPartDataSize(&size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(QV_IPC_GetCustomPartData(nullptr), -1);
  ASSERT_EQ(QV_IPC_GetCustomPartData(out), 0);
  EXPECT_EQ(out[2], 7);
  // A failed load leaves no block held.
  fake_.replies.erase(kSecondaryCustomData);
  EXPECT_EQ(QV_IPC_LoadCustomPartData("notes"), -2);
  EXPECT_EQ(QV_IPC_GetCustomPartData(out), -1);
}

TEST_F(SecondaryClient, SolidCountAndPointLists) {
  OpenInFake();
  int32_t n = 0;
  EXPECT_EQ(QV_IPC_GetNumSolids(&n), -2) << "no count given";
  fake_.replies[kSecondarySolidCount] = Word(300);
  ASSERT_EQ(QV_IPC_GetNumSolids(&n), 0);
  EXPECT_EQ(n, 300);

  std::vector<uint8_t> doubles;
  for (double v : {1.5, -2.0, 3.25}) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; ++b) doubles.push_back(uint8_t(bits >> (8 * b)));
  }
  fake_.replies[kSecondaryPointCount] = Word(3);
  // Two and a half doubles: only the whole ones, and nothing kept.
  fake_.replies[kSecondaryPointList] = std::vector<uint8_t>(doubles.begin(), doubles.begin() + 20);
  std::vector<double> list = {9};
  GetSecondaryPointList(4, &list);
  EXPECT_EQ(list, (std::vector<double>{1.5, -2.0}));
  fake_.replies[kSecondaryPointList] = doubles;
  GetSecondaryPointList(4, &list);
  EXPECT_EQ(list, (std::vector<double>{1.5, -2.0, 3.25}));
  const int asked = fake_.Count(kSecondaryPointList);
  fake_.replies.erase(kSecondaryPointList);
  GetSecondaryPointList(4, &list);
  EXPECT_EQ(fake_.Count(kSecondaryPointList), asked) << "a whole list is kept";
  EXPECT_EQ(list.size(), 3u);
  // A solid with no list leaves the list as it was; a close forgets the kept lists.
  fake_.replies[kSecondaryPointCount] = Word(0);
  GetSecondaryPointList(5, &list);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(QV_IPC_CloseProcFile(), 0);
  fake_.replies[kSecondaryPointCount] = Word(3);
  GetSecondaryPointList(4, &list);
  EXPECT_EQ(fake_.Count(kSecondaryPointCount), 4) << "asked again after the close";
}

TEST_F(SecondaryClient, TheTransferFileAndHolderFolderAreInTheWorkingFolder) {
  const std::string folder = GetSecondaryHolderFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(GetTransferFilePath(), folder + "_tool_paths.rsc");
}

}  // namespace
