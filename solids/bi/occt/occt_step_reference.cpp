// The outside reference of the STEP import's tests: OpenCASCADE's own reading of a STEP file,
// with none of the interface's bodies, ids or records: the solids of every root, each one's
// volume, box and validity. Reached by the tests through dlsym; no program code calls it.
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

// Up to `room` solids: volume (cubic metres, to a relative accuracy of 1e-6), box (min x, y, z, max x, y, z in metres) and 1
// when BRepCheck_Analyzer finds the solid valid. Returns the number of solids (which may exceed
// room), or -1 when the file cannot be read.
extern "C" __attribute__((visibility("default"))) int BiStepReference(const char* path, int room,
                                                                      double* volumes, double* boxes,
                                                                      int* valid) {
  try {
    STEPControl_Reader reader;
    Interface_Static::SetCVal("xstep.cascade.unit", "M");
    if (reader.ReadFile(path) != IFSelect_RetDone) return -1;
    reader.TransferRoots();
    int n = 0;
    for (Standard_Integer r = 1; r <= reader.NbShapes(); ++r) {
      for (TopExp_Explorer x(reader.Shape(r), TopAbs_SOLID); x.More(); x.Next(), ++n) {
        if (n >= room) continue;
        GProp_GProps props;
        BRepGProp::VolumeProperties(x.Current(), props, 1e-6);
        volumes[n] = props.Mass();
        Bnd_Box box;
        BRepBndLib::AddOptimal(x.Current(), box, Standard_False, Standard_False);
        box.Get(boxes[6 * n], boxes[6 * n + 1], boxes[6 * n + 2], boxes[6 * n + 3], boxes[6 * n + 4],
                boxes[6 * n + 5]);
        valid[n] = BRepCheck_Analyzer(x.Current()).IsValid() ? 1 : 0;
      }
    }
    return n;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// A STEP file of one block from the origin to (dx, dy, dz) millimetres, written by OpenCASCADE's
// own writer with millimetres as the file's unit: a file of known size for the unit checks.
// 0 when written.
#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>

extern "C" __attribute__((visibility("default"))) int BiStepWriteBlock(const char* path, double dx,
                                                                       double dy, double dz) {
  try {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
    STEPControl_Writer writer;
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    Interface_Static::SetCVal("write.step.unit", "MM");
    if (writer.Transfer(block, STEPControl_AsIs) != IFSelect_RetDone) return -1;
    return writer.Write(path) == IFSelect_RetDone ? 0 : -1;
  } catch (const Standard_Failure&) {
    return -1;
  }
}
