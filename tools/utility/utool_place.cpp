#include "tools/utility/utool_place.h"

#include <algorithm>
#include <cmath>

#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "document/undo_registry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "services/callback_lists.h"
#include "services/ctool.h"
#include "tools/utility/utool.h"

namespace {

UToolScreenHooks gHooks;
int16_t (*gOpCSSource)(int16_t op) = nullptr;
constexpr double kZeroLength = 5e-5;
constexpr int32_t kUToolUndoKind = 18;
constexpr int32_t kNearPixels = 3;
// The candidate counter of drops with the cycle modifier down: it lives as long as the program,
// so that repeated drops walk through the elements that overlap under the point.
uint32_t gCandidateCounter = 0;

bool IsStraightMove(int32_t t) {
  return t == kFeatLine || t == kFeatRapid || t == kFeatThread || t == kFeatLineIJK || t == kFeatRapidIJK;
}

bool IsMotionOfLength(CPath& path, int32_t i) {
  CFeature f;
  if (!path.get_raw(i, f) || !IsUToolMotionType(f.type)) return false;
  return std::fabs(f.length()) > kZeroLength;
}

double Dist2(double h, double v, Point pt) {
  const double dh = h - pt.h, dv = v - pt.v;
  return dh * dh + dv * dv;
}

}  // namespace

void SetUToolScreenHooks(const UToolScreenHooks& hooks) { gHooks = hooks; }
const UToolScreenHooks& GetUToolScreenHooks() { return gHooks; }

bool CycleModifierDown() { return SecondaryModifierDown(); }

bool IsUToolMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

bool FindNextMotion(int32_t* index, CPath& path) {
  const int32_t n = path.count();
  for (int32_t i = std::max(*index, 0); i < n; ++i)
    if (IsMotionOfLength(path, i)) {
      *index = i;
      return true;
    }
  return false;
}

bool FindPrevMotion(int32_t* index, CPath& path) {
  for (int32_t i = std::min(*index, path.count() - 1); i >= 0; --i)
    if (IsMotionOfLength(path, i)) {
      *index = i;
      return true;
    }
  return false;
}

double NearestScreenParam(const CFeature& f, int16_t cs, Point pt, UToolProjector project) {
  if (!project) return 0;
  if (IsStraightMove(f.type)) {
    double ah = 0, av = 0, bh = 0, bv = 0;
    if (!project(f.start(), cs, &ah, &av) || !project(f.end(), cs, &bh, &bv)) return 0;
    const double dh = bh - ah, dv = bv - av, len2 = dh * dh + dv * dv;
    // A move seen end-on is one point on the screen: its start is as near as any of it.
    if (len2 < 1e-12) return 0;
    return std::clamp(((pt.h - ah) * dh + (pt.v - av) * dv) / len2, 0.0, 1.0);
  }
  // Arcs, splines and every other element: the nearest of fine steps, then narrowed down
  // between its neighbours, which is well within a pixel on any element drawn on the screen.
  auto distAt = [&](double t, double* d) {
    TPt3d p{};
    double h = 0, v = 0;
    if (!f.eval(t, &p, nullptr) || !project(p, cs, &h, &v)) return false;
    *d = Dist2(h, v, pt);
    return true;
  };
  constexpr int32_t kSteps = 256;
  double best = -1, bestD = 0;
  for (int32_t i = 0; i <= kSteps; ++i) {
    const double t = double(i) / kSteps;
    double d = 0;
    if (distAt(t, &d) && (best < 0 || d < bestD)) {
      best = t;
      bestD = d;
    }
  }
  if (best < 0) return 0;
  double lo = std::max(0.0, best - 1.0 / kSteps), hi = std::min(1.0, best + 1.0 / kSteps);
  for (int32_t k = 0; k < 40; ++k) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    double da = 0, db = 0;
    if (!distAt(a, &da) || !distAt(b, &db)) break;
    if (da < db) hi = b;
    else lo = a;
  }
  const double t = (lo + hi) / 2;
  double d = 0;
  return distAt(t, &d) && d <= bestD ? t : best;
}

void NearestParamOnFeature(CPath& path, int16_t cs, Point pt, int32_t feature, double* parameter) {
  if (std::fabs(*parameter + 1.0) > kZeroLength) return;
  CFeature f;
  if (!path.get_raw(feature, f)) return;
  *parameter = NearestScreenParam(f, cs, pt, gHooks.toScreen);
}

void SetUToolOpCSSource(int16_t (*source)(int16_t op)) { gOpCSSource = source; }

int16_t UToolOpCS(int16_t op) { return gOpCSSource ? gOpCSSource(op) : GetOpCS(op); }

bool PickUToolParam(int16_t op, Point pt, int32_t* feature, double* parameter) {
  CPath stored = OpenOpToolpath(op, true);
  if (!stored.is_open() || stored.count() == 0) return false;
  const int16_t cs = UToolOpCS(op);
  if (IsOpToolCutDirMatch(op)) {
    CPath mirrored;
    if (mirrored.open_ex(2, -1, true, 1, stored.type()) && stored.copy_mirrored_to(mirrored, 1, 0.0)) {
      NearestParamOnFeature(mirrored, cs, pt, *feature, parameter);
      return true;
    }
  }
  NearestParamOnFeature(stored, cs, pt, *feature, parameter);
  return true;
}

bool UToolPointOnToolpath(const UTool& tool, TPt3d* out) {
  const int16_t op = tool.op();
  const int32_t feature = tool.featureIndex();
  if (op <= 0 || GetOpStatus(op) == 0 || feature < 0) return false;
  CPath path = OpenOpToolpath(op, true);
  if (feature >= path.count()) return false;
  CFeature f;
  TPt3d p{};
  if (!path.get_raw(feature, f) || !f.eval(std::clamp(tool.parameter(), 0.0, 1.0), &p, nullptr)) return false;
  // A lathe operation cut in its tool's own direction is drawn mirrored about Y = 0.
  if (IsOpToolCutDirMatch(op)) p.y = -p.y;
  TransformPosCS(p, UToolOpCS(op), WPStdCS(1, kStdXY), true);
  *out = p;
  return true;
}

bool IsNearTool(const UtilToolSet& set, Point pt, int32_t index) {
  const CTool* t = set.GetTool(index);
  if (!t) return false;
  bool clamped = true;
  const Point s = t->ScreenPosition(&clamped);
  if (clamped) return false;
  return std::abs(s.h - pt.h) <= kNearPixels && std::abs(s.v - pt.v) <= kNearPixels;
}

bool IsFeatureUsedByUTool(const UtilToolSet& set, int32_t feature) {
  for (int32_t i = 0; i < set.CountTools(); ++i)
    if (set.At(i)->featureIndex() == feature) return true;
  return false;
}

void RemapUTools(UtilToolSet& set, const std::map<int32_t, int32_t>& map, CPath& newPath, bool reversed) {
  const int32_t n = newPath.count();
  for (int32_t i = 0; i < set.CountTools(); ++i) {
    UTool* t = set.At(i);
    const auto it = map.find(t->featureIndex());
    const int32_t c = it == map.end() ? 0 : it->second;
    if (c < 0 || c >= n) continue;
    int32_t at = c;
    double parameter = t->parameter();
    if (IsMotionOfLength(newPath, c)) {
      if (reversed) parameter = 1.0 - parameter;
    } else if (FindPrevMotion(&at, newPath)) {
      parameter = 1.0;
    } else if (at = c; FindNextMotion(&at, newPath)) {
      parameter = 0.0;
    } else {
      continue;  // no motion anywhere: the tool is left as it is
    }
    t->SetPosition(at, parameter);
    NotifyUToolChange(0, set.op());
  }
}

bool UtilToolSet::AcceptDrop(Point pt, int32_t index, bool* refused, bool noUndo) {
  if (refused) *refused = false;
  UTool* t = At(index);
  if (!CToolSet::AcceptDrop(pt, index, refused, noUndo) || !t) {
    if (!noUndo) PushUndoState(kUToolUndoKind);
    return false;
  }
  // Without the window layer there is no toolpath to find under the point: the tool stays where
  // its maker put it, as the window check alone decides.
  if (!gHooks.pathPositionsAt) return true;
  UToolPathPos pos{t->featureIndex(), t->parameter()};
  const bool cycle = CycleModifierDown();
  // A tool already on the path dropped on its own picture stays where it was, even when another
  // element passes under the point. (The drag clears the placed byte while the tool follows the
  // mouse, so standing on the path is what counts here.)
  const bool keep = !cycle && t->featureIndex() >= 0 && IsNearTool(*this, pt, index);
  if (!keep) {
    std::vector<UToolPathPos> candidates;
    if (!gHooks.pathPositionsAt || !gHooks.pathPositionsAt(pt, op_, &candidates) || candidates.empty()) {
      if (refused) *refused = true;
      return true;
    }
    size_t pick = 0;
    if (cycle && candidates.size() >= 2) pick = ++gCandidateCounter % candidates.size();
    pos = candidates[pick];
    // A position that names no element of the path, or no point of its element, would leave the
    // tool where it could only be drawn at the zero point: it is refused like no position at all.
    CPath path = OpenOpToolpath(op_, true);
    if (pos.feature < 0 || pos.feature >= path.count() || !(pos.parameter >= 0.0 && pos.parameter <= 1.0)) {
      if (refused) *refused = true;
      return true;
    }
  }
  if (!noUndo) PushUndoState(kUToolUndoKind);
  if (PickUToolParam(op_, pt, &pos.feature, &pos.parameter)) {
    t->SetPosition(pos.feature, pos.parameter);
    t->SetPlaced(true);
    NotifyUToolChange(0, op_);
  }
  return true;
}
