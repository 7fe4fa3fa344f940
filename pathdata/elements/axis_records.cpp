/*
 * Converts axis-move lists and synchronisation records between structs and little-endian blocks,
 * and builds or negates the entries. The writers are given no room limit, so a caller first asks
 * the matching size function and provides that many bytes. The readers decode into a local object
 * and assign it to the caller's at the end, so a refused block changes nothing. Synchronisation
 * records take their layout from the named-record functions, while the axis-move layout is spelled
 * out here by offset.
 */
#include "pathdata/elements/axis_records.h"

#include <cstring>

#include "pathdata/elements/named_record.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

// Lowest byte first whatever the host's byte order: 258 in 4 bytes is stored as 2, 1, 0, 0.
void Put(uint8_t* p, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint64_t Get(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
void PutF64(uint8_t* p, double d) { uint64_t b; std::memcpy(&b, &d, 8); Put(p, b, 8); }
double GetF64(const uint8_t* p) { uint64_t b = Get(p, 8); double d; std::memcpy(&d, &b, 8); return d; }
int32_t GetI32(const uint8_t* p) { return int32_t(uint32_t(Get(p, 4))); }

// Checks the kinds in a pass of its own, so a mixed list is refused whole, not left half negated.
// An empty list succeeds.
bool NegateAll(AxisMoveList& list) {
  for (const AxisMoveEntry& e : list.entries)
    if (e.kind != 1) return false;
  for (AxisMoveEntry& e : list.entries) e.value = -e.value;  // 0 becomes -0: the sign always flips
  return true;
}

void SetName(AxisMoveEntry& e, std::string_view name) {
  std::memset(e.name, 0, sizeof e.name);
  // Stopping at 15 leaves the last unit zero as terminator. The unsigned cast keeps byte 0xE9 as
  // 0x00E9; a signed char would widen to 0xFFE9.
  for (size_t i = 0; i < name.size() && i < 15; ++i) e.name[i] = char16_t(static_cast<unsigned char>(name[i]));
}

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

}  // namespace

AxisMoveValue::AxisMoveValue(std::string_view name) {
  SetName(*this, name);
  kind = 1;
  value = 0;
  ivals[0] = 10;
  ivals[1] = -1;
  ivals[2] = 0;
  extra[0] = extra[1] = 0;
}

AxisMoveValue::AxisMoveValue(std::string_view name, double v, int32_t k, double first_extra, double second_extra)
    : AxisMoveValue(name) {
  kind = k;
  value = v;
  extra[0] = Bits(first_extra);
  extra[1] = Bits(second_extra);
}

AxisMoveValue::AxisMoveValue(std::string_view name, const MachTree::NodeID& reference, double first_extra,
                             double second_extra)
    : AxisMoveValue(name, 0.0, kAxisMoveReference, first_extra, second_extra) {
  // Replaces the defaults 10, -1, 0 left by the delegated constructors.
  ivals[0] = int32_t(reference.type);
  ivals[1] = reference.val.a;
  ivals[2] = reference.val.b;
}

bool AxisMoveValueList::Negate() { return NegateAll(*this); }

double AxisMoveValueList::Real() const {
  uint64_t b = Get(context, 8);
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}

void AxisMoveValueList::SetReal(double v) { Put(context, Bits(v), 8); }

int32_t AxisMoveListSize(const AxisMoveList& list) {
  return kAxisMoveEntrySize * int32_t(list.entries.size()) + kAxisMoveHeadSize;
}

void WriteAxisMoveList(const AxisMoveList& list, uint8_t* dst) {
  Put(dst, 2, 4);
  std::memcpy(dst + 4, list.context, 8);
  Put(dst + 12, uint32_t(list.entries.size()), 4);
  uint8_t* p = dst + kAxisMoveHeadSize;
  for (const AxisMoveEntry& e : list.entries) {
    for (int i = 0; i < 16; ++i) Put(p + 2 * i, e.name[i], 2);
    // Fields are packed without the padding the struct may have in memory, hence explicit offsets:
    // 32 name bytes, then 4 + 8 + 12 + 16 make 72.
    Put(p + 32, uint32_t(e.kind), 4);
    PutF64(p + 36, e.value);
    for (int i = 0; i < 3; ++i) Put(p + 44 + 4 * i, uint32_t(e.ivals[i]), 4);
    Put(p + 56, e.extra[0], 8);
    Put(p + 64, e.extra[1], 8);
    p += kAxisMoveEntrySize;
  }
}

bool ReadAxisMoveList(AxisMoveList& list, const uint8_t* src, size_t len) {
  if (src == nullptr || len < size_t(kAxisMoveHeadSize) || GetI32(src) != 2) return false;
  const int32_t n = GetI32(src + 12);
  // Dividing the room avoids a product that could overflow, and the length check above keeps the
  // subtraction from wrapping. With 160 bytes, 144 / 72 = 2, so a count of 3 is refused; surplus
  // bytes are ignored.
  if (n < 0 || (len - kAxisMoveHeadSize) / kAxisMoveEntrySize < size_t(n)) return false;
  AxisMoveList out;
  std::memcpy(out.context, src + 4, 8);
  out.entries.resize(size_t(n));
  const uint8_t* p = src + kAxisMoveHeadSize;
  for (AxisMoveEntry& e : out.entries) {
    for (int i = 0; i < 16; ++i) e.name[i] = char16_t(Get(p + 2 * i, 2));
    e.kind = GetI32(p + 32);
    e.value = GetF64(p + 36);
    for (int i = 0; i < 3; ++i) e.ivals[i] = GetI32(p + 44 + 4 * i);
    e.extra[0] = Get(p + 56, 8);
    e.extra[1] = Get(p + 64, 8);
    p += kAxisMoveEntrySize;
  }
  list = std::move(out);
  return true;
}

AxisMoveList& ReverseAxisMoveList(AxisMoveList& list) {
  // The result is dropped: a caller that must know whether the signs changed uses Negate.
  NegateAll(list);
  return list;
}

// The synchronisation record is a named record: its kind is the value, its second name the text.
namespace {
NamedRecord AsNamed(const AxisSynchRec& rec) {
  NamedRecord n;
  n.value = rec.kind;
  SetNamedRecordName(n, rec.name);
  SetNamedRecordText(n, rec.name2);
  return n;
}
}  // namespace

int32_t AxisSynchSize(const AxisSynchRec& rec) { return NamedRecordSize(AsNamed(rec)); }

void WriteAxisSynch(const AxisSynchRec& rec, uint8_t* dst) { WriteNamedRecord(AsNamed(rec), dst); }

bool ReadAxisSynch(AxisSynchRec& rec, const uint8_t* src, size_t len) {
  if (src == nullptr || len < size_t(kNamedRecordFrame) || GetI32(src) != 1) return false;
  NamedRecord n;
  // Getting src itself back means nothing was read.
  if (ReadNamedRecord(n, src, len) == src) return false;
  AxisSynchRec out;
  out.kind = n.value;
  std::memcpy(out.name, n.name, sizeof out.name);
  std::memcpy(out.name2, n.text, sizeof out.name2);
  rec = out;
  return true;
}
