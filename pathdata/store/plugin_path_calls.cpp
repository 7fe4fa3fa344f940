/*
 * Answers queries about single elements of an open path and appends lines and arcs built from
 * points. The indexed queries work on a local copy that Fetch fills, and they return -1 before
 * writing an output; a null output pointer is skipped. The bulge shape builders go through
 * MakeBulgeFeature, which lets BulgeToArcCenter decide between line and arc. An attribute change
 * edits the local copy too, so it reaches the path only through the final put.
 */
#include "pathdata/store/plugin_path_calls.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

bool Fetch(CPath& path, int32_t i, CFeature& f) {
  if (i < 0 || i >= path.count()) return false;
  return path.get(i, f);
}

// The arc queries read the acircle member, so they must admit just these types.
bool IsArcType(int32_t type) { return type == kFeatCircle || type == kFeatArcThread; }

// The floor term lifts negative atan2 results by a full turn: -90 becomes -90 + 360 = 270.
double AngleDegrees(const TPt3d& p, const TPt3d& c) {
  const double a = std::atan2(p.y - c.y, p.x - c.x) * 180.0 / M_PI;
  return a - std::floor(a / 360.0) * 360.0;
}

}  // namespace

bool IsPositionalElemKind(int32_t type) { return IsPathMotionType(type); }

bool IsMotionFeature(const CFeature& f) { return IsPositionalElemKind(f.type); }

bool BulgeToArcCenter(const TPt3d& start, const TPt3d& end, double bulge, TPt3d* centre, double* radius) {
  if (bulge == 0) return false;
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double c = std::sqrt(dx * dx + dy * dy);
  // k below divides by c, so a vertical or zero-length segment has to leave here.
  if (c < 1e-12) return false;
  // From the chord c and the height s: r = (c^2/4 + s^2) / 2s, the centre r - s from the chord's
  // middle on its left (a positive bulge) or right (negative r).
  const double r = (c * c / 4 + bulge * bulge) / (2 * bulge);
  // k turns the chord vector a quarter left and scales it to the distance r - s. Chord (0,0) to
  // (8,0) with bulge 2: r = (16 + 4) / 4 = 5, k = 3/8, centre (4,3). Bulge -2 gives r = -5, k =
  // -3/8, centre (4,-3).
  const double k = (r - bulge) / c;
  if (centre) *centre = {start.x + dx / 2 - dy * k, start.y + dy / 2 + dx * k, start.z + (end.z - start.z) / 2};
  if (radius) *radius = r;
  return true;
}

// The line is set up first and stands whenever BulgeToArcCenter refuses, so a bulge on a purely
// vertical segment still yields a line.
CFeature& MakeBulgeFeature(const TPt3d& start, const TPt3d& end, double bulge, CFeature& feature) {
  feature.set_type(kFeatLine);
  feature.set_start(start);
  feature.set_end(end);
  TPt3d centre;
  double r = 0;
  if (BulgeToArcCenter(start, end, bulge, &centre, &r)) {
    feature.set_type(kFeatCircle);
    SetArcGeometry(feature, centre, std::fabs(r), r > 0 ? 1 : 0);
  }
  return feature;
}

CPath& ShapeFromBulgePoints(const double* points, int32_t count, double z, CPath& path) {
  if (!points) return path;
  // The last point only closes the final segment; its own bulge is never read.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const double* a = points + 3 * i;
    CFeature f;
    path.append(MakeBulgeFeature({a[0], a[1], z}, {a[3], a[4], z}, a[2], f));
  }
  return path;
}

CPath& ShapeFromBulgePoints3d(const double* points, int32_t count, CPath& path) {
  if (!points) return path;
  for (int32_t i = 0; i + 1 < count; ++i) {
    // Four doubles a point: a[3] is this point's bulge, and a[4] to a[6] are the next point.
    const double* a = points + 4 * i;
    CFeature f;
    path.append(MakeBulgeFeature({a[0], a[1], a[2]}, {a[4], a[5], a[6]}, a[3], f));
  }
  return path;
}

// Not reversible: types 5 and 16 both give code 4. With a null out it just tells whether a code
// exists.
int32_t ToApiFeatType(int32_t type, int32_t* out) {
  int32_t code;
  switch (type) {
    case 0: code = 1; break;
    case 1: code = 2; break;
    case 2: code = 3; break;
    case 3: code = 8; break;
    case 4: code = 9; break;
    case 5: code = 4; break;
    case 6: code = 31; break;
    case 12: code = 13; break;
    case 14: code = 5; break;
    case 15: code = 6; break;
    case 16: code = 4; break;
    case 18: code = 10; break;
    case 19: code = 11; break;
    case 24: code = 14; break;
    case 28: code = 18; break;
    case 29: code = 19; break;
    case 32: code = 7; break;
    case 33: code = 12; break;
    case 34: code = 20; break;
    case 35: code = 21; break;
    case 36: code = 22; break;
    case 37: code = 23; break;
    case 38: code = 24; break;
    case 39: code = 25; break;
    case 40: code = 26; break;
    case 41: code = 27; break;
    case 42: code = 28; break;
    case 43: code = 29; break;
    case 44: code = 30; break;
    default: return -1;
  }
  if (out) *out = code;
  return 0;
}

int32_t PathFeatCount(CPath& path, int32_t* count) {
  if (count) *count = path.count();
  return 0;
}

int32_t PathFeatApiType(CPath& path, int32_t i, int32_t* type) {
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  return ToApiFeatType(f.type, type);
}

int32_t PathLineEnds(CPath& path, int32_t i, TPt3d* start, TPt3d* end) {
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (f.type != kFeatLine && f.type != kFeatRapid && f.type != kFeatThread) return -1;
  if (start) *start = f.start();
  if (end) *end = f.end();
  return 0;
}

int32_t PathArcEnds(CPath& path, int32_t i, TPt3d* start, TPt3d* end, int32_t* ccw) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  if (start) *start = f.start();
  if (end) *end = f.end();
  if (ccw) *ccw = f.u.std_feat.feat_type.acircle.direction == 1 ? 1 : 0;
  return 0;
}

int32_t PathArcAngles(CPath& path, int32_t i, double* start, double* end) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  const TPt3d c = FeatureCentre(f);
  const double a0 = AngleDegrees(f.start(), c);
  double a1 = AngleDegrees(f.end(), c);
  // End minus start is the signed sweep. Counter-clockwise from 350 to 10 gives 350 and 370;
  // clockwise from 10 to 350 gives 10 and -10.
  if (f.u.std_feat.feat_type.acircle.direction == 1) {
    if (a1 <= a0) a1 += 360.0;
  } else if (a1 >= a0) {
    a1 -= 360.0;
  }
  if (start) *start = a0;
  if (end) *end = a1;
  return 0;
}

int32_t PathArcCircle(CPath& path, int32_t i, TPt3d* centre, double* radius) {
  CFeature f;
  if (!Fetch(path, i, f) || !IsArcType(f.type)) return -1;
  if (centre) *centre = FeatureCentre(f);
  if (radius) *radius = f.u.std_feat.feat_type.acircle.radius;
  return 0;
}

int32_t PathFeatAttField(CPath& path, int32_t i, int32_t n, int32_t* value) {
  if (n < 0 || n > 7) return -1;
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (value) *value = f.nibble(n);
  return 0;
}

// The kind is settled before anything is built, so an unknown one leaves the path unchanged.
int32_t AppendPathLine(CPath& path, const TPt3d& from, const TPt3d& to, int32_t kind) {
  int32_t type;
  switch (kind) {
    case 0: type = kFeatRapid; break;
    case 1: type = kFeatLine; break;
    case 2: type = kFeatThread; break;
    default: return -1;
  }
  CFeature f;
  f.init_attributes();  // no attribute fields, no source reference
  f.set_type(type);
  f.set_start(from);
  f.set_end(to);
  path.append(f);
  return 0;
}

int32_t AppendBulgeShape(CPath& path, int32_t count, const ShapePoint* points, double z) {
  if (!points) return 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    CFeature f;
    // Needed before MakeBulgeFeature, which keeps the fields it does not set.
    f.init_attributes();
    path.append(MakeBulgeFeature({points[i].x, points[i].y, z}, {points[i + 1].x, points[i + 1].y, z},
                                 points[i].sagitta, f));
  }
  return 0;
}

int32_t SetPathFeatAttField(CPath& path, int32_t i, int32_t n, int32_t value) {
  // Tested while n is still signed, ahead of the cast below.
  if (n < 0 || n > 7) return -1;
  CFeature f;
  if (!Fetch(path, i, f)) return -1;
  if (SetAttrFieldAlone(f, uint32_t(n), value)) path.put(i, f);
  return 0;
}

bool SetAttrFieldAlone(CFeature& f, uint32_t n, int32_t value) {
  // nibble answers -1 for the kinds that carry no attribute word, whatever the word holds.
  if (n > 7 || (!IsMoveElemKind(f.type) && f.type != kFeatAxisMove && f.type != kFeatSetNodePos)) return false;
  // Value 3 in field 2 gives 0x300. A value over 15 spills upwards: 17 in field 0 gives 0x11,
  // setting fields 0 and 1. Shifting unsigned keeps field 7 clear of signed overflow.
  f.u.std_feat.attr = int32_t(uint32_t(value) << (4 * n));
  f.u.std_feat.attr_kind = 11;
  return true;
}
