#pragma once
// The program's own file dialogs, drawn with the toolkit in window 20 (open, and the folder
// chooser), 21 (the save of a new part) and 22 (save as, save a copy), from 'DLOG'/'DITL' 6020,
// 6021 and 6022. The file-dialog module runs them through its host table when it has no queued
// answer and the host can show; the toolbox's own open and save dialogs run them too.
//
// What the dialog shows: the folder's path in a pop-up of the folder and its parents; a list of
// the folder's sub-folders (each marked with a trailing "/") and then its files that match the
// chosen filter's patterns, each group sorted by name without regard to case, names starting
// with "." left out; a folder that cannot be read lists nothing and says so. A double click on a
// folder enters it, on a file chooses it; a click on a file puts its name into the name field.
// A name holding "/" is a path, absolute or relative to the shown folder. Return presses the
// default button (Open or Save), Escape Cancel.
//
// A chosen folder longer than 511 characters or a name longer than 255 (what the module's
// buffers hold) is refused with a message and the dialog stays open: a cut path names another
// file. A save asks the validation hook (its refusal shown in a message box, the dialog stays)
// and asks before replacing an existing file (No keeps the dialog open).
//
// The open dialog with options ("DoOpenPRC") shows its two checks, the load options of a tool or
// process file: the tools' holders compared, and the file's tool numbers kept.
#include "document/partio/part_exchange_abi.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kFileOpenDlog = 6020, kFileNewDlog = 6021, kFileSaveDlog = 6022;
constexpr int16_t kFileFolderMenu = 6020, kFileFilterMenu = 6021;
// The dialogs' own texts (messages, questions, the option checks' titles) in the language file.
constexpr int16_t kFileDialogTexts = 6020;
constexpr size_t kDialogFolderMax = 511, kDialogNameMax = 255;

// The items of the three dialogs' 'DITL'.
enum FileDialogItem : int16_t {
  kFDChoose = 1,  // Open or Save: the default button
  kFDCancel = 2,
  kFDFolder = 3,  // the folder pop-up
  kFDList = 4,
  kFDNameLabel = 5,
  kFDName = 6,
  kFDFilterLabel = 7,
  kFDFilter = 8,
  kFDMessage = 9,  // "This folder cannot be read."
  kFDInfo1 = 10,   // the part pane: three texts and a note
  kFDInfo2 = 11,
  kFDInfo3 = 12,
  kFDInfoNote = 13,
  kFDOption1 = 14,
  kFDOption2 = 15,
  kFDNameFrame = 16,
};

enum class FileDialogKind { kOpen, kSave, kFolder };

// ---- What the dialog lists -------------------------------------------------------------------

struct FileDialogFilter {
  std::string display;
  std::string patterns;  // pieces split at ';', each with '*' and '?' wildcards
};
// A module filter list: display text and pattern, each followed by '|'.
std::vector<FileDialogFilter> ParseDialogFilters(const char* list);
// True when the name matches one of the ';' pieces, case ignored; an empty list matches all.
bool MatchesDialogPatterns(const std::string& name, const std::string& patterns);

struct DialogFolderEntry {
  std::string name;
  bool folder = false;
};
struct DialogFolderListing {
  std::vector<DialogFolderEntry> entries;  // sub-folders first, then the matching files
  bool readable = true;
};
DialogFolderListing ListDialogFolder(const std::string& folder, const std::string& patterns,
                                     bool foldersOnly);
// The folder and each of its parents up to "/", the folder first.
std::vector<std::string> DialogFolderParents(const std::string& folder);
// The folder and name a typed name stands for: a name holding '/' is a path (absolute, or
// relative to the shown folder), "." and ".." taken away. An empty name leaves name empty.
void ResolveDialogName(const std::string& shownFolder, const std::string& typed,
                       std::string* folder, std::string* name);
// Empty when the folder and name fit the module's buffers, else the message that says why not.
std::string DialogPathRefusal(const std::string& folder, const std::string& name);

// ---- The dialog --------------------------------------------------------------------------------

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  int16_t dlogId = kFileOpenDlog;
  std::string title;
  std::string folder;  // the start folder (empty: the current folder)
  std::string name;    // the offered name of a save
  std::vector<FileDialogFilter> filters;
  int32_t filterIndex = 1;  // from 1
  KvValidateNameProc validate = nullptr;
  KvDialogPositionProc position = nullptr;
  KvPartInfoProc partInfo = nullptr;  // the open dialog's part pane
  bool options = false;               // the two option checks
  int32_t option1 = 0, option2 = 0;
  std::string option1Label, option2Label;
};
struct FileDialogResult {
  bool chosen = false;
  std::string folder, name;
  int32_t filterIndex = 1;
  int32_t option1 = 0, option2 = 0;
};

// The dialog's modal loop over the event queue and the display back-end's live input: a press
// and release on a button, a click or double click in the list, a choice in a pop-up, typing in
// the name field, Return and Escape. Without a display back-end's pump, once the queued events
// are used up the dialog answers Cancel, as a headless dialog does. A dialog whose 'DLOG' cannot
// be made cancels and logs.
FileDialogResult RunFileDialog(const FileDialogRequest& request);

// What shows the screen while the dialog is open (the X back-end's present); null: nothing.
void SetFileDialogPresenter(void (*present)());
// The open dialog of the last RunFileDialog while it runs (window 20, 21 or 22), 0 when none:
// for the tests that click in it.
int16_t OpenFileDialogWindow();
// Called while the dialog waits with nothing queued (tests look at the dialog there and queue
// the next input); null: nothing.
void SetFileDialogIdleHook(void (*idle)(int16_t window));

// The module's host table over RunFileDialog, with the program's say whether dialogs can show
// (kept for ShowToolboxFileDialog too).
KvDialogHost DrawnFileDialogHost(int32_t (*canShow)());
// The toolbox's own open and save dialogs (platform/file_dialogs.h's SetShownFileDialog) over the
// same dialog, every file listed: false when dialogs cannot show now.
bool ShowToolboxFileDialog(bool save, const char* prompt, const char* startFolder, const char* offeredName,
                           std::string* path);
