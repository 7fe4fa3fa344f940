#pragma once
// The resource and settings files a run opens, the working copies of the user's settings, the
// run's working folders and the instance information file.
//
// Settings are never edited in place: "sysdef.rsc", "user_prefs.rsc" and the defaults file are
// copied into the run's working folder at start, opened there read-write, and copied back and
// deleted at exit. Each run's working folder holds a lock file that stays locked (flock) for the
// life of the process, so a run never removes the working folder of another running instance.
#include "document/part_file.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

// Slots of the program's table of resource files (-1 in a slot that is not open).
enum ProgramFileSlot : int {
  kLanguageFileSlot = 0,      // ".LOC", 'jver' 0 first byte '2'
  kWizardFileSlot = 2,        // ".QWZ", 'wver' 0 first byte 1
  kPromptFileSlot = 3,        // named by item 1 of 'STR#' 128
  kFlavourFileSlot = 4,       // ".FLV", 'fver' 0 first byte 26
  kExchangeFileSlot = 5,      // ".XCH", 'ever' 0 first byte 17
  kStatusPromptFileSlot = 6,  // named by item 2 of 'STR#' 128
  kTooltipFileSlot = 7,       // named by item 3 of 'STR#' 128
  kImagesFileSlot = 8,        // "images.rsc"
  kBranchesFileSlot = 9,      // "branches.rsc"
  kProgramFileSlotCount = 10,
};

// The reference open in a slot (-1: none, or a slot out of range) and whether it was opened
// read-write.
int16_t GetProgramFileRef(int slot);
bool IsProgramFileWritable(int slot);
// The option file (".OPT", read-only), -1 when none was found.
int16_t GetOptionFileRef();
// Whether a flavour file was found at start (the start-up machine check reads it).
bool WasFlavourFileFound();

// Opens every resource file of the run, in order, and prepares the working copies. False only
// when no usable language file exists (after its alert): start-up fails then.
bool OpenResourceFiles();

// Version checks of the current resource file: the first byte of 'jver'/'wver'/'fver'/'ever' 0.
bool CheckLanguageVersion();
bool CheckWizardVersion();
bool CheckFlavourVersion();
bool CheckExchangeVersion();

// Settings files "sysdef.rsc" and "user_prefs.rsc". At start: (working folder, user folder,
// false); at exit with the folders swapped and true. Folders are working-directory numbers.
void OpenPrefsFiles(int16_t toVol, int16_t fromVol, bool exit);
// Closes `ref` (when open) and copies `name` from `fromVol` over the file in `toVol`.
void CopySettingsFile(int16_t ref, const char* name, int16_t toVol, int16_t fromVol);
// Opens `name` read-write in `openVol`; when it does not exist, creates an empty resource file
// of that name in `createVol` and returns -1.
int16_t OpenOrCreateSettingsFile(const char* name, int16_t openVol, int16_t createVol);

// The defaults file (item 4 of 'STR#' 128), table files, protocol files and databases; the
// same direction rule as OpenPrefsFiles.
void OpenDefaultsFiles(int16_t toVol, int16_t fromVol, bool exit);
void SeedTableFiles(int16_t userVol, int16_t globalVol);
void CopyTableFiles(int16_t toVol, int16_t fromVol);
void CopyProtocolFiles(int16_t toVol, int16_t fromVol);
void SeedPluginSetup(int16_t userVol);

// Closes the working copies of the settings and defaults files (writing them first) and marks
// them not open.
void CloseWorkingCopies();
// The exit direction in one call (shutdown and the out-of-memory end): closes the working
// copies and copies them, the table files and the protocol files back to the user folders.
// Secondary instances copy nothing back. Does not remove the working folders.
void CopyBackWorkingCopies();

// Removes the "_Temp/<n>" working folders under `folder` whose lock is not held (left by runs
// that ended), and those without a lock file. Files lying directly in "_Temp" stay. Nothing for
// the program folder.
void CleanTempFolder(int16_t folder);
// At exit: deletes every file of the working folder, makes `other` current and removes the
// working folder (not when either is the program folder). True when it was removed.
bool RemoveWorkingFolder(int16_t working, int16_t other);
// True when another running instance holds the lock of its working folder.
bool IsOtherInstanceRunning();
// Creates (when missing) and locks the lock file of this run's working folder (codes 8 and 9);
// called by OpenResourceFiles when it registers the working folders. False when it cannot.
bool LockWorkingFolder();
// The folder under which the runs' "_Temp" working folders lie, ending in '/'.
void GetWorkingFoldersBase(char* out, size_t size);

// Writes "lumenar.inf" (nine lines) into the folder of code 7.
void WriteInstanceInfo();

// The default part information record 'PART' 0 of the defaults file is the part file's
// trPartInfo (document/part_file.h), 211 bytes little-endian.
constexpr size_t kPartInfoSize = sizeof(trPartInfo);

// Makes sure 'PART' 0 exists in the defaults file with 211 bytes and a known machine kind, and
// copies it into the part-information globals. Runs once per process.
bool EnsureDefaultPartInfo();
// The part-information defaults kept for the run (all 211 bytes; valid after
// EnsureDefaultPartInfo).
const trPartInfo& GetDefaultPartInfo();
// After the defaults store wiped 'PART': makes the factory record again and takes its values.
void InitPartDefaultsRes();
// The work-from-solids preference (the switch at +170 and the four tolerances after it) written
// into 'PART' 0 and the run's copy, the record marked changed so the defaults file keeps it for
// the next run. False when the defaults file is not open.
bool StoreDefaultWorkFromSolids(uint8_t mode, const double values[4]);

// Notes the folder of the default post file as the post folder.
void InitPostFolder();
// The default post location: the program folder until the prompt file is open, then "Post"
// inside it.
const char* GetDefaultPostLocation();

// Closes the program's resource files (every slot and the option file) and marks them not open.
void CloseProgramResourceFiles();

// Forgets every file reference and the once-per-process flags (tests, and a new start in the
// same process).
void ResetStartFilesState();
