#pragma once
// File dialogs and file filters. Every file chooser goes through the file-dialog module
// ("PartExchange.so" in the program folder), loaded once at start-up and reached through its
// entries; the program hands it a name-validation hook, a position hook and a part-information
// hook. Without the module the choosers say "SYSTEM ERROR: PLEASE RE-INSTALL" and the Open
// command falls back to the toolbox's own dialog.
//
// Filter lists are pairs (display text, pattern) each followed by a separator, then a final
// NUL: the separator is '|' for the module's entries and NUL for the toolbox's own dialog.
#include "document/partio/part_exchange_abi.h"
#include "platform/types.h"

#include <cstdint>
#include <string>

constexpr const char* kFileDialogModuleName = "PartExchange.so";
constexpr const char* kReinstallMessage = "SYSTEM ERROR: PLEASE RE-INSTALL";

// ---- The module ---------------------------------------------------------------------------------

// Loads the module from the program folder and keeps its five entries when "DoSaveAs",
// "DoBrowse" and "DoOpenBasic" are all there and none was kept before: 0, else -1 (nothing
// kept). The path form loads a module from elsewhere (tests).
int32_t LoadFileDialogModule();
int32_t LoadFileDialogModuleFrom(const char* path);
void UnloadFileDialogModule();
// The program's drawn dialogs (they lie above this layer; app/ hands them over at start-up).
// The table is kept and given to the module now when one is loaded, else right after the next
// load; a table of nulls takes the host back. A module without "SetDialogHost" keeps its
// queue-only dialogs.
void SetFileDialogHost(const KvDialogHost& host);

struct FileDialogEntries {
  KvDoSaveAsProc doSaveAs = nullptr;
  KvDoBrowseProc doBrowse = nullptr;
  KvDoOpenBasicProc doOpenBasic = nullptr;
  KvDoOpenKVXProc doOpenKVX = nullptr;
  KvDoOpenPRCProc doOpenPRC = nullptr;
};
const FileDialogEntries& GetFileDialogEntries();

// The headless module's answer queue (nothing when the module has no queue).
void QueueFileDialogModuleAnswer(int32_t kind, const char* folder, const char* name,
                                 int32_t filterIndex = 0);
void ClearFileDialogModuleAnswers();
// The last refusal of a validation hook as the module showed it; false when none.
bool GetFileDialogModuleRefusal(std::string& title, std::string& message);

// ---- Filter lists -------------------------------------------------------------------------------

// Appends "name (pattern)" and the pattern, each followed by the separator. The pattern is
// "*.piece" for every piece of the extension list (split at blanks, commas and semicolons),
// joined by ';'; without splitting only the first piece is used. Names and lists are cut to
// 255 characters.
void AppendFilterEntry(std::string& list, const char* name, const char* extensions, bool split,
                       char separator);
void AppendFilterPair(std::string& list, const char* display, const char* pattern, char separator);
void FinishFilterList(std::string& list);  // the final NUL
// True when a piece of the list equals the extension, case ignored.
bool ExtensionInList(const char* extension, const char* list);

// ---- Import and export filters that plug-ins register -------------------------------------------

using ImportFilterProc = int32_t (*)(const char* path);
using ImportFilterTestProc = int32_t (*)(const char* path);
using ExportFilterProc = int32_t (*)(const char* path);

void AddImportFilterEntry(const char* name, const char* extensions, ImportFilterProc proc,
                          int32_t kind = -1, ImportFilterTestProc test = nullptr,
                          int32_t newPart = 1);
void AddExportFilterEntry(const char* name, const char* extensions, ExportFilterProc proc);
int32_t GetImportFilterEntry(int32_t index, char* name, char* extensions, ImportFilterProc* proc);
int32_t GetImportFilterTest(int32_t index, ImportFilterTestProc* test);
int32_t GetImportFilterCount(int32_t* count);
int32_t GetImportFilterKind(int32_t index);
int32_t ImportFilterCreatesPart(int32_t index);
int32_t GetExportFilter(int32_t index, char* name, char* extensions, ExportFilterProc* proc);
// Raises file-I/O events 6 and 7 around the filter's procedure.
int32_t RunImportFilter(int32_t index, ConstStr255Param name, int16_t folder);
int32_t RunExportFilter(int32_t index, ConstStr255Param name, int16_t folder);
// Appends every import filter; *preselect becomes the position (firstIndex + n + 1) of the last
// filter whose extensions hold lastExtension (and whose test, when it has one, accepts the
// last file).
void AppendImportFilters(std::string& list, int32_t* preselect, const char* lastPath,
                         const char* lastExtension, int32_t firstIndex, char separator);
void AppendExportFilters(std::string& list, char separator);
void ClearFileFilters();  // tests

// ---- Hooks handed to the module -------------------------------------------------------------------

extern "C" {
// New and Save As: the chosen path is accepted when it can be written (the file when it exists,
// else its folder), probed without creating or deleting anything; the open part's own path is
// accepted unless the part is read-only.
int32_t ValidateSaveAsTarget(const char* folder, const char* name, char* title, char* message);
// Save a Copy: the open part's own path is refused; another path as above.
int32_t ValidateCopyTarget(const char* folder, const char* name, char* title, char* message);
// Dialog positions in "UIState.dat" of the user folder, by the dialog's title.
int32_t DialogPositionHook(const char* dialogTitle, int32_t* position, int32_t load);
// The open dialog's part pane: material group, material, sub-key and a version note.
int32_t ReadPartInfoForDialog(const char* folder, const char* name, char* text1, char* text2,
                              char* text3, char* note);
}

// True when the path can be written: the file when it exists, else its folder.
bool CanWriteTarget(const std::string& path);

// ---- Choosers ---------------------------------------------------------------------------------------

// The common chooser: the dialogs' default folder and the start folder from the slot of the
// file, the offered name (null: the slot's own), the save ("DoSaveAs", with the validation hook)
// or open ("DoOpenBasic") entry; on success the chosen folder is taken (TakeChosenFolder), the
// filter index and name handed out and the folder's number returned. 0 when nothing was chosen
// (the module's absence is said: "SYSTEM ERROR: PLEASE RE-INSTALL"). The slot is not rewritten.
// A script's queued answer ("the next file dialog", the toolbox's queue) handed to the module's
// dialog before a caller shows it itself; the choosers here do it on their own.
void TakeScriptFileDialogAnswer();
int16_t RunFileChooser(bool save, int16_t resFile, int16_t slot, const std::string& title,
                       const std::string& filters, const char* defaultName,
                       KvValidateNameProc validate, int32_t* filterIndex, Str255 name);
// The open chooser that also shows two options for the user to change ("DoOpenPRC"): as the
// open form of RunFileChooser, the options handed in and out.
int16_t RunOptionsFileChooser(int16_t resFile, int16_t slot, const std::string& title,
                              const std::string& filters, const char* defaultName,
                              int32_t* option1, int32_t* option2, int32_t* filterIndex,
                              Str255 name);

// Folder chooser for a folder-only slot (title text 60 for slot 16, else 61): starts in the
// slot's folder of the file (-1: the user preferences), else the default folder; on success
// the folder becomes the current and last folder and the slot is rewritten with no name.
bool BrowseFolderForSlot(int16_t slot, uint8_t flag, int16_t resFile = -1);
// "DoBrowse" with flag 1; folder: 512 bytes in (start) and out (chosen). False when cancelled
// or when the module lacks the entry.
bool BrowseFolderDialog(const char* title, char* folder);
// The material database (slot 25): the chosen folder's number and name, -1 and an empty name
// when nothing was chosen.
int16_t ChooseMaterialDatabaseFile(Str255 name);
// The NC file to send over the serial line (slot 4): a part file, or with ncFile an NC file.
int16_t ChooseTransferSendFile(Str255 name, bool ncFile);
// The file to receive into (slot 5 when asked, else 3), remembered in the part and the user
// preferences; the part is marked changed.
int16_t ChooseTransferReceiveFile(Str255 name, bool useSlot5, bool ncFile);
// The NC file extension without its dot ("NCF" until the posting preferences exist).
std::string GetNCFileExtension();
// The options of a save for an older version: fifteen "%s (%s)" pairs of texts and ".ekvx".
void BuildSaveCopyOptions(std::string& list, char separator);
// The current folder's files whose names end in the extension ("*%s"): first true starts the
// search; false (and the search closed) after the last name.
bool FindFilesWithExtension(bool first, const char* extension, std::string& name);

// A chooser's common end: the chosen folder becomes the current directory and the last folder;
// its working-directory number is returned (0 when it cannot be registered).
int16_t TakeChosenFolder(const char* folder);
// The generic opener: the part file, or the importer for other kinds. 0 when opened.
int32_t OpenAnyFile(const char* path);
// The importer of foreign files as new parts (filled by the solids layer at start-up): -2 when
// it knows no kind for the file. Without one OpenAnyFile opens part files only.
using ForeignFileOpener = int32_t (*)(const char* path);
void SetForeignFileOpener(ForeignFileOpener opener);
// ---- The importer's built-in kinds in the Open dialog --------------------------------------------
// The importer lives above this layer and hands its kinds down at start-up. Unset, the Open
// dialog offers part files and the registered import filters only.
struct OpenDialogImportHooks {
  // The filter name and extension list of a built-in kind (0 to 9); false when the kind is not
  // offered on this system now.
  bool (*describeKind)(int32_t kind, std::string& name, std::string& extensions) = nullptr;
  // The chosen file of that kind opened as a new part made for it: the importer's result.
  int32_t (*openAsNew)(int32_t kind, ConstStr255Param name, int16_t folder) = nullptr;
};
void SetOpenDialogImportHooks(const OpenDialogImportHooks& hooks);
const OpenDialogImportHooks& GetOpenDialogImportHooks();

// The text after the last dot of a counted name (empty when none).
std::string GetFileExtension(ConstStr255Param name);
// The full path of a counted name in a working directory.
std::string MakeFilePath(ConstStr255Param name, int16_t folder);
