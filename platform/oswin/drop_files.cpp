/*
 * Keeps a list of dropped file paths behind a handle. The paths are copied in when the handle is
 * made, queries then read the count, a length or one path, and DragFinish frees the list and ends
 * the handle's life.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/oswin/oswin.h"

struct OSDrop {
  std::vector<std::string> paths;
};

HDROP OSWinMakeDropHandle(const char* const* paths, size_t count) {
  auto* drop = new OSDrop;
  for (size_t i = 0; i < count; ++i)
    if (paths && paths[i]) drop->paths.emplace_back(paths[i]);
  return drop;
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFFu) return UINT(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  if (!buffer) return UINT(path.size());
  if (size == 0) return 0;
  // One byte is kept for the terminator: a 5-byte path with size 4 copies 3 bytes and returns 3.
  const size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return UINT(n);
}

void DragFinish(HDROP drop) { delete drop; }
