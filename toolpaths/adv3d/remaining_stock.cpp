/*
 * Works out what is left of the work piece at a list of depths by cutting stock sections and then
 * subtracting, operation by operation, the regions that earlier operations cut. Control runs from
 * the process through the choice of operations to levels, cut regions, pattern instances and outer
 * shapes, ending in one offset and one boolean per shape. The region set is passed by pointer and
 * swapped for a new one after each operation, so every operation works on what the one before it
 * left. Switches and counters are shared by the whole program, and the contour and pocket engines
 * get in through hooks that must be installed first.
 */
#include "toolpaths/adv3d/remaining_stock.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/op_pass_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/plane_geom.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/progress.h"
#include "services/user_abort.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/solidsupport/process_sections.h"
#include "toolpaths/solidsupport/stock_sections.h"

namespace {

// The title of the computation's progress: item 4 of string list 12.
constexpr int16_t kRemainingStockTexts = 12;
constexpr int16_t kRemainingStockTitle = 4;

// The stock sections report a stop of the user with this code.
constexpr int16_t kStockSlicesUserStop = -5256;

// The flag at +3204 of the process record.
constexpr OpInfoField<uint8_t> kUseFullToolRadius{3204};

// The abort check runs only when a poll is due, which keeps this cheap enough for the inner loops.
bool UserStopped() { return AbortPollDue() && CheckUserAbort(0); }

// A Str255 holds at most 255 characters after its length byte, so 256 bytes take the C string with
// its terminator.
CUtString ProgressTitle() {
  Str255 text{};
  GetIndString(text, kRemainingStockTexts, kRemainingStockTitle);
  char c[256];
  p2cstrcpy(c, text);
  return CUtString(c);
}

// A temporary region set, closed when the scope ends.
struct TempRgnSet {
  CRgnContainer* c = nullptr;
  TempRgnSet() { OpenRgnPath(&c, 2, -1, 1, true); }
  ~TempRgnSet() {
    if (c) CloseRgnPath(&c);
  }
  // A copy would hold the same container pointer, and both destructors would close it.
  TempRgnSet(const TempRgnSet&) = delete;
  TempRgnSet& operator=(const TempRgnSet&) = delete;
};

// The regions an operation cut, read only.
struct OpCutRegions {
  CRgnContainer* c = nullptr;
  explicit OpCutRegions(int16_t op) {
    // An operation without a data slot leaves c null, so users of this type must test it before
    // reading regions.
    const int16_t slot = GetOpDataIndex(op);
    if (slot >= 0) OpenRgnPath(&c, 4, slot, 0, false);
  }
  ~OpCutRegions() {
    if (c) CloseRgnPath(&c);
  }
  OpCutRegions(const OpCutRegions&) = delete;
  OpCutRegions& operator=(const OpCutRegions&) = delete;
};

}  // namespace

// When only one of the two lists is empty, sameStart is false, although the returned CS may still
// be a valid one.
int16_t FirstInstanceCS(int16_t op, bool* sameStart) {
  CSList first, second;
  GetOpInstCSLists(OpInstOf(op), 0, false, first, second);
  if (sameStart)
    *sameStart = (first.empty() && second.empty()) ||
                 (!first.empty() && !second.empty() && first.front() == second.front());
  return first.empty() ? int16_t(0) : first.front();
}

RemainingStockSwitches& GetRemainingStockSwitches() {
  static RemainingStockSwitches switches;
  return switches;
}

// Nothing here resets the counts, so a measurement has to clear them itself or take differences.
RemainingStockCounters& GetRemainingStockCounters() {
  static RemainingStockCounters counters;
  return counters;
}

// One rule for both names: machining the selection as it lies is what subtracting the earlier
// operations means.
bool ProcessUsesMatRemoved(int16_t process) { return UsesSelectionAsIs(process); }

// A process of status 0 answers false, which makes the caller use the tool radius at height.
bool ProcessUsesFullToolRadius(int16_t process) {
  if (GetProcessStatus(process) == 0) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return info.get(kUseFullToolRadius) != 0;
}

void CollectMatRemovedOps(int16_t cs, int16_t op, std::vector<int16_t>& list) {
  list.clear();
  // Without a status of 2 there is no process item to compare with, so no operation is left out on
  // that ground. With a known op, the other operations of its own process item are skipped because
  // they are not earlier work.
  const bool known = GetOpStatus(op) == 2;
  const int16_t id = known ? GetOpProcessID(op) : int16_t(-1);
  const int16_t item = known ? GetOpProcessItem(op) : int16_t(0);
  // The list comes out in ascending operation order, and op 0 or 1 gives an empty one.
  for (int16_t g = 1; g < op; ++g) {
    if (GetOpStatus(g) != 2) continue;
    if (known && GetOpProcessID(g) == id && GetOpProcessItem(g) == item) continue;
    if (GetOpMachineType(g) != 0 || OpUsesCylInterp(g) || OpPathHasIJK(g)) continue;
    bool sameStart = false;
    const int16_t gcs = FirstInstanceCS(g, &sameStart);
    if (!sameStart) continue;
    if (gcs != cs && !CSZAxesCoincide(gcs, cs)) continue;
    list.push_back(g);
  }
}

// With atHeight, a ball cutter of radius 5 at h = 2 grows the region by 4, since sqrt(25 - 9) = 4.
// The full radius would remove stock that the rounded tip leaves standing.
double OpCutRadius(int16_t op, bool atHeight, double h) {
  const int32_t tool = GetOpTool(op);
  double r = atHeight ? GetMTlRadAtVal(tool, std::max(h, 0.0)) : GetMTlRad(tool);
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.kind() == 0 || info.kind() == 2) r = std::max(0.0, r - 1.000001 * xAccuracy);
  return r;
}

// Q itself is not written: the answer goes to result, so the caller can drop a failed attempt and
// try again from the same Q.
bool SubtractOffsetRegion(CPathRgn& q, CPathRgn& g, double r, CPathRgn& result) {
  CPathRgn grown(g.direction(), g.z());
  CIndexStamper stamper;
  g.offset_to(grown, r, 0, nullptr, &stamper);
  // Both operands are put on one plane before the boolean; the cut normally lies lower than the
  // level it is subtracted from.
  if (grown.z() != q.z()) grown.set_z(q.z());
  RgnBoolOptions options;
  options.tolerance = 0.001 * xAccuracy;
  RgnBoolStatus status;
  result.reset(q.direction(), q.z());
  const RegionSubtractProc subtract = GetRemainingStockSwitches().subtract;
  (subtract ? subtract : &RgnSubtract)(status, q, grown, result, options);
  // Failed booleans are counted too, so a group that needs its second attempt adds two.
  ++GetRemainingStockCounters().subtractions;
  return status.error == 0;
}

void SubtractGroupOffset(CPathRgn& q, CPathRgn& g, double r) {
  RemainingStockCounters& counters = GetRemainingStockCounters();
  ++counters.groups;
  if (GetRemainingStockSwitches().boxTest) {
    // G grown by r reaches no farther than its box widened by r; the tolerance covers the
    // offset's own error.
    const CBox3d a = q.bbox();
    const CBox3d b = g.bbox();
    const double w = r + xAccuracy;
    // The comparisons are strict, so boxes that just touch still go to the boolean. With Q ending
    // at x = 100, G starting at x = 120 and r = 6, the widened box starts just below 114 and the
    // group is skipped; with r = 25 it starts below 95 and is subtracted.
    if (b.max.x + w < a.min.x || a.max.x < b.min.x - w || b.max.y + w < a.min.y || a.max.y < b.min.y - w) {
      ++counters.skipped;
      return;
    }
  }
  CPathRgn result;
  if (SubtractOffsetRegion(q, g, r, result)) {
    q.swap(result);
    return;
  }
  // A slightly different radius gives the boolean a different outline, which may avoid the
  // geometry it failed on. The result may leave a sliver one tolerance wide, which errs towards
  // more stock.
  ++counters.retried;
  const double smaller = std::max(0.0, r - xAccuracy);
  CPathRgn second;
  if (SubtractOffsetRegion(q, g, smaller, second)) {
    q.swap(second);
    return;
  }
  // Keeping Q shows more stock than is left, never less: the safe side for what comes next.
  ++counters.kept;
  KvLogInfo("remaining stock: a cut region at z %g grown by %g could not be subtracted; the stock is kept", q.z(), r);
}

void SubtractRegionGroups(CPathRgn& q, CPathRgn& r, double distance) {
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    // Islands are passed over here because they come along with the outer shape that extract_group
    // takes out. Q shrinks from group to group, so overlapping groups do no harm.
    if (!r.shapes()[size_t(i)].outer) continue;
    CPathRgn group;
    r.extract_group(i, group);
    if (group.shape_count() == 0) continue;
    SubtractGroupOffset(q, group, distance);
  }
}

uint16_t SubtractOpFromLevels(int16_t op, int16_t cs, bool atHeight, CRgnContainer** levels) {
  ProgressScope progress(1);
  if (!levels || !*levels) return 0;
  const int32_t m = GetOpPatternCount(op);
  const int16_t d = FirstInstanceCS(op, nullptr);
  OpCutRegions cuts(op);
  TempRgnSet result;
  if (RgnContainerIsEmpty(*levels)) {
    RgnContainerSwap(levels, &result.c);
    return 0;
  }
  const trMatrix* toCS = d != cs ? GetMatrixCSToCS(d, cs, true) : nullptr;
  const size_t n = (*levels)->regions.size();
  for (size_t i = 0; i < n; ++i) {
    CPathRgn* level = (*levels)->regions[i].get();
    if (!level) continue;
    progress->push(1.0 / double(n - i));
    // The work is done on a copy and collected in result, so a stop in the middle leaves the
    // caller's levels as they were.
    CPathRgn q(*level);
    const double z = level->z();
    TPt3d o{0, 0, z};
    if (d != cs) TransformPosCS(o, cs, d, true);
    // c is the height difference between the two systems at this level: a level at -5 in cs that
    // lies at -15 in the operation's CS gives c = 10.
    const double c = z - o.z;
    if (cuts.c) {
      for (auto& held : cuts.c->regions) {
        // A cut that ends above the level has not reached it and takes nothing from it. The small
        // allowance keeps a cut made at the level itself from being lost to rounding in the
        // transform.
        if (!held || held->z() > o.z + 0.02 * xAccuracy) continue;
        if (UserStopped()) return kRemainingStockUserStop;
        CPathRgn cut(*held);
        cut.mark_all();
        if (toCS) cut.transform(*toCS);
        cut.set_z(cut.z() + c);
        const double r = OpCutRadius(op, atHeight, z - cut.z());
        for (int32_t j = 0; j < m; ++j) {
          TPt3d offset;
          // When no pattern point is given for an instance, the cut is subtracted where it lies.
          if (GetOpPatternPoint(op, j, offset)) {
            trMatrix shift;
            TranslationMatrix(shift, offset);
            CPathRgn moved = cut.transformed_copy(shift);
            SubtractRegionGroups(q, moved, r);
          } else {
            SubtractRegionGroups(q, cut, r);
          }
        }
      }
    }
    // A level with no stock left is dropped, so the set may hold fewer regions than there were
    // depths; match them by z and not by index.
    if (q.shape_count() > 0) RgnContainerAdd(result.c, q);
    progress->pop();
  }
  // After the swap the old set belongs to result and is closed with it, while the caller owns the
  // new one.
  RgnContainerSwap(levels, &result.c);
  return 0;
}

uint16_t GetRemainingStockRegions(int16_t process, int16_t op, int16_t cs, int32_t kind,
                                  std::vector<double>& depths, CRgnContainer** levels) {
  ProgressScope progress(ProgressTitle(), 1);
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const double s = GetProcZStock(info);
  const bool shifted = std::fabs(s) > xAccuracy;
  // Sections and subtraction both run at the raised depths, and the finished set is lowered again
  // at the end. With an allowance of 0.5, depth -10 is computed at -9.5 and handed back at -10. An
  // allowance within the tolerance is ignored.
  std::vector<double> at = depths;
  if (shifted)
    for (double& z : at) z += s;
  if (!levels) {
    depths.clear();
    depths.shrink_to_fit();
    return 0;
  }
  // A set opened here passes to the caller, who has to close it.
  if (!*levels) OpenRgnPath(levels, 2, -1, 1, true);

  progress->push(0.25);
  const int16_t sections = GetStockSlices(cs, GetProcessTool(process), info, kind, at, **levels);
  progress->pop();

  uint16_t result = sections == kStockSlicesUserStop ? kRemainingStockUserStop : uint16_t(0);
  if (result == 0 && ProcessUsesMatRemoved(process)) {
    const bool atHeight = !ProcessUsesFullToolRadius(process);
    std::vector<int16_t> ops;
    CollectMatRemovedOps(cs, op, ops);
    const size_t n = ops.size();
    for (size_t i = 0; i < n && result == 0; ++i) {
      if (UserStopped()) {
        result = kRemainingStockUserStop;
        break;
      }
      // For four operations the fractions are 1/4, 1/3, 1/2 and 1, each one equal part of what is
      // still to do.
      progress->push(1.0 / double(n - i));
      result = SubtractOpFromLevels(ops[i], cs, atHeight, levels);
      progress->pop();
    }
  }
  if (shifted) {
    trMatrix down;
    TranslationMatrix(down, TPt3d{0, 0, -s});
    RgnContainerTransform(*levels, down);
  }
  depths.clear();
  depths.shrink_to_fit();
  return result;
}

uint16_t GetProcessRemainingStock(int16_t process, int16_t op, std::vector<double>& depths, CRgnContainer** levels) {
  // Passing 0 is harmless when nothing is subtracted, as the operation number is used only to
  // collect earlier operations.
  const int16_t made = ProcessUsesMatRemoved(process) ? op : int16_t(0);
  const int16_t cs = int16_t(GetProcessCSRecord(process).cs);
  const int32_t kind = GetProcessInfoSetting(process) == 0 ? 1 : 0;
  return GetRemainingStockRegions(process, made, cs, kind, depths, levels);
}

namespace {

// The pocket engine asks for one region: the levels, in depth order, are joined into it, taking
// the first level's direction and z. Its CS and flag are what the process itself gives (the
// caller reads the same CS record), so the wrapper's own are used.
int32_t SectionsOfProcess(int16_t process, int16_t op, int32_t /*cs*/, int32_t /*flag*/,
                          const std::vector<double>& heights, CPathRgn& regions) {
  TempRgnSet set;
  std::vector<double> depths = heights;
  const uint16_t status = GetProcessRemainingStock(process, op, depths, &set.c);
  if (status != 0) return status;
  bool first = true;
  for (auto& held : set.c->regions) {
    if (!held) continue;
    // The first region present sets direction and z; if there is none, regions is left as the
    // caller passed it.
    if (first) regions.reset(held->direction(), held->z());
    first = false;
    regions.append_region(*held);
  }
  return 0;
}

}  // namespace

// The contour hook speaks of merging, but what it gets removes the grown shapes of its second
// region from the first.
void InstallRemainingStockHooks() {
  GetContourEngineHooks().mergeFlaggedShapes = &SubtractRegionGroups;
  ProcessSectionHooks::Get().compute = &SectionsOfProcess;
}
