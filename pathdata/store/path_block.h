#pragma once
// A run of a stored path's elements decoded at once for a reader that walks forwards
// (CPath::decode). The reader hands the elements out from here and asks for the next block only
// when this one is used up, so that walking a path costs no page look-up per element.
#include <cstdint>
#include <cstring>

#include "pathdata/elements/feature.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies of the fixed sizes a reader hands out, in 16-byte moves (the last overlapping the one
// before): a reader's loop sits in its caller, and a caller compiled for size (a program's main)
// turns a memcpy of a fixed size there into a string instruction, whose start-up costs more
// than the copy, once an element.
template <size_t N>
inline void CopyFixed(void* to, const void* from) {
  static_assert(N >= 16);
#if defined(__SSE2__)
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  for (size_t o = 0; o + 16 <= N; o += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o)));
  if constexpr (N % 16 != 0)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + N - 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + N - 16)));
#else
  std::memcpy(to, from, N);
#endif
}

struct PathReadBlock {
  // Each block costs the reader a refill and the decoder its start-up, once for this many
  // elements; 128 of them (15.6 KB) still leave most of the first-level cache to the page bytes.
  static constexpr int32_t kSize = 128;
  enum How : uint8_t {
    kWhole,      // every byte of rec is the element's record
    kMove,       // a move of a packed run: type, start, end and the default attributes
    kAxisMove,   // the same with the tool axes in feat_type
    kCustom,     // an element with custom data: read through CPath::get (rec holds its type)
  };
  struct Element {
    How how;
    trFeature rec;
  };

  // The path state's change stamp when the block was decoded; 0 for none.
  uint64_t stamp = 0;
  // Set by a box scan: a whole element of a kind without a box (HasBoxKind) is decoded to its
  // type alone, the rest of its record left as it was.
  bool box_kinds_only = false;
  int32_t first = 0;  // index of e[0]
  int32_t n = 0;
  bool custom = false;  // some element is kCustom
  // Where decoding stopped (the last element's cursor), to go on from there.
  int16_t page = -1, rec = -1, sub = -1;
  int32_t elem = -1;
  Element e[kSize];

  // Element k (not kCustom) into f, as CPath::get gives it. A move of a packed run writes only
  // what such a move carries (and the default attributes): the rest of f keeps what it held.
  void put(int32_t k, CFeature& f) const { Put(e[k], f); }
  static void Put(const Element& el, CFeature& f) {
    if (f.has_custom() || f.custom_length() != 0) f.clear_custom_ptr();
    if (el.how == kWhole) {
      CopyFixed<kFeatureRecordSize>(static_cast<trFeature*>(&f), &el.rec);
      return;
    }
    f.type = el.rec.type;
    f.u.std_feat.ref = GeoRef{-1, 11};
    f.u.std_feat.attr = -1;
    f.u.std_feat.attr_kind = 11;
    f.u.std_feat.state = kFeatValid;
    CopyFixed<6 * sizeof(double)>(f.u.std_feat.start, el.rec.u.std_feat.start);
    if (el.how == kAxisMove)
      CopyFixed<sizeof f.u.std_feat.feat_type.raw>(f.u.std_feat.feat_type.raw, el.rec.u.std_feat.feat_type.raw);
  }
};
