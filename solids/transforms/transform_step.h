#pragma once
// One transform step: one matrix applied to everything selected in the current workgroup (points,
// lines, circles, curves, and for translate the dimensions and texts of the annotation list) and
// to the selected solids, whose transformed images take their places. Each step answers true when
// it was stopped (by the user between entities, or by a declined question) and false when it
// completed; what a stopped step changed stays, under the undo state its caller opened.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "platform/vecmat.h"
#include "solids/transforms/transform_records.h"

// The seven routines. The replace flag hides each source solid (status 3) once its image exists.
// An absolute record, when given, is what the solid history stores instead of the plain record.
bool ForceDepthSelection(double depth);
bool MirrorSelection(const MirrorRecord& rec, bool replace);
bool RotateSelection(const RotateRecord& rec, bool replace, const AbsRotateRecord* absolute);
bool ScaleSelection(const ScaleWindowRecord& rec);
bool ShrinkSelection(const ShrinkRecord& rec, bool replace);
bool TranslateSelection(const TranslateRecord& rec, bool replace, const AbsTranslateRecord* absolute);
// The geometry window's drag: the translation matrix in each entity's (and solid's) own CS with
// CS mode 0, in the first work piece's CS with -1. Each solid's image is recorded as a move by
// the image of the origin. The current CS is the same afterwards, also after a stop.
bool DragTranslateSelection(const trMatrix& matrix, int16_t csMode, bool replace);

// The matrices the routines build, in the current CS (the shrink's in the first work piece's).
trMatrix MirrorStepMatrix(const MirrorRecord& rec);
trMatrix RotateStepMatrix(const RotateRecord& rec);
trMatrix ScaleStepMatrix(const ScaleWindowRecord& rec);
trMatrix TranslateStepMatrix(const TranslateRecord& rec);

// The shrink factor of a percentage: 1 + p/100 below 0, else 1/(1 - p/100); false when
// 1 - p/100 is below 5e-5 (the whole step then does nothing).
bool ShrinkFactor(double percent, double* factor);
// The three factors of a shrink record: false for mode 0 or an impossible percentage.
bool ShrinkFactors(const ShrinkRecord& rec, TPt3d* factors);

// The coordinate-system step of mirror and rotate while coordinate systems move with geometry:
// each selected entity of a CS that does not lie parallel to the current one is put into that
// CS's image (an existing CS with the image's matrix, or a new copy named like it with the copy
// suffix), and each new copy is moved by the matrix. images receives every image CS, newCSs the
// new ones.
void MakeTransformedCSs(const trMatrix& matrix, std::vector<int16_t>& newCSs, std::vector<int16_t>& images);
// The matrix (given in the current CS) composed into the CS's own placement.
void SetTransformedCSMatrix(int16_t cs, const trMatrix& matrix);

// Circles that cannot stay circles become equal curves, in the selection too.
void CirclesToCurvesOffPlane();
void AllCirclesToCurves();
void CirclesToCurvesForScale(double sx, double sy, double sz);

// The hole feature built on a point or circle follows the matrix; a solid's hole features follow
// its image.
void TransformHoleFeatureOnEntity(const GeoRef& ref, const trMatrix& matrix, bool scaleSizes);
void TransformSolidHoleFeatures(int32_t source, int32_t newSolid, const trMatrix& matrix, bool scaleSizes);

// Wrapping: the question when selected geometry lies in another CS than the current one (true
// when there is none or the user answered yes); the offset that moves p by v in the unrolled
// plane of the current CS; p put at the depth there.
bool ConfirmWrapCSMismatch();
TPt3d WrapAwareOffset(const TPt3d& p, const TPt3d& v);
TPt3d ForceDepthWrapAware(const TPt3d& p, double depth);

// The construction data of a line of construction kind 1 or 2 after its ends moved: its stored
// angle becomes the direction of end - start (degrees, 0 to 360) and its through-point the start.
void UpdateLineConstruction(const GeoRef& line, const TPt3d& start, const TPt3d& end);
// The construction point of a line of kind 1 or 2 or a circle of tangent-side code 5 to 8.
bool GetConstructionPoint(const GeoRef& ref, TPt3d* point);
void SetConstructionPoint(const GeoRef& ref, const TPt3d& point);

// The kind's solid copy table hook: the step appends each image it makes to the entry of the
// selection position of its source. Set by the copies driver for one run.
void SetStepSolidCopySink(void (*sink)(int32_t entry, int32_t solid));
