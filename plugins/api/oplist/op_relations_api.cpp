/*
 * Links operations into families and keeps their transfer coordinate systems, by reading and
 * rewriting small binary entries in custom data stores. A family exists only as a shared number,
 * positive on the parent and negative on its children, so relatives are found by scanning the
 * visible operations and comparing numbers. The relation queries all go through one reader, while
 * transfer entries pass through a decoded block that is encoded again on writing. Nothing is
 * cached between calls, so each lookup scans the stores as they are now.
 */
#include "plugins/api/oplist/op_relations_api.h"

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/custom/custom_data_api.h"

namespace {

constexpr const char* kRelation = "TpTrans_Relation";
constexpr const char* kTransferCS = "QV_TptransOpCS";
// Bounds the ids that qv_GetNewRelationId hands out and sizes its table of used ids; stored ids
// above it are left out of that table.
constexpr int32_t kMaxRelationId = 15999;

// The relation value of op: 0 with it read (0 when op has none), -1 when it cannot be read.
int32_t ReadRelation(int32_t op, int32_t& value) {
  value = 0;
  int32_t size = 0;
  if (qv_GetOpCustomDataSizeEx(op, kRelation, &size) != 0) return -1;
  if (size == 0) return 0;
  // The read below is given no buffer length, so the size has to be settled first: only a 4-byte
  // entry may go into the 4-byte array.
  if (size != 4) return -1;
  uint8_t bytes[4] = {};
  if (qv_GetOpCustomDataEx(op, kRelation, bytes) != 0) return -1;
  value = ReadLE<int32_t>(bytes);
  return 0;
}

std::vector<int32_t> VisibleOps() {
  std::vector<int32_t> ops;
  for (int32_t op = 1; op <= kMaxOps; ++op)
    if (ApiVisibleOp(op)) ops.push_back(op);
  return ops;
}

// A decoded transfer entry. The -1 defaults are what gets stored for values a caller leaves out
// when there was no readable entry to start from.
struct TransferBlock {
  int32_t source = -1, second = -1, newCS = -1, fourth = -1;
  uint8_t flag = 0;
};

// Reads a store's transfer entry: 0 read; -1 size unreadable; -2 absent or of another size;
// -3 unreadable; -4 version and size disagree.
template <class SizeFn, class ReadFn>
int32_t ReadTransfer(SizeFn sizeOf, ReadFn read, TransferBlock& out) {
  int32_t size = 0;
  if (sizeOf(&size) != 0) return -1;
  // Only the two known sizes pass, which also keeps the read within the 24-byte buffer.
  if (size != 20 && size != 24) return -2;
  uint8_t bytes[24] = {};
  if (read(bytes) != 0) return -3;
  const int32_t version = ReadLE<int32_t>(bytes);
  // Each size passed alone above, so the pairing is checked here: version 1 in a 24-byte entry
  // gives -4.
  if ((version == 1 && size != 20) || (version == 2 && size != 24) || (version != 1 && version != 2))
    return -4;
  out.source = ReadLE<int32_t>(bytes + 4);
  out.second = ReadLE<int32_t>(bytes + 8);
  out.newCS = ReadLE<int32_t>(bytes + 12);
  out.fourth = ReadLE<int32_t>(bytes + 16);
  // A version 1 entry ends before byte 20, so its flag reads as 0.
  out.flag = version == 2 ? bytes[20] : 0;
  return 0;
}

void EncodeVersion2(const TransferBlock& b, uint8_t (&bytes)[24]) {
  // Clears the three bytes after the flag, which nothing below writes; without this, stray stack
  // contents would be stored.
  std::memset(bytes, 0, sizeof bytes);
  WriteLE<int32_t>(bytes, 2);
  WriteLE<int32_t>(bytes + 4, b.source);
  WriteLE<int32_t>(bytes + 8, b.second);
  WriteLE<int32_t>(bytes + 12, b.newCS);
  WriteLE<int32_t>(bytes + 16, b.fourth);
  bytes[20] = b.flag;
}

int32_t ReadOpTransfer(int32_t op, TransferBlock& out) {
  return ReadTransfer([op](int32_t* s) { return qv_GetOpCustomDataSizeEx(op, kTransferCS, s); },
                      [op](void* b) { return qv_GetOpCustomDataEx(op, kTransferCS, b); }, out);
}

}  // namespace

extern "C" {

int32_t qv_GetOpRelationData(int32_t op, int32_t* kind, int32_t* id) {
  if (kind) *kind = 0;
  if (id) *id = 0;
  int32_t v = 0;
  if (ReadRelation(op, v) != 0) return -1;
  // The sign carries the role: a stored -12 gives kind 2 and id 12, and a stored 0 gives kind 0
  // and id 0.
  const int32_t k = v > 0 ? 1 : v < 0 ? 2 : 0;
  if (kind) *kind = k;
  if (id) *id = v > 0 ? v : -v;
  return 0;
}

int32_t qv_SetOpRelationData(int32_t op, int32_t kind, int32_t id) {
  // The inverse of the split in qv_GetOpRelationData: kind 2 with id 12 stores -12. Another kind
  // stores a 4-byte zero and ignores id.
  const int32_t v = kind == 1 ? id : kind == 2 ? -id : 0;
  uint8_t bytes[4] = {};
  WriteLE<int32_t>(bytes, v);
  return qv_SetOpCustomDataEx(op, kRelation, 4, bytes);
}

int32_t qv_IsParentOp(int32_t op) {
  int32_t v = 0;
  if (ReadRelation(op, v) != 0) return -1;
  return v > 0 ? v : -2;
}

int32_t qv_IsChildOp(int32_t op) {
  int32_t v = 0;
  if (ReadRelation(op, v) != 0) return -1;
  return v < 0 ? -v : -2;
}

int32_t qv_FindParentOp(int32_t op, int32_t* parent) {
  if (!parent) return -1;
  *parent = 0;
  const int32_t id = qv_IsChildOp(op);
  // Passes on -2 for an operation that is no child and -1 for an unreadable entry.
  if (id < 0) return id;
  const std::vector<int32_t> ops = VisibleOps();
  if (ops.empty()) return 1;
  for (int32_t o : ops) {
    // The id is at least 1 here, so the negative answers for other operations cannot match. The
    // scan runs upwards, so the lowest-numbered parent wins if two share an id.
    if (qv_IsParentOp(o) == id) {
      *parent = o;
      return 0;
    }
  }
  return -1;
}

int32_t qv_FindChildOps(int32_t op, int32_t* list, int32_t capacity, int32_t* count) {
  if (!count) return -1;
  *count = 0;
  const int32_t id = qv_IsParentOp(op);
  if (id < 0) return id;
  if (capacity > 0 && !list) return -1;
  const std::vector<int32_t> ops = VisibleOps();
  if (ops.empty()) return 1;
  int32_t n = 0;
  for (int32_t o : ops) {
    if (qv_IsChildOp(o) != id) continue;
    // Counting goes on past a full list: five children with capacity 3 fill three places and count
    // 5. Capacity 0 with a null list therefore just asks for the number.
    if (n < capacity) list[n] = o;
    ++n;
  }
  *count = n;
  return 0;
}

int32_t qv_GetNewRelationId() {
  const std::vector<int32_t> ops = VisibleOps();
  if (ops.empty()) return 1;
  std::vector<bool> used(size_t(kMaxRelationId) + 1, false);
  for (int32_t o : ops) {
    int32_t v = 0;
    if (ReadRelation(o, v) != 0) continue;
    // Parents and children both reserve their id, so a child whose parent is gone still blocks
    // reuse. Stored values 1, -1 and 3 make 2 the next id.
    const int32_t id = v < 0 ? -v : v;
    if (id >= 1 && id <= kMaxRelationId) used[size_t(id)] = true;
  }
  for (int32_t id = 1; id <= kMaxRelationId; ++id)
    if (!used[size_t(id)]) return id;
  return -1;
}

int32_t qv_TpTrans_GetCustomOpDataCS(int32_t op, int32_t* source, int32_t* second, int32_t* newCS,
                                     int32_t* fourth, uint8_t* flag) {
  TransferBlock b;
  // The outputs are written only after a good read; on an error code they keep what the caller had
  // in them.
  if (const int32_t rc = ReadOpTransfer(op, b)) return rc;
  if (source) *source = b.source;
  if (second) *second = b.second;
  if (newCS) *newCS = b.newCS;
  if (fourth) *fourth = b.fourth;
  if (flag) *flag = b.flag;
  return 0;
}

int32_t qv_TpTrans_GetOriginalOpCS(int32_t op, int32_t* source) {
  return qv_TpTrans_GetCustomOpDataCS(op, source, nullptr, nullptr, nullptr, nullptr);
}

int32_t qv_TpTrans_GetNewOpCS(int32_t op, int32_t* newCS) {
  return qv_TpTrans_GetCustomOpDataCS(op, nullptr, nullptr, newCS, nullptr, nullptr);
}

int32_t qv_TpTrans_OpHasCustomDataCS(int32_t op, uint8_t* has) {
  if (has) *has = 0;
  int32_t size = 0;
  if (qv_GetOpCustomDataSizeEx(op, kTransferCS, &size) != 0) return -1;
  if (has) *has = size > 0 ? 1 : 0;
  return 0;
}

int32_t qv_TpTrans_SetCustomOpDataCS(int32_t op, const int32_t* source, const int32_t* second,
                                     const int32_t* newCS, const int32_t* fourth, const uint8_t* flag) {
  TransferBlock b;
  // Starts from the stored values so that null arguments keep them, or from the defaults when the
  // entry cannot be read. A version 1 entry is upgraded by the write below.
  if (ReadOpTransfer(op, b) != 0) b = TransferBlock{};
  if (source) b.source = *source;
  if (second) b.second = *second;
  if (newCS) b.newCS = *newCS;
  if (fourth) b.fourth = *fourth;
  if (flag) b.flag = *flag;
  uint8_t bytes[24];
  EncodeVersion2(b, bytes);
  return qv_SetOpCustomDataEx(op, kTransferCS, 24, bytes) == 0 ? 0 : -2;
}

int32_t qv_TpTrans_RemoveCustomOpDataCS(int32_t op) {
  return qv_SetOpCustomDataEx(op, kTransferCS, 0, nullptr);
}

int32_t qv_TpTrans_RemoveCustomProcDataCS(int32_t process) {
  return qv_SetProcessCustomDataEx(process, kTransferCS, 0, nullptr);
}

int32_t qv_TpTrans_CopyCustomOpDataToProcCS(int32_t op, int32_t process) {
  int32_t size = 0;
  if (qv_GetOpCustomDataSizeEx(op, kTransferCS, &size) != 0) return -1;
  // An operation without an entry clears the process's entry too, so no earlier transfer data
  // stays behind on the process.
  if (size == 0) return qv_TpTrans_RemoveCustomProcDataCS(process) == 0 ? 0 : -1;
  TransferBlock b;
  if (const int32_t rc = ReadOpTransfer(op, b)) return rc;
  uint8_t bytes[24];
  EncodeVersion2(b, bytes);
  return qv_SetProcessCustomDataEx(process, kTransferCS, 24, bytes) == 0 ? 0 : -3;
}

}  // extern "C"

int32_t ParentOpOrSelf(int32_t op) {
  int32_t parent = 0;
  // Falls back to op for failures as well, such as an unreadable entry or a parent that is not
  // visible.
  return qv_FindParentOp(op, &parent) == 0 && parent > 0 ? parent : op;
}

bool OpIsChild(int32_t op) { return qv_IsChildOp(op) > 0; }
bool OpIsParent(int32_t op) { return qv_IsParentOp(op) > 0; }
