#pragma once
// The ball-mill gouge probe of the Diagnostics menu: the line moves of the selected complete
// operations that use a ball end mill, each probed at its end for a face of a part solid nearer
// to the ball's centre than the radius less one and a half tolerances. The first such move is
// drawn with the shortest way to the face, and the system beeps.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

#pragma pack(push, 1)
struct SolidFaceBox {
  double max[3];  // part units, current operation CS
  double min[3];
  uint32_t face;  // the face's modeller entity
};
#pragma pack(pop)
static_assert(sizeof(SolidFaceBox) == 52);

// The faces of the part's solids that are live, of type 0 and in the body bag, listed in the
// solid list with mark 0.
void CollectSolidFaceBoxes(std::vector<SolidFaceBox>& out);
// True, with the face point, when a face whose box meets the probe box (inclusive) has a point
// nearer to c than sqrt(limit2) (strictly).
bool NearFaceWithin(const TPt3d& c, double limit2, const CBox3d& probe, const std::vector<SolidFaceBox>& faces,
                    TPt3d* nearest);
// Diagnostics menu item 10.
void ProbeBallToolGouge();
