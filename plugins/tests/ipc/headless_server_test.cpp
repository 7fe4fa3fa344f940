// The headless secondary's server, driven on a thread of the test in a runtime folder of the
// test's own, by clients that speak the exchange byte by byte over the raw socket.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "plugins/ipc/headless_request.h"
#include "plugins/ipc/headless_server.h"
#include "document/part_io.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/tests/tool_test_support.h"

namespace {

TEST(HeadlessRequestCodec, FieldsSitAtTheirOffsetsLittleEndian) {
  HeadlessRequest r;
  r.command = 10006;
  r.argument = -2;
  std::strcpy(r.text, "/parts/a.prc");
  uint8_t b[kHeadlessRequestBytes];
  EncodeHeadlessRequest(r, b);
  const uint8_t head[8] = {0x16, 0x27, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(b, head, 8), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 8), "/parts/a.prc");
  HeadlessRequest back;
  ASSERT_TRUE(DecodeHeadlessRequest(b, sizeof b, &back));
  EXPECT_EQ(back.command, 10006);
  EXPECT_EQ(back.argument, -2);
  EXPECT_STREQ(back.text, "/parts/a.prc");

  // Anything but 529 bytes with byte 524 clear is refused and leaves the record as it was.
  std::vector<uint8_t> big(600, 0);
  std::memcpy(big.data(), b, sizeof b);
  HeadlessRequest untouched;
  untouched.command = 77;
  EXPECT_FALSE(DecodeHeadlessRequest(big.data(), 528, &untouched));
  EXPECT_FALSE(DecodeHeadlessRequest(big.data(), 530, &untouched));
  b[524] = 'x';
  EXPECT_FALSE(DecodeHeadlessRequest(b, sizeof b, &untouched));
  EXPECT_EQ(untouched.command, 77);
}

// The part's tables are its resources with id 0, handed over whole; the part file keeps them.
TEST(HeadlessDocumentReplies, TablesOfTheOpenPartAreItsResources) {
  const RefNums saved = refnums;
  HeadlessRequest r;
  std::unique_ptr<uint8_t[]> reply;
  refnums.docRefNum = -1;
  for (int32_t code : {101, 300, 301, 302}) {
    r.command = code;
    EXPECT_EQ(ExecuteHeadlessRequest(r, &reply), 0u) << "no open part: " << code;
  }
  {
    ScratchResFile part;
    const std::vector<uint8_t> tools = {0x01, 0x80, 0x02, 0x40};  // two entries: status and slot
    const std::vector<uint8_t> processes(3851 * 2, 0x5A);
    part.Add("tcel", 0, tools);
    part.Add("prcs", 0, processes);
    part.Add("pcst", 1, {9, 9});  // not id 0: not the table
    UpdateResFile(part.Ref());      // on disk, as a part file's tables are
    refnums.docRefNum = part.Ref();
    struct Case { int32_t code; std::vector<uint8_t> bytes; };
    for (const Case& c : std::vector<Case>{{101, tools}, {300, processes}, {301, {}}, {302, {}}}) {
      for (int again = 0; again < 2; ++again) {  // detached, not removed: asked again, the same
        r.command = c.code;
        const uint32_t n = ExecuteHeadlessRequest(r, &reply);
        ASSERT_EQ(n, c.bytes.size()) << c.code << " ask " << again;
        if (n) EXPECT_EQ(std::memcmp(reply.get(), c.bytes.data(), n), 0) << c.code;
      }
    }
  }
  refnums = saved;
}

std::atomic<int> gExits{0};

class HeadlessServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) old_ = old, hadOld_ = true;
    char tmpl[] = "/tmp/kv_headless_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    ResetHeadlessServer();
    gExits = 0;
    SetHeadlessExitHook([] { ++gExits; });
    SetHeadlessReadTimeout(300);
    stop_ = false;
    static std::atomic<bool>* stop = nullptr;
    stop = &stop_;
    SetPipeWaitStop([] { return stop->load(); });
  }
  void TearDown() override {
    StopLoop();
    ResetHeadlessServer();
    SetHeadlessExitHook(nullptr);
    SetHeadlessReadTimeout(10000);
    SetPipeWaitStop(nullptr);
    if (hadOld_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  void StartLoop() {
    loop_ = std::thread([] { HeadlessPipeServerLoop(0); });
    // Waits for the socket file, not by a connection: a probe would be one more exchange.
    const std::string path = NamedPipe::PipePath(kHeadlessPipeName);
    struct stat st{};
    for (int i = 0; i < 400 && lstat(path.c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
  }
  void StopLoop() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
  }

  static int Connect() {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, NamedPipe::PipePath(kHeadlessPipeName).c_str());
    // Between the server's bind and its listen, a connection is refused: try again briefly.
    for (int i = 0; connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0; ++i) {
      if (errno != ECONNREFUSED || i == 100) {
        close(fd);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
  }
  static std::vector<uint8_t> Request(int32_t command, int32_t argument = 0) {
    HeadlessRequest r;
    r.command = command;
    r.argument = argument;
    std::vector<uint8_t> b(kHeadlessRequestBytes);
    EncodeHeadlessRequest(r, b.data());
    return b;
  }
  static bool SendWord(int fd, uint32_t v) {
    uint8_t b[4];
    PutHeadlessWord(b, v);
    return send(fd, b, 4, MSG_NOSIGNAL) == 4;
  }
  // The length the server answers, or -1 when nothing came.
  static int64_t ReadWord(int fd) {
    uint8_t b[8];
    const ssize_t n = recv(fd, b, sizeof b, 0);
    return n == 4 ? int64_t(GetHeadlessWord(b)) : -1;
  }

  // A whole exchange as the client makes it; the reply bytes, or the length 0 reply as empty.
  static bool Exchange(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply,
                       int64_t echo = -1) {
    const int fd = Connect();
    if (fd < 0) return false;
    bool ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    const int64_t n = ok ? ReadWord(fd) : -1;
    ok = n >= 0;
    reply->clear();
    if (ok && n > 0) {
      ok = SendWord(fd, echo < 0 ? uint32_t(n) : uint32_t(echo));
      reply->resize(size_t(n) + 1);
      const ssize_t got = recv(fd, reply->data(), reply->size(), 0);
      ok = ok && got == n;
      reply->resize(got > 0 ? size_t(got) : 0);
      ok = ok && SendWord(fd, 1);
    }
    close(fd);
    return ok;
  }
  static bool PingAnswersZero() {
    std::vector<uint8_t> reply;
    return Exchange(Request(kHeadlessPing), &reply) && reply.size() == 4 &&
           GetHeadlessWord(reply.data()) == 0;
  }

  // The server counts an exchange once it has read the last acknowledgement, which may be just
  // after the client is done: wait (boundedly) for `total` exchanges to be counted.
  static HeadlessServerCounts Settled(uint32_t total) {
    HeadlessServerCounts c = HeadlessServedCounts();
    for (int i = 0; i < 400 && c.served + c.refused + c.broken < total; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      c = HeadlessServedCounts();
    }
    return c;
  }

  std::string base_, old_;
  bool hadOld_ = false;
  std::thread loop_;
  std::atomic<bool> stop_{false};
};

TEST_F(HeadlessServerTest, MalformedRequestsGetLengthZeroAndTheNextPingIsServed) {
  StartLoop();
  struct Case { const char* what; std::vector<uint8_t> packet; };
  std::vector<Case> cases;
  for (size_t n : {0u, 1u, 4u, 528u, 530u, 4096u, 65536u})
    cases.push_back({"packet size", std::vector<uint8_t>(n, 0)});
  std::vector<uint8_t> terminator = Request(kHeadlessPing);
  terminator[524] = 1;
  cases.push_back({"byte 524 set", terminator});
  uint32_t refused = 0;
  for (const Case& c : cases) {
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.packet.data(), c.packet.size(), MSG_NOSIGNAL), ssize_t(c.packet.size()));
    EXPECT_EQ(ReadWord(fd), 0) << c.what << " " << c.packet.size();
    close(fd);
    ++refused;
    EXPECT_TRUE(PingAnswersZero()) << c.what << " " << c.packet.size();
  }
  // Well formed but unknown codes: carried out as nothing, length 0.
  for (int32_t code : {-1, 103, 150, 199, 999999}) {
    std::vector<uint8_t> reply;
    EXPECT_TRUE(Exchange(Request(code), &reply)) << code;
    EXPECT_TRUE(reply.empty()) << code;
    EXPECT_TRUE(PingAnswersZero()) << code;
  }
  // A wrong echo does not change the reply.
  std::vector<uint8_t> reply;
  EXPECT_TRUE(Exchange(Request(kHeadlessPing), &reply, 9999));
  EXPECT_EQ(reply.size(), 4u);
  const HeadlessServerCounts c = Settled(uint32_t(cases.size() * 2 + 5 * 2 + 1));
  EXPECT_EQ(c.refused, refused);
  EXPECT_EQ(c.broken, 0u);
  EXPECT_EQ(c.served, uint32_t(cases.size() + 5 * 2 + 1));
}

TEST_F(HeadlessServerTest, ClientsThatStopHalfWayEndOnlyTheirOwnExchange) {
  StartLoop();
  // Each client stops after a given step of the exchange of a ping.
  enum Stop { kSilent, kAfterRequest, kAfterLength, kAfterEcho, kBeforeAck };
  for (Stop stop : {kSilent, kAfterRequest, kAfterLength, kAfterEcho, kBeforeAck}) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    if (stop != kSilent) {
      const auto r = Request(kHeadlessPing);
      send(fd, r.data(), r.size(), MSG_NOSIGNAL);
    }
    if (stop >= kAfterLength) EXPECT_EQ(ReadWord(fd), 4) << stop;
    if (stop >= kAfterEcho) SendWord(fd, 4);
    if (stop >= kBeforeAck) EXPECT_EQ(ReadWord(fd), 0) << stop;  // the status block
    if (stop == kSilent) {
      // The server waits no longer than its read time-out, then serves the next client.
      EXPECT_TRUE(PingAnswersZero());
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
      close(fd);
    } else {
      close(fd);
      EXPECT_TRUE(PingAnswersZero()) << stop;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << stop;
  }
  const HeadlessServerCounts c = Settled(10);
  // Each stopped client broke its own exchange and nothing else; the pings after them were served.
  EXPECT_EQ(c.broken, 5u);
  EXPECT_EQ(c.served, 5u);
  EXPECT_EQ(c.refused, 0u);
}

TEST_F(HeadlessServerTest, MachineChoiceAndExit) {
  StartLoop();
  std::vector<uint8_t> reply;
  for (int32_t machine : {3, -1}) {
    ASSERT_TRUE(Exchange(Request(kHeadlessSetMachine, machine), &reply));
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(GetHeadlessMachine(), machine);
    EXPECT_EQ(GetLE32(reply.data()), 1);
  }
  // Exit: no reply bytes, the socket file gone, the program's quit called once.
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  const auto r = Request(kHeadlessExit);
  ASSERT_EQ(send(fd, r.data(), r.size(), MSG_NOSIGNAL), ssize_t(r.size()));
  uint8_t b[8];
  EXPECT_EQ(recv(fd, b, sizeof b, 0), 0) << "the server closed without a reply";
  close(fd);
  loop_.join();
  // The quit comes on the idle pass after the loop's, once.
  EXPECT_EQ(gExits.load(), 0);
  RunIdleCallbacks();
  EXPECT_EQ(gExits.load(), 1);
  RunIdleCallbacks();
  EXPECT_EQ(gExits.load(), 1);
  struct stat st{};
  EXPECT_NE(lstat(NamedPipe::PipePath(kHeadlessPipeName).c_str(), &st), 0);
  EXPECT_EQ(HeadlessServedCounts().served, 3u);
}

TEST_F(HeadlessServerTest, AFailedSocketIsMadeAnewAfterAPauseNotAtOnce) {
  // A live server holds the name: the loop cannot make its socket and returns.
  NamedPipe blocker;
  blocker.CreateServer(kHeadlessPipeName, 3, 6, 1, 4096, 4096, 1);
  HeadlessPipeServerLoop(0);
  const auto start = std::chrono::steady_clock::now();
  HeadlessPipeServerLoop(0);  // the next idle pass waits before it tries again
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  EXPECT_LT(waited, std::chrono::seconds(2));
  // Once the name is free, the next pass makes the socket and serves.
  blocker.Close();
  StartLoop();
  EXPECT_TRUE(PingAnswersZero());
}

TEST_F(HeadlessServerTest, ManyClientsAtOnceAreAllServed) {
  StartLoop();
  constexpr int kClients = 16, kEach = 64;
  std::atomic<int> right{0}, attempts{0};
  std::vector<std::thread> clients;
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        ++attempts;
        std::vector<uint8_t> reply;
        // Alternate a ping and a machine choice, each answered by its own status.
        const bool ping = (i + c) % 2 == 0;
        if (!Exchange(ping ? Request(kHeadlessPing) : Request(kHeadlessSetMachine, c), &reply))
          continue;
        if (reply.size() == 4 && GetLE32(reply.data()) == (ping ? 0 : 1)) ++right;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(right.load(), kClients * kEach);
  const HeadlessServerCounts c = Settled(uint32_t(attempts.load()));
  EXPECT_EQ(c.served, uint32_t(kClients * kEach));
  EXPECT_EQ(c.served + c.refused + c.broken, uint32_t(attempts.load()));
  EXPECT_TRUE(PingAnswersZero());
}

// The same load on an open part: each exchange asks for the part's tool list (101) or tool
// archive (100) or pings, and every reply is the part's own, byte for byte.
TEST_F(HeadlessServerTest, ManyClientsReadTheOpenPartsToolsAtOnce) {
  const RefNums savedRefs = refnums;
  tooltest::SetPart(true, true);
  for (int32_t slot : {1, 2}) {
    auto drill = std::make_shared<QVTools::QV_Drill>();
    drill->SetRad(0.125 * slot);
    QVTools::PutToolAtSlot(slot, drill);
  }
  Handle h = nullptr;
  ASSERT_TRUE(QVTools::ExportToolsText(&h));
  const std::vector<uint8_t> archive(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  ASSERT_GT(archive.size(), 1000u);
  const std::vector<uint8_t> list = {0, 0, 0x00, 0x80, 0x01, 0x80};  // tools 1 and 2 in use
  ScratchResFile part;
  part.Add("tcel", 0, list);
  UpdateResFile(part.Ref());
  refnums.docRefNum = part.Ref();

  StartLoop();
  constexpr int kClients = 16, kEach = 64;
  std::atomic<int> right{0}, attempts{0};
  std::vector<std::thread> clients;
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        ++attempts;
        std::vector<uint8_t> reply;
        const int kind = (i + c) % 3;
        const int32_t code = kind == 0 ? kHeadlessPing : kind == 1 ? 101 : 100;
        if (!Exchange(Request(code), &reply)) continue;
        const bool ok = kind == 0 ? reply.size() == 4 && GetLE32(reply.data()) == 0
                                  : reply == (kind == 1 ? list : archive);
        if (ok) ++right;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(right.load(), kClients * kEach);
  const HeadlessServerCounts c = Settled(uint32_t(attempts.load()));
  EXPECT_EQ(c.served, uint32_t(kClients * kEach));
  EXPECT_EQ(c.served + c.refused + c.broken, uint32_t(attempts.load()));
  EXPECT_TRUE(PingAnswersZero());
  StopLoop();
  QVTools::ClearPartTools();
  tooltest::SetPart(false, false);
  refnums = savedRefs;
}

}  // namespace

namespace {

// Without an open part the session requests answer what a closed part has: no path, no tools,
// no custom data, a part record whose open flag is clear, and a close that has nothing to do.
TEST(HeadlessSessionReplies, WithoutAnOpenPart) {
  const trPart saved = rPart;
  rPart = trPart{};
  HeadlessRequest r;
  std::unique_ptr<uint8_t[]> reply;
  struct Case { int32_t code; uint32_t length; };
  for (const Case& c : {Case{100, 0}, Case{500, 0}, Case{kHeadlessPartPath, 0},
                        Case{kHeadlessClosePart, 4}, Case{kHeadlessCloseProcessFile, 4},
                        Case{kHeadlessPartRecord, 729}}) {
    r.command = c.code;
    std::strcpy(r.text, "notes");
    ASSERT_EQ(ExecuteHeadlessRequest(r, &reply), c.length) << c.code;
    if (c.length == 4) EXPECT_EQ(GetHeadlessWord(reply.get()), 0u) << c.code;
  }
  r.command = kHeadlessPartRecord;
  rPart.volume = 0x1234;
  rPart.fileName[0] = 3;
  std::memcpy(rPart.fileName + 1, "a.x", 3);
  ASSERT_EQ(ExecuteHeadlessRequest(r, &reply), 729u);
  EXPECT_EQ(reply[0], 0x34);
  EXPECT_EQ(reply[1], 0x12);
  EXPECT_EQ(reply[2], 0) << "no part open";
  EXPECT_EQ(reply[6], 3);
  EXPECT_EQ(std::memcmp(reply.get() + 7, "a.x", 3), 0);
  // The part information sits at 518: the unit flag at +74 and the stock box's six doubles at
  // +100, little-endian.
  rPart.readOnly = 1;
  rPart.info.units = 1;
  rPart.info.stock[0] = 2.5;
  rPart.info.stock[5] = -0.75;
  std::strcpy(rPart.legacyComment, "old comment");
  ASSERT_EQ(ExecuteHeadlessRequest(r, &reply), 729u);
  EXPECT_EQ(reply[4], 1) << "read-only";
  EXPECT_STREQ(reinterpret_cast<const char*>(reply.get() + 262), "old comment");
  EXPECT_EQ(reply[518 + 74], 1) << "an inch part";
  auto doubleAt = [&](size_t at) {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= uint64_t(reply[at + k]) << (8 * k);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  };
  EXPECT_EQ(doubleAt(518 + 100), 2.5);
  EXPECT_EQ(doubleAt(518 + 100 + 40), -0.75);
  // An open of a path whose folder does not exist fails with -1 and opens nothing.
  r.command = kHeadlessOpenPart;
  std::strcpy(r.text, "/no/such/folder/a.ekvx");
  ASSERT_EQ(ExecuteHeadlessRequest(r, &reply), 4u);
  EXPECT_EQ(int32_t(GetHeadlessWord(reply.get())), -1);
  EXPECT_FALSE(rPart.open);
  rPart = saved;
}

}  // namespace
