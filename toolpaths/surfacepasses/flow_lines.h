#pragma once
// Flow lines of the blend faces: passes that run across a face or a chain. Dividing one by arc
// length, equally or by proportions, and taking the division points back onto the face; blending
// two boundary lines' proportions over a family of lines; turning the division points of a family
// into cross lines; the proportions of a line; the 3-D length of a piece of a parameter-plane
// polyline; and where such a polyline crosses a line of constant u or v. Surface points and
// parameters are in modeller units.
#include <cstdint>
#include <list>
#include <vector>

#include "toolpaths/surfacepasses/blend_face.h"

class CBlendFaceJob;

// n divisions of one line, equal when the proportions are empty, else one proportion per
// division (their sum 1).
struct FlowDivision {
  FlowDivision(int32_t count, const std::vector<double>* proportions, const BlendPass* line)
      : n(count), props(proportions ? *proportions : std::vector<double>()), line(line) {}
  int32_t n = 0;
  std::vector<double> props;
  const BlendPass* line = nullptr;
};

// n divisions of every line of a family, with the proportions blended from the first line's to
// the last line's.
struct FlowFamilyDivision {
  FlowFamilyDivision(int32_t count, const std::vector<double>* start, const std::vector<double>* end,
                     const BlendPassList* lines)
      : n(count), startProps(start ? *start : std::vector<double>()),
        endProps(end ? *end : std::vector<double>()), lines(lines) {}
  int32_t n = 0;
  std::vector<double> startProps, endProps;
  const BlendPassList* lines = nullptr;
};

// The sum of the straight distances between consecutive surface points (0 below two points).
double BlendPassLength(const BlendPass& pass);

// Appends the divided line to out: every point of the line plus the n - 1 inner division points,
// the first, the division points and the last marked for re-evaluation. A line of no length
// gives n + 1 marked copies of its first point. With project, the marked points appended take
// their surface point and normal from the face at their (u, v).
void DivideFlowLine(const FlowDivision& division, BlendPass& out, bool project);
// One divided line per line of the family, appended to out.
void DivideFlowLines(const FlowFamilyDivision& division, BlendPassList& out, bool project);

// Appends, for every point after the first, its distance from the previous point over the line's
// length; 0 for each when the line has no length.
void FlowLineProportions(const BlendPass& line, std::vector<double>& out);
void FlowLineProportions(const CBlendFaceJob& job, const BlendPass& line, std::vector<double>& out);

// The 3-D length over the face of the polyline's points from to to (numbered from 1), the first
// segment starting at t0 along it and the last ending at t1 along it; the (u, v) of the piece's
// ends and corners are appended to out. 0, with out unchanged, for numbers outside the polyline
// or from after to.
double SubPolylineLength(const CBlendFace& face, int32_t from, double t0, int32_t to, double t1,
                         const std::vector<stUV>& polyline, std::vector<stUV>& out);

// The points where the polyline crosses the line u = const (v = const), in rising v (u), a
// crossing met twice at a vertex kept once.
void CrossingsAtU(const CBlendFace& face, double u, const std::list<stUV>& polyline, std::vector<stUV>& out);
void CrossingsAtV(const CBlendFace& face, double v, const std::list<stUV>& polyline, std::vector<stUV>& out);

// Cross line k holds the k-th marked point of every line, in line order. Lines with fewer
// marked points than others drop out of the later cross lines.
void TransposePasses(const BlendPassList& lines, BlendPassList& out);
