#include "toolpaths/solidsupport/kernel_draw.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_sketch.h"

// The colours are the sketches' styles: one element per segment for either target.
int32_t NC_DrawMoveClass(int32_t colour) { return NC_SketchAttribute(colour); }

namespace {

void Segment(const TPt3d& p, const TPt3d& q, int32_t colour) {
  DrawDebugFeature(NC_SketchSegmentElement(p, q, colour));
}

TPt3d Pt(const double* p) { return {p[0], p[1], p[2]}; }

void BoxSides(double xmin, double ymin, double xmax, double ymax, double z, int32_t colour) {
  const TPt3d c[4] = {{xmin, ymin, z}, {xmax, ymin, z}, {xmax, ymax, z}, {xmin, ymax, z}};
  for (int i = 0; i < 4; ++i) Segment(c[i], c[(i + 1) % 4], colour);
}

}  // namespace

void NC_DrawSegment(const double* p, const double* q, int32_t colour) {
  NC_Sketch_Segment(p, q, colour, SketchTarget::kKernelDrawing);
}

void NC_DrawRay(const double* point, const double* d, int32_t colour, double length) {
  NC_Sketch_Ray(point, d, colour, length, SketchTarget::kKernelDrawing);
}

void NC_DrawTriangle(const double* p, const double* q, const double* r, int32_t colour) {
  Segment(Pt(p), Pt(q), colour);
  Segment(Pt(q), Pt(r), colour);
  Segment(Pt(r), Pt(p), colour);
}

void NC_DrawArrow(const double* from, const double* to) {
  const TPt3d a = Pt(from), b = Pt(to);
  Segment(a, b, 0);
  TPt3d d = b - a;
  const double l = d.length();
  if (l == 0) return;  // no direction for a head
  d *= 1.0 / l;
  const double s = 0.1 * NC_UnitScale, w = 0.05 * NC_UnitScale;
  const TPt3d base = b - s * d, side{-d.y * w, d.x * w, 0};
  Segment(base + side, b, 0);
  Segment(base - side, b, 0);
}

void NC_DrawMarker(const double* point, double h, int32_t colour) {
  const double x = point[0], y = point[1], z = point[2];
  BoxSides(x - h, y - h, x + h, y + h, z, colour);
  Segment({x - h, y, z}, {x + h, y, z}, colour);
  Segment({x, y - h, z}, {x, y + h, z}, colour);
}

void NC_Box2_Draw(const NC_Box2* b) {
  BoxSides(b->xmin, b->ymin, b->xmax, b->ymax, 0, 0);
  const double cx = 0.5 * (b->xmin + b->xmax), cy = 0.5 * (b->ymin + b->ymax), h = 0.0707;
  Segment({cx - h, cy - h, 0}, {cx + h, cy + h, 0}, 0);
  Segment({cx - h, cy + h, 0}, {cx + h, cy - h, 0}, 0);
}

void NC_Box2_DrawAt(const NC_Box2* b, double z) { BoxSides(b->xmin, b->ymin, b->xmax, b->ymax, z, 0); }

void NC_Box2_ShowNet(const NC_Box2* b, int32_t flag, double z) {
  const double cx = 0.5 * (b->xmin + b->xmax), cy = 0.5 * (b->ymin + b->ymax);
  const double hx = 0.55 * (b->xmax - b->xmin), hy = 0.55 * (b->ymax - b->ymin);
  BoxSides(cx - hx, cy - hy, cx + hx, cy + hy, z, flag);
}
