#pragma once
// Calls of the start-up files and global set-up into subsystems that are not built yet, by the
// names those subsystems give them. An initialiser without arguments runs the start-up step of
// that name (app/startup_hooks.h) that its subsystem registers when it lands; the others give
// the neutral answer until then (see docs/pending.md). Tests may fill StartPlaceholderHooks.
#include <cstdint>
#include <string>

struct StartPlaceholderHooks {
  bool (*isResourceEditorAvailable)() = nullptr;
  std::string (*getDefPostFilename)() = nullptr;
  std::string (*getFileLoc)(int16_t kind, bool partFile) = nullptr;
  bool (*isLatheMachine)() = nullptr;
  void (*notePostFolder)(const char* folder) = nullptr;
  void (*writeFileLocRes)(int16_t kind, const char* name) = nullptr;
};
void SetStartPlaceholderHooks(const StartPlaceholderHooks& hooks);
const StartPlaceholderHooks& GetStartPlaceholderHooks();

// Resource editor: whether its module is there (false: program files open read-only), and its
// table of files (nothing until it exists).
bool IsResourceEditorAvailable();
void AddFormDesignerFile(int slot, int16_t refNum);
// Dialog pictures come from this file (kept; read by the dialog pictures once they exist).
void ZMKRegRefNumForDlogPicts(int16_t refNum);
int16_t ZMKGetRefNumForDlogPicts();

// Start-up steps run through the step registry (nothing while unregistered).
void ResetMachineList();
void ClearDefaultsCache();
void UpdateWizardDefaults();
void ConnectHolderDatabase();
void LoadXsltModule();
void RegisterShadowBodyCallbacks();
void RegisterToolHolderWinClose();
void InitHolderDefaultDims();
void ResetSaveVersionSettings(int16_t format, int16_t partVersion, int16_t minVersion);

// The screen's resolution in dots per inch: the X screen's while the X window is open, else the
// headless device's 96 by 96.
void ScreenRes(int16_t* h, int16_t* v);

// Post folder: the default post file's path (empty: none), the remembered location of a kind
// (the folder of its 'floc' record: the part's, the user's, then the defaults file's; empty
// when none is known), the machine kind, and where the folder is noted. WriteFileLocRes
// remembers the post file's name in the part (when one is open) and the user preferences. The
// post file itself goes to the plug-in interface's part-information setter (field 15).
std::string qv_GetDefPostFilename();
std::string GetFileLoc(int16_t kind, bool partFile);
bool IsLatheMachine();
void NotePostFolder(const char* folder);
void SetPostFolderPath(const char* folder);
void WriteFileLocRes(int16_t kind, const char* name);
