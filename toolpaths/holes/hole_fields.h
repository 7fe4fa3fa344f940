#pragma once
// Fields of the information record that the hole, drill and thread-mill creators read and that
// no other user names. Drill records (mill kind 0) and thread-mill records (kind 3) reuse some
// offsets for different fields.
#include "document/op_info.h"

namespace OpInfoHole {
constexpr OpInfoField<double> kClearanceOffset{517};   // clearance above the top
constexpr OpInfoField<int32_t> kClearanceMode{529};    // 2 above the top, 4 above the hole
constexpr OpInfoField<int32_t> kRetractMode{533};      // 2 follows the clearance
constexpr OpInfoField<int32_t> kHoleCSMode{545};       // 4 measures hole features in their CS
constexpr OpInfoField<double> kLevelOffset{3271};      // hole-feature level offset
constexpr OpInfoField<uint8_t> kKeepDepthRelative{3334};
constexpr OpInfoField<int32_t> kDepthMode{3337};       // 6 absolute, 3 and 5 hole-feature modes
constexpr OpInfoField<uint8_t> kReverseOrder{3358};
constexpr OpInfoField<uint8_t> kRadiusFromGeometry{3363};
constexpr OpInfoField<int32_t> kTopMode{3433};         // 0 the process top Z
constexpr OpInfoField<int32_t> kFirstHoleTopCount{3445};
constexpr OpInfoField<int32_t> kFirstHoleDepthCount{3449};
constexpr OpInfoField<int32_t> kFirstHoleFlagMode{3453};  // 1: the four flags count
constexpr int32_t kFirstHoleFlags = 3457;                 // four bytes
constexpr OpInfoField<uint8_t> kTipCompensation{3461};
constexpr OpInfoField<double> kDepthBelow{3462};
}  // namespace OpInfoHole

namespace OpInfoThread {
constexpr OpInfoField<int32_t> kInternal{3114};
constexpr OpInfoField<int32_t> kDirection{3118};
constexpr OpInfoField<double> kStartZ{3122};
constexpr OpInfoField<double> kEndZ{3130};
constexpr OpInfoField<double> kDiameter{3138};
constexpr OpInfoField<double> kEntryDiameter{3146};
constexpr OpInfoField<double> kPitch{3154};
}  // namespace OpInfoThread

namespace OpInfoPreDrill {
constexpr OpInfoField<uint8_t> kFromEntries{3279};   // drilled where the milling tool enters
constexpr OpInfoField<uint8_t> kFromGeometry{3280};  // drilled from the process geometry
constexpr OpInfoField<uint8_t> kUseOpDepth{3324};    // depth taken from the milling operation
constexpr OpInfoField<double> kDepthOffset{3325};
constexpr OpInfoField<uint8_t> kSolidDepth{3523};    // milling record: depth from the solids
}  // namespace OpInfoPreDrill
