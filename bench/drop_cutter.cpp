// Drop-cutter timings: a grid of 225 x 225 vertices over 100 x 100 mm of the hills
// z = 5 sin(x/8) cos(y/8) (100,352 triangles), under a flat, a ball and a bull-nose cutter of
// diameter 6 (corner radius 1). Per cutter: the index build time, CL points per second of the
// indexed drop over a 500 x 500 raster (250,000 points), of the brute-force drop over the first
// 2,000 of them, their ratio, and the largest height difference between the two on the common
// points (0: the same per-triangle tests); the two alternate over several rounds (3 unless
// --rounds says otherwise) and the target is judged on the median ratio, with the machine's load
// averages printed before and after. DropMany over the same raster on one thread and on all
// cores alternates over the rounds too (the speed-up judged on the medians), with the all-core
// run's points per CPU second beside the one thread's and the cores it kept busy on average (its
// CPU seconds over its wall time: what the machine's other work left it). Then chords per second
// of the cuts along 500 planes across the mesh, with a chordal tolerance of 0.01; and the same
// 500 planes through the module
// "ToolpathCore.so" (loaded with dlopen, as the host does), the whole mesh as one face, asked in
// batches of ten: VS_get_cuts for the ball (after HS_OffsetSurf), VS_get_cuts_bull for the flat
// and the bull nose (its index built by the first request, inside the timing).
//   bench_drop_cutter [--rounds N]
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "toolpaths/surfacepasses/engine/drop_cuts.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"
#include "toolpaths/surfacepasses/toolpath_core_api.h"

namespace {

using namespace SurfEngine;

DropMesh Hills() {
  DropMesh m;
  const int n = 225;
  const double size = 100;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = size * i / (n - 1), y = size * j / (n - 1);
      m.vertices.push_back({x, y, 5 * std::sin(x / 8) * std::cos(y / 8)});
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
      m.faces.insert(m.faces.end(), {0, 0});
    }
  return m;
}

// The mesh as a face tessellation chain: kind-2 points with their triangles and a kind-6 entry
// mapping each point to itself.
struct Chain {
  std::vector<double> positions, normals;
  std::vector<int32_t> triangles, map;
  SBiEntryPoints points{};
  SBiEntryVertices vertices{};
  SBiTesselEntry head{}, six{};

  explicit Chain(const DropMesh& m) {
    for (const TPt3d& p : m.vertices) {
      positions.insert(positions.end(), {p.x, p.y, p.z});
      normals.insert(normals.end(), {0.0, 0.0, 1.0});
      map.push_back(int32_t(map.size()));
    }
    for (uint32_t i : m.indices) triangles.push_back(int32_t(i));
    const int32_t n = int32_t(m.vertices.size());
    points = {n, positions.data(), normals.data(), int32_t(m.TriangleCount()), triangles.data()};
    vertices = {n, map.data(), n, positions.data(), normals.data()};
    head = {kBiEntryPointsNormals, &points, &six};
    six = {kBiEntryVertices, &vertices, nullptr};
  }
};

// Cuts and planes per second through the module; false when it is missing or fails.
bool ModuleRate(const DropMesh& mesh) {
  void* h = dlopen(KV_TOOLPATH_CORE, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::printf("module: %s\n", dlerror());
    return false;
  }
  auto getCuts = reinterpret_cast<VS_get_cuts_Proc>(dlsym(h, "VS_get_cuts"));
  auto getCutsBull = reinterpret_cast<VS_get_cuts_bull_Proc>(dlsym(h, "VS_get_cuts_bull"));
  auto freeCuts = reinterpret_cast<VS_free_cuts_Proc>(dlsym(h, "VS_free_cuts"));
  auto offset = reinterpret_cast<HS_OffsetSurf_Proc>(dlsym(h, "HS_OffsetSurf"));
  auto freeTubes = reinterpret_cast<HS_FreeTubesFromTessel_Proc>(dlsym(h, "HS_FreeTubesFromTessel"));
  auto freeOffset = reinterpret_cast<HS_FreeOffsetSurf_Proc>(dlsym(h, "HS_FreeOffsetSurf"));
  if (!getCuts || !getCutsBull || !freeCuts || !offset || !freeTubes || !freeOffset) return false;
  struct Named {
    const char* name;
    double R, r;
  };
  for (const Named& c : {Named{"flat D6", 3, 0}, Named{"ball D6", 3, 3}, Named{"bull D6 r1", 3, 1}}) {
    Chain chain(mesh);
    const bool ball = c.r == c.R;
    const double normal[3] = {0, -1, 0};
    double work[3] = {};
    double t0 = bench::ThreadCpuSeconds();
    if (ball) offset(work, normal, c.r, 0, &chain.head, 1);
    VSCutRequest q;
    std::memset(&q, 0, sizeof q);
    q.faceClass = 1;
    q.sampleCount = 21;
    q.planeNormal[1] = -1;
    q.cutterRadius = c.R;
    q.cornerRadius = c.r;
    q.radiusDiff = c.R - c.r;
    q.tolerance = 0.01;
    q.sideA = 1;
    q.planeCount = 10;
    q.constantSpacing = 1;
    // Plane at offset o along (0, -1) holds Y = -o: planes at Y = 0.1, 0.3, ... as above.
    const double spacing = -0.2;
    q.spacings = &spacing;
    size_t cutCount = 0;
    for (int b = 0; b < 50; ++b) {
      q.planePoint[1] = 0.1 + 2.0 * b;
      int32_t counts[10];
      VSCut* arrays[10];
      const int16_t st = (ball ? getCuts : getCutsBull)(&q, &chain.head, counts, arrays);
      if (st != 0) {
        std::printf("module status %d\n", st);
        return false;
      }
      for (int i = 0; i < 10; ++i) {
        cutCount += size_t(counts[i]);
        freeCuts(arrays[i]);
      }
    }
    const double t = bench::ThreadCpuSeconds() - t0;
    freeTubes(&chain.head);
    freeOffset(&chain.head);
    std::printf("%-11s module, 500 planes in batches of 10: %.0f cuts/s, %.0f planes/s (%zu cuts)\n", c.name,
                double(cutCount) / t, 500 / t, cutCount);
  }
  dlclose(h);
  return true;
}

// The machine's load averages over 1, 5 and 15 minutes.
std::string LoadAverages() {
  double l[3] = {0, 0, 0};
  if (getloadavg(l, 3) != 3) return "unknown";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return buf;
}

// CPU seconds of the whole process, every thread's.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: bench_drop_cutter [--rounds N]\n");
      return 2;
    }
  }
  std::printf("load averages before  %s\n", LoadAverages().c_str());
  const DropMesh mesh = Hills();
  std::printf("mesh: %zu triangles, %d rounds (indexed and brute force alternate; medians)\n", mesh.TriangleCount(),
              rounds);
  const int side = 500;
  std::vector<std::pair<double, double>> raster;
  raster.reserve(size_t(side) * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) raster.push_back({100.0 * (i + 0.5) / side, 100.0 * (j + 0.5) / side});
  const size_t bruteCount = 2000;

  struct Named {
    const char* name;
    DropTool tool;
  };
  for (const Named& c : {Named{"flat D6", {3, 0}}, Named{"ball D6", {3, 3}}, Named{"bull D6 r1", {3, 1}}}) {
    double t0 = bench::ThreadCpuSeconds();
    const DropIndex index(mesh);
    const double build = bench::ThreadCpuSeconds() - t0;

    // Indexed over the whole raster and brute force over its first points, one after the other in
    // each round, so both see the same load.
    std::vector<double> fast(raster.size()), slow(bruteCount), rFast, rSlow, ratios;
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
      t0 = bench::ThreadCpuSeconds();
      for (size_t k = 0; k < raster.size(); ++k) fast[k] = index.Drop(c.tool, raster[k].first, raster[k].second).height;
      const double tFast = bench::ThreadCpuSeconds() - t0;
      t0 = bench::ThreadCpuSeconds();
      for (size_t k = 0; k < bruteCount; ++k) slow[k] = Drop(mesh, c.tool, raster[k].first, raster[k].second).height;
      const double tSlow = bench::ThreadCpuSeconds() - t0;
      for (size_t k = 0; k < bruteCount; ++k) worst = std::max(worst, std::abs(slow[k] - fast[k]));
      rFast.push_back(double(raster.size()) / tFast);
      rSlow.push_back(double(bruteCount) / tSlow);
      ratios.push_back(rFast.back() / rSlow.back());
      std::printf("%-11s round %d: indexed %.0f CL/s  brute %.0f CL/s  ratio %.0f\n", c.name, round + 1, rFast.back(),
                  rSlow.back(), ratios.back());
    }
    const double ratio = Median(ratios);
    std::printf("%-11s build %.4f s  indexed %.0f CL/s  brute %.0f CL/s  ratio %.0f (median of %d)  max |dz| %.3g  %s\n",
                c.name, build, Median(rFast), Median(rSlow), ratio, rounds, worst,
                rounds >= 3 && ratio >= 100 ? "met (>= 100x)" : "NOT met (goal >= 100x in the median of 3 or more)");

    // The same raster through DropMany, on one thread and on all cores, in wall time, the two
    // alternating over the rounds and judged on their medians; every answer must equal the
    // single drop's, bit for bit. The CPU seconds the all-core run spent over all its threads
    // show how well the work spreads apart from the load: points per CPU second against the one
    // thread's is the share of each core that went into drops, whatever else ran beside them.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<DropContact> many;
    size_t differ = 0;
    auto wall = [&](unsigned threads, double* cpuRate, double* coresGot = nullptr) {
      const double c0 = ProcessCpuSeconds();
      const auto w0 = bench::Clock::now();
      index.DropMany(c.tool, raster, many, threads);
      const double t = bench::Seconds(w0, bench::Clock::now());
      const double cpu = ProcessCpuSeconds() - c0;
      for (size_t k = 0; k < raster.size(); ++k)
        if (std::memcmp(&many[k].height, &fast[k], sizeof(double)) != 0) ++differ;
      if (cpuRate) *cpuRate = cpu > 0 ? double(raster.size()) / cpu : 0;
      if (coresGot) *coresGot = t > 0 ? cpu / t : 0;
      return double(raster.size()) / t;
    };
    std::vector<double> ones, alls, perCpu, speedUps, got;
    for (int round = 0; round < rounds; ++round) {
      ones.push_back(wall(1, nullptr));
      double rate = 0, busy = 0;
      alls.push_back(wall(cores, &rate, &busy));
      perCpu.push_back(rate);
      got.push_back(busy);
      speedUps.push_back(alls.back() / ones.back());
      std::printf("%-11s threads round %d: 1 thread %.0f CL/s, %u threads %.0f CL/s (%.0f CL per CPU second, "
                  "%.1f cores busy on average), speed-up %.2f\n",
                  c.name, round + 1, ones.back(), cores, alls.back(), rate, busy, speedUps.back());
    }
    const double one = Median(ones), all = Median(alls), speedUp = all / one;
    const double goal = 0.7 * std::min(cores, 8u);
    std::printf("%-11s threads: 1 thread %.0f CL/s, %u threads %.0f CL/s, speed-up %.2f (goal >= %.1f: %s; medians "
                "of %d), per CPU second %.2f of one thread's rate on %.1f cores busy, points differing from the "
                "single drop %zu\n",
                c.name, one, cores, all, speedUp, goal, rounds >= 3 && speedUp >= goal ? "met" : "NOT met", rounds,
                Median(perCpu) / one, Median(got), differ);

    // Cuts across the mesh: planes at constant Y, 0.2 apart.
    size_t chordCount = 0;
    std::vector<CutChord> chords;
    t0 = bench::ThreadCpuSeconds();
    for (int p = 0; p < 500; ++p) {
      const CutLine line{{0, 0.1 + 0.2 * p, 0}, {0, -1, 0}, 0.01};
      if (!CutsAlongLine(index, c.tool, line, index.Box(), chords)) return 1;
      chordCount += chords.size();
    }
    const double tCuts = bench::ThreadCpuSeconds() - t0;
    std::printf("%-11s cuts along 500 planes: %.0f chords/s, %.0f planes/s (%zu chords)\n", c.name,
                double(chordCount) / tCuts, 500 / tCuts, chordCount);
  }
  const bool moduleOk = ModuleRate(mesh);
  std::printf("load averages after   %s\n", LoadAverages().c_str());
  return moduleOk ? 0 : 1;
}
