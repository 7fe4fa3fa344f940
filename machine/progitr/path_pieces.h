#pragma once
// The three pieces of a link between operations (retract, middle, approach), cut out of the
// flow's link path at its "Retract End" and "Approach Start" markers, and the small searches and
// copies over paths that the replay uses to find markers and park blocks.
#include <cstdint>

class CFeature;
class CPath;
class CPathReader;

inline constexpr const char* kMrkReparentEvt = "MRK.MachSim.ReparentEvt";

// Motion elements: types 0 to 3, 5, 12, 16 to 19, 32 to 38 and 44. Asked several times at every
// step of the replay, so answered in place by one bit of a mask.
inline bool IsReplayMotion(int32_t type) {
  constexpr uint64_t kMotion = 0xFull | (1ull << 5) | (1ull << 12) | (0xFull << 16) | (0x7Full << 32) | (1ull << 44);
  return type >= 0 && type < 64 && ((kMotion >> type) & 1) != 0;
}
// Park elements: INIT AXIS STATE, INIT NODE POS and the "MRK.PI.ParkLoc" marker.
bool IsParkFeature(const CFeature& f);

// Each answers false and does nothing when either path is not open.
bool CopyRetractPiece(CPath& link, CPath& working);
bool CopyMiddlePiece(CPath& link, bool noRetract, CPath& working);
bool CopyApproachPiece(CPath& link, bool noRetract, CPath& working);

// From the reader's current position; the index found or -1.
int32_t FindMarker(CPathReader& reader, const char* name);
int32_t FindAfterRetractEnd(CPathReader& reader, bool noRetract);

// From the reader's current position to its end.
void CopyNonMotion(CPathReader& reader, CPath& path);
void CopyParkBlock(CPathReader& reader, CPath& path);
