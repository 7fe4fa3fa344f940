// Body blocks through the OpenCASCADE module's shape reader: the fuzzer's bytes become the shape
// of one body in a database whose lengths and checksums are all right, so every input reaches
// the module's bounds, its guarded reader and OpenCASCADE's check. The open must give the body
// or refuse with kBiErrBadShape and its reason, never crash, and a refusal keeps the database
// that was open.
//
// Input: one byte of body type, four 16-bit counts of faces, edges, vertices and regions (each
// cut to 64), then the shape bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/module_paths.h"
#include "solids/bi/bi_errors.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"

namespace {

struct Setup {
  Setup() {
    LoadModuleOrExit("body_module");
    BiErrorSilent(1);
  }
};

void Put(std::vector<uint8_t>& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// An attribute record with no mark, colour or layer.
void Attr(std::vector<uint8_t>& b, uint64_t id) {
  Put(b, id, 8);
  Put(b, 0, 1);
  Put(b, 0, 4);
  for (int i = 0; i < 3; ++i) Put(b, 0, 4);
  Put(b, 0, 4);
}

std::vector<uint8_t> Database(uint16_t type, const uint16_t (&counts)[4], const std::vector<uint8_t>& shape) {
  uint64_t next = 1;
  std::vector<uint8_t> pay;
  const uint64_t body = next++;
  Put(pay, body, 8);
  Put(pay, type, 2);
  Put(pay, 0, 2);
  double tol = 1e-5;
  uint64_t bits;
  std::memcpy(&bits, &tol, 8);
  Put(pay, bits, 8);
  Attr(pay, body);
  for (uint16_t n : counts) {
    Put(pay, n, 4);
    for (uint16_t i = 0; i < n; ++i) Attr(pay, next++);
  }
  Put(pay, shape.size(), 4);
  Put(pay, bi::Crc32(shape.data(), shape.size()), 4);
  pay.insert(pay.end(), shape.begin(), shape.end());

  std::vector<uint8_t> db = {0x4B, 0x56, 0x42, 0x49, 0x44, 0x42, 0x0D, 0x0A};
  Put(db, 1, 2);
  Put(db, 0, 2);
  Put(db, next, 8);
  Put(db, 1, 4);
  Put(db, bi::Crc32(db.data(), db.size()), 4);
  Put(db, pay.size(), 4);
  db.insert(db.end(), pay.begin(), pay.end());
  Put(db, bi::Crc32(pay.data(), pay.size()), 4);
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  FuzzInput in{data, size};
  const uint16_t type = in.u8();
  uint16_t counts[4];
  for (uint16_t& c : counts) c = uint16_t(in.u16() % 65);
  const std::vector<uint8_t> shape = in.take(in.left);
  const std::vector<uint8_t> db = Database(type, counts, shape);

  // An open database of one block, to see that a refusal keeps it.
  if (BiDatabaseNew() != 0) std::abort();
  const CBiId kept = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  if (!kept) std::abort();
  BiErrorSet(0);
  if (BiDatabaseOpen(db.data(), db.size()) == 0) {
    if (BiDatabaseCount() != 1) std::abort();
  } else {
    if (BiError() != kBiErrBadShape || !*BiErrorReason()) std::abort();
    if (BiDatabaseCount() != 1 || !CBiBody(kept).is()) std::abort();
  }
  BiDatabaseClose();
  return 0;
}
