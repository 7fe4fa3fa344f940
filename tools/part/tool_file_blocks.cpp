/*
 * Moves whole resources between byte vectors and Resource Manager handles. Adding, removing and
 * reading each hold a UsingFile, whose destructor puts the previous file back on whichever return
 * follows, so early exits need no restoring of their own.
 */
#include "tools/part/tool_file_blocks.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/resources.h"

namespace toolfiles {

UsingFile::UsingFile(int16_t file) : previous_(CurResFile()) { UseResFile(file); }
UsingFile::~UsingFile() { UseResFile(previous_); }

std::vector<uint8_t> BytesOf(Handle h) {
  if (!h || !*h) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

bool AddBlock(int16_t file, const std::vector<uint8_t>& bytes, ResType type, int32_t n,
              const char* name) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!h) return false;
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  UsingFile use(file);
  addresource(h, type, int16_t(n), name);
  if (ResError() == noErr) return true;
  // A handle belongs to the resource file only once it was added; a refused one must be freed
  // here.
  DisposeHandle(h);
  return false;
}

void RemoveBlock(int16_t file, ResType type, int16_t id) {
  UsingFile use(file);
  Handle h = Get1Resource(type, id);
  if (!h) return;
  RemoveResource(h);
  if (ResError() == noErr) DisposeHandle(h);
}

std::vector<uint8_t> ReadBlock(int16_t file, ResType type, int16_t id) {
  UsingFile use(file);
  return BytesOf(Get1Resource(type, id));
}

}  // namespace toolfiles
