#pragma once
// Operation queries by number that the rest of the system asks: record head fields, information
// record fields, feeds and spindle-speed rules, offsets, the cylindrical interpolation radius and
// the support values of operation creation. Each reads a copy of the record; a number without an
// operation answers the neutral value given beside the query (and the queries that alert say so).
#include "document/op_info.h"

#include <cstdint>

struct OpRecord;

// The stored bytes of op's record (head first); null for a missing operation. Valid until the
// next slot allocation.
uint8_t* OpStoredRecordBytes(int16_t op);
// A raw copy of op's information record (no normalising); false for a missing operation.
bool ReadRawOpInfo(int16_t op, trOpInfo& info);
// op's information record as stored (no normalising), read in place for the questions asked at
// every posted step; null for a missing operation. Valid until the next slot allocation.
const trOpInfo* StoredOpInfo(int16_t op);

// ---- Record head --------------------------------------------------------------------------------
bool OpHasFlags(int16_t op, int32_t mask);  // false for a missing operation
// The record as other subsystems may see it: the attribute set -1, the known-attribute mask 0 and
// the information record normalised for the operation's tool. Unlike GetOpRecord(op, out), which
// copies the stored record as it is for the process groups. False (out zeroed) for a missing
// operation.
bool GetOpRecord(OpRecord* out, int16_t op);

// ---- Information record fields ------------------------------------------------------------------
int32_t GetMOpType(int16_t op);  // the operation kind; 5 for a missing operation
int32_t GetLOpType(int16_t op);
// Clearance values of types 0 to 5; 0.0 for a missing operation or another type.
double GetOpClearance(int16_t op, int32_t type);
double GetOpClearance0(int16_t op);
double GetOpClearance1(int16_t op);
double GetOpClearance2(int16_t op);
double GetOpClearance3(int16_t op);
double GetOpClearance4(int16_t op);
double GetOpClearance5(int16_t op);
int16_t GetLOpClearanceRef(int16_t op);  // -1 unless lathe
uint8_t GetLOpChainFlag(int16_t op);     // 0 unless lathe
int32_t GetOpNumCuts(int16_t op);        // 1 for a missing operation
double GetOpRadiusLessStep(int16_t op);  // -1 for a missing operation
double GetOpDiameterStep(int16_t op);    // -1 for a missing operation

// "GetOpCRCOffset: Bad op status" and false for a missing operation.
bool GetOpCRCFlag(int16_t op);

// ---- Spindle and feeds --------------------------------------------------------------------------
// The spindle direction of a record with tool in work piece wp: a lathe contour or rough record
// with its own direction set answers it; otherwise the tool's direction for the record's side.
int32_t InfoSpindleDir(const trOpInfo& info, int32_t tool, int32_t wp);
// The thread values of a record for its tool in work piece wp, by which a thread move is swept:
// the lead, the axial advance per spindle turn (a lathe thread record's pitch times its number of
// starts, at least one; 0 for every other record, whose moves then sweep as feeds), and the
// turning sense, the spindle direction of InfoSpindleDir (0 forward, 1 reverse; off counts as
// forward).
double InfoThreadLead(const trOpInfo& info);
int32_t InfoThreadSense(const trOpInfo& info, int32_t tool, int32_t wp);
bool IsOpFeedPerRev(int16_t op);
bool GetOpUseCSS(int16_t op);
double GetOpMaxRPM(int16_t op);
double GetOpSUPM(int16_t op);

// ---- Coordinate systems, tolerance ----------------------------------------------------------------
bool OpHasSpecialCSUse(int16_t op);
// The radius at which a cylindrically interpolated operation cuts, computed from its first motion
// point once and kept in the record; 0 for an operation that does not interpolate.
double GetOpCylInterpRadius(int16_t op);
// The tolerance splines (feature type 16) of a mill surface operation are cut to; the part's
// machining tolerance for anything else.
double GetOpMachiningTol(int16_t op, int32_t featureType);

// ---- Support for operation creation -------------------------------------------------------------
int32_t GetDefaultOpFlags();
int32_t GetOpCreationItemIndex();  // -1 outside a creation walk over selection items
int16_t FirstFreeOpNumber();        // -1 when every number is in use
int32_t NewOpSyncID();
