#pragma once
// Stored paths: ordered sequences of toolpath elements kept in the part document under a key
// (kind 0 to 14, signed 16-bit index; a negative index is a scratch path with no table slot yet).
//
// Stored form, under the path's own four-character code (see path_tables.h):
//   id -1   the header, 73 bytes, little-endian (PathHeader below)
//   id 0..  pages: whole 121-byte element records, 4096 to a page (every page but the last full)
//   id -2   custom data of every custom-data element, concatenated in element order
//   id -3   the region table block (opaque here)
// Packed paths (types 1 and 2) keep runs of continuous LINEs or RAPIDs as up to four points a
// record (type 7 lines, type 8 rapids: int16 count at 8, points of three doubles from 10).
//
// Every CPath opened on one key shares one state; the last release commits the changes to the
// document (or discards them for a temporary path). A failed page, block or header write, or a
// stored page that cannot be fetched, sets an error on the state: commit and close report it and
// PathStoreError() keeps it for the part save, which must then fail.
#include "platform/types.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <memory>

class CFeature;
struct PathReadBlock;

#pragma pack(push, 1)
struct PathHeader {
  int32_t type;         // 0 one element a record; 1 or 2 packed
  int32_t reserved0;    // not interpreted
  int32_t count;        // elements
  int16_t pages;
  uint8_t box_valid;    // 1 when box is current
  double box[6];        // max x, y, z, min x, y, z, each side widened by xAccuracy
  uint8_t reserved1[8]; // zeroed at creation and on every change
  int16_t per_page;     // records a page: 4096
};
#pragma pack(pop)
static_assert(sizeof(PathHeader) == 73);

inline constexpr int32_t kPathHeaderSize = 73;
inline constexpr int32_t kRecordsPerPage = 4096;
inline constexpr int16_t kPathHeaderId = -1;
inline constexpr int16_t kPathCustomBlockId = -2;
inline constexpr int16_t kPathRegionBlockId = -3;
// Bytes written to the part's file since its last update beyond which a release writes it out.
inline constexpr int32_t kPathFlushBytes = 10485760;

// Little-endian codec of the header. Decode is false (header untouched) for fewer than 73 bytes.
void EncodePathHeader(const PathHeader& h, uint8_t* out);
bool DecodePathHeader(const uint8_t* in, size_t len, PathHeader& h);

// Motion elements: types 0 to 3, 5, 12, 16 to 19, 32 to 38 and 44 (not DWELL). Asked of every
// element the writer merges, so a bit test here.
inline bool IsPathMotionType(int32_t type) {
  constexpr uint64_t kMotion = (1ull << 0) | (1ull << 1) | (1ull << 2) | (1ull << 3) | (1ull << 5) | (1ull << 12) |
                               (0xFull << 16) | (0x7Full << 32) | (1ull << 44);
  return type >= 0 && type <= 44 && ((kMotion >> type) & 1) != 0;
}

namespace PathsIO {
// The change stamp of a path that is not open.
inline constexpr uint64_t kNoStamp = 0;
// The shared handle of a path's in-memory state; null when the path is not open.
class PathChannel {
 public:
  struct impl;
  std::shared_ptr<impl> p;
  // The state's change stamp, beside the share that keeps it, or kNoStamp: asked for every
  // element a reader hands out, so never null.
  const uint64_t* stamp = &kNoStamp;
};
}  // namespace PathsIO

class CPath {
 public:
  CPath() = default;
  CPath(const CPath& other) = default;  // shares the state, copies the writable flag
  CPath& operator=(const CPath& other) = default;
  ~CPath() = default;  // drops this share only

  // Kind 2 with a negative index: a new temporary path (writable, discarded on release, type 0);
  // otherwise an existing stored path (must exist; committed on release).
  bool open(int32_t kind, int16_t index);
  // mode 0: must exist (a negative index fails), read-only flag; mode 1: open or create,
  // writable; other modes: open or create, flag clear. temporary: discard on release. A path
  // not stored yet gets a header of the given type (2 is made 0). An open key is shared as it is.
  bool open_ex(int32_t kind, int16_t index, bool temporary, int mode, int32_t type);
  // Drops the share. False when the path was not open, or when this was the last share and its
  // commit failed (the error also stays in PathStoreError()).
  bool close();
  // Writes the changes to the document now and keeps the path open. noErr when nothing failed.
  OSErr commit();
  // The state's error (noErr when not open or when nothing failed).
  OSErr error() const;
  bool is_open() const { return chan_.p != nullptr; }
  bool writable() const { return writable_; }

  int32_t count() const;
  int32_t type() const;
  int32_t kind() const;
  int16_t index();  // a temporary path is given the lowest free index of its kind first
  ResType code() const;  // its path code, 0 when it has none yet

  void clear();
  // Element i; type 11 NOTHING (false) when not open or out of range.
  bool get(int32_t i, CFeature& f);
  bool get_raw(int32_t i, CFeature& f);  // without its custom data
  int32_t type_at(int32_t i);
  // The first element whose type, as type_at gives it, is one of kinds (bit t for type t, types
  // 0 to 63); -1 when there is none. Walks the records rather than each element's look-up.
  int32_t find_type(uint64_t kinds);
  // For readers that walk forwards: the elements from first on, not past last, decoded into
  // block (pathdata/store/path_block.h); how many, 0 when first is no element or its page
  // cannot be fetched. A custom-data element is only marked there: read it through get.
  int32_t decode(int32_t first, int32_t last, PathReadBlock& block);
  // Changes with every change of the elements; 0 when not open. A decoded block holds while
  // its stamp is the path's.
  uint64_t change_stamp() const { return *chan_.stamp; }
  void append(const CFeature& f);
  void put(int32_t i, const CFeature& f);

  bool first_point(TPt3d* point, int32_t* index);
  bool last_point(TPt3d* point, int32_t* index);
  bool first_point_from(int32_t first, TPt3d* point, int32_t* index);
  bool last_point_upto(int32_t last, TPt3d* point, int32_t* index);
  bool last_point_type(TPt3d* point, int32_t* index, int32_t* type);
  bool has_no_moves(bool emptiness_only);
  bool has_custom_data() const;
  bool will_discard() const;
  void set_discard(bool flag);

  bool bbox(CBox3d& box, int32_t first = 0, int32_t last = -1);
  bool bbox_2d(CBox3d& box, int32_t first = 0, int32_t last = -1);
  bool max_coord(int axis, double& value, int32_t first = 0, int32_t last = -1);
  bool min_coord(int axis, double& value, int32_t first = 0, int32_t last = -1);

  bool copy_to(CPath& dest, int32_t first = 0, int32_t last = -1);
  bool copy_reversed_to(CPath& dest, int32_t first = 0, int32_t last = -1);
  bool copy_transformed_to(CPath& dest, const trMatrix& mat, int32_t first = 0, int32_t last = -1);
  bool copy_to_cs(CPath& dest, int16_t from_cs, int16_t to_cs, int32_t first = 0, int32_t last = -1);
  bool reverse();
  bool transform(const trMatrix& mat);
  bool change_cs(int16_t from_cs, int16_t to_cs);

  bool translate(const TPt3d& v, int32_t first = 0, int32_t last = -1);
  bool copy_translated_to(CPath& dest, const TPt3d& v, int32_t first = 0, int32_t last = -1);
  bool set_coord(int axis, double value, int32_t first = 0, int32_t last = -1);
  bool copy_set_coord(CPath& dest, int axis, double value, int32_t first = 0, int32_t last = -1);
  bool mirror(int axis, double value, int32_t first = 0, int32_t last = -1);
  bool copy_mirrored_to(CPath& dest, int axis, double value, int32_t first = 0, int32_t last = -1);
  bool offset_coord(int axis, double delta, int32_t first = 0, int32_t last = -1);
  bool copy_offset_to(CPath& dest, int axis, double delta, int32_t first = 0, int32_t last = -1);
  bool set_nibble(int n, int value, bool keep_others, int32_t first = 0, int32_t last = -1);

  // Makes a closed path start at (index, parameter).
  bool restart_at(int32_t index, double parameter);
  // Exchanges the contents of two open writable paths; each key keeps its own key and keep flag.
  bool swap(CPath& other);

  // The region table block (id -3 only): null / 0 / nothing for any other id.
  Handle block(int16_t id);
  int32_t block_size(int16_t id);
  void set_block(int16_t id, const void* data, int32_t length);

  // For tests and diagnostics: the path's page count and the record count of page p.
  int32_t page_count() const;
  int32_t records_in_page(int32_t p);

 private:
  PathsIO::PathChannel chan_;
  bool writable_ = false;
};

// The first write or fetch error of any path since the last clear; the part save checks it.
OSErr PathStoreError();
void ClearPathStoreError();

// Grow-zone help: writes cached changed pages of open paths to the document (not the current
// page of a path, nor keep) until twice bytesNeeded are written; returns the bytes written.
int32_t PurgePathPages(int32_t bytesNeeded, Handle keep);

// Whole page blocks freed by paths and kept for the next new page (a shortage empties them);
// for tests and diagnostics.
int32_t SparePathPageCount();

// A new temporary path (in memory, no stored slot), open for writing; the caller owns it and
// deletes it. Null when it cannot be opened.
CPath* NewOpenTempPath();
