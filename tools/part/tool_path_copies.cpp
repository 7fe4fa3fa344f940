/*
 * Carries stored tool paths between the part and a tool file. Writing encodes a path element by
 * element and adds it as blocks under one type. Reading checks those blocks against each other
 * before it hands out elements, and both import and comparison go through that reader, so a
 * damaged copy neither replaces nor matches a part path. In the part a path is found by the tool's
 * cell index, in the file by a type made from the tool number.
 */
#include "tools/part/tool_path_copies.h"

#include <cstring>

#include "geometry/le_codec.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_file_blocks.h"
#include "tools/part/tool_table.h"

namespace {

constexpr int16_t kCountId = 0;
constexpr int16_t kRecordsId = 1;
constexpr int16_t kCustomId = 2;
constexpr int32_t kLastTool = 999;
// Tool numbers end at 999, so the shape types start above them: tool 5 has its profile under 5 and
// its shape under 1005.
constexpr int32_t kShapeOffset = 1000;

void RemoveCopy(int16_t file, ResType type) {
  toolfiles::RemoveBlock(file, type, kCountId);
  toolfiles::RemoveBlock(file, type, kRecordsId);
  toolfiles::RemoveBlock(file, type, kCustomId);
}

// One stored path as a copy under type; false when there is nothing to copy.
bool CopyPath(int16_t file, int16_t kind, int32_t cell, ResType type) {
  if (!StoredPathExists(kind, int16_t(cell))) return false;
  CPath path;
  if (!path.open_ex(kind, int16_t(cell), false, 0, 0)) return false;
  const int32_t count = path.count();
  if (count <= 0) {
    path.close();
    return false;
  }
  std::vector<uint8_t> records(size_t(count) * kFeatureRecordSize), custom;
  CFeature f;
  for (int32_t i = 0; i < count; ++i) {
    if (!path.get(i, f)) {
      path.close();
      return false;
    }
    EncodeFeature(f, records.data() + size_t(i) * kFeatureRecordSize);
    if (!IsCustomDataKind(f.type)) continue;
    // An element of a custom-data kind without data still gets a length of 0, because the reader
    // expects a length for each such element. One without data followed by one with 10 bytes takes
    // 4 + 14 = 18 bytes.
    const int32_t length = f.has_custom() ? f.custom_length() : 0;
    const size_t at = custom.size();
    custom.resize(at + 4 + size_t(length));
    lecodec::PutI32(custom.data() + at, length);
    if (length > 0) std::memcpy(custom.data() + at + 4, f.custom(), size_t(length));
  }
  path.close();
  std::vector<uint8_t> head(4);
  lecodec::PutI32(head.data(), count);
  if (toolfiles::AddBlock(file, head, type, kCountId, "") &&
      toolfiles::AddBlock(file, records, type, kRecordsId, "") &&
      (custom.empty() || toolfiles::AddBlock(file, custom, type, kCustomId, "")))
    return true;
  // An add that fails may come after others that worked; taking out all three ids leaves no
  // partial copy.
  RemoveCopy(file, type);
  return false;
}

bool StorePath(int16_t kind, int32_t cell, const std::vector<CFeature>& elements) {
  // The old path goes first, so the new elements are not appended behind old ones.
  DeleteStoredPath(kind, int16_t(cell));
  CPath stored;
  if (!stored.open_ex(kind, int16_t(cell), false, 1, 0)) return false;
  for (const CFeature& f : elements) stored.append(f);
  return stored.close();
}

}  // namespace

void RemoveToolPathCopiesOf(int16_t file, int32_t n) {
  RemoveCopy(file, PathTypeCode(n));
  RemoveCopy(file, PathTypeCode(n + kShapeOffset));
}

bool WriteToolPathCopies(int16_t file, int32_t n) {
  const ResType profile = PathTypeCode(n), shape = PathTypeCode(n + kShapeOffset);
  // Done before the cell is looked up, so a tool without a cell ends with no copies in the file.
  RemoveToolPathCopiesOf(file, n);
  const int32_t cell = GetToolCellIndex(n);
  if (cell < 0) return false;
  // Both calls run before the results are joined; written straight into the || the shape would be
  // skipped whenever the profile succeeds.
  const bool a = CopyPath(file, kToolShapePathKind, cell, profile);
  const bool b = CopyPath(file, kLatheToolShapePathKind, cell, shape);
  return a || b;
}

void RemoveToolPathCopies(int16_t file) {
  for (int32_t n = 1; n <= kLastTool; ++n) RemoveToolPathCopiesOf(file, n);
}

bool ReadToolPathCopy(int16_t file, int32_t k, std::vector<CFeature>& out) {
  out.clear();
  const ResType type = PathTypeCode(k);
  const std::vector<uint8_t> head = toolfiles::ReadBlock(file, type, kCountId);
  if (head.empty()) return false;
  const std::vector<uint8_t> records = toolfiles::ReadBlock(file, type, kRecordsId);
  // A count block that is not exactly 4 bytes becomes -1 and is refused by the next test.
  const int32_t count = head.size() == 4 ? lecodec::GetI32(head.data()) : -1;
  // With 121-byte records a count of 3 needs 363 bytes: 364 fails on the remainder, 242 on the
  // quotient.
  if (count <= 0 || records.size() % kFeatureRecordSize != 0 ||
      records.size() / kFeatureRecordSize != size_t(count)) {
    KvLogInfo("tool path copy %d: count %d does not fit its %zu bytes of records", int(k), int(count),
              records.size());
    return false;
  }
  // The custom data of the custom-data elements, in their order: a length, then its bytes.
  const std::vector<uint8_t> custom = toolfiles::ReadBlock(file, type, kCustomId);
  size_t at = 0;
  out.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    CFeature& f = out[size_t(i)];
    DecodeFeature(records.data() + size_t(i) * kFeatureRecordSize, kFeatureRecordSize, f);
    if (!IsCustomDataKind(f.type)) continue;
    // The subtraction cannot wrap, since the test below keeps at within the size of custom. Fewer
    // than 4 bytes left gives -1, which is refused like a negative length.
    const int32_t length = custom.size() - at >= 4 ? lecodec::GetI32(custom.data() + at) : -1;
    if (length < 0 || size_t(length) > custom.size() - at - 4) {
      KvLogInfo("tool path copy %d: element %d lacks its data", int(k), int(i));
      out.clear();
      return false;
    }
    if (length > 0) f.alloc_custom(length, custom.data() + at + 4);
    at += 4 + size_t(length);
  }
  // Bytes left over mean that lengths and elements do not belong together, so the whole copy is
  // dropped.
  if (at != custom.size()) {
    KvLogInfo("tool path copy %d: %zu bytes of data no element claims", int(k), custom.size() - at);
    out.clear();
    return false;
  }
  return true;
}

bool ImportToolPathCopies(int16_t file, int32_t srcNo, int32_t n) {
  const int32_t cell = GetToolCellIndex(n);
  if (cell < 0) return false;
  std::vector<CFeature> elements;
  // A copy that is absent or refused leaves the part's path of that kind as it was, and the answer
  // is still true.
  if (ReadToolPathCopy(file, srcNo, elements)) StorePath(kToolShapePathKind, cell, elements);
  if (ReadToolPathCopy(file, srcNo + kShapeOffset, elements))
    StorePath(kLatheToolShapePathKind, cell, elements);
  return true;
}

bool StoredPathMatchesCopy(int16_t kind, int32_t index, int16_t file, int32_t k) {
  if (index < 0 || !StoredPathExists(kind, int16_t(index))) return false;
  std::vector<CFeature> copy;
  if (!ReadToolPathCopy(file, k, copy)) return false;
  CPath path;
  if (!path.open_ex(kind, int16_t(index), false, 0, 0)) return false;
  // Equal counts are settled first, so the loop can index both sides by the same position.
  bool same = path.count() > 0 && size_t(path.count()) == copy.size();
  CFeature f;
  for (size_t i = 0; same && i < copy.size(); ++i) {
    same = path.get(int32_t(i), f) && SameElement(f, copy[i]);
    // The data of a custom-data element is its geometry: it must be the same to the byte.
    if (same && IsCustomDataKind(f.type))
      same = f.custom_length() == copy[i].custom_length() &&
             (f.custom_length() <= 0 || std::memcmp(f.custom(), copy[i].custom(), size_t(f.custom_length())) == 0);
  }
  path.close();
  return same;
}
