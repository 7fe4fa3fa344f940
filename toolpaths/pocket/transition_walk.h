#pragma once
// The region graph of an offset pocket: the depth-first walk that places, for every region it
// reaches, the entry feature and point of its chosen parent transition and the matching child
// transition of the parent; the link between two regions of one boundary whose boxes overlap;
// and the small queries on the graph that the pass building, trim and grouping steps ask.
#include <cstdint>
#include <set>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"
#include "toolpaths/pocket/pocket_records.h"

class trPockShapes;
struct trOpInfo;

// One record per region the walk visits.
struct TransitionWalkRecord {
  uint8_t candidate_failed = 0;
  uint8_t best_is_fallback = 0;
  int32_t group = -1;          // walk group of the start region
  int32_t child = -1;          // child region being placed
  int32_t found = -1;          // region found for the feature of an upward step
  int32_t entry_feature = -1;  // M: the feature of the region's chosen parent transition
  int32_t first = -1;          // feature range of the current region
  int32_t last = -1;
  int32_t candidate_source = -1;
  int32_t scan = -1;           // scan position in the child region
  int32_t best_source = -1;
  int32_t best_feature = -1;
  int32_t child_first = -1;
  int32_t child_last = -1;
  TPt3d entry_point;
  TPt3d work_point;
  CFeature entry;  // its start replaced by the entry point
  CFeature candidate;
  CFeature best;
  CFeature parent_feature;  // the parent's feature at the best source index
};
using TransitionWalkRecords = RecordArray<TransitionWalkRecord>;

// Places the transitions below region s (and above it, up the chosen parents) at depth a.
void WalkTransitions(int32_t s, int32_t a, trPockShapes& set, TransitionWalkRecords& records);
// A transition pair from u to v when both belong to one region group, their boxes grown by the
// stepover overlap and a link feature joins them. True when made.
bool LinkRegions(int32_t u, int32_t v, int32_t a, trPockShapes& set, const trOpInfo& info);
// Marks the chosen parent chain from region i done; the first region found done goes into out.
void MarkParentChain(int32_t i, trPockShapes& set, std::set<int32_t>& out);

// ---- Queries ----
bool FindTrimPartner(trPockShapes& set, int32_t i, int32_t& out);
int32_t FindStockRegionAtPoint(const TPt3d& p, trPockShapes& set, int32_t group);
int32_t FindRegionFromSource(int32_t a, trPockShapes& set, const std::vector<int32_t>& list);
bool ChosenParentIsClass1(int32_t i, trPockShapes& set);
int32_t OpenRegionStartPoint(int32_t i, trPockShapes& set, TPt3d& point);
bool OpenLevel1OnSplitParent(trPockShapes& set, int32_t i);
bool OpenLevel1OnLevel1Parent(trPockShapes& set, int32_t i);
