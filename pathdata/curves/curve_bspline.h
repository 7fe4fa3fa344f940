#pragma once
// Changes of a spline's knot structure that keep its shape: conversion to Bezier form by knot
// insertion, one knot inserted, degree elevation, knot removal at smooth joints, clamping of
// multiplicities above the degree and removal of degenerate segments. All work in place.
#include "pathdata/elements/geom_spline.h"

// Degree at least 1, at least two knots, every multiplicity a whole number from 0 to the
// degree and their sum control points + degree - 1: the knot structure the expanded-knot
// routines can read without running past their arrays.
bool KnotStructureOk(const Geom::Spline& s);

// Full Bezier form, or with endsOnly only the two domain ends clamped. A knot structure that
// fails KnotStructureOk is alerted ("Calculation error in BSpline_to_Bezier.") and the spline
// is left unchanged (false).
bool BSpline_to_Bezier(Geom::Spline& s, bool endsOnly);
// Index of the knot at normalised s (inserted unless one lies within e); -1 when refused.
int InsertKnotAt(Geom::Spline& s, double param, double e);
// Raises a spline in Bezier form to degree q (> its degree); false when nothing was done.
bool ElevateDegree(Geom::Spline& s, int q);
// Removes control points at joints where the curve is C1 (one) or C2 (two) within x; the
// spline leaves Bezier form where that happens. False when nothing was tested.
bool RemoveKnots(Geom::Spline& s, double x);
// Multiplicities above the degree drop to the degree with the control points they carried.
void ClampMultiplicities(Geom::Spline& s);
// Segments whose control points all lie within x of their first are dropped (never the last
// two knots).
void DropDegenerateSegments(Geom::Spline& s, double x);
