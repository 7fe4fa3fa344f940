// An outside reader for the tests of the IGES writer: reads one IGES file with OpenCASCADE's
// IGES reader and prints what it found, one fact a line:
//   load <status>          0 when the file was read
//   fails <n>              fail messages of the reader's load check
//   roots <n> <transferred>
//   edge line x0 y0 z0 x1 y1 z1 | edge circle cx cy cz r | edge other x0 y0 z0 x1 y1 z1
//   vertex x y z
//   face <area>            with "valid" or "invalid" from BRepCheck_Analyzer
//   sewn <volume> <free edges>  all faces sewn at 1e-4 of the file's unit into one shell
//   box x0 y0 z0 x1 y1 z1  the tight box of every transferred shape (from the geometry, without
//                          tolerances or triangles)
// Exit status 0 when the file could be read at all.
//   kv_iges_check file.igs IN|MM|M faces  the load, roots, faces and box only
//   kv_iges_check file.igs IN|MM|M time <n>   only loads the file and transfers its roots n times
//   and prints "time <seconds of the n reads> <faces of the last>", the benchmarks' reference.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <ShapeFix_Solid.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <XSControl_WorkSession.hxx>
#include <Interface_Static.hxx>
#include <Message_Msg.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include "solids/bi/occt/occt_mass.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int TimeReads(const char* path, const char* unit, int n) {
  Interface_Static::SetCVal("xstep.cascade.unit", unit);
  int faces = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    IGESControl_Reader reader;
    if (reader.ReadFile(path) != IFSelect_RetDone) return 1;
    reader.TransferRoots();
    faces = 0;
    for (int k = 1; k <= reader.NbShapes(); ++k)
      for (TopExp_Explorer e(reader.Shape(k), TopAbs_FACE); e.More(); e.Next()) ++faces;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("time %.6f %d\n", s, faces);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[3], "time") == 0) return TimeReads(argv[1], argv[2], std::atoi(argv[4]));
  // "faces": only the load, the roots, the faces and the box (no sewing, which at 1e-4 of a
  // metre takes minutes on a part a tenth of a millimetre across).
  const bool facesOnly = argc == 4 && std::strcmp(argv[3], "faces") == 0;
  if (argc != 3 && !facesOnly) {
    std::fprintf(stderr, "usage: %s file.igs IN|MM|M [faces]\n", argv[0]);
    return 2;
  }
  IGESControl_Reader reader;
  // Lengths in the unit asked for (the file's own, to compare with what was written).
  Interface_Static::SetCVal("xstep.cascade.unit", argv[2]);
  const IFSelect_ReturnStatus status = reader.ReadFile(argv[1]);
  std::printf("load %d\n", status == IFSelect_RetDone ? 0 : int(status));
  if (status != IFSelect_RetDone) return 1;
  // The load check of the model the reader built.
  Interface_CheckIterator checks = reader.WS()->ModelCheckList();
  int fails = 0;
  for (checks.Start(); checks.More(); checks.Next()) {
    const Handle(Interface_Check) c = checks.Value();
    fails += c->NbFails();
    for (int i = 1; i <= c->NbFails(); ++i)
      std::fprintf(stderr, "fail at entity %d: %s\n", checks.Number(), c->CFail(i, false));
  }
  std::printf("fails %d\n", fails);
  const int roots = reader.NbRootsForTransfer();
  const int done = reader.TransferRoots();
  std::printf("roots %d %d\n", roots, done);
  BRepBuilderAPI_Sewing sewing(1e-4);
  int faces = 0;
  Bnd_Box box;
  for (int i = 1; i <= reader.NbShapes(); ++i) {
    const TopoDS_Shape shape = reader.Shape(i);
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next(), ++faces) sewing.Add(e.Current());
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
      // OpenCASCADE's own rules are off on whole elliptic sweeps, rational patches and trimmed
      // sweeps; a face that cannot be measured prints as nan.
      bi::occt::Measure m;
      const bool measured = bi::occt::MeasureFace(TopoDS::Face(e.Current()), 1e-9, m) && m.converged;
      if (!measured) std::fprintf(stderr, "a face cannot be measured\n");
      const bool valid = BRepCheck_Analyzer(e.Current()).IsValid();
      std::printf("face %.12g %s\n", measured ? m.area : std::nan(""), valid ? "valid" : "invalid");
    }
    if (facesOnly) continue;
    for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_FACE); e.More(); e.Next()) {
      const TopoDS_Edge edge = TopoDS::Edge(e.Current());
      BRepAdaptor_Curve c(edge);
      const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
      if (c.GetType() == GeomAbs_Circle) {
        const gp_Circ circ = c.Circle();
        const gp_Pnt o = circ.Location();
        std::printf("edge circle %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", o.X(), o.Y(),
                    o.Z(), circ.Radius(), a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z());
      } else {
        std::printf("edge %s %.12g %.12g %.12g %.12g %.12g %.12g\n",
                    c.GetType() == GeomAbs_Line ? "line" : "other", a.X(), a.Y(), a.Z(), b.X(), b.Y(),
                    b.Z());
      }
    }
    for (TopExp_Explorer e(shape, TopAbs_VERTEX, TopAbs_EDGE); e.More(); e.Next()) {
      const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(e.Current()));
      std::printf("vertex %.12g %.12g %.12g\n", p.X(), p.Y(), p.Z());
    }
  }
  if (!box.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    std::printf("box %.12g %.12g %.12g %.12g %.12g %.12g\n", x0, y0, z0, x1, y1, z1);
  }
  if (faces > 0 && !facesOnly) {
    sewing.Perform();
    TopoDS_Shape sewn = sewing.SewedShape();
    if (sewn.ShapeType() == TopAbs_FACE) {
      // One face closed on itself (a sphere, a torus): its own shell.
      TopoDS_Shell shell;
      BRep_Builder builder;
      builder.MakeShell(shell);
      builder.Add(shell, sewn);
      shell.Closed(BRep_Tool::IsClosed(shell));
      sewn = shell;
    }
    double volume = 0;
    for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next()) {
      // The solid of the shell, its orientation fixed so that the volume comes out positive.
      ShapeFix_Solid fix;
      const TopoDS_Shape solid = fix.SolidFromShell(TopoDS::Shell(e.Current()));
      bi::occt::Measure m;
      volume += bi::occt::MeasureShape(solid, 1e-9, true, m) && m.converged ? m.volume : std::nan("");
    }
    std::printf("sewn %.12g %d\n", volume, sewing.NbFreeEdges());
  }
  return 0;
}
