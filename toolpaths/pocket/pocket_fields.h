#pragma once
// Fields of the mill pocket record that the offset engine reads (machine type 0, kind 2).
#include "document/op_info.h"

namespace OpInfoPocket {
constexpr OpInfoField<uint8_t> kLinkOption{14};         // depth links of wall passes: feed when set
constexpr OpInfoField<uint8_t> kDirectionFlag{15};      // 1 when the direction setting is not 0
constexpr OpInfoField<uint8_t> kOffsetRegions{3109};    // offset the regions before the run
constexpr OpInfoField<double> kRegionOffset{3111};      // by this distance
constexpr OpInfoField<uint8_t> kFromStock{3522};       // pocket the stock at each level
constexpr OpInfoField<uint8_t> kMultiZSolids{3523};     // machine the selected solids (sliced)
constexpr OpInfoField<double> kFirstWallStock{3119};    // first wall allowance
constexpr OpInfoField<double> kActualDepthStep{3177};
constexpr OpInfoField<uint16_t> kNumCuts{3201};          // also the depth count of a wall pass
constexpr OpInfoField<uint8_t> kMultiDepthDone{3205};
constexpr OpInfoField<uint8_t> kOneDirection{3319};      // every depth cut the same way
constexpr OpInfoField<double> kStepOver{3326};          // a length once the driver has run
constexpr OpInfoField<double> kSecondWallStock{3334};   // second wall allowance
constexpr OpInfoField<int32_t> kDirectionSetting{3342};  // 0, 1 or 2; the entry kind of wall passes
constexpr OpInfoField<int32_t> kEntryMode{3346};       // 0 plunge, 1 fixed point, 2 ramp, 3 helix
constexpr OpInfoField<double> kToolShare{3350};         // a fraction of the tool diameter
constexpr OpInfoField<double> kOverlapLength{3358};     // closed wall passes run on past their start
constexpr OpInfoField<double> kSplitShare{3512};        // a fraction of the tool diameter, below 0.5
constexpr OpInfoField<double> kExtraPassSpacing{3819};  // kind 1: spacing of the extra XY passes
constexpr OpInfoField<int16_t> kExtraPasses{3817};      // kind 1: extra XY passes (0: one pass)
constexpr OpInfoField<int16_t> kSpringPasses{3374};
constexpr OpInfoField<int32_t> kWithCleanup{3384};
// The method of each region kind: 0 Offset, 1 Trim, 2 Fewest Offsets.
constexpr OpInfoField<int32_t> kPocketMethod{3768};
constexpr OpInfoField<int32_t> kBossMethod{3772};
constexpr OpInfoField<int32_t> kFillMethod{3776};
constexpr OpInfoField<int32_t> kVoidMethod{3780};
constexpr OpInfoField<int32_t> kOffsetTrimMode{3784};
constexpr OpInfoField<int32_t> kTraverseOption{3788};
constexpr OpInfoField<uint8_t> kRampBetweenDepths{3816};  // wall pass depths joined by ramps
constexpr OpInfoField<double> kExtraStockClearance{3444};  // added to the stock clip's clearance
// The entry height of ramp and helix entries (modes 2 and 3) and of the periphery ramp (mode 4);
// the two overlap, the record holds one or the other by entry mode.
constexpr OpInfoField<double> kLevelRefEntry{3712};
constexpr OpInfoField<double> kLevelRefMode4{3708};
// The rest of the ramp and helix entry block (modes 2 and 3): the style, the slope (height lost
// per unit of travel) and the pitch factor (a helix turn's descent over the tool's radius).
constexpr OpInfoField<int32_t> kEntryStyle{3708};
constexpr OpInfoField<double> kEntrySlope{3720};
constexpr OpInfoField<double> kEntryPitchFactor{3728};
}  // namespace OpInfoPocket
