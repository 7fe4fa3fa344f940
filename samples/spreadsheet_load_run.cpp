// Drives the SpreadWalker over a part's contour as the geometry window's pick and the menus would:
// the program starts headless, opens the part, opens the SpreadWalker, selects the closed chain
// that holds the part's first line, loads it into rows, chooses item 15 of the diagnostics menu
// (the row dump), the Edit menu's reverse command and item 15 again. Each dump is copied into the
// output folder as "GEdump-1.txt" and "GEdump-2.txt".
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/menu_commands.h"
#include "app/pending_calls.h"
#include "app/process_entry.h"
#include "document/partio/part_document.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "platform/files.h"
#include "platform/menus.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "ui/spreadsheet/shape_loading.h"
#include "ui/spreadsheet/sheet_window.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string gPart, gOut;
int gResult = 1;
bool gDone = false;

bool Fail(const std::string& why) {
  std::fprintf(stderr, "spreadsheet_load_run: %s\n", why.c_str());
  return false;
}

// The closed chain through the first line: every line and circle met walking its points.
void SelectChainOfFirstLine() {
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  const GeoRef start = MakeGeoRef(1, kGeoLine);
  GeoRef at = start, previous = kNoGeoRef;
  for (int guard = 0; guard < 1000 && IsValidGeo(at); ++guard) {
    sel.Add(at, false);
    GeoRef point = GetGeoConnect(at, 2);
    if (point == previous) point = GetGeoConnect(at, 1);
    if (!IsValidGeo(point)) break;
    const GeoRef a = GetGeoConnect(point, 1), b = GetGeoConnect(point, 2);
    const GeoRef next = a == at ? b : a;
    previous = point;
    at = next;
    if (at == start) break;
  }
}

bool Dump(const char* copy) {
  std::error_code ec;
  std::filesystem::remove("GEdump.txt", ec);
  // Item 15 of the diagnostics menu, as the menu bar hands it to the dispatcher.
  DoMenuCommand((138 << 16) | 15, false, false, false);
  std::filesystem::copy_file("GEdump.txt", gOut + "/" + copy, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec || Fail(std::string("no dump to copy: ") + ec.message());
}

bool Run() {
  if (ShellOpenPart(gPart.c_str()) != 0) return Fail("cannot open " + gPart);
  if (!OpenSpreadWalker()) return Fail("the SpreadWalker did not open");
  SelectChainOfFirstLine();
  if (GetGeoSelectList().Count() < 2) return Fail("no chain through the first line");
  const GeoPickSheetHooks& pick = GetGeoPickSheetHooks();
  if (!pick.loadShape) return Fail("the loader is not wired");
  if (const int16_t r = pick.loadShape(); r != 0) return Fail("the load answered " + std::to_string(r));
  // The dumps are written into the current folder: the output folder.
  std::filesystem::current_path(gOut);
  if (!Dump("GEdump-1.txt")) return false;
  // The Edit menu's reverse command, by its command number.
  RunPendingMenuCommand("SpreadsheetRowCommand", 78);
  return Dump("GEdump-2.txt");
}

void Step(int32_t) {
  if (gDone) return;
  gDone = true;
  gResult = Run() ? 0 : 1;
  SetQuitFlag(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: spreadsheet_load_run <program folder> <part file> <output folder>\n");
    return 2;
  }
  SetProgramFolder(argv[1]);
  gPart = argv[2];
  gOut = argv[3];
  AddIdleCallback(Step);
  const char* const args[] = {"korvanex"};
  const int code = KorvanexMain(1, args);
  if (code != 0) return code;
  if (!gDone) return Fail("the program ended before its first idle pass"), 1;
  return gResult;
}
