#pragma once
// The heights-and-links block of a mill information record: the per-process base, the depth,
// whether the process follows the part's shared linked bottom, the incremental first clearance,
// the five source codes and the five attribute names. It is stored with the process in the part
// file, so its layout is fixed byte for byte (packed, little-endian).
#include <cstdint>
#include <string>
#include <string_view>

#include "document/op_info.h"
#include "document/processes.h"

constexpr int32_t kFeatHeightsSize = 2617;
constexpr int32_t kFeatAttrNameUnits = 256;  // 255 UTF-16 units and a terminating zero

#pragma pack(push, 1)
// An attribute name as stored: UTF-16 units at any byte offset, so it is read and written by
// copy, never through a pointer to its units.
struct FeatAttrName {
  uint8_t bytes[kFeatAttrNameUnits * 2];
  // The units up to the first zero, at most 255.
  std::u16string get() const;
  // Cut to 255 units; the rest of the field is zeroed.
  void set(std::u16string_view name);
};

struct trFeatHeights {
  double base;          // while linked, ZBottom = base + linkedBottom
  double depth;         // linkedBottom - ZTop
  uint8_t linked;       // 1 while the process follows the linked bottom
  double linkedBottom;  // the part's shared bottom
  double cp1Incr;       // first clearance above Z top
  uint8_t unused[4];
  int32_t cp1Mode;     // 1 absolute, 2 incremental, 3 attribute, 4 from the hole
  int32_t cp2Mode;     // 1 value, 3 attribute
  int32_t bottomMode;  // 1 value, 2 attribute, 3 from the hole
  int32_t topMode;     // 1 value, 2 attribute, 3 from the hole
  int32_t csMode;      // 1 from the CS list, 2 attribute
  FeatAttrName cp1Attr;
  FeatAttrName cp2Attr;
  FeatAttrName topAttr;
  FeatAttrName bottomAttr;
  FeatAttrName csAttr;
};
#pragma pack(pop)
static_assert(sizeof(trFeatHeights) == kFeatHeightsSize);

// The block of a record: at +492 of the information record, +554 for a surface (kind 4) record.
void GetFeatHeights(trFeatHeights* out, const trOpInfo& info);
void PutFeatHeights(trOpInfo& info, const trFeatHeights& block);
void GetFeatHeights(trFeatHeights* out, const ProcessRecord& record);
void PutFeatHeights(ProcessRecord& record, const trFeatHeights& block);

// Drilling fields the heights read.
namespace DrillHoleFields {
constexpr OpInfoField<double> kCP1HoleOffset{3271};  // taken off the incremental CP1 shown
constexpr OpInfoField<int32_t> kHoleDepthSource{3337};  // 6: none
constexpr OpInfoField<uint8_t> kNotLinked{3341};
constexpr OpInfoField<double> kBottomBase{3350};
constexpr OpInfoField<int32_t> kHoleTopSource{3433};  // 0: none
constexpr int32_t kPropagateA = 3279;                 // bytes: linked bottoms are shared
constexpr int32_t kPropagateB = 3280;
constexpr int32_t kNoHoleDepth = 6;
}  // namespace DrillHoleFields

// The current process is a mill drilling process whose bottom comes from the hole
// (hole depth source other than 6).
bool IsDrillBottomFromHole();
// The same for the top (hole top source other than 0).
bool IsDrillTopFromHole();
// The current process slot is in use and the geometry selection holds a hole feature.
bool HasHoleFeatureSelection();
