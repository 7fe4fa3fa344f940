/*
 * Works out how long a lathe cut takes at constant surface speed, how many turns the spindle makes
 * during a rapid, and how far along a move a given time or number of turns reaches. A whole move
 * is split first at the spindle axis, where parts below it are mirrored up, and then at the radius
 * where the spindle reaches its maximum speed. Inside that radius the speed is the fixed maximum;
 * outside it closed formulas or Newton steps apply. The split processors carry sums, or what is
 * left of the request, from piece to piece, so pieces must arrive in travel order.
 */
#include "toolpaths/lathetime/css_time.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "toolpaths/lathetime/rapid_time.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this radius the speed formula would divide by almost nothing; CSSLineParam uses the same
// bound for a length of zero.
constexpr double kNoRadius = 1e-15;
constexpr double kSideTol = 1e-10;
// The smallest feed velocity that is timed. Below it a time comes out as 0 instead of a huge or
// infinite number.
constexpr double kMinVelocity = 5e-5;


// The piece about Y = 0, so that a move below the spindle axis counts its radius as positive.
// The machine-axis kinds keep their ends in the record; the element's own mirror leaves them.
void MirrorToPositive(CFeature& piece) {
  // The y values are negated by hand here, and start and end keep their order, so a parameter
  // found on the mirrored piece also holds for the unmirrored one.
  if (piece.type == kFeatLineABC || piece.type == kFeatRapidABC) {
    TPt3d s = piece.start(), e = piece.end();
    s.y = -s.y;
    e.y = -e.y;
    piece.set_start(s);
    piece.trFeature::set_end(e);
    return;
  }
  piece.mirror(1, 0.0);
}

// Turns a NaN or an infinity into 0, so one degenerate piece cannot spoil the sum of a whole move.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// The arc of a piece of kind 2, 35 or 44 in the plane; false for an arc that does not lie in it.
bool PlaneArc(const CFeature& piece, trCircleGeo& arc) {
  if (piece.type == kFeatCircle || piece.type == kFeatArcThread) {
    arc = FeatureCircleGeo(piece);
    return true;
  }
  Geom::Arc3D a;
  if (!piece.get_arc(a) || !IsXYCircleArc(a)) return false;
  ArcToCircleGeo(a, arc);
  return true;
}

// Signed sweep in radians: positive for a counter-clockwise arc.
double SignedSweep(const trCircleGeo& arc) {
  const double w = ArcSweepDeg(arc) * kPi / 180.0;
  return ArcCounterClockwise(arc) ? w : -w;
}

}  // namespace

// ---- Spindle speeds ----

double SurfaceSpeedFactor() { return PartUnitsInches() ? 12.0 : 1000.0; }

// Speed is per minute in feet or metres, radius in part units. With metric units, speed 200 and
// radius 50 this gives 200000 / 314.16, about 637 rpm. The radius must not be 0; CSSRpm guards
// that.
double CSSRpmAt(double radius, double speed) { return SurfaceSpeedFactor() * speed / (2 * kPi * radius); }

double CSSRpm(double radius, double speed) {
  const double r = std::fabs(radius);
  if (r <= kNoRadius) return xMaxSingle;
  return CSSRpmAt(r, speed);
}

double CSSRpmClamped(double radius, double maximum, double speed) {
  return std::min(CSSRpm(radius, speed), maximum);
}

// Inverse of CSSRpmAt: the radius at which the wanted speed equals the maximum. With metric units,
// speed 200 and maximum 2000 it is about 15.9; closer to the axis the spindle stays at 2000.
double CSSMinRadius(double maximum, double speed) {
  // Written as a negation so that a NaN maximum lands here too. The huge radius puts the move on
  // the inner side of the split, where the fixed maximum is used.
  if (!(maximum > 0)) return xMaxSingle;  // the spindle never leaves its maximum
  return Finite(SurfaceSpeedFactor() * speed / (2 * kPi * maximum));
}

int32_t qv_GetCSS_RPM(double radius, double surfaceSpeed, double maxRPM, double* rpm) {
  // The result is -2 when there is nowhere to write the speed, otherwise 0.
  if (rpm == nullptr) return -2;
  *rpm = CSSRpmClamped(radius, maxRPM, surfaceSpeed);
  return 0;
}

// ---- Splitting a move at a radius ----

bool SplitFeatureAtRadius(const CFeature& move, double radius, SubFeatProcessor& processor) {
  // Cuts the move where its y crosses the radius and hands the pieces over in travel order, with
  // their side and their parameter range on the whole move. Returns true as soon as the processor
  // asks to stop, and the rest is then not visited.
  CFeature rest(move);
  const TPt3d s = rest.start();
  bool above;
  if (s.y < radius - kSideTol) {
    above = false;
  } else if (s.y > radius + kSideTol) {
    above = true;
  } else {
    TPt3d tan;
    // A start lying on the radius takes its side from the direction it leaves in. This is a first
    // guess, which counts only while the middle of the piece is also within the tolerance.
    above = !rest.tangent_at(0, tan) || tan.y > 0;
  }
  std::vector<ParamPoint> hits;
  rest.plane_crossings(radius, 1, hits);
  std::vector<double> cuts;
  for (const ParamPoint& h : hits) cuts.push_back(h.t);
  // The loop below cuts the remainder again and again, so the parameters have to ascend.
  std::sort(cuts.begin(), cuts.end());
  // A touch at either end or a double root where an arc touches the radius cuts nothing: the
  // piece would be empty and the side would flip wrongly.
  std::vector<double> inner;
  for (double c : cuts)
    if (c > 1e-9 && c < 1 - 1e-9 && (inner.empty() || c - inner.back() > 1e-9)) inner.push_back(c);

  // Each piece is placed by its middle where that is clear of the radius; a crossing that only
  // touches leaves the side as it was.
  auto sideOf = [&](const CFeature& piece, bool guess) {
    const double y = piece.point_at(0.5).y;
    if (y > radius + kSideTol) return true;
    if (y < radius - kSideTol) return false;
    return guess;
  };

  double b = 0;
  for (double c : inner) {
    // The cut is given on the whole move, but split_at works on what remains, so it is rescaled.
    // With cuts at 0.25 and 0.75 the second one becomes (0.75 - 0.25) / 0.75, about 0.667.
    const double u = 1 - b > 0 ? (c - b) / (1 - b) : 0.0;
    CFeature second;
    rest.split_at(u, nullptr, second);
    above = sideOf(rest, above);
    if (processor.ProcessPiece(rest, above, b, c)) return true;
    rest = second;
    b = c;
    // Crossing the radius changes sides, but this is again just the guess for the next piece; its
    // middle decides where it is clear.
    above = !above;
  }
  above = sideOf(rest, above);
  return processor.ProcessPiece(rest, above, b, 1.0);
}

// ---- The split processors ----

class SplitMinRad_TimeCalc : public SubFeatProcessor {
 public:
  SplitMinRad_TimeCalc(double maximum, double feed, double speed) : max_(maximum), feed_(feed), speed_(speed) {}
  bool ProcessPiece(const CFeature& piece, bool above, double, double) override {
    // The split was made at the minimum radius, so a piece that is not above it is cut at the
    // maximum spindle speed.
    total += PieceCutTime(piece, !above, max_, feed_, speed_);
    return false;
  }
  double total = 0;

 private:
  double max_, feed_, speed_;
};

class SplitZero_TimeCalc : public SubFeatProcessor {
 public:
  SplitZero_TimeCalc(double minRadius, double maximum, double feed, double speed)
      : min_radius_(minRadius), max_(maximum), feed_(feed), speed_(speed) {}
  bool ProcessPiece(const CFeature& piece, bool above, double, double) override {
    CFeature p(piece);
    // The radius formulas and the split at the minimum radius both expect y of 0 or more, so this
    // has to come before the inner split.
    if (!above) MirrorToPositive(p);
    SplitMinRad_TimeCalc inner(max_, feed_, speed_);
    SplitFeatureAtRadius(p, min_radius_, inner);
    total += inner.total;
    return false;
  }
  double total = 0;

 private:
  double min_radius_, max_, feed_, speed_;
};

// Spends the requested time piece by piece. remaining falls by the full time of each piece passed,
// and the piece in which it runs out gives the parameter and ends the split.
class SplitMinRad_TimeParamCalc : public SubFeatProcessor {
 public:
  SplitMinRad_TimeParamCalc(double remaining, double maximum, double feed, double speed)
      : remaining(remaining), max_(maximum), feed_(feed), speed_(speed) {}
  bool ProcessPiece(const CFeature& piece, bool above, double t0, double t1) override {
    double used = 0;
    bool found = false;
    const double f = PieceCutTimeParam(remaining, piece, !above, max_, feed_, speed_, used, found);
    if (found) {
      // Exactly 0 is the sign of success that CSSCutTimeParam tests at the end, so it is set
      // outright and not left to a subtraction.
      remaining = 0;
      // Maps the fraction inside the piece back to the move that was split: 0.4 of a piece running
      // from 0.25 to 0.75 is 0.45.
      param = t0 + (t1 - t0) * f;
      return true;
    }
    remaining -= used;
    param = t1;
    return false;
  }
  double remaining;
  double param = 0;

 private:
  double max_, feed_, speed_;
};

class SplitZero_TimeParamCalc : public SubFeatProcessor {
 public:
  SplitZero_TimeParamCalc(double minRadius, double remaining, double maximum, double feed, double speed)
      : remaining(remaining), min_radius_(minRadius), max_(maximum), feed_(feed), speed_(speed) {}
  bool ProcessPiece(const CFeature& piece, bool above, double t0, double t1) override {
    CFeature p(piece);
    if (!above) MirrorToPositive(p);
    SplitMinRad_TimeParamCalc inner(remaining, max_, feed_, speed_);
    const bool found = SplitFeatureAtRadius(p, min_radius_, inner);
    // What the inner split did not use up must carry over to the piece on the other side of the
    // axis.
    remaining = inner.remaining;
    if (found) {
      remaining = 0;
      // Second mapping: the inner parameter is relative to this piece, which itself spans t0 to t1
      // of the whole move.
      param = t0 + (t1 - t0) * inner.param;
      return true;
    }
    param = t1;
    return false;
  }
  double remaining;
  double param = 0;

 private:
  double min_radius_, max_, feed_, speed_;
};

class SplitMinRad_RevCalc : public SubFeatProcessor {
 public:
  SplitMinRad_RevCalc(const RapidRates& rates, double maximum, double speed, InterpNodes* machine)
      : rates_(rates), max_(maximum), speed_(speed), machine_(machine) {}
  bool ProcessPiece(const CFeature& piece, bool above, double, double) override {
    total += RapidPieceRevs(piece, !above, rates_, max_, speed_, machine_);
    return false;
  }
  double total = 0;

 private:
  // Held by reference, so the rates must outlive the processor; the processors here are locals of
  // a call that received the rates.
  const RapidRates& rates_;
  double max_, speed_;
  InterpNodes* machine_;
};

class SplitZero_RevCalc : public SubFeatProcessor {
 public:
  SplitZero_RevCalc(double minRadius, const RapidRates& rates, double maximum, double speed, InterpNodes* machine)
      : min_radius_(minRadius), rates_(rates), max_(maximum), speed_(speed), machine_(machine) {}
  bool ProcessPiece(const CFeature& piece, bool above, double, double) override {
    CFeature p(piece);
    if (!above) MirrorToPositive(p);
    SplitMinRad_RevCalc inner(rates_, max_, speed_, machine_);
    SplitFeatureAtRadius(p, min_radius_, inner);
    total += inner.total;
    return false;
  }
  double total = 0;

 private:
  double min_radius_;
  const RapidRates& rates_;
  double max_, speed_;
  InterpNodes* machine_;
};

// The counterpart of SplitMinRad_TimeParamCalc, with spindle turns in place of time as the
// quantity spent.
class SplitMinRad_RevParamCalc : public SubFeatProcessor {
 public:
  SplitMinRad_RevParamCalc(double remaining, const RapidRates& rates, double maximum, double speed,
                           InterpNodes* machine)
      : remaining(remaining), rates_(rates), max_(maximum), speed_(speed), machine_(machine) {}
  bool ProcessPiece(const CFeature& piece, bool above, double t0, double t1) override {
    double used = 0;
    bool found = false;
    const double f = RapidPieceRevParam(remaining, piece, !above, rates_, max_, speed_, machine_, used, found);
    if (found) {
      remaining = 0;
      param = t0 + (t1 - t0) * f;
      return true;
    }
    remaining -= used;
    param = t1;
    return false;
  }
  double remaining;
  double param = 0;

 private:
  const RapidRates& rates_;
  double max_, speed_;
  InterpNodes* machine_;
};

class SplitZero_RevParamCalc : public SubFeatProcessor {
 public:
  SplitZero_RevParamCalc(double minRadius, double remaining, const RapidRates& rates, double maximum,
                         double speed, InterpNodes* machine)
      : remaining(remaining), min_radius_(minRadius), rates_(rates), max_(maximum), speed_(speed),
        machine_(machine) {}
  bool ProcessPiece(const CFeature& piece, bool above, double t0, double t1) override {
    CFeature p(piece);
    if (!above) MirrorToPositive(p);
    SplitMinRad_RevParamCalc inner(remaining, rates_, max_, speed_, machine_);
    const bool found = SplitFeatureAtRadius(p, min_radius_, inner);
    remaining = inner.remaining;
    if (found) {
      remaining = 0;
      param = t0 + (t1 - t0) * inner.param;
      return true;
    }
    param = t1;
    return false;
  }
  double remaining;
  double param = 0;

 private:
  double min_radius_;
  const RapidRates& rates_;
  double max_, speed_;
  InterpNodes* machine_;
};

// ---- Times of pieces ----

double CSSLineTime(const CFeature& piece, double feed, double speed) {
  const double v = SurfaceSpeedFactor() * speed * feed;
  if (!(std::fabs(v) >= kMinVelocity)) return 0;
  const TPt3d s = piece.start(), e = piece.end();
  return Finite(piece.length() * kPi * (s.y + e.y) / v);
}

double CSSArcTime(const CFeature& piece, double feed, double speed) {
  const double v = SurfaceSpeedFactor() * speed * feed;
  if (!(std::fabs(v) >= kMinVelocity)) return 0;
  trCircleGeo arc;
  if (!PlaneArc(piece, arc)) return CSSSegmentedTime(piece, feed, speed);
  const double w = SignedSweep(arc);
  if (w == 0) return 0;
  const double r = arc.radius;
  // The bracket is the mean height of the arc above the axis: the centre's y plus the integral of
  // the radius times sine over the sweep. The sweep must be signed here, or a clockwise arc would
  // bulge the wrong way.
  return Finite(2 * kPi * r * std::fabs(w) * ((arc.start.x - arc.end.x) / w + arc.centre.y) / v);
}

double CSSSegmentedTime(const CFeature& piece, double feed, double speed) {
  FeatStepper::SegParams limits;
  // Trades accuracy for speed: the curve is replaced by chords within this tolerance, and the
  // chords are timed as lines.
  limits.tol = 100 * xAccuracy;
  C3AxisSegFeatReader reader(piece, limits);
  double total = 0;
  CFeature seg;
  for (reader.reset(); !reader.at_end(); reader.next()) total += CSSLineTime(reader.current(seg), feed, speed);
  return total;
}

double PieceCutTime(const CFeature& piece, bool below, double maximum, double feed, double speed) {
  // At a fixed spindle speed the radius no longer matters, so the length alone decides, whatever
  // the kind of the piece.
  if (below) {
    const double v = maximum * feed;
    if (!(std::fabs(v) >= kMinVelocity)) return 0;
    return Finite(piece.length() / v);
  }
  switch (piece.type) {
    case kFeatCircle: case kFeatArcIJK: case kFeatArcThread:
      return CSSArcTime(piece, feed, speed);
    case kFeatLine: case kFeatRapid: case kFeatThread: case kFeatLineIJK: case kFeatRapidIJK:
      return CSSLineTime(piece, feed, speed);
    default:
      return CSSSegmentedTime(piece, feed, speed);
  }
}

double CSSLineParam(double time, const CFeature& piece, double feed, double speed) {
  const TPt3d s = piece.start(), e = piece.end();
  const double dx = e.x - s.x;
  const double L = std::hypot(dx, e.y - s.y, e.z - s.z);
  if (L < kNoRadius) return 0;
  const double a = SurfaceSpeedFactor() * time * speed * feed;
  const double d = e.y - s.y;
  const double r0 = s.y;
  // Without a change in radius the quadratic loses its square term and would divide by 0; the
  // fraction is then proportional to time.
  if (std::fabs(d) < 1e-10 && std::fabs(d) < std::fabs(dx)) {
    const double den = std::fabs(dx * r0) * 2 * kPi;
    return den > 0 ? Finite(a / den) : 0.0;
  }
  // Rounding can make the radicand a hair below 0 at the end of a piece towards the axis.
  const double f = std::sqrt(std::max(0.0, a / (L * kPi) * d + r0 * r0));
  const double c1 = (f - r0) / d, c2 = (-r0 - f) / d;
  // A root a rounding step outside the piece is its end, not a reason to look further: the time
  // asked never exceeds the piece's own.
  for (double c : {c1, c2, -c1, -c2})
    if (c >= -1e-9 && c <= 1 + 1e-9) return std::clamp(c, 0.0, 1.0);
  return std::clamp(Finite(-c1), 0.0, 1.0);
}

// The time along an arc mixes a cosine with a linear term and has no closed inverse, so Newton's
// method is used. It starts from the plain share of the time and takes at most ten steps.
double CSSArcParam(double time, double pieceTime, const CFeature& piece, double feed, double speed) {
  const double v = SurfaceSpeedFactor() * speed * feed;
  if (!(std::fabs(v) >= kMinVelocity) || !(pieceTime > 0)) return 0;
  trCircleGeo arc;
  if (!PlaneArc(piece, arc)) return CSSLineParam(time, piece, feed, speed);
  const double w = SignedSweep(arc);
  if (w == 0) return 0;
  const double r = arc.radius, yc = arc.centre.y;
  const double th0 = VecAngleDeg(arc.start - arc.centre) * kPi / 180.0;
  const double h = std::fabs(w) * 2 * kPi * r / v;
  double s = time / pieceTime;
  for (int i = 0; i < 10; ++i) {
    const double th = th0 + s * w;
    const double residual = time - ((arc.start.x - arc.centre.x - r * std::cos(th)) / w + yc * s) * h;
    // The derivative of the time is the current height above the axis times h, which is why it
    // vanishes on the axis.
    const double slope = (r * std::sin(th) + yc) * h;
    if (slope == 0) break;  // the arc touches the axis here: keep what we have
    const double step = residual / slope;
    if (!std::isfinite(step) || std::fabs(step) < 1e-7) break;
    s += step;
  }
  return Finite(s);
}

double PieceCutTimeParam(double remaining, const CFeature& piece, bool below, double maximum, double feed,
                         double speed, double& used, bool& found) {
  const double e = PieceCutTime(piece, below, maximum, feed, speed);
  // Reports the time of the whole piece, even when the request ends inside it; the caller
  // subtracts it only when the piece was passed completely.
  used = e;
  // A request equal to the piece's time counts as found, so asking for the full time of a move
  // succeeds at its end.
  if (remaining > e) {
    found = false;
    return 1;
  }
  found = true;
  // A piece that takes no time (zero length, or no feed) is used up at its start.
  if (!(e > 0)) return 0;
  if (below) return remaining / e;
  if (piece.type == kFeatCircle || piece.type == kFeatArcThread) return CSSArcParam(remaining, e, piece, feed, speed);
  return CSSLineParam(remaining, piece, feed, speed);
}

// ---- Revolutions during rapids ----

CFeature& PlaneRapidFromXYZABC(const CFeature& move, CFeature& out) {
  out.clear();
  out.set_type(kFeatRapid);
  const TPt3d s = move.start(), e = move.end();
  // Axial z becomes x, and the distance from the z axis becomes the radius y: the point (3, 4, 10)
  // turns into (10, 5, 0).
  out.set_start({s.z, std::hypot(s.x, s.y), 0});
  out.trFeature::set_end({e.z, std::hypot(e.x, e.y), 0});
  return out;
}

double RapidPieceRevs(const CFeature& piece, bool below, const RapidRates& rates, double maximum, double speed,
                      InterpNodes* machine) {
  double rpm;
  if (below) {
    rpm = maximum;
  } else {
    const double ys = piece.start().y, ye = piece.end().y;
    // The logarithmic mean radius needs both radii above 0; otherwise the end radius stands in.
    if (std::fabs(ye - ys) < 1e-10 || !(ys > 0) || !(ye > 0))
      rpm = CSSRpm(ye, speed);
    else
      rpm = CSSRpm((ye - ys) / (std::log(ye) - std::log(ys)), speed);
  }
  const double t = RapidMoveTime(piece, WPStdCS(1, kStdZX), rates, machine);
  return Finite(t * rpm);
}

double RapidPieceRevParam(double remaining, const CFeature& piece, bool below, const RapidRates& rates,
                          double maximum, double speed, InterpNodes* machine, double& used, bool& found) {
  const double revs = RapidPieceRevs(piece, below, rates, maximum, speed, machine);
  used = revs;
  if (remaining > revs) {
    found = false;
    return 1;
  }
  found = true;
  if (!(revs > 0)) return 0;
  const double ys = piece.start().y, ye = piece.end().y;
  if (below || std::fabs(ye - ys) < 1e-10) return remaining / revs;
  const double t = RapidMoveTime(piece, WPStdCS(1, kStdZX), rates, machine);
  // With the radius changing evenly over the rapid, the turns made up to radius y are k * ln(y /
  // ys). The exponential below undoes this: from 10 to 20, half the turns are reached at radius
  // 14.14, a fraction of 0.414. Moving inwards makes k negative, and the radius shrinks.
  const double k = t * SurfaceSpeedFactor() * speed / (2 * kPi * (ye - ys));
  if (!(t > 0) || k == 0 || !std::isfinite(k)) return 0;
  const double h = std::exp(remaining / k);
  return Finite((ys * h - ys) / (ye - ys));
}

// ---- Whole moves ----

double CSSCutTime(const CFeature& move, double maximum, double feed, double speed) {
  switch (move.type) {
    case 0: case 1: case 2: case 5: case 12: case 16: case 17: case 18: case 32:
    case 34: case 35: case 36: case 37: case 38: case 44:
      break;
    default:
      return 0;
  }
  SplitZero_TimeCalc calc(CSSMinRadius(maximum, speed), maximum, feed, speed);
  SplitFeatureAtRadius(move, 0, calc);
  return calc.total;
}

bool CSSCutTimeParam(double time, double& param, double& used, const CFeature& move, double maximum, double feed,
                     double speed) {
  // This list admits 3, 19 and 33 as well, for which CSSCutTime returns 0. For a kind not listed,
  // param and used are left unwritten.
  switch (move.type) {
    case 0: case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 18: case 19:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 44:
      break;
    default:
      return false;
  }
  SplitZero_TimeParamCalc calc(CSSMinRadius(maximum, speed), time, maximum, feed, speed);
  SplitFeatureAtRadius(move, 0, calc);
  param = calc.param;
  // If the request outlasts the move, this is the move's own time: asking 0.5 of a move that takes
  // 0.3 leaves 0.2, so used is 0.3, param is 1 and the result is false.
  used = time - calc.remaining;
  return calc.remaining == 0;
}

double RapidRevolutions(const CFeature& move, const RapidRates& rates, double maximum, double speed,
                        InterpNodes* machine) {
  CFeature plane;
  // The splits read the radius from y, so a machine-axis rapid is first laid into the lathe plane.
  // m may refer to plane, which therefore has to live as long as m is used.
  const CFeature& m = move.type == kFeatRapidABC ? PlaneRapidFromXYZABC(move, plane) : move;
  SplitZero_RevCalc calc(CSSMinRadius(maximum, speed), rates, maximum, speed, machine);
  SplitFeatureAtRadius(m, 0, calc);
  return calc.total;
}

bool RapidRevolutionParam(double revolutions, double& param, double* used, const CFeature& move,
                          const RapidRates& rates, double maximum, double speed, InterpNodes* machine) {
  CFeature plane;
  const CFeature& m = move.type == kFeatRapidABC ? PlaneRapidFromXYZABC(move, plane) : move;
  SplitZero_RevParamCalc calc(CSSMinRadius(maximum, speed), revolutions, rates, maximum, speed, machine);
  SplitFeatureAtRadius(m, 0, calc);
  // For a flattened rapid this is the parameter on its straight line in the lathe plane.
  param = calc.param;
  if (used != nullptr) *used = revolutions - calc.remaining;
  return calc.remaining == 0;
}
