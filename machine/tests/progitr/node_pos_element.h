#pragma once
// A node-position element for the replay tests: the node placed at a point (all three
// components), optionally for an interpolation set whose first end is related0.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/interop/axis_items.h"
#include "pathdata/elements/feature.h"

inline CFeature NodePosElement(const MachTree::NodeID& id, const TPt3d& at,
                               const MachTree::NodeID& related0 = MachTree::kNoneID) {
  NodePosition p;
  p.valid = true;
  p.pos = at;
  p.id = id;
  p.related[0] = related0;
  p.mask = 7;
  uint8_t rec[kNodePosRecSize];
  InitNodePosRec(rec);
  WriteNodePosRec(p, rec);
  CFeature f;
  EXPECT_TRUE(f.set_node_pos(kFeatSetNodePos, rec));
  return f;
}
