// Resource files in the "RFIL" format, and the resource manager over them.
//
// Layout of the resource part (every number little-endian):
//
//   header, 48 bytes at offset 0
//      0  4  "RFIL"
//      4  2  format version, 1
//      6  2  0
//      8  8  extent: bytes of the resource part from offset 0, map included
//     16  8  map offset
//     24  4  number of types
//     28  4  number of resources
//     32  4  bytes of the name table
//     36 12  0
//   data, from offset 48 up to the map: the resources' bytes back to back
//   map, from the map offset up to the extent:
//     type table, 8 bytes a type: the type's four characters in reading order, then the
//       number of its resources (1 to 32767)
//     reference table, 24 bytes a resource, grouped by type in type-table order: id (signed),
//       attributes, name offset into the name table (0xFFFFFFFF: no name), data offset (64
//       bits, from the start of the file), data length (32 bits), 0 (32 bits)
//     name table: counted strings
//
// The order of both tables is the indexed order (Get1IndType, Get1IndResource): types in
// order of their first resource, resources of a type in order of addition; removing a
// resource moves the later ones of its type down by one, replacing one keeps its place.
//
// A reader checks every count, offset and length against the extent and the extent against
// the file, and refuses duplicate types or keys, before it builds the map (mapReadErr).
// Bytes after the extent are not ours (a part file appends blocks there) and are ignored.
// An update writes the resource part alone: the whole file is rebuilt in a temporary beside
// it, synced and renamed over the old one, so appended bytes are dropped; their writer
// rewrites the whole file itself. A failed update removes the temporary and leaves the old
// file and the map in memory as they were.
//
// Data is read lazily by offset (pread) from a descriptor kept open; an update copies the
// data of unchanged resources from the old file, in runs, without loading it.
#include "platform/resources.h"

#include "platform/memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// ---- On-disk records and their codecs -------------------------------------------------

constexpr char kMagic[4] = {'R', 'F', 'I', 'L'};
constexpr uint16_t kFormatVersion = 1;
constexpr uint32_t kNoName = 0xFFFFFFFFu;
constexpr int32_t kMaxPerType = 32767;  // counts and indexes are signed 16-bit
constexpr int32_t kMaxTypes = 32767;

#pragma pack(push, 1)
struct FileHeader {
  char magic[4];
  uint16_t version;
  uint16_t zero;
  uint64_t extent;
  uint64_t mapOffset;
  uint32_t typeCount;
  uint32_t resCount;
  uint32_t namesSize;
  uint8_t reserved[12];
};
struct TypeEntry {
  OSType type;
  uint32_t count;
};
struct RefEntry {
  int16_t id;
  uint16_t attrs;
  uint32_t nameOffset;
  uint64_t dataOffset;
  uint32_t dataLength;
  uint32_t zero;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 48);
static_assert(sizeof(TypeEntry) == 8);
static_assert(sizeof(RefEntry) == 24);

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
// A type is four characters; its value's bytes in memory spell them, so they go out as they lie.
void PutType(uint8_t* p, OSType t) { std::memcpy(p, &t, 4); }
OSType GetType(const uint8_t* p) {
  OSType t;
  std::memcpy(&t, p, 4);
  return t;
}

void EncodeHeader(const FileHeader& h, uint8_t* p) {
  std::memcpy(p, h.magic, 4);
  PutU16(p + 4, h.version);
  PutU16(p + 6, 0);
  PutU64(p + 8, h.extent);
  PutU64(p + 16, h.mapOffset);
  PutU32(p + 24, h.typeCount);
  PutU32(p + 28, h.resCount);
  PutU32(p + 32, h.namesSize);
  std::memset(p + 36, 0, 12);
}
FileHeader DecodeHeader(const uint8_t* p) {
  FileHeader h{};
  std::memcpy(h.magic, p, 4);
  h.version = GetU16(p + 4);
  h.zero = GetU16(p + 6);
  h.extent = GetU64(p + 8);
  h.mapOffset = GetU64(p + 16);
  h.typeCount = GetU32(p + 24);
  h.resCount = GetU32(p + 28);
  h.namesSize = GetU32(p + 32);
  return h;
}
void EncodeType(const TypeEntry& t, uint8_t* p) {
  PutType(p, t.type);
  PutU32(p + 4, t.count);
}
TypeEntry DecodeType(const uint8_t* p) { return TypeEntry{GetType(p), GetU32(p + 4)}; }
void EncodeRef(const RefEntry& r, uint8_t* p) {
  PutU16(p, uint16_t(r.id));
  PutU16(p + 2, r.attrs);
  PutU32(p + 4, r.nameOffset);
  PutU64(p + 8, r.dataOffset);
  PutU32(p + 16, r.dataLength);
  PutU32(p + 20, 0);
}
RefEntry DecodeRef(const uint8_t* p) {
  RefEntry r{};
  r.id = int16_t(GetU16(p));
  r.attrs = GetU16(p + 2);
  r.nameOffset = GetU32(p + 4);
  r.dataOffset = GetU64(p + 8);
  r.dataLength = GetU32(p + 16);
  return r;
}

// ---- The map in memory ------------------------------------------------------------------

struct ResFile;

struct Res {
  ResFile* file = nullptr;
  ResType type = 0;
  int16_t id = 0;
  uint16_t attrs = 0;       // as stored; resChanged lives in `changed`
  std::string name;         // up to 255 bytes; empty: no name
  Handle h = nullptr;       // the resource's one handle, once read or added
  bool onDisk = false;      // the file holds data for it at diskOffset
  uint64_t diskOffset = 0;
  uint32_t diskLength = 0;
  bool changed = false;     // the data must be written from memory
};

struct TypeList {
  ResType type = 0;
  std::vector<std::unique_ptr<Res>> list;  // indexed order
};

struct ResFile {
  int16_t ref = 0;
  std::string path;         // absolute, resolved at open: writes go there whatever the folder
  int fd = -1;              // the file as last read or written
  dev_t dev = 0;
  ino_t ino = 0;
  bool writable = false;
  bool dirty = false;       // map or data differ from the file
  std::vector<TypeList> types;  // indexed order
  std::unordered_map<uint64_t, Res*> byKey;
};

uint64_t Key(ResType type, int16_t id) { return (uint64_t(type) << 16) | uint16_t(id); }

struct Manager {
  std::vector<std::unique_ptr<ResFile>> chain;  // in order of opening; the newest last
  int16_t cur = 0;                              // 0 while no file is open
  int16_t nextRef = 1;
  OSErr err = noErr;
  bool load = true;
  std::unordered_map<Handle, Res*> byHandle;    // every attached resource handle
};

Manager& M() {
  static Manager m;
  return m;
}

OSErr SetErr(OSErr e) { return M().err = e; }

OSErr ErrnoToOSErr(int e, OSErr fallback = ioErr) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return fnfErr;
    case EACCES:
    case EPERM:
      return permErr;
    case EROFS:
      return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dskFulErr;
    case EMFILE:
    case ENFILE:
      return tmfoErr;
    case ENAMETOOLONG:
      return bdNamErr;
    default:
      return fallback;
  }
}

int ChainIndex(int16_t ref) {
  const auto& chain = M().chain;
  for (size_t i = 0; i < chain.size(); ++i)
    if (chain[i]->ref == ref) return int(i);
  return -1;
}

ResFile* FileOf(int16_t ref) {
  const int i = ChainIndex(ref);
  return i < 0 ? nullptr : M().chain[size_t(i)].get();
}

ResFile* Current() { return FileOf(M().cur); }

Res* ResOf(Handle h) {
  if (!h) return nullptr;
  auto& map = M().byHandle;
  auto it = map.find(h);
  return it == map.end() ? nullptr : it->second;
}

TypeList* FindType(ResFile& f, ResType type) {
  for (auto& t : f.types)
    if (t.type == type) return &t;
  return nullptr;
}

Res* FindRes(ResFile& f, ResType type, int16_t id) {
  auto it = f.byKey.find(Key(type, id));
  return it == f.byKey.end() ? nullptr : it->second;
}

std::string FromCounted(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}
std::string FromC(const char* s) {
  if (!s) return std::string();
  return std::string(s, strnlen(s, 255));
}

// Takes the handle off the map; the memory stays with whoever holds it.
void Unhook(Res& r) {
  if (!r.h) return;
  M().byHandle.erase(r.h);
  HClrRBit(r.h);
  r.h = nullptr;
}

// Drops a resource from its file's map. The handle must already be unhooked or disposed.
void EraseRes(Res& r) {
  ResFile& f = *r.file;
  f.byKey.erase(Key(r.type, r.id));
  for (size_t ti = 0; ti < f.types.size(); ++ti) {
    auto& list = f.types[ti].list;
    if (f.types[ti].type != r.type) continue;
    // Removals usually come from the end (the highest index first), so search backwards.
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i].get() != &r) continue;
      list.erase(list.begin() + std::ptrdiff_t(i));
      if (list.empty()) f.types.erase(f.types.begin() + std::ptrdiff_t(ti));
      return;
    }
  }
}

void DisposeAttached(Res& r) {
  if (!r.h) return;
  Handle h = r.h;
  Unhook(r);
  DisposeHandle(h);
}

// A resource handle was disposed by its holder: the map must not keep it. Data that only
// lived in that handle is gone with it: an unwritten resource leaves the file, a changed one
// falls back to its bytes on disk.
void OnResourceDisposed(Handle h) {
  Res* r = ResOf(h);
  if (!r) return;
  M().byHandle.erase(h);
  r->h = nullptr;
  if (!r->onDisk) {
    r->file->dirty = true;
    EraseRes(*r);
  } else {
    r->changed = false;
  }
}

void InstallHook() { SetResourceDisposeHook(&OnResourceDisposed); }

OSErr ReadFully(int fd, void* dst, uint64_t offset, size_t len) {
  char* p = static_cast<char*>(dst);
  while (len > 0) {
    const ssize_t n = pread(fd, p, len, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ioErr;
    }
    if (n == 0) return eofErr;  // the file shrank behind our back
    p += n;
    offset += uint64_t(n);
    len -= size_t(n);
  }
  return noErr;
}

// Gives the resource its handle, loading the data when `load` is set and it is not in memory.
OSErr Materialize(Res& r, bool load) {
  ResFile& f = *r.file;
  if (!r.h) {
    Handle h = nullptr;
    if (load && r.onDisk) {
      h = NewHandle(Size(r.diskLength));
      if (!h) return memFullErr;
      PrefaultBlock(*h, Size(r.diskLength));
      const OSErr e = ReadFully(f.fd, *h, r.diskOffset, r.diskLength);
      if (e != noErr) {
        DisposeHandle(h);
        return e;
      }
      if (r.attrs & resPurgeable) HPurge(h);
    } else {
      // Without loading the handle exists with a null master pointer, to be filled later.
      h = NewHandle(0);
      if (!h) return memFullErr;
      EmptyHandle(h);
    }
    HSetRBit(h);
    r.h = h;
    M().byHandle[h] = &r;
    return noErr;
  }
  if (load && !*r.h && r.onDisk) {
    // Empty or purged: fill the same handle in place, so every holder sees the data.
    ReallocateHandle(r.h, Size(r.diskLength));
    if (MemError() != noErr) return memFullErr;
    PrefaultBlock(*r.h, Size(r.diskLength));
    const OSErr e = ReadFully(f.fd, *r.h, r.diskOffset, r.diskLength);
    if (e != noErr) {
      EmptyHandle(r.h);
      return e;
    }
    if ((r.attrs & resPurgeable) && !r.changed) HPurge(r.h);
  }
  return noErr;
}

Handle Fetch(Res* r, bool load) {
  if (!r) {
    SetErr(resNotFound);
    return nullptr;
  }
  const OSErr e = Materialize(*r, load);
  SetErr(e);
  return e == noErr ? r->h : nullptr;
}

// The search chain of GetResource: the current file, then the files opened before it.
template <typename Visit>
void ForSearchChain(Visit visit) {
  const int start = ChainIndex(M().cur);
  for (int i = start; i >= 0; --i)
    if (!visit(*M().chain[size_t(i)])) return;
}

// ---- Reading the map --------------------------------------------------------------------

OSErr ReadMap(ResFile& f, uint64_t fileSize) {
  if (fileSize < sizeof(FileHeader)) return mapReadErr;
  uint8_t hb[sizeof(FileHeader)];
  OSErr e = ReadFully(f.fd, hb, 0, sizeof hb);
  if (e != noErr) return e == eofErr ? OSErr(mapReadErr) : e;
  const FileHeader hdr = DecodeHeader(hb);
  if (std::memcmp(hdr.magic, kMagic, 4) != 0 || hdr.version != kFormatVersion) return mapReadErr;
  if (hdr.extent < sizeof(FileHeader) || hdr.extent > fileSize) return mapReadErr;
  if (hdr.mapOffset < sizeof(FileHeader) || hdr.mapOffset > hdr.extent) return mapReadErr;
  if (hdr.typeCount > uint32_t(kMaxTypes)) return mapReadErr;
  const uint64_t mapLen = hdr.extent - hdr.mapOffset;
  const uint64_t need = uint64_t(hdr.typeCount) * sizeof(TypeEntry) +
                        uint64_t(hdr.resCount) * sizeof(RefEntry) + hdr.namesSize;
  if (need != mapLen) return mapReadErr;

  std::vector<uint8_t> map;
  try {
    map.resize(size_t(mapLen));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  e = ReadFully(f.fd, map.data(), hdr.mapOffset, size_t(mapLen));
  if (e != noErr) return e == eofErr ? OSErr(mapReadErr) : e;

  const uint8_t* typeTable = map.data();
  const uint8_t* refTable = typeTable + size_t(hdr.typeCount) * sizeof(TypeEntry);
  const uint8_t* names = refTable + size_t(hdr.resCount) * sizeof(RefEntry);

  uint64_t total = 0;
  std::unordered_set<OSType> seenTypes;
  for (uint32_t t = 0; t < hdr.typeCount; ++t) {
    const TypeEntry te = DecodeType(typeTable + size_t(t) * sizeof(TypeEntry));
    if (te.count < 1 || te.count > uint32_t(kMaxPerType)) return mapReadErr;
    if (!seenTypes.insert(te.type).second) return mapReadErr;
    total += te.count;
  }
  if (total != hdr.resCount) return mapReadErr;

  f.types.clear();
  f.byKey.clear();
  f.types.reserve(hdr.typeCount);
  f.byKey.reserve(hdr.resCount);
  size_t ri = 0;
  for (uint32_t t = 0; t < hdr.typeCount; ++t) {
    const TypeEntry te = DecodeType(typeTable + size_t(t) * sizeof(TypeEntry));
    TypeList& tl = f.types.emplace_back();
    tl.type = te.type;
    tl.list.reserve(te.count);
    for (uint32_t k = 0; k < te.count; ++k, ++ri) {
      const RefEntry re = DecodeRef(refTable + ri * sizeof(RefEntry));
      if (re.dataOffset < sizeof(FileHeader) || re.dataOffset > hdr.mapOffset ||
          re.dataLength > hdr.mapOffset - re.dataOffset || re.dataLength > uint32_t(INT32_MAX))
        return mapReadErr;
      auto r = std::make_unique<Res>();
      if (re.nameOffset != kNoName) {
        if (re.nameOffset >= hdr.namesSize) return mapReadErr;
        const uint32_t len = names[re.nameOffset];
        if (uint64_t(re.nameOffset) + 1 + len > hdr.namesSize) return mapReadErr;
        r->name.assign(reinterpret_cast<const char*>(names + re.nameOffset + 1), len);
      }
      r->file = &f;
      r->type = te.type;
      r->id = re.id;
      r->attrs = uint16_t(re.attrs & ~resChanged);
      r->onDisk = true;
      r->diskOffset = re.dataOffset;
      r->diskLength = re.dataLength;
      if (!f.byKey.emplace(Key(te.type, re.id), r.get()).second) return mapReadErr;
      tl.list.push_back(std::move(r));
    }
  }
  return noErr;
}

// ---- Writing ------------------------------------------------------------------------------

OSErr WriteAll(int fd, const void* src, size_t len, uint64_t offset) {
  const char* p = static_cast<const char*>(src);
  while (len > 0) {
    const ssize_t n = pwrite(fd, p, len, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoToOSErr(errno);
    }
    if (n == 0) return ioErr;
    p += n;
    offset += uint64_t(n);
    len -= size_t(n);
  }
  return noErr;
}

// Sequential writer of the new file: small pieces are gathered, large ones go straight out,
// and byte runs of the old file are copied by the kernel where it can.
class Writer {
 public:
  explicit Writer(int fd, uint64_t start) : fd_(fd), pos_(start) { buf_.reserve(kBuf); }

  uint64_t Tell() const { return pos_ + buf_.size() + runLen_; }

  OSErr Put(const void* p, size_t n) {
    if (OSErr e = FlushRun(); e != noErr) return e;
    // A large piece goes out from where it lies: gathered first, each of its bytes would be
    // copied twice, and a part file is mostly such pieces (the pages of its toolpaths).
    if (n >= kDirect) {
      if (OSErr e = FlushBuf(); e != noErr) return e;
      const OSErr e = WriteAll(fd_, p, n, pos_);
      if (e == noErr) pos_ += n;
      return e;
    }
    if (buf_.size() + n <= kBuf) {
      buf_.insert(buf_.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
      return noErr;
    }
    if (OSErr e = FlushBuf(); e != noErr) return e;
    if (n <= kBuf) {
      buf_.insert(buf_.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
      return noErr;
    }
    const OSErr e = WriteAll(fd_, p, n, pos_);
    if (e == noErr) pos_ += n;
    return e;
  }

  // Bytes [offset, offset + n) of `src`; adjacent ranges join one copy.
  OSErr Copy(int src, uint64_t offset, uint64_t n) {
    if (n == 0) return noErr;
    if (runLen_ > 0 && runSrc_ == src && runOff_ + runLen_ == offset) {
      runLen_ += n;
      return noErr;
    }
    if (OSErr e = FlushRun(); e != noErr) return e;
    if (OSErr e = FlushBuf(); e != noErr) return e;
    runSrc_ = src;
    runOff_ = offset;
    runLen_ = n;
    return noErr;
  }

  OSErr Finish() {
    if (OSErr e = FlushRun(); e != noErr) return e;
    return FlushBuf();
  }

 private:
  static constexpr size_t kBuf = 1 << 20;
  static constexpr size_t kDirect = 64 << 10;

  OSErr FlushBuf() {
    if (buf_.empty()) return noErr;
    const OSErr e = WriteAll(fd_, buf_.data(), buf_.size(), pos_);
    if (e != noErr) return e;
    pos_ += buf_.size();
    buf_.clear();
    return noErr;
  }

  OSErr FlushRun() {
    if (runLen_ == 0) return noErr;
    loff_t in = loff_t(runOff_), out = loff_t(pos_);
    uint64_t left = runLen_;
    bool kernel = true;
    while (left > 0 && kernel) {
      const ssize_t n = copy_file_range(runSrc_, &in, fd_, &out, size_t(std::min<uint64_t>(left, 1u << 30)), 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
          kernel = false;
          break;
        }
        return ErrnoToOSErr(errno);
      }
      if (n == 0) return ioErr;  // the old file is shorter than its map says
      left -= uint64_t(n);
    }
    if (left > 0) {
      // Streamed in chunks: a large resource is never held whole for the copy.
      std::vector<char> chunk(size_t(std::min<uint64_t>(left, 4u << 20)));
      while (left > 0) {
        const size_t n = size_t(std::min<uint64_t>(left, chunk.size()));
        if (OSErr e = ReadFully(runSrc_, chunk.data(), uint64_t(in), n); e != noErr) return e == eofErr ? OSErr(ioErr) : e;
        if (OSErr e = WriteAll(fd_, chunk.data(), n, uint64_t(out)); e != noErr) return e;
        in += loff_t(n);
        out += loff_t(n);
        left -= n;
      }
    }
    pos_ += runLen_;
    runLen_ = 0;
    return noErr;
  }

  int fd_;
  uint64_t pos_;
  std::vector<uint8_t> buf_;
  int runSrc_ = -1;
  uint64_t runOff_ = 0;
  uint64_t runLen_ = 0;
};

std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncDir(const std::string& dir) {
  const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  fsync(d);
  close(d);
}

// Writes `f` to a new file at `path` through a temporary and one rename. On success the file
// reads from the new file; on failure nothing in memory or on disk has changed.
OSErr WriteResFile(ResFile& f, mode_t mode) {
  struct Placed {
    Res* r;
    uint64_t offset;
    uint32_t length;
  };
  std::vector<Placed> placed;
  for (auto& t : f.types)
    for (auto& r : t.list) placed.push_back(Placed{r.get(), 0, 0});

  // The temporary's name stays within the name limit whatever the file's own name.
  const std::string base = f.path.substr(f.path.rfind('/') + 1).substr(0, 200);
  std::string tmpl = DirName(f.path) + "/." + base + ".tmp-XXXXXX";
  const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoToOSErr(errno);
  auto fail = [&](OSErr e) {
    close(fd);
    unlink(tmpl.c_str());
    return e;
  };
  if (fchmod(fd, mode & 07777) != 0) return fail(ErrnoToOSErr(errno));

  Writer w(fd, sizeof(FileHeader));
  for (auto& p : placed) {
    Res& r = *p.r;
    p.offset = w.Tell();
    OSErr e = noErr;
    if (r.changed && r.h && *r.h) {
      const Size n = GetHandleSize(r.h);
      p.length = uint32_t(n);
      e = w.Put(*r.h, size_t(n));
    } else if (r.onDisk) {
      p.length = r.diskLength;
      e = w.Copy(f.fd, r.diskOffset, r.diskLength);
    }
    if (e != noErr) return fail(e);
  }
  const uint64_t mapOffset = w.Tell();

  // Map: type table, reference table, name table.
  std::vector<uint8_t> names;
  std::vector<uint8_t> tables(f.types.size() * sizeof(TypeEntry) + placed.size() * sizeof(RefEntry));
  uint8_t* tp = tables.data();
  uint8_t* rp = tp + f.types.size() * sizeof(TypeEntry);
  size_t pi = 0;
  for (auto& t : f.types) {
    EncodeType(TypeEntry{t.type, uint32_t(t.list.size())}, tp);
    tp += sizeof(TypeEntry);
    for (size_t k = 0; k < t.list.size(); ++k, ++pi) {
      const Placed& p = placed[pi];
      RefEntry re{};
      re.id = p.r->id;
      re.attrs = p.r->attrs;
      re.nameOffset = kNoName;
      if (!p.r->name.empty()) {
        re.nameOffset = uint32_t(names.size());
        names.push_back(uint8_t(p.r->name.size()));
        names.insert(names.end(), p.r->name.begin(), p.r->name.end());
      }
      re.dataOffset = p.offset;
      re.dataLength = p.length;
      EncodeRef(re, rp);
      rp += sizeof(RefEntry);
    }
  }
  if (OSErr e = w.Put(tables.data(), tables.size()); e != noErr) return fail(e);
  if (OSErr e = w.Put(names.data(), names.size()); e != noErr) return fail(e);
  if (OSErr e = w.Finish(); e != noErr) return fail(e);

  FileHeader hdr{};
  std::memcpy(hdr.magic, kMagic, 4);
  hdr.version = kFormatVersion;
  hdr.extent = w.Tell();
  hdr.mapOffset = mapOffset;
  hdr.typeCount = uint32_t(f.types.size());
  hdr.resCount = uint32_t(placed.size());
  hdr.namesSize = uint32_t(names.size());
  uint8_t hb[sizeof(FileHeader)];
  EncodeHeader(hdr, hb);
  if (OSErr e = WriteAll(fd, hb, sizeof hb, 0); e != noErr) return fail(e);
  if (fsync(fd) != 0) return fail(ErrnoToOSErr(errno));
  if (rename(tmpl.c_str(), f.path.c_str()) != 0) return fail(ErrnoToOSErr(errno));
  SyncDir(DirName(f.path));

  // The new file is in place: read from it from now on.
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    f.dev = st.st_dev;
    f.ino = st.st_ino;
  }
  if (f.fd >= 0) close(f.fd);
  f.fd = fd;
  for (const auto& p : placed) {
    Res& r = *p.r;
    r.onDisk = true;
    r.diskOffset = p.offset;
    r.diskLength = p.length;
    if (r.changed && r.h && *r.h && (r.attrs & resPurgeable)) HPurge(r.h);
    r.changed = false;
  }
  f.dirty = false;
  return noErr;
}

OSErr UpdateFile(ResFile& f) {
  if (!f.dirty) return noErr;
  if (!f.writable) return wrPermErr;
  struct stat st {};
  const mode_t mode = fstat(f.fd, &st) == 0 ? st.st_mode : 0644;
  return WriteResFile(f, mode);
}

// ---- Names and opening ----------------------------------------------------------------

// Names are relative to the current volume, which is the process's current folder.
OSErr AbsolutePath(const std::string& name, std::string* out) {
  if (name.empty() || name.find('\0') != std::string::npos) return bdNamErr;
  if (name[0] == '/') {
    *out = name;
    return noErr;
  }
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return ErrnoToOSErr(errno);
  *out = std::string(cwd) + (cwd[std::strlen(cwd) - 1] == '/' ? "" : "/") + name;
  return noErr;
}

int16_t NewRef() {
  Manager& m = M();
  for (int tries = 0; tries < 32767; ++tries) {
    const int16_t ref = m.nextRef;
    m.nextRef = int16_t(m.nextRef == 32767 ? 1 : m.nextRef + 1);
    if (!FileOf(ref)) return ref;
  }
  return -1;
}

void CreateImpl(const std::string& name) {
  std::string path;
  if (OSErr e = AbsolutePath(name, &path); e != noErr) {
    SetErr(e);
    return;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetErr(errno == EEXIST ? OSErr(dupFNErr) : ErrnoToOSErr(errno));
    return;
  }
  uint8_t hb[sizeof(FileHeader)];
  FileHeader hdr{};
  std::memcpy(hdr.magic, kMagic, 4);
  hdr.version = kFormatVersion;
  hdr.extent = sizeof(FileHeader);
  hdr.mapOffset = sizeof(FileHeader);
  EncodeHeader(hdr, hb);
  OSErr e = WriteAll(fd, hb, sizeof hb, 0);
  if (e == noErr && fsync(fd) != 0) e = ErrnoToOSErr(errno);
  close(fd);
  if (e != noErr) unlink(path.c_str());  // a new file only: nothing of the caller's is lost
  SetErr(e);
}

int16_t OpenImpl(const std::string& name, int8_t permission) {
  InstallHook();
  Manager& m = M();
  std::string path;
  if (OSErr e = AbsolutePath(name, &path); e != noErr) {
    SetErr(e);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetErr(ErrnoToOSErr(errno));
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetErr(fnfErr);
    return -1;
  }
  for (auto& f : m.chain) {
    if (f->dev == st.st_dev && f->ino == st.st_ino) {
      close(fd);
      m.cur = f->ref;
      SetErr(noErr);
      return f->ref;
    }
  }
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) {
    const OSErr e = ErrnoToOSErr(errno);
    close(fd);
    SetErr(e);
    return -1;
  }
  bool writable = false;
  if (permission != fsRdPerm) {
    writable = access(real, W_OK) == 0;
    if (!writable && permission != fsCurPerm) {
      close(fd);
      SetErr(permErr);
      return -1;
    }
  }
  const int16_t ref = NewRef();
  if (ref < 0) {
    close(fd);
    SetErr(tmfoErr);
    return -1;
  }
  auto f = std::make_unique<ResFile>();
  f->ref = ref;
  f->path = real;
  f->fd = fd;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->writable = writable;
  if (OSErr e = ReadMap(*f, uint64_t(st.st_size)); e != noErr) {
    close(fd);
    SetErr(e);
    return -1;
  }
  m.chain.push_back(std::move(f));
  m.cur = ref;
  SetErr(noErr);
  return ref;
}

void AddImpl(Handle theData, ResType theType, int16_t theID, const std::string& name) {
  InstallHook();
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return;
  }
  if (!f->writable) {
    SetErr(wrPermErr);
    return;
  }
  if (!theData || !*theData || ResOf(theData)) {
    SetErr(addResFailed);
    return;
  }
  TypeList* tl = FindType(*f, theType);
  Res* old = FindRes(*f, theType, theID);
  if (!old && ((tl && tl->list.size() >= size_t(kMaxPerType)) || (!tl && f->types.size() >= size_t(kMaxTypes)))) {
    SetErr(addResFailed);
    return;
  }
  auto r = std::make_unique<Res>();
  r->file = f;
  r->type = theType;
  r->id = theID;
  r->name = name.substr(0, 255);
  r->h = theData;
  r->changed = true;
  HSetRBit(theData);
  HNoPurge(theData);  // unwritten data must not be purged away
  Res* raw = r.get();
  if (old) {
    // Replaced: the old handle is detached for its holder and the new one takes its place.
    Unhook(*old);
    for (auto& slot : tl->list) {
      if (slot.get() == old) {
        slot = std::move(r);
        break;
      }
    }
  } else {
    if (!tl) {
      tl = &f->types.emplace_back();
      tl->type = theType;
    }
    tl->list.push_back(std::move(r));
  }
  f->byKey[Key(theType, theID)] = raw;
  M().byHandle[theData] = raw;
  f->dirty = true;
  SetErr(noErr);
}

// Looks a handle up as a resource of a file that may be written.
Res* WritableRes(Handle h) {
  Res* r = ResOf(h);
  if (!r) {
    SetErr(resNotFound);
    return nullptr;
  }
  if (!r->file->writable) {
    SetErr(wrPermErr);
    return nullptr;
  }
  return r;
}

void SetInfoImpl(Handle theResource, int16_t theID, const std::string* name) {
  Res* r = WritableRes(theResource);
  if (!r) return;
  if (r->attrs & resProtected) {
    SetErr(resAttrErr);
    return;
  }
  ResFile& f = *r->file;
  if (theID != r->id) {
    // Two resources of one type and id would make the file unreadable.
    if (FindRes(f, r->type, theID)) {
      SetErr(addResFailed);
      return;
    }
    f.byKey.erase(Key(r->type, r->id));
    r->id = theID;
    f.byKey[Key(r->type, theID)] = r;
  }
  if (name) r->name = name->substr(0, 255);
  f.dirty = true;
  SetErr(noErr);
}

void CopyName(const std::string& name, StringPtr out) {
  out[0] = uint8_t(name.size());
  std::memcpy(out + 1, name.data(), name.size());
}

// String `index` of the 'STR#' list in `h`: a 16-bit count, then counted strings.
bool IndString(Handle h, int16_t index, unsigned char out[256]) {
  if (!h || !*h || index < 1) return false;
  const Size size = GetHandleSize(h);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  if (size < 2) return false;
  const uint16_t count = GetU16(p);
  if (index > count) return false;
  Size at = 2;
  for (int i = 1; i < index; ++i) {
    if (at >= size) return false;
    at += 1 + p[at];
  }
  if (at >= size || at + 1 + p[at] > size) return false;
  std::memcpy(out, p + at, size_t(p[at]) + 1);
  return true;
}

OSErr IndStringImpl(unsigned char out[256], int16_t listID, int16_t index, bool chain) {
  out[0] = 0;
  ResType type = FourCC("STR#");
  Res* found = nullptr;
  if (chain) {
    ForSearchChain([&](ResFile& f) {
      found = FindRes(f, type, listID);
      return found == nullptr;
    });
  } else if (ResFile* f = Current()) {
    found = FindRes(*f, type, listID);
  }
  // The list is read whatever the loading switch says.
  if (!found || Materialize(*found, true) != noErr || !IndString(found->h, index, out)) {
    out[0] = 0;
    SetErr(resNotFound);
    return resNotFound;
  }
  SetErr(noErr);
  return noErr;
}

OSErr IndStringC(char* theString, int16_t listID, int16_t index, bool chain) {
  unsigned char buf[256];
  const OSErr e = IndStringImpl(buf, listID, index, chain);
  if (theString) {
    std::memcpy(theString, buf + 1, buf[0]);
    theString[buf[0]] = '\0';
  }
  return e;
}

}  // namespace

// ---- Files ------------------------------------------------------------------------------

void CreateResFile(ConstStr255Param fileName) { CreateImpl(FromCounted(fileName)); }
void createresfile(const char* fileName) { CreateImpl(fileName ? std::string(fileName) : std::string()); }

int16_t OpenResFile(ConstStr255Param fileName, int8_t permission) {
  return OpenImpl(FromCounted(fileName), permission);
}
int16_t openresfile(const char* fileName, int8_t permission) {
  return OpenImpl(fileName ? std::string(fileName) : std::string(), permission);
}

void CloseResFile(int16_t refNum) {
  Manager& m = M();
  const int idx = ChainIndex(refNum);
  if (idx < 0) {
    SetErr(resFNotFound);
    return;
  }
  ResFile& f = *m.chain[size_t(idx)];
  // The file closes even when the write fails: the old file stays as it was, and the caller
  // learns of the lost changes through ResError.
  const OSErr e = UpdateFile(f);
  for (auto& t : f.types)
    for (auto& r : t.list) DisposeAttached(*r);
  if (f.fd >= 0) close(f.fd);
  m.chain.erase(m.chain.begin() + idx);
  if (m.cur == refNum) {
    if (m.chain.empty())
      m.cur = 0;
    else if (idx > 0)
      m.cur = m.chain[size_t(idx - 1)]->ref;  // the file opened before it
    else
      m.cur = m.chain.back()->ref;
  }
  SetErr(e);
}

void UpdateResFile(int16_t refNum) {
  ResFile* f = FileOf(refNum);
  if (!f) {
    SetErr(resFNotFound);
    return;
  }
  SetErr(UpdateFile(*f));
}

void UseResFile(int16_t refNum) {
  Manager& m = M();
  if (refNum == 0) {
    // 0 names the bottom of the chain, the file opened first.
    if (!m.chain.empty()) m.cur = m.chain.front()->ref;
    SetErr(noErr);
    return;
  }
  if (!FileOf(refNum)) {
    SetErr(resFNotFound);
    return;
  }
  m.cur = refNum;
  SetErr(noErr);
}

int16_t CurResFile() {
  SetErr(noErr);
  return M().cur;
}

OSErr ResError() { return M().err; }

int16_t HomeResFile(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return -1;
  }
  SetErr(noErr);
  return r->file->ref;
}

void zmk_close_all_resfiles() {
  OSErr first = noErr;
  while (!M().chain.empty()) {
    CloseResFile(M().chain.back()->ref);
    if (first == noErr) first = ResError();
  }
  SetErr(first);
}

// ---- Reading ----------------------------------------------------------------------------

Handle GetResource(ResType theType, int16_t theID) {
  if (!Current()) {
    SetErr(resFNotFound);
    return nullptr;
  }
  Res* found = nullptr;
  ForSearchChain([&](ResFile& f) {
    found = FindRes(f, theType, theID);
    return found == nullptr;
  });
  return Fetch(found, M().load);
}

Handle Get1Resource(ResType theType, int16_t theID) {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return nullptr;
  }
  return Fetch(FindRes(*f, theType, theID), M().load);
}

Handle Get1IndResource(ResType theType, int16_t index) {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return nullptr;
  }
  TypeList* tl = FindType(*f, theType);
  if (!tl || index < 1 || size_t(index) > tl->list.size()) {
    SetErr(resNotFound);
    return nullptr;
  }
  return Fetch(tl->list[size_t(index - 1)].get(), M().load);
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name) {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return nullptr;
  }
  const std::string want = FromCounted(name);
  TypeList* tl = FindType(*f, theType);
  if (tl && !want.empty())
    for (auto& r : tl->list)
      if (r->name == want) return Fetch(r.get(), M().load);
  SetErr(resNotFound);
  return nullptr;
}

void LoadResource(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  SetErr(Materialize(*r, true));
}

int16_t Count1Types() {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return 0;
  }
  SetErr(noErr);
  return int16_t(f->types.size());
}

void Get1IndType(ResType* theType, int16_t index) {
  ResFile* f = Current();
  if (theType) *theType = 0;
  if (!f) {
    SetErr(resFNotFound);
    return;
  }
  if (index < 1 || size_t(index) > f->types.size()) {
    SetErr(resNotFound);
    return;
  }
  if (theType) *theType = f->types[size_t(index - 1)].type;
  SetErr(noErr);
}

int16_t Count1Resources(ResType theType) {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return 0;
  }
  SetErr(noErr);
  TypeList* tl = FindType(*f, theType);
  return tl ? int16_t(tl->list.size()) : 0;
}

int16_t CountResources(ResType theType) {
  if (!Current()) {
    SetErr(resFNotFound);
    return 0;
  }
  int32_t n = 0;
  ForSearchChain([&](ResFile& f) {
    if (TypeList* tl = FindType(f, theType)) n += int32_t(tl->list.size());
    return true;
  });
  SetErr(noErr);
  return int16_t(std::min<int32_t>(n, 32767));
}

int32_t GetMaxResourceSize(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return -1;
  }
  SetErr(noErr);
  if (*r->h) return GetHandleSize(r->h);
  return r->onDisk ? int32_t(r->diskLength) : 0;
}

int16_t Unique1ID(ResType theType) {
  ResFile* f = Current();
  if (!f) {
    SetErr(resFNotFound);
    return 0;
  }
  SetErr(noErr);
  // Ids below 128 are customarily reserved; take them only when the rest are used.
  for (int32_t id = 128; id <= 32767; ++id)
    if (!FindRes(*f, theType, int16_t(id))) return int16_t(id);
  for (int32_t id = 127; id >= -32768; --id)
    if (!FindRes(*f, theType, int16_t(id))) return int16_t(id);
  SetErr(addResFailed);
  return 0;
}

// ---- Changing ---------------------------------------------------------------------------

void AddResource(Handle theData, ResType theType, int16_t theID, ConstStr255Param name) {
  AddImpl(theData, theType, theID, FromCounted(name));
}
void addresource(Handle theData, ResType theType, int16_t theID, const char* name) {
  AddImpl(theData, theType, theID, FromC(name));
}

void ChangedResource(Handle theResource) {
  Res* r = WritableRes(theResource);
  if (!r) return;
  if (r->attrs & resProtected) {
    SetErr(resAttrErr);
    return;
  }
  r->changed = true;
  HNoPurge(r->h);  // the changes live only in memory until the next write
  r->file->dirty = true;
  SetErr(noErr);
}

void RemoveResource(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(rmvResFailed);
    return;
  }
  if (!r->file->writable) {
    SetErr(wrPermErr);
    return;
  }
  if (r->attrs & resProtected) {
    SetErr(rmvResFailed);
    return;
  }
  r->file->dirty = true;
  Unhook(*r);
  EraseRes(*r);
  SetErr(noErr);
}

void ReleaseResource(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  // Changed data exists only in this handle until the file is written: keep it.
  if (r->changed) {
    SetErr(resAttrErr);
    return;
  }
  DisposeAttached(*r);
  SetErr(noErr);
}

void DetachResource(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  if (r->changed) {
    SetErr(resAttrErr);
    return;
  }
  Unhook(*r);  // the resource stays in its file; the next read makes a new handle
  SetErr(noErr);
}

void WriteResource(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  if (!r->changed) {
    SetErr(noErr);
    return;
  }
  // Files are written whole, so writing one resource writes its file.
  SetErr(UpdateFile(*r->file));
}

// ---- Information --------------------------------------------------------------------------

void GetResInfo(Handle theResource, int16_t* theID, ResType* theType, StringPtr name) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  if (theID) *theID = r->id;
  if (theType) *theType = r->type;
  if (name) CopyName(r->name, name);
  SetErr(noErr);
}

void getresinfo(Handle theResource, int16_t* theID, ResType* theType, char* name) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return;
  }
  if (theID) *theID = r->id;
  if (theType) *theType = r->type;
  if (name) {
    std::memcpy(name, r->name.data(), r->name.size());
    name[r->name.size()] = '\0';
  }
  SetErr(noErr);
}

void SetResInfo(Handle theResource, int16_t theID, ConstStr255Param name) {
  if (name) {
    const std::string n = FromCounted(name);
    SetInfoImpl(theResource, theID, &n);
  } else {
    SetInfoImpl(theResource, theID, nullptr);
  }
}

void setresinfo(Handle theResource, int16_t theID, const char* name) {
  if (name) {
    const std::string n = FromC(name);
    SetInfoImpl(theResource, theID, &n);
  } else {
    SetInfoImpl(theResource, theID, nullptr);
  }
}

int16_t GetResAttrs(Handle theResource) {
  Res* r = ResOf(theResource);
  if (!r) {
    SetErr(resNotFound);
    return 0;
  }
  SetErr(noErr);
  return int16_t(r->attrs | (r->changed ? resChanged : 0));
}

void SetResAttrs(Handle theResource, int16_t attrs) {
  Res* r = WritableRes(theResource);
  if (!r) return;
  // resChanged is the map's own record of unwritten data; ChangedResource sets it.
  r->attrs = uint16_t(attrs & ~resChanged);
  if (*r->h) {
    if ((r->attrs & resPurgeable) && !r->changed)
      HPurge(r->h);
    else
      HNoPurge(r->h);
  }
  r->file->dirty = true;
  SetErr(noErr);
}

// ---- Loading switch -----------------------------------------------------------------------

void SetResLoad(bool load) { M().load = load; }
bool LMGetResLoad() { return M().load; }
void LMSetResLoad(bool load) { M().load = load; }

// ---- String lists -----------------------------------------------------------------------

void GetIndString(Str255 theString, int16_t strListID, int16_t index) {
  unsigned char buf[256];
  IndStringImpl(buf, strListID, index, true);
  if (theString) std::memcpy(theString, buf, size_t(buf[0]) + 1);
}

OSErr getindstring(char* theString, int16_t strListID, int16_t index) {
  return IndStringC(theString, strListID, index, true);
}

OSErr get1indstring(char* theString, int16_t strListID, int16_t index) {
  return IndStringC(theString, strListID, index, false);
}

namespace {
// The animated cursor's phase: the sum of the increments, one frame every 32.
int32_t gSpinPhase = 0;
}  // namespace

void SpinCursor(int16_t increment) { gSpinPhase += increment; }
int32_t GetSpinCursorPhase() { return gSpinPhase; }
void ResetSpinCursorPhase() { gSpinPhase = 0; }
