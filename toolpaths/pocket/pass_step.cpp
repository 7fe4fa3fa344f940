/*
 * Runs the pass building for one level: regions are prepared into offset levels, passes are built
 * from them, and the new records go to the end of the caller's list. The flat variant also trims,
 * stamps, orders and links the new records, while the slice variant works from a region source and
 * brackets the building with entry shapes. Records already in the list mark the previous batch, so
 * their number is taken before any are added. The silent variants run the same steps with the
 * modeller's progress switched off.
 */
#include "toolpaths/pocket/pass_step.h"

#include "solids/bi/body_interface.h"

#include <set>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/util.h"
#include "services/progress.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_generation.h"
#include "toolpaths/pocket/pass_drivers.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/trim_settings_report.h"
#include "toolpaths/solidsupport/level_fill.h"

namespace {

constexpr int16_t kPocketTexts = 12;
constexpr int16_t kGeneratingLevels = 5;
constexpr int16_t kBuildingPasses = 6;

CUtString PocketText(int16_t item) {
  Str255 text{};
  // A Pascal string holds a length byte and up to 255 characters, so 256 bytes are enough for the
  // C string and its terminator.
  GetIndString(text, kPocketTexts, item);
  char c[256];
  p2cstrcpy(c, text);
  return CUtString(c);
}

bool IsMillPocket(const trOpInfo& info) { return info.machineType() == 0 && info.kind() == 2; }
bool AdvancedFlag(const trOpInfo& info) { return info.get(OpInfoCut::kAdvancedOffsetTrim) != 0; }

// Restores the modeller's progress setting on every way out.
class SilentProgress {
 public:
  // The previous setting is kept rather than assumed, so nested scopes unwind correctly.
  SilentProgress() : old_(BiProgressSilent(1)) {}
  ~SilentProgress() { BiProgressSilent(old_); }
  SilentProgress(const SilentProgress&) = delete;
  SilentProgress& operator=(const SilentProgress&) = delete;

 private:
  int32_t old_;
};

}  // namespace

ProgressLevels::~ProgressLevels() {
  // The depth test stops the loop when levels were already popped elsewhere, so the scope takes
  // off at most count_ levels and does not pop an empty stack.
  for (int32_t i = 0; i < count_ && progress_.depth() > 0; ++i) progress_.pop();
}

// Walks back from the end while the batch number stays the same. For batches 1, 1, 2, 2, 2 the
// result is 2; a list of one record or none gives 0.
int32_t LastBatchStart(const trPassList& list) {
  if (list.size() < 2) return 0;
  const int32_t batch = list.back().batch;
  int32_t m = int32_t(list.size()) - 1;
  while (m > 0 && list[size_t(m - 1)].batch == batch) --m;
  return m;
}

// Gives the offset regions of every group that contains a piece wall class 2, so that the pass
// building treats them alike. The groups are gathered over all levels first, since a piece on one
// level affects its group on the others. Level 0, the input boundary, is left alone.
void ReclassPieceGroups(trPockShapes& set) {
  std::set<int32_t> groups;
  for (int32_t i = 0; i < set.count(); ++i)
    if (set.valid_shape(i) && set.shape(i).piece) groups.insert(GetRegionGroup(i, set.shapes));
  if (groups.empty()) return;
  for (int32_t l = int32_t(set.levels.size()) - 1; l >= 1; --l) {
    const trLevShapes& level = set.levels[size_t(l)];
    for (int32_t i = level.first; i <= level.last; ++i) {
      if (!set.valid_shape(i)) continue;
      trShape& s = set.shape(i);
      if (s.region_method != 0 || (s.wall_class != 1 && s.wall_class != 3)) continue;
      if (!groups.count(GetRegionGroup(i, set.shapes))) continue;
      const int32_t k = s.wall_class;
      s.wall_class = 2;
      // On level 1 a region of class 1 keeps its class but counts as done, while one of class 3
      // becomes 2. From level 2 on both become 2.
      if (l == 1 && k != 3) {
        s.wall_class = 1;
        s.done = 1;
      }
    }
  }
}

void FillLevelPasses(trPockShapes& set, double r, double s, int16_t process, const trOpInfo& info, int32_t setting,
                     trPassList& list, bool /*h*/) {
  // The builders work on a copy, so the caller's info stays unchanged.
  trOpInfo copy = info;
  if (!IsAdvancedPocketInfo(info)) {
    // With no level beyond the boundary, the first index equals the region count, which leaves no
    // region to start from.
    const int32_t first = set.levels.size() > 1 ? set.levels[1].first : set.count();
    FillPocketLevel(first, set.shapes, set, copy, list, GetProcessTool(process));
    return;
  }
  BuildAdvancedLevelPasses(set, process, r, s, copy, list, setting);
}

// Returns false, with the list untouched, when creation was aborted or the preparation gave no
// level beyond the boundary; kept is not written then either.
bool RunPocketPassStep(const trShapeList& regions, CPath& level_path, double r, double s, double v, int16_t process,
                       const trOpInfo& info, int32_t f1, const std::shared_ptr<CProcGeo>& geometry, int32_t f2,
                       int32_t f3, trPassList& list, trPockShapes* kept) {
  ProgressScope progress(1);
  CPath boundary;  // the untouched boundary the trim steps read
  boundary.open(2, -1);
  // Copied before the set takes level_path, because set.path shares its state with level_path and
  // features added to the one appear in the other.
  level_path.copy_to(boundary);
  trPockShapes set;
  set.path = level_path;
  CopyShapeList(regions, set.shapes);

  bool h = false;
  const bool advanced = AdvancedFlag(info);
  if (advanced) {
    bool material = false;
    for (const trShapePtr& p : set.shapes) material = material || (p && p->wall_class == 1);
    const bool a = AllRegionsOffset(set.shapes, info) && material;
    AssignRegionMethods(info, set.shapes, a);
    ReportOffsetTrimSettings(info);
    // The call stands first so that it runs even when a is already true; swapping the operands
    // would skip it.
    h = TrimNextToFewestOffsets(set.shapes) || a;
  }

  const int32_t setting = GetProcessInfoSetting(process);
  progress->title(PocketText(kGeneratingLevels));
  progress->push(0.5);
  progress->pop();

  std::shared_ptr<CTrimmer> trimmer;
  PrepareRegionSet2D(set, r, s, v, process, info, trimmer, setting, f1, f2, f3 != 0, h);
  if (IsOpCreationAborted() || set.levels.size() <= 1) {
    boundary.close();
    return false;
  }

  const bool advanced_pocket = IsAdvancedPocketInfo(info);
  if (advanced_pocket && !h) ReclassPieceGroups(set);

  progress->title(PocketText(kBuildingPasses));
  // Both positions must be read before the passes are built: n is where the new records will
  // start, m where the batch before them starts. With batches 1, 1, 2 in the list, m is 2 and n is
  // 3.
  const int32_t n = int32_t(list.size());
  const int32_t m = LastBatchStart(list);
  FillLevelPasses(set, r, s, process, info, setting, list, h);

  if (IsMillPocket(info) && advanced) {
    // The trim steps below need the original wall classes. With h set the re-classing did not take
    // place, and neither step is run.
    if (!h) {
      // The re-classing was for the pass building only.
      for (size_t i = 0; i < regions.size() && i < set.shapes.size(); ++i)
        if (regions[i] && set.shapes[i]) set.shapes[i]->wall_class = regions[i]->wall_class;
      ReverseStockApproachPasses(set, regions, boundary, n, list, s, process, info, setting);
      RegenerateTrimPasses(n, list, set, regions, boundary, r, s, info, process, setting, f1);
    }
  } else if (!IsMillPocket(info) && advanced && !h) {
    RegenerateTrimPasses(n, list, set, regions, boundary, r, s, info, process, setting, f1);
  }

  StampPassRecords(n, list, process, info, geometry, set);
  if (!list.empty()) {
    OrderPassRecordsWithStockGroups(list, n, 0, set);
    LinkOverlappingPassRecords(list, m, n);
  }
  // Handed over last, so the caller gets the set as the trimming and ordering left it.
  if (kept) *kept = set;
  boundary.close();
  return true;
}

bool RunPocketPassStepSilent(CPath& level_path, const trShapeList& regions, double s, double v, trPassList& list,
                             int16_t process, const trOpInfo& info, int32_t f3) {
  SilentProgress silent;
  return RunPocketPassStep(regions, level_path, 0, s, v, process, info, 0, nullptr, 1, f3, list);
}

bool RunSlicePassStep(PocketRegionSource& source, int16_t process, const trOpInfo& info, int32_t f2,
                      trPockShapes& set, trPassList& list) {
  ProgressScope progress(1);
  progress->title(PocketText(kGeneratingLevels));
  progress->push(0.5);
  {
    // The inner block ends the progress level as soon as the preparation is over, before the title
    // changes.
    ProgressLevels pop(*progress, 1);
    if (IsAdvancedPocketInfo(info))
      PrepareRegionSet3D(source, set, process, info, f2 != 0 && GetOneOpPerShapeSwitch());
  }
  if (IsOpCreationAborted()) return false;
  // A set without offset levels adds no records but still counts as success; only an abort gives
  // false.
  if (set.levels.size() >= 2) {
    progress->title(PocketText(kBuildingPasses));
    const int32_t setting = GetProcessInfoSetting(process);
    // Both ends are inclusive: level 0 running from 0 to 2 gives 3 regions.
    const int32_t count = set.levels[0].last - set.levels[0].first + 1;
    BuildEntryShapes(info, count, set.shapes, set.path, 0, 0, setting);
    FillLevelPasses(set, 0, 0, process, info, setting, list, false);
    // The entry shapes outlive the call that builds them, so they are cleared once the passes are
    // made and do not carry over to the next slice.
    ClearEntryShapes();
  }
  return true;
}

bool RunSlicePassStepSilent(PocketRegionSource& source, trPassList& list, int16_t process, const trOpInfo& info,
                            int32_t f2) {
  SilentProgress silent;
  trPockShapes set;
  set.open_path();
  const bool done = RunSlicePassStep(source, process, info, f2, set, list);
  set.clear();
  return done;
}
