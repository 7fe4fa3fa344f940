// The body database reader on arbitrary bytes of known length: it must refuse what is damaged
// with a modeller error, never crash or read past the range, and keep the open database when it
// refuses. A database it accepts saves again to bytes that open to the same bodies.
//
// Input: one byte of mode, then the database bytes. Mode bit 0 recomputes every checksum that
// the bytes' own lengths reach before opening, so the reader's field checks are reached beyond
// the checksums that random changes almost always break.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"
#include "solids/bi/testkit/testkit.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Header 28 bytes (checksum at 24); per body: length, payload, checksum of the payload; inside
// the payload, the shape checksum sits just before the shape bytes, whose length precedes it.
void RepairChecksums(std::vector<uint8_t>& b) {
  if (b.size() < 28) return;
  Put32(b.data() + 24, bi::Crc32(b.data(), 24));
  size_t at = 28;
  while (b.size() - at >= 4) {
    uint32_t len = Get32(b.data() + at);
    if (b.size() - at - 4 < size_t(len) + 4) return;
    uint8_t* pay = b.data() + at + 4;
    // The shape block is the payload's tail: find its length field by trying the tail sizes
    // that the payload's own bytes claim.
    for (size_t tail = 8; tail <= len; ++tail) {
      uint32_t slen = Get32(pay + len - tail);
      if (size_t(slen) + 8 == tail) {
        Put32(pay + len - tail + 4, bi::Crc32(pay + len - slen, slen));
        break;
      }
    }
    Put32(pay + len, bi::Crc32(pay, len));
    at += 8 + len;
  }
}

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
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) RepairChecksums(bytes);
  // A known database is open before each input: a refused open must keep it.
  BiDatabaseNew();
  CBiId keep = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  // The reader gets exactly the input's range, in a buffer of its own size.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  if (BiDatabaseOpen(exact.get(), bytes.size()) != 0) {
    Check(BiError() != 0);
    Check(CBiBody(keep).is() && BiDatabaseCount() == 1);
    return 0;
  }
  // Accepted: every body walks, and the database saves and reopens to the same bodies.
  int n = BiDatabaseCount();
  std::vector<uint64_t> ids;
  for (int i = 0; i < n; ++i) {
    CBiId id = BiDatabaseIndexedBody(i);
    ids.push_back(id);
    for (CBiTopology t = CBiBody(id).first_topology(); t.is(); t = t.next())
      for (CBiGeometry g = t.first_geometry(); g.is(); g = g.next()) Check(g.id() != 0);
    CBiBody(id).precise_bbox();
  }
  std::vector<uint8_t> again;
  Check(BiDatabaseSave(again) == 0);
  Check(BiDatabaseOpen(again.data(), again.size()) == 0);
  Check(BiDatabaseCount() == n);
  for (int i = 0; i < n; ++i) Check(uint64_t(BiDatabaseIndexedBody(i)) == ids[size_t(i)]);
  return 0;
}
