#pragma once
// Standard file dialogs of the toolbox layer: choose a file to open (SFPGetFile) or a name to
// save under (SFPPutFile). Each call takes the next answer queued with QueueFileDialogAnswer (a
// path, or cancel) first; with none queued the program's shown dialog answers when it can show
// (SetShownFileDialog), else the call cancels. The shown dialog lists every file; a chosen file
// of a type not asked for is refused as a queued one is. Every
// headless dialog is logged to stderr ("korvanex: file dialog: ...") and to a record tests read.
//
// A relative answer is taken inside the dialogs' default folder (zmk_set_sf_dir), or the current
// folder when none is set. The chosen folder is registered as a working directory; the reply
// names the file by that number and its name, as zmk_buildPath expects.
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <string>
#include <vector>

struct SFReply {
  bool good;        // false: cancelled (the other fields are then zero)
  OSType fType;     // the chosen file's type (open); 0 for a save
  int16_t vRefNum;  // working-directory number of the chosen folder
  Str255 fName;     // counted name of the file inside that folder
};

// A file's type: its stored type (GetFInfo) when it has one, else the type of its extension:
// the dot and up to three characters in capitals, padded with blanks (".TXT", ".C  ").
// A name without an extension has type 0.
OSType FileTypeOfName(const char* name);
OSType FileTypeOfFile(const char* path);

using ConstSFTypeListPtr = const OSType*;
using FileFilterProcPtr = bool (*)(const char* path);  // true hides the file (full path)
using DlgHookProcPtr = int16_t (*)(int16_t item, DialogPtr dialog);

// Lists the files whose type is one of typeList's numTypes entries (numTypes <= 0: every file)
// and that fileFilter does not hide. The hooks, the place and the dialog id only matter to a
// shown dialog.
void SFPGetFile(Point where, ConstStr255Param prompt, FileFilterProcPtr fileFilter,
                int16_t numTypes, ConstSFTypeListPtr typeList, DlgHookProcPtr dlgHook,
                SFReply* reply, int16_t dlgID, ModalFilterProcPtr filterProc);
// origName: the name offered at first (counted, may be null). The chosen folder must exist; the
// file need not.
void SFPPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                DlgHookProcPtr dlgHook, SFReply* reply, int16_t dlgID,
                ModalFilterProcPtr filterProc);

// The program's drawn dialog (it lies above this layer; the program sets it at start-up): asked
// when no answer is queued. False when it cannot show now (the call then cancels as headless);
// else the chosen full path in *path, empty when the user cancelled. Null removes it.
using ShownFileDialogProc = bool (*)(bool save, const char* prompt, const char* startFolder,
                                     const char* offeredName, std::string* path);
void SetShownFileDialog(ShownFileDialogProc proc);

// Headless answers, used in order. A path chooses that file (for a save, a folder path, ending
// in '/' or naming an existing folder, takes the offered name inside it); null cancels. An
// answer the dialog could not give (a missing file, a file of another type, a missing folder)
// cancels and says why in the log.
void QueueFileDialogAnswer(const char* path);
// The next queued answer, taken for a dialog that is shown another way (the file-dialog
// module's): false when none is queued; else `path` is the answer's full path (a relative one
// taken as above), empty for a cancel.
bool TakeQueuedFileDialogAnswer(std::string* path);

struct FileDialogRecord {
  bool save;           // SFPPutFile
  int16_t dialogID;
  std::string prompt;
  std::string chosen;  // the full path chosen, empty when cancelled
  bool good;
};
const std::vector<FileDialogRecord>& FileDialogLog();
void ClearFileDialogLog();  // forgets the record and the queued answers
