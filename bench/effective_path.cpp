// Effective toolpath timings: an operation with a 1,000,000-element toolpath and 500 utility
// tools spread along it, built with every kind of tool (GetOpPathWithUTools) and, for
// comparison, the stored path copied plainly; then utility tools rebuilt from a toolpath that
// holds 10,000 control features. Elements per second of each, and the ratio of the first two.
//   bench_effective_path [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/op_utools.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/effective/utool_path.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_rebuild.h"

#include <cstdio>
#include <cstring>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_effective_path";
// With 500 tools over 1,000,000 elements, one utility tool falls on each 2,000th element.
constexpr int32_t kElements = 1000000;
constexpr int32_t kTools = 500;
constexpr int32_t kControls = 10000;

// The qualified call names the base class's set_end explicitly, so no version declared in CFeature
// is chosen instead.
CFeature Line(double x0, double x1, double y) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({x0, y, 0});
  f.trFeature::set_end({x1, y, 0});
  return f;
}

void MakeOpWithPath(int16_t op, int32_t elements, int32_t controlEvery) {
  if (!NewOp(op)) bench::Fail(kProgram, "making an operation");
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  SetOpStatus(op, 2);
  SetOpInfo(op, info);
  SetOpTool(op, 1);
  CPath p;
  if (!p.open_ex(0, GetOpDataIndex(op), false, 1, 0)) bench::Fail(kProgram, "opening a toolpath");
  for (int32_t i = 0; i < elements; ++i) {
    // The test for a positive interval must come first, since the remainder by zero is undefined.
    if (controlEvery > 0 && i % controlEvery == 0) {
      CFeature c;
      MakeCToolFeature(UserFeedCT, TPt3d{0, 0, 0}, c);
      const double feed = 10.0 + (i / controlEvery) % 7;
      // The feed is written as raw bytes at offset 42 of the feature, so this depends on the
      // layout of CFeature. memcpy is needed because that offset is not a multiple of eight.
      std::memcpy(reinterpret_cast<uint8_t*>(&c) + 42, &feed, 8);
      p.append(c);
    }
    p.append(Line(i * 0.001, (i + 1) * 0.001, (i / 1000) * 0.01));
  }
  p.commit();
  p.close();
}

void Report(const char* what, double s, int64_t elements) {
  std::printf("%-44s %10.3f ms   %14.0f elements/s\n", what, s * 1e3, s > 0 ? elements / s : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-effective-path", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  if (!LoadOpList()) bench::Fail(kProgram, "loading the operation table");
  InstallOpAccessHooks();
  InstallUToolServices();
  InstallEffectivePathServices();

  MakeOpWithPath(1, kElements, 0);
  for (int32_t i = 0; i < kTools; ++i) {
    // Feature numbers here start at 1: tool 0 goes to 1, tool 3 to 6,001, the last to 998,001. The
    // product is taken in 64 bits so that larger constants do not overflow it.
    const int32_t feature = int32_t(int64_t(i) * kElements / kTools) + 1;
    const int32_t kind = i % 8 == 4 ? kUDwell : i % 8;  // every kind but compensation
    AddOpUTool(1, kind, kind == kUFeedRate ? 0 : 0, feature, 0.5, 12.0 + i, 1, "N");
  }

  auto t0 = Clock::now();
  CPath effective = GetOpPathWithUTools(1, true, false, nullptr);
  auto t1 = Clock::now();
  // The count is read after the clock has stopped and before the path is closed.
  const int32_t effectiveCount = effective.count();
  effective.close();
  CPath stored;
  OpenStoredPathIfAny(stored, GetOpDataIndex(1), 0);
  CPath copy;
  // The target is opened with the stored path's type, and before t2, so the plain timing covers
  // the copying alone.
  copy.open_ex(2, -1, true, 1, stored.type());
  auto t2 = Clock::now();
  stored.copy_to(copy);
  auto t3 = Clock::now();
  const int32_t copyCount = copy.count();
  copy.close();
  stored.close();
  const double merged = Seconds(t0, t1), plain = Seconds(t2, t3);
  std::printf("toolpath of %d elements with %d utility tools: %d effective elements\n", kElements,
              kTools, effectiveCount);
  Report("effective toolpath (GetOpPathWithUTools)", merged, effectiveCount);
  Report("stored path copied plainly", plain, copyCount);
  // Each rate uses its own element count, because the two paths may differ in length. A ratio of 2
  // means the plain copy handles twice as many elements per second.
  std::printf("%-44s %10.2f\n", "ratio (plain copy rate / effective rate)",
              merged > 0 && plain > 0 ? (copyCount / plain) / (effectiveCount / merged) : 0.0);

  // This gives 100,000 lines and 10,000 controls, 110,000 elements in all, which is the kControls
  // * 11 reported below.
  MakeOpWithPath(2, kControls * 10, 10);
  auto t4 = Clock::now();
  RebuildOpUTools(2, true);
  auto t5 = Clock::now();
  std::printf("toolpath of %d elements with %d control features: %d utility tools made\n",
              kControls * 11, kControls, GetToolSetByIndex(2) ? GetToolSetByIndex(2)->CountTools() : 0);
  Report("utility tools rebuilt (RebuildOpUTools)", Seconds(t4, t5), int64_t(kControls) * 11);

  DeleteAllUTools();
  DisposeOpList();
  ResetPathTables();
  CloseResFile(refnums.docRefNum);
  refnums.docRefNum = -1;
  if (removeDir) {
    // With an error code, remove_all reports a failed removal there instead of throwing at the end
    // of a finished run.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
