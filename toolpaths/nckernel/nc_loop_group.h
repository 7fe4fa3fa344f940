#pragma once
// The loops of one Z level: a growable array of loop records with the group's box, its Z and
// whether the level was accepted only after a retry. A dropped loop keeps its slot, marked
// removed; later operations skip it or reuse the slot. The group owns its slot array and,
// through it, every loop's features and grid.
//
// Groups sit in the level records of the slicing run or are held by std::shared_ptr where the
// engine passes shared references. A copy copies the loops slot by slot (never the record's
// bytes); the slot array itself grows through the kernel allocator, which moves the loop
// records bytewise. Growth that cannot be had raises std::bad_alloc and leaves the group as it
// was.
#include <cstdint>
#include <memory>
#include <vector>

#include "toolpaths/nckernel/nc_loop.h"

inline constexpr int32_t NC_Tag_LGroupReset3 = 12;
inline constexpr int32_t NC_Tag_LGroupGetMemory = 13;
inline constexpr int32_t NC_Tag_LGroupReclaim = 14;

inline constexpr double NC_LGroup_NoZ = -9999999.0;

#pragma pack(push, 1)
struct NC_LoopGroup {
  NC_Box2 box;       // union of the boxes of the live, non-empty loops; zero when empty
  int16_t reserved;  // always 0
  int16_t retried;   // 1 when the level was accepted only after a retry
  double z;          // the level's Z; NC_LGroup_NoZ while not set
  NC_Loop* loops;    // kernel allocation; every slot below capacity initialised
  int32_t count;     // slots in use, live or removed
  int32_t capacity;

  NC_LoopGroup();
  NC_LoopGroup(const NC_LoopGroup& other);
  NC_LoopGroup& operator=(const NC_LoopGroup& other);
  ~NC_LoopGroup();
};
#pragma pack(pop)

// The groups of a run's levels as the engine passes them on.
using NC_LoopGroups = std::vector<std::shared_ptr<NC_LoopGroup>>;

// ---- Life cycle ----

void NC_LGroup_Init(NC_LoopGroup* group);  // on raw storage
void NC_LGroup_Release(NC_LoopGroup* group);
void NC_LGroup_Reset(NC_LoopGroup* group);
void NC_LGroup_Reset3(NC_LoopGroup* group, int32_t n);
void NC_LGroup_GetMemory(NC_LoopGroup* group, int32_t n);
void NC_LGroup_Reclaim(NC_LoopGroup* group);
void NC_LGroup_Assign(NC_LoopGroup* group, const NC_LoopGroup* source);
void NC_LGroup_CopyLive(NC_LoopGroup* group, const NC_LoopGroup* source);
void NC_LGroup_Move(NC_LoopGroup* group, NC_LoopGroup* source);

// ---- Filling and queries ----

void NC_LGroup_AddLoop(NC_LoopGroup* group, const NC_Loop* loop);
int32_t NC_LGroup_NewLoop(NC_LoopGroup* group, int32_t start);
void NC_LGroup_UpdateBox(NC_LoopGroup* group, NC_Box2* out);
bool NC_LGroup_BoxOfLoops(NC_LoopGroup* group, NC_Box2* out);
int32_t NC_LGroup_LargestLoop(const NC_LoopGroup* group, NC_Box2* out);
bool NC_LGroup_LoopsInBox(const NC_LoopGroup* group, int32_t first, int32_t last, const NC_Loop* loop, double tol,
                          int32_t* indices, int32_t* n);
int32_t NC_LGroup_LiveCount(const NC_LoopGroup* group);
int32_t NC_LGroup_FeatureCount(const NC_LoopGroup* group);
double NC_LGroup_Length(const NC_LoopGroup* group);
bool NC_LGroup_HasNesting(const NC_LoopGroup* group);
bool NC_LGroup_BoxInBox(const NC_LoopGroup* group);
bool NC_LGroup_FirstZ(const NC_LoopGroup* group, double* z);

// ---- Visits ----

void NC_LGroup_SetZ(NC_LoopGroup* group);
void NC_LGroup_SetDirections(NC_LoopGroup* group);
void NC_LGroup_Simplify(NC_LoopGroup* group, double a, double b);
void NC_LGroup_Draw(const NC_LoopGroup* group);
void NC_LGroup_MarkJoints(const NC_LoopGroup* group, double x);
bool NC_LGroup_MergeLoops(NC_LoopGroup* group, int32_t mode, double x);
void NC_LGroup_JoinOpenLoops(NC_LoopGroup* group, double a, double b);
void NC_LGroup_DropShort(NC_LoopGroup* group, double x);
// The caller's gouge test of a point, with whatever it passes through in context.
using NC_GougeTest = bool (*)(void* context, const double* point);
// Removes every loop with features whose middle feature's middle point the test finds gouging.
void NC_LGroup_RemoveGouging(NC_LoopGroup* group, NC_GougeTest test, void* context);
void NC_LGroup_ShowIfTouching(const NC_LoopGroup* group, int32_t end, int32_t dims, const double* p, double x);
void NC_LGroup_ShowBoxes(const NC_LoopGroup* group);
void NC_LGroup_MakeGeometry(const NC_LoopGroup* group);
