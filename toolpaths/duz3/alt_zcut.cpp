/*
 * Slices tessellated facets at a fixed list of Z levels into loop groups and recuts, at a slightly
 * shifted Z, the levels whose loops fail a check. NC_Tess_ZCut_3 drives this: it prepares one step
 * record per level, has NC_Tess_ZCutLevels cut them until each is settled, then compares the
 * levels with each other in a loop tree and sends bad ones back by setting their status to 0. The
 * records keep Z and the retry count between rounds, so a recut goes on from the last shift.
 * NC_Tess_ZCut stands apart and removes loops by the tool's dome test.
 */
#include "toolpaths/duz3/alt_zcut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "document/opcreate/debug_switches.h"
#include "services/progress.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/nckernel/nc_loop_tree.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

constexpr int32_t kSectionToolInterfer = 24;

bool DebugMode() { return GetDebugSwitches().found != 0; }

// The progress text of the debug mode, on the progress object in use.
void ProgressText(const char* text) {
  if (!DebugMode()) return;
  if (CUtProgress* p = UtCurrentProgress()) (*p)(text);
}

bool Removed(const NC_LoopGroup& g) { return g.reserved != 0; }

// Needed before each cutting round, because a recut starts again at the first level after the
// sweep over the facets has already gone through the list.
void RestartSweep(NC_Tess* t) {
  NC_Facets_ResetLevel(&t->facets);
  for (OffsetFacet& f : t->offsetFacets) OffsetFacet_ClearMark(&f);
}

// The scratch records of a cut, released on every way out.
struct Scratch {
  NC_Loop raw, loopB;
  NC_LoopGroup groupA, groupB;
  Scratch() {
    NC_Loop_Init(&raw);
    NC_Loop_Init(&loopB);
  }
  ~Scratch() {
    NC_Loop_Destroy(&raw);
    NC_Loop_Destroy(&loopB);
  }
};

// The point at half the loop's length.
TPt3d HalfwayPoint(const NC_Loop* l) {
  // Walks the features and uses up half the length: with lengths 4, 2 and 6, left starts at 6,
  // drops to 2 after the first, and the answer is the end of the second. The loop's first point
  // stands in when no feature takes up the rest.
  double left = 0.5 * NC_Loop_TotalLength(l);
  for (int32_t i = 0; i < l->count; ++i) {
    const NC_Feature* f = &l->features[i];
    if (f->state == NC_State_Deleted) continue;
    if (left <= f->length) return NC_Feature_PointAt(f, left);
    left -= f->length;
  }
  return NC_Loop_FirstStart(l);
}

}  // namespace

void NC_ZStep_Init(NC_ZStep* steps, int32_t n, const double* z, const int32_t* modes, double tol) {
  for (int32_t i = 0; i < n; ++i) {
    NC_ZStep& s = steps[i];
    s.status = 0;
    s.mode = modes ? modes[i] : 1;
    s.retries = 0;
    s.z = s.nominal = z[i];
    s.step = 0.1 * tol;
    s.tol = tol;
    s.tol3 = 3 * tol;
    // A retry may go as far as the neighbouring level but not past it. The first level of mode 2
    // and the last of mode 1 have no such neighbour and get only NC_ZeroTol of room.
    if (s.mode == 2) s.limit = i > 0 ? z[i - 1] : z[i] + NC_ZeroTol;
    else s.limit = i + 1 < n ? z[i + 1] : z[i] - NC_ZeroTol;
  }
}

bool NC_ZStep_Next(NC_ZStep* s) {
  const int32_t r = s->retries;
  if (r >= NC_ZStepRetries || (s->mode != 1 && s->mode != 2)) {
    ++s->retries;
    return false;
  }
  bool valid;
  if (s->mode == 1) {
    s->z -= r * s->step;
    valid = s->z >= s->limit;
  } else {
    s->z += r * s->step;
    valid = s->z <= s->limit;
  }
  s->retries = r + 1;
  return valid;
}

int32_t NC_Tess_ZCutLevels(NC_Tess* t, int32_t n, NC_ZStep* steps, NC_LoopGroup* groups, NC_Loop* raw,
                           NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB) {
  const bool noSafety = NC_SwitchOn("NOSAFETY");
  for (;;) {
    RestartSweep(t);
    // Holds just the groups cut in this round, so that levels accepted earlier are not smoothed a
    // second time.
    std::vector<NC_LoopGroup*> cut;
    for (int32_t i = 0; i < n; ++i) {
      if (NC_PollUserStop()) return NC_StatusUserStop;
      if (DebugMode()) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", i + 1, n);
        ProgressText(text);
      }
      if (steps[i].status != 0) continue;
      if (NC_ZStep_Next(&steps[i])) {
        NC_Tess_CutLevel(t, steps[i].z, &groups[i], raw, loopB, groupA, groupB);
        cut.push_back(&groups[i]);
      } else {
        steps[i].status = 2;
      }
    }
    // Comes before the check, so that a level is judged on its smoothed loops.
    NC_Tess_Smooth(t, cut.data(), int32_t(cut.size()));
    bool again = false;
    for (int32_t i = 0; i < n; ++i) {
      if (steps[i].status != 0) continue;
      NC_LoopGroup* g = &groups[i];
      NC_LGroup_SetDirections(g);
      // A level that fails stays at status 0 and is cut again in the next round at its next Z. The
      // rounds come to an end because each one uses up a try.
      if (noSafety || NC_Tess_CheckLevel(t, i, g)) {
        steps[i].status = 1;
        // The first cut counts as a try too, so only a value above 1 means that Z may have been
        // moved.
        if (steps[i].retries > 1) {
          g->z = steps[i].z;
          NC_LGroup_SetZ(g);
          g->retried = 1;
        }
      } else {
        again = true;
      }
    }
    if (!again) break;
  }
  // Statuses 1, 2, 2, 1 in mode 1 give both middle levels the loops of the last one. The copy is
  // set back to the level's nominal Z, since it brings the neighbour's Z with it.
  for (int32_t i = 0; i < n; ++i) {
    if (steps[i].status != 2) continue;
    int32_t from = -1;
    if (steps[i].mode == 2) {
      for (int32_t j = i - 1; j >= 0 && from < 0; --j)
        if (steps[j].status == 1) from = j;
    } else {
      for (int32_t j = i + 1; j < n && from < 0; ++j)
        if (steps[j].status == 1) from = j;
    }
    if (from >= 0) {
      NC_LGroup_Assign(&groups[i], &groups[from]);
      groups[i].z = steps[i].nominal;
      NC_LGroup_SetZ(&groups[i]);
      groups[i].retried = 1;
      steps[i].status = 1;
    } else {
      for (int32_t k = i; k < n; ++k) {
        NC_LGroup_Reset(&groups[k]);
        steps[k].status = 1;
      }
      break;
    }
  }
  return 0;
}

int32_t NC_Tess_ZCut_3(NC_Tess* t, int32_t n, const double* z, const int32_t* modes, NC_LoopGroup* groups) {
  if (n < 1) return 0;
  NC_CurrentTess = t;
  // Clears the global pointer on every return, including a user stop.
  struct Current {
    ~Current() { NC_CurrentTess = nullptr; }
  } current;
  if (NC_Tess_Usable(t)) NC_Facets_SortZ(&t->facets);
  std::vector<NC_ZStep> steps(static_cast<size_t>(n));
  NC_ZStep_Init(steps.data(), n, z, modes, t->tol);
  Scratch s;
  if (const int32_t r = NC_Tess_ZCutLevels(t, n, steps.data(), groups, &s.raw, &s.loopB, &s.groupA, &s.groupB);
      r != 0)
    return r;

  const bool noSmooth = NC_SwitchOn("NOSMOOTH");
  if (!NC_SwitchOn("NOSAFETY")) {
    NC_ScopedTimer timer(kProfileSafetyNet);
    ProgressText("NET");
    const double treeTol = noSmooth ? t->tol : 2 * t->tol;
    NC_LoopNode root;
    struct Tree {
      NC_LoopNode& root;
      ~Tree() { NC_LoopNode_Clear(&root); }
    } tree{root};
    // Index of the last level with loops in the tree; while it is -1 there is no top to check.
    int32_t last = -1;
    for (int32_t i = 0; i < n; ++i)
      if (groups[i].count > 0 && !Removed(groups[i])) {
        NC_LoopNode_InsertLevel(&root, groups[i].loops, groups[i].count, i, treeTol);
        last = i;
      }
    std::vector<int32_t> bad(size_t(2 * n + 8));
    // The tree dump is for looking at the levels as they came out: nothing is recut, the
    // inconsistent levels are only shown by their boxes.
    const bool dumpOnly = DebugMode() && NC_SwitchOn("SHOW2_R");
    if (dumpOnly) {
      NC_LoopNode_Dump(&root);
      int32_t badCount = 0;
      NC_LoopNode_CheckLevels(&root, bad.data(), &badCount);
      for (int32_t k = 0; k < badCount; ++k) {
        const int32_t i = bad[size_t(k)];
        if (i < 0 || i >= n) continue;
        NC_Box2 box;
        NC_LGroup_UpdateBox(&groups[i], &box);
        NC_Box2_ShowNet(&box, 0, groups[i].z);
      }
    }
    while (!dumpOnly) {
      int32_t badCount = 0, topCount = 0;
      std::vector<int32_t> top(size_t(2 * n + 8));
      const bool topOk = last < 0 || NC_LoopNode_CheckTop(&root, last, top.data(), &topCount);
      const bool levelsOk = NC_LoopNode_CheckLevels(&root, bad.data(), &badCount);
      if (topOk && levelsOk) break;
      bool retriesLeft = false;
      for (int32_t k = 0; k < badCount; ++k)
        if (bad[size_t(k)] >= 0 && bad[size_t(k)] < n && steps[size_t(bad[size_t(k)])].retries < NC_ZStepRetries)
          retriesLeft = true;
      // When no inconsistent level has a try left, all groups are emptied rather than handing on
      // levels that contradict each other. This also happens when only the top check fails, as no
      // bad level is then listed.
      if (!retriesLeft) {
        NC_LoopNode_Clear(&root);
        for (int32_t i = 0; i < n; ++i) NC_LGroup_Reset(&groups[i]);
        break;
      }
      for (int32_t k = 0; k < badCount; ++k) {
        const int32_t i = bad[size_t(k)];
        if (i < 0 || i >= n) continue;
        // Must come before the recut, while the group still has the loops that were put into the
        // tree.
        NC_LoopNode_RemoveLevel(&root, groups[i].loops, groups[i].count);
        // The retry count is kept, so a level accepted at its first cut now moves by 0.1 tol.
        steps[size_t(i)].status = 0;
      }
      if (const int32_t r = NC_Tess_ZCutLevels(t, n, steps.data(), groups, &s.raw, &s.loopB, &s.groupA, &s.groupB);
          r != 0)
        return r;
      for (int32_t k = 0; k < badCount; ++k) {
        const int32_t i = bad[size_t(k)];
        // A level that came back empty stays out of the tree.
        if (i < 0 || i >= n || groups[i].count == 0 || Removed(groups[i])) continue;
        NC_LoopNode_InsertLevel(&root, groups[i].loops, groups[i].count, i, treeTol);
        last = std::max(last, i);
      }
    }
  }

  if (!noSmooth) {
    // Done after the net, so the tree has compared the loops before this simplification.
    for (int32_t i = 0; i < n; ++i) NC_LGroup_Simplify(&groups[i], t->tol, t->tol);
    if (DebugMode()) {
      const char* names[] = {"SMOOTH1", "SMOOTH2", "SMOOTH3", "SMOOTH4"};
      for (int k = 0; k < 4; ++k)
        if (NC_SwitchOn(names[k])) {
          for (int32_t i = 0; i < n; ++i) NC_LGroup_Simplify(&groups[i], (k + 1) * t->tol, (k + 1) * t->tol);
          break;
        }
    }
  }
  if (DebugMode() && !NC_SwitchOn("NONET"))
    for (int32_t i = 0; i < n; ++i) {
      if (groups[i].retried != 1) continue;
      NC_Box2 box;
      NC_LGroup_UpdateBox(&groups[i], &box);
      // A group without extent would give an invisible box, so the box of all facets is shown
      // instead.
      if (std::hypot(box.xmax - box.xmin, box.ymax - box.ymin) < NC_TinyTol)
        NC_Box2_Set(&box, t->facets.box.xmin, t->facets.box.ymin, t->facets.box.xmax, t->facets.box.ymax);
      NC_Box2_ShowNet(&box, 0, groups[i].z);
    }
  if (DebugMode() && NC_SwitchOn("SHOW3_Q"))
    for (int32_t i = 0; i < n; ++i)
      if (!Removed(groups[i])) NC_LGroup_MarkJoints(&groups[i], 0.5 * t->tol);
  return 0;
}

void NC_Tess_ZCut(NC_Tess* t, NC_LoopGroup* groups, int32_t count, const NC_ZStep* steps) {
  NC_ScopedTimer timer(kSectionToolInterfer);
  ProgressText("INTERFER");
  if (!t->tool) return;
  const double tol = 0.93 * t->tol;
  for (int32_t g = 0; g < count; ++g) {
    NC_LoopGroup* group = &groups[g];
    if ((steps && steps[g].status != 0) || group->count < 2 || !NC_LGroup_HasNesting(group)) continue;
    if (NC_SwitchOn("SHOW_P") || NC_SwitchOn("SHOW2_Q")) NC_LGroup_Draw(group);
    std::vector<double> probes;
    std::vector<int32_t> owners;
    for (int32_t i = 0; i < group->count; ++i) {
      const NC_Loop* l = &group->loops[i];
      if (l->removed || l->count == 0) continue;
      const TPt3d a = HalfwayPoint(l), b = NC_Loop_FirstStart(l);
      // Two points per loop, but one flag. Skipped loops leave no gap, so owners maps a flag back:
      // with loop 1 of three removed, owners is 0, 2 and the second flag belongs to loop 2.
      probes.insert(probes.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
      owners.push_back(i);
    }
    if (owners.empty()) continue;
    std::vector<uint8_t> flags(owners.size(), 0);
    t->tool->FlagDomeHits(probes.data(), flags.data(), int32_t(owners.size()), 2, t->facets.domes,
                          t->facets.domeCount, tol);
    for (size_t k = 0; k < owners.size(); ++k)
      if (flags[k]) NC_Loop_Remove(&group->loops[owners[k]]);
    if (NC_SwitchOn("SHOW_P") || NC_SwitchOn("SHOW2_Q")) NC_LGroup_Draw(group);
  }
}
