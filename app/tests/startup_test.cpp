// The start-up sequence: the order of its steps, the run modes, the failures and exit codes,
// and the math-error handler.
#include "app/startup.h"

#include "app_test_support.h"
#include "machine/def/mach_queries.h"
#include "services/record_file.h"
#include "services/run_mode.h"
#include "tools/material/material_db.h"
#include "machine/machlist/machine_list.h"
#include "services/math_errors.h"
#include "plugins/internal/qvi.h"
#include "solids/bi/body_interface.h"
#include "solids/table/modeller_startup.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace apptest {
namespace {

// True when `expected` appears in `steps` in this order (other steps may lie between).
::testing::AssertionResult InOrder(const std::vector<std::string>& expected) {
  // The position only moves forward, and each match uses up one step, so a name expected twice
  // must have run twice. With steps A B C, expecting A then C moves it 0, 1, 2, 3 and succeeds;
  // expecting C then A leaves it at 3 after C, and A is reported missing.
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < Steps().size() && Steps()[at] != want) ++at;
    if (at == Steps().size()) {
      std::string all;
      for (const std::string& s : Steps()) all += s + " ";
      return ::testing::AssertionFailure() << "\"" << want << "\" missing or out of order in: " << all;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Hooks write into the same list as the step observer, which lets InOrder place the opening of a
// part among the real steps. The result 0 means the part opened; the simulator cases below use -1
// for a failed open.
int32_t OpenPartStep(const char* path) {
  Steps().push_back(std::string("open ") + path);
  return 0;
}
void MacroStep(const char* arg) { Steps().push_back(std::string("macro ") + arg); }

class StartupTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    MakeInstallation();
    // Tests that call ResetRunState and look at the steps afterwards set this observer again.
    SetAppStepObserver(RecordStep);
  }
};

TEST_F(StartupTest, StepsRunInTheirOrder) {
  PendingCallHooks hooks;
  hooks.openPart = OpenPartStep;
  hooks.runStartupMacro = MacroStep;
  SetPendingCallHooks(hooks);
  // The part path and the macro name come from the command line but are used late: the part opens
  // after ProcessDeferredDocumentRequest, when the start screen is up, and the macro runs after
  // that.
  EXPECT_EQ(RunProcess({"/parts/bracket.ekvx", "-m", "setup"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kReady);
  EXPECT_TRUE(InOrder({
      "InitMemory", "InstallToolboxEventHook", "BindV2Runtime", "InitToolbox",
      "TKDefinitionProcs", "NumberMachineCS", "PrepareMachineList", "PumpDDEMessages",
      "Splash 9020", "SetUpGlobals", "LoadProcessManager", "SetCultureFromRes",
      "SelectStartupMachine", "Splash 9021", "LoadSolidModeller", "Splash 9022",
      "LoadToolpathCore", "Splash 9040", "LoadAdvanced3DEngine", "Splash 9023", "InitDigitizer",
      "LoadBoreFinder", "Splash 9024", "Splash 9025", "CreateShellWindows", "Splash 9026",
      "SetUpMenus", "OpenModifierPaletteAtStart", "Splash 9027", "Splash 9028", "Splash 9029", "InitSolids", "Splash 9031",
      "InstallSecondaryClient", "LoadPlugins", "RegisterPrefsPlugIn", "StartBadPostUpdate", "LoadMaterialDatabase", "Splash 9032", "InitRecentFiles", "Splash 9034",
      "OpenTabletContext", "Splash 9035", "StartJournalFromCommandLine", "Splash 9036",
      "LoadStartupScript", "Splash 9037", "RunStartupPlugins", "Splash 9038",
      "RunRezFromCommandLine", "ShowFirstStartDialog", "LoadPartExchange",
      "InitForQSXReflection", "ShowStartScreenBackground", "RegisterSessionHolderDefs",
      "SetGeometryDrawingPrefs", "SetUpViewBarPictures", "InitResourceEditorFiles",
      "ApplyPrefsData", "GetOpenGLRender", "RefreshDisplayToolbarButtons", "LoadRTPModule", "SetCLocale",
      "ProcessDeferredDocumentRequest", "open /parts/bracket.ekvx",
      "RegisterLatheClearanceCallbacks", "InitUsageStatistics", "macro setup",
      "qvi_LaunchIntermediateTooling", "ShutDownApplication", "ShutdownBadPostUpdate"}));
  EXPECT_TRUE(ZMKXIsAppShown());
  EXPECT_FALSE(ZMKXIsSplashShown());
  EXPECT_FALSE(IsStartupQuiet());
}

// Once start-up has passed the solids' status (at the plug-ins' step): whether the modeller is
// up and reports through the solids' error hook.
struct ModellerSeen {
  // Tells "the step was reached" from "the modeller was absent". Without it the test that expects
  // two false values would also pass if start-up never came to LoadPlugins.
  bool seen = false;
  bool loaded = false;
  bool reportsThroughSolids = false;
};
ModellerSeen gSeen;
void SeeModeller(const std::string& name, bool registered) {
  RecordStep(name, registered);
  if (name != "LoadPlugins") return;
  gSeen.seen = true;
  gSeen.loaded = IsModellerLoaded();
  // The setter hands back the hook it replaces, so the current hook is read by swapping in null
  // and putting the old one back at once. Leaving out the second call would cut the solids off
  // from error reports for the rest of the run.
  const BiHookError hook = BiHookErrorSet(nullptr);
  gSeen.reportsThroughSolids = hook == ReportSolidError;
  BiHookErrorSet(hook);
}

TEST_F(StartupTest, TheModellerModuleLoadsAtStartUpAndIsFreedAtShutdown) {
  const std::string module = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
  if (!fs::exists(module)) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  // Start without a loaded library, so that the module seen later is one this start-up loaded from
  // the test's program folder, where the copy is placed next.
  BiFreeLibrary();
  fs::copy_file(module, program_ + "Marsk_Bi.so");
  SetAppStepObserver(SeeModeller);
  gSeen = ModellerSeen{};
  EXPECT_EQ(RunProcess({}), kExitOk);
  ASSERT_TRUE(gSeen.seen);
  EXPECT_TRUE(gSeen.loaded);
  EXPECT_TRUE(gSeen.reportsThroughSolids);
  EXPECT_FALSE(IsModellerLoaded());  // freed by the shutdown step
  // The hooks are program-wide and outlast the run. They are cleared by hand so that later tests
  // don't begin with this run's functions in place.
  BiHookErrorSet(nullptr);
  BiHookAlertSet(nullptr);
  BiHookSpinCursorSet(nullptr);
  BiHookSetPathSet(nullptr);
  BiHookInterruptSet(nullptr);
}

TEST_F(StartupTest, WithoutTheModellerModuleTheProgramRunsWithoutSolids) {
  BiFreeLibrary();
  // A ReportSolidError hook left by an earlier run would make reportsThroughSolids true with no
  // module at all, so the hook is emptied before the start.
  BiHookErrorSet(nullptr);
  SetAppStepObserver(SeeModeller);
  gSeen = ModellerSeen{};
  EXPECT_EQ(RunProcess({}), kExitOk);
  ASSERT_TRUE(gSeen.seen);
  EXPECT_FALSE(gSeen.loaded);
  EXPECT_FALSE(gSeen.reportsThroughSolids);
}

// The program's silent flag as the modeller sees it once start-up has reached the plug-ins:
// the modeller's error and progress silences with the flag set, then cleared.
struct SilenceSeen {
  bool seen = false;
  // Index 0 is the error silence, index 1 the progress silence. The -1 is neither on nor off, so a
  // value that was never filled in fails both the check for 1 and the check for 0.
  int on[2] = {-1, -1}, off[2] = {-1, -1};
};
SilenceSeen gSilence;
void SeeSilence(const std::string& name, bool registered) {
  RecordStep(name, registered);
  if (name != "LoadPlugins") return;
  gSilence.seen = true;
  // The probe runs in the middle of start-up, so the flag is put back at the end and the remaining
  // steps see the value they would have had.
  const int32_t was = qvi_GetSilent();
  qvi_SetSilent(1);
  CBiState s = CBiState::Save();
  gSilence.on[0] = s.errorSilent, gSilence.on[1] = s.progressSilent;
  qvi_SetSilent(0);
  // The state is taken again after the flag changes, since the first copy would still hold the
  // values read while it was set.
  s = CBiState::Save();
  gSilence.off[0] = s.errorSilent, gSilence.off[1] = s.progressSilent;
  qvi_SetSilent(was);
}

TEST_F(StartupTest, TheProgramsSilentFlagSilencesTheModellerFromStartUpOn) {
  SetAppStepObserver(SeeSilence);
  gSilence = SilenceSeen{};
  EXPECT_EQ(RunProcess({}), kExitOk);
  ASSERT_TRUE(gSilence.seen);
  EXPECT_EQ(gSilence.on[0], 1) << "error reports";
  EXPECT_EQ(gSilence.on[1], 1) << "progress display";
  EXPECT_EQ(gSilence.off[0], 0);
  EXPECT_EQ(gSilence.off[1], 0);
}

TEST_F(StartupTest, HiddenRunEndsAfterTheStartUpPluginAndShutsDown) {
  // It takes both options to get a hidden run; the next test shows that either alone gives a
  // visible one. The plug-in doesn't exist, and the run still ends with kExitOk.
  EXPECT_EQ(RunProcess({"-h", "-p", "no_such_plugin"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kHiddenRun);
  EXPECT_TRUE(IsStartupQuiet());
  EXPECT_FALSE(ZMKXIsAppShown());
  EXPECT_TRUE(InOrder({"RunStartupPlugins", "InitForQSXReflection", "ShutDownApplication",
                       "CopyBackWorkingCopies"}));
  // A negative index means the step was not recorded, so these two lines show that the run ended
  // before the start screen and before any document request.
  EXPECT_LT(StepIndex("ShowStartScreenBackground"), 0);
  EXPECT_LT(StepIndex("ProcessDeferredDocumentRequest"), 0);
  // The settings went home and the working folder is gone.
  EXPECT_TRUE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_TRUE(fs::exists(user_ + "user_prefs.rsc"));
  bool workingFolderLeft = false;
  // Iterating over a folder that doesn't exist throws, hence the check first. Only subfolders
  // count as left-over working folders; a plain file in _Temp doesn't fail the test.
  if (fs::exists(root_ + "run/korvanex/_Temp")) {
    for (const auto& e : fs::directory_iterator(root_ + "run/korvanex/_Temp")) {
      workingFolderLeft |= e.is_directory();
    }
  }
  EXPECT_FALSE(workingFolderLeft);
}

TEST_F(StartupTest, HiddenFlagOrPluginAloneIsAVisibleRun) {
  for (const char* option : {"-h", "-p"}) {
    SCOPED_TRACE(option);
    // Two complete runs share one test, so the state of the first has to go before the second, and
    // the observer is then set again.
    ResetRunState();
    SetAppStepObserver(RecordStep);
    EXPECT_EQ(RunProcess({option}), kExitOk);
    EXPECT_EQ(GetStartupEnd(), StartupEnd::kReady);
    EXPECT_GE(StepIndex("ShowStartScreenBackground"), 0);
  }
}

TEST_F(StartupTest, MiniAppModeIsSilentAndServesThePipe) {
  EXPECT_EQ(RunProcess({"-minimarsk"}), kExitOk);
  EXPECT_TRUE(IsMiniAppMode());
  EXPECT_TRUE(IsStartupQuiet());
  EXPECT_EQ(qvi_GetSilent(), 1);
  // The mode leaves out plug-ins and the helpers around them, but the material database still
  // loads, and the pipe server comes after the start screen step.
  EXPECT_LT(StepIndex("LoadPlugins"), 0);
  EXPECT_LT(StepIndex("InstallSecondaryClient"), 0) << "a secondary starts no secondary";
  EXPECT_LT(StepIndex("StartBadPostUpdate"), 0);
  EXPECT_LT(StepIndex("InitForQSXReflection"), 0);
  EXPECT_TRUE(InOrder({"LoadMaterialDatabase", "ShowStartScreenBackground", "RunHeadlessPipeServer"}));
  EXPECT_LT(StepIndex("qvi_LaunchIntermediateTooling"), 0);
}

bool gSaved = false;
TEST_F(StartupTest, CompactorOpensCompactsSavesAndAsksToQuit) {
  gSaved = false;
  PendingCallHooks hooks;
  hooks.openPart = OpenPartStep;
  hooks.compactPartHolderSolids = [] { return true; };
  // The save is judged while it happens: gSaved turns true only if the hook is asked to save
  // quietly and the quiet-open flag is still up. After the run the flag must be down again, so a
  // check made only at the end would miss this.
  hooks.savePart = [](int32_t, int32_t, bool quiet) {
    gSaved = quiet && IsQuietPartOpen();
    return int32_t(0);
  };
  SetPendingCallHooks(hooks);
  EXPECT_EQ(RunProcess({"-proc_compactor", "/parts/big.ekvx"}), kExitOk);
  EXPECT_TRUE(IsProcCompactorMode());
  EXPECT_STREQ(GetCompactorPartPath(), "/parts/big.ekvx");
  EXPECT_GE(StepIndex("open /parts/big.ekvx"), 0);
  EXPECT_LT(StepIndex("InstallSecondaryClient"), 0);
  EXPECT_TRUE(gSaved);
  EXPECT_FALSE(IsQuietPartOpen());
  EXPECT_EQ(qvi_GetSilent(), 1);
}

TEST_F(StartupTest, FailuresEndStartUpWithTheirAlertAndAnExitCode) {
  // No language file.
  fs::remove(res_ + "english.LOC");
  EXPECT_EQ(RunProcess({}), kExitStartupFailed);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kFailed);
  EXPECT_TRUE(AnyAlertContains("You have no current language resource file."));
  // The missing language file stops start-up before the globals are set up, yet the shutdown step
  // still runs. Early failures therefore reach shutdown with much of the program never
  // initialised.
  EXPECT_LT(StepIndex("SetUpGlobals"), 0);
  EXPECT_GE(StepIndex("ShutDownApplication"), 0);
}

TEST_F(StartupTest, AStartAndEndLeaveAValidMaterialFileThatTheNextStartOpens) {
  const std::string path = user_ + "material.txt";
  EXPECT_EQ(RunProcess({"-h", "-p", "no_such_plugin"}), kExitOk);
  // The database has to be closed before the file is examined here, because the test opens the
  // same path itself to check its name and data version.
  EXPECT_EQ(MaterialDB(), nullptr);  // closed at shutdown
  std::string name;
  ASSERT_TRUE(PeekRecordFileName(path, &name));
  EXPECT_EQ(name, "MATERIAL");
  RecordFile* f = OpenRecordFile(path, kMaterialFileMask);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->dataVersion, 4);
  CloseRecordFile(f);
  std::ifstream first(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator, so the whole file is read. These bytes are
  // the reference for the second run, which must leave the file identical and make no .bak beside
  // it.
  const std::string bytes((std::istreambuf_iterator<char>(first)), {});
  ResetRunState();
  SetAppStepObserver(RecordStep);
  EXPECT_EQ(RunProcess({"-h", "-p", "no_such_plugin"}), kExitOk);
  EXPECT_TRUE(InOrder({"CheckMaterialDatabase", "LoadMaterialDatabase", "FreeMaterialDatabase"}));
  std::ifstream second(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), bytes);
  EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(StartupTest, MaterialDatabaseFailureStopsAfterTheGlobals) {
  // Registering under an existing name replaces that step, which gives a failing check without a
  // damaged file. The run has to stop between SetUpGlobals and LoadProcessManager, and still shut
  // down.
  RegisterAppStep("CheckMaterialDatabase", [] { return false; });
  EXPECT_EQ(RunProcess({}), kExitStartupFailed);
  EXPECT_TRUE(AnyAlertContains("The material database in Material.txt is corrupt"));
  EXPECT_GE(StepIndex("SetUpGlobals"), 0);
  EXPECT_LT(StepIndex("LoadProcessManager"), 0);
  EXPECT_GE(StepIndex("ShutDownApplication"), 0);
}

TEST_F(StartupTest, NoMachineStopsStartUp) {
  PendingCallHooks hooks;
  // Both ways to a machine must refuse. With only the selection by name failing, the default
  // machine could still be chosen and start-up would go on.
  hooks.selectMachineByName = [](const char*) { return false; };
  hooks.selectDefaultMachine = [] { return false; };
  SetPendingCallHooks(hooks);
  EXPECT_EQ(RunProcess({}), kExitStartupFailed);
  EXPECT_TRUE(AnyAlertContains("message 21"));
  EXPECT_LT(StepIndex("LoadSolidModeller"), 0);
}

TEST_F(StartupTest, MachineNamedInTheSettingsIsSelectedFirst) {
  // Static, so that the lambdas below can write to it without a capture. If the default were asked
  // for after the name had succeeded, it would overwrite the name with "default" and the last
  // check would fail.
  static std::string selected;
  selected.clear();
  fs::create_directories(user_);
  const std::string name = "Mill 3-axis";
  // The resource holds the bare characters, 11 bytes for "Mill 3-axis", with neither a length byte
  // in front nor a zero at the end.
  MakeResFile(user_ + "sysdef.rsc",
              {{FourCC("MTKS"), 1, std::vector<uint8_t>(name.begin(), name.end())}});
  PendingCallHooks hooks;
  hooks.selectMachineByName = [](const char* n) {
    selected = n;
    return true;
  };
  hooks.selectDefaultMachine = [] {
    selected = "default";
    return true;
  };
  SetPendingCallHooks(hooks);
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  EXPECT_EQ(selected, name);
}

TEST_F(StartupTest, StartUpListsTheShippedMachinesAndMakesOneCurrent) {
  SetPendingCallHooks(PendingCallHooks{});
  // The machine list is program-wide, so it is emptied before the run to count only what this
  // start-up adds, and again at the end for the tests that follow.
  ClearMachineList();
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  std::vector<std::string> keys;
  for (int32_t i = 0; i < GetMachineListCount(); ++i) {
    std::string key;
    GetMachineListName(i, key);
    keys.push_back(key);
  }
  EXPECT_EQ(keys.size(), 3u);
  // This must be an assertion that stops the test: the next line uses the index as an unsigned
  // subscript, and -1 would become a huge one.
  ASSERT_GE(GetCurMachineIndex(), 0);
  EXPECT_STREQ(the_machine_def.machine_key, keys[size_t(GetCurMachineIndex())].c_str());
  ClearMachineList();
}

TEST_F(StartupTest, SimulatorArgumentsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    int32_t openResult;
    const char* box;  // null: no box
    int exitCode;
  };
  // Each case gets one stage further: no part name, no file name, a file that fails to open, and a
  // complete start. Only the last one reaches the window title and the transfer path.
  const Case cases[] = {
      {{"-frankenDev"}, 0, "Error starting program, Partname parameter missing", kExitStartupFailed},
      {{"-frankenDev", "Bracket"}, 0, "Error starting program, filename parameter missing",
       kExitStartupFailed},
      {{"-frankenDev", "Bracket", "/tmp/transfer.ekvx"}, -1, "Unable to open transfer file",
       kExitStartupFailed},
      {{"-frankenDev", "Bracket", "/tmp/transfer.ekvx"}, 0, nullptr, kExitOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    ResetRunState();
    static int32_t openResult;
    // The static lets the hook read the value without a capture. It is assigned on every pass, as
    // an initialiser on the static would run only for the first case.
    openResult = c.openResult;
    PendingCallHooks hooks;
    hooks.openPart = [](const char*) { return openResult; };
    SetPendingCallHooks(hooks);
    EXPECT_EQ(RunProcess(c.args), c.exitCode);
    // Both flags are expected in the failing cases too, so the mode is set before its arguments
    // are found wanting.
    EXPECT_EQ(qvi_GetFrankenDev(), 1);
    EXPECT_EQ(qvi_GetFrankenDevReadOnly(), 1);
    if (c.box) {
      EXPECT_TRUE(AnyAlertContains(c.box));
      EXPECT_EQ(OSKMessageBoxLog().back().caption, "Simulator");
    } else {
      EXPECT_STREQ(GetMainWindowTitle(), "Korvanex Simulator - Bracket");
      EXPECT_EQ(TransferDevice().filePath, "/tmp/transfer.ekvx");
      EXPECT_EQ(qvi_GetFrankenDevPartConvert(), 0);  // restored after the open
    }
  }
}

TEST_F(StartupTest, CompileModesEndTheRunWithTheirExitCode) {
  const std::string src = root_ + "src/";
  fs::create_directories(src);
  // The stream is a temporary, closed at the end of this statement, so the source is fully on disk
  // before the compile starts.
  std::ofstream(src + "a.r") << "resource 'jver' (0) {\n\t50\n};\n";

  // "-r" first: compiled before anything is opened; no splash, no toolbox, no shutdown.
  EXPECT_EQ(RunProcess({"-R", src + "out.rsc"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kCompiled);
  EXPECT_TRUE(fs::exists(src + "out.rsc"));
  EXPECT_FALSE(ZMKXIsSplashShown());
  EXPECT_LT(StepIndex("InitToolbox"), 0);
  EXPECT_LT(StepIndex("ShutDownApplication"), 0);
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));

  // A failed compile says so in the exit code.
  ResetRunState();
  // The command line names only the output; the sources are the .r files in the same folder. One
  // bad file beside the good a.r is enough to fail the compile, which is why b.r is removed before
  // the "-rj" run.
  std::ofstream(src + "b.r") << "garbage first line\n";
  EXPECT_EQ(RunProcess({"-r", src + "out.rsc"}), kExitCompileFailed);

  // "-rj" compiles at the last status step, with the splash up; the shutdown that follows
  // brings the working copies home.
  ResetRunState();
  SetAppStepObserver(RecordStep);
  fs::remove(src + "b.r");
  EXPECT_EQ(RunProcess({"-rj", src + "outj.rsc"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kCompiled);
  EXPECT_TRUE(fs::exists(src + "outj.rsc"));
  EXPECT_EQ(ZMKXGetSplashPicture(), 18);
  EXPECT_TRUE(InOrder({"Splash 9038", "RunRezFromCommandLine", "ShutDownApplication"}));
  // The compile ends start-up at its own step, so the dialog that follows it in a normal start is
  // never reached.
  EXPECT_LT(StepIndex("ShowFirstStartDialog"), 0);
  EXPECT_TRUE(fs::exists(user_ + "sysdef.rsc"));
}

// ---- Math errors ----

int32_t gCallbackAnswer = 1;
int gCallbackCalls = 0;
int32_t MathCallback(const char*, int32_t, void*, MathException*) {
  ++gCallbackCalls;
  return gCallbackAnswer;
}

class MathErrorTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    SetMathErrorHandler(HandleMathError);
    ClearMathErrorCallbacks();
    gCallbackCalls = 0;
    gCallbackAnswer = 1;
  }
  void TearDown() override {
    ClearMathErrorCallbacks();
    SetMathErrorHandler(nullptr);
    AppTest::TearDown();
  }
};

TEST_F(MathErrorTest, RoundingJustOutsideTheRangeIsTakenAsItsEnd) {
  // The argument is 5e-13 past the end, inside the margin of 1e-12, so the result is that of
  // acos(1), exactly 0, instead of NaN.
  EXPECT_EQ(kv_acos(1 + 5e-13), 0.0);
  EXPECT_DOUBLE_EQ(kv_acos(-1 - 5e-13), std::acos(-1.0));
  EXPECT_DOUBLE_EQ(kv_asin(1 + 5e-13), std::asin(1.0));
  EXPECT_DOUBLE_EQ(kv_asin(-1 - 5e-13), std::asin(-1.0));
  // A double can hold exp(x) up to about x = 709.78, so 1000 overflows and gives the largest
  // finite value, not infinity; -1000 underflows to 0.
  EXPECT_EQ(kv_exp(-1000.0), 0.0);
  EXPECT_EQ(kv_exp(1000.0), DBL_MAX);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(MathErrorTest, OtherErrorsAlertUnlessACallbackTakesThem) {
  EXPECT_TRUE(std::isnan(kv_acos(1.1)));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  // The text gives the function, then both arguments with six decimals. A function of one argument
  // shows 0.000000 as its second; the pow alert further down shows a real one.
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Math Exception:acos( 1.100000, 0.000000, 1 )");

  OSKClearMessageBoxLog();
  AddMathErrorCallback(MathCallback);
  kv_log(-2.0);  // every callback says "go on": the alert is shown
  EXPECT_EQ(gCallbackCalls, 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Math Exception:log( -2.000000, 0.000000, 1 )");

  OSKClearMessageBoxLog();
  gCallbackAnswer = 0;
  kv_acos(1.1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Values inside the domain never reach the handler.
  EXPECT_DOUBLE_EQ(kv_acos(0.5), std::acos(0.5));
  // One call came from the log and one from acos(1.1); acos(0.5) added none.
  EXPECT_EQ(gCallbackCalls, 2);
}

// A module's error-handling callback, registered by name as a module does, sits in the same list
// the handler asks: declining, the alert names the function; handling, nothing is shown and the
// module's result stands.
int32_t gModuleAnswer = 1;
int32_t ModuleCallback(const char*, int32_t, void*, QviMathException* e) {
  // The result is written whichever answer follows. No square root is -4, so when kv_sqrt(-9.0)
  // returns it, the value can only have come from here.
  e->retval = -4.0;
  return gModuleAnswer;
}

TEST_F(MathErrorTest, AModulesCallbackRegisteredByNameDecidesTheAlert) {
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, ModuleCallback), 0);
  // The same function under the same number is refused a second time with -1. The list therefore
  // holds it once, and the single clear below is enough to bring the alert back.
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, ModuleCallback), -1);
  gModuleAnswer = 1;
  kv_pow(-8.0, 0.5);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Math Exception:pow( -8.000000, 0.500000, 1 )");
  OSKClearMessageBoxLog();
  gModuleAnswer = 0;
  EXPECT_EQ(kv_sqrt(-9.0), -4.0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_EQ(qvi_ClearErrorHandlingCallBack(0, ModuleCallback), 0);
  kv_sqrt(-9.0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u) << "a cleared callback still handled";
}

struct DomainCase {
  const char* what;
  double x;
  bool corrected;
  double result;  // when corrected
};

// It lies outside the ranges of acos and asin and is neither 0 nor DBL_MAX, so a retval that was
// left alone can't be mistaken for a corrected one.
constexpr double kProposed = 42.0;  // the run-time library's result, kept when not corrected

MathException DomainError(const char* name, double x) {
  return MathException{kMathDomain, name, x, 0.0, kProposed};
}

TEST(MathCorrectionTest, AcosArgumentsAHairOutsideTheDomainAreItsEnds) {
  const double inf = HUGE_VAL;
  // The margin is 1e-12 and its edge is outside: 1 + 5e-13 is corrected, 1 + 1e-12 is not. The end
  // itself is no error and stays as it is. NaN compares false with both ends, so a test rewritten
  // as "not inside the range" would wrongly catch it.
  const DomainCase cases[] = {
      {"next above 1", std::nextafter(1.0, 2.0), true, 0.0},
      {"5e-13 above 1", 1 + 5e-13, true, 0.0},
      {"next below -1", std::nextafter(-1.0, -2.0), true, M_PI},
      {"5e-13 below -1", -1 - 5e-13, true, M_PI},
      {"at the margin above", 1 + 1e-12, false, 0},
      {"at the margin below", -1 - 1e-12, false, 0},
      {"just beyond the margin", 1 + 2e-12, false, 0},
      {"1.001", 1.001, false, 0},
      {"-1.001", -1.001, false, 0},
      {"1 itself", 1.0, false, 0},
      {"NaN", std::nan(""), false, 0},
      {"+inf", inf, false, 0},
      {"-inf", -inf, false, 0},
  };
  for (const DomainCase& c : cases) {
    SCOPED_TRACE(c.what);
    MathException e = DomainError("acos", c.x);
    EXPECT_EQ(FixAcosDomain(&e), c.corrected);
    // For uncorrected cases the table's result is ignored and retval must still be 42, so a
    // function that returns false but has already changed the value fails.
    EXPECT_DOUBLE_EQ(e.retval, c.corrected ? c.result : kProposed);
  }
  EXPECT_FALSE(FixAcosDomain(nullptr));
}

TEST(MathCorrectionTest, AsinArgumentsAHairOutsideTheDomainAreItsEnds) {
  const double inf = HUGE_VAL;
  // Here the two ends differ in sign, pi/2 and -pi/2, so a correction that mixes up the sides is
  // caught; for acos they are 0 and pi.
  const DomainCase cases[] = {
      {"next above 1", std::nextafter(1.0, 2.0), true, M_PI_2},
      {"5e-13 above 1", 1 + 5e-13, true, M_PI_2},
      {"next below -1", std::nextafter(-1.0, -2.0), true, -M_PI_2},
      {"5e-13 below -1", -1 - 5e-13, true, -M_PI_2},
      {"at the margin above", 1 + 1e-12, false, 0},
      {"just beyond the margin", -1 - 2e-12, false, 0},
      {"1.001", 1.001, false, 0},
      {"-1 itself", -1.0, false, 0},
      {"NaN", std::nan(""), false, 0},
      {"+inf", inf, false, 0},
      {"-inf", -inf, false, 0},
  };
  for (const DomainCase& c : cases) {
    SCOPED_TRACE(c.what);
    MathException e = DomainError("asin", c.x);
    EXPECT_EQ(FixAsinDomain(&e), c.corrected);
    EXPECT_DOUBLE_EQ(e.retval, c.corrected ? c.result : kProposed);
  }
  EXPECT_FALSE(FixAsinDomain(nullptr));
}

TEST(MathCorrectionTest, ExpRangeErrorsBecomeZeroOrTheLargestDouble) {
  struct Case {
    int32_t type;
    double x;
    double result;
  } const cases[] = {
      {kMathUnderflow, -1000.0, 0.0},
      {kMathOverflow, 1000.0, DBL_MAX},
      {kMathOverflow, HUGE_VAL, DBL_MAX},
      {kMathDomain, std::nan(""), kProposed},  // not a range error: left alone
      {kMathSingular, 0.0, kProposed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MathException e{c.type, "exp", c.x, 0.0, kProposed};
    FixExpRange(&e);
    EXPECT_EQ(e.retval, c.result);
  }
  FixExpRange(nullptr);  // nothing to correct
}

TEST_F(MathErrorTest, TheHandlerAlertsForWhatTheCorrectionsLeave) {
  // Corrected: no alert; the plug-ins are not asked.
  AddMathErrorCallback(MathCallback);
  EXPECT_DOUBLE_EQ(kv_acos(std::nextafter(-1.0, -2.0)), M_PI);
  EXPECT_DOUBLE_EQ(kv_asin(std::nextafter(1.0, 2.0)), M_PI_2);
  // The count of zero shows the order inside the handler: the correction comes first, and a
  // corrected error is not offered to the callbacks.
  EXPECT_EQ(gCallbackCalls, 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Just beyond the margin the error stands.
  EXPECT_TRUE(std::isnan(kv_asin(-1 - 2e-12)));
  // The argument is twice the margin away, so the callback is asked; it answers 1, and the alert
  // follows.
  EXPECT_EQ(gCallbackCalls, 1);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

TEST_F(StartupTest, CompactorPartPathIsNullOutsideTheCompactorMode) {
  ResetRunModes();
  // The name is stored while the mode is off, and the getter still gives null. Callers have to
  // allow for null even after a name was set.
  SetCompactorPartName("/parts/kept.ekvx");
  EXPECT_EQ(GetCompactorPartPath(), nullptr);
  EXPECT_FALSE(IsProcCompactorMode());
}

// ---- Pending updates ----

std::vector<EventKind> gUpdates;
constexpr int16_t kPendingWindow = 200;
bool DrawOnUpdate(WindowPtr, int16_t) {
  gUpdates.push_back(updateEvt);
  return true;
}
void NoteActivate(int16_t) { gUpdates.push_back(activateEvt); }

TEST_F(StartupTest, PendingUpdatesAreDispatched) {
  SetEventPendingHooks(EventPendingHooks{});
  ClearWindowClickRegistries();
  RegisterWindowContentDrawer(kPendingWindow, DrawOnUpdate);
  WindowClickHooks clicks;
  clicks.tooltipsActivated = NoteActivate;
  SetWindowClickHooks(clicks);
  const Rect r{50, 50, 150, 250};
  // The title is a Pascal string, a length byte of 1 and then "w". A letter from a to f right
  // after \x01 would be read as part of the hex number. The window is created visible, which
  // leaves it waiting for an update and an activation.
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true,
                           documentProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  // The drawer is registered under the number 200, not for a window, so this table entry is what
  // connects the new window with DrawOnUpdate.
  gWindowTable[kPendingWindow].window = w;
  gUpdates.clear();
  ProcessPendingUpdates();
  EXPECT_NE(std::find(gUpdates.begin(), gUpdates.end(), updateEvt), gUpdates.end());
  EXPECT_NE(std::find(gUpdates.begin(), gUpdates.end(), activateEvt), gUpdates.end());
  EventRecord e;
  // EventAvail looks without removing anything, so false means that the dispatch used up both
  // kinds of event.
  EXPECT_FALSE(EventAvail(updateMask | activMask, &e));
  // The entry is emptied before the window is disposed of, so the table never points at a window
  // that is gone.
  gWindowTable[kPendingWindow].window = nullptr;
  DisposeWindow(w);
  SetWindowClickHooks(WindowClickHooks{});
  ClearWindowClickRegistries();
}

}  // namespace
}  // namespace apptest
