#pragma once
// The region tree of one pocket level: the part region (its pocket shapes) and a clearing region
// are combined into a tree of shape sources, each held by a creator that yields its shapes on
// demand, and the tree is emitted depth first into a pocket shape set where every shape records
// its parent and whether it is material. Every motion element of both regions carries in its id
// (the int at 96) where it came from: bit 31 the source kind (1 part, 0 clearing), bits 17 to 30
// the shape index in its region, bits 0 to 16 the element number.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"

// ---- Element ids ----
int32_t MakeRgnElementId(int32_t kind, int32_t shape, int32_t element);
int32_t RgnIdKind(int32_t id);
int32_t RgnIdShape(int32_t id);
int32_t RgnIdElement(int32_t id);
// Motion elements of the region tree: types 0 to 3, 5, 12, 16 to 19, 24, 32 to 38 and 44.
bool IsRgnTreeMotion(int32_t type);
// Writes the ids of every motion element of every shape of the region, in place: the element
// number is its index in the path, or with keep the low 17 bits of the id it carries.
void StampRegionIds(CPathRgn& region, int32_t kind, bool keep);

struct RgnShapeId {
  int32_t kind = 0;  // 1 part, 0 clearing
  int32_t index = 0;
  bool operator==(const RgnShapeId& o) const { return kind == o.kind && index == o.index; }
};

// A source of pocket shapes.
class CPockShapeCreator {
 public:
  virtual ~CPockShapeCreator() = default;
  virtual int32_t count() = 0;
  virtual int32_t direction() = 0;
  virtual double height() = 0;
  virtual bool is_part() = 0;
  virtual std::shared_ptr<CPathShapeReader> reader(int32_t k) = 0;
  virtual RgnShapeId id() = 0;
};

// One shape of a region (not owned): itself. Its direction is the region's when the shape heads a
// group (its outer flag), the other one otherwise.
class CRgnShape : public CPockShapeCreator {
 public:
  CRgnShape(CPathRgn* region, int32_t index) : region_(region), index_(index) {}
  int32_t count() override { return 1; }
  int32_t direction() override;
  double height() override { return region_->z(); }
  std::shared_ptr<CPathShapeReader> reader(int32_t k) override;
  bool flag() const { return region_->shapes()[size_t(index_)].outer != 0; }
  CPathRgn* region() const { return region_; }
  int32_t index() const { return index_; }

 protected:
  CPathRgn* region_;
  int32_t index_;
};

class CPartRgnShape : public CRgnShape {
 public:
  using CRgnShape::CRgnShape;
  bool is_part() override { return flag(); }
  RgnShapeId id() override { return {1, index_}; }
};

class CClearRgnShape : public CRgnShape {
 public:
  using CRgnShape::CRgnShape;
  bool is_part() override { return !flag(); }
  RgnShapeId id() override { return {0, index_}; }
};

// A part shape turned inside out, grown by 20 x tolerance and less the clearing shapes that touch
// it; built on first use and again after a clearing shape was added.
class CNegShapeCreator : public CPockShapeCreator {
 public:
  explicit CNegShapeCreator(const CPartRgnShape& member) : member_(member) {}
  int32_t count() override;
  int32_t direction() override { return member_.direction() == 1 ? 0 : 1; }
  double height() override { return member_.height(); }
  bool is_part() override { return true; }
  std::shared_ptr<CPathShapeReader> reader(int32_t k) override;
  RgnShapeId id() override { return member_.id(); }
  // Adds the clearing shape unless one with its id is listed; marks the creator dirty.
  void add_clearing(const CClearRgnShape& shape);
  const std::vector<CClearRgnShape>& clearing() const { return clearing_; }
  bool dirty() const { return dirty_ != 0; }

 private:
  void build();

  CPartRgnShape member_;
  std::vector<CClearRgnShape> clearing_;
  uint8_t dirty_ = 1;
  CPathRgn region_;
};

namespace pock_tree {
struct node {
  std::shared_ptr<CPockShapeCreator> creator;  // empty at the root
  std::vector<std::shared_ptr<node>> children;
};
}  // namespace pock_tree

// Where the shapes of the difference run along part shapes and leave them, the part shapes are
// cut: each stretch of a difference shape between two visits of one part shape is a cut joining
// two positions of that part shape. A part shape without cuts is copied whole; one with cuts is
// written as the closed pieces the cuts make of it: a stretch of the part shape from a position
// to the next, then the cut met there (read backwards when the piece ran from its start to its
// end), and so on until the piece closes. Every stretch of the part shape is written once; every
// element keeps its stamped id. The part's shapes are renumbered, so part ids in both regions are
// stamped again: the part's with their new shape index, the difference's with the index of the
// piece its element lies along. The element numbers are kept.
void SplitTouchingShapes(CPathRgn& difference, CPathRgn& part);

// The tree of part region and clearing region, emitted into set. Both regions are stamped.
void BuildPocketTree(CPathRgn& part, CPathRgn& clearing, trPockShapes& set);
// Pocketing's form: a copy of the part region and an empty clearing region.
void BuildPocketTreeFromPart(CPathRgn& part, trPockShapes& set);

// The child with the creator's id (the new creator is dropped), or a new child holding it.
std::shared_ptr<pock_tree::node> AddOrFindChild(pock_tree::node& node, const std::shared_ptr<CPockShapeCreator>& creator);
// A part shape creator for kind 1, a clearing shape creator otherwise.
std::shared_ptr<CPockShapeCreator> MakeRgnShape(const RgnShapeId& id, CPathRgn& part, CPathRgn& clearing);
// The negative creator of the node's own part shape under the node, with the clearing shape listed.
void AddNegativeChild(pock_tree::node& node, int32_t clearing_index, CPathRgn& part, CPathRgn& clearing);
// One group of the difference (its first shape and its islands) as children of the root.
void AddTreeChildren(CPathRgn& group, CPathRgn& part, CPathRgn& clearing, pock_tree::node& root);

void EmitPocketTree(pock_tree::node& node, int32_t parent, trPockShapes& set);
// The creator's shapes; the index of the set's last shape (-1 when the set has none).
int32_t EmitCreatorShapes(pock_tree::node& node, int32_t parent, trPockShapes& set);
void EmitOneShape(CPockShapeCreator& creator, int32_t k, int32_t parent, trPockShapes& set);
