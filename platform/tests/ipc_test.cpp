// Named pipes over local sockets and shared memory with its guard, each in a runtime folder of
// the test's own, so that no run of the program is disturbed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc.h"
#include "platform/runtime_folder.h"

namespace {

uint32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (PipeError e) {
    return e;
  }
  return 0;
}

class IpcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) old_ = old, hadOld_ = true;
    char tmpl[] = "/tmp/kv_ipc_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
  }
  void TearDown() override {
    SetPipeWaitStop(nullptr);
    if (hadOld_) setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::string Runtime() const { return base_ + "/korvanex/"; }

  std::string base_, old_;
  bool hadOld_ = false;
};

void MakeServer(NamedPipe& p, const std::string& name = "TestPipe") {
  p.CreateServer(name, 3, 6, 1, 4096, 4096, 0);
}

TEST_F(IpcTest, RuntimeFolderFollowsXdgAndIsUserOnly) {
  EXPECT_EQ(UserRuntimeFolder(), Runtime());
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(UserRuntimeFolder(), "/tmp/korvanex-" + std::to_string(getuid()) + "/");
  setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);

  ASSERT_TRUE(MakeUserOnlyFolder(Runtime() + "a/b/"));
  chmod((Runtime() + "a/b").c_str(), 0755);
  ASSERT_TRUE(MakeUserOnlyFolder(Runtime() + "a/b"));  // a looser mode is tightened
  struct stat st{};
  ASSERT_EQ(stat((Runtime() + "a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A link in place of the folder is not followed.
  ASSERT_EQ(symlink("/tmp", (Runtime() + "link").c_str()), 0);
  EXPECT_FALSE(MakeUserOnlyFolder(Runtime() + "link/"));
}

TEST_F(IpcTest, MessagesKeepTheirBoundariesWhateverTheirLength) {
  NamedPipe server;
  MakeServer(server);
  struct stat st{};
  ASSERT_EQ(stat((Runtime() + "pipes").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(NamedPipe::PipePath("TestPipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);

  // Lengths around the packet size: a long message is one Write and one Read on each side.
  const std::vector<uint32_t> lengths = {0, 1, 529, kPipePacketBytes - 1, kPipePacketBytes,
                                         kPipePacketBytes + 1, 2 * kPipePacketBytes, 300001};
  std::thread t([&] {
    server.Connect();
    std::vector<uint8_t> buf(400000);
    for (size_t i = 0; i < lengths.size(); ++i) {
      const uint32_t n = server.Read(buf.data(), uint32_t(buf.size()));
      // Echo it back with one more byte, so that each side sees the other's framing.
      buf[n] = uint8_t(0xA5);
      server.Write(buf.data(), n + 1);
    }
    server.Disconnect();
  });
  NamedPipe client;
  client.OpenClient(".", "TestPipe");
  ASSERT_TRUE(client.IsOpen());
  EXPECT_TRUE(client.IsClientEnd());
  for (uint32_t len : lengths) {
    std::vector<uint8_t> out(len), in(len + 1, 0);
    for (uint32_t i = 0; i < len; ++i) out[i] = uint8_t(i * 7 + len);
    uint32_t got = 0;
    ASSERT_TRUE(client.Transact(out.data(), len, in.data(), len + 1, &got)) << len;
    ASSERT_EQ(got, len + 1) << len;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << len;
    EXPECT_EQ(in[len], 0xA5) << len;
  }
  t.join();
  server.Close();
  EXPECT_NE(lstat(NamedPipe::PipePath("TestPipe").c_str(), &st), 0) << "socket file left";
}

TEST_F(IpcTest, AMessageLongerThanTheReadIsAnError) {
  NamedPipe server;
  MakeServer(server);
  std::thread t([&] {
    server.Connect();
    const std::string big(600, 'x');
    server.Write(big.data(), uint32_t(big.size()));
    server.Write("ok", 2);
  });
  NamedPipe client;
  client.OpenClient(".", "TestPipe");
  char buf[600];
  uint32_t total = 0, left = 0;
  // Peek sees the whole message's size without taking it.
  for (int i = 0; i < 500 && total == 0; ++i) {
    client.Peek(buf, 10, &total, &left);
    if (total == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(total, 600u);
  EXPECT_EQ(left, 590u);
  EXPECT_EQ(ErrorOf([&] { client.Read(buf, 100); }), uint32_t(EMSGSIZE));
  // The next message is intact.
  EXPECT_EQ(client.Read(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "ok");
  t.join();
}

TEST_F(IpcTest, AStaleSocketIsReplacedAndALiveOneIsTaken) {
  // A socket file whose server is gone: a bound socket closed without removing its file.
  ASSERT_TRUE(MakeUserOnlyFolder(Runtime()) && MakeUserOnlyFolder(Runtime() + "pipes/"));
  {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, NamedPipe::PipePath("TestPipe").c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
  }
  NamedPipe first;
  EXPECT_EQ(ErrorOf([&] { MakeServer(first); }), 0u);
  NamedPipe second;
  EXPECT_EQ(ErrorOf([&] { MakeServer(second); }), uint32_t(EADDRINUSE));
  EXPECT_FALSE(second.IsOpen());
  // The refused server removed nothing: the first still takes clients.
  EXPECT_TRUE(NamedPipe::WaitForServer(".", "TestPipe", 500));
  second.Close();
  EXPECT_TRUE(NamedPipe::WaitForServer(".", "TestPipe", 500));
}

TEST_F(IpcTest, RefusedNamesAndServers) {
  NamedPipe p;
  EXPECT_EQ(ErrorOf([&] { MakeServer(p, std::string(120, 'n')); }), uint32_t(ENAMETOOLONG));
  EXPECT_EQ(ErrorOf([&] { MakeServer(p, "../escape"); }), uint32_t(EINVAL));
  EXPECT_EQ(ErrorOf([&] { p.OpenClient("otherhost", "TestPipe"); }), uint32_t(EHOSTUNREACH));
  EXPECT_EQ(ErrorOf([&] { NamedPipe::WaitForServer("otherhost", "TestPipe", 10); }),
            uint32_t(EHOSTUNREACH));
  EXPECT_EQ(ErrorOf([&] { NamedPipe::WaitForServer(".", std::string(120, 'n'), 10); }),
            uint32_t(ENAMETOOLONG));
  EXPECT_EQ(ErrorOf([&] { p.OpenClient(".", "NoSuchPipe"); }), uint32_t(ENOENT));
  EXPECT_FALSE(p.IsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { NamedPipe::WaitForServer(".", "NoSuchPipe", 50); }),
            uint32_t(ETIMEDOUT));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  // Calls that need a connection fail on an object without one.
  EXPECT_EQ(ErrorOf([&] { p.Write("x", 1); }), uint32_t(EBADF));
  EXPECT_EQ(ErrorOf([&] { p.MaxInstances(); }), uint32_t(EBADF));
}

TEST_F(IpcTest, ClientEdgeCases) {
  NamedPipe server;
  MakeServer(server);
  EXPECT_TRUE(server.IsServerEnd());
  EXPECT_EQ(server.MaxInstances(), 1u);
  EXPECT_EQ(server.InBufferSize(), 4096u);
  EXPECT_TRUE(server.IsMessageRead());
  EXPECT_TRUE(server.IsBlocking());
  EXPECT_EQ(server.CurrentInstances(), 0u);

  NamedPipe client;
  client.OpenClient("", "TestPipe");
  EXPECT_FALSE(client.IsOpen());
  client.OpenClient(".", "");
  EXPECT_FALSE(client.IsOpen());
  client.OpenClient(".", "TestPipe");
  const PipeHandle held = client.Handle();
  client.OpenClient(".", "TestPipe");  // keeps the connection it has
  EXPECT_EQ(client.Handle(), held);

  const PipeHandle detached = client.Detach();
  EXPECT_FALSE(client.IsOpen());
  client.Close();
  client.Close();  // twice is harmless
  EXPECT_NE(fcntl(detached, F_GETFD), -1) << "a detached connection stays open";
  NamedPipe other;
  other.Attach(detached);
  EXPECT_TRUE(other.IsOpen());
  other.Close();
  EXPECT_EQ(fcntl(detached, F_GETFD), -1);
}

TEST_F(IpcTest, ConnectEndsWhenTheProgramIsAskedToQuit) {
  static std::atomic<bool> quit{false};
  quit = false;
  SetPipeWaitStop([] { return quit.load(); });
  NamedPipe server;
  MakeServer(server);
  std::atomic<uint32_t> error{0};
  std::thread t([&] { error = ErrorOf([&] { server.Connect(); }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  quit = true;
  t.join();
  EXPECT_EQ(error.load(), uint32_t(EINTR));
}

TEST_F(IpcTest, AReadWaitsNoLongerThanItsTimeOutAndSeesAPeerLeave) {
  NamedPipe server;
  MakeServer(server);
  NamedPipe client;
  std::thread t([&] { client.OpenClient(".", "TestPipe"); });
  server.Connect();
  t.join();
  server.SetReadTimeout(80);
  char buf[16];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { server.Read(buf, sizeof buf); }), uint32_t(ETIMEDOUT));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(80));
  EXPECT_LT(waited, std::chrono::seconds(2));
  client.Close();
  EXPECT_EQ(ErrorOf([&] { server.Read(buf, sizeof buf); }), uint32_t(EPIPE));
  EXPECT_TRUE(server.Disconnect());
  EXPECT_TRUE(server.IsOpen()) << "the server keeps listening";
}

TEST_F(IpcTest, APeerOfAnotherUserIsRefusedAndTheNextOneServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
  NamedPipe server;
  MakeServer(server);
  // Open the way to the socket, so that only the peer check stands between the other user and
  // the server.
  chmod(base_.c_str(), 0711);
  chmod(Runtime().c_str(), 0711);
  chmod((Runtime() + "pipes").c_str(), 0711);
  chmod(NamedPipe::PipePath("TestPipe").c_str(), 0777);
  const std::string path = NamedPipe::PipePath("TestPipe");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    send(fd, "hello", 5, MSG_NOSIGNAL);
    char b[8];
    // Refused: the connection is closed (reset, as the server left our bytes unread) without a
    // byte from the server.
    const ssize_t r = recv(fd, b, sizeof b, 0);
    _exit(r == 0 || (r < 0 && errno == ECONNRESET) ? 0 : 12);
  }
  std::thread t([&] {
    server.Connect();
    char b[16];
    const uint32_t n = server.Read(b, sizeof b);
    server.Write(b, n);
    server.Disconnect();
  });
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  NamedPipe client;
  client.OpenClient(".", "TestPipe");
  char b[16];
  uint32_t got = 0;
  client.Transact("mine", 4, b, sizeof b, &got);
  EXPECT_EQ(std::string(b, got), "mine");
  t.join();
}

TEST(PipeErrors, RaisePipeErrorThrowsTheCodeOrErrno) {
  EXPECT_EQ(ErrorOf([] { RaisePipeError(EPIPE); }), uint32_t(EPIPE));
  errno = ENOENT;
  EXPECT_EQ(ErrorOf([] { RaisePipeError(0); }), uint32_t(ENOENT));
}

// ---------------------------------------------------------------------------------------------

TEST_F(IpcTest, ViewCallsWithoutAViewFail) {
  CMemMapFile m;
  errno = 0;
  EXPECT_EQ(m.AcquireView(10), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_FALSE(m.ReleaseView());
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_FALSE(m.FlushView());
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_FALSE(m.OpenSharedMemory("kv-test-none", "kv-test-none", 64, false));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(m.AcquireView(10), nullptr) << "a failure leaves nothing mapped";
}

// Runs `body` in a child process; its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(IpcTest, SharedMemoryIsSharedUnderItsGuard) {
  const std::string name = "kv-test-" + std::to_string(getpid());
  CMemMapFile m;
  ASSERT_TRUE(m.MapSharedMemory(name, name, 4096, false));
  struct stat st{};
  ASSERT_EQ(stat(("/dev/shm" + CMemMapFile::SharedMemoryName(name)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((Runtime() + "mutex-" + name).c_str(), &st), 0);

  // A value written under the guard by another process is read here.
  EXPECT_EQ(InChild([&] {
              CMemMapFile c;
              if (!c.OpenSharedMemory(name, name, 4096, false)) return 1;
              auto* p = static_cast<uint32_t*>(c.AcquireView(1000));
              if (!p) return 2;
              p[10] = 0xC0FFEE;
              return c.ReleaseView() ? 0 : 3;
            }),
            0);
  auto* v = static_cast<uint32_t*>(m.AcquireView(1000));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[10], 0xC0FFEEu);

  // While this process holds the guard, the other's short wait fails; after, it succeeds.
  EXPECT_EQ(InChild([&] {
              CMemMapFile c;
              if (!c.OpenSharedMemory(name, name, 4096, true)) return 1;
              return c.AcquireView(50) == nullptr && errno == ETIMEDOUT ? 0 : 2;
            }),
            0);
  EXPECT_TRUE(m.ReleaseView());
  EXPECT_EQ(InChild([&] {
              CMemMapFile c;
              if (!c.OpenSharedMemory(name, name, 4096, true)) return 1;
              auto* p = static_cast<const uint32_t*>(c.AcquireView(1000));
              return p && p[10] == 0xC0FFEE ? 0 : 2;
            }),
            0);

  // A holder killed while it holds the guard does not block the next one.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    CMemMapFile c;
    if (c.OpenSharedMemory(name, name, 4096, false) && c.AcquireView(1000)) {
      if (write(ready[1], "1", 1) != 1) _exit(2);
      pause();
    }
    _exit(1);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  EXPECT_EQ(m.AcquireView(30), nullptr) << "the holder has it";
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_NE(m.AcquireView(1000), nullptr);
  EXPECT_TRUE(m.ReleaseView());
  close(ready[0]);
  close(ready[1]);
  m.Unmap();
  shm_unlink(CMemMapFile::SharedMemoryName(name).c_str());
}

TEST_F(IpcTest, AFileViewMapsThePartAskedFor) {
  const std::string file = base_ + "/data.bin";
  {
    std::ofstream f(file, std::ios::binary);
    for (int i = 0; i < 10000; ++i) f.put(char(i % 251));
  }
  CMemMapFile m;
  ASSERT_TRUE(m.MapFileView(file, true, 0, "", "view", false, 5000, 100));
  auto* p = static_cast<const uint8_t*>(m.AcquireView(100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 5000 % 251);
  EXPECT_EQ(p[99], 5099 % 251);
  EXPECT_TRUE(m.ReleaseView());

  struct Case { std::string file; uint64_t offset, length; int error; };
  const std::string empty = base_ + "/empty.bin";
  std::ofstream(empty).close();
  const std::vector<Case> bad = {
      {empty, 0, 0, EINVAL},               // an empty file cannot be mapped
      {file, 10000, 1, EINVAL},            // past the end
      {file, 9990, 20, EINVAL},            // runs past the end
      {base_ + "/missing", 0, 1, ENOENT},
  };
  for (const Case& c : bad) {
    errno = 0;
    EXPECT_FALSE(m.MapFileView(c.file, true, 0, "", "view", false, c.offset, c.length)) << c.file;
    EXPECT_EQ(errno, c.error) << c.file << " " << c.offset;
    EXPECT_EQ(m.AcquireView(10), nullptr) << "nothing stays mapped";
  }
}

}  // namespace
