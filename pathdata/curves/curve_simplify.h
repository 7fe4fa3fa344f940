#pragma once
// Planar splines into chains of lines and arcs within a tolerance. Each Bezier segment is
// bridged between the elements that osculate the curve at its ends (a tangent arc through the
// middle point, a bi-arc, or a tangent line between two arcs) and bisected where no bridge stays
// within the tolerance at the samples. All fitting is done in XY: arcs keep the Z of the point
// they were built at.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"

class CPath;
struct Ctrl;
struct trCircleGeo;
struct trLineGeo;

// The element matching position, tangent and curvature of one Bezier segment at t: a POINT
// where the derivative vanishes, a LINE where the curvature is below the part's straightness
// threshold (start side: P to P + D1, end side: P - D1 to P), else an arc with start = end = P.
// Only the geometry and the kind of out are written.
void OscElement(const Ctrl* ctrl, int degree, bool rational, double t, bool startSide,
                CFeature& out);

// Squared 3-D distance from p to a POINT, LINE or arc element (1,000,000 for other kinds).
double SqDistToElement(const TPt3d& p, const CFeature& e);

// Give an element the arc kind with the record's geometry, or the LINE kind with its ends. The
// kind change frees any custom data; attributes and the source reference are kept.
void SetElementArc(CFeature& e, const trCircleGeo& arc);
void SetElementLine(CFeature& e, const trLineGeo& line);

class CCurveSimpBuf : public PathBuffer {
 public:
  // A plain simplifying buffer on path: elements are then passed with add.
  CCurveSimpBuf(CPath* path, double tolerance);
  // Fits every Bezier segment of a SPLINE source into path; any other element is added as it is.
  CCurveSimpBuf(const CFeature& source, double tolerance, CPath* path);
  ~CCurveSimpBuf() override = default;

  // POINTs are dropped (false); an arc whose ends coincide is written as a LINE with those ends.
  bool add(const CFeature& element) override;

 private:
  void fit_segment(int index);
  void fit_range(double a, double b, int depth);
  bool fit_tri_arc();
  bool fit_bi_arc();
  bool fit_tangent_line();
  bool check_samples(double a, double b) const;
  bool line_within(double a, double b, const TPt3d& p0, const TPt3d& p1) const;
  void write_line(const TPt3d& a, const TPt3d& b);
  void osc(double t, bool startSide, CFeature& out) const;
  TPt3d curve_point(double t) const;
  const Ctrl* seg_ctrl() const;

  double tol_ = 0;
  CFeature blank_;  // the source's attributes on an empty POINT
  Geom::Spline spline_;
  CFeature start_;
  CFeature mid_;
  CFeature end_;
  TPt3d mid_tan_;
  int seg_ = 0;
};

// Fits the element into path (flushed when this returns) and returns path.
CPath& SegmentSplineFeature(const CFeature& element, double tolerance, CPath& path);

// Simplifies every element of an open path in place; false when the path is not open.
bool SimplifyPath(CPath& path, double tolerance);
// A SPLINE becomes one arc when the single-arc fit allows, else its segmented chain; any other
// element goes into the buffer unchanged.
void SimplifyElement(const CFeature& element, double tolerance, PathBuffer& buffer);

// The whole spline of a SPLINE element as one XY arc from its start to its end when a fitted
// circle stays within the tolerance. The fit belongs to the solid-based machining support and is
// reached through SplineFeatureAsArc (curve_lines_arcs.h); false while nothing provides it.
bool FitSingleArc(const CFeature& spline, CFeature& out, double tolerance);

// The osculating element at the start (or end) of the spline of a SPLINE element, with the
// source's attributes. Unless keepRaw, a LINE there is re-laid as a straight extension of the
// spline's own length. False when the element holds no spline.
bool SplineEndElement(const CFeature& spline, bool atStart, bool keepRaw, CFeature& out);

// Plug-in entry, exported as it stands: -1 for a null path, else SimplifyPath and 0.
extern "C" int32_t qv_PathSimplify(CPath* path, double tolerance);
