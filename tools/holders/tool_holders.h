#pragma once
// The holder registry: the results of the latest mill and lathe holder queries, as the
// holder-database module delivers them, read back by position. The module calls into it while
// a query runs, so the three records are a binary interface shared with it: packed, byte-exact,
// and the registry's members are exported from the program.
#include <cstdint>

#define KV_HOLDER_EXPORT __attribute__((visibility("default")))

#pragma pack(push, 1)
// A mill holder: three cones and three cylinders, nose first. Lengths in the record's units.
struct tlHolder {
  int32_t id = -1;  // -1: no record
  double D1 = 0;    // diameter at the nose (start of the first cone)
  double D2 = 0;    // first cylinder
  double D3 = 0;    // second cylinder
  double D4 = 0;    // third cylinder
  double L1 = 0;    // first cone
  double L2 = 0;    // first cylinder
  double L3 = 0;    // second cone
  double L4 = 0;    // second cylinder
  double L5 = 0;    // third cone
  double L6 = 0;    // third cylinder
  uint8_t inches = 0;  // non-zero: the record is in inches, else millimetres
  uint8_t moduleData[16] = {};
  char description[256] = {};  // NUL-terminated, lines separated by carriage returns
};

// A lathe holder. What a fresh record holds is the answer a lathe tool gives when no record
// is found: every text byte zero and a maximum plunge angle of 0.5.
struct tLTHolder {
  double id = 0;  // -1.0: no record
  double gageTipRad = 0;
  double moduleValue1 = 0;
  double moduleValue2 = 0;
  int32_t moduleValue3 = 0;
  double fDim = 0;
  double insertAngle = 0;
  double moduleValue4 = 0;
  double moduleValue5 = 0;
  double shankSize = 0;
  double length = 0;  // inches
  uint8_t secondEdgeFromMarks = 0;  // the insert's second edge comes from its marked points
  char text[32] = {};
  int32_t cutDir = 1;
  double maxPlungeAngle = 0.5;
  uint8_t useObtuse = 0;
  double includedAngle = 0;
};

// The outline of a lathe holder: count points of the twelve (x, y, z).
struct tLTHolderPoly {
  int32_t count = 0;
  double points[12][3] = {};
};
#pragma pack(pop)

static_assert(sizeof(tlHolder) == 357);
static_assert(sizeof(tLTHolder) == 138);
static_assert(sizeof(tLTHolderPoly) == 292);

// Records are copied in and out by value; a position written twice keeps the last record.
// Lookups never add entries. Main thread only.
class KV_HOLDER_EXPORT CTlHolder {
 public:
  static CTlHolder& instance();

  void add_holder(tlHolder record, int32_t position);
  void add_lholder(int32_t position, tLTHolder record, tLTHolderPoly poly);
  void clear_holders();
  void clear_lholders();
  int32_t num_holders() const;
  int32_t num_lholders() const;
  // 0 and a copy, or -1 for a position outside the list; out's id is -1 either way first.
  int32_t retrieve_holder(int32_t position, tlHolder* out) const;
  // 0 and copies of both, or -1 with both outputs untouched.
  int32_t retrieve_lholder(int32_t position, tLTHolder* out, tLTHolderPoly* poly) const;
  double get_holder_id(int32_t position) const;   // -1.0 outside the list
  double get_lholder_id(int32_t position) const;  // -1.0 outside the list
  // The rank of the first record whose id equals id exactly (copied to out); without a match
  // out's id stays -1 and the answer is the number of records: callers read out's id.
  int32_t find_holder_match(double id, tlHolder* out) const;
  // The rank of the first exact match (copied with its outline), else -1 with out's id -1.0.
  int32_t find_lholder_match(double id, tLTHolder* out, tLTHolderPoly* poly) const;

  CTlHolder(const CTlHolder&) = delete;
  CTlHolder& operator=(const CTlHolder&) = delete;

 private:
  CTlHolder();
  ~CTlHolder();
  struct Store;
  Store* store_;
};
