/*
 * Works out which turns of a helix a thread move covers, on a pitch grid anchored at the phase
 * origin that each flow slot keeps in gThreads. A first pass resets that origin; a later one
 * shifts its start to a grid line along the per-pitch vector left by the move before, then stores
 * its own. The calls for one slot must therefore come in cutting order.
 */
#include "display/cutpart/thread_passes.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/render_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"

namespace {

ThreadState gThreads[32];

// Moves p along the per-pitch vector to x.
void AlongVector(TPt3d& p, const TPt3d& v, double x) {
  if (std::fabs(v.x) > xAccuracy) p.y += (x - p.x) * v.y / v.x;
  p.x = x;
}

}  // namespace

ThreadState& SlotThreadState(int32_t slot) { return gThreads[std::clamp(slot, 0, 31)]; }

ThreadPlan PlanThreadMove(const CFeature& move, double p, int32_t slot, bool mirrored) {
  ThreadPlan plan;
  const double tol = xAccuracy;
  TPt3d ts = move.start(), te = move.end();
  TPt3d fs = ts, fe = te;
  if (mirrored) {
    fs.y = -fs.y;
    fe.y = -fe.y;
  }
  const double axial = fe.x - fs.x;
  if (std::fabs(axial) < tol) {
    plan.asFeed = true;
    return plan;
  }
  ThreadState& st = SlotThreadState(slot);
  if (GetThreadPassStart(slot)) {
    SetThreadPassStart(slot, false);
    st.phaseOrigin = ts.x;
    st.perPitch = st.perPitchMirrored = TPt3d{0, 0, 0};
  }
  double P = p;
  if ((P > 0) != (axial > 0)) P = -P;
  plan.pitch = P;
  const double o = st.phaseOrigin;
  int32_t k0 = int32_t(std::floor((fs.x - o) / P));
  if (std::fabs((k0 + 1) * P - (fs.x - o)) <= tol) ++k0;
  const double D = o + k0 * P;
  AlongVector(fs, st.perPitchMirrored, D);
  AlongVector(ts, st.perPitch, D);
  // With origin and start at 10, end at 3 and p = 2, P is -2, k0 is 0 and k1 is ceil(3.5) = 4:
  // four intervals and 3.5 turns, so the last interval gets 16 sectors.
  int32_t k1 = int32_t(std::ceil((fe.x - o) / P));
  if (std::fabs((k1 - 1) * P - (fe.x - o)) <= tol) --k1;
  plan.k0 = k0;
  plan.start = D;
  plan.intervals = k1 - k0;
  plan.turns = (fe.x - D) / P;
  plan.startPoint = fs;
  TPt3d vf{P, fe.y - fs.y, 0}, vt{P, te.y - ts.y, 0};
  if (std::fabs(fe.y - fs.y) > tol && plan.turns != 0) {
    vf.y /= plan.turns;
    vt.y /= plan.turns;
  }
  st.perPitchMirrored = vf;
  st.perPitch = vt;
  for (int32_t j = 0; j < plan.intervals; ++j) {
    int32_t sectors = 32;
    if (j >= plan.intervals - 1) sectors = int32_t(std::trunc((plan.turns - j) * 32 + 0.5));
    plan.sectors.push_back(sectors);
  }
  return plan;
}
