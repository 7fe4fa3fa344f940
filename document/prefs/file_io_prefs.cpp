/*
 * Builds, loads and stores the file preferences record as a flat byte block whose fields sit at
 * fixed offsets. Reads start from a full block of defaults and lay the stored record over it, so a
 * caller gets 2,860 bytes even when nothing is stored. The material database path lives in two
 * fields of that block: reading joins them and storing splits them again.
 */
#include "document/prefs/file_io_prefs.h"

#include <algorithm>
#include <cstring>

#include "document/partio/dlog_defaults.h"
#include "platform/le_bytes.h"
#include "platform/types.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/res_access.h"

namespace {

constexpr size_t kBackupPrefix = 11;  // 256 bytes
constexpr size_t kMaterialFolderSize = 2835 - kFileIOMaterialFolder;
constexpr size_t kMaterialNameSize = kFileIOMaterialFolder - kFileIOMaterialName;

DlogDefaults Record() { return DlogDefaults(kFileIOPrefsId, FourCC("EngD"), DlogDefaults::File::kUserDefaults); }

void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& text) {
  std::fill(b.begin() + long(at), b.begin() + long(at + width), 0);
  // At most width - 1 bytes go into the zeroed field, so a text that is too long is cut and still
  // ends in a zero byte.
  std::memcpy(b.data() + at, text.data(), std::min(text.size(), width - 1));
}
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, width));
}

}  // namespace

std::vector<uint8_t> DefaultFileIOPrefs() {
  std::vector<uint8_t> b(kFileIOPrefsSize, 0);
  b[0] = 1;
  PutLEDouble(b.data() + 2, 20.0);
  char prefix[256] = {};
  getlocalresstr(prefix, 6, 50);
  PutText(b, kBackupPrefix, 256, prefix);
  PutText(b, kFileIOMaterialName, kMaterialNameSize, "ZivIRIV.txt");
  char folder[4096] = {};
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) == 0) PutText(b, kFileIOMaterialFolder, kMaterialFolderSize, folder);
  b[2837] = 1;
  b[2840] = 1;
  PutLEDouble(b.data() + 2841, 20.0);
  PutLEDouble(b.data() + 2850, 20.0);
  return b;
}

std::vector<uint8_t> GetFileIOPrefs(std::string* path) {
  std::vector<uint8_t> b = DefaultFileIOPrefs();
  if (refnums.userDefaultsRefNum >= 1) Record().Load(b.data(), b.size());
  if (path) {
    std::string folder = TextAt(b, kFileIOMaterialFolder, kMaterialFolderSize);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    *path = folder + TextAt(b, kFileIOMaterialName, kMaterialNameSize);
  }
  return b;
}

bool SetFileIOPrefs(const std::vector<uint8_t>& record, const std::string& path) {
  if (record.size() != kFileIOPrefsSize || refnums.userDefaultsRefNum < 1) return false;
  std::vector<uint8_t> b = record;
  // With "/lib/mat.txt" the cut is 4, which gives the folder "/lib/" with its slash and the name
  // "mat.txt".
  const size_t cut = path.find_last_of("/\\");
  if (path.empty()) {
    // No path given: the stored location stays.
    const std::vector<uint8_t> stored = GetFileIOPrefs(nullptr);
    // The name (267 to 778) and the folder (779 to 2834) are adjacent, so one copy brings back
    // both.
    std::copy(stored.begin() + long(kFileIOMaterialName), stored.begin() + 2835, b.begin() + long(kFileIOMaterialName));
  } else if (cut == std::string::npos) {
    PutText(b, kFileIOMaterialName, kMaterialNameSize, path);
  } else {
    PutText(b, kFileIOMaterialFolder, kMaterialFolderSize, path.substr(0, cut + 1));
    PutText(b, kFileIOMaterialName, kMaterialNameSize, path.substr(cut + 1));
  }
  const DlogDefaults r = Record();
  if (!r.Exists()) {
    std::vector<uint8_t> made = DefaultFileIOPrefs();
    // The bytes loaded into this block are not used afterwards: the save below writes b.
    r.Load(made.data(), made.size());
  }
  return r.Save(b.data(), b.size()) == 0;
}
