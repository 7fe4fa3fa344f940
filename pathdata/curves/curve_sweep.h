#pragma once
// The trace of one profile point swept along a path: its position at a path parameter in a
// moving frame (or the frame of two rails), blended between profile sections, twisted and
// scaled by keywords of the open part's file path, and the cubic spline fitted through it.
//
// The rails, the corner table and the tangent guard are program-wide state of the main thread;
// the sweep registers and frees them around one run.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

struct Ctrl;

inline constexpr int kSweepMaxSections = 50;

struct SweepOptions {
  int32_t frameKind = 2;     // 0, 1, 2 as the offset fitting's frames
  int32_t railsMode = 0;     // 0 none; 2 scales local X by the rail distance; 3 the whole profile
  int32_t sectionBlend = 0;  // 1 smooth blending between sections
  int32_t blendKind = 0;     // smooth: 2 eased linear, 1 spline with flat ends, other spline
  double tolerance = 0.001;
  double easePower = 0;
  uint8_t mitreCorners = 0;  // 1: corners mitred; 0: rounded first (SmoothSplineCorners)
};

struct SweepState {
  Geom::Spline rails[2];
  bool haveRails = false;
  std::vector<double> cornerParams;
  std::vector<double> cornerAngles;
  bool tangentGuard = true;
};
SweepState& SweepGlobals();
// Rails, corners and guard back to their empty state.
void ResetSweepState();

// The part's full file path: the part document fills the query; "" without one.
void SetSweepPartPathQuery(std::string (*query)());
std::string SweepPartPath();
// The number right after the first keyword in text (blanks, sign, digits, point, exponent);
// 0 when no number starts there. False when the keyword is absent.
bool SweepKeywordValue(const std::string& upperText, const char* keyword, double& value);

// rails[0] is the path (rail 1), rails[1] rail 2; null forgets them.
void SetSweepRails(const Geom::Spline* rails);
double RailDistance(double a, double b);

void PathCornerAngles(const Geom::Spline& path);
void FreePathCorners();
// The section plane turned towards the corner bisector at path parameter s.
void MitreCorner(double s, int direction, TPt3d& x, TPt3d& z);

// The eased value of g with the part path's "TANPOS(" and "TANGENT(" values.
double SweepEase(double g, double easePower, const std::string& upperPath);

// The swept position of one profile point at s = s0 + (s1 - s0) t on the path segment, and the
// unit tangent of its trace. sectionParams: path parameters in 0..49, rail-2 parameters in 50..99.
bool SweepPointEval(const SweepOptions& options, const Ctrl* ctrl, int degree, bool rational,
                    const TPt3d& ref, int32_t sections, const TPt3d* sectionPoints,
                    const double* sectionParams, double s0, double s1, double t, TPt3d& point,
                    TPt3d& tangent);
// The cubic spline through the swept positions along the whole path.
Geom::Spline& SweepAlongPath(const SweepOptions& options, int32_t sections,
                             const Geom::Spline& path, Geom::Spline& result, const TPt3d& ref,
                             const TPt3d* sectionPoints, const double* sectionParams);
