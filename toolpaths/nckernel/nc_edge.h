#pragma once
// Crease and silhouette edges of a tessellation: polylines of end points (nc_endpoint.h) along a
// sharp edge or a silhouette. The band the tips sweep from one end point to the next is the
// cutter's tip surface over that piece of edge. An edge list is singly linked and owns its edges;
// each edge owns its chain (kernel blocks). The id of end point k names the piece from end point k
// to k + 1.
//
// Kernel blocks come from NC_Malloc, which throws std::bad_alloc when the heap is out: an edge
// then keeps the chain it had (a new end point is linked only once it is complete).
#include <cstdint>

#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/solidsupport/kernel_boxes.h"

class NC_Tool;
struct NC_Knob;
struct NC_Loop;
struct OffsetFacet;

inline constexpr int32_t NC_EdgeCrease = 1;
inline constexpr int32_t NC_EdgeSilhouette = 3;
inline constexpr int32_t NC_EdgeNoId = -999;

struct NC_Edge {
  int32_t kind;
  int32_t endCount;
  int32_t id;
  double zMin, zMax;
  NC_Box3 box;
  NC_EndPoint* head;
  NC_EndPoint* tail;
  NC_Edge* next;
};

// Debug switches the edge code reads.
inline constexpr int32_t kSwitchLine = 13;     // "LINE": edge cuts stay lines
inline constexpr int32_t kSwitchEdge = 16;     // "EDGE"
inline constexpr int32_t kSwitchSilE = 19;     // "SILE"
inline constexpr int32_t kSwitchShow3Y = 138;  // "SHOW3_Y": end points dropped by simplifying
inline constexpr int32_t kSwitchShow4E = 144;  // "SHOW4_E": connectors of vertical edge arcs
inline constexpr int32_t kSwitchShow4J = 150;  // "SHOW4_J": edges dropped as narrow

// ---- Record and list ----

void NC_Edge_Init(NC_Edge* e);
int32_t NC_Edge_InsertAfter(NC_Edge* e, NC_Edge* other);
int32_t NC_Edge_AppendList(NC_Edge* e, NC_Edge* list);
// Frees every edge from *cursor to the end of the list with its chain, and nulls *cursor.
void NC_Edge_FreeList(NC_Edge** cursor);
// Frees the point arrays of each edge's chain from e on and resets the edges (records stay).
void NC_Edge_ResetList(NC_Edge* e);

// ---- Building ----

// The edge becomes the single piece P0-P1 (the edges after it are freed); end points with id
// -9999 (Constructor) or the edge's id (Constructor_2).
void NC_Edge_Constructor(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                         const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool, int32_t id);
void NC_Edge_Constructor_2(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                           const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool,
                           int32_t id);
// 1 when the segment was joined at the head or tail (or made the whole edge), 0 when it touches
// neither end within tol.
int32_t NC_Edge_addSegment(NC_Edge* e, int32_t kind, const double* p0, const double* nA0, const double* nB0,
                           const double* p1, const double* nA1, const double* nB1, const NC_Tool& tool, double tol,
                           int32_t id);
// Appends an end point at the tail; the old tail's id becomes id.
void NC_Edge_addSeg_SIL(NC_Edge* e, const double* p, const double* nA, const double* nB, const NC_Tool& tool,
                        int32_t id);
// Extends a silhouette edge along the piece P-Q, turning its fan at P where the normals turn.
void NC_Edge_AddSilPoint(NC_Edge* e, const double* p, const double* nA, const double* nB, const double* q,
                         const double* qA, const double* qB, double angleTol, double chordTol, const NC_Tool& tool,
                         bool merge, int32_t id);
// Drops middle end points that lie on the segment of their neighbours within tol.
void NC_Edge_Simplify(NC_Edge* edges, double tol);
// Empties edges whose fans have all collapsed (or pair collapsed with flat ones).
void NC_Edge_DropNarrow(NC_Edge* edges, double spanTol, double flatTol);

// ---- Field access ----

int32_t NC_Edge_Kind(const NC_Edge* e);
void NC_Edge_SetKind(NC_Edge* e, int32_t kind);
int32_t NC_Edge_EndCount(const NC_Edge* e);
void NC_Edge_SetEndCount(NC_Edge* e, int32_t n);
void NC_Edge_DecEndCount(NC_Edge* e);
int32_t NC_Edge_Id(const NC_Edge* e);
void NC_Edge_SetId(NC_Edge* e, int32_t id);
double NC_Edge_ZMin(const NC_Edge* e);
void NC_Edge_SetZMin(NC_Edge* e, double z);
double NC_Edge_ZMax(const NC_Edge* e);
void NC_Edge_SetZMax(NC_Edge* e, double z);
NC_EndPoint* NC_Edge_Head(const NC_Edge* e);
void NC_Edge_SetHead(NC_Edge* e, NC_EndPoint* p);
NC_EndPoint* NC_Edge_Tail(const NC_Edge* e);
void NC_Edge_SetTail(NC_Edge* e, NC_EndPoint* p);
NC_Edge* NC_Edge_Next(const NC_Edge* e);
void NC_Edge_SetNext(NC_Edge* e, NC_Edge* n);
NC_Box3 NC_Edge_Box(const NC_Edge* e);
// The end point after / before p in e's chain; null at the ends or when p is not in it.
NC_EndPoint* NC_Edge_After(const NC_Edge* e, const NC_EndPoint* p);
NC_EndPoint* NC_Edge_Before(const NC_Edge* e, const NC_EndPoint* p);

// ---- Blending, knobs and queries ----

// Fills every fan so the tips follow the true tip arc within tol, then gives every end point of
// an edge the largest count of its chain (NC_Edge_BlendFans).
void NC_Edge_Blend(NC_Edge* edges, const NC_Tool& tool, double tol);
void NC_Edge_BlendFans(NC_Edge* edges, const NC_Tool& tool);
// The knobs where end points of several edges meet; *knobs receives the list. Returns 0.
int32_t NC_Edge_CreateKnobs(NC_Edge* edges, NC_Knob** knobs, const NC_Tool& tool, double tol, double mergeDist);
// Flags the points the bands reach; true when a flag was set.
bool NC_Edge_TestPoints(const NC_Edge* edges, const double* points, int32_t count, double dist, uint8_t* flags);
// Hands every band triangle (and silhouette panel triangle) to the visitor.
void NC_Edge_Visit(const NC_Edge* edges, NC_FacetVisitor& visitor);

// ---- Level cut ----

void NC_Edge_ZCut(const NC_Edge* edges, const NC_Tool& tool, int32_t levelCount, const double* levels, double tol,
                  NC_Loop* loop);
int32_t NC_Edge_CutPatch(const NC_Tool& tool, double z, double tol, const NC_EndPoint* t, const NC_EndPoint* w,
                         int32_t l, double* p1, double* p2, double* n1, double* n2);
int32_t NC_Edge_CutPanel(double z, const double* tl, const double* bl, const double* br, const double* tr, double* p1,
                         double* p2, double* n1, double* n2);
bool NC_EndPoint_PanelReversed(const NC_EndPoint* t, double tol);

// ---- Debug drawing ----

void NC_Edge_DrawChains(const NC_Edge* edges);
void NC_Edge_DrawFans(const NC_Edge* edges);
void NC_Edge_DrawPanels(const NC_Edge* edges);
void NC_Edge_DrawOne(const NC_Edge* e, int32_t mode, int32_t colour);
