/*
 * Converts transform parameters between packed little-endian byte records and typed structs. Each
 * reader and its writer must keep to the same offsets, since stored records carry no field names
 * or tags to tell a changed layout. The two absolute kinds can also be turned into plain rotate
 * and translate records, which drop the all-workgroups byte.
 */
#include "solids/transforms/transform_records.h"

#include "geometry/le_codec.h"

using namespace lecodec;

namespace {
void PutF(uint8_t* p, double v) { PutF64(p, v); }
}  // namespace

// The three flag bytes put the doubles at offsets 3, 11 and 19, off their natural alignment, so
// they are read through the byte codec and not by a cast. Any nonzero flag reads as true.
MirrorParams ReadMirror(const MirrorRecord& r) {
  MirrorParams p;
  p.x = r[0] != 0;
  p.y = r[1] != 0;
  p.z = r[2] != 0;
  p.px = GetF64(&r[3]);
  p.py = GetF64(&r[11]);
  p.pz = GetF64(&r[19]);
  p.option = r[27];
  return p;
}
MirrorRecord WriteMirror(const MirrorParams& p) {
  MirrorRecord r{};
  r[0] = p.x;
  r[1] = p.y;
  r[2] = p.z;
  PutF(&r[3], p.px);
  PutF(&r[11], p.py);
  PutF(&r[19], p.pz);
  r[27] = p.option;
  return r;
}

// Bytes 16 to 23 are not read, and WriteRotate leaves them zero, so reading a record and writing
// it back clears whatever they held.
RotateParams ReadRotate(const RotateRecord& r) {
  RotateParams p;
  p.cx = GetF64(&r[0]);
  p.cy = GetF64(&r[8]);
  p.direction = GetI32(&r[24]);
  p.angle = GetF64(&r[28]);
  p.option = r[36];
  return p;
}
RotateRecord WriteRotate(const RotateParams& p) {
  RotateRecord r{};
  PutF(&r[0], p.cx);
  PutF(&r[8], p.cy);
  PutI32(&r[24], p.direction);
  PutF(&r[28], p.angle);
  r[36] = p.option;
  return r;
}

TranslateParams ReadTranslate(const TranslateRecord& r) {
  return TranslateParams{GetF64(&r[0]), GetF64(&r[8]), GetF64(&r[16]), r[24]};
}
TranslateRecord WriteTranslate(const TranslateParams& p) {
  TranslateRecord r{};
  PutF(&r[0], p.dx);
  PutF(&r[8], p.dy);
  PutF(&r[16], p.dz);
  r[24] = p.option;
  return r;
}

ScaleParams ReadScale(const ScaleWindowRecord& r) { return ScaleParams{GetF64(&r[0]), r[8] != 0, r[9]}; }
ScaleWindowRecord WriteScale(const ScaleParams& p) {
  ScaleWindowRecord r{};
  PutF(&r[0], p.factor);
  r[8] = p.scaleZ;
  r[9] = p.option;
  return r;
}

ShrinkParams ReadShrink(const ShrinkRecord& r) {
  return ShrinkParams{GetI32(&r[0]), GetF64(&r[4]), GetF64(&r[12]), GetF64(&r[20]), GetF64(&r[28])};
}
// MakeScaleRecord must lay the fields out as ReadShrink expects: the mode in 4 bytes, then four
// doubles from offset 4.
ShrinkRecord WriteShrink(const ShrinkParams& p) {
  return MakeScaleRecord(p.mode, p.all, p.x, p.y, p.z);
}

double ReadForceDepth(const ForceDepthRecord& r) { return GetF64(r.data()); }
ForceDepthRecord WriteForceDepth(double depth) {
  ForceDepthRecord r{};
  PutF(r.data(), depth);
  return r;
}

DupAndParams ReadDupAnd(const DupAndRecord& r) { return DupAndParams{GetF64(&r[0]), GetI16(&r[8])}; }
DupAndRecord WriteDupAnd(const DupAndParams& p) {
  DupAndRecord r{};
  PutF(&r[0], p.copies);
  PutI16(&r[8], p.radio);
  return r;
}

AbsRotateParams ReadAbsRotate(const AbsRotateRecord& r) {
  AbsRotateParams p;
  p.from = GetF64(&r[0]);
  p.to = GetF64(&r[8]);
  p.centreH = GetF64(&r[16]);
  p.centreV = GetF64(&r[24]);
  p.allWorkgroups = r[32];
  return p;
}
AbsRotateRecord WriteAbsRotate(const AbsRotateParams& p) {
  AbsRotateRecord r{};
  PutF(&r[0], p.from);
  PutF(&r[8], p.to);
  PutF(&r[16], p.centreH);
  PutF(&r[24], p.centreV);
  r[32] = p.allWorkgroups;
  return r;
}

AbsTranslateParams ReadAbsTranslate(const AbsTranslateRecord& r) {
  AbsTranslateParams p;
  for (int i = 0; i < 3; ++i) {
    // The from values fill bytes 0 to 23 and the to values 24 to 47; at i = 2 they are read at 16
    // and 40, just before the flag at 48.
    p.from[i] = GetF64(&r[size_t(8 * i)]);
    p.to[i] = GetF64(&r[size_t(24 + 8 * i)]);
  }
  p.allWorkgroups = r[48];
  return p;
}
AbsTranslateRecord WriteAbsTranslate(const AbsTranslateParams& p) {
  AbsTranslateRecord r{};
  for (int i = 0; i < 3; ++i) {
    PutF(&r[size_t(8 * i)], p.from[i]);
    PutF(&r[size_t(24 + 8 * i)], p.to[i]);
  }
  r[48] = p.allWorkgroups;
  return r;
}

RotateRecord AbsRotateAsRotate(const AbsRotateRecord& rec) {
  const AbsRotateParams p = ReadAbsRotate(rec);
  RotateParams r;
  r.cx = p.centreH;
  r.cy = p.centreV;
  // The turn follows the plain difference and is not shortened across 360: 90 to 0 gives direction
  // 0 and angle 90, while 350 to 10 gives direction 0 and angle 340. Equal angles give direction 1
  // and angle 0.
  r.direction = p.from > p.to ? 0 : 1;
  r.angle = p.from > p.to ? p.from - p.to : p.to - p.from;
  return WriteRotate(r);
}

TranslateRecord AbsTranslateAsTranslate(const AbsTranslateRecord& rec) {
  const AbsTranslateParams p = ReadAbsTranslate(rec);
  TranslateParams t;
  // From (10, 5, 0) to (4, 5, 2) gives the move (-6, 0, 2).
  t.dx = p.to[0] - p.from[0];
  t.dy = p.to[1] - p.from[1];
  t.dz = p.to[2] - p.from[2];
  return WriteTranslate(t);
}
