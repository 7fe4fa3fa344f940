#pragma once
// Named pipes and shared memory between processes of this user.
//
// A pipe is a local socket of sequenced packets in the pipes/ folder of the user-only runtime
// folder: each Write is one message, each Read takes one. Both ends check that the peer runs as
// this user before a byte moves. Failures throw the errno value as a PipeError (a 32-bit
// unsigned integer) and change nothing else.
//
// CMemMapFile maps POSIX shared memory or a view of a file, guarded by a named lock that the
// kernel frees when its holder dies. It never throws: a failure unmaps everything and leaves the
// failed call's code in errno.
#include <cstdint>
#include <string>

#include <sys/types.h>

struct stat;

using PipeError = uint32_t;
using PipeHandle = int;
constexpr PipeHandle kNoPipeHandle = -1;

// Throws `code`, or errno when `code` is 0.
[[noreturn]] void RaisePipeError(uint32_t code);

// Asked while Connect waits for a client: true makes the wait end with EINTR (the program is
// asked to quit). Null (the default) never stops the wait.
void SetPipeWaitStop(bool (*stop)());

// The largest packet a message goes out in; longer messages are sent as several packets.
constexpr uint32_t kPipePacketBytes = 64 * 1024;

class NamedPipe {
public:
  using Completion = void (*)(uint32_t error, uint32_t bytes, void* overlapped);

  NamedPipe() = default;
  ~NamedPipe();
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  // Binds the pipe `name` in the pipes folder and listens. A socket left by a server that is gone
  // is replaced; a live server's name throws EADDRINUSE; a path too long throws ENAMETOOLONG.
  void CreateServer(const std::string& name, uint32_t openMode, uint32_t pipeMode,
                    uint32_t maxInstances, uint32_t outBufferSize, uint32_t inBufferSize,
                    uint32_t defaultTimeoutMs, const void* security = nullptr);
  // Connects to `pipe` on `server` ("." only). Does nothing when a connection is held or either
  // name is empty.
  void OpenClient(const std::string& server, const std::string& pipe, uint32_t access = 0,
                  uint32_t share = 0, const void* security = nullptr, uint32_t flags = 0);

  void Attach(PipeHandle handle);
  PipeHandle Detach();
  void Close();
  bool IsOpen() const { return listen_ != kNoPipeHandle || conn_ != kNoPipeHandle; }
  PipeHandle Handle() const { return conn_ != kNoPipeHandle ? conn_ : listen_; }

  // Server end: waits for the next client of this user (others are refused and the wait goes on).
  bool Connect(void* overlapped = nullptr);
  bool Disconnect();
  bool Flush();

  uint32_t Write(const void* buffer, uint32_t count, void* overlapped = nullptr);
  bool Write(const void* buffer, uint32_t count, uint32_t* written, void* overlapped);
  bool WriteEx(const void* buffer, uint32_t count, void* overlapped, Completion routine);
  // One message of at most `count` bytes; a longer one throws EMSGSIZE. A count over one packet
  // gathers consecutive packets of a long message.
  uint32_t Read(void* buffer, uint32_t count, void* overlapped = nullptr);
  bool Read(void* buffer, uint32_t count, uint32_t* read, void* overlapped);
  bool ReadEx(void* buffer, uint32_t count, void* overlapped, Completion routine);
  uint32_t Peek(void* buffer, uint32_t size, uint32_t* totalAvailable, uint32_t* leftInMessage);
  bool Peek(void* buffer, uint32_t size, uint32_t* read, uint32_t* totalAvailable,
            uint32_t* leftInMessage);
  bool Transact(const void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* read,
                void* overlapped = nullptr);

  // How long each Read waits for its message; -1 (the default) waits for ever. On time-out the
  // read throws ETIMEDOUT.
  void SetReadTimeout(int milliseconds) { readTimeoutMs_ = milliseconds; }

  bool SetMode(bool byteRead, bool blocking);
  bool SetCollectCount(uint32_t count);
  bool SetCollectTimeout(uint32_t milliseconds);

  static uint32_t CallOnce(const std::string& server, const std::string& pipe, const void* in,
                           uint32_t inSize, void* out, uint32_t outSize, uint32_t timeoutMs);
  static bool WaitForServer(const std::string& server, const std::string& pipe,
                            uint32_t timeoutMs);
  // Where the pipe `name` lives.
  static std::string PipePath(const std::string& name);

  std::string ClientUserName() const;
  uint32_t CollectTimeout() const;
  uint32_t CurrentInstances() const;
  uint32_t MaxCollectCount() const;
  bool IsBlocking() const;
  bool IsMessageRead() const;
  uint32_t InBufferSize() const;
  uint32_t OutBufferSize() const;
  uint32_t MaxInstances() const;
  bool IsServerEnd() const;
  bool IsClientEnd() const;

private:
  void RequireOpen() const;
  PipeHandle Stream() const;
  uint32_t ReadPacket(uint8_t* buffer, uint32_t count, bool continuing);

  PipeHandle listen_ = kNoPipeHandle;  // the server's listening socket
  PipeHandle conn_ = kNoPipeHandle;    // the connection (client end, or the server's client)
  std::string path_;                   // the server's socket file
  uint64_t socketDev_ = 0, socketIno_ = 0;  // which file it is, so Close removes only its own
  bool server_ = false;
  bool byteRead_ = false;
  bool blocking_ = true;
  uint32_t maxInstances_ = 1;
  uint32_t outBufferSize_ = 0;
  uint32_t inBufferSize_ = 0;
  uint32_t collectCount_ = 0;
  uint32_t collectTimeoutMs_ = 0;
  int readTimeoutMs_ = -1;
};

class CMemMapFile {
public:
  CMemMapFile() = default;
  virtual ~CMemMapFile();
  CMemMapFile(const CMemMapFile&) = delete;
  CMemMapFile& operator=(const CMemMapFile&) = delete;

  bool MapSharedMemory(const std::string& mappingName, const std::string& mutexName,
                       uint64_t size, bool readOnly, const void* security = nullptr);
  bool OpenSharedMemory(const std::string& mappingName, const std::string& mutexName,
                        uint64_t size, bool readOnly, bool inherit = false,
                        const void* security = nullptr);
  bool MapFileView(const std::string& fileName, bool readOnly, uint32_t shareMode,
                   const std::string& mappingName, const std::string& mutexName, bool sparse,
                   uint64_t offset, uint64_t length, const void* security = nullptr);
  // Waits at most `timeoutMs` (0xFFFFFFFF: for ever) for the guard; the view, or null.
  void* AcquireView(uint32_t timeoutMs);
  bool ReleaseView();
  bool FlushView();
  void Unmap();

  // The shared memory object's name in /dev/shm for `mappingName`.
  static std::string SharedMemoryName(const std::string& mappingName);

private:
  bool OpenGuard(const std::string& mutexName);
  bool MapFd(int fd, uint64_t offset, uint64_t length, bool readOnly);
  bool Fail();
  bool OpenOwnedObject(const std::string& mappingName, int flags, mode_t mode, struct stat* st);

  int file_ = -1;           // the mapped file or shared memory object
  void* mapping_ = nullptr; // the start of the mapping (page-aligned)
  uint64_t mappingBytes_ = 0;
  void* view_ = nullptr;    // the view asked for (inside the mapping)
  uint32_t viewAcquired_ = 0;
  int guard_ = -1;          // the guard's lock file
};
