// The cut-part render's cut simulation against a naive Z-map (height field) simulation of the
// same moves, in the same process: a 6 x 4 x 1 inch stock box in the top view at 200 pixels
// per inch (a 1,200 x 800 pixel stock image) and a flat end mill of diameter 0.5, on a zig-zag
// pocket of long moves (stepover 0.2) and on 100,000 moves of 0.01 inch along a spiral, both at
// z -0.25. The render plays each toolpath as the stored toolpath of a mill part's operation
// through the cut-part playback (run through, not interactive, without pacing) into an
// offscreen port, with no display; the Z-map steps every move at one-cell spacing and lowers
// every cell within the tool radius. Both report the removed volume, which must agree within
// 1 %. The render's pixel updates are the stock pixels its stamps and sweeps cut below their
// surface. With an argument N every simulation runs N times and the fastest run is reported.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/mill_bench_part.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_ports.h"
#include "display/playback/playback_loop.h"
#include "display/view/view_matrices.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "tools/classes/mill_tool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 200;  // pixels per inch
constexpr double kDepth = -0.25;
constexpr double kRad = 0.25;
constexpr double kStockVolume = 6 * 4 * 1;
constexpr const char* kProgram = "bench_cutsim";

struct Move {
  TPt3d a, b;
};

std::vector<Move> ZigZag() {
  std::vector<Move> out;
  const double x0 = 0.3, x1 = 5.7;
  bool right = true;
  TPt3d at{x0, 0.3, kDepth};
  for (double y = 0.3; y <= 3.7 + 1e-9; y += 0.2) {
    if (y > 0.3) {
      const TPt3d over{at.x, y, kDepth};
      out.push_back({at, over});
      at = over;
    }
    const TPt3d end{right ? x1 : x0, y, kDepth};
    out.push_back({at, end});
    at = end;
    right = !right;
  }
  return out;
}

// 100,000 moves of 0.01 inch along an Archimedean spiral about the stock's centre.
std::vector<Move> Spiral() {
  std::vector<Move> out;
  const double cx = 3, cy = 2, r0 = 0.2, r1 = 1.7, step = 0.01;
  const int n = 100000;
  // r = r0 + k theta; the spiral's length is about the integral of r d theta.
  double theta = 0, r = r0;
  const double len = n * step;
  const double turns = len / (2 * kPi * (r0 + r1) / 2);
  const double k = (r1 - r0) / (2 * kPi * turns);
  TPt3d at{cx + r, cy, kDepth};
  for (int i = 0; i < n; ++i) {
    theta += step / std::max(r, 1e-6);
    r = r0 + k * theta;
    const TPt3d next{cx + r * std::cos(theta), cy + r * std::sin(theta), kDepth};
    out.push_back({at, next});
    at = next;
  }
  return out;
}

// The height field: one cell per pixel, the stock top at 0.
struct ZMap {
  int w = 1200, h = 800;
  std::vector<float> top;
  int64_t updates = 0;
  ZMap() : top(size_t(w) * h, 0.0f) {}
  void Cut(const TPt3d& p) {
    const double cx = p.x * kScale, cy = p.y * kScale, rr = kRad * kScale;
    const int x0 = std::max(0, int(std::floor(cx - rr))), x1 = std::min(w - 1, int(std::ceil(cx + rr)));
    const int y0 = std::max(0, int(std::floor(cy - rr))), y1 = std::min(h - 1, int(std::ceil(cy + rr)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy > rr * rr) continue;
        float& t = top[size_t(y) * w + x];
        ++updates;
        if (t > float(p.z)) t = float(p.z);
      }
  }
  void Run(const std::vector<Move>& moves) {
    Cut(moves.front().a);
    for (const Move& m : moves) {
      const double len = (m.b - m.a).length() * kScale;
      const int steps = std::max(1, int(std::ceil(len)));
      for (int i = 1; i <= steps; ++i) Cut(m.a + (m.b - m.a) * (double(i) / steps));
    }
  }
  double Removed() const {
    double sum = 0;
    for (float t : top) sum += -double(t);
    return sum / (kScale * kScale);
  }
};

// The mill part the playback renders: the shipped 3-axis mill, tool 1 a flat end mill of
// diameter 0.5, work piece 1 a 6 x 4 x 1 stock box (z -1 to 0) and operation 1, whose stored
// toolpath is written for each toolpath; the geometry window an offscreen port in the top view
// at 200 pixels per inch with the stock's corner at pixel (50, 850).
struct RenderRig {
  WindowPtr window = nullptr;
  CGrafPtr port = nullptr;
  void Open() {
    bench::SetUpMillPart(kProgram, 0, 20.0);
    auto* mill = QVTools::GetMillTool(1);
    if (!mill) bench::Fail(kProgram, "making the flat end mill");
    mill->SetRad(kRad);
    mill->SetLen(2);
    mill->SetFluteLen(2);
    CBox3d box;
    box.min = {0, 0, -1};
    box.max = {6, 4, 0};
    if (!SetWPStockBox(1, 0, box)) bench::Fail(kProgram, "setting the stock box");
    SetWPShown(1, true);
    InitGraf();
    InitWindows();
    Rect b{20, 0, 20 + 900, 1300};
    window = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    Rect r{0, 0, 900, 1300};
    port = NewOffscreenPort(&r, 32);
    if (!window || !port) bench::Fail(kProgram, "opening the offscreen window");
    SetGeoWindowPorts(window, port);
    InitRenderColors();
    GetDefaultViewRecord(&CurrentView());
    GetIdentityMatrix(CurrentView().orientation);
    CurrentView().zoom = kScale;
    CurrentView().panX = 50;
    CurrentView().panY = 850;
    ClearViewMatrixCache();
  }
  // Operation 1's toolpath: a rapid down above the first point, a plunge to it, the moves and a
  // rapid up.
  void Write(const std::vector<Move>& moves) {
    CPath p;
    if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
      bench::Fail(kProgram, "opening the toolpath");
    p.clear();
    const TPt3d first = moves.front().a, last = moves.back().b;
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start(TPt3d{first.x, first.y, 1});
    f.set_end(TPt3d{first.x, first.y, 0.1});
    p.append(f);
    f.set_type(kFeatLine);
    f.set_start(TPt3d{first.x, first.y, 0.1});
    f.set_end(first);
    p.append(f);
    for (const Move& m : moves) {
      f.set_start(m.a);
      f.set_end(m.b);
      p.append(f);
    }
    f.set_type(kFeatRapid);
    f.set_start(last);
    f.set_end(TPt3d{last.x, last.y, 1});
    p.append(f);
    if (!p.close()) bench::Fail(kProgram, "writing the toolpath");
  }
  // A fresh render: no stock image, no slots, the playback state as at the start.
  void Fresh() {
    DisposeRenderData();
    ResetCutPartSlots();
    ResetRenderSlots();
    GetRenderState() = RenderState{};
  }
  void Run() {
    if (!RunPlayback(false, false, true) || !GetRenderState().programEnded)
      bench::Fail(kProgram, "playing the operation to its end");
  }
};

// Each simulation runs `runs` times, the render and the Z-map in turn, and the fastest run of
// each is reported: on a shared machine the other load only ever slows a run down.
void Report(const char* name, const std::vector<Move>& moves, RenderRig& rig, int runs) {
  rig.Write(moves);
  double renderCpu = 1e300, renderWall = 0, renderRemoved = 0, zCpu = 1e300, zRemoved = 0;
  int64_t stamps = 0, pixels = 0, updates = 0;
  for (int run = 0; run < runs; ++run) {
    rig.Fresh();
    ResetRenderStampCount();
    ResetStockPixelCutCount();
    const auto r0 = bench::Clock::now();
    const double c0 = bench::ThreadCpuSeconds();
    rig.Run();
    const double cpu = bench::ThreadCpuSeconds() - c0;
    if (cpu < renderCpu) {
      renderCpu = cpu;
      renderWall = bench::Seconds(r0, bench::Clock::now());
    }
    if (!GetStockImage(0)) bench::Fail(kProgram, "building the stock image");
    renderRemoved = kStockVolume - StockVolume(0);
    stamps = RenderStampCount();
    pixels = StockPixelCutCount();

    ZMap z;
    const double z0 = bench::ThreadCpuSeconds();
    z.Run(moves);
    zCpu = std::min(zCpu, bench::ThreadCpuSeconds() - z0);
    zRemoved = z.Removed();
    updates = z.updates;
  }

  const double n = double(moves.size());
  std::printf("%s: %zu moves, fastest of %d runs\n", name, moves.size(), runs);
  std::printf("  render: %.3f s cpu (%.3f s wall), %.0f moves/s, %.2f us/move, %lld stamps, "
              "%.3g pixel updates/s, removed %.5f in3\n",
              renderCpu, renderWall, n / renderCpu, 1e6 * renderCpu / n, (long long)stamps,
              double(pixels) / renderCpu, renderRemoved);
  std::printf("  z-map:  %.3f s cpu, %.0f moves/s, %.2f us/move, %.3g cell updates/s, "
              "removed %.5f in3\n",
              zCpu, n / zCpu, 1e6 * zCpu / n, double(updates) / zCpu, zRemoved);
  std::printf("  ratio render/z-map moves per second: %.2f; volumes differ by %.2f %%\n",
              (n / renderCpu) / (n / zCpu), 100 * std::fabs(renderRemoved - zRemoved) / zRemoved);
}

}  // namespace

// bench_cutsim [runs]: each simulation is run `runs` times (1 unless given); the part lives in a
// temporary folder, removed at the end.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  qvi_SetSilent(1);
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(nullptr, "bench-cutsim", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  RenderRig rig;
  rig.Open();
  Report("zig-zag pocket", ZigZag(), rig, runs);
  Report("spiral of short moves", Spiral(), rig, runs);
  rig.Fresh();
  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
