// A stored path of the part document on arbitrary contents: opening it, walking it forwards and
// backwards, its box and end points, and its release must stay inside the stored pages whatever
// the header claims. A path that opens clean answers no more elements than its stored records
// can hold; a path refused as damaged answers none, and nothing stored is written over.
//
// Input: the 73-byte path header (a shorter input stores no header), then a byte whose low three
// bits give the page count, then for each page: uint16 records (0xFFFF: the page is absent;
// else taken modulo 4,101, and no more than the input has left of two such pages' worth), one
// byte of odd bytes added past the records (121 or 242 of them make whole records too), a uint16
// pattern length and the pattern, repeated to fill the page (zeros without one). What is left is
// the custom-data block.
//
// The two pages' worth bound what one input costs: any page may still be full, short or
// over-full, in any of its places, and a path may still span every page; but once the fuzzer has
// found full pages, an input of seven of them walked four times over costs as much as a hundred
// small ones and makes no path shape that two full pages and five short ones cannot.
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_part.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// The harness's own code is built without the fuzzer's coverage hooks. Its branches only lay the
// input out as the document's blocks (how many pages, their sizes and patterns) and check the
// outcome; every layout they can make reaches the store, whose own code keeps every hook, so the
// fuzzer learns from the store what it would learn from them. With the hooks, the loops of the
// walks below paid a traced compare for every element.
#define KV_HARNESS_CODE __attribute__((no_sanitize("coverage")))

namespace {

int16_t gRef = -1;

KV_HARNESS_CODE void Check(bool ok) {
  if (!ok) __builtin_trap();
}


// Fills out[0, size) with the pattern repeated (out[i] = pattern[i % pattern size]; zeros without
// one), by doubling block copies: a byte loop, with the coverage hooks on its every compare,
// would cost more than the run itself.
KV_HARNESS_CODE void RepeatPattern(const std::vector<uint8_t>& pattern, uint8_t* out, size_t size) {
  if (size == 0) return;
  if (pattern.empty()) {
    std::memset(out, 0, size);
    return;
  }
  size_t have = std::min(pattern.size(), size);
  std::memcpy(out, pattern.data(), have);
  while (have < size) {
    const size_t n = std::min(have, size - have);
    std::memcpy(out + have, out, n);
    have += n;
  }
}

KV_HARNESS_CODE void Add(ResType code, int16_t id, Handle h) {
  if (AddResInFile(h, gRef, code, id, "") != noErr) std::abort();
}

// The page blocks of the input before, by page number, taken back from the document after the
// walks: a mutated input mostly keeps its page sizes, and a block of the same size is filled
// again where it is rather than mapped afresh (up to half a megabyte a page, and most inputs
// have several). Every page number holds a block from start-up on, and one taken is always
// given back or replaced by the same input: each input frees as many blocks as it makes, so the
// fuzzer has no cause to run it again for a leak check (it does for any input that makes more
// than it frees). A block the store makes and never frees still leaves its input's count uneven,
// and the leak check at exit finds it whatever the counts.
constexpr int kMaxPages = 8;
Handle gPageBlocks[kMaxPages] = {};

KV_HARNESS_CODE Handle NewBlock(size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) std::abort();
  return h;
}

KV_HARNESS_CODE void MakePageBlocks() {
  for (Handle& h : gPageBlocks) h = NewBlock(0);
}

// Page p's block for size bytes: the kept one when its size is that, else a new one in its place.
KV_HARNESS_CODE Handle PageBlock(int p, size_t size) {
  Handle h = gPageBlocks[p];
  gPageBlocks[p] = nullptr;
  if (*h && size_t(GetHandleSize(h)) == size) return h;
  DisposeHandle(h);
  return NewBlock(size);
}

// Takes page p's block back from the document when it is still the one put there, whole. One
// the document let go (a path's release removes the pages its header does not count) is gone:
// a new empty block takes its place now, as this input freed it.
KV_HARNESS_CODE void KeepPageBlock(ResType code, int p, Handle put) {
  if (!put) return;  // not taken: the block kept is still there
  Handle h = Get1ResInFile(gRef, code, int16_t(p), false);
  if (h && h == put && *h) {
    RemoveResource(h);
    if (ResError() == noErr) {
      gPageBlocks[p] = h;
      return;
    }
  }
  gPageBlocks[p] = NewBlock(0);
}

KV_HARNESS_CODE void Put(ResType code, int16_t id, const std::vector<uint8_t>& bytes) {
  Handle h = NewBlock(bytes.size());
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  Add(code, id, h);
}

// What the document holds under (code, id): nothing, or a block of size bytes that repeat
// pattern (zeros without one), as RepeatPattern filled it.
struct StoredBytes {
  bool present = false;
  size_t size = 0;
  std::vector<uint8_t> pattern;
};

KV_HARNESS_CODE StoredBytes Stored(ResType code, int16_t id, size_t size, std::vector<uint8_t> pattern) {
  Handle h = Get1ResInFile(gRef, code, id, true);
  return {h && *h, size, std::move(pattern)};
}

// size bytes at data repeat pattern: its first bytes are the pattern, and every later byte is
// the one a pattern's length before it.
KV_HARNESS_CODE bool Repeats(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern) {
  if (size == 0) return true;
  if (pattern.empty()) return data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
  const size_t head = std::min(pattern.size(), size);
  return std::memcmp(data, pattern.data(), head) == 0 && std::memcmp(data + head, data, size - head) == 0;
}

// The document still holds exactly what the harness put there, compared in place: a copy of
// every page of every input would cost more than the walks.
KV_HARNESS_CODE bool Unchanged(ResType code, int16_t id, const StoredBytes& before) {
  Handle h = Get1ResInFile(gRef, code, id, true);
  if (!(h && *h)) return !before.present;
  if (!before.present) return false;
  return size_t(GetHandleSize(h)) == before.size &&
         Repeats(reinterpret_cast<const uint8_t*>(*h), before.size, before.pattern);
}

}  // namespace

KV_HARNESS_CODE extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gRef < 0) {
    gRef = OpenScratchPartDocument("kv-fuzz-path");
    if (LoadPathTables() != noErr) std::abort();
    MakePageBlocks();
    // The kept page blocks go before the memory manager's own tables at exit (registered after
    // them, so run first): the leak check at exit would find blocks only they reach.
    std::atexit([] {
      for (Handle& h : gPageBlocks) {
        if (h) DisposeHandle(h);
        h = nullptr;
      }
    });
  }
  UseResFile(gRef);
  ClearPathStoreError();
  const ResType code = GetPathResID(0, 0, true);
  if (code == 0) std::abort();

  FuzzInput in{data, size};
  const std::vector<uint8_t> header = in.take(size_t(kPathHeaderSize));
  const int pages = in.u8() & 7;
  static_assert(7 < kMaxPages);
  int64_t records = 0;
  size_t recordsLeft = 2 * 4101;
  Handle put[kMaxPages] = {};
  size_t page0Size = 0;
  std::vector<uint8_t> page0Pattern;
  for (int p = 0; p < pages; ++p) {
    const uint16_t r = in.u16();
    const uint8_t odd = in.u8();
    std::vector<uint8_t> pattern = in.take(in.u16());
    if (r == 0xFFFF) continue;
    const size_t n = std::min(size_t(r % 4101), recordsLeft);
    recordsLeft -= n;
    const size_t bytes = n * kFeatureRecordSize + odd;
    // The whole records stored: odd bytes of 121 or 242 are one or two more.
    records += int64_t(bytes / kFeatureRecordSize);
    // Filled in place: a page is up to half a megabyte, and most inputs have several. Page 0's
    // pattern is kept for the check below, which compares the page with it in place.
    Handle h = PageBlock(p, bytes);
    RepeatPattern(pattern, reinterpret_cast<uint8_t*>(*h), bytes);
    Add(code, int16_t(p), h);
    put[p] = h;
    if (p == 0) {
      page0Size = bytes;
      page0Pattern = std::move(pattern);
    }
  }
  if (in.left) Put(code, kPathCustomBlockId, in.take(in.left));
  if (header.size() == size_t(kPathHeaderSize)) Put(code, kPathHeaderId, header);
  // The header repeats itself: a pattern as long as the block.
  const StoredBytes storedHeader = Stored(code, kPathHeaderId, header.size(), header);
  const StoredBytes storedPage0 = Stored(code, 0, page0Size, std::move(page0Pattern));

  {
    CPath path;
    if (path.open(0, 0)) {
      const int32_t n = path.count();
      const bool damaged = path.error() != noErr;
      Check(n >= 0 && (!damaged || n == 0));
      // Four moves a packed record at most, one a record otherwise.
      Check(int64_t(n) <= 4 * records);
      CFeature f;
      for (int32_t i = 0; i < n; ++i) path.get(i, f);
      for (int32_t i = n - 1; i >= 0; --i) path.type_at(i);
      CBox3d box;
      path.bbox(box);
      path.bbox_2d(box, n / 3, n / 2);
      TPt3d pt;
      int32_t at = 0;
      path.first_point(&pt, &at);
      path.last_point(&pt, &at);
      path.has_no_moves(false);
      if (damaged) {
        path.close();
        Check(Unchanged(code, kPathHeaderId, storedHeader));
        Check(Unchanged(code, 0, storedPage0));
      }
    }
  }
  // Start every input from an empty part, its page blocks kept for the next (loading the tables
  // forgets the ones in memory first).
  for (int p = 0; p < pages; ++p) KeepPageBlock(code, p, put[p]);
  RemoveAllResInFile(gRef, code);
  if (LoadPathTables() != noErr) std::abort();
  ClearPathStoreError();
  return 0;
}
