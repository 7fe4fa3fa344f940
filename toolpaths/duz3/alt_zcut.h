#pragma once
// Two older Z-cut entries beside the getter-driven cut: NC_Tess_ZCut_3 slices a fixed list of
// levels and repairs levels whose loops break the nesting by nudging their Z a bounded number of
// times (the "NET" pass); NC_Tess_ZCut removes the loops of nested groups the cutter does not fit
// into. Nothing in the engine's driver calls them.
#include <cstdint>

struct NC_Loop;
struct NC_LoopGroup;
struct NC_Tess;

inline constexpr int32_t NC_ZStepRetries = 5;

// One level of a fixed list: status 0 to be sliced, 1 accepted, 2 given up; mode 1 retries move
// Z down towards the limit (the next level), mode 2 up towards the previous one.
struct NC_ZStep {
  int32_t status;
  int32_t mode;
  int32_t retries;
  double limit;
  double z;
  double step;  // 0.1 tol
  double tol;
  double tol3;
  double nominal;  // the level's Z as given
};

// modes may be null (every level mode 1).
void NC_ZStep_Init(NC_ZStep* steps, int32_t n, const double* z, const int32_t* modes, double tol);
// The next Z of the level: the first call keeps it, the r-th moves it by r steps further; false
// once it passes the limit or the retries are used up.
bool NC_ZStep_Next(NC_ZStep* step);

// The levels at status 0 sliced (again) until each is accepted or given up; a given-up level
// takes the loops of its nearest accepted neighbour (the following one for mode 1, the previous
// one for mode 2), or, without one, every group from it to the last is emptied. 0, or -5256 when
// the user stops.
int32_t NC_Tess_ZCutLevels(NC_Tess* t, int32_t n, NC_ZStep* steps, NC_LoopGroup* groups, NC_Loop* raw,
                           NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB);
// The record cut at the n levels into groups (n records), then the "NET" pass; 0 or -5256.
int32_t NC_Tess_ZCut_3(NC_Tess* t, int32_t n, const double* z, const int32_t* modes, NC_LoopGroup* groups);
// For every group still at status 0 with nested loops, each live loop probed from its point
// halfway along to its first point with the cutter's interference test: flagged loops are
// removed.
void NC_Tess_ZCut(NC_Tess* t, NC_LoopGroup* groups, int32_t count, const NC_ZStep* steps);
