#pragma once
/* The face tessellation of a surfacing run: a chain of entries, each a kind, a payload and a
 * next pointer. The body interface makes it (BiTesselateFace, BiTesselateFaces), the surfacing
 * host moves it into the operation's coordinate system, and the surfacing engine module
 * ("ToolpathCore.so") reads it and hangs its own data on it. Plain C, so the module can be
 * written without any of our C++ headers.
 *
 * Ownership:
 * - Entries of kinds 1, 2 and 6 and their payloads and arrays are the body interface's, all
 *   from malloc; BiFreeTessel frees them.
 * - Entries of kind 8 (and any other kind) are the module's. The module links them in after
 *   the head entry (the head is always the body interface's, so the caller's pointer stays
 *   valid) and unlinks and frees them in HS_FreeTubesFromTessel and HS_FreeOffsetSurf.
 *   BiFreeTessel never frees a module entry still on the chain: its library may be gone.
 *
 * Positions are in modeller units (metres) and in the face's coordinate system as the body
 * interface hands them out; after the host's transform they are in the operation's
 * coordinate system and in part units. Normals are unit vectors pointing out of the material.
 */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kBiEntryPoints = 1,         /* SBiEntryPoints: positions only */
  kBiEntryPointsNormals = 2,  /* SBiEntryPoints: positions, normals and triangles */
  kBiEntryVertices = 6,       /* SBiEntryVertices: the merged vertices of the face */
  kBiEntryModuleData = 8      /* SBiEntryModuleData: the module's, see above */
};

typedef struct SBiTesselEntry {
  int32_t kind;
  void* payload;
  struct SBiTesselEntry* next;
} SBiTesselEntry;

/* Kinds 1 and 2. Triangle k is points triangles[3k], [3k+1], [3k+2], turning counter-clockwise
 * about the outward normal. Kind 1 has no normals (null). */
typedef struct SBiEntryPoints {
  int32_t count;
  double* positions; /* 3 a point */
  double* normals;   /* 3 a point, or null */
  int32_t triangleCount;
  int32_t* triangles; /* 3 point indices a triangle */
} SBiEntryPoints;

/* Kind 6: the face's points with coincident ones merged into one vertex. indexMap gives the
 * vertex of each point of the face's kind-2 entry (pointCount of them, its count). */
typedef struct SBiEntryVertices {
  int32_t pointCount;
  int32_t* indexMap;
  int32_t count;
  double* positions; /* 3 a vertex */
  double* normals;   /* 3 a vertex */
} SBiEntryVertices;

/* Kind 8, the start of the module's record: the part the host reads. The module may keep more
 * after these fields. */
typedef struct SBiEntryModuleData {
  void* sideA; /* offset-surface data of the first side, null when absent */
  void* sideB; /* of the second side, null when absent */
  int32_t triangleCount;
  int32_t* triangles; /* 3 vertex indices into the kind-6 arrays a triangle */
  int32_t* faces;     /* the face (its id) of each triangle */
  int32_t entity;     /* the face (its id) the data was built for */
} SBiEntryModuleData;

/* The first entry of a kind on the chain, or null. */
static inline SBiTesselEntry* BiFindTesselEntry(SBiTesselEntry* chain, int32_t kind) {
  for (; chain; chain = chain->next)
    if (chain->kind == kind) return chain;
  return NULL;
}

#ifdef __cplusplus
}
#define KV_TESSEL_ASSERT(c, m) static_assert(c, m)
#else
#define KV_TESSEL_ASSERT(c, m) _Static_assert(c, m)
#endif

/* The module is built on its own; it must read these records as we write them. */
KV_TESSEL_ASSERT(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
KV_TESSEL_ASSERT(offsetof(SBiTesselEntry, payload) == 8 && offsetof(SBiTesselEntry, next) == 16 &&
                     sizeof(SBiTesselEntry) == 24,
                 "entry layout");
KV_TESSEL_ASSERT(offsetof(SBiEntryPoints, positions) == 8 && offsetof(SBiEntryPoints, normals) == 16 &&
                     offsetof(SBiEntryPoints, triangleCount) == 24 &&
                     offsetof(SBiEntryPoints, triangles) == 32 && sizeof(SBiEntryPoints) == 40,
                 "kind 1 and 2 layout");
KV_TESSEL_ASSERT(offsetof(SBiEntryVertices, indexMap) == 8 && offsetof(SBiEntryVertices, count) == 16 &&
                     offsetof(SBiEntryVertices, positions) == 24 &&
                     offsetof(SBiEntryVertices, normals) == 32 && sizeof(SBiEntryVertices) == 40,
                 "kind 6 layout");
KV_TESSEL_ASSERT(offsetof(SBiEntryModuleData, sideB) == 8 &&
                     offsetof(SBiEntryModuleData, triangleCount) == 16 &&
                     offsetof(SBiEntryModuleData, triangles) == 24 &&
                     offsetof(SBiEntryModuleData, faces) == 32 &&
                     offsetof(SBiEntryModuleData, entity) == 40,
                 "kind 8 layout");
#undef KV_TESSEL_ASSERT
