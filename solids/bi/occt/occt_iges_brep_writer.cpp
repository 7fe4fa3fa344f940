// An outside writer for the IGES reader's tests: OpenCASCADE's own IGES writer in its B-rep
// mode (manifold solids of faces, loops, edge and vertex lists) writes one primitive, in mm.
//   occt_iges_brep_writer FILE box|cylinder|cone|sphere|torus|ring
// The ring is a rectangle (x 5..8, z 0..4 in the XZ plane) revolved 90 degrees about Z, written
// as trimmed faces so that its inner and outer faces are surfaces of revolution.
#include <cstdio>
#include <cstring>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: occt_iges_brep_writer FILE box|cylinder|cone|sphere|torus|ring\n");
    return 2;
  }
  TopoDS_Shape shape;
  const char* kind = argv[2];
  if (!std::strcmp(kind, "box")) shape = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  else if (!std::strcmp(kind, "cylinder")) shape = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  else if (!std::strcmp(kind, "cone")) shape = BRepPrimAPI_MakeCone(5, 8, 10).Shape();
  else if (!std::strcmp(kind, "sphere")) shape = BRepPrimAPI_MakeSphere(5).Shape();
  else if (!std::strcmp(kind, "torus")) shape = BRepPrimAPI_MakeTorus(10, 2).Shape();
  else if (!std::strcmp(kind, "ring")) {
    BRepBuilderAPI_MakePolygon rect(gp_Pnt(5, 0, 0), gp_Pnt(8, 0, 0), gp_Pnt(8, 0, 4), gp_Pnt(5, 0, 4), true);
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(rect.Wire(), true).Shape();
    shape = BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2).Shape();
  } else return 2;
  IGESControl_Controller::Init();
  // The ring goes out as trimmed faces (144), which write its revolved faces as surfaces of
  // revolution (120) on their axis lines; the B-rep mode would make them analytic cylinders.
  const bool ring = !std::strcmp(kind, "ring");
  if (ring) Interface_Static::SetIVal("write.convertsurface.mode", 0);
  IGESControl_Writer writer("MM", ring ? 0 : 1);
  if (!writer.AddShape(shape)) return 1;
  writer.ComputeModel();
  return writer.Write(argv[1]) ? 0 : 1;
}
