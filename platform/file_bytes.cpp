/*
 * Appends the file to the caller's vector in 64 KiB pieces, emptying it again after a read error.
 */
#include "platform/file_bytes.h"

#include <cstdio>

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  uint8_t chunk[65536];
  bool failed = false;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    bytes->insert(bytes->end(), chunk, chunk + got);
    // A short read is end of file or an error; ferror tells which.
    if (got < sizeof chunk) {
      failed = std::ferror(f) != 0;  // a folder opens, and fails here
      break;
    }
  }
  std::fclose(f);
  if (failed) bytes->clear();
  return !failed;
}
