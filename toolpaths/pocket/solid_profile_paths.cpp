/*
 * Builds the part-side and stock-side profile paths of a solid pocket through installable hooks
 * and reads them back as region sets. The two stages run in a fixed order, each with its own
 * shared tolerance, and a failed part stage ends the build before the stock stage. The hooks live
 * in one process-wide table, which is looked up at each call. Paths, temporary sets and the silent
 * error setting are released by destructors, so early returns need no cleanup of their own.
 */
#include "toolpaths/pocket/solid_profile_paths.h"

#include "document/op_info.h"
#include "document/op_queries.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"

namespace {

constexpr OpInfoField<int32_t> kSolidOpt62{3432};
constexpr OpInfoField<double> kSolidValue1{3444};

// The modeller's error reports silent for one scope, the previous setting restored on every exit.
class SilentErrors {
 public:
  // The hook answers with the setting it replaced, and keeping that value lets scopes nest: an
  // inner scope restores silent, the outer one the original setting.
  SilentErrors() {
    const auto& h = SolidProfileHooks::Get().errorSilent;
    if (h) {
      previous_ = h(true);
      set_ = true;
    }
  }
  ~SilentErrors() {
    const auto& h = SolidProfileHooks::Get().errorSilent;
    // The setting is put back only if the constructor changed it; a hook installed in between is
    // not called with a value it never gave.
    if (set_ && h) h(previous_);
  }
  SilentErrors(const SilentErrors&) = delete;
  SilentErrors& operator=(const SilentErrors&) = delete;

 private:
  bool previous_ = false;
  bool set_ = false;
};

void SetSharedTolerance(double tolerance) {
  const auto& h = SolidProfileHooks::Get().setSharedTolerance;
  if (h) h(tolerance);
}

uint16_t ProfilePath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage, double offset, bool& flag,
                     const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies) {
  const auto& h = SolidProfileHooks::Get().buildProfilePath;
  return h ? h(info, tool, path, stage, offset, flag, faces, bodies) : kSolidProfileNothing;
}

uint16_t SectionPath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage,
                     const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies) {
  const auto& h = SolidProfileHooks::Get().buildSectionPath;
  return h ? h(info, tool, path, stage, faces, bodies) : kSolidProfileNothing;
}

// Every motion element of the stock side gets move class 4.
void MarkStockSide(CPath& stock) {
  // The stock stage may have produced nothing, so an unopened or empty path is left alone.
  if (stock.is_open() && stock.count() > 0) stock.set_nibble(0, 4, true);
}

// The regions a profile path holds (its moves and its region table) added to set; false when the
// path holds no readable table.
bool AddPathRegions(CPath& path, CRgnContainer* set) {
  if (!set || !path.is_open()) return false;
  const int32_t size = path.block_size(kPathRegionBlockId);
  Handle h = path.block(kPathRegionBlockId);
  // A Handle points to a pointer to the block, so both levels are tested before the bytes are
  // read.
  if (!h || !*h || size <= 0) return false;
  std::vector<RgnTableRecord> records;
  if (!DecodeRegionTable(reinterpret_cast<const uint8_t*>(*h), size_t(size), records)) return false;
  for (const RgnTableRecord& rec : records) {
    CPathRgn region(&path, rec.direction, rec.z);
    // The table holds only feature ranges; the moves themselves stay in path, which must therefore
    // be open while the regions are built.
    for (const RgnTableShape& s : rec.shapes) region.add_range(s.closed != 0, s.outer != 0, s.first, s.last);
    if (region.shape_count() > 0) RgnContainerAdd(set, region);
  }
  // True means the table could be read, even if it gave no region; callers that need one must look
  // at the set as well.
  return true;
}

// Two profile paths of their own, closed however the build ends.
struct ProfilePaths {
  CPath part, stock;
  ~ProfilePaths() {
    if (part.is_open()) part.close();
    if (stock.is_open()) stock.close();
  }
};

}  // namespace

SolidProfileHooks& SolidProfileHooks::Get() {
  // Created at the first call and shared from then on, so an installed hook stays in force until
  // it is replaced.
  static SolidProfileHooks hooks;
  return hooks;
}

uint16_t BuildPocketSolidPaths(trOpInfo& info, int32_t tool, CPath& part, CPath& stock, bool& flag,
                               const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies) {
  ProgressScope progress(1);
  SilentErrors silent;
  progress->push(0.75);
  SetSharedTolerance(GetOpInfoTolerance(info));
  const uint16_t first = ProfilePath(info, tool, part, 0, info.get(kSolidValue1), flag, faces, bodies);
  progress->pop();
  if (first != 0) return first;
  progress->push(0.1);
  // The stock stage runs with a shared tolerance of 0; the part stage's value would otherwise
  // still be in force.
  SetSharedTolerance(0);
  const uint16_t second = ProfilePath(info, tool, stock, 1, info.GetKindParamA(), flag, faces, bodies);
  progress->pop();
  if (second != 0 && second != kSolidProfileNothing) return second;
  MarkStockSide(stock);
  return 0;
}

uint16_t BuildPocketSolidPathsQuiet(trOpInfo& info, int32_t tool, CPath& part, CPath& stock,
                                    const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies) {
  // This changes the caller's record, which is why info is not const here.
  info.set(kSolidOpt62, int32_t(0));
  const uint16_t first = SectionPath(info, tool, part, 0, faces, bodies);
  if (first != 0) return first;
  const uint16_t second = SectionPath(info, tool, stock, 1, faces, bodies);
  if (second == kSolidProfileFailed || second == kSolidProfileStopped) return second;
  MarkStockSide(stock);
  return 0;
}

int32_t PocketRegionsFromSolidPaths(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                                    std::vector<double>& levels) {
  // BuildPocketSolidPaths takes a record it may change, so it is given a copy.
  trOpInfo work = info;
  ProfilePaths paths;
  bool madeSheets = false;
  const uint16_t status = BuildPocketSolidPaths(work, tool, paths.part, paths.stock, madeSheets, {}, {});
  if (status != 0) return status;
  // Read into sets of our own first, so that the caller's stay as they were when the part side
  // gave nothing.
  CRgnContainer* partSet = nullptr;
  CRgnContainer* extraSet = nullptr;
  OpenRgnPath(&partSet, 2, -1, 1, true);
  OpenRgnPath(&extraSet, 2, -1, 1, true);
  // Holds references to the two pointers and is declared after paths, so the sets are closed
  // before the profile paths they were read from.
  struct Close {
    CRgnContainer*& a;
    CRgnContainer*& b;
    ~Close() {
      CloseRgnPath(&a);
      CloseRgnPath(&b);
    }
  } close{partSet, extraSet};
  if (!AddPathRegions(paths.part, partSet) || partSet->regions.empty()) return kSolidProfileNothing;
  // The result is ignored because a pocket without stock-side regions is valid; extra then
  // receives nothing.
  AddPathRegions(paths.stock, extraSet);
  levels.clear();
  for (const auto& r : partSet->regions) {
    if (part) RgnContainerAdd(part, *r);
    // One height per region, in step with the set: two regions at height -5 give two entries of
    // -5.
    levels.push_back(r->z());
  }
  if (extra)
    for (const auto& r : extraSet->regions) RgnContainerAdd(extra, *r);
  return 0;
}
