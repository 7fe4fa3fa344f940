#pragma once
// A plug-in's path split into the folder, made current, and the counted file name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

// Each half of a path has 272 bytes with its zero.
constexpr size_t kPluginPathHalf = 271;

struct PluginPath {
  std::string folder;  // up to and including the last "/"; empty for a bare name
  Str255 name = {};    // counted
  int16_t wd = 0;      // the folder's working-directory number, 0 when it cannot be had
  bool current = false;  // the folder was made current
};

// False (nothing changed) for a null or empty path, a name that is empty or above 255
// characters, or a half above 271 characters. A bare name lies in the catalog folder.
bool SplitPluginPath(const char* path, PluginPath& out);
