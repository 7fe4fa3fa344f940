#pragma once
// Finding a CS for a matrix, turning CSs of lathe work pieces and how two CSs' Z axes relate.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vecmat.h"

#pragma pack(push, 1)
struct CSMatchRec {
  int16_t cs = 0;          // 0 when none
  uint8_t reversed = 0;    // the found CS's plane faces the other way
  uint8_t planeMatch = 0;  // found by the same-plane search
  uint8_t turningMatch = 0;  // found by the turning-CS search
};
#pragma pack(pop)
static_assert(sizeof(CSMatchRec) == 5);

using CSPredicate = std::function<bool(int16_t cs, const trMatrix& m)>;

// Same plane: Z axes parallel and each origin in the other's plane (within xAccuracy).
bool SamePlane(const trMatrix& a, const trMatrix& b, bool* reversed);

int16_t SearchCSs(const trMatrix& m, int16_t preferred, bool useCurrent, int32_t workPiece,
                  const CSPredicate& predicate);
// Modes 0 exact only; 1 exact, then the turning CS for a lathe matrix, then the same plane;
// 2 exact, then the same plane; 3 as 2 with reversed planes accepted.
CSMatchRec& FindCSForMatrix(CSMatchRec& out, const trMatrix& m, int16_t preferred,
                            bool useCurrent, int32_t workPiece, int mode);
CSMatchRec& FindCSLikeCS(CSMatchRec& out, int16_t cs, int mode);
// The first CS of the part's list that may not be modified (CanModifyCS false); 0 when no part
// is open or none qualifies.
int16_t FirstUnmodifiableCS();

void GetLatheCSsOfWP(int32_t workPiece, std::vector<int16_t>& list);
int16_t FirstCSWithZAlong(const std::vector<int16_t>& list, const TPt3d& direction);
int16_t FindTurningCS(int32_t workPiece, bool protectedOnly, const TPt3d* direction);

// The normal of the turning plane through the fed points and the spindle (Z), in the work
// piece's XY CS; false when the points give none.
bool TurningPlaneFromPoints(const std::vector<TPt3d>& points, TPt3d& normal);

// What the turning-plane search asks of the selection and operations layers. The first two start
// out reading the geometry selection (below); an emptied hook means nothing selected, and an
// empty process-list hook gives class 0.
struct TurningSelectionHooks {
  // The Z axis of the first selected circle's CS seen from the work piece's XY CS; false when
  // no circle is selected.
  std::function<bool(int32_t workPiece, TPt3d& zAxis)> firstCircleAxis;
  // Selected points, curve points at 200 x xAccuracy and free line ends, in the work piece's
  // XY CS, in that order. False when nothing is selected.
  std::function<bool(int32_t workPiece, std::vector<TPt3d>& points)> selectionPoints;
  std::function<int16_t()> processListClass;  // GetProcessListClass
  static TurningSelectionHooks& Get();
};
// The default hooks over the geometry selection list, walked in key order (slot order within a
// kind) and skipping entries whose entity is gone. Curve points need the curve stepper that the
// path data installs (StepStoredCurvePoints); without it a curve adds no point. A work piece
// without an XY CS gives false.
bool SelectedCircleAxisInWP(int32_t workPiece, TPt3d& zAxis);
bool SelectedPointsInWP(int32_t workPiece, std::vector<TPt3d>& points);
bool GetTurningPlaneNormal(int32_t workPiece, TPt3d& normal);
void SetOpCSFromSelectionForTurning();

bool CSZAxesParallel(int16_t a, int16_t b, bool* reversed);
bool CSZAxesCoincide(int16_t a, int16_t b);
bool CSZAxisPerpendicular(int16_t a, int16_t b);
