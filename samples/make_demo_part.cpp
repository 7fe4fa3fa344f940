// make_demo_part: writes the demo part and its tool table. The program itself runs (its start-up
// with every wiring step, the machine list, the part document), and one idle pass builds the
// part on the shipped 3-axis mill, saves it with its machine and quits; a service the program
// lacks therefore shows up here as it would in the demo.
//
//   make_demo_part <program folder> <part file> <tool table>
//   make_demo_part <program folder> --rectangle <part file>
//   make_demo_part <program folder> --metric-rectangle <part file>
//   make_demo_part <program folder> --block <part file>
//
// The second form writes the small rectangle part: four unjoined lines round [0, 4] x [0, 2] in
// the part's current workgroup and coordinate system, and nothing else; the third the same
// rectangle as a millimetre part, [0, 100] x [0, 50]. The fourth writes a millimetre part with one
// solid, the block [0, 40] x [0, 30] x [0, 20] of the program's modeller.
#include "app/event_loop.h"
#include "app/process_entry.h"
#include "display/view/view_control.h"
#include "document/part_io.h"
#include "document/part_file.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "machine/machlist/machine_select.h"
#include "platform/files.h"
#include "platform/toolbox_util.h"
#include "samples/demo_part/demo_part.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "solids/bi/body_interface.h"
#include "solids/operations/primitive_solids.h"
#include "solids/table/modeller_boxes.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string gPart, gTable;
bool gRectangle = false;
bool gMetric = false;
bool gBlock = false;
int gResult = 1;
bool gDone = false;

bool Fail(const std::string& why) {
  std::fprintf(stderr, "make_demo_part: %s\n", why.c_str());
  return false;
}

bool MakeRectanglePart() {
  std::string made;
  if (!DemoPart::CreateShippedMillPart(gPart, &made)) return Fail(made);
  if (gMetric) {
    // A new part takes the inch part record of the defaults file; the millimetre part takes the
    // factory record of its units, whose tolerances and sizes are millimetres.
    rPart.info = DefaultPartInfo(0);
    SetPartUnits(false);
    if (PartUnitsInches()) return Fail("the part did not turn metric");
  }
  const double k = gMetric ? 25.0 : 1.0;
  const double corners[5][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    trLine l{};
    l.start[0] = k * corners[i][0];
    l.start[1] = k * corners[i][1];
    l.end[0] = k * corners[i + 1][0];
    l.end[1] = k * corners[i + 1][1];
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    if (CreateLine(GetCurWG(), l, false, false) <= 0) return Fail("cannot make the rectangle's lines");
  }
  SavePartMachine();
  ZoomToFit(nullptr);
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
  return true;
}

bool MakeBlockPart() {
  std::string made;
  if (!DemoPart::CreateShippedMillPart(gPart, &made)) return Fail(made);
  rPart.info = DefaultPartInfo(0);
  SetPartUnits(false);
  if (PartUnitsInches()) return Fail("the part did not turn metric");
  if (!IsModellerLoaded()) return Fail("the modeller module is not loaded");
  // The modeller's scale follows the part's new units: the block's sides are millimetres.
  SetUpPartModellerScale();
  if (!CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(40, 30, 20))) return Fail("cannot make the block solid");
  SavePartMachine();
  ZoomToFit(nullptr);
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
  return true;
}

bool MakePart() {
  if (gBlock) return MakeBlockPart();
  if (gRectangle) return MakeRectanglePart();
  std::string made;
  if (!DemoPart::CreateShippedMillPart(gPart, &made)) return Fail(made);
  // The part's frame is its current coordinate system; the operations are made in it.
  SetCurOpCS(uint16_t(GetCurCS()));
  DemoPart::Builder builder(GetCurWG(), true);
  if (!builder.Build(true)) return Fail(builder.Error());
  SavePartMachine();
  // Saved in the view that shows the whole part: its "Last View" is what opening it shows.
  ZoomToFit(nullptr);
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
  std::ofstream table(gTable);
  table << builder.ToolTable();
  if (!table) return Fail("cannot write " + gTable);
  return true;
}

void Build(int32_t) {
  if (gDone) return;
  gDone = true;
  gResult = MakePart() ? 0 : 1;
  SetQuitFlag(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_demo_part <program folder> <part file> <tool table>\n"
                 "       make_demo_part <program folder> --rectangle <part file>\n"
                 "       make_demo_part <program folder> --metric-rectangle <part file>\n"
                 "       make_demo_part <program folder> --block <part file>\n");
    return 2;
  }
  // The program's own folder, with its resource files and machines, not the generator's.
  SetProgramFolder(argv[1]);
  gMetric = std::string(argv[2]) == "--metric-rectangle";
  gBlock = std::string(argv[2]) == "--block";
  gRectangle = gMetric || std::string(argv[2]) == "--rectangle";
  gPart = gRectangle || gBlock ? argv[3] : argv[2];
  if (!gRectangle && !gBlock) gTable = argv[3];
  AddIdleCallback(Build);
  const char* const args[] = {"korvanex"};
  const int code = KorvanexMain(1, args);
  if (code != 0) return code;
  if (!gDone) return Fail("the program ended before its first idle pass"), 1;
  return gResult;
}
