/*
 * Builds the per-user runtime path from the environment or the user id, and makes such a folder
 * with mode 0700. Working out the path touches no disk, so a caller makes the folder before
 * putting anything in it.
 */
#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string UserRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string base = runtime;
    if (base.back() != '/') base += '/';
    return base + "korvanex/";
  }
  return "/tmp/korvanex-" + std::to_string(getuid()) + "/";
}

bool MakeUserOnlyFolder(const std::string& path) {
  // Trailing slashes go first, because with one left lstat would follow a link instead of looking
  // at it.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) {
    errno = EINVAL;
    return false;
  }
  // The parents are made as needed; only the last folder has to be private.
  for (size_t pos = 1; pos < p.size(); ++pos) {
    if (p[pos] != '/') continue;
    const std::string parent = p.substr(0, pos);
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  // EEXIST also lets an existing file or link through, and the type test refuses both.
  if (lstat(p.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
    errno = EACCES;
    return false;
  }
  if ((st.st_mode & 077) != 0 && chmod(p.c_str(), 0700) != 0) return false;
  return true;
}
