// Our advanced 3-D engine's raster strategy ("SurfMill3.so") run as the program runs it: the
// engine loaded from its folder by the host's module loader (command 0), the batch of one
// operation started as the program starts it (the numbering maps, command 3, the inputs
// registered under the operation, command 5), the task handed to our task manager
// ("ProcessBook.so", loaded by the task-manager bridge), which runs the task's stages on this
// thread; stage 0 names the task (command 1), stage 1 makes the host's managers and sends
// command 16 through the host's bridge, stage 2 reads the streamed moves back into the
// operation's stored toolpath (a millimetre part), stage 3 keeps the compatible operations. The
// part is the hills z = 5 sin(x/8) cos(y/8) over 100 x 100 mm on a 317 x 317 grid (199,712
// triangles), written as the part's STL file where request 27 asks for it (this scratch part has no
// solids), the tool and stock top answered likewise; the containment rectangle (5, 5)-(95, 95) with
// two rectangular islands is handed over by the host's boundary manager (request 28); everything
// else (progress to the task manager, the streams, the status) is the host's. Cutters: a ball and a
// bull nose of diameter 6 (corner radius 1) at the default stepover (0.6 mm). Per cutter: passes,
// cutter-location points and moves of the stored toolpath, points and moves per second of the
// cutting, and the time of each stage of the task (stage 0 naming, stage 1 split into the inputs
// handed over, the engine's cutting and the host's stream writing, stage 2 the read-back into the
// stored toolpath, stage 3), with a digest of the stored moves' end points (equal digests: the same
// toolpath point for point); then the cutter dropped by the brute-force drop at 2,000 of the stored
// cutting points and the largest height difference (0 expected: every point is an exact drop). The
// machine's load averages are printed before and after. Last, per cutter, the engine's raster
// cutting called directly on the same mesh and containment, on one thread and on all cores.
//   bench_adv3d_raster [folder]   (default: a new folder under /tmp, removed at the end)
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/processes/task_manager.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/adv3d/engine/adv3d_raster.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace {

using namespace SurfEngine;

constexpr int kGrid = 317;

DropMesh Hills() {
  DropMesh m;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // Float coordinates, as the STL file holds them.
      const float x = float(100.0 * i / (kGrid - 1)), y = float(100.0 * j / (kGrid - 1));
      m.vertices.push_back({x, y, double(float(5 * std::sin(x / 8.0) * std::cos(y / 8.0)))});
    }
  for (int j = 0; j + 1 < kGrid; ++j)
    for (int i = 0; i + 1 < kGrid; ++i) {
      const uint32_t a = uint32_t(j * kGrid + i), b = a + 1, c = a + uint32_t(kGrid), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
      m.faces.insert(m.faces.end(), {0, 0});
    }
  return m;
}

bool WriteStl(const std::string& path, const DropMesh& m) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  char header[80] = "hills";
  std::fwrite(header, 1, 80, f);
  const uint32_t n = uint32_t(m.TriangleCount());
  std::fwrite(&n, 4, 1, f);
  for (uint32_t t = 0; t < n; ++t) {
    float rec[12] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
      const TPt3d& p = m.vertices[m.indices[3 * t + k]];
      rec[3 + 3 * k] = float(p.x), rec[4 + 3 * k] = float(p.y), rec[5 + 3 * k] = float(p.z);
    }
    std::fwrite(rec, 4, 12, f);
    const uint16_t attr = 0;
    std::fwrite(&attr, 2, 1, f);
  }
  return std::fclose(f) == 0;
}

std::string Rect(int n, double x0, double y0, double x1, double y1) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "  entity ekBoundary%d = Create2DBoundary(\n [r: %f, %f, %f, %f, %f, %f, %f, %f, "
                "%f, %f],\n [i: 0, 1, 2, 3, 4],\n true);\n",
                n, x0, y0, x1, y0, x1, y1, x0, y1, x0, y0);
  return buf;
}

constexpr const char* kProgram = "bench_adv3d_raster";
constexpr int16_t kOp = 1;

// What the bench answers in place of a part with solids and tools, and the clocks of the run.
struct Bench {
  const DropMesh* mesh = nullptr;
  double corner = 3;
  int passes = 0;
  double inputSeconds = 0, streamSeconds = 0;
  double stageSeconds[4] = {};
  double cuttingSeconds = 0;
  int32_t answer = 0;
};
Bench gBench;

// Requests 27, 29 and 31 answered by the bench; the rest, request 28 included, by the host.
int32_t Callback(uint32_t request, void* record, void* context) {
  const auto t0 = bench::Clock::now();
  switch (request) {
    case kAdv3DToolData: {
      if (!record) return 0;
      auto* t = static_cast<Adv3DToolRequest*>(record);
      t->tool.cuttingDiameter = t->tool.tipDiameter = 6;
      t->tool.cornerRad = gBench.corner;
      return 1;
    }
    case kAdv3DStockZ:
      if (!record) return 0;
      static_cast<Adv3DStockZRecord*>(record)->top = 6;
      return 1;
    case kAdv3DStlExport: {
      if (!record) return 0;
      auto* r = static_cast<Adv3DStlRecord*>(record);
      const int32_t answer =
          WriteStl(std::string(r->path[0], strnlen(r->path[0], kAdv3DNameMax)), *gBench.mesh) ? 1 : 0;
      gBench.inputSeconds += bench::Seconds(t0, bench::Clock::now());
      return answer;
    }
    default:
      break;
  }
  const int32_t answer = Adv3DHostCallback(request, record, context);
  const double spent = bench::Seconds(t0, bench::Clock::now());
  if (request == kAdv3DBoundaryFiles) gBench.inputSeconds += spent;
  else if (request >= kAdv3DToolpathStart && request <= kAdv3DToolpathEnd) gBench.streamSeconds += spent;
  if (request == kAdv3DProgress) ++gBench.passes;
  return answer;
}

// Stage 1 as the host runs it (its managers, command 16), with the bench's callback in place of
// the host's; the other stages are the host's own.
uint8_t TaskCallback(int32_t stage, TaskManagerEvent* record, int64_t a, int64_t b) {
  const auto t0 = bench::Clock::now();
  uint8_t answer = 1;
  if (stage == 1 && record) {
    std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output;
    std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths;
    for (const int16_t op : record->first) {
      auto ob = std::make_shared<CAdv3DOutputBoundaryMgr>(op);
      auto tp = std::make_shared<CAdv3DToolpathMgr>(op);
      SetOutputBoundaryMgr(op, ob);
      SetToolpathMgr(op, tp);
      output[op] = std::move(ob);
      toolpaths[op] = std::move(tp);
    }
    CAdv3DMach mach(record->first, record->second, record->opProcess, std::move(output), std::move(toolpaths));
    Adv3DRunRecord run;
    run.run = &mach;
    run.ops = mach.ops_;
    run.second = mach.second_;
    run.processOf = mach.process_of_;
    const auto c0 = bench::Clock::now();
    gBench.answer = SendAdv3DCommand(kAdv3DGenerate, Callback, &run);
    gBench.cuttingSeconds = bench::Seconds(c0, bench::Clock::now()) - gBench.inputSeconds - gBench.streamSeconds;
    for (auto& [op, mgr] : mach.toolpaths_)
      if (mgr && mgr->out_.is_open()) mgr->out_.close();
    for (auto& [op, mgr] : mach.output_)
      if (mgr && mgr->out_.is_open()) mgr->out_.close();
  } else {
    answer = Adv3DProcessBookCallback(stage, record, a, b);
  }
  if (stage >= 0 && stage < 4) gBench.stageSeconds[stage] += bench::Seconds(t0, bench::Clock::now());
  return answer;
}

// The containment rectangle and its two islands, as the host's boundary manager holds them for
// request 28 (the manager removes its file when it goes).
void HandOverContainment(const std::string& dir) {
  auto mgr = std::make_shared<CAdv3DInputBoundaryMgr>();
  mgr->cnt_ = dir + "/containment.txt";
  std::ofstream(mgr->cnt_) << Rect(0, 5, 5, 95, 95) << Rect(1, 20, 20, 40, 40) << Rect(2, 60, 55, 80, 80);
  mgr->cnt_count_ = 3;
  mgr->outer_count_ = 1;
  mgr->island_count_ = 2;
  mgr->list1_ = {0};
  mgr->list2_ = {1, 2};
  SetInputBoundaryMgr(kOp, mgr);
}

std::vector<CFeature> StoredPath(int16_t op) {
  std::vector<CFeature> out;
  CPath p;
  if (!p.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  p.close();
  return out;
}

std::string FolderOf(const std::string& file) { return std::filesystem::path(file).parent_path().string() + "/"; }

// A digest of the stored moves' end points, bit for bit (FNV-1a over their coordinates): two
// builds cut the same toolpath point for point when their digests agree.
uint64_t Digest(const std::vector<CFeature>& path) {
  uint64_t h = 1469598103934665603ull;
  for (const CFeature& f : path) {
    const TPt3d p = f.end();
    for (const double v : {p.x, p.y, p.z}) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (int i = 0; i < 8; ++i) {
        h ^= (bits >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
      }
    }
  }
  return h;
}

// The raster cuts' tip points in order, bit for bit, as Digest takes the stored moves.
uint64_t Digest(const std::vector<Adv3DEngine::RasterCut>& cuts) {
  uint64_t h = 1469598103934665603ull;
  for (const Adv3DEngine::RasterCut& c : cuts)
    for (const TPt3d& p : c.points)
      for (const double v : {p.x, p.y, p.z}) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
          h ^= (bits >> (8 * i)) & 0xff;
          h *= 1099511628211ull;
        }
      }
  return h;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The engine's raster cutting called in this process, on the mesh and containment the module is
// given, at the module's stepover and tolerance: CL points per second on one thread and on all
// cores (wall time, the two alternating over three rounds, medians), their speed-up, and whether
// the cuts on all cores are those of one thread point for point.
void DirectRaster(const DropMesh& mesh, double corner) {
  const DropIndex index(mesh);
  Adv3DEngine::Containment region;
  region.outer = {{{5, 5}, {95, 5}, {95, 95}, {5, 95}}};
  region.islands = {{{20, 20}, {40, 20}, {40, 40}, {20, 40}}, {{60, 55}, {80, 55}, {80, 80}, {60, 80}}};
  const DropTool tool{3, corner};
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<double> one, all;
  uint64_t digestOne = 0, digestAll = 0;
  size_t points = 0;
  for (int round = 0; round < 3; ++round)
    for (const unsigned threads : {1u, cores}) {
      Adv3DEngine::RasterParams params;
      params.stepover = 0.6;
      params.tolerance = 0.01;
      params.threads = threads;
      std::vector<Adv3DEngine::RasterCut> cuts;
      const auto t0 = bench::Clock::now();
      if (!Adv3DEngine::RasterCuts(index, tool, region, params, cuts)) bench::Fail(kProgram, "the direct raster");
      const double t = bench::Seconds(t0, bench::Clock::now());
      points = 0;
      for (const Adv3DEngine::RasterCut& c : cuts) points += c.points.size();
      (threads == 1 ? one : all).push_back(double(points) / t);
      (threads == 1 ? digestOne : digestAll) = Digest(cuts);
    }
  const double r1 = Median(one), rAll = Median(all);
  std::printf("  engine called directly: %zu CL points; 1 thread %.0f CL points/s, %u threads %.0f CL points/s, "
              "speed-up %.2f; all cores %s one thread point for point\n",
              points, r1, cores, rAll, rAll / r1, digestOne == digestAll ? "equal" : "DIFFER FROM");
}

// The machine's load averages over 1, 5 and 15 minutes.
std::string LoadAverages() {
  double l[3] = {0, 0, 0};
  if (getloadavg(l, 3) != 3) return "unknown";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-adv3d-raster", &removeDir);
  // The host's cache and the task manager's log in the work folder, not the user's.
  for (const char* v : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) setenv(v, dir.c_str(), 1);
  const int16_t ref = bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  // A millimetre part: the stored toolpath is then in the mesh's own units.
  SetPartUnits(false);
  if (!LoadOpList()) bench::Fail(kProgram, "loading the operation table");
  InstallOpAccessHooks();

  LoadAdv3DModuleIn(FolderOf(KV_SURFMILL3));
  if (!IsAdv3DModuleLoaded()) bench::Fail(kProgram, "loading the engine module");
  LoadProcessBookFrom(KV_PROCESS_BOOK);
  if (!IsProcessBookLoaded()) bench::Fail(kProgram, "loading the task manager module");

  std::printf("load averages before  %s\n", LoadAverages().c_str());
  const DropMesh mesh = Hills();
  std::printf("mesh: %zu triangles\n", mesh.TriangleCount());
  gBench.mesh = &mesh;
  const struct {
    const char* name;
    double corner;
  } cutters[] = {{"ball D6", 3}, {"bull D6 r1", 1}};
  for (const auto& c : cutters) {
    gBench = Bench{};
    gBench.mesh = &mesh;
    gBench.corner = c.corner;
    if (GetOpDataIndex(kOp) < 0 && !NewOp(kOp)) bench::Fail(kProgram, "making an operation");
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    SetOpInfo(kOp, info);
    SetOpStatus(kOp, 1);

    // The batch of one operation as the program starts it: the numbering maps, the operation's
    // process (command 3), the inputs under the operation, the compatible-operations question
    // (command 5), then the task.
    const auto t0 = bench::Clock::now();
    const double cpu0 = bench::ThreadCpuSeconds();
    InitOpNumberMaps({kOp});
    Adv3DOpProcessArg opProcess;
    opProcess.op = kOp;
    opProcess.process = 1;
    SendAdv3DCommand(kAdv3DOpProcess, nullptr, &opProcess);
    HandOverContainment(dir);
    int16_t first = kOp;
    const bool compatible = SendAdv3DCommand(kAdv3DWantsCompatible, nullptr, &first) == 1;
    TaskManagerEvent task;
    task.number = kOp;
    task.first = {kOp};
    task.opProcess[kOp] = 1;
    AddTaskManagerTask(task, TaskCallback, nullptr);
    const double cpu = bench::ThreadCpuSeconds() - cpu0;
    const double wall = bench::Seconds(t0, bench::Clock::now());
    ClearAdv3DRegistry();

    const std::vector<CFeature> path = StoredPath(kOp);
    std::vector<TPt3d> cutting;
    for (const CFeature& f : path)
      if (f.type == kFeatLine) cutting.push_back(f.end());
    const double engine = gBench.cuttingSeconds;
    std::printf("%s: engine answer %d, op status %d, %d passes, %zu cutting points, %zu stored moves, digest %016llx\n",
                c.name, gBench.answer, int(GetOpStoredStatus(kOp)), gBench.passes, cutting.size(), path.size(),
                static_cast<unsigned long long>(Digest(path)));
    std::printf("  stage 0 (name) %.3f s; stage 1 %.3f s = inputs %.3f s + cutting %.3f s + streams written %.3f s;"
                " stage 2 (read back into the stored toolpath) %.3f s; stage 3 %.3f s\n",
                gBench.stageSeconds[0], gBench.stageSeconds[1], gBench.inputSeconds, engine, gBench.streamSeconds,
                gBench.stageSeconds[2], gBench.stageSeconds[3]);
    std::printf("  batch: wall %.3f s, cpu %.3f s (compatible operations asked for: %s)\n", wall, cpu,
                compatible ? "yes" : "no");
    std::printf("  %.0f CL points/s, %.0f moves/s (cutting)\n", double(cutting.size()) / engine,
                double(path.size()) / engine);
    const DropTool tool{3, c.corner};
    double worst = 0;
    const size_t step = std::max<size_t>(1, cutting.size() / 2000);
    int checked = 0;
    for (size_t i = 0; i < cutting.size() && checked < 2000; i += step, ++checked) {
      const DropContact d = Drop(mesh, tool, cutting[i].x, cutting[i].y);
      worst = std::max(worst, std::fabs(d.height - c.corner - cutting[i].z));
    }
    std::printf("  brute-force drop at %d stored points: largest height difference %.3g mm\n", checked, worst);
    if (gBench.answer != 0 || GetOpStoredStatus(kOp) != 2) bench::Fail(kProgram, "the engine did not compute the operation");
    if (cutting.empty()) bench::Fail(kProgram, "no stored toolpath");
    DirectRaster(mesh, c.corner);
  }
  std::printf("load averages after   %s\n", LoadAverages().c_str());
  UnloadProcessBook();
  UnloadAdv3DModule();
  DisposeOpList();
  ResetPathTables();
  CloseResFile(ref);
  refnums.docRefNum = -1;
  if (removeDir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
