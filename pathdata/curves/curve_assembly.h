#pragma once
// Building splines piece by piece and cutting them apart: joins, cubic segments appended one
// at a time, cuts at corners into a list of splines, and the spreading of coincident control
// points of a polygon.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"

// A growable list of splines kept by value. The capacity starts at the growth step and doubles
// until it holds the count; a new element is an empty owning spline with an empty box.
class SplineList {
 public:
  explicit SplineList(int32_t growth = 16) : grow_(growth > 0 ? growth : 16) {}

  int32_t count() const { return int32_t(items_.size()); }
  int32_t capacity() const { return cap_; }
  Geom::Spline& operator[](int32_t i) { return items_[size_t(i)]; }
  const Geom::Spline& operator[](int32_t i) const { return items_[size_t(i)]; }
  Geom::Spline& last() { return items_.back(); }

  // b new elements at a (copies of source when given, else empty).
  void InsertCopies(int32_t a, int32_t b, const Geom::Spline* source = nullptr);
  // Copies at the end; the index of the first new element.
  int32_t Append(const Geom::Spline& source, int32_t copies = 1);
  // New count m; exact sets the capacity to m, else the storage is kept when it holds m.
  void Resize(int32_t m, bool exact);
  void Clear() { Resize(0, false); }

 private:
  int32_t GrownCapacity(int32_t need) const;
  std::vector<Geom::Spline> items_;
  int32_t cap_ = 0;
  int32_t grow_;
};

// Appends s onto d (s is consumed): the lower degree is raised, the weights of s are scaled to
// meet d's at the joint, s's knots are shifted to follow d's. d becomes closed when its ends
// meet tangent-continuously. False (d unchanged) when the degrees cannot be matched or either
// spline has no usable knots.
bool JoinSpline(Geom::Spline&& s, Geom::Spline& d);
// Multiplies the weights of control points 1 .. n - 1 by factor.
void ScaleWeights(int32_t n, Ctrl* ctrl, double factor);
// Appends the cubic q[0..3] spanning h knot units (q[0] only when the spline is still empty);
// weights are 1.
void AppendCubicSegment(Geom::Spline& s, const TPt3d q[4], double h);
void AppendCtrlPoint(Geom::Spline& s, const Ctrl& c);
void AppendKnot(Geom::Spline& s, const Knot& k);
// Cuts a spline in Bezier form at its corners; the list stays empty without a corner.
void SplitAtCorners(const Geom::Spline& s, SplineList& out, double x);
// Knots ka..kb and control points ca..cd as a new open spline at the end of the list.
void ExtractPiece(const Geom::Spline& s, int32_t ka, int32_t kb, int32_t ca, int32_t cd,
                  SplineList& out);
// Pulls coincident neighbours (within x in x, y and z) of a control polygon apart. True when
// coincident points were found; *mixed when some pairs coincide and others do not.
bool SpreadCoincidentCtrl(int32_t n, Ctrl* ctrl, double x, bool* mixed = nullptr);
