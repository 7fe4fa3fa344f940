// make_view_part: writes the view test part (view_part.h). The program itself runs, and one idle
// pass builds the part on the shipped 3-axis mill, saves it with its view and quits.
//
//   make_view_part <program folder> <part file> [short-view]
//
// With "short-view" the part's 'view' 0 resource is written 100 bytes long instead of a view
// record (a damaged "Last View").
#include "app/event_loop.h"
#include "app/process_entry.h"
#include "app/tests/view_part/view_part.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "machine/machlist/machine_select.h"
#include "platform/files.h"
#include "platform/toolbox_util.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "platform/memory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string gPart;
bool gShortView = false;
int gResult = 1;
bool gDone = false;

bool Fail(const std::string& why) {
  std::fprintf(stderr, "make_view_part: %s\n", why.c_str());
  return false;
}

bool MakePart() {
  if (!SelectListedMachine("kv.mill.vm3")) return Fail("the shipped 3-axis mill is not in the machine list");
  const size_t cut = gPart.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : gPart.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? gPart : gPart.substr(cut + 1);
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0) return Fail("cannot reach the folder " + folder);
  Str255 counted;
  c2pstrcpy(counted, name.c_str());
  std::remove(gPart.c_str());
  if (!CreateNewPart(counted, wd, false)) return Fail("cannot create " + gPart);
  if (!PartUnitsInches()) return Fail("a new part is not in inches");
  const char* why = "";
  if (!viewpart::BuildViewPartGeometry(&why)) return Fail(why);
  viewpart::SetViewPartView();
  if (gShortView) {
    RegisterPartFlowStep("SaveLastView", [] {
      Handle h = GetDocRes(FourCC("view"), 0, true);
      if (h) {
        SetHandleSize(h, 100);
        std::memset(*h, 0, 100);
        ChangedResCk(h);
      } else {
        AddDocResCk(NewHandleClear(100), FourCC("view"), 0, "Last View");
      }
      return true;
    });
  }
  SavePartMachine();
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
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
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "short-view")) {
    std::fprintf(stderr, "usage: make_view_part <program folder> <part file> [short-view]\n");
    return 2;
  }
  gShortView = argc == 4;
  SetProgramFolder(argv[1]);
  gPart = argv[2];
  AddIdleCallback(Build);
  const char* const args[] = {"korvanex"};
  const int code = KorvanexMain(1, args);
  if (code != 0) return code;
  if (!gDone) return Fail("the program ended before its first idle pass"), 1;
  return gResult;
}
