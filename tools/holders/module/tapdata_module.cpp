// "TapData2.so": our holder-database module. It reads the text database ("tapdata.sdf",
// tools/holders/FORMAT.md) at the path the program gives it, or, when no file lies there, the
// database shipped beside the module, and answers the program's holder queries. Results go into
// the program's holder registry and insert container through their exported members.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/catalogue/insert_catalogue.h"
#include "tools/holders/holder_db_text.h"
#include "tools/holders/tool_holders.h"

// C linkage exports each entry point under its plain, unmangled name, and default visibility keeps
// it in the module's symbol table even when the build hides symbols. Renaming an entry therefore
// changes the binary interface.
#define KV_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

using kvholderdb::Database;

// One parsed database at a time, keyed by file, size and modification time. Load returns a pointer
// into db, so a row or database pointer holds only until a later Load replaces the cache.
struct Cache {
  std::string source;  // the file read
  long long size = -1;
  long long mtime = 0;
  bool ok = false;
  Database db;
  std::string error;
};
Cache gCache;
std::string gLastPath;  // "GetLatheRec" takes no path: the last one asked for

// Asks the loader which file holds this very function, which gives the module's own path rather
// than the program's. The result keeps its trailing slash, as Load appends the file name directly.
// An empty result makes that name relative to the working directory.
std::string ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname) return "";
  std::string p = info.dli_fname;
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// The path's text up to its NUL, at most 256 bytes.
std::string PathText(const char* path) {
  if (!path) return "";
  return std::string(path, strnlen(path, 256));
}

const Database* Load(const char* pathArg) {
  std::string path = PathText(pathArg);
  // An empty path never overwrites the remembered one, so a call without a path reads the database
  // last asked for.
  if (!path.empty()) gLastPath = path;
  if (path.empty()) path = gLastPath;
  struct stat st{};
  std::string source = path;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    // No user database: the one shipped with the module.
    source = ModuleFolder() + "tapdata.sdf";
    if (stat(source.c_str(), &st) != 0) {
      gCache = Cache{};
      gCache.error = "no holder database at " + path + " nor at " + source;
      return nullptr;
    }
  }
  // A failed read or parse is remembered as well: while the key matches, ok stays false and the
  // file is not opened again until its size or time changes.
  if (gCache.source == source && gCache.size == st.st_size && gCache.mtime == st.st_mtime) {
    return gCache.ok ? &gCache.db : nullptr;
  }
  // Clearing everything first drops the old rows and the old error, so a successful load leaves
  // the error text empty.
  gCache = Cache{};
  gCache.source = source;
  gCache.size = st.st_size;
  gCache.mtime = st.st_mtime;
  FILE* f = std::fopen(source.c_str(), "rb");
  if (!f) {
    gCache.error = "cannot read " + source;
    return nullptr;
  }
  std::vector<char> bytes(static_cast<size_t>(st.st_size));
  // Only the bytes really read reach the parser. An empty file skips the read and is parsed as
  // zero bytes.
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::string why;
  if (!kvholderdb::ParseDatabase(bytes.data(), got, &gCache.db, &why)) {
    gCache.error = source + ": " + why;
    return nullptr;
  }
  gCache.ok = true;
  return &gCache.db;
}

// A null table matches nothing. The comparison is case-sensitive, and an entry point given another
// table name answers as if no row was found.
bool IsTable(const char* table, const char* name) {
  return table && std::strncmp(table, name, 64) == 0;
}

double Convert(double v, bool from, bool toInches) {
  if (from == toInches) return v;
  return toInches ? v / 25.4 : v * 25.4;
}

tlHolder MillRecord(const kvholderdb::MillHolderRow& r, bool inches) {
  tlHolder h;
  h.id = r.id;
  // The record is packed: its fields are assigned, never reached through pointers.
  h.D1 = Convert(r.D[0], r.inches, inches);
  h.D2 = Convert(r.D[1], r.inches, inches);
  h.D3 = Convert(r.D[2], r.inches, inches);
  h.D4 = Convert(r.D[3], r.inches, inches);
  h.L1 = Convert(r.L[0], r.inches, inches);
  h.L2 = Convert(r.L[1], r.inches, inches);
  h.L3 = Convert(r.L[2], r.inches, inches);
  h.L4 = Convert(r.L[3], r.inches, inches);
  h.L5 = Convert(r.L[4], r.inches, inches);
  h.L6 = Convert(r.L[5], r.inches, inches);
  h.inches = inches ? 1 : 0;
  // The kind of front end travels in the first bytes of moduleData. It is copied bytewise because
  // that array has no alignment in the packed record.
  std::memcpy(&h.moduleData[0], &r.frontType, sizeof r.frontType);
  // A longer description is cut to 255 bytes, and the text always ends in a NUL.
  std::snprintf(h.description, sizeof h.description, "%s", r.description.c_str());
  return h;
}

// The 377-byte back-end record the program reads: id at 4, E1 to E5 from 9, M1 to M9 from 49.
void WriteBackend(void* out, const kvholderdb::BackendRow* r, bool inches) {
  auto* bytes = static_cast<unsigned char*>(out);
  // Ids are one above the row's kind, so kind 0 is written as 1. Without a row the id is -1 and
  // the rest of the caller's buffer keeps its old contents.
  const int32_t id = r ? r->kind + 1 : -1;
  std::memcpy(bytes + 4, &id, 4);
  if (!r) return;
  for (int i = 0; i < 5; ++i) {
    const double v = Convert(r->E[i], r->inches, inches);
    // Offsets 9 and 49 are not multiples of 8, so the doubles are copied bytewise. Five values
    // from 9 end at 9 + 40 = 49, exactly where the M values begin.
    std::memcpy(bytes + 9 + 8 * i, &v, 8);
  }
  for (int i = 0; i < 9; ++i) {
    const double v = Convert(r->M[i], r->inches, inches);
    std::memcpy(bytes + 49 + 8 * i, &v, 8);
  }
}

// The one test behind listing, counting and choosing lathe holders, so the three agree for equal
// arguments. A hand of 0 on either side fits both hands.
bool LatheFits(const kvholderdb::LatheHolderRow& r, int32_t type, int32_t kind, int32_t size,
               double shank, int32_t hand, double tol) {
  if (r.holderType != type || r.insertKind != kind) return false;
  bool sizeFits = false;
  for (int32_t s : r.sizeCodes) sizeFits = sizeFits || s == size;
  if (!sizeFits) return false;
  // The sign of tol is ignored, and the extra 1e-9 lets equal shanks pass a tolerance of 0 despite
  // rounding. Shanks of 1 and 0.75 with a tolerance of 0.01 differ by 0.25 and are refused. The
  // negated form also refuses a shank that is not a number.
  if (!(std::fabs(r.shank - shank) <= std::fabs(tol) + 1e-9)) return false;
  return hand == 0 || r.hand == 0 || r.hand == hand;
}

// Lengths are copied as they stand, without the unit conversion the mill records get. The generic
// moduleValue fields carry the two partial lengths, both flags and the reference angle, so their
// order must match the reader's. poly may be null.
void LatheRecord(const kvholderdb::LatheHolderRow& r, tLTHolder* h, tLTHolderPoly* poly) {
  *h = tLTHolder{};
  h->id = r.id;
  h->gageTipRad = r.gageTipRad;
  h->moduleValue1 = r.firstLength;
  h->moduleValue2 = r.secondLength;
  h->moduleValue3 = r.flagA;
  h->fDim = r.fDim;
  h->insertAngle = r.insertAngle;
  h->moduleValue4 = r.refAngle;
  h->moduleValue5 = r.flagB;
  h->shankSize = r.shank;
  h->length = r.length;
  std::snprintf(h->text, sizeof h->text, "%s", r.text.c_str());
  h->cutDir = r.cutDir;
  h->maxPlungeAngle = r.maxPlungeAngle;
  h->useObtuse = r.useObtuse ? 1 : 0;
  h->includedAngle = r.includedAngle;
  if (poly) {
    *poly = tLTHolderPoly{};
    // The points lie flat, three numbers each: 15 numbers make 5 points.
    poly->count = static_cast<int32_t>(r.points.size() / 3);
    for (int32_t i = 0; i < poly->count && i < 12; ++i) {
      for (int k = 0; k < 3; ++k) poly->points[i][k] = r.points[size_t(i) * 3 + k];
    }
  }
}

// Ids are compared exactly, and with duplicates the first row in database order wins.
const kvholderdb::LatheHolderRow* LatheById(const Database& db, double id) {
  for (const auto& r : db.lathe) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

}  // namespace

// Besides answering, this call sets the path that GetLatheRec later relies on.
KV_MODULE_ENTRY int32_t IsDBReady(char* path) { return Load(path) ? 1 : 0; }

// Why the database is not ready, for the program's log.
KV_MODULE_ENTRY int32_t GetDBError(char* out, int32_t size) {
  if (!out || size <= 0) return -1;
  std::snprintf(out, size_t(size), "%s", gCache.error.c_str());
  return 0;
}

KV_MODULE_ENTRY int32_t MillRecords(char* path, const char* table, int32_t frontType,
                                    double diameterA, double diameterB, CTlHolder* registry,
                                    int32_t inch) {
  const Database* db = Load(path);
  if (!db || !registry || !IsTable(table, "MILL_HOLDERS")) return 0;
  int32_t n = 0;
  for (const auto& r : db->mill) {
    if (r.frontType != frontType) continue;
    // The shank range is in the row's units, the diameters in the asked ones.
    const double a = Convert(diameterA, inch != 0, r.inches);
    const double b = Convert(diameterB, inch != 0, r.inches);
    // The slack is in the row's units and absorbs the rounding of a conversion.
    const double eps = r.inches ? 1e-6 : 1e-4;
    // A row is dropped when A lies below its range or B above it. With A 0.5 and B 0.25 inch and a
    // row of 6 to 12 mm, a is 12.7 and b 6.35, so the row is listed.
    if (a < r.shankMin - eps || b > r.shankMax + eps) continue;
    // Positions run from 0 without gaps, as the registry's bounds checks need. Nothing is cleared
    // here: entries of an earlier, longer list stay behind the new ones unless the caller clears
    // them first.
    registry->add_holder(MillRecord(r, inch != 0), n++);
  }
  return n;
}

KV_MODULE_ENTRY int32_t SingleMillRecord(char* path, int32_t id, tlHolder* out, uint8_t inch) {
  const Database* db = Load(path);
  if (!db || !out) return 0;
  for (const auto& r : db->mill) {
    if (r.id == id) {
      *out = MillRecord(r, inch != 0);
      return 1;
    }
  }
  return 0;
}

KV_MODULE_ENTRY int32_t MillBackend(char* path, const char* table, void* out, int32_t record,
                                    int32_t inch) {
  const Database* db = Load(path);
  if (!out) return 0;
  const kvholderdb::BackendRow* found = nullptr;
  if (db && IsTable(table, "MILL_BACKENDS")) {
    for (const auto& r : db->backends) {
      // The search runs to the end, so with duplicate kinds the last row wins, unlike the lookups
      // by id.
      if (r.kind + 1 == record) found = &r;
    }
  }
  // Written even when no database is ready, so the caller can always read the id and find -1.
  WriteBackend(out, found, inch != 0);
  return found ? 1 : 0;
}

// Answers 0 for success and -1 for failure, where the record queries answer 1 and 0. The six
// section lengths are summed in the row's units and converted once.
KV_MODULE_ENTRY int32_t MillHolderLen(char* path, int32_t id, double* length, uint8_t inch) {
  const Database* db = Load(path);
  if (!db || !length) return -1;
  for (const auto& r : db->mill) {
    if (r.id != id) continue;
    double sum = 0;
    for (double l : r.L) sum += l;
    *length = Convert(sum, r.inches, inch != 0);
    return 0;
  }
  return -1;
}

KV_MODULE_ENTRY int32_t LatheRecords(char* path, const char* table, int32_t type, int32_t kind,
                                     int32_t size, double shank, int32_t hand, double tol,
                                     CTlHolder* registry) {
  const Database* db = Load(path);
  if (!db || !registry || !IsTable(table, "LATHE_HOLDERS")) return 0;
  int32_t n = 0;
  for (const auto& r : db->lathe) {
    if (!LatheFits(r, type, kind, size, shank, hand, tol)) continue;
    tLTHolder h;
    tLTHolderPoly poly;
    LatheRecord(r, &h, &poly);
    registry->add_lholder(n++, h, poly);
  }
  return n;
}

KV_MODULE_ENTRY int32_t CountLatheHolders(char* path, const char* table, int32_t type,
                                          int32_t kind, int32_t size, double shank, int32_t hand,
                                          double tol) {
  const Database* db = Load(path);
  if (!db || !IsTable(table, "LATHE_HOLDERS")) return 0;
  int32_t n = 0;
  for (const auto& r : db->lathe) n += LatheFits(r, type, kind, size, shank, hand, tol) ? 1 : 0;
  return n;
}

// The first fitting row in database order gives the id; 0 stands for no fit.
KV_MODULE_ENTRY double GetNewHolderID(char* path, const char* table, int32_t type, int32_t kind,
                                      int32_t size, double shank, int32_t hand, double tol) {
  const Database* db = Load(path);
  if (!db || !IsTable(table, "LATHE_HOLDERS")) return 0;
  for (const auto& r : db->lathe) {
    if (LatheFits(r, type, kind, size, shank, hand, tol)) return r.id;
  }
  return 0;
}

KV_MODULE_ENTRY int32_t Get1LHolderByID(char* path, const char* table, double id, tLTHolder* out,
                                        tLTHolderPoly* poly) {
  const Database* db = Load(path);
  if (!db || !out || !IsTable(table, "LATHE_HOLDERS")) return 0;
  const auto* r = LatheById(*db, id);
  if (!r) return 0;
  LatheRecord(*r, out, poly);
  return 1;
}

KV_MODULE_ENTRY double CalcLHolderLen(char* path, const char* table, double id) {
  const Database* db = Load(path);
  if (!db || !IsTable(table, "LATHE_HOLDERS")) return 0;
  const auto* r = LatheById(*db, id);
  return r ? r->length : 0;
}

KV_MODULE_ENTRY int32_t GetOldLHolderID(char* path, const char* table, double id) {
  const Database* db = Load(path);
  if (!db || !IsTable(table, "LATHE_HOLDERS")) return 0;
  const auto* r = LatheById(*db, id);
  return r ? r->oldId : 0;
}

KV_MODULE_ENTRY int32_t GetLatheRec(QVTools::InsertRecordContainer* container, int32_t type) {
  // No path is passed in, so the database is the last one another entry point named, or the
  // shipped one when none was.
  const Database* db = Load(nullptr);
  if (!db || !container) return 0;
  int32_t n = 0;
  for (const auto& r : db->inserts) {
    if (r.latheType != type) continue;
    QVTools::trInsertRecord rec{};
    rec.thread_edge[0] = r.values[0];
    rec.thread_edge[1] = r.values[1];
    rec.thread_style = r.threadStyle;
    rec.thread_type = r.threadType;
    // The first two of a row's fifteen values are the thread edges. The other thirteen follow in
    // this fixed order, so v[12] is values[14].
    const double* v = r.values + 2;
    rec.width = v[0];
    rec.flat_len = v[1];
    rec.tip_width = v[2];
    rec.tip_len = v[3];
    rec.thread_value = v[4];
    rec.reserved64 = v[5];
    rec.face_angle = v[6];
    rec.len = v[7];
    rec.tip_offset = v[8];
    rec.size = v[9];
    rec.tip_rad = v[10];
    rec.thickness = v[11];
    rec.reserved120 = v[12];
    container->add_rec(rec, r.id);
    ++n;
  }
  return n;
}
