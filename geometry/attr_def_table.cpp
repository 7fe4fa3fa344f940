/*
 * Keeps attribute definitions in one growing array and finds them by a linear search over their
 * names. Lookups first turn the name into a key entry, cut and zero-filled like the stored ones,
 * and every addition goes through insert, which calls reserve for room. An entry's index serves as
 * its number, so entries are appended or moved up but not sorted. Loading builds a second table
 * and takes it over only when the record has been accepted.
 */
#include "geometry/attr_def_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "geometry/le_codec.h"

AttrDefEntry::AttrDefEntry(const char* key, int32_t k) : kind(k) {
  // At most 31 characters go into an array that starts as zeros, so a terminator and a clean tail
  // are left.
  if (key) std::memcpy(name, key, strnlen(key, sizeof(name) - 1));
}

bool AttrDefEntry::operator==(const AttrDefEntry& other) const {
  // Compares all 32 bytes, so it relies on zeros after the terminator. Kind and callback play no
  // part.
  return std::memcmp(name, other.name, sizeof(name)) == 0;
}

AttrDefTable::AttrDefTable(const AttrDefTable& other) : grow_(other.grow_) {
  reserve(other.count_);
  std::copy(other.entries_.get(), other.entries_.get() + other.count_, entries_.get());
  count_ = other.count_;
}

AttrDefTable& AttrDefTable::operator=(const AttrDefTable& other) {
  if (this != &other) {
    // The copy is complete before anything here is replaced, so a failed allocation leaves this
    // table as it was.
    AttrDefTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AttrDefTable::AttrDefTable(AttrDefTable&& other) noexcept
    : entries_(std::move(other.entries_)),
      count_(other.count_),
      capacity_(other.capacity_),
      grow_(other.grow_) {
  other.count_ = other.capacity_ = 0;
}

AttrDefTable& AttrDefTable::operator=(AttrDefTable&& other) noexcept {
  entries_ = std::move(other.entries_);
  count_ = other.count_;
  capacity_ = other.capacity_;
  grow_ = other.grow_;
  other.count_ = other.capacity_ = 0;
  return *this;
}

void AttrDefTable::clear() {
  entries_.reset();
  count_ = capacity_ = 0;
}

bool AttrDefTable::reserve(int32_t n) {
  if (n <= capacity_) return true;
  // Counted in 64 bits so that the doubling cannot overflow. With a base of 16, room for 40
  // entries gives 64.
  int64_t cap = grow_ > 0 ? grow_ : 16;
  while (cap < n) cap *= 2;
  if (cap > INT32_MAX) return false;
  std::unique_ptr<AttrDefEntry[]> bigger(new AttrDefEntry[size_t(cap)]);
  std::copy(entries_.get(), entries_.get() + count_, bigger.get());
  entries_ = std::move(bigger);
  capacity_ = int32_t(cap);
  return true;
}

int32_t AttrDefTable::find(const char* name) const { return find_key(AttrDefEntry(name)); }

int32_t AttrDefTable::find_key(const AttrDefEntry& key) const {
  for (int32_t i = 0; i < count_; ++i)
    if (entries_[i] == key) return i;
  return -1;
}

int32_t AttrDefTable::find_or_add(const char* name, int32_t kind) {
  const AttrDefEntry key(name, kind);
  const int32_t at = find_key(key);
  if (at >= 0) return entries_[at].kind == kind ? at : -1;
  return append(key);
}

int32_t AttrDefTable::append(const AttrDefEntry& entry) {
  return insert(count_, 1, &entry) ? count_ - 1 : -1;
}

bool AttrDefTable::insert(int32_t index, int32_t n, const AttrDefEntry* entries) {
  if (index < 0 || index > count_ || n < 0 || int64_t(count_) + n > INT32_MAX) return false;
  if (n == 0) return true;
  // Copy the source first: it may point into this table, which the growth replaces.
  std::vector<AttrDefEntry> fill(static_cast<size_t>(n));
  if (entries) std::copy(entries, entries + n, fill.begin());
  if (!reserve(count_ + n)) return false;
  // The ranges overlap, so the last entry moves first: inserting one at 2 of 5 moves 4 to 5, then
  // 3 to 4, then 2 to 3.
  std::move_backward(entries_.get() + index, entries_.get() + count_,
                     entries_.get() + count_ + n);
  std::copy(fill.begin(), fill.end(), entries_.get() + index);
  count_ += n;
  return true;
}

bool AttrDefTable::compatible(const AttrDefTable& other) const {
  for (int32_t i = 0; i < other.count_; ++i) {
    const int32_t at = find_key(other.entries_[i]);
    if (at >= 0 && entries_[at].kind != other.entries_[i].kind) return false;
  }
  return true;
}

bool AttrDefTable::merge(const AttrDefTable& other, std::vector<int32_t>* indexMap) {
  if (indexMap) indexMap->assign(size_t(other.count_), -1);
  for (int32_t i = 0; i < other.count_; ++i) {
    const AttrDefEntry& e = other.entries_[i];
    int32_t at = find_key(e);
    if (at < 0) {
      at = append(e);
      if (at < 0) return false;
    } else if (entries_[at].kind != e.kind) {
      return false;
    } else if (!entries_[at].callback) {
      entries_[at].callback = e.callback;
    }
    if (indexMap) (*indexMap)[size_t(i)] = at;
  }
  return true;
}

bool AttrDefTable::load(const uint8_t* record, size_t size) {
  if (!record) {
    clear();
    return true;
  }
  if (size < 4) return false;
  const int32_t n = lecodec::GetI32(record);
  // Dividing the size avoids an overflow in count x 36. A record of 80 bytes can hold (80 - 4) /
  // 36 = 2 entries; bytes left over are ignored.
  if (n < 0 || size_t(n) > (size - 4) / kStoredEntrySize) return false;
  AttrDefTable t;
  t.grow_ = grow_;
  if (!t.reserve(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = record + 4 + size_t(i) * kStoredEntrySize;
    AttrDefEntry& e = t.entries_[i];
    e = AttrDefEntry();
    // Takes at most 31 bytes, so the name ends in a zero even if the record fills all 32.
    std::memcpy(e.name, p, strnlen(reinterpret_cast<const char*>(p), sizeof(e.name) - 1));
    e.kind = lecodec::GetI32(p + 32);
  }
  t.count_ = n;
  *this = std::move(t);
  return true;
}

void AttrDefTable::save(std::vector<uint8_t>& out) const {
  // The zero fill supplies the padding after each name.
  out.assign(stored_size(), 0);
  lecodec::PutI32(out.data(), count_);
  for (int32_t i = 0; i < count_; ++i) {
    uint8_t* p = out.data() + 4 + size_t(i) * kStoredEntrySize;
    std::memcpy(p, entries_[i].name, strnlen(entries_[i].name, sizeof(entries_[i].name) - 1));
    lecodec::PutI32(p + 32, entries_[i].kind);
  }
}
