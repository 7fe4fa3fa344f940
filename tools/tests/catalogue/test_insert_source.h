#pragma once
// The catalogue the tests' holder database hands over: records by lathe type and id, added to
// the container through the insert source seam.
#include <cstdint>
#include <vector>

#include "tools/catalogue/insert_catalogue.h"

namespace tooltest {

struct CatalogueEntry {
  int32_t type;
  double id;
  QVTools::trInsertRecord rec;
};

inline std::vector<CatalogueEntry>& Catalogue() {
  static std::vector<CatalogueEntry> entries;
  return entries;
}

inline int32_t AddKindRecords(QVTools::InsertRecordContainer& c, int32_t type) {
  int32_t n = 0;
  for (const CatalogueEntry& e : Catalogue()) {
    if (e.type != type) continue;
    c.add_rec(e.rec, e.id);
    ++n;
  }
  return n;
}

}  // namespace tooltest
