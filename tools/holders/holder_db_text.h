#pragma once
// The text holder database ("tapdata.sdf", described in tools/holders/FORMAT.md) as the
// holder-database module reads it. The reader takes the file's bytes with their length and
// refuses a damaged file as a whole: a database is used entirely or not at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvholderdb {

struct MillHolderRow {
  int32_t id = 0;
  int32_t frontType = 0;
  double shankMin = 0, shankMax = 0;  // in the row's units
  bool inches = false;
  double D[4] = {};
  double L[6] = {};
  std::string description;  // '|' in the file is a carriage return here
};

struct BackendRow {
  int32_t kind = 0;
  bool inches = false;
  double E[5] = {};
  double M[9] = {};
};

struct LatheHolderRow {
  double id = 0;
  int32_t holderType = 0;  // the lathe holder choice the row fits
  int32_t insertKind = 0;  // lathe type - 200
  std::vector<int32_t> sizeCodes;
  double shank = 0;  // inches
  int32_t hand = 0;  // 0 fits both hands
  double gageTipRad = 0, fDim = 0, insertAngle = 0, length = 0;
  double firstLength = 0, secondLength = 0, refAngle = 0;
  int32_t cutDir = 1;
  double maxPlungeAngle = 0.5;
  bool useObtuse = false;
  double includedAngle = 0;
  int32_t flagA = 0, flagB = 0;
  int32_t oldId = 0;
  std::vector<double> points;  // x, y, z triples, at most 12 points
  std::string text;            // at most 31 characters
};

struct InsertRow {
  int32_t latheType = 0;
  double id = 0;
  double values[15] = {};  // thread_edge0, thread_edge1, then the doubles of the record in order
  int32_t threadStyle = 0, threadType = 0;
};

struct Database {
  std::vector<MillHolderRow> mill;
  std::vector<BackendRow> backends;
  std::vector<LatheHolderRow> lathe;
  std::vector<InsertRow> inserts;
};

// True and the database for a well-formed text; false and a reason (with the line number)
// otherwise. Reads no byte at or past data + size; the text need not end in a NUL.
bool ParseDatabase(const char* data, size_t size, Database* out, std::string* why);

}  // namespace kvholderdb
