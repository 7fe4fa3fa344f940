#include "pathdata/elements/axis_records.h"

#include <cstring>

namespace {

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

size_t BoundedLen(const char* s) { return strnlen(s, 31); }

}  // namespace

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
  for (const AxisMoveEntry& e : list.entries)
    if (e.kind != 1) return list;
  for (AxisMoveEntry& e : list.entries) e.value = -e.value;
  return list;
}

int32_t AxisSynchSize(const AxisSynchRec& rec) {
  return int32_t(BoundedLen(rec.name) + BoundedLen(rec.name2)) + 10;
}

void WriteAxisSynch(const AxisSynchRec& rec, uint8_t* dst) {
  Put(dst, 1, 4);
  Put(dst + 4, uint32_t(rec.kind), 4);
  uint8_t* p = dst + 8;
  for (const char* s : {rec.name, rec.name2}) {
    const size_t n = BoundedLen(s);
    std::memcpy(p, s, n);
    p[n] = 0;
    p += n + 1;
  }
}

bool ReadAxisSynch(AxisSynchRec& rec, const uint8_t* src, size_t len) {
  if (src == nullptr || len < 10 || GetI32(src) != 1) return false;
  AxisSynchRec out;
  out.kind = GetI32(src + 4);
  size_t at = 8;
  for (char* dst : {out.name, out.name2}) {
    const void* nul = std::memchr(src + at, 0, len - at);
    if (nul == nullptr) return false;
    const size_t n = size_t(static_cast<const uint8_t*>(nul) - (src + at));
    std::memcpy(dst, src + at, n < 31 ? n : 31);
    at += n + 1;
    if (at > len) return false;
  }
  rec = out;
  return true;
}
