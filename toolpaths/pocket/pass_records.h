#pragma once
// The pass record of the pocket engine: what one region chain of one Z level becomes. Records of
// consecutive levels are linked as predecessors and successors; a record may own child records.
// A record is a plain value: copying it copies its sets and its whole subtree of children and
// shares its path and regions; destroying it frees its children with it.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "document/op_setters.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class CPathRgn;
class CleanupRegionSet;
class trPockShapes;
struct trOpInfo;

// {height, record index}: an entry of a record's predecessor or successor set.
struct trEntryNode {
  double height = 0;
  int32_t index = -1;
};
// Decreasing height; entries of equal height stay in the order inserted (multiset).
struct higher_ancestor {
  bool operator()(const trEntryNode& a, const trEntryNode& b) const { return a.height > b.height; }
};

// {ordering value, child position}: an entry of a record's flat order of children.
struct trFlatNode {
  double value = 0;
  int32_t index = -1;
};
// Increasing value; entries of equal value stay in the order inserted (multiset).
struct lower_flat {
  bool operator()(const trFlatNode& a, const trFlatNode& b) const { return a.value < b.value; }
};

using trEntrySet = std::multiset<trEntryNode, higher_ancestor>;
using trFlatSet = std::multiset<trFlatNode, lower_flat>;

// The members are declared in the order the record is laid out, so that the default destruction
// frees the flat order first, then the children, the level-region set, the regions from the last
// slot to the island footprint, the two sets and the path last.
struct trEntryHole {
  uint8_t done = 0;          // merged into another record, or its passes handled
  uint8_t start_clip = 0;    // the start may still be joined to a trim partner's ring
  uint8_t op_flag = 0;       // cleared when the record joins an operation
  int32_t region = -1;       // the region the record was started from
  CPath path;                // shares the path's state between copies
  int32_t group = -1;        // region group of the start region
  uint16_t op_slot = 0xFFFF; // operation data slot, all ones: none
  int16_t slot2 = -1;
  CProcGeoID geometry;       // the process geometry item the record came from
  int32_t depth_cuts = 0;
  trEntrySet predecessors;
  trEntrySet successors;
  int32_t index = -1;        // position in the pass list
  double retract = 0;        // minimum retract Z and clearance Z when the level was finished
  double clearance = 0;
  TPt3d start;
  double top = 0;            // the start's Z, later the highest predecessor height
  std::shared_ptr<CPathRgn> island;
  // 0: the area the record's pass cuts; 1: the cleanup material cut on the way; 2: a further
  // area stored with slot 0.
  std::shared_ptr<CPathRgn> regions[3];
  std::set<int32_t> level_regions;  // walked regions of levels 1 and 2
  std::vector<trEntryHole> children;
  trFlatSet flat;
  int32_t batch = 0;         // the pass-building batch that made the record

  // The island footprint from slot 0: its outer shapes with their islands grown by the tool's
  // radius, united, and shrunk back by half the radius. Empty without a slot 0.
  void ComputeFootprint(const trOpInfo& info, int32_t tool);
};

// The same record as the level tree of the solid pocket driver names it.
using LoopTreeNode = trEntryHole;
using trPassList = std::vector<trEntryHole>;

// A fresh record: empty path, empty sets, no regions, both slots none, batch 0.
void InitContourSliceContext(trEntryHole& record);
// Frees the record's subtree, sets, regions and path, leaving a fresh record.
void FreeLoopTreeNode(trEntryHole& record);

// Writes the record's regions into the stored region path of its operation.
void StorePassRecordRegions(trEntryHole& record);

// Every region of visited (ascending) on level 1 or 2 enters the record's level-region set.
void CollectPassRecordRegions(trPockShapes& set, const std::set<int32_t>& visited, trEntryHole& record);

// Appends the passes of record r, after those of its predecessors not yet done (depth first), to
// the path of record target with link kind; r then shares target's path and operation slot, and
// its children follow in their flat order.
void AppendRecordTree(trPassList& list, int32_t target, int32_t r, int32_t kind);

// Appends the paths of r's children to path in r's flat order. A child still waiting for another
// predecessor that is not done hands it, and every child after it, to that predecessor instead.
void AppendFlatChildren(CPath& path, trPassList& list, int32_t r, int32_t kind);
