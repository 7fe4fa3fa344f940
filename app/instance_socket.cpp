/*
 * Runs a small request server for this process and holds the client calls that find and ask other
 * instances. OpenInstanceSocket binds the socket and starts a thread in Serve, which passes each
 * request it accepts to Answer and sends the text back. CloseInstanceSocket wakes that thread
 * through a pipe, joins it and then releases what it used. Opening, closing and the path getter
 * share gSock without a lock, while the ready flag is atomic because the worker reads it.
 */
#include "app/instance_socket.h"

#include "app/dde_manager.h"
#include "app/process_entry.h"
#include "platform/runtime_folder.h"
#include "services/log.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kReadyRequest = "LMNRM_GETREADYSTATUS";
constexpr const char* kHandoverRequest = "1025";
constexpr size_t kMaxRequest = 1024;  // more than the longest open request (520)

// listenFd doubles as the open mark: it stays -1 until the steps of opening have succeeded, and
// closing replaces the whole record with a fresh one.
struct SocketState {
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread worker;
  std::string path;
};
SocketState gSock;
std::atomic<bool> gReady{false};

std::string RuntimeFolder() { return UserRuntimeFolder(); }

bool MakeSocketAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // The path and its closing zero must both fit: with the 108 bytes Linux gives sun_path, the
  // longest path taken has 107 characters.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string Answer(const std::string& request) {
  if (request == kReadyRequest) return gReady.load() ? "1" : "0";
  if (request == kHandoverRequest) {
    // Runs on the worker thread, so the hand-over is only posted; the "0" does not say that the
    // part was taken over.
    PostAppMessage(kMsgPartHandover);
    return "0";
  }
  // The shell's execute commands: "[open(\"<path>\")]" and the print forms.
  if (!request.empty() && request[0] == '[') return AnswerDDERequest(request);
  return "-1";
}

void Serve(int listenFd, int stopFd) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listening socket, so a stop wins over a client that arrives at the same
    // moment.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    // A client that never sends is not waited for long: the worker must stay responsive.
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 1000) > 0) {
      char buffer[kMaxRequest];
      // MSG_TRUNC gives the packet's whole length: a longer request is refused, never cut.
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_TRUNC);
      // A packet of 1,500 bytes gives n = 1500 although the buffer holds 1,024 of them; one of
      // exactly 1,024 still passes. An empty packet or an error gets no answer, just the close.
      if (n > ssize_t(sizeof buffer)) {
        KvLogInfo("instance socket: a request of %zd bytes refused", n);
        send(fd, "0", 1, MSG_NOSIGNAL);
      } else if (n > 0) {
        const std::string answer = Answer(std::string(buffer, size_t(n)));
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    }
    close(fd);
  }
}

}  // namespace

bool OpenInstanceSocket() {
  if (gSock.listenFd >= 0) return true;
  const std::string folder = RuntimeFolder();
  if (!MakeUserOnlyFolder(folder)) return false;
  const std::string path = folder + "instance-" + std::to_string(getpid()) + ".sock";
  sockaddr_un addr;
  if (!MakeSocketAddress(path, &addr)) return false;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  unlink(path.c_str());  // left by a crashed run of the same process number
  // bind creates the socket file with the rights the mask leaves, so the mask must be narrowed
  // before it; 0077 gives group and others nothing.
  const mode_t old = umask(0077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || listen(fd, 8) != 0 || pipe2(gSock.stopPipe, O_CLOEXEC) != 0) {
    KvLogDebug("instance socket %s: %s", path.c_str(), std::strerror(errno));
    close(fd);
    // Only a file this call created is removed.
    if (bound) unlink(path.c_str());
    return false;
  }
  gSock.listenFd = fd;
  gSock.path = path;
  gSock.worker = std::thread(Serve, fd, gSock.stopPipe[0]);
  return true;
}

void CloseInstanceSocket() {
  if (gSock.listenFd < 0) return;
  const char stop = 1;
  (void)!write(gSock.stopPipe[1], &stop, 1);
  // The join comes before the closes because the worker polls both descriptors until it returns.
  // Replacing gSock needs it too: assigning over a thread that is still joinable ends the program.
  gSock.worker.join();
  close(gSock.listenFd);
  close(gSock.stopPipe[0]);
  close(gSock.stopPipe[1]);
  unlink(gSock.path.c_str());
  gSock = SocketState{};
}

bool IsInstanceSocketOpen() { return gSock.listenFd >= 0; }
std::string GetInstanceSocketPath() { return gSock.path; }
void SetInstanceReady(bool ready) { gReady.store(ready); }
bool IsInstanceReady() { return gReady.load(); }

std::vector<std::string> ListInstanceSockets() {
  std::vector<std::string> out;
  const std::string folder = RuntimeFolder();
  struct stat st {};
  // Only a folder of our own: another user's sockets are never asked.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The fixed parts take 9 and 5 characters, hence 14; what stands between them is not
      // checked.
      if (name.rfind("instance-", 0) != 0 || name.size() < 14 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
      const std::string path = folder + name;
      if (path == gSock.path) continue;
      if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid()) out.push_back(path);
    }
    closedir(d);
  }
  // Names sort as text, so instance-1000.sock comes before instance-999.sock.
  std::sort(out.begin(), out.end());
  return out;
}

// Blocks the caller for up to five seconds while the other side is busy. A socket file left by a
// dead process refuses the connection, which gives the empty answer at once.
std::string QueryInstanceSocket(const std::string& path, const std::string& request) {
  sockaddr_un addr;
  if (!MakeSocketAddress(path, &addr)) return {};
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    char buffer[64];
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 5000) > 0) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) answer.assign(buffer, size_t(n));
    }
  }
  close(fd);
  return answer;
}
