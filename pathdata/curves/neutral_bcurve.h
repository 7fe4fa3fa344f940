#pragma once
// The neutral B-spline curve that solids, their edges and the exchange writers speak
// (`CUiBCurve`), its segmentation into points, and the bridge between it and a Geom::Spline.
//
// Knot convention: distinct knot values with 32-bit multiplicities that add up to
// vertex count + degree + 1, so a clamped end knot has multiplicity degree + 1 (one more than
// the Geom::Spline of the same curve, which leaves the two outermost knots out).
// Vertices: `dimension` doubles each: x, y, z, then w for a rational curve (dimension 4).
// A curve read from outside may also have dimension 2 (x, y only).
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/curves/neutral_entity.h"
#include "platform/vecmat.h"

struct ParamPoint;
namespace Geom {
class Spline;
}

// The neutral curve of kind 3.
class CUiBCurve : public CUiCurve {
 public:
  CUiBCurve() = default;
  ~CUiBCurve() override = default;  // an owner may derive and release its own way
  CUiBCurve(const CUiBCurve&) = default;
  CUiBCurve& operator=(const CUiBCurve&) = default;
  int32_t curve_type() const override { return kUiBCurve; }
  std::unique_ptr<CUiCurve> copy_geom() const override { return std::make_unique<CUiBCurve>(*this); }

  // Sizes the vertex array to vertex_count x dimension doubles (zero); false for a negative
  // count or a dimension outside 2 to 4.
  bool alloc_verts();
  // Sizes the multiplicity and value arrays to knot_count entries (zero); false when negative.
  bool alloc_knots();

  // Empty when the curve can be read without running past its arrays and has the knot
  // structure above (degree >= 1, dimension 2 to 4, multiplicities >= 1 adding up to
  // vertex count + degree + 1, end multiplicities of at least 2, finite rising knot values);
  // otherwise the first fault in words.
  std::string fault() const;

  int32_t degree = 0;
  int32_t vertex_count = 0;
  int32_t dimension = 3;
  bool rational = false;
  int32_t knot_count = 0;
  bool closed = false;
  bool periodic = false;
  std::vector<double> vertices;     // vertex_count x dimension
  std::vector<int32_t> knot_mults;  // knot_count
  std::vector<double> knot_values;  // knot_count, rising
};

// Points along the curve, in parameter order, each with its parameter (in the curve's own knot
// range, not normalised). The three values:
// - chord_tol: the largest distance between the curve and the chord of two neighbouring
//   points (sampled at a quarter, half and three quarters of the piece);
// - angle_tol: the largest turn, in radians, of the tangent between two neighbouring points;
// - max_len: the largest distance between two neighbouring points.
// A value of 0 or less is not applied; with none applied the points are the span ends. The
// curve's knots are always points. Returns the number of points (0 for a curve that fails
// `fault`, which is logged).
int32_t BiUniversalSegmentUiBCurve(const CUiBCurve& curve, double chord_tol, double angle_tol,
                                   double max_len, std::vector<TPt3d>& points,
                                   std::vector<double>& params);

// The modeller's universal simplification of a curve: interior knots are removed one
// occurrence at a time, each removal kept only while the curve stays within tolerance of the
// curve as it was given (checked at sample points of every span, the parameters unchanged).
// Rational curves are kept as they are. Returns the number of knot occurrences removed; -1
// (curve unchanged) for a curve that fails `fault`.
int32_t BiUniversalSimplifyUiBCurve(CUiBCurve& curve, double tolerance);

// A new curve from the spline (the caller deletes it); toModeller converts x, y, z of every
// vertex (never the weight) from part units to metres.
CUiBCurve* SplineToUiBCurve(const Geom::Spline& s, bool toModeller);
// The spline of the curve, in Bezier form; fromModeller converts x, y, z from metres to part
// units. A curve that fails `fault` gives an empty spline (logged) and false.
bool UiBCurveToSpline(const CUiBCurve& c, bool fromModeller, Geom::Spline& s);
// The modeller's universal segmentation of a spline (see BiUniversalSegmentUiBCurve), as
// records {parameter, point}; empty when nothing came back.
void SegmentSplineUniversal(const Geom::Spline& s, double chord_tol, double angle_tol,
                            double max_len, std::vector<ParamPoint>& out);
