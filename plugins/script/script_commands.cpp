#include "plugins/script/script_commands.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "document/partio/file_dialogs.h"
#include "document/undo_registry.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "platform/print/print_manager.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/toolbox_util.h"
#include "plugins/api/qa_log_counts.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"
#include "post/run/post_prefs.h"
#include "post/run/posting_bridge.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/table/solid_table.h"
#include "toolkit/dlog/dlog_defaults.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxQuotedText = 255;
constexpr size_t kMaxWord = 19;
constexpr int kMaxPairs = 10;
constexpr int16_t kMachiningItem = 4;
constexpr int16_t kRenderItem = 6;
constexpr int16_t kPostingItem = 7;

TestFactors gF;
void (*gShowTestStatus)(const char*) = nullptr;

std::map<std::string, ScriptTestCommand>& TestCommands() {
  static std::map<std::string, ScriptTestCommand> m;
  return m;
}

const ScriptShellHooks& Hooks() { return GetScriptShellHooks(); }

std::string ProgramFolder() {
  char path[1024];
  if (qv_GetFolderPath(0, path, sizeof path) != 0) return std::string();
  return path;
}

// Relative paths of scripts name files from the program folder, as the recorder writes them.
std::string ProgramPath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return ProgramFolder() + path;
}

void EnsureActionsItem(int16_t item) {
  const ScriptShellHooks& h = Hooks();
  if (h.actionsItemOn && !h.actionsItemOn(item) && h.toggleActionsItem) h.toggleActionsItem(item);
}

bool TempPathOpen() { return Hooks().tempPathOpen && Hooks().tempPathOpen(); }

// The path's folder as a working directory and its name, split at the last "/".
bool SplitScriptPath(const std::string& path, int16_t* wd, Str255 name) {
  const std::string full = ProgramPath(path);
  const size_t cut = full.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : full.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? full : full.substr(cut + 1);
  if (file.empty() || file.size() > 255) return false;
  *wd = zmk_storeWD(folder.c_str());
  if (*wd <= 0) return false;
  c2pstrcpy(name, file.c_str());
  return true;
}

// Words and numbers of a command read as up to ten "%s %lf" pairs.
struct Pairs {
  std::vector<std::pair<std::string, double>> pairs;
  int fields = 0;
  std::string tooLong;  // a word above 19 characters
};

Pairs ReadPairs(const std::string& text) {
  Pairs out;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  for (int k = 0; k < kMaxPairs; ++k) {
    skip();
    if (i >= text.size()) break;
    size_t e = i;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
    std::string word = text.substr(i, e - i);
    if (word.size() > kMaxWord && out.tooLong.empty()) out.tooLong = word;
    i = e;
    ++out.fields;
    skip();
    char* end = nullptr;
    const double value = i < text.size() ? std::strtod(text.c_str() + i, &end) : 0.0;
    if (i >= text.size() || end == text.c_str() + i) {
      out.pairs.emplace_back(word, 0.0);
      break;
    }
    out.pairs.emplace_back(word, value);
    ++out.fields;
    i = size_t(end - text.c_str());
  }
  return out;
}

double Number(const Pairs& p, size_t n) { return n >= 1 && n <= p.pairs.size() ? p.pairs[n - 1].second : 0.0; }

// ---- Redo ----

bool RedoAllOpsCommand(double n1) {
  WriteToScriptLog("--- Redo All Operations");
  EnsureActionsItem(kMachiningItem);
  if (Hooks().redoAllOperations) Hooks().redoAllOperations(std::fabs(n1) <= 0.1);
  if (TempPathOpen()) {
    SysBeep(8);
    WriteToScriptErrFile("One of the operations left eTempPath open!");
    return false;
  }
  return true;
}

bool RedoOpCommand(const Pairs& p) {
  const double n = Number(p, 1);
  const int32_t op = int32_t(n);
  // An operation that is not there has no record to read and no process to store it through.
  if (n != double(op) || op < 1 || op > kMaxOps || GetOpStatus(int16_t(op)) == 0) {
    RefuseScriptLine("REDO_OP names operation " + std::to_string(op) + ", which does not exist");
    return false;
  }
  const int16_t tool = int16_t(GetOpTool(int16_t(op)));
  const double oldRadius = GetMTlRad(tool), oldCorner = GetMTlCornerRad(tool);
  const int32_t oldClass = GetToolKind(tool);
  EnsureActionsItem(kMachiningItem);
  if (!Hooks().openOpForRedo || !Hooks().openOpForRedo(int16_t(op))) {
    RefuseScriptLine("REDO_OP could not open operation " + std::to_string(op) + " for its regeneration");
    return false;
  }
  // The operation's own process among the loaded ones: the one of its item number. Its record is
  // the base of the regeneration: the operation's record holds what the run made of it (a mill
  // pocket's stepover a length, no longer a share of the tool's diameter), which read again as the
  // process's would shrink the stepover with every replay.
  int16_t process = 0;
  for (int16_t n = 1; n <= kMaxProcesses && process == 0; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(int16_t(op))) process = n;
  trOpInfo info;
  if (process >= 1) GetProcessOpInfo(&info, process);
  else GetOpInfo(&info, int16_t(op));
  const bool surface = info.kind() == 4;
  double radius = oldRadius, corner = oldCorner;
  int32_t toolClass = oldClass;
  for (size_t k = 1; k < p.pairs.size(); ++k) {
    const std::string& w = p.pairs[k].first;
    const double v = p.pairs[k].second;
    if (w == "ANGLE" && surface) info.set(OpInfoField<double>{481}, v);
    else if (w == "TOOLTYPE") toolClass = (v == 0 || v == 1 || v == 2) ? int32_t(v) : 0;
    else if (w == "RADIUS") radius = v;
    else if (w == "CORNER_RADIUS") corner = v;
    else if ((w == "STEP" || w == "VARSTEP") && surface) {
      info.set(OpInfoField<int32_t>{461}, w == "STEP" ? 0 : 1);
      info.set(OpInfoField<double>{465}, v);
    } else if (w == "STOCK") info.set(OpInfoField<double>{surface ? 445 : 3444}, v);
    else if (w == "FSTOCK") info.set(OpInfoField<double>{surface ? 453 : 3452}, v);
    else if (w == "TOL") info.set(OpInfoField<double>{surface ? 3268 : 3472}, v);
  }
  if (corner > radius) {
    corner = radius;
    toolClass = 2;
  }
  // A ball's corner is its radius: a corner radius of 0 set on a ball would leave it none.
  if (toolClass == 2) corner = radius;
  SetMTlType(tool, toolClass);
  SetMTlRad(tool, radius);
  SetMTlCornerRad(tool, corner);
  // (SetProcessOpInfo answers whether a custom type took the change, not whether it was stored.)
  bool ok = process >= 1 && GetProcessStatus(process) != 0;
  if (ok) {
    SetProcessOpInfo(process, info);
    // The regeneration is one undo step, as the CAM palette's Do-It makes it.
    PushUndoState(5);
    CreateOpsForProcessGroup();
    // The group's restored shapes stay for its next run while the selection they came with stands.
    NoteAdoptedShapeListSelection();
  }
  ok = ok && !CheckUserAbort(0);
  // The regeneration may have renumbered nothing but replaced the operation: its number stays.
  ok = ok && GetOpStatus(int16_t(op)) == 2;

  SetMTlType(tool, oldClass);
  SetMTlRad(tool, oldRadius);
  SetMTlCornerRad(tool, oldCorner);
  if (!ok) RefuseScriptLine("REDO_OP left operation " + std::to_string(op) + " incomplete");
  return ok;
}

// ---- Posting ----

void ProcessPost(const Pairs& p) {
  uint8_t prefs[kPostPrefsSize];
  GetPostProcessDefault(prefs);
  prefs[4] = 0;
  StorePostProcessPrefs(prefs);
  SetUsePostComments(Number(p, 2) != 0);
  if (!StartPostingFromAPI(false)) WriteToScriptErrFile("PROCESS_POST: the posting run could not start");
  StorePostProcessPrefs(prefs);
}

// ---- Render ----

void RenderCycle() {
  gF.renderSpeed = std::clamp(gF.renderSpeed, 0.0, 1.0);
  if (gF.renderSpeed <= 0) gF.renderSpeed = std::max(double(std::rand()) / double(RAND_MAX), 0.05);
  SetScriptPaused(1);
  if (Hooks().runRenderCycle) Hooks().runRenderCycle(gF.renderMode, gF.renderSpeed);
  else SetScriptPaused(0);  // no playback to end the cycle: it ends at once
}

void ShowCycle(int32_t cycle) {
  char text[300];
  const std::string format = ScriptText(kTextRenderCycle, "RENDER,    Cycle %d / %d");
  std::snprintf(text, sizeof text, format.c_str(), cycle, gF.renderTotal);
  ShowTestStatus(text);
}

void RenderCommand(const Pairs& p) {
  EnsureActionsItem(kRenderItem);
  gF.renderMode = int32_t(Number(p, 2));
  gF.renderLeft = gF.renderTotal = int32_t(Number(p, 3));
  gF.renderSpeed = std::clamp(Number(p, 4), 0.0, 1.0);
  if (gF.renderLeft < 1) {
    gF.renderLeft = 0;
    return;
  }
  ShowCycle(1);
  RenderCycle();
}

// ---- Plug-ins ----

void DoRunPlugin(const Pairs& p, const std::string& text) {
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(1);
  WriteToScriptLog("--- Run the Plugin");
  const int32_t mode = int32_t(Number(p, 1));
  if (mode < 0 || mode > 2) {
    WriteToScriptLog("--- Bad index in DoRunPlugin");
  } else if (mode == 2) {
    if (Hooks().runAllPlugIns) Hooks().runAllPlugIns();
  } else {
    std::string name, why;
    ExpandScriptText(text, &name, &why);
    if (Hooks().dispatchPlugInByName) Hooks().dispatchPlugInByName(mode, name.c_str(), int32_t(Number(p, 2)));
  }
  qvi_SetSilent(silent);
}

// ---- Folder batch ----

bool IsKnownKind(const fs::directory_entry& e) {
  std::error_code ec;
  if (!e.is_regular_file(ec)) return false;
  std::string ext = e.path().extension().string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".EKVX" || ext == ".EQVPKG" || ext == ".MTK";
}

// The folder's files of known kind, in name order so that every run takes them alike.
std::vector<std::string> KnownFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsKnownKind(*it)) out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

void OpenBatchFile(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  qv_Log_WriteHeader(name.c_str());
  gF.batchFile = name;
  gF.batchFileTick = CurrentTicks();
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".ekvx") {
    const int32_t silent = qvi_GetSilent();
    qvi_SetSilent(1);
    PlayScriptFileLine("OPEN_FILE", path, 0);
    qvi_SetSilent(silent);
  } else if (ext == ".eqvpkg") {
    if (Hooks().openFilePackage && Hooks().openFilePackage(path.c_str()) != 0)
      WriteToScriptErrFile(("START_PARTS: the file package \"" + path + "\" did not open").c_str());
  } else if (ext == ".mtk") {
    if (Hooks().openMachineFile) Hooks().openMachineFile(path.c_str());
  }
}

void CloseBatchPart() {
  if (IsScriptPartOpen()) ClosePart(true, false);
  // The part's machine was added to the list for this file only.
  if (Hooks().dropBatchMachine) Hooks().dropBatchMachine();
  const uint32_t ticks = CurrentTicks() - gF.batchFileTick;
  char text[96];
  std::snprintf(text, sizeof text, "(%s,   Seconds: %02ld)", TickClockText(ticks).c_str(), long(ticks / 60));
  qv_Log_Write(text);
}

bool StartPartsBatch(const Pairs& p, const std::string& text) {
  if (gF.batchStart != -1) return true;  // the batch goes round again: the line only advances
  if (gF.batchRepeat == -1) {
    const size_t at = text.find("COUNT");
    if (at != std::string::npos) gF.batchRepeat = std::atoi(text.c_str() + at + 5);
  }
  gF.batchFiles = 0;
  std::string folder, why;
  if (!ExpandScriptText(text, &folder, &why)) {
    RefuseScriptLine("START_PARTS: " + why);
    return false;
  }
  folder = folder.empty() ? fs::current_path().string() : ProgramPath(folder);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    OK_Alert(ScriptText(kTextNoFolder, "Cannot Find Folder ").c_str(), folder.c_str(),
             ScriptText(kTextStopping, " - Stopping Script").c_str());
    RefuseScriptLine("START_PARTS: cannot find folder " + folder);
    return false;
  }
  gF.batchFolder = folder;
  if (Hooks().setMachineListBatch) Hooks().setMachineListBatch(true);
  gF.batchQueue = KnownFiles(folder);
  if (!gF.batchQueue.empty()) {
    gF.batchStart = ScriptLineOffset();
    const std::string first = gF.batchQueue.front();
    gF.batchQueue.erase(gF.batchQueue.begin());
    OpenBatchFile(first);
    gF.batchFiles = 1;
  }
  // The batch folder is the automatic trace's input folder from now on.
  return true;
}

void EndPartsBatch(bool* advance) {
  if (gF.batchStart == -1) return;
  if (!gF.batchQueue.empty()) {
    *advance = false;
    SetScriptNextOffset(gF.batchStart);
    CloseBatchPart();
    const std::string next = gF.batchQueue.front();
    gF.batchQueue.erase(gF.batchQueue.begin());
    OpenBatchFile(next);
    ++gF.batchFiles;
    return;
  }
  if (IsScriptPartOpen()) CloseBatchPart();
  char text[64];
  std::snprintf(text, sizeof text, "    TOTAL PARTS PROCESSED: %d\n", gF.batchFiles);
  WriteToScriptLog(text);
  gF.batchFiles = 0;
  gF.batchStart = -1;
  --gF.batchRepeat;
  if (gF.batchRepeat > 0) {
    *advance = false;
    SetScriptNextOffset(0);
  } else {
    gF.batchRepeat = -1;
  }
  if (Hooks().setMachineListBatch) Hooks().setMachineListBatch(false);
}

// ---- Toolpaths to geometry ----

// Every operation selected, then the toolpaths of the complete ones turned into geometry. A stop
// asked for meanwhile converts what is selected so far and stops the script.
bool SelectAllOpsCommand() {
  if (!IsScriptPartOpen()) return false;
  constexpr uint32_t kStopPollTicks = 20;
  uint32_t stamp = CurrentTicks();
  bool stopped = false;
  for (int16_t op = 1; op <= kMaxOps && !stopped; ++op) {
    if (GetOpStatus(op) != 0 && !IsOpTileSelected(op)) SetOpTileSelected(op, true);
    stopped = TickElapsedSince(&stamp, kStopPollTicks) && CheckUserAbort(0);
  }
  if (Hooks().selectedOpsToGeometry) Hooks().selectedOpsToGeometry();
  if (stopped) RefuseScriptLine("ALL_OPS_TO_GEOM was stopped");
  return !stopped;
}

// ---- Export ----

struct ExportCode {
  const char* extension;
  const char* format;
  int32_t kind;
  bool needsSolids;
};
constexpr ExportCode kExportCodes[] = {
    {".IGS", "IGES", 0, false},           {".DXF", "DXF", 1, false},
    {".TXT", "POINT LIST", 2, false},     {".SAT", "ACIS (sat)", 5, true},
    {".X_T", "current PARASOLID", 3, true}, {".X_T", "PARASOLID v8.0", 4, true},
    {".X_T", "PARASOLID v15.0", 14, true}, {".X_T", "PARASOLID v19.0", 18, true},
    {".X_T", "PARASOLID v24.0", 19, true}, {".STL", "STL", 6, true},
    {".STL", "STL", 7, true},
};
constexpr int32_t kNeverExportCode = 11;

bool PartHasSolids() {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) return true;
  return false;
}

// EXPORT k: code k alone (0 to 11), any other value codes 0 to 9, each into the output folder
// (the program folder when none is set) under the part's name with the code's extension.
void ExportCheck(double value) {
  if (!IsScriptPartOpen()) return;
  const int32_t k = int32_t(value);
  const bool one = value == double(k) && k >= 0 && k <= kNeverExportCode;
  std::string stem(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]);
  // A name without a dot takes the extension after the whole name.
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  std::string folder = gF.outDir.empty() ? ProgramFolder() : gF.outDir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const bool solids = PartHasSolids();
  for (int32_t code = one ? k : 0; code <= (one ? k : 9); ++code) {
    if (code == kNeverExportCode) continue;
    const ExportCode& c = kExportCodes[code];
    if (c.needsSolids && !solids) continue;
    WriteToScriptLog((std::string("--- Exporting to: ") + c.format).c_str());
    if (Hooks().exportPart) Hooks().exportPart(c.kind, (folder + stem + c.extension).c_str());
  }
}

// ---- Save a copy ----

const char* VersionText(int32_t code) {
  static const char* const kTexts[] = {"Latest version", "No Facets",     "10.7 version", "10.5 version",
                                       "10.3 version",   "10.0 version",  "9.5 version",  "9.30 version",
                                       "9.00 version",   "8.00 version",  "7.70 version", "7.30 version",
                                       "7.00 version"};
  if (code >= 1 && code <= 13) return kTexts[code - 1];
  if (code == 65535) return "ALL versions";
  return "NOT DEFINED";
}

bool SaveCopy(const std::string& path, int32_t number) {
  // The recorder writes -1 for every version; read as the unsigned 16-bit field it was.
  const int32_t code = number == -1 ? 65535 : number;
  WriteToScriptLog((std::string("--- Save A Copy to: ") + VersionText(code)).c_str());
  if (!IsScriptPartOpen()) return true;
  auto saveOne = [](const std::string& file, int32_t kind) {
    int16_t wd = 0;
    Str255 name;
    if (SplitScriptPath(file, &wd, name)) SaveCopyOfPart(name, wd, kind);
  };
  if (!path.empty()) {
    saveOne(path, code);
    return true;
  }
  if (gF.outDir.empty()) return true;
  const std::string file = gF.outDir + (gF.outDir.back() == '/' ? "" : "/") + gF.batchFile;
  if (code == 65535) {
    for (int32_t k = 1; k <= 13; ++k) saveOne(file, k);
  } else {
    saveOne(file, code);
  }
  return true;
}

// ---- First group ----

void ViewCommand(int32_t which) {
  const ScriptShellHooks& h = Hooks();
  if (which == 7 || which == 8) {
    if (h.zoomStep) h.zoomStep(which == 7);
  } else if (which > 0 && h.standardView) {
    h.standardView(which);
  }
  if (h.refreshAfterViewCommand) h.refreshAfterViewCommand();
}

bool SetLogPaths(const std::string& path) {
  gF.errLogPath = ProgramPath(path);
  const size_t cut = gF.errLogPath.rfind('/');
  std::string folder = cut == std::string::npos ? std::string() : gF.errLogPath.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? gF.errLogPath : gF.errLogPath.substr(cut + 1);
  if (folder.empty()) folder = ProgramFolder();
  qv_Log_FileName(name.c_str());
  qv_Log_FilePath(folder.c_str());
  if (gF.batchStart == -1 && gF.batchRepeat == -1) {
    qv_Log_InitStats();
    qv_Log_ClearFile();
  }
  return true;
}

// The first group: a word matches when the command begins with it. -1: no word matched.
int RunFirstGroup(const std::string& text, bool* exitFlag) {
  static const char* const kWords[] = {"UN_ZOOM",  "TOP_VIEW", "FRONT_VIEW", "RIGHT_VIEW", "ISO_VIEW",
                                       "HOME_VIEW", "ZOOM_IN", "ZOOM_OUT",   "REDRAW_ALL", "NO_SAVE_CLOSE",
                                       "SYSTEM",   "REF_TIME", "DIFF_TIME",  "TIME",       "ECHO_LOG",
                                       "ECHO_ERR", "EXIT",     "ERR_LOG",    "ERR_HEADER", "DUMP_GEOM_COUNTS",
                                       "ERR_END",  "LOG",      "DIFF_SUMM",  "XT_REF",     "OUTPUT"};
  int index = -1;
  for (int k = 0; k < int(sizeof kWords / sizeof kWords[0]); ++k) {
    if (text.compare(0, std::strlen(kWords[k]), kWords[k]) == 0) {
      index = k;
      break;
    }
  }
  if (index < 0) return -1;
  const std::string word = kWords[index];
  std::string arg, why;
  if (!ExpandScriptText(text, &arg, &why)) {
    RefuseScriptLine(word + ": " + why);
    return 0;
  }
  // Views: 6 zoom to fit, 2 top, 3 front, 4 right, 1 iso, 5 home, 7 in, 8 out, 0 redraw only.
  static const int32_t kViews[] = {6, 2, 3, 4, 1, 5, 7, 8, 0};
  if (index <= 8) {
    ViewCommand(kViews[index]);
    return 1;
  }
  if (word == "NO_SAVE_CLOSE") {
    if (TempPathOpen()) SysBeep(8);
    if (IsScriptPartOpen()) ClosePart(true, false);
  } else if (word == "SYSTEM") {
    std::replace(arg.begin(), arg.end(), '\'', '"');
    const int status = std::system(arg.c_str());
    const int code = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Only the exit status 1 is a failure; every other non-zero one is written down and the
    // script goes on either way.
    if (code != 0) WriteToScriptErrFile((arg + " (exit status " + std::to_string(code) + ")").c_str());
  } else if (word == "REF_TIME") {
    gF.refTick = CurrentTicks();
  } else if (word == "DIFF_TIME") {
    AppendToLogFile((arg + " " + TickClockText(CurrentTicks() - gF.refTick)).c_str());
  } else if (word == "TIME") {
    AppendTimedLine(gF.logPath, arg.c_str());
  } else if (word == "ECHO_LOG") {
    if (!gF.logPath.empty()) AppendToLogFile(arg.c_str());
  } else if (word == "ECHO_ERR") {
    WriteToScriptErrFile(arg.c_str());
  } else if (word == "EXIT") {
    if (exitFlag) *exitFlag = true;
  } else if (word == "ERR_LOG") {
    SetLogPaths(arg);
  } else if (word == "ERR_HEADER") {
    qv_Log_WriteHeader(arg.c_str());
  } else if (word == "DUMP_GEOM_COUNTS") {
    WriteToScriptLog("--- Dump Geometry Features");
    qv_Log_DumpGeomCounts();
  } else if (word == "ERR_END") {
    qv_Log_WriteStats();
  } else if (word == "LOG") {
    gF.logPath = ProgramPath(arg);
  } else if (word == "DIFF_SUMM") {
    gF.diffSummPath = ProgramPath(arg);
  } else if (word == "XT_REF") {
    gF.xtRefPath = ProgramPath(arg);
  } else if (word == "OUTPUT") {
    gF.outputPath = ProgramPath(arg);
  }
  return 1;
}

}  // namespace

TestFactors& GetTestFactors() { return gF; }
void ResetScriptCommands() {
  gF = TestFactors{};
  TestCommands().clear();
}

void SetTestStatusHook(void (*show)(const char*)) { gShowTestStatus = show; }
void ShowTestStatus(const char* text) {
  if (gShowTestStatus) gShowTestStatus(text);
}

void ResetRenderCycles() { gF.renderLeft = 0; }

void ResumeRenderCycles() {
  const int32_t c = gF.renderLeft;
  if (c <= 0) return;
  gF.renderLeft = c - 1;
  if (c <= 1) {
    gF.renderLeft = 0;
    return;
  }
  ShowCycle(gF.renderTotal - c + 2);
  RenderCycle();
}

void RegisterScriptTestCommand(const std::string& word, ScriptTestCommand command) {
  if (command) TestCommands()[word] = command;
  else TestCommands().erase(word);
}

int32_t ScriptDelayTicks() { return LoadAutoTracePace(); }

bool IsScriptPartOpen() { return rPart.open != 0; }

std::string ChooseScriptFile(const std::string& defaultName) {
  // The program's open-file dialog, in the current folder, offering the last name chosen.
  const FileDialogEntries& entries = GetFileDialogEntries();
  if (entries.doOpenBasic) {
    char display[300];
    const std::string pattern = ScriptText(kTextScriptPattern, "*.txt");
    std::snprintf(display, sizeof display, ScriptText(kTextFilterFormat, "%s (%s)").c_str(),
                  ScriptText(kTextScriptFiles, "Script files").c_str(), pattern.c_str());
    std::string filters;
    AppendFilterPair(filters, display, pattern.c_str(), '|');
    FinishFilterList(filters);
    char folder[512] = {};
    GetCatFolderPath(folder, sizeof folder);
    char name[256] = {};
    std::strncpy(name, defaultName.c_str(), sizeof name - 1);
    int32_t index = 1;
    if (entries.doOpenBasic(ScriptText(kTextOpenScript, "Open script file").c_str(), folder, name, filters.c_str(),
                            &index, nullptr, 0,
                            DialogPositionHook) != 0 ||
        !name[0])
      return std::string();
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
  }
  // Without the file-dialog module the toolbox's own chooser offers the ".txt" files.
  SFReply reply{};
  Str255 prompt;
  c2pstrcpy(prompt, ScriptText(kTextOpenScript, "Open script file").c_str());
  SFPGetFile(Point{0, 0}, prompt, [](const char* path) {
    const std::string p = path ? path : "";
    return p.size() < 4 || strcasecmp(p.c_str() + p.size() - 4, ".txt") != 0;
  }, 0, nullptr, nullptr, &reply, 0, nullptr);
  if (!reply.good) return std::string();
  char full[kZmkPathMax];
  if (zmk_buildPath(reply.fName, reply.vRefNum, full, sizeof full) != noErr) return std::string();
  return full;
}

std::string ScriptTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", t.tm_year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return text;
}

std::string TickClockText(uint32_t ticks) {
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", long(ticks / 216000u), long((ticks % 216000u) / 3600u),
                long((ticks % 3600u) / 60u));
  return text;
}

bool ExpandScriptText(const std::string& command, std::string* out, std::string* why) {
  out->clear();
  const size_t open = command.find('"');
  if (open == std::string::npos) return true;
  const size_t close = command.find('"', open + 1);
  if (close == std::string::npos) {
    *why = "quoted text without its closing double quote";
    return false;
  }
  if (close - open - 1 > kMaxQuotedText) {
    *why = "quoted text longer than " + std::to_string(kMaxQuotedText) + " characters";
    return false;
  }
  *out = command.substr(open + 1, close - open - 1);
  const size_t hash = out->rfind('#');
  if (hash != std::string::npos) out->replace(hash, 1, ScriptTimeStamp());
  return true;
}

namespace {

// The conversions of a format text, in order ("%d%s"); "%%" is no conversion.
std::string Conversions(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0123456789.l", text[j])) ++j;
    if (j >= text.size()) return out + "%?";
    if (text[j] != '%') out += std::string("%") + text[j];
    i = j;
  }
  return out;
}

}  // namespace

std::string ScriptText(ScriptTextId id, const char* text) {
  constexpr int16_t kScriptTextList = 540;
  char stored[256] = {};
  getlocalresstr(stored, kScriptTextList, int16_t(id));
  if (!stored[0] || Conversions(stored) != Conversions(text ? text : "")) return text ? text : "";
  return stored;
}

void WriteToScriptLog(const char* text) { qv_Log_Write(text); }
void AppendToLogFile(const char* text) { AppendLineToFile(gF.logPath, text); }

void AppendLineToFile(const std::string& path, const char* text) {
  if (path.empty()) return;
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fputs(text ? text : "", f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

void AppendTimedLine(const std::string& path, const char* text) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &t);  // asctime's form
  AppendLineToFile(path, (std::string(stamp) + " " + (text ? text : "")).c_str());
}

bool RunScriptCommand(const std::string& command, bool* advance, bool* exitFlag) {
  if (advance) *advance = true;
  if (exitFlag) *exitFlag = false;
  bool localAdvance = true;
  if (!advance) advance = &localAdvance;
  const size_t first = command.find_first_not_of(" \t");
  const std::string text = first == std::string::npos ? std::string() : command.substr(first);

  const int done = RunFirstGroup(text, exitFlag);
  if (done >= 0) return done == 1;

  const Pairs p = ReadPairs(text);
  if (!p.tooLong.empty()) {
    RefuseScriptLine("word longer than " + std::to_string(kMaxWord) + " characters: " + p.tooLong);
    return false;
  }
  const std::string word = p.pairs.empty() ? std::string() : p.pairs.front().first;
  static const char* const kTestWords[] = {"TP_TEST",       "TP_TEST2", "VALID_CHECK", "RANDOM_OP",
                                           "TEST_WIND_RES", "RESDIFF",  "RESEXPORT",   "RESIMPORT",
                                           "CHECK_BODY_VALID", "COMPARE_FILES"};
  for (const char* w : kTestWords) {
    if (word != w) continue;
    auto it = TestCommands().find(word);
    if (it == TestCommands().end()) break;
    return it->second(p.pairs, text);
  }
  if (word == "TOL_FACTOR") {
    gF.tolFactor = Number(p, 1);
    return true;
  }
  // Answers for the dialogs that come next: the print job's pages and copies, a cancelled
  // print dialog, and the file a file dialog chooses.
  if (word == "PRINT_JOB") {
    QueuePrintJobAnswer(int16_t(Number(p, 1)), int16_t(Number(p, 2)), int16_t(Number(p, 3)));
    return true;
  }
  if (word == "PRINT_CANCEL") {
    QueuePrintCancel();
    return true;
  }
  if (word == "FILE_ANSWER") {
    std::string path, why;
    if (!ExpandScriptText(text, &path, &why)) {
      RefuseScriptLine("FILE_ANSWER: " + why);
      return false;
    }
    QueueFileDialogAnswer(ProgramPath(path).c_str());
    return true;
  }
  if (word == "PROCESS_ALL_POSTS") return true;
  if (word == "PROCESS_POST") {
    ProcessPost(p);
    return true;
  }
  if (word == "REDO_ALL_OPS") return RedoAllOpsCommand(Number(p, 1));
  if (word == "REDO_OP") return RedoOpCommand(p);
  if (word == "RENDER") {
    RenderCommand(p);
    return true;
  }
  if (word == "RUN_PLUGIN") {
    DoRunPlugin(p, text);
    return true;
  }
  if (word == "START_PARTS") return StartPartsBatch(p, text);
  if (word == "END_PARTS") {
    EndPartsBatch(advance);
    return true;
  }
  if (word == "ALL_OPS_TO_GEOM") return SelectAllOpsCommand();
  if (word == "EXPORT") {
    ExportCheck(Number(p, 1));
    return true;
  }
  if (word == "OUT_DIR") {
    std::string folder, why;
    if (!ExpandScriptText(text, &folder, &why)) {
      RefuseScriptLine("OUT_DIR: " + why);
      return false;
    }
    gF.outDir = ProgramPath(folder);
    return true;
  }
  WriteToScriptLog(("--- Undefined command: " + word).c_str());
  return true;
}

bool PlayScriptFileLine(const std::string& word, const std::string& path, int32_t number) {
  int16_t wd = 0;
  Str255 name;
  auto split = [&] {
    if (SplitScriptPath(path, &wd, name)) return true;
    RefuseScriptLine(word + ": the folder of \"" + path + "\" cannot be reached");
    return false;
  };
  if (word == "POST_FORMAT" || word == "POST_PROGRAM") {
    EnsureActionsItem(kPostingItem);
    if (word == "POST_FORMAT") SetPostProcessorFile(ProgramPath(path));
    else SetPostOutputFile(ProgramPath(path));
    return true;
  }
  if (word == "CLOSE_FILE") {
    if (IsScriptPartOpen()) ClosePartCommand(false, false);
    return true;
  }
  if (word == "SAVE_FILE") {
    if (IsScriptPartOpen()) SaveCurrentPart(GetSolidSaveFlag(), number != 0, 0);
    return true;
  }
  if (word == "SAVE_COPY") return SaveCopy(path, number);
  if (word == "NEW_FILE" || word == "OPEN_FILE") {
    if (!split()) return false;
    // A new part shows the windows shown before it: its close notes them first.
    const bool makeNew = word == "NEW_FILE";
    if (IsScriptPartOpen() && !(makeNew ? ClosePartBeforeNew(false, false) : ClosePartCommand(false, false)))
      return true;  // the user kept it
    if (makeNew) NewPartNamed(name, wd);
    else if (!OpenPartFile(name, wd, false)) WriteToScriptErrFile((word + ": \"" + path + "\" did not open").c_str());
    return true;
  }
  if (word == "SAVE_AS") {
    if (!split()) return false;
    if (IsScriptPartOpen()) SavePartAs(name, wd);
    return true;
  }
  if (word == "EXPORT_FILE") {
    if (IsScriptPartOpen() && Hooks().exportPart) Hooks().exportPart(number, ProgramPath(path).c_str());
    return true;
  }
  if (word == "IMPORT_FILE" || word == "IMPORT_OPEN_FILE") {
    if (Hooks().importFile) Hooks().importFile(number, ProgramPath(path).c_str(), word == "IMPORT_OPEN_FILE");
    return true;
  }
  return true;
}
