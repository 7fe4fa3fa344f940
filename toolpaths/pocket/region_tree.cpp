#include "toolpaths/pocket/region_tree.h"

#include <algorithm>
#include <set>
#include <unordered_map>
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

// ---- Splitting the part shapes where the difference leaves them ----

namespace {

// A position on a loop: its element (counted from the shape's first) and the parameter on it.
struct LoopPos {
  int32_t local = 0;
  double t = 0;
  TPt3d point;
  int32_t cut = -1;   // the cut that starts or ends here
  bool head = false;  // the cut's stretch starts here (else it ends here)
};

bool PosBefore(const LoopPos& a, const LoopPos& b) { return a.local < b.local || (a.local == b.local && a.t < b.t); }

// A stretch of a difference shape between two visits of one part shape, from position `from` to
// position `to` (indexes into the shape's position list).
struct ShapeCut {
  std::vector<CFeature> stretch;
  int32_t from = -1, to = -1;
};

struct ShapeCuts {
  std::vector<LoopPos> positions;
  std::vector<ShapeCut> cuts;
  bool broken = false;  // a position could not be placed: the shape is copied whole
};

using ElementNumbers = std::unordered_map<int32_t, int32_t>;  // element number -> path index

// Where p lies on the shape's element with the element number: its position, or false.
bool PlaceOnShape(CPath& path, const CPathShape& shape, const ElementNumbers& numbers, int32_t number,
                  const TPt3d& p, LoopPos& out) {
  const auto it = numbers.find(number);
  if (it == numbers.end()) return false;
  CFeature f;
  if (!path.get(it->second, f)) return false;
  out.local = it->second - shape.first;
  out.t = std::clamp(f.param(p), 0.0, 1.0);
  out.point = p;
  return true;
}

// Where each element number of the shape's motion elements lies in the path (the first one).
ElementNumbers NumbersOf(CPath& path, const CPathShape& shape) {
  ElementNumbers numbers;
  CFeature f;
  for (int32_t i = shape.first; i <= shape.last; ++i)
    if (path.get(i, f) && IsRgnTreeMotion(f.type)) numbers.emplace(RgnIdElement(ElementId(f)), i);
  return numbers;
}

// The part shape an element of the difference runs along, or -1.
int32_t PartShapeOf(const CFeature& f, int32_t part_shapes) {
  const int32_t id = ElementId(f);
  if (RgnIdKind(id) != 1) return -1;
  const int32_t s = RgnIdShape(id);
  return s < part_shapes ? s : -1;
}

// The cuts every difference shape makes of every part shape it runs along.
std::vector<ShapeCuts> CollectCuts(CPathRgn& difference, CPathRgn& part,
                                   const std::vector<ElementNumbers>& numbers) {
  std::vector<ShapeCuts> out(size_t(part.shape_count()));
  CPath* dpath = difference.path();
  CPath* ppath = part.path();
  for (const CPathShape& ds : difference.shapes()) {
    std::vector<CFeature> elems;
    CFeature f;
    for (int32_t i = ds.first; i <= ds.last; ++i)
      if (dpath->get(i, f) && IsRgnTreeMotion(f.type)) elems.push_back(f);
    const int32_t n = int32_t(elems.size());
    if (n == 0) continue;
    std::vector<int32_t> owner(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) owner[size_t(i)] = PartShapeOf(elems[size_t(i)], part.shape_count());
    std::set<int32_t> shapes(owner.begin(), owner.end());
    for (const int32_t k : shapes) {
      if (k < 0) continue;
      // Every element on shape k: the shape is met, not cut.
      if (std::all_of(owner.begin(), owner.end(), [k](int32_t o) { return o == k; })) continue;
      ShapeCuts& sc = out[size_t(k)];
      const CPathShape& shape = part.shapes()[size_t(k)];
      // Start at an element of k whose predecessor is not on k.
      int32_t start = 0;
      while (!(owner[size_t(start)] == k && owner[size_t((start + n - 1) % n)] != k)) ++start;
      int32_t i = 0;
      while (i < n) {
        while (i < n && owner[size_t((start + i) % n)] == k) ++i;  // along the part shape
        const CFeature& last_on = elems[size_t((start + i - 1) % n)];
        ShapeCut cut;
        while (i < n && owner[size_t((start + i) % n)] != k) cut.stretch.push_back(elems[size_t((start + i++) % n)]);
        const CFeature& next_on = elems[size_t((start + i) % n)];
        LoopPos a, b;
        if (!PlaceOnShape(*ppath, shape, numbers[size_t(k)], RgnIdElement(ElementId(last_on)), last_on.end(), a) ||
            !PlaceOnShape(*ppath, shape, numbers[size_t(k)], RgnIdElement(ElementId(next_on)), next_on.start(), b)) {
          sc.broken = true;
          break;
        }
        const int32_t c = int32_t(sc.cuts.size());
        a.cut = b.cut = c;
        a.head = true;
        sc.positions.push_back(a);
        sc.positions.push_back(b);
        sc.cuts.push_back(std::move(cut));
      }
    }
  }
  return out;
}

// The part shape's elements from position a to position b along the loop (across its seam when
// wrap is set), each element cut to the positions it holds.
void AppendPiece(CPath& path, const CPathShape& shape, const LoopPos& a, const LoopPos& b, bool wrap,
                 std::vector<CFeature>& out) {
  const int32_t n = shape.last - shape.first + 1;
  auto add = [&](int32_t local, double t0, double t1, const TPt3d* p0, const TPt3d* p1) {
    CFeature f;
    if (!path.get(shape.first + local, f)) return;
    if (IsRgnTreeMotion(f.type) && (t0 > 0 || t1 < 1)) {
      if (t1 - t0 <= 0 || !f.trim_to(t0, t1, p0, p1) || f.length() < xAccuracy) return;
    }
    out.push_back(f);
  };
  if (!wrap && a.local == b.local) {
    add(a.local, a.t, b.t, &a.point, &b.point);
    return;
  }
  add(a.local, a.t, 1, &a.point, nullptr);
  for (int32_t k = 1; k < n + 1; ++k) {
    const int32_t local = (a.local + k) % n;
    if (local == b.local) break;
    add(local, 0, 1, nullptr, nullptr);
  }
  add(b.local, 0, b.t, nullptr, &b.point);
}

}  // namespace

void SplitTouchingShapes(CPathRgn& difference, CPathRgn& part) {
  if (part.shape_count() == 0 || difference.shape_count() == 0) return;
  CPath* ppath = part.path();
  std::vector<ElementNumbers> numbers;
  for (const CPathShape& s : part.shapes()) numbers.push_back(NumbersOf(*ppath, s));
  std::vector<ShapeCuts> cuts = CollectCuts(difference, part, numbers);

  CPathRgn rewritten(part.direction(), part.z());
  std::vector<std::vector<int32_t>> new_index(size_t(part.shape_count()));  // per piece, or one per shape
  std::vector<std::vector<LoopPos>> sorted(size_t(part.shape_count()));
  for (int32_t k = 0; k < part.shape_count(); ++k) {
    const CPathShape& shape = part.shapes()[size_t(k)];
    ShapeCuts& sc = cuts[size_t(k)];
    if (sc.broken || sc.cuts.empty()) {
      CPathShapeReader reader(part, k);
      rewritten.add_shape(reader, shape.closed != 0, shape.outer != 0);
      new_index[size_t(k)].push_back(rewritten.shape_count() - 1);
      continue;
    }
    // Positions in loop order; each cut learns where its ends went.
    std::vector<LoopPos>& pos = sorted[size_t(k)];
    pos = sc.positions;
    std::stable_sort(pos.begin(), pos.end(), PosBefore);
    for (int32_t j = 0; j < int32_t(pos.size()); ++j)
      (pos[size_t(j)].head ? sc.cuts[size_t(pos[size_t(j)].cut)].from : sc.cuts[size_t(pos[size_t(j)].cut)].to) = j;
    // Piece j runs from position j to the next; at its end the cut met there leads on to the
    // position where the next piece of the same closed shape begins.
    const int32_t m = int32_t(pos.size());
    std::vector<int32_t> face_of(size_t(m), -1);
    for (int32_t j0 = 0; j0 < m; ++j0) {
      if (face_of[size_t(j0)] >= 0) continue;
      std::vector<CFeature> elems;
      const int32_t face = rewritten.shape_count();
      int32_t j = j0;
      for (int32_t guard = 0; guard <= m && face_of[size_t(j)] < 0; ++guard) {
        face_of[size_t(j)] = face;
        const int32_t q = (j + 1) % m;
        AppendPiece(*ppath, shape, pos[size_t(j)], pos[size_t(q)], q == 0, elems);
        const ShapeCut& cut = sc.cuts[size_t(pos[size_t(q)].cut)];
        if (pos[size_t(q)].head) {
          elems.insert(elems.end(), cut.stretch.begin(), cut.stretch.end());
          j = cut.to;
        } else {
          for (auto it = cut.stretch.rbegin(); it != cut.stretch.rend(); ++it) {
            CFeature f = *it;
            f.reverse();
            elems.push_back(f);
          }
          j = cut.from;
        }
      }
      rewritten.begin_shape(true, shape.outer != 0);
      for (const CFeature& f : elems) rewritten.add(f);
      rewritten.end_shape();
    }
    for (int32_t j = 0; j < m; ++j) new_index[size_t(k)].push_back(face_of[size_t(j)]);
  }

  // Every part id names the new shape holding the piece its element runs along: the piece
  // whose stretch of the old shape holds the element's middle.
  auto remap = [&](CPath& path, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      CFeature f;
      if (!path.get(i, f) || !IsRgnTreeMotion(f.type)) continue;
      const int32_t k = PartShapeOf(f, part.shape_count());
      if (k < 0) continue;
      const std::vector<int32_t>& index = new_index[size_t(k)];
      int32_t to = index.front();
      const std::vector<LoopPos>& pos = sorted[size_t(k)];
      LoopPos mid;
      if (index.size() > 1 && !pos.empty() &&
          PlaceOnShape(*ppath, part.shapes()[size_t(k)], numbers[size_t(k)], RgnIdElement(ElementId(f)),
                       f.point_at(0.5), mid)) {
        // The piece starting at the last position not after the middle (the last piece wraps).
        size_t j = pos.size() - 1;
        for (size_t p = 0; p < pos.size(); ++p)
          if (!PosBefore(mid, pos[p])) j = p;
        to = index[j];
      }
      f.u.std_feat.ref.slot = MakeRgnElementId(1, to, RgnIdElement(ElementId(f)));
      path.put(i, f);
    }
  };
  for (const CPathShape& ds : difference.shapes()) remap(*difference.path(), ds.first, ds.last);
  for (const CPathShape& rs : rewritten.shapes()) remap(*rewritten.path(), rs.first, rs.last);
  part.swap(rewritten);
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
  SplitTouchingShapes(difference, part);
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
