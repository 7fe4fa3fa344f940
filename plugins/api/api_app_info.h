#pragma once
// What plug-ins read of the program as a whole: the interface version, the culture of the
// interface, the folders of the folder table, the NC file of a flow, the default import filters
// and the constant-surface-speed spindle speed. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>
#include <string>
#include <vector>

// The three numbers of a version text ("12.5.1.3 64 Bit": 12, 5, 1): the number before the
// first "." (stepping back over digits), then up to two more after "." or blanks. False, with
// version untouched, when the text holds no "."; false too (zeros and the numbers read written)
// when fewer than two numbers are read.
bool ParseVersionText(const char* text, int32_t version[3]);

// What the application calls need of the shell: the dispatch of every waiting update and
// activate event, and the application's dispatch of one event (its answer: the loop should
// end). Unset: nothing to flush, nothing dispatched.
struct EventRecord;
struct ApiAppHooks {
  void (*processPendingUpdates)() = nullptr;
  bool (*dispatchEvent)(EventRecord* event) = nullptr;
};
void SetApiAppHooks(const ApiAppHooks& hooks);
const ApiAppHooks& GetApiAppHooks();

// Runs entry index of a command table as the user's command key would: a key-down event with
// the entry's key character (its first value) and the command key, the double-click interval
// as its time, at the current mouse position, through the application's event dispatch before
// the call returns. 0; -1 for a null table, an index outside the table, or no dispatch to run it
// through.
struct CmdTableEntry;
int32_t RunCommandTableEntry(const std::vector<CmdTableEntry>* table, int32_t index);

// The folders of codes 11, 12, 13 and 39 (services/folders.h's FolderCodeLookup): the remembered
// file locations of the user's preferences and the material file's folder.
int32_t ApiFolderCodeLookup(int32_t code, std::string* path);

extern "C" {
// Dispatches every waiting update and activate event and flushes the window layer; always 0.
int32_t qv_FlushPendingUpdates();
int32_t qv_GetAPIVersion(int32_t* version3);
int32_t qv_GetCultureName(char* text, int32_t size);
// The user's data folder (made when missing) with sub-folder (made when missing) and file name
// appended; -1 for a null path, or with the empty string for a folder that cannot be made or a
// path beyond 255 characters.
int32_t qv_GetAppSystemFilePath(const char* subFolder, const char* fileName, char* path256);
// The current machine definition's default post definition file and machine-simulation model
// file names; -1 (empty) when it names none.
int32_t qv_GetDefPostFilename(char* name256);
int32_t qv_GetDefMachSimModelFilename(char* name256);
// The open part's file path as the document keeps it (empty with none); always 0.
int32_t qv_GetFilePath(char* path256);
int32_t qv_GetFlowFileName(int32_t flow, char* name256);
int32_t qv_GetDefaultFileFilter(int32_t index, char* filter256, char* extension256);
int32_t qv_GetDefaultFileImportCount(int32_t* count);
int32_t qv_GetDefaultFileImportLabel(int32_t index, char* label);
}
