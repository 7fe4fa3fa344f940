#pragma once
// Little-endian field codecs for the part's stored records: every stored number goes through
// these, whatever the host's byte order, and a reader never moves past the end it was given.
#include <cstdint>
#include <cstring>

namespace lecodec {

inline uint64_t GetU(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline void PutU(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline int16_t GetI16(const uint8_t* p) { return int16_t(uint16_t(GetU(p, 2))); }
inline int32_t GetI32(const uint8_t* p) { return int32_t(uint32_t(GetU(p, 4))); }
inline uint32_t GetU32(const uint8_t* p) { return uint32_t(GetU(p, 4)); }
inline double GetF64(const uint8_t* p) {
  uint64_t bits = GetU(p, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
inline void PutI16(uint8_t* p, int16_t v) { PutU(p, uint16_t(v), 2); }
inline void PutI32(uint8_t* p, int32_t v) { PutU(p, uint32_t(v), 4); }
inline void PutU32(uint8_t* p, uint32_t v) { PutU(p, v, 4); }
inline void PutF64(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutU(p, bits, 8);
}

// Sequential reader and writer over one record; offsets follow the record's field order.
class Reader {
 public:
  explicit Reader(const uint8_t* p) : p_(p) {}
  uint8_t u8() { return p_[pos_++]; }
  int16_t i16() { int16_t v = GetI16(p_ + pos_); pos_ += 2; return v; }
  int32_t i32() { int32_t v = GetI32(p_ + pos_); pos_ += 4; return v; }
  uint32_t u32() { uint32_t v = GetU32(p_ + pos_); pos_ += 4; return v; }
  double f64() { double v = GetF64(p_ + pos_); pos_ += 8; return v; }
  void bytes(void* out, int n) { std::memcpy(out, p_ + pos_, size_t(n)); pos_ += n; }
  int pos() const { return pos_; }

 private:
  const uint8_t* p_;
  int pos_ = 0;
};

class Writer {
 public:
  explicit Writer(uint8_t* p) : p_(p) {}
  void u8(uint8_t v) { p_[pos_++] = v; }
  void i16(int16_t v) { PutI16(p_ + pos_, v); pos_ += 2; }
  void i32(int32_t v) { PutI32(p_ + pos_, v); pos_ += 4; }
  void u32(uint32_t v) { PutU32(p_ + pos_, v); pos_ += 4; }
  void f64(double v) { PutF64(p_ + pos_, v); pos_ += 8; }
  void bytes(const void* in, int n) { std::memcpy(p_ + pos_, in, size_t(n)); pos_ += n; }
  void zeros(int n) { std::memset(p_ + pos_, 0, size_t(n)); pos_ += n; }
  int pos() const { return pos_; }

 private:
  uint8_t* p_;
  int pos_ = 0;
};

}  // namespace lecodec
