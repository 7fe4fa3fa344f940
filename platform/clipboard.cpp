#include "platform/clipboard.h"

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
  gClip.data.clear();
  gClip.open = false;
}
