// The open part's state and the application's named data as the program's own modules reach
// them: the changed flag, the hidden-save flag, the save dialogs' extra choices, the machining
// preferences, where the part believes it lives, the part set aside and brought back, the named
// byte blocks kept with the program's settings or with the part (also through the cache of the
// transfer-device mode) and the transfer-device flags.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display/viewports/viewport_manager.h"
#include "document/part_io.h"
#include "document/partio/autosave_state.h"
#include "document/partio/defaults_store.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "plugins/api/partinfo/part_pref_record.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/part_data_cache.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/transfer_device.h"

namespace {
// Gives modules access to the open part through a layer of checked calls that mostly answer with a
// qvi status. Nearly everything works on the shared part record rPart, so calls that need a part
// test PartOpen first. Setting a part aside fills gTempPart, and bringing it back or deleting it
// consumes that record, so a save has to come before either. Named blocks go straight to the part,
// or in transfer-device mode also through gCache, which is loaded on first use and written out by
// a callback when the part closes. The transfer file's path is kept in the TransferDevice state
// between its calls.
bool PartOpen() { return rPart.open != 0; }
// The save-copy dialog offers this many older formats.
constexpr int32_t kSaveCopyChoices = 15;
// Their labels in string list 6, newest format first.
constexpr int16_t kSaveCopyLabels[kSaveCopyChoices] = {27, 28, 108, 101, 97, 94, 90, 87,
                                                       78, 77, 64, 63, 58, 29, 30};
constexpr int16_t kFileTexts = 6;

// The buffer starts zeroed, so an entry that writes nothing reads as the empty text.
std::string FileText(int16_t index) {
  char text[256] = {};
  getlocalresstr(text, kFileTexts, index);
  return text;
}

// Byte 0 holds the length and the text follows without needing a terminator: the bytes 3, 'j',
// 'i', 'g' give "jig".
std::string CountedName(ConstStr255Param s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The window title and the menus name the part's file again.
void RefreshPartTitle() {
  std::string folder = PartFilePath(rPart);
  const std::string name = CountedName(rPart.fileName);
  // The name is cut off by length, not searched for: "/parts/jig.ekvx" has 15 characters and the
  // name 8, which leaves "/parts/", and the next step drops the slash to give "/parts".
  if (folder.size() >= name.size()) folder.resize(folder.size() - name.size());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  SetCurrentPartPath(folder.c_str(), name.c_str());
  RunPartFlowStep("SetOpenFileTitle");
}

// ---- The part set aside ---------------------------------------------------------------------

struct TempPartRecord {
  uint16_t volume = 0;       // the part's own file: folder and name
  Str255 fileName = {};
  uint8_t readOnly = 0;
  uint8_t changed = 0;       // its unsaved changes travel in the set-aside file
  std::string currentFolder;
  std::string tempPath;
  // Turns true only once the quiet save has succeeded; opening and deleting both refuse a record
  // without it.
  bool saved = false;
};
// There is one slot only, so a second part set aside replaces the first.
std::optional<TempPartRecord> gTempPart;

// An empty result means the folder could not be read; the caller then skips going back to it.
std::string CurrentFolderText() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

// Removes the file along with the record. A record whose save failed has an empty path and
// therefore nothing to delete.
void ForgetTempPart() {
  if (gTempPart && !gTempPart->tempPath.empty()) ::unlink(gTempPart->tempPath.c_str());
  gTempPart.reset();
}

// ---- The part custom data cache -------------------------------------------------------------

constexpr const char* kCacheFolder = "PrefsCache/";
constexpr const char* kCacheSourceName = "QVIT_FRANKENDEV_OFPATH";
constexpr int32_t kCloseEvent = 8;

PartDataCacheMap gCache;
// Kept apart from gCache.empty(), because a cache that was loaded and found empty must not be read
// from disk again at every access.
bool gCacheLoaded = false;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

// Written under a temporary name and renamed over the old file, so a failed write leaves the old
// cache as it was.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  // A short write is only noted here; the file still has to be closed before the temporary one can
  // be removed.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that it runs in either case. Its result counts too, since
  // buffered bytes may reach the disk only then and fail there.
  if (std::fclose(f) != 0 || !ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename comes after the close, so the old cache is replaced only by a completely written
  // file.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// A missing or unreadable cache file still counts as loaded, with no entries. Loading also
// registers the writer for the close event, so a session that never touches the cache does not
// register it here.
void LoadCacheOnce() {
  if (gCacheLoaded) return;
  // After a write at close the old entries are still in memory with the flag off; they are dropped
  // here so that they do not mix with those of the part now open.
  gCache.clear();
  const std::string path = PartCustomDataCachePath();
  std::vector<uint8_t> bytes;
  if (!path.empty() && ReadWholeFile(path, bytes)) gCache = ParsePartDataCache(bytes);
  gCacheLoaded = true;
  qv_SetFileIOCallBack(kCloseEvent, PartCustomDataCacheWriter);
}

// A null size or a null buffer means removal of the named block.
int32_t WriteToPart(const char* name, const int32_t* size, const void* buffer) {
  if (size && buffer) return qv_SetPartCustomData(name, *size, buffer);
  return qv_ClearPartCustomData(name);
}

// With a null buffer only the length is asked for. Otherwise size carries the buffer's room in and
// the stored length out, and an empty block is refused.
int32_t ReadFromPart(const char* name, int32_t* size, void* buffer) {
  if (!size) return qvi::kRefused;
  if (!buffer) return qv_GetPartCustomDataSize(name, size);
  // The room must be saved first, because the size query below overwrites it with the stored
  // length.
  const int32_t room = *size;
  if (qv_GetPartCustomDataSize(name, size) != 0) return qvi::kRefused;
  if (*size > 0 && room >= *size) return qv_GetPartCustomData(name, buffer);
  return qvi::kRefused;
}

// The caller makes sure that four bytes remain. Each byte is widened to unsigned before the shift,
// as shifting a high byte by 24 in a signed int could overflow.
int32_t GetLE32At(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24);
}
// Shifting out the low byte first gives the same file whatever the machine's byte order: 258
// becomes 2, 1, 0, 0.
void PutLE32To(std::vector<uint8_t>& b, int32_t v) {
  const auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
}

}  // namespace

std::string PartCustomDataCacheName(const std::string& source) {
  const size_t cut = source.rfind('/');
  if (cut == std::string::npos) return {};
  uint32_t acc[8] = {};
  // For "/ab/x.ekvx" the folder bytes are 47, 97 and 98, which modulo 26 are 21, 19 and 20. With
  // five untouched accumulators the result is "x.ekvxVTUAAAAA".
  for (size_t i = 0; i < cut; ++i) acc[i % 8] ^= uint8_t(source[i]);
  std::string name = source.substr(cut + 1);
  for (uint32_t a : acc) name += char('A' + a % 26);
  return name;
}

std::string PartCustomDataCachePath() {
  std::string source;
  std::vector<uint8_t> held;
  // The block need not end in a zero byte: the text stops at the first zero or at the block's end.
  if (PartOpen() && GetPartCustomData(kCacheSourceName, held) && !held.empty())
    source.assign(reinterpret_cast<const char*>(held.data()), strnlen(reinterpret_cast<const char*>(held.data()), held.size()));
  // Reached when the block is missing, empty or starts with a zero byte.
  if (source.empty() && PartOpen()) source = CurrentPartFullPath();
  const std::string name = PartCustomDataCacheName(source);
  // With no part open the source is empty, so the name is empty too and no folder is created.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  char folder[1024] = {};
  if (qv_GetFolderPath(7, folder, sizeof folder) != 0 || !folder[0]) return {};
  const std::string dir = std::string(folder) + kCacheFolder;
  // The folder already being there is the normal case after the first use, so only other errors
  // count as failure.
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return {};
  return dir + name;
}

PartDataCacheMap ParsePartDataCache(const std::vector<uint8_t>& bytes) {
  PartDataCacheMap out;
  size_t at = 0;
  const size_t end = bytes.size();
  // Every length is checked against the remaining bytes before it is added, so at never passes end
  // and this unsigned subtraction cannot wrap.
  while (end - at >= 4) {
    const int32_t n = GetLE32At(bytes, at);
    at += 4;
    // The sign is tested before the cast, since a negative length would turn into a huge size_t.
    // Zero is the regular end mark.
    if (n <= 0 || size_t(n) > end - at) break;
    std::string name(reinterpret_cast<const char*>(bytes.data() + at), size_t(n));
    at += size_t(n);
    if (end - at < 4) break;
    const int32_t m = GetLE32At(bytes, at);
    at += 4;
    // Such an entry has no data bytes to step over, so the next name length follows directly.
    if (m <= 0) continue;
    if (size_t(m) > end - at) break;
    // A name that occurs twice keeps the data of its last entry.
    out[name].assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size_t(m)));
    at += size_t(m);
  }
  return out;
}

// The map iterates in name order, so equal contents always give equal bytes. One entry "A" with
// two data bytes takes 4 + 1 + 4 + 2 bytes, and the end mark brings the file to 15.
std::vector<uint8_t> EncodePartDataCache(const PartDataCacheMap& cache) {
  std::vector<uint8_t> out;
  for (const auto& [name, block] : cache) {
    PutLE32To(out, int32_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    PutLE32To(out, int32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
  }
  PutLE32To(out, 0);
  return out;
}

void PartCustomDataCacheWriter(const char*) {
  if (!gCacheLoaded || gCache.empty()) return;
  // Must run before the encoding below, so that anything it puts into the cache still gets into
  // the file.
  gViewportManager.SaveToPart(false);
  const std::string path = PartCustomDataCachePath();
  if (!path.empty()) WriteWholeFile(path, EncodePartDataCache(gCache));
  // The file belongs to the part being closed; the next access has to work out the path again and
  // load from there.
  gCacheLoaded = false;
}

bool IsPartDataCacheLoaded() { return gCacheLoaded; }

// The writer is unregistered as well; the next load registers it again.
void ResetPartDataCache() {
  gCache.clear();
  gCacheLoaded = false;
  qv_ClearFileIOCallBack(kCloseEvent, PartCustomDataCacheWriter);
}

std::string TransferFilePathFor(const std::string& folder, const std::string& base) {
  std::string path = folder;
  // The empty test guards back(). An empty folder becomes "/", so "" with "job" gives
  // "/job_simulator".
  if (path.empty() || path.back() != '/') path += '/';
  return path + base + "_simulator";
}

extern "C" {

int32_t qvi_GetPartDirty(char* out) {
  if (!PartOpen() || !out) return qvi::kRefused;
  *out = IsPartChanged() ? 1 : 0;
  return qvi::kOk;
}
int32_t qvi_SetPartDirty(int32_t changed) {
  if (!PartOpen()) return qvi::kRefused;
  SetPartChanged(changed != 0);
  return qvi::kOk;
}

int32_t qvi_GetHiddenSave(void) { return IsHiddenSave() ? 1 : 0; }
void qvi_SetHiddenSave(int32_t hidden) { SetHiddenSave(hidden != 0); }

int32_t qvi_GetNumSaveAsOpts(void) { return 0; }
int32_t qvi_GetSaveAsOpts(void) { return 0; }
int32_t qvi_GetNumSaveCopyOpts(int32_t* count) {
  if (!count) return qvi::kRefused;
  *count = kSaveCopyChoices;
  return qvi::kOk;
}

int32_t qvi_GetSaveCopyOpts(char* buffer, int32_t length) {
  if (!buffer) return qvi::kRefused;
  // Tested before the comparison below, where a negative length cast to size_t would pass as a
  // very large buffer.
  if (length <= 0) return qvi::kUndeliverable;
  std::string pairs;
  // Each choice is a label and a pattern, both closed by '|'. The extension is the same for every
  // format, so only the label tells them apart.
  for (int16_t label : kSaveCopyLabels) pairs += FileText(label) + " (.ekvx)|.ekvx|";
  // The list is delivered whole or not at all, and the terminator needs room too: 400 characters
  // require a length of 401.
  if (pairs.size() + 1 > size_t(length)) return qvi::kUndeliverable;
  std::memcpy(buffer, pairs.c_str(), pairs.size() + 1);
  return qvi::kOk;
}

// No length is passed, so the caller's buffer must have room for the whole preference record.
int32_t qvi_GetPartPref(void* record) {
  if (!record) return qvi::kRefused;
  GetPartPrefRecord(static_cast<uint8_t*>(record));
  return qvi::kOk;
}
int32_t qvi_SetPartPref(const void* record) {
  if (!record) return qvi::kRefused;
  StorePartPrefRecord(static_cast<const uint8_t*>(record));
  return qvi::kOk;
}

// Moves the part's idea of its file without saving the part's contents there. The checks that can
// refuse come before rPart is changed.
int32_t qvi_SetFileLoc(const char* fullPath) {
  if (!PartOpen() || !fullPath) return qvi::kRefused;
  const std::string path = fullPath;
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return qvi::kUndeliverable;
  // The folder keeps its closing slash: "/parts/jig.ekvx" splits into "/parts/" and "jig.ekvx".
  const std::string folder = path.substr(0, cut + 1);
  const std::string name = path.substr(cut + 1);
  // The counted name stores its length in one byte, so 255 is the limit.
  if (name.empty() || name.size() > 255) return qvi::kUndeliverable;
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0 || !OSKSetCurrentDirectory(folder.c_str())) return qvi::kUndeliverable;
  RememberCurrentFolder();
  Str255 counted;
  counted[0] = uint8_t(name.size());
  std::memcpy(counted + 1, name.data(), name.size());
  // The slot has to be written before the next call, which takes the dialogs' folder from it.
  WriteFileLocRes(refnums.userDefaultsRefNum, kPartFileSlot, counted);
  SetDialogFolderFromFileLoc(refnums.userDefaultsRefNum, kPartFileSlot);
  rPart.volume = uint16_t(wd);
  std::memcpy(rPart.fileName, counted, sizeof counted);
  UnlockPartFile();
  // The lock holds a file at the new place, empty when there was none.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
  // The lock is taken from rPart, so the new volume and name must already be in place.
  LockPartFile(rPart);
  RefreshPartTitle();
  return qvi::kOk;
}

int32_t qvi_SaveTempPart(void) {
  if (!PartOpen()) return qvi::kRefused;
  // Remembered before the save and restored after it, whether or not the save succeeds.
  const std::string cwd = CurrentFolderText();
  char folder[1024] = {};
  std::string temp;
  if (qv_GetFolderPath(8, folder, sizeof folder) == 0 && folder[0]) {
    std::string pattern = std::string(folder) + "kvxXXXXXX";
    // mkstemp replaces the X characters in the string itself and creates the file, which reserves
    // the name. Only the name is needed afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      temp = pattern;
    }
  }
  // A part set aside earlier and not brought back gives way to this one.
  ForgetTempPart();
  gTempPart.emplace();
  TempPartRecord& r = *gTempPart;
  r.volume = rPart.volume;
  std::memcpy(r.fileName, rPart.fileName, sizeof r.fileName);
  r.readOnly = rPart.readOnly;
  r.changed = rPart.changed;
  r.currentFolder = cwd;
  r.tempPath = temp;
  r.saved = false;
  // The quiet save writes the set-aside file and gives the part back its own file, name, lock
  // and changed flag.
  const int32_t rc = temp.empty() ? -1 : qv_SavePartAsHidden(temp.c_str());
  if (!cwd.empty()) OSKSetCurrentDirectory(cwd.c_str());
  if (rc != 0) {
    if (!temp.empty()) ::unlink(temp.c_str());
    // The record stays, but without a path and with saved false, so neither opening nor deleting
    // will act on it.
    r.tempPath.clear();
    return qvi::kUndeliverable;
  }
  r.saved = true;
  return qvi::kOk;
}

int32_t qvi_OpenTempPart(void) {
  if (PartOpen()) return qvi::kRefused;
  // Only a record whose save succeeded has a file that can be opened.
  if (!gTempPart || !gTempPart->saved) return qvi::kUndeliverable;
  const TempPartRecord r = *gTempPart;
  // Success needs both a zero result and a part that is really open. On failure the record and its
  // file are kept, so the call can be repeated.
  if (qv_OpenPartHidden(r.tempPath.c_str(), 1) != 0 || !PartOpen()) return qvi::kUndeliverable;
  // The part was opened from the set-aside file; from here on it gets back its own volume, name
  // and read-only state.
  rPart.volume = r.volume;
  std::memcpy(rPart.fileName, r.fileName, sizeof rPart.fileName);
  rPart.readOnly = r.readOnly;
  RefreshPartTitle();
  const std::string own = PartFilePath(rPart);
  if (!own.empty()) qvi_SetFileLoc(own.c_str());
  // The preceding call may have taken the lock, so it is released while the set-aside file is
  // removed and then taken again for the part's own file.
  UnlockPartFile();
  ::unlink(r.tempPath.c_str());
  LockPartFile(rPart);
  // With the set-aside file gone, this flag is what still marks the changes as missing from the
  // part's own file.
  SetPartChanged(r.changed != 0);
  // A plain reset is enough here, as the file has already been removed.
  gTempPart.reset();
  return qvi::kOk;
}

int32_t qvi_DeleteTempPart(void) {
  if (!gTempPart || !gTempPart->saved) return qvi::kUndeliverable;
  ForgetTempPart();
  return qvi::kOk;
}

// One entry point for four requests: store, remove (write with a null buffer), ask the length
// (read with a null buffer) and read. In transfer-device mode the cache is consulted first on
// reading.
int32_t qvi_SerializePartCustomData(const char* name, int32_t* size, void* buffer, int32_t write) {
  const bool transfer = InTransferDeviceMode();
  if (write) {
    if (transfer && name) {
      // The cache is loaded before it changes, so that a later read sees this write rather
      // than an older copy of the cache file.
      LoadCacheOnce();
      if (buffer && size && *size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        gCache[name].assign(bytes, bytes + *size);
      } else if (!buffer) {
        gCache.erase(name);
      }
    }
    // The part is written in both modes, and its status is what the caller gets; the cache is an
    // additional copy.
    return WriteToPart(name, size, buffer);
  }
  if (!size) return qvi::kRefused;
  if (transfer && name) {
    LoadCacheOnce();
    const auto it = gCache.find(name);
    // A cached block answers without asking the part; a name the cache lacks falls through to the
    // part below.
    if (it != gCache.end()) {
      const auto length = int32_t(it->second.size());
      if (!buffer) {
        *size = length;
        return qvi::kOk;
      }
      // For a cached block of 12 bytes, a room of 16 copies it and returns 12, while a room of 8
      // copies nothing, returns 12 as the size needed and is refused.
      if (*size >= length && length > 0) {
        // The length comes back as from the part, so the caller knows what was copied.
        std::memcpy(buffer, it->second.data(), it->second.size());
        *size = length;
        return qvi::kOk;
      }
      *size = length;
      return qvi::kRefused;
    }
  }
  return ReadFromPart(name, size, buffer);
}

void qvi_SetFrankenDev(int32_t mode) { TransferDevice().mode = mode; }
int32_t qvi_GetFrankenDev(void) { return TransferDevice().mode; }
void qvi_SetFrankenDevPartConvert(int32_t on) { TransferDevice().partConvert = on; }
int32_t qvi_GetFrankenDevPartConvert(void) { return TransferDevice().partConvert; }
void qvi_SetFrankenDevReadOnly(int32_t on) { TransferDevice().readOnly = on; }
int32_t qvi_GetFrankenDevReadOnly(void) { return TransferDevice().readOnly; }

// The buffer must hold up to qvi::kPathMax, as no length is passed.
int32_t qvi_GetFrankenDevFilename(const char* base, char* buffer) {
  if (!base || !buffer) return qvi::kRefused;
  char folder[1024] = {};
  if (qv_GetFolderPath(6, folder, sizeof folder) != 0 || !folder[0]) return qvi::kUndeliverable;
  const std::string path = TransferFilePathFor(folder, base);
  if (qvi::CopyTextUpTo(path, buffer, qvi::kPathMax) != qvi::kOk) return qvi::kUndeliverable;
  // Remembered only once the caller has received the path; the delete call later removes whatever
  // file is named here.
  TransferDevice().filePath = path;
  return qvi::kOk;
}

// Changes only the remembered path and touches no file; null forgets it.
int32_t qvi_UpdateFrankenDevFilename(const char* path) {
  TransferDevice().filePath = path ? path : "";
  return qvi::kOk;
}

int32_t qvi_FrankenDevDeleteTransferFile(void) {
  // A reference, so clearing it below empties the shared state and a second call has nothing to
  // delete.
  std::string& path = TransferDevice().filePath;
  if (!path.empty()) ::unlink(path.c_str());
  path.clear();
  return qvi::kOk;
}

// A setting that does not exist reports size 0 with kOk, the same as an empty one.
int32_t qvi_GetAppCustomDataSize(const char* name, int32_t* size) {
  if (!name || !size) return qvi::kRefused;
  std::vector<uint8_t> block;
  *size = GetCustomSetting(name, block) ? static_cast<int32_t>(block.size()) : 0;
  return qvi::kOk;
}
// The caller must size the buffer from the size call first. A missing or empty setting leaves the
// buffer untouched and still answers kOk.
int32_t qvi_GetAppCustomData(const char* name, void* buffer) {
  if (!name || !buffer) return qvi::kRefused;
  std::vector<uint8_t> block;
  if (GetCustomSetting(name, block) && !block.empty()) std::memcpy(buffer, block.data(), block.size());
  return qvi::kOk;
}
int32_t qvi_SetAppCustomData(const char* name, int32_t length, const void* bytes) {
  // A block the caller did not hand over is refused rather than read from nowhere.
  if (!name || length < 0 || (length > 0 && !bytes)) return qvi::kRefused;
  // The length is known not to be negative here, so the cast keeps its value. A length of 0 is
  // passed on even with null bytes.
  PutCustomSetting(name, bytes, static_cast<size_t>(length));
  return qvi::kOk;
}

}  // extern "C"
