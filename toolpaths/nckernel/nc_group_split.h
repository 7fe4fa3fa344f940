#pragma once
// Two group-wide passes of the level clean-up: loops are cut where the end of another loop (or,
// in mode 2, the loop's own open end) lies on them, and loops that run along a longer loop are
// absorbed by it. Both find candidate pairs by a sweep over the loops' x extents.
#include <cstdint>

#include "toolpaths/nckernel/nc_loop_group.h"

inline constexpr int32_t NC_Tag_LGroupSplitPoint = 15;
inline constexpr int32_t NC_Tag_LGroupSplitIntPoint = 16;
inline constexpr int32_t NC_Tag_LGroupFindContainment = 17;
inline constexpr int32_t NC_Tag_LGroupInsertSplit = 18;
inline constexpr int32_t NC_Tag_LGroupSplitLoops = 19;

#pragma pack(push, 1)
struct NC_SpanKey {
  int32_t loop;
  int32_t rank;
  double value;
};
struct NC_SplitPoint {
  int32_t feature;
  double point[3];
};
#pragma pack(pop)

// A loop's split list, ordered by feature index descending and, on one feature, by distance
// along it descending, so that splitting in list order cuts the farthest piece first.
struct NC_SplitList {
  NC_SplitPoint* points = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  NC_SplitList() = default;
  NC_SplitList(const NC_SplitList&) = delete;
  NC_SplitList& operator=(const NC_SplitList&) = delete;
  ~NC_SplitList();
};

// True when an end of another loop was found on a loop or a split took place. Mode 1: other
// loops' ends only; mode 2: also each loop's own open ends.
bool NC_LGroup_SplitLoops(NC_LoopGroup* group, int32_t mode, double x);
// Inserts p on feature f unless a point on that feature lies within NC_ZeroTol of it.
void NC_LGroup_InsertSplit(NC_SplitList* list, const NC_Loop* loop, int32_t f, const double* p);
// Mode 1: the lies-along test checks direction; mode 0 it does not.
void NC_LGroup_FindContainment(NC_LoopGroup* group, double t, int32_t mode);
bool NC_LGroup_SpanLo(const NC_SpanKey* lo, int32_t count, double v, int32_t* out);
bool NC_LGroup_SpanHi(const NC_SpanKey* hi, int32_t count, double v, int32_t* out);

// Split passes the level pipeline does not call; each tail goes into a new slot.
// Every live loop is cut where the start or end of another live loop lies on it.
void NC_LGroup_SplitPoint(NC_LoopGroup* group, double x);
// Every live loop of two features or more is cut before its own features whose start lies
// within x of another live loop's start or end, from the highest index down.
void NC_LGroup_SplitIntPoint(NC_LoopGroup* group, double x);
// Loop j's start lies on loop i, loop i's end on loop j, and j's head runs along i: both are
// cut there; true when both cuts were made.
bool NC_LGroup_SplitAtTouch(NC_LoopGroup* group, int32_t i, int32_t j, double x);
// Every live loop is cut where its own end comes back onto its features 0 .. count-2 and its
// own start onto its features count-1 .. 1 (one cut when the two points meet).
void NC_LGroup_SplitOwnEnds(NC_LoopGroup* group, double x);
// The same found through the nearest feature (start on 1 .. last, end on 0 .. last-1), both
// cuts made.
void NC_LGroup_SplitOwnEnds2(NC_LoopGroup* group, double x);
