/*
 * Moves elements through a matrix, searches and copies from readers, and tests whether a loop
 * closes. InitPathXform must run before PathXformFeature, which relies on its flags to choose
 * between keeping a circle, turning it into a spline and turning it into a 3-D arc. The searches
 * start at the reader's current position and leave it on the hit, so the closure tests can fetch
 * the same element again.
 */
#include "pathdata/xform/path_xform.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat_scale.h"

PathXform& InitPathXform(PathXform& x, const trMatrix& m, bool classify, bool allow3dArcs) {
  x.matrix = m;
  // With the flags cleared first, an unclassified matrix ends up in the plain transform of
  // PathXformFeature.
  x.general = x.arcs_to_3d = x.flip = x.scaled = 0;
  if (!classify) return x;
  bool mirrored = false;
  const bool nonUniform = MatrixScaleNonUniform2d(m);
  if (MatrixPlanar(m, &mirrored)) {
    x.general = nonUniform ? 1 : 0;
  } else {
    x.general = 1;
    x.arcs_to_3d = (allow3dArcs && !nonUniform) ? 1 : 0;
  }
  x.flip = mirrored ? 1 : 0;
  if (!x.general) {
    TPt3d s;
    // The scale is written only here, so it may be left over from an earlier matrix when general
    // is set; look at scaled and general before using it.
    x.scale = MatrixScale(m, s).x;
    x.scaled = std::fabs(x.scale - 1.0) > kXformScaleTolerance ? 1 : 0;
  }
  return x;
}

CFeature& PathXformFeature(const PathXform& x, CFeature& f) {
  if (IsCircleKind(f.type)) {
    if (!x.general) {
      FeatCircle& c = f.u.std_feat.feat_type.acircle;
      // Direction 1 becomes 0 and other values become 1, so two mirrors restore a sense of 0 or 1.
      if (x.flip) c.direction = c.direction != 1 ? 1 : 0;
      if (x.scaled) c.radius *= std::fabs(x.scale);
    } else if (x.arcs_to_3d) {
      Geom::Arc3D arc;
      // The conversion reads centre, radius and sense as they were, so it has to come before the
      // transform below.
      if (f.get_arc(arc)) f.set_geom(arc);
    } else {
      Geom::Spline s;
      if (f.to_spline(s, true)) f.set_geom(s);
    }
  }
  f.transform(x.matrix);
  return f;
}

bool EvalFeatureAt(const CFeature& f, double t, TPt3d* point, TPt3d* tangent) {
  // A DWELL has to be named here because it counts as a move element without being a piece of path
  // to evaluate.
  if (!IsMoveElemKind(f.type) || f.type == kFeatDwell) return false;
  return f.eval(t, point, tangent);
}

int32_t FindFeatureIf(CLoopReader& reader, const FeatureEvalTest& test) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (test.fn && test.fn(reader.current(f), test.t, test.point, test.tangent)) {
      return reader.index();
    }
  }
  return -1;
}

int32_t FindFeatureByIds(CLoopReader& reader, const GeoRef& ids) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsMoveElemKind(f.type) && *f.ref() == ids) return reader.index();
  }
  return -1;
}

int32_t FindFeatureMatch(CLoopReader& reader, const FeatureMatch& match) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (match(reader.current(f))) return reader.index();
  }
  return -1;
}

void CopyReaderUntil(CRandomReader& reader, PathBuffer& writer, const FeatureMatch& stop) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (stop(reader.current(f))) return;
    // f still holds the element that current wrote into it for the test above.
    writer.add(f);
  }
}

void CopyReaderWhile(CLoopReader& reader, PathBuffer& writer, const FeatureMatch& keep) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (!keep(reader.current(f))) return;
    writer.add(f);
  }
}

bool AddCToolToBuffer(PathBuffer& writer, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return writer.add(f);
}

void AppendMarkerFeature(CPath& path, const char* name) {
  CFeature f;
  path.append(MakeMarkerFeature(name, f));
}

void AppendDwellFeature(CPath& path, int flag, double value) {
  CFeature f;
  path.append(MakeDwellFeature(flag, value, f));
}

int32_t GetMarkerInt(const CFeature& marker) {
  const uint8_t* data = nullptr;
  if (marker.marker_data(&data) < 4 || !data) return 0;
  // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
  // sign of an int. The bytes 01 02 00 00 give 1 + 2 * 256 = 513, whatever the byte order of the
  // machine.
  return int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                 uint32_t(data[3]) << 24);
}

bool SetMarkerInt(CFeature& marker, int32_t v) {
  if (marker.type != kFeatMarker) return false;
  const uint32_t u = uint32_t(v);
  const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  return marker.set_marker_data(4, bytes);
}

// ---- Loop closure ---------------------------------------------------------------------------

namespace {

// The first move's point and tangent at its start, read forward; and the last move's end point
// and tangent in the direction of travel.
bool FirstStart(CLoopReader& loop, TPt3d& p, TPt3d& t) {
  // Resets the caller's own reader and leaves it on the first move, or at its end when there is
  // none.
  loop.reset();
  const FeatureEvalTest test{&EvalFeatureAt, 0.0, &p, nullptr};
  if (FindFeatureIf(loop, test) < 0) return false;
  CFeature f;
  loop.current(f);
  // The search has already filled p; this second call adds the tangent. A zero tangent stands for
  // a failed one and makes the smoothness test false, as its dot product is 0.
  if (!f.eval(0.0, &p, &t)) t = TPt3d{};
  return true;
}

bool LastEnd(CLoopReader& loop, TPt3d& q, TPt3d& t) {
  // Any reader will do: the last element that evaluates is kept while reading forward, which
  // is the first one a reversed reader would meet.
  std::unique_ptr<CLoopReader> r(loop.clone());
  // Reading a clone keeps the caller's reader where FirstStart left it.
  r->reset();
  CFeature f, last;
  bool found = false;
  for (; !r->at_end(); r->next()) {
    r->current(f);
    TPt3d p;
    if (EvalFeatureAt(f, 1.0, &p, nullptr)) {
      last = f;
      found = true;
    }
  }
  if (!found) return false;
  last.eval(1.0, &q, nullptr);
  if (!last.eval(1.0, nullptr, &t)) t = TPt3d{};
  return true;
}

}  // namespace

// Both closure tests move this reader: a caller in the middle of a walk loses its place.
bool CLoopReader::is_closed() {
  TPt3d p, t1, q, t2;
  if (!FirstStart(*this, p, t1) || !LastEnd(*this, q, t2)) return false;
  return std::fabs(p.x - q.x) <= xAccuracy && std::fabs(p.y - q.y) <= xAccuracy;
}

bool CLoopReader::is_closed_smooth() {
  TPt3d p, t1, q, e;
  if (!FirstStart(*this, p, t1) || !LastEnd(*this, q, e)) return false;
  const double tol = xAccuracy;
  if (std::fabs(p.x - q.x) > tol || std::fabs(p.y - q.y) > tol) return false;
  // The cross product is near 0 for parallel tangents, and the positive dot product rules out a
  // turn back: (1, 0) against (-1, 0) gives 0 and -1, which is not smooth.
  return std::fabs(t1.x * e.y - t1.y * e.x) <= 2.6e-7 && t1.x * e.x + t1.y * e.y > 0;
}
