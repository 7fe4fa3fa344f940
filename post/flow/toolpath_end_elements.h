#pragma once
// Facts outside the current stepper state: the first and last motion element of an operation's
// stored toolpath, whether an element lies off the part, and whether an axis stands at its
// automatic park position.
#include <cstdint>

class CFeature;
struct OpInstID;
struct AxisStateRecord;
struct TPt3d;

// False when the operation has no stored toolpath or no motion element in it. The last element
// keeps the toolpath's direction (its start is where it starts in the toolpath).
bool FirstMotionElement(const OpInstID& op, CFeature& out);
bool LastMotionElement(const OpInstID& op, CFeature& out);
// Off the part: never during the toolpath (phase 0); the operation's end and start markers
// when the operation ends (starts) off the part; otherwise when move-attribute field 5 has
// neither bit 4 nor bit 8 set (an element without move attributes is on the part).
bool IsOffPartElement(int32_t phase, const CFeature& f);
// The machine position of the automatic park location of the record's turret group and work
// piece; the origin without one.
TPt3d ParkPositionOfState(const AxisStateRecord& rec);
// Axis i (0 to 2) of a stepper state's tool group stands at its park position.
bool AxisAtParkPosition(int32_t axis, int32_t state);
