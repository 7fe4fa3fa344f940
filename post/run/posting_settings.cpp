/*
 * Splits a path into the pieces the settings keep and tests the disk for it; an empty path or a
 * failed query counts as absent.
 */
#include "post/run/posting_settings.h"

#include <filesystem>
#include <system_error>

PostFileInfo PostFileInfo::FromPath(const std::string& path) {
  const std::filesystem::path p(path);
  PostFileInfo f;
  f.FullName = path;
  f.Name = p.filename().string();
  f.Folder = p.parent_path().string();
  f.Extension = p.extension().string();
  return f;
}

bool PostFileInfo::Exists() const {
  std::error_code ec;
  return !FullName.empty() && std::filesystem::exists(FullName, ec);
}
