/*
 * Turns a list of groups into a layout by a series of passes over one shared vector. Merging
 * shrinks the list, ordering rearranges it, then the anchor choice and the overlap count write
 * each group's state, which the layout pass reads to move target centres. That order matters: the
 * overlap count skips anchors, and the layout fills its two chains in list order, starting from
 * the anchor. The easing function stands apart and maps elapsed time to a share of the
 * displacement.
 */
#include "display/geowindow/exploded_layout.h"

#include <algorithm>
#include <cmath>

namespace {

double Distance(const TPt3d& a, const TPt3d& b) { return Length(a - b); }

TPt3d BoxCentre(const CBox3d& b) { return (b.min + b.max) * 0.5; }

void DropMerged(std::vector<ExplodeGroup>& groups) {
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [](const ExplodeGroup& g) { return g.kind == kExplodeMerged; }),
               groups.end());
}


}  // namespace

void SetExplodeGroupSphere(ExplodeGroup& g) {
  if (g.unionBox.IsEmpty()) {
    g.centre = TPt3d{0, 0, 0};
    g.radius = 0;
  } else {
    g.centre = BoxCentre(g.unionBox);
    g.radius = Length(g.unionBox.max - g.unionBox.min) / 2;
  }
  // The target starts on the centre, so a group the layout never moves, such as an anchor, has a
  // displacement of zero.
  g.targetCentre = g.centre;
  g.targetRadius = g.radius;
  g.displacedBox = g.unionBox;
}

// Only b's kind changes, so b keeps its slot and the caller's indices stay good until DropMerged.
// The sphere of a is stale until SetExplodeGroupSphere runs on it.
void MergeExplodeGroupInto(ExplodeGroup& a, ExplodeGroup& b) {
  a.entities.insert(b.entities.begin(), b.entities.end());
  for (const CBox3d& box : b.boxes) {
    a.boxes.push_back(box);
    a.unionBox.Extend(box);
  }
  b.kind = kExplodeMerged;
}

void MergeExplodeGroups(std::vector<ExplodeGroup>& groups, const GroupOverlapTest& overlap) {
  // Chains that do not overlap need no explosion apart: they travel together.
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].kind != kExplodeChain) continue;
    bool took = false;
    for (size_t j = 0; j < groups.size(); ++j) {
      if (j == i || groups[j].kind != kExplodeChain || groups[j].cs != groups[i].cs) continue;
      // Group i has grown by the groups it took before, so j is tested against their boxes too.
      if (overlap(groups[i], groups[j])) continue;
      MergeExplodeGroupInto(groups[i], groups[j]);
      took = true;
    }
    if (took) SetExplodeGroupSphere(groups[i]);
  }
  DropMerged(groups);
  // The limit: chains into chains whatever their overlap, then solids into solids that do not
  // overlap, each merge one group fewer, until 256 are left.
  for (int32_t kind : {kExplodeChain, kExplodeSolid}) {
    // Merged groups stay in the vector during the loops, so the remaining ones are counted here
    // and not by size().
    size_t live = groups.size();
    for (size_t i = 0; i < groups.size() && live > kMaxExplodeGroups; ++i) {
      if (groups[i].kind != kind) continue;
      bool took = false;
      for (size_t j = 0; j < groups.size() && live > kMaxExplodeGroups; ++j) {
        if (j == i || groups[j].kind != kind || groups[j].cs != groups[i].cs) continue;
        if (kind == kExplodeSolid && overlap(groups[i], groups[j])) continue;
        MergeExplodeGroupInto(groups[i], groups[j]);
        --live;
        took = true;
      }
      if (took) SetExplodeGroupSphere(groups[i]);
    }
    DropMerged(groups);
  }
  if (groups.size() > kMaxExplodeGroups) groups.resize(kMaxExplodeGroups);
}

void OrderExplodeGroups(std::vector<ExplodeGroup>& groups, const std::map<int32_t, CBox3d>& workPieceBoxes) {
  // Each work piece's groups are sorted among the places they hold, so that the order is a strict
  // one and the groups of other work pieces stay where they are.
  for (const auto& [wp, box] : workPieceBoxes) {
    const TPt3d corner = box.max;
    std::vector<size_t> places;
    for (size_t i = 0; i < groups.size(); ++i)
      if (groups[i].workPiece == wp) places.push_back(i);
    std::vector<ExplodeGroup> mine;
    for (size_t i : places) mine.push_back(std::move(groups[i]));
    std::stable_sort(mine.begin(), mine.end(), [&](const ExplodeGroup& a, const ExplodeGroup& b) {
      return Distance(a.centre, corner) < Distance(b.centre, corner);
    });
    // The places were gathered in ascending order, so the k-th nearest group lands in the k-th
    // place.
    for (size_t k = 0; k < places.size(); ++k) groups[places[k]] = std::move(mine[k]);
  }
}

void ChooseExplodeAnchors(std::vector<ExplodeGroup>& groups, const std::map<int32_t, CBox3d>& workPieceBoxes) {
  for (const auto& [wp, box] : workPieceBoxes) {
    const TPt3d middle = BoxCentre(box);
    ExplodeGroup* best = nullptr;
    double bestDistance = 0;
    for (ExplodeGroup& g : groups) {
      if (g.workPiece != wp) continue;
      const double d = Distance(g.centre, middle);
      // The strict comparison leaves a tie with the group that comes first in the list.
      if (!best || d < bestDistance) {
        best = &g;
        bestDistance = d;
      }
    }
    if (best) best->state = kExplodeAnchor;
  }
}

int32_t CountOverlappingGroups(std::vector<ExplodeGroup>& groups) {
  int32_t n = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].state == kExplodeAnchor) continue;
    for (size_t j = 0; j < groups.size(); ++j) {
      if (j == i) continue;
      // Touching spheres do not count: radii 2 and 3 overlap at a distance of 4.9 but not at 5. An
      // anchor is skipped as i yet still counts as j, so a group overlapping only the anchor is
      // placed.
      if (Distance(groups[i].targetCentre, groups[j].targetCentre) < groups[i].targetRadius + groups[j].targetRadius) {
        groups[i].state = kExplodeToPlace;
        ++n;
        break;
      }
    }
  }
  return n;
}

void LayoutExplodeGroups(std::vector<ExplodeGroup>& groups, const TPt3d& t, int32_t count) {
  if (count <= 0) return;
  std::set<int32_t> workPieces;
  for (const ExplodeGroup& g : groups) workPieces.insert(g.workPiece);
  for (int32_t wp : workPieces) {
    const ExplodeGroup* anchor = nullptr;
    for (const ExplodeGroup& g : groups)
      if (g.workPiece == wp && g.state == kExplodeAnchor) anchor = &g;
    if (!anchor) continue;
    TPt3d previous = anchor->centre;
    double previousRadius = anchor->radius;
    double s = -1;
    int32_t placed = 0;
    bool turned = false;
    for (ExplodeGroup& g : groups) {
      if (g.workPiece != wp || g.state != kExplodeToPlace) continue;
      g.state = kExplodePlaced;
      ++placed;
      // With one work piece and a count of 5, groups 1 and 2 go along -t; the third restarts at
      // the anchor and leads 3 to 5 along +t.
      if (!turned && placed > count / 2) {
        turned = true;
        previous = anchor->centre;
        previousRadius = anchor->radius;
        s = 1;
      }
      // An anchor of radius 4 followed by radii 3 and 2 gives centres 7 and then 12 away from it.
      // The spheres touch only if t has length 1.
      g.targetCentre = previous + t * (s * (previousRadius + g.targetRadius));
      previous = g.targetCentre;
      previousRadius = g.targetRadius;
    }
  }
}

double ExplodeEase(double f) {
  // The negated test also sends NaN to 1.
  if (!(f >= 0 && f < 1)) return 1;  // the end is exactly 1, whatever the rounding of the sum
  constexpr double p = 0.45, q = 0.1, r = 0.45;
  // The peak speed that makes the area under the trapezoid 1: 2 / 1.1, about 1.818. The eased
  // value is then about 0.409 at f = 0.45 and 0.591 at f = 0.55.
  const double v = 2 / (2 * q + p + r);
  double m;
  if (f <= p) {
    m = v * f * f / (2 * p);
  } else if (f <= p + q) {
    m = v * p / 2 + v * (f - p);
  } else {
    const double g = f - p - q;
    m = v * p / 2 + v * q + v * g * (1 - g / (2 * r));
  }
  if (!(m >= 0 && m <= 1)) return 1;
  return std::min(m, 1.0);
}
