#pragma once
// What a measurement on a machine tree depends on besides its axis values: a count that grows
// with every change of any tree's shape or fixed placements (nodes made, gone or renamed, links
// made or broken, datums set, axes moved by a transform). Two measurements between the same
// frames, at the same axis values and the same count, give the same result.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace MachTree {

class Node;
struct NamedAxisVal;

namespace shape_detail {
// Counts the changes of any tree's shape or fixed placements: nodes made, gone or renamed, links
// made or broken, datums set, axes transformed. Only the tree's own code moves it.
extern constinit std::atomic<uint64_t> gShapeEdits;
}  // namespace shape_detail

// Read inline: the post and the program iterator ask it for every kept answer they look at.
inline uint64_t ShapeEditCount() { return shape_detail::gShapeEdits.load(std::memory_order_relaxed); }
// True when values names every axis of the tree below root, in walk order, one record per axis:
// writing the list then sets the whole pose, whatever the tree stood at before.
bool NamesEveryAxis(const std::shared_ptr<Node>& root, const std::vector<NamedAxisVal>& values);
// Sets the axes below root from a list that names every axis in walk order (as NamesEveryAxis
// answers true for), by place: what setting it by name does, without reading the names. False
// (nothing set) when the list is not as long as the tree has axes.
bool SetEveryAxisInOrder(const std::shared_ptr<Node>& root, const std::vector<NamedAxisVal>& values);
// Both: NamesEveryAxis, and when it holds SetEveryAxisInOrder, with one look-up of the tree's
// axes. False, and nothing set, when the list does not name every axis in walk order.
bool SetEveryAxisInOrderIfNamed(const std::shared_ptr<Node>& root, const std::vector<NamedAxisVal>& values);

// What the turning parts of frames' placements depend on, word by word (values by their bits):
// the shape count, the frames and axes a caller adds, and along each chain up from a frame
// every axis that is not linear at its value and every linear axis by whether it stands at
// zero (elsewhere it adds only a translation), with the axes' directions. Frames placed under
// equal keys are turned alike, to the bit, however far the linear axes have moved.
class TurnKey {
 public:
  TurnKey();  // holds the shape count
  void AddWord(uint64_t w) {
    if (count_ < words_.size()) words_[count_] = w;
    ++count_;
  }
  void AddValue(double v);
  void AddNode(const void* node) { AddWord(uint64_t(reinterpret_cast<uintptr_t>(node))); }
  // The chain given nearest first (from itself up to the root). False when an axis stands at a
  // value that is not finite or so large that a placement might overflow: nothing may be kept.
  bool AddChain(const Node* const* up, size_t count);
  bool AddChainFrom(const Node& from);
  // The same for chains that meet: each stops at the first node an earlier chain given the same
  // list went through (which it names), the nodes of each added to the list.
  struct Seen {
    std::array<const Node*, 64> nodes;
    size_t count = 0;
  };
  bool AddChainFrom(const Node& from, Seen& seen);
  // False too when the words overflowed the key.
  bool Usable() const { return count_ <= words_.size(); }
  bool operator==(const TurnKey& o) const;

 private:
  std::array<uint64_t, 1200> words_;  // only the first count_ are read
  size_t count_ = 0;
};

}  // namespace MachTree
