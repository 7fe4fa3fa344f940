#pragma once
// Start-up and shutdown steps that belong to subsystems built later. Each subsystem registers
// its initialiser, loader or shutdown step under the step's name when it lands; a step that
// nobody registered is skipped and logged at debug level. Steps run in the order start-up and
// shutdown call them, whatever the order of registration.
//
// An observer sees every step as it is reached, registered or not, and the program's own steps
// too (NoteAppStep), so the order of a whole start-up or shutdown can be checked.
#include <string>

// Returns false when the step failed; only steps whose failure ends start-up look at it.
using AppStepProc = bool (*)();

void RegisterAppStep(const char* name, AppStepProc proc);  // replaces an earlier registration
void UnregisterAppStep(const char* name);
void ClearAppSteps();
bool IsAppStepRegistered(const char* name);

// Runs the step: the registered procedure's result, or `absent` when none is registered.
bool RunAppStep(const char* name, bool absent = true);
// Tells the observer that one of the program's own steps is reached.
void NoteAppStep(const char* name);

using AppStepObserver = void (*)(const std::string& name, bool registered);
void SetAppStepObserver(AppStepObserver observer);  // null: none
