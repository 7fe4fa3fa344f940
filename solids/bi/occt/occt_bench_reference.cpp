// The outside reference of the booleans benchmark: OpenCASCADE's own fuse of cylinders, one after
// another into a running result, with none of the interface's ids, histories or records. Each
// cylinder is made as the module's extrusion makes it (a circular face swept along z), so both
// sides fuse the same shapes. Reached by the benchmark through dlsym; no program code calls it.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <gp_Circ.hxx>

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
