/*
 * Keeps the pair of reciprocal factors between part units and modeller units and applies them to
 * vectors, boxes and matrices. The conversions read the factors when called, so the scale has to
 * be set before coordinates cross over and must not change between the way in and the way back.
 * While unscaled, vectors are still multiplied, by 1, whereas boxes and matrices return early.
 */
#include "pathdata/curves/modeller_units.h"

#include "geometry/plane_geom.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"

// Points are scaled through a pointer to their x member as three doubles in a row, which padding
// would break.
static_assert(sizeof(TPt3d) == 3 * sizeof(double));

namespace {

double gToModeller = 1;
double gFromModeller = 1;
bool gUnscaled = false;

void Scale3(double* v, double f) {
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}

void SetFactorsForUnits(bool inches) {
  gToModeller = inches ? 0.0254 : 0.001;
  gFromModeller = 1.0 / gToModeller;
}

}  // namespace

double SetModellerScale(bool inches) {
  if (refnums.docRefNum < 0) {
    gUnscaled = false;
  } else {
    // Only the presence of the resource counts; its content is not read.
    gUnscaled = GetDocRes(FourCC("fixx"), 0, false) != nullptr;
    if (gUnscaled) {
      gToModeller = gFromModeller = 1;
      return 1;
    }
  }
  SetFactorsForUnits(inches);
  return gToModeller;
}

double ResetModellerScale() {
  gUnscaled = false;
  gToModeller = gFromModeller = 1;
  return 1;
}

void SetModellerFixedScale(bool fixed) {
  gUnscaled = fixed;
  if (fixed)
    gToModeller = gFromModeller = 1;
  else
    SetFactorsForUnits(PartUnitsInches());
}

double ModellerToFactor() { return gToModeller; }
double ModellerFromFactor() { return gFromModeller; }
bool ModellerUnscaled() { return gUnscaled; }
double PartUnitsPerModellerUnit() { return gFromModeller; }

void VectorFromModeller(double* v) { Scale3(v, gFromModeller); }
void Pt3dToModeller(double* v) { Scale3(v, gToModeller); }
void XyzToModeller(double* v) { Scale3(v, gToModeller); }
void XyzFromModeller(double* v) { Scale3(v, gFromModeller); }

CBox3d& Box3dToModeller(CBox3d& box) {
  if (gUnscaled) return box;
  Scale3(&box.max.x, gToModeller);
  Scale3(&box.min.x, gToModeller);
  return box;
}

CBox3d& BoxFromModeller(CBox3d& box) {
  if (gUnscaled) return box;
  Scale3(&box.max.x, gFromModeller);
  Scale3(&box.min.x, gFromModeller);
  return box;
}

trMatrix& ScaleMatrixUniform(trMatrix& mat, double factor) {
  for (auto& row : mat.m)
    for (double& v : row) v *= factor;
  // The matrix is classified again because its elements have just changed.
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& MatrixScaleToModeller(trMatrix& mat) {
  return gUnscaled ? mat : ScaleMatrixUniform(mat, gToModeller);
}

trMatrix& MatrixScaleFromModeller(trMatrix& mat) {
  return gUnscaled ? mat : ScaleMatrixUniform(mat, gFromModeller);
}

// Modeller coordinates are first brought to part units (a scaling by fromModeller), the part
// transform applied, and the result taken back by toModeller: S(to) * M * S(from), which keeps
// M's rotation and multiplies its translation by toModeller.
trMatrix& MatrixToModeller(trMatrix& mat) {
  if (gUnscaled) return mat;
  trMatrix from;
  GetIdentityMatrix(from);
  ScaleMatrixUniform(from, gFromModeller);
  ConcatMatrices(mat, from);
  // In an inch part the rotation has been multiplied by 1 / 0.0254 and is now multiplied by
  // 0.0254, which cancels; a translation of 10 only gets the second factor and becomes 0.254.
  ScaleMatrixUniform(mat, gToModeller);
  return mat;
}
