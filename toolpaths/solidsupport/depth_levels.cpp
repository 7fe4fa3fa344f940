/*
 * Turns a top height, a bottom height and a depth step into a descending list of Z levels.
 * BuildDepthLevels and BuildDepthLevelsMerged both begin with StartLevels, which empties the list
 * and settles the range, the step and the flat heights; they then space the levels evenly or, when
 * the operation asks for it and tessellated faces are at hand, by those faces. When told to stop
 * at flats, the first restarts the spacing at each flat, while the second spaces the whole range
 * once and slots the flats in. Both count on flats sorted from high to low.
 */
#include "toolpaths/solidsupport/depth_levels.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/opcreate/proc_geo_sources.h"
#include "geometry/plane_geom.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/cut_planes.h"

// The start height itself is never a level. From 0 to -1 in four cuts, e is 0.25 and the result is
// -0.25, -0.5, -0.75, -1. NumDepthCuts has to give at least 1, since the last slot is written
// unconditionally.
void EvenLevels(double from, double to, double step, std::vector<double>& out) {
  const int32_t n = NumDepthCuts(from - to, step);
  out.resize(size_t(n));
  const double e = (from - to) / n;
  double v = from;
  for (int32_t i = 0; i + 1 < n; ++i) {
    v -= e;
    out[size_t(i)] = v;
  }
  out[size_t(n - 1)] = to;  // exactly the floor, whatever the repeated subtraction left
}

void FaceMillLevels(const trOpInfo& info, std::vector<double>& out) {
  EvenLevels(info.get(OpInfoMill::kTopZ), info.get(OpInfoMill::kBottomZ), info.get(OpInfoCut::kDepthStep), out);
}

void AddEvenLevels(double from, double to, double step, ZLevelList& list) {
  std::vector<double> zs;
  EvenLevels(from, to, step, zs);
  for (double z : zs) {
    const ZLevel l{z, 0, 0};
    TArrayAppend(list, 1, &l);
  }
}

void AddAdaptiveLevels(double from, double to, double step, TessellationSet& tessel, double cornerRadius,
                       ZLevelList& list) {
  // The spacing follows the faces the run selected; without a current model no face is selected
  // and the steps stay at the maximum.
  SurfaceModel none{InPlaceRecord{}};
  const SurfaceModel* model = SurfaceRun().model ? SurfaceRun().model : CurrentSurfaceModel();
  if (!model) model = &none;
  VSPlaneList planes;
  // The planes are planned one corner radius above the levels, so the radius is added to both
  // bounds here and taken off each plane below. With radius 2, the range 0 to -10 is planned from
  // 2 to -8, and a plane at -8 becomes level -10.
  PlanAdaptivePlanes(cornerRadius, TPt3d{0, 0, 1}, to + cornerRadius, from + cornerRadius, step, *model, tessel,
                     planes);
  // Walked backwards so that the lowest plane is appended last; BuildDepthLevels marks the last
  // record as the bottom of the stretch.
  for (size_t i = planes.size(); i-- > 0;) {
    const ZLevel l{planes[i] - cornerRadius, 0, 0};
    TArrayAppend(list, 1, &l);
  }
}

void AddAdaptiveLevels(double from, double to, double step, const CTessInfo* tess, double cornerRadius,
                       ZLevelList& list) {
  if (!tess || tess->nodes.empty()) {
    AddEvenLevels(from, to, step, list);
    return;
  }
  const double lo = to + cornerRadius, hi = from + cornerRadius;
  // Written as a negation so that a NaN step is caught along with zero and negative ones.
  if (!(step > 0) || !std::isfinite(step)) {
    // One level at the lower bound, as the planes give for a step that cannot step.
    const ZLevel l{to, 0, 0};
    TArrayAppend(list, 1, &l);
    return;
  }
  AdaptiveSpacing spacing(cornerRadius, TPt3d{0, 0, 1}, lo, hi, step);
  // Each list head contributes the first usable vertex record and the first usable facet record in
  // its chain; a list lacking either, or lacking normals, has no influence on the spacing.
  for (const SBiTessNode* head : tess->nodes) {
    const SBiTessVertices* vx = nullptr;
    const SBiTessFacets* fc = nullptr;
    for (const SBiTessNode* n = head; n; n = n->next) {
      if (n->type == kBiTessVertices && n->vertices && !vx) vx = n->vertices;
      if (n->type == kBiTessFacets && n->facets && !fc) fc = n->facets;
    }
    if (!vx || !fc || !vx->positions || !vx->normals || !fc->corners) continue;
    for (int32_t f = 0; f < fc->count; ++f) {
      const double* corners[3];
      const double* normals[3];
      bool usable = true;
      for (int32_t c = 0; c < 3 && usable; ++c) {
        const int32_t v = fc->corners[3 * f + c];
        // A corner index outside the vertex array drops the whole triangle, so corners and normals
        // are filled completely before Add reads them.
        usable = v >= 0 && v < vx->count;
        if (usable) corners[c] = vx->positions + 3 * v, normals[c] = vx->normals + 3 * v;
      }
      if (usable) spacing.Add(corners, normals);
    }
  }
  VSPlaneList planes;
  spacing.Planes(planes);
  for (size_t i = planes.size(); i-- > 0;) {
    const ZLevel l{planes[i] - cornerRadius, 0, 0};
    TArrayAppend(list, 1, &l);
  }
}

void AddLevelsBetween(double from, double to, double step, bool adaptive, TessellationSet* tessel,
                      double cornerRadius, ZLevelList& list) {
  if (adaptive && tessel) AddAdaptiveLevels(from, to, step, *tessel, cornerRadius, list);
  else AddEvenLevels(from, to, step, list);
}

bool UsesAdaptiveLevels(const trOpInfo& info) { return info.get(OpInfoSolidLevels::kAdaptiveLevels) == 1; }

bool CanUseAdaptiveLevels(const trOpInfo& info, const TessellationSet* tessel) {
  return UsesAdaptiveLevels(info) && tessel && tessel->count() > 0;
}

bool CanUseAdaptiveLevels(const trOpInfo& info, const CTessInfo* tessel) {
  return UsesAdaptiveLevels(info) && tessel && !tessel->nodes.empty();
}

double SolidDriveAllowance(const trOpInfo& info) {
  return HasSolidSelection() ? info.get(OpInfoSolidLevels::kDriveAllowance) : 0.0;
}

namespace {
SolidProcGeoQuery gSolidProcGeo = nullptr;
}

bool UsesSolidProcGeo(const trOpInfo& info) { return gSolidProcGeo ? gSolidProcGeo(info) : false; }

// Returns the previous query so that a caller can put it back; with null installed,
// UsesSolidProcGeo answers false.
SolidProcGeoQuery SetSolidProcGeoQuery(SolidProcGeoQuery query) {
  const SolidProcGeoQuery old = gSolidProcGeo;
  gSolidProcGeo = query;
  return old;
}

double LevelAllowance(const trOpInfo& info) { return UsesSolidProcGeo(info) ? 0.0 : SolidDriveAllowance(info); }

// Compacts in place, measuring each level against the last one kept, not its direct neighbour.
// With a gap of 0.01, the levels 5, 4.995, 4.985 become 5, 4.985.
void DropCloseLevels(std::vector<double>& levels, double minGap) {
  if (levels.empty()) return;
  size_t kept = 1;
  for (size_t i = 1; i < levels.size(); ++i)
    if (!(levels[i] > levels[kept - 1] - minGap)) levels[kept++] = levels[i];
  levels.resize(kept);
}

namespace {

struct LevelFrame {
  std::vector<double> flats;
  double start = 0, floor = 0;
  double step = 0;
  bool adaptive = false;
};

// The start shared by both builders: the list emptied, the flat levels thinned and moved by
// the allowance, the range and the step.
LevelFrame StartLevels(const trOpInfo& info, const std::vector<double>& flatLevels, ZLevelList& list,
                       const TessellationSet* tessel) {
  TArrayResize(list, 0, false);
  LevelFrame f;
  f.flats = flatLevels;
  // Thinned before the allowance is added; the same shift on every flat would not alter their
  // gaps.
  DropCloseLevels(f.flats, std::min(GetOpInfoTolerance(info), 2 * xAccuracy));
  const double a = LevelAllowance(info);
  if (std::fabs(a) > xAccuracy)
    for (double& z : f.flats) z += a;
  f.start = info.get(OpInfoMill::kTopZ) - GetProcZStock(info) + a;
  f.floor = info.get(OpInfoMill::kBottomZ) + a;
  f.step = info.get(OpInfoCut::kDepthStep);
  f.adaptive = CanUseAdaptiveLevels(info, tessel);
  return f;
}

void AppendLevel(ZLevelList& list, double z, uint8_t flat, uint8_t lifted) {
  const ZLevel l{z, flat, lifted};
  TArrayAppend(list, 1, &l);
}

}  // namespace

// With stopAtFlats each flat ends one stretch and starts the next. For start 0, floor -10 and a
// flat at -5, with two cuts per stretch, the even levels are -2.5, -5, -7.5, -10, and -5 is marked
// flat.
void BuildDepthLevels(const trOpInfo& info, double cornerRadius, const std::vector<double>& flatLevels,
                      ZLevelList& list, TessellationSet* tessel, bool stopAtFlats) {
  const LevelFrame f = StartLevels(info, flatLevels, list, tessel);
  double current = f.start;
  if (stopAtFlats) {
    for (double u : f.flats) {
      if (u > f.start - xAccuracy) continue;  // at or above the start: nothing is cut there
      // The flats descend, so once one is below the floor the rest are too.
      if (u < f.floor) break;
      AddLevelsBetween(current, u, f.step, f.adaptive, tessel, cornerRadius, list);
      ZLevel& last = list[list.count - 1];
      last.flat = 1;
      last.lifted = 1;
      current = u;
    }
  }
  // A flat within xAccuracy of the floor leaves nothing to add here, which avoids a second level
  // at the same height.
  if (current - f.floor > xAccuracy) AddLevelsBetween(current, f.floor, f.step, f.adaptive, tessel, cornerRadius, list);
  // Guarantees at least one record, which the access to the last one at the end relies on.
  if (list.count == 0) AppendLevel(list, f.floor, 0, 0);
  if (!stopAtFlats && !f.flats.empty()) {
    for (int32_t i = 0; i < list.count; ++i) {
      ZLevel& l = list[i];
      // Finds the highest flat that is not above this level by more than xAccuracy. Only if it
      // also lies that close below does the level take its exact height and marks; no level is
      // added.
      const auto it = std::find_if(f.flats.begin(), f.flats.end(), [&](double u) { return u <= l.z + xAccuracy; });
      if (it == f.flats.end() || std::fabs(*it - l.z) > xAccuracy) continue;
      l.z = *it;
      l.flat = 1;
      l.lifted = 1;
    }
  }
  list[list.count - 1].lifted = 1;
}

// Flats do not disturb the spacing here. Levels -2.5, -5, -7.5, -10 with flats -3 and -5 give
// -2.5, -3, -5, -7.5, -10.
void BuildDepthLevelsMerged(const trOpInfo& info, double cornerRadius, const std::vector<double>& flatLevels,
                            ZLevelList& list, TessellationSet* tessel, bool stopAtFlats) {
  const LevelFrame f = StartLevels(info, flatLevels, list, tessel);
  if (f.start - f.floor > xAccuracy) AddLevelsBetween(f.start, f.floor, f.step, f.adaptive, tessel, cornerRadius, list);
  if (list.count == 0) AppendLevel(list, f.floor, 0, 0);
  if (stopAtFlats) {
    std::vector<double> flats;
    for (double u : f.flats)
      if (u <= f.start - xAccuracy) flats.push_back(u);
    ZLevelList merged;
    size_t next = 0;
    for (int32_t i = 0; i < list.count; ++i) {
      const ZLevel l = list[i];
      while (next < flats.size() && flats[next] > l.z + xAccuracy) AppendLevel(merged, flats[next++], 1, 1);
      // A flat that coincides with a planned level replaces it instead of doubling it, using the
      // flat's height with lifted set and flat left at 0.
      if (next < flats.size() && std::fabs(flats[next] - l.z) <= xAccuracy) AppendLevel(merged, flats[next++], 0, 1);
      else AppendLevel(merged, l.z, l.flat, l.lifted);
    }
    if (merged.count > 0) static_cast<TArray<ZLevel>&>(list) = merged;
  }
  list[list.count - 1].lifted = 1;
}

// The lift is held in the surface run's state, not in the level list, so LevelLift returns
// whatever was last set there.
void SetLevelLift(double lift) { SurfaceRun().levelLift = lift; }

void SetLevelLiftToTolerance(const trOpInfo& info) { SetLevelLift(GetOpInfoTolerance(info)); }

double LevelLift() { return SurfaceRun().levelLift; }
