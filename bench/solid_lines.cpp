// The solid lines of the geometry window without OpenGL: a part of 400 solids (blocks,
// cylinders and spheres of the modeller's test kit on a 20 x 20 grid) drawn in line mode on an
// offscreen port, once with the whole part in view and once zoomed so that a tenth of it shows.
// Printed for each view: the time per repaint of DrawSolids2D, the time of a naive pass that
// reads and projects every tessellation with no box culling, and their ratio, all measured in
// this run.
//   bench_solid_lines
#include "bench/bench_support.h"
#include "display/cutpart/solid_lines.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/screen_boxes.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <cstdio>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr const char* kProgram = "bench_solid_lines";
constexpr int kGrid = 20;  // 400 solids
constexpr double kPitch = 3;

std::vector<DisplaySolid> gSolids;

CBiId Cylinder(double x, double y) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, 0}, CBiUnitVector(0, 0, 1), CBiVector(1, 0, 0), 1, 0, 2 * M_PI) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, 1.5), 0, 1);
}

// Every edge and, for the bodies whose edges do not show them, every face strip of every solid
// read, projected and drawn: the pass without the screen boxes.
void NaivePass() {
  std::vector<TPt3d> line;
  const double k = ModellerFromFactor();
  for (const DisplaySolid& s : gSolids) {
    const CBiBody body(s.body);
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
        const SBiFacetPoint* pts = nullptr;
        const int n = e.points(&pts);
        line.clear();
        for (int i = 0; i < n && pts; ++i) line.push_back(s.PointToDisplay(TPt3d{pts[i].x * k, pts[i].y * k, pts[i].z * k}));
        DrawDisplayPolyline(line);
      }
      if (!BodyNeedsFaces(s.body)) continue;
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        SBiFacetStrip* strips = nullptr;
        const int n = f.polygons(&strips);
        for (int q = 0; q < n && strips; ++q) {
          // Every side of the strip's triangles, as the line drawing draws them.
          std::vector<TPt3d> all;
          for (int i = 0; i < strips[q].n; ++i)
            all.push_back(s.PointToDisplay(
                TPt3d{strips[q].points[i].x * k, strips[q].points[i].y * k, strips[q].points[i].z * k}));
          if (all.size() < 3) continue;
          DrawDisplayPolyline(all);
          for (size_t start = 0; start < 2; ++start) {
            line.clear();
            for (size_t i = start; i < all.size(); i += 2) line.push_back(all[i]);
            DrawDisplayPolyline(line);
          }
        }
      }
    }
  }
}

template <typename F>
double PerRepaint(F&& draw, int repaints) {
  draw();  // the tessellation is made once, before the clock
  const double a = bench::ThreadCpuSeconds();
  for (int i = 0; i < repaints; ++i) draw();
  return (bench::ThreadCpuSeconds() - a) / repaints;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-solid-lines", &removeDir);
  // A part for its coordinate systems: the solids lie in the world CS, where their boxes are
  // projected and culled.
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bi::InstallTestKit();
  if (BiLibraryInit() != 0 || BiDatabaseNew() != 0) bench::Fail(kProgram, "opening the modeller");
  int blocks = 0, cylinders = 0, spheres = 0;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const double x = i * kPitch, y = j * kPitch;
      DisplaySolid s;
      const int kind = (i + j) % 3;
      if (kind == 1) s.body = Cylinder(x, y);
      if (kind == 2) s.body = BiPrimitiveSphere({x, y, 0.5}, 1);
      if (kind == 0 || !s.body) s.body = BiPrimitiveBlock({x - 1, y - 1, 0}, {x + 1, y + 1, 1});
      s.cs = ViewWorldCS();
      if (kind == 1 && s.body) ++cylinders;
      else if (kind == 2) ++spheres;
      else ++blocks;
      gSolids.push_back(s);
    }
  }
  DisplaySolidSource source;
  source.count = [] { return int32_t(gSolids.size()); };
  source.get = [](int32_t i, DisplaySolid* out) {
    if (i < 1 || size_t(i) > gSolids.size()) return false;
    *out = gSolids[size_t(i - 1)];
    return true;
  };
  SetDisplaySolidSource(&source);
  // The solids' screen boxes through the window's view, as the shell wires them.
  SolidViewHooks view;
  view.setDisplayCS = [](int16_t cs, int modellerFlag) { SetDisplayCS(cs, modellerFlag != 0); };
  view.worldToView = [](const TPt3d& p, double* x, double* y) {
    TPt3d q = p;
    WorldToView(&q);
    *x = q.x;
    *y = q.y;
    return true;
  };
  view.portRect = [](Rect* out) {
    *out = GetGeoPortRect();
    return true;
  };
  view.displayBarItem6On = [] { return GetDisplayBarItem(6) != 0; };
  view.displayBarItem7 = [] { return GetDisplayBarItem(7); };
  SetSolidViewHooks(view);

  InitGraf();
  InitWindows();
  ResetPortServices();
  ResetDisplayOptions();
  Rect bounds{20, 0, 820, 1000};
  WindowPtr window = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  if (!window) bench::Fail(kProgram, "making the window");
  Rect r = window->portRect;
  CGrafPtr offscreen = NewOffscreenPort(&r, 32);
  if (!offscreen) bench::Fail(kProgram, "making the offscreen port");
  SetGeoWindowPorts(window, offscreen);
  SetGeoPartOpenHook([] { return true; });
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 0);
  SetPort(offscreen);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);

  std::printf("%d solids: %d blocks, %d cylinders, %d spheres; a 1000 x 800 port\n", int(gSolids.size()), blocks,
              cylinders, spheres);
  const double span = (kGrid - 1) * kPitch + 2;  // the grid's width in units
  struct View {
    const char* name;
    double zoom;
  } views[] = {{"whole part", 760 / span}, {"a tenth", 760 / span * std::sqrt(10.0)}};
  for (const View& v : views) {
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = v.zoom;
    // The grid's centre at the port's centre.
    CurrentView().panX = 500 - v.zoom * (kGrid - 1) * kPitch / 2;
    CurrentView().panY = 400 + v.zoom * (kGrid - 1) * kPitch / 2;
    ClearViewMatrixCache();
    SetDisplayCS(ViewWorldCS(), false);
    GetSolidLineStats() = SolidLineStats{};
    DrawSolids2D();
    const SolidLineStats drawn = GetSolidLineStats();
    const double culled = PerRepaint([] { DrawSolids2D(); }, 3);
    const double naive = PerRepaint(NaivePass, 3);
    std::printf("%-10s DrawSolids2D %8.3f ms a repaint (%d edges, %d strips drawn); naive pass %8.3f ms; ratio %.2fx\n",
                v.name, culled * 1e3, drawn.edgesDrawn, drawn.stripsDrawn, naive * 1e3, naive / culled);
  }
  SetGeoPartOpenHook(nullptr);
  SetGeoWindowPorts(nullptr, nullptr);
  SetPort(nullptr);
  DisposeOffscreenPort(offscreen);
  SetSolidViewHooks(SolidViewHooks{});
  SetDisplaySolidSource(nullptr);
  BiDatabaseClose();
  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
