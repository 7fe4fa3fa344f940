/*
 * Wraps one optional plug-in module and keeps the number of the current work piece.
 * LoadRTPModuleStep puts the single wrapper in gWrapper, the calls look their entry up in it each
 * time, and FreeRTPModuleStep deletes it and clears the pointer. qvi_SetCurrentWP stores the
 * number in gCurrentWP, while qvi_GetCurrentWP shows it only as long as a panel or list holds it,
 * so a stored number can stand behind an answer of -1.
 */
#include "ui/lists/doc_control.h"

#include "platform/modules.h"
#include "services/folders.h"
#include "services/plugin_registries.h"

#include <unistd.h>

#include <string>

namespace {

CRTPModule* gWrapper = nullptr;
CurrentWPHooks gHooks;
int32_t gCurrentWP = -1;

template <typename Fn>
Fn Entry(CRTPModule* w, const char* name) {
  // Null covers a missing wrapper, a failed load and an absent entry alike, so callers test one
  // pointer and do nothing.
  return w && w->Module() ? ModuleEntry<Fn>(w->Module(), name) : nullptr;
}

std::string ProgramFolder() {
  char buf[1024] = "";
  if (qv_GetFolderPath(0, buf, int32_t(sizeof buf)) != 0) return {};
  return buf;
}

}  // namespace

CRTPModule::~CRTPModule() { FreeModule(module_); }

CRTPModule* LoadRTPModule() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return new CRTPModule(nullptr);
  // The module may open files of its own beside it: the program folder is current while it
  // loads and initialises, and the previous folder comes back afterwards.
  char previous[4096];
  // When the old folder cannot be read there is nothing to return to, and the program folder stays
  // current.
  const bool kept = getcwd(previous, sizeof previous) != nullptr;
  const bool moved = chdir(folder.c_str()) == 0;
  auto* wrapper = new CRTPModule(LoadModuleIn(folder, kDocControlModuleName));
  if (auto init = Entry<void (*)()>(wrapper, "InitRTP")) init();
  if (moved && kept && chdir(previous) != 0) {
    // The previous folder is gone: the program folder stays current.
  }
  return wrapper;
}

void FreeRTPModule(CRTPModule* wrapper) { delete wrapper; }

void ShowRTP(CRTPModule* w) {
  if (auto f = Entry<void (*)()>(w, "ShowRTP")) f();
}

void HideRTP(CRTPModule* w) {
  if (auto f = Entry<void (*)()>(w, "HideRTP")) f();
}

bool IsRTPUp(CRTPModule* w) {
  auto f = Entry<uint8_t (*)()>(w, "IsRTPUp");
  return f && f() != 0;
}

void SuppressRTPCallbacks(CRTPModule* w, int32_t flag) {
  if (auto f = Entry<void (*)(uint8_t)>(w, "SuppressRTPCallbacks")) f(uint8_t(flag & 0xFF));
}

CRTPModule* GetRTPModule() { return gWrapper; }
void SetRTPModule(CRTPModule* wrapper) { gWrapper = wrapper; }

bool LoadRTPModuleStep() {
  // The wrapper exists even when the load failed, so a further call does not try again until
  // FreeRTPModuleStep has cleared it.
  if (!gWrapper) gWrapper = LoadRTPModule();
  return true;
}

bool FreeRTPModuleStep() {
  FreeRTPModule(gWrapper);
  gWrapper = nullptr;
  return true;
}

// The module answers under the panel's name or under its dialog's own ("IsZURUp").
bool DocControlUp() {
  if (!gWrapper) return false;
  if (IsRTPUp(gWrapper)) return true;
  auto up = Entry<uint8_t (*)()>(gWrapper, "IsZURUp");
  return up && up() != 0;
}

void SetCurrentWPHooks(const CurrentWPHooks& hooks) { gHooks = hooks; }
CurrentWPHooks GetCurrentWPHooks() { return gHooks; }
void ResetCurrentWPForTests() { gCurrentWP = -1; }

extern "C" int32_t qvi_SuppressRTPCallbacks(int32_t flag) {
  SuppressRTPCallbacks(gWrapper, flag);
  return 0;
}

extern "C" int32_t qvi_GetCurrentWP(int32_t* wp) {
  const bool held = DocControlUp() || (gHooks.stationListVisible && gHooks.stationListVisible());
  const int32_t count = gHooks.workpieceCount ? gHooks.workpieceCount() : 0;
  // With one work piece the answer is -1 even if 1 is stored; with two and the panel up, a stored
  // 2 comes back.
  const int32_t value = held && count >= 2 ? gCurrentWP : -1;
  if (wp) *wp = value;
  return value;
}

extern "C" int32_t qvi_SetCurrentWP(int32_t wp) {
  if (wp == -1 && (DocControlUp() || (gHooks.stationListVisible && gHooks.stationListVisible()))) return 0;
  if (wp == gCurrentWP) return 0;
  // Stored before the hooks and the callback run: one that calls back with the same number stops
  // at the test above instead of looping.
  gCurrentWP = wp;
  // Only a work piece has a row in the list.
  if (wp >= 1 && gHooks.selectStation) gHooks.selectStation(wp);
  if (wp != -1) {
    NamedCallbackProc proc = nullptr;
    if (qv_GetNamedCallback("cbZURSetCurrentWP", &proc) == 0 && proc)
      reinterpret_cast<void (*)(int32_t)>(proc)(wp);
  }
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
  return 0;
}
