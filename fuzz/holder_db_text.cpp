// The holder database reader on arbitrary bytes (the user's own database can be anything).
// Whatever it reads it must stay inside the data; a database it accepts keeps its bounds: at
// most 12 outline points a lathe holder, texts that fit their records.
#include "tools/holders/holder_db_text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end is caught.
  std::vector<char> bytes(data, data + size);
  kvholderdb::Database db;
  if (!kvholderdb::ParseDatabase(bytes.data(), bytes.size(), &db, nullptr)) return 0;
  for (const auto& h : db.lathe) {
    if (h.points.size() > 36 || h.points.size() % 3 != 0 || h.text.size() > 31) __builtin_trap();
  }
  for (const auto& m : db.mill) {
    if (m.description.size() > 255) __builtin_trap();
  }
  return 0;
}
