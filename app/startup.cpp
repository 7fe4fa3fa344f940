#include "app/printing_wiring.h"
#include "app/startup.h"

#include "app/geo_window_wiring.h"

#include "app/comm_protocols.h"
#include "app/window_table.h"
#include "post/run/post_compatibility.h"
#include "post/run/posting_bridge.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "document/cs_prefs.h"

#include "app/document_requests.h"
#include "app/event_loop.h"
#include "app/journal.h"
#include "app/menu_tables.h"
#include "app/globals.h"
#include "app/idle.h"
#include "app/instance_socket.h"
#include "app/memory_setup.h"
#include "app/pending_calls.h"
#include "app/undo_hooks.h"
#include "app/process_entry.h"
#include "app/process_exit.h"
#include "app/shutdown.h"
#include "app/picture_export.h"
#include "app/screen_shot.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/toolbox_setup.h"
#include "app/post_form_wiring.h"
#include "app/x_display.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/math_errors.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "services/usage_stats.h"
#include "toolpaths/solidsupport/spline_to_arc.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

#include <strings.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct RunModes {
  bool miniApp = false;
  bool compactor = false;
  char compactorPart[260] = {};
};
RunModes gModes;
StartupEnd gStartupEnd = StartupEnd::kNotRun;
std::string gMainWindowTitle;

constexpr int16_t kMessagesList = 911;
constexpr int16_t kNoMachineItem = 21;
constexpr int16_t kSplashPicture = 18;
constexpr int16_t kSplashDownPicture = 20;

bool HasOption(const char* name) {
  char buf[260];
  return OSKGetCommandLineOption(name, 0, buf, sizeof buf);
}

bool OptionArgument(const char* name, int index, char* buf, size_t size) {
  return OSKGetCommandLineOption(name, index, buf, size) && buf[0] != 0;
}

// "-r" as the very first word of the command line (case ignored).
bool FirstArgumentIsCompile() {
  const char* line = OSKGetCommandLine();
  while (*line == ' ' || *line == '\t') ++line;
  return strncasecmp(line, "-r", 2) == 0 && (line[2] == 0 || line[2] == ' ' || line[2] == '\t');
}

bool Fail() {
  gStartupEnd = StartupEnd::kFailed;
  NoteExitCode(kExitStartupFailed);
  return false;
}

bool EndCompile(RezRun run) {
  gStartupEnd = StartupEnd::kCompiled;
  if (run == RezRun::kFailed) NoteExitCode(kExitCompileFailed);
  return false;
}

void SimulatorBox(const char* text) { OSKMessageBox(nullptr, text, "Simulator", kMBOk); }

}  // namespace

// ---- Run ----------------------------------------------------------------------------------

void RunApplication() {
  // The instance answers "ready" on its socket before the event loop is entered; a termination
  // signal from then on must post the quit request, never kill the run without its shutdown.
  InstallQuitSignals();
  if (StartUpApplication()) RunMainEventLoop();
  RemoveQuitSignals();
  // The "-r" compile ends the program before anything was opened: nothing to take down.
  if (gStartupEnd == StartupEnd::kCompiled && FirstArgumentIsCompile()) return;
  // The screen as the run left it, before the shutdown closes its windows.
  WriteScreenShotAtEnd();
  ExportPicturesAtEnd();
  ShutDownApplication();
}

StartupEnd GetStartupEnd() { return gStartupEnd; }

bool StartUpApplication() {
  gStartupEnd = StartupEnd::kNotRun;

  NoteAppStep("InitMemory");
  InitMemory();
  InstallUndoHooks();
  InstallCommProtocolTable();
  InstallSplineToArc();
  SetPostBridgeHooks({ShowCommunication, PrintPostedNCFile, nullptr});
  WireOpListApi();  // after the bridge's own hooks: it adds the selected-operation count
  InstallPostForm();
  NoteAppStep("InstallToolboxEventHook");
  for (int32_t kind : {0, 1, 4, 7, 3, 9}) ZMKXSetEventHook(kind, ToolboxEventHook, nullptr);
  ZMKXShowApp(false);
  RunAppStep("BindV2Runtime");

  // The compile writes the program's own resource files, so it runs before any of them is
  // opened (a fresh build has none yet); the string table is let go for the same reason.
  if (FirstArgumentIsCompile()) {
    NoteAppStep("RunRezFromCommandLine");
    UnloadResourceDll();
    return EndCompile(RunRezFromCommandLine());
  }

  NoteAppStep("InitToolbox");
  if (!InitToolbox()) return Fail();
  // The X window, when this run has one, opens before the globals read the screen's resolution.
  StartXDisplay();
  // From here on other programs may ask whether start-up has ended.
  NoteAppStep("OpenInstanceSocket");
  OpenInstanceSocket();
  RunAppStep("PumpDDEMessages");

  bool show = true;
  char arg[260];
  if (HasOption("-h") && HasOption("-p")) {
    SetStartupQuiet(true);
    show = false;
  }
  if (HasOption("-minimarsk")) {
    SetStartupQuiet(true);
    show = false;
    gModes.miniApp = true;
    SetWindowlessInstance(true);
  }
  if (OptionArgument("-proc_compactor", 1, arg, sizeof arg)) {
    gModes.compactor = true;
    SetStartupQuiet(true);
    show = false;
    SetCompactorPartName(arg);
  }
  ZMKXShowSplash(show, kSplashPicture);
  const bool secondary = gModes.miniApp || gModes.compactor;

  SetSplashStatus(9020, "Setting up Globals...", -1);
  NoteAppStep("SetUpGlobals");
  if (!SetUpGlobals()) return Fail();
  RunAppStep("LoadProcessManager");
  RunAppStep("SetCultureFromRes");
  NoteAppStep("SelectStartupMachine");
  if (!SelectStartupMachine()) return Fail();
  // The CS creation preferences live in the defaults file, open from here on.
  LoadCSPrefs();

  SaveCurVol();
  SetCatVol();
  SetSplashStatus(9021, "Loading solid library...", -1);
  RunAppStep("LoadSolidModeller");
  RestoreSavedVol();

  SetSplashStatus(9022, "Loading Tessaline DLL...", -1);
  // Skipped, the step still leaves the module's flag saying it is not there.
  const bool coreStep = IsAppStepRegistered("LoadToolpathCore");
  RunAppStep("LoadToolpathCore");
  if (!coreStep) SetToolpathCoreLoaded(false);
  SetSplashStatus(9040, "Loading Advanced 3D Machining Engine...", -1);
  RunAppStep("LoadAdvanced3DEngine");
  SetSplashStatus(9023, "Loading Digitizer...", -1);
  RunAppStep("InitDigitizer");
  RunAppStep("LoadBoreFinder");

  SetSplashStatus(9024, "Initializing Palettes...", -1);
  SetSplashStatus(9025, "Initializing Windows...", -1);
  RunAppStep("CreateShellWindows");
  SetSplashStatus(9026, "Initializing Menus...", -1);
  NoteAppStep("SetUpMenus");
  SetUpMenus();
  // The modifier-key palette reopens once the shell windows and its menu's check mark exist.
  RunAppStep("OpenModifierPaletteAtStart");
  SetSplashStatus(9027, "Initializing Cursors...", -1);
  SetSplashStatus(9028, "Initializing Views...", -1);
  SetSplashStatus(9029, "Initializing Solids...", -1);
  RunAppStep("InitSolids");

  SetSplashStatus(9031, "Initializing Plug-ins...", -1);
  // Process files are read through the secondary instance, except in a secondary itself.
  if (!secondary) RunAppStep("InstallSecondaryClient");
  if (!secondary) RunAppStep("LoadPlugins");
  // The preferences module is found among the plug-ins just loaded.
  if (!secondary) RunAppStep("RegisterPrefsPlugIn");
  // The known-bad post list is refreshed once the plug-ins are in, and only by the interactive
  // program: the window-less instance and the compactor never post.
  if (!secondary) {
    NoteAppStep("StartBadPostUpdate");
    StartBadPostUpdate();
  }
  RunAppStep("LoadMaterialDatabase");
  SetSplashStatus(9032, "Initializing Recent Files...", -1);
  NoteAppStep("InitRecentFiles");
  InitRecentFiles();
  SetSplashStatus(9034, "Initializing Tablet...", -1);
  RunAppStep("OpenTabletContext");
  SetSplashStatus(9035, "Get Journal File...", -1);
  NoteAppStep("StartJournalFromCommandLine");
  StartJournalFromCommandLine();
  SetSplashStatus(9036, "Get Script File...", -1);
  RunAppStep("LoadStartupScript");
  SetSplashStatus(9037, "Run start-up plug-ins...", -1);
  RunAppStep("RunStartupPlugins");

  SetSplashStatus(9038, "Creating resources...", -1);
  NoteAppStep("RunRezFromCommandLine");
  const RezRun rez = RunRezFromCommandLine();
  // "-rj" compiles here and ends the run; unlike "-r" its files are open, so the shutdown
  // that follows brings the working copies home.
  if (rez != RezRun::kNotRequested) return EndCompile(rez);
  RunAppStep("ShowFirstStartDialog");
  RunAppStep("LoadPartExchange");
  if (!secondary) RunAppStep("InitForQSXReflection");
  RunAppStep("RegisterStdUtilOpTypes");

  ZMKXShowSplash(false, kSplashDownPicture);
  ZMKXShowApp(show);
  if (!show && !secondary) {
    gStartupEnd = StartupEnd::kHiddenRun;
    return false;
  }

  RunAppStep("ShowStartScreenBackground");
  RunAppStep("RegisterSessionHolderDefs");
  RunAppStep("SetGeometryDrawingPrefs");
  RunAppStep("SetUpViewBarPictures");
  RunAppStep("InitResourceEditorFiles");
  RunAppStep("ApplyPrefsData");
  RunAppStep("GetOpenGLRender");
  RunAppStep("RefreshDisplayToolbarButtons");
  // After the palettes and windows: the document-control panel's module.
  RunAppStep("LoadRTPModule");
  NoteAppStep("SetCLocale");
  SetCLocale();
  NoteAppStep("ProcessDeferredDocumentRequest");
  ProcessDeferredDocumentRequest();
  RunAppStep("RegisterLatheClearanceCallbacks");
  NoteAppStep("InitUsageStatistics");
  InitUsageStatistics();

  if (OptionArgument("-m", 1, arg, sizeof arg)) RunStartupMacro(arg);

  if (gModes.miniApp) {
    qvi_SetSilent(1);
    RunAppStep("RunHeadlessPipeServer");
  } else if (gModes.compactor) {
    qvi_SetSilent(1);
    SetQuietPartOpen(true);
    if (ShellOpenPart(GetCompactorPartPath()) == 0 && CompactPartHolderSolids()) SavePart(0, 0, true);
    SetQuietPartOpen(false);
    PostQuitRequest();
  } else if (IsPngRunRequested()) {
    // The picture of the part's geometry window, then the end of the run. Not silent: a
    // silent run draws no toolpaths.
    NoteExitCode(RunPngRender());
    PostQuitRequest();
  } else {
    RunAppStep("qvi_LaunchIntermediateTooling");
  }

  gStartupEnd = StartupEnd::kReady;
  if (!HasOption("-frankenDev")) return true;
  qvi_SetFrankenDev(1);
  qvi_SetFrankenDevReadOnly(1);
  char name[260];
  char file[260];
  if (!OptionArgument("-frankenDev", 1, name, sizeof name)) {
    SimulatorBox("Error starting program, Partname parameter missing");
    return Fail();
  }
  if (!OptionArgument("-frankenDev", 2, file, sizeof file)) {
    SimulatorBox("Error starting program, filename parameter missing");
    return Fail();
  }
  if (!OpenTransferFile(name, file)) return Fail();
  return true;
}

void SetSplashStatus(int32_t id, const char* fallback, int32_t n) {
  char text[256];
  ZMKXGetNativeResourceString(id, fallback, text, sizeof text);
  ZMKXSetSplashStatusLine(text, n);
  NoteAppStep(("Splash " + std::to_string(id)).c_str());
}

bool OpenTransferFile(const char* partName, const char* filePath) {
  const int32_t savedConvert = qvi_GetFrankenDevPartConvert();
  qvi_SetFrankenDevPartConvert(1);
  qvi_UpdateFrankenDevFilename(filePath);
  const int32_t r = ShellOpenPart(filePath);
  qvi_SetFrankenDevPartConvert(savedConvert);
  if (r != 0) {
    SimulatorBox("Unable to open transfer file");
    return false;
  }
  char title[512];
  std::snprintf(title, sizeof title, "Korvanex Simulator - %s", partName ? partName : "");
  gMainWindowTitle = title;
  return true;
}

const char* GetMainWindowTitle() { return gMainWindowTitle.c_str(); }

// ---- Run modes ----------------------------------------------------------------------------

bool IsMiniAppMode() { return gModes.miniApp; }
bool IsProcCompactorMode() { return gModes.compactor; }

void SetCompactorPartName(const char* name) {
  std::snprintf(gModes.compactorPart, sizeof gModes.compactorPart, "%s", name ? name : "");
}

const char* GetCompactorPartPath() { return gModes.compactor ? gModes.compactorPart : nullptr; }

void ResetRunModes() {
  gModes = RunModes{};
  gStartupEnd = StartupEnd::kNotRun;
  gMainWindowTitle.clear();
}

// ---- Helpers used across the program ------------------------------------------------------

void ProcessPendingUpdates() {
  EventRecord e;
  constexpr EventMask kUpdateAndActivate = updateMask | activMask;  // 0x0140
  // Each dispatch must consume its event; a window that keeps reporting an update it never
  // draws would hold this loop, so it stops once nothing is taken any more.
  for (int guard = 0; guard < 4096 && EventAvail(kUpdateAndActivate, &e); ++guard) {
    if (!GetNextEvent(kUpdateAndActivate, &e)) break;
    DispatchEvent(&e);
  }
  ZMKXFlushWinEvents(everyEvent);
}

void SetCLocale() { std::setlocale(LC_ALL, "C"); }

bool SelectStartupMachine() {
  if (WasFlavourFileFound()) RunAppStep("CheckDefaultsVersion");
  std::string name;
  if (Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("MTKS"), 1, true); h && *h) {
    const Size size = GetHandleSize(h);
    name.assign(*h, size_t(size));
    name.resize(std::strlen(name.c_str()));
  }
  bool selected = !name.empty() && SelectMachineByName(name.c_str());
  if (!selected) selected = SelectDefaultMachine();
  if (!selected) {
    char text[256];
    getlocalresstr(text, kMessagesList, kNoMachineItem);
    OK_Alert(text);
  }
  return selected;
}

// Rounding leaves cosines a hair outside [-1, 1]; they mean the end of the range. NaN and
// anything farther out compare false and stay errors.
bool FixAcosDomain(MathException* e) {
  if (!e) return false;
  const double x = e->arg1;
  if (x > 1.0 && x < 1.0 + kMathDomainMargin) {
    e->retval = 0.0;
    return true;
  }
  if (x < -1.0 && x > -1.0 - kMathDomainMargin) {
    e->retval = std::acos(-1.0);
    return true;
  }
  return false;
}

bool FixAsinDomain(MathException* e) {
  if (!e) return false;
  const double x = e->arg1;
  if (x > 1.0 && x < 1.0 + kMathDomainMargin) {
    e->retval = std::asin(1.0);
    return true;
  }
  if (x < -1.0 && x > -1.0 - kMathDomainMargin) {
    e->retval = std::asin(-1.0);
    return true;
  }
  return false;
}

void FixExpRange(MathException* e) {
  if (!e) return;
  if (e->type == kMathUnderflow) e->retval = 0.0;
  else if (e->type == kMathOverflow) e->retval = DBL_MAX;
}

int32_t HandleMathError(MathException* e) {
  if (!e) return 1;
  const char* name = e->name ? e->name : "";
  if (std::strcmp(name, "exp") == 0 && (e->type == kMathUnderflow || e->type == kMathOverflow)) {
    FixExpRange(e);
    return 1;
  }
  if (std::strcmp(name, "acos") == 0 && FixAcosDomain(e)) return 1;
  if (std::strcmp(name, "asin") == 0 && FixAsinDomain(e)) return 1;
  if (CallMathErrorCallbacks(e)) {
    char text[512];
    std::snprintf(text, sizeof text, "%s( %f, %f, %d )", name, e->arg1, e->arg2, int(e->type));
    OK_Alert("Math Exception:", text);
  }
  return 1;
}
