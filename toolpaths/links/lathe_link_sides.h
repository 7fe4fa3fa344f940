#pragma once
// The sides of a link on a lathe part: the retract out of a turning or a milling operation and the
// approach into one. Every move is made in the side's tool frame (Z along the spindle, X radial):
// first just off the operation (along X when turning, along Z when facing), then, for a full link,
// out to the operation's clearance point, and with the operation's events, through the clearance
// box towards where the machine goes next. Approaches are built backwards from the operation's
// start and appended reversed, so they read from the clearance into the operation.
#include <cstdint>
#include <optional>

#include "machine/interop/interop_buffer.h"
#include "platform/vecmat.h"

class CMachDef;
class CPath;
class MachRot;
class OpToolFrame;
class ProgItr;

// Link-move classes a side writes (attribute field 5): the first move off the operation is
// 12 + side, the move to the clearance 8 + side, a clearance-box move along one axis 4 + side,
// the two-axis box move the side itself (side 1 retract, 2 approach).
inline constexpr int32_t kRetractSide = 1;
inline constexpr int32_t kApproachSide = 2;

// ID/OD codes 0, 1 and 2 cut along the part's length; 3 and 4 are the two facing directions.
bool IsTurningIDOD(int32_t code);
// The ID/OD code of an operation, 0 for a missing one (without the alert).
int32_t LinkOpIDOD(int16_t op);
// The first move into the operation is a rapid: a milling operation that rapids in (or carries
// tool-axis vectors); a turning operation whose toolpath starts with a rapid.
bool OpEntryIsRapid(int16_t op);
// The tool's reach on a frame axis (ToolReach), 0 for a tool without a shape so that levels stay
// finite.
double FiniteToolReach(OpToolFrame& frame, int axis, bool positive);

// The first move off the operation, along the frame's X for a turning code and along Z for a
// facing one, to `distance` with the tool's extreme on the operation's side at it (class 12 +
// side, written even when it does not move).
void MoveOffOp(int16_t op, bool rapid, double distance, OpToolFrame& frame, StepPoint& pos, int32_t side,
               InterOpBuffer& buf);
// The clearance widened so that pos lies inside it: codes 0 and 4 widen the X level (towards
// smaller X under the X-flip), the others the Z level.
void WidenClearance(int16_t op, OpToolFrame& frame, const StepPoint& pos, double clear[3]);
// The move to the clearance (class 8 + side, rapid, written even when it does not move): along X
// for codes 0 and 4, else along Z, after widening the clearance to pos.
void MoveToClearance(int16_t op, double clear[3], OpToolFrame& frame, StepPoint& pos, int32_t side,
                     InterOpBuffer& buf);
// The moves from the clearance point round the clearance box towards target, by the machine's
// retract-axis switches: both set, one two-axis rapid to the box corner (class side); one set,
// along that axis to its level; neither, round the box as the target requires (class 4 + side),
// none when the target already lies inside it. Box moves that go nowhere are dropped.
void MoveThroughClearanceBox(StepPoint& pos, const StepPoint* target, OpToolFrame& frame, bool flip,
                             const double clear[3], const CMachDef& md, int32_t side, InterOpBuffer& buf);

// The common level of a direct link between two turning operations: of the current operation's
// retract clearance and the next one's approach clearance, the one further out on the current
// operation's side.
double LatheCommonClearance(int16_t cur, int16_t next);

// ---- Side builders ----
// Each works in a buffer on its own with the side's rotation and the markers flag. full: go out
// to the clearance point; events: the operation's end (or start) events and the clearance-box
// moves towards endPos (from startPos). A direct link's common level, when it has one, replaces
// the retract distance (turning) or level (milling).
void BuildLatheRetract(ProgItr* itr, int32_t flow, const StepPoint& fromPos, MachRot& fromRot, int16_t cs,
                       bool markers, bool full, bool events, const StepPoint* endPos,
                       std::optional<double> commonClearance, CPath& out);
void BuildMillRetract(ProgItr* itr, int32_t flow, const StepPoint& fromPos, MachRot& fromRot, bool markers, bool full,
                      bool events, const StepPoint* endPos, std::optional<double> commonClearance, CPath& out);
// Approaches are appended to out reversed. The tree is posed at toPos while they are built and
// left as it was afterwards, exceptions included.
void BuildLatheApproach(ProgItr* itr, int32_t flow, const StepPoint& toPos, MachRot& toRot, int16_t cs, bool markers,
                        bool full, bool events, const StepPoint& startPos, CPath& out);
// keepAngle: the third angle the rotation keeps up to the clearance point.
void BuildMillApproach(ProgItr* itr, int32_t flow, const StepPoint& toPos, MachRot& toRot, bool markers, bool full,
                       bool events, const StepPoint& startPos, double keepAngle, CPath& out);

// The position at the path's last (first) move: a machine move's end (start) as read, another
// move's point made a link position with rot (taken from cs into the work piece when the side is
// not milling). pos keeps its flags; false, pos unchanged, when the path holds no move.
bool FindPathEnd(CPath& path, bool isMill, int16_t cs, MachRot& rot, StepPoint& pos);
bool FindPathStart(CPath& path, bool isMill, int16_t cs, MachRot& rot, StepPoint& pos);
