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
#include "fuzz/scratch_part.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int16_t doc = OpenScratchPartDocument("fuzz-iges");
  (void)doc;
  // Failed entities are logged; the log is a scratch file of this process, removed at the end
  // of each input that has none.
  static const std::string log = "/tmp/fuzz-iges-" + std::to_string(getpid()) + ".err";
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  IgesBufferSource source(exact.get(), size);
  const int32_t result = IgesReadSource(source, "fuzz.igs", log.c_str(), nullptr);
  if (result != 0 && result != 1) std::abort();
  if (GetIgesReader().errorCount < 0) std::abort();
  return 0;
}
