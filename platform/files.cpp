#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The file manager keeps process-wide tables (open files, registered folders); like the rest of
// the toolbox layer it is used from the main thread only.

namespace {

// ---------------------------------------------------------------------------------------------
// Names and errors

OSErr ErrnoToOSErr(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENAMETOOLONG: return bdNamErr;
    case EBUSY:
    case ENOTEMPTY:
    case ETXTBSY: return fBsyErr;
    case EINVAL: return paramErr;
    default: return ioErr;
  }
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file in a missing folder is reported as a missing folder.
OSErr MissingPathErr(const std::string& path, int e) {
  if (e == ENOENT && !FolderExists(ParentOf(path))) return dirNFErr;
  return ErrnoToOSErr(e);
}

// Copies a counted name into a string; bdNamErr for an empty name or one with a zero inside.
OSErr CountedToString(ConstStr255Param name, std::string* out) {
  if (!name) return paramErr;
  size_t len = name[0];
  if (len == 0) return bdNamErr;
  const char* text = reinterpret_cast<const char*>(name + 1);
  if (std::memchr(text, '\0', len)) return bdNamErr;
  out->assign(text, len);
  return noErr;
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

// ---------------------------------------------------------------------------------------------
// Working directories: a folder's number is its index in this table plus one, so numbers are
// positive (0 names the current volume) and never change for the run.

constexpr size_t kMaxWD = 32767;

std::vector<std::string>& WDTable() {  // absolute folder paths, each ending in '/'
  static std::vector<std::string> table;
  return table;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The registered form of an existing folder: its real path with a final '/'; empty when the
// path is not a folder.
std::string CanonicalFolder(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  if (!FolderExists(result)) return std::string();
  return WithSlash(result);
}

// A folder that may not exist any more, in the registered form, without following links.
std::string LexicalFolder(const char* path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(CurrentFolder()) / p;
  std::string s = p.lexically_normal().string();
  return WithSlash(s);
}

int16_t FindRegistered(const std::string& folder) {
  const auto& table = WDTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == folder) return int16_t(i + 1);
  }
  return 0;
}

// The folder of a volume number (0: the current folder), ending in '/'.
OSErr FolderOfVolume(int16_t vRefNum, std::string* folder) {
  if (vRefNum == 0) {
    std::string cwd = CurrentFolder();
    if (cwd.empty()) return dirNFErr;
    *folder = WithSlash(cwd);
    return noErr;
  }
  const auto& table = WDTable();
  if (vRefNum < 0 || size_t(vRefNum) > table.size()) return nsvErr;
  *folder = table[size_t(vRefNum) - 1];
  return noErr;
}

// The path the system is given for a name in a volume. A relative name in the current volume
// stays relative so that the kernel resolves it against the current folder.
OSErr ResolveName(ConstStr255Param name, int16_t vRefNum, std::string* path) {
  std::string text;
  if (OSErr err = CountedToString(name, &text)) return err;
  if (text[0] == '/' || vRefNum == 0) {
    *path = text;
  } else {
    std::string folder;
    if (OSErr err = FolderOfVolume(vRefNum, &folder)) return err;
    *path = folder + text;
  }
  if (path->size() >= kZmkPathMax) return bdNamErr;
  return noErr;
}

OSErr CopyOut(const std::string& text, char* out, size_t size) {
  if (text.size() >= size) {
    out[0] = '\0';
    return bdNamErr;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return noErr;
}

OSErr BuildPath(const std::string& name, int16_t wd, char* fullPath, size_t size) {
  if (!fullPath || size == 0) return paramErr;
  fullPath[0] = '\0';
  if (!name.empty() && name[0] == '/') return CopyOut(name, fullPath, size);
  std::string folder;
  if (OSErr err = FolderOfVolume(wd, &folder)) return err;
  return CopyOut(folder + name, fullPath, size);
}

// ---------------------------------------------------------------------------------------------
// Open files: a reference number is the table index plus one; the lowest free one is reused.

constexpr size_t kMaxOpenFiles = 512;

struct OpenFile {
  int fd = -1;
  bool readOnly = false;
  int64_t mark = 0;  // may lie past the end: the next write fills the gap with zeros
  dev_t dev = 0;
  ino_t ino = 0;
};

std::vector<OpenFile>& FileTable() {
  static std::vector<OpenFile> table;
  return table;
}

OpenFile* FileOf(int16_t refNum) {
  auto& table = FileTable();
  if (refNum <= 0 || size_t(refNum) > table.size()) return nullptr;
  OpenFile* f = &table[size_t(refNum) - 1];
  return f->fd >= 0 ? f : nullptr;
}

bool IsOpen(const struct stat& st) {
  for (const OpenFile& f : FileTable()) {
    if (f.fd >= 0 && f.dev == st.st_dev && f.ino == st.st_ino) return true;
  }
  return false;
}

OSErr FileSize(const OpenFile& f, int64_t* size) {
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return ioErr;
  *size = st.st_size;
  return noErr;
}

// ---------------------------------------------------------------------------------------------
// Finder information: kept in an extended attribute as 16 bytes: type and creator as their four
// characters, then flags, vertical and horizontal location and folder as little-endian 16-bit.
// On a file system without user attributes the information is not kept and reads as zeros.

constexpr const char* kFInfoAttr = "user.korvanex.finfo";
constexpr size_t kFInfoAttrSize = 16;

void PutLE16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint16_t GetLE16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

void EncodeFInfo(const FInfo& info, unsigned char* out) {
  // An OSType's bytes in memory spell its characters (see FourCC), so they are copied as they lie.
  std::memcpy(out, &info.fdType, 4);
  std::memcpy(out + 4, &info.fdCreator, 4);
  PutLE16(out + 8, info.fdFlags);
  PutLE16(out + 10, uint16_t(info.fdLocationV));
  PutLE16(out + 12, uint16_t(info.fdLocationH));
  PutLE16(out + 14, uint16_t(info.fdFldr));
}

void DecodeFInfo(const unsigned char* in, FInfo* info) {
  std::memcpy(&info->fdType, in, 4);
  std::memcpy(&info->fdCreator, in + 4, 4);
  info->fdFlags = GetLE16(in + 8);
  info->fdLocationV = int16_t(GetLE16(in + 10));
  info->fdLocationH = int16_t(GetLE16(in + 12));
  info->fdFldr = int16_t(GetLE16(in + 14));
}

// Writes the attribute; a file system without user attributes is not an error.
OSErr StoreFInfo(const std::string& path, const FInfo& info) {
  unsigned char rec[kFInfoAttrSize];
  EncodeFInfo(info, rec);
  if (::setxattr(path.c_str(), kFInfoAttr, rec, sizeof rec, 0) == 0) return noErr;
  if (errno == ENOTSUP) return noErr;
  return ErrnoToOSErr(errno);
}

// ---------------------------------------------------------------------------------------------
// File search

struct FindState {
  std::vector<OSKFindData> entries;
  size_t next = 0;
};

std::string SfDir;

}  // namespace

// =============================================================================================
// Files

OSErr FSOpen(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum, int8_t permission) {
  if (!refNum) return paramErr;
  *refNum = 0;
  if (permission < 0 || permission > 3) return paramErr;
  std::string path;
  if (OSErr err = ResolveName(fileName, vRefNum, &path)) return err;

  auto& table = FileTable();
  size_t slot = 0;
  while (slot < table.size() && table[slot].fd >= 0) ++slot;
  if (slot >= kMaxOpenFiles) return tmfoErr;

  // 1 is read-only; 0 (current), 2 and 3 ask for writing as well.
  bool readOnly = permission == 1;
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return errno == EISDIR ? OSErr(fnfErr) : MissingPathErr(path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fnfErr;  // a folder or a device is not a file of ours
  }
  if (slot == table.size()) table.emplace_back();
  table[slot] = OpenFile{fd, readOnly, 0, st.st_dev, st.st_ino};
  *refNum = int16_t(slot + 1);
  return noErr;
}

OSErr FSClose(int16_t refNum) {
  OpenFile* f = FileOf(refNum);
  if (!f) return rfNumErr;
  int rc = ::close(f->fd);
  *f = OpenFile{};
  return rc == 0 ? noErr : ioErr;
}

OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr) {
  if (!count) return paramErr;
  OpenFile* f = FileOf(refNum);
  if (!f) {
    *count = 0;
    return rfNumErr;
  }
  int32_t wanted = *count;
  *count = 0;
  if (wanted < 0 || (wanted > 0 && !buffPtr)) return paramErr;
  char* out = static_cast<char*>(buffPtr);
  int32_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pread(f->fd, out + done, size_t(wanted - done), f->mark + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      f->mark += done;
      *count = done;
      return ioErr;
    }
    if (n == 0) break;
    done += int32_t(n);
  }
  f->mark += done;
  *count = done;
  return done < wanted ? eofErr : noErr;
}

OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr) {
  if (!count) return paramErr;
  OpenFile* f = FileOf(refNum);
  if (!f) {
    *count = 0;
    return rfNumErr;
  }
  int32_t wanted = *count;
  *count = 0;
  if (wanted < 0 || (wanted > 0 && !buffPtr)) return paramErr;
  if (f->readOnly) return wrPermErr;
  // Sizes are 32-bit: the file may not grow past what a position can name.
  OSErr limitErr = noErr;
  if (f->mark + wanted > INT32_MAX) {
    wanted = int32_t(std::max<int64_t>(0, INT32_MAX - f->mark));
    limitErr = dskFulErr;
  }
  // Writing at a mark past the end leaves a gap that reads as zeros.
  const char* in = static_cast<const char*>(buffPtr);
  int32_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pwrite(f->fd, in + done, size_t(wanted - done), f->mark + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      f->mark += done;
      *count = done;
      return ErrnoToOSErr(errno);
    }
    done += int32_t(n);
  }
  f->mark += done;
  *count = done;
  return limitErr;
}

OSErr GetEOF(int16_t refNum, int32_t* logEOF) {
  if (!logEOF) return paramErr;
  *logEOF = 0;
  OpenFile* f = FileOf(refNum);
  if (!f) return rfNumErr;
  int64_t size = 0;
  if (OSErr err = FileSize(*f, &size)) return err;
  if (size > INT32_MAX) {
    *logEOF = INT32_MAX;
    return posErr;  // larger than a 32-bit size can say
  }
  *logEOF = int32_t(size);
  return noErr;
}

OSErr SetEOF(int16_t refNum, int32_t logEOF) {
  OpenFile* f = FileOf(refNum);
  if (!f) return rfNumErr;
  if (logEOF < 0) return paramErr;
  if (f->readOnly) return wrPermErr;
  if (::ftruncate(f->fd, logEOF) != 0) return ErrnoToOSErr(errno);
  if (f->mark > logEOF) f->mark = logEOF;
  return noErr;
}

OSErr GetFPos(int16_t refNum, int32_t* filePos) {
  if (!filePos) return paramErr;
  *filePos = 0;
  OpenFile* f = FileOf(refNum);
  if (!f) return rfNumErr;
  *filePos = int32_t(f->mark);
  return noErr;
}

OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff) {
  OpenFile* f = FileOf(refNum);
  if (!f) return rfNumErr;
  int64_t base = 0;
  switch (posMode) {
    case fsAtMark: return noErr;
    case fsFromStart: base = 0; break;
    case fsFromMark: base = f->mark; break;
    case fsFromLEOF:
      if (OSErr err = FileSize(*f, &base)) return err;
      break;
    default: return paramErr;
  }
  int64_t pos = base + posOff;
  if (pos < 0 || pos > INT32_MAX) return posErr;
  f->mark = pos;
  return noErr;
}

OSErr Allocate(int16_t refNum, int32_t* count) {
  if (!count) return paramErr;
  OpenFile* f = FileOf(refNum);
  int32_t wanted = *count;
  *count = 0;
  if (!f) return rfNumErr;
  if (wanted < 0) return paramErr;
  if (f->readOnly) return wrPermErr;
  if (wanted == 0) return noErr;
  int64_t size = 0;
  if (OSErr err = FileSize(*f, &size)) return err;
  // Reserve the blocks after the end without moving the end itself.
  if (::fallocate(f->fd, FALLOC_FL_KEEP_SIZE, size, wanted) != 0) {
    // A file system that cannot reserve space still lets the file grow as it is written.
    if (errno != EOPNOTSUPP && errno != ENOSYS) return ErrnoToOSErr(errno);
  }
  *count = wanted;
  return noErr;
}

OSErr Create(ConstStr255Param fileName, int16_t vRefNum, OSType creator, OSType fileType) {
  std::string path;
  if (OSErr err = ResolveName(fileName, vRefNum, &path)) return err;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return MissingPathErr(path, errno);
  ::close(fd);
  FInfo info{};
  info.fdType = fileType;
  info.fdCreator = creator;
  // The file exists now; a failure to note its type leaves an untyped file, which is still usable.
  StoreFInfo(path, info);
  return noErr;
}

OSErr FSDelete(ConstStr255Param fileName, int16_t vRefNum) {
  std::string path;
  if (OSErr err = ResolveName(fileName, vRefNum, &path)) return err;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return MissingPathErr(path, errno);
  if (IsOpen(st)) return fBsyErr;
  if (S_ISDIR(st.st_mode)) {
    if (::rmdir(path.c_str()) != 0) return ErrnoToOSErr(errno);  // a folder must be empty
    return noErr;
  }
  if (::unlink(path.c_str()) != 0) return ErrnoToOSErr(errno);
  return noErr;
}

OSErr Rename(ConstStr255Param oldName, int16_t vRefNum, ConstStr255Param newName) {
  std::string from, to;
  if (OSErr err = ResolveName(oldName, vRefNum, &from)) return err;
  std::string newText;
  if (OSErr err = CountedToString(newName, &newText)) return err;
  if (newText.find('/') == std::string::npos) {
    // A plain new name stays in the folder of the old one.
    size_t slash = from.find_last_of('/');
    to = slash == std::string::npos ? newText : from.substr(0, slash + 1) + newText;
  } else if (OSErr err = ResolveName(newName, vRefNum, &to)) {
    return err;
  }
  if (to.size() >= kZmkPathMax) return bdNamErr;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return MissingPathErr(from, errno);
  if (from == to) return noErr;
  // Never replace an existing file.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return noErr;
  if (errno != EINVAL && errno != ENOSYS) return MissingPathErr(to, errno);
  struct stat target;
  if (::lstat(to.c_str(), &target) == 0) return dupFNErr;
  if (::rename(from.c_str(), to.c_str()) != 0) return MissingPathErr(to, errno);
  return noErr;
}

OSErr GetFInfo(ConstStr255Param fileName, int16_t vRefNum, FInfo* fndrInfo) {
  if (!fndrInfo) return paramErr;
  *fndrInfo = FInfo{};
  std::string path;
  if (OSErr err = ResolveName(fileName, vRefNum, &path)) return err;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return MissingPathErr(path, errno);
  if (S_ISDIR(st.st_mode)) return fnfErr;
  unsigned char rec[kFInfoAttrSize];
  ssize_t n = ::getxattr(path.c_str(), kFInfoAttr, rec, sizeof rec);
  if (n == ssize_t(kFInfoAttrSize)) DecodeFInfo(rec, fndrInfo);  // otherwise untyped: zeros
  return noErr;
}

OSErr SetFInfo(ConstStr255Param fileName, int16_t vRefNum, const FInfo* fndrInfo) {
  if (!fndrInfo) return paramErr;
  std::string path;
  if (OSErr err = ResolveName(fileName, vRefNum, &path)) return err;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return MissingPathErr(path, errno);
  if (S_ISDIR(st.st_mode)) return fnfErr;
  return StoreFInfo(path, *fndrInfo);
}

// =============================================================================================
// Volumes

OSErr GetVol(StringPtr volName, int16_t* vRefNum) {
  if (volName) volName[0] = 0;
  if (vRefNum) *vRefNum = 0;
  std::string cwd = CurrentFolder();
  if (cwd.empty()) return dirNFErr;
  int16_t wd = zmk_storeWD(cwd.c_str());
  if (wd == 0) return tmfoErr;
  if (vRefNum) *vRefNum = wd;
  if (volName) {
    if (cwd.size() > 255) return bdNamErr;  // the number is still good; the name does not fit
    volName[0] = uint8_t(cwd.size());
    std::memcpy(volName + 1, cwd.data(), cwd.size());
  }
  return noErr;
}

OSErr SetVol(ConstStr255Param volName, int16_t vRefNum) {
  std::string folder;
  if (volName && volName[0] != 0) {
    if (OSErr err = ResolveName(volName, vRefNum, &folder)) return err;
  } else {
    if (vRefNum == 0) return noErr;  // the current volume stays current
    if (OSErr err = FolderOfVolume(vRefNum, &folder)) return err;
  }
  if (::chdir(folder.c_str()) != 0) return errno == ENOENT ? OSErr(dirNFErr) : ErrnoToOSErr(errno);
  return noErr;
}

OSErr FlushVol(ConstStr255Param volName, int16_t vRefNum) {
  std::string folder;
  if (OSErr err = FolderOfVolume(vRefNum, &folder)) return err;
  OSErr result = noErr;
  for (const OpenFile& f : FileTable()) {
    if (f.fd >= 0 && !f.readOnly && ::fsync(f.fd) != 0) result = ioErr;
  }
  return result;
}

// =============================================================================================
// Working directories

int16_t zmk_storeWD(const char* path) {
  if (!path || !*path) return 0;
  std::string folder = CanonicalFolder(path);
  if (folder.empty()) return 0;
  if (int16_t wd = FindRegistered(folder)) return wd;
  auto& table = WDTable();
  if (table.size() >= kMaxWD) return 0;
  table.push_back(folder);
  return int16_t(table.size());
}

bool zmk_findWD(const char* path, int16_t* wd) {
  if (wd) *wd = 0;
  if (!path || !*path) return false;
  std::string folder = CanonicalFolder(path);
  if (folder.empty()) folder = LexicalFolder(path);
  int16_t found = FindRegistered(folder);
  if (wd) *wd = found;
  return found != 0;
}

OSErr zmk_getWDPath(int16_t wd, char* path, size_t size) {
  if (!path || size == 0) return paramErr;
  path[0] = '\0';
  std::string folder;
  if (OSErr err = FolderOfVolume(wd, &folder)) return err;
  return CopyOut(folder, path, size);
}

OSErr zmk_buildPath(ConstStr255Param name, int16_t wd, char* fullPath, size_t size) {
  if (fullPath && size > 0) fullPath[0] = '\0';
  if (!name) return paramErr;
  const char* text = reinterpret_cast<const char*>(name + 1);
  if (std::memchr(text, '\0', name[0])) return bdNamErr;
  return BuildPath(std::string(text, name[0]), wd, fullPath, size);
}

OSErr zmk_buildPathC(const char* name, int16_t wd, char* fullPath, size_t size) {
  if (fullPath && size > 0) fullPath[0] = '\0';
  if (!name) return paramErr;
  return BuildPath(std::string(name), wd, fullPath, size);
}

void zmk_set_sf_dir(int16_t drive, const char* folder) {
  // Linux has one tree and no drive letters: the drive is not needed to find the folder.
  SfDir = folder ? folder : "";
}

const char* zmk_get_sf_dir() { return SfDir.c_str(); }

// =============================================================================================
// OS services

bool OSKGetCurrentDirectory(char* path, size_t size) {
  if (!path || size == 0) return false;
  if (::getcwd(path, size)) return true;
  path[0] = '\0';
  return false;
}

bool OSKSetCurrentDirectory(const char* path) { return path && *path && ::chdir(path) == 0; }

int16_t OSKGetCurrentDisk() { return 0; }  // one tree, no drive letters

OSKFindHandle OSKFindFirstFile(const char* pattern, OSKFindData* data) {
  if (!pattern || !data || !*pattern) return nullptr;
  std::string text(pattern);
  size_t slash = text.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (namePattern.empty()) return nullptr;
  if (namePattern == "*.*") namePattern = "*";  // "all entries", as the callers mean it

  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return nullptr;
  auto* state = new FindState;
  while (struct dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::fnmatch(namePattern.c_str(), name, 0) != 0) continue;
    size_t len = std::strlen(name);
    if (len >= sizeof(OSKFindData::name)) continue;
    OSKFindData d{};
    std::memcpy(d.name, name, len + 1);
    struct stat st;
    std::string full = folder + name;
    if (::stat(full.c_str(), &st) == 0 || ::lstat(full.c_str(), &st) == 0) {
      d.isDirectory = S_ISDIR(st.st_mode);
      d.size = d.isDirectory ? 0 : int64_t(st.st_size);
    }
    state->entries.push_back(d);
  }
  ::closedir(dir);
  if (state->entries.empty()) {
    delete state;
    return nullptr;
  }
  std::sort(state->entries.begin(), state->entries.end(),
            [](const OSKFindData& a, const OSKFindData& b) { return std::strcmp(a.name, b.name) < 0; });
  *data = state->entries[0];
  state->next = 1;
  return state;
}

bool OSKFindNextFile(OSKFindHandle h, OSKFindData* data) {
  auto* state = static_cast<FindState*>(h);
  if (!state || !data || state->next >= state->entries.size()) return false;
  *data = state->entries[state->next++];
  return true;
}

void OSKFindClose(OSKFindHandle h) { delete static_cast<FindState*>(h); }
