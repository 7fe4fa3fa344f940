#pragma once
// The part document of harnesses that work on a part's resources: an empty resource file in
// /dev/shm (in /tmp where that is missing), made and opened once per process as the open part,
// with alerts silent. A path's release writes the whole file out now and then, each time with
// an fsync; in memory that costs no wait on the disk, which other programs may keep busy.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"

inline int16_t OpenScratchPartDocument(const char* stem) {
  qvi_SetSilent(1);
  // The document lives as long as the process and is written through its name (a new file put
  // in its place at every write): it is removed when the run ends, not at once.
  static std::string path;
  const char* dir = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm/" : "/tmp/";
  path = std::string(dir) + stem + "-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) std::abort();
  close(fd);
  unlink(path.c_str());
  std::atexit([] { unlink(path.c_str()); });
  createresfile(path.c_str());
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  if (ref < 1) std::abort();
  refnums.docRefNum = ref;
  SetResLoad(true);
  return ref;
}
