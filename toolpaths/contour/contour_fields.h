#pragma once
// The fields of mill contour (kind 1) records that the contour generator reads and changes.
// Several share bytes with fields of other kinds (pocket, drill) under other names.
#include "document/op_info.h"

namespace OpInfoContour {
constexpr OpInfoField<uint8_t> kDepthLink{14};         // depth levels joined by link moves
constexpr OpInfoField<uint8_t> kSide{15};              // 0, 1; 2 on the chain
constexpr OpInfoField<uint8_t> kProfileFlag{16};       // cleared by profile modes that alternate
constexpr OpInfoField<double> kRetractHeight{49};
constexpr OpInfoField<double> kClearanceHeight{57};
constexpr OpInfoField<double> kResegmentTol{73};
constexpr OpInfoField<double> kZBottom{402};
constexpr OpInfoField<double> kZTop{410};
constexpr OpInfoField<uint8_t> kCorner{3109};          // outside corners rounded (arcs)
constexpr OpInfoField<double> kXYOffset{3119};         // stock left beside the contour
constexpr OpInfoField<double> kCutDepth{3177};         // depth of each cut
constexpr OpInfoField<double> kDepthStep{3185};
constexpr OpInfoField<uint16_t> kDepthCuts{3201};
constexpr OpInfoField<uint8_t> kSpringExpanded{3205};
constexpr OpInfoField<uint8_t> kOpPerChain{3208};
constexpr OpInfoField<int32_t> kMode{3238};            // 0 plain, 1 profile, 2 tapered profile
constexpr OpInfoField<uint8_t> kHoleFlagA{3279};       // kind 0: the two selection flags
constexpr OpInfoField<uint8_t> kHoleFlagB{3280};
constexpr OpInfoField<uint8_t> kLevelsFromProfile{3290};
constexpr OpInfoField<double> kProfileStep{3294};
constexpr OpInfoField<double> kProfileLevelStep{3302};
// The tapered wall: fillet radius, taper angle (degrees), fillet radius, for the top and the
// bottom of the wall.
constexpr OpInfoField<double> kTopTaperR1{3242};
constexpr OpInfoField<double> kTopTaperAngle{3250};
constexpr OpInfoField<double> kTopTaperR2{3258};
constexpr OpInfoField<double> kBottomTaperR1{3266};
constexpr OpInfoField<double> kBottomTaperAngle{3274};
constexpr OpInfoField<double> kBottomTaperR2{3282};
constexpr OpInfoField<double> kBottomOffset{3334};
constexpr OpInfoField<uint8_t> kTopDown{3318};
constexpr OpInfoField<uint8_t> kOneDirection{3319};
constexpr OpInfoField<int32_t> kSideCode{3342};        // 0, 1; 2 on the chain
constexpr OpInfoField<double> kOverlap{3358};
constexpr OpInfoField<int16_t> kSpringPasses{3374};
constexpr OpInfoField<uint8_t> kSeveralDepths{3392};   // the depth cut count is in effect
constexpr OpInfoField<double> kTopShift{3504};
constexpr OpInfoField<uint8_t> kCheckSolids{3523};
constexpr OpInfoField<uint8_t> kRamp{3816};            // ramp down between depth levels
constexpr OpInfoField<int16_t> kXYPasses{3817};        // additional XY passes
constexpr OpInfoField<double> kXYPassStep{3819};
}  // namespace OpInfoContour

// Fields the solid route and the finishing pass read (mill contour records).
namespace OpInfoContour {
constexpr OpInfoField<double> kStepoverFraction{3512};
constexpr OpInfoField<uint8_t> kLevelMode{3520};       // 2 turns the level flags on
constexpr OpInfoField<uint8_t> kEngineFlags{3521};     // bits counted from the high bit
constexpr OpInfoField<uint8_t> kFlaggedLevels{3522};
constexpr OpInfoField<int32_t> kEntryStyle{3555};      // 1: the lead reference turned by half the corner
constexpr OpInfoField<int32_t> kExitStyle{3559};
constexpr OpInfoField<uint8_t> kLevelFlagOption{3800};
// Engine flag bit n, counted from the byte's high bit.
inline bool EngineFlagBit(uint8_t flags, int n) { return (flags >> (7 - n)) & 1; }
}  // namespace OpInfoContour
