#pragma once
// What plug-ins read of the part's coordinate systems: the current ones, the CS list, matrices
// to the world frame and to the work piece, names, axis labels, work pieces, work fixture
// offsets, attribute lists, the turning CS of a work piece and the rotary angles that bring the
// machine to a CS. They only read; none alerts. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

// Writes text (a counted string) into out as a C string of at most 255 characters and a NUL.
void CountedToCString(const unsigned char* text, char* out);

// The first tool from 1 to 999 in use (status 2) in turret group tg whose tool type is 0 (a
// mill tool); 0 when there is none.
int32_t FirstMillToolOfTurretGroup(int32_t tg);

extern "C" {
int32_t qv_GetCurCS(int16_t* cs);
int32_t qv_GetCurOpCS(int16_t* cs);
int32_t qv_GetCurPathCS(int16_t* cs);
int32_t qv_GetCurWG(int32_t* workgroup);
int32_t qv_GetCurrentOpWP(int32_t* workPiece);
int32_t qv_GetCSCount(int32_t* count);
int32_t qv_GetCSNumber(int32_t i, int16_t* cs);
int32_t qv_GetCS(int16_t cs, double* matrix12);
int32_t qv_GetCSEx(int16_t cs, int32_t workpieceFlag, double* matrix12);
int32_t qv_GetCSLocalWP(int16_t cs, double* matrix12);
int32_t qv_GetCSName(int16_t cs, char* name256);
int32_t qv_GetCSAxisStr(char* text256, int16_t cs, int32_t axis, int32_t longForm);
int32_t qv_GetCSAxisStrEx(char* text256, int16_t cs, int32_t axis, int32_t longForm, int32_t* extra);
int32_t qv_GetCSWP(int16_t cs, int32_t* workPiece);
int32_t qv_GetCSWFO(int16_t cs, int32_t* offset);
int32_t qv_GetCSAttList(int16_t cs, void** list);
int32_t qv_FindTurningCS(int32_t workPiece, int16_t* cs);
int32_t qv_GetCSRotAngles(int16_t cs, double* angles3, int32_t workPiece, int32_t turretGroup, int32_t tool);
}
