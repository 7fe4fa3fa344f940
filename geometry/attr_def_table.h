#pragma once
// A growable table of named attribute definitions: the installed (program-wide) definitions and
// the part's own ones are both kept in one. Lookups are by exact name, the name cut to 31
// characters first, so a longer name still finds the entry it made.
//
// Stored form ('atdf'): a 32-bit little-endian count, then per entry its 32-byte NUL-padded name
// and its 32-bit kind; count x 36 + 4 bytes. Callbacks are never stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The function the registering code supplies for a definition (null until registered).
using AttrDefCallback = void (*)();

struct AttrDefEntry {
  char name[32] = {};
  int32_t kind = 1;
  AttrDefCallback callback = nullptr;

  AttrDefEntry() = default;
  // A key entry: the name cut to 31 characters (null: empty).
  explicit AttrDefEntry(const char* key, int32_t k = 1);
  // Names equal byte for byte.
  bool operator==(const AttrDefEntry& other) const;
};

class AttrDefTable {
 public:
  static constexpr int32_t kStoredEntrySize = 36;

  AttrDefTable() = default;
  AttrDefTable(const AttrDefTable& other);
  AttrDefTable& operator=(const AttrDefTable& other);
  AttrDefTable(AttrDefTable&& other) noexcept;
  AttrDefTable& operator=(AttrDefTable&& other) noexcept;
  ~AttrDefTable() = default;

  // Frees the entries; count and capacity 0.
  void clear();

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int32_t growth() const { return grow_; }
  const AttrDefEntry& operator[](int32_t i) const { return entries_[i]; }
  AttrDefEntry& operator[](int32_t i) { return entries_[i]; }

  int32_t find(const char* name) const;  // index or -1
  int32_t find_key(const AttrDefEntry& key) const;
  // The entry of that name when its kind matches (-1 when it differs), else a new entry.
  int32_t find_or_add(const char* name, int32_t kind);
  int32_t append(const AttrDefEntry& entry);  // index of the new entry
  // Room for n entries at index (later ones move up), filled with copies of entries[0..n) or
  // with fresh entries when entries is null. False, with nothing changed, for an index outside
  // [0, count] or a negative n.
  bool insert(int32_t index, int32_t n, const AttrDefEntry* entries);

  // False when a name of other is here with a different kind.
  bool compatible(const AttrDefTable& other) const;
  // Other's entries joined in by name: missing ones appended (kind and callback), present ones
  // without a callback take other's. A kind that differs stops the merge (false; what was merged
  // so far stays). indexMap, when given, receives for each entry of other its index here (-1 for
  // the entries not reached).
  bool merge(const AttrDefTable& other, std::vector<int32_t>* indexMap);

  size_t stored_size() const { return size_t(count_) * kStoredEntrySize + 4; }
  // From the stored form; null empties the table. A record whose size is below its count's
  // count x 36 + 4 (or below 4, or with a negative count) is refused: false, the table as it was.
  bool load(const uint8_t* record, size_t size);
  // The stored form of the table.
  void save(std::vector<uint8_t>& out) const;

 private:
  // Capacity for at least n entries (the growth base doubled as often as needed).
  bool reserve(int32_t n);

  std::unique_ptr<AttrDefEntry[]> entries_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t grow_ = 16;
};
