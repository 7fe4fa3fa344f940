// The built program as the headless secondary instance ("-minimarsk"), driven by a client that
// speaks the pipe's exchange over a raw socket of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_run.h"

namespace {

using programrun::PrivateHome;
using programrun::ProgramRun;

// The path depends only on the home's runtime folder, so two runs given the same runtime folder
// compete for one socket file.
std::string SocketPath(const PrivateHome& where) {
  return where.runtime + "/korvanex/pipes/MarskPipeHeadless";
}

// Shifts fix the byte order as little-endian whatever the host: 10004 (0x2714) becomes 14 27 00
// 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Each byte is widened to unsigned before its shift; a plain uint8_t promotes to int, and a top
// byte of 0x80 or more would then reach the sign bit.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One exchange: the reply bytes; `ok` false when the exchange failed. For the exit request no
// reply is read.
std::vector<uint8_t> Exchange(const std::string& path, int32_t command, int32_t argument,
                              bool* ok) {
  *ok = false;
  std::vector<uint8_t> reply;
  // SOCK_SEQPACKET keeps message boundaries, so one recv takes one whole message and its length
  // can be checked without a read loop.
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return reply;
  }
  // The limit of 20 seconds holds for each recv separately; when it expires recv returns -1 and
  // the exchange counts as failed instead of hanging the test.
  timeval tv{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // The command fills bytes 0 to 3 and the argument bytes 4 to 7, and the rest stays zero.
  // MSG_NOSIGNAL turns a closed peer into a send error, where SIGPIPE would end the test process.
  uint8_t request[529] = {};
  Put32(request, uint32_t(command));
  Put32(request + 4, uint32_t(argument));
  if (send(fd, request, sizeof request, MSG_NOSIGNAL) != ssize_t(sizeof request)) {
    close(fd);
    return reply;
  }
  if (command == 10004) {
    // recv gives 0 when the peer has closed and -1 on a timeout, so a server that merely stays
    // silent does not pass.
    uint8_t b[4];
    *ok = recv(fd, b, sizeof b, 0) == 0;  // closed without a reply
    close(fd);
    return reply;
  }
  // The reply comes in steps: a length word, the same word echoed back, the payload, then a word
  // of 1 as acknowledgement. A ping's reply therefore runs 4, echo 4, four bytes, 1. A length of 0
  // is a success that ends there, and 65536 or more fails before anything is allocated.
  uint8_t word[4];
  if (recv(fd, word, 4, 0) == 4) {
    const uint32_t n = Get32(word);
    if (n == 0) {
      *ok = true;
    } else if (n < 65536 && send(fd, word, 4, MSG_NOSIGNAL) == 4) {
      reply.resize(n);
      const ssize_t got = recv(fd, reply.data(), n, 0);
      Put32(word, 1);
      *ok = got == ssize_t(n) && send(fd, word, 4, MSG_NOSIGNAL) == 4;
    }
  }
  close(fd);
  return reply;
}

// The size is tested before Get32, which reads four bytes unconditionally.
bool PingAnswersZero(const std::string& path) {
  bool ok = false;
  const std::vector<uint8_t> r = Exchange(path, 10005, 0, &ok);
  return ok && r.size() == 4 && Get32(r.data()) == 0;
}

// Waits (boundedly) until the secondary answers a ping.
bool WaitForPing(const std::string& path, std::chrono::seconds limit) {
  // The deadline is checked only between pings, so a stalled exchange can overrun it.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (PingAnswersZero(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// 0 stands for a path that cannot be examined, which the tests read as no socket file.
ino_t InodeOf(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The flags start as failures, so an early return from the callback still fails the expectations
// below.
TEST(HeadlessServerProgram, ServesAndEndsOnTheExitRequest) {
  const PrivateHome where = programrun::MakePrivateHome("kv_headless");
  ASSERT_FALSE(where.root.empty());
  const std::string path = SocketPath(where);
  bool served = false, machineSet = false, exitSent = false;
  const ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-minimarsk"}, where,
      [&](pid_t) {
        served = WaitForPing(path, std::chrono::seconds(90));
        if (!served) return;
        bool ok = false;
        const std::vector<uint8_t> r = Exchange(path, 10008, 0, &ok);
        machineSet = ok && r.size() == 4 && Get32(r.data()) == 1;
        Exchange(path, 10004, 0, &exitSent);
      },
      std::chrono::minutes(2));
  EXPECT_TRUE(served) << run.output;
  EXPECT_TRUE(machineSet);
  EXPECT_TRUE(exitSent);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(InodeOf(path), 0u) << "the socket file is removed before the exit";
  std::error_code ec;
  std::filesystem::remove_all(where.root, ec);
}

// The second run is nested in the first one's callback, so both processes are alive while they
// compete for the name. secondTimedOut starts true so that a second run that never started also
// fails.
TEST(HeadlessServerProgram, ASecondSecondaryLeavesTheFirstOnesPipeAndBothEndOnSigterm) {
  const PrivateHome where = programrun::MakePrivateHome("kv_headless2");
  ASSERT_FALSE(where.root.empty());
  const std::string path = SocketPath(where);
  bool firstUp = false, firstStillAnswers = false, secondTimedOut = true, secondRefused = false;
  ino_t before = 0, after = 0;
  const ProgramRun first = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-minimarsk"}, where,
      [&](pid_t firstPid) {
        firstUp = WaitForPing(path, std::chrono::seconds(90));
        // Taken before the second starts: a ping alone could not tell the first one's socket from
        // a replacement, but a changed inode does.
        before = InodeOf(path);
        if (firstUp) {
          // The second runs in a folder of its own for its output, the same runtime folder.
          PrivateHome second = where;
          second.root = where.root + "second/";
          std::filesystem::create_directories(second.root);
          const ProgramRun run = programrun::RunProgram(
              KV_PROGRAM_BINARY, {"-minimarsk"}, second,
              [&](pid_t secondPid) {
                // Until the second has tried the name and been refused (its debug log says so).
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
                while (std::chrono::steady_clock::now() < end &&
                       programrun::ReadText(second.root + "output.txt")
                               .find("headless pipe create: Address already in use") ==
                           std::string::npos)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // The loop also ends on its deadline, so the text is searched once more to learn
                // which happened.
                secondRefused = programrun::ReadText(second.root + "output.txt")
                                    .find("headless pipe create: Address already in use") !=
                                std::string::npos;
                firstStillAnswers = PingAnswersZero(path);
                after = InodeOf(path);
                kill(secondPid, SIGTERM);
              },
              std::chrono::seconds(60), {"KV_LOG=debug"});
          secondTimedOut = run.timedOut;
        }
        // The first is waiting for a client when the signal comes.
        kill(firstPid, SIGTERM);
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(firstUp) << first.output;
  EXPECT_TRUE(secondRefused) << programrun::ReadText(where.root + "second/output.txt");
  EXPECT_TRUE(firstStillAnswers);
  // Without this, two missing files would compare equal as 0 and 0.
  EXPECT_NE(before, 0u);
  EXPECT_EQ(after, before) << "the second secondary replaced the first one's socket";
  EXPECT_FALSE(secondTimedOut) << "the second did not end on SIGTERM";
  EXPECT_FALSE(first.timedOut) << "the first did not end on SIGTERM from its wait";
  EXPECT_EQ(InodeOf(path), 0u);
  std::error_code ec;
  std::filesystem::remove_all(where.root, ec);
}

}  // namespace
