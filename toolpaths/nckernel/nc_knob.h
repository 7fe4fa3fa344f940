#pragma once
// Knobs: where several edges of a tessellation meet at a vertex, the cutter sweeping around the
// vertex closes the gaps between the edges' fans with a patch of its own tip surface. A knob
// holds copies of the end points meeting there (collected through AddPoint, newest first), and
// once computed one chain per collected end point: for each of its tips an end point fanning
// from that tip to the knob's own offset point. A knob owns its collected end points, its chains
// and the chains array (kernel blocks); a list of knobs is freed with NC_Knob_FreeList.
#include <cstdint>

#include "toolpaths/nckernel/nc_endpoint.h"
#include "toolpaths/solidsupport/kernel_boxes.h"

class NC_Tool;
struct NC_Loop;

struct NC_Knob {
  int32_t count;
  int32_t id;
  double centre[3];
  double offset_point[3];
  double normal[3];
  int32_t computed;
  NC_EndPoint* first;   // the most recently added end point
  NC_EndPoint* last;    // the end point added first
  NC_EndPoint** chains; // count chains once computed
  double zmin, zmax;
  NC_Box3 box3;
  NC_Knob* next;
};

inline constexpr int32_t kProfileKnobTestPoints = 47;
inline constexpr int32_t kProfileEdgeTestPoints = 48;

void NC_Knob_Init(NC_Knob* k, int32_t id);
void NC_Knob_Clear(NC_Knob* k);
void NC_Knob_Copy(NC_Knob* target, const NC_Knob* source);  // shares the chains
// A copy of the end point goes in front of the collected list. Returns 0.
int32_t NC_Knob_AddPoint(NC_Knob* k, const NC_EndPoint* e);
// Builds the chains of every knob of the list, unless the first is computed already. Returns 0.
int32_t NC_Knob_ComputePoints(NC_Knob* k0, const NC_Tool& tool);
// Bridges the collected end points' unmatched tip ends (farther than g from every other one)
// pair by pair with end points of their own; true when an unmatched end was found.
bool NC_Knob_CloseGaps(NC_Knob* k, const NC_Tool& tool, double t, double g);
void NC_Knob_InsertAfter(NC_Knob* k, NC_Knob* n);
void NC_Knob_FreeList(NC_Knob** head);
// Frees what every knob of the list owns and re-initialises it with id -999 (records stay).
void NC_Knob_ResetList(NC_Knob* k0);
// The knob slices at each level, as "Knob" lines or exact "VKnob" arcs. Returns 0.
int32_t NC_Knob_ZCut(NC_Knob* k0, const NC_Tool& tool, int32_t n, const double* levels, double b, NC_Loop* loop);
bool NC_Knob_ExactArc(NC_Knob* k, double z, double b, NC_Loop* loop);
int32_t NC_Knob_CellZCut(double z, const double* p0, const double* p1, const double* p2, const double* p3,
                         const double* n0, const double* n1, const double* n2, const double* n3, double* a, double* b,
                         double* na, double* nb);
bool NC_Knob_TestPoints(NC_Knob* k0, const double* points, int32_t n, double x, uint8_t* flags);
bool NC_Knob_AllSet(const uint8_t* flags, int32_t n);
void NC_Knob_ExportFacets(const NC_Knob* k0, NC_FacetVisitor& consumer);

void NC_Knob_DrawMeshes(const NC_Knob* k0);
void NC_Knob_DrawMesh(const NC_Knob* k, int32_t colour);
void NC_Knob_DrawChains(const NC_Knob* k0);
