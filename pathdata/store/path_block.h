#pragma once
// A run of a stored path's elements decoded at once for a reader that walks forwards
// (CPath::decode). The reader hands the elements out from here and asks for the next block only
// when this one is used up, so that walking a path costs no page look-up per element.
#include <cstdint>
#include <cstring>

#include "pathdata/elements/feature.h"

struct PathReadBlock {
  static constexpr int32_t kSize = 64;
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
      std::memcpy(static_cast<trFeature*>(&f), &el.rec, kFeatureRecordSize);
      return;
    }
    f.type = el.rec.type;
    f.u.std_feat.ref = GeoRef{-1, 11};
    f.u.std_feat.attr = -1;
    f.u.std_feat.attr_kind = 11;
    f.u.std_feat.state = kFeatValid;
    std::memcpy(f.u.std_feat.start, el.rec.u.std_feat.start, 6 * sizeof(double));
    if (el.how == kAxisMove)
      std::memcpy(f.u.std_feat.feat_type.raw, el.rec.u.std_feat.feat_type.raw, sizeof f.u.std_feat.feat_type.raw);
  }
};
