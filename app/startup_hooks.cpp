/*
 * Maps step names to procedures and runs one on request, first telling the single observer whether
 * the name was found.
 */
#include "app/startup_hooks.h"

#include "services/log.h"

#include <map>

namespace {

// Built on the first call, so registering from another file's static initialiser works.
std::map<std::string, AppStepProc>& Steps() {
  static std::map<std::string, AppStepProc> steps;
  return steps;
}

AppStepObserver gObserver = nullptr;

}  // namespace

void RegisterAppStep(const char* name, AppStepProc proc) {
  if (!name || !*name) return;
  // Erasing on null keeps null pointers out of the table, so RunAppStep can call what it finds
  // unchecked.
  if (!proc) {
    Steps().erase(name);
    return;
  }
  Steps()[name] = proc;
}

void UnregisterAppStep(const char* name) {
  if (name) Steps().erase(name);
}

void ClearAppSteps() { Steps().clear(); }

bool IsAppStepRegistered(const char* name) { return name && Steps().count(name) != 0; }

bool RunAppStep(const char* name, bool absent) {
  if (!name) return absent;
  auto it = Steps().find(name);
  const bool registered = it != Steps().end();
  if (gObserver) gObserver(name, registered);
  if (!registered) {
    KvLogDebug("step %s: not there yet, skipped", name);
    return absent;
  }
  return it->second();
}

void NoteAppStep(const char* name) {
  if (gObserver && name) gObserver(name, true);
}

void SetAppStepObserver(AppStepObserver observer) { gObserver = observer; }
