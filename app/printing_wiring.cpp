#include "app/printing_wiring.h"

#include "app/event_pending.h"
#include "app/printing/print_commands.h"
#include "app/printing/printing_hooks.h"
#include "display/geowindow/display_options.h"
#include "plugins/simbridge/sim_bridge.h"
#include "solids/table/solid_table.h"
#include "app/window_openers.h"
#include "post/run/posting_bridge.h"

#include <string>
#include <string_view>

namespace {

constexpr int32_t kPrintMenu = 19;
constexpr int32_t kListingMenu = 20;
constexpr int32_t kWindowsMenu = 13;
constexpr int16_t kWorkgroupsItem = 5;  // the workgroup geometry list, window 53
constexpr int16_t kSummaryItem = 7;     // the operation summary, window 55


bool PrintingMenuCommand(const char* name, int32_t command) {
  const std::string_view n = name ? name : "";
  if (n == "DoPageSetup") {
    DoPageSetup();
    return true;
  }
  if (n == "MenuItem") {
    const int32_t menu = (command >> 16) & 0xFFFF;
    const int16_t item = int16_t(command & 0xFFFF);
    if (menu == kPrintMenu) {
      DoPrint(item);
      return true;
    }
    if (menu == kListingMenu) {
      WriteTextListing(item);
      return true;
    }
    if (menu == kWindowsMenu && item == kWorkgroupsItem) {
      ShowListWindow(kWorkgroupListWindow);
      return true;
    }
    if (menu == kWindowsMenu && item == kSummaryItem) {
      ShowListWindow(kSummaryWindow);
      return true;
    }
  }
  return false;
}

// The print menu's item 3: the last posting run's NC file can be printed.
bool PrintingMenuTerm(const char* name, bool* state) {
  if (name == nullptr || std::string_view(name) != "CanPrintPostOutput") return false;
  *state = CanPrintPostOutput();
  return true;
}

}  // namespace

void WirePrinting() {
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(PrintingMenuCommand);
  RegisterMenuTermHandler(PrintingMenuTerm);
  // While the machine simulation controls the geometry window it draws the printed page itself.
  PrintingHooks printing;
  printing.solidsShown = AreSolidsShown;
  printing.drawMachineSimulation = [](void* deviceContext, bool nonBlack) {
    return IsGeomWinControlMode() && SimPrintView(deviceContext, nonBlack);
  };
  SetPrintingHooks(printing);
  SetEventPendingHooks(events);
}

bool AreSolidsShown() { return IsDisplayBarItem6And7On() && SolidTableLoaded() && AnySolidShown(); }

// The path is the run's output file, which DoPrint reads itself.
void PrintPostedNCFile(const std::string&) { DoPrint(kPrintNCFile); }
