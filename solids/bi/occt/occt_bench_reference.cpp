// The outside references of the benchmarks, reached through dlsym; no program code calls them.
// The booleans benchmark's: OpenCASCADE's own fuse of cylinders, one after another into a
// running result, with none of the interface's ids, histories or records. Each cylinder is made
// as the module's extrusion makes it (a circular face swept along z), so both sides fuse the
// same shapes. The waterline benchmark's: the section of its solid at its levels (at the end).
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <time.h>

#include <chrono>
#include <vector>

// cylinders: n records of x, y, radius, z0, z1 (metres). Returns the seconds the fuses took
// (making the cylinders not counted), or -1 on failure; the result's volume through `volume`.
extern "C" __attribute__((visibility("default"))) double BiBenchFuseCylinders(const double* cylinders,
                                                                              int n, double* volume) {
  try {
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < n; ++i) {
      const double* c = cylinders + 5 * i;
      const gp_Circ circle(gp_Ax2(gp_Pnt(c[0], c[1], c[3]), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), c[2]);
      const TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
      const TopoDS_Face f = BRepBuilderAPI_MakeFace(w, Standard_True).Face();
      shapes.push_back(BRepPrimAPI_MakePrism(f, gp_Vec(0, 0, c[4] - c[3])).Shape());
    }
    if (shapes.empty()) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    TopoDS_Shape running = shapes[0];
    for (size_t i = 1; i < shapes.size(); ++i) {
      BRepAlgoAPI_Fuse fuse(running, shapes[i]);
      if (!fuse.IsDone() || fuse.HasErrors()) return -1;
      running = fuse.Shape();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!BRepCheck_Analyzer(running).IsValid()) return -1;
    GProp_GProps props;
    BRepGProp::VolumeProperties(running, props);
    if (volume) *volume = props.Mass();
    return seconds;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// ---- The waterline benchmark's reference: OpenCASCADE's section of the same solid ----------------
// The block [-half, half]^2 x [bottom, 0] fused with the sphere of the given radius about the
// origin (metres), as the benchmark builds it through the interface, sectioned by the planes
// Z = zs[i] one after another (BRepAlgoAPI_Section). Returns the thread CPU seconds of the
// sections alone (building the solid not counted), or -1 on failure; the edges of all the
// sections through `edges`.
extern "C" __attribute__((visibility("default"))) double BiBenchSectionBlockDome(double half, double bottom,
                                                                                 double radius, const double* zs,
                                                                                 int n, long* edges) {
  auto cpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
  };
  try {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-half, -half, bottom), gp_Pnt(half, half, 0)).Shape();
    const TopoDS_Shape dome = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), radius).Shape();
    BRepAlgoAPI_Fuse fuse(block, dome);
    if (!fuse.IsDone() || fuse.HasErrors()) return -1;
    const TopoDS_Shape part = fuse.Shape();
    long count = 0;
    const double t0 = cpu();
    for (int i = 0; i < n; ++i) {
      BRepAlgoAPI_Section section(part, gp_Pln(gp_Pnt(0, 0, zs[i]), gp_Dir(0, 0, 1)));
      if (!section.IsDone() || section.HasErrors()) return -1;
      for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) ++count;
    }
    const double seconds = cpu() - t0;
    if (edges) *edges = count;
    return seconds;
  } catch (const Standard_Failure&) {
    return -1;
  }
}
