#pragma once
// Remembered file locations: every file chooser starts where the user last chose a file of its
// kind. A location is a 'floc' record (id = slot) in the user preferences file, the defaults
// file or the part's own resources. Beside them: the process's last folder, the part's NC
// program file, and two small option records ('prcp' for the process-file dialog, 'TRAN' for
// the choice of CAD reader modules).
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct trFileLoc {
  int32_t drive;     // the toolbox's current-disk number of the folder
  char folder[512];  // C string
  Str255 name;       // counted; empty for folder-only slots
};
#pragma pack(pop)
static_assert(sizeof(trFileLoc) == 772);

// Slots the document flows use.
constexpr int16_t kPartFileSlot = 1;
constexpr int16_t kMillPostSlot = 2;
constexpr int16_t kProgramFileSlot = 3;
constexpr int16_t kSavedCopySlot = 26;

constexpr OSErr kFileLocAbsent = -192;  // resNotFound

// Reads the slot of the resource file. -192 when there is none (or the record is shorter than
// 772 bytes); when the record's folder is gone the record is handed out and -192 returned.
OSErr GetFileLoc(int16_t resFile, int16_t slot, trFileLoc* out);
// The working-directory number of the slot's folder (resource file -1: the user preferences).
bool GetFileLocWD(int16_t slot, int16_t* wd, int16_t resFile = -1);
// The part's resources first, then the user preferences file.
bool GetFileLocWDAny(int16_t slot, int16_t* wd);
// The slot's file name in the user preferences file (counted; empty when absent). The buffer
// is the process's and changes at the next call.
const uint8_t* GetFileLocName(int16_t slot);
// Stores the last folder (or the current folder while none was taken) and the name into the
// slot, replacing a record of another size. Nothing during a hidden save or for a file < 1.
void WriteFileLocRes(int16_t resFile, int16_t slot, ConstStr255Param name);
// For callers with texts: the folder is the last folder for the duration of the write only.
void SaveFileLoc(int16_t resFile, int16_t slot, const char* folder, const char* name);
// Sets the file dialogs' default folder from the slot; when it cannot be read the default
// folder becomes the program's default (SetDialogFolderDefault) and the error is returned.
OSErr SetDialogFolderFromFileLoc(int16_t resFile, int16_t slot);
void SetDialogFolderDefault();

// The process's last folder: a path ending in '/' and a drive (-1 while none was taken).
void RememberCurrentFolder();
void SetLastFolderPath(const char* text);  // 512 characters or more are cut to 510
void SetLastFolder(const char* path, int16_t drive);
const char* GetLastFolderPath();
int16_t GetLastFolderDrive();
void ForgetLastFolder();  // tests and a new run

// The part's NC program file (slot 3 of the part's resources) and the two flags a new or
// opened part clears.
struct PartProgramFile {
  Str255 name;
  int16_t wd;
  bool loaded;
  bool known;  // the program-file-known flag
};
PartProgramFile& GetPartProgramFile();
void LoadPartProgramFile();
bool GetPostFileChosen();
void SetPostFileChosen(bool chosen);
void ClearPartFileFlags();  // both flags, as a new or opened part starts

// 'prcp' 1 of the defaults file: the process-file dialog's two options.
struct ProcessOpenOptions {
  int32_t format;  // 2
  int32_t option1;
  int32_t option2;
};
void LoadProcessOpenOptions(ProcessOpenOptions* out, ResType type);
void StoreProcessOpenOptions(const ProcessOpenOptions& options, ResType type);
// Decodes a stored record: format 2 copied (12 bytes or more), the old layout (first byte 1,
// 20 bytes or more) converted, anything else {2, 0, 0}.
ProcessOpenOptions DecodeProcessOpenOptions(const uint8_t* bytes, size_t size);

// 'TRAN' 0 of the user preferences file: the CAD reader choices.
struct ReaderChoice {
  int32_t format;  // written from the caller's value, never read back
  int32_t stepReader;
  int32_t catiaV5Reader;
};
void LoadReaderChoice(ReaderChoice* choice);
void StoreReaderChoice(const ReaderChoice& choice);
// The two reader choices as the preferences module exchanges them: a record that is not 12
// bytes is made again as (1, 0, 0) and both read 0; otherwise each is normalised as the import
// reads it (the first is 1 only when it holds 1, the second 0 only when it holds 0). Save sets
// the two values of an existing record only, and marks it changed.
void LoadTranslationPrefs(int32_t* first, int32_t* second);
void SaveTranslationPrefs(int32_t first, int32_t second);
