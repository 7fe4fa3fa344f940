/*
 * Hands out stream records against a byte budget measured once at construction, and turns arc
 * values into path elements. A record's code alone fixes its payload size, so the size table, the
 * finiteness check and the record structs have to agree. The element builder works on plain values
 * and picks a line, a planar circle or a helical arc.
 */
#include "toolpaths/adv3d/adv3d_streams.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <cmath>
#include <cstring>

// A code answered with 0 costs the reader just its four bytes. A new record with a payload needs a
// case here, or its payload would be read as further codes.
size_t Adv3DRecordPayloadSize(int32_t code) {
  switch (code) {
    case 2: return sizeof(Adv3DToolpathHeader);
    case 3: return sizeof(Adv3DMove);
    case 4:
    case 5: return sizeof(Adv3DArc);
    case 10: return sizeof(Adv3DBoundaryPoint);
    case 11: return sizeof(Adv3DBoundaryArc);
    default: return 0;
  }
}

Adv3DRecordReader::Adv3DRecordReader(std::istream& in) : in_(in) {
  const std::streampos at = in_.tellg();
  in_.seekg(0, std::ios::end);
  const std::streampos end = in_.tellg();
  // A stream that cannot seek reports -1; the fail bit then makes Next answer false from the first
  // call.
  if (at < 0 || end < at) {
    in_.setstate(std::ios::failbit);
    return;
  }
  in_.seekg(at);
  left_ = static_cast<uint64_t>(end - at);
}

bool Adv3DRecordReader::Next(int32_t& code, const uint8_t*& payload) {
  if (!in_ || left_ < sizeof code) return false;
  if (!in_.read(reinterpret_cast<char*>(&code), sizeof code)) return false;
  left_ -= sizeof code;
  const size_t n = Adv3DRecordPayloadSize(code);
  static_assert(sizeof(Adv3DToolpathHeader) <= sizeof buf_ && sizeof(Adv3DArc) <= sizeof buf_);
  if (left_ < n) {  // cut short by the end of the file: nothing of it is used
    // With nothing left, later calls end at the first test as well.
    left_ = 0;
    return false;
  }
  if (n > 0 && !in_.read(reinterpret_cast<char*>(buf_), static_cast<std::streamsize>(n)))
    return false;
  left_ -= n;
  payload = buf_;
  return true;
}

bool Adv3DRecordFinite(int32_t code, const uint8_t* payload) {
  size_t reals = 0;
  switch (code) {
    case 3:
    case 10: reals = 3; break;
    case 4:
    case 5:
    case 11: reals = 13; break;
    default: return true;
  }
  for (size_t i = 0; i < reals; ++i) {
    double v;
    // Copied out because a byte pointer promises no alignment for a double.
    std::memcpy(&v, payload + 8 * i, sizeof v);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool Adv3DCoincide(const TPt3d& a, const TPt3d& b) {
  const double tol = 2 * xAccuracy;
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

namespace {

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPt3d Add(const TPt3d& a, const TPt3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TPt3d Mul(const TPt3d& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
TPt3d Unit(const TPt3d& v) {
  const double len = std::max(std::sqrt(Dot(v, v)), 1e-15);
  return Mul(v, 1 / len);
}

}  // namespace

CFeature Adv3DArcElement(const TPt3d& s, const TPt3d& e, const TPt3d& c, double r,
                         const TPt3d& n, bool planarOnly) {
  if (Adv3DCoincide(s, e)) return MakeLineFeature(s, e);
  // The axis is tested as given, so n must have unit length for a Z axis to be recognised.
  if (planarOnly || std::fabs(std::fabs(n.z) - 1.0) < xAccuracy) {
    trCircleGeo arc;
    arc.start = s;
    arc.end = e;
    arc.radius = r;
    arc.centre = c;
    arc.direction = n.z > 0 ? 1 : 0;
    ArcRecalcCenter(arc);
    CFeature f;
    f.set_type(kFeatCircle);
    f.init_attributes();
    f.set_start(arc.start);
    f.set_end(arc.end);
    SetArcGeometry(f, arc.centre, arc.radius, arc.direction);
    return f;
  }
  // The sweep is measured about the axis, not as the angle between the end vectors: an engine
  // arc of more than half a turn must keep its end.
  Geom::Arc3D_POD d;
  d.axis = Unit(n);
  const TPt3d rs = Sub(s, c);
  const double hs = Dot(rs, d.axis);
  // The centre moves along the axis to the height of s, leaving rvec square to the axis. With c
  // (0,0,0), axis Z, s (5,0,2) and e (0,5,6), cp is (0,0,2), the sweep 90 and dstep 4.
  d.cp = Add(c, Mul(d.axis, hs));
  d.rvec = Sub(s, d.cp);
  const TPt3d re = Sub(e, c);
  const double he = Dot(re, d.axis);
  const TPt3d u = Unit(d.rvec);
  const TPt3d v = Unit(Sub(re, Mul(d.axis, he)));
  double sweep = std::atan2(Dot(Cross(u, v), d.axis), Dot(u, v)) * 180.0 / PI;
  // atan2 ends at 180, so a longer arc comes out negative: -90 becomes 270.
  if (sweep <= 0) sweep += 360.0;
  d.angle = sweep;
  d.dstep = he - hs;
  CFeature f;
  f.set_geom(Geom::Arc3D(d));
  f.init_attributes();
  return f;
}
