// The STEP import over arbitrary bytes of known length, written to a temporary file (the
// modeller's reader reads files): it must give bodies or refuse with a modeller error, never
// crash. Runs with the OpenCASCADE module: KV_BI_MODULE names it, else "Marsk_Bi.so" of the
// program folder. Faults inside OpenCASCADE's own reader are its own, noted, not fixed here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/folders.h"
#include "solids/bi/body_interface.h"

namespace {
struct Setup {
  std::string path;
  Setup() {
    const char* module = std::getenv("KV_BI_MODULE");
    std::string m = module ? module : "";
    if (m.empty()) {
      char folder[kZmkPathMax];
      GetCatFolderPath(folder, sizeof folder);
      m = std::string(folder) + "Marsk_Bi.so";
    }
    if (BiLoadLibrary(m.c_str()) != 0 || BiLibraryInit() != 0 || BiDatabaseNew() != 0) std::abort();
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
  if (names.size() != ids.size()) std::abort();
  for (CBiId id : ids) BiBodyDestroy(id);
  return 0;
}
