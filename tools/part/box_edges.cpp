#include "tools/part/box_edges.h"

namespace {

// Faces by outward normal: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
bool FacesViewer(int32_t face, const TPt3d& toViewer) {
  const double c[3] = {toViewer.x, toViewer.y, toViewer.z};
  const double d = c[face / 2];
  return (face % 2 == 1) ? d > 0 : d < 0;
}

}  // namespace

TPt3d BoxCorner(const CBox3d& box, int32_t i) {
  return TPt3d{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
               (i & 4) ? box.max.z : box.min.z};
}

void SortBoxEdges(const CBox3d&, const TPt3d& toViewer, BoxEdgeList* hidden, BoxEdgeList* visible) {
  BoxEdgeList h, v;
  // An edge runs along one axis between corners that differ in that axis's bit; the other two
  // bits say on which side of each remaining axis it lies, and so which two faces meet there.
  for (int32_t axis = 0; axis < 3; ++axis) {
    const int32_t bit = 1 << axis;
    const int32_t a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    for (int32_t s = 0; s < 4; ++s) {
      const int32_t side1 = s & 1, side2 = (s >> 1) & 1;
      const int32_t from = (side1 << a1) | (side2 << a2);
      const bool away = !FacesViewer(a1 * 2 + side1, toViewer) && !FacesViewer(a2 * 2 + side2, toViewer);
      BoxEdgeList& list = away ? h : v;
      list.edges[list.count][0] = from;
      list.edges[list.count][1] = from | bit;
      ++list.count;
    }
  }
  if (hidden) *hidden = h;
  if (visible) *visible = v;
}
