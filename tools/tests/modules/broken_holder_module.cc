// A holder-database module that answers more than it delivers: every count is larger than the
// records it adds (or negative), and its lathe holder's outline claims 40 points.
#include <cstring>

#include "tools/catalogue/insert_catalogue.h"
#include "tools/holders/tool_holders.h"

#define ENTRY extern "C" __attribute__((visibility("default")))

ENTRY int32_t IsDBReady(char*) { return 1; }

ENTRY int32_t MillRecords(char*, const char*, int32_t, double, double, CTlHolder* registry,
                          int32_t) {
  tlHolder h;
  h.id = 7;
  registry->add_holder(h, 0);
  return 5;
}

ENTRY int32_t LatheRecords(char*, const char*, int32_t, int32_t, int32_t, double, int32_t,
                           double, CTlHolder* registry) {
  tLTHolder h;
  h.id = 4;
  tLTHolderPoly poly;
  poly.count = 40;
  registry->add_lholder(0, h, poly);
  return -3;
}

ENTRY int32_t Get1LHolderByID(char*, const char*, double id, tLTHolder* out,
                              tLTHolderPoly* poly) {
  out->id = id;
  out->cutDir = 2;
  poly->count = 40;
  return 1;
}

ENTRY int32_t GetLatheRec(QVTools::InsertRecordContainer* c, int32_t) {
  c->add_rec(QVTools::trInsertRecord{}, 1.0);
  c->add_rec(QVTools::trInsertRecord{}, 2.0);
  return 9;
}

// A description that fills its 256 bytes without a NUL.
ENTRY int32_t SingleMillRecord(char*, int32_t id, tlHolder* out, uint8_t) {
  out->id = id;
  std::memset(out->description, 'x', sizeof out->description);
  return 1;
}
