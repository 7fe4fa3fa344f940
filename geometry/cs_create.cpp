#include "geometry/cs_create.h"

#include "geometry/cs_edit.h"

// The repeat loop and the copy of each step are the editing commands' own: with the copy flag
// set every repetition starts with NewCSCopyOfCurrent, so these never change the current CS.

int32_t CreationCount(bool repeat, int32_t count) { return repeat && count > 1 ? count : 1; }

void CreateCSAtOrigin(const TPt3d& point, bool repeat, int32_t count) {
  SetCSOriginByValue(point, true, CreationCount(repeat, count));
}

void CreateCSFromAxis(const TPt3d points[2], int32_t variant, bool option, bool repeat,
                      int32_t count) {
  SetCSAxisByPoints(points[0], points[1], variant == 1 ? 1 : 0, option, true,
                    CreationCount(repeat, count));
}

void CreateCSFrom3Points(int32_t mode, const TPt3d points[3], bool option, bool repeat,
                         int32_t count) {
  SetCSByPoints(mode == 2 ? 2 : 3, points[0], points[1], points[2], option, true,
                CreationCount(repeat, count));
}

void CreateCSFromPlane(const TPt3d& point, const TPt3d& normal, double degrees, bool repeat,
                       int32_t count) {
  RotateCSAboutLine(point, normal, degrees, true, CreationCount(repeat, count));
}

bool OrientCSToView(int16_t n) { return AlignCSToView(n); }
