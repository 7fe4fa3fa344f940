#pragma once
// Whole resources of one resource file as the tool files carry them: read, added and removed
// with that file current, the previous current file put back afterwards.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace toolfiles {

// Runs with the given resource file current and puts the previous one back.
class UsingFile {
 public:
  explicit UsingFile(int16_t file);
  ~UsingFile();
  UsingFile(const UsingFile&) = delete;
  UsingFile& operator=(const UsingFile&) = delete;

 private:
  int16_t previous_;
};

std::vector<uint8_t> BytesOf(Handle h);
// Adds the bytes as resource (type, n) named `name` to the file; false when it was not added.
bool AddBlock(int16_t file, const std::vector<uint8_t>& bytes, ResType type, int32_t n,
              const char* name);
// Removes resource (type, id) of that file alone, when it has one.
void RemoveBlock(int16_t file, ResType type, int16_t id);
// The block of resource (type, id) of that file alone; empty when it has none.
std::vector<uint8_t> ReadBlock(int16_t file, ResType type, int16_t id);

}  // namespace toolfiles
