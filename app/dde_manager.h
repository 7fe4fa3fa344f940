#pragma once
// The desktop's way into the running program: the part document type registered with the
// desktop (desktop_registration.h), open requests that arrive on the instance socket in the form
// the shell's execute command has ("[open(\"<path>\")]", "[print(...)]", "[printto(...)]"), and
// part files dropped on the main window.
//
// The socket's worker answers a request at once: "0" when it does not parse, while a modal dialog
// holds the main window or in the mini-app mode (the command is then not carried out), else "1"
// with the command queued. The start-up and every idle pass take the queued commands to the main
// window as its execute message (PumpDDEMessages); the manager parses the command and hands its
// kind and path to HandleCommand.
#include <cstddef>
#include <cstdint>
#include <string>

// The main window's messages of this conversation.
enum : uint32_t {
  kWmDropFiles = 0x0233,
  kWmDdeInitiate = 0x03E0,
  kWmDdeTerminate = 0x03E1,
  kWmDdeExecute = 0x03E8,  // lparam: the command's text (zero-terminated)
};
// Kinds of HandleCommand: 1 a dropped file, 2 open, 3 print, 4 print to.
enum : int32_t { kDDEDrop = 1, kDDEOpen = 2, kDDEPrint = 3, kDDEPrintTo = 4 };

// A command longer than this, or a dropped path longer than kMaxDropPath, is refused whole.
constexpr size_t kMaxDDECommand = 520;
constexpr size_t kMaxDropPath = 260;

struct DDECommand {
  int32_t kind = 0;
  std::string path;
};
// "[open(\"", "[print(\"" or "[printto(\"" and a path up to the next double quote. False for
// anything else (a path without its quotes, another verb, a command over kMaxDDECommand).
bool ParseDDECommand(const char* command, DDECommand* out);

class CDDEMgr {
 public:
  virtual ~CDDEMgr() = default;
  // Remembers the window, derives the names (null: the executable's base name + ".Document")
  // and registers the document type with the desktop (Register).
  void Init(void* window, const char* description, const char* typeName, const char* extension);
  // The desktop registration (desktop_registration.h) of this manager's names; false when a
  // write failed (the registration then stopped there, with a log line).
  bool Register();
  // Only messages of the manager's window: the drop and the execute message; the answer goes to
  // *result and the message counts as handled when that answer is 0.
  bool HandleMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result);
  virtual bool HandleCommand(int32_t kind, const char* path);

  void* Window() const { return window_; }
  const std::string& TypeName() const { return typeName_; }
  const std::string& Description() const { return description_; }
  const std::string& Extension() const { return extension_; }

 private:
  void* window_ = nullptr;
  std::string typeName_, description_, extension_;
};

// The program's manager: opens the part for the drop and open kinds through the document
// requests (which hold it while start-up runs); refuses the print kinds.
class CLumenarDDEMgr : public CDDEMgr {
 public:
  bool HandleCommand(int32_t kind, const char* path) override;
};

CDDEMgr& GetDDEMgr();
// The program's registration: "Korvanex.Document" and ".ekvx" on the main window, unless the run
// is silent or a mini-app; done once per run.
void InitProgramDDEMgr(void* mainWindow);

// The instance socket's answer to a command (any thread).
std::string AnswerDDERequest(const std::string& request);
// Up to 1,024 queued commands to the main window's execute message; how many went.
int32_t PumpDDEMessages();
// Commands waiting (tests).
size_t PendingDDECommands();
void ClearDDECommands();

// The window and message the pump hands commands to; unset: the manager's HandleMessage on its
// own window.
using DDEMessageSink = intptr_t (*)(uint32_t message, uintptr_t wparam, intptr_t lparam);
void SetDDEMessageSink(DDEMessageSink sink);

// The `-dde PATH` client, before the toolbox starts: the path goes to the first live instance
// that answers. -1 when no instance answered (start as usual with the path as the document
// argument); otherwise the exit code: 0 the instance took the part, 1 it did not.
int RunDDEClient(const std::string& path);
