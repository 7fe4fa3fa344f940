/*
 * Binds a separately loaded file-dialog module to the program: loading it fills a table of entry
 * points, which stays empty while no module is loaded. Around that table are the pieces choosers
 * combine for a dialog: filter lists built as text, callbacks that judge a target name, keep a
 * dialog's position or read a part's details, and the step that turns a chosen folder into a
 * working directory. Registered import and export filters live in two lists addressed by position.
 * A path given without a dialog is opened as a part or passed to a foreign-file opener.
 */
#include "document/partio/file_dialogs.h"

#include "document/part_io.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "platform/config_file.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void* gModule = nullptr;
FileDialogEntries gEntries;
// These four are optional exports of the module and stay null when it lacks them, so each is
// tested before a call.
KvQueueDialogAnswerProc gQueue = nullptr;
KvClearDialogAnswersProc gClear = nullptr;
KvLastRefusalProc gRefusal = nullptr;
KvSetDialogHostProc gSetHost = nullptr;
KvDialogHost gHost{};

bool HostIsSet(const KvDialogHost& h) {
  return h.doSaveAs || h.doBrowse || h.doOpenBasic || h.doOpenKVX || h.doOpenPRC || h.canShow;
}

// The module is given the address of gHost, not of the caller's struct, so the caller's may go
// away; a host with no entry set is passed as null. Loading and SetFileDialogHost both call this,
// so either may come first.
void HandHostToModule() {
  if (gSetHost) gSetHost(HostIsSet(gHost) ? &gHost : nullptr);
}

struct FilterRecord {
  std::string name;
  std::string extensions;
  int32_t kind = -1;
  ImportFilterProc proc = nullptr;
  ImportFilterTestProc test = nullptr;
  int32_t newPart = 1;
};
std::vector<FilterRecord> gImportFilters;
std::vector<FilterRecord> gExportFilters;

// The 255-byte limit is what lets CopyField put a filter's name and its closing zero into a
// 256-byte buffer.
std::string Cut255(const char* s) {
  std::string out = s ? s : "";
  if (out.size() > 255) out.resize(255);
  return out;
}

std::vector<std::string> SplitExtensions(const char* list) {
  std::vector<std::string> pieces;
  std::string cur;
  for (const char* p = list ? list : ""; *p; ++p) {
    if (*p == ' ' || *p == ',' || *p == ';') {
      if (!cur.empty()) pieces.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) pieces.push_back(cur);
  return pieces;
}

std::string FileText(int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, 6, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// out must hold 256 bytes; a null out is skipped, so a caller may leave out a text it does not
// want.
void Fill(char* out, const std::string& text) {
  if (!out) return;
  const size_t n = std::min<size_t>(text.size(), 255);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::string JoinFolder(const char* folder, const char* name) {
  std::string f = folder ? folder : "";
  if (!f.empty() && f.back() != '/') f += '/';
  return f + (name ? name : "");
}

// The part's own path is compared exactly: on this system two names that differ in letter case
// are two files.
bool IsOpenPartPath(const std::string& path) {
  return rPart.open && !path.empty() && path == CurrentPartFullPath();
}

int32_t Refuse(char* title, char* message, int16_t messageIndex, const char* fallback) {
  Fill(title, FileText(110, "Invalid File Name"));
  Fill(message, FileText(messageIndex, fallback));
  return -1;
}

int32_t ValidateOtherTarget(const std::string& path, char* title, char* message) {
  if (CanWriteTarget(path)) return 0;
  return Refuse(title, message, 112, "The file cannot be written in this folder.");
}

// ---- "UIState.dat": one 8-byte record per dialog title -------------------------------------------

std::string UiStatePath() {
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(5, folder, int32_t(sizeof folder)) != 0) return {};
  // The name is appended directly, so the folder must come with its closing slash. An empty result
  // means that the folder is not available, and DialogPositionHook then does nothing.
  return std::string(folder) + kUiStateFileName;
}

}  // namespace

// ---- The module ---------------------------------------------------------------------------------

int32_t LoadFileDialogModuleFrom(const char* path) {
  // A loaded module is not replaced: the call fails until UnloadFileDialogModule has emptied the
  // entries.
  if (gEntries.doSaveAs || gEntries.doBrowse || gEntries.doOpenBasic) return -1;
  if (!path || !*path) return -1;
  // RTLD_NOW makes an unresolved function fail here rather than in the middle of a dialog, and
  // RTLD_LOCAL keeps the module's symbols out of lookups by libraries loaded later.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    KvLogDebug("file-dialog module not loaded: %s", dlerror());
    return -1;
  }
  FileDialogEntries e;
  e.doSaveAs = reinterpret_cast<KvDoSaveAsProc>(dlsym(module, "DoSaveAs"));
  e.doBrowse = reinterpret_cast<KvDoBrowseProc>(dlsym(module, "DoBrowse"));
  e.doOpenBasic = reinterpret_cast<KvDoOpenBasicProc>(dlsym(module, "DoOpenBasic"));
  e.doOpenKVX = reinterpret_cast<KvDoOpenKVXProc>(dlsym(module, "DoOpenKVX"));
  e.doOpenPRC = reinterpret_cast<KvDoOpenPRCProc>(dlsym(module, "DoOpenPRC"));
  // These three are required, the other entries may be null. The globals are set only after this
  // test, so a rejected module leaves them untouched.
  if (!e.doSaveAs || !e.doBrowse || !e.doOpenBasic) {
    dlclose(module);
    return -1;
  }
  gModule = module;
  gEntries = e;
  gQueue = reinterpret_cast<KvQueueDialogAnswerProc>(dlsym(module, "QueueDialogAnswer"));
  gClear = reinterpret_cast<KvClearDialogAnswersProc>(dlsym(module, "ClearDialogAnswers"));
  gRefusal = reinterpret_cast<KvLastRefusalProc>(dlsym(module, "LastRefusal"));
  gSetHost = reinterpret_cast<KvSetDialogHostProc>(dlsym(module, "SetDialogHost"));
  HandHostToModule();
  return 0;
}

int32_t LoadFileDialogModule() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  return LoadFileDialogModuleFrom((std::string(folder) + kFileDialogModuleName).c_str());
}

void SetFileDialogHost(const KvDialogHost& host) {
  gHost = host;
  HandHostToModule();
}

void UnloadFileDialogModule() {
  // The module may stay mapped (another handle to it); it keeps no pointer into a host that
  // may go away.
  if (gSetHost) gSetHost(nullptr);
  gSetHost = nullptr;
  // Closed only after the last call into it; the pointers below lead into its code and are cleared
  // so that later calls find no module.
  if (gModule) dlclose(gModule);
  gModule = nullptr;
  gEntries = FileDialogEntries{};
  gQueue = nullptr;
  gClear = nullptr;
  gRefusal = nullptr;
}

const FileDialogEntries& GetFileDialogEntries() { return gEntries; }

void QueueFileDialogModuleAnswer(int32_t kind, const char* folder, const char* name,
                                 int32_t filterIndex) {
  if (gQueue) gQueue(kind, folder, name, filterIndex);
}

void ClearFileDialogModuleAnswers() {
  if (gClear) gClear();
}

bool GetFileDialogModuleRefusal(std::string& title, std::string& message) {
  char t[256] = {}, m[256] = {};
  if (!gRefusal || gRefusal(t, m) != 0) return false;
  title = t;
  message = m;
  return true;
}

// ---- Filter lists -------------------------------------------------------------------------------

void AppendFilterPair(std::string& list, const char* display, const char* pattern, char separator) {
  // A pair is the display text and its pattern, each followed by the separator: "Part Files" and
  // "*.ekvx" with '|' add "Part Files|*.ekvx|".
  list += Cut255(display);
  list += separator;
  list += pattern ? pattern : "";
  list += separator;
}

// With split, "Drawings" and "dxf dwg" add "Drawings (*.dxf;*.dwg)|*.dxf;*.dwg|"; without it only
// the first extension is kept, giving "*.dxf" in both places.
void AppendFilterEntry(std::string& list, const char* name, const char* extensions, bool split,
                       char separator) {
  std::vector<std::string> pieces = SplitExtensions(Cut255(extensions).c_str());
  if (!split && pieces.size() > 1) pieces.resize(1);
  std::string pattern;
  for (const std::string& p : pieces) {
    if (!pattern.empty()) pattern += ';';
    pattern += "*." + p;
  }
  const std::string display = Cut255(name) + " (" + pattern + ")";
  list += display;
  list += separator;
  list += pattern;
  list += separator;
}

// Has to come last: the zero becomes part of the string, and with '|' as separator a pair added
// after it would lie past the end for a reader of c_str().
void FinishFilterList(std::string& list) { list += '\0'; }

// Compares whole pieces, without regard to case and without a dot: "DXF" is in "dxf,dwg", while
// "dx" and ".dxf" are not.
bool ExtensionInList(const char* extension, const char* list) {
  if (!extension || !*extension) return false;
  for (const std::string& p : SplitExtensions(list))
    if (strcasecmp(p.c_str(), extension) == 0) return true;
  return false;
}

// ---- Import and export filters ------------------------------------------------------------------

void AddImportFilterEntry(const char* name, const char* extensions, ImportFilterProc proc,
                          int32_t kind, ImportFilterTestProc test, int32_t newPart) {
  // The record's position becomes its index in the other calls and holds until ClearFileFilters;
  // records are only added at the end.
  gImportFilters.push_back({Cut255(name), Cut255(extensions), kind, proc, test, newPart ? 1 : 0});
}

void AddExportFilterEntry(const char* name, const char* extensions, ExportFilterProc proc) {
  gExportFilters.push_back({Cut255(name), Cut255(extensions), -1, proc, nullptr, 1});
}

namespace {
const FilterRecord* ImportAt(int32_t index) {
  return index >= 0 && size_t(index) < gImportFilters.size() ? &gImportFilters[size_t(index)]
                                                             : nullptr;
}
void CopyField(char* out, const std::string& s) {
  if (!out) return;
  std::memcpy(out, s.c_str(), s.size() + 1);
}
}  // namespace

int32_t GetImportFilterEntry(int32_t index, char* name, char* extensions, ImportFilterProc* proc) {
  const FilterRecord* f = ImportAt(index);
  if (!f) return -1;
  CopyField(name, f->name);
  CopyField(extensions, f->extensions);
  if (proc) *proc = f->proc;
  return 0;
}

int32_t GetImportFilterTest(int32_t index, ImportFilterTestProc* test) {
  const FilterRecord* f = ImportAt(index);
  if (!f) return -1;
  if (test) *test = f->test;
  return 0;
}

int32_t GetImportFilterCount(int32_t* count) {
  if (!count) return -1;
  *count = int32_t(gImportFilters.size());
  return 0;
}

int32_t GetImportFilterKind(int32_t index) {
  const FilterRecord* f = ImportAt(index);
  return f ? f->kind : -1;
}

int32_t ImportFilterCreatesPart(int32_t index) {
  const FilterRecord* f = ImportAt(index);
  return f ? f->newPart : 1;
}

int32_t GetExportFilter(int32_t index, char* name, char* extensions, ExportFilterProc* proc) {
  if (index < 0 || size_t(index) >= gExportFilters.size()) return -1;
  const FilterRecord& f = gExportFilters[size_t(index)];
  CopyField(name, f.name);
  CopyField(extensions, f.extensions);
  if (proc) *proc = f.proc;
  return 0;
}

// Returns 0 once the index is valid, even for a filter without a procedure; what the import itself
// achieved is not reported. Events 6 and 7 enclose the call and are not raised without a
// procedure.
int32_t RunImportFilter(int32_t index, ConstStr255Param name, int16_t folder) {
  const FilterRecord* f = ImportAt(index);
  if (!f) return -1;
  if (!f->proc) return 0;
  const std::string path = MakeFilePath(name, folder);
  // The file events get the path with the filter's kind as the file type.
  RaiseFileIOEvent(6, path.c_str(), f->kind);
  f->proc(path.c_str());
  RaiseFileIOEvent(7, path.c_str(), f->kind);
  return 0;
}

int32_t RunExportFilter(int32_t index, ConstStr255Param name, int16_t folder) {
  if (index < 0 || size_t(index) >= gExportFilters.size()) return -1;
  const FilterRecord& f = gExportFilters[size_t(index)];
  if (f.proc) f.proc(MakeFilePath(name, folder).c_str());
  return 0;
}

// On a match preselect becomes a position in the whole list, counted from 1: with firstIndex 2 for
// two entries already there, the second import filter gives 2 + 1 + 1 = 4.
void AppendImportFilters(std::string& list, int32_t* preselect, const char* lastPath,
                         const char* lastExtension, int32_t firstIndex, char separator) {
  for (size_t n = 0; n < gImportFilters.size(); ++n) {
    const FilterRecord& f = gImportFilters[n];
    AppendFilterEntry(list, f.name.c_str(), f.extensions.c_str(), true, separator);
    if (!preselect || !ExtensionInList(lastExtension, f.extensions.c_str())) continue;
    const bool noName = !lastPath || !*lastPath;
    // The loop goes on after a match, so of several filters with the same extension the last one
    // accepted wins. A filter's test can decline the last file by returning 0; without a test or a
    // file name the extension alone decides.
    if (!f.test || noName || f.test(lastPath) != 0) *preselect = firstIndex + int32_t(n) + 1;
  }
}

void AppendExportFilters(std::string& list, char separator) {
  for (const FilterRecord& f : gExportFilters)
    AppendFilterEntry(list, f.name.c_str(), f.extensions.c_str(), true, separator);
}

void ClearFileFilters() {
  gImportFilters.clear();
  gExportFilters.clear();
}

// ---- Hooks ----------------------------------------------------------------------------------------

bool CanWriteTarget(const std::string& path) {
  if (path.empty()) return false;
  // An existing file is judged by its own write permission; a new one needs a folder that may be
  // written and entered. The cut below keeps the slash, so "/a" is looked up in "/", and a bare
  // name in ".".
  if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

extern "C" int32_t ValidateSaveAsTarget(const char* folder, const char* name, char* title,
                                        char* message) {
  const std::string path = JoinFolder(folder, name);
  if (IsOpenPartPath(path)) {
    // The open part may be saved over itself, and its read-only flag alone decides; the permission
    // test is for other targets.
    if (!rPart.readOnly) return 0;
    return Refuse(title, message, 111, "The open part is read-only: choose another name.");
  }
  return ValidateOtherTarget(path, title, message);
}

extern "C" int32_t ValidateCopyTarget(const char* folder, const char* name, char* title,
                                      char* message) {
  const std::string path = JoinFolder(folder, name);
  if (IsOpenPartPath(path)) {
    Fill(title, "Invalid File Name");
    Fill(message, "You cannot choose the same name and folder as the currently open file.");
    return -1;
  }
  return ValidateOtherTarget(path, title, message);
}

// Returns 1 only when load is set and both values were read; a store returns 0 whether or not it
// worked. The record's key is the title cut to 255 bytes, so dialogs with the same title share a
// position.
extern "C" int32_t DialogPositionHook(const char* dialogTitle, int32_t* position, int32_t load) {
  const std::string path = UiStatePath();
  if (path.empty() || !position) return 0;
  const std::string key = Cut255(dialogTitle);
  ConfigFileRef file = nullptr;
  if (key.empty() || qv_OpenConfigFile(path.c_str(), &file) != 0) return 0;
  // The two values are little-endian int32s in the record, whatever the machine.
  uint8_t bytes[8];
  if (load) {
    int32_t size = int32_t(sizeof bytes);
    const bool found = qv_GetConfigFileRecord(file, key.c_str(), &size, bytes) == 0 && size == 8;
    qv_CloseConfigFile(file, 0);
    if (!found) return 0;
    for (int i = 0; i < 2; ++i)
      position[i] = int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                            uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24);
    return 1;
  }
  // 300 is stored as 44, 1, 0, 0. The shift works on the unsigned value, so a negative position is
  // kept bit for bit too.
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = uint8_t(uint32_t(position[i]) >> (8 * k));
  const bool put = qv_PutConfigFileRecord(file, key.c_str(), 8, bytes) == 0;
  qv_CloseConfigFile(file, put);
  return 0;
}

extern "C" int32_t ReadPartInfoForDialog(const char* folder, const char* name, char* text1,
                                         char* text2, char* text3, char* note) {
  for (char* out : {text1, text2, text3, note})
    if (out) *out = 0;
  const std::string path = JoinFolder(folder, name);
  Str255 counted;
  const size_t n = std::min<size_t>(path.size(), 255);
  counted[0] = uint8_t(n);
  std::memcpy(counted + 1, path.data(), n);
  int16_t ref = 0;
  // A path that does not fit a counted string is refused, since its cut form could name another
  // file.
  if (n != path.size() || FSOpen(counted, 0, &ref, fsRdPerm) != noErr) return -1;
  int16_t kind = 0, version = 0;
  int8_t format = 0;
  trPartInfo info{};
  const bool ok = ReadPartInfo(ref, kind, format, version, info) && IsSupportedPartFormat(format);
  FSClose(ref);
  if (!ok) return -1;
  auto counted2c = [](char* out, const uint8_t* field, size_t size) {
    if (!out) return;
    // The length byte comes from the file and is limited to what the field can hold, leaving room
    // for the closing zero in a buffer as large as the field.
    const size_t len = std::min<size_t>(field[0], size - 1);
    std::memcpy(out, field + 1, len);
    out[len] = 0;
  };
  counted2c(text1, info.materialGroup, sizeof info.materialGroup);
  counted2c(text2, info.material, sizeof info.material);
  counted2c(text3, info.materialSubKey, sizeof info.materialSubKey);
  if (version != GetCurrentPartVersion() && note) {
    const std::string text =
        "'" + std::string(name ? name : "") +
        (version < GetCurrentPartVersion() ? FileText(1, " was saved by an older version.")
                                           : FileText(7, " was saved by a newer version."));
    Fill(note, text);
  }
  return 0;
}

// ---- Choosers ---------------------------------------------------------------------------------------

int16_t TakeChosenFolder(const char* folder) {
  // RememberCurrentFolder is passed no folder, so it has to follow the change of directory. The
  // current directory stays changed even when no working directory could be stored and 0 is
  // returned.
  if (!folder || !*folder || !OSKSetCurrentDirectory(folder)) return 0;
  RememberCurrentFolder();
  const int16_t wd = zmk_storeWD(folder);
  return wd > 0 ? wd : 0;
}

std::string GetFileExtension(ConstStr255Param name) {
  if (!name) return {};
  const std::string s(reinterpret_cast<const char*>(name + 1), name[0]);
  const size_t dot = s.rfind('.');
  return dot == std::string::npos ? std::string() : s.substr(dot + 1);
}

std::string MakeFilePath(ConstStr255Param name, int16_t folder) {
  char path[kZmkPathMax];
  if (!name || zmk_buildPath(name, folder, path, sizeof path) != noErr) return {};
  return path;
}

namespace {
ForeignFileOpener gForeignOpener = nullptr;
}  // namespace

void SetForeignFileOpener(ForeignFileOpener opener) { gForeignOpener = opener; }

namespace {
OpenDialogImportHooks& OpenDialogHooks() {
  static OpenDialogImportHooks hooks;
  return hooks;
}
}  // namespace

void SetOpenDialogImportHooks(const OpenDialogImportHooks& hooks) { OpenDialogHooks() = hooks; }
const OpenDialogImportHooks& GetOpenDialogImportHooks() { return OpenDialogHooks(); }

// 0 means opened, -1 a part that would not open, -2 an unusable path or no importer for it; for
// foreign files the opener's own result is passed on.
int32_t OpenAnyFile(const char* path) {
  if (!path || !*path) return -2;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  std::string folder, name = p;
  if (cut != std::string::npos) {
    folder = p.substr(0, cut + 1);
    name = p.substr(cut + 1);
  } else {
    // A bare name is looked for in the folder GetCatFolderPath gives, not in the current
    // directory.
    char cat[kZmkPathMax];
    GetCatFolderPath(cat, sizeof cat);
    folder = cat;
  }
  if (!OSKSetCurrentDirectory(folder.c_str())) return -2;
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0 || name.size() > 255) return -2;
  Str255 counted;
  counted[0] = uint8_t(name.size());
  std::memcpy(counted + 1, name.data(), name.size());
  // Try the text after each dot from the last one back.
  std::string rest = name;
  for (size_t dot = rest.rfind('.'); dot != std::string::npos; dot = rest.rfind('.')) {
    const std::string ext = rest.substr(dot + 1);
    // For "plate.ekvx.bak" the first pass sees "bak", the second "ekvx", and the file is opened
    // under its full name. A name in which no piece matches falls through to the opener.
    if (strcasecmp(ext.c_str(), "ekvx") == 0) return OpenPartFile(counted, wd, false) ? 0 : -1;
    rest.resize(dot);
  }
  // Foreign files become new parts through the importer.
  const int32_t imported = gForeignOpener ? gForeignOpener(path) : -2;
  if (imported == -2) KvLogInfo("\"%s\": no importer for this kind of file", path);
  return imported;
}
