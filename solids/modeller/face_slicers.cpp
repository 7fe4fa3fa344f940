#include "solids/modeller/face_slicers.h"

#include <cmath>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"

namespace {

constexpr double kSquare = 1e-5;  // tolerance of dot and cross products of unit vectors
constexpr double kTiny = 1e-11;

double Len(const CBiVector& v) { return v.length(); }

CBiVector Unit(const CBiVector& v) {
  const double l = v.length();
  return l > 0 ? v * (1 / l) : v;
}

// What the classification yields before a slicer is made.
struct Shape {
  enum Kind { kNone, kHorizontal, kVertical, kLinear, kCircular } kind = kNone;
  double s = 0;       // linear
  int32_t side = 0;   // circular
  double z = 0, R = 0;
};

Shape Linear(double s) { return {Shape::kLinear, s, 0, 0, 0}; }
Shape Circular(bool side, double z, double R) { return {Shape::kCircular, 0, side ? 1 : 0, z, R}; }
Shape Of(Shape::Kind k) { return {k, 0, 0, 0, 0}; }

// A plane (or an extruded line) of unit normal n seen along the tool direction d.
Shape PlaneShape(const CBiVector& d, const CBiVector& n, bool negate) {
  if (std::fabs(d % n) < kSquare) return Of(Shape::kVertical);
  if (Len(d * n) < kSquare) return Of(Shape::kHorizontal);
  const double s = d % n;
  return Linear(negate ? -s : s);
}

class Classifier {
 public:
  Classifier(const CBiVector& d, int16_t solidCS, int16_t toolCS) : d_(d), solidCS_(solidCS), toolCS_(toolCS) {}

  // The z in the tool CS of a surface point given in the solid's CS, in metres.
  double centreHeight(const CBiPoint& p) const {
    TPt3d q = p.pt3d();
    VectorFromModeller(&q.x);
    TransformPosCS(&q.x, solidCS_, toolCS_);
    return q.z * ModellerToFactor();
  }

  Shape classify(const CUiSurface& surface, bool reversed) const {
    switch (surface.surface_type()) {
      case kUiPlane:
        return PlaneShape(d_, surface.direction, reversed);
      case kUiSphere: {
        const auto& s = static_cast<const CUiSphere&>(surface);
        return Circular(reversed, centreHeight(s.origin), s.radius);
      }
      case kUiCone:
        return cone(static_cast<const CUiCone&>(surface), reversed);
      case kUiTorus: {
        const auto& t = static_cast<const CUiTorus&>(surface);
        if (Len(d_ * t.direction) < kSquare) return Circular(reversed, centreHeight(t.origin), t.minor_radius);
        return Of(Shape::kNone);
      }
      case kUiSpun:
        return spun(static_cast<const CUiSpun&>(surface), reversed);
      case kUiExtrude:
        return extruded(static_cast<const CUiExtrude&>(surface), reversed);
      default:
        return Of(Shape::kNone);
    }
  }

 private:
  Shape cone(const CUiCone& c, bool reversed) const {
    // A negative half-angle narrows the cone along its axis: the same cone about the axis
    // turned round with the positive angle.
    const double angle = std::fabs(c.half_angle);
    const CBiVector a = c.half_angle < 0 ? c.direction * -1.0 : c.direction;
    const double along = d_ % a;
    if (std::fabs(along) < kSquare) {  // axis across the tool axis
      if (angle < kSquare) return Circular(reversed, centreHeight(c.origin), c.radius);
      return Of(Shape::kNone);
    }
    if (Len(d_ * a) >= kSquare) return Of(Shape::kNone);  // oblique axis
    if (angle < kSquare) return Of(Shape::kVertical);
    const double s = std::sin(angle);
    const bool negate = reversed ? along >= 0 : along < 0;
    return Linear(negate ? -s : s);
  }

  Shape spun(const CUiSpun& sp, bool reversed) const {
    const CBiVector& v = sp.direction;
    const CBiPoint& p = sp.origin;
    if (!sp.profile) return Of(Shape::kNone);
    if (sp.profile->curve_type() == kUiLine) {
      const auto& line = static_cast<const CUiLine&>(*sp.profile);
      const CBiVector& l = line.vector;
      if (Len(d_ * v) < kSquare) {  // axis along the tool axis
        if (Len(v * l) < kSquare) return Of(Shape::kVertical);
        if (std::fabs(v % l) < kSquare) return Of(Shape::kHorizontal);
        CBiVector w = line.origin - p;
        w = w - v * (w % v);
        const double wl = w.length();
        w = wl >= kTiny ? w * (1 / wl) : l;
        w = v * w;
        if (std::fabs(l % w) < kSquare) {
          const double s = d_ % Unit(l * w);
          return Linear(reversed ? s : -s);
        }
        return Of(Shape::kNone);
      }
      if (std::fabs(d_ % v) < kSquare && Len(v * l) < kSquare) {  // a cylinder across the axis
        CBiVector w = line.origin - p;
        w = w - v * (w % v);
        const double vl = reversed ? v % l : -(v % l);
        return Circular(vl < 0, centreHeight(p), w.length());
      }
      return Of(Shape::kNone);
    }
    if (sp.profile->curve_type() == kUiEllipse) {
      const auto& e = static_cast<const CUiEllipse&>(*sp.profile);
      if (std::fabs(e.ratio - 1) > kTiny) return Of(Shape::kNone);
      if (Len(d_ * v) < kSquare) {
        CBiVector w = e.centre - p;
        w = w - v * (w % v);
        const CBiVector m = v * w;
        if (Len(m * e.normal) < kSquare) {
          const double mn = m % e.normal;
          return Circular(reversed ? mn > 0 : mn < 0, centreHeight(p), e.major_radius);
        }
      }
      return Of(Shape::kNone);
    }
    return Of(Shape::kNone);
  }

  Shape extruded(const CUiExtrude& ex, bool reversed) const {
    if (!ex.profile) return Of(Shape::kNone);
    if (ex.profile->curve_type() == kUiLine) {
      const auto& line = static_cast<const CUiLine&>(*ex.profile);
      CBiVector n = line.vector * ex.direction;
      const double nl = n.length();
      if (nl < kTiny) return Of(Shape::kNone);
      return PlaneShape(d_, n * (1 / nl), !reversed);
    }
    if (ex.profile->curve_type() == kUiEllipse) {
      const auto& e = static_cast<const CUiEllipse&>(*ex.profile);
      if (std::fabs(e.ratio - 1) > kTiny) return Of(Shape::kNone);
      const CBiVector v = Unit(ex.direction);
      if (Len(v * e.normal) >= kSquare) return Of(Shape::kNone);  // not a cylinder
      if (Len(d_ * v) < kSquare) return Of(Shape::kVertical);
      if (std::fabs(d_ % v) < kSquare) {
        const double vn = reversed ? v % e.normal : -(v % e.normal);
        return Circular(vn > 0, centreHeight(e.centre), e.major_radius);
      }
      return Of(Shape::kNone);
    }
    return Of(Shape::kNone);
  }

  CBiVector d_;
  int16_t solidCS_, toolCS_;
};

}  // namespace

CSlicer::CSlicer(const CBiFace& face, int16_t solidCS, int16_t toolCS, int32_t tool)
    : CSlicer(face, solidCS, toolCS, GetMTlRad(tool) * ModellerToFactor(),
              GetMTlCornerRad(tool) * ModellerToFactor()) {}

CSlicer::CSlicer(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius,
                 double cornerRadius)
    : face_(face), solidCS_(solidCS), toolCS_(toolCS), toolRadius_(toolRadius), cornerRadius_(cornerRadius) {}

int CSlicer::GetFactors(double* f0, double* f1, double* f2, double* f3, double* f4) const {
  if (f0) *f0 = firstFactor();
  for (double* f : {f1, f2, f3, f4})
    if (f) *f = 0;
  return 0;
}

CSlicerLinear::CSlicerLinear(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius,
                             double cornerRadius, double s)
    : CSlicer(face, solidCS, toolCS, toolRadius, cornerRadius), c_(std::sqrt(std::max(0.0, 1 - s * s))), s_(s) {}

CSlicerCircular::CSlicerCircular(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius,
                                 double cornerRadius, int32_t side, double z, double R)
    : CSlicer(face, solidCS, toolCS, toolRadius, cornerRadius), side_(side), z_(z), R_(R) {}

double CSlicerCircular::MapHeight(double x) const {
  const double r = cornerRadius();
  const double k = side_ ? R_ / (R_ + r) : R_ / (R_ - r);
  return (x - z_ + r) * k + z_;
}

void MakeFaceSlicer(std::unique_ptr<CSlicer>* out, const CBiFace& face, int16_t solidCS,
                    int16_t toolCS, int32_t tool) {
  MakeFaceSlicer(out, face, solidCS, toolCS, GetMTlRad(tool) * ModellerToFactor(),
                 GetMTlCornerRad(tool) * ModellerToFactor());
}

void MakeFaceSlicer(std::unique_ptr<CSlicer>* out, const CBiFace& face, int16_t solidCS,
                    int16_t toolCS, double toolRadius, double cornerRadius) {
  if (!out) return;
  out->reset();
  Shape shape;
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiFace> neutral = face.extract(0);
  BiErrorSilent(silent);
  if (neutral && neutral->surface) {
    TPt3d d{0, 0, -1};
    TransformVecCS(d, toolCS, solidCS);
    const Classifier c(CBiVector(d.x, d.y, d.z), solidCS, toolCS);
    shape = c.classify(*neutral->surface, neutral->reversed());
  }
  switch (shape.kind) {
    case Shape::kHorizontal:
      *out = std::make_unique<CSlicerHorizontal>(face, solidCS, toolCS, toolRadius, cornerRadius);
      break;
    case Shape::kVertical:
      *out = std::make_unique<CSlicerVertical>(face, solidCS, toolCS, toolRadius, cornerRadius);
      break;
    case Shape::kLinear:
      *out = std::make_unique<CSlicerLinear>(face, solidCS, toolCS, toolRadius, cornerRadius, shape.s);
      break;
    case Shape::kCircular:
      *out = std::make_unique<CSlicerCircular>(face, solidCS, toolCS, toolRadius, cornerRadius,
                                               shape.side, shape.z, shape.R);
      break;
    default:
      *out = std::make_unique<CSlicer>(face, solidCS, toolCS, toolRadius, cornerRadius);
  }
}

int SlicerKindOf(const std::unique_ptr<CSlicer>& holder) { return holder ? holder->GetKind() : -1; }

void DeleteSlicer(std::unique_ptr<CSlicer>* holder) {
  if (holder) holder->reset();
}
