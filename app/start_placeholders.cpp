#include "app/start_placeholders.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/startup_hooks.h"
#include "document/partio/file_locations.h"
#include "platform/x11/x11_screen.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "services/folders.h"


namespace {

StartPlaceholderHooks gHooks;
int16_t gDialogPictureFile = -1;

}  // namespace

void SetStartPlaceholderHooks(const StartPlaceholderHooks& hooks) { gHooks = hooks; }
const StartPlaceholderHooks& GetStartPlaceholderHooks() { return gHooks; }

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
void RegisterToolHolderWinClose() { RegisterToolHolderCloseMessage(); }
void InitHolderDefaultDims() { RunAppStep("InitHolderDefaultDims"); }
// The part-file subsystem reads the three values (6, 447, 447) itself when it registers.
void ResetSaveVersionSettings(int16_t, int16_t, int16_t) { RunAppStep("ResetSaveVersionSettings"); }

std::string qv_GetDefPostFilename() {
  return gHooks.getDefPostFilename ? gHooks.getDefPostFilename() : std::string();
}

std::string GetFileLoc(int16_t kind, bool partFile) {
  if (gHooks.getFileLoc) return gHooks.getFileLoc(kind, partFile);
  // The part's own record first, then the user's, then the defaults file's.
  trFileLoc loc{};
  for (int16_t file : {partFile ? refnums.docRefNum : int16_t(-1), refnums.userDefaultsRefNum,
                       refnums.defaultRefNum})
    if (file > 0 && ::GetFileLoc(file, kind, &loc) == noErr) return loc.folder;
  return {};
}

bool IsLatheMachine() { return gHooks.isLatheMachine ? gHooks.isLatheMachine() : false; }

void NotePostFolder(const char* folder) {
  if (gHooks.notePostFolder) gHooks.notePostFolder(folder);
}

void SetPostFolderPath(const char*) {}

void WriteFileLocRes(int16_t kind, const char* name) {
  if (gHooks.writeFileLocRes) {
    gHooks.writeFileLocRes(kind, name);
    return;
  }
  Str255 counted;
  c2pstrcpy(counted, name ? name : "");
  if (refnums.docRefNum > 0) ::WriteFileLocRes(refnums.docRefNum, kind, counted);
  ::WriteFileLocRes(refnums.userDefaultsRefNum, kind, counted);
}

void ScreenRes(int16_t* h, int16_t* v) {
  if (GetX11ScreenResolution(h, v)) return;
  if (h) *h = 96;
  if (v) *v = 96;
}
