// The custom data and custom names of the items of a process group. An item is a stored process
// record of the group's 'prcs' resource: its int32 at byte 8 is the length of its custom data and
// the one at byte 12 their offset in the group's 'pcst' resource, which holds the data of all
// its items one after another; its custom name is the text at byte 141 (255 characters and a
// NUL). Every reader checks length and offset against the resources before it copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/partio/part_document.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/custom/custom_data_api.h"
#include "plugins/api/pgroup/pgroup_api.h"
#include "services/res_access.h"

namespace {

constexpr int32_t kItemDataLength = 8;
constexpr int32_t kItemDataOffset = 12;
constexpr int32_t kItemName = 141;
constexpr int32_t kItemNameMax = 255;

struct GroupItem {
  Handle prcs = nullptr;
  int32_t count = 0;
  uint8_t* record() const { return reinterpret_cast<uint8_t*>(*prcs) + size_t(index) * kStoredProcessSize; }
  int32_t index = 0;
};

// 0 with the item found; else the code of the missing part, group or item.
int32_t FindItem(int32_t group, int32_t item, GroupItem& out) {
  if (!ApiPartOpen()) return -1;
  out.prcs = GroupProcessRes(group);
  if (!out.prcs) return -2;
  out.count = GroupRecordCount(out.prcs);
  if (item < 0 || item >= out.count) return -3;
  out.index = item;
  return 0;
}

Handle GroupDataRes(int32_t group) { return GetDocRes(FourCC("pcst"), int16_t(group), true); }

}  // namespace

extern "C" {

int32_t qv_GetPGroupCustomDataSize(int32_t group, int32_t item, int32_t* size) {
  if (size) *size = 0;
  GroupItem it;
  if (const int32_t rc = FindItem(group, item, it)) return rc;
  if (!size) return -1;
  *size = std::max(0, ReadLE<int32_t>(it.record() + kItemDataLength));
  return 0;
}

int32_t qv_GetPGroupCustomData(int32_t group, int32_t item, void* buffer) {
  GroupItem it;
  if (const int32_t rc = FindItem(group, item, it)) return rc;
  if (!buffer) return -1;
  const int32_t length = ReadLE<int32_t>(it.record() + kItemDataLength);
  const int32_t offset = ReadLE<int32_t>(it.record() + kItemDataOffset);
  if (length <= 0) return 0;
  Handle pcst = GroupDataRes(group);
  if (!pcst) return -4;
  // Data that does not lie inside the resource is data the resource does not hold.
  const int64_t have = GetHandleSize(pcst);
  if (offset < 0 || int64_t(offset) + length > have) return -4;
  std::memcpy(buffer, reinterpret_cast<const uint8_t*>(*pcst) + offset, size_t(length));
  return 0;
}

int32_t qv_GetPGroupCustomName(int32_t group, int32_t item, char* name256) {
  if (name256) name256[0] = 0;
  GroupItem it;
  if (const int32_t rc = FindItem(group, item, it)) return rc;
  if (!name256) return -1;
  const auto* text = reinterpret_cast<const char*>(it.record() + kItemName);
  const size_t n = strnlen(text, kItemNameMax);
  std::memcpy(name256, text, n);
  name256[n] = 0;
  return 0;
}

int32_t qv_SetPGroupCustomData(int32_t group, int32_t item, int32_t length, const void* data) {
  GroupItem it;
  if (const int32_t rc = FindItem(group, item, it)) return rc;
  if (length < 0 || (length > 0 && !data)) return -1;
  const int32_t oldLength = std::max(0, ReadLE<int32_t>(it.record() + kItemDataLength));
  if (length == 0 && oldLength == 0) return 0;
  Handle pcst = GroupDataRes(group);
  if (!pcst) {
    pcst = NewHandle(0);
    AddDocRes(pcst, FourCC("pcst"), int16_t(group), "");
  }
  const int64_t have = GetHandleSize(pcst);
  int32_t offset = ReadLE<int32_t>(it.record() + kItemDataOffset);
  if (oldLength == 0) offset = int32_t(std::clamp<int64_t>(offset, 0, have));
  // The old data must lie inside the resource, or the bytes moved would be someone else's.
  if (offset < 0 || int64_t(offset) + oldLength > have) return -4;

  const auto* old = reinterpret_cast<const uint8_t*>(*pcst);
  std::vector<uint8_t> bytes(old, old + offset);
  const auto* add = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), add, add + length);
  bytes.insert(bytes.end(), old + offset + oldLength, old + have);
  SetHandleSize(pcst, Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*pcst, bytes.data(), bytes.size());

  const int32_t d = length - oldLength;
  WriteLE<int32_t>(it.record() + kItemDataLength, length);
  WriteLE<int32_t>(it.record() + kItemDataOffset, offset);
  for (int32_t j = item + 1; j < it.count; ++j) {
    uint8_t* later = reinterpret_cast<uint8_t*>(*it.prcs) + size_t(j) * kStoredProcessSize;
    WriteLE<int32_t>(later + kItemDataOffset, ReadLE<int32_t>(later + kItemDataOffset) + d);
  }
  ChangedResource(it.prcs);
  ChangedResource(pcst);
  SetPartChanged(true);
  return 0;
}

int32_t qv_SetPGroupCustomName(int32_t group, int32_t item, const char* name) {
  GroupItem it;
  if (const int32_t rc = FindItem(group, item, it)) return rc;
  if (!name) return -1;
  char* text = reinterpret_cast<char*>(it.record() + kItemName);
  std::memset(text, 0, kItemNameMax + 1);
  std::memcpy(text, name, strnlen(name, kItemNameMax));
  ChangedResource(it.prcs);
  SetPartChanged(true);
  return 0;
}

}  // extern "C"
