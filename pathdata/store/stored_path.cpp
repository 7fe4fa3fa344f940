#include "pathdata/store/stored_path.h"

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_block.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/xform/path_xform.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kRec = int32_t(kFeatureRecordSize);
constexpr int32_t kPackedLines = 7;
constexpr int32_t kPackedRapids = 8;
constexpr int32_t kLegacyPackedLines = 9;
constexpr int32_t kLegacyPackedRapids = 23;
constexpr int kMaxPackedPoints = 4;
constexpr int kMaxLegacyPoints = 2;
constexpr double kEmptyBox = 3.4e38;

OSErr gStoreErr = noErr;

// Change stamps of path states: unique over the process, so that a block decoded from one state
// never passes for one of another.
uint64_t gLastStamp = 0;
uint64_t NewStamp() { return ++gLastStamp; }

void NoteStoreError(OSErr err) {
  if (gStoreErr == noErr) gStoreErr = err;
}

// ---- little-endian fields of stored bytes ----
// On a little-endian host a field is its bytes; the byte loops stay for any other host. Every
// record is read and written through these, so they must cost no more than a load or a store.
constexpr bool kLittleHost = std::endian::native == std::endian::little;

template <typename T>
inline T LoadRaw(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void StoreRaw(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

inline int16_t GetI16(const uint8_t* p) {
  if constexpr (kLittleHost) return LoadRaw<int16_t>(p);
  return int16_t(uint16_t(p[0] | (p[1] << 8)));
}
inline int32_t GetI32(const uint8_t* p) {
  if constexpr (kLittleHost) return LoadRaw<int32_t>(p);
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
inline uint64_t GetU64(const uint8_t* p) {
  if constexpr (kLittleHost) return LoadRaw<uint64_t>(p);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline double GetF64(const uint8_t* p) {
  uint64_t b = GetU64(p);
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}
inline float GetF32(const uint8_t* p) {
  uint32_t b = uint32_t(GetI32(p));
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}
inline void PutI16(uint8_t* p, int16_t v) {
  if constexpr (kLittleHost) return StoreRaw(p, v);
  p[0] = uint8_t(uint16_t(v));
  p[1] = uint8_t(uint16_t(v) >> 8);
}
inline void PutI32(uint8_t* p, int32_t v) {
  if constexpr (kLittleHost) return StoreRaw(p, v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) {
  if constexpr (kLittleHost) return StoreRaw(p, v);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void PutF64(uint8_t* p, double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  PutU64(p, b);
}
inline void PutF32(uint8_t* p, float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  PutI32(p, int32_t(b));
}
TPt3d GetPt(const uint8_t* p) { return {GetF64(p), GetF64(p + 8), GetF64(p + 16)}; }
void PutPt(uint8_t* p, const TPt3d& v) {
  PutF64(p, v.x);
  PutF64(p + 8, v.y);
  PutF64(p + 16, v.z);
}

// Asked of every record a walk passes: one bit test.
constexpr bool IsPackedRecType(int32_t t) {
  constexpr uint32_t kPacked = (1u << kPackedLines) | (1u << kPackedRapids) | (1u << kLegacyPackedLines) |
                               (1u << kLegacyPackedRapids);
  return uint32_t(t) < 32 && ((kPacked >> t) & 1) != 0;
}
// Record types whose element is the record itself, as decodeAt takes it (its bytes, a point's
// end at its start): not packed, no custom data, none of the older tool-axis forms. Any type
// outside 0 to 63 is one, as decodeAt decodes it.
constexpr bool IsAxisRecType(int32_t t) { return t == 10 || t == 22 || t == 30 || t == 31; }
constexpr uint64_t kPlainRecTypes = [] {
  uint64_t m = 0;
  for (int32_t t = 0; t < 64; ++t)
    if (!IsPackedRecType(t) && !IsCustomDataKind(t) && !IsAxisRecType(t)) m |= 1ull << t;
  return m;
}();
inline bool IsPlainRecType(int32_t t) { return uint32_t(t) >= 64 || ((kPlainRecTypes >> t) & 1) != 0; }
int MaxPoints(int32_t t) { return (t == kPackedLines || t == kPackedRapids) ? kMaxPackedPoints : kMaxLegacyPoints; }
int32_t MappedType(int32_t t) {
  switch (t) {
    case kPackedLines: return kFeatLine;
    case kPackedRapids: return kFeatRapid;
    case 9: case 10: case 30: return kFeatLineIJK;
    case 22: case 23: case 31: return kFeatRapidIJK;
    default: return t;
  }
}

// Tool axis of a legacy two-component record: word (bits 0-1 dominant axis d, bit 2 its sign),
// double b, double a.
TPt3d LegacyAxis(const uint8_t* p) {
  const int16_t word = GetI16(p);
  int d = word & 3;
  if (d > 2) d = 2;
  const double b = GetF64(p + 2), a = GetF64(p + 10);
  double c[3] = {0, 0, 0};
  const double rest = 1.0 - a * a - b * b;
  double dom = rest <= std::ldexp(1.0, -51) ? 0.0 : std::sqrt(rest);
  if (word & 4) dom = -dom;
  c[d] = dom;
  c[(d + 1) % 3] = b;
  c[(d + 2) % 3] = a;
  return {c[0], c[1], c[2]};
}
TPt3d FloatAxis(const uint8_t* p) { return {GetF32(p), GetF32(p + 4), GetF32(p + 8)}; }

CBox3d EmptyBox() {
  CBox3d b;
  b.max = {-kEmptyBox, -kEmptyBox, -kEmptyBox};
  b.min = {kEmptyBox, kEmptyBox, kEmptyBox};
  return b;
}

double& Axis(TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Zeroes a record with plain 16-byte stores, the last overlapping the one before: without a
// target with wide vectors even a 64-byte memset becomes a string instruction, whose start-up
// costs more than the record, and a new record is begun every few moves.
inline void ZeroRecord(uint8_t* p) {
  static_assert(kFeatureRecordSize > 112 && kFeatureRecordSize <= 128);
#if defined(__SSE2__)
  __m128i z = _mm_setzero_si128();
#if defined(__GNUC__)
  asm("" : "+x"(z));  // a zero the compiler knows of turns the stores back into that memset
#endif
  for (int o = 0; o < 112; o += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + o), z);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kRec - 16), z);
#else
  std::memset(p, 0, kFeatureRecordSize);
#endif
}

// a == b in every coordinate, as three tests of == answer it, with one branch.
inline bool SamePoint(const TPt3d& a, const TPt3d& b) {
#if defined(__SSE2__)
  const __m128d xy = _mm_cmpeq_pd(_mm_set_pd(a.y, a.x), _mm_set_pd(b.y, b.x));
  const __m128d z = _mm_cmpeq_sd(_mm_set_sd(a.z), _mm_set_sd(b.z));
  return (_mm_movemask_pd(xy) | ((_mm_movemask_pd(z) & 1) << 2)) == 7;
#else
  return a.x == b.x && a.y == b.y && a.z == b.z;
#endif
}

struct CachedPage {
  Handle h = nullptr;
  int32_t n = 0;
};

struct Cursor {
  int16_t page = -1;
  int16_t rec = -1;
  int16_t sub = -1;
  int32_t elem = -1;
};

bool DocOpen() { return refnums.docRefNum >= 1 && PathTablesLoaded(); }

// Writes h as document resource (code, id): rewritten in place when it already is one, else
// added. The handle becomes the document's on success.
OSErr PutDocResource(Handle h, ResType code, int16_t id) {
  if (!h || code == 0 || refnums.docRefNum < 1) return resFNotFound;
  if (IsResourceHandle(h)) {
    ChangedResCk(h);
    ChangedResource(h);  // the status of the write, whatever the alert path did
    OSErr err = ResError();
    return err;
  }
  AddDocResCk(h, code, id, "");
  if (!IsResourceHandle(h)) return ResError() != noErr ? ResError() : OSErr(addResFailed);
  return noErr;
}

// Removes a document resource; the empty handle an unloaded one leaves is freed too.
OSErr RemoveDocHandle(Handle& h) {
  OSErr err = RemoveResHandle(h, false);
  if (err != noErr) return err;
  if (h) DisposeHandle(h);
  h = nullptr;
  return noErr;
}

void FreeHandle(Handle& h) {
  if (h && !IsResourceHandle(h)) DisposeHandle(h);
  h = nullptr;
}

// ---- spare pages ----
// A program writes path after path (results and reversed copies that are thrown away, scratch
// paths), and a page of records in fresh memory costs the kernel a fault for each 4 KB it first
// touches. A whole page block the store frees is kept for its next new page instead: at most
// kSparePages of them, each purgeable, so that a memory shortage empties them before anything
// the program holds. A spare block keeps the bytes of its last path: every record is written
// whole (zeroed first) before it counts, and no byte past the records is stored or read.
constexpr Size kPageBytes = Size(kRecordsPerPage) * kRec;
constexpr size_t kSparePages = 64;

struct SparePool {
  std::vector<Handle> pages;
  ~SparePool() {
    for (Handle h : pages) DisposeHandle(h);
  }
};
std::vector<Handle>& SparePages() {
  // The memory zone is made first (asking its use makes it), so that it outlives the pool.
  static SparePool pool = (static_cast<void>(ApplZoneUsed()), SparePool{});
  return pool.pages;
}

// Frees a page block the document does not own, keeping a whole one for reuse.
void RetirePage(Handle h) {
  if (!h || IsResourceHandle(h)) return;
  std::vector<Handle>& spare = SparePages();
  if (*h && GetHandleSize(h) == kPageBytes && spare.size() < kSparePages) {
    HSetState(h, kHandlePurgeableBit);
    spare.push_back(h);
    return;
  }
  DisposeHandle(h);
}

// A block for a whole page: a spare one that no shortage has emptied, else a new one.
Handle NewPageBlock() {
  std::vector<Handle>& spare = SparePages();
  while (!spare.empty()) {
    Handle h = spare.back();
    spare.pop_back();
    if (*h && GetHandleSize(h) == kPageBytes) {
      HNoPurge(h);
      return h;
    }
    DisposeHandle(h);
  }
  // A new block is filled record by record from its start: its memory is mapped in one call
  // rather than by a fault at every 4 KB the records reach, and mostly ahead of need.
  return NewMappedHandle(kPageBytes);
}

// ---- written pages out of memory ----
// A stored page whose bytes are in the part's file needs no memory: a walk that comes to it
// reads it back through the document. Without this every page of a toolpath stays resident
// after it is built, and a large program costs its size in memory all the time it is posted.
// A committed page is not purgeable until the file has it: a shortage in between would empty
// the only copy of its records, and the next write would store the page without them.

bool WrittenToFile(Handle h) { return h && IsResourceHandle(h) && !(GetResAttrs(h) & resChanged); }

// Left by the store: a shortage may empty it once the file holds its bytes.
void PurgeableOnceWritten(Handle h) {
  if (WrittenToFile(h)) HPurge(h);
}

// Empties a page that the file holds and that is neither locked nor anyone's current page
// (a current page is never purgeable).
bool ReleaseWrittenPage(Handle h) {
  if (!h || !*h || !WrittenToFile(h)) return false;
  const SignedByte state = HGetState(h);
  if (!(state & kHandlePurgeableBit) || (state & kHandleLockedBit)) return false;
  EmptyHandle(h);
  return true;
}

void ReleaseStoredPage(ResType code, int16_t id) {
  if (code == 0 || refnums.docRefNum < 1) return;
  if (Handle h = GetDocRes(code, id, false)) ReleaseWrittenPage(h);
}

// Pages committed since the part's file was last written: its next write lets them go. Named
// by key, never by handle, as a page may be removed or replaced before that.
struct CommittedPage {
  ResType code;
  int32_t kind;
  int16_t index;
  int16_t page;
};
std::vector<CommittedPage>& CommittedPages() {
  static std::vector<CommittedPage> pages;
  return pages;
}
void ReleaseCommittedPages();

}  // namespace

// ---- header codec ----

void EncodePathHeader(const PathHeader& h, uint8_t* out) {
  std::memset(out, 0, kPathHeaderSize);
  PutI32(out, h.type);
  PutI32(out + 4, h.reserved0);
  PutI32(out + 8, h.count);
  PutI16(out + 12, h.pages);
  out[14] = h.box_valid;
  for (int i = 0; i < 6; ++i) PutF64(out + 15 + 8 * i, h.box[i]);
  std::memcpy(out + 63, h.reserved1, 8);
  PutI16(out + 71, h.per_page);
}

bool DecodePathHeader(const uint8_t* in, size_t len, PathHeader& h) {
  if (!in || len < size_t(kPathHeaderSize)) return false;
  PathHeader r;
  r.type = GetI32(in);
  r.reserved0 = GetI32(in + 4);
  r.count = GetI32(in + 8);
  r.pages = GetI16(in + 12);
  r.box_valid = in[14];
  for (int i = 0; i < 6; ++i) r.box[i] = GetF64(in + 15 + 8 * i);
  std::memcpy(r.reserved1, in + 63, 8);
  r.per_page = GetI16(in + 71);
  h = r;
  return true;
}

OSErr PathStoreError() { return gStoreErr; }
void ClearPathStoreError() { gStoreErr = noErr; }

// ---- the shared state ----

// The typed side of the map of open paths (the tables' map holds untyped weak states that
// anyone may register); a state counts as open only while both agree.
namespace {
std::map<std::pair<int32_t, int16_t>, std::weak_ptr<PathsIO::PathChannel::impl>>& LiveStates() {
  static std::map<std::pair<int32_t, int16_t>, std::weak_ptr<PathsIO::PathChannel::impl>> states;
  return states;
}
std::shared_ptr<PathsIO::PathChannel::impl> LiveState(int32_t kind, int16_t index) {
  auto& states = LiveStates();
  auto it = states.find({kind, index});
  if (it == states.end()) return nullptr;
  auto st = it->second.lock();
  if (!st) {
    states.erase(it);
    return nullptr;
  }
  return LockOpenPath(int16_t(kind), index) == std::static_pointer_cast<void>(st) ? st : nullptr;
}
}  // namespace

struct PathsIO::PathChannel::impl : std::enable_shared_from_this<PathsIO::PathChannel::impl> {
  int32_t kind = 2;
  int16_t index = -1;
  bool keep = false;
  PathHeader hdr{};
  Handle hdrRes = nullptr;  // the header's document resource, once it has one
  Handle page = nullptr;
  int32_t pageN = 0;
  int32_t pageCap = 0;
  int16_t pageNo = -1;
  bool changed = false;
  bool pageChanged = false;
  std::vector<CachedPage> cache;
  Handle block2 = nullptr;
  Handle block3 = nullptr;
  bool block2Loaded = false;
  bool block3Loaded = false;
  Cursor cur, end;
  int32_t customTotal = 0;
  OSErr err = noErr;
  uint64_t stamp = NewStamp();  // new with every change of the elements or of the pages
  bool released = false;
  bool busy = false;  // committing: the page purge must not touch the cache
  // Private copies of custom data of elements not yet repacked; a record names its copy by
  // (slot + 1) in bytes 56-63.
  std::vector<std::vector<uint8_t>> copies;
  std::vector<uint64_t> freeCopies;

  ~impl() { release(); }

  void fail(OSErr e) {
    if (err == noErr) err = e;
    NoteStoreError(e);
    tailStamp = 0;
  }

  bool packed() const { return hdr.type != 0; }
  ResType code(bool create) {
    if (index < 0 || !PathTablesLoaded()) return 0;
    return GetPathResID(int16_t(kind), index, create);
  }

  void newHeader(int32_t type) {
    stamp = NewStamp();
    std::memset(&hdr, 0, sizeof hdr);
    hdr.type = type == 2 ? 0 : type;
    hdr.per_page = kRecordsPerPage;
    cur = end = Cursor{};
  }

  uint8_t* rec(int32_t r) { return reinterpret_cast<uint8_t*>(*page) + size_t(r) * kRec; }
  int32_t recType(int32_t r) { return GetI32(rec(r) + 117); }
  // Each of these reads its record once: every step of a walk asks them, and under the
  // sanitizers each reach into the page is a checked pointer sum.
  static int PointsOf(const uint8_t* b, int32_t t) { return std::clamp<int>(GetI16(b + 8), 1, MaxPoints(t)); }
  int points(int32_t r) {
    const uint8_t* b = rec(r);
    return PointsOf(b, GetI32(b + 117));
  }
  int firstSub(int32_t r) { return r == 0 && IsPackedRecType(recType(r)) ? 1 : 0; }
  int lastSub(int32_t r) {
    const uint8_t* b = rec(r);
    const int32_t t = GetI32(b + 117);
    return IsPackedRecType(t) ? PointsOf(b, t) - 1 : 0;
  }
  // Every record but a page's first yields at least its first point.
  bool yields(int32_t r) { return r > 0 || lastSub(r) >= firstSub(r); }

  // ---- pages ----

  void leavePage() {
    tailStamp = 0;  // the end record is no longer on the current page
    if (pageNo < 0) return;
    const size_t no = size_t(pageNo);
    if (pageChanged) {
      if (cache.size() <= no) cache.resize(no + 1);
      cache[no] = {page, pageN};
      pageChanged = false;
    } else if (no < cache.size() && cache[no].h) {
      cache[no].n = pageN;
    } else if (page) {
      if (IsResourceHandle(page)) {
        PurgeableOnceWritten(page);
        keepLeft(pageNo);
      } else {
        RetirePage(page);
      }
    }
    page = nullptr;
    pageN = pageCap = 0;
    pageNo = -1;
  }

  // The stored pages this state left last stay in memory, for a walk that turns back across a
  // page's end; the one left before them goes (a forward walk of a long path holds a few pages).
  static constexpr size_t kLeftPages = 3;
  int16_t leftPages[kLeftPages] = {-1, -1, -1};
  size_t leftNext = 0;
  void keepLeft(int16_t no) {
    for (int16_t p : leftPages)
      if (p == no) return;
    const int16_t old = leftPages[leftNext];
    leftPages[leftNext] = no;
    leftNext = (leftNext + 1) % kLeftPages;
    if (old >= 0) releaseLeft(old);
  }
  void releaseLeft(int16_t p) {
    if (size_t(p) < cache.size() && cache[size_t(p)].h) return;  // changed here: not stored yet
    ReleaseStoredPage(code(false), p);
  }
  void releaseLeftPages() {
    for (int16_t& p : leftPages) {
      if (p >= 0) releaseLeft(p);
      p = -1;
    }
    leftNext = 0;
  }

  // Makes page p current. A stored page that cannot be fetched (missing, or not whole records)
  // sets the error and selects nothing: it is never replaced by an empty page.
  bool select(int32_t p, bool create) {
    if (p == pageNo && page) return true;  // every step of a walk or a run asks this first
    return selectOther(p, create);
  }
  bool selectOther(int32_t p, bool create) {
    if (p < 0 || p > 32767) return false;
    leavePage();
    const size_t no = size_t(p);
    if (no < cache.size() && cache[no].h) {
      page = cache[no].h;
      pageN = cache[no].n;
      pageCap = GetHandleSize(page) / kRec;
      pageNo = int16_t(p);
      return true;
    }
    if (p < hdr.pages) {
      ResType c = code(false);
      Handle h = c ? GetDocRes(c, int16_t(p), true) : nullptr;
      const Size size = h ? GetHandleSize(h) : 0;
      const int32_t n = size / kRec;
      const bool last = p == hdr.pages - 1;
      // Every page but the last is full; a type-0 path's last page holds the rest of the count.
      const bool countOk = last ? (packed() || n == hdr.count - p * kRecordsPerPage) : n == kRecordsPerPage;
      if (!h || !*h || size % kRec != 0 || n < 1 || n > kRecordsPerPage || !countOk) {
        fail(h ? mapReadErr : resNotFound);
        return false;
      }
      HNoPurge(h);
      page = h;
      pageN = n;
      pageCap = n;
      pageNo = int16_t(p);
      return true;
    }
    if (!create) return false;
    if (p >= 32767) {  // the header counts pages in 16 bits: the path is full
      fail(dskFulErr);
      return false;
    }
    // The first page grows from nothing, as most paths are short; any later one is whole.
    const int32_t cap = p == 0 ? 0 : kRecordsPerPage;
    Handle h = cap == kRecordsPerPage ? NewPageBlock() : NewHandle(Size(cap) * kRec);
    if (!h) {
      fail(memFullErr);
      return false;
    }
    page = h;
    pageN = 0;
    pageCap = cap;
    pageNo = int16_t(p);
    return true;
  }

  // Room for one more record on the current page.
  bool grow() {
    if (pageN < pageCap) return true;
    int32_t cap = pageCap < 16 ? 16 : pageCap;
    while (cap < pageN + 1) cap *= 2;
    cap = std::min(cap, kRecordsPerPage);
    if (cap < pageN + 1) return false;
    // A first page growing to a whole one moves into a whole block another path left, when one
    // is kept: its records move once, into memory already mapped, where growing the block would
    // map fresh memory for the rest of the page (a program writes path after path).
    if (cap == kRecordsPerPage && !IsResourceHandle(page) && !SparePages().empty()) {
      if (Handle h = NewPageBlock()) {
        std::memcpy(*h, *page, size_t(pageN) * kRec);
        for (CachedPage& c : cache)
          if (c.h == page) c.h = h;
        DisposeHandle(page);
        page = h;
        pageCap = kRecordsPerPage;
        return true;
      }
    }
    SetHandleSize(page, Size(cap) * kRec);
    if (GetHandleSize(page) != Size(cap) * kRec) {
      fail(memFullErr);
      return false;
    }
    pageCap = cap;
    return true;
  }

  // ---- cursors ----

  bool setStart(Cursor& c) {
    if (!select(0, false)) return false;
    int32_t r = 0;
    while (r < pageN && !yields(r)) ++r;
    if (r >= pageN) return false;
    c = {0, int16_t(r), int16_t(firstSub(r)), 0};
    return true;
  }

  void computeEnd() {
    end = Cursor{};
    if (hdr.count <= 0) return;
    if (!packed()) {
      const int32_t i = hdr.count - 1;
      end = {int16_t(i / kRecordsPerPage), int16_t(i % kRecordsPerPage), 0, i};
      return;
    }
    if (!select(hdr.pages - 1, false) || pageN < 1) return;
    end = {int16_t(hdr.pages - 1), int16_t(pageN - 1), int16_t(lastSub(pageN - 1)), hdr.count - 1};
  }

  // A step that ran off the records (past the last page or before the first) from a record:
  // a damaged path whose count promises more than its records yield asks it again for every
  // index it cannot reach, each time across the rest of the records. Valid while the stamp is.
  struct DeadEnd {
    uint64_t stamp = 0;
    int16_t page = -1, rec = -1, sub = -1;
    bool at(uint64_t s, const Cursor& c) const { return stamp == s && page == c.page && rec == c.rec && sub == c.sub; }
    void set(uint64_t s, const Cursor& c) { stamp = s, page = c.page, rec = c.rec, sub = c.sub; }
  };
  DeadEnd forwardEnd, backEnd;

  bool stepForward(Cursor& c) {
    if (!select(c.page, false)) return false;
    if (c.sub < lastSub(c.rec)) {
      ++c.sub;
      ++c.elem;
      return true;
    }
    if (forwardEnd.at(stamp, c)) return false;
    Cursor n = c;
    do {
      ++n.rec;
      if (n.rec >= pageN) {
        const int32_t next = n.page + 1;
        if (next >= hdr.pages && !(size_t(next) < cache.size() && cache[size_t(next)].h)) {
          forwardEnd.set(stamp, c);  // no page to go on to: the same answer every time
          return false;
        }
        if (!select(n.page + 1, false)) return false;
        ++n.page;
        n.rec = 0;
        if (pageN < 1) return false;
      }
    } while (!yields(n.rec));
    n.sub = int16_t(firstSub(n.rec));
    ++n.elem;
    c = n;
    return true;
  }

  bool stepBack(Cursor& c) {
    if (!select(c.page, false)) return false;
    if (c.sub > firstSub(c.rec)) {
      --c.sub;
      --c.elem;
      return true;
    }
    if (backEnd.at(stamp, c)) return false;
    Cursor n = c;
    do {
      if (n.rec == 0) {
        if (n.page == 0) {
          backEnd.set(stamp, c);
          return false;
        }
        if (!select(n.page - 1, false)) return false;
        --n.page;
        n.rec = int16_t(pageN - 1);
      } else {
        --n.rec;
      }
    } while (!yields(n.rec));
    n.sub = int16_t(lastSub(n.rec));
    --n.elem;
    c = n;
    return true;
  }

  // Positions the current cursor on element i and selects its page.
  [[gnu::always_inline]] bool locate(int32_t i) {
    if (i < 0 || i >= hdr.count) return false;
    if (!packed()) {
      cur = {int16_t(i / kRecordsPerPage), int16_t(i % kRecordsPerPage), 0, i};
      return select(cur.page, false) && cur.rec < pageN;
    }
    // A walk one element on or back within the current page, as the general walk below takes
    // it from the current element: that walk starts there for these indices (away from both
    // ends), and these steps cannot fail, so no remembered dead end can refuse them.
    if (cur.elem >= 0 && page && pageNo == cur.page) {
      if (i == cur.elem + 1 && i < hdr.count - 2) {
        if (cur.sub < lastSub(cur.rec)) {
          ++cur.sub;
          ++cur.elem;
          return true;
        }
        if (cur.rec + 1 < pageN) {  // a record after a page's first yields from its first point
          ++cur.rec;
          cur.sub = 0;
          ++cur.elem;
          return true;
        }
      } else if (i == cur.elem - 1 && i >= 1) {
        if (cur.sub > firstSub(cur.rec)) {
          --cur.sub;
          --cur.elem;
          return true;
        }
        if (cur.rec >= 2) {  // the record before is not a page's first, so it yields
          --cur.rec;
          cur.sub = int16_t(lastSub(cur.rec));
          --cur.elem;
          return true;
        }
      }
    }
    return locateFar(i);
  }
  // Any other element: a walk from the start, the end or the current element, whichever is
  // nearest. Kept out of locate, whose short steps it would slow with its frame.
  [[gnu::noinline]] bool locateFar(int32_t i) {
    const int32_t last = hdr.count - 1;
    Cursor c;
    enum { kFromStart, kFromCur, kFromEnd } from = kFromCur;
    if (cur.elem < 0) {
      if (i < last - i) {
        if (!setStart(c)) return false;
        from = kFromStart;
      } else {
        c = end;
        from = kFromEnd;
      }
    } else if (i < cur.elem) {
      if (i < cur.elem - i) {
        if (!setStart(c)) return false;
        from = kFromStart;
      } else {
        c = cur;
      }
    } else if (i > cur.elem && (i - cur.elem) >= (last - i)) {
      c = end;
      from = kFromEnd;
    } else {
      c = cur;
    }
    if (c.elem < 0) return false;
    // A damaged path whose count promises more than its records yield: the walk from the start
    // or from the end stops at the same element every time, so later walks stop at once.
    if (from == kFromStart && startReach.stamp == stamp && i > startReach.elem) return false;
    if (from == kFromEnd && endReach.stamp == stamp && i < endReach.elem) return false;
    // The same from the current element, which a failed walk leaves where it was.
    const Cursor origin = c;
    if (from == kFromCur && curReach.from(stamp, origin) && (i > origin.elem ? i > curReach.ahead : i < curReach.back))
      return false;
    // Across the points of a packed record in one step each way, as many steps of one would go,
    // and on to the next record of the same page (or back to the one before, not a page's first)
    // as stepForward and stepBack go there: such a record always yields.
    while (c.elem < i) {
      if (select(c.page, false)) {
        const int32_t ahead = std::min<int32_t>(lastSub(c.rec) - c.sub, i - c.elem);
        if (ahead > 0) {
          c.sub = int16_t(c.sub + ahead);
          c.elem += ahead;
          continue;
        }
        if (c.rec + 1 < pageN) {
          ++c.rec;
          c.sub = 0;
          ++c.elem;
          continue;
        }
      }
      if (!stepForward(c)) {
        if (from == kFromStart && err == noErr) startReach = {stamp, c.elem};
        if (from == kFromCur && err == noErr) curReach.stop(stamp, origin, c.elem, true);
        return false;
      }
    }
    while (c.elem > i) {
      if (select(c.page, false)) {
        const int32_t back = std::min<int32_t>(c.sub - firstSub(c.rec), c.elem - i);
        if (back > 0) {
          c.sub = int16_t(c.sub - back);
          c.elem -= back;
          continue;
        }
        if (c.rec >= 2 && c.rec < pageN) {
          --c.rec;
          c.sub = int16_t(lastSub(c.rec));
          --c.elem;
          continue;
        }
      }
      if (!stepBack(c)) {
        if (from == kFromEnd && err == noErr) endReach = {stamp, c.elem};
        if (from == kFromCur && err == noErr) curReach.stop(stamp, origin, c.elem, false);
        return false;
      }
    }
    cur = c;
    return select(c.page, false);
  }
  struct Reach {
    uint64_t stamp = 0;
    int32_t elem = -1;  // the last element a walk from there reaches
  };
  Reach startReach, endReach;
  // How far walks from one current element reach either way (INT32_MAX / -1: not known to stop).
  struct CurReach {
    uint64_t stamp = 0;
    Cursor at;
    int32_t ahead = INT32_MAX, back = -1;
    bool from(uint64_t s, const Cursor& c) const {
      return stamp == s && at.page == c.page && at.rec == c.rec && at.sub == c.sub && at.elem == c.elem;
    }
    void stop(uint64_t s, const Cursor& c, int32_t elem, bool forward) {
      if (!from(s, c)) *this = CurReach{s, c};
      (forward ? ahead : back) = elem;
    }
  };
  CurReach curReach;

  // End point (and its axis) of record r of the current page, as the element it yields last ends.
  void recordEnd(int32_t r, TPt3d& p, TPt3d* axis) {
    const uint8_t* b = rec(r);
    const int32_t t = GetI32(b + 117);
    if (t == kPackedLines || t == kPackedRapids) {
      p = GetPt(b + 10 + 24 * (PointsOf(b, t) - 1));
      if (axis) *axis = {0, 0, 1};
    } else if (t == kLegacyPackedLines || t == kLegacyPackedRapids) {
      const uint8_t* e = b + 10 + 36 * (PointsOf(b, t) - 1);
      p = GetPt(e);
      if (axis) *axis = FloatAxis(e + 24);
    } else {
      p = GetPt(b + 32);
      if (axis) {
        if (t == 10 || t == 22) *axis = FloatAxis(b + 68);
        else if (t == 30 || t == 31) *axis = LegacyAxis(b + 74);
        else if (t == kFeatLineIJK || t == kFeatRapidIJK) *axis = UnpackUnitVec(b + 74);
        else *axis = {0, 0, 1};
      }
    }
  }

  // The element at cursor c (its page selected), decoded. A custom-data record is only marked:
  // its data lives in the private copies or in block -2, which readCurrent reads.
  void decodeAt(const Cursor& c, PathReadBlock::Element& out, bool boxKindsOnly = false) {
    const int32_t r = c.rec;
    const uint8_t* b = rec(r);
    const int32_t t = GetI32(b + 117);
    trFeature& o = out.rec;
    // A whole record of a kind without a box, for a box scan, which looks at nothing but its
    // type: a damaged or foreign path is mostly such records, and decoding them costs more than
    // the rest of the scan.
    if (boxKindsOnly && !IsPackedRecType(t) && !IsCustomDataKind(t) && !HasBoxKind(MappedType(t))) {
      o.type = MappedType(t);
      out.how = PathReadBlock::kWhole;
      return;
    }
    if (IsPackedRecType(t)) {
      const int k = c.sub;
      const bool legacy = t == kLegacyPackedLines || t == kLegacyPackedRapids;
      const int stride = legacy ? 36 : 24;
      TPt3d s, e, sa{0, 0, 1}, ea{0, 0, 1};
      if (k > 0) {
        s = GetPt(b + 10 + stride * (k - 1));
        if (legacy) sa = FloatAxis(b + 10 + stride * (k - 1) + 24);
      } else if (r > 0) {
        recordEnd(r - 1, s, &sa);
      } else {
        s = GetPt(b + 10);  // a first record always holds its start: not reached
      }
      e = GetPt(b + 10 + stride * k);
      if (legacy) ea = FloatAxis(b + 10 + stride * k + 24);
      o.type = MappedType(t);
      o.set_start(s);
      o.set_end(e);
      if (legacy) {
        // PackUnitVec keeps the header bits above the axis that it finds: start from zeros,
        // never from what the element held before.
        std::memset(o.u.std_feat.feat_type.raw, 0, sizeof o.u.std_feat.feat_type.raw);
        PackUnitVec(o.u.std_feat.feat_type.anormline.start_axis, sa);
        PackUnitVec(o.u.std_feat.feat_type.anormline.end_axis, ea);
      }
      out.how = legacy ? PathReadBlock::kAxisMove : PathReadBlock::kMove;
      return;
    }
    if (t == 10 || t == 22 || t == 30 || t == 31) {
      TPt3d sa, ea;
      if (t == 10 || t == 22) {
        sa = FloatAxis(b + 56);
        ea = FloatAxis(b + 68);
      } else {
        sa = LegacyAxis(b + 56);
        ea = LegacyAxis(b + 74);
      }
      DecodeFeature(b, kRec, o);
      o.type = MappedType(t);
      std::memset(o.u.std_feat.feat_type.raw, 0, sizeof o.u.std_feat.feat_type.raw);
      PackUnitVec(o.u.std_feat.feat_type.anormline.start_axis, sa);
      PackUnitVec(o.u.std_feat.feat_type.anormline.end_axis, ea);
      out.how = PathReadBlock::kWhole;
      return;
    }
    if (IsCustomDataKind(t)) {
      o.type = t;  // what a box scan asks before it reads the element through get
      out.how = PathReadBlock::kCustom;
      return;
    }
    DecodeFeature(b, kRec, o);
    if (t == kFeatPoint) o.set_end(o.start());
    out.how = PathReadBlock::kWhole;
  }

  // Element at the current cursor (page selected) into f. raw: no custom data. The whole
  // record (most elements) is read in the caller; every other kind out of line.
  [[gnu::always_inline]] void readCurrent(CFeature& f, bool raw) {
    const uint8_t* rb = rec(cur.rec);
    const int32_t rt = GetI32(rb + 117);
    if (!IsPackedRecType(rt) && !IsCustomDataKind(rt) && rt != 10 && rt != 22 && rt != 30 && rt != 31) {
      // A whole record as decodeAt decodes it, straight into f rather than through a copy.
      if (f.has_custom() || f.custom_length() != 0) f.clear_custom_ptr();
      // On a little-endian host the decode is the copy of the stored bytes: made here, without
      // its call.
      if constexpr (std::endian::native == std::endian::little)
        CopyFixed<kFeatureRecordSize>(static_cast<trFeature*>(&f), rb);
      else
        DecodeFeature(rb, kRec, f);
      if (rt == kFeatPoint) f.set_end(f.start());
      return;
    }
    readCurrentElse(f, raw, rb, rt);
  }

  // readCurrent of a packed run, an element with custom data or a legacy record.
  [[gnu::noinline]] void readCurrentElse(CFeature& f, bool raw, const uint8_t* rb, int32_t rt) {
    if (rt == kPackedLines || rt == kPackedRapids) {
      // A move of a run as decodeAt decodes it and Put writes it, straight into f: its ends and
      // the fields a run leaves at their defaults, nothing else of f.
      const int k = cur.sub;
      TPt3d s;
      if (k > 0) s = GetPt(rb + 10 + 24 * (k - 1));
      else if (cur.rec > 0) recordEnd(cur.rec - 1, s, nullptr);
      else s = GetPt(rb + 10);  // a first record always holds its start: not reached
      const TPt3d e = GetPt(rb + 10 + 24 * k);
      if (f.has_custom() || f.custom_length() != 0) f.clear_custom_ptr();
      f.type = MappedType(rt);
      f.u.std_feat.ref = GeoRef{-1, 11};
      f.u.std_feat.attr = -1;
      f.u.std_feat.attr_kind = 11;
      f.u.std_feat.state = kFeatValid;
      f.set_start(s);
      f.set_end(e);
      return;
    }
    PathReadBlock::Element el;
    decodeAt(cur, el);
    if (el.how != PathReadBlock::kCustom) {
      PathReadBlock::Put(el, f);
      return;
    }
    const uint8_t* b = rec(cur.rec);
    trFeature tr;
    DecodeFeature(b, kRec, tr);
    const uint64_t slot = GetU64(b + 56);
    const int32_t offset = GetI32(b + 64);
    const int32_t length = GetI32(b + 68);
    f.assign_record(tr);  // frees the old block, resets the slots
    if (!raw && length > 0) {
      if (slot > 0 && slot <= copies.size() && copies[slot - 1].size() == size_t(length)) {
        f.alloc_custom(length, copies[slot - 1].data());
      } else if (slot == 0 && offset >= 0) {
        loadBlock2();
        const Size have = block2 && *block2 ? GetHandleSize(block2) : 0;
        if (int64_t(offset) + length <= have) f.alloc_custom(length, *block2 + offset);
      }
    }
  }

  void loadBlock2() {
    if (block2Loaded) return;
    block2Loaded = true;
    if (ResType c = code(false)) {
      block2 = GetDocRes(c, kPathCustomBlockId, true);
      if (block2) HNoPurge(block2);
    }
  }
  void loadBlock3() {
    if (block3Loaded) return;
    block3Loaded = true;
    if (ResType c = code(false)) {
      block3 = GetDocRes(c, kPathRegionBlockId, true);
      if (block3) HNoPurge(block3);
    }
  }

  uint64_t newCopy(const uint8_t* data, int32_t length) {
    std::vector<uint8_t> bytes(data, data + length);
    if (!freeCopies.empty()) {
      uint64_t s = freeCopies.back();
      freeCopies.pop_back();
      copies[s - 1] = std::move(bytes);
      return s;
    }
    copies.push_back(std::move(bytes));
    return copies.size();
  }
  void freeCopy(uint64_t slot) {
    if (slot == 0 || slot > copies.size()) return;
    copies[slot - 1].clear();
    copies[slot - 1].shrink_to_fit();
    freeCopies.push_back(slot);
  }

  // The 121 stored bytes of a full record for f, its custom data as a private copy.
  void encodeFull(const CFeature& f, uint8_t* out) {
    EncodeFeature(f, out);
    if (IsCustomDataKind(f.type)) {
      const int32_t len = f.has_custom() ? f.custom_length() : 0;
      PutU64(out + 56, len > 0 ? newCopy(f.custom(), len) : 0);
      PutI32(out + 64, -1);
      PutI32(out + 68, len);
      customTotal += len;
    }
  }

  void touched() {
    stamp = NewStamp();
    hdr.box_valid = 0;
    std::memset(hdr.reserved1, 0, sizeof hdr.reserved1);
    changed = true;
    pageChanged = true;
  }

  // Appends a record after the last one; rolls over to the next page when that one is full.
  uint8_t* newRecord(Cursor& at) {
    int32_t p = hdr.count == 0 ? 0 : end.page;
    if (hdr.count > 0) {
      if (!select(p, false)) return nullptr;
      if (pageN >= kRecordsPerPage) ++p;
    }
    if (!select(p, true) || !grow()) return nullptr;
    const int32_t r = pageN++;
    if (hdr.pages < p + 1) hdr.pages = int16_t(p + 1);
    ZeroRecord(rec(r));
    at = {int16_t(p), int16_t(r), 0, hdr.count};
    return rec(r);
  }

  // What the last append left at the end of the path, while tailStamp is the state's stamp:
  // the end record is on the current page, of record type tailType, holding tailN points (0 for
  // a whole motion record) and ending at tailEnd; the path is packed, its count can grow and no
  // error but a shortage stands. Whatever else moves the page, fails or changes the elements
  // clears it (a new stamp, leavePage, fail), and the next append finds it all out again.
  uint64_t tailStamp = 0;
  int32_t tailType = 0;
  int16_t tailN = 0;
  TPt3d tailEnd;

  // Notes the end record for the next append, as appendToRun would read it there.
  void noteTail() {
    tailStamp = 0;
    if (!packed() || !page || pageNo != end.page || hdr.count <= 0 || hdr.count >= INT32_MAX) return;
    if (err != noErr && err != memFullErr) return;
    if (end.rec < 0 || end.rec >= pageN) return;
    const uint8_t* b = rec(end.rec);
    const int32_t t = GetI32(b + 117);
    if (t == kPackedLines || t == kPackedRapids) {
      const int16_t n = GetI16(b + 8);
      if (n < 1 || n > kMaxPackedPoints) return;
      tailEnd = GetPt(b + 10 + 24 * (n - 1));
      tailN = n;
    } else if (!IsPackedRecType(t) && IsPathMotionType(MappedType(t))) {
      tailEnd = GetPt(b + 32);
      tailN = 0;
    } else {
      return;
    }
    tailType = t;
    tailStamp = stamp;
  }

  // A line or rapid appended as appendPacked appends it when that is certain: into the packed
  // record at the end, or as a new packed record on the end page, after a record whose end is
  // the move's start. False, nothing changed, for append to decide anything else (the first
  // element, a start elsewhere, a full page, a damaged count, a path that failed).
  // want: the record type of f's run (kPackedLines or kPackedRapids); tailStamp is the stamp.
  bool appendToRun(const CFeature& f, int32_t want) {
    // A generator almost always starts a move exactly where the last one ended; a start only
    // within the join tolerance (a call for the part's units) is appendPacked's to take.
    if (!SamePoint(f.start(), tailEnd)) return false;
    const TPt3d e = f.end();
    const int16_t n = tailN;
    if (tailType == want && n < kMaxPackedPoints) {
      uint8_t* b = rec(end.rec);
      PutPt(b + 10 + 24 * n, e);
      PutI16(b + 8, int16_t(n + 1));
      end.sub = cur.sub = n;
      tailN = int16_t(n + 1);
    } else {
      if (pageN >= pageCap || pageN >= kRecordsPerPage) return false;
      const int32_t nr = pageN++;
      uint8_t* nb = rec(nr);
      ZeroRecord(nb);
      PutI32(nb + 117, want);
      PutI16(nb + 8, 1);
      PutPt(nb + 10, e);
      end.rec = int16_t(nr);
      end.sub = cur.sub = 0;
      tailType = want;
      tailN = 1;
    }
    tailEnd = e;
    end.elem = cur.elem = hdr.count;
    cur.page = end.page;
    cur.rec = end.rec;
    ++hdr.count;
    touched();
    tailStamp = hdr.count < INT32_MAX ? stamp : 0;
    return true;
  }

  // A move other than a line or rapid (an arc between runs, mostly) appended as appendElse
  // appends it, as one whole record after the end record on the end page, when there is room
  // there: the record is the element's bytes (EncodeFeature writes all of them, so it needs no
  // zeroing first), and the move it holds is the end run's for the next append. Anything else
  // (custom data, a full page, a record type read as anything but the element itself) goes to
  // appendElse. Out of append, whose moves onto a run need no frame, as this call would.
  [[gnu::noinline]] void appendWhole(const CFeature& f) {
    const int32_t t = f.type;
    if (!IsPlainRecType(t) || !IsPathMotionType(t) || pageN >= pageCap || pageN >= kRecordsPerPage) {
      appendElse(f);
      return;
    }
    const int32_t nr = pageN++;
    uint8_t* b = rec(nr);
    EncodeFeature(f, b);
    end.rec = cur.rec = int16_t(nr);
    end.sub = cur.sub = 0;
    end.elem = cur.elem = hdr.count;
    cur.page = end.page;
    tailType = t;
    tailN = 0;
    tailEnd = GetPt(b + 32);
    ++hdr.count;
    touched();
    tailStamp = hdr.count < INT32_MAX ? stamp : 0;
  }

  // Inline in CPath::append, which every move of a toolpath goes through.
  [[gnu::always_inline]] void append(const CFeature& f) {
    if (tailStamp == stamp) {
      const int32_t want = f.type == kFeatLine ? kPackedLines : f.type == kFeatRapid ? kPackedRapids : 0;
      if (want == 0) {
        appendWhole(f);
        return;
      }
      if (appendToRun(f, want)) return;
    }
    appendElse(f);
  }
  // Everything but a move onto the end run, out of append so that its frame does not slow that.
  [[gnu::noinline]] void appendElse(const CFeature& f) {
    if (err != noErr && err != memFullErr) return;  // never build on a path that lost pages
    if (hdr.count >= INT32_MAX) return;
    Cursor at;
    if (!packed()) {
      const int32_t i = hdr.count;
      if (!select(i / kRecordsPerPage, true)) return;
      if (pageN != i % kRecordsPerPage || !grow()) {
        fail(mapReadErr);
        return;
      }
      ++pageN;
      if (hdr.pages < pageNo + 1) hdr.pages = int16_t(pageNo + 1);
      encodeFull(f, rec(i % kRecordsPerPage));
      at = {pageNo, int16_t(i % kRecordsPerPage), 0, i};
    } else if ((f.type == kFeatLine || f.type == kFeatRapid) && appendPacked(f, at)) {
      // added to or started a packed record
    } else {
      uint8_t* b = newRecord(at);
      if (!b) return;
      encodeFull(f, b);
    }
    ++hdr.count;
    // Field by field: the cursor was just written that way, and a wide copy of it would wait
    // for those narrow stores on every append.
    end.page = cur.page = at.page;
    end.rec = cur.rec = at.rec;
    end.sub = cur.sub = at.sub;
    end.elem = cur.elem = at.elem;
    touched();
    noteTail();
  }

  bool appendPacked(const CFeature& f, Cursor& at) {
    const int32_t want = f.type == kFeatLine ? kPackedLines : kPackedRapids;
    if (hdr.count > 0) {
      if (!select(end.page, false)) return false;
      const int32_t r = end.rec;
      const int32_t t = recType(r);
      if (!(IsPathMotionType(MappedType(t)) || IsPackedRecType(t))) return false;  // a full record
      TPt3d last;
      recordEnd(r, last, nullptr);
      const double tol = 2e-4 * UnitTolerance();
      const TPt3d s = f.start();
      if (std::fabs(s.x - last.x) > tol || std::fabs(s.y - last.y) > tol || std::fabs(s.z - last.z) > tol)
        return false;
      if (t == want && GetI16(rec(r) + 8) < kMaxPackedPoints && GetI16(rec(r) + 8) >= 1) {
        const int n = GetI16(rec(r) + 8);
        PutPt(rec(r) + 10 + 24 * n, f.end());
        PutI16(rec(r) + 8, int16_t(n + 1));
        at = {end.page, int16_t(r), int16_t(n), hdr.count};
        return true;
      }
    }
    uint8_t* b = newRecord(at);
    if (!b) return false;
    PutI32(b + 117, want);
    if (at.rec == 0) {
      PutI16(b + 8, 2);
      PutPt(b + 10, f.start());
      PutPt(b + 34, f.end());
      at.sub = 1;
    } else {
      PutI16(b + 8, 1);
      PutPt(b + 10, f.end());
      at.sub = 0;
    }
    return true;
  }

  void put(int32_t i, const CFeature& f) {
    if (i == hdr.count) {
      append(f);
      return;
    }
    if (i < 0 || i > hdr.count || !locate(i)) return;
    uint8_t* b = rec(cur.rec);
    const int32_t t = recType(cur.rec);
    if (IsPackedRecType(t)) {
      const bool plain = t == kPackedLines || t == kPackedRapids;
      const bool fits = plain ? (f.type == kFeatLine || f.type == kFeatRapid)
                              : (f.type == kFeatLineIJK || f.type == kFeatRapidIJK);
      if (!fits) return;
      const int stride = plain ? 24 : 36;
      uint8_t* e = b + 10 + stride * cur.sub;
      PutPt(e, f.end());
      if (!plain) {
        const TPt3d a = f.end_ijk();
        PutF32(e + 24, float(a.x));
        PutF32(e + 28, float(a.y));
        PutF32(e + 32, float(a.z));
      }
      if (cur.rec == 0 && cur.sub == 1) {
        PutPt(b + 10, f.start());
        if (!plain) {
          const TPt3d a = f.start_ijk();
          PutF32(b + 34, float(a.x));
          PutF32(b + 38, float(a.y));
          PutF32(b + 42, float(a.z));
        }
      }
    } else {
      if (IsCustomDataKind(t)) {
        freeCopy(GetU64(b + 56));
        customTotal -= std::max(0, GetI32(b + 68));
      }
      encodeFull(f, b);
    }
    touched();
  }

  // ---- commit and discard ----

  void dropBlocks() {
    FreeHandle(block2);
    FreeHandle(block3);
    block2Loaded = block3Loaded = false;
  }

  // Frees every in-memory page, header and block handle that the document does not own.
  void freeMemory() {
    stamp = NewStamp();
    for (CachedPage& c : cache)
      if (c.h && c.h != page && !IsResourceHandle(c.h)) RetirePage(c.h);
    Handle wasCurrent = nullptr;
    if (page) {
      if (!IsResourceHandle(page)) {
        RetirePage(page);
      } else {
        PurgeableOnceWritten(page);
        if (pageNo >= 0 && !pageChanged) wasCurrent = page;
      }
    }
    page = nullptr;
    pageN = pageCap = 0;
    pageNo = -1;
    pageChanged = false;

    cache.clear();
    releaseLeftPages();
    ReleaseWrittenPage(wasCurrent);
    dropBlocks();
    PurgeableOnceWritten(hdrRes);
    hdrRes = nullptr;
    copies.clear();
    freeCopies.clear();
  }

  // Rebuilds block -2 in element order; every custom record then names its offset.
  bool repackCustom(ResType c) {
    std::vector<uint8_t> block;
    if (customTotal > 0 || copies.size() > freeCopies.size()) {
      loadBlock2();
      std::vector<uint8_t> old;
      if (block2 && *block2) old.assign(*block2, *block2 + GetHandleSize(block2));
      for (int32_t p = 0; p < hdr.pages; ++p) {
        if (!select(p, false)) return false;
        for (int32_t r = 0; r < pageN; ++r) {
          uint8_t* b = rec(r);
          if (!IsCustomDataKind(recType(r))) continue;
          const uint64_t slot = GetU64(b + 56);
          const int32_t offset = GetI32(b + 64);
          int32_t length = GetI32(b + 68);
          const uint8_t* data = nullptr;
          if (slot > 0 && slot <= copies.size() && copies[slot - 1].size() == size_t(std::max(length, 0)))
            data = copies[slot - 1].data();
          else if (slot == 0 && offset >= 0 && length > 0 && int64_t(offset) + length <= int64_t(old.size()))
            data = old.data() + offset;
          if (!data) length = 0;
          const int32_t at = int32_t(block.size());
          if (length > 0) block.insert(block.end(), data, data + length);
          const int32_t offsetNow = length > 0 ? at : -1;
          // A record that already names its place is left alone: a stored page whose records
          // all do is not written again.
          if (slot != 0 || offset != offsetNow || GetI32(b + 68) != length) {
            PutU64(b + 56, 0);
            PutI32(b + 64, offsetNow);
            PutI32(b + 68, length);
            pageChanged = true;
          }
        }
      }
    }
    copies.clear();
    freeCopies.clear();
    customTotal = int32_t(block.size());
    if (block.empty()) {
      if (block2 && IsResourceHandle(block2)) {
        if (OSErr e = RemoveDocHandle(block2)) {
          fail(e);
          return false;
        }
      } else {
        FreeHandle(block2);
      }
      if (Handle h = GetDocRes(c, kPathCustomBlockId, false)) {
        if (OSErr e = RemoveDocHandle(h)) {
          fail(e);
          return false;
        }
      }
      block2Loaded = true;
      return true;
    }
    if (!block2) block2 = NewHandle(0);
    SetHandleSize(block2, Size(block.size()));
    if (GetHandleSize(block2) != Size(block.size())) {
      fail(memFullErr);
      return false;
    }
    std::memcpy(*block2, block.data(), block.size());
    block2Loaded = true;
    return true;
  }

  OSErr commit() {
    if (err != noErr) return err;  // a path that lost a page or a write is never written over
    if (!changed) return noErr;
    // The grow-zone purge may run inside an allocation made here: it leaves this state alone.
    busy = true;
    OSErr result = commitPages();
    busy = false;
    return result;
  }

  OSErr commitPages() {
    if (!DocOpen()) return resFNotFound;
    if (index < 0) {
      const int16_t i = ReserveFreePathIndex(int16_t(kind));
      if (i < 0) {
        fail(dskFulErr);
        return err;
      }
      index = i;
      RegisterOpenPathState();
    }
    const ResType c = code(true);
    if (c == 0) {
      fail(dskFulErr);
      return err;
    }
    if (!repackCustom(c)) return err;
    // The end page, when it changed: shrunk to its records and moved to the cache. A change of
    // the header alone (a box) rewrites no page.
    const int32_t lastPage = hdr.pages - 1;
    const bool endDirty = lastPage >= 0 && ((pageNo == lastPage && pageChanged) ||
                                            (size_t(lastPage) < cache.size() && cache[size_t(lastPage)].h));
    if (hdr.count > 0 && endDirty) {
      if (!select(lastPage, false)) return err;
      if (pageCap != pageN) {
        SetHandleSize(page, Size(pageN) * kRec);
        pageCap = pageN;
      }
      pageChanged = true;
    }
    leavePage();
    int32_t written = 0;
    for (size_t p = 0; p < cache.size(); ++p) {
      CachedPage& cp = cache[p];
      if (!cp.h) continue;
      if (OSErr e = PutDocResource(cp.h, c, int16_t(p))) {
        fail(e);
        return err;  // the page stays cached: nothing is lost
      }
      written += cp.n * kRec;
      cp.h = nullptr;
      CommittedPages().push_back({c, kind, index, int16_t(p)});
    }
    cache.clear();
    // Pages beyond the count (a path that shrank) would be read as stale records.
    for (int32_t p = hdr.pages; p < 32767; ++p) {
      Handle h = GetDocRes(c, int16_t(p), false);
      if (!h) break;
      if (OSErr e = RemoveDocHandle(h)) {
        fail(e);
        return err;
      }
    }
    if (block2 && customTotal > 0) {
      if (OSErr e = PutDocResource(block2, c, kPathCustomBlockId)) {
        fail(e);
        return err;
      }
      written += customTotal;
    }
    if (block3) {
      if (OSErr e = PutDocResource(block3, c, kPathRegionBlockId)) {
        fail(e);
        return err;
      }
      written += GetHandleSize(block3);
    }
    // The header last: until it is written the old one describes the old pages.
    Handle h = hdrRes && IsResourceHandle(hdrRes) ? hdrRes : GetDocRes(c, kPathHeaderId, true);
    if (!h) h = NewHandle(kPathHeaderSize);
    if (!h) {
      fail(memFullErr);
      return err;
    }
    SetHandleSize(h, kPathHeaderSize);
    if (GetHandleSize(h) != kPathHeaderSize) {
      if (!IsResourceHandle(h)) DisposeHandle(h);
      fail(memFullErr);
      return err;
    }
    EncodePathHeader(hdr, reinterpret_cast<uint8_t*>(*h));
    if (OSErr e = PutDocResource(h, c, kPathHeaderId)) {
      if (!IsResourceHandle(h)) DisposeHandle(h);
      fail(e);
      return err;
    }
    hdrRes = h;
    written += kPathHeaderSize;
    changed = false;
    gDocFreedBytes += written;
    flushIfLarge();
    return noErr;
  }

  void flushIfLarge() {
    if (refnums.docRefNum >= 1 && gDocFreedBytes > kPathFlushBytes &&
        UpdateResFileCk(refnums.docRefNum) == noErr)
      ReleaseCommittedPages();
  }

  // Throws the contents away: memory freed, the stored resources and the table slot deleted.
  void discard() {
    freeMemory();
    if (index >= 0 && DocOpen()) {
      UnregisterOpenPath(int16_t(kind), index);
      DeleteStoredPath(int16_t(kind), index);
      flushIfLarge();
    }
  }

  // Enters a live state in the map of open paths under its key (not while it is being destroyed).
  void RegisterOpenPathState() {
    std::weak_ptr<impl> w = weak_from_this();
    if (index < 0 || w.expired()) return;
    RegisterOpenPath(int16_t(kind), index, std::weak_ptr<void>(w));
    LiveStates()[{kind, index}] = w;
  }

  OSErr release() {
    if (released) return err;
    released = true;
    OSErr result = noErr;
    if (keep && DocOpen()) {
      result = commit();
      // A new key that never received anything gives its slot back.
      if (result == noErr && hdr.count == 0 && !hdrRes && index >= 0) {
        ResType c = code(false);
        if (c && !GetDocRes(c, kPathHeaderId, false)) {
          UnregisterOpenPath(int16_t(kind), index);
          DeleteStoredPath(int16_t(kind), index);
        }
      }
      freeMemory();  // a failed commit keeps the stored path as it was
    } else {
      discard();
    }
    return result;
  }

};

// ---- CPath ----

namespace {

using Impl = PathsIO::PathChannel::impl;

// After a write of the part's file: the pages committed before it leave memory, but for those a
// state works on (its current page, or one it changed again since).
void ReleaseCommittedPages() {
  std::vector<CommittedPage>& pages = CommittedPages();
  for (const CommittedPage& e : pages) {
    if (e.code == 0 || refnums.docRefNum < 1) continue;
    Handle h = GetDocRes(e.code, e.page, false);
    if (!h || !*h || !WrittenToFile(h) || (HGetState(h) & kHandleLockedBit)) continue;
    if (const auto st = LiveState(e.kind, e.index)) {
      const size_t p = size_t(e.page);
      if (st->page == h || (p < st->cache.size() && st->cache[p].h == h)) continue;
    }
    HPurge(h);
    ReleaseWrittenPage(h);
  }
  pages.clear();
}

// Usable stored header: a known type and a positive page size; anything else is not a header.
bool HeaderUsable(const PathHeader& h) {
  if (h.type < 0 || h.type > 2 || h.per_page <= 0) return false;
  return true;
}

// The header's count, page count and page size against each other and against the pages the
// document holds, in 64-bit arithmetic (a count near INT32_MAX must neither overflow here nor
// be walked later). Every page but the last holds 4096 records; a type-0 path's last page holds
// the rest of its count, and a packed record yields at most four moves.
bool HeaderConsistent(const PathHeader& h, ResType code) {
  if (h.per_page != kRecordsPerPage || h.count < 0 || h.pages < 0) return false;
  const int64_t count = h.count, pages = h.pages, perPage = kRecordsPerPage;
  if (count == 0) return pages == 0;
  if (h.type == 0 && pages != (count + perPage - 1) / perPage) return false;
  if (h.type != 0 && (pages < 1 || (pages - 1) * perPage >= count)) return false;
  if (h.type != 0 && count > pages * perPage * kMaxPackedPoints) return false;
  if (code == 0 || refnums.docRefNum < 1) return false;
  int64_t records = 0;
  CResLoadSaver sizesOnly(false);  // the pages are looked up, not read
  for (int32_t p = 0; p < h.pages; ++p) {
    const int64_t size = GetResSizeInFile(refnums.docRefNum, code, int16_t(p));
    const int64_t n = size / kRec;
    const bool last = p == h.pages - 1;
    if (size <= 0 || size % kRec != 0 || n > perPage || (!last && n != perPage)) return false;
    records += n;
  }
  return h.type == 0 ? records == count : count <= records * kMaxPackedPoints;
}

void InitState(Impl& st, int32_t type) {
  const ResType c = st.code(true);
  Handle h = (c && refnums.docRefNum >= 1) ? GetDocRes(c, kPathHeaderId, true) : nullptr;
  PathHeader hdr{};
  if (h && DecodePathHeader(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), hdr) &&
      HeaderUsable(hdr)) {
    st.hdr = hdr;
    st.hdrRes = h;
    if (!HeaderConsistent(hdr, c)) {
      // Damaged: read nothing, and never write over what is stored.
      st.hdr.count = 0;
      st.hdr.pages = 0;
      st.fail(mapReadErr);
      return;
    }
    st.computeEnd();
    st.cur = st.end;
    st.customTotal = std::max<Size>(0, GetResSizeInFile(refnums.docRefNum, c, kPathCustomBlockId));
    return;
  }
  st.newHeader(type);
}

int32_t LastOf(const Impl& st, int32_t last) { return last < 0 ? st.hdr.count - 1 : std::min(last, st.hdr.count - 1); }

}  // namespace

bool CPath::open(int32_t kind, int16_t index) {
  if (kind == 2 && index < 0) return open_ex(2, -1, true, 1, 0);
  return open_ex(kind, index, false, 0, 2);
}

bool CPath::open_ex(int32_t kind, int16_t index, bool temporary, int mode, int32_t type) {
  close();
  if (kind < 0 || kind >= kPathKinds) return false;
  if (mode == 0) {
    if (index < 0 || !StoredPathExists(int16_t(kind), index)) return false;
    type = 2;
  }
  std::shared_ptr<Impl> st;
  if (index >= 0) st = LiveState(kind, index);
  if (!st) {
    st = std::make_shared<Impl>();
    st->kind = kind;
    st->index = index;
    st->keep = !temporary;
    st->RegisterOpenPathState();
    InitState(*st, type);
  }
  chan_.p = std::move(st);
  chan_.stamp = &chan_.p->stamp;
  writable_ = mode == 1;
  return true;
}

bool CPath::close() {
  if (!chan_.p) return false;
  bool ok = true;
  if (chan_.p.use_count() == 1) ok = chan_.p->release() == noErr;
  chan_.p.reset();
  chan_.stamp = &PathsIO::kNoStamp;
  writable_ = false;
  return ok;
}

OSErr CPath::commit() {
  if (!chan_.p || !chan_.p->keep) return chan_.p ? chan_.p->err : OSErr(noErr);
  return chan_.p->commit();
}

OSErr CPath::error() const { return chan_.p ? chan_.p->err : OSErr(noErr); }
int32_t CPath::count() const { return chan_.p ? chan_.p->hdr.count : 0; }
int32_t CPath::type() const { return chan_.p ? chan_.p->hdr.type : 2; }
int32_t CPath::kind() const { return chan_.p ? chan_.p->kind : 2; }

int16_t CPath::index() {
  Impl* st = chan_.p.get();
  if (!st) return -1;
  if (st->index < 0) {
    const int16_t i = ReserveFreePathIndex(int16_t(st->kind));
    if (i >= 0) {
      st->index = i;
      st->RegisterOpenPathState();
    }
  }
  return st->index;
}

ResType CPath::code() const { return chan_.p ? chan_.p->code(false) : 0; }

void CPath::clear() {
  Impl* st = chan_.p.get();
  if (!st || (st->hdr.count == 0 && st->err == noErr)) return;
  const int32_t type = st->hdr.type;
  st->freeMemory();
  if (st->index >= 0 && DocOpen()) {
    UnregisterOpenPath(int16_t(st->kind), st->index);
    DeleteStoredPath(int16_t(st->kind), st->index);
    st->RegisterOpenPathState();
  }
  st->customTotal = 0;
  st->err = noErr;
  st->newHeader(type);
  st->changed = true;
}

bool CPath::get(int32_t i, CFeature& f) {
  Impl* st = chan_.p.get();
  if (!st || !st->locate(i)) {
    f.clear();
    return false;
  }
  st->readCurrent(f, false);
  return true;
}

bool CPath::get_raw(int32_t i, CFeature& f) {
  Impl* st = chan_.p.get();
  if (!st || !st->locate(i)) {
    f.clear();
    return false;
  }
  st->readCurrent(f, true);
  return true;
}

int32_t CPath::decode(int32_t first, int32_t last, PathReadBlock& block) {
  Impl* st = chan_.p.get();
  const bool resume = st && block.stamp == st->stamp && block.n > 0 && block.elem >= 0 && first == block.elem + 1;
  Cursor c{block.page, block.rec, block.sub, block.elem};
  block.n = 0;
  block.first = first;
  block.stamp = 0;
  if (!st) return 0;
  last = std::min(last, st->hdr.count - 1);
  const bool packed = st->packed();
  // From here on get() would walk back from the end: so does this, through the same locate.
  const int32_t nearEnd = st->hdr.count - 2;
  int32_t n = 0;
  bool custom = false;
  // Set when the element just decoded is the last that record c.rec yields, as lastSub would
  // tell: a whole record, or a run decoded to its end.
  bool recordDone = false;
  for (int32_t i = first; i >= 0 && i <= last && n < PathReadBlock::kSize; ++i) {
    const bool step = packed && i < nearEnd && (n > 0 || resume);
    // The next record of the same page: every record but a page's first yields an element from
    // its first point on, so that is where stepForward would go. Records one after another
    // there, runs of moves and whole records of the plain kinds, are taken in the loop below as
    // this loop's own steps would take them (the tests at its head and of the next record,
    // which it repeats), without a way round this loop for each; any other record is decoded
    // after it, as this loop decodes it. The records' points are taken as they lie, so only
    // on a little-endian host.
    if (kLittleHost && step && st->page && st->pageNo == c.page && c.rec + 1 < st->pageN &&
        (recordDone || c.sub >= st->lastSub(c.rec))) {
      // The last index the block, the range and the path's last elements (which get reads
      // from the end) let this reach: n and i go on together, so it holds for every record.
      const int32_t reach =
          int32_t(std::min({int64_t(PathReadBlock::kSize) - n - 1 + i, int64_t(last), int64_t(nearEnd) - 1}));
      const uint8_t* const base = st->rec(0);
      const int32_t pageN = st->pageN;
      const bool typeOnly = block.box_kinds_only;
      TPt3d before;
      st->recordEnd(c.rec, before, nullptr);
      // Where the element to come starts: the end of the record before, as recordEnd gives it.
      const uint8_t* from = reinterpret_cast<const uint8_t*>(&before);
      int32_t r = c.rec + 1;
      int32_t at = i;     // the index of record r's first element
      int32_t filled = n;
      int sub = 0;        // the last point taken of record r
      bool taken = true;  // false: record r is left for the decode below
      for (;;) {
        const uint8_t* b = base + size_t(r) * kRec;
        const int32_t t = GetI32(b + 117);
        PathReadBlock::Element* el = &block.e[filled];
        if (t == kPackedLines || t == kPackedRapids) {
          const int32_t type = t == kPackedLines ? kFeatLine : kFeatRapid;
          const int points = std::clamp<int>(GetI16(b + 8), 1, kMaxPackedPoints);
          const int take = std::min(points, reach - at + 1);
          if (take == kMaxPackedPoints) {
            // A full record taken whole, as most of a long run is: the loop below, unrolled.
            for (int k = 0; k < kMaxPackedPoints; ++k) {
              el[k].how = PathReadBlock::kMove;
              el[k].rec.type = type;
            }
            std::memcpy(el[0].rec.u.std_feat.start, from, 24);
            std::memcpy(el[0].rec.u.std_feat.end, b + 10, 24);
            std::memcpy(el[1].rec.u.std_feat.start, b + 10, 48);
            std::memcpy(el[2].rec.u.std_feat.start, b + 34, 48);
            std::memcpy(el[3].rec.u.std_feat.start, b + 58, 48);
          } else {
            el->how = PathReadBlock::kMove;
            el->rec.type = type;
            std::memcpy(el->rec.u.std_feat.start, from, 24);
            std::memcpy(el->rec.u.std_feat.end, b + 10, 24);
            // Every further move from two points that lie one after the other in the record.
            for (int k = 1; k < take; ++k) {
              el[k].how = PathReadBlock::kMove;
              el[k].rec.type = type;
              std::memcpy(el[k].rec.u.std_feat.start, b + 10 + 24 * (k - 1), 48);
            }
          }
          filled += take;
          at += take;
          sub = take - 1;
          recordDone = take == points;
          if (!recordDone) break;
          from = b + 10 + 24 * (points - 1);
        } else if (IsPlainRecType(t)) {
          if (typeOnly && !HasBoxKind(t)) {
            el->rec.type = t;  // as decodeAt gives a box scan such a record
          } else {
            std::memcpy(&el->rec, b, kRec);
            if (t == kFeatPoint) el->rec.set_end(el->rec.start());
          }
          el->how = PathReadBlock::kWhole;
          ++filled;
          ++at;
          sub = 0;
          recordDone = true;
          from = b + 32;  // recordEnd of a whole record: its end field as stored
        } else {
          taken = false;
          break;
        }
        if (at > reach || r + 1 >= pageN) break;
        ++r;
      }
      n = filled;
      c.rec = int16_t(r);
      if (taken) {
        c.sub = int16_t(sub);
        c.elem = at - 1;
        i = at - 1;
        st->cur = c;
        continue;
      }
      c.sub = 0;
      c.elem = at;
      i = at;
    } else if (!step) {
      if (!st->locate(i)) break;
      c = st->cur;
    } else if (!st->stepForward(c) || !st->select(c.page, false)) {
      break;
    }
    st->decodeAt(c, block.e[n], block.box_kinds_only);
    ++n;
    const PathReadBlock::How how = block.e[n - 1].how;
    recordDone = how == PathReadBlock::kWhole || how == PathReadBlock::kCustom;
    custom = custom || how == PathReadBlock::kCustom;
    // A move of a run of lines or rapids (decodeAt marks only those kMove): the rest of the
    // run of the same record straight from its points, as stepping and decoding one by one
    // would give them.
    if (packed && block.e[n - 1].how == PathReadBlock::kMove) {
      const uint8_t* b = st->rec(c.rec);
      const int32_t type = block.e[n - 1].rec.type;
      const int lastSub = st->lastSub(c.rec);
      while (c.sub < lastSub && n < PathReadBlock::kSize && i < last && i + 1 < nearEnd) {
        ++c.sub;
        ++c.elem;
        ++i;
        PathReadBlock::Element& el = block.e[n++];
        el.how = PathReadBlock::kMove;
        el.rec.type = type;
        el.rec.set_start(GetPt(b + 10 + 24 * (c.sub - 1)));
        el.rec.set_end(GetPt(b + 10 + 24 * c.sub));
      }
      recordDone = c.sub >= lastSub;
    }
    st->cur = c;  // where get(i) leaves it
  }
  if (n == 0) return 0;
  block.n = n;
  block.custom = custom;
  block.stamp = st->stamp;
  block.page = c.page;
  block.rec = c.rec;
  block.sub = c.sub;
  block.elem = c.elem;
  return n;
}

int32_t CPath::type_at(int32_t i) {
  Impl* st = chan_.p.get();
  if (!st || !st->locate(i)) return kFeatNothing;
  return MappedType(st->recType(st->cur.rec));
}

int32_t CPath::find_type(uint64_t kinds) {
  Impl* st = chan_.p.get();
  const auto wanted = [kinds](int32_t t) { return uint32_t(t) < 64 && ((kinds >> t) & 1) != 0; };
  if (!st) return -1;  // no element (type_at's NOTHING is never asked of a closed path)
  // The stored record types whose element is of a wanted kind, found once rather than mapped at
  // every record: MappedType leaves every type but these as it is (and one outside 0 to 63 is
  // never wanted, mapped or not).
  uint64_t recKinds = kinds;
  for (const int32_t t : {kPackedLines, kPackedRapids, kLegacyPackedLines, 10, 30, 22, kLegacyPackedRapids, 31})
    recKinds = (recKinds & ~(uint64_t(1) << t)) | (uint64_t(wanted(MappedType(t))) << t);
  const auto wantedRec = [recKinds](int32_t t) { return uint32_t(t) < 64 && ((recKinds >> t) & 1) != 0; };
  const int32_t n = st->hdr.count;
  if (!st->packed()) {
    // Element i is record i of the pages in turn. locate sets the cursor there and selects its
    // page, which for the records after it on the same page is already selected: those are read
    // in turn, and the cursor left where locate would have set it for the last one read.
    for (int32_t i = 0; i < n; ++i) {
      const int32_t r = i % kRecordsPerPage;
      st->cur = {int16_t(i / kRecordsPerPage), int16_t(r), 0, i};
      if (!st->select(st->cur.page, false) || r >= st->pageN) {
        if (wanted(kFeatNothing)) return i;
        continue;
      }
      const int32_t last = std::min(n - 1, i + (std::min<int32_t>(st->pageN, kRecordsPerPage) - 1 - r));
      const uint8_t* at = st->rec(r) + 117;  // the record's type field
      const int32_t first = i;
      bool found = false;
      for (;; at += kRec) {
        if (wantedRec(GetI32(at))) {
          found = true;
          break;
        }
        if (i == last) break;
        ++i;
      }
      st->cur.rec = int16_t(r + (i - first));
      st->cur.elem = i;
      if (found) return i;
    }
    return -1;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!st->locate(i)) {
      if (wanted(kFeatNothing)) return i;
      continue;
    }
    if (wantedRec(st->recType(st->cur.rec))) return i;
    // The points after this one in its packed record are elements of the same type, which
    // locate's one-element steps forward reach within the record (never the last two elements,
    // which it finds from the end): those steps are taken at once, as locate would leave them.
    const int32_t k = std::min(st->lastSub(st->cur.rec) - st->cur.sub, n - 3 - i);
    if (k > 0) {
      st->cur.sub = int16_t(st->cur.sub + k);
      st->cur.elem += k;
      i += k;
    }
  }
  return -1;
}

void CPath::append(const CFeature& f) {
  if (chan_.p) chan_.p->append(f);
}

void CPath::put(int32_t i, const CFeature& f) {
  if (chan_.p) chan_.p->put(i, f);
}

bool CPath::first_point_from(int32_t first, TPt3d* point, int32_t* index) {
  const int32_t n = count();
  CFeature f;
  for (int32_t i = std::max(first, 0); i < n; ++i) {
    if (!IsPathMotionType(type_at(i))) continue;
    get_raw(i, f);
    if (point) *point = f.start();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPath::last_point_upto(int32_t last, TPt3d* point, int32_t* index) {
  if (!chan_.p) return false;
  CFeature f;
  for (int32_t i = LastOf(*chan_.p, last); i >= 0; --i) {
    if (!IsPathMotionType(type_at(i))) continue;
    get_raw(i, f);
    if (point) *point = f.end();
    if (index) *index = i;
    return true;
  }
  return false;
}

bool CPath::first_point(TPt3d* point, int32_t* index) { return first_point_from(0, point, index); }
bool CPath::last_point(TPt3d* point, int32_t* index) { return last_point_upto(-1, point, index); }

bool CPath::last_point_type(TPt3d* point, int32_t* index, int32_t* type) {
  int32_t i = -1;
  if (!last_point(point, &i)) return false;
  if (index) *index = i;
  if (type) *type = type_at(i);
  return true;
}

bool CPath::has_no_moves(bool emptiness_only) {
  const int32_t n = count();
  if (n == 0) return true;
  if (emptiness_only) return false;
  for (int32_t i = 0; i < n; ++i)
    if (IsPathMotionType(type_at(i))) return false;
  return true;
}

bool CPath::has_custom_data() const { return chan_.p && chan_.p->customTotal > 0; }
bool CPath::will_discard() const { return !chan_.p || !chan_.p->keep; }
void CPath::set_discard(bool flag) {
  if (chan_.p) chan_.p->keep = !flag;
}

namespace {

void Widen(CBox3d& b, double d) {
  if (b.IsEmpty()) return;
  b.max = {b.max.x + d, b.max.y + d, b.max.z + d};
  b.min = {b.min.x - d, b.min.y - d, b.min.z - d};
}

}  // namespace

// Boxes of a range, element by element, read forwards in decoded blocks; planar: XY boxes.
static CBox3d ScanBox(CPath& path, int32_t first, int32_t last, bool planar) {
  CBox3d box = EmptyBox();
  CFeature f;
  auto extend = [&]() {
    CBox3d eb = EmptyBox();
    eb.max.z = eb.min.z = f.start().z;
    if (planar ? f.bbox(eb) : f.bbox_3d(eb)) box.Extend(eb);
  };
  auto block = std::make_unique_for_overwrite<PathReadBlock>();  // only what decode writes is read
  block->box_kinds_only = true;
  for (int32_t i = std::max(first, 0); i <= last;) {
    const int32_t n = path.decode(i, last, *block);
    if (n == 0) {  // no element here: get answers as it does for any other index
      if (path.get(i, f)) extend();
      ++i;
      continue;
    }
    for (int32_t k = 0; k < n; ++k) {
      // An element of a kind without a box is not built: the box of a move of a run reads
      // only its type and ends, so what f holds from the element before cannot change it.
      const PathReadBlock::Element& el = block->e[k];
      if (!HasBoxKind(el.rec.type)) continue;
      if (el.how != PathReadBlock::kCustom && IsEndsBoxKind(el.rec.type)) {
        // A straight move's box is its two ends, as its own box functions give it: taken from
        // the decoded record, without building the element.
        const TPt3d a{el.rec.u.std_feat.start[0], el.rec.u.std_feat.start[1], el.rec.u.std_feat.start[2]};
        const TPt3d b{el.rec.u.std_feat.end[0], el.rec.u.std_feat.end[1], el.rec.u.std_feat.end[2]};
        CBox3d eb = EmptyBox();
        if (planar) {
          eb.max.z = eb.min.z = a.z;
          eb.max.x = std::max(a.x, b.x);
          eb.max.y = std::max(a.y, b.y);
          eb.min.x = std::min(a.x, b.x);
          eb.min.y = std::min(a.y, b.y);
        } else {
          eb = CBox3d::FromPoint(a);
          eb.AddPoint(b);
        }
        box.Extend(eb);
        continue;
      }
      if (el.how == PathReadBlock::kCustom) path.get(i + k, f);  // the block holds its type only
      else block->put(k, f);
      extend();
    }
    i += n;
  }
  return box;
}

bool CPath::bbox(CBox3d& box, int32_t first, int32_t last) {
  box = EmptyBox();
  Impl* st = chan_.p.get();
  if (!st) return false;
  last = LastOf(*st, last);
  if (first <= 0 && last == st->hdr.count - 1) {
    if (!st->hdr.box_valid) {
      CBox3d b = ScanBox(*this, 0, last, false);
      Widen(b, xAccuracy);
      st->hdr.box[0] = b.max.x;
      st->hdr.box[1] = b.max.y;
      st->hdr.box[2] = b.max.z;
      st->hdr.box[3] = b.min.x;
      st->hdr.box[4] = b.min.y;
      st->hdr.box[5] = b.min.z;
      st->hdr.box_valid = 1;
      st->changed = true;
    }
    box.max = {st->hdr.box[0], st->hdr.box[1], st->hdr.box[2]};
    box.min = {st->hdr.box[3], st->hdr.box[4], st->hdr.box[5]};
    Widen(box, -xAccuracy);
  } else {
    box = ScanBox(*this, first, last, false);
  }
  return !box.IsEmpty();
}

bool CPath::bbox_2d(CBox3d& box, int32_t first, int32_t last) {
  box = EmptyBox();
  Impl* st = chan_.p.get();
  if (!st) return false;
  box = ScanBox(*this, first, LastOf(*st, last), true);
  return !box.IsEmpty();
}

bool CPath::max_coord(int axis, double& value, int32_t first, int32_t last) {
  if (axis < 0 || axis > 2 || !chan_.p) return false;
  CBox3d b;
  if (!bbox(b, first, last)) return false;
  value = Axis(b.max, axis);
  return true;
}

bool CPath::min_coord(int axis, double& value, int32_t first, int32_t last) {
  if (axis < 0 || axis > 2 || !chan_.p) return false;
  CBox3d b;
  if (!bbox(b, first, last)) return false;
  value = Axis(b.min, axis);
  return true;
}

// ---- copies ----

namespace {

// The range [first, last] of src, each element changed by edit, appended to dest.
template <typename Edit>
bool CopyEdited(CPath& src, CPath& dest, int32_t first, int32_t last, Edit edit) {
  if (!src.is_open() || !dest.is_open()) return false;
  last = last < 0 ? src.count() - 1 : std::min(last, src.count() - 1);
  CFeature f;
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    if (!src.get(i, f)) return false;
    edit(f);
    dest.append(f);
  }
  return true;
}

// Each element of the range changed in place.
template <typename Edit>
bool EditInPlace(CPath& path, int32_t first, int32_t last, Edit edit) {
  if (!path.is_open()) return false;
  last = last < 0 ? path.count() - 1 : std::min(last, path.count() - 1);
  CFeature f;
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    if (!path.get(i, f)) return false;
    if (edit(f)) path.put(i, f);
  }
  return true;
}

}  // namespace

bool CPath::copy_to(CPath& dest, int32_t first, int32_t last) {
  Impl* s = chan_.p.get();
  Impl* d = dest.chan_.p.get();
  if (!s || !d) return false;
  const bool whole = first <= 0 && (last < 0 || last >= s->hdr.count - 1);
  if (whole && s != d && s->customTotal == 0 && s->hdr.type == d->hdr.type && d->hdr.count == 0 &&
      s->err == noErr && d->err == noErr && s->hdr.count > 0) {
    // Fast copy: the destination takes duplicates of the source's pages.
    std::vector<CachedPage> pages(size_t(s->hdr.pages));
    for (int32_t p = 0; p < s->hdr.pages; ++p) {
      if (!s->select(p, false)) {
        for (CachedPage& c : pages) RetirePage(c.h);
        return false;
      }
      Handle h = s->pageN == kRecordsPerPage ? NewPageBlock() : NewHandle(Size(s->pageN) * kRec);
      if (!h) {
        for (CachedPage& c : pages) RetirePage(c.h);
        d->fail(memFullErr);
        return false;
      }
      std::memcpy(*h, *s->page, size_t(s->pageN) * kRec);
      pages[size_t(p)] = {h, s->pageN};
    }
    d->freeMemory();
    if (ResType c = d->code(false)) {
      // The destination's stored header and pages describe the old, empty contents.
      if (Handle h = GetDocRes(c, kPathHeaderId, false)) {
        if (OSErr e = RemoveDocHandle(h)) d->fail(e);
      }
    }
    d->hdr = s->hdr;
    std::memset(d->hdr.reserved1, 0, sizeof d->hdr.reserved1);
    d->cache = std::move(pages);
    d->end = s->end;
    d->cur = s->end;
    d->changed = true;
    return true;
  }
  return CopyEdited(*this, dest, first, last, [](CFeature&) {});
}

bool CPath::copy_reversed_to(CPath& dest, int32_t first, int32_t last) {
  if (!is_open() || !dest.is_open()) return false;
  last = last < 0 ? count() - 1 : std::min(last, count() - 1);
  CFeature f;
  for (int32_t i = last; i >= std::max(first, 0); --i) {
    if (!get(i, f)) return false;
    f.reverse();
    dest.append(f);
  }
  return true;
}

bool CPath::copy_transformed_to(CPath& dest, const trMatrix& mat, int32_t first, int32_t last) {
  if (mat.cls == kMatIdentity) return copy_to(dest, first, last);
  // Arcs stay arcs where the matrix keeps the plane: mirrored they turn their sense, scaled
  // their radius follows; elsewhere they become splines.
  PathXform x;
  InitPathXform(x, mat, true, false);
  return CopyEdited(*this, dest, first, last, [&](CFeature& f) { PathXformFeature(x, f); });
}

bool CPath::copy_to_cs(CPath& dest, int16_t from_cs, int16_t to_cs, int32_t first, int32_t last) {
  if (from_cs == to_cs) return copy_to(dest, first, last);
  const trMatrix* m = GetMatrixCSToCS(from_cs, to_cs, true);
  if (!m) return false;
  const trMatrix mat = *m;  // the cache's copy may change under the copy
  return copy_transformed_to(dest, mat, first, last);
}

namespace {

// Rebuilds a writable path through a temporary of the same type, then exchanges the contents.
template <typename Fill>
bool RebuildInPlace(CPath& path, Fill fill) {
  if (!path.is_open() || !path.writable()) return false;
  CPath tmp;
  if (!tmp.open_ex(2, -1, true, 1, path.type())) return false;
  if (!fill(tmp) || tmp.error() != noErr) return false;
  const bool ok = path.swap(tmp);
  tmp.close();
  return ok;
}

}  // namespace

bool CPath::reverse() {
  return RebuildInPlace(*this, [&](CPath& tmp) { return copy_reversed_to(tmp); });
}

bool CPath::transform(const trMatrix& mat) {
  if (mat.cls == kMatIdentity) return false;
  return RebuildInPlace(*this, [&](CPath& tmp) { return copy_transformed_to(tmp, mat); });
}

bool CPath::change_cs(int16_t from_cs, int16_t to_cs) {
  if (from_cs == to_cs) return false;
  const trMatrix* m = GetMatrixCSToCS(from_cs, to_cs, true);
  if (!m) return false;
  const trMatrix mat = *m;
  return transform(mat);
}

bool CPath::translate(const TPt3d& v, int32_t first, int32_t last) {
  return EditInPlace(*this, first, last, [&](CFeature& f) { f.translate(v); return true; });
}
bool CPath::copy_translated_to(CPath& dest, const TPt3d& v, int32_t first, int32_t last) {
  return CopyEdited(*this, dest, first, last, [&](CFeature& f) { f.translate(v); });
}
bool CPath::set_coord(int axis, double value, int32_t first, int32_t last) {
  return EditInPlace(*this, first, last, [&](CFeature& f) { f.set_coord(axis, value); return true; });
}
bool CPath::copy_set_coord(CPath& dest, int axis, double value, int32_t first, int32_t last) {
  return CopyEdited(*this, dest, first, last, [&](CFeature& f) { f.set_coord(axis, value); });
}
bool CPath::mirror(int axis, double value, int32_t first, int32_t last) {
  return EditInPlace(*this, first, last, [&](CFeature& f) { f.mirror(axis, value); return true; });
}
bool CPath::copy_mirrored_to(CPath& dest, int axis, double value, int32_t first, int32_t last) {
  return CopyEdited(*this, dest, first, last, [&](CFeature& f) { f.mirror(axis, value); });
}
bool CPath::offset_coord(int axis, double delta, int32_t first, int32_t last) {
  return EditInPlace(*this, first, last, [&](CFeature& f) { f.offset_coord(axis, delta); return true; });
}
bool CPath::copy_offset_to(CPath& dest, int axis, double delta, int32_t first, int32_t last) {
  return CopyEdited(*this, dest, first, last, [&](CFeature& f) { f.offset_coord(axis, delta); });
}

bool CPath::set_nibble(int n, int value, bool keep_others, int32_t first, int32_t last) {
  return EditInPlace(*this, first, last, [&](CFeature& f) {
    const bool skippable = IsPathMotionType(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos;
    if (keep_others && skippable && f.nibble(n) == value) return false;
    return f.set_nibble(n, value, keep_others);
  });
}

bool CPath::restart_at(int32_t index, double parameter) {
  const int32_t n = count();
  if (!is_open() || !writable_ || n == 0 || index < 0 || index >= n) return false;
  if (parameter >= 1.0) {
    parameter = 0;
    index = index + 1 >= n ? 0 : index + 1;
  }
  if (parameter < 0) parameter = 0;
  if (index == 0 && parameter <= 1e-9) return true;
  CFeature head, tail;
  if (!get(index, head)) return false;
  if (parameter > 1e-9) {
    if (!head.split_at(parameter, nullptr, tail)) return false;  // head keeps [0, t], tail [t, 1]
  }
  if (index == 0) {
    put(0, tail);
    append(head);
    return true;
  }
  // Once round the loop from the position: the rest of element index, the elements after it,
  // the elements before it, then its first part.
  return RebuildInPlace(*this, [&](CPath& tmp) {
    CFeature f;
    if (parameter > 1e-9) tmp.append(tail);
    else tmp.append(head);
    for (int32_t i = index + 1; i < n; ++i) {
      if (!get(i, f)) return false;
      tmp.append(f);
    }
    for (int32_t i = 0; i < index; ++i) {
      if (!get(i, f)) return false;
      tmp.append(f);
    }
    if (parameter > 1e-9) tmp.append(head);
    return true;
  });
}

bool CPath::swap(CPath& other) {
  Impl* a = chan_.p.get();
  Impl* b = other.chan_.p.get();
  if (!a || !b || !writable_ || !other.writable_) return false;
  if (a == b) return true;
  a->leavePage();
  b->leavePage();
  std::swap(a->hdr, b->hdr);
  std::swap(a->hdrRes, b->hdrRes);
  std::swap(a->cache, b->cache);
  std::swap(a->block2, b->block2);
  std::swap(a->block3, b->block3);
  std::swap(a->block2Loaded, b->block2Loaded);
  std::swap(a->block3Loaded, b->block3Loaded);
  std::swap(a->cur, b->cur);
  std::swap(a->end, b->end);
  std::swap(a->customTotal, b->customTotal);
  std::swap(a->copies, b->copies);
  std::swap(a->freeCopies, b->freeCopies);
  std::swap(a->err, b->err);
  a->stamp = NewStamp();
  b->stamp = NewStamp();
  // Both sides now differ from what their keys have stored.
  a->changed = b->changed = true;
  // A temporary side gets a key so that the stored resources follow their contents.
  if (DocOpen()) {
    if (a->index < 0) index();
    if (b->index < 0) other.index();
    if (a->index >= 0 && b->index >= 0) {
      const ResType ca = a->code(false), cb = b->code(false);
      if (ca && !cb) b->code(true);
      if (cb && !ca) a->code(true);
      SwapPathSlots(int16_t(a->kind), a->index, int16_t(b->kind), b->index);
    }
  }
  return true;
}

Handle CPath::block(int16_t id) {
  Impl* st = chan_.p.get();
  if (!st || id != kPathRegionBlockId) return nullptr;
  st->loadBlock3();
  return st->block3;
}

int32_t CPath::block_size(int16_t id) {
  Handle h = block(id);
  return h && *h ? GetHandleSize(h) : 0;
}

void CPath::set_block(int16_t id, const void* data, int32_t length) {
  Impl* st = chan_.p.get();
  if (!st || id != kPathRegionBlockId || length < 0 || (length > 0 && !data)) return;
  st->loadBlock3();
  if (!st->block3) st->block3 = NewHandle(0);
  if (!st->block3) return;
  SetHandleSize(st->block3, length);
  if (GetHandleSize(st->block3) != length) {
    st->fail(memFullErr);
    return;
  }
  if (length > 0) std::memcpy(*st->block3, data, size_t(length));
  st->changed = true;
}

int32_t CPath::page_count() const { return chan_.p ? chan_.p->hdr.pages : 0; }

int32_t CPath::records_in_page(int32_t p) {
  Impl* st = chan_.p.get();
  if (!st || !st->select(p, false)) return 0;
  return st->pageN;
}

int32_t SparePathPageCount() {
  int32_t n = 0;
  for (Handle h : SparePages()) n += *h ? 1 : 0;
  return n;
}

int32_t PurgePathPages(int32_t bytesNeeded, Handle keep) {
  int32_t written = 0;
  if (!DocOpen()) return 0;
  for (int16_t kind = 0; kind < kPathKinds && written < 2 * int64_t(bytesNeeded); ++kind) {
    std::vector<int16_t> indices;
    ListStoredPathIndices(kind, indices);
    for (int16_t index : indices) {
      auto st = LiveState(kind, index);
      if (!st || st->err != noErr || st->busy) continue;
      const ResType c = st->code(false);
      if (!c) continue;
      for (size_t p = st->cache.size(); p-- > 0 && written < 2 * int64_t(bytesNeeded);) {
        CachedPage& cp = st->cache[p];
        if (!cp.h || int16_t(p) == st->pageNo || cp.h == keep) continue;
        // Pages naming private copies of custom data are kept until commit repacks them.
        if (st->copies.size() > st->freeCopies.size()) break;
        // The end page has room for more records: only those it holds are stored.
        if (GetHandleSize(cp.h) > Size(cp.n) * kRec) {
          SetHandleSize(cp.h, Size(cp.n) * kRec);
          if (GetHandleSize(cp.h) != Size(cp.n) * kRec) break;
        }
        if (PutDocResource(cp.h, c, int16_t(p)) != noErr) break;
        written += cp.n * kRec;
        cp.h = nullptr;
        CommittedPages().push_back({c, kind, index, int16_t(p)});
      }
      while (!st->cache.empty() && !st->cache.back().h) st->cache.pop_back();
    }
  }
  return written;
}

CPath* NewOpenTempPath() {
  auto* p = new CPath;
  if (!p->open(2, -1)) {
    delete p;
    return nullptr;
  }
  return p;
}
