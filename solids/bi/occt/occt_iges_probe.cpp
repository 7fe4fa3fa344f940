// An outside reading of an IGES file, for the reader's tests: OpenCASCADE's own IGES reader
// loads the file and this prints its Global values and every Directory entry, one per line.
//   occt_iges_probe FILE
#include <cstdio>

#include <IGESControl_Reader.hxx>
#include <IGESData_ColorEntity.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESGraph_Color.hxx>
#include <TCollection_HAsciiString.hxx>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: occt_iges_probe FILE\n");
    return 2;
  }
  IGESControl_Reader reader;
  if (reader.ReadFile(argv[1]) != IFSelect_RetDone) {
    std::printf("status failed\n");
    return 1;
  }
  const Handle(IGESData_IGESModel) model = reader.IGESModel();
  const IGESData_GlobalSection& g = model->GlobalSection();
  std::printf("status done\n");
  std::printf("separator %c\n", g.Separator());
  std::printf("endmark %c\n", g.EndMark());
  std::printf("unitflag %d\n", int(g.UnitFlag()));
  const Handle(TCollection_HAsciiString) system = g.SystemId();
  std::printf("system %s\n", system.IsNull() ? "" : system->ToCString());
  std::printf("entities %d\n", int(model->NbEntities()));
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const Handle(IGESData_IGESEntity) e = model->Entity(i);
    // dnum type form level blank subordinate use colour-rank r g b (percent; -1 without)
    double rgb[3] = {-1, -1, -1};
    const Handle(IGESGraph_Color) colour = Handle(IGESGraph_Color)::DownCast(e->Color());
    if (!colour.IsNull()) colour->RGBIntensity(rgb[0], rgb[1], rgb[2]);
    std::printf("entity %d %d %d %d %d %d %d %d %.9g %.9g %.9g\n", int(model->DNum(e)),
                int(e->TypeNumber()), int(e->FormNumber()), int(e->Level()),
                int(e->BlankStatus()), int(e->SubordinateStatus()), int(e->UseFlag()),
                int(e->RankColor()), rgb[0], rgb[1], rgb[2]);
  }
  return 0;
}
