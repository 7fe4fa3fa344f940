// The STEP import over arbitrary bytes of known length, written to a temporary file (the
// modeller's reader reads files): it must give bodies or refuse with a modeller error and its
// reason, never crash. Runs with the OpenCASCADE module of the build (module_paths.h).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/module_paths.h"
#include "solids/bi/body_interface.h"

namespace {
struct Setup {
  std::string path;
  Setup() {
    LoadModuleOrExit("step_import");
    BiErrorSilent(1);
    char name[] = "/tmp/step_import-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path = name;
  }
  ~Setup() { unlink(path.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::FILE* f = std::fopen(setup.path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  std::vector<std::string> names;
  BiErrorSet(0);
  const CBiIds ids = BiStepImport(setup.path.c_str(), &names);
  if (ids.empty() == (BiError() == 0)) std::abort();
  // A refusal says why.
  if (ids.empty() && !*BiErrorReason()) std::abort();
  if (names.size() != ids.size()) std::abort();
  for (CBiId id : ids) BiBodyDestroy(id);
  return 0;
}
