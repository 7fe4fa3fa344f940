/*
 * Keeps the mill and lathe holder records of the latest queries in two maps ordered by position.
 * The holder-database module fills them through the add functions, and the program reads copies
 * back by position or by id. Both sides share the single registry from instance(). A new query
 * needs the matching clear first, because adding replaces only the positions it writes.
 */
#include "tools/holders/tool_holders.h"

#include <cstddef>
#include <map>
#include <utility>

// The module writes these offsets; a change of layout would break it silently.
static_assert(offsetof(tlHolder, inches) == 84);
// The records are packed: inches at 84 takes one byte and moduleData sixteen, so the text starts
// at 84 + 1 + 16 = 101.
static_assert(offsetof(tlHolder, description) == 101);
static_assert(offsetof(tLTHolder, moduleValue3) == 32);
static_assert(offsetof(tLTHolder, fDim) == 36);
static_assert(offsetof(tLTHolder, length) == 76);
static_assert(offsetof(tLTHolder, text) == 85);
static_assert(offsetof(tLTHolder, cutDir) == 117);
static_assert(offsetof(tLTHolder, maxPlungeAngle) == 121);
static_assert(offsetof(tLTHolder, useObtuse) == 129);
static_assert(offsetof(tLTHolder, includedAngle) == 130);
static_assert(offsetof(tLTHolderPoly, points) == 4);

// Ordered maps matter here, since the find functions count ranks in ascending position.
struct CTlHolder::Store {
  std::map<int32_t, tlHolder> mill;
  std::map<int32_t, std::pair<tLTHolder, tLTHolderPoly>> lathe;
};

CTlHolder::CTlHolder() : store_(new Store) {}
CTlHolder::~CTlHolder() { delete store_; }

CTlHolder& CTlHolder::instance() {
  static CTlHolder registry;
  return registry;
}

void CTlHolder::add_holder(tlHolder record, int32_t position) { store_->mill[position] = record; }

void CTlHolder::add_lholder(int32_t position, tLTHolder record, tLTHolderPoly poly) {
  store_->lathe[position] = {record, poly};
}

void CTlHolder::clear_holders() { store_->mill.clear(); }
void CTlHolder::clear_lholders() { store_->lathe.clear(); }
int32_t CTlHolder::num_holders() const { return int32_t(store_->mill.size()); }
int32_t CTlHolder::num_lholders() const { return int32_t(store_->lathe.size()); }

// Positions are looked up, never inserted by a read (operator[] would add an empty record).
int32_t CTlHolder::retrieve_holder(int32_t position, tlHolder* out) const {
  if (!out) return -1;
  out->id = -1;
  // The bound is the number of entries, not the highest position. With records at 0 and 5 the size
  // is 2 and position 5 is refused, so positions must run from 0 without gaps.
  if (position < 0 || position >= num_holders()) return -1;
  const auto it = store_->mill.find(position);
  if (it == store_->mill.end()) return -1;
  *out = it->second;
  return 0;
}

int32_t CTlHolder::retrieve_lholder(int32_t position, tLTHolder* out, tLTHolderPoly* poly) const {
  // Everything is checked before either output is written, so a failure leaves both as they were.
  if (!out || !poly || position < 0 || position >= num_lholders()) return -1;
  const auto it = store_->lathe.find(position);
  if (it == store_->lathe.end()) return -1;
  *out = it->second.first;
  *poly = it->second.second;
  return 0;
}

double CTlHolder::get_holder_id(int32_t position) const {
  if (position < 0 || position >= num_holders()) return -1.0;
  const auto it = store_->mill.find(position);
  return it == store_->mill.end() ? -1.0 : double(it->second.id);
}

double CTlHolder::get_lholder_id(int32_t position) const {
  if (position < 0 || position >= num_lholders()) return -1.0;
  const auto it = store_->lathe.find(position);
  return it == store_->lathe.end() ? -1.0 : it->second.first.id;
}

int32_t CTlHolder::find_holder_match(double id, tlHolder* out) const {
  if (out) out->id = -1;
  int32_t rank = 0;
  for (const auto& [position, record] : store_->mill) {
    // Exact: the database's ids are whole numbers carried as doubles.
    if (double(record.id) == id) {
      if (out) *out = record;
      return rank;
    }
    ++rank;
  }
  // With three records and no match this returns 3, which is no valid rank; only out's id of -1
  // tells a miss.
  return rank;
}

// The rank equals the position only while positions have no gaps. out and poly may each be null.
int32_t CTlHolder::find_lholder_match(double id, tLTHolder* out, tLTHolderPoly* poly) const {
  if (out) out->id = -1.0;
  int32_t rank = 0;
  for (const auto& [position, entry] : store_->lathe) {
    if (entry.first.id == id) {
      if (out) *out = entry.first;
      if (poly) *poly = entry.second;
      return rank;
    }
    ++rank;
  }
  return -1;
}
