#pragma once
// Operations linked as parent and children, and the transfer coordinate systems of an operation
// or process, kept as named entries of their keyed custom data stores: "TpTrans_Relation" (one
// int32: the relation id for a parent, minus it for a child, 0 none) and "QV_TptransOpCS"
// (version 1, 20 bytes: version, source CS, second value, new CS, fourth value; version 2, 24
// bytes: the same, a flag byte and three zero bytes). Readers take both versions; writers write
// version 2. The walks see the visible operations only. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
int32_t qv_GetOpRelationData(int32_t op, int32_t* kind, int32_t* id);
// Kind 1 parent, 2 child, any other none.
int32_t qv_SetOpRelationData(int32_t op, int32_t kind, int32_t id);
// The relation id; -2 without that role; -1 when the entry cannot be read.
int32_t qv_IsParentOp(int32_t op);
int32_t qv_IsChildOp(int32_t op);
int32_t qv_FindParentOp(int32_t op, int32_t* parent);
// Counts every child and lists as many as capacity holds.
int32_t qv_FindChildOps(int32_t op, int32_t* list, int32_t capacity, int32_t* count);
int32_t qv_GetNewRelationId();

int32_t qv_TpTrans_GetCustomOpDataCS(int32_t op, int32_t* source, int32_t* second, int32_t* newCS,
                                     int32_t* fourth, uint8_t* flag);
int32_t qv_TpTrans_GetOriginalOpCS(int32_t op, int32_t* source);
int32_t qv_TpTrans_GetNewOpCS(int32_t op, int32_t* newCS);
int32_t qv_TpTrans_OpHasCustomDataCS(int32_t op, uint8_t* has);
int32_t qv_TpTrans_SetCustomOpDataCS(int32_t op, const int32_t* source, const int32_t* second,
                                     const int32_t* newCS, const int32_t* fourth, const uint8_t* flag);
int32_t qv_TpTrans_RemoveCustomOpDataCS(int32_t op);
int32_t qv_TpTrans_RemoveCustomProcDataCS(int32_t process);
int32_t qv_TpTrans_CopyCustomOpDataToProcCS(int32_t op, int32_t process);
}

// For the regeneration walk and the operation list: the parent of op, or op itself when it has
// none; whether op is a child or a parent.
int32_t ParentOpOrSelf(int32_t op);
bool OpIsChild(int32_t op);
bool OpIsParent(int32_t op);
