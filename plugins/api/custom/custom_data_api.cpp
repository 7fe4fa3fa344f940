/*
 * Guards the plug-in's side of custom data. Each entry checks its arguments, narrows the 32-bit
 * number to the 16 bits the document functions take, calls the matching function and turns the
 * outcome into a status code. Operations and processes go through parallel sets of entries, while
 * the part's blocks travel as byte vectors. No state is kept here. The copying entries take no
 * buffer length, so a caller asks for the size first and allocates that much.
 */
#include "plugins/api/custom/custom_data_api.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "plugins/api/app_queries.h"
#include "services/custom_op_registries.h"

namespace {

// The range test has to run before the cast: 65537 would narrow to 1 and pass for operation 1.
bool OpExists(int32_t op) { return op >= 1 && op <= kMaxOps && GetOpStatus(int16_t(op)) != 0; }
bool ProcessExists(int32_t n) { return n >= 1 && n <= kMaxProcesses && GetProcessStatus(int16_t(n)) != 0; }

// The target must have room for 256 bytes. A 300-byte name is cut to 255 bytes and the NUL lands
// at index 255.
void CopyName(const std::string& name, char* out256) {
  const size_t n = std::min<size_t>(name.size(), 255);
  std::memcpy(out256, name.data(), n);
  out256[n] = 0;
}

}  // namespace

extern "C" {

// ---- Operations ------------------------------------------------------------------------------

int32_t qv_GetOpCustomDataSize(int32_t op, int32_t* size) {
  // Cleared before the checks, so a caller that ignores the result code still reads 0 for a
  // missing operation.
  if (size) *size = 0;
  if (!OpExists(op) || !size) return -1;
  *size = GetOpCustomDataSize(int16_t(op));
  return 0;
}

int32_t qv_GetOpCustomData(int32_t op, void* buffer) {
  if (!OpExists(op) || !buffer) return -1;
  GetOpCustomData(int16_t(op), buffer);
  return 0;
}

// A null name is passed on, not refused, because it selects the stored form as a whole.
int32_t qv_GetOpCustomDataSizeEx(int32_t op, const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!OpExists(op) || !size) return -1;
  *size = GetOpCustomDataSizeEx(int16_t(op), name);
  return 0;
}

int32_t qv_GetOpCustomDataEx(int32_t op, const char* name, void* buffer) {
  if (!OpExists(op) || !buffer) return -1;
  GetOpCustomDataEx(int16_t(op), name, buffer);  // an absent entry copies nothing
  return 0;
}

// -1 means the operation or the buffer is missing; -2 means the field was not named or could not
// be read.
int32_t qv_GetOpCustomDataField(int32_t op, const char* field, void* buffer) {
  if (!OpExists(op) || !buffer) return -1;
  if (!field || !GetOpCustomDataField(int16_t(op), field, buffer)) return -2;
  return 0;
}

int32_t qv_GetOpCustomDataFieldSize(int32_t op, const char* field, int32_t* size) {
  if (!OpExists(op) || !size) return -1;
  // The look-up also yields an offset and a flag, which are dropped here. On failure the caller's
  // size keeps its old value, unlike in the block size entries.
  int32_t registered = 0, offset = 0, flag = 0;
  if (!field || !GetOpCustomDataFieldSize(int16_t(op), field, &registered, &offset, &flag)) return -2;
  *size = registered;
  return 0;
}

int32_t qv_GetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, void* buffer) {
  if (!OpExists(op) || !buffer) return -1;
  // Only a result of exactly 1 counts as success; any other value becomes -2.
  if (!entry || !field || GetOpCustomStreamDataField(int16_t(op), entry, field, buffer) != 1) return -2;
  return 0;
}

// Takes no operation number: the size follows from the entry and field names alone.
int32_t qv_GetOpCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size) {
  if (!size) return -1;
  int32_t registered = 0, offset = 0, flag = 0;
  if (!entry || !field || !GetCustomStreamDataFieldSize(entry, field, &registered, &offset, &flag)) return -2;
  *size = registered;
  return 0;
}

int32_t qv_GetOpCustomName(int32_t op, char* name256) {
  if (!name256) return -1;
  // Emptied before the existence check, so a missing operation leaves a valid empty string.
  name256[0] = 0;
  if (!OpExists(op)) return -1;
  CopyName(GetOpCustomName(int16_t(op)), name256);
  return 0;
}

int32_t qv_SetOpCustomData(int32_t op, int32_t length, const void* data) {
  // Null data is accepted only with length 0, where there is nothing to read.
  if (!OpExists(op) || length < 0 || (length > 0 && !data)) return -1;
  SetOpCustomData(int16_t(op), length, data);
  return 0;
}

int32_t qv_SetOpCustomDataEx(int32_t op, const char* name, int32_t length, const void* data) {
  if (!OpExists(op) || (length > 0 && !data)) return -1;
  // Tested after the operation check, so a missing operation still gives -1. With a name, a
  // negative length goes on to the store as a removal.
  if (!name && length < 0) return 0;
  SetOpCustomDataEx(int16_t(op), name, length, data);
  return 0;
}

// No length is passed, so the data must cover the field's registered size, which
// qv_GetOpCustomDataFieldSize reports.
int32_t qv_SetOpCustomDataField(int32_t op, const char* field, const void* data) {
  if (!OpExists(op) || !data) return -1;
  if (!field || !SetOpCustomDataField(int16_t(op), field, data)) return -2;
  return 0;
}

int32_t qv_SetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, const void* data) {
  if (!OpExists(op) || !data) return -1;
  if (!entry || !field || !SetOpCustomStreamDataField(int16_t(op), entry, field, data)) return -2;
  return 0;
}

// Only a null name is refused; an empty one is passed on.
int32_t qv_SetOpCustomName(int32_t op, const char* name) {
  if (!OpExists(op) || !name) return -1;
  SetOpCustomName(int16_t(op), name);
  return 0;
}

// ---- Processes ---------------------------------------------------------------------------------

int32_t qv_GetProcessCustomDataSize(int32_t n, int32_t* size) {
  if (size) *size = 0;
  if (!ProcessExists(n) || !size) return -1;
  *size = GetProcessCustomDataSize(int16_t(n));
  return 0;
}

int32_t qv_GetProcessCustomData(int32_t n, void* buffer) {
  if (!ProcessExists(n) || !buffer) return -1;
  GetProcessCustomData(int16_t(n), buffer);
  return 0;
}

int32_t qv_GetProcessCustomDataSizeEx(int32_t n, const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!ProcessExists(n) || !size) return -1;
  *size = GetProcessCustomDataSizeEx(int16_t(n), name);
  return 0;
}

int32_t qv_GetProcessCustomDataEx(int32_t n, const char* name, void* buffer) {
  if (!ProcessExists(n) || !buffer) return -1;
  GetProcessCustomDataEx(int16_t(n), name, buffer);
  return 0;
}

int32_t qv_GetProcessCustomDataField(int32_t n, const char* field, void* buffer) {
  if (!ProcessExists(n) || !buffer) return -1;
  // The field name is tested first, so a null one never reaches the look-up.
  if (!field || !GetProcessCustomDataField(int16_t(n), field, buffer)) return -2;
  return 0;
}

int32_t qv_GetProcessCustomDataFieldSize(int32_t n, const char* field, int32_t* size) {
  if (!ProcessExists(n) || !size) return -1;
  int32_t registered = 0, offset = 0, flag = 0;
  if (!field || !GetProcessCustomDataFieldSize(int16_t(n), field, &registered, &offset, &flag)) return -2;
  *size = registered;
  return 0;
}

int32_t qv_GetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, void* buffer) {
  if (!ProcessExists(n) || !buffer) return -1;
  if (!entry || !field || GetProcessCustomStreamDataField(int16_t(n), entry, field, buffer) != 1) return -2;
  return 0;
}

int32_t qv_GetProcessCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size) {
  // The look-up depends on names only, so operations and processes can share it.
  return qv_GetOpCustomStreamDataFieldSize(entry, field, size);
}

int32_t qv_GetProcessCustomName(int32_t n, char* name256) {
  if (!name256) return -1;
  name256[0] = 0;
  if (!ProcessExists(n)) return -1;
  CopyName(GetProcessCustomName(int16_t(n)), name256);
  return 0;
}

int32_t qv_SetProcessCustomData(int32_t n, int32_t length, const void* data) {
  if (!ProcessExists(n) || length < 0 || (length > 0 && !data)) return -1;
  SetProcessCustomData(int16_t(n), length, data);
  return 0;
}

int32_t qv_SetProcessCustomDataEx(int32_t n, const char* name, int32_t length, const void* data) {
  if (!ProcessExists(n) || (length > 0 && !data)) return -1;
  // Succeeds without touching the store, as for operations.
  if (!name && length < 0) return 0;
  SetProcessCustomDataEx(int16_t(n), name, length, data);
  return 0;
}

int32_t qv_SetProcessCustomDataField(int32_t n, const char* field, const void* data) {
  if (!ProcessExists(n) || !data) return -1;
  if (!field || !SetProcessCustomDataField(int16_t(n), field, data)) return -2;
  return 0;
}

int32_t qv_SetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, const void* data) {
  if (!ProcessExists(n) || !data) return -1;
  if (!entry || !field || !SetProcessCustomStreamDataField(int16_t(n), entry, field, data)) return -2;
  return 0;
}

int32_t qv_SetProcessCustomName(int32_t n, const char* name) {
  if (!ProcessExists(n) || !name) return -1;
  SetProcessCustomName(int16_t(n), name);
  return 0;
}

// ---- The part ----------------------------------------------------------------------------------

int32_t qv_GetPartCustomDataSize(const char* name, int32_t* size) {
  if (size) *size = 0;
  if (!ApiPartOpen() || !name || !size) return -1;
  std::vector<uint8_t> block;
  // An absent block and an empty one both report size 0 with result 0.
  if (GetPartCustomData(name, block)) *size = int32_t(block.size());
  return 0;
}

int32_t qv_GetPartCustomData(const char* name, void* buffer) {
  if (!ApiPartOpen() || !name || !buffer) return -1;
  std::vector<uint8_t> block;
  // When the block is absent the buffer stays as it was and the result is still 0. The empty test
  // keeps memcpy from being given an empty vector's pointer, which may be null.
  if (GetPartCustomData(name, block) && !block.empty()) std::memcpy(buffer, block.data(), block.size());
  return 0;
}

int32_t qv_SetPartCustomData(const char* name, int32_t length, const void* data) {
  if (!ApiPartOpen() || !name || length < 0 || (length > 0 && !data)) return -1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Length 0 with null data makes an empty range, so an empty vector is handed over.
  SetPartCustomData(name, std::vector<uint8_t>(bytes, bytes + length));
  // Runs on every accepted call, even when the new bytes equal the old ones.
  SetPartChanged(true);
  return 0;
}

int32_t qv_SetCustomDataDesc(const char* name, int32_t count, const char* const* fields,
                             const int32_t* sizes, const int32_t* offsets, const int32_t* lengths) {
  if (!name || name[0] == 0 || std::strlen(name) > 255 || count < 0) return -1;
  // A count of 0 needs no arrays, so they may all be null then.
  if (count > 0 && (!fields || !sizes || !offsets || !lengths)) return -1;
  // All field names are checked before anything is registered, so one null name leaves the
  // descriptors unchanged.
  for (int32_t i = 0; i < count; ++i)
    if (!fields[i]) return -1;
  // A name that already has fields keeps its first list.
  return CustomDataDescriptors::Set(name, count, fields, sizes, offsets, lengths) ? 0 : -1;
}

}  // extern "C"
