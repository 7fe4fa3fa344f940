/*
 * Answers two questions from the part's data: what the cutter looks like and at which heights to
 * cut. The cutter's sizes are clamped in sequence, each using the ones before it, so the flute
 * never exceeds the length nor the length the stick-out; the holder outline is read last. The
 * levels are first merged into one descending set of flat and stepped heights, then a single walk
 * down drops or replaces those that crowd the level above.
 */
#include "toolpaths/adv3d/adv3d_tool_levels.h"

#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/adv3d/adv3d_managers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace {

constexpr int kNoMillHolderDesc = 9;  // also the answer for a tool that is not a mill tool
constexpr int kNoMillHolderOpt = 2;
constexpr int kCustomShapeHolder = 3;

// The move elements of a path in order (points and non-moves carry no outline).
std::vector<CFeature> Moves(CPath& path) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (path.get(i, f) && IsMoveElemKind(f.type)) out.push_back(f);
  }
  return out;
}

void FillProfile(Adv3DEngineTool& out, int32_t tool, const QVTools::QV_MarskTool* marsk,
                 const QVTools::QV_MillTool* mill) {
  out.profile.clear();
  const double tol = xAccuracy;
  // Option 0 gives an outline outright, option 1 only with a custom holder of the custom shape
  // type. A tool that is not a mill tool gets option 2 and so no outline.
  const int option = mill ? static_cast<int>(mill->GetHolderType()) : kNoMillHolderOpt;
  const bool wanted =
      option == 0 ||
      (option == 1 && marsk && static_cast<int>(marsk->GetCustomHolderType()) == kCustomShapeHolder);
  if (!wanted) return;
  CPath path;
  if (!LoadToolHolderPath(path, tool)) {
    path.close();
    return;
  }
  std::vector<CFeature> moves = Moves(path);
  // The profile runs upwards, so a path drawn from the top is reversed and its moves are read
  // again.
  if (!moves.empty() && moves.front().start().y > moves.back().end().y) {
    path.reverse();
    moves = Moves(path);
  }
  path.close();
  if (moves.empty()) return;
  const double d0 = moves.front().start().x * 2;
  double base = moves.front().start().y;
  if (d0 > tol) {
    out.profile.push_back({d0, 0});
  } else {
    // A path that begins on the axis has no diameter there, so heights count from the end of its
    // first move. Moves (0,5) to (10,5) to (10,35) give the points {20, 0} and {20, 30}.
    base = moves.front().end().y;
  }
  for (const CFeature& f : moves) {
    const double d = f.end().x * 2;
    if (d > tol) out.profile.push_back({d, f.end().y - base});
  }
}

}  // namespace

bool FillEngineToolOf(Adv3DEngineTool& out, int32_t tool) {
  const double tol = xAccuracy;
  out.inch = PartUnitsInches() ? 1 : 0;
  out.tool = static_cast<int16_t>(tool);
  out.spindleDir = static_cast<int16_t>(GetMTlSpindleDir(tool));
  out.tipDiameter = 2 * GetMTlTipRad(tool);
  // The negated comparison refuses a NaN diameter too.
  if (!(out.tipDiameter >= 2 * tol)) return false;

  out.cornerRad = GetMTlCornerRad(tool);
  out.cuttingDiameter = 2 * std::max(GetMTlRad(tool), tol);
  out.shankDiameter = 2 * std::max(GetMTlShankRad(tool), tol);
  out.fluteLen = std::max({GetMTlFluteLen(tool), tol, out.cornerRad});
  out.length = std::max(GetMTlLen(tool), out.fluteLen);

  const QVTools::QV_MarskTool* marsk = QVTools::GetTool(tool);
  const QVTools::QV_MillTool* mill = marsk ? QVTools::GetMillTool(marsk) : nullptr;
  const int front = mill ? static_cast<int>(mill->GetFrontHolderType()) : kNoMillHolderDesc;
  // Without a mill holder the stick-out is the full length, so the two caps below change nothing.
  out.stickOut = front == kNoMillHolderDesc || !marsk ? out.length : marsk->GetStickOutLen(true);
  // Keeps room for the corner radius when the flute length is capped by the stick-out.
  out.stickOut = std::max(out.stickOut, out.cornerRad);
  out.length = std::min(out.length, out.stickOut);
  out.fluteLen = std::min(out.fluteLen, out.stickOut);

  out.draftAngle = GetMTlDraftAngle(tool);
  const double halfTip = out.tipDiameter * 0.5;
  if (out.draftAngle > 0) {
    const double r = out.draftAngle * PI / 180.0;
    // b equals (1 - sin r) / cos r, positive below 90 degrees. At a draft of 30 it is 0.577, so a
    // half tip of 5 allows a corner radius up to 8.66; near 0 it tends to 1, the limit of the
    // untapered case.
    const double b = std::cos(r) - (1 - std::sin(r)) * std::tan(r);
    out.cornerRad = b > 0 ? std::min(out.cornerRad, halfTip / b) : halfTip;
  } else if (2 * out.cornerRad > out.tipDiameter) {
    out.cornerRad = halfTip;
  }

  FillProfile(out, tool, marsk, mill);
  // The diameters already have a floor of twice the tolerance, but the flute length was raised
  // only to the tolerance itself and can still fail here.
  return out.tipDiameter >= 2 * tol && out.cuttingDiameter >= 2 * tol &&
         out.shankDiameter >= 2 * tol && out.fluteLen >= 2 * tol;
}

bool FillEngineTool(Adv3DEngineTool& out, int16_t process) {
  return FillEngineToolOf(out, GetProcessTool(process));
}

bool GetZLevels(CAdv3DInputGeomMgr& mgr, Adv3DZLevelsRecord& r) {
  // Held to the end because the manager's flat heights are walked below.
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  const double tol = xAccuracy;
  // From the highest down; an exact duplicate keeps the entry inserted first. The value is the
  // flat flag.
  std::map<double, bool, std::greater<double>> set;
  if (!r.engineLevels.empty()) {
    for (const auto& [key, z] : r.engineLevels) {
      if (r.zmin <= z && z <= r.zmax) set.emplace(z, true);
    }
  } else {
    for (const double h : mgr.flat_heights_) {
      const double z = h + r.flatOffset;
      if (r.zmin <= z && z < r.zmax) set.emplace(z, true);
    }
  }
  // Stepped levels alone are no answer: at least one engine or flat level must lie in the range.
  if (set.empty()) return false;

  set.emplace(r.zmax, false);
  // A step that is not positive (or not a number) gives no stepped level below the top: the
  // walk down would never end.
  if (r.step > 0 && std::isfinite(r.step) && std::isfinite(r.zmin) && std::isfinite(r.zmax)) {
    for (int64_t k = 1;; ++k) {
      // Multiplying from the top keeps rounding errors from adding up over many steps.
      const double z = r.zmax - static_cast<double>(k) * r.step;
      if (z < r.zmin) {
        // Reached when the only level is zmax itself and one step already passes zmin. With zmax
        // 10, zmin 8, step 3 and extra depth 1, the level added is 6.
        if (set.size() <= 1) set.emplace(z - r.extraDepth, false);
        break;
      }
      set.emplace(z, false);
    }
  }

  std::vector<double> taken;
  double m = 0;
  bool prevFlat = false;
  size_t i = 0;
  for (const auto& [z, flat] : set) {
    if (i == 0) {
      taken.push_back(z);
      m = z;
    } else if (i == 1 && flat) {
      // A flat directly below the top is taken even when it is nearer than the minimum gap.
      if (m - z > tol) {
        taken.push_back(z);
        m = z;
      }
    } else if (m - z + tol >= r.minGap) {
      taken.push_back(z);
      m = z;
    } else if (flat && !prevFlat) {
      // A flat too close below a stepped level takes its place. With levels 10, 6, 5 (flat) and 2
      // and a minimum gap of 2, the 5 replaces the 6 and the walk leaves 10, 5, 2.
      taken.back() = z;
    }
    prevFlat = flat;
    ++i;
  }
  if (taken.size() < 2) return false;
  // The top level serves only to measure this gap and is not appended: 10, 5, 2 gives step 5 and
  // levels 5 and 2.
  r.step = std::fabs(taken[0] - taken[1]);
  r.levels.insert(r.levels.end(), taken.begin() + 1, taken.end());
  return true;
}
