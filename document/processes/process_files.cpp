#include "document/processes/process_files.h"

#include "document/opcreate/creation_ready.h"
#include "document/part_io.h"
#include "document/part_reader.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/processes/process_transfer.h"
#include "geometry/le_codec.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/counted_strings.h"
#include "services/log.h"
#include "services/res_access.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

ProcessFileHooks gHooks;
ProcessSpawnHook gSpawnHook = nullptr;
bool gWritingClipboard = false;
InProcessFileServer gInProcess;
ProcessFileServer* gServer = nullptr;
void (*gMenuCheck)() = nullptr;
void (*gMenuRebuild)() = nullptr;

const ResType kPrcs = FourCC("prcs");
const ResType kPcst = FourCC("pcst");
const ResType kPcsx = FourCC("pcsx");
const ResType kMarker = FourCC(".epr");
const ResType kToolCells = FourCC("tcel");
const ResType kLoadPrefs = FourCC("prcp");

constexpr int16_t kFileAlerts = 911;
constexpr int16_t kCannotOpen = 126;
constexpr int16_t kCannotLoadTools = 123;
constexpr int16_t kCannotLoadProcesses = 124;
constexpr int16_t kCannotCopyProcesses = 125;

void RemoveRes(ResType type, int16_t id) {
  Handle h = Get1Resource(type, id);
  if (!h) return;
  RemoveResource(h);
  DisposeHandle(h);
}

bool AddBytes(const std::vector<uint8_t>& bytes, ResType type, int16_t id, const char* name) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!h) return false;
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  addresource(h, type, id, name);
  if (ResError() != noErr) {
    DisposeHandle(h);
    return false;
  }
  return true;
}

std::vector<uint8_t> HandleBytes(Handle h) {
  if (!h || !*h) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

bool ReadRes(int16_t file, ResType type, int16_t id, std::vector<uint8_t>& out) {
  const int16_t saved = CurResFile();
  UseResFile(file);
  Handle h = Get1Resource(type, id);
  if (h) LoadResource(h);
  const bool found = h != nullptr;
  if (found) out = HandleBytes(h);
  UseResFile(saved);
  return found;
}

std::string CountedName(ConstStr255Param name) {
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

bool SpawnSelf(const std::vector<std::string>& args) {
  char self[kZmkPathMax] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  std::vector<char*> argv;
  argv.push_back(self);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace

void SetProcessFileHooks(const ProcessFileHooks& hooks) { gHooks = hooks; }
const ProcessFileHooks& GetProcessFileHooks() { return gHooks; }

void SetWritingProcessClipboard(bool on) { gWritingClipboard = on; }
bool IsWritingProcessClipboard() { return gWritingClipboard; }

// ---- Writing ----------------------------------------------------------------------------------

bool WriteProcessGroupRes(int16_t resFile, int16_t id, bool clipboard) {
  const int16_t saved = CurResFile();
  UseResFile(resFile);
  RemoveRes(kPrcs, id);
  RemoveRes(kPcst, id);
  RemoveRes(kPcsx, id);

  std::vector<int16_t> chosen;
  for (int16_t n = 1; n <= 99; ++n) {
    if (GetProcessStatus(n) == 0) continue;
    if (clipboard && GetProcessFlag(n) == 0) continue;
    chosen.push_back(n);
  }
  if (chosen.empty()) {
    UseResFile(saved);
    return false;
  }

  std::vector<uint8_t> records(chosen.size() * size_t(kStoredProcessSize));
  std::vector<uint8_t> plain, stream;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const int16_t n = chosen[i];
    StoredProcess r;
    r.number = n;
    // The tool number lets a reader find the process's tool among the file's tools.
    const int16_t tool = GetProcessTool(n);
    r.item = tool > 0 ? tool : 0;
    const int32_t plainSize = GetProcessCustomData(n, nullptr);
    r.plainSize = plainSize;
    r.plainOffset = int32_t(plain.size());
    if (plainSize > 0) {
      plain.resize(plain.size() + size_t(plainSize));
      GetProcessCustomData(n, plain.data() + r.plainOffset);
    }
    const std::vector<uint8_t> ex = HandleBytes(GetProcessCustomDataExHandle(n));
    r.streamOffset = int32_t(stream.size());
    r.streamSize = int32_t(ex.size());
    stream.insert(stream.end(), ex.begin(), ex.end());
    GetProcessOpInfo(&r.info, n);
    EncodeStoredProcess(r, records.data() + i * size_t(kStoredProcessSize));
  }
  // Without a block its offsets say 0.
  if (plain.empty() || stream.empty()) {
    for (size_t i = 0; i < chosen.size(); ++i) {
      uint8_t* rec = records.data() + i * size_t(kStoredProcessSize);
      StoredProcess r = DecodeStoredProcess(rec);
      if (plain.empty()) r.plainOffset = 0;
      if (stream.empty()) r.streamOffset = 0;
      EncodeStoredProcess(r, rec);
    }
  }

  AddBytes(records, kPrcs, id, "Process group info");
  if (!plain.empty()) AddBytes(plain, kPcst, id, "");
  if (!stream.empty()) AddBytes(stream, kPcsx, id, "");
  RemoveRes(kMarker, 0);
  AddBytes({1, 0, 0, 0}, kMarker, 0, "");
  std::vector<uint8_t> tools;
  if (gHooks.toolListBytes && gHooks.toolListBytes(tools)) {
    RemoveRes(kToolCells, 0);
    AddBytes(tools, kToolCells, 0, "tool cell list");
  }
  if (gHooks.writeToolResources) gHooks.writeToolResources(resFile);
  UseResFile(saved);
  return true;
}

std::string DefaultProcessFileName(const std::string& partName) {
  const size_t dot = partName.rfind('.');
  const std::string stem = dot == std::string::npos ? partName : partName.substr(0, dot);
  return stem + "." + kProcessFileExtension;
}

void SetProcessSpawnHook(ProcessSpawnHook hook) { gSpawnHook = hook; }

void StartProcessCompactor(const std::string& path) {
  // The path travels as one argument of its own: no quoting is needed or wanted.
  const std::vector<std::string> args{kProcessCompactorOption, path};
  const bool started = gSpawnHook ? gSpawnHook(args) : SpawnSelf(args);
  if (!started) KvLogDebug("compacting instance not started for %s", path.c_str());
}

bool WriteProcessFile(ConstStr255Param name, int16_t wd, bool toolsOnly, int32_t mode) {
  if (!rPart.open || refnums.docRefNum <= 0) return false;
  // The part is written as a copy under the process file's name: the open part's record stays
  // as it is, and only the group block and the tool copies remain in its resources.
  RunPartFlowStep("WithholdGrowZoneSave");
  // The preparation of every write: drawn tool profiles brought up to date for the copy.
  RunPartFlowStep("RefreshToolProfiles");
  trPart target = rPart;
  std::memcpy(target.fileName, name, size_t(name[0]) + 1);
  target.volume = uint16_t(wd);
  const std::string path = PartFilePath(target);

  int32_t writeMode = mode;
  if (toolsOnly) {
    if (gHooks.hideUnselectedTools) gHooks.hideUnselectedTools(true);
    writeMode = 2;
  }
  const bool compactor = gHooks.isCompactor && gHooks.isCompactor();
  if (writeMode == 1 && !compactor) {
    WriteProcessGroupRes(refnums.docRefNum, 0, gWritingClipboard);
  } else if (toolsOnly && gHooks.writeToolResources) {
    // A tool file carries the same records of its tools as a process file does.
    const int16_t current = CurResFile();
    gHooks.writeToolResources(refnums.docRefNum);
    UseResFile(current);
  }
  // A process file is a finished file of its own: it never carries the status of a part that
  // was created and never saved, or whoever opens it would delete it at the close.
  const bool neverSaved = GetPartStatus() == 1;
  if (neverSaved) SetPartStatus(2);
  const bool written = !path.empty() && WritePartFile(target, false, true, 0, 0, false);
  if (neverSaved) SetPartStatus(1);
  if (toolsOnly && gHooks.hideUnselectedTools) gHooks.hideUnselectedTools(false);
  if (gHooks.dropToolFileResources) {
    const int16_t current = CurResFile();
    gHooks.dropToolFileResources(refnums.docRefNum);
    UseResFile(current);
  }

  // The open part itself is no process file.
  const int16_t saved = CurResFile();
  UseResFile(refnums.docRefNum);
  RemoveRes(kMarker, 0);
  UseResFile(saved);
  RunPartFlowStep("AllowGrowZoneSave");

  if (written && !gWritingClipboard) StartProcessCompactor(path);
  return true;
}

// ---- Reading ----------------------------------------------------------------------------------

ProcessFileServer& GetProcessFileServer() { return gServer ? *gServer : gInProcess; }
void SetProcessFileServer(ProcessFileServer* server) { gServer = server; }

InProcessFileServer::~InProcessFileServer() { CloseProcFile(); }

int16_t OpenProcessFileCopy(const char* path, std::string* copyPath) {
  if (copyPath) copyPath->clear();
  if (!path || !copyPath) return -1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  PartImage image;
  PartReadFault fault = PartReadFault::kNone;
  if (!ReadPartImage(file.data(), file.size(), image, fault, nullptr)) return -1;
  if (image.copyEnd == 0 || image.copyEnd > file.size()) return -1;
  // The resource part is opened read-only from a private copy; the file itself is never
  // opened for writing.
  char tmpl[] = "/tmp/kv-procfile-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return -1;
  const size_t len = size_t(image.copyEnd);
  const bool ok = ::write(fd, file.data(), len) == ssize_t(len);
  ::close(fd);
  if (!ok) {
    ::unlink(tmpl);
    return -1;
  }
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(tmpl, fsRdPerm);
  UseResFile(saved);
  if (ref <= 0) {
    ::unlink(tmpl);
    return -1;
  }
  *copyPath = tmpl;
  return ref;
}

void CloseProcessFileCopy(int16_t resFile, const std::string& copyPath) {
  if (resFile > 0) CloseResFile(resFile);
  if (!copyPath.empty()) ::unlink(copyPath.c_str());
}

int32_t InProcessFileServer::OpenProcFile(const char* path) {
  CloseProcFile();
  resFile_ = OpenProcessFileCopy(path, &copyPath_);
  if (resFile_ <= 0) {
    resFile_ = -1;
    return -1;
  }
  return 0;
}

int32_t InProcessFileServer::LoadTools() {
  if (resFile_ <= 0) return -1;
  tools_.clear();
  ReadRes(resFile_, kToolCells, 0, tools_);  // a file without tools has none to give
  return 0;
}

int32_t InProcessFileServer::LoadProcesses() {
  if (resFile_ <= 0) return -1;
  records_.clear();
  if (!ReadRes(resFile_, kPrcs, 0, records_) || records_.size() < size_t(kStoredProcessSize))
    return -1;
  hasPlain_ = ReadRes(resFile_, kPcst, 0, plain_);
  hasStream_ = ReadRes(resFile_, kPcsx, 0, stream_);
  return 0;
}

int32_t InProcessFileServer::CopyProcessesToPart(int16_t first, int32_t optAInverted,
                                                 int32_t optB) {
  if (resFile_ <= 0 || records_.empty()) return -1;
  IncomingProcesses in;
  in.srcFile = resFile_;
  in.records = &records_;
  in.plain = hasPlain_ ? &plain_ : nullptr;
  in.stream = hasStream_ ? &stream_ : nullptr;
  in.srcTools = &tools_;
  return ::CopyProcessesToPart(in, first, optAInverted, optB) ? 0 : -1;
}

int32_t InProcessFileServer::CopyToolsToPart(int32_t optAInverted, int32_t optB,
                                             int32_t toolsOption) {
  if (resFile_ <= 0) return -1;
  return ::CopyToolsToPart(resFile_, tools_, optAInverted, optB, toolsOption) ? 0 : -1;
}

void InProcessFileServer::CloseProcFile() {
  CloseProcessFileCopy(resFile_, copyPath_);
  resFile_ = -1;
  copyPath_.clear();
  tools_.clear();
  records_.clear();
  plain_.clear();
  stream_.clear();
  hasPlain_ = hasStream_ = false;
}

bool LoadProcessFile(const char* path, int16_t firstProcess, int32_t optAInverted,
                     bool toolsOnly, int32_t optB, int32_t toolsOption) {
  const bool liveTool = gHooks.hasLiveTool && gHooks.hasLiveTool();
  const bool spins = gHooks.anyPartStationSpins && gHooks.anyPartStationSpins();
  ProcessFileServer& server = GetProcessFileServer();
  auto fail = [&](int16_t text) {
    OK_Alert(kFileAlerts, text);
    server.CloseProcFile();
    return false;
  };
  if (server.OpenProcFile(path) != 0) return fail(kCannotOpen);
  // A busy answer (-3) gets one more try; any other first answer lets the load go on.
  if (server.LoadTools() == -3 && server.LoadTools() != 0) return fail(kCannotLoadTools);
  if (toolsOnly) {
    const bool copied = server.CopyToolsToPart(optAInverted, optB, toolsOption) == 0;
    server.CloseProcFile();
    return copied;
  }
  if (server.LoadProcesses() != 0 && server.LoadProcesses() != 0)
    return fail(kCannotLoadProcesses);
  if (server.CopyProcessesToPart(firstProcess, optAInverted, optB) != 0 &&
      server.CopyProcessesToPart(firstProcess, optAInverted, optB) != 0)
    return fail(kCannotCopyProcesses);
  if (liveTool && spins) {
    const int32_t type = GetFirstProcessMachineType();
    if ((type == 0 || type == 1) && gHooks.setCamPaletteType) gHooks.setCamPaletteType(type);
  }
  server.CloseProcFile();
  if (gHooks.updateCamPaletteItems) gHooks.updateCamPaletteItems();
  return true;
}

void ReadProcessLoadOptions(int32_t* optionA, int32_t* optionB) {
  ProcessOpenOptions o{2, 0, 0};
  LoadProcessOpenOptions(&o, kLoadPrefs);
  if (optionA) *optionA = o.option1;
  if (optionB) *optionB = o.option2;
}

int32_t ReadProcessFileByPath(const char* path) { return ReadProcessFileAt(path, 0); }

int32_t ReadProcessFileAt(const char* path, int16_t first) {
  int32_t a = 0;
  ReadProcessLoadOptions(&a, nullptr);
  return LoadProcessFile(path, first, a == 0 ? 1 : 0, false, 0, 1) ? 0 : -1;
}

int32_t ReadProcess2FileByPath(const char* path, int32_t flag) {
  return LoadProcessFile(path, 0, flag != 0 ? 1 : 0, false, 0, 1) ? 0 : -1;
}

int32_t WriteProcessFileByPath(const char* path) {
  if (!path || !*path) return -1;
  const std::string full(path);
  const size_t slash = full.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
  const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
  if (file.empty() || file.size() > 255) return -1;
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd == 0) return -1;
  Str255 name;
  name[0] = uint8_t(file.size());
  std::memcpy(name + 1, file.data(), file.size());
  return WriteProcessFile(name, wd, false, 1) ? 0 : -1;
}

// ---- The dialogs ------------------------------------------------------------------------------

void SetProcessMenuRebuilder(void (*check)(), void (*rebuild)()) {
  gMenuCheck = check;
  gMenuRebuild = rebuild;
}

void OpenProcessFileDialog() {
  if (!rPart.open) return;
  char title[256], typeName[256];
  getlocalresstr(title, 6, 35);
  getlocalresstr(typeName, 6, 15);
  char extensions[64];
  std::snprintf(extensions, sizeof extensions, "%s, %s", kOldProcessFileExtension,
                kProcessFileExtension);
  std::string filters;
  AppendFilterEntry(filters, typeName, extensions, true, '|');
  FinishFilterList(filters);
  // The dialog shows the load options as its two checks, starting from the stored ones; what
  // the user leaves checked is what the load uses and what is stored for the next time.
  int32_t a = 0, b = 0;
  ReadProcessLoadOptions(&a, &b);
  Str255 name = {};
  int32_t filterIndex = 1;
  const int16_t wd = RunOptionsFileChooser(-1, kProcessFileLocSlot, title, filters, nullptr, &a,
                                           &b, &filterIndex, name);
  if (wd <= 0) return;
  char folder[kZmkPathMax];
  if (zmk_getWDPath(wd, folder, sizeof folder) != noErr) return;
  SaveFileLoc(refnums.userDefaultsRefNum, kProcessFileLocSlot, folder,
              CountedName(name).c_str());
  StoreProcessOpenOptions(ProcessOpenOptions{2, a, b}, kLoadPrefs);
  const std::string path = std::string(folder) + CountedName(name);
  LoadProcessFile(path.c_str(), 0, a == 0 ? 1 : 0, false, b, 1);
  if (gMenuRebuild) gMenuRebuild();
}

void SaveProcessFileDialog() {
  if (!rPart.open) return;
  char title[256], typeName[256];
  getlocalresstr(title, 6, 47);
  getlocalresstr(typeName, 6, 15);
  std::string filters;
  AppendFilterEntry(filters, typeName, kProcessFileExtension, false, '|');
  FinishFilterList(filters);
  const std::string offered = DefaultProcessFileName(CountedName(rPart.fileName));
  Str255 name = {};
  int32_t filterIndex = 0;
  const int16_t wd = RunFileChooser(true, -1, kProcessFileLocSlot, title, filters,
                                    offered.c_str(), nullptr, &filterIndex, name);
  if (wd <= 0) return;
  char folder[kZmkPathMax];
  if (zmk_getWDPath(wd, folder, sizeof folder) != noErr) return;
  SaveFileLoc(refnums.userDefaultsRefNum, kProcessFileLocSlot, folder,
              CountedName(name).c_str());
  if (!WriteProcessFile(name, wd, false, 1)) SysBeep(1);
  if (gMenuCheck) gMenuCheck();
  if (gMenuRebuild) gMenuRebuild();
}
