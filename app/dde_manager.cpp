/*
 * Turns open requests from other processes and files dropped on the main window into document
 * requests. AnswerDDERequest checks a command and queues it; PumpDDEMessages later takes it out
 * and sends it as kWmDdeExecute to the sink or, without one, to the manager's HandleMessage, which
 * parses it and calls HandleCommand. Drops enter at HandleMessage directly. InitProgramDDEMgr
 * gives the manager its window and registers the document type, and RunDDEClient is the sending
 * end. gQueueMutex guards the queue between the two threads.
 */
#include "app/dde_manager.h"

#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>

#include "app/desktop_registration.h"
#include "app/document_requests.h"
#include "app/instance_socket.h"
#include "app/pending_calls.h"
#include "app/startup.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/oswin/oswin.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/run_mode.h"

namespace {

constexpr int32_t kPumpLimit = 1024;
constexpr const char* kProgramTypeName = "Korvanex.Document";
constexpr const char* kProgramExtension = ".ekvx";

std::mutex gQueueMutex;
std::deque<std::string> gQueue;
DDEMessageSink gSink = nullptr;
bool gProgramInitDone = false;

std::string ExecutableBaseName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating zero, so the string is built from the returned length; a failed
  // call falls back to a fixed name.
  std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string("korvanex");
  // With no slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole name.
  path = path.substr(path.rfind('/') + 1);
  const size_t dot = path.rfind('.');
  // Cuts the last extension only, and not at a leading dot: "app.bin" gives "app", ".app" stays
  // whole.
  return dot == std::string::npos || dot == 0 ? path : path.substr(0, dot);
}

std::string ExecutablePath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The verbs and where their path starts: after the verb, its parenthesis and a double quote.
struct Verb {
  const char* prefix;
  int32_t kind;
};
// Each prefix runs up to the quote, so the print entry cannot match a printto command and the
// order of the entries is free.
constexpr Verb kVerbs[] = {{"[open(\"", kDDEOpen}, {"[print(\"", kDDEPrint}, {"[printto(\"", kDDEPrintTo}};

}  // namespace

// The path is what lies between the prefix and the next double quote: [open("/a/b.x")] gives
// kDDEOpen and /a/b.x. The text after that quote is not looked at, and an empty path is accepted.
// A null out only checks the command; on false, out is untouched.
bool ParseDDECommand(const char* command, DDECommand* out) {
  if (!command) return false;
  const size_t n = std::strlen(command);
  if (n > kMaxDDECommand) return false;
  for (const Verb& v : kVerbs) {
    const size_t p = std::strlen(v.prefix);
    if (n < p || std::strncmp(command, v.prefix, p) != 0) continue;
    const char* end = std::strchr(command + p, '"');
    if (!end) return false;
    if (out) {
      out->kind = v.kind;
      out->path.assign(command + p, size_t(end - (command + p)));
    }
    return true;
  }
  return false;
}

// ---- CDDEMgr ----------------------------------------------------------------------------------

void CDDEMgr::Init(void* window, const char* description, const char* typeName, const char* extension) {
  window_ = window;
  // Stands in for a null or empty type name or description; the extension has no such fallback and
  // stays empty.
  const std::string base = ExecutableBaseName() + ".Document";
  typeName_ = typeName && *typeName ? typeName : base;
  description_ = description && *description ? description : base;
  extension_ = extension ? extension : "";
  Register();
}

bool CDDEMgr::Register() {
  DesktopRegistration reg;
  reg.typeName = typeName_;
  reg.description = description_;
  reg.extension = extension_;
  reg.executable = ExecutablePath();
  char folder[1024] = {};
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) == 0) reg.iconFolder = std::string(folder) + "icons/";
  return RegisterDesktopAssociation(reg);
}

bool CDDEMgr::HandleCommand(int32_t, const char*) { return false; }

bool CDDEMgr::HandleMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
  if (window != window_) return false;
  intptr_t answer = 0;
  switch (message) {
    case kWmDropFiles: {
      HDROP drop = reinterpret_cast<HDROP>(wparam);
      // Index 0xFFFFFFFF asks for the number of files, and a null buffer for the length of a name
      // without its zero. Of several dropped files only the first is taken.
      if (!qvi_GetFrankenDevReadOnly() && DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0) > 0) {
        const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
        if (length > kMaxDropPath) {
          KvLogInfo("dropped file refused: its path is longer than %zu characters", kMaxDropPath);
        } else {
          char path[kMaxDropPath + 1] = {};
          DragQueryFileA(drop, 0, path, UINT(sizeof path));
          answer = HandleCommand(kDDEDrop, path) ? 1 : 0;
        }
      }
      // Frees the drop's memory, so it also runs when the drop was refused.
      DragFinish(drop);
      break;
    }
    case kWmDdeExecute: {
      // A modal dialog holds the window: acknowledged, not carried out.
      if (ModalLoopDepth() > 0) break;
      const char* command = reinterpret_cast<const char*>(lparam);
      DDECommand parsed;
      if (!ParseDDECommand(command, &parsed)) {
        KvLogInfo("open request ignored: \"%.80s\" is not an open or print command", command ? command : "");
        break;
      }
      answer = HandleCommand(parsed.kind, parsed.path.c_str()) ? 1 : 0;
      break;
    }
    case kWmDdeInitiate:
    case kWmDdeTerminate:
      break;  // the instance socket is the conversation: nothing to start or end
    default:
      return false;
  }
  if (result) *result = answer;
  return answer == 0;
}

bool CLumenarDDEMgr::HandleCommand(int32_t kind, const char* path) {
  if (kind != kDDEDrop && kind != kDDEOpen) {
    KvLogInfo("print request for %s refused: the program prints no part from the desktop", path ? path : "");
    return false;
  }
  // The two kinds that get this far stay distinct: a drop becomes kDocRequestArgument, an open
  // command kDocRequestOpen.
  return OpenDocument(kind == kDDEDrop ? kDocRequestArgument : kDocRequestOpen, path);
}

CDDEMgr& GetDDEMgr() {
  // Made at the first call and handed out as the base class, whose virtual HandleCommand leads to
  // the override above.
  static CLumenarDDEMgr manager;
  return manager;
}

void InitProgramDDEMgr(void* mainWindow) {
  if (gProgramInitDone) return;
  // No desktop registration from the silent and secondary runs (whose flags are set later in
  // start-up than this step, so their options are read here). Such a run leaves the step to a
  // later run of the program's start-up in the same process (the in-process runs of the tests).
  char value[260];
  bool batch = qvi_GetSilent() != 0 || IsMiniAppMode();
  for (const char* option : {"-minimarsk", "-proc_compactor", "-h", "-png"})
    batch = batch || OSKGetCommandLineOption(option, 0, value, sizeof value);
  if (batch) return;
  gProgramInitDone = true;
  GetDDEMgr().Init(mainWindow, kProgramTypeName, kProgramTypeName, kProgramExtension);
}

// ---- The queue between the socket's worker and the main thread --------------------------------

std::string AnswerDDERequest(const std::string& request) {
  if (request.size() > kMaxDDECommand) {
    KvLogInfo("open request refused: longer than %zu characters", kMaxDDECommand);
    return "0";
  }
  if (IsMiniAppMode()) return "0";
  // Only a check, hence the null; HandleMessage parses the command again when it is pumped.
  if (!ParseDDECommand(request.c_str(), nullptr)) return "0";
  if (ModalLoopDepth() > 0) return "0";
  std::lock_guard<std::mutex> lock(gQueueMutex);
  gQueue.push_back(request);
  // Says that the command was queued, not that the document was opened.
  return "1";
}

size_t PendingDDECommands() {
  std::lock_guard<std::mutex> lock(gQueueMutex);
  return gQueue.size();
}

void ClearDDECommands() {
  std::lock_guard<std::mutex> lock(gQueueMutex);
  gQueue.clear();
}

void SetDDEMessageSink(DDEMessageSink sink) { gSink = sink; }

int32_t PumpDDEMessages() {
  int32_t done = 0;
  // Bounds one call, so that commands arriving without pause cannot hold the caller; what is left
  // waits for the next call.
  while (done < kPumpLimit) {
    std::string command;
    {
      // Held only while one command is taken out. Carrying it out under the lock would block the
      // worker, and a handler that asked for PendingDDECommands would deadlock, as the mutex is
      // not recursive.
      std::lock_guard<std::mutex> lock(gQueueMutex);
      if (gQueue.empty()) break;
      command = std::move(gQueue.front());
      gQueue.pop_front();
    }
    ++done;
    if (gSink) {
      // The pointer is into the local string, which ends with this turn of the loop, so a sink
      // must copy what it wants to keep.
      gSink(kWmDdeExecute, 0, reinterpret_cast<intptr_t>(command.c_str()));
    } else {
      intptr_t result = 0;
      CDDEMgr& m = GetDDEMgr();
      m.HandleMessage(m.Window(), kWmDdeExecute, 0, reinterpret_cast<intptr_t>(command.c_str()), &result);
    }
  }
  return done;
}

// ---- The -dde client ---------------------------------------------------------------------------

int RunDDEClient(const std::string& path) {
  const std::string command = "[open(\"" + path + "\")]";
  // The wrapping adds 10 characters to the path, so both lengths are tested. A double quote inside
  // the path would end it early in ParseDDECommand.
  if (path.size() > kMaxDropPath || command.size() > kMaxDDECommand || path.find('"') != std::string::npos) {
    std::fprintf(stderr, "korvanex: -dde %s: the path cannot be handed over (too long, or a double quote in it)\n", path.c_str());
    return 1;
  }
  for (const std::string& socket : ListInstanceSockets()) {
    if (QueryInstanceSocket(socket, "LMNRM_GETREADYSTATUS").empty()) continue;  // not live
    const std::string answer = QueryInstanceSocket(socket, command);
    // The first live instance decides: when it refuses, the others are not asked. The result is 0
    // for taken, 1 for refused or impossible to send, and -1 when no instance is live.
    if (answer == "1") return 0;
    std::fprintf(stderr, "korvanex: the running program did not take %s\n", path.c_str());
    return 1;
  }
  return -1;
}
