#pragma once
// The mapping of system attributes (the modeller's attributes on bodies, faces and edges, and
// attributes of other definitions in the things' lists) onto user attributes and features.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/attributes/uatr.hpp"

// What one system attribute of one thing holds; compared without the things.
struct SourceValue {
  UATR::GeosTable entities;
  std::vector<std::u16string> wideTexts;
  std::vector<std::string> texts;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<void*> pointers;

  bool SameValue(const SourceValue& o) const;
  bool Empty() const { return wideTexts.empty() && texts.empty() && ints.empty() && reals.empty() && pointers.empty(); }
  // Sets a's value from this one by a's type; without a rule that applies the value stays.
  void ToAttr(UATR::Attr& a) const;
  // The value looks like a colour: three reals with the first two at most 1, or, with fewer
  // than three reals, three integers with the first two at most 255.
  bool IsColor() const;
};

// Entry i (taken modulo 64) of the automatic colours, components 0..1.
void PaletteColor(size_t i, double rgb[3]);
