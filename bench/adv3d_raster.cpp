// Our advanced 3-D engine's raster strategy ("SurfMill3.so", loaded with dlopen as the host loads
// it): the hills z = 5 sin(x/8) cos(y/8) over 100 x 100 mm on a 317 x 317 grid (199,712
// triangles), written as the part's STL file where request 27 asks for it, inside a containment
// rectangle (5, 5)-(95, 95) with two rectangular islands, cut with a ball and a bull-nose cutter
// of diameter 6 (corner radius 1) at the default stepover (0.6 mm). A host double answers the
// requests and keeps the streamed moves. Per cutter: passes, cutter-location points and moves,
// the time of each stage of the run (inputs handed over, the engine's cutting, the moves
// received) and points per second; then the cutter dropped by the brute-force drop at 2,000 of
// the cutting points and the largest height difference (0 expected: every point is an exact
// drop).
//   bench_adv3d_raster
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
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

struct Host {
  const DropMesh* mesh = nullptr;
  double diameter = 6, corner = 3;
  std::vector<Adv3DMove> moves;
  int passes = 0;
  double inputSeconds = 0, receiveSeconds = 0;
};
Host gHost;

int32_t Callback(uint32_t request, void* record, void*) {
  const auto t0 = bench::Clock::now();
  int32_t answer = 0;
  switch (request) {
    case kAdv3DToolData: {
      auto* t = static_cast<Adv3DToolRequest*>(record);
      t->tool.cuttingDiameter = t->tool.tipDiameter = gHost.diameter;
      t->tool.cornerRad = gHost.corner;
      return 1;
    }
    case kAdv3DStockZ:
      static_cast<Adv3DStockZRecord*>(record)->top = 6;
      return 1;
    case kAdv3DStlExport: {
      auto* r = static_cast<Adv3DStlRecord*>(record);
      answer = WriteStl(std::string(r->path[0], strnlen(r->path[0], kAdv3DNameMax)), *gHost.mesh) ? 1 : 0;
      gHost.inputSeconds += bench::Seconds(t0, bench::Clock::now());
      return answer;
    }
    case kAdv3DBoundaryFiles: {
      auto* r = static_cast<Adv3DBoundaryHandOver*>(record);
      std::ofstream(std::string(r->dest[0], strnlen(r->dest[0], kAdv3DNameMax)))
          << Rect(0, 5, 5, 95, 95) << Rect(1, 20, 20, 40, 40) << Rect(2, 60, 55, 80, 80);
      r->cntCount = 3;
      r->count1 = 1;
      r->list1[0] = 0;
      r->count2 = 2;
      r->list2[0] = 1;
      r->list2[1] = 2;
      gHost.inputSeconds += bench::Seconds(t0, bench::Clock::now());
      return 1;
    }
    case kAdv3DProgress:
      ++gHost.passes;
      return 1;
    case kAdv3DLine:
      gHost.moves.push_back(*static_cast<Adv3DMove*>(record));
      gHost.receiveSeconds += bench::Seconds(t0, bench::Clock::now());
      return 1;
    default:
      return 1;
  }
}

}  // namespace

int main() {
  void* h = dlopen(KV_SURFMILL3, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::printf("module: %s\n", dlerror());
    return 1;
  }
  auto run = reinterpret_cast<Adv3DRunProc>(dlsym(h, kAdv3DEntryName));
  if (!run) return 1;
  const DropMesh mesh = Hills();
  std::printf("mesh: %zu triangles\n", mesh.TriangleCount());
  gHost.mesh = &mesh;
  const struct {
    const char* name;
    double corner;
  } cutters[] = {{"ball D6", 3}, {"bull D6 r1", 1}};
  for (const auto& c : cutters) {
    gHost.moves.clear();
    gHost.passes = 0;
    gHost.inputSeconds = gHost.receiveSeconds = 0;
    gHost.corner = c.corner;
    Adv3DRunRecord r;
    r.ops = {1};
    r.processOf[1] = 1;
    const auto t0 = bench::Clock::now();
    const double cpu0 = bench::ThreadCpuSeconds();
    const int32_t answer = run(kAdv3DGenerate, Callback, &r);
    const double cpu = bench::ThreadCpuSeconds() - cpu0;
    const double wall = bench::Seconds(t0, bench::Clock::now());
    size_t points = 0;
    std::vector<TPt3d> cutting;
    for (const Adv3DMove& m : gHost.moves)
      if (m.kind != 0) {
        ++points;
        cutting.push_back({m.x, m.y, m.z});
      }
    const double engine = wall - gHost.inputSeconds - gHost.receiveSeconds;
    std::printf("%s: answer %d, %d passes, %zu cutting points, %zu moves\n", c.name, answer,
                gHost.passes, points, gHost.moves.size());
    std::printf("  stages: inputs %.3f s, cutting %.3f s, moves received %.3f s (wall %.3f s, cpu %.3f s)\n",
                gHost.inputSeconds, engine, gHost.receiveSeconds, wall, cpu);
    std::printf("  %.0f CL points/s, %.0f moves/s (cutting stage)\n", double(points) / engine,
                double(gHost.moves.size()) / engine);
    const DropTool tool{3, c.corner};
    double worst = 0;
    const size_t step = std::max<size_t>(1, cutting.size() / 2000);
    int checked = 0;
    for (size_t i = 0; i < cutting.size() && checked < 2000; i += step, ++checked) {
      const DropContact d = Drop(mesh, tool, cutting[i].x, cutting[i].y);
      worst = std::max(worst, std::fabs(d.height - c.corner - cutting[i].z));
    }
    std::printf("  brute-force drop at %d points: largest height difference %.3g mm\n", checked, worst);
  }
  dlclose(h);
  return 0;
}
