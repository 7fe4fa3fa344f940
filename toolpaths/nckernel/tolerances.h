#pragma once
// The slicing kernel's process-wide tolerances. Length tolerances are defined in inches and
// scaled by NC_UnitScale (1 or 25.4) to the open part's units; the ones ending in Abs and the two
// cosine limits are the same in both unit systems. NC_SetTolerances rewrites them for every
// tessellation, so they always match the part being machined.

extern double NC_UnitScale;
extern double NC_PointTol;  // point coincidence, box tolerance, end matching
extern double NC_ZeroTol;   // zero length, degenerate vectors and segments
extern double NC_SmallTol;  // finer zero length (crease and wall tests)
extern double NC_TinyTol;   // numerical zero (divisions, parallel tests)
extern double NC_PointTolAbs;
extern double NC_ZeroTolAbs;
extern double NC_SqueezeTolAbs;
extern double NC_CosTol;      // cosine limit for parallel
extern double NC_CosTolFine;  // cosine limit for exactly parallel

// Sets every entry from the open part's unit setting: inch parts the inch values, all others
// the inch values times 25.4.
void NC_SetTolerances();
