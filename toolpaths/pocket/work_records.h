#pragma once
// The pocket engine's work records: the frames of the region numbering, the records of the
// transition walk and the frames of the region loop walk. They live in the growable record
// arrays of pocket_records.h; each begins with scalar fields and ends with its elements, which
// start empty (NOTHING, no custom block).
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"
#include "toolpaths/pocket/pocket_records.h"

// One region being numbered along its loop.
struct VisitFrame {
  uint8_t reversed = 0;          // the loop is read against its direction
  uint8_t spare = 0;
  int32_t pending_children = 0;
  int32_t first = -1;            // the region's feature range
  int32_t last = -1;
  int32_t current = -1;          // current feature index
  int32_t chosen_child = -1;
  int32_t point_test = 0;        // kind of the last point test
  int32_t region = -1;
  int32_t counter = 0;
  int32_t child_index = -1;
  int32_t step = 0;
  TPt3d saved_end;               // the current feature's end before it was cut
  TPt3d transition_point;
  TPt3d work_point;
  CFeature feature;              // the feature read at current
};

// One region visited by the transition walk.
struct WalkRecord {
  uint8_t candidate_failed = 0;  // the last candidate did not meet its feature
  uint8_t best_is_fallback = 0;
  int32_t group = -1;            // walk group copied from the start region
  int32_t child = -1;            // child region being placed
  int32_t found_region = -1;     // region found for the feature of the walk (upward step)
  int32_t entry_feature = -1;    // feature of the region's chosen parent transition
  int32_t first = -1;            // the current region's feature range
  int32_t last = -1;
  int32_t candidate_source = -1;
  int32_t scan = -1;             // scan position in the child region
  int32_t best_source = -1;
  int32_t best_feature = -1;
  int32_t child_first = -1;      // the child region's feature range
  int32_t child_last = -1;
  TPt3d entry_point;
  TPt3d work_point;              // of the nearest-point search
  CFeature entry;                // its start point replaced by the entry point
  CFeature candidate;
  CFeature best;
  CFeature parent_at_best;       // the parent's feature at the best source index
};

// One active walk of the region loop walk.
struct WalkFrame {
  uint8_t emitting = 1;          // until the first feature has been written or skipped
  uint8_t parent_done = 0;       // no parent transition, or the return to it already taken
  uint8_t child_done = 0;        // no child transition, or the child transition already used
  int32_t crossing_kind = 1;     // 1 none, 2 at the feature's start, 3 at its end, 0 inside
  int64_t cleanup_ref = 0;       // the crossing's cleanup reference, 0 none
  int32_t crossing_target = -1;  // the index field: crossing target region, -1 none
  int32_t level = 0;
  int32_t chosen_parent = -1;
  int32_t chosen_child = -1;
  int32_t current = -1;          // current feature index
  int32_t start = -1;            // start feature index
  int32_t saved_type = 0;        // the current feature's type and end before a detour
  int32_t region = -1;
  TPt3d saved_end;
  TPt3d start_point;             // the chosen parent transition's point
  CFeature current_feature;
  CFeature next_feature;
  CFeature current_split[2];     // the current feature split at a corner detour
  CFeature next_split;           // the part of the next feature after the detour
};

// An array holding n default elements: capacity the growth (16 when not positive) doubled until
// it holds n; no block when n is not positive.
template <class T>
RecordArray<T> MakeRecordArray(int32_t n, int32_t growth) {
  RecordArray<T> a;
  a.quantum = growth > 0 ? growth : 16;
  if (n > 0) InsertRecords(a, 0, n);
  return a;
}
