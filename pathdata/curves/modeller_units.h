#pragma once
// Scaling between part units and the solid modeller's units (metres). Inch parts have 0.0254
// metres per unit and millimetre parts 0.001; a part that keeps a fixed scale has 1.
#include "platform/vecmat.h"

// Part units per modeller unit: 39.37007874 (inch), 1000 (millimetre) or 1 (fixed scale).
double PartUnitsPerModellerUnit();
// A part that keeps one unit for the modeller and itself (the importer's option).
void SetModellerFixedScale(bool fixed);

// Three doubles in place.
void VectorFromModeller(double* v);
void Pt3dToModeller(double* v);
inline TPt3d& VectorFromModeller(TPt3d& v) {
  VectorFromModeller(&v.x);
  return v;
}
inline TPt3d& Pt3dToModeller(TPt3d& v) {
  Pt3dToModeller(&v.x);
  return v;
}
