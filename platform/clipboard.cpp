/*
 * Keeps one in-process clipboard in a single state object that the functions below share: a table
 * of format numbers by name, a block of bytes per number and an open flag. Reading, writing and
 * emptying need the flag set first by OpenClipboard. The private calls turn a name into its number
 * and then go through the numbered calls.
 */
#include "platform/clipboard.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct ClipboardState {
  std::map<std::string, uint32_t> formats;
  std::map<uint32_t, std::vector<uint8_t>> data;
  bool open = false;
};
ClipboardState gClip;

constexpr uint32_t kFirstRegisteredFormat = 0xC000;

}  // namespace

uint32_t RegisterClipboardFormat(const char* name) {
  if (!name || !*name) return 0;
  auto it = gClip.formats.find(name);
  if (it != gClip.formats.end()) return it->second;
  // Names are not removed, so the table's size is a number not yet given out: the first name gets
  // 0xC000, the second 0xC001.
  const uint32_t id = kFirstRegisteredFormat + uint32_t(gClip.formats.size());
  gClip.formats.emplace(name, id);
  return id;
}

bool OpenClipboard() {
  if (gClip.open) return false;
  gClip.open = true;
  return true;
}

bool CloseClipboard() {
  const bool was = gClip.open;
  gClip.open = false;
  return was;
}

bool EmptyClipboard() {
  if (!gClip.open) return false;
  gClip.data.clear();
  return true;
}

bool SetClipboardData(uint32_t format, const void* data, size_t size) {
  if (!gClip.open || format == 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  // Null data stores a block of size zero bytes, which still counts as present.
  gClip.data[format] = p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>(size, 0);
  return true;
}

bool GetClipboardData(uint32_t format, std::vector<uint8_t>& out) {
  if (!gClip.open) return false;
  auto it = gClip.data.find(format);
  if (it == gClip.data.end()) return false;
  out = it->second;
  return true;
}

bool IsClipboardFormatAvailable(uint32_t format) { return gClip.data.count(format) != 0; }

void ResetClipboard() {
  // The registered names stay, so numbers that callers hold keep their meaning.
  gClip.data.clear();
  gClip.open = false;
}

bool PutPrivateClipboard(const void* data, const char* format, size_t byteCount) {
  const uint32_t id = RegisterClipboardFormat(format);
  if (id == 0) return false;
  return SetClipboardData(id, data, byteCount);
}

size_t GetPrivateClipboard(void* dst, const char* format, size_t byteCount) {
  if (!dst || !format || !*format) return 0;
  std::vector<uint8_t> block;
  if (!GetClipboardData(RegisterClipboardFormat(format), block)) return 0;
  const size_t n = std::min(byteCount, block.size());
  if (n) std::memcpy(dst, block.data(), n);
  return n;
}

bool GetPrivateClipboardInto(Handle handle, const char* format) {
  if (!handle || !format || !*format) return false;
  std::vector<uint8_t> block;
  if (!GetClipboardData(RegisterClipboardFormat(format), block)) return false;
  // The resize comes first because it may move the block; *handle is read after it.
  SetHandleSize(handle, Size(block.size()));
  if (MemError() != noErr || GetHandleSize(handle) != Size(block.size())) return false;
  if (!block.empty()) std::memcpy(*handle, block.data(), block.size());
  return true;
}
