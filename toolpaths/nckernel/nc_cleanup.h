#pragma once
// The level clean-up: the raw loops chained from one level's features become closed loops
// without crossings, and pieces along which the cutter would gouge the part are dropped.
//
// Each loop is first cleaned by itself and cut at its own crossings (self-crossing mode 0);
// then all loops of the level are laid end to end in one scratch loop, the crossings between
// different loops are found through a bucket grid, and the crossing removal (mode 1) keeps the
// stretches that leave every crossing on the outside, tests their middles against the part and
// chains the surviving pieces into the final loops.
#include <cstdint>

#include "toolpaths/nckernel/feature_intersect.h"
#include "toolpaths/nckernel/nc_loop_group.h"

class NC_Tool;
struct NC_Facets;
struct NC_Tess;

inline constexpr int32_t NC_Tag_LGroupCleanUp = 20;
inline constexpr int32_t NC_Tag_LGroupRemSelfInt = 21;
inline constexpr int32_t NC_Tag_LGroupRemoveLoops = 22;
inline constexpr int32_t NC_Tag_LGroupAddConnect = 23;
inline constexpr int32_t NC_Tag_LGroupBuildTree = 24;
inline constexpr int32_t NC_Tag_LGroupConnectSeg = 25;

struct NC_SegLinks;

// One surviving piece of a loop, from a kept crossing to the next crossing.
struct NC_Seg {
  NC_Loop* loop;
  double start[3];
  int32_t first;
  double end[3];
  double end_dir[3];
  int32_t last;
  int32_t end_code;  // 2 when the piece runs to the end of its loop
  double length;
  int32_t state;     // 0 free, 1 in the chain being traced, -1 used or pruned
  NC_SegLinks* prev;
  NC_SegLinks* next;
};

struct NC_SegLinks {
  NC_Seg** items;
  double* dist2;
  int32_t count;
  int32_t capacity;
};

#pragma pack(push, 1)
struct NC_SegKey {
  int32_t piece;
  double x;
};
struct NC_CrossKey {
  int32_t record;
  uint8_t side;  // 1 the record's A position, 0 its B position
  double position;
};
#pragma pack(pop)

// ---- Chaining of pieces ----

void NC_LGroup_ConnectSeg(int32_t mode, NC_Seg* pieces, int32_t n, const NC_Tool* cutter, double x,
                          NC_LoopGroup* target);
void NC_LGroup_AddConnect(NC_SegLinks* list, NC_Seg* piece, double h);
void NC_LGroup_BuildTree(NC_Seg* pieces, int32_t n, double a, double b);
void NC_LGroup_PruneSegs(NC_Seg* pieces, int32_t n);
NC_Seg* NC_LGroup_NextSeg(NC_Seg* cur, double d2);
bool NC_LGroup_MakeLoop(NC_Seg** chain, int32_t k, int32_t mode, const NC_Tool* cutter, double x,
                        NC_LoopGroup* target);
// The two segment-drawing flags: raised by the clean-up from "SEGMENT2" and "SEGMENT3" only
// while it removes the crossings between loops, they make the chaining draw every piece it is
// given (pieces) and dump each loop it makes (loops). Process-wide, like the switches.
struct NC_SegmentDrawFlags {
  bool pieces = false;
  bool loops = false;
};
NC_SegmentDrawFlags& NC_SegmentDrawing();
// Debug drawing of every piece (mode 1: the pieces not used).
void NC_LGroup_DrawSegs(int32_t mode, const NC_Seg* pieces, int32_t n);
// The piece's part of its loop, appended to out (joined with x when join is set).
void NC_Seg_Extract(const NC_Seg* p, NC_Loop* out, bool join, double x);

// ---- Crossings and pieces ----

int32_t NC_LGroup_TurnClass(const double* a, const double* b, const double* c);
// The keys come back as a kernel block (tag 22) the caller frees.
void NC_LGroup_ClassifyCrossings(NC_IntersectPoint* records, int32_t n, NC_CrossKey** keys, int32_t* keyCount);
void NC_LGroup_RemoveLoops(int32_t mode, const NC_Tool* cutter, NC_Facets* facets, double x, NC_Loop* loop,
                           NC_IntersectPoint* records, int32_t n, NC_LoopGroup* target);

// The tessellation the gouge test of the piece removal reads (one per program, the kernel runs on
// one thread); the Z cut sets it for its run.
extern NC_Tess* NC_CurrentTess;

// ---- Self-crossings and the group clean-up ----

void NC_LGroup_RemSelfInt(NC_LoopGroup* group, NC_Loop* loop, const NC_Tool* cutter, double x, NC_LoopGroup* target);
// The capacity the self-crossing array reached in the last call (records 0 and 1 not counted).
int32_t NC_LGroup_LastSelfIntCapacity();
// Positions along the concatenated loops of scratch: a gap of 5 before every loop (its start
// marker's feature), each record's distances along its features shifted by their positions.
void NC_LGroup_GlobalPositions(NC_IntersectPoint* records, int32_t count, const NC_Loop* scratch);
void NC_LGroup_CleanUp(NC_LoopGroup* group, const NC_Tool* cutter, NC_Facets* facets, double x, NC_LoopGroup* out,
                       NC_Loop* scratch, NC_LoopGroup* final_group);
