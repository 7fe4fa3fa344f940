#pragma once
// The three pieces of a link between operations (retract, middle, approach), cut out of the
// flow's link path at its "Retract End" and "Approach Start" markers, and the small searches and
// copies over paths that the replay uses to find markers and park blocks.
#include <cstdint>

class CFeature;
class CPath;
class CPathReader;

inline constexpr const char* kMrkReparentEvt = "MRK.MachSim.ReparentEvt";

// Motion elements: types 0 to 3, 5, 12, 16 to 19, 32 to 38 and 44.
bool IsReplayMotion(int32_t type);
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
