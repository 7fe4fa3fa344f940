/* The solid-access family of the internal interface: modules walk the solids of the open part and
   read or change their bodies, faces and edges through these functions instead of the modeller's
   own interface. Framing as plugins/internal/qvi.h describes; every function declared here is in
   the program's dynamic symbol table. The family's functions come with the solid access of the
   internal interface. */
#ifndef KV_PXA_H
#define KV_PXA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Solid face and edge interface -----------------------------------------------------------
   Solids by number (from 1, in the current solid group); bodies, faces and edges by their
   modeller tag for one call (0 none). Status values: 0 success; -1 an invalid solid number, or
   a zero tag where the function takes no solid number; -2 a zero face or edge tag beside a solid
   number; -3 an invalid count or order; a modeller status passes through as the modeller gives
   it, and the three evaluations of derivatives, grids and curvature give it minus 10. Lengths
   are in part units, points of evaluation in the current CS. */
typedef struct PxaPoint {
  double x, y, z;
} PxaPoint;
typedef struct PxaBox {
  PxaPoint minpnt, maxpnt;
} PxaBox;

/* A walk stops at the first callback that answers non-zero, and answers that. */
typedef int32_t (*PxaSolidProc)(int32_t solid, int32_t body);
typedef int32_t (*PxaEntityProc)(int32_t first, int32_t body, int32_t entity);
/* same: 1 when the face's fin at that position runs the way of the edge's curve. */
typedef int32_t (*PxaFaceEdgeProc)(int32_t first, int32_t second, int32_t face, int32_t edge, int32_t same);

/* Walks. */
int32_t pxa_ForEachSolid(PxaSolidProc proc);
int32_t pxa_ForEachSolidSelected(PxaSolidProc proc);
int32_t pxa_ForEachFace(int32_t a, int32_t body, PxaEntityProc proc);
int32_t pxa_ForEachEdge(int32_t a, int32_t body, PxaEntityProc proc);
int32_t pxa_ForEachFaceSelected(int32_t solid, int32_t b, PxaEntityProc proc);
int32_t pxa_ForEachEdgeSelected(int32_t solid, int32_t b, PxaEntityProc proc);
int32_t pxa_ForEachFaceEdge(int32_t a, int32_t b, int32_t face, PxaFaceEdgeProc proc);
int32_t pxa_ForEachFaceLoopEdge(int32_t a, int32_t b, int32_t face, int32_t loop, PxaFaceEdgeProc proc);

/* Counts (0 for a zero tag; a facet body has no faces or edges to count). */
int32_t pxa_GetBodyFaceCount(int32_t body);
int32_t pxa_GetBodyEdgeCount(int32_t body);
int32_t pxa_GetFaceEdgeCount(int32_t face);
int32_t pxa_GetFaceLoopCount(int32_t face);
int32_t pxa_GetFaceLoopEdgeCount(int32_t face, int32_t loop);

/* Named attributes: -1 for a zero tag, else the modeller's status. A name or layer handed out
   is the modeller's own text; a colour is three doubles (red, green, blue, 0 to 1). */
int32_t pxa_GetBodyNameAttribute(int32_t body, char** out);
int32_t pxa_GetBodyLayerAttribute(int32_t body, char** out);
int32_t pxa_GetBodyColorAttribute(int32_t body, double* rgb);
int32_t pxa_GetBodyImportIDAttribute(int32_t body, int32_t* out);
int32_t pxa_SetBodyNameAttribute(int32_t body, char* value);
int32_t pxa_SetBodyLayerAttribute(int32_t body, char* value);
int32_t pxa_SetBodyColorAttribute(int32_t body, double* rgb);
int32_t pxa_SetBodyImportIDAttribute(int32_t body, int32_t value);
int32_t pxa_GetFaceNameAttribute(int32_t face, char** out);
int32_t pxa_GetFaceLayerAttribute(int32_t face, char** out);
int32_t pxa_GetFaceColorAttribute(int32_t face, double* rgb);
int32_t pxa_GetFaceImportIDAttribute(int32_t face, int32_t* out);
int32_t pxa_SetFaceNameAttribute(int32_t face, char* value);
int32_t pxa_SetFaceLayerAttribute(int32_t face, char* value);
int32_t pxa_SetFaceColorAttribute(int32_t face, double* rgb);
int32_t pxa_SetFaceImportIDAttribute(int32_t face, int32_t value);
int32_t pxa_GetEdgeNameAttribute(int32_t edge, char** out);
int32_t pxa_GetEdgeLayerAttribute(int32_t edge, char** out);
int32_t pxa_GetEdgeColorAttribute(int32_t edge, double* rgb);
int32_t pxa_GetEdgeImportIDAttribute(int32_t edge, int32_t* out);
int32_t pxa_SetEdgeNameAttribute(int32_t edge, char* value);
int32_t pxa_SetEdgeLayerAttribute(int32_t edge, char* value);
int32_t pxa_SetEdgeColorAttribute(int32_t edge, double* rgb);
int32_t pxa_SetEdgeImportIDAttribute(int32_t edge, int32_t value);

/* The modeller's own attributes, by definition name: -1 for a zero tag. Create takes per field
   its item count and a pointer to its items and hands out the new attribute's handle (0 when
   it could not be made); Find hands out the handle (0 when absent); Delete answers the
   modeller's status; List writes every handle and answers their number. */
int32_t pxa_PSBodyAttributeCount(int32_t body, int32_t* out);
int32_t pxa_PSBodyAttributeCreate(int32_t body, const char* name, int32_t* counts, void** values, int32_t* out);
int32_t pxa_PSBodyAttributeDelete(int32_t body, const char* name);
int32_t pxa_PSBodyAttributeFind(int32_t body, const char* name, int32_t* out);
int32_t pxa_PSBodyAttributeList(int32_t body, int32_t* out);
int32_t pxa_PSFaceAttributeCount(int32_t face, int32_t* out);
int32_t pxa_PSFaceAttributeCreate(int32_t face, const char* name, int32_t* counts, void** values, int32_t* out);
int32_t pxa_PSFaceAttributeDelete(int32_t face, const char* name);
int32_t pxa_PSFaceAttributeFind(int32_t face, const char* name, int32_t* out);
int32_t pxa_PSFaceAttributeList(int32_t face, int32_t* out);
int32_t pxa_PSEdgeAttributeCount(int32_t edge, int32_t* out);
int32_t pxa_PSEdgeAttributeCreate(int32_t edge, const char* name, int32_t* counts, void** values, int32_t* out);
int32_t pxa_PSEdgeAttributeDelete(int32_t edge, const char* name);
int32_t pxa_PSEdgeAttributeFind(int32_t edge, const char* name, int32_t* out);
int32_t pxa_PSEdgeAttributeList(int32_t edge, int32_t* out);

/* The program's attribute lists of faces and edges (the list belongs to the part's table). Add
   makes the list when the entity has none, with an undo record of the step that is open; Delete
   unlinks it (the table keeps the list) with its undo record. -1 zero tag, -2 no list. */
int32_t pxa_AddFaceAttributeList(int32_t solid, int32_t face, void** out);
int32_t pxa_AddEdgeAttributeList(int32_t solid, int32_t edge, void** out);
int32_t pxa_GetFaceAttributeList(int32_t face, void** out);
int32_t pxa_GetEdgeAttributeList(int32_t edge, void** out);
int32_t pxa_DeleteFaceAttributeList(int32_t solid, int32_t face);
int32_t pxa_DeleteEdgeAttributeList(int32_t solid, int32_t edge);

/* The face and edge selection list, and one saved copy of it. Push: 0 for an empty list (an
   earlier copy stays), else 1 with the copy saved. Pop: 0 without a saved copy, else 1 with the
   copy back in place and the list it replaces emptied without touching the display. */
int32_t pxa_AddFaceSelected(int32_t solid, int32_t face, int32_t redraw);
int32_t pxa_AddFaceSelectedMode(int32_t solid, int32_t face, int32_t mark, int32_t redraw);
int32_t pxa_AddEdgeSelected(int32_t solid, int32_t edge, int32_t redraw);
int32_t pxa_AddEdgeSelectedMode(int32_t solid, int32_t edge, int32_t mark, int32_t redraw);
int32_t pxa_RemoveEntitySelected(int32_t solid, int32_t entity, int32_t redraw);
int32_t pxa_PushSolSelectedList(void);
int32_t pxa_PopSolSelectedList(void);

/* Evaluation in the face's own parameters; -1 invalid solid, -2 zero face. Derivatives and
   grids: (order + 1)^2 vectors a point, the first the point itself. */
int32_t pxa_EvalFacePoint(int32_t solid, int32_t face, double u, double v, PxaPoint* out);
int32_t pxa_EvalFaceNormal(int32_t solid, int32_t face, double u, double v, PxaPoint* out);
int32_t pxa_EvalFaceParam(int32_t solid, int32_t face, const PxaPoint* in, double* u, double* v);
int32_t pxa_EvalFaceDervs(int32_t solid, int32_t face, double u, double v, int32_t order, PxaPoint* out);
int32_t pxa_EvalFaceGrid(int32_t solid, int32_t face, int32_t nu, double* us, int32_t nv, double* vs,
                         int32_t order, PxaPoint* out);
int32_t pxa_EvalFaceCurvature(int32_t solid, int32_t face, double u, double v, double* k1, double* k2,
                              PxaPoint* dir1, PxaPoint* dir2, PxaPoint* normal);
int32_t pxa_EvalFaceMinRadius(int32_t face, double* out);
/* 1 inside, 0 outside, -3 when the modeller cannot tell. */
int32_t pxa_IsPointInFace(int32_t solid, int32_t face, const PxaPoint* in);
/* -4 when the line misses the face, -3 for another modeller error; the output stays then. */
int32_t pxa_ProjFaceVector(int32_t solid, int32_t face, const PxaPoint* in, const PxaPoint* direction,
                           PxaPoint* out);

/* Boxes: of a face or edge in its solid's own CS, or over its facets in the operation's CS (an
   entity without facets gives min 3.4e38 and max -3.4e38). */
int32_t pxa_GetFaceBBox(int32_t face, PxaBox* out);
int32_t pxa_GetEdgeBBox(int32_t edge, PxaBox* out);
int32_t pxa_GetFaceBBoxInCS(int32_t solid, int32_t body, int32_t face, PxaBox* out);
int32_t pxa_GetEdgeBBoxInCS(int32_t solid, int32_t body, int32_t edge, PxaBox* out);

/* Identifiers: the modeller tag and the persistent 64-bit reference. */
int32_t pxa_GetSolidPSID(int32_t solid, int32_t* out);
int32_t pxa_GetFacePSID(int32_t body, int64_t ref);
int32_t pxa_GetEdgePSID(int32_t body, int64_t ref);
void* pxa_GetQVFaceRef(int32_t face);
void* pxa_GetQVEdgeRef(int32_t edge);
int32_t pxa_GetFaceNodeID(int32_t face);
int32_t pxa_GetEdgeNodeID(int32_t edge);

/* Surface classes: 0 plane, 1 sphere, 2 cylinder, 3 cone, 4 torus, 5 revolved, 6 extruded,
   7 offset, 8 B-spline, 9 blend, -1 anything else. */
int32_t pxa_GetFaceSurfaceClass(int32_t face);
int32_t pxa_GetFaceUVBox(int32_t face, double* box);
int32_t pxa_GetFaceParamInfo(int32_t face, int32_t* isBox, double* period, int32_t* uPeriodic,
                             int32_t* vPeriodic, int32_t* uSingular, int32_t* vSingular);

/* Extraction. The edge as a toolpath element in a new feature object of the plug-in interface
   (freed with qv_DeleteFeat), from the solid's CS into the target CS: -3 when the edge does not
   convert (nothing handed out). The face as a neutral surface (metres, the base CS of work
   piece 1) with its boundary region: -3 no neutral face, -4 no surface, -5 no copy of it, -6 no
   loops; the caller owns both. */
int32_t pxa_ExtractEdgeAsFeature(int32_t solid, int32_t edge, int32_t cs, void** out);
int32_t pxa_ExtractFaceSurface(int32_t solid, int32_t face, void** surface, void** region);

#ifdef __cplusplus
}
#endif

#endif /* KV_PXA_H */
