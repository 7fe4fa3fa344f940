#pragma once
// The surfaced part of the slab-run tests, shared by the posting test that runs the builder
// directly and the program's Redo All run: the part (mm) is the block [-12, 12] x [-10, 10] x
// [-10, 0] with its edge at y 10, z 0 rounded with radius 4 and a dome of radius 6 about
// (-5, -2, 0); a ball of diameter 10 cuts it in slabs.
#include <cstdint>

#include "document/op_info.h"
#include "solids/bi/body_interface.h"

namespace surfacedpart {

constexpr double kHalfX = 12, kHalfY = 10, kDepth = 10, kRound = 4;
constexpr double kDomeX = -5, kDomeY = -2, kDome = 6;
constexpr double kBall = 5;  // diameter 10
constexpr double kTol = 0.05, kStepover = 2, kDepthStep = 5;
constexpr double kRetract = 20, kClearance = 25;

// The process record's fields of the slab run.
constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZField{410};
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<int32_t> kStepoverMode{461};
constexpr OpInfoField<double> kStepoverField{465};
constexpr OpInfoField<double> kCutAngle{481};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<double> kDepthStepField{3244};
constexpr OpInfoField<int32_t> kOutputMode{3300};
constexpr OpInfoField<double> kSegmentTolerance{3304};
constexpr OpInfoField<int32_t> kCutMethod{3336};
constexpr OpInfoField<int32_t> kLinkType{3360};
constexpr OpInfoField<uint8_t> kLimitToBox{3372};
constexpr OpInfoField<uint8_t> kExtendByBox{3373};

// The process record with the run's top at topZ (mm), its lengths in part units of u per mm.
inline trOpInfo SurfaceInfo(double topZ, double u = 1) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(kSurfaceKind, 0);
  info.set(kRetractLevel, kRetract * u);
  info.set(kClearanceLevel, kClearance * u);
  info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
  info.set(OpInfoSurface::kFeed, 600.0);
  info.set(OpInfoSurface::kEntryFeed, 200.0);
  // The run's own tolerances: the drive faces', the stock's, the fixtures' and the check faces'.
  info.set(OpInfoSurface::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoSurface::kOwnTolerance, kTol * u);
  for (int32_t at : {3276, 3284, 3292}) info.set(OpInfoField<double>{at}, kTol * u);
  info.set(kTopZField, topZ * u);
  info.set(kFloorZ, -kDepth / 2 * u);
  info.set(kStepoverMode, int32_t(0));
  info.set(kStepoverField, kStepover * u);
  info.set(kCutAngle, 0.0);
  info.set(kZigZag, uint8_t(1));
  info.set(kLinkType, int32_t(0));  // zig-zag ends joined by retract links
  info.set(kDepthStepField, kDepthStep * u);
  info.set(kCutMethod, int32_t(0));  // slabs
  // The passes' curves as segments, their chords to a tenth of the run's tolerance so that they
  // take little of the margin the faces' tessellation leaves.
  info.set(kOutputMode, int32_t(1));
  info.set(kSegmentTolerance, kTol / 10 * u);
  info.set(kLimitToBox, uint8_t(1));  // the passes end at the stock box's sides
  info.set(kExtendByBox, uint8_t(0));
  return info;
}

// The part's body in the modeller (metres); 0 when a step of the modeller failed or the block
// did not have exactly one edge to round.
inline CBiId SurfacedPartBody() {
  const double m = 0.001;
  const CBiId block = BiPrimitiveBlock({-kHalfX * m, -kHalfY * m, -kDepth * m}, {kHalfX * m, kHalfY * m, 0});
  if (uint64_t(block) == 0) return CBiId{};
  int picked = 0;
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.minpnt.y > (kHalfY - 1e-3) * m && b.maxpnt.z > -1e-9 && b.minpnt.z > -1e-9) {
      e.select();
      ++picked;
    }
  }
  if (picked != 1) return CBiId{};
  const CBiId rounded = BiRound(block, kRound * m);
  const CBiId dome = BiPrimitiveSphere({kDomeX * m, kDomeY * m, 0}, kDome * m);
  if (uint64_t(rounded) == 0 || uint64_t(dome) == 0) return CBiId{};
  return BiBoolean(rounded, dome, kBiUnion);
}

}  // namespace surfacedpart
