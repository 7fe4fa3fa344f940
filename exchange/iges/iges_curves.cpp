#include "exchange/iges/iges_curves.h"

#include <cmath>
#include <cstring>

#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "geometry/geo_attributes.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

// The colour attribute of imported geometry: red, green and blue fractions as three doubles.
ImportSource SourceOf(const IgesColourRec& colour) {
  ImportSource s;
  s.hasColour = colour.found;
  if (colour.found) std::memcpy(s.colour, colour.rgb, sizeof colour.rgb);
  return s;
}

double AngleOf(const TPt3d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0) a += 2 * M_PI;
  return a;
}

IgesEntityResult ReadArcEntity(const IgesEntityCall& call) {
  const IgesArc arc = IgesReadArc();
  const ImportSource s = SourceOf(call.colour);
  ImportAddArc(arc.start, arc.end, arc.centre, uint32_t(arc.direction), &s);
  return {};
}

IgesEntityResult ReadLineEntity(const IgesEntityCall& call) {
  TPt3d a, b;
  IgesReadLine(a, b);
  const ImportSource s = SourceOf(call.colour);
  ImportAddLine(a, b, &s);
  return {};
}

IgesEntityResult ReadPointEntity(const IgesEntityCall& call) {
  TPt3d p;
  IgesReadPointEntity(p);
  const ImportSource s = SourceOf(call.colour);
  ImportAddPoint(p, &s);
  return {};
}

IgesEntityResult ReadCopiousEntity(const IgesEntityCall&) {
  std::vector<TPt3d> points;
  if (!IgesReadCopious(points)) return {};
  if (!ImportPlacementFilter().ImportLines) return {};
  for (TPt3d& p : points) ImportTransformPos(p);
  if (!points.empty()) ImportAddPolyline(points, nullptr);
  return {};
}

}  // namespace

IgesArc IgesReadArc(double* startAngle, double* endAngle) {
  IgesReadInt();
  const double zt = IgesReadReal();
  IgesArc arc;
  arc.centre.x = IgesReadReal();
  arc.centre.y = IgesReadReal();
  arc.start.x = IgesReadReal();
  arc.start.y = IgesReadReal();
  const double x3 = IgesReadReal();
  const double y3 = IgesReadReal();
  arc.centre.z = arc.start.z = arc.end.z = zt;
  arc.radius = std::hypot(arc.start.x - arc.centre.x, arc.start.y - arc.centre.y);
  // The end is put on the circle the start defines.
  const double dx = x3 - arc.centre.x, dy = y3 - arc.centre.y;
  const double len = std::hypot(dx, dy);
  if (len > 1e-15) {
    arc.end.x = arc.centre.x + dx * arc.radius / len;
    arc.end.y = arc.centre.y + dy * arc.radius / len;
  } else {
    arc.end.x = arc.centre.x + arc.radius;
    arc.end.y = arc.centre.y;
  }
  arc.direction = 1;
  if (startAngle || endAngle) {
    const double a0 = AngleOf(arc.start - arc.centre);
    double sweep = AngleOf(arc.end - arc.centre) - a0;
    if (sweep <= 0) sweep += 2 * M_PI;  // equal ends: the whole circle
    if (startAngle) *startAngle = a0;
    if (endAngle) *endAngle = a0 + sweep;
  }
  return arc;
}

void IgesReadLine(TPt3d& start, TPt3d& end) {
  IgesReadInt();
  start.x = IgesReadReal();
  start.y = IgesReadReal();
  start.z = IgesReadReal();
  end.x = IgesReadReal();
  end.y = IgesReadReal();
  end.z = IgesReadReal();
}

void IgesReadPointEntity(TPt3d& point) {
  IgesReadInt();
  point.x = IgesReadReal();
  point.y = IgesReadReal();
  point.z = IgesReadReal();
}

bool IgesReadCopious(std::vector<TPt3d>& points) {
  points.clear();
  IgesReadInt();
  const int32_t ip = IgesReadInt();
  const int32_t n = IgesReadInt();
  const int32_t each = ip == 1 ? 2 : ip == 3 ? 6 : 3;
  // Nothing is allocated from a count the Parameter data cannot hold.
  if (n < 0 || !IgesCountFits(n, each)) {
    IgesEntityFailed(9);
    return false;
  }
  points.resize(size_t(n));
  const double zt = ip == 1 ? IgesReadReal() : 0.0;
  for (TPt3d& p : points) {
    p.x = IgesReadReal();
    p.y = IgesReadReal();
    p.z = ip == 1 ? zt : IgesReadReal();
    if (ip == 3) {
      for (int k = 0; k < 3; ++k) IgesReadReal();
    }
  }
  return true;
}

void RegisterIgesCurveReaders() {
  RegisterIgesEntityReader(100, ReadArcEntity);
  RegisterIgesEntityReader(106, ReadCopiousEntity);
  RegisterIgesEntityReader(110, ReadLineEntity);
  RegisterIgesEntityReader(116, ReadPointEntity);
}
