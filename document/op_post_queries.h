#pragma once
// Operation queries the posting run reads from the operation table.
#include <cstdint>

struct trOpInfo;

// The info record of an operation in use; false, and a zeroed record, for an operation number
// that names none.
bool ActiveOpInfo(int16_t op, trOpInfo& info);

// The 32-bit ID/OD code of an operation (4 is the back side); "GetOpIDOD: Bad op status" and 0
// for a missing operation.
int32_t GetOpIDOD(int16_t op);
// The drill cycle type: a five-axis drilling block's integer "CycleType", else the cycle of a
// drilling record; 0 for other operations.
int32_t GetOpDrillCycleType(int16_t op);
// A drilling operation (mill kind 0, lathe kind 3) whose cycle type is not 12, 13 or 15.
bool IsStandardDrillOp(int16_t op);
// The operation carries the five-axis drilling block.
bool IsFiveAxisDrillOp(int16_t op);
// The named parameter of the operation's custom data (the name matched without regard to case):
// an integer field (type 4, four bytes) or a real one (type 8, eight bytes) lying wholly inside
// the block. False, out untouched, when the operation has no block or no such parameter.
bool GetOpCustomParam(int16_t op, const char* name, int32_t* out);
bool GetOpCustomParam(int16_t op, const char* name, double* out);
// Not built yet (docs/pending.md): the lathe cycle test answers false.
bool OpUsesLatheCycle(int16_t op);
// A lathe operation that cuts the part off: a contour (kind 0) or the grooving custom type
// "Marsk_Groove_7475" with its cut-off byte set, else the custom value "IsCutOff".
bool IsCutOff(int16_t op);
