#pragma once
// Operations from stacked slice shapes: contouring from solids slices the solids into levels,
// writes every level's outlines as shapes and links the shapes of adjacent levels that lie over
// each other. Each node (or each group of nodes connected downwards) becomes one new operation of
// the process whose toolpath holds the shapes top to bottom, each restarted by the aligners.
#include <cstdint>
#include <set>
#include <vector>

#include "pathdata/shapeorder/shape_align.h"

class CPath;
struct trOpInfo;

struct SliceNode {
  uint8_t visited = 0;
  ShapeID id;
  std::set<int32_t> above;  // node numbers (positions in the node list) of the linked nodes above
  std::set<int32_t> below;
  std::vector<SliceNode> inner;  // the shapes inside the node's shape
  std::set<int32_t> inner_used;  // indices into inner that belong to the node
};

class ContourSliceNodes {
 public:
  std::vector<SliceNode> nodes;

  // One operation per node (visited or not).
  void SplitContourOpsByNode(int16_t process, std::vector<int16_t>& created);
  // One operation per group of nodes running down through the nodes below; a group is cut
  // before a node that also hangs under a node not taken yet, and after a node with nothing below.
  void SplitContourOpsByGroup(int16_t process, std::vector<int16_t>& created);
  void CollectInnerShapes(int32_t node, std::vector<ColumnEntry>& out);
};

void CreateColumnOp(const std::vector<ColumnEntry>& list, int16_t process, std::vector<int16_t>& created);
int16_t EmitColumnList(const std::vector<ColumnEntry>& list, int32_t a, const trOpInfo* record, CPath& out);
uint16_t EmitInnerShapes(const std::vector<ColumnEntry>& inner, int32_t a, const trOpInfo* record, CPath& out);
