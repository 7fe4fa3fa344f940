#pragma once
// Single-field setters of operation records and the getters they and operation creation read.
//
// The contract setters look the operation up (nothing for a missing one), test their guard,
// compare the value with the stored one (equal: nothing at all), make the slot private under a
// copy-on-write undo kind, write the field and report the change (data changed, part changed,
// dirty kind 4, event 5). Callers re-read the slot afterwards: it may have moved.
#include "document/op_info.h"
#include "geometry/georef.h"
#include "pathdata/steppers/mach_tree.h"

#include <cstdint>
#include <string>
#include <vector>

// The 28-byte reference of one process geometry item, kept in every operation record head (a
// file format): kind 0 none, 1 wireframe shape, 2 solid profile.
struct CProcGeoID {
  int32_t kind = 0;
  GeoRef geo{0, 0};           // kind 1: the shape's first entity
  int32_t profile_index = 0;  // kind 2: the profile path's index in the profiler's list
  int32_t profile_value = 0;  // kind 2: the value the profiler keeps with that path
  int64_t entity = 0;         // kind 2: the solid entity the profile was cut from
  bool operator==(const CProcGeoID&) const = default;
};
void EncodeProcessRef(const CProcGeoID& r, uint8_t* out28);
CProcGeoID DecodeProcessRef(const uint8_t* in28);
// Exactly equal as the setter compares: kinds equal and kind 1 the entity reference, kind 2 the
// profile index, kind 0 nothing more; other kinds never.
bool ProcessRefsEqual(const CProcGeoID& a, const CProcGeoID& b);
CProcGeoID GetOpProcessRef(int16_t op);

void SetOpProcessRef(int16_t op, const CProcGeoID& ref);
void SetOpProcessMatchID(int16_t op, int32_t id);
int32_t GetOpProcessMatchID(int16_t op);
void SetOpWorkgroup(int16_t op, int16_t wg);
void SetOpCS(int16_t op, int16_t cs);
void SetOpAltCS(int16_t op, int16_t cs);
int16_t GetOpCS(int16_t op);
int16_t GetOpAltCS(int16_t op);
int16_t GetOpWorkgroup(int16_t op);
void SetOpFlags(int16_t op, int32_t flags);
int32_t GetOpFlags(int16_t op);  // lock flags, 0 for a missing operation
// The same int32 at byte 46 of the operation record under the plug-in interface's name.
inline int32_t GetOpHeadWord(int16_t op) { return GetOpFlags(op); }
inline void SetOpHeadWord(int16_t op, int32_t word) { SetOpFlags(op, word); }
void SetOpAttrSet(int16_t op, int32_t set);
int32_t GetOpAttrSet(int16_t op);
void SetOpRotHint(int16_t op, const uint8_t* hint42);
// Status 0 alerts "GetOpRotHint: Bad op status"; status 0 and lathe records give the fixed hint.
void GetOpRotHint(int16_t op, uint8_t* hint42);
void SetOpMachineType(int16_t op, int32_t type);
void SetMOpType(int16_t op, int32_t kind);
void SetLOpType(int16_t op, int32_t kind);
void SetOpInterOpFlag(int16_t op, uint8_t flag);
// The flag byte at 13 of the information record: 1 for any non-zero value.
inline void SetOpInfoFlag13(int16_t op, int32_t on) { SetOpInterOpFlag(op, on != 0 ? 1 : 0); }
void SetOpToolSide(int16_t op, uint8_t side);
void SetOpCompFlag(int16_t op, bool on);
// Effective offset numbers: without the matching lock bit the tool's own number is taken off.
void SetOpCRCOffset(int16_t op, int32_t offset);
void SetOpTLOffset(int16_t op, int32_t offset);
int32_t GetOpCRCOffset(int16_t op);
int32_t GetOpTLOffset(int16_t op);
void SetOpClearance(int16_t op, int32_t kind, double value);  // kinds 0..5
// The position of a lathe operation's start in the operation timeline, as the automatic
// clearances last computed it (the views are told when it changes); nothing for other records.
void SetOpOrderPos(int16_t op, int16_t pos);
void SetOpUseSpindleRPM(int16_t op, bool on);
void ClearOpSyncs(int16_t op);
void SetLOpClearanceRef(int16_t op, int16_t ref);
void SetLOpStrokeSync(int16_t op, bool on);
void SetOpStrokeSyncOptA(int16_t op, int32_t v);
void SetOpStrokeSyncOptB(int16_t op, int32_t v);
void SetOpStrokeSyncValue(int16_t op, double v);
void SetLOpAutoClearance(int16_t op, bool on);
void SetOpSpindleDir(int16_t op, int32_t direction);
void SetOpRadiusLessStep(int16_t op, double value);
void SetOpDiameterStep(int16_t op, double value);

// Outside the contract.
void SetOpLock(int16_t op, int32_t bit, bool on);
// The lock flags as a mask: true when any bit of mask is set (false for a missing operation);
// the setter sets or clears every bit of mask, each through SetOpLock so that the length (16)
// and compensation (2048) offsets follow their locks.
bool GetOpLockBits(int16_t op, int32_t mask);
void SetOpLockBits(int16_t op, int32_t mask, bool on);
void SetOpSync(int16_t op, int32_t channel, int32_t number);
void RecalcMaxOpSync();

// Getters. Status 0: the alert named in each and the neutral value.
int32_t GetOpSync(int16_t op, int32_t channel);   // "GetOpSync: Bad op status", 0
bool GetOpStrokeSync(int16_t op);                 // "GetOpStrokeSync: Bad op status"
int32_t GetOpStrokeSyncOptA(int16_t op);
int32_t GetOpStrokeSyncOptB(int16_t op);
double GetOpStrokeSyncValue(int16_t op);
bool GetOpUseSpindleRPM(int16_t op);              // "GetOpUseSpindleRPM: Bad op status", false
std::string GetOperationTypeName(int16_t op);
bool InfoTurnsNegSide(const trOpInfo& info);
// Whether the record's cut side (InfoTurnsNegSide) agrees with the lathe tool's cut X+ side:
// false for tool numbers below 1, records other than lathe records and lathe kinds 3 and 4.
bool IsOpCutXPlusAgreed(const trOpInfo& info, int32_t tool);
bool OpTurnsNegSide(int16_t op);
bool IsOpToolCutDirMatch(int16_t op);
// The record form: false for a tool <= 0, a record that is not lathe and lathe kinds 3 and 4;
// else whether the record's negative side agrees with the side the tool cuts from.
bool InfoToolCutDirMatch(const trOpInfo& info, int32_t tool);

// Stamps the part version and the generator's version text into a mill record (kinds 0 to 4)
// before it is stored; other records are left alone.
void StampOpEngineVersion(trOpInfo& info);
void StampOpsEngineVersion(const std::vector<int16_t>& ops);
// In place, no flags, no events: false when there is no such operation.
bool SetOpInterOpOverrides(int16_t op, const uint8_t* overrides44);
bool SetOpIntraOpOverrides(int16_t op, const uint8_t* overrides44);
bool SetLOpFlagWord(int16_t op, int32_t value);
void SetOpFlow(int16_t op, int32_t flow);
void MarkOpPathChanged(int16_t op);
void SetOpInfoBit(int16_t op, int32_t bit);
void ClearOpInfoBit(int16_t op, int32_t bit);
bool TestOpInfoBit(int16_t op, int32_t bit);
void SetInfoBindingBlock(trOpInfo& info, const uint8_t* block2617);

// Record forms of the step setters: the step values kept as fractions of the tool diameter.
void SetInfoRadiusLessStep(int32_t tool, trOpInfo& info, double x);
void SetInfoDiameterStep(int32_t tool, trOpInfo& info, double x);

// Gives the operation at from the number to: whatever was at to is deleted; the tile flags,
// the current operation and the entry move with it.
void MoveOp(int16_t from, int16_t to);
