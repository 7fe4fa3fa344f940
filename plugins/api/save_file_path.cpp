/*
 * Keeps one path of up to 259 characters in a static buffer, empty until first stored.
 */
#include "plugins/api/save_file_path.h"

#include <cstring>

namespace {
char gSlot[260] = {};
}

int32_t qv_SaveFilePath(const char* path) {
  if (!path) return -1;
  const size_t n = std::strlen(path);
  if (n >= sizeof gSlot) return -1;
  std::memcpy(gSlot, path, n + 1);
  return 0;
}

const char* qv_GetSavedFilePath() { return gSlot; }
