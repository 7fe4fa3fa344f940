#pragma once
// Links inside one operation on rotary machines: from where one machine state of the operation
// ends to where the next one starts, with the rotation changing in between (one instance to the
// next, or a change of machine state). They are the links between operations made for the same
// operation on both sides, and carry no operation event: no Op End or Op Start marker, no sync,
// spindle or tool event.
//
// The machine layer asks for them through its machine-link slot (SetMachineLinkBuilder), which
// InstallLinkCalculators fills.
#include <cstdint>

#include "machine/interop/interop_services.h"
#include "platform/vecmat.h"

class CPath;
class MachRot;
class ProgItr;
struct InterpSet;

// The rotary-head link from pointA (part terms, state rotA) to pointB (rotB) of op, short or long
// by the operation's instance override, appended to out; mode is the buffers' conversion mode.
void BuildRotHeadRepositionLink(ProgItr* itr, const OpInstID& inst, const TPt3d& pointA, const TPt3d& pointB,
                                MachRot& rotA, MachRot& rotB, const InterpSet* interp, int32_t mode, CPath& out);
// The rotary-table link between the two states, at the level the rotary-table links choose for the
// operation with itself.
void BuildRotTblRepositionLink(ProgItr* itr, const OpInstID& inst, const TPt3d& pointA, const TPt3d& pointB,
                               MachRot& rotA, MachRot& rotB, int32_t mode, CPath& out);
// The machine layer's link builder: the rotary-head or rotary-table link of the request into out
// (opened by the caller). False, and nothing written, for a kind without a builder (the lathe's)
// or a request without both rotation states.
bool BuildMachineRepositionLink(const MachineLinkRequest& req, CPath& out);
