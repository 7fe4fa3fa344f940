/*
 * Computes circles and lines that touch given lines and circles, and writes them as candidate
 * records into a solution block. A routine reduces its input to line equations, signed distances
 * or a centre distance, then a small working struct turns a choice of signs into one candidate.
 * The mode branches decide which signs are tried and leave out a sign whose candidate would
 * coincide with its twin. The block is the shared state: its counts give the next positions and
 * the room left, and contact points added after a candidate are patched into its record by
 * decoding, changing and encoding it. The geometry is solved in plan (x, y), with z carried along
 * separately.
 */
#include "geometry/constructions/tangent_constructions.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"

namespace {

constexpr double kEps = 0.0001;       // candidates that coincide; circles that are points
constexpr double kDirTol = 0.00005;   // direction tests
// Applies to a radicand in length to the fourth power (CircleCircle::Candidate), so it can't be
// compared with the length tolerances above.
constexpr double kRadicandTol = 1e-10;
// Applies to a squared length: 1e-8 is 0.0001 squared, so a half chord shorter than kEps becomes
// exactly 0.
constexpr double kSquareTol = 1e-8;

// A negative position becomes the none reference, so the result of AddSolutionPoint can be passed
// straight in even when the block had no room for the point.
GeoRef PointRef(int index) { return index >= 0 ? MakeGeoRef(index, kGeoPoint) : kNoGeoRef; }

}  // namespace

int AddCandidateCircle(SolutionBlock& block, const TPt3d& centre, double radius, int32_t direction) {
  // Both rooms are tested before anything is written. Otherwise a full circle table would leave a
  // centre point behind that no circle names.
  if (block.pointCount >= kSolutionPointRoom || block.circleCount >= kSolutionCircleRoom) return -1;
  const int pi = AddSolutionPoint(centre, kSolCircleCentre, block);
  const int ci = AddSolutionCircle(centre.x, centre.y, radius, pi, direction, block);
  trCircle c;
  GetSolutionCircleRec(block, ci, c);
  // AddSolutionCircle is given x and y only, so the centre's z is put into the record here.
  // Reference 3 (cref[2]) is left alone in the lines below because it names the centre point.
  c.centre[2] = centre.z;
  c.cref[0] = c.cref[1] = kNoGeoRef;
  c.cref[3] = c.cref[4] = c.cref[5] = kNoGeoRef;
  PutSolutionCircleRec(block, ci, c);
  return ci;
}

namespace {

// Contact point `which` (0 first, 1 second) of a candidate circle: a point of kind 7 or 8 added
// to the block, named by the circle's reference 1 or 2. No room: the reference stays none.
void AddCircleContact(SolutionBlock& block, int ci, int which, const TPt3d& p) {
  const int pi = AddSolutionPoint(p, which == 0 ? kSolFirstContact : kSolSecondContact, block);
  if (pi < 0) return;
  trCircle c;
  GetSolutionCircleRec(block, ci, c);
  c.cref[which] = PointRef(pi);
  PutSolutionCircleRec(block, ci, c);
}

// The line a*x + b*y + c = 0. The code below uses the left side as a signed distance and (a, b) as
// a unit normal, so the coefficients have to be normalised.
struct LineEq {
  double a = 0, b = 0, c = 0;
};

// ---- Two lines ----

struct LineLine {
  const trLineGeo& l1;
  const trLineGeo& l2;
  LineEq e1, e2;
  double det;
  double R;
  int32_t direction;
  SolutionBlock& block;

  void Candidate(int s1, int s2) {
    const double X = ((e1.c + s1 * R) * e2.b - (e2.c + s2 * R) * e1.b) / det;
    const double Y = ((e2.c + s2 * R) * e1.a - (e1.c + s1 * R) * e2.a) / det;
    const int ci = AddCandidateCircle(block, {X, Y, l1.start.z}, R, direction);
    if (ci < 0) return;
    // Moving from the centre by s1 * R along the unit normal cancels the signed distance -s1 * R,
    // which lands on the line. The z is then read from the segment at that place.
    TPt3d t1{X + s1 * R * e1.a, Y + s1 * R * e1.b, 0};
    t1.z = SegmentZAtPoint(l1, t1);
    AddCircleContact(block, ci, 0, t1);
    TPt3d t2{X + s2 * R * e2.a, Y + s2 * R * e2.b, 0};
    t2.z = SegmentZAtPoint(l2, t2);
    AddCircleContact(block, ci, 1, t2);
  }
};

// ---- A line and a circle ----

enum Side { kP, kN };

struct LineCircle {
  const trLineGeo& line;
  LineEq e;
  TPt3d C;
  double r;
  // Signed distance of the circle's centre C from the line, positive on the side the normal (a, b)
  // points to.
  double E;
  double R;
  int32_t direction;
  SolutionBlock& block;

  // One circle on the given side of the line. t = +1 touches the given circle from outside
  // (centres R + r apart), t = -1 from inside (|R - r| apart); s chooses between the two places
  // along the line. Example: line y = 0 with normal (0, 1), C = (0, 5), r = 1, R = 3, side kP, t =
  // +1: k2 = 16 - 4 = 12, so the centres are (-3.464, 3) for s = +1 and (3.464, 3) for s = -1.
  void Candidate(Side side, int s, int t) {
    const double nx = side == kP ? e.a : -e.a;
    const double ny = side == kP ? e.b : -e.b;
    const double Ep = side == kP ? E : -E;
    const double k2 = (R + t * r) * (R + t * r) - (Ep - R) * (Ep - R);
    // A clearly negative square means no such circle exists. Values around 0 are the tangent case,
    // where both values of s give the same centre; rounding must not lose it.
    if (k2 < -kSquareTol) return;
    const double k = k2 < kSquareTol ? 0.0 : std::sqrt(k2);
    const TPt3d X{C.x - (Ep - R) * nx + s * k * -ny, C.y - (Ep - R) * ny + s * k * nx, C.z};
    double ux, uy;
    // Only the test is wanted here, not the normal: a candidate concentric with the given circle
    // has no direction towards a contact point and is dropped.
    if (!SegmentNormal(trLineGeo{X, C}, ux, uy, xAccuracy)) return;
    const int ci = AddCandidateCircle(block, X, R, direction);
    if (ci < 0) return;
    TPt3d onLine{X.x - R * nx, X.y - R * ny, 0};
    onLine.z = SegmentZAtPoint(line, onLine);
    AddCircleContact(block, ci, 0, onLine);
    // A circle that counts as a point gets no second contact, so reference 2 stays none.
    if (r >= kTangentPointRadius) {
      // The contact lies R away from X on the line through both centres. For t = -1 with R < r the
      // factor is negative, which puts it on the side of X away from C.
      const double den = t == 1 ? r + R : R - r;
      const double F = den == 0 ? 0.0 : R / den;
      AddCircleContact(block, ci, 1, {X.x + F * (C.x - X.x), X.y + F * (C.y - X.y), C.z});
    }
  }
};

// ---- Two circles ----

enum Family { kBothExternal, kInternalExternal, kExternalInternal, kBothInternal };

struct CircleCircle {
  TPt3d c1, c2;
  double r1, r2, D, R;
  int32_t direction;
  SolutionBlock& block;

  // Intersects two circles about c1 and c2 whose radii are the distances the new centre must keep:
  // R + r outside, |R - r| inside. f is the foot of X along c1 to c2 as a fraction of D, and m =
  // +1 puts X left of that direction. Example: centres (0, 0) and (10, 0), r1 = r2 = 2, R = 4,
  // both external: the distances are 6 and 6, f = 0.5, h = 0.3317, X = (5, 3.317) for m = +1.
  void Candidate(Family fam, int m) {
    const bool int1 = fam == kInternalExternal || fam == kBothInternal;
    const bool int2 = fam == kExternalInternal || fam == kBothInternal;
    const double rho1 = int1 ? std::fabs(R - r1) : R + r1;
    const double rho2 = int2 ? std::fabs(R - r2) : R + r2;
    const double D2 = D * D;
    const double w = D2 + rho1 * rho1 - rho2 * rho2;
    double rad = 4 * rho1 * rho1 * D2 - w * w;
    // A negative radicand means the two distance circles don't meet. The admitting tests alone
    // don't exclude this, so they may let through a radius that fails here.
    if (rad < -kRadicandTol) return;
    if (rad < kRadicandTol) rad = 0;
    const double f = w / (2 * D2);
    const double h = std::sqrt(rad) / (2 * D2);
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const TPt3d X{c1.x + f * dx + m * h * -dy, c1.y + f * dy + m * h * dx, c1.z};
    const int ci = AddCandidateCircle(block, X, R, direction);
    if (ci < 0) return;
    Contact(ci, 0, X, c1, r1, int1);
    Contact(ci, 1, X, c2, r2, int2);
  }

  void Contact(int ci, int which, const TPt3d& X, const TPt3d& c, double ri, bool internal) {
    // A circle that counts as a point gets no contact record; its reference stays none.
    if (ri <= kEps) return;
    TPt3d p;
    if (internal) {
      // Equal radii touching from inside means the same circle, so there is no single contact
      // point and k would divide by 0.
      if (std::fabs(ri - R) < 1e-15) return;
      // X is |R - ri| from c, so this scales the vector to length ri. With R > ri the factor is
      // negative: the new circle encloses the given one and touches it on the side away from X.
      const double k = ri / (ri - R);
      p = {c.x + (X.x - c.x) * k, c.y + (X.y - c.y) * k, X.z};
    } else {
      if (R + ri == 0) return;
      const double k = R / (R + ri);
      p = {X.x + (c.x - X.x) * k, X.y + (c.y - X.y) * k, X.z};
    }
    AddCircleContact(block, ci, which, p);
  }

  // The admitting tests.
  void BothInternalA(int a) { if (2 * R >= r1 + r2 + D) Candidate(kBothInternal, a); }
  // The new circle lies within the overlap of the two, whose width is r1 + r2 - D. For circles
  // that lie apart this width is negative and the test fails.
  void BothInternalB(int a) { if (r1 + r2 - D >= 2 * R) Candidate(kBothInternal, a); }
  // Diameters between the overlap and the total span. Unless one circle contains the other, the
  // two inner distances then sum to less than D and no circle exists, which is why Mode0 uses this
  // band for nested circles only.
  bool MiddleBand() const { return r1 + r2 - D < 2 * R && 2 * R < r1 + r2 + D; }
  void BothInternalC(int a) { if (MiddleBand()) Candidate(kBothInternal, a); }
  void BothInternalD(int a) { if (MiddleBand()) Candidate(kBothInternal, a); }
  // The new circle lies inside circle 1 and outside circle 2, so it must fit into the width D + r1
  // - r2.
  void InternalExternalA(int a) { if (D + r1 - r2 >= 2 * R) Candidate(kInternalExternal, -a); }
  void InternalExternalB(int a) {
    if (2 * R >= std::fabs(D + r1 - r2)) Candidate(kInternalExternal, -a);
  }
  void ExternalInternalA(int a) { if (D - r1 + r2 >= 2 * R) Candidate(kExternalInternal, -a); }
  void ExternalInternalB(int a) {
    if (2 * R >= std::fabs(D - r1 + r2)) Candidate(kExternalInternal, a);
  }
  // The new circle must bridge the gap: D = 10 with radii 2 and 2 leaves 6, so R must be at least
  // 3.
  void BothExternal(int a) { if (2 * R >= D - r1 - r2) Candidate(kBothExternal, a); }

  bool Near(double v) const { return std::fabs(v) < kEps; }

  // Tries the tangency families that suit how the circles lie: one a point, touching from outside,
  // one inside the other, or neither. At the limiting radius of a family X falls on the line of
  // centres and both sides give the same circle, so a Near test drops one of the two calls. The
  // call order is the order of the candidates in the block.
  void Mode0() {
    if (r2 < kEps) {
      BothExternal(-1);
      BothExternal(+1);
    } else if (r1 < kEps) {
      if (D - r2 < -kEps) {
        ExternalInternalA(+1);
        // The point lies inside circle 2, where fitting radii run from (r2 - D) / 2 to (r2 + D) /
        // 2. With r2 = 5 and D = 3 that is 1 to 4, and at either end the two sides coincide.
        if (!(Near((r2 - D) / 2 - R) || Near((D + r2) / 2 - R))) ExternalInternalA(-1);
      } else if (D - r2 > kEps) {
        if (!Near((D - r2) / 2 - R)) BothExternal(-1);
        BothExternal(+1);
        ExternalInternalB(-1);
        ExternalInternalB(+1);
      } else {
        ExternalInternalA(+1);
        BothExternal(-1);
      }
    } else if (Near(D - r1 - r2)) {
      if (!Near((r1 + r2 + D) / 2 - R)) BothInternalA(+1);
      BothInternalA(-1);
      ExternalInternalA(-1);
      InternalExternalA(-1);
      if (R - r2 > kEps) ExternalInternalB(-1);
      if (R - r1 > kEps) InternalExternalB(-1);
      BothExternal(+1);
      BothExternal(-1);
    } else if (D + r2 - r1 < kEps || D + r1 - r2 < kEps) {
      // True at either end of the middle band, where the two sides of the both-internal family
      // give one circle.
      const bool sameBand = Near(D + r1 + r2 - 2 * R) || Near(r1 + r2 - D - 2 * R);
      if (D + r2 - r1 < kEps) {
        if (!Near(D + r1 - r2 - 2 * R)) InternalExternalA(-1);
        InternalExternalA(+1);
        // Strictly inside, the band has two sides. Where the circles touch from inside, the
        // solutions with the centre on the line of centres are single, so one sign is enough.
        if (std::fabs(D + r2 - r1) > kEps) {
          if (!sameBand) BothInternalC(+1);
          BothInternalC(-1);
        } else {
          BothInternalC(+1);
          BothExternal(+1);
        }
      }
      if (D + r1 - r2 < kEps) {
        if (!Near(D + r2 - r1 - 2 * R)) ExternalInternalA(-1);
        ExternalInternalA(+1);
        if (std::fabs(D + r1 - r2) > kEps) {
          if (!sameBand) BothInternalD(+1);
          BothInternalD(-1);
        } else {
          BothInternalD(+1);
          BothExternal(+1);
        }
      }
    } else {
      BothInternalA(-1);
      if (!Near((r1 + r2 + D) / 2 - R)) BothInternalA(+1);
      BothInternalB(-1);
      if (!Near((r1 + r2 - D) / 2 - R)) BothInternalB(+1);
      // At this radius tests A and B both sit at their limit and their calls would describe the
      // same circle, so one call stands for four.
      if (Near((D + r2 - r1) / 2 - R)) {
        ExternalInternalA(-1);
      } else {
        ExternalInternalA(+1);
        ExternalInternalA(-1);
        ExternalInternalB(-1);
        ExternalInternalB(+1);
      }
      if (Near((D + r1 - r2) / 2 - R)) {
        InternalExternalA(-1);
      } else {
        InternalExternalA(+1);
        InternalExternalA(-1);
        InternalExternalB(-1);
        InternalExternalB(+1);
      }
      BothExternal(+1);
      if (!Near((D - r1 - r2) / 2 - R)) BothExternal(-1);
    }
  }

  // The directions fix the family: the new circle touches a given circle from inside when their
  // directions agree and from outside when they differ, so that travel runs the same way at the
  // contact. For example, direction 0 with dir1 false and dir2 true means internal to circle 1 and
  // external to circle 2.
  void Mode12(int mode, bool dir1, bool dir2) {
    const bool req = direction != 0;
    const bool m1 = mode == 1;
    if (!dir1 && !dir2 && !req) {
      if (m1) {
        BothInternalA(-1);
        BothInternalB(-1);
        BothInternalC(+1);
        BothInternalD(+1);
      } else {
        BothInternalB(+1);
        BothInternalC(-1);
        BothInternalD(-1);
      }
    } else if (!dir1 && !dir2 && req) {
      BothExternal(m1 ? +1 : -1);
    } else if (!dir1 && dir2 && !req) {
      InternalExternalA(m1 ? -1 : +1);
      InternalExternalB(m1 ? +1 : -1);
    } else if (!dir1 && dir2 && req) {
      ExternalInternalA(m1 ? +1 : -1);
      ExternalInternalB(m1 ? +1 : -1);
    } else if (dir1 && !dir2 && !req) {
      ExternalInternalA(-1);
      ExternalInternalB(-1);
    } else if (dir1 && !dir2 && req) {
      InternalExternalA(m1 ? +1 : -1);
      InternalExternalB(m1 ? -1 : +1);
    } else if (dir1 && dir2 && !req) {
      BothExternal(m1 ? -1 : +1);
    } else {
      if (m1) {
        BothInternalA(+1);
        BothInternalB(+1);
        BothInternalC(-1);
        BothInternalD(-1);
      } else {
        BothInternalB(-1);
        BothInternalC(+1);
        BothInternalD(+1);
      }
    }
  }
};

// ---- Tangent lines of two circles ----

struct LinesCC {
  const trCircleGeo& a1;
  const trCircleGeo& a2;
  SolutionBlock& block;

  // Finds the unit normal n whose line touches both circles, with contacts at centre + s * r * n.
  // Equal signs give an outer tangent, unlike signs one that crosses between the circles; +1
  // leaves the circle on the right of the line from T1 to T2. Example: centres (0, 0) and (10, 0),
  // both radii 2, signs +1, +1: mu = 0, rho = 10, n = (0, 1), and the line runs from (0, 2) to
  // (10, 2).
  void Candidate(int s1, int s2) {
    const TPt3d& c1 = a1.centre;
    const TPt3d& c2 = a2.centre;
    const double r1 = a1.radius, r2 = a2.radius;
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double D2 = dx * dx + dy * dy;
    const double mu = s2 * r2 - s1 * r1;
    const double q = D2 - mu * mu;
    // Negative q means no such tangent, as when one circle lies inside the other. A slightly
    // negative value is taken as 0, which keeps the limiting case.
    if (q <= -0.0001) return;
    const double rho = q < 0 ? 0.0 : std::sqrt(q);
    const double nx = (-(dx * mu) - dy * rho) / D2;
    const double ny = (dx * rho - dy * mu) / D2;
    const TPt3d T1{c1.x + s1 * r1 * nx, c1.y + s1 * r1 * ny, c1.z};
    TPt3d T2{c2.x + s2 * r2 * nx, c2.y + s2 * r2 * ny, c2.z};
    const double tol = UnitTolerance();
    if (std::fabs(T1.x - T2.x) <= tol && std::fabs(T1.y - T2.y) <= tol &&
        std::fabs(c1.z - c2.z) <= tol) {
      // The circles touch: one line square to the common radius at the contact.
      if (s1 != 1 || s2 != 1) return;
      TPt3d v;
      // The direction comes from a radius, so it needs a circle that isn't a point. Turning v by a
      // quarter makes the line square to it and as long as that radius.
      if (r1 >= kTangentPointRadius) v = T1 - c1;
      else if (r2 >= kTangentPointRadius) v = T1 - c2;
      else return;
      T2 = {T1.x + v.y, T1.y - v.x, c1.z};
      if (std::fabs(T2.x - T1.x) <= tol && std::fabs(T2.y - T1.y) <= tol) return;
    }
    if (block.lineCount >= kSolutionLineRoom) return;
    const int li = AddSolutionLine(T1, T2, block);
    trLine l;
    GetSolutionLineRec(block, li, l);
    l.start[2] = T1.z;
    l.end[2] = T2.z;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    // An end on a circle that counts as a point gets no contact reference.
    if (r1 >= kTangentPointRadius) l.cref[0] = PointRef(AddSolutionPoint(T1, kSolFirstContact, block));
    if (r2 >= kTangentPointRadius) l.cref[1] = PointRef(AddSolutionPoint(T2, kSolSecondContact, block));
    PutSolutionLineRec(block, li, l);
  }
};

bool Eq(const trLineGeo& s, LineEq& e) { return LineEquation(s, e.a, e.b, e.c); }

}  // namespace

// ---- Record access ----

bool GetSolutionLineRec(const SolutionBlock& block, int i, trLine& out) {
  if (i < 0 || i >= kSolutionLineRoom) return false;
  DecodeLine(block.lines[i], out);
  return true;
}
bool PutSolutionLineRec(SolutionBlock& block, int i, const trLine& rec) {
  if (i < 0 || i >= kSolutionLineRoom) return false;
  EncodeLine(rec, block.lines[i]);
  return true;
}
bool GetSolutionCircleRec(const SolutionBlock& block, int i, trCircle& out) {
  if (i < 0 || i >= kSolutionCircleRoom) return false;
  DecodeCircle(block.circles[i], out);
  return true;
}
bool PutSolutionCircleRec(SolutionBlock& block, int i, const trCircle& rec) {
  if (i < 0 || i >= kSolutionCircleRoom) return false;
  EncodeCircle(rec, block.circles[i]);
  return true;
}
bool GetSolutionPointRec(const SolutionBlock& block, int i, trPoint& out) {
  if (i < 0 || i >= kSolutionPointRoom) return false;
  DecodePoint(block.points[i], out);
  return true;
}
bool PutSolutionPointRec(SolutionBlock& block, int i, const trPoint& rec) {
  if (i < 0 || i >= kSolutionPointRoom) return false;
  EncodePoint(rec, block.points[i]);
  return true;
}

// Also serves as a test whether two points coincide in plan; nx and ny are left unset on false.
bool SegmentNormal(const trLineGeo& s, double& nx, double& ny, double tolerance) {
  if (std::hypot(s.end.x - s.start.x, s.end.y - s.start.y) < tolerance) return false;
  nx = s.start.y - s.end.y;
  ny = s.end.x - s.start.x;
  return true;
}

int TangentCirclesLineLine(const trLineGeo& l1, const trLineGeo& l2, double R, int32_t direction,
                           int mode, SolutionBlock& block) {
  EmptySolutionBlock(block);
  LineEq e1, e2;
  if (!Eq(l1, e1) || !Eq(l2, e2)) return kGeomDegenerate;
  const double det = e1.b * e2.a - e2.b * e1.a;
  const double bb = std::fabs(e1.b * e2.b);
  // For lines that aren't vertical, det / (b1 * b2) is the difference of their slopes, so the
  // second test treats slopes closer than 0.00005 as parallel. With vertical lines the product
  // vanishes, and the first test catches the parallel pair. Parallel lines return 0, not the
  // degenerate code.
  if ((bb < 1e-10 && std::fabs(det) < 1e-10) || bb * kDirTol > std::fabs(det)) return 0;
  LineLine ll{l1, l2, e1, e2, det, R, direction, block};
  switch (mode) {
    case 0:
      ll.Candidate(+1, +1);
      ll.Candidate(-1, -1);
      ll.Candidate(-1, +1);
      ll.Candidate(+1, -1);
      break;
    case 1:
    case 2: {
      const bool high = mode == 1 ? det >= kDirTol : det < kDirTol;
      if (high) {
        if (direction == 0) ll.Candidate(+1, +1);
      } else if (direction != 0) {
        ll.Candidate(-1, -1);
      }
      break;
    }
    default:
      break;
  }
  return block.circleCount;
}

int TangentCirclesLineCircle(const trLineGeo& line, const trCircleGeo& arc, double R,
                             int32_t direction, int mode, SolutionBlock& block) {
  EmptySolutionBlock(block);
  LineEq e;
  if (!Eq(line, e)) return kGeomDegenerate;
  const TPt3d C = arc.centre;
  const double r = arc.radius;
  const double E = e.a * C.x + e.b * C.y + e.c;
  LineCircle lc{line, e, C, r, E, R, direction, block};
  if (mode == 1 || mode == 2) {
    const bool req = direction != 0;
    const bool cdir = arc.direction != 0;
    const bool m1 = mode == 1;
    // Direction chooses the side of the line, and agreeing directions touch the circle from inside
    // (t = -1), differing ones from outside. Modes 1 and 2 differ in the place along the line
    // alone.
    if (!req && !cdir) lc.Candidate(kN, m1 ? +1 : -1, -1);
    else if (!req && cdir) lc.Candidate(kN, m1 ? -1 : +1, +1);
    else if (req && !cdir) lc.Candidate(kP, m1 ? +1 : -1, +1);
    else lc.Candidate(kP, m1 ? -1 : +1, -1);
    return block.circleCount;
  }
  if (mode != 0) return 0;
  const double aE = std::fabs(E);
  auto near = [](double v) { return std::fabs(v) < kEps; };
  // The line misses the circle, so solutions exist on the circle's side only. The limiting
  // diameters are |E| + r when enclosing the circle and |E| - r when filling the gap: with |E| = 5
  // and r = 1 these are R = 3 and R = 2, where both places coincide and one is skipped.
  if (aE - r > kEps) {
    const Side S = E <= -kEps ? kN : kP;
    if (r > kEps) {
      if (E <= -kEps) {
        lc.Candidate(S, +1, -1);
        if (!near(r + aE - 2 * R)) lc.Candidate(S, -1, -1);
      } else {
        if (!near(r + aE - 2 * R)) lc.Candidate(S, +1, -1);
        lc.Candidate(S, -1, -1);
      }
    }
    if (E <= -kEps) {
      if (!near(aE - r - 2 * R)) lc.Candidate(S, +1, +1);
      lc.Candidate(S, -1, +1);
    } else {
      lc.Candidate(S, +1, +1);
      if (!near(aE - r - 2 * R)) lc.Candidate(S, -1, +1);
    }
    return block.circleCount;
  }
  const bool pos = E >= kEps;
  // When the line touches the circle, an inner solution on the circle's side has k = 0 for any R,
  // so a single call is made whatever the radius.
  const bool touching = near(aE - r);
  // Internal on the circle's side.
  if (near(2 * R - r - aE) || touching) {
    if (pos) lc.Candidate(kP, -1, -1);
    else lc.Candidate(kN, +1, -1);
  } else if (pos) {
    lc.Candidate(kP, -1, -1);
    lc.Candidate(kP, +1, -1);
  } else {
    lc.Candidate(kN, -1, -1);
    lc.Candidate(kN, +1, -1);
  }
  // Internal on the other side.
  if (near(2 * R - r + aE) || touching) {
    if (pos) lc.Candidate(kN, -1, -1);
    else lc.Candidate(kP, +1, -1);
  } else if (pos) {
    lc.Candidate(kN, +1, -1);
    lc.Candidate(kN, -1, -1);
  } else {
    lc.Candidate(kP, -1, -1);
    lc.Candidate(kP, +1, -1);
  }
  // External.
  if (!touching) {
    lc.Candidate(kN, -1, +1);
    lc.Candidate(kN, +1, +1);
    lc.Candidate(kP, +1, +1);
    lc.Candidate(kP, -1, +1);
  } else if (aE > kEps) {
    // At a touching line an outer circle on the far side can sit only at the contact, so one call
    // is made there, while the circle's own side has a place to the left and one to the right.
    if (E < kEps) {
      lc.Candidate(kP, -1, +1);
      lc.Candidate(kN, -1, +1);
      lc.Candidate(kN, +1, +1);
    } else {
      lc.Candidate(kN, -1, +1);
      lc.Candidate(kP, +1, +1);
      lc.Candidate(kP, -1, +1);
    }
  }
  return block.circleCount;
}

int TangentCirclesCircleCircle(const trCircleGeo& a1, const trCircleGeo& a2, double R,
                               int32_t direction, int mode, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double D = std::hypot(a2.centre.x - a1.centre.x, a2.centre.y - a1.centre.y);
  // Candidate divides by the square of D, so concentric circles have to be turned away here.
  if (D < xAccuracy) return kGeomDegenerate;
  CircleCircle cc{a1.centre, a2.centre, a1.radius, a2.radius, D, R, direction, block};
  if (mode == 0) cc.Mode0();
  else if (mode == 1 || mode == 2) cc.Mode12(mode, a1.direction != 0, a2.direction != 0);
  return block.circleCount;
}

int TangentCirclesThreeLines(const trLineGeo& l1, const trLineGeo& l2, const trLineGeo& l3,
                             SolutionBlock& block) {
  EmptySolutionBlock(block);
  LineEq e1, e2, e3;
  if (!Eq(l1, e1) || !Eq(l2, e2) || !Eq(l3, e3)) return kGeomDegenerate;
  static constexpr int kOrder[4][2] = {{-1, -1}, {-1, +1}, {+1, -1}, {+1, +1}};
  for (const auto& st : kOrder) {
    const int s = st[0], t = st[1];
    const double p1 = e1.a * s + e2.a, q1 = e1.b * s + e2.b, u1 = e1.c * s + e2.c;
    const double p2 = e1.a * t + e3.a, q2 = e1.b * t + e3.b, u2 = e1.c * t + e3.c;
    const double A = q2 * p1 - q1 * p2;
    if (std::fabs(A) < 0.00005) continue;
    const double X = (u2 * q1 - u1 * q2) / A;
    const double Y = (u1 * p2 - u2 * p1) / A;
    const double radius = std::fabs(e2.a * X + e2.b * Y + e2.c);
    if (AddCandidateCircle(block, {X, Y, l1.start.z}, radius, 0) < 0) break;
  }
  return block.circleCount;
}

int TangentLinesCircleCircle(const trCircleGeo& a1, const trCircleGeo& a2, int mode,
                             SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double dx = a2.centre.x - a1.centre.x, dy = a2.centre.y - a1.centre.y;
  if (dx * dx + dy * dy < 1e-15) return kGeomDegenerate;
  LinesCC lc{a1, a2, block};
  const bool p1 = a1.radius < kTangentPointRadius;
  const bool p2 = a2.radius < kTangentPointRadius;
  if (mode == 0) {
    lc.Candidate(+1, +1);
    // The sign of a point's radius changes nothing: two points have one line, and a point with a
    // circle has two, so further calls would only repeat them.
    if (p1 && p2) return block.lineCount;
    lc.Candidate(-1, -1);
    if (p1 || p2) return block.lineCount;
    lc.Candidate(+1, -1);
    lc.Candidate(-1, +1);
  } else if (mode == 1 || mode == 2) {
    // Like directions take an outer tangent, unlike ones a crossing tangent. Both modes give the
    // same single line, running from circle 1 to circle 2.
    const bool d1 = a1.direction != 0, d2 = a2.direction != 0;
    if (d1 == d2) {
      if (d1) lc.Candidate(-1, -1);
      else lc.Candidate(+1, +1);
    } else if (!d1) {
      lc.Candidate(+1, -1);
    } else {
      lc.Candidate(-1, +1);
    }
  }
  return block.lineCount;
}

int TangentLinesAtAngle(const trCircleGeo& circle, double angleDeg, int mode, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double length = PartUnitsInches() ? 5.0 : 127.0;
  auto candidate = [&](int s) {
    if (angleDeg >= 360) return;
    if (block.lineCount >= kSolutionLineRoom || block.pointCount >= kSolutionPointRoom) return;
    // The contact sits a quarter turn before the line's direction for s = +1, which is where
    // counterclockwise travel heads that way. Example: radius 2 about (0, 0) at 0 degrees starts
    // at (0, -2) for s = +1 and at (0, 2) for s = -1.
    TPt3d start = PointOnCircleAt(circle.centre, angleDeg - s * 90, circle.radius);
    start.z = circle.centre.z;
    TPt3d end = PointOnCircleAt(start, angleDeg, length);
    const int li = AddSolutionLine(start, end, block);
    trLine l;
    GetSolutionLineRec(block, li, l);
    l.start[2] = start.z;
    l.end[2] = end.z;
    l.angle = angleDeg;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    l.cref[0] = PointRef(AddSolutionPoint(start, kSolFirstContact, block));
    PutSolutionLineRec(block, li, l);
  };
  const int ccw = circle.direction != 0 ? +1 : -1;
  switch (mode) {
    case 0:
      candidate(+1);
      candidate(-1);
      break;
    case 1:
      candidate(ccw);
      break;
    case 2:
      candidate(-ccw);
      break;
    default:
      break;
  }
  return block.lineCount;
}

int OffsetLinesOfSegment(const trLineGeo& seg, double distance, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double dx = seg.end.x - seg.start.x, dy = seg.end.y - seg.start.y;
  const double len = std::hypot(dx, dy);
  if (len <= 1e-15) return 0;
  // The left normal scaled to the distance, with z 0 so that the offset is in plan. For (0, 0) to
  // (4, 0) at distance 1 it is (0, 1): the first line lies at y = 1, the second at y = -1. A
  // negative distance swaps the two.
  const TPt3d o{-dy * distance / len, dx * distance / len, 0};
  for (int side : {+1, -1}) {
    const int li = AddSolutionLine(seg.start + side * o, seg.end + side * o, block);
    trLine l;
    GetSolutionLineRec(block, li, l);
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    PutSolutionLineRec(block, li, l);
  }
  return 2;
}

bool FilletLines(const GeoRef& ref1, const GeoRef& ref2, double R, int32_t direction,
                 SolutionBlock& block) {
  const int16_t cs = GetCurCS();
  trLine l1, l2;
  if (ref1.type != kGeoLine || ref2.type != kGeoLine || !GetLineInCS(ref1.slot, cs, true, l1) ||
      !GetLineInCS(ref2.slot, cs, true, l2))
    return false;
  const trLineGeo g1{{l1.start[0], l1.start[1], l1.start[2]}, {l1.end[0], l1.end[1], l1.end[2]}};
  const trLineGeo g2{{l2.start[0], l2.start[1], l2.start[2]}, {l2.end[0], l2.end[1], l2.end[2]}};
  TPt3d P;
  if (!LineLineIntersectPt(g1, g2, 0.00005, P)) return false;
  const double z = GetSheetZ();
  P.z = z;
  const double ang1 = VecAngleDeg(g1.end - g1.start);
  const double ang2 = VecAngleDeg(g2.end - g2.start);
  // A and B only mark directions from P; toward() divides their distance out again.
  const TPt3d A = PointOnCircleAt(P, NormAngle360(ang1 + 180), 4 * R);
  const TPt3d B = PointOnCircleAt(P, ang2, 4 * R);
  double theta = SweepAngle3Pt(A, P, B, 1);
  if (theta > PI) theta = TWO_PI - theta;
  // Distance from the corner to each contact. For a right angle and R = 2 it is 2, and the centre
  // lies sqrt(8) = 2.828 from P.
  const double e = R / std::tan(theta / 2);
  auto toward = [&](const TPt3d& to) {
    TPt3d v = to - P;
    const double len = std::hypot(v.x, v.y);
    TPt3d out{P.x + v.x / len * e, P.y + v.y / len * e, z};
    return out;
  };
  const TPt3d T1 = toward(A);
  const TPt3d T2 = toward(B);
  const double g = NormAngle360(ang1 - 180);
  const double cross = (T2.y - P.y) * (T1.x - P.x) - (T1.y - P.y) * (T2.x - P.x);
  const double half = theta / 2 * deg_con;
  TPt3d centre = PointOnCircleAt(P, cross < 0 ? g - half : g + half, std::sqrt(R * R + e * e));
  centre.z = z;

  EmptySolutionBlock(block);
  // The order matters: the circle's references below name these points by position, 0 for the
  // centre, 1 and 2 for the contacts.
  AddSolutionPoint(centre, kSolCircleCentre, block);
  AddSolutionPoint(T1, kSolFirstContact, block);
  AddSolutionPoint(T2, kSolSecondContact, block);
  block.pointCount = 0;  // the three records stay for the circle to name
  AddSolutionCircle(centre.x, centre.y, R, 0, direction, block);
  trCircle c;
  GetSolutionCircleRec(block, 0, c);
  c.start[0] = T1.x; c.start[1] = T1.y; c.start[2] = T1.z;
  c.end[0] = T2.x; c.end[1] = T2.y; c.end[2] = T2.z;
  c.centre[2] = centre.z;
  c.joined = 0;
  c.join1 = c.join2 = kNoGeoRef;
  c.status = 0;
  c.selected = 0;
  c.sheetKind = 0;
  c.cs = cs;
  c.kind = GetPaletteState();
  c.cref[0] = PointRef(1);
  c.cref[1] = PointRef(2);
  c.cref[2] = PointRef(0);
  c.cref[3] = ref1;
  c.cref[4] = ref2;
  c.cref[5] = kNoGeoRef;
  PutSolutionCircleRec(block, 0, c);
  return true;
}
