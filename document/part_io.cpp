/*
 * Carries a part between its file on disk, a working resource file and the program's globals.
 * Reading takes the whole file into memory, judges it, converts and upgrades old versions, and
 * leaves the resource part open under refnums.docRefNum. Saving goes the other way: the open
 * resource file is copied to a temporary beside the target, rebuilt with its blocks and trailer,
 * read back, and renamed over the old file. Only one part can be open, so ClosePartFile has to
 * come before the next ReadPartFile. The lock on the part file is separate state, held through one
 * descriptor.
 */
#include "document/part_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "document/part_blocks.h"
#include "document/part_old_formats.h"
#include "document/undo/undo_manager.h"
#include "document/part_preview.h"
#include "document/part_reader.h"
#include "document/part_upgrade.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/transfer_device.h"

trPart rPart;
// Comment and notes live outside trPart: ReadPartFile fills them, WritePartFile copies them into
// the new file and ClosePartFile clears them.
std::u16string gPartComment;
std::u16string gPartNotes;

namespace {

// Each member may be empty, and every use here tests it first; an empty one means the built-in
// behaviour or no call.
PartIoHooks gHooks;
// The flock lasts as long as this descriptor stays open; -1 means that no lock is held.
int gLockFd = -1;

// The first byte is the length and no terminator is expected: the bytes 3, 'a', 'b', 'c' give
// "abc", and a length of 0 gives an empty string.
std::string CountedToString(const uint8_t* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Everything not listed becomes ioErr, so a caller that needs the exact reason has to look at
// errno itself, as ProbeFreeSpace does.
OSErr ErrnoErr(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOSPC: return dskFulErr;
    case EACCES:
    case EPERM:
    case EROFS: return permErr;
    default: return ioErr;
  }
}

// A text of the language file, or our own words when the file does not have it.
std::string LocalText(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// Keeps the closing slash so that a file name can be appended directly: "/a/b.x" gives "/a/", and
// a bare "b.x" gives "./".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Makes a new or renamed directory entry durable, which syncing the file alone does not promise.
// It is best effort: callers are not told of a failure.
void SyncFolder(const std::string& folder) {
  const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  ::fsync(d);
  ::close(d);
}

// Reads a whole regular file. noErr, or the error.
OSErr ReadWholeFile(int fd, std::vector<uint8_t>& out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return ErrnoErr(errno);
  // Only a regular file has an st_size that can be relied on as the length to read; folders, pipes
  // and devices are refused as if not found.
  if (!S_ISREG(st.st_mode)) return fnfErr;
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t got = 0;
  // A short read just continues at the next offset. Reaching the end before st_size bytes means
  // the file shrank meanwhile, and gives eofErr. The result is swapped in only after the last
  // byte, so a failure leaves the caller's vector as it was.
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? OSErr(eofErr) : ErrnoErr(errno);
    got += size_t(n);
  }
  out.swap(bytes);
  return noErr;
}

OSErr ReadWholePath(const std::string& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoErr(errno);
  const OSErr err = ReadWholeFile(fd, out);
  ::close(fd);
  return err;
}

// Writes `bytes` as the whole content of `path` and syncs it to the disk before returning.
OSErr WriteWholePathSynced(const std::string& path, const uint8_t* bytes, size_t len) {
  // The hook can fail a write before the file is opened, so the earlier content of the path is
  // still there in that case.
  if (gHooks.writeFault)
    if (OSErr err = gHooks.writeFault(path.c_str()); err != noErr) return err;
  // O_TRUNC discards the old content at once, and an error further down leaves a partial file
  // behind. The caller has to delete it, and should not pass a path whose content is still needed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoErr(errno);
  size_t put = 0;
  OSErr err = noErr;
  while (put < len) {
    const ssize_t n = ::write(fd, bytes + put, len - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n == 0 ? OSErr(ioErr) : ErrnoErr(errno);
      break;
    }
    put += size_t(n);
  }
  // Write errors may surface only at fsync or close, so both are checked. The first error is the
  // one returned, and the descriptor is closed in either case.
  if (err == noErr && ::fsync(fd) != 0) err = ErrnoErr(errno);
  if (::close(fd) != 0 && err == noErr) err = ErrnoErr(errno);
  return err;
}

std::string WorkingFolder() {
  char path[kZmkPathMax];
  const int16_t wd = GetSystemSubfolderVol();
  // An empty string stands for "no working folder", and WorkingResFilePath passes it on. The path
  // serves directly as a prefix for the file name, so it has to end in a slash.
  if (wd <= 0 || zmk_getWDPath(wd, path, sizeof path) != noErr) return {};
  return path;
}

std::string WorkingResFilePath() {
  const std::string folder = WorkingFolder();
  return folder.empty() ? std::string() : folder + kWorkingResFileName;
}

// The refusal of ReadPartFile: an apostrophe, the file name and the texts of the case.
void RefuseOpen(const std::string& name, const std::string& text) {
  // Only the opening apostrophe is added here; the text brings the closing one. Name "a" with "'
  // is damaged" reads "'a' is damaged", so every text passed in has to start with an apostrophe.
  const std::string message = "'" + name + text;
  OK_Alert(message.c_str());
}

std::string FaultText(PartReadFault fault, const std::string& detail) {
  switch (fault) {
    case PartReadFault::kNewerVersion:
      return LocalText(4, 1, "' was saved by a newer version of Korvanex and cannot be opened.");
    case PartReadFault::kBigEndian:
      // The format's name is put between two separate language texts, so it stays the same in
      // every language.
      return LocalText(4, 3, "' is an old ") + "MAC" +
             LocalText(4, 4, " part file, which cannot be opened without conversion.");
    case PartReadFault::kNotPartFile:
      return "' is not a part file (" + detail + ").";
    default:
      return "' is damaged and cannot be opened (" + detail + ").";
  }
}

}  // namespace

void SetPartIoHooks(const PartIoHooks& hooks) { gHooks = hooks; }
const PartIoHooks& GetPartIoHooks() { return gHooks; }

// Joins the folder registered under the part's volume number with its counted name. An empty
// string means the part has no usable location, and callers test for that before touching the
// disk.
std::string PartFilePath(const trPart& part) {
  char folder[kZmkPathMax];
  if (part.volume == 0 || part.fileName[0] == 0 ||
      zmk_getWDPath(int16_t(part.volume), folder, sizeof folder) != noErr)
    return {};
  return std::string(folder) + CountedToString(part.fileName);
}

// Splits at the last slash: "/a/b.prt" registers "/a/" and stores "b.prt", while a bare "b.prt"
// registers ".". The part is changed only after the folder got a number, so a refusal leaves its
// old location in place.
bool SetPartFilePath(trPart& part, const char* path) {
  if (!path) return false;
  const std::string p(path);
  const size_t slash = p.rfind('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
  // The length has to fit the single count byte, hence 255 at most; a path ending in a slash has
  // no name and is refused.
  if (name.empty() || name.size() > 255) return false;
  const int16_t wd = zmk_storeWD(folder.empty() ? "/" : folder.c_str());
  if (wd <= 0) return false;
  part.volume = uint16_t(wd);
  part.fileName[0] = uint8_t(name.size());
  std::memcpy(part.fileName + 1, name.data(), name.size());
  return true;
}

// Replaces only the last extension: "a.b.prt" gives "a.b.ZOOB", and "a" gives "a.ZOOB". A name
// that already ends in .ZOOB comes back unchanged, which WritePartFile has to handle.
std::string PartTempFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".ZOOB";
}

// ---- Working files ----------------------------------------------------------------------------

OSErr CreateWorkingResFile() {
  const std::string path = WorkingResFilePath();
  if (path.empty()) {
    AlertOnError(dirNFErr, "Error creating resource file");
    return dirNFErr;
  }
  // A working file left from an earlier run is removed first, so the new one starts empty. ENOENT
  // is the normal case and no error.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    const OSErr err = ErrnoErr(errno);
    AlertOnError(err, "Error creating resource file");
    return err;
  }
  createresfile(path.c_str());
  if (OSErr err = ResError(); err != noErr) {
    AlertOnError(err, "Error creating resource file");
    return err;
  }
  SyncFolder(FolderOf(path));
  return noErr;
}

// Closes before deleting and resets the number to -1, which lets the next ReadPartFile through.
// With nothing open it still removes a leftover working file.
void DisposeWorkingResFile() {
  if (refnums.docRefNum > 0) {
    CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
  }
  const std::string path = WorkingResFilePath();
  if (!path.empty()) ::unlink(path.c_str());
}

int64_t EstimateResFileSize(int16_t resFile) {
  CResFileSaver saver(resFile, true);
  // Counting is pointless unless the wanted file really became the current one, since the Count1
  // and Get1 calls work on the current file. The caller gets 0 then.
  if (saver.state() != 0 || resFile <= 0 || CurResFile() != resFile) return 0;
  // With loading off, walking the map does not pull every resource into memory. A resource not yet
  // loaded has a null master pointer, and its size is asked of the map instead.
  CResLoadSaver noLoad(false);
  // Two types with three resources of 100 bytes each come to 4126 + 2*12 + 3*20 + 300 = 4510
  // bytes.
  int64_t bytes = 4126;
  const int16_t types = Count1Types();
  for (int16_t t = 1; t <= types; ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    bytes += 12;
    const int16_t n = Count1Resources(type);
    for (int16_t i = 1; i <= n; ++i) {
      Handle h = Get1IndResource(type, i);
      bytes += 20;
      if (h) bytes += *h ? GetHandleSize(h) : GetMaxResourceSize(h);
    }
  }
  return bytes;
}

// Tries to reserve the bytes for real instead of asking the file system for its free space.
// Returns 0 or an errno value, so callers can tell a full disk from a folder that refuses writing.
// The room is given back at the end, so later writes still have to check their own errors.
int ProbeFreeSpace(const char* folder, int64_t bytes) {
  if (!folder || bytes < 0) return EINVAL;
  std::string dir(folder);
  if (dir.empty()) dir = ".";
  auto reserve = [bytes](int fd) {
    // posix_fallocate returns its error instead of setting errno, and refuses a length of 0. For 0
    // bytes the probe therefore only tests whether a file can be created in the folder.
    int err = bytes == 0 ? 0 : ::posix_fallocate(fd, 0, off_t(bytes));
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
  };
  // An unnamed file in the folder: instances saving into one folder at once never meet on it,
  // and nothing is left behind when the program stops half-way.
  const int anonymous = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (anonymous >= 0) return reserve(anonymous);
  // These three can mean that unnamed files are not supported, so the named probe is tried. Other
  // errors, such as EACCES or EROFS, are already the answer.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  // A file system without unnamed files: a probe named for this process, so that another
  // instance's probe is neither taken for ours nor removed under it.
  std::string probe = dir;
  if (probe.back() != '/') probe += '/';
  probe += std::string(kFreeSpaceProbeName) + "." + std::to_string(::getpid());
  ::unlink(probe.c_str());
  // O_EXCL makes the open fail if the name turns up again after the unlink, so an existing file is
  // not written to.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = reserve(fd);
  if (::unlink(probe.c_str()) != 0 && err == 0) err = errno;
  return err;
}

bool HasFreeSpace(const char* folder, int64_t bytes) { return ProbeFreeSpace(folder, bytes) == 0; }

// Copies resource by resource through the resource manager, not byte by byte, so data changed in
// memory goes into the copy. The file at the path is deleted first; it must not be the source
// file. On an error no partial copy stays behind.
OSErr CreateResFileCopy(const char* path, int16_t from) {
  if (!path || from <= 0) return paramErr;
  if (::unlink(path) != 0 && errno != ENOENT) return ErrnoErr(errno);
  CResFileSaver saver(true);
  createresfile(path);
  if (OSErr err = ResError(); err != noErr) return err;
  const int16_t to = openresfile(path, fsRdWrPerm);
  if (to <= 0) {
    const OSErr err = ResError() != noErr ? ResError() : OSErr(resFNotFound);
    ::unlink(path);
    return err;
  }
  OSErr err = noErr;
  UseResFile(from);
  // Without this check a bad file number would leave another file current, and that file's
  // resources would be copied.
  if (CurResFile() != from) err = resFNotFound;
  const int16_t types = err == noErr ? Count1Types() : 0;
  for (int16_t t = 1; t <= types && err == noErr; ++t) {
    ResType type = 0;
    UseResFile(from);
    Get1IndType(&type, t);
    const int16_t n = Count1Resources(type);
    for (int16_t i = 1; i <= n && err == noErr; ++i) {
      // AddResource puts the copy into the current file, while the Get1 calls read from it. Each
      // round therefore switches back to the source and, further down, to the target.
      UseResFile(from);
      Handle src;
      {
        // Loading is off for the lookup so that the master pointer shows whether the data was in
        // memory before. Only resources loaded just for the copy are emptied again; those in use
        // elsewhere keep their data.
        CResLoadSaver noLoad(false);
        src = Get1IndResource(type, i);
      }
      if (!src) {
        err = ResError() != noErr ? ResError() : OSErr(resNotFound);
        break;
      }
      const bool wasLoaded = *src != nullptr;
      if (!wasLoaded) LoadResource(src);
      // A null pointer is a failure only when the map promises data. A resource of size 0 goes on
      // and gets a new empty handle.
      if (!*src && GetMaxResourceSize(src) > 0) {
        err = ResError() != noErr ? ResError() : OSErr(memFullErr);
        break;
      }
      int16_t id = 0;
      ResType srcType = 0;
      Str255 name;
      name[0] = 0;
      GetResInfo(src, &id, &srcType, name);
      const int16_t attrs = GetResAttrs(src);
      Handle copy = src;
      if (*src) {
        // HandToHand replaces the handle in copy with a duplicate. The original belongs to the
        // source file and cannot be added to a second one.
        err = HandToHand(&copy);
      } else {
        copy = NewHandle(0);
        err = copy ? OSErr(noErr) : OSErr(memFullErr);
      }
      if (!wasLoaded) {
        HPurge(src);
        EmptyHandle(src);
      }
      if (err != noErr) break;
      UseResFile(to);
      AddResource(copy, type, id, name);
      err = ResError();
      if (err != noErr) {
        // A handle that was not added still belongs to this function. Once added it belongs to the
        // target file and goes when that file is closed.
        DisposeHandle(copy);
        break;
      }
      // Attributes travel with the resource ("changed" is the map's own state, not stored).
      SetResAttrs(copy, attrs);
      err = ResError();
    }
  }
  // Closing writes the target's map and data out, so an error may appear only now. ResError is
  // asked right after it, before anything else can reset it.
  CloseResFile(to);
  if (err == noErr) err = ResError();
  if (err != noErr) ::unlink(path);
  return err;
}

// ---- Lock -------------------------------------------------------------------------------------

bool LockPartFile(const trPart& part) {
  // The old lock goes first, so there is one lock at most; if the new one cannot be had, none is
  // held.
  UnlockPartFile();
  const std::string path = PartFilePath(part);
  if (path.empty()) return false;
  // Opened for writing but without O_TRUNC, so the content is untouched. A file this user may not
  // write cannot be locked.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB returns at once when another holder has the lock, instead of stopping the program
  // until it is released.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  gLockFd = fd;
  return true;
}

void UnlockPartFile() {
  if (gLockFd >= 0) {
    ::flock(gLockFd, LOCK_UN);
    ::close(gLockFd);
    gLockFd = -1;
  }
}

bool IsPartFileLocked() { return gLockFd >= 0; }

// ---- Trailer reads over the file manager -------------------------------------------------------

namespace {

bool ReadTrailerBytes(int16_t fileRef, std::vector<uint8_t>& trailer, int32_t& eof) {
  eof = 0;
  if (GetEOF(fileRef, &eof) != noErr) return false;
  // A short file is a successful read with an empty trailer, which callers must tell apart from an
  // I/O error. A file of 900 bytes is read from position 46.
  if (eof < int32_t(kPartTrailerSize)) return true;  // too short: no trailer
  if (SetFPos(fileRef, fsFromStart, eof - int32_t(kPartTrailerSize)) != noErr) return false;
  trailer.assign(kPartTrailerSize, 0);
  int32_t count = int32_t(kPartTrailerSize);
  return FSRead(fileRef, &count, trailer.data()) == noErr && count == int32_t(kPartTrailerSize);
}

}  // namespace

bool ReadPartInfo(int16_t fileRef, int16_t& kind, int8_t& formatVersion, int16_t& partVersion,
                  trPartInfo& info) {
  std::vector<uint8_t> trailer;
  int32_t eof = 0;
  if (!ReadTrailerBytes(fileRef, trailer, eof)) {
    // On a read error the kind and versions are reset to "no part file" while info keeps its
    // value. A file too short for a trailer goes on to the reader with length 0.
    kind = kPartSigNone;
    formatVersion = 0;
    partVersion = 0;
    return false;
  }
  return ReadPartInfo(trailer.data(), trailer.size(), kind, formatVersion, partVersion, info,
                      nullptr);
}

// Looks only at the two ends of the file, the first four bytes and the trailer signature. Offsets
// and blocks between them are not checked, so a true result does not mean that the part can be
// read.
bool IsValidPartFile(int16_t fileRef) {
  std::vector<uint8_t> trailer;
  int32_t eof = 0;
  if (!ReadTrailerBytes(fileRef, trailer, eof) || trailer.empty()) return false;
  uint8_t head[4];
  int32_t count = 4;
  if (SetFPos(fileRef, fsFromStart, 0) != noErr || FSRead(fileRef, &count, head) != noErr ||
      count != 4)
    return false;
  return std::memcmp(head, "RFIL", 4) == 0 &&
         ReadPartSignature(trailer.data(), trailer.size()) != kPartSigNone;
}

// ---- Writer -----------------------------------------------------------------------------------

bool ComposePartFile(int16_t resFile, const char* scratchPath, const PartFileContent& content,
                     int8_t formatVersion, int16_t partVersion, std::vector<uint8_t>& out,
                     std::string* error) {
  if (!scratchPath) return false;
  if (OSErr err = CreateResFileCopy(scratchPath, resFile); err != noErr) {
    if (error) *error = "Error " + std::to_string(err) + ": Error writing resource file";
    return false;
  }
  std::vector<uint8_t> res;
  if (OSErr err = ReadWholePath(scratchPath, res); err != noErr) {
    ::unlink(scratchPath);
    if (error) *error = "Error " + std::to_string(err) + ": Error writing resource file";
    return false;
  }
  const bool ok =
      formatVersion >= 6
          ? BuildPartFile(res.data(), res.size(), content, partVersion, out, error)
          : BuildOldPartFile(res.data(), res.size(), content, formatVersion, partVersion, out,
                             error);
  if (!ok) ::unlink(scratchPath);
  return ok;
}

// Every return of false comes before the rename has succeeded, so the old part file is still
// complete and part.changed keeps its value. Each failure shows its own alert.
bool WritePartFile(trPart& part, bool withPreview, bool withSolids, int32_t solidSaveFlag,
                   int32_t solidSaveArgument, bool relock) {
  const std::string path = PartFilePath(part);
  if (path.empty()) {
    OK_Alert("Couldn't save file to specified location.");
    return false;
  }
  if (refnums.docRefNum <= 0) {
    OK_Alert("Couldn't save: no part is open.");
    return false;
  }
  const std::string folder = FolderOf(path);
  const std::string name = CountedToString(part.fileName);
  // A part named like its own temporary ("a.ZOOB") must never be deleted as a stale one.
  std::string tempName = PartTempFileName(name);
  // "a.ZOOB" is written through "a.ZOOB.ZOOB".
  if (tempName == name) tempName += ".ZOOB";
  const std::string tempPath = folder + tempName;

  // Room for the whole new file beside the old one.
  const int64_t needed = EstimateResFileSize(refnums.docRefNum) + kPartWriteOverhead;
  if (const int probe = ProbeFreeSpace(folder.c_str(), needed); probe != 0) {
    // A folder that refuses the write is not helped by freeing space: say which folder it is.
    const bool refused = probe == EROFS || probe == EACCES || probe == EPERM;
    // The closing slash is dropped for the message, except for the root folder, where it is the
    // whole name.
    const std::string text =
        refused ? "The folder \"" + (folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder) +
                      "\" cannot be written; the part was not saved."
                : LocalText(911, 10, "There is not enough disk space to save the part.");
    OK_Alert(text.c_str());
    return false;
  }

  PartFileContent content;
  if (!CollectPartBlocks(content, withSolids, withPreview, solidSaveFlag, solidSaveArgument)) {
    AlertOnError(ioErr, "Error writing solid data");
    return false;
  }
  content.comment = gPartComment;
  content.notes = gPartNotes;
  content.mtkFileName = gHooks.partMtkFileName ? gHooks.partMtkFileName() : std::string();
  content.info = part.info;

  // The temporary file is written complete and synced in the part's own folder, checked, and
  // then swapped in with one rename: any failure before the rename leaves the old file alone.
  std::vector<uint8_t> image;
  std::string why;
  // The temporary path also serves as the scratch path: it first holds the resource copy and is
  // then overwritten with the whole image. The versions are the program-wide ones, so saving as an
  // older version has to set them before this call.
  if (!ComposePartFile(refnums.docRefNum, tempPath.c_str(), content, GetPartFormatVersion(),
                       GetCurrentPartVersion(), image, &why)) {
    OK_Alert(why.c_str());
    return false;
  }
  if (OSErr err = WriteWholePathSynced(tempPath, image.data(), image.size()); err != noErr) {
    ::unlink(tempPath.c_str());
    AlertOnError(err, "Error writing part file");
    return false;
  }
  std::vector<uint8_t> back;
  PartImage check;
  PartReadFault fault;
  // The bytes read back must equal the image, and the image must also be readable by the same code
  // that opens parts. Formats below 2 get only the comparison and the check of the two ends.
  if (ReadWholePath(tempPath, back) != noErr || back != image ||
      !IsValidPartFile(back.data(), back.size()) ||
      (GetPartFormatVersion() >= 2 && !ReadPartImage(back.data(), back.size(), check, fault, nullptr))) {
    ::unlink(tempPath.c_str());
    OK_Alert("Couldn't save, file may be corrupted");
    return false;
  }

  // A flock belongs to the file, not to its name. After the rename the old lock would hold the
  // replaced file, so it is released and taken again on the new one, but only if there was one
  // before. A failed rename locks the old file again.
  const bool wasLocked = IsPartFileLocked();
  if (relock) UnlockPartFile();
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    if (relock && wasLocked) LockPartFile(part);
    OK_Alert("Couldn't save file to specified location.");
    return false;
  }
  SyncFolder(folder);
  if (relock && wasLocked) LockPartFile(part);
  // Cleared only once the new file is in place, so a failed save still counts as unsaved work.
  part.changed = 0;
  return true;
}

// ---- Reader -----------------------------------------------------------------------------------

bool ReadPartFile(trPart& part, bool loadPreview, bool loadSolids, bool lockOrWarn,
                  bool readOnly) {
  // Everything is prepared in a copy, next, and stored into part near the end, so a refused file
  // leaves the caller's part unchanged.
  const std::string name = CountedToString(part.fileName);
  const std::string path = PartFilePath(part);
  const bool transferReadOnly =
      gHooks.transferReadOnly ? gHooks.transferReadOnly() : TransferDeviceReadOnly();

  // 1. Open: for reading only when asked, else read-write, falling back to read-only.
  bool openedReadOnly = readOnly || transferReadOnly;
  int fd = -1;
  if (!path.empty()) {
    if (!openedReadOnly) fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) openedReadOnly = true;
    }
  }
  std::vector<uint8_t> file;
  // All later steps work on these bytes and the descriptor is closed at once, so changes to the
  // file on disk during loading have no effect on them.
  OSErr readErr = fd < 0 ? OSErr(fnfErr) : ReadWholeFile(fd, file);
  if (fd >= 0) ::close(fd);
  if (readErr != noErr) {
    const std::string text = LocalText(6, 102, "The part file cannot be opened.");
    AlertOnError(1, ("'" + name + "': " + text).c_str());
    return false;
  }

  // 2. The whole file is judged before anything is made from it.
  PartImage img;
  PartReadFault fault;
  std::string why;
  if (!ReadPartImage(file.data(), file.size(), img, fault, &why)) {
    RefuseOpen(name, FaultText(fault, why));
    return false;
  }
  if (refnums.docRefNum > 0) {
    // The working copy belongs to the part that is open: it is closed first.
    RefuseOpen(name, "' cannot be opened while another part is open.");
    return false;
  }

  trPart next = part;
  next.readOnly = openedReadOnly ? 1 : 0;
  next.info = img.info;
  std::memset(next.legacyComment, 0, sizeof next.legacyComment);
  // One byte less than the field is copied at most; after the memset this keeps the text
  // terminated however long it is.
  std::memcpy(next.legacyComment, img.legacyComment.data(),
              std::min(img.legacyComment.size(), sizeof next.legacyComment - 1));

  // 3. Old formats are rewritten into the current one, in memory; the part file stays as it is.
  bool ok = true;
  bool converted = false;
  std::vector<uint8_t> rewritten;
  PartImage cur = img;
  if (img.formatVersion < kPartFileFormatVersion) {
    converted = ConvertOldPartFormat(file, img, next, ok, rewritten, cur);
    if (!ok) {
      RefuseOpen(name, LocalText(4, 2, "' could not be converted from its old file format."));
      return false;
    }
  }
  // Two images are in play from here: cur goes with the bytes in current, and img with the file as
  // it is on disk. An offset must be used only with the bytes it belongs to.
  const std::vector<uint8_t>& current = converted ? rewritten : file;
  // Solid data stays in the part file; an old format 2 file's solid data is not read (its
  // offset is cleared in the rewritten copy only).
  uint64_t solidOffset = img.solidOffset, solidEnd = img.solidEnd;
  if (img.formatVersion <= 2) solidOffset = solidEnd = 0;

  // 4. The working copy takes the resource part.
  if (CreateWorkingResFile() != noErr) {
    RefuseOpen(name, LocalText(4, 5, "' could not be brought up to the current part version."));
    return false;
  }
  const std::string workPath = WorkingResFilePath();
  // A rewritten image is copied whole; an unchanged file only up to copyEnd, so what follows stays
  // out of the working copy.
  const uint64_t copyEnd = converted ? current.size() : cur.copyEnd;
  if (OSErr err = WriteWholePathSynced(workPath, current.data(), size_t(copyEnd)); err != noErr) {
    AlertOnError(err, "Error copying file");
    ::unlink(workPath.c_str());
    RefuseOpen(name, LocalText(4, 5, "' could not be brought up to the current part version."));
    return false;
  }
  {
    // The resource part must open as a resource file before the upgrade works on it.
    CResFileSaver saver(true);
    const int16_t probe = openresfile(workPath.c_str(), fsRdPerm);
    if (probe <= 0) {
      ::unlink(workPath.c_str());
      RefuseOpen(name, FaultText(PartReadFault::kDamaged, "its resource part cannot be read"));
      return false;
    }
    CloseResFile(probe);
  }

  // 5. Upgrade to the current part version.
  const bool upgraded =
      gHooks.upgradePartVersion
          ? gHooks.upgradePartVersion(img.partVersion, ok, next, solidOffset > 0)
          : UpgradePartVersion(img.partVersion, ok, &next, solidOffset > 0);
  // Failure is reported through ok. The returned value only says whether something was upgraded,
  // so false alone is no error.
  if (!ok) {
    ::unlink(workPath.c_str());
    RefuseOpen(name, LocalText(4, 5, "' could not be brought up to the current part version."));
    return false;
  }
  // A converted or upgraded part counts as changed because its file on disk still holds the old
  // form.
  next.changed = (converted || upgraded) ? 1 : 0;

  // 6. Open the working copy as the part's resource file.
  const int16_t ref = openresfile(workPath.c_str(), fsRdWrPerm);
  if (ref <= 0) {
    ::unlink(workPath.c_str());
    RefuseOpen(name, LocalText(4, 5, "' could not be brought up to the current part version."));
    return false;
  }
  // From here on the read no longer fails. A preview or solid data that cannot be delivered does
  // not stop the part from opening.
  refnums.docRefNum = ref;

  // 7. Comment, notes, preview and solids.
  if (img.previewDropped)
    KvLogInfo("part \"%s\": its preview does not fit the file and is not read", name.c_str());
  gPartComment = cur.comment;
  gPartNotes = cur.notes;
  if (loadPreview && cur.previewSize > 0) {
    PartFileLayout layout;
    layout.previewOffset = cur.previewOffset;
    layout.previewSize = cur.previewSize;
    DeliverPartBlocks(current.data(), current.size(), layout, false, true);
  }
  if (loadSolids) {
    if (solidOffset > 0) {
      PartFileLayout layout;
      layout.solidOffset = solidOffset;
      layout.solidEnd = solidEnd;
      // Solids are taken from the original file bytes, since solidOffset and solidEnd come from
      // img and would not fit a rewritten copy.
      if (!DeliverPartBlocks(file.data(), file.size(), layout, true, false))
        KvLogInfo("part \"%s\": its solid data could not be opened", name.c_str());
    } else if (gHooks.newSolidDatabase) {
      gHooks.newSolidDatabase();
    }
  }

  next.open = 1;
  part = next;
  // Records the version found in the file, not the one that the upgrade reached.
  SetOpenedPartVersion(img.partVersion);

  // 8. The lock, or the warning that the part cannot be saved to its file.
  if (lockOrWarn) {
    if (!part.readOnly) {
      // A lock that cannot be had does not undo the open; IsPartFileLocked tells whether it was
      // taken.
      LockPartFile(part);
    } else if (!IsScript() && !qvi_GetSilent() && !transferReadOnly) {
      const std::string text =
          LocalText(6, 103, " is read-only: changes cannot be saved to this file.");
      OK_Alert(("'" + name + "'" + text).c_str());
    }
  }
  return true;
}

// Discards without asking: the working file goes together with edits that were not saved, so a
// wanted save has to come first. Resetting docRefNum, through DisposeWorkingResFile, is what
// allows the next part to be read.
void ClosePartFile(trPart& part) {
  CommitUndoStates(1);  // nothing of the closed part can be undone; its held slots go
  InvalidatePartPreview();  // the next part writes no preview unless one is made for it
  UnlockPartFile();
  DisposeWorkingResFile();
  part = trPart{};
  gPartComment.clear();
  gPartNotes.clear();
}
