#pragma once
// What every tool outline builder shares: a pen that appends lines and arcs (Z 0) to the
// caller's path from a current point, the marks of the elements next to the tool tip, the
// non-cutting flag, and the exact quarter turn and mirror copies that finish an outline.
// Outlines are built on the main thread only.
#include <cstdint>

#include "geometry/plane_geom.h"
#include "platform/vecmat.h"

class CPath;
class CFeature;

namespace QVTools {

// Marks written into the source-reference index of the elements next to the tip (16-bit
// minimum values); unmarked elements keep -1.
constexpr int32_t kNoseMark = -32765;
constexpr int32_t kTipFlatMark = -32766;
constexpr int32_t kLeadingEdgeMark = -32767;
constexpr int32_t kTrailingEdgeMark = -32768;
constexpr int32_t kNoMark = -1;

// The constant threshold of trigonometric guards and some length tests.
constexpr double kProfileTol = 0.00005;

// The part's linear tolerance: 0.00005 in an inch part, 0.00127 in a millimetre part.
double ProfileLinearTol();

// True when neither |dx| nor |dy| between a and b exceeds tol.
bool IsDegenerate(const TPt3d& a, const TPt3d& b, double tol);

struct ProfileStyle {
  int32_t mark = kNoMark;
  bool nonCutting = false;  // attribute field 0 set to 1
};

// The styles of outline edges: mark 0 (cleared explicitly), and the four marks.
constexpr ProfileStyle kPlainEdge{0, false};
constexpr ProfileStyle kNoseEdge{kNoseMark, false};
constexpr ProfileStyle kTipFlatEdge{kTipFlatMark, false};
constexpr ProfileStyle kLeadingEdge{kLeadingEdgeMark, false};
constexpr ProfileStyle kTrailingEdge{kTrailingEdgeMark, false};

class ProfilePen {
 public:
  ProfilePen(CPath& path, double x, double y) : path_(path), at_{x, y, 0} {}

  const TPt3d& at() const { return at_; }
  void MoveTo(double x, double y) { at_ = TPt3d{x, y, 0}; }
  // Each moves the current point whether or not the element is appended.
  void LineTo(double x, double y, bool draw = true, ProfileStyle style = {});
  // An arc from the current point to (x, y) about (cx, cy); dir 0 clockwise, 1 counter-clockwise.
  void ArcTo(double x, double y, double cx, double cy, double r, int32_t dir, bool draw = true,
             ProfileStyle style = {});
  // Only when the line is not degenerate by tol.
  void LineToNd(double x, double y, double tol, ProfileStyle style = {});

 private:
  CPath& path_;
  TPt3d at_;
};

CFeature MakeProfileLine(const TPt3d& a, const TPt3d& b, ProfileStyle style = {});
CFeature MakeProfileArc(const TPt3d& a, const TPt3d& b, const TPt3d& c, double r, int32_t dir,
                        ProfileStyle style = {});
int32_t ProfileMark(const CFeature& f);

// Rewrites the points (ends and centre) of the elements from `first` on through fn.
void MapPointsFrom(CPath& path, int32_t first, TPt3d (*fn)(const TPt3d&));
// (x, y) -> (y, -x) for the elements from `first` on: a drawing with Y along the tool axis
// turned into the finished frame with X along the axis.
void QuarterTurn(CPath& path, int32_t first = 0);

// The one mirror of the outline builders, element by element through CFeature::mirror, so each
// arc turns its sense with the mirror. (A mirroring matrix through CFeature::transform keeps an
// arc's direction flag; that is its callers' care, and the outlines do not go that way.)
// axis 0 mirrors about the X axis (y -> -y), axis 1 about the Y axis (x -> -x).
void MirrorFeature(CFeature& f, int axis);
// Mirrors the elements from `first` on in place.
void MirrorFrom(CPath& path, int32_t first, int axis);
// Appends the mirror image of the elements from `first` on, in reverse order and direction, so
// the joined outline keeps one direction of travel.
void AppendMirrored(CPath& path, int32_t first, int axis);
// Reverses order and direction of the elements from `first` on.
void ReverseFrom(CPath& path, int32_t first);

// ---- Construction helpers of the outline builders (plain 2-D geometry, Z ignored) ----------
// Lines meet through LineLineIntersectPt (geometry/plane_geom.h) with this sine: only lines
// parallel to rounding are refused, the builders guard the nearly parallel cases themselves.
constexpr double kProfileParallelSine = 1e-12;

// The meeting points of the infinite line a1-a2 and the circle (IntersectLineArc): count 0, 1
// (the line touches the circle within the coincidence tolerance) or 2, ordered along the line
// from a1 toward a2, which is how the builders tell the near meeting from the far one.
int LineCircleMeet(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double r, TPt3d out[2]);
// The circle of radius r tangent to both infinite lines on the inner side of the turn from the
// first line (a1 toward a2) to the second (b1 toward b2), picked from the candidates of
// TangentCirclesLineLine: its centre and its contact points on each line. False for (nearly)
// parallel lines. Radius 0 gives the lines' meeting point.
bool FilletTwoLines(const TPt3d& a1, const TPt3d& a2, const TPt3d& b1, const TPt3d& b2, double r,
                    TPt3d& centre, TPt3d& onA, TPt3d& onB);
// The candidates of TangentCirclesLineCircle (mode 0) for radius r, the infinite line a1-a2 and
// the circle (c, rc), each with its centre, contact point on the line and contact point on the
// circle; the caller picks the one its outline needs. Up to eight.
struct TangentCircle {
  TPt3d centre;
  TPt3d onLine;
  TPt3d onCircle;
};
int CirclesTangentLineCircle(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double rc,
                             double r, TangentCircle out[8]);

}  // namespace QVTools
