#include "toolpaths/pocket/region_tree.h"

#include <algorithm>
#include <set>
#include <utility>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr uint32_t kKindBit = 0x80000000u;
constexpr uint32_t kShapeMask = 0x3FFFu;     // 14 bits
constexpr uint32_t kElementMask = 0x1FFFFu;  // 17 bits

RgnBoolOptions TreeBoolOptions() {
  RgnBoolOptions o;
  o.filter = KeepSideHitFilter;
  o.tolerance = xAccuracy;
  o.keep_marks = 0;
  return o;
}

int32_t ElementId(const CFeature& f) { return f.u.std_feat.ref.slot; }

// The shape's elements copied into a region of its own, with the given direction and height.
void CopyShapeInto(CPathRgn& from, int32_t shape, int32_t direction, double z, CPathRgn& to) {
  to.reset(direction, z);
  CPathShapeReader reader(from, shape);
  to.add_shape(reader, true, true);
}

}  // namespace

// ---- Element ids ----

int32_t MakeRgnElementId(int32_t kind, int32_t shape, int32_t element) {
  const uint32_t id = (kind ? kKindBit : 0u) | ((uint32_t(shape) & kShapeMask) << 17) | (uint32_t(element) & kElementMask);
  return int32_t(id);
}
int32_t RgnIdKind(int32_t id) { return (uint32_t(id) & kKindBit) ? 1 : 0; }
int32_t RgnIdShape(int32_t id) { return int32_t((uint32_t(id) >> 17) & kShapeMask); }
int32_t RgnIdElement(int32_t id) { return int32_t(uint32_t(id) & kElementMask); }

bool IsRgnTreeMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) || type == 24 ||
         (type >= 32 && type <= 38) || type == 44;
}

void StampRegionIds(CPathRgn& region, int32_t kind, bool keep) {
  CPath* path = region.path();
  for (int32_t s = 0; s < region.shape_count(); ++s) {
    const CPathShape& shape = region.shapes()[size_t(s)];
    for (int32_t i = shape.first; i <= shape.last; ++i) {
      CFeature f;
      if (!path->get(i, f) || !IsRgnTreeMotion(f.type)) continue;
      const int32_t element = keep ? RgnIdElement(ElementId(f)) : i;
      f.u.std_feat.ref.slot = MakeRgnElementId(kind, s, element);
      path->put(i, f);
    }
  }
}

// ---- Creators ----

int32_t CRgnShape::direction() {
  const int32_t d = region_->direction();
  if (flag()) return d;
  return d == 1 ? 0 : 1;
}

std::shared_ptr<CPathShapeReader> CRgnShape::reader(int32_t /*k*/) {
  return std::make_shared<CPathShapeReader>(*region_, index_);
}

void CNegShapeCreator::add_clearing(const CClearRgnShape& shape) {
  for (CClearRgnShape& c : clearing_)
    if (c.id() == const_cast<CClearRgnShape&>(shape).id()) return;
  clearing_.push_back(shape);
  dirty_ = 1;
}

int32_t CNegShapeCreator::count() {
  if (dirty_) build();
  return region_.shape_count();
}

std::shared_ptr<CPathShapeReader> CNegShapeCreator::reader(int32_t k) {
  if (dirty_) build();
  if (k < 0 || k >= region_.shape_count()) return nullptr;
  return std::make_shared<CPathShapeReader>(region_, k);
}

void CNegShapeCreator::build() {
  dirty_ = 0;
  region_.reset(direction(), height());
  {
    region_.begin_shape(true, true);
    EndShapeOnExit end(region_);
    std::shared_ptr<CPathShapeReader> source = member_.reader(0);
    CReverseReader reversed(*source, true);
    CFeature f;
    for (reversed.reset(); !reversed.at_end(); reversed.next()) {
      reversed.current(f);
      f.set_nibble(0, 8, true);
      region_.add(f);
    }
  }
  CIndexStamper stamper;
  region_.offset(20 * xAccuracy, 0, nullptr, &stamper);
  for (CClearRgnShape& c : clearing_) {
    if (region_.shape_count() == 0) break;
    CPathRgn other;
    CopyShapeInto(*c.region(), c.index(), c.direction(), c.height(), other);
    if (other.shape_count() == 0) continue;
    RgnBoolStatus status;
    CPathRgn result(region_.direction(), region_.z());
    RgnSubtract(status, region_, other, result, TreeBoolOptions());
    region_.swap(result);
  }
}

// ---- The tree ----

std::shared_ptr<pock_tree::node> AddOrFindChild(pock_tree::node& node, const std::shared_ptr<CPockShapeCreator>& creator) {
  const RgnShapeId id = creator->id();
  for (const auto& child : node.children)
    if (child->creator && child->creator->id() == id) return child;
  auto child = std::make_shared<pock_tree::node>();
  child->creator = creator;
  node.children.push_back(child);
  return child;
}

std::shared_ptr<CPockShapeCreator> MakeRgnShape(const RgnShapeId& id, CPathRgn& part, CPathRgn& clearing) {
  if (id.kind == 1) return std::make_shared<CPartRgnShape>(&part, id.index);
  return std::make_shared<CClearRgnShape>(&clearing, id.index);
}

void AddNegativeChild(pock_tree::node& node, int32_t clearing_index, CPathRgn& part, CPathRgn& clearing) {
  if (!node.creator) return;
  const int32_t own = node.creator->id().index;
  if (own < 0 || own >= part.shape_count()) return;
  std::shared_ptr<CNegShapeCreator> negative;
  for (const auto& child : node.children) {
    auto n = std::dynamic_pointer_cast<CNegShapeCreator>(child->creator);
    if (n && n->id() == RgnShapeId{1, own}) negative = n;
  }
  if (!negative) {
    negative = std::make_shared<CNegShapeCreator>(CPartRgnShape(&part, own));
    auto child = std::make_shared<pock_tree::node>();
    child->creator = negative;
    node.children.push_back(child);
  }
  negative->add_clearing(CClearRgnShape(&clearing, clearing_index));
}

void AddTreeChildren(CPathRgn& group, CPathRgn& part, CPathRgn& clearing, pock_tree::node& root) {
  if (group.shape_count() == 0) return;
  CPath* path = group.path();
  const CPathShape& first = group.shapes()[0];
  auto flag_of = [](CPathRgn& r, int32_t s) { return s >= 0 && s < r.shape_count() && r.shapes()[size_t(s)].outer != 0; };
  // The node's source: a part shape without the flag, else a clearing shape with it.
  int32_t start = -1;
  RgnShapeId source;
  CFeature f;
  for (int32_t i = first.first; i <= first.last && start < 0; ++i)
    if (path->get(i, f) && IsRgnTreeMotion(f.type) && RgnIdKind(ElementId(f)) == 1 &&
        RgnIdShape(ElementId(f)) < part.shape_count() && !flag_of(part, RgnIdShape(ElementId(f)))) {
      start = i;
      source = {1, RgnIdShape(ElementId(f))};
    }
  for (int32_t i = first.first; i <= first.last && start < 0; ++i)
    if (path->get(i, f) && IsRgnTreeMotion(f.type) && RgnIdKind(ElementId(f)) == 0 &&
        flag_of(clearing, RgnIdShape(ElementId(f)))) {
      start = i;
      source = {0, RgnIdShape(ElementId(f))};
    }
  if (start < 0) return;
  std::shared_ptr<pock_tree::node> node = AddOrFindChild(root, MakeRgnShape(source, part, clearing));

  // Every source met, once per group, in the order met; the node's own source is itself.
  std::set<std::pair<int32_t, int32_t>> handled{{source.kind, source.index}};
  auto touch = [&](const CFeature& g) {
    if (!IsRgnTreeMotion(g.type)) return;
    const int32_t id = ElementId(g);
    const RgnShapeId s{RgnIdKind(id), RgnIdShape(id)};
    if (!handled.insert({s.kind, s.index}).second) return;
    if (s.kind == 1) {
      if (s.index < part.shape_count()) AddOrFindChild(*node, MakeRgnShape(s, part, clearing));
    } else if (s.index < clearing.shape_count()) {
      if (flag_of(clearing, s.index)) AddNegativeChild(*node, s.index, part, clearing);
      else AddOrFindChild(*node, MakeRgnShape(s, part, clearing));
    }
  };
  for (int32_t i = start; i <= first.last; ++i)
    if (path->get(i, f)) touch(f);
  for (int32_t k = 1; k < group.shape_count(); ++k) {
    const CPathShape& shape = group.shapes()[size_t(k)];
    for (int32_t i = shape.first; i <= shape.last; ++i)
      if (path->get(i, f)) touch(f);
  }
}

void EmitOneShape(CPockShapeCreator& creator, int32_t k, int32_t parent, trPockShapes& set) {
  std::shared_ptr<CPathShapeReader> reader = creator.reader(k);
  trShape& s = AppendDefaultRegion(set.shapes);
  const int32_t index = set.count() - 1;
  s.in_use = 1;
  s.nesting_parity = creator.is_part() ? 1 : 0;
  s.first = set.path.count();
  if (reader) {
    CFeature f;
    for (reader->reset(); !reader->at_end(); reader->next()) set.path.append(reader->current(f));
  }
  s.last = set.path.count() - 1;
  UpdatePocketShape(s, set.path);
  if (std::find(s.origins.begin(), s.origins.end(), index) == s.origins.end()) s.origins.push_back(index);
  if (parent >= 0) {
    s.parent_shape = parent;
    if (s.nesting_parity == 1) AddTransitionPair(set.shapes, parent, index);
  }
}

int32_t EmitCreatorShapes(pock_tree::node& node, int32_t parent, trPockShapes& set) {
  if (node.creator) {
    const int32_t n = node.creator->count();
    for (int32_t k = 0; k < n; ++k) EmitOneShape(*node.creator, k, parent, set);
  }
  return set.count() - 1;
}

void EmitPocketTree(pock_tree::node& node, int32_t parent, trPockShapes& set) {
  const int32_t k = node.creator ? EmitCreatorShapes(node, parent, set) : -1;
  for (const auto& child : node.children) EmitPocketTree(*child, k, set);
}

void BuildPocketTree(CPathRgn& part, CPathRgn& clearing, trPockShapes& set) {
  StampRegionIds(part, 1, false);
  StampRegionIds(clearing, 0, false);
  RgnBoolStatus status;
  CPathRgn difference(clearing.direction(), clearing.z());
  RgnSubtract(status, clearing, part, difference, TreeBoolOptions());
  pock_tree::node root;
  for (int32_t i = 0; i < difference.shape_count(); ++i) {
    if (!difference.shapes()[size_t(i)].outer) continue;
    CPathRgn group;
    difference.extract_group(i, group);
    AddTreeChildren(group, part, clearing, root);
  }
  EmitPocketTree(root, -1, set);
}

void BuildPocketTreeFromPart(CPathRgn& part, trPockShapes& set) {
  // The stamps go on a copy with a path of its own.
  CPathRgn copy(part.direction(), part.z());
  for (int32_t k = 0; k < part.shape_count(); ++k) {
    CPathShapeReader reader(part, k);
    copy.add_shape(reader, part.shapes()[size_t(k)].closed != 0, part.shapes()[size_t(k)].outer != 0);
  }
  CPathRgn clearing(part.direction(), part.z());
  BuildPocketTree(copy, clearing, set);
}
