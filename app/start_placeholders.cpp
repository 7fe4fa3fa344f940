#include "app/start_placeholders.h"

#include "app/startup_hooks.h"
#include "services/folders.h"

#include <sys/stat.h>

namespace {

StartPlaceholderHooks gHooks;
int16_t gDialogPictureFile = -1;

}  // namespace

void SetStartPlaceholderHooks(const StartPlaceholderHooks& hooks) { gHooks = hooks; }

bool IsResourceEditorAvailable() {
  return gHooks.isResourceEditorAvailable ? gHooks.isResourceEditorAvailable() : false;
}

void AddFormDesignerFile(int, int16_t) {}

void ZMKRegRefNumForDlogPicts(int16_t refNum) { gDialogPictureFile = refNum; }
int16_t ZMKGetRefNumForDlogPicts() { return gDialogPictureFile; }

void ResetMachineList() { RunAppStep("ResetMachineList"); }
void ClearDefaultsCache() { RunAppStep("ClearDefaultsCache"); }
void UpdateWizardDefaults() { RunAppStep("UpdateWizardDefaults"); }
void ConnectHolderDatabase() { RunAppStep("ConnectHolderDatabase"); }
void LoadXsltModule() { RunAppStep("LoadXsltModule"); }
void RegisterShadowBodyCallbacks() { RunAppStep("RegisterShadowBodyCallbacks"); }
void RegisterToolHolderWinClose() { RunAppStep("RegisterToolHolderWinClose"); }
void InitHolderDefaultDims() { RunAppStep("InitHolderDefaultDims"); }
// The part-file subsystem reads the three values (6, 447, 447) itself when it registers.
void ResetSaveVersionSettings(int16_t, int16_t, int16_t) { RunAppStep("ResetSaveVersionSettings"); }

std::string qv_GetDefPostFilename() {
  return gHooks.getDefPostFilename ? gHooks.getDefPostFilename() : std::string();
}

std::string GetFileLoc(int16_t kind, bool partFile) {
  return gHooks.getFileLoc ? gHooks.getFileLoc(kind, partFile) : std::string();
}

bool IsLatheMachine() { return gHooks.isLatheMachine ? gHooks.isLatheMachine() : false; }

void NotePostFolder(const char* folder) {
  if (gHooks.notePostFolder) gHooks.notePostFolder(folder);
}

void SetPostFolderPath(const char*) {}

void qv_SetPartInfoS(int16_t index, const char* text) {
  if (gHooks.setPartInfoS) gHooks.setPartInfoS(index, text);
}

void WriteFileLocRes(int16_t kind, const char* name) {
  if (gHooks.writeFileLocRes) gHooks.writeFileLocRes(kind, name);
}

void ScreenRes(int16_t* h, int16_t* v) {
  if (h) *h = 96;
  if (v) *v = 96;
}

bool ReadAutoTraceOptions() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  std::string path = std::string(folder) + "AutoTrace.opt";
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
