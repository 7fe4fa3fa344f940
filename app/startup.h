#pragma once
// The run between the process entry and its tear-down: start-up, the event loop and shutdown.
// Start-up sets up memory and the toolbox, decides the run mode from the command line, shows
// the splash screen and walks its numbered status steps in a fixed order: resource files before
// globals, globals before modules, plug-ins before start-up plug-ins, everything before the
// document request stored during start-up is carried out.
#include <cstdint>

// Start-up; then the event loop when start-up succeeded; shutdown in every case but the "-r"
// compile, which ends the program before anything is opened.
void RunApplication();
// False ends the run without the event loop: a failed step (its alert was shown), a hidden run
// at its end, or a compile mode.
bool StartUpApplication();

// How start-up ended.
enum class StartupEnd : int32_t {
  kNotRun = 0,
  kReady,        // the event loop runs
  kHiddenRun,    // "-h" with "-p": the run ends after the start-up plug-in
  kFailed,       // a step failed
  kCompiled,     // "-r" or "-rj" compiled (or failed to: see the exit code)
};
StartupEnd GetStartupEnd();

// The splash status line: text `id` of the program's string table, or the fallback.
void SetSplashStatus(int32_t id, const char* fallback, int32_t n);

// Opens a part in the simulator (transfer-device) mode and titles the main window after it.
bool OpenTransferFile(const char* partName, const char* filePath);

// Run modes, set once during start-up.
bool IsMiniAppMode();
bool IsProcCompactorMode();
void SetCompactorPartName(const char* name);  // at most 259 characters are kept
// The part name in the compactor mode, null otherwise.
const char* GetCompactorPartPath();
void ResetRunModes();  // tests

// Dispatches every waiting update and activate event, then lets the window layer flush its own.
void ProcessPendingUpdates();
// The C library's locale becomes "C": numbers in files never depend on the user's locale.
void SetCLocale();

// Selects the machine named in the settings file, or the default one; false (after the alert)
// when neither can be selected.
bool SelectStartupMachine();

// The program's math-error handler (installed by start-up for the checked math functions).
struct MathException;
int32_t HandleMathError(MathException* e);
// The corrections the handler applies before it asks the plug-ins and alerts. An argument of
// acos or asin beyond -1 or 1 by less than the margin is taken as that end of the domain:
// acos gives 0 or pi, asin asin(1) or asin(-1); true when the result was corrected.
constexpr double kMathDomainMargin = 1e-12;
bool FixAcosDomain(MathException* e);
bool FixAsinDomain(MathException* e);
// exp: an underflow gives 0, an overflow the largest finite double; other kinds are left alone.
void FixExpRange(MathException* e);

// The title of the main window (headless: kept for whoever asks).
const char* GetMainWindowTitle();
