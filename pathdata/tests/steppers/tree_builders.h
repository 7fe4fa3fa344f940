#pragma once
// Builders of small machine trees for tests: an axis node or a datum node hung below a parent.
#include <memory>

#include "pathdata/steppers/mach_tree.h"

namespace treetest {

// An axis of definition id `def` along dir, axis letter k (0, 1, 2), its rapid rate in max_feed.
template <class T>
std::shared_ptr<T> AddAxis(const MachTree::NodePtr& parent, const char* name, int32_t def, const TPt3d& dir,
                           int32_t k, double rapid = 0) {
  auto n = std::make_shared<T>(name, "", MachTree::NodeID{MachTree::NodeID::Axis, def, 0});
  n->direction = dir;
  n->axis = k;
  n->max_feed = rapid;
  MachTree::AddChild(parent, n);
  return n;
}

// A datum node of that id, moved by `move` from its parent.
inline MachTree::NodePtr AddDatum(const MachTree::NodePtr& parent, const MachTree::NodeID& id, const TPt3d& move) {
  trMatrix m;
  TranslationMatrix(m, move);
  auto n = std::make_shared<MachTree::DatumNode>("D", "", id, m);
  MachTree::AddChild(parent, n);
  return n;
}

}  // namespace treetest
