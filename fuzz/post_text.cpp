// Post definition files: any bytes are read or refused with a line number, never a crash.
#include <cstddef>
#include <cstdint>

#include "post/definition/post_file.h"
#include "post/definition/posting_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto model = Korvanex::PostEngine::ReadPostDefinition(reinterpret_cast<const char*>(data), size);
    (void)Korvanex::PostEngine::WritePostModel(*model);
  } catch (const Korvanex::PostEngine::PostFileError&) {
  }
  return 0;
}
