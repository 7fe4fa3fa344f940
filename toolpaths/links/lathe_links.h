#pragma once
// Links between the operations of a flow on a lathe part. A flow may hold turning operations and
// milling operations with driven tools; each side of a link is built for its kind, and the middle
// of the link depends on the next operation's kind. Two compatible turning operations (or two
// milling operations at one spindle angle) link directly, lifting just off the part; any other
// pair goes the full way out to the clearance positions and back.
#include <cstdint>

#include "machine/interop/interop_buffer.h"
#include "platform/vecmat.h"

class CMachDef;
class CPath;
class MachRot;

// A side is milling when its operation exists and is a milling operation; a missing one counts as
// turning.
bool IsMillLinkSide(int16_t op);
// Whether the link from cur to next goes the full way: sides of different kinds always; two
// turning operations unless they link directly (same ID/OD side and cut direction, neither
// leaving nor entering off the part); two milling operations only when their spindle angles
// (third angle) differ and the machine's rotary-link mode is 1.
bool LatheLinkIsFull(int16_t cur, int16_t next, const MachRot& fromRot, const MachRot& toRot, const CMachDef& md);
// The common clearance of a direct link between two milling operations: the next operation's
// approach level carried into the current operation's frame, when it lies above the current
// one's retract level by more than the unit tolerance. False when there is none.
bool MillCommonClearance(int16_t cur, int16_t next, const StepPoint& fromPos, MachRot& fromRot,
                         const StepPoint& toPos, MachRot& toRot, double& level);
// Whether the operation has a sync point at its end (slots 0 to 2) or at its start (3 to 5).
bool OpHasEndSync(int16_t op);
bool OpHasStartSync(int16_t op);

// The middle of a link into a milling operation, into out: the end events of cur, the cross at
// the retract level to over the approach start, the start events of next, and the descent to the
// approach start. With start sync points of next the rotation turns only after them, standing
// over the approach start.
void MillLinkMiddle(int16_t cur, int16_t next, const StepPoint& retractEnd, const StepPoint& approachStart,
                    MachRot& fromRot, MachRot& toRot, bool markers, CPath& out);
