// The cut-part render's cut simulation against a naive Z-map (height field) simulation of the
// same moves, in the same process: a 6 x 4 x 1 inch stock box in the top view at 200 pixels
// per inch (a 1,200 x 800 pixel stock image) and a flat end mill of diameter 0.5, on a zig-zag
// pocket of long moves (stepover 0.2) and on 100,000 moves of 0.01 inch along a spiral, both at
// z -0.25. The render cuts every move through its feature renderer, without pacing and without
// a display; the Z-map steps every move at one-cell spacing and lowers every cell within the
// tool radius. Both report the removed volume, which must agree within 1 %. With an argument
// N every simulation runs N times and the fastest run is reported.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/feature_cut.h"
#include "display/cutpart/mill_stock.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "pathdata/elements/feature.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 200;  // pixels per inch
constexpr double kDepth = -0.25;
constexpr double kRad = 0.25;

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

struct RenderRig {
  WindowPtr window = nullptr;
  CGrafPtr port = nullptr;
  CBox3d box;
  void Open() {
    InitGraf();
    InitWindows();
    Rect b{20, 0, 20 + 900, 1300};
    window = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    Rect r{0, 0, 900, 1300};
    port = NewOffscreenPort(&r, 32);
    SetGeoWindowPorts(window, port);
    InitRenderColors();
    GetDefaultViewRecord(&CurrentView());
    GetIdentityMatrix(CurrentView().orientation);
    CurrentView().zoom = kScale;
    CurrentView().panX = 50;
    CurrentView().panY = 850;
    ClearViewMatrixCache();
    QVTools::ClearPartTools();
    ResetToolTable();
    auto tool = std::make_shared<QVTools::QV_FinishEndMill>();
    tool->SetRad(kRad);
    tool->SetLen(2);
    tool->SetFluteLen(2);
    SetToolStatus(1, 2);
    AssignToolCellIndex(1);
    QVTools::PutToolAtSlot(QVTools::FindFreeToolSlot(), tool);
    box.min = {0, 0, -1};
    box.max = {6, 4, 0};
  }
  void Fresh() {
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
    ReleaseFlowTool(0);
    ResetRenderSlots();
    CBox3d reach = box;
    reach.min = {-0.25, -0.25, -1};
    reach.max = {6.25, 4.25, 2};
    StockSlot(0).depthScale = StockDepthScale(reach.min, reach);
    TPt3d origin{0, 0, 0};
    WorldToView3d(&origin);
    RenderWP(0).stockOrigin = origin;
    BoxStockMesh(box.min, box, false, nullptr, 0, 0);
    BuildSlotTool(1, 0, GetDisplayCS(), 0, 0);
  }
  void Run(const std::vector<Move>& moves) {
    bool first = true;
    for (const Move& m : moves) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(m.a);
      f.set_end(m.b);
      RenderFeatureCut(f, 1, 1, first, false, true, GetDisplayCS(), GetDisplayCS(), 0, 0);
      first = false;
    }
  }
};

// Each simulation runs `runs` times, the render and the Z-map in turn, and the fastest run of
// each is reported: on a shared machine the other load only ever slows a run down.
void Report(const char* name, const std::vector<Move>& moves, RenderRig& rig, int runs) {
  double renderCpu = 1e300, renderWall = 0, renderRemoved = 0, zCpu = 1e300, zRemoved = 0;
  int64_t stamps = 0, updates = 0;
  for (int run = 0; run < runs; ++run) {
    rig.Fresh();
    const double full = StockVolume(0);
    ResetRenderStampCount();
    const auto r0 = bench::Clock::now();
    const double c0 = bench::ThreadCpuSeconds();
    rig.Run(moves);
    const double cpu = bench::ThreadCpuSeconds() - c0;
    if (cpu < renderCpu) {
      renderCpu = cpu;
      renderWall = bench::Seconds(r0, bench::Clock::now());
    }
    renderRemoved = full - StockVolume(0);
    stamps = RenderStampCount();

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
              "removed %.5f in3\n",
              renderCpu, renderWall, n / renderCpu, 1e6 * renderCpu / n, (long long)stamps,
              renderRemoved);
  std::printf("  z-map:  %.3f s cpu, %.0f moves/s, %.2f us/move, %.3g cell updates/s, "
              "removed %.5f in3\n",
              zCpu, n / zCpu, 1e6 * zCpu / n, double(updates) / zCpu, zRemoved);
  std::printf("  ratio render/z-map moves per second: %.2f; volumes differ by %.2f %%\n",
              (n / renderCpu) / (n / zCpu), 100 * std::fabs(renderRemoved - zRemoved) / zRemoved);
}

}  // namespace

// bench_cutsim [runs]: each simulation is run `runs` times (1 unless given).
int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  qvi_SetSilent(1);
  RenderRig rig;
  rig.Open();
  Report("zig-zag pocket", ZigZag(), rig, runs);
  Report("spiral of short moves", Spiral(), rig, runs);
  return 0;
}
