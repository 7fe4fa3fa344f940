#pragma once
// What a measurement on a machine tree depends on besides its axis values: a count that grows
// with every change of any tree's shape or fixed placements (nodes made or gone, links made or
// broken, datums set, axes moved by a transform). Two measurements between the same frames, at
// the same axis values and the same count, give the same result.
#include <cstdint>
#include <memory>
#include <vector>

namespace MachTree {

class Node;
struct NamedAxisVal;

uint64_t ShapeEditCount();
// True when values names every axis of the tree below root, in walk order, one record per axis:
// writing the list then sets the whole pose, whatever the tree stood at before.
bool NamesEveryAxis(const std::shared_ptr<Node>& root, const std::vector<NamedAxisVal>& values);

}  // namespace MachTree
