#pragma once
// Offset and translated copies of splines fitted by cubic splines within a tolerance. A point
// evaluator maps a parameter of one source Bezier segment to the displaced point and its unit
// tangent through a moving frame on the source curve; the fitter samples each source segment,
// fits one cubic with fixed end tangents to the samples and halves the samples where it does not
// fit, down to a depth of 16 where Hermite cubics are taken.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

struct Ctrl;

// Frame kinds: 0 the part axes; 1 X square to R and the plan tangent; 2 X = R x T, Z = T.
enum : int32_t { kFrameFixed = 0, kFramePlanar = 1, kFrameAlongTangent = 2 };

// The program-wide state of the fitting (main thread only): the last X axis that could be
// normalised, the tangent-correction guards of the two frame evaluators and the next time the
// busy cursor turns.
struct OffsetFitState {
  TPt3d lastX{1, 0, 0};
  bool guardPlanar = true;
  bool guardAlong = true;
  uint32_t nextSpin = 0;
};
OffsetFitState& OffsetFitGlobals();
// lastX back to (1, 0, 0) and the guards set.
void ResetOffsetFitState();

// The frame of kind 0, 1 or 2 from the unit tangent T and reference R. Another kind leaves the
// axes as they are (the caller supplies them).
void OffsetFrame(int32_t kind, const TPt3d& tangent, const TPt3d& ref, TPt3d& x, TPt3d& y,
                 TPt3d& z);

// (segment control points, degree, rational, R, offset vector, t) -> displaced point and unit
// tangent. False when the segment cannot be evaluated.
using OffsetEvaluator = bool (*)(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                                 const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent);
bool EvalFramePlanar(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                     const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent);
bool EvalFrameAlong(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                    const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent);
bool EvalTranslate(const Ctrl* ctrl, int degree, bool rational, const TPt3d& ref,
                   const TPt3d& offset, double t, TPt3d& point, TPt3d& tangent);

// What the adaptive fitter samples: the displaced point and unit tangent at a local parameter.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual bool sample(double local, TPt3d& point, TPt3d& tangent) = 0;
};

struct SampleSet {
  std::vector<double> params;
  std::vector<TPt3d> points;
  std::vector<TPt3d> tangents;
};

// Fits the samples (at least two) into result: one cubic when it stays within tolSq, a Hermite
// cubic at depth 16, else both halves refined and fitted at depth + 1. (param + offset) * scale
// is the local parameter the source is asked at.
void FitSamples(const SampleSet& samples, double offset, double scale, bool closed, double tolSq,
                Geom::Spline& result, int depth, SampleSource& source);

// The offset of the source within the tolerance through the evaluator; result is cleared first
// and has degree 3 and the source's closed flag.
Geom::Spline& OffsetSpline(const Geom::Spline& source, const TPt3d& ref, const TPt3d& offset,
                           double tolerance, OffsetEvaluator eval, Geom::Spline& result);
// The curve offset by distance to its left in XY (frame kind 2, R = (0, 0, 1)).
Geom::Spline& OffsetSplineInPlane(const Geom::Spline& source, double distance, double tolerance,
                                  Geom::Spline& result);
Geom::Spline& OffsetSplineWithRef(const Geom::Spline& source, const TPt3d& ref, double distance,
                                  double tolerance, Geom::Spline& result);
