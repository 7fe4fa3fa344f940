#pragma once
// The fields of mill contour and pocket records that the Duz3 engine reads, by their roles.
#include "document/op_info.h"

namespace OpInfoDuz3 {
constexpr OpInfoField<double> kDepthValue{402};      // the bottom Z: the cut's floor less the tolerance
constexpr OpInfoField<uint8_t> kFlatLevels{3520};    // cut the flat faces' levels too ("Hit Flats")
constexpr OpInfoField<uint8_t> kLevelFlags{3800};    // hand back which levels are flat
constexpr OpInfoField<int32_t> kStepMode{3804};      // 1: variable steps that look at the tessellation
}  // namespace OpInfoDuz3

// The record's step mode is 1.
inline bool IsStepModeOne(const trOpInfo& info) { return info.get(OpInfoDuz3::kStepMode) == 1; }
// The allowance along the surface normal and the one added to the cutter radius.
inline double Duz3NormalAllowance(const trOpInfo& info) { return info.GetStockA(); }
inline double Duz3RadialAllowance(const trOpInfo& info) { return info.GetStockB(); }
