#pragma once
// Shape records built by hand for the cut-part tests: polygons over a vertex list in screen
// pixels and depth units.
#include <algorithm>
#include <cstring>
#include <vector>

#include "display/cutpart/shape_records.h"
#include "platform/memory.h"

namespace cutparttest {

// Builds one shape record from polygons over a vertex list.
struct ShapeBuilder {
  std::vector<TPt3d> points;
  struct Poly {
    std::vector<uint32_t> idx;
    bool top;
    bool convex;
    uint16_t colour;
  };
  std::vector<Poly> polys;

  template <class T>
  static Handle ToHandle(const std::vector<T>& v) {
    Handle h = NewHandle(Size(v.size() * sizeof(T)));
    std::memcpy(*h, v.data(), v.size() * sizeof(T));
    return h;
  }
  ShapeRecord* Build(int32_t colourSlot = 0, uint8_t flags = 0) const {
    ShapeRecord* list = AllocShapeList(1);
    ShapeRecord& s = list[0];
    s.flags = flags;
    double box[6] = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
    for (const TPt3d& p : points) {
      box[0] = std::max(box[0], p.x);
      box[1] = std::max(box[1], p.y);
      box[2] = std::max(box[2], p.z);
      box[3] = std::min(box[3], p.x);
      box[4] = std::min(box[4], p.y);
      box[5] = std::min(box[5], p.z);
    }
    std::memcpy(s.box, box, sizeof box);
    s.pointCount = int32_t(points.size());
    s.points = ToHandle(points);
    s.facetCount = int32_t(polys.size());
    s.colourSlot = colourSlot;
    s.facets = NewHandleClear(Size(35 * polys.size()));
    for (size_t i = 0; i < polys.size(); ++i) {
      ShapeFacet f{};
      f.side = polys[i].top ? 1 : 0;
      f.visible = 1;
      f.convex = polys[i].convex ? 1 : 0;
      f.vertexCount = int32_t(polys[i].idx.size());
      f.indices = ToHandle(polys[i].idx);
      f.colours = ToHandle(std::vector<uint16_t>(polys[i].idx.size(), polys[i].colour));
      std::memcpy(*s.facets + 35 * i, &f, sizeof f);
    }
    return list;
  }
};

// A box over x0..x1, y0..y1 (pixels) between depths top and bottom: top and bottom faces and
// four walls seen edge-on.
inline ShapeBuilder BoxShape(double x0, double x1, double y0, double y1, double top, double bottom,
                             uint16_t topColour = 200, uint16_t bottomColour = 0) {
  ShapeBuilder b;
  b.points = {{x0, y0, top},    {x1, y0, top},    {x1, y1, top},    {x0, y1, top},
              {x0, y0, bottom}, {x1, y0, bottom}, {x1, y1, bottom}, {x0, y1, bottom}};
  b.polys = {{{0, 1, 2, 3}, true, true, topColour},    {{7, 6, 5, 4}, false, true, bottomColour},
             {{0, 1, 5, 4}, false, true, bottomColour}, {{1, 2, 6, 5}, false, true, bottomColour},
             {{2, 3, 7, 6}, false, true, bottomColour}, {{3, 0, 4, 7}, false, true, bottomColour}};
  return b;
}

}  // namespace cutparttest
