#pragma once
// The one scale between part units and the solid modeller's units (metres), and the conversions
// across it. Inch parts have 0.0254 metres per unit and millimetre parts 0.001; a part that
// carries the resource 'fixx' 0 is unscaled: its solids are in part units and every conversion
// is the identity. The values belong to the open part and are written only by SetModellerScale
// and ResetModellerScale (at start and after a part is closed both factors are 1).
#include "platform/vecmat.h"

// Sets the scale for the open part: unscaled (both factors 1, result 1) when it holds 'fixx' 0;
// else 0.0254 (inch flag) or 0.001 metres per part unit. With no part open the part is never
// taken as unscaled. Returns the new toModeller.
double SetModellerScale(bool inches);
double ResetModellerScale();  // unscaled off, both factors 1; returns 1
// A part that keeps one unit for the modeller and itself (the importer's option): the write of
// `unscaled` alone, the factors becoming 1 with it, or those of the part's units without it.
void SetModellerFixedScale(bool fixed);

double ModellerToFactor();    // toModeller: modeller units per part unit
double ModellerFromFactor();  // fromModeller
bool ModellerUnscaled();
// Part units per modeller unit (fromModeller).
double PartUnitsPerModellerUnit();

// Three doubles in place.
void VectorFromModeller(double* v);
void Pt3dToModeller(double* v);
void XyzToModeller(double* v);
void XyzFromModeller(double* v);
inline TPt3d& VectorFromModeller(TPt3d& v) {
  VectorFromModeller(&v.x);
  return v;
}
inline TPt3d& Pt3dToModeller(TPt3d& v) {
  Pt3dToModeller(&v.x);
  return v;
}
// Boxes and matrices: nothing while the part is unscaled.
CBox3d& Box3dToModeller(CBox3d& box);
CBox3d& BoxFromModeller(CBox3d& box);
trMatrix& MatrixScaleToModeller(trMatrix& mat);
trMatrix& MatrixScaleFromModeller(trMatrix& mat);
trMatrix& ScaleMatrixUniform(trMatrix& mat, double factor);
// A transform between part coordinates made into the same transform between modeller
// coordinates: the rotation part is kept and the translation multiplied by toModeller.
trMatrix& MatrixToModeller(trMatrix& mat);
