#pragma once
// What plug-ins do with the part's coordinate systems: create them, set their matrices, names,
// work fixture offsets and work pieces, choose the current, operation and path CS, find a CS
// that matches another on a work piece; the matrix arithmetic on the 12-double form; and the
// mapping of points between a CS and the screen. Declared for plug-ins in plugins/api/qv_plugin.h.
//
// A plug-in's matrix is 12 doubles, the three rows of a 3 x 4 transform; points and directions
// are three doubles (x, y, z).
#include <cstdint>

#include "platform/vecmat.h"

// The shell's part of qv_UpdateCSWindow, filled by app/ at start-up. Unset: nothing drawn.
struct ApiCSHooks {
  void (*drawCSWGLabel)(bool workgroup, bool onlyWhenNeeded, bool viewSet) = nullptr;
};
void SetApiCSHooks(const ApiCSHooks& hooks);
const ApiCSHooks& GetApiCSHooks();

// The plug-in's 12 doubles as a matrix, marked with the classification code the library is
// handed (7 a general transform, 5 one to be normalised) and then classified.
trMatrix ApiMatrixIn(const double* m12, int16_t code = 7);
void ApiMatrixOut(const trMatrix& m, double* m12);

extern "C" {
int32_t qv_NewCS(int32_t* cs);
int32_t qv_SetCS(int32_t cs, const double* m12);
int32_t qv_ModifyCS(int32_t cs, const double* m12);
int32_t qv_IsCSModifiable(int32_t cs);
int32_t qv_SetCSName(int32_t cs, const char* name);
int32_t qv_SetCSWFO(int32_t cs, int32_t wfo);
int32_t qv_SetCSWP(int32_t cs, int32_t wp);
int32_t qv_SetCurCS(int32_t cs);
int32_t qv_SetCurOpCS(int32_t cs);
int32_t qv_SetCurPathCS(int32_t cs);
int32_t qv_MatchCS(int32_t cs, int32_t wp, int32_t* match);
int32_t qv_UpdateCSWindow(void);

int32_t qv_IdentityMatrix(double* m12);
int32_t qv_TranslationMatrix(double* m12, const double* v3);
int32_t qv_ScalingMatrix(double* m12, double s);
int32_t qv_RotationMatrix(double* m12, const double* axis3, double angle);
int32_t qv_MatrixFromAxes(double* m12, const double* a1, const double* a2, const double* a3);
int32_t qv_InvertMatrix(double* m12);
int32_t qv_MultiplyMatrix(double* dst12, const double* src12);
int32_t qv_NormalizeMatrix(double* m12);
int32_t qv_TransformPos(const double* m12, double* p3);
int32_t qv_TransformVec(const double* m12, double* v3);

int32_t qv_MapMV(int32_t cs, const double* model3, double* screen3);
int32_t qv_MapVM(int32_t cs, const double* screen2, double depth, double* model3);
}
