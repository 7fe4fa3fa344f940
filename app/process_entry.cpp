#include "app/cadpal_wiring.h"
#include "app/plugin_host_wiring.h"
#include "app/ui_state_wiring.h"
#include "app/user_attributes_wiring.h"
// The preferences module.
#include "app/prefs_data_wiring.h"
#include "app/opmods_wiring.h"
#include "app/sim_bridge_wiring.h"
#include "app/construction_fields.h"
#include "app/geo_click.h"
#include "app/cs_wg_lists_wiring.h"
#include "app/lists_wiring.h"
#include "app/shortcut_wiring.h"
#include "app/modifier_palette_wiring.h"
#include "app/attached_dialogs.h"
#include "app/oper_info_module.h"
#include "app/variable_walker_wiring.h"
#include "app/process_entry.h"
#include "app/solid_palettes_wiring.h"

#include "app/selection_buttons.h"

#include "app/dde_manager.h"
#include "app/dialog_events.h"

#include "app/annot_text_wiring.h"
#include "app/dlog_defaults_wiring.h"

#include "app/pref_windows_wiring.h"

#include "app/window_clicks.h"
#include "app/window_table.h"
#include "app/display_toolbar_wiring.h"
#include "app/toolkit_wiring.h"
#include "app/window_layout_wiring.h"
#include "app/tile_list_windows.h"
#include "app/no_part_background.h"
#include "platform/config_file.h"

#include "app/auto_trace.h"
#include "app/context/delete_wiring.h"
#include "app/context_menu_wiring.h"
#include "app/command_line.h"
#include "app/geo_window_wiring.h"
#include "app/help_tips_wiring.h"
#include "app/sync_chart_wiring.h"
#include "app/native_windows_wiring.h"
#include "app/display_periphery_wiring.h"
#include "app/small_geometry_dialogs_wiring.h"

#include "app/document_requests.h"
#include "app/globals.h"
// The shape spreadsheet's rows.
#include "app/spreadsheet_rows_wiring.h"
#include "app/memory_setup.h"
#include "app/machine_wiring.h"
#include "app/pocket_dialog_wiring.h"
// Contour process dialog.
#include "app/contour_dialog_wiring.h"
#include "app/feature_tab_drill_wiring.h"
#include "app/feature_tab_selection_wiring.h"
// The drilling process dialog.
#include "app/drill_dialog_wiring.h"
// The surfacing and thread-milling process dialogs.
#include "app/surface_dialog_wiring.h"
#include "app/context/context_wiring.h"
#include "app/holder_database_wiring.h"
#include "app/material_wiring.h"
#include "app/process_defaults_wiring.h"
#include "app/part_document_wiring.h"
#include "app/chain_markers_wiring.h"
#include "app/shell_windows_wiring.h"
#include "app/script_wiring.h"
#include "app/api_geo_edit_wiring.h"
#include "app/api_shell_ui_wiring.h"
#include "app/api_geom_wiring.h"
#include "app/api_ops_wiring.h"
#include "app/api_run_wiring.h"
#include "app/api_support_wiring.h"
#include "app/pending_calls.h"
#include "app/process_exit.h"
#include "app/run_end.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/view_palette_window.h"
#include "app/cad_palette_wiring.h"
#include "app/cam_pal_wiring.h"
#include "app/hole_wizard_wiring.h"
#include "app/select_other_wiring.h"
#include "app/key_commands.h"
#include "app/window_open_commands.h"
#include "app/x_display.h"
#include "app/process_palettes_wiring.h"  // process palettes and small tabs
#include "platform/events.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolpaths/lathe/display_utils.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/machine_model_mgr.h"
#include "app/util_dlog_wiring.h"
#include "services/math_errors.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "services/version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

bool bWinIsMaximized = false;

namespace {

constexpr int32_t kStrGeneralError = 101;
constexpr int32_t kStrBadColorDepth = 102;
constexpr int32_t kStrResetTitle = 1069;
constexpr int32_t kStrResetDone = 1070;
constexpr uint32_t kMBIconError = 0x10;

// ---- The program's string table --------------------------------------------------------------

const char* NativeString(int32_t id) {
  static std::string text;  // ZMKXGetNativeResourceString copies it at once
  std::vector<std::string> list = LoadStringList(id, false);
  if (list.empty()) return nullptr;
  text = std::move(list.front());
  return text.c_str();
}

// ---- Window-message hooks ------------------------------------------------------------------

struct WinEventHook {
  uint32_t message;
  WinEventHookProc proc;
};

std::vector<WinEventHook>& HookRow(int32_t row) {
  static std::vector<WinEventHook> rows[3];
  return rows[(row >= 0 && row <= 2) ? row : 0];
}

// Calls the row's hooks for the message; true when one of them ended the handling (-1). The
// size is read again after each call: hooks may add or remove entries.
bool CallHookRow(int32_t row, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::vector<WinEventHook>& hooks = HookRow(row);
  for (size_t i = 0; i < hooks.size(); ++i) {
    const WinEventHook h = hooks[i];
    if (h.message != 0 && h.message != message) continue;
    const bool saved = bInWinDialog;
    bInWinDialog = true;
    const int32_t r = h.proc(nullptr, message, wparam, lparam);
    bInWinDialog = saved;
    if (r == -1) return true;
  }
  return false;
}

// ---- Command line -------------------------------------------------------------------------

std::string FirstToken(const std::string& line) {
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = line.find_first_of(" \t", b);
  return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string ProgramFolderPath() {
  char path[kZmkPathMax];
  if (qv_GetFolderPath(0, path, sizeof path) != 0) return std::string();
  return path;
}

// Reads one line up to a line feed; carriage returns are dropped. False at the end of the file
// with nothing read.
bool ReadLine(std::FILE* f, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c != '\r') line->push_back(char(c));
  }
  return any;
}

void HandleSimulatorTransfer() {
  if (!qvi_GetFrankenDev()) return;
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(6, folder, sizeof folder) != 0) return;
  OSKSetCurrentDirectory(folder);
  if (std::FILE* f = std::fopen("transport_part.tmp", "r+")) {
    std::string name;
    std::string path;
    ReadLine(f, &name);
    ReadLine(f, &path);
    std::fclose(f);
    if (!name.empty() && name.size() <= 255 && !path.empty() && path.size() <= 1023) {
      OpenTransferFile(name.c_str(), path.c_str());
    }
  }
  OSKSetCurrentDirectory(folder);
  std::remove("transport_part.tmp");
}

void HandlePartHandover() {
  SetFolderToExecutable();
  OpenPartFromHandoverFile(std::fopen("app.tmp", "r+"));
  SetFolderToExecutable();
  std::remove("app.tmp");
}

// The toolbox layers go down in the order the later ones rely on the earlier ones.
void TearDown() {
  StopXDisplay();
  zmk_close_all_resfiles();
  refnums = RefNums{};
  gTextFileRefs.uiText = -1;
  zmk_windows_exit();
  RunAppStep("DeleteTempSolidFiles");
  RunAppStep("ReleaseOpModifierTypes");
  DisposeGlobals();
  QDShutdown();
  ExitMemory();
  SetFolderToExecutable();
}

}  // namespace

// ---- Entry ---------------------------------------------------------------------------------

int KorvanexMain(int argcIn, const char* const* argvIn) {
  LinkLoadTimeObjects();
  // The command line is judged before anything is opened: --help and --version answer, an
  // unknown option is refused, and relative part paths are made full while the user's folder is
  // still current (the program folder becomes current below).
  const CommandLineCheck line = CheckCommandLine(argcIn, argvIn);
  switch (line.action) {
    case CommandLineAction::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    case CommandLineAction::kVersion:
      std::printf("%s\n", VersionLine().c_str());
      return kExitOk;
    case CommandLineAction::kRefuse:
      std::fprintf(stderr, "%s\n%s", UnknownOptionLine(line.unknown).c_str(), UsageText().c_str());
      return kExitUsage;
    case CommandLineAction::kRun:
      break;
  }
  // "-dde PATH": the desktop's open. A running program takes the part; else this run starts with
  // the path as its document.
  std::vector<std::string> args = line.args;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "-dde") continue;
    if (i + 1 < args.size()) {
      const int rc = RunDDEClient(args[i + 1]);
      if (rc >= 0) return rc;
    }
    args.erase(args.begin() + long(i));
    break;
  }
  std::vector<const char*> resolved{argcIn > 0 && argvIn ? argvIn[0] : "korvanex"};
  for (const std::string& arg : args) resolved.push_back(arg.c_str());
  resolved.push_back(nullptr);
  const int argc = int(resolved.size()) - 1;
  const char* const* argv = resolved.data();
  // A bad geometry window size ends the run before any file is opened.
  {
    int16_t w = 0, h = 0;
    const char* error = nullptr;
    if (!ParseGeoWindowSizeOption(argc, argv, &w, &h, &error)) {
      std::fprintf(stderr, "korvanex: %s\n", error ? error : "-size: bad size");
      return kExitStartupFailed;
    }
    if (w > 0) SetGeoWindowContentSize(w, h);
  }
  // Installed before anything computes, as the C library's math-error hook would be.
  SetMathErrorHandler(HandleMathError);
  // Objects that must exist before start-up: a missing module only leaves the holder empty.
  LoadMachineModelMgr();
  WirePartDocument();
  WireMachineModule();
  WirePocketDialog();
  // Contour process dialog (after the pocket dialog, whose tab 6 it fills).
  WireContourDialog();
  WireFeatureTabDrillItems();
  // The feature tab answers a new selection (after the contour dialog, whose refresh it chains).
  WireFeatureTabSelection();
  // The drilling process dialog (after the feature tab's hole items, which it extends).
  WireDrillDialog();
  // Surface and thread mill dialogs: the builders of mill kinds 4 and 3.
  WireSurfaceDialogs();
  WireCurrentContext();
  WireMaterialDatabase();
  WireProcessDefaults();
  WireHolderDatabase();
  WireShellWindows();
  WireToolkit();
  WireDialogEvents();
  WireDlogDefaults();
  WireKeyCommands();
  WireVariableWalker();
  // The shape spreadsheet's rows: its activity, start-up reset and per-entity store.
  WireSpreadsheetRows();
  WireWindowLayout();
  WireTileListWindows();
  WireApiShellUi();
  WireApiGeom();
  WireNoPartBackground();
  SetConfigFileLogSink([](const char* text) { KvLogInfo("%s", text); });
  WireScriptPlayer();
  WirePlugInHost();
  WireInternalUiState();
  // The preferences module.
  WirePrefsData();
  WireApiSupport();
  WireApiOpCreation();
  WireApiToolDeletion();
  WireApiAppClearers();
  WireApiGeoEdit();
  WireGeoWindow();
  WireViewPalette();
  WireWindowOpenCommands();
  // Process palettes and small tabs.
  WireProcessPalettes();
  // The solid, creation, advanced and surface modelling palettes.
  WireSolidPalettes();
  WireDisplayPeriphery();
  WirePrefWindows();
  WireCAMPalette();
  WireOpModifiers();
  WireHoleWizard();
  WireCADPalette();
  // The small geometry dialogs and the prompt palettes.
  WireSmallGeometryDialogs();
  WireShellWindowSetups();
  WireAutoTrace();
  // Before the context menus: a control-click is left to them, every other click picks here.
  WireGeoClick();
  WireConstructionFields();
  WireContextMenus();
  // The chain markers: after the context menus, whose owners they add to, and after the files'
  // and the palettes' hooks, which they extend.
  WireChainMarkers();
  WireUtilAndEngravingDialogs();
  // After the context menus: its click reset must run before their control-click routing.
  WireSelectOther();
  // After the geometry window's other clicks and the edit and key commands: texts come first.
  WireAnnotTextEditing();
  WireHelpTips();
  // The synchronisation chart: its opener, line scrolls and the hooks of undo and the palettes.
  WireSyncChart();
  WireShortcutReference();
  // The modifier-key palette: the modifier tests, its menu command and its start-up reopening.
  WireModifierPalette();
  // The dialogs that follow their palettes, and the palettes' drags that move them.
  WireAttachedDialogs();
  WireNativeWindows();
  WireListWindows();
  WireCSWGListDialogs();
  WireOperInfoModule();
  WireDisplayToolbar();
  WireDeletion();
  WireSelectionButtons();
  // After every window owner's clicks: the dispatchers' own handlers come last.
  WireWindowClicks();
  // After the shell's own members of the display's and the document's hook records.
  WireSimBridge();
  // The user attributes: after the workgroup, context-menu and grouping hooks they extend.
  WireUserAttributes();
  if (!InitApplication()) return kExitStartupFailed;
  OSKSetCommandLineArgs(argc, argv);
  HandleDocumentArgument(OSKGetCommandLine());
  if (HandleResetOption()) {
    TearDown();
    return kExitOk;
  }
  // A run with nothing to show and nothing to play would wait in silence: say how it ends.
  if (WantsHeadlessNotice(line, std::getenv("DISPLAY")))
    std::fprintf(stderr, "%s\n", HeadlessNotice(long(getpid())).c_str());
  RunApplication();
  TearDown();
  return GetExitCode();
}

bool InitApplication() {
  if (!CheckDisplayDepth()) return false;
  SetFolderToExecutable();
  LoadResourceDll();
  return true;
}

bool CheckDisplayDepth() {
  if (MainDeviceHas256Colors()) return true;
  char title[256];
  char text[256];
  GetAppString(kStrGeneralError, "General Error", title, sizeof title);
  GetAppString(kStrBadColorDepth, "Invalid color depth selected. Must be in 256 color mode.", text,
               sizeof text);
  OSKMessageBox(nullptr, text, title, kMBOk | kMBIconError);
  return false;
}

void LoadResourceDll() {
  ZMKXSetNativeStringTable(NativeString);
  if (gTextFileRefs.uiText > 0) return;
  const std::string path = ProgramFolderPath() + kStringTableFileName;
  struct stat st;
  if (path.size() <= std::strlen(kStringTableFileName) || stat(path.c_str(), &st) != 0) return;
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref > 0) gTextFileRefs.uiText = ref;
  // The table is read by number only; it must not become the file others read from.
  if (saved > 0) UseResFile(saved);
}

void UnloadResourceDll() {
  if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
  gTextFileRefs.uiText = -1;
}

void SetFolderToExecutable() {
  const std::string folder = ProgramFolderPath();
  if (!folder.empty()) OSKSetCurrentDirectory(folder.c_str());
}

void GetAppString(int32_t id, const char* fallback, char* out, size_t size) {
  ZMKXGetNativeResourceString(id, fallback, out, size);
}

// ---- Settings reset ------------------------------------------------------------------------

bool HandleResetOption() {
  char arg[260];
  if (!OSKGetCommandLineOption("-reset", 1, arg, sizeof arg)) return false;
  if (arg[0] == 'A' || arg[0] == 'a') {
    char folder[kZmkPathMax];
    if (qv_GetFolderPath(5, folder, sizeof folder) == 0) {
      const std::string f = folder;
      std::remove((f + "UIState.dat").c_str());
      std::remove((f + "sysdef.rsc").c_str());
      DeleteFolderTree((f + "DisplayPreferences").c_str());
    }
    DeleteRegistryTree(kHKeyCurrentUser, "Software\\Marsk");

    char version[kVersionTextSize];
    if (!GetProductVersionText(version, sizeof version)) {
      std::snprintf(version, sizeof version, "%s", KvProductVersion());
    }
    char format[256];
    char title[256];
    char text[512];
    GetAppString(kStrResetDone,
                 "Settings for Version %s have been reset to their manufacturer defaults.", format,
                 sizeof format);
    GetAppString(kStrResetTitle, "Status", title, sizeof title);
    FormatOneString(text, sizeof text, format, version);
    OSKMessageBox(nullptr, text, title, kMBOk);
  }
  return true;
}

void HandleDocumentArgument(const char* commandLine) {
  const std::string line = commandLine ? commandLine : "";
  const size_t first = line.find_first_not_of(" \t");
  if (first != std::string::npos && line[first] == '"' &&
      line.find('"', first + 1) != std::string::npos) {
    // The text after the opening quote; the closing one goes only when it ends the line, so
    // a quoted path followed by options is passed on as it stands.
    std::string text = line.substr(first + 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    OpenDocument(kDocRequestArgument, text.c_str());
    return;
  }
  const std::string token = FirstToken(line);
  if (!token.empty() && token[0] != '-') OpenDocumentArgument(kDocRequestArgument, token.c_str());
}

bool DeleteFolderTree(const char* path) {
  namespace fs = std::filesystem;
  if (!path || !*path) return false;
  std::error_code ec;
  const fs::path folder(path);
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  for (const fs::directory_entry& e : entries) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec) && !e.is_symlink(ec)) {
      if (!name.empty() && name[0] != '.') DeleteFolderTree(e.path().c_str());
    } else {
      fs::remove(e.path(), ec);
    }
  }
  return fs::remove(folder, ec) && !ec;
}

bool DeleteRegistryTree(RegistryRoot root, const char* path) {
  if (root != kHKeyCurrentUser || !path || !SettingsKeyExists(path)) return true;
  const std::string base = path;
  size_t index = 0;
  for (;;) {
    const std::vector<std::string> subkeys = SettingsListSubkeys(path);
    if (index >= subkeys.size()) break;
    const std::string key = base + "\\" + subkeys[index];
    // The index moves on only past a key that could not be deleted.
    if (SettingsDeleteTree(key.c_str()) != SettingsStatus::ok) ++index;
  }
  return true;
}

// ---- Window messages -----------------------------------------------------------------------

namespace {

struct RegisteredMessages {
  std::map<std::string, uint32_t> numbers{{"LMNRM_GETREADYSTATUS", kMsgGetReadyStatus},
                                          {"SCRIPT_WIND_RESIZE", kMsgScriptWindResize}};
  uint32_t next = kMsgScriptWindResize + 1;
};

RegisteredMessages& Registered() {
  static RegisteredMessages r;
  return r;
}

}  // namespace

uint32_t RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  RegisteredMessages& r = Registered();
  auto it = r.numbers.find(name);
  if (it != r.numbers.end()) return it->second;
  if (r.next > 0xFFFF) return 0;
  const uint32_t number = r.next++;
  r.numbers.emplace(name, number);
  return number;
}

int32_t AddWinEventHook(int32_t row, uint32_t message, WinEventHookProc proc) {
  if (!proc) return 0;
  std::vector<WinEventHook>& hooks = HookRow(row);
  for (const WinEventHook& h : hooks) {
    if (h.message == message && h.proc == proc) return 0;
  }
  if (hooks.size() == hooks.capacity()) {
    size_t cap = 16;
    while (cap < hooks.size() + 1) cap *= 2;
    hooks.reserve(cap);
  }
  hooks.push_back(WinEventHook{message, proc});
  return 0;
}

int32_t RemoveWinEventHook(int32_t row, uint32_t message, WinEventHookProc proc) {
  std::vector<WinEventHook>& hooks = HookRow(row);
  if (message != 0) {
    for (size_t i = 0; i < hooks.size(); ++i) {
      if (hooks[i].message == message && hooks[i].proc == proc) {
        hooks.erase(hooks.begin() + ptrdiff_t(i));
        return 1;
      }
    }
    return 0;
  }
  const size_t before = hooks.size();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                             [proc](const WinEventHook& h) { return h.proc == proc; }),
              hooks.end());
  return int32_t(before - hooks.size());
}

void ClearWinEventHooks() {
  for (int32_t row = 0; row < 3; ++row) HookRow(row).clear();
}

intptr_t MainWindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (CallHookRow(1, message, wparam, lparam)) return 0;
  intptr_t result = 0;
  switch (message) {
    case kMsgGetReadyStatus:
      result = IsDocumentRequestDeferred() ? 0 : 1;
      break;
    case kMsgScriptWindResize:
      bWinIsMaximized = wparam != 0;
      result = 1;
      break;
    case kWmClose:
      // The frame stays: the program ends through its own request. No box can be answered
      // here, so the end asks nothing and keeps the open part's changes in a copy.
      PostRunEndRequest(RunEndCause::kWindowClosed);
      break;
    case kMsgPartHandover:
      HandlePartHandover();
      break;
    case kMsgSimulatorTransfer:
      HandleSimulatorTransfer();
      break;
    case kMsgSimulatorClose:
      if (qvi_GetFrankenDev()) CloseOpenPart(true, false);
      break;
    case kMsgSimulatorQuit:
      if (qvi_GetFrankenDev()) {
        CloseOpenPart(true, false);
        PostQuitRequest();
      }
      break;
    case kWmDropFiles:
    case kWmDdeExecute: {
      CDDEMgr& dde = GetDDEMgr();
      dde.HandleMessage(dde.Window(), message, wparam, lparam, &result);
      break;
    }
    case kMsgMaximize:
      // Headless there is no frame to size; the flag says how it would be shown.
      break;
    default:
      if (CallHookRow(0, message, wparam, lparam)) return 0;
      break;
  }
  if (CallHookRow(2, message, wparam, lparam)) return 0;
  return result;
}

void PostAppMessage(uint32_t message) {
  EventRecord e{};
  e.what = kHighLevelEvent;
  e.message = intptr_t(message);
  PostEventRecord(e);
}

void PostQuitRequest() {
  EventRecord e{};
  e.what = kHighLevelEvent;
  e.message = kDeskQuitRequest;
  PostEventRecord(e);
}

bool OpenPartFromHandoverFile(std::FILE* file) {
  if (!file) return false;
  std::string line;
  int c = std::fgetc(file);
  if (c == '"') c = std::fgetc(file);
  // The line holds at most 259 characters; the rest of a longer one is not read.
  while (c != EOF && c != '\n' && line.size() < 259) {
    line.push_back(char(c));
    c = std::fgetc(file);
  }
  const size_t quote = line.rfind('"');
  if (quote != std::string::npos) line.erase(quote, 1);
  std::fclose(file);
  ShellOpenPart(line.c_str());
  return true;
}
