/*
 * Remembers folders and file names as fixed-size records in resource files, and holds the
 * process's last folder in memory between choosers. GetFileLoc is the common reader: the
 * working-directory, name, dialog-folder and program-file functions build on it and add their own
 * fallbacks. WriteFileLocRes takes its folder from the shared last-folder state, not from an
 * argument, so that state must be set before a write; SaveFileLoc sets it briefly and puts it
 * back. The two option records at the end share a simpler form, three little-endian 32-bit values
 * in 12 bytes.
 */
#include "document/partio/file_locations.h"

#include "document/partio/autosave_state.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const ResType kFloc = FourCC("floc");
const ResType kTran = FourCC("TRAN");

// A drive of -1 alone means that no folder was taken. The path can be filled while the drive is
// still -1, because SetLastFolderPath leaves the drive as it is; WriteFileLocRes then still uses
// the current directory.
struct LastFolder {
  char path[512] = {};
  int16_t drive = -1;
};
LastFolder gLast;
PartProgramFile gProgram{};
bool gPostFileChosen = false;
Str255 gNameBuffer = {};

bool IsDirectory(const char* path) {
  struct stat st{};
  return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Built byte by byte, so neither alignment nor host byte order matters: 01 02 00 00 reads as 513.
int32_t Get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}
void Put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// Copies a stored record out, bounding the folder and the name by their fields.
void DecodeFileLoc(const uint8_t* p, trFileLoc* out) {
  out->drive = Get32(p);
  std::memcpy(out->folder, p + 4, sizeof out->folder);
  // A stored folder that fills all 512 bytes has no terminator of its own.
  out->folder[sizeof out->folder - 1] = 0;
  std::memcpy(out->name, p + 516, sizeof out->name);
}

// Whole fields are copied, including the bytes behind the texts, so callers start from a zeroed
// record. The target needs 772 bytes: 4 + 512 + 256.
void EncodeFileLoc(const trFileLoc& loc, uint8_t* p) {
  Put32(p, loc.drive);
  std::memcpy(p + 4, loc.folder, sizeof loc.folder);
  std::memcpy(p + 516, loc.name, sizeof loc.name);
}

// Adds a 12-byte record of three 32-bit little-endian values, unnamed; null when refused.
Handle AddTriple(int16_t file, ResType type, int16_t id, int32_t a, int32_t b, int32_t c) {
  uint8_t bytes[12];
  Put32(bytes, a);
  Put32(bytes + 4, b);
  Put32(bytes + 8, c);
  Handle h = nullptr;
  if (PtrToHand(bytes, &h, 12) != noErr) return nullptr;
  if (AddResToFile(h, file, type, id, "") != noErr) {
    // Until the add succeeds the handle belongs to this function; afterwards it belongs to the
    // resource file and callers must not dispose of it.
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

void CurrentFolder(char* out, size_t size) {
  if (!OSKGetCurrentDirectory(out, size)) {
    *out = 0;
    return;
  }
  const size_t n = std::strlen(out);
  // The slash needs room for itself and the NUL. With 512 bytes, a path of 510 characters still
  // gets one and a path of 511 stays without.
  if (n > 0 && out[n - 1] != '/' && n + 1 < size) {
    out[n] = '/';
    out[n + 1] = 0;
  }
}

}  // namespace

OSErr GetFileLoc(int16_t resFile, int16_t slot, trFileLoc* out) {
  if (resFile < 1) return kFileLocAbsent;
  Handle h = nullptr;
  OSErr err = GetResFromFile(resFile, kFloc, slot, true, &h);
  if (err != noErr || !h) return err != noErr ? err : kFileLocAbsent;
  // A longer record passes here and only its first 772 bytes are read, whereas WriteFileLocRes
  // replaces any record that is not exactly that size.
  if (!*h || GetHandleSize(h) < Size(sizeof(trFileLoc))) return kFileLocAbsent;
  trFileLoc loc{};
  DecodeFileLoc(reinterpret_cast<const uint8_t*>(*h), &loc);
  // Filled before the folder is tested, so a caller that zeroed its record can tell a vanished
  // folder (path present) from a missing slot (path empty).
  if (out) *out = loc;
  return IsDirectory(loc.folder) ? noErr : kFileLocAbsent;
}

bool GetFileLocWD(int16_t slot, int16_t* wd, int16_t resFile) {
  if (resFile == -1) resFile = refnums.userDefaultsRefNum;
  trFileLoc loc{};
  if (GetFileLoc(resFile, slot, &loc) != noErr) return false;
  const int16_t n = zmk_storeWD(loc.folder);
  if (n <= 0) return false;
  if (wd) *wd = n;
  return true;
}

// A slot in the part whose folder no longer exists also falls through to the preferences.
bool GetFileLocWDAny(int16_t slot, int16_t* wd) {
  return GetFileLocWD(slot, wd, refnums.docRefNum) ||
         GetFileLocWD(slot, wd, refnums.userDefaultsRefNum);
}

const uint8_t* GetFileLocName(int16_t slot) {
  trFileLoc loc{};
  gNameBuffer[0] = 0;
  // The name is handed out whether or not its folder is still there.
  const OSErr err = GetFileLoc(refnums.userDefaultsRefNum, slot, &loc);
  if (err == noErr || (err == kFileLocAbsent && loc.folder[0])) std::memcpy(gNameBuffer, loc.name, 256);
  return gNameBuffer;
}

void WriteFileLocRes(int16_t resFile, int16_t slot, ConstStr255Param name) {
  if (IsHiddenSave() || resFile < 1) return;
  trFileLoc loc{};
  if (gLast.drive == -1) {
    loc.drive = OSKGetCurrentDisk();
    CurrentFolder(loc.folder, sizeof loc.folder);
  } else {
    loc.drive = gLast.drive;
    std::memcpy(loc.folder, gLast.path, sizeof loc.folder);
    loc.folder[sizeof loc.folder - 1] = 0;
  }
  // Copies the count byte and the characters; the rest of the field stays zero.
  if (name) std::memcpy(loc.name, name, size_t(name[0]) + 1);

  Handle h = nullptr;
  GetResFromFile(resFile, kFloc, slot, true, &h);
  if (h && GetHandleSize(h) != Size(sizeof(trFileLoc))) {
    // A record of another size is replaced by one of the current layout.
    RemoveResHandle(h, false);
    h = nullptr;
  }
  if (!h) {
    h = NewHandleClear(Size(sizeof(trFileLoc)));
    if (!h) return;
    if (AddResToFile(h, resFile, kFloc, slot, "") != noErr) {
      DisposeHandle(h);
      return;
    }
  }
  EncodeFileLoc(loc, reinterpret_cast<uint8_t*>(*h));
  // Marked as changed before it becomes purgeable, so the new bytes are not dropped as an
  // unmodified copy. The file itself is not updated here.
  ChangedResource(h);
  HPurge(h);
}

void SaveFileLoc(int16_t resFile, int16_t slot, const char* folder, const char* name) {
  const LastFolder saved = gLast;
  char savedDir[kZmkPathMax];
  CurrentFolder(savedDir, sizeof savedDir);
  // Without a folder the write uses the last folder as it stands, or the current directory when
  // none was taken.
  if (folder && *folder) {
    OSKSetCurrentDirectory(folder);
    RememberCurrentFolder();
  }
  Str255 counted = {};
  const size_t n = std::min<size_t>(name ? std::strlen(name) : 0, 255);
  counted[0] = uint8_t(n);
  if (n) std::memcpy(counted + 1, name, n);
  WriteFileLocRes(resFile, slot, counted);
  gLast = saved;
  if (*savedDir) OSKSetCurrentDirectory(savedDir);
}

void SetDialogFolderDefault() {
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(6, folder, int32_t(sizeof folder)) != 0) GetCatFolderPath(folder, sizeof folder);
  // The directory changes first because the disk number on the next line is read from it.
  OSKSetCurrentDirectory(folder);
  zmk_set_sf_dir(OSKGetCurrentDisk(), folder);
}

OSErr SetDialogFolderFromFileLoc(int16_t resFile, int16_t slot) {
  trFileLoc loc{};
  const OSErr err = GetFileLoc(resFile, slot, &loc);
  if (err != noErr) {
    SetDialogFolderDefault();
    return err;
  }
  zmk_set_sf_dir(int16_t(loc.drive), loc.folder);
  return noErr;
}

void RememberCurrentFolder() {
  CurrentFolder(gLast.path, sizeof gLast.path);
  gLast.drive = OSKGetCurrentDisk();
}

void SetLastFolderPath(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  // 511 characters fit with their NUL and are kept whole; 512 become 510.
  const size_t keep = n >= 512 ? 510 : n;
  std::memcpy(gLast.path, text, keep);
  gLast.path[keep] = 0;
}

void SetLastFolder(const char* path, int16_t drive) {
  SetLastFolderPath(path);
  gLast.drive = drive;
}

const char* GetLastFolderPath() { return gLast.path; }
int16_t GetLastFolderDrive() { return gLast.drive; }
void ForgetLastFolder() { gLast = LastFolder{}; }

// ---- The part's NC program file -----------------------------------------------------------------

PartProgramFile& GetPartProgramFile() { return gProgram; }
bool GetPostFileChosen() { return gPostFileChosen; }
void SetPostFileChosen(bool chosen) { gPostFileChosen = chosen; }
// The program file's name, folder number and loaded flag stay until LoadPartProgramFile runs
// again.
void ClearPartFileFlags() {
  gPostFileChosen = false;
  gProgram.known = false;
}

void LoadPartProgramFile() {
  trFileLoc loc{};
  if (GetFileLoc(refnums.docRefNum, kProgramFileSlot, &loc) == noErr && loc.name[0]) {
    std::memcpy(gProgram.name, loc.name, sizeof gProgram.name);
    loc.folder[260] = 0;  // the NC transfer window keeps a 260-character folder
    gProgram.wd = zmk_storeWD(loc.folder);
    gProgram.loaded = true;
    // Tested again because the cut above can leave a path that names no folder; the file is then
    // loaded but not known.
    gProgram.known = IsDirectory(loc.folder) && loc.name[0] != 0;
    return;
  }
  // The folder number keeps its earlier value here, so it means something only while loaded is
  // true.
  gProgram.name[0] = 0;
  gProgram.loaded = false;
  gProgram.known = false;
}

// ---- 'prcp' ---------------------------------------------------------------------------------------

ProcessOpenOptions DecodeProcessOpenOptions(const uint8_t* bytes, size_t size) {
  // Only the first byte selects the layout. The values 2, 5, 1 in 12 bytes give {2, 5, 1}; a first
  // byte of 1 with only 12 bytes gives the defaults.
  if (bytes && size >= 12 && bytes[0] == 2) return {2, Get32(bytes + 4), Get32(bytes + 8)};
  // The older, longer layout kept option 1 at byte 16 and had no option 2.
  if (bytes && size >= 20 && bytes[0] == 1) return {2, Get32(bytes + 16), 0};
  return {2, 0, 0};
}

void LoadProcessOpenOptions(ProcessOpenOptions* out, ResType type) {
  if (!out) return;
  Handle h = nullptr;
  if (GetResFromFile(refnums.defaultRefNum, type, 1, true, &h) == noErr && h && *h)
    *out = DecodeProcessOpenOptions(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  else
    *out = {2, 0, 0};
}

void StoreProcessOpenOptions(const ProcessOpenOptions& options, ResType type) {
  const int16_t file = refnums.defaultRefNum;
  if (file < 1) return;
  Handle h = nullptr;
  GetResFromFile(file, type, 1, true, &h);
  if (h && *h && GetHandleSize(h) == 12 && Get32(reinterpret_cast<uint8_t*>(*h)) == 2) {
    auto* p = reinterpret_cast<uint8_t*>(*h);
    Put32(p + 4, options.option1);
    Put32(p + 8, options.option2);
  } else {
    // The old record goes first, so that the new one does not share its type and id.
    if (h) RemoveResHandle(h, false);
    h = AddTriple(file, type, 1, 2, options.option1, options.option2);
    if (!h) return;
  }
  ChangedResource(h);
  HPurge(h);
}

// ---- 'TRAN' ---------------------------------------------------------------------------------------

void LoadReaderChoice(ReaderChoice* choice) {
  const int16_t file = refnums.userDefaultsRefNum;
  if (!choice || file < 1) return;
  Handle h = nullptr;
  GetResFromFile(file, kTran, 0, true, &h);
  if (h && *h && GetHandleSize(h) == 12) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    choice->stepReader = Get32(p + 4);
    choice->catiaV5Reader = Get32(p + 8);
    return;
  }
  // A record of another size is rewritten from the caller's values.
  DeleteAllResOfType(file, kTran, false);
  if (AddTriple(file, kTran, 0, choice->format, choice->stepReader, choice->catiaV5Reader))
    UpdateResFile(file);
}

void LoadTranslationPrefs(int32_t* first, int32_t* second) {
  int32_t a = 0, b = 0;
  const int16_t file = refnums.userDefaultsRefNum;
  if (file >= 1) {
    Handle h = nullptr;
    GetResFromFile(file, kTran, 0, true, &h);
    if (h && *h && GetHandleSize(h) == 12) {
      const auto* p = reinterpret_cast<const uint8_t*>(*h);
      // The two tests differ for values other than 0 and 1: a stored pair 2, 2 reads as 0, 1.
      a = Get32(p + 4) == 1 ? 1 : 0;
      b = Get32(p + 8) == 0 ? 0 : 1;
    } else {
      DeleteAllResOfType(file, kTran, false);
      if (AddTriple(file, kTran, 0, 1, 0, 0)) UpdateResFile(file);
    }
  }
  if (first) *first = a;
  if (second) *second = b;
}

void SaveTranslationPrefs(int32_t first, int32_t second) {
  // The leading 1 is not stored, since StoreReaderChoice leaves the first four bytes alone.
  ReaderChoice c{1, first, second};
  StoreReaderChoice(c);
}

void StoreReaderChoice(const ReaderChoice& choice) {
  Handle h = nullptr;
  GetResFromFile(refnums.userDefaultsRefNum, kTran, 0, true, &h);
  // No record is created here, so without a 12-byte one the choice is dropped; LoadReaderChoice
  // and LoadTranslationPrefs are what make it.
  if (!h || !*h || GetHandleSize(h) != 12) return;
  auto* p = reinterpret_cast<uint8_t*>(*h);
  Put32(p + 4, choice.stepReader);
  Put32(p + 8, choice.catiaV5Reader);
  ChangedResource(h);
}
