#pragma once
// Two-tip tool paths and the element appender the path algorithms share.
//
// A two-tip tool cuts with one of two tips a fixed vector T apart (from the main tip to the
// other); which tip cuts depends on how an element runs against the normal N of T's XY part.
// Tips are 0 and 1.
#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;

// Appends a motion element to path, dropping what would be a zero-length move: an element whose
// ends meet within 0.0002 x xAccuracy in x and y is dropped unless it is a closed curve (a full
// circle, a closed spline or a full helical turn); an arc whose ends meet within xAccuracy but not
// that closely becomes a line (LINE, THREAD for an ARC THREAD). Elements that do not move the
// tool are not appended. True when something was appended.
bool AppendFeatureFixArc(const CFeature& element, CPath& path);

// The unit normal (-T.y, T.x) of T's XY part; (1, 0) when that part has no length.
TPt3d TipAxisNormal(const TPt3d& tip);
// The tip that cuts along direction v: -1 when v runs along the tip axis (|v.N| < 5e-5), else 1
// when (v.N > 0) differs from (side == 1), 0 otherwise.
int TipSide(const TPt3d& v, const TPt3d& normal, int side);
// Arcs (CIRCLE, ARC THREAD) that are full circles or sweep more than half a turn.
bool IsMajorArc(const CFeature& f);
// The XY directions of p and v are parallel within a relative sine of 5e-5 and, unless p is a
// RAPID, point the same way.
bool ParallelSameWay(const CFeature& p, const CFeature& v);

// The writer of two-tip paths: a line followed by a tip-switch line that brings it back to its
// start in XY becomes one line to the switch line's end.
class CTwoTipBuffer : public PathBuffer {
 public:
  explicit CTwoTipBuffer(CPath* path);
  ~CTwoTipBuffer() override;
  bool try_merge(CFeature& pending, const CFeature& next) override;
};

// Writes the tip-switch line at point: from point - d to point when the new tip is the main tip,
// else from point to point - d; move class 3 when marked, 2 otherwise.
void AddTipSwitch(int new_tip, int main_tip, const TPt3d& d, const TPt3d& point, bool marked,
                  PathBuffer& buffer);

// A loop that starts inside its closing line: when path has more than 2 elements, the last is a
// LINE and element 1 starts on it between its ends, the path becomes elements 1 .. n-2 followed
// by the last line ending at element 1's start.
void FixLoopStart(CPath& path);

// The path of the tool reference for a 2-D path written for the main tip (0 or 1): each element
// is moved by -D when the other tip cuts it, and a tip-switch line goes wherever the cutting tip
// changes, arcs being split there. D is tip, reversed when main_tip is 1 and again when flip is
// false; side is the side value of TipSide. from_end decides the first tip from the path's end.
// Back-and-forth moves along a switch line are merged into one move. Appends to out.
void SplitByTips(const TPt3d& tip, int main_tip, int side, bool flip, bool from_end, CPath& source,
                 CPath& out);

// Appends (AppendFeatureFixArc) a ray from origin along direction's XY part, at most 10000 inches
// (254000 in a metric part) long, that stops where it first meets path: over the elements from
// index to the end (forward) or from index back to the start. index becomes the element met.
// A ray that meets nothing ends at the projection on it of the path's end point (forward: the
// last end, backward: the first start), clamped to the origin and to its full length; index then
// becomes the count (forward) or -1. Meetings at the origin do not stop it. Returns its end.
TPt3d ExtendRayToPath(const TPt3d& origin, const TPt3d& direction, int32_t& index, bool forward,
                      CPath& path, CPath& out);

// Replaces the parts of source that turn against the working side by straight rays (see
// ExtendRayToPath) to where the path is met again, first along the path, then back along the
// result. v and w are the start and end directions, tip the optional tip vector (null: none);
// mode 1 works on the left of the directions, other modes on the right (mode 0 also negates the
// normals). Appends to out.
void StraightenAgainstDirection(const TPt3d& v, const TPt3d& w, const TPt3d* tip, int mode,
                                CPath& source, CPath& out);
