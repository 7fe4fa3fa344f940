#pragma once
// The parameter records of the transform windows, byte for byte as the windows keep them in
// their defaults and the solid history stores them (little-endian, packed), with typed views.
// A view reads nothing past the record it is given; an encoder writes the whole record.
#include <array>
#include <cstdint>

#include "solids/build/solid_history.h"

// Transform kinds are the numbers of the windows that hold their parameters.
enum TransformKind : int16_t {
  kXformForceDepth = 32,
  kXformMirror = 33,
  kXformRotate = 34,
  kXformScale = 35,
  kXformTranslate = 36,
  kXformAbsTranslate = 220,
  kXformAbsRotate = 221,
};
// The window number that means no parameter window is open.
constexpr int16_t kNoTransformWindow = 374;

using ForceDepthRecord = std::array<uint8_t, 8>;    // depth
using ScaleWindowRecord = std::array<uint8_t, 10>;  // factor, Z flag, option of check 7
using ShrinkRecord = ScaleRecord;                   // mode, all-axes, X, Y, Z percentages
using DupAndRecord = std::array<uint8_t, 10>;       // copies (double), radio item (int16)

struct MirrorParams {
  bool x = false, y = false, z = false;
  double px = 0, py = 0, pz = 0;
  uint8_t option = 0;
};
struct RotateParams {
  double cx = 0, cy = 0;
  int32_t direction = 0;  // 0: the angle is negated
  double angle = 0;       // degrees
  uint8_t option = 0;
};
struct TranslateParams {
  double dx = 0, dy = 0, dz = 0;
  uint8_t option = 0;
};
struct ScaleParams {
  double factor = 1.0;
  bool scaleZ = false;
  uint8_t option = 0;
};
struct ShrinkParams {
  int32_t mode = 1;  // 0 none, 1 one percentage, 2 one per axis
  double all = 0, x = 0, y = 0, z = 0;
};
// The absolute moves' records (the dialogs' stored values): rotate from angle, to angle (degrees),
// centre H and V, then the all-workgroups byte (33 bytes); translate from H, V, D, to H, V, D,
// then the all-workgroups byte (49 bytes). H, V and D are the current CS's axes.
struct AbsRotateParams {
  double from = 90.0, to = 0.0;
  double centreH = 0.0, centreV = 0.0;
  uint8_t allWorkgroups = 0;
};
struct AbsTranslateParams {
  double from[3] = {0, 0, 0};
  double to[3] = {0, 0, 0};
  uint8_t allWorkgroups = 0;
};
struct DupAndParams {
  double copies = 1.0;
  int16_t radio = 3;
};

MirrorParams ReadMirror(const MirrorRecord& r);
MirrorRecord WriteMirror(const MirrorParams& p);
RotateParams ReadRotate(const RotateRecord& r);
RotateRecord WriteRotate(const RotateParams& p);
TranslateParams ReadTranslate(const TranslateRecord& r);
TranslateRecord WriteTranslate(const TranslateParams& p);
ScaleParams ReadScale(const ScaleWindowRecord& r);
ScaleWindowRecord WriteScale(const ScaleParams& p);
ShrinkParams ReadShrink(const ShrinkRecord& r);
ShrinkRecord WriteShrink(const ShrinkParams& p);
double ReadForceDepth(const ForceDepthRecord& r);
ForceDepthRecord WriteForceDepth(double depth);
AbsRotateParams ReadAbsRotate(const AbsRotateRecord& r);
AbsRotateRecord WriteAbsRotate(const AbsRotateParams& p);
AbsTranslateParams ReadAbsTranslate(const AbsTranslateRecord& r);
AbsTranslateRecord WriteAbsTranslate(const AbsTranslateParams& p);
// The plain move an absolute one makes: from a larger angle to a smaller one is a clockwise turn
// (direction 0) by their difference about the centre; the translation is to minus from.
RotateRecord AbsRotateAsRotate(const AbsRotateRecord& r);
TranslateRecord AbsTranslateAsTranslate(const AbsTranslateRecord& r);
DupAndParams ReadDupAnd(const DupAndRecord& r);
DupAndRecord WriteDupAnd(const DupAndParams& p);
