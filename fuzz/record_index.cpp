// The record file's state line and index on arbitrary bytes of known length: whatever is
// accepted is a table whose lists stay inside it, never loop, and whose records lie between the
// state line and the index; nothing is read past the bytes (the buffer is exactly their size).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  RecordStateLine state;
  std::string error;
  if (!ParseRecordStateLine(exact.get(), size, &state, &error)) return 0;
  if (state.length > size) std::abort();
  RecordIndex index;
  if (!ParseRecordIndex(exact.get(), size, state.indexPosition, state.length, kMaterialFileMask, &index, &error))
    return 0;
  const size_t n = index.entries.size();
  if (index.name.size() > kRecordNameChars) std::abort();
  std::vector<uint8_t> seen(n, 0);
  for (int16_t head : {index.freeHead, index.usedHead}) {
    for (int32_t i = head; i != -1; i = index.entries[size_t(i)].next) {
      if (i < 0 || size_t(i) >= n || seen[size_t(i)]) std::abort();
      seen[size_t(i)] = 1;
    }
  }
  for (int32_t i = index.usedHead; i != -1; i = index.entries[size_t(i)].next) {
    const RecordEntry& e = index.entries[size_t(i)];
    if (e.length > 0 && (size_t(e.position) < state.length || int64_t(e.position) + e.length > state.indexPosition))
      std::abort();
  }
  return 0;
}
