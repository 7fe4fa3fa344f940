// The outside reference of the offset tests: OpenCASCADE's own joined offset (arcs at the
// convex edges) of an axis-aligned box, made and measured here with none of the interface's
// bodies. Reached by the tests through dlsym; no program code calls it.
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt.hxx>

// The volume of the box from (0, 0, 0) to (dx, dy, dz) offset by `distance` (all in one unit),
// to a relative accuracy of 1e-9; -1 when OpenCASCADE cannot make it.
extern "C" __attribute__((visibility("default"))) double BiOffsetBoxReference(double dx, double dy,
                                                                             double dz,
                                                                             double distance) {
  try {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(dx, dy, dz)).Shape();
    BRepOffsetAPI_MakeOffsetShape maker;
    maker.PerformByJoin(box, distance, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Arc);
    if (!maker.IsDone()) return -1;
    GProp_GProps props;
    BRepGProp::VolumeProperties(maker.Shape(), props, 1e-9);
    return props.Mass();
  } catch (const Standard_Failure&) {
    return -1;
  }
}
