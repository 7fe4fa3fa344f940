#pragma once
// Process files (".eprc2", older ".eprc"): a part document written under another name with a
// block of process-group resources ('prcs', 'pcst', 'pcsx', the '.epr' marker and a copy of the
// tool list 'tcel'), so that proven processes and their tools can be brought into any part.
//
// A process file is never opened in the running instance: a server (the headless secondary
// instance, reached through ProcessFileServer) opens it and hands its processes and tools over
// to the receiving side (CopyProcessesToPart, CopyToolsToPart).
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kProcessFileExtension = "eprc2";
constexpr const char* kOldProcessFileExtension = "eprc";
constexpr const char* kProcessCompactorOption = "-proc_compactor";
constexpr int16_t kProcessFileLocSlot = 14;
constexpr int16_t kProcessRootLocSlot = 15;

// Calls into the tools area and into subsystems that come later; the application fills them.
// Empty entries give the neutral answer: no tool list, no tool resources, no tool imported
// (the process keeps tool number 0), no live tooling, no spinning station, nothing refreshed.
struct ProcessFileHooks {
  // The part's tool list as stored (16-bit entries by tool number); false when it has none.
  bool (*toolListBytes)(std::vector<uint8_t>& out) = nullptr;
  // Adds every complete tool's attribute data and stored-path copies to the resource file
  // (also for tools-only writes, where only the selected tools are left in the table).
  void (*writeToolResources)(int16_t resFile) = nullptr;
  // After the file is written and the tool list is whole again: the open part's tool records
  // as they were (its whole table), and what of them it need not keep goes.
  void (*dropToolFileResources)(int16_t resFile) = nullptr;
  // Tools-only writes: every tool not selected in the tool list window is left out of the live
  // list for the write (hide true) and put back afterwards (hide false).
  void (*hideUnselectedTools)(bool hide) = nullptr;
  // Imports tool `source` of the source part (its tool list and open resource file) into the
  // part; the new tool number, with *added set when a tool was added. Options as given.
  int16_t (*importTool)(int16_t srcFile, const std::vector<uint8_t>& srcTools, int16_t source,
                        int32_t opt1, int32_t opt2, int32_t opt3, bool* added) = nullptr;
  // After an import that added a tool: its data completed and its stored paths copied from the
  // source file; with reconcileUnits the units of a tool that is not a cutting tool follow the
  // part's.
  void (*finishImportedTool)(int16_t srcFile, int16_t source, int16_t tool,
                             bool reconcileUnits) = nullptr;
  int32_t (*toolStatus)(int16_t tool) = nullptr;
  // The tool table's marks: all cleared; one read and set.
  void (*clearToolMarks)() = nullptr;
  int32_t (*toolMark)(int16_t tool) = nullptr;
  void (*setToolMark)(int16_t tool, int32_t mark) = nullptr;
  // Machine questions for a mill-turn load, and the CAM palette.
  bool (*hasLiveTool)() = nullptr;
  bool (*anyPartStationSpins)() = nullptr;
  void (*setCamPaletteType)(int32_t machineType) = nullptr;
  void (*updateCamPaletteItems)() = nullptr;
  // After processes came in: the turning CS of the current operation CS's work piece made
  // current when the first complete process is a lathe process; the lists redrawn.
  void (*selectTurningCS)() = nullptr;
  // A mill process pasted into an empty list on a machine with a rotary axis (MachineDefHooks):
  // the current operation and path CS become the CS that suits the process's tool. Empty: the
  // CSs stay.
  void (*adoptProcessToolCS)(int16_t process) = nullptr;
  void (*refreshListWindows)() = nullptr;
  // Whether utility markers apply to the process list (asked before and after a transfer);
  // when that changed: the markers made from the selection's shape list (now true) or hidden
  // and their shape list dropped (now false).
  bool (*utilityMarkersApply)() = nullptr;
  void (*utilityMarkersChanged)(bool now) = nullptr;
  // Whether this instance is the compacting instance (it writes no process-group block).
  bool (*isCompactor)() = nullptr;
};
void SetProcessFileHooks(const ProcessFileHooks& hooks);
const ProcessFileHooks& GetProcessFileHooks();

// ---- Writing ----------------------------------------------------------------------------------

// The writing-clipboard flag: set while the process clipboard writes its file.
void SetWritingProcessClipboard(bool on);
bool IsWritingProcessClipboard();

// Adds the process-group resources to resFile under id: every existing process, or with the
// clipboard flag only those marked in the process list window. False (only the removals of
// old resources done) when no process qualifies.
bool WriteProcessGroupRes(int16_t resFile, int16_t id, bool clipboard);

// Writes the open part as a process file; false only when no part is open. The open part's
// record, file name and tool list are as before afterwards, and it carries no marker.
bool WriteProcessFile(ConstStr255Param name, int16_t wd, bool toolsOnly, int32_t mode);

// The offered save name: the part's name with everything from its last "." replaced.
std::string DefaultProcessFileName(const std::string& partName);

// Starting the compacting instance: the program's own executable with "-proc_compactor" and
// the file's path as one argument. The hook stands in for the spawn (tests).
using ProcessSpawnHook = bool (*)(const std::vector<std::string>& argv);
void SetProcessSpawnHook(ProcessSpawnHook hook);
void StartProcessCompactor(const std::string& path);

// ---- Reading ----------------------------------------------------------------------------------

// The process-file server: opens a file and hands its tools and processes to this part. Each
// call answers 0 on success.
class ProcessFileServer {
 public:
  virtual ~ProcessFileServer() = default;
  virtual int32_t OpenProcFile(const char* path) = 0;
  virtual int32_t LoadTools() = 0;
  virtual int32_t LoadProcesses() = 0;
  virtual int32_t CopyProcessesToPart(int16_t first, int32_t optAInverted, int32_t optB) = 0;
  virtual int32_t CopyToolsToPart(int32_t optAInverted, int32_t optB, int32_t toolsOption) = 0;
  virtual void CloseProcFile() = 0;
};
// The server in use: the in-process reader unless another was set (null: back to it). The
// program sets the secondary instance's at start-up; the reader serves the tests that need no
// second process, and a secondary or compactor, which load no process files.
ProcessFileServer& GetProcessFileServer();
void SetProcessFileServer(ProcessFileServer* server);

// The resource part of a part or process file, opened read-only from a private copy (the file
// itself is never opened for writing, so a file another instance holds open can be read): its
// reference, or -1 with nothing left behind. CloseProcessFileCopy closes it and removes the copy.
int16_t OpenProcessFileCopy(const char* path, std::string* copyPath);
void CloseProcessFileCopy(int16_t resFile, const std::string& copyPath);

// The in-process reader: the file is read whole (bytes of known length), judged as a part
// file, and its resource part opened read-only from a private copy.
class InProcessFileServer : public ProcessFileServer {
 public:
  ~InProcessFileServer() override;
  int32_t OpenProcFile(const char* path) override;
  int32_t LoadTools() override;
  int32_t LoadProcesses() override;
  int32_t CopyProcessesToPart(int16_t first, int32_t optAInverted, int32_t optB) override;
  int32_t CopyToolsToPart(int32_t optAInverted, int32_t optB, int32_t toolsOption) override;
  void CloseProcFile() override;

 private:
  int16_t resFile_ = -1;
  std::string copyPath_;
  std::vector<uint8_t> tools_;
  std::vector<uint8_t> records_;
  std::vector<uint8_t> plain_;
  std::vector<uint8_t> stream_;
  bool hasPlain_ = false;
  bool hasStream_ = false;
};

// Copies the processes (and their tools) of a process file into the open part; every failure
// alerts (texts 123 to 126 of string list 911), closes the file and answers false.
bool LoadProcessFile(const char* path, int16_t firstProcess, int32_t optAInverted,
                     bool toolsOnly, int32_t optB, int32_t toolsOption);

// The bodies of the plug-in functions: 0 on success, -1 on failure. The first two take the copy
// option from the 'prcp' preferences (its inverse), the third from flag.
int32_t ReadProcessFileByPath(const char* path);
int32_t ReadProcessFileAt(const char* path, int16_t first);
int32_t ReadProcess2FileByPath(const char* path, int32_t flag);
int32_t WriteProcessFileByPath(const char* path);

// The 'prcp' load options: {2, A, B}; a missing record gives {2, 0, 0}.
void ReadProcessLoadOptions(int32_t* optionA, int32_t* optionB);

// ---- The dialogs ------------------------------------------------------------------------------
// The open dialog with the two load options as checks ("DoOpenPRC"): the holder comparison (A)
// and the file's tool numbers kept (B), shown as 'prcp' holds them; on Open the checks the user
// left are stored back as 'prcp' and the file loads with them.
void OpenProcessFileDialog();
void SaveProcessFileDialog();
// Called after the dialogs changed the files (the process menu rebuilds itself).
void SetProcessMenuRebuilder(void (*check)(), void (*rebuild)());
