#include "platform/ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/runtime_folder.h"

namespace {

std::atomic<bool (*)()> gWaitStop{nullptr};

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
  if (fd != kNoPipeHandle) {
    ::close(fd);
    fd = kNoPipeHandle;
  }
}

void MakeAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) RaisePipeError(ENAMETOOLONG);
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
}

// A peer of another user is refused before any byte is read or written.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

// A name is one path component: no folder of it can be reached from outside the pipes folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Waits until `fd` can be read; false on time-out (-1: never).
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, timeoutMs);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) RaisePipeError(0);
  }
}

int ConnectTo(const std::string& path) {
  sockaddr_un addr;
  MakeAddress(path, &addr);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) RaisePipeError(0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    ::close(fd);
    RaisePipeError(uint32_t(e));
  }
  return fd;
}

}  // namespace

void RaisePipeError(uint32_t code) { throw PipeError(code != 0 ? code : uint32_t(errno)); }

void SetPipeWaitStop(bool (*stop)()) { gWaitStop.store(stop); }

// ---------------------------------------------------------------------------------------------
// NamedPipe

NamedPipe::~NamedPipe() { Close(); }

std::string NamedPipe::PipePath(const std::string& name) {
  return UserRuntimeFolder() + "pipes/" + name;
}

void NamedPipe::CreateServer(const std::string& name, uint32_t /*openMode*/, uint32_t pipeMode,
                             uint32_t maxInstances, uint32_t outBufferSize,
                             uint32_t inBufferSize, uint32_t /*defaultTimeoutMs*/,
                             const void* security) {
  if (security != nullptr || !IsPlainName(name)) RaisePipeError(EINVAL);
  const std::string folder = UserRuntimeFolder();
  const std::string path = PipePath(name);
  sockaddr_un addr;
  MakeAddress(path, &addr);
  if (!MakeUserOnlyFolder(folder) || !MakeUserOnlyFolder(folder + "pipes/")) RaisePipeError(0);

  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) RaisePipeError(0);
  auto bindOnce = [&]() {
    const mode_t old = umask(0077);
    const int r = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const int e = errno;
    umask(old);
    errno = e;
    return r == 0;
  };
  bool bound = bindOnce();
  if (!bound && errno == EADDRINUSE) {
    // A live server answers a connection; a socket file whose server is gone refuses it.
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const bool stale = probe >= 0 &&
                       connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                       errno == ECONNREFUSED;
    if (probe >= 0) ::close(probe);
    struct stat st{};
    if (stale && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      ::unlink(path.c_str());
      bound = bindOnce();
    } else {
      errno = EADDRINUSE;
    }
  }
  const int backlog = 64;
  if (!bound || listen(fd, backlog) != 0) {
    const int e = errno;
    ::close(fd);
    RaisePipeError(uint32_t(e));
  }
  struct stat bound_st{};
  if (::stat(path.c_str(), &bound_st) == 0) {
    socketDev_ = uint64_t(bound_st.st_dev);
    socketIno_ = uint64_t(bound_st.st_ino);
  }
  listen_ = fd;
  path_ = path;
  server_ = true;
  byteRead_ = (pipeMode & 2u) == 0;  // the message-read bit
  blocking_ = (pipeMode & 1u) == 0;  // the no-wait bit
  maxInstances_ = maxInstances;
  outBufferSize_ = outBufferSize;
  inBufferSize_ = inBufferSize;
}

void NamedPipe::OpenClient(const std::string& server, const std::string& pipe, uint32_t, uint32_t,
                           const void* security, uint32_t) {
  if (IsOpen() || server.empty() || pipe.empty()) return;
  if (security != nullptr || !IsPlainName(pipe)) RaisePipeError(EINVAL);
  if (server != ".") RaisePipeError(EHOSTUNREACH);
  const int fd = ConnectTo(PipePath(pipe));
  if (!PeerIsThisUser(fd)) {
    ::close(fd);
    RaisePipeError(EACCES);
  }
  conn_ = fd;
  server_ = false;
  byteRead_ = false;
  blocking_ = true;
}

void NamedPipe::Attach(PipeHandle handle) {
  Close();
  conn_ = handle;
}

PipeHandle NamedPipe::Detach() {
  const PipeHandle h = Handle();
  if (h == conn_) conn_ = kNoPipeHandle;
  else listen_ = kNoPipeHandle;
  return h;
}

void NamedPipe::Close() {
  CloseFd(conn_);
  if (listen_ != kNoPipeHandle) {
    CloseFd(listen_);
    // The socket file goes with its server, so that the next server finds the name free.
    struct stat st{};
    // Only our own: a socket another server bound since is left alone.
    if (!path_.empty() && lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        uint64_t(st.st_ino) == socketIno_ && uint64_t(st.st_dev) == socketDev_)
      ::unlink(path_.c_str());
  }
  path_.clear();
  server_ = false;
}

void NamedPipe::RequireOpen() const {
  if (!IsOpen()) RaisePipeError(EBADF);
}

PipeHandle NamedPipe::Stream() const {
  if (conn_ == kNoPipeHandle) RaisePipeError(server_ ? ENOTCONN : EBADF);
  return conn_;
}

bool NamedPipe::Connect(void* overlapped) {
  if (overlapped != nullptr) RaisePipeError(EINVAL);
  if (listen_ == kNoPipeHandle) RaisePipeError(EBADF);
  if (conn_ != kNoPipeHandle) RaisePipeError(EISCONN);
  for (;;) {
    // Short slices, so that a request to quit ends the wait.
    if (auto stop = gWaitStop.load(); stop && stop()) RaisePipeError(EINTR);
    if (!WaitReadable(listen_, 100)) continue;
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      RaisePipeError(0);
    }
    if (!PeerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    conn_ = fd;
    return true;
  }
}

bool NamedPipe::Disconnect() {
  if (!server_ || conn_ == kNoPipeHandle) RaisePipeError(server_ ? ENOTCONN : EBADF);
  CloseFd(conn_);
  return true;
}

bool NamedPipe::Flush() {
  RequireOpen();
  return true;
}

uint32_t NamedPipe::Write(const void* buffer, uint32_t count, void* overlapped) {
  if (overlapped != nullptr) RaisePipeError(EINVAL);
  const int fd = Stream();
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  do {
    const uint32_t n = std::min(count - done, kPipePacketBytes);
    const ssize_t sent = send(fd, p + done, n, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      RaisePipeError(0);
    }
    done += uint32_t(sent);
    // A message of exactly a multiple of the packet size ends with an empty packet, so that
    // the reader knows it is over.
    if (done == count && n == kPipePacketBytes) {
      while (send(fd, p, 0, MSG_NOSIGNAL) < 0)
        if (errno != EINTR) RaisePipeError(0);
    }
  } while (done < count);
  return done;
}

bool NamedPipe::Write(const void* buffer, uint32_t count, uint32_t* written, void* overlapped) {
  const uint32_t n = Write(buffer, count, overlapped);
  if (written) *written = n;
  return true;
}

bool NamedPipe::WriteEx(const void* buffer, uint32_t count, void* overlapped, Completion routine) {
  const uint32_t n = Write(buffer, count, nullptr);
  if (routine) routine(0, n, overlapped);
  return true;
}

uint32_t NamedPipe::ReadPacket(uint8_t* buffer, uint32_t count, bool continuing) {
  const int fd = Stream();
  if (!WaitReadable(fd, readTimeoutMs_)) RaisePipeError(ETIMEDOUT);
  uint8_t scratch;
  for (;;) {
    const ssize_t got = recv(fd, count ? buffer : &scratch, count, MSG_TRUNC);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaisePipeError(0);
    }
    if (got == 0 && !continuing) {
      // An empty message, or the peer is gone.
      pollfd p{fd, POLLRDHUP, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP))) RaisePipeError(EPIPE);
    }
    if (uint64_t(got) > count) RaisePipeError(EMSGSIZE);
    return uint32_t(got);
  }
}

uint32_t NamedPipe::Read(void* buffer, uint32_t count, void* overlapped) {
  if (overlapped != nullptr) RaisePipeError(EINVAL);
  uint8_t* p = static_cast<uint8_t*>(buffer);
  // A message is consecutive full packets and a last, shorter one (empty when the message is a
  // multiple of the packet size).
  uint32_t done = 0;
  for (bool continuing = false;; continuing = true) {
    const uint32_t room = std::min(count - done, kPipePacketBytes);
    const uint32_t n = ReadPacket(p + done, room, continuing);
    done += n;
    if (n < kPipePacketBytes) return done;
  }
}

bool NamedPipe::Read(void* buffer, uint32_t count, uint32_t* read, void* overlapped) {
  const uint32_t n = Read(buffer, count, overlapped);
  if (read) *read = n;
  return true;
}

bool NamedPipe::ReadEx(void* buffer, uint32_t count, void* overlapped, Completion routine) {
  const uint32_t n = Read(buffer, count, nullptr);
  if (routine) routine(0, n, overlapped);
  return true;
}

uint32_t NamedPipe::Peek(void* buffer, uint32_t size, uint32_t* totalAvailable,
                         uint32_t* leftInMessage) {
  const int fd = Stream();
  uint8_t scratch;
  void* into = (buffer && size) ? buffer : &scratch;
  const uint32_t room = (buffer && size) ? size : 0;
  const ssize_t got = recv(fd, into, room, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  uint32_t whole = 0;
  if (got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) RaisePipeError(0);
  } else {
    whole = uint32_t(got);
  }
  const uint32_t copied = std::min(whole, room);
  if (totalAvailable) *totalAvailable = whole;
  if (leftInMessage) *leftInMessage = whole - copied;
  return copied;
}

bool NamedPipe::Peek(void* buffer, uint32_t size, uint32_t* read, uint32_t* totalAvailable,
                     uint32_t* leftInMessage) {
  const uint32_t n = Peek(buffer, size, totalAvailable, leftInMessage);
  if (read) *read = n;
  return true;
}

bool NamedPipe::Transact(const void* in, uint32_t inSize, void* out, uint32_t outSize,
                         uint32_t* read, void* overlapped) {
  if (overlapped != nullptr) RaisePipeError(EINVAL);
  Write(in, inSize);
  const uint32_t n = Read(out, outSize);
  if (read) *read = n;
  return true;
}

bool NamedPipe::SetMode(bool byteRead, bool blocking) {
  RequireOpen();
  byteRead_ = byteRead;
  blocking_ = blocking;
  return true;
}

bool NamedPipe::SetCollectCount(uint32_t count) {
  RequireOpen();
  collectCount_ = count;
  return true;
}

bool NamedPipe::SetCollectTimeout(uint32_t milliseconds) {
  RequireOpen();
  collectTimeoutMs_ = milliseconds;
  return true;
}

uint32_t NamedPipe::CallOnce(const std::string& server, const std::string& pipe, const void* in,
                             uint32_t inSize, void* out, uint32_t outSize, uint32_t timeoutMs) {
  if (!WaitForServer(server, pipe, timeoutMs)) RaisePipeError(ETIMEDOUT);
  NamedPipe client;
  client.OpenClient(server, pipe);
  if (!client.IsOpen()) RaisePipeError(EINVAL);
  uint32_t n = 0;
  client.Transact(in, inSize, out, outSize, &n);
  return n;
}

bool NamedPipe::WaitForServer(const std::string& server, const std::string& pipe,
                              uint32_t timeoutMs) {
  if (server.empty() || !IsPlainName(pipe)) RaisePipeError(EINVAL);
  if (server != ".") RaisePipeError(EHOSTUNREACH);
  const std::string path = PipePath(pipe);
  sockaddr_un addr;
  MakeAddress(path, &addr);
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A server is there when its socket takes a connection; the probe goes away at once, and
    // the server sees a client that sent nothing.
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
      if (probe < 0) RaisePipeError(0);
      const bool up = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(probe);
      if (up) return true;
    }
    if (Clock::now() >= end) RaisePipeError(ETIMEDOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string NamedPipe::ClientUserName() const {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(Stream(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) RaisePipeError(0);
  passwd pw{};
  passwd* found = nullptr;
  char buf[1024];
  std::string name;
  if (getpwuid_r(cred.uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  else
    name = std::to_string(cred.uid);
  if (name.size() > 260) name.resize(260);
  return name;
}

uint32_t NamedPipe::CollectTimeout() const { RequireOpen(); return collectTimeoutMs_; }
uint32_t NamedPipe::CurrentInstances() const {
  RequireOpen();
  return conn_ != kNoPipeHandle ? 1u : 0u;
}
uint32_t NamedPipe::MaxCollectCount() const { RequireOpen(); return collectCount_; }
bool NamedPipe::IsBlocking() const { RequireOpen(); return blocking_; }
bool NamedPipe::IsMessageRead() const { RequireOpen(); return !byteRead_; }
uint32_t NamedPipe::InBufferSize() const { RequireOpen(); return inBufferSize_; }
uint32_t NamedPipe::OutBufferSize() const { RequireOpen(); return outBufferSize_; }
uint32_t NamedPipe::MaxInstances() const { RequireOpen(); return maxInstances_; }
bool NamedPipe::IsServerEnd() const { RequireOpen(); return server_; }
bool NamedPipe::IsClientEnd() const { RequireOpen(); return !server_; }

// ---------------------------------------------------------------------------------------------
// CMemMapFile

CMemMapFile::~CMemMapFile() { Unmap(); }

std::string CMemMapFile::SharedMemoryName(const std::string& mappingName) {
  return "/korvanex-" + std::to_string(getuid()) + "-" + mappingName;
}

bool CMemMapFile::Fail() {
  const int e = errno;
  Unmap();
  errno = e;
  return false;
}

bool CMemMapFile::OpenGuard(const std::string& mutexName) {
  if (!IsPlainName(mutexName)) {
    errno = EINVAL;
    return false;
  }
  const std::string folder = UserRuntimeFolder();
  if (!MakeUserOnlyFolder(folder)) return false;
  guard_ = ::open((folder + "mutex-" + mutexName).c_str(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  return guard_ >= 0;
}

bool CMemMapFile::MapFd(int fd, uint64_t offset, uint64_t length, bool readOnly) {
  const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
  const uint64_t start = offset - offset % page;
  const uint64_t bytes = length + (offset - start);
  void* m = mmap(nullptr, size_t(bytes), readOnly ? PROT_READ : PROT_READ | PROT_WRITE,
                 MAP_SHARED, fd, off_t(start));
  if (m == MAP_FAILED) return false;
  mapping_ = m;
  mappingBytes_ = bytes;
  view_ = static_cast<uint8_t*>(m) + (offset - start);
  return true;
}

// The shared-memory object of the name into file_, refused unless this user owns it (another
// user's object of the same name is not ours to map); *st its state.
bool CMemMapFile::OpenOwnedObject(const std::string& mappingName, int flags, mode_t mode, struct stat* st) {
  file_ = shm_open(SharedMemoryName(mappingName).c_str(), flags | O_CLOEXEC, mode);
  if (file_ < 0 || fstat(file_, st) != 0) return false;
  if (st->st_uid != getuid()) {
    errno = EACCES;
    return false;
  }
  return true;
}

bool CMemMapFile::MapSharedMemory(const std::string& mappingName, const std::string& mutexName,
                                  uint64_t size, bool readOnly, const void* security) {
  Unmap();
  if (security != nullptr || !IsPlainName(mappingName) || size == 0) {
    errno = EINVAL;
    return false;
  }
  struct stat st{};
  if (!OpenOwnedObject(mappingName, O_RDWR | O_CREAT, 0600, &st)) return Fail();
  // An existing object keeps its size when it is large enough, as an existing mapping does.
  if (uint64_t(st.st_size) < size && ftruncate(file_, off_t(size)) != 0) return Fail();
  if (!MapFd(file_, 0, size, readOnly)) return Fail();
  if (!OpenGuard(mutexName)) return Fail();
  return true;
}

bool CMemMapFile::OpenSharedMemory(const std::string& mappingName, const std::string& mutexName,
                                   uint64_t size, bool readOnly, bool /*inherit*/,
                                   const void* security) {
  Unmap();
  if (security != nullptr || !IsPlainName(mappingName) || size == 0) {
    errno = EINVAL;
    return false;
  }
  struct stat st{};
  if (!OpenOwnedObject(mappingName, readOnly ? O_RDONLY : O_RDWR, 0, &st)) return Fail();
  if (uint64_t(st.st_size) < size) {
    errno = EINVAL;
    return Fail();
  }
  if (!MapFd(file_, 0, size, readOnly)) return Fail();
  if (!OpenGuard(mutexName)) return Fail();
  return true;
}

bool CMemMapFile::MapFileView(const std::string& fileName, bool readOnly, uint32_t /*shareMode*/,
                              const std::string& /*mappingName*/, const std::string& mutexName,
                              bool /*sparse*/, uint64_t offset, uint64_t length,
                              const void* security) {
  Unmap();
  if (security != nullptr || fileName.empty()) {
    errno = EINVAL;
    return false;
  }
  file_ = ::open(fileName.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (file_ < 0) return Fail();
  struct stat st{};
  if (fstat(file_, &st) != 0) return Fail();
  const uint64_t fileBytes = uint64_t(st.st_size);
  // An empty file cannot be mapped; length 0 maps from the offset to the end.
  if (!S_ISREG(st.st_mode) || fileBytes == 0 || offset >= fileBytes) {
    errno = EINVAL;
    return Fail();
  }
  if (length == 0) length = fileBytes - offset;
  if (length > fileBytes - offset) {
    errno = EINVAL;
    return Fail();
  }
  if (!MapFd(file_, offset, length, readOnly)) return Fail();
  if (!OpenGuard(mutexName)) return Fail();
  return true;
}

void* CMemMapFile::AcquireView(uint32_t timeoutMs) {
  if (view_ == nullptr || guard_ < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (timeoutMs == 0xFFFFFFFFu) {
    while (flock(guard_, LOCK_EX) != 0)
      if (errno != EINTR) return nullptr;
  } else {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (flock(guard_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return nullptr;
      if (Clock::now() >= end) {
        errno = ETIMEDOUT;
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  viewAcquired_ = 1;
  return view_;
}

bool CMemMapFile::ReleaseView() {
  if (!viewAcquired_) {
    errno = EINVAL;
    return false;
  }
  if (flock(guard_, LOCK_UN) == 0) viewAcquired_ = 0;
  return true;
}

bool CMemMapFile::FlushView() {
  if (mapping_ == nullptr) {
    errno = EINVAL;
    return false;
  }
  return msync(mapping_, size_t(mappingBytes_), MS_SYNC) == 0;
}

void CMemMapFile::Unmap() {
  const int e = errno;
  if (viewAcquired_) ReleaseView();
  viewAcquired_ = 0;
  if (mapping_ != nullptr) {
    msync(mapping_, size_t(mappingBytes_), MS_SYNC);
    munmap(mapping_, size_t(mappingBytes_));
  }
  mapping_ = nullptr;
  mappingBytes_ = 0;
  view_ = nullptr;
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  if (guard_ >= 0) ::close(guard_);
  guard_ = -1;
  errno = e;
}
