/*
 * Slices a tessellated part at every height a getter supplies and returns one group of closed-up
 * loops per height. At each level the facets, offset facets and edges are cut into one raw loop,
 * which is sorted into chains, cleaned up, smoothed, directed and checked for nesting. Accepted
 * levels also enter a tree shared by the whole cut. After each pass that tree is checked, and a
 * further pass replaces the flagged heights while taking the others from a cache. Scratch loops,
 * the working tolerance and two globals belong to the running cut, so cuts must not overlap.
 */
#include "toolpaths/nckernel/nc_tess_zcut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "document/opcreate/debug_switches.h"
#include "services/progress.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_knob.h"
#include "toolpaths/nckernel/nc_loop_repair.h"
#include "toolpaths/nckernel/nc_loop_sort.h"
#include "toolpaths/nckernel/nc_loop_tree.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tess_cut.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"
#include "toolpaths/solidsupport/z_getters.h"

namespace {

// Section numbers handed to NC_ScopedTimer, which charges the time of the enclosing scope to them.
constexpr int32_t kSectionOrderPath = 1, kSectionSortLoop = 2, kSectionAddFeature = 3, kSectionCleanUp = 4,
                  kSectionCutFacets = 16, kSectionSmooth = 37;
constexpr int32_t kTolSliceValue = 3;  // numeric "TOLSLICE"

bool DebugMode() { return GetDebugSwitches().found != 0; }

CUtProgress* gProgress = nullptr;  // the Z cut's progress object while it runs

void ProgressText(const char* text) {
  if (gProgress && DebugMode()) (*gProgress)(text);
}

// A nonzero reserved field counts as removed; the height lookups and the joint marking skip such
// groups.
bool Removed(const NC_LoopGroup* g) { return g->reserved != 0; }

void DumpIf(const char* keyword, const NC_Loop* loop) {
  if (NC_SwitchOn(keyword)) NC_Loop_Dump(loop);
}

}  // namespace

void NC_Tess_ResetOffsetFacets(NC_Tess* t) {
  for (OffsetFacet& f : t->offsetFacets) OffsetFacet_ClearMark(&f);
}

// Appends the lines where the offset facets meet height z to raw, adding to what is already there.
// Without a tool nothing is cut, since the section depends on the cutter.
void NC_Tess_CutOffsetFacets(NC_Tess* t, double z, NC_Loop* raw) {
  if (t->offsetFacets.empty() || !t->tool) return;
  // The record's cutter, lent without ownership.
  const std::shared_ptr<const NC_Tool> tool(std::shared_ptr<const NC_Tool>(), t->tool);
  double p0[3], p1[3], n0[3], n1[3];
  for (OffsetFacet& f : t->offsetFacets) {
    // The size of the result is the number of lines to add and its sign is ignored: 0 adds none,
    // -1 or 1 adds one, -2 or 2 adds two.
    const int32_t r = OffsetFacet_ZCut(&f, tool, z, p0, p1, n0, n1);
    const int32_t m = std::abs(r);
    if (m == 0) continue;
    const int32_t kind = f.kind == 5 ? NC_Kind_SilhouettePanel
                         : f.kind == 7 ? NC_Kind_Conefill
                         : f.kind == 4 ? NC_Kind_Silhouette
                                       : NC_Kind_Refacet;
    // The second line covers the same points in the opposite sense, so its normals are swapped
    // along with its ends.
    for (int32_t k = 0; k < m && k < 2; ++k) {
      if (k == 0)
        NC_Loop_AddLineSrc(raw, p0, p1, n0, n1, f.idA, f.idC);
      else
        NC_Loop_AddLineSrc(raw, p1, p0, n1, n0, f.idA, f.idC);
      NC_Feature& g = raw->features[raw->count - 1];
      g.creator = 23;
      g.fit = NC_Fit_Exact;
      g.joint_attribute = f.idA;
      g.surface_id = f.idB;
      g.facet_index = f.idC;
      // Keeps the facet's address as a number, so it goes stale if the facet is moved or freed
      // while the feature lives.
      g.source_ref_a = uint64_t(reinterpret_cast<uintptr_t>(&f));
      g.kind = kind;
    }
  }
}

// Turns the unordered features of raw into loops: sorts them into chains, copies each chain into a
// loop of groupA, then lets the clean-up write the result to out. groupA, groupB and loopB are
// scratch and are emptied here.
void NC_Tess_BuildLoops(NC_Tess* t, NC_Loop* raw, NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB,
                        NC_LoopGroup* out) {
  const double tol = t->tol;
  DumpIf("SHOW2_G", raw);
  NC_SortedChains chains;
  {
    NC_ScopedTimer timer(kSectionSortLoop);
    NC_Loop_SortLoop(raw, 2, tol, &chains.list, &chains.ends, &chains.count);
  }
  if (NC_SwitchOn("SHOW2_H")) NC_Chains_Draw(chains, NC_SwitchOn("ARROWALL"));
  {
    NC_ScopedTimer timer(kSectionAddFeature);
    NC_LGroup_Reset3(groupA, 5000);
    NC_LGroup_Reset3(groupB, 5000);
    NC_Loop_Reset3(loopB, 10000);
    // Each entry of ends is the index of a chain's last feature, inclusive. With ends 3 and 7, the
    // first chain is 0 to 3 and the second starts at 4, both with m = 4.
    for (int32_t j = 0, from = 0; j < chains.count; from = chains.ends[j] + 1, ++j) {
      const int32_t m = chains.ends[j] - from + 1;
      NC_Feature** ch = chains.list + from;
      if (m <= 0 || !ch[0]) continue;
      // A lone feature shorter than the tolerance is dropped; short features inside longer chains
      // are kept.
      if (m == 1 && NC_Feature_GetLength(ch[0]) < tol) continue;
      const int32_t slot = NC_LGroup_NewLoop(groupA, 0);
      NC_Loop* l = &groupA->loops[slot];
      NC_Loop_Reset3(l, m);
      for (int32_t q = 0; q < m; ++q) NC_Loop_AppendJoined(l, ch[q], tol);
    }
    NC_LGroup_UpdateBox(groupA, nullptr);
  }
  // With this switch the chains are only dumped and out is left as it came in.
  if (NC_SwitchOn("LOOP")) {
    for (int32_t i = 0; i < groupA->count; ++i) NC_Loop_Dump(&groupA->loops[i]);
    return;
  }
  NC_ScopedTimer timer(kSectionCleanUp);
  NC_LGroup_CleanUp(groupA, t->tool, &t->facets, tol, groupB, loopB, out);
}

bool NC_Tess_CutLevel(NC_Tess* t, double z, NC_LoopGroup* group, NC_Loop* raw, NC_Loop* loopB, NC_LoopGroup* groupA,
                      NC_LoopGroup* groupB) {
  NC_ScopedTimer timer(kSectionCutFacets);
  NC_LGroup_Reset(group);
  NC_Loop_Reset(raw);
  NC_Tess_CutFacets(t, 1, z, raw);
  DumpIf("SHOW2_C", raw);
  NC_Tess_CutOffsetFacets(t, z, raw);
  DumpIf("SHOW3_X", raw);
  if (t->tool) {
    if (t->creases) {
      NC_Edge_ZCut(t->creases, *t->tool, 1, &z, t->tol, raw);
      DumpIf("SHOW2_D", raw);
    }
    if (t->knobs) {
      NC_Knob_ZCut(t->knobs, *t->tool, 1, &z, t->tol, raw);
      DumpIf("SHOW2_E", raw);
    }
    if (t->silhouettes) {
      NC_Edge_ZCut(t->silhouettes, *t->tool, 1, &z, t->tol, raw);
      DumpIf("SHOW2_F", raw);
    }
  }
  // Where nothing was cut the group stays empty, yet it still gets its height below, because the
  // cache and the flagged lookup find groups by z.
  if (raw->count > 0) {
    NC_ScopedTimer order(kSectionOrderPath);
    NC_Tess_BuildLoops(t, raw, loopB, groupA, groupB, group);
  }
  group->z = z;
  return true;
}

// Simplifies each group, closes its loops and removes the degenerate ones. The NOSMOOTH switch
// skips all three steps, not just the simplification.
void NC_Tess_Smooth(NC_Tess* t, NC_LoopGroup** groups, int32_t n) {
  if (NC_SwitchOn("NOSMOOTH")) return;
  ProgressText("SMOOTH");
  NC_ScopedTimer timer(kSectionSmooth);
  const double tol = t->tol;
  for (int32_t g = 0; g < n; ++g) {
    NC_LoopGroup* group = groups[g];
    NC_LGroup_Simplify(group, 0.5 * tol, 0.5 * tol);
    for (int32_t i = 0; i < group->count; ++i) {
      NC_Loop* l = &group->loops[i];
      if (l->removed || l->count == 0) continue;
      const TPt3d s = NC_Feature_Start(&l->features[0]), e = NC_Feature_End(&l->features[l->count - 1]);
      // The allowed gap is never less than the actual XY distance between the loop's ends: with a
      // tolerance of 0.01 and ends 0.05 apart, 0.05 is passed.
      NC_Loop_CloseGap(l, std::max(tol, std::hypot(s.x - e.x, s.y - e.y)), true);
      if (NC_Loop_IsDegenerate(l, 2, 2 * tol)) NC_Loop_Remove(l);
    }
  }
}

// Checks the nesting of one level by itself in a temporary tree, so a refused level never reaches
// the tree of the whole cut. The list of bad entries is discarded; only the two verdicts count.
bool NC_Tess_CheckLevel(NC_Tess*, int32_t level, NC_LoopGroup* group) {
  NC_LoopNode root;
  std::vector<int32_t> bad(size_t(std::max(group->count, 1)) + size_t(std::max(level, 0)) + 8);
  int32_t badCount = 0;
  NC_LoopNode_InsertLevel(&root, group->loops, group->count, level, NC_PointTol);
  const bool top = NC_LoopNode_CheckTop(&root, level, bad.data(), &badCount);
  const bool levels = NC_LoopNode_CheckLevels(&root, bad.data(), &badCount);
  NC_LoopNode_Clear(&root);
  return top && levels;
}

// Cuts, smooths, directs and checks one level. Returns the group passed in when it is accepted, or
// an empty pointer when it is refused, which makes the caller try again. The check runs even under
// NOSAFETY, but its verdict is then ignored.
std::shared_ptr<NC_LoopGroup> NC_Tess_SliceLevel(NC_Tess* t, double z, int32_t level,
                                                 const std::shared_ptr<NC_LoopGroup>& group, NC_Loop* raw,
                                                 NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB) {
  NC_Tess_CutLevel(t, z, group.get(), raw, loopB, groupA, groupB);
  NC_LoopGroup* g = group.get();
  NC_Tess_Smooth(t, &g, 1);
  NC_LGroup_SetDirections(g);
  if (NC_Tess_CheckLevel(t, level, g) || NC_SwitchOn("NOSAFETY")) {
    if (NC_SwitchOn("SHOW_O")) NC_LGroup_Draw(g);
    return group;
  }
  return {};
}

namespace {

// Everything one Z cut holds, released on every way out. The tree goes first: its nodes point
// into the groups' loops.
struct ZCutState {
  NC_LoopGroups cache, result, previous;
  std::vector<int32_t> flagged;
  int32_t flaggedCount = 0;
  NC_LoopNode root;
  NC_Loop raw, loopB;
  NC_LoopGroup groupA, groupB;
  NC_Tess* tess;
  double savedTol;
  ProgressStorage storage;
  CUtProgress* progress;

  // One level, so that the texts of the debug mode have a level to show on.
  explicit ZCutState(NC_Tess* t) : tess(t), savedTol(t->tol), progress(NewProgress(&storage, 1)) {
    NC_Loop_Init(&raw);
    NC_Loop_Init(&loopB);
    NC_CurrentTess = t;
    gProgress = progress;
  }
  // Restoring the tolerance here matters for the early returns in the retry loop, which can leave
  // while it is still widened.
  ~ZCutState() {
    tess->tol = savedTol;
    NC_LoopNode_Clear(&root);
    NC_Loop_Destroy(&raw);
    NC_Loop_Destroy(&loopB);
    NC_CurrentTess = nullptr;
    gProgress = nullptr;
    DisposeProgress(progress);
  }
  ZCutState(const ZCutState&) = delete;
  ZCutState& operator=(const ZCutState&) = delete;

  // Puts the facets and offset facets back to their state before a sweep; needed at the start of
  // each pass and whenever the height goes up again.
  void RestartSweep() {
    NC_Facets_ResetLevel(&tess->facets);
    NC_Tess_ResetOffsetFacets(tess);
  }
  // Flagged entries are level numbers that index the previous pass's groups. A match means this
  // height has already failed the check between levels and must be replaced.
  std::shared_ptr<NC_LoopGroup> FindFlagged(double z) const {
    for (int32_t k = 0; k < flaggedCount; ++k) {
      const int32_t p = flagged[size_t(k)];
      if (p < 0 || size_t(p) >= previous.size() || !previous[size_t(p)]) continue;
      const auto& g = previous[size_t(p)];
      if (!Removed(g.get()) && std::fabs(z - g->z) <= NC_TinyTol) return g;
    }
    return {};
  }
  std::shared_ptr<NC_LoopGroup> FindCached(double z, double d) const {
    for (const auto& g : cache)
      if (!Removed(g.get()) && std::fabs(z - g->z) <= d) return g;
    return {};
  }
  // The cache shares ownership of each group, so accepted ones remain available to later passes
  // after result is cleared.
  std::shared_ptr<NC_LoopGroup> NewGroup() {
    cache.push_back(std::make_shared<NC_LoopGroup>());
    return cache.back();
  }
};

}  // namespace

// Runs passes over all heights until the tree check flags no level. The output is cleared first
// and filled only on success, so a failed or stopped cut returns it empty.
int32_t NC_Tess_ZCut_2(NC_Tess* t, ZGetter& getter, NC_LoopGroups& output) {
  output.clear();
  ZCutState s(t);
  if (NC_Tess_Usable(t)) NC_Facets_SortZ(&t->facets);
  const bool noSmooth = NC_SwitchOn("NOSMOOTH"), noSafety = NC_SwitchOn("NOSAFETY");
  const bool noRetry = NC_SwitchOn("NO_RETRY_SLICE");
  int32_t tolSliceValue = 0;
  // Only the presence of the switch matters; its value is not used.
  const bool tolSlice = GetDebugSwitchValue(GetDebugSwitches(), kTolSliceValue, &tolSliceValue);
  const double smoothTol = noSmooth ? t->tol : 2 * t->tol;
  // No distance is less than or equal to a negative limit, so under this switch the cache never
  // matches and a height can be sliced again with a wider tolerance.
  const double reuseTol = tolSlice ? -9999 : NC_TinyTol;
  s.flagged.assign(16, 0);
  for (int32_t pass = 0;; ++pass) {
    if (pass > 0) {
      // NOSAFETY ends the work after the first pass, without checking the levels against each
      // other.
      if (noSafety) break;
      s.flaggedCount = 0;
      NC_LoopNode_CheckLevels(&s.root, s.flagged.data(), &s.flaggedCount);
      if (s.flaggedCount == 0) break;
    }
    s.RestartSweep();
    s.previous = std::move(s.result);
    s.result.clear();
    // Takes the flagged levels' loops out of the tree before their replacements go in; the loops
    // of the other levels stay.
    for (int32_t k = 0; k < s.flaggedCount; ++k) {
      const int32_t p = s.flagged[size_t(k)];
      if (p >= 0 && size_t(p) < s.previous.size() && s.previous[size_t(p)])
        NC_LoopNode_RemoveLevel(&s.root, s.previous[size_t(p)]->loops, s.previous[size_t(p)]->count);
    }
    double z = 0;
    int32_t r = getter.First(z);
    if (r == 2) return NC_StatusGetterFailed;
    // Getter results steer the loop: 1 means no more heights and 2 means failure. Every completed
    // turn adds one group, so j is also that group's index in result.
    for (int32_t j = 0; r != 1; ++j) {
      if (NC_PollUserStop()) return NC_StatusUserStop;
      if (DebugMode()) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", j, int32_t(s.previous.size()));
        ProgressText(text);
      }
      std::shared_ptr<NC_LoopGroup> accepted;
      bool sliced = false;
      int32_t i = 0;
      // Looks for a usable group for level j. A height flagged in the last pass goes straight to a
      // retry; otherwise a cached group is taken or a new slice is tried, and a refused slice
      // leads to a retry too.
      for (;;) {
        if (r == 1) break;
        if (!s.FindFlagged(z)) {
          if ((accepted = s.FindCached(z, reuseTol))) break;
          const std::shared_ptr<NC_LoopGroup> fresh = s.NewGroup();
          if ((accepted = NC_Tess_SliceLevel(t, z, j, fresh, &s.raw, &s.loopB, &s.groupA, &s.groupB))) {
            sliced = true;
            break;
          }
        }
        ++i;
        const double before = z;
        // Under TOLSLICE odd attempts keep the height and only widen the tolerance; even ones also
        // ask the getter for another height.
        if (!(i % 2 == 1 && tolSlice)) r = getter.Retry(z);
        // Widens from the saved tolerance, not the current one, so the growth is linear: 1.1 times
        // on the first retry, 1.2 on the second.
        t->tol = s.savedTol * (1 + 0.1 * i);
        if (r == 2) return NC_StatusGetterFailed;
        // A retry at the same or a lower height carries on with the current sweep state; only a
        // higher one needs a restart.
        if (z > before) s.RestartSweep();
        if (noRetry && r != 1) return NC_StatusGetterFailed;
      }
      t->tol = s.savedTol;
      if (r == 1) break;
      s.result.push_back(accepted);
      if (i > 0) accepted->retried = 1;
      // Only fresh slices are inserted; a group from the cache is not entered a second time.
      if (sliced) NC_LoopNode_InsertLevel(&s.root, accepted->loops, accepted->count, j, smoothTol);
      r = getter.Next(z);
      if (r == 2) return NC_StatusGetterFailed;
    }
    // Renumbers the nodes to match the current positions, because the next check reports levels
    // that are used as indices into this result. If the first live loop already has the right
    // number, the rest of its group is skipped.
    for (size_t k = 0; k < s.result.size(); ++k) {
      NC_LoopGroup* g = s.result[k].get();
      for (int32_t i = 0; i < g->count; ++i) {
        NC_Loop* l = &g->loops[i];
        if (l->removed || !l->node) continue;
        if (l->node->level == int32_t(k)) break;
        l->node->level = int32_t(k);
      }
    }
    // Makes room for two entries per level before the next check writes its flagged levels.
    if (s.flagged.size() < 2 * s.result.size()) s.flagged.resize(2 * s.result.size());
    s.previous.clear();
  }
  if (!noSmooth) {
    // The tolerance is back at its saved value here, whatever the retries used.
    for (const auto& g : s.result) NC_LGroup_Simplify(g.get(), t->tol, t->tol);
    if (DebugMode()) {
      const char* names[] = {"SMOOTH1", "SMOOTH2", "SMOOTH3", "SMOOTH4"};
      for (int k = 0; k < 4; ++k)
        if (NC_SwitchOn(names[k])) {
          // An extra simplification at a multiple of the tolerance, such as 3 times for SMOOTH3;
          // the first switch found wins.
          for (const auto& g : s.result) NC_LGroup_Simplify(g.get(), (k + 1) * t->tol, (k + 1) * t->tol);
          break;
        }
    }
  }
  if (DebugMode() && !NC_SwitchOn("NONET"))
    for (const auto& g : s.result) {
      if (g->retried != 1) continue;
      NC_Box2 box;
      NC_LGroup_UpdateBox(g.get(), &box);
      // A group with practically no extent would give an invisible net, so the box of the whole
      // facet set is shown instead.
      if (std::hypot(box.xmax - box.xmin, box.ymax - box.ymin) < NC_TinyTol)
        NC_Box2_Set(&box, t->facets.box.xmin, t->facets.box.ymin, t->facets.box.xmax, t->facets.box.ymax);
      NC_Box2_ShowNet(&box, 0, g->z);
    }
  if (DebugMode() && NC_SwitchOn("SHOW3_Q"))
    for (const auto& g : s.result)
      if (!Removed(g.get())) NC_LGroup_MarkJoints(g.get(), 0.5 * t->tol);
  output.swap(s.result);
  return 0;
}
