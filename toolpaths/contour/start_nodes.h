#pragma once
// Where contour operations start: one node per operation, kept while a contour process runs so
// that the hole route can drill entry holes at those points.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vecmat.h"

class CPath;

struct OpStartNode {
  uint8_t inUse = 1;
  int32_t index = 0;   // the node's own place in its list
  int16_t op = 0;
  int32_t index2 = -1;
  double x = 0, y = 0, z = 0;  // in the current operation coordinate system
  std::shared_ptr<CPath> path;  // the operation's stored toolpath, open
  uint8_t pathFlag = 0;
};
using OpStartNodeList = std::vector<OpStartNode>;

// The list the entry writer appends to; null outside a contour generator run.
OpStartNodeList* CurrentStartNodes();
void SetCurrentStartNodes(OpStartNodeList* list);

// Appends a node for op at point p (operation coordinates).
void AppendStartNode(OpStartNodeList& list, int16_t op, const TPt3d& p);
