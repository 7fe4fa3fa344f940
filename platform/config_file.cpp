/*
 * Reads a whole configuration file into memory at open, serves and changes the records there, and
 * writes the file back at close. The open picks a parser by the leading bytes; bytes that neither
 * parser accepts leave an empty, unwritable object, so puts are refused and the close cannot
 * replace the file. A put sets the changed flag, and the close saves when asked to, if that flag
 * is set. Messages go through Note to one sink shared by all open files.
 */
#include "platform/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

struct KvConfigFile {
  std::string path;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> records;  // in the file's order
  bool writable = true;  // false for a file that is damaged or not ours
  bool changed = false;
};

namespace {

constexpr uint8_t kMagic[4] = {'K', 'V', 'C', 'F'};
constexpr uint16_t kFormatVersion = 1;
// Magic 4, version 2, zero 2 and count 4 bytes.
constexpr size_t kHeaderSize = 12;
// The dialog positions' store before it became a configuration file.
constexpr char kLegacyMagic[] = "KVUISTATE1\n";

void (*gSink)(const char*) = nullptr;

void Note(const std::string& text) {
  if (gSink) {
    gSink(text.c_str());
    return;
  }
  std::fprintf(stderr, "korvanex: %s\n", text.c_str());
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Lowest byte first, whatever the host's order, to match Get32.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint8_t(v >> (8 * i)));
}

using Records = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// False (with why) for bytes that are not a whole file of ours; *out is untouched then.
bool ParseOurs(const std::vector<uint8_t>& b, Records* out, std::string* why) {
  if (b.size() < kHeaderSize) {
    *why = "shorter than its header";
    return false;
  }
  // The caller has already compared the magic. The two bytes after the version are not looked at.
  if (uint16_t(b[4] | b[5] << 8) != kFormatVersion) {
    *why = "of an unknown format version";
    return false;
  }
  // The count comes from the file and is not used to reserve memory; each record is checked
  // against the bytes left.
  const uint32_t count = Get32(b.data() + 8);
  Records got;
  size_t at = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    // Here at is at most b.size(), so the unsigned difference cannot wrap. Each check below keeps
    // it so before at moves on.
    if (b.size() - at < 1) {
      *why = "cut short in record " + std::to_string(i + 1);
      return false;
    }
    const size_t nameLen = b[at++];
    if (nameLen == 0) {
      *why = "holding a record without a name";
      return false;
    }
    // Covers the name and its four-byte size field together, so both can be read without another
    // check.
    if (b.size() - at < nameLen + 4) {
      *why = "cut short in record " + std::to_string(i + 1);
      return false;
    }
    std::string name(reinterpret_cast<const char*>(b.data() + at), nameLen);
    at += nameLen;
    const uint32_t size = Get32(b.data() + at);
    at += 4;
    if (size > uint32_t(kConfigRecordMax) || b.size() - at < size) {
      *why = "cut short in record \"" + name + "\"";
      return false;
    }
    got.emplace_back(std::move(name), std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + size)));
    at += size;
  }
  // The records must end exactly at the end: one record "A" of 2 bytes takes 12 + 1 + 1 + 4 + 2 =
  // 20 bytes, and a file of 21 is refused.
  if (at != b.size()) {
    *why = "holding bytes after its last record";
    return false;
  }
  *out = std::move(got);
  return true;
}

// The earlier layout has no count: records of a length byte, a key and 8 bytes run to the end of
// the file. A record with an empty key is stepped over, since a record here needs a name.
bool ParseLegacy(const std::vector<uint8_t>& b, Records* out) {
  const size_t magic = sizeof kLegacyMagic - 1;
  size_t at = magic;
  Records got;
  while (at < b.size()) {
    const size_t keyLen = b[at++];
    if (b.size() - at < keyLen + 8) return false;
    std::string key(reinterpret_cast<const char*>(b.data() + at), keyLen);
    at += keyLen;
    if (keyLen > 0) got.emplace_back(std::move(key), std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + 8)));
    at += 8;
  }
  *out = std::move(got);
  return true;
}

// 0 with the bytes, 1 for a missing file, 2 for one too large to be ours, -1 for one that
// cannot be read.
int ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 1 : -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder opens for reading without an error, so errno is set by hand for the caller's
    // message.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    errno = err;
    return -1;
  }
  // Tested before reading, so an oversized file is not loaded into memory.
  if (st.st_size > kConfigFileMax) {
    close(fd);
    return 2;
  }
  uint8_t chunk[8192];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, which the caller reports.
      const int err = errno;
      close(fd);
      errno = err;
      return -1;
    }
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
  }
  close(fd);
  return 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // write may take fewer bytes than offered; the loop goes on after those it took.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool Save(const KvConfigFile& f) {
  std::string bytes(reinterpret_cast<const char*>(kMagic), 4);
  bytes += char(kFormatVersion & 0xFF);
  bytes += char(kFormatVersion >> 8);
  // The two zero bytes between version and count.
  bytes += '\0';
  bytes += '\0';
  Put32(bytes, uint32_t(f.records.size()));
  for (const auto& [name, value] : f.records) {
    // The length fits one byte because names enter through the put or a parser, both of which hold
    // them to 255.
    bytes += char(uint8_t(name.size()));
    bytes += name;
    Put32(bytes, uint32_t(value.size()));
    bytes.append(reinterpret_cast<const char*>(value.data()), value.size());
  }
  // Made with mode 0600: the file holds one user's layout.
  std::string temp = f.path + ".XXXXXX";
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces the old file in one step.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Note("configuration file " + f.path + " not saved: " + std::strerror(errno));
    return false;
  }
  // The bytes are flushed before the rename; otherwise a crash could leave the real name on a file
  // whose contents never reached the disk.
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  const int writeErr = errno;
  // close stands first in the condition so that the descriptor is released after a failed write
  // too.
  if (close(fd) != 0 || !written) {
    unlink(temp.c_str());
    Note("configuration file " + f.path + " not saved: " + std::strerror(written ? errno : writeErr));
    return false;
  }
  if (rename(temp.c_str(), f.path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    Note("configuration file " + f.path + " not saved: " + std::strerror(err));
    return false;
  }
  return true;
}

}  // namespace

extern "C" int32_t qv_OpenConfigFile(const char* path, ConfigFileRef* file) {
  if (file) *file = nullptr;
  if (!file || !path || !*path) return -1;
  std::vector<uint8_t> bytes;
  const int got = ReadAll(path, &bytes);
  if (got < 0) {
    Note(std::string("configuration file ") + path + " cannot be read: " + std::strerror(errno));
    return -1;
  }
  // A missing file (got is 1) comes through here with no records and writable, as does an empty
  // one, so a later save creates or fills it.
  auto* f = new KvConfigFile;
  f->path = path;
  if (got == 2) {
    f->writable = false;
    Note(std::string("configuration file ") + path + " is larger than " + std::to_string(kConfigFileMax) +
         " bytes: read as holding no records and left as it is");
  }
  if (got == 0 && !bytes.empty()) {
    std::string why;
    const size_t legacy = sizeof kLegacyMagic - 1;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kMagic, 4) == 0) {
      if (!ParseOurs(bytes, &f->records, &why)) f->writable = false;
    } else if (bytes.size() >= legacy && std::memcmp(bytes.data(), kLegacyMagic, legacy) == 0) {
      // Reading the earlier layout does not set changed: such a file is rewritten in the new one
      // when a record has been put and the close saves.
      if (!ParseLegacy(bytes, &f->records)) {
        why = "cut short";
        f->writable = false;
      }
    } else {
      why = "not a configuration file";
      f->writable = false;
    }
    if (!f->writable)
      Note(std::string("configuration file ") + path + " is " + why +
           ": read as holding no records and left as it is");
  }
  *file = f;
  return 0;
}

extern "C" int32_t qv_GetConfigFileRecord(ConfigFileRef file, const char* name, int32_t* size, void* buffer) {
  if (!size) return -1;
  const int32_t room = *size;
  *size = 0;
  if (!file || !name) return -1;
  for (const auto& [key, value] : file->records) {
    if (key != name) continue;
    *size = int32_t(value.size());
    // A short buffer gets the beginning of the record and the answer is still 0: with room 4 and a
    // record of 10 bytes, 4 are copied and *size becomes 10. Callers compare the two to notice a
    // cut.
    if (buffer && room > 0 && !value.empty()) std::memcpy(buffer, value.data(), std::min<size_t>(size_t(room), value.size()));
    return 0;
  }
  return -1;
}

extern "C" int32_t qv_GetConfigFileRecordKey(ConfigFileRef file, int32_t index, int32_t* size, char* key) {
  if (!size) return -1;
  const int32_t room = *size;
  *size = 0;
  if (!file || !key || index < 0 || size_t(index) >= file->records.size()) return -1;
  const std::string& name = file->records[size_t(index)].first;
  *size = int32_t(name.size());
  // Without room not even the closing zero fits, so key is left alone; *size still tells the
  // length needed.
  if (room <= 0) return -2;
  // The closing zero needs a place too: a name of 5 bytes needs room 6.
  if (size_t(room) <= name.size()) {
    key[0] = '\0';
    return -2;
  }
  std::memcpy(key, name.c_str(), name.size() + 1);
  return 0;
}

extern "C" int32_t qv_GetConfigFileRecordNum(ConfigFileRef file, int32_t index, int32_t* size, void* buffer) {
  if (!size) return -1;
  const int32_t room = *size;
  *size = 0;
  if (!file || index < 0 || size_t(index) >= file->records.size()) return -1;
  const std::vector<uint8_t>& value = file->records[size_t(index)].second;
  *size = int32_t(value.size());
  if (buffer && room > 0 && !value.empty()) std::memcpy(buffer, value.data(), std::min<size_t>(size_t(room), value.size()));
  return 0;
}

extern "C" int32_t qv_PutConfigFileRecord(ConfigFileRef file, const char* name, int32_t size, const void* buffer) {
  if (!file || !name || size < 0 || size > kConfigRecordMax || (size > 0 && !buffer)) return -1;
  const size_t len = std::strlen(name);
  if (len == 0 || len > size_t(kConfigNameMax)) return -1;
  if (!file->writable) {
    Note("configuration file " + file->path + " is left as it is: record \"" + name + "\" not written");
    return -1;
  }
  const auto* p = static_cast<const uint8_t*>(buffer);
  // Copies the bytes, so the caller may reuse the buffer at once. A null buffer gets here with
  // size 0 and gives an empty record.
  std::vector<uint8_t> value(p, p + size);
  // Set even when the new bytes equal the old ones.
  file->changed = true;
  for (auto& [key, v] : file->records) {
    if (key == name) {
      v = std::move(value);
      return 0;
    }
  }
  file->records.emplace_back(name, std::move(value));
  return 0;
}

extern "C" int32_t qv_CloseConfigFile(ConfigFileRef file, int32_t save) {
  if (!file) return -1;
  int32_t result = 0;
  // Without a put nothing is written, so closing a missing file with save set does not create it.
  if (save && file->changed && file->writable && !Save(*file)) result = -1;
  delete file;
  return result;
}

void SetConfigFileLogSink(void (*sink)(const char* text)) { gSink = sink; }
