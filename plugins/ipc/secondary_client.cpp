/*
 * Runs a second instance of the program, by default from its own executable, and has it open part
 * files, with a new pipe connection for each request. Opening a file starts the child if none
 * runs, drops what was held of the last file, sends the request, then fetches the part record and
 * path into file-level state that the accessors read. Solids arrive as body files in a folder or
 * as point lists over the pipe. An idle callback notices a child that ended by itself and ends one
 * left unused too long.
 */
#include "plugins/ipc/secondary_client.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "platform/ipc.h"
#include "platform/le_bytes.h"
#include "plugins/ipc/headless_server.h"
#include "platform/os.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/ticks.h"
#include "solids/build/solid_booleans.h"
#include "solids/exchange/body_files.h"
#include "solids/table/solid_info.h"
#include "solids/selection/solid_list.h"
#include "machine/machlist/machine_list.h"
#include "tools/classes/tool_store.h"

extern char** environ;

namespace {
constexpr uint32_t kInformationIcon = 0x40;
}

namespace {

struct SecondaryProcessRecord {
  pid_t pid = 0;
  // Overrides pid: while this is true IsSecondaryRunning answers false and zeroes the pid,
  // whatever it held.
  bool closed = true;
  int64_t idleTimer = -1;  // ticks, or -1 when not counting
};
SecondaryProcessRecord gProcess;

// What is held of the secondary's open file.
std::vector<uint8_t> gPartRecord;
std::string gFullPath;
std::vector<uint8_t> gToolList;
int32_t gToolCount = 0;
std::vector<uint8_t> gProcesses, gPlain, gStream;
bool gHasPlain = false, gHasStream = false;
std::vector<std::pair<int32_t, int32_t>> gSolidHolderMap;
// Keyed by the secondary's solid number; holds complete lists only, so a hit needs no exchange.
std::map<int32_t, std::vector<double>> gPointListCache;

// Empty stands for this process's own executable, looked up at each start.
std::string gProgram;
void (*gSleep)(int) = nullptr;
// Long because the read of the length word lasts as long as the secondary works on the request,
// opening a whole part included.
int gReadTimeoutMs = 120000;
int gStartWaitMs = kSecondaryStartWaitMs;
int gEndWaitMs = 2000;

// The hook replaces the pauses around requests only; WaitForEnd sleeps for real, since it measures
// against the clock.
void Pause(int ms) {
  if (gSleep) gSleep(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string OwnExecutable() {
  char buf[4096];
  // readlink writes no terminator, so the string is built from the returned length. A failure
  // gives an empty name, which StartSecondaryInstance reports as ENOENT.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

// Reaps the secondary when it has ended; true when it did (it is then forgotten).
bool ReapIfEnded() {
  if (gProcess.pid <= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(gProcess.pid, &status, WNOHANG);
  // WNOHANG makes waitpid return 0 while the child still runs. ECHILD means there is no such child
  // left to wait for, so it counts as ended too.
  if (r == gProcess.pid || (r < 0 && errno == ECHILD)) {
    gProcess.pid = 0;
    return true;
  }
  return false;
}

// Waits at most `ms` for the process to end, reaping it; true when it ended.
bool WaitForEnd(pid_t pid, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    // The deadline is tested after the poll, so even a wait of 0 ms looks at the process once.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A secondary that cannot be used would keep the pipe's name: it is ended for certain and
// reaped, so that the next start finds the name free and no zombie stays.
void EndProcess(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!WaitForEnd(pid, 1000)) {
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught; this second wait is there to reap the process.
    WaitForEnd(pid, 5000);
  }
}

// User activity restarts the count from the current tick. ResetSecondaryIdleTimer instead stops it
// and leaves the next idle pass to start it again.
int32_t TimerReset(int32_t, int32_t, void*, void*) {
  gProcess.idleTimer = int64_t(CurrentTicks());
  return 0;
}

// True only for status 0. An answer of length 0 gives -2 and so counts as failure here, just like
// a broken pipe.
bool Exchange(int32_t command, int32_t argument, const std::string& text,
              std::vector<uint8_t>* reply) {
  return SendHeadlessRequest(MakeHeadlessRequest(command, argument, text), reply) == 0;
}

// A reply shorter than 4 bytes reads as 0, so a caller for whom 0 means success must check the
// size as well.
uint32_t Word(const std::vector<uint8_t>& b) {
  return b.size() >= 4 ? GetHeadlessWord(b.data()) : 0;
}

}  // namespace

HeadlessRequest MakeHeadlessRequest(int32_t command, int32_t argument, const std::string& text) {
  HeadlessRequest r;
  r.command = command;
  r.argument = argument;
  // Longer text is cut at 516 bytes. At exactly 516 no NUL fits in the field, and the record's
  // terminator byte, 0 by default, ends the text.
  const size_t n = std::min(text.size(), sizeof r.text);
  std::memcpy(r.text, text.data(), n);
  return r;
}

// Returns 0 on success, -2 when the server answers with length 0 and -1 on a pipe error. The
// caller's reply changes only after the whole block has arrived, so on failure it keeps its old
// contents.
int32_t SendHeadlessRequest(const HeadlessRequest& request, std::vector<uint8_t>* reply) {
  NamedPipe pipe;
  try {
    pipe.OpenClient(".", kHeadlessPipeName, 0x10000000, 3);
    pipe.SetMode(false, true);
    pipe.SetReadTimeout(gReadTimeoutMs);
    uint8_t bytes[kHeadlessRequestBytes];
    EncodeHeadlessRequest(request, bytes);
    pipe.Write(bytes, sizeof bytes);
    // The server sends nothing back to an exit request, so a read here would wait for an answer
    // that does not come.
    if (request.command == kHeadlessExit) {
      pipe.Close();
      return 0;
    }
    uint8_t word[4];
    if (pipe.Read(word, 4) != 4) RaisePipeError(EPROTO);
    const uint32_t n = GetHeadlessWord(word);
    if (n == 0) {
      pipe.Close();
      return -2;
    }
    // Nothing is allocated for a length no part's tables reach.
    if (n > kLargestSecondaryReply) RaisePipeError(EMSGSIZE);
    std::vector<uint8_t> block(n);
    pipe.Flush();
    // The server reads this echo before it sends the block; without it both sides would wait on
    // each other until a read timed out. The second echo below is the acknowledgement it reads
    // before it counts the exchange as served.
    pipe.Write(word, 4);
    if (pipe.Read(block.data(), n) != n) RaisePipeError(EPROTO);
    pipe.Flush();
    pipe.Write(word, 4);
    pipe.Close();
    if (reply) *reply = std::move(block);
  } catch (PipeError e) {
    KvLogDebug("secondary exchange %d: %s", int(request.command), std::strerror(int(e)));
    try {
      pipe.Close();
    } catch (PipeError) {
    }
    return -1;
  }
  Pause(25);
  return 0;
}

bool IsSecondaryRunning() {
  if (gProcess.closed) {
    gProcess.pid = 0;
    return false;
  }
  return gProcess.pid > 0;
}

// True only when the child's pipe accepts a connection and a ping is answered. The callbacks are
// registered last, so the failure paths have none to remove.
bool StartSecondaryInstance() {
  ReapIfEnded();
  const std::string program = gProgram.empty() ? OwnExecutable() : gProgram;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the standard streams go along (stdin from nothing); every other descriptor stays here.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Closes descriptors from 3 up in the child, so it does not hold this process's files and
  // sockets open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string arg0 = program, arg1 = "-minimarsk";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int err = program.empty() ? ENOENT
                                  : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv,
                                                environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    OSKMessageBox(nullptr, std::strerror(err), "getlasterror", kInformationIcon);
    return false;
  }
  // The secondary has no window to look for: its pipe accepting a connection stands for it. A
  // program slow to start (a loaded machine, a build under the sanitizers) gets the whole wait;
  // one that ends before its pipe is up is not waited for.
  bool up = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(gStartWaitMs);
  for (;;) {
    try {
      // Serves as the loop's delay too: a timeout is the normal result while the child starts, so
      // only other errors are logged.
      up = NamedPipe::WaitForServer(".", kHeadlessPipeName, 100);
    } catch (PipeError e) {
      if (e != PipeError(ETIMEDOUT)) KvLogDebug("secondary pipe: %s", std::strerror(int(e)));
    }
    if (up || std::chrono::steady_clock::now() >= until) break;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      KvLogDebug("secondary %d: ended before its pipe was up", int(pid));
      return false;
    }
  }
  if (!up) {
    KvLogDebug("secondary %d: no pipe after its start", int(pid));
    EndProcess(pid);
    return false;
  }
  gProcess.pid = pid;
  gProcess.closed = false;
  if (PingSecondary() != 0) {
    // The exit request comes first, because a child that still serves its pipe then removes the
    // socket file itself. EndProcess follows for one that does not react.
    SendHeadlessRequest(MakeHeadlessRequest(kHeadlessExit), nullptr);
    gProcess.closed = true;
    gProcess.pid = 0;
    EndProcess(pid);
    return false;
  }
  gProcess.idleTimer = -1;
  AddSecondaryCallbacks();
  return true;
}

int32_t PingSecondary() {
  for (int32_t i = 0; i < kSecondaryPingTries; ++i) {
    std::vector<uint8_t> reply;
    // The size is tested beside the value because Word gives 0 for a short reply, which would pass
    // for the ping's status 0.
    if (Exchange(kHeadlessPing, 0, {}, &reply) && reply.size() >= 4 && Word(reply) == 0)
      return 0;
    Pause(50);
  }
  return -1;
}

void AddSecondaryCallbacks() {
  AddIdleCallback(&SecondaryIdleWatch);
  AddEventKindCallback(9, &TimerReset);
  AddEventKindCallback(2, &TimerReset);
}

// Must mirror AddSecondaryCallbacks: a registration added there and not dropped here would go on
// running after the secondary is gone.
void RemoveSecondaryCallbacks() {
  RemoveIdleCallback(&SecondaryIdleWatch);
  RemoveEventKindCallback(9, &TimerReset);
  RemoveEventKindCallback(2, &TimerReset);
}

void ResetSecondaryIdleTimer() { gProcess.idleTimer = -1; }
int32_t SecondaryIdleTimer() { return int32_t(gProcess.idleTimer); }

// Each pass first looks for a child that ended by itself, then starts the idle count if it stands
// at -1, and otherwise compares it with the limit. Counting from tick 1000, the secondary is ended
// on the first pass whose tick exceeds 1000 + kSecondaryIdleTicks.
void SecondaryIdleWatch(int32_t) {
  if (!gProcess.closed && ReapIfEnded()) {
    // It ended on its own: nothing of it is left to watch.
    gProcess.closed = true;
    RemoveSecondaryCallbacks();
    ClearSecondaryState();
    return;
  }
  if (!IsSecondaryRunning()) return;
  const int64_t now = int64_t(CurrentTicks());
  if (gProcess.idleTimer == -1) {
    gProcess.idleTimer = now;
    return;
  }
  if (now - gProcess.idleTimer > int64_t(kSecondaryIdleTicks)) {
    // The file goes first, while there is still a server to take the close request; it also
    // empties the point list cache.
    if (IsSecondaryFileOpen()) CloseSecondaryFile(kHeadlessClosePart);
    CloseSecondaryServer();
  }
}

// QV_IPC_CloseServer's work: the exit request, then the secondary is given a moment to end and
// ended when it does not, so that no process or zombie of it stays behind.
int32_t CloseSecondaryServer() {
  if (!IsSecondaryRunning()) return 0;
  // Copied because the record is cleared before the wait below, which still needs the number.
  const pid_t pid = gProcess.pid;
  SendHeadlessRequest(MakeHeadlessRequest(kHeadlessExit), nullptr);
  gProcess.closed = true;
  gProcess.pid = 0;
  RemoveSecondaryCallbacks();
  ClearSecondaryState();
  if (!WaitForEnd(pid, gEndWaitMs)) EndProcess(pid);
  return 0;
}

bool IsSecondaryFileOpen() {
  // Byte 2 is the open flag in the record the server builds. The size test guards the index, since
  // the vector is empty when no file is held.
  return gPartRecord.size() == kSecondaryPartRecordBytes && gPartRecord[2] == 1;
}

// Drops what is held of the file but leaves the process record alone, so a running secondary can
// be used for the next open.
void ClearSecondaryState() {
  gToolList.clear();
  QVTools::SetLoadedTools({});
  gToolCount = 0;
  gProcesses.clear();
  gPlain.clear();
  gStream.clear();
  gHasPlain = gHasStream = false;
  gPartRecord.clear();
  gFullPath.clear();
  gSolidHolderMap.clear();
  ReleaseSecondaryCustomData();
}

// Returns 0 or -99. The held state is dropped before the request goes out, so after a failed open
// nothing of the previous file is left to be taken for the new one.
int32_t OpenSecondaryFile(const std::string& path, int32_t command) {
  ResetSecondaryIdleTimer();
  if (!IsSecondaryRunning() && !StartSecondaryInstance()) return -99;
  ClearSecondaryState();
  std::vector<uint8_t> reply;
  // The status is a little-endian word and its lowest byte is enough: 0 stays 0, while -1 arrives
  // as FF FF FF FF and shows as 255.
  if (!Exchange(command, 0, path, &reply) || reply.empty() || reply[0] != 0) {
    KvLogDebug("secondary: \"%s\" not opened (status %d)", path.c_str(),
               reply.empty() ? -1 : int(reply[0]));
    return -99;
  }
  // The fields are read at fixed places: a record of another size is no part record.
  if (!Exchange(kHeadlessPartRecord, 0, {}, &reply) || reply.size() != kSecondaryPartRecordBytes)
    return -99;
  // From here IsSecondaryFileOpen can answer true. A path that cannot be fetched does not fail the
  // open; it just stays empty.
  gPartRecord = reply;
  if (Exchange(kHeadlessPartPath, 0, {}, &reply)) {
    gFullPath.assign(reinterpret_cast<const char*>(reply.data()),
                     strnlen(reinterpret_cast<const char*>(reply.data()), reply.size()));
    if (gFullPath.size() > 255) gFullPath.resize(255);
  }
  return 0;
}

// Returns -1 when no file is held and -99 when the exchange fails, which keeps the held state.
// Otherwise the state is dropped and the lowest status byte returned, so the server's -1 comes
// back as 255.
int32_t CloseSecondaryFile(int32_t command) {
  gPointListCache.clear();
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  std::vector<uint8_t> reply;
  if (!Exchange(command, 0, {}, &reply)) return -99;
  ClearSecondaryState();
  return reply.empty() ? 0 : reply[0];
}

int32_t SendSecondaryMachine() {
  ResetSecondaryIdleTimer();
  if (!IsSecondaryRunning() && !StartSecondaryInstance()) return -1;
  std::vector<uint8_t> reply;
  // The result is that of the exchange, 0 when it succeeded; the status word 1 that the server
  // answers stays in reply.
  return SendHeadlessRequest(MakeHeadlessRequest(kHeadlessSetMachine, GetCurMachineIndex()),
                             &reply);
}

const std::vector<uint8_t>& SecondaryPartRecord() { return gPartRecord; }
const std::string& SecondaryFilePath() { return gFullPath; }
const std::vector<uint8_t>& SecondaryToolList() { return gToolList; }
uint16_t SecondaryToolEntry(int32_t tool) {
  // Entries are 2 bytes, little-endian: tool 3 takes bytes 6 and 7 and needs a list of at least 8
  // bytes. A number outside the list gives 0.
  if (tool < 0 || size_t(tool) * 2 + 2 > gToolList.size()) return 0;
  return uint16_t(gToolList[size_t(tool) * 2] | (gToolList[size_t(tool) * 2 + 1] << 8));
}
const std::vector<uint8_t>& SecondaryProcessTable() { return gProcesses; }
// Null means no such data was set, which an empty vector alone could not tell from data that is
// present but empty.
const std::vector<uint8_t>* SecondaryProcessPlain() { return gHasPlain ? &gPlain : nullptr; }
const std::vector<uint8_t>* SecondaryProcessStream() { return gHasStream ? &gStream : nullptr; }
const std::vector<std::pair<int32_t, int32_t>>& SecondarySolidHolderMap() {
  return gSolidHolderMap;
}

// Internal to the client and its exports.
void SetSecondaryToolList(std::vector<uint8_t> list) { gToolList = std::move(list); }
void SetSecondaryToolCount(int32_t n) { gToolCount = n; }
int32_t SecondaryToolCount() { return gToolCount; }
void SetSecondaryProcesses(std::vector<uint8_t> table, const std::vector<uint8_t>* plain,
                           const std::vector<uint8_t>* stream) {
  gProcesses = std::move(table);
  gHasPlain = plain != nullptr;
  gHasStream = stream != nullptr;
  gPlain = plain ? *plain : std::vector<uint8_t>();
  gStream = stream ? *stream : std::vector<uint8_t>();
}
void AddSecondarySolidHolder(int32_t secondary, int32_t local) {
  gSolidHolderMap.emplace_back(secondary, local);
}

std::string GetSecondaryHolderFolder() {
  char folder[1024];
  if (qv_GetFolderPath(8, folder, sizeof folder) != 0) return std::string();
  return folder;
}

std::string GetTransferFilePath() {
  const std::string folder = GetSecondaryHolderFolder();
  // An empty folder gives an empty path, not a bare file name that would land in the current
  // directory. The name is joined without a separator.
  return folder.empty() ? std::string() : folder + "_tool_paths.rsc";
}

// Leaves out unchanged when an exchange fails or the count is 0, so the caller should pass an
// empty vector to tell that case.
void GetSecondaryPointList(int32_t solid, std::vector<double>* out) {
  if (!out) return;
  auto hit = gPointListCache.find(solid);
  if (hit != gPointListCache.end()) {
    *out = hit->second;
    return;
  }
  std::vector<uint8_t> reply;
  if (!Exchange(kSecondaryPointCount, solid, {}, &reply)) return;
  // Counts doubles, not points: three vertices make 9, sent as 72 bytes.
  const uint32_t count = Word(reply);
  if (count == 0) return;
  std::vector<uint8_t> points;
  if (!Exchange(kSecondaryPointList, solid, {}, &points)) return;
  // Only whole doubles are taken; a reply short of the count is not kept.
  const size_t whole = std::min<size_t>(count, points.size() / 8);
  out->assign(whole, 0.0);
  for (size_t i = 0; i < whole; ++i) {
    uint64_t bits = 0;
    // Byte 7 goes in first and ends up highest, which undoes the server's little-endian order
    // whatever the byte order of this machine.
    for (int b = 7; b >= 0; --b) bits = (bits << 8) | points[i * 8 + size_t(b)];
    std::memcpy(&(*out)[i], &bits, 8);
  }
  if (whole == count) gPointListCache[solid] = *out;
}

namespace {

// The solid's name and comment from its description file: two 256-byte fields, each cut at 255
// characters whether or not it holds its terminator.
void NameFromDescription(const std::string& path, int32_t solid) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  // Zeroed so that a short file still works: one of 100 bytes gives a name of at most 100
  // characters and an empty comment.
  char fields[512] = {};
  const size_t n = std::fread(fields, 1, sizeof fields, f);
  std::fclose(f);
  // An empty file, like a missing one, leaves the solid's name and comment as they are.
  if (n == 0) return;
  const std::string name(fields, strnlen(fields, 255));
  const std::string comment(fields + 256, strnlen(fields + 256, 255));
  SetSolidName(solid, name.c_str());
  SetSolidComment(solid, comment.c_str());
}

}  // namespace

// Tries the single file first, "12.x_t" for solid 12, then parts such as "12_1.x_t" and
// "12_2.x_t". On success the result is left selected, and a missing description file does not make
// it fail.
bool ImportTransferSolid(const std::string& folder, int32_t solid) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  CSolidList& selection = GetSolidSelectList();
  // The imported solids are read back from the selection, so a body left in it from before would
  // be taken for an imported one.
  selection.ClearQuiet();
  int32_t added = 0;
  ImportBodyFile((base + std::to_string(solid) + ".x_t").c_str(), 0, nullptr, &added);
  if (added == 0) {
    // The holder in parts: each part's file in turn, then their union.
    glob_t g{};
    const std::string pattern = base + std::to_string(solid) + "_*.x_t";
    // The path list is used only when glob succeeds; g starts zeroed, so it can be freed either
    // way.
    const bool any = ::glob(pattern.c_str(), 0, nullptr, &g) == 0;
    std::vector<int32_t> gathered;
    for (size_t i = 0; any && i < g.gl_pathc; ++i) {
      selection.ClearQuiet();
      int32_t n = 0;
      ImportBodyFile(g.gl_pathv[i], 0, nullptr, &n);
      std::vector<int32_t> made;
      // Collected before the next round clears the selection, which would lose them.
      if (n > 0) selection.GetSolidsInOrder(made);
      gathered.insert(gathered.end(), made.begin(), made.end());
    }
    ::globfree(&g);
    selection.ClearQuiet();
    // A union needs at least two bodies.
    if (gathered.size() < 2) return false;
    for (int32_t s : gathered) selection.AddBody(s, false);
    const int32_t united = BooleanListedSolids(kBoolOpUnion, true, true);
    selection.ClearQuiet();
    if (united <= 0) return false;
    // Selecting the united solid puts it where the direct import leaves its own, so the naming
    // below serves both ways.
    selection.AddBody(united, false);
  }
  // Only the first solid takes the name and comment, even if the file brought in several.
  const int32_t first = selection.NthSolid(0);
  if (first > 0) NameFromDescription(base + std::to_string(solid) + ".txt", first);
  return true;
}

void SetSecondaryProgram(const std::string& path) { gProgram = path; }
void SetSecondarySleepHook(void (*sleep)(int)) { gSleep = sleep; }
void SetSecondaryReadTimeout(int milliseconds) { gReadTimeoutMs = milliseconds; }
void SetSecondaryStartWait(int milliseconds) { gStartWaitMs = milliseconds; }
void SetSecondaryEndWait(int milliseconds) { gEndWaitMs = milliseconds; }
pid_t SecondaryProcessId() { return gProcess.closed ? 0 : gProcess.pid; }

// Ends the child by signal, with no exit request, and does so before the record that holds its pid
// is overwritten. The program path, sleep hook and timeouts keep their settings.
void ResetSecondaryClient() {
  RemoveSecondaryCallbacks();
  if (gProcess.pid > 0) EndProcess(gProcess.pid);
  gProcess = SecondaryProcessRecord{};
  gPointListCache.clear();
  ClearSecondaryState();
}
