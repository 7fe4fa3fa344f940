// The body-file import's readers on arbitrary bytes of known length: the names block (triples of
// name, comment and count) and the body container. Neither may crash or read past its bytes; a
// triple it hands out lies inside the block; a container it refuses leaves no body behind.
//
// Input: two bytes of names-block length n (little-endian, cut to what is there), n bytes of
// names block, then the body file's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/exchange/body_files.h"

namespace {
struct Setup {
  Setup() {
    bi::InstallTestKit();
    BiLibraryInit();
    BiErrorSilent(1);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 2) return 0;
  size_t n = size_t(data[0]) | size_t(data[1]) << 8;
  n = std::min(n, size - 2);
  Handle names = NewHandle(Size(n));
  if (!names) return 0;
  if (n) std::memcpy(*names, data + 2, n);
  for (int32_t g = 0; g < 64; ++g) {
    std::string name, comment;
    int32_t count = 0;
    if (!ReadImportGroup(names, g, name, comment, count)) break;
    if (name.size() + comment.size() > n) std::abort();
  }
  DisposeHandle(names);

  if (BiDatabaseNew() != 0) return 0;
  const uint8_t* body = data + 2 + n;
  const size_t len = size - 2 - n;
  std::unique_ptr<uint8_t[]> exact(new uint8_t[len ? len : 1]);
  if (len) std::memcpy(exact.get(), body, len);
  BiErrorSet(0);
  const CBiIds ids = BiDatabaseImport(exact.get(), len);
  if (BiError() != 0 && !ids.empty()) std::abort();
  for (CBiId id : ids) BiBodyDestroy(id);
  BiDatabaseClose();
  return 0;
}
