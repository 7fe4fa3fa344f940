#pragma once
// Opening a part file into a working copy and writing the open part back.
//
// Reading never works on the part file in place: the file is read into memory and judged
// whole (document/part_reader.h); only a file that may be opened has its resource part copied
// into the working copy "__TEMP__.RSC" in the run's working folder, which is upgraded to the
// current part version and stays open as the part's resource file (`refnums.docRefNum`).
// Old formats are rewritten into the current one in memory first; the part file is never
// changed by opening it.
//
// Writing never overwrites the part file in place: the whole new file is written under the
// temporary name (".ZOOB") in the part's own folder, synced, checked, and then one rename
// replaces the part file. Any failure leaves the old part file exactly as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "document/part_file.h"
#include "platform/types.h"

// The open part. One part is open at a time (`rPart`).
struct trPart {
  uint16_t volume = 0;         // working-directory number of the part file's folder
  uint8_t open = 0;            // non-zero while a part is open
  uint8_t changed = 0;         // unsaved changes; set by reading exactly when converted or upgraded
  uint8_t readOnly = 0;        // the part file could only be opened for reading
  uint8_t unused = 0;
  Str255 fileName = {};        // counted: the part file's name without its folder
  char legacyComment[256] = {};  // zero-terminated comment of formats 0 to 5
  trPartInfo info{};
};

extern trPart rPart;
// The part comment and the programmer notes of the open part.
extern std::u16string gPartComment;
extern std::u16string gPartNotes;

constexpr const char* kWorkingResFileName = "__TEMP__.RSC";
constexpr const char* kRewrittenPartFileName = "__TMP2__.RSC";
constexpr const char* kFreeSpaceProbeName = "__xxxx__";
constexpr int32_t kPartWriteOverhead = 27362;  // bytes a save needs beyond the resource estimate

// Calls into layers above the document and into subsystems that come later. Each null entry
// gives the neutral answer (see docs/pending.md).
struct PartIoHooks {
  // The transfer-device mode's read-only flag: parts are then opened for reading only. Unset:
  // the flag of services/transfer_device.h.
  bool (*transferReadOnly)() = nullptr;
  // Stands in for the upgrade ladder (UpgradePartVersion) when set: brings the working copy
  // (closed, in the working folder) from the file's part version to the current one; true when
  // it upgraded anything; clears ok when it cannot.
  bool (*upgradePartVersion)(int16_t fileVersion, bool& ok, trPart& part,
                             bool hasSolidData) = nullptr;
  // The open part's machine-definition file name, written into the file.
  std::string (*partMtkFileName)() = nullptr;
  // Starts a new empty solid database (a part without solid data, solids asked for).
  void (*newSolidDatabase)() = nullptr;
  // The file layer's fault seam: a non-zero answer fails the write of that file with it, as a
  // full disk or an I/O error would (tests; root ignores read-only folders).
  OSErr (*writeFault)(const char* path) = nullptr;
};
void SetPartIoHooks(const PartIoHooks& hooks);
const PartIoHooks& GetPartIoHooks();

// The full path of the part record's file, "" when its folder is not known.
std::string PartFilePath(const trPart& part);
// Sets the part record's folder and name from a full path; false when it has no name or its
// folder cannot be registered.
bool SetPartFilePath(trPart& part, const char* path);
// The temporary name of a save: everything from the last "." replaced by ".ZOOB", or ".ZOOB"
// appended to a name without a ".".
std::string PartTempFileName(const std::string& fileName);

// Reads the part file the record names into the record, the comment, the notes and (asked)
// the preview and solids; leaves the upgraded working copy open as the part's resource file.
// False after an alert when the file cannot be read; the record and the open part are then as
// they were.
bool ReadPartFile(trPart& part, bool loadPreview, bool loadSolids, bool lockOrWarn,
                  bool readOnly);

// Writes the open part (working copy, solids, comment, notes, machine file name, preview,
// trailer) to the file the record names, in the format and part version that
// GetPartFormatVersion and GetCurrentPartVersion give now. False after an alert; the old part
// file is then as it was.
bool WritePartFile(trPart& part, bool withPreview, bool withSolids, int32_t solidSaveFlag,
                   int32_t solidSaveArgument, bool relock);

// Closes and deletes the working copy of the open part, releases the part file, clears the
// preview-made flag and empties the record (what closing the part does to the files).
void ClosePartFile(trPart& part);

// The trailer block and the whole-file check of an open file reference (file manager).
bool ReadPartInfo(int16_t fileRef, int16_t& kind, int8_t& formatVersion, int16_t& partVersion,
                  trPartInfo& info);
bool IsValidPartFile(int16_t fileRef);

// Working files and file helpers.
// Creates an empty "__TEMP__.RSC" in the working folder (an old one is deleted first). noErr,
// or the error after the alert "Error creating resource file".
OSErr CreateWorkingResFile();
// Closes the working copy when it is the open part's resource file and deletes it.
void DisposeWorkingResFile();
// Bytes a resource file will need when written: 4,126 + 12 per type + 20 per resource + the
// size of every resource.
int64_t EstimateResFileSize(int16_t resFile);
// True when `bytes` can be reserved in the folder: a probe file "__xxxx__" is made, the bytes
// reserved in it, and the probe deleted.
bool HasFreeSpace(const char* folder, int64_t bytes);
// The same probe with its cause: 0 when the bytes can be reserved, else the error number (ENOSPC
// or EDQUOT for a full disk, EROFS, EACCES or EPERM when the folder refuses the write, ...).
int ProbeFreeSpace(const char* folder, int64_t bytes);
// Copies every resource of `from` (type, id, name, attributes and data) into the resource
// file at `path`, which is created anew (an old file of that name is deleted). noErr or the
// first error; a failed copy deletes the file.
OSErr CreateResFileCopy(const char* path, int16_t from);

// The part file lock: the file stays open for appending with an exclusive lock, so other
// programs that honour locks do not write it while the part is open.
bool LockPartFile(const trPart& part);
void UnlockPartFile();
bool IsPartFileLocked();

// The whole-file writer used by a save and by the rewrite of an old file: the resources of
// `resFile` copied into a fresh resource file at `scratchPath`, then the blocks and the trailer
// of the given format (6, or an older one 2 to 5 while saving as an older version). False with
// a message; the scratch file is then deleted.
bool ComposePartFile(int16_t resFile, const char* scratchPath, const PartFileContent& content,
                     int8_t formatVersion, int16_t partVersion, std::vector<uint8_t>& out,
                     std::string* error);

