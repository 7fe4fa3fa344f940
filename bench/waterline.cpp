// The waterline part regions of an OpenCASCADE part of about 100,000 triangles at 50 levels, cut
// by the drop-cutter module of the program folder (WaterlineRegionsOfModel, run type 2): a
// millimetre block of 100 x 100 x 20 with a dome of radius 30 on it, tessellated to 0.0025, a flat
// end mill of radius 3, scan lines at the spacing of a 0.01 cut tolerance, levels from 29.7 down
// to 0.3 every 0.6. Each timed step runs `repeats` times (thread CPU time, and the instructions
// retired in user space where the kernel lets a process count its own); best and median are
// printed. The scan lines and the crossings of their profiles with the levels are counted in a
// run of the same steps outside the timing (whose cutting and crossing times are printed too),
// and give scan lines, crossings and levels per second of the whole computation. Then
// OpenCASCADE sections the same solid at the same 50 heights (BRepAlgoAPI_Section, through the
// modeller module's bench entry) as the scale of a plain modeller section: its time per level
// beside ours, and the ratio.
//   bench_waterline [repeats]   (3 unless given)
#include <dlfcn.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dome_block_part.h"
#include "geometry/coord_systems.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/waterline_loops.h"
#include "toolpaths/solidsupport/waterline_regions.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

namespace {

constexpr double kHalf = 50, kBottom = -20, kDome = 30, kRadius = 3;
constexpr double kTessTol = 0.0025, kCutTol = 0.01;
constexpr int kLevels = 50;

// Instructions retired in user space by this thread; -1 where the kernel does not allow it.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr a;
    std::memset(&a, 0, sizeof a);
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.disabled = 1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    fd_ = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  void Start() {
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  double Stop() {
    if (fd_ < 0) return -1;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    long long n = 0;
    return read(fd_, &n, sizeof n) == sizeof n ? double(n) : -1;
  }

 private:
  int fd_ = -1;
};

struct Sample {
  double seconds, instructions;
};

// Best and median of the repeats.
void Report(const char* what, std::vector<Sample> s) {
  std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
  const Sample& med = s[s.size() / 2];
  std::printf("%s: best %.3f s, median %.3f s", what, s.front().seconds, med.seconds);
  if (med.instructions >= 0)
    std::printf(", instructions best %.4g, median %.4g", s.front().instructions, med.instructions);
  else
    std::printf(", instructions not countable here");
  std::printf(" (%zu runs)\n", s.size());
}

double Median(std::vector<Sample> s) {
  std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
  return s[s.size() / 2].seconds;
}

int Fail(const char* what, int code) {
  std::printf("bench_waterline: %s (%d)\n", what, code);
  return 1;
}

size_t TriangleCount(TessellationSet& set) {
  size_t n = 0;
  for (int32_t f = 0; f < set.count(); ++f)
    for (SBiTesselEntry* e = set[f]; e; e = e->next)
      if (e->kind == 1 || e->kind == 2) n += size_t(static_cast<const SBiEntryPoints*>(e->payload)->triangleCount);
  return n;
}

// The scan lines of both families and the crossings of their profiles with every level: the
// steps of the timed run, repeated here outside the timing to count them.
// Also the thread CPU seconds of its cutting and of its profiles and crossings.
int16_t CountScans(SurfaceParams& params, const SurfaceModel& model, TessellationSet& tessel, const ZLevelList& levels,
                   long& lines, long& crossings, double& cutSeconds, double& crossSeconds) {
  lines = crossings = 0;
  const double t0 = bench::ThreadCpuSeconds();
  params.extendByBox = 0;
  OffsetSurfaceFaces(params, model, tessel);
  if (InitCutBuffers() != 0) return kWaterlineNoMemory;
  VSPathSet sets[2];
  const double angle = params.cutAngle;
  int16_t r = 0;
  for (int f = 0; f < 2 && r == 0; ++f) {
    InitVSPathSet(&sets[f], 1, kCutTol, model.partList.count);
    params.cutAngle = angle + 90 * f;
    VSPlaneList planes;
    PlanCutPlanes(params, model, planes, tessel);
    r = RunCutPlanes(params, model, &sets[f], tessel, planes, 0, 0, nullptr, nullptr, nullptr);
    InsetEndScanLines(sets[f], params.passSpacing, f);
  }
  params.cutAngle = angle;
  FreeCutBuffers();
  const double t1 = bench::ThreadCpuSeconds();
  cutSeconds = t1 - t0;
  if (r == 0) {
    lines = sets[0].count + sets[1].count;
    TArray<LevelCrossings> level;
    TArrayResize(level, levels.count, true);
    for (int32_t k = 0; k < levels.count; ++k) level[k].Init(sets[0].count, sets[1].count);
    TaggedPointList profile;
    for (int f = 0; f < 2 && r == 0; ++f)
      for (int32_t i = 0; i < sets[f].count && r == 0; ++i) {
        const VSPlanePath& cut = *sets[f].passes[i];
        r = ScanLineProfile(cut, profile, params.cornerRadius, false, 2);
        if (r == 0)
          r = ProfileCrossings(profile, f + 1, i, cut.planePoint[0], cut.planePoint[1], cut.lineDirection[0],
                               cut.lineDirection[1], levels, 0, levels.count, level);
      }
    for (int32_t k = 0; k < levels.count; ++k) crossings += level[k].crossings.count;
  }
  crossSeconds = bench::ThreadCpuSeconds() - t1;
  FreeVSPathSet(&sets[0]);
  FreeVSPathSet(&sets[1]);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  BiFreeLibrary();
  if (int e = BiLoadLibrary(KV_BI_MODULE)) return Fail("the OpenCASCADE module does not load", e);
  if (int e = BiLibraryInit()) return Fail("the modeller does not start", e);
  if (int e = BiDatabaseNew()) return Fail("no modeller database", e);
  BiErrorSilent(1);
  ResetPathTables();
  SetPartUnits(false);
  SetCurOpCS(0);
  if (!LoadToolpathCoreIn(KV_PROGRAM_FOLDER)) return Fail("the drop-cutter module does not load", 0);
  SetToolpathCoreLoaded(true);
  InstallToolpathCoreHooks();

  // The modeller works in metres.
  const double m = 0.001;
  const CBiId part = MakeDomeBlock(kHalf, kBottom, kDome);
  if (uint64_t(part) == 0) return Fail("the part cannot be built", 0);
  SurfaceModel model;
  AddBodyFacesToModel(part, kRadius, model);
  SurfaceParams& params = CurrentSurfaceParams();
  InitVSJob(params);
  params.toolShape = 2;  // flat end mill
  params.toolRadius = kRadius;
  params.cornerRadius = 0;
  params.passSpacing = WaterlineSpacing(kRadius, kCutTol);
  params.cutAngle = 0;
  params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = kTessTol;
  params.mode = 5;
  params.limitToBox = 0;
  SetParamsBoxToModel(model, params, 1);
  SetPathTolerance(kCutTol);
  SetGapTolerance(kCutTol);
  SetSurfaceMode(5);
  SetShowPasses(0);
  SetClearanceZ(60);

  const double t0 = bench::ThreadCpuSeconds();
  TessellationSet tessel(model.partList.count);
  if (int e = TesselateSurfaceFaces(params, model, tessel, m, 1 / m, 0.9, false, nullptr, nullptr, nullptr))
    return Fail("tessellation failed", e);
  std::printf("part: %zu triangles over %d faces, tessellated in %.3f s; scan spacing %.4f\n", TriangleCount(tessel),
              model.partList.count, bench::ThreadCpuSeconds() - t0, params.passSpacing);

  ZLevelList levels;
  std::vector<double> zs;
  for (int k = 0; k < kLevels; ++k) {
    const ZLevel l{29.7 - 0.6 * k, 0, 0};
    TArrayAppend(levels, 1, &l);
    zs.push_back(l.z);
  }

  InstructionCounter counter;
  std::vector<Sample> ours;
  long loops = 0, vertices = 0;
  for (int r = 0; r < repeats; ++r) {
    CRgnContainer* regions = nullptr;
    OpenRgnPath(&regions, 2, -1, 1, true);
    const double a = bench::ThreadCpuSeconds();
    counter.Start();
    const int16_t e = WaterlineRegionsOfModel(*regions, params, model, levels, false, false, 2, tessel, 1, kCutTol);
    const double instructions = counter.Stop();
    const double b = bench::ThreadCpuSeconds();
    if (e != 0) return Fail("the waterline failed", e);
    ours.push_back({b - a, instructions});
    loops = vertices = 0;
    for (const auto& region : regions->regions)
      for (const CPathShape& s : region->shapes()) {
        ++loops;
        vertices += s.last - s.first + 1;
      }
    if (r == 0)
      std::printf("regions: %d levels with loops, %ld loops, %ld elements\n", RgnContainerCount(regions), loops,
                  vertices);
    CloseRgnPath(&regions);
  }
  Report("waterline regions, 50 levels", ours);

  long lines = 0, crossings = 0;
  double cutSeconds = 0, crossSeconds = 0;
  if (int e = CountScans(params, model, tessel, levels, lines, crossings, cutSeconds, crossSeconds))
    return Fail("the counting run failed", e);
  const double t = Median(ours);
  std::printf("scan lines %ld, crossings %ld; counting run: offsets and cuts %.3f s, profiles and crossings %.3f s\n",
              lines, crossings, cutSeconds, crossSeconds);
  std::printf("rates: %.1f scan lines/s, %.0f crossings/s, %.2f levels/s; %.2f ms per level\n", lines / t,
              crossings / t, kLevels / t, 1e3 * t / kLevels);

  // OpenCASCADE's section of the same solid at the same heights (metres).
  void* module = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  using SectionProc = double (*)(double, double, double, const double*, int, long*);
  auto section = module ? reinterpret_cast<SectionProc>(dlsym(module, "BiBenchSectionBlockDome")) : nullptr;
  if (!section) {
    std::printf("reference: skipped, the module has no BiBenchSectionBlockDome\n");
  } else {
    std::vector<double> zm;
    for (double z : zs) zm.push_back(z * m);
    std::vector<Sample> occ;
    long edges = 0;
    for (int r = 0; r < repeats; ++r) {
      // The entry builds the solid before it sections: a call without levels counts the build
      // alone, which comes off the instructions (its seconds leave the build out already).
      counter.Start();
      if (section(kHalf * m, kBottom * m, kDome * m, zm.data(), 0, nullptr) < 0)
        return Fail("the reference solid failed", 0);
      const double build = counter.Stop();
      counter.Start();
      const double s = section(kHalf * m, kBottom * m, kDome * m, zm.data(), int(zm.size()), &edges);
      const double instructions = counter.Stop();
      if (s < 0) return Fail("the reference section failed", 0);
      occ.push_back({s, instructions >= 0 && build >= 0 ? instructions - build : -1});
    }
    Report("OpenCASCADE sections, 50 levels", occ);
    const double o = Median(occ);
    std::printf("reference: %ld section edges; per level %.3f ms (OpenCASCADE) vs %.3f ms (waterline regions), ratio %.2f\n",
                edges, 1e3 * o / kLevels, 1e3 * t / kLevels, t / o);
  }
  if (module) dlclose(module);

  tessel.Release();
  UnloadToolpathCore();
  SetToolpathCoreLoaded(false);
  BiDatabaseClose();
  BiFreeLibrary();
  return 0;
}
