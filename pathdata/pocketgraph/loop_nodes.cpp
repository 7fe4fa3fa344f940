// Crossing nodes of offset shapes: every point where a shape crosses or touches itself, with the
// features that meet there snapped to the exact point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/store/stored_path.h"

namespace {

bool SameXY(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

trLoopNode OneBranchNode(const TPt3d& p, int32_t in, int32_t out, int32_t shape) {
  trLoopNode n;
  n.x = p.x;
  n.y = p.y;
  n.z = p.z;
  n.branches.push_back({in, out, shape, -1, -1});
  return n;
}

// An overlap hit at a joint that an earlier node of this feature already stands for.
bool RepeatsNode(PocketLoopBuilder& b, int32_t t, const CFeature& ft, const LoopHit& h) {
  if (!h.overlap || h.place != 2) return false;
  TPt3d tan;
  if (!ft.xy_tangent_at_point(h.pt(), tan)) return false;
  const TPt3d normal{-tan.y, tan.x, 0};
  for (const trLoopNode& n : b.nodes) {
    if (n.count() != 2) continue;
    const trLoopBranch& b0 = n.branches[0];
    const trLoopBranch& b1 = n.branches[1];
    if (b0.in != t && b0.out != t) continue;
    if (b0.in != h.index - 1 || b1.in != h.index - 1) continue;
    if (!SameXY(n.point(), h.pt(), xAccuracy)) continue;
    const double d = (n.x - h.point[0]) * normal.x + (n.y - h.point[1]) * normal.y;
    if (std::fabs(d) <= xAccuracy / 1000.0) return true;
  }
  return false;
}

// Moves the joint of a branch whose in and out differ onto p; the shape's prepared features
// follow.
void SnapBranch(PocketLoopBuilder& b, const trLoopBranch& br, const TPt3d& p, CPreparedLoop& prepared,
                int32_t first, int32_t last) {
  if (br.in == br.out) return;
  CFeature fin, fout;
  if (!b.source->get(br.in, fin) || !b.source->get(br.out, fout)) return;
  fin.set_end(p, true);
  b.source->put(br.in, fin);
  fout.set_end(p, false);
  b.source->put(br.out, fout);
  if (br.in >= first && br.in <= last) prepared.refresh(br.in, fin);
  if (br.out >= first && br.out <= last) prepared.refresh(br.out, fout);
}

// Feature boxes of one shape in a uniform grid, so that a probe finds the features that can meet
// it without testing every pair: a probe whose box meets no feature beyond its next neighbour is
// collected against that neighbour alone, which gives the same hits in the same order.
class ShapeBoxGrid {
 public:
  ShapeBoxGrid(CPath& path, int32_t first, int32_t last, double grow) : first_(first) {
    CFeature f;
    boxes_.resize(size_t(last - first + 1));
    CBox3d all;
    for (int32_t i = first; i <= last; ++i) {
      CBox3d& b = boxes_[size_t(i - first)];
      if (!path.get(i, f)) f.clear();
      b = FeatureXYBox(f);
      b.max.x += grow;
      b.max.y += grow;
      b.min.x -= grow;
      b.min.y -= grow;
      all.max.x = std::max(all.max.x, b.max.x);
      all.max.y = std::max(all.max.y, b.max.y);
      all.min.x = std::min(all.min.x, b.min.x);
      all.min.y = std::min(all.min.y, b.min.y);
    }
    const double n = std::sqrt(double(boxes_.size()));
    cells_ = std::max(1, std::min(1024, int(n)));
    min_ = all.min;
    step_x_ = std::max((all.max.x - all.min.x) / cells_, 1e-12);
    step_y_ = std::max((all.max.y - all.min.y) / cells_, 1e-12);
    grid_.resize(size_t(cells_) * size_t(cells_));
    for (size_t k = 0; k < boxes_.size(); ++k) {
      int x0, x1, y0, y1;
      range(boxes_[k], x0, x1, y0, y1);
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) grid_[size_t(x) * size_t(cells_) + size_t(y)].push_back(int32_t(k));
    }
  }
  // Some feature with index above `above` meets the box of feature t.
  bool meets_beyond(int32_t t, int32_t above) const {
    const CBox3d& b = boxes_[size_t(t - first_)];
    int x0, x1, y0, y1;
    range(b, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int32_t k : grid_[size_t(x) * size_t(cells_) + size_t(y)]) {
          if (k + first_ <= above) continue;
          const CBox3d& o = boxes_[size_t(k)];
          if (b.max.x >= o.min.x && o.max.x >= b.min.x && b.max.y >= o.min.y && o.max.y >= b.min.y)
            return true;
        }
    return false;
  }

 private:
  void range(const CBox3d& b, int& x0, int& x1, int& y0, int& y1) const {
    const auto cell = [&](double v, double m, double step) {
      return std::clamp(int(std::floor((v - m) / step)), 0, cells_ - 1);
    };
    x0 = cell(b.min.x, min_.x, step_x_);
    x1 = cell(b.max.x, min_.x, step_x_);
    y0 = cell(b.min.y, min_.y, step_y_);
    y1 = cell(b.max.y, min_.y, step_y_);
  }

  int32_t first_;
  std::vector<CBox3d> boxes_;
  std::vector<std::vector<int32_t>> grid_;
  int cells_ = 1;
  TPt3d min_;
  double step_x_ = 1, step_y_ = 1;
};

// The nodes of one build by cell of twice the matching tolerance, so that a candidate is matched
// against the few nodes in the cells around it instead of every node made so far. A cell keeps its
// nodes in the order they were made, so the earliest match is the one a scan of the table finds.
// Nodes with a coordinate that is not finite match nothing and are not kept.
class NodeCells {
 public:
  explicit NodeCells(double tol) : cell_(2.0 * tol) {}
  bool usable() const { return std::isfinite(cell_) && cell_ > 0; }
  void add(int32_t node, double x, double y) {
    int64_t cx, cy;
    if (cell_of(x, y, cx, cy)) cells_[key(cx, cy)].push_back(node);
  }
  // The lowest node index near (x, y) that ok accepts, or -1.
  template <class Ok>
  int32_t first(double x, double y, const Ok& ok) const {
    int64_t cx, cy;
    if (!cell_of(x, y, cx, cy)) return -1;
    int32_t best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = cells_.find(key(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (int32_t k : it->second) {
          if (best >= 0 && k >= best) break;
          if (ok(k)) {
            best = k;
            break;
          }
        }
      }
    return best;
  }

 private:
  bool cell_of(double x, double y, int64_t& cx, int64_t& cy) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    constexpr double kFar = 1e15;  // far cells share the outermost one: more to test, none missed
    cx = int64_t(std::clamp(std::floor(x / cell_), -kFar, kFar));
    cy = int64_t(std::clamp(std::floor(y / cell_), -kFar, kFar));
    return true;
  }
  static uint64_t key(int64_t cx, int64_t cy) {
    // Cells that share a key only add nodes to test.
    return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy);
  }

  double cell_;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
};

// cells, when given, holds every node of b.nodes and is kept up to date.
void AddNode(PocketLoopBuilder& b, const trLoopNode& candidate, NodeCells* cells) {
  if (candidate.branches.empty()) return;
  const int32_t first_shape = candidate.branches[0].shape;
  bool single_shape = true;
  for (const trLoopBranch& br : candidate.branches) single_shape = single_shape && br.shape == first_shape;
  const double tol = xAccuracy / 1000.0;
  const auto matches = [&](const trLoopNode& n) {
    if (n.done) return false;
    if (single_shape && (n.branches.empty() || n.branches[0].shape != first_shape)) return false;
    return std::fabs(n.x - candidate.x) <= tol && std::fabs(n.y - candidate.y) <= tol;
  };
  trLoopNode* node = nullptr;
  if (cells) {
    const int32_t k =
        cells->first(candidate.x, candidate.y, [&](int32_t i) { return matches(b.nodes[size_t(i)]); });
    if (k >= 0) node = &b.nodes[size_t(k)];
  } else {
    for (trLoopNode& n : b.nodes)
      if (matches(n)) {
        node = &n;
        break;
      }
  }
  if (!node) {
    trLoopNode fresh;
    fresh.x = candidate.x;
    fresh.y = candidate.y;
    fresh.z = candidate.z;
    b.nodes.push_back(fresh);
    node = &b.nodes.back();
    if (cells) cells->add(int32_t(b.nodes.size() - 1), fresh.x, fresh.y);
  }
  for (const trLoopBranch& br : candidate.branches) {
    bool present = false;
    for (const trLoopBranch& o : node->branches) present = present || o.out == br.out;
    if (present) continue;
    node->branches.push_back({br.in, br.out, br.shape, -1, br.source_loop});
    b.set_feature_bit(br.in);
    if (br.shape >= 0 && br.shape < b.shape_count()) b.shape(br.shape).done = 1;
  }
}

}  // namespace

void AddLoopNode(PocketLoopBuilder& b, const trLoopNode& candidate) { AddNode(b, candidate, nullptr); }

void BuildLoopNodes(PocketLoopBuilder& b, bool& stop) {
  b.nodes.clear();
  NodeCells index(xAccuracy / 1000.0);
  NodeCells* const cells = index.usable() ? &index : nullptr;
  const int32_t count = b.shape_count();
  for (int32_t s = 0; s < count; ++s) {
    trShape& sh = b.shape(s);
    if (!sh.has_features() || sh.done || sh.continuous_cut) continue;
    CFeature f;
    if (!b.source->get(sh.first, f)) continue;
    AddNode(b, OneBranchNode(f.start(), sh.first, sh.first, s), cells);
  }

  FeaturePair pair;
  pair.helical_z = 1;
  pair.record_overlap_start = 1;
  pair.commit_last_vertex = 1;
  for (int32_t s = 0; s < count && !stop; ++s) {
    const trShape& sh = b.shape(s);
    if (!sh.has_features()) continue;
    const int32_t first = sh.first, last = sh.last;
    const bool open = sh.continuous_cut == 0;
    pair.carried.valid = pair.carried.marker = 0;
    pair.saved_valid = 0;
    const ShapeBoxGrid grid(*b.source, first, last, 2.0 * xAccuracy);
    // The shape's features are made into primitives once: each probe meets the features after it
    // as a reader over them would give them.
    CPreparedLoop prepared(*b.source, first, last, xAccuracy / 1000.0);
    for (int32_t t = first; t < last; ++t) {
      if (PollLoopGraphStop()) break;
      if (!b.source->get(t, pair.probe)) continue;
      const CFeature ft = pair.probe;
      prepared.collect_range(t + 1, grid.meets_beyond(t, t + 1) ? last : t + 1, pair);
      std::vector<LoopHit> hits = pair.hits;
      if (hits.size() >= 2) {
        std::vector<LoopHit> runs;
        for (const LoopHit& h : hits) {
          if (!runs.empty() && h.index == runs.back().index &&
              SameXY(h.pt(), runs.back().pt(), xAccuracy))
            continue;
          runs.push_back(h);
        }
        hits.swap(runs);
      }
      for (LoopHit h : hits) {
        h.probe_index = t;
        if (h.overlap) {
          if (b.options.stop_on_overlap) {
            stop = true;
            return;
          }
          if (!b.options.keep_overlaps) {
            pair.saved = h;
            pair.saved_valid = 1;
            continue;
          }
        }
        const int32_t u = h.index;
        if (u == t) continue;
        if (u == t + 1 && h.place == 2 && (h.probe_place == 3 || SameXY(h.pt(), ft.end(), xAccuracy)))
          continue;
        if (u == last && h.place == 3 && (open || t == first)) continue;
        if (RepeatsNode(b, t, ft, h)) continue;

        trLoopNode cand;
        cand.x = h.point[0];
        cand.y = h.point[1];
        cand.z = h.point[2];
        trLoopBranch b0{t, t, s, -1, -1}, b1{u, u, s, -1, -1};
        if (h.probe_place == 2) b0.in = t - 1 < first ? last : t - 1;
        if (h.probe_place == 3) b0.out = t + 1 > last ? first : t + 1;
        if (h.place == 2) b1.in = u - 1 < first ? last : u - 1;
        if (h.place == 3) b1.out = u + 1 > last ? first : u + 1;
        cand.branches = {b0, b1};
        AddNode(b, cand, cells);
        SnapBranch(b, b0, h.pt(), prepared, first, last);
        SnapBranch(b, b1, h.pt(), prepared, first, last);
      }
    }
  }
  if (stop) return;

  for (int32_t s = 0; s < count; ++s) {
    trShape& sh = b.shape(s);
    if (!sh.has_features() || sh.done) continue;
    CFeature f;
    if (!b.source->get(sh.first, f)) continue;
    AddNode(b, OneBranchNode(f.start(), sh.last, sh.first, s), cells);
  }
}
