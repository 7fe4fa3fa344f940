#pragma once
// Debug sketches of the slicing kernel and the face-milling code: boxes, buckets, facets,
// features, vertices, cutter shapes and directions, built from straight segments (and horizontal
// circles for the round shapes). Each figure is built once as a list of toolpath elements and
// handed to the target the caller asks for: the open part, as geometry entities of the current
// workgroup (the default), or the kernel's debug drawing (DrawDebugFeature).
//
// A segment's style picks attribute field 0 of its element (the other fields reset): 1 for
// style 0, 4 for style 1 and 0 for any other; the geometry marks its entities from it.
// Points are the kernel's three doubles (x, y, z) by address.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "toolpaths/solidsupport/kernel_boxes.h"

struct NC_Bucket;
struct NC_BucketVertex;
struct NC_Dome;
struct NC_Feature;

enum class SketchTarget : uint8_t { kPartGeometry, kKernelDrawing };

// A figure: its elements in drawing order.
using SketchFigure = std::vector<CFeature>;

int32_t NC_SketchAttribute(int32_t style);
// The LINE element from p to q in the style.
CFeature NC_SketchSegmentElement(const TPt3d& p, const TPt3d& q, int32_t style);
// A full horizontal circle about the centre, default attributes.
CFeature NC_SketchCircleElement(const TPt3d& centre, double radius);
// Every element to the target, in order.
void NC_Sketch_Emit(const SketchFigure& figure, SketchTarget target = SketchTarget::kPartGeometry);

// ---- Figures (each also by its builder, which only builds) ----

SketchFigure NC_SegmentFigure(const double* p, const double* q, int32_t style);
SketchFigure NC_TriangleFigure(const double* p, const double* q, const double* r, int32_t style);  // p-q, p-r, q-r
SketchFigure NC_QuadFigure(const double* p, const double* q, const double* r, const double* s,
                           int32_t style);  // p-q, p-r, s-q, s-r
SketchFigure NC_RayFigure(const double* p, const double* d, int32_t style, double length);
// At p.z: the sides of the square p +- h, then the vertical and the horizontal mid-line.
SketchFigure NC_SquareFigure(const double* p, double h, int32_t style);
// The two barbs at a of an arrow pointing from a toward b (0.1 long, 0.05 to each side, in
// inches scaled to the part), style 1, no shaft; toward +x when a and b coincide.
SketchFigure NC_ArrowHeadFigure(const double* a, const double* b);
// Ten circles about p at p.z, p.z + 0.1, ..., p.z + 0.9 (part units, not scaled).
SketchFigure NC_CylinderFigure(const double* p, double radius);
// The lower half of the sphere: ten circles from its equator at c.z down to 0.9 r below it.
SketchFigure NC_BallTipFigure(const double* c, double radius);
// The lower half of the torus: fifty circles from the ring's height down by steps of b / 50.
SketchFigure NC_BullTipFigure(const double* c, double ringRadius, double tubeRadius);
SketchFigure NC_Box2_SketchAtFigure(const NC_Box2* box, double z);
SketchFigure NC_Box2_SketchEnlargedFigure(const NC_Box2* box, bool diagonals, double z);
SketchFigure NC_Box2_SketchPatternFigure(const NC_Box2* box, int32_t pattern, double z, int32_t style);
SketchFigure NC_Box3_SketchFigure(const NC_Box3* box);

// ---- Sketches ----

void NC_Sketch_Segment(const double* p, const double* q, int32_t style,
                       SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Triangle(const double* p, const double* q, const double* r, int32_t style,
                        SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Quad(const double* p, const double* q, const double* r, const double* s, int32_t style,
                    SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Ray(const double* p, const double* d, int32_t style, double length,
                   SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Square(const double* p, double h, int32_t style, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_ArrowHead(const double* a, const double* b, SketchTarget target = SketchTarget::kPartGeometry);
// The triangle (its three corners) when all of its corners lie within XY distance r of p
// (bounds included) / when at least one does; otherwise nothing.
void NC_Sketch_TriangleNearAll(const double (*triangle)[3], const double* p, double r, int32_t style,
                               SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_TriangleNearAny(const double (*triangle)[3], const double* p, double r, int32_t style,
                               SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Circle(const double* centre, double radius, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_Cylinder(const double* p, double radius, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_BallTip(const double* c, double radius, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Sketch_BullTip(const double* c, double ringRadius, double tubeRadius,
                       SketchTarget target = SketchTarget::kPartGeometry);

// At height z: the lower side, the diagonal from the lower left corner, the upper side, the same
// diagonal back, and a centre cross of half-size 0.0707; no line on the sides x = xmin, x = xmax.
void NC_Box2_SketchAt(const NC_Box2* box, double z, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Box2_Sketch(const NC_Box2* box, SketchTarget target = SketchTarget::kPartGeometry);  // at height 0
// The box grown by a tenth of its width and height on each side, at z: its sides from the lower
// left corner counter-clockwise, then its diagonals (with the flag) or its mid-lines.
void NC_Box2_SketchEnlarged(const NC_Box2* box, bool diagonals, double z,
                            SketchTarget target = SketchTarget::kPartGeometry);
// At z: patterns 0, 1 and 4 the sides; 2, 3 and 4 the diamond of the side midpoints; 0 and 2 the
// cross of the midpoints; 1 and 3 the diagonals; other patterns nothing more.
void NC_Box2_SketchPattern(const NC_Box2* box, int32_t pattern, double z, int32_t style,
                           SketchTarget target = SketchTarget::kPartGeometry);
void NC_Box3_Sketch(const NC_Box3* box, SketchTarget target = SketchTarget::kPartGeometry);  // twelve edges, style 1

// The kernel's records.
void NC_Feature_Sketch(const NC_Feature* feature, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Facet_Sketch(const NC_Dome* facet, int32_t style, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Bucket_SketchBox(const NC_Bucket* bucket, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Bucket_SketchFacets(const NC_Bucket* bucket, SketchTarget target = SketchTarget::kPartGeometry);
void NC_Bucket_SketchFeatures(const NC_Bucket* bucket, SketchTarget target = SketchTarget::kPartGeometry);
// A circle of radius 0.05 about every listed vertex.
void NC_BucketVertex_SketchVertices(const NC_BucketVertex* bucket,
                                    SketchTarget target = SketchTarget::kPartGeometry);
