#include "toolpaths/solidsupport/kernel_sketch.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_buckets.h"

namespace {

TPt3d Pt(const double* p) { return {p[0], p[1], p[2]}; }

void Seg(SketchFigure& f, const TPt3d& p, const TPt3d& q, int32_t style) {
  f.push_back(NC_SketchSegmentElement(p, q, style));
}

// The sides of the rectangle from the lower left corner counter-clockwise.
void Sides(SketchFigure& f, double xmin, double ymin, double xmax, double ymax, double z, int32_t style) {
  const TPt3d c[4] = {{xmin, ymin, z}, {xmax, ymin, z}, {xmax, ymax, z}, {xmin, ymax, z}};
  for (int i = 0; i < 4; ++i) Seg(f, c[i], c[(i + 1) % 4], style);
}

double DistXY(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

int32_t NC_SketchAttribute(int32_t style) { return style == 0 ? 1 : style == 1 ? 4 : 0; }

CFeature NC_SketchSegmentElement(const TPt3d& p, const TPt3d& q, int32_t style) {
  CFeature e;
  e.set_type(kFeatLine);
  e.init_attributes();
  e.set_nibble(0, NC_SketchAttribute(style), false);
  e.set_start(p);
  e.set_end(q);
  return e;
}

CFeature NC_SketchCircleElement(const TPt3d& centre, double radius) {
  const TPt3d at = centre + TPt3d{radius, 0, 0};
  CFeature e = MakeArcFeature(at, at, centre, radius, 1);
  e.init_attributes();
  return e;
}

void NC_Sketch_Emit(const SketchFigure& figure, SketchTarget target) {
  for (const CFeature& e : figure) {
    if (target == SketchTarget::kKernelDrawing) DrawDebugFeature(e);
    else AddFeatureGeometry(e);
  }
}

// ---- Figures ----

SketchFigure NC_SegmentFigure(const double* p, const double* q, int32_t style) {
  SketchFigure f;
  Seg(f, Pt(p), Pt(q), style);
  return f;
}

SketchFigure NC_TriangleFigure(const double* p, const double* q, const double* r, int32_t style) {
  SketchFigure f;
  Seg(f, Pt(p), Pt(q), style);
  Seg(f, Pt(p), Pt(r), style);
  Seg(f, Pt(q), Pt(r), style);
  return f;
}

SketchFigure NC_QuadFigure(const double* p, const double* q, const double* r, const double* s, int32_t style) {
  SketchFigure f;
  Seg(f, Pt(p), Pt(q), style);
  Seg(f, Pt(p), Pt(r), style);
  Seg(f, Pt(s), Pt(q), style);
  Seg(f, Pt(s), Pt(r), style);
  return f;
}

SketchFigure NC_RayFigure(const double* p, const double* d, int32_t style, double length) {
  SketchFigure f;
  Seg(f, Pt(p), Pt(p) + length * Pt(d), style);
  return f;
}

SketchFigure NC_SquareFigure(const double* p, double h, int32_t style) {
  const double x = p[0], y = p[1], z = p[2];
  SketchFigure f;
  Sides(f, x - h, y - h, x + h, y + h, z, style);
  Seg(f, {x, y - h, z}, {x, y + h, z}, style);
  Seg(f, {x - h, y, z}, {x + h, y, z}, style);
  return f;
}

SketchFigure NC_ArrowHeadFigure(const double* a, const double* b) {
  const TPt3d at = Pt(a);
  TPt3d d = Pt(b) - at;
  const double l = d.length();
  d = l > 0 ? (1.0 / l) * d : TPt3d{1, 0, 0};
  const TPt3d c = at - 0.1 * NC_UnitScale * d;
  const TPt3d side = 0.05 * NC_UnitScale * TPt3d{-d.y, d.x, 0};
  SketchFigure f;
  Seg(f, c + side, at, 1);
  Seg(f, c - side, at, 1);
  return f;
}

SketchFigure NC_CylinderFigure(const double* p, double radius) {
  SketchFigure f;
  for (int k = 0; k < 10; ++k) f.push_back(NC_SketchCircleElement({p[0], p[1], p[2] + 0.1 * k}, radius));
  return f;
}

SketchFigure NC_BallTipFigure(const double* c, double radius) {
  SketchFigure f;
  for (int k = 0; k < 10; ++k) {
    const double dz = k * radius / 10;
    f.push_back(NC_SketchCircleElement({c[0], c[1], c[2] - dz}, std::sqrt(radius * radius - dz * dz)));
  }
  return f;
}

SketchFigure NC_BullTipFigure(const double* c, double a, double b) {
  SketchFigure f;
  for (int k = 0; k < 50; ++k) {
    const double dz = k * b / 50;
    f.push_back(NC_SketchCircleElement({c[0], c[1], c[2] - dz}, a + std::sqrt(b * b - dz * dz)));
  }
  return f;
}

SketchFigure NC_Box2_SketchAtFigure(const NC_Box2* box, double z) {
  const TPt3d ll{box->xmin, box->ymin, z}, lr{box->xmax, box->ymin, z}, ur{box->xmax, box->ymax, z},
      ul{box->xmin, box->ymax, z};
  const double xc = 0.5 * (box->xmin + box->xmax), yc = 0.5 * (box->ymin + box->ymax), h = 0.0707;
  SketchFigure f;
  Seg(f, ll, lr, 0);
  Seg(f, ll, ur, 0);
  Seg(f, ur, ul, 0);
  Seg(f, ur, ll, 0);
  Seg(f, {xc - h, yc - h, z}, {xc + h, yc + h, z}, 0);
  Seg(f, {xc - h, yc + h, z}, {xc + h, yc - h, z}, 0);
  return f;
}

SketchFigure NC_Box2_SketchEnlargedFigure(const NC_Box2* box, bool diagonals, double z) {
  const double gx = 0.1 * (box->xmax - box->xmin), gy = 0.1 * (box->ymax - box->ymin);
  const double x0 = box->xmin - gx, y0 = box->ymin - gy, x1 = box->xmax + gx, y1 = box->ymax + gy;
  const TPt3d ll{x0, y0, z}, lr{x1, y0, z}, ur{x1, y1, z}, ul{x0, y1, z};
  SketchFigure f;
  Sides(f, x0, y0, x1, y1, z, 0);
  if (diagonals) {
    Seg(f, ll, ur, 0);
    Seg(f, lr, ul, 0);
  } else {
    TPt3d mb, mt, ml, mr;
    MidPoint3d(mb, ll, lr);
    MidPoint3d(mt, ul, ur);
    MidPoint3d(ml, ll, ul);
    MidPoint3d(mr, lr, ur);
    Seg(f, mb, mt, 0);
    Seg(f, ml, mr, 0);
  }
  return f;
}

SketchFigure NC_Box2_SketchPatternFigure(const NC_Box2* box, int32_t pattern, double z, int32_t style) {
  const TPt3d ll{box->xmin, box->ymin, z}, lr{box->xmax, box->ymin, z}, ur{box->xmax, box->ymax, z},
      ul{box->xmin, box->ymax, z};
  TPt3d mb, mr, mt, ml;
  MidPoint3d(mb, ll, lr);
  MidPoint3d(mr, lr, ur);
  MidPoint3d(mt, ul, ur);
  MidPoint3d(ml, ll, ul);
  SketchFigure f;
  if (pattern == 0 || pattern == 1 || pattern == 4) Sides(f, box->xmin, box->ymin, box->xmax, box->ymax, z, style);
  if (pattern == 2 || pattern == 3 || pattern == 4) {
    Seg(f, mb, mr, style);
    Seg(f, mr, mt, style);
    Seg(f, mt, ml, style);
    Seg(f, ml, mb, style);
  }
  if (pattern == 0 || pattern == 2) {
    Seg(f, mb, mt, style);
    Seg(f, mr, ml, style);
  }
  if (pattern == 1 || pattern == 3) {
    Seg(f, ll, ur, style);
    Seg(f, lr, ul, style);
  }
  return f;
}

SketchFigure NC_Box3_SketchFigure(const NC_Box3* b) {
  SketchFigure f;
  Sides(f, b->xmin, b->ymin, b->xmax, b->ymax, b->zmin, 1);
  Sides(f, b->xmin, b->ymin, b->xmax, b->ymax, b->zmax, 1);
  const double xs[4] = {b->xmin, b->xmax, b->xmax, b->xmin}, ys[4] = {b->ymin, b->ymin, b->ymax, b->ymax};
  for (int i = 0; i < 4; ++i) Seg(f, {xs[i], ys[i], b->zmin}, {xs[i], ys[i], b->zmax}, 1);
  return f;
}

// ---- Sketches ----

void NC_Sketch_Segment(const double* p, const double* q, int32_t style, SketchTarget target) {
  NC_Sketch_Emit(NC_SegmentFigure(p, q, style), target);
}
void NC_Sketch_Triangle(const double* p, const double* q, const double* r, int32_t style, SketchTarget target) {
  NC_Sketch_Emit(NC_TriangleFigure(p, q, r, style), target);
}
void NC_Sketch_Quad(const double* p, const double* q, const double* r, const double* s, int32_t style,
                    SketchTarget target) {
  NC_Sketch_Emit(NC_QuadFigure(p, q, r, s, style), target);
}
void NC_Sketch_Ray(const double* p, const double* d, int32_t style, double length, SketchTarget target) {
  NC_Sketch_Emit(NC_RayFigure(p, d, style, length), target);
}
void NC_Sketch_Square(const double* p, double h, int32_t style, SketchTarget target) {
  NC_Sketch_Emit(NC_SquareFigure(p, h, style), target);
}
void NC_Sketch_ArrowHead(const double* a, const double* b, SketchTarget target) {
  NC_Sketch_Emit(NC_ArrowHeadFigure(a, b), target);
}

void NC_Sketch_TriangleNearAll(const double (*t)[3], const double* p, double r, int32_t style, SketchTarget target) {
  if (DistXY(t[0], p) <= r && DistXY(t[1], p) <= r && DistXY(t[2], p) <= r)
    NC_Sketch_Triangle(t[0], t[1], t[2], style, target);
}

void NC_Sketch_TriangleNearAny(const double (*t)[3], const double* p, double r, int32_t style, SketchTarget target) {
  if (DistXY(t[0], p) <= r || DistXY(t[1], p) <= r || DistXY(t[2], p) <= r)
    NC_Sketch_Triangle(t[0], t[1], t[2], style, target);
}

void NC_Sketch_Circle(const double* centre, double radius, SketchTarget target) {
  NC_Sketch_Emit({NC_SketchCircleElement(Pt(centre), radius)}, target);
}
void NC_Sketch_Cylinder(const double* p, double radius, SketchTarget target) {
  NC_Sketch_Emit(NC_CylinderFigure(p, radius), target);
}
void NC_Sketch_BallTip(const double* c, double radius, SketchTarget target) {
  NC_Sketch_Emit(NC_BallTipFigure(c, radius), target);
}
void NC_Sketch_BullTip(const double* c, double a, double b, SketchTarget target) {
  NC_Sketch_Emit(NC_BullTipFigure(c, a, b), target);
}

void NC_Box2_SketchAt(const NC_Box2* box, double z, SketchTarget target) {
  NC_Sketch_Emit(NC_Box2_SketchAtFigure(box, z), target);
}
void NC_Box2_Sketch(const NC_Box2* box, SketchTarget target) { NC_Box2_SketchAt(box, 0, target); }
void NC_Box2_SketchEnlarged(const NC_Box2* box, bool diagonals, double z, SketchTarget target) {
  NC_Sketch_Emit(NC_Box2_SketchEnlargedFigure(box, diagonals, z), target);
}
void NC_Box2_SketchPattern(const NC_Box2* box, int32_t pattern, double z, int32_t style, SketchTarget target) {
  NC_Sketch_Emit(NC_Box2_SketchPatternFigure(box, pattern, z, style), target);
}
void NC_Box3_Sketch(const NC_Box3* box, SketchTarget target) { NC_Sketch_Emit(NC_Box3_SketchFigure(box), target); }

void NC_Feature_Sketch(const NC_Feature* feature, SketchTarget target) {
  CFeature e;
  e.assign_record(feature->geom);
  NC_Sketch_Emit({e}, target);
}

void NC_Facet_Sketch(const NC_Dome* facet, int32_t style, SketchTarget target) {
  NC_Sketch_Triangle(facet->a, facet->b, facet->c, style, target);
}

void NC_Bucket_SketchBox(const NC_Bucket* bucket, SketchTarget target) { NC_Box2_Sketch(&bucket->box, target); }

void NC_Bucket_SketchFacets(const NC_Bucket* bucket, SketchTarget target) {
  if (!bucket->domes) return;  // the bucket lists face-milling facets, or nothing
  for (int32_t i = 0; i < bucket->itemCount; ++i) NC_Facet_Sketch(bucket->domes[i], 0, target);
}

void NC_Bucket_SketchFeatures(const NC_Bucket* bucket, SketchTarget target) {
  for (int32_t i = 0; i < bucket->featureCount; ++i) NC_Feature_Sketch(bucket->features[i], target);
}

void NC_BucketVertex_SketchVertices(const NC_BucketVertex* bucket, SketchTarget target) {
  SketchFigure f;
  for (int32_t i = 0; i < bucket->count; ++i)
    f.push_back(NC_SketchCircleElement(Pt(bucket->points + 3 * size_t(bucket->indices[i])), 0.05));
  NC_Sketch_Emit(f, target);
}
