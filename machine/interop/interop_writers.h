#pragma once
// The writers of the moves between operations: the named marker events that frame a link, the
// interpolation markers, the operations' sync points, the retract, link and approach moves, and
// the plain, rotary and interpolation links that join two machine states. Also the pending-event
// record of an operation change (InterOpEvents).
#include <cstdint>

#include "machine/interop/interop_buffer.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
class MachRot;
class PathBuffer;
class ProgItr;
struct InterpSet;

// Marker names: a format read back by posting and simulation.
inline constexpr const char* kMrkPolarOn = "MRK.PI.PolarInterpOn";
inline constexpr const char* kMrkPolarOff = "MRK.PI.PolarInterpOff";
inline constexpr const char* kMrkCylOn = "MRK.PI.CylInterpOn";
inline constexpr const char* kMrkCylOff = "MRK.PI.CylInterpOff";
inline constexpr const char* kMrkApproachStart = "MRK.PI.InterOp Approach Start";
inline constexpr const char* kMrkRetractEnd = "MRK.PI.InterOp Retract End";
inline constexpr const char* kMrkOpEnd = "MRK.PI.InterOp Op End";
inline constexpr const char* kMrkOpStart = "MRK.PI.InterOp Op Start";
inline constexpr const char* kMrkLastSynchPos = "MRK.PI.InterOp Last Synch Pos";
inline constexpr const char* kMrkAxisSetChange = "MRK.PI.InterOp AxisSet Change";
inline constexpr const char* kMrkOpSwitch = "MRK.PI.InterOp Op Switch";
inline constexpr const char* kMrkFirstSynchPos = "MRK.PI.InterOp First Synch Pos";
inline constexpr const char* kMrkFirstClear = "MRK.PI.InterOp First Clear";
inline constexpr const char* kMrkLastClear = "MRK.PI.InterOp Last Clear";
inline constexpr const char* kMrkParkLoc = "MRK.PI.ParkLoc";

// Move codes of attribute field 5.
enum : int32_t { kMoveLink = 7, kMoveApproachLong = 10, kMoveRetract = 13, kMoveApproach = 14 };
// Control code of a sync point.
inline constexpr int32_t kSyncPointCT = 9;

// ---- Markers ----
bool WriteMarkerEvent(PathBuffer& buf, const char* name);
// Polar first, then cylindrical; false (nothing written) for an operation with neither.
bool WriteInterpOn(int16_t op, PathBuffer& buf);
bool WriteInterpOff(int16_t op, PathBuffer& buf);
bool WriteApproachStart(PathBuffer& buf);
bool WriteRetractEnd(PathBuffer& buf);
// Only when the buffer's event flag is set.
bool WriteOpEndMarker(PathBuffer& buf);
bool WriteOpStartMarker(PathBuffer& buf);
bool WriteFirstClearMarker(PathBuffer& buf);
bool WriteLastClearMarker(PathBuffer& buf);
bool IsOpEndMarker(const CFeature& f);
bool IsOpStartMarker(const CFeature& f);

// ---- Sync points ----
// A CTOOL of code 9 at (0, 0, 0): sync id (int32 at 42), value (int32 at 46), output flag (byte
// 50), start-side flag (byte 51), -1.0 (double at 52).
CFeature& MakeSyncPointFeature(int32_t syncId, int32_t value, bool startSide, bool output, CFeature& out);
// Appends the operation's sync point of that kind (0 to 5) when it has one; true when written.
// The output flag is cleared by "NoEndSyncOutput" (kind 0) and "NoStartSyncOutput" (kind 5).
bool WriteOpSyncPoint(int16_t op, int32_t kind, CPath& path);
// The same through a buffer, in order with what the buffer holds.
bool WriteOpSyncPoint(int16_t op, int32_t kind, PathBuffer& buf);
// The sync-point element of that kind of the operation; false (out untouched) when it has none.
bool MakeOpSyncPoint(int16_t op, int32_t kind, CFeature& out);
void WriteOpEndSyncs(int16_t op, CPath& path);    // kinds 0, 1
void WriteOpStartSyncs(int16_t op, CPath& path);  // kinds 4, 5

// ---- Motion tests ----
bool IsMotionOrParkLoc(const CFeature& f);
// True for op < 1 or a toolpath with no motion or park-location element.
bool OpHasNoMotion(int16_t op);

// ---- Moves (LINE, or RAPID for kind 1; move code in attribute field 5) ----
void WriteRetract13(int32_t kind, const TPt3d& from, double height, PathBuffer& buf);
void WriteLink7(int32_t kind, const TPt3d& from, const TPt3d& target, PathBuffer& buf);
void WriteApproach14(int32_t kind, double height, const TPt3d& to, PathBuffer& buf);
// The approach into an operation (code 14) into buf. The post finds where an operation's
// approach lies by that element, so it stays an element of its own even when the operation
// starts at the approach height and the move has no length: a buffer that merges without
// comparing attributes (markers off) would otherwise let the neighbouring move swallow it. Such
// a move without length is written as a RAPID: it moves nothing and is due no feed.
void AddApproachMove(const CFeature& move, PathBuffer& buf);
// The retract out of an operation to height (none: the operation's end height, nothing when
// its toolpath carries tool axes), then WriteInterpOff.
void WriteOpEnd(int16_t op, const TPt3d& end, const double* height, PathBuffer& buf);
// WriteInterpOn, then the approach from height (none: GetOpPartZeroZ, nothing when the
// toolpath carries tool axes) down to start; a RAPID for tool-axis paths and rapid-in operations.
void WriteOpStart(int16_t op, const double* height, const TPt3d& start, PathBuffer& buf);
// A code-10 RAPID from first down to second (none: GetOpPartZeroZ, or start.z for tool-axis
// paths), then WriteOpStart from second.
void WriteOpStartLong(int16_t op, double first, const double* second, const TPt3d& start, PathBuffer& buf);
void WriteAxisMove(const StepPoint& from, const StepPoint& to, InterOpBuffer& buf, int32_t code,
                   int32_t axes, bool rapid);

// ---- Links between two machine states (the buffer's state is the previous piece's) ----
void WritePlainLink(int32_t kind, const TPt3d& from, const TPt3d& to, PathBuffer& buf, TPt3d& out);
void WriteRotaryLink(const TPt3d& from, const TPt3d& to, MachRot& next, const InterpSet* interp,
                     InterOpBuffer& buf, TPt3d& out);
void WriteInterpLink(int16_t op, const TPt3d& from, const TPt3d& to, double value, MachRot& next,
                     const InterpSet* interp, InterOpBuffer& buf, TPt3d& out, int32_t kind);
// The mask of the axes an interpolation set leaves free on a multi-flow machine: X|Y|Z minus its
// linear axes; 0 on a single-flow machine.
int32_t InterpSetAxisMask(const InterpSet* interp);

// ---- Pending events of an operation change ----
struct InterOpEvents {
  int16_t from_op = 0;
  int16_t to_op = 0;
  bool pending[8] = {};

  void Init(ProgItr* itr, int32_t flow);
  // Events 1 to 6; each is written at most once.
  void Emit(int32_t k, CPath& path);
  void EmitRange(int32_t first, int32_t last, CPath& path);
};
