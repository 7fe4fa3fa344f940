#pragma once
// Insides of the IGES surface readers that their tests reach: not for other callers.
#include "solids/bi/body_interface.h"

// The builder of the exact sheet of a surface of revolution (120) or a tabulated cylinder (122)
// under a trim, BiSheetSurf's neutral-surface form. When it gives no sheet, the reader builds
// the surface as a spline sheet instead; tests put a builder here that refuses, since no file
// is known on which the modeller refuses the exact one.
using IgesExactSheetBuilder = CBiId (*)(const CUiSurface* surface, int loopCount,
                                        SBiSplineLoop2* loops, int trimOption, int strict);
IgesExactSheetBuilder& IgesExactSheetBuilderSlot();
