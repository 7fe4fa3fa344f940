// The IGES reader on arbitrary bytes of known length: the file layer, the Global section, the
// Directory walk and the dispatch end every input (a fatal file error or failed entities) and
// never read outside the bytes (the buffer is exactly their size).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "exchange/iges/iges_reader.h"
#include "solids/exchange/import_filter.h"
#include "fuzz/scratch_part.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Geometry would pile up in the one scratch part over millions of inputs: the kinds are off,
  // so the file layer, the Global section, the walk, selection and groups are what runs.
  static const int16_t doc = OpenScratchPartDocument("fuzz-iges");
  static const ImportFilter filter = [] {
    ImportFilter f = DefaultImportFilter();
    f.ImportPoints = f.ImportLines = f.ImportArcs = f.ImportConics = f.ImportCurves = 0;
    f.ImportSolids = 0;
    return f;
  }();
  (void)doc;
  // Failed entities are logged; the log is a scratch file of this process, removed at the end
  // of each input that has none.
  static const std::string log = "/tmp/fuzz-iges-" + std::to_string(getpid()) + ".err";
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  IgesBufferSource source(exact.get(), size);
  const int32_t result = IgesReadSource(source, "fuzz.igs", log.c_str(), nullptr, &filter);
  if (result != 0 && result != 1) std::abort();
  if (GetIgesReader().errorCount < 0) std::abort();
  return 0;
}
