#pragma once
// The region graph of an offset pocket: the depth-first walk that places, for every region it
// reaches, the entry feature and point of its chosen parent transition and the matching child
// transition of the parent; the link between two regions of one boundary whose boxes overlap;
// and the small queries on the graph that the pass building, trim and grouping steps ask.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/pocket/pocket_records.h"
#include "toolpaths/pocket/work_records.h"

class trPockShapes;
struct trTransition;
struct trOpInfo;

// One WalkRecord per region the walk visits.
using TransitionWalkRecords = RecordArray<WalkRecord>;

// Places the transitions below region s (and above it, up the chosen parents) at depth a.
void WalkTransitions(int32_t s, int32_t a, trPockShapes& set, TransitionWalkRecords& records);
// A transition pair from u to v when both belong to one region group, their boxes grown by the
// stepover overlap and a link feature joins them. True when made.
bool LinkRegions(int32_t u, int32_t v, int32_t a, trPockShapes& set, const trOpInfo& info);
// Marks the chosen parent chain from region i done; the first region found done goes into out.
void MarkParentChain(int32_t i, trPockShapes& set, std::set<int32_t>& out);

// The region holding the source feature (the first piece of it, among list's transitions, when it
// was split); -1 when there is none.
int32_t HolderOfSource(trPockShapes& set, int32_t source, const std::vector<trTransition>& list);
// Makes parent (child) the chosen transition of region and places its feature and point there;
// nothing when region has no transition to it.
void SetChosenParent(trPockShapes& set, int32_t region, int32_t parent, int32_t feature, const TPt3d& point);
void SetChosenChild(trPockShapes& set, int32_t region, int32_t child, int32_t feature, const TPt3d& point);

// ---- Queries ----
bool FindTrimPartner(trPockShapes& set, int32_t i, int32_t& out);
int32_t FindStockRegionAtPoint(const TPt3d& p, trPockShapes& set, int32_t group);
int32_t FindRegionFromSource(int32_t a, trPockShapes& set, const std::vector<int32_t>& list);
bool ChosenParentIsClass1(int32_t i, trPockShapes& set);
int32_t OpenRegionStartPoint(int32_t i, trPockShapes& set, TPt3d& point);
bool OpenLevel1OnSplitParent(trPockShapes& set, int32_t i);
bool OpenLevel1OnLevel1Parent(trPockShapes& set, int32_t i);
