#pragma once
/* What the surfacing host and the surfacing engine module ("ToolpathCore.so") exchange: the
 * cut request, the cuts, the host's cut item, the status codes, and the fourteen entry points
 * in the order the host resolves them. Plain C with fixed-width types, little-endian, 64-bit
 * pointers: the module is built on its own and reads and writes these records in place.
 *
 * A module source defines KV_TOOLPATH_CORE_MODULE before including this header; the entry
 * points are then declared with C linkage and default visibility, so the compiler checks its
 * definitions against the signatures the host calls through.
 */
#include <stddef.h>
#include <stdint.h>

#include "solids/bi/tessel_chain.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The request for one face and one cutting plane, or a batch of parallel planes. The module
 * reads it and writes nothing into it. */
typedef struct VSCutRequest {
  int32_t faceClass;      /* 1, 2 or 3 (class 5 is sent as 2) */
  int32_t sampleCount;    /* odd: points on the cutter's circle */
  double planePoint[3];   /* a point of the first plane, z 0 */
  double planeNormal[3];  /* unit, z 0 */
  double cutterRadius;    /* enlarged by the face class's allowance */
  double cornerRadius;    /* enlarged by the same allowance */
  double radiusDiff;      /* cutterRadius - cornerRadius */
  double tolerance;       /* chordal tolerance of the face class */
  int32_t curveFlag;
  int32_t axisFlag;
  int32_t sideA;          /* set by the host: machine the first side */
  int32_t sideB;          /* set by the host: machine the second side */
  int32_t planeCount;     /* 1 to 10 */
  int32_t constantSpacing;
  const double* spacings; /* null for one plane */
  int32_t floorFlag;
  int32_t reserved1;
  double floorOffset;
  int32_t secondFlag;
  int32_t reserved2;
  double secondOffset;
} VSCutRequest;

/* One cut in the plane: positions u from the plane point along d = (-n.y, n.x, 0), heights z
 * of the operation's CS. Normals: the component along d, the upward one, the one across. */
typedef struct VSCut {
  int32_t face;   /* the host overwrites it with the face's index in its list */
  uint32_t attr;  /* copied into the toolpath element's attribute word */
  double u0, z0;
  double u1, z1;
  float n0[3];    /* at the start */
  float n1[3];    /* at the end */
} VSCut;

/* A stored cut with the live part [t0, t1] of its chord. */
typedef struct VSCutItem {
  VSCut cut;
  double t0;
  double t1;
} VSCutItem;

/* Status codes of the solid-machining code (16-bit, 0 success). */
enum {
  kVSOk = 0,
  kVSNoProcess = -5251,
  kVSToolMissing = -5253,
  kVSNoFaces = -5255,
  kVSStopped = -5256,
  kVSNoMemory = -5262,
  kVSCannotGrow = -5263,
  kVSNoCuts = -5265,  /* tessellation failed, or no motion */
  kVSFaceUnclassed = -5272,
  kVSDipBridged = -5277
};

/* The entry points, in the order the host resolves them. A count and cut-array place is one
 * int32 and one pointer for a single plane, and an array of planeCount of each for a batch.
 * Cut arrays belong to the module until VS_free_cuts. */
typedef void (*VS_free_cuts_Proc)(VSCut* cuts);
typedef int16_t (*VS_get_cuts_Proc)(const VSCutRequest* request, SBiTesselEntry* tessel,
                                    int32_t* counts, VSCut** cuts);
typedef int32_t (*OpenTesselFile_Proc)(const char* path);
typedef void (*CloseTesselFile_Proc)(void);
typedef void (*WriteTesselToFile_Proc)(SBiTesselEntry* tessel);
/* work: 24 bytes of the caller's; normal: the unit plane normal (x, y, z); sideFlag 1 for a
 * face whose face flag is 0. */
typedef void (*HS_OffsetSurf_Proc)(void* work, const double* normal, double distance,
                                   double radiusDiff, SBiTesselEntry* tessel, int32_t sideFlag);
typedef void (*HS_CheckSurfSide_Proc)(int32_t reserved, SBiTesselEntry* tessel, int32_t* sideA,
                                      int32_t* sideB);
typedef void (*ldDumpString_Proc)(const char* text);
typedef VS_get_cuts_Proc VS_get_cuts_bull_Proc;
typedef const char* (*VS_GetVersion_Proc)(int32_t reserved);
typedef void (*HS_FreeTubesFromTessel_Proc)(SBiTesselEntry* tessel);
typedef void (*HS_FreeOffsetSurf_Proc)(SBiTesselEntry* tessel);
typedef void (*ldSetColor_Proc)(int32_t color);
typedef void (*ldDumpPoint_Proc)(const double* point);

/* Two entries beyond the table, resolved by name where the module has them: the cuts of the
 * request (ball and bull-nose forms) that may reach into the stretch range[0] < u < range[1] of
 * every plane, and no others needed there: each is one of the whole line's cuts, unchanged and
 * in the same order, so that the host's clip to that stretch gives the same list either way. A
 * host whose module lacks them asks for the whole line and clips. */
typedef int16_t (*VS_get_cuts_in_range_Proc)(const VSCutRequest* request, SBiTesselEntry* tessel,
                                             const double* range, int32_t* counts, VSCut** cuts);
#define KV_TOOLPATH_CORE_RANGE_ENTRY "VS_get_cuts_in_range"
#define KV_TOOLPATH_CORE_RANGE_BULL_ENTRY "VS_get_cuts_bull_in_range"

#define KV_TOOLPATH_CORE_ENTRY_COUNT 14
/* The entry names in resolving order: entry i of ToolpathCoreEntries. */
#define KV_TOOLPATH_CORE_ENTRY_NAMES                                                         \
  {"VS_free_cuts",     "VS_get_cuts",      "OpenTesselFile",         "CloseTesselFile",     \
   "WriteTesselToFile", "HS_OffsetSurf",   "HS_CheckSurfSide",       "ldDumpString",        \
   "VS_get_cuts_bull", "VS_GetVersion",    "HS_FreeTubesFromTessel", "HS_FreeOffsetSurf",   \
   "ldSetColor",       "ldDumpPoint"}

/* The entry table, one pointer per entry point in resolving order, null when missing. */
typedef struct ToolpathCoreEntries {
  VS_free_cuts_Proc VS_free_cuts;
  VS_get_cuts_Proc VS_get_cuts;
  OpenTesselFile_Proc OpenTesselFile;
  CloseTesselFile_Proc CloseTesselFile;
  WriteTesselToFile_Proc WriteTesselToFile;
  HS_OffsetSurf_Proc HS_OffsetSurf;
  HS_CheckSurfSide_Proc HS_CheckSurfSide;
  ldDumpString_Proc ldDumpString;
  VS_get_cuts_bull_Proc VS_get_cuts_bull;
  VS_GetVersion_Proc VS_GetVersion;
  HS_FreeTubesFromTessel_Proc HS_FreeTubesFromTessel;
  HS_FreeOffsetSurf_Proc HS_FreeOffsetSurf;
  ldSetColor_Proc ldSetColor;
  ldDumpPoint_Proc ldDumpPoint;
} ToolpathCoreEntries;

#ifdef KV_TOOLPATH_CORE_MODULE
#define KV_TOOLPATH_CORE_EXPORT __attribute__((visibility("default")))
KV_TOOLPATH_CORE_EXPORT void VS_free_cuts(VSCut* cuts);
KV_TOOLPATH_CORE_EXPORT int16_t VS_get_cuts(const VSCutRequest* request, SBiTesselEntry* tessel,
                                            int32_t* counts, VSCut** cuts);
KV_TOOLPATH_CORE_EXPORT int32_t OpenTesselFile(const char* path);
KV_TOOLPATH_CORE_EXPORT void CloseTesselFile(void);
KV_TOOLPATH_CORE_EXPORT void WriteTesselToFile(SBiTesselEntry* tessel);
KV_TOOLPATH_CORE_EXPORT void HS_OffsetSurf(void* work, const double* normal, double distance,
                                           double radiusDiff, SBiTesselEntry* tessel,
                                           int32_t sideFlag);
KV_TOOLPATH_CORE_EXPORT void HS_CheckSurfSide(int32_t reserved, SBiTesselEntry* tessel,
                                              int32_t* sideA, int32_t* sideB);
KV_TOOLPATH_CORE_EXPORT void ldDumpString(const char* text);
KV_TOOLPATH_CORE_EXPORT int16_t VS_get_cuts_bull(const VSCutRequest* request,
                                                 SBiTesselEntry* tessel, int32_t* counts,
                                                 VSCut** cuts);
KV_TOOLPATH_CORE_EXPORT int16_t VS_get_cuts_in_range(const VSCutRequest* request,
                                                     SBiTesselEntry* tessel, const double* range,
                                                     int32_t* counts, VSCut** cuts);
KV_TOOLPATH_CORE_EXPORT int16_t VS_get_cuts_bull_in_range(const VSCutRequest* request,
                                                          SBiTesselEntry* tessel,
                                                          const double* range, int32_t* counts,
                                                          VSCut** cuts);
KV_TOOLPATH_CORE_EXPORT const char* VS_GetVersion(int32_t reserved);
KV_TOOLPATH_CORE_EXPORT void HS_FreeTubesFromTessel(SBiTesselEntry* tessel);
KV_TOOLPATH_CORE_EXPORT void HS_FreeOffsetSurf(SBiTesselEntry* tessel);
KV_TOOLPATH_CORE_EXPORT void ldSetColor(int32_t color);
KV_TOOLPATH_CORE_EXPORT void ldDumpPoint(const double* point);
#endif

#ifdef __cplusplus
}
#define KV_CORE_ASSERT(c, m) static_assert(c, m)
#else
#define KV_CORE_ASSERT(c, m) _Static_assert(c, m)
#endif

KV_CORE_ASSERT(sizeof(VSCutRequest) == 152, "VSCutRequest is 152 bytes");
KV_CORE_ASSERT(offsetof(VSCutRequest, sampleCount) == 4 && offsetof(VSCutRequest, planePoint) == 8 &&
                   offsetof(VSCutRequest, planeNormal) == 32 &&
                   offsetof(VSCutRequest, cutterRadius) == 56 &&
                   offsetof(VSCutRequest, cornerRadius) == 64 &&
                   offsetof(VSCutRequest, radiusDiff) == 72 && offsetof(VSCutRequest, tolerance) == 80 &&
                   offsetof(VSCutRequest, curveFlag) == 88 && offsetof(VSCutRequest, axisFlag) == 92,
               "VSCutRequest head");
KV_CORE_ASSERT(offsetof(VSCutRequest, sideA) == 96 && offsetof(VSCutRequest, sideB) == 100 &&
                   offsetof(VSCutRequest, planeCount) == 104 &&
                   offsetof(VSCutRequest, constantSpacing) == 108 &&
                   offsetof(VSCutRequest, spacings) == 112 && offsetof(VSCutRequest, floorFlag) == 120 &&
                   offsetof(VSCutRequest, floorOffset) == 128 &&
                   offsetof(VSCutRequest, secondFlag) == 136 &&
                   offsetof(VSCutRequest, secondOffset) == 144,
               "VSCutRequest sides, batch and floor");
KV_CORE_ASSERT(sizeof(VSCut) == 64 && offsetof(VSCut, attr) == 4 && offsetof(VSCut, u0) == 8 &&
                   offsetof(VSCut, z0) == 16 && offsetof(VSCut, u1) == 24 && offsetof(VSCut, z1) == 32 &&
                   offsetof(VSCut, n0) == 40 && offsetof(VSCut, n1) == 52,
               "VSCut is 64 bytes");
KV_CORE_ASSERT(sizeof(VSCutItem) == 80 && offsetof(VSCutItem, t0) == 64 && offsetof(VSCutItem, t1) == 72,
               "VSCutItem is 80 bytes");
KV_CORE_ASSERT(sizeof(ToolpathCoreEntries) == KV_TOOLPATH_CORE_ENTRY_COUNT * sizeof(void*),
               "one pointer per entry point");
#undef KV_CORE_ASSERT
