#pragma once
// A planar facet ring in 3-D, as the facet processor hands it on: the closed ring of points,
// its unit normal, its box and whether it is selected.
#include <memory>
#include <vector>

#include "platform/vecmat.h"

struct CPoly3D {
  std::vector<TPt3d> points;  // a closed ring: the last point joins the first
  TPt3d normal{0, 0, 1};
  CBox3d box;  // maximum corner, then minimum
  bool selected = false;

  int32_t size() const { return int32_t(points.size()); }
  void update_box() {
    box.SetEmpty();
    for (const TPt3d& p : points) {
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    }
  }
};

using CPoly3DPtr = std::shared_ptr<CPoly3D>;
