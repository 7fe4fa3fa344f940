// A test plug-in that drives the hole wizard's model inside the running program, as the wizard's
// pages do: command 5 adds a spot drill (tool 10) and a 90-degree countersink (tool 11) to the
// part, describes a drilled hole of the part's drill (tool 3), proposes and matches its steps,
// builds its processes and finishes; command 6 reports the hole the wizard holds and the current
// group's saved record; command 7 matches a hole without a spot drill in the part and takes the
// checker's offer of one. Commands 8 and 9 stand beside the wizard's pages: 8 adds the countersink,
// 9 takes the spot drill the drill page's check offered; 10 types a new tap drill into the "1/4-20"
// row of the open thread table dialog, as the user types into its cell, and presses OK. Command 11
// records how the pattern page and the geometry palette look, 12 clicks the point sub-palette's
// item 18 and 13 the actions palette's geometry button; 14 shows the screen in the X window and
// waits there until the looker has seen it. Every line goes to the file KV_PLUGIN_RECORD names.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/select_list.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/hole/step_tools.h"
#include "ui/wizards/hole/wiz_hole.h"
// The thread table dialog and the tap page's items.
#include "platform/oswin/oswin.h"
#include "toolkit/items/item_real.h"
#include "ui/wizards/hole/hole_tables.h"
#include "ui/wizards/hole/table_dialog.h"
// The missing-tool reports and their checker lines.
#include "toolkit/text/wizard_strings.h"
#include "ui/dialogs/checker.h"
// The geometry palette's constructions started from the pattern page.
#include "app/actions_palette.h"
#include "app/startup.h"
#include "platform/x11/x11_screen.h"
#include "app/window_table.h"
#include "platform/windows.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_tools.h"

using HoleWiz::HoleRecord;

namespace {

void Record(const char* format, ...) {
  const char* path = std::getenv("KV_PLUGIN_RECORD");
  FILE* f = path ? std::fopen(path, "a") : nullptr;
  if (!f) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

std::string Hex(const HoleRecord& r) {
  std::string out;
  char b[3];
  for (uint8_t v : r.bytes) {
    std::snprintf(b, sizeof b, "%02x", v);
    out += b;
  }
  return out;
}

void AddTool(int32_t n, int32_t type, double diameter, double tip) {
  if (QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr) != 0) {
    Record("tool %d not made", int(n));
    return;
  }
  QVTools::QV_MillTool* m = QVTools::GetMillTool(n);
  m->SetLen(2);
  m->SetRad(diameter / 2);
  if (auto* d = dynamic_cast<QVTools::QV_Drill*>(m)) d->SetTipAngle(tip);
  m->SetTG(1);
  m->SetTGPos(n);
  SetToolStatus(n, 2);
}

// A drilled hole of the part's drill (tool 3), 0.5 deep with a 0.02 chamfer, its steps proposed
// and recorded.
void DescribeDrillHole() {
  SetHoleKind(kDrillHole);
  SetDiameter(2 * GetMTlRad(3));
  SetDepth(0.5);
  SetChamferSize(0.02);
  SetChamferAngle(45);
  SetTipAngle(118);
  SetClearance(0.1);
  SetTopZ(0);
  DefaultSteps();
  std::string steps;
  for (int32_t s = 0; s < kHoleStepCount; ++s)
    if (GetStepWanted(s)) steps += " " + std::to_string(s);
  Record("steps%s", steps.c_str());
}

void Build() {
  AddTool(10, 8, 0.25, 90);
  AddTool(11, 11, 0.5, 90);
  Record("points %d", int(GetGeoSelectList().CountOfKind(0)));
  DescribeDrillHole();
  Record("missing %d", int(MatchCurrentHoleTools()));
  for (int32_t s = 0; s < kHoleStepCount; ++s)
    if (GetStepWanted(s)) Record("step %d tool %d", int(s), int(GetStepTool(s)));
  CreateCurrentHoleProcesses();
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) == 0) continue;
    trOpInfo r{};
    GetProcessOpInfo(&r, n);
    Record("process %d tool %d cycle %d", int(n), int(GetProcessTool(n)), int(r.get(OpInfoField<int32_t>{3109})));
  }
  Record("points before finishing %d", int(GetGeoSelectList().CountOfKind(0)));
  FinishHoleWizard();
  for (int16_t op = 1; op <= 20; ++op)
    if (GetOpStatus(op) != 0) Record("op %d tool %d status %d", int(op), int(GetOpTool(op)), int(GetOpStatus(op)));
  HoleRecord r{};
  if (CWizHole* h = CurrentWizHole()) h->SaveRecord(&r);
  Record("hole %s", Hex(r).c_str());
}

// The group of the operations the spot drill makes is loaded as a click on one of them loads it.
void Report() {
  SetHoleKind(0);
  int16_t group = -1;
  for (int16_t op = 1; op <= 200 && group < 0; ++op)
    if (GetOpStatus(op) == 2 && GetOpTool(op) == 10) group = GetOpProcessID(op);
  Record("group %d", int(group));
  if (group >= 0) OpenProcessGroup(group);
  Record("kind %d", int(GetHoleKind()));
  HoleRecord current{};
  if (CWizHole* h = CurrentWizHole()) h->SaveRecord(&current);
  Record("current %s", Hex(current).c_str());
  HoleRecord saved{};
  if (group >= 0 && ReadHoleRecord(group, &saved)) Record("saved %s", Hex(saved).c_str());
  else Record("saved none");
}

// The checker's action lines: how many there are, and the one that makes the spot drill.
int CheckerActions(CheckerLinkProc* spotProc, Handle* spotData) {
  const std::string make = GetWizardString0(161, nullptr);
  int actions = 0;
  if (CChecker* c = CheckerOf(kWizardCheckerWindow))
    for (const CheckerLine& l : c->Lines()) {
      if (!l.callback) continue;
      ++actions;
      if (spotProc && l.text == make && !*spotProc) {
        *spotProc = l.callback;
        *spotData = l.data;
      }
    }
  return actions;
}

// The same hole without a spot drill in the part: the checker says which spot drill would do,
// its action line makes it, and the next match gives the spot step the new tool.
void BuildWithMissingSpotDrill() {
  AddTool(11, 11, 0.5, 90);
  OpenChecker(kWizardCheckerWindow, false);
  ClearChecker(kWizardCheckerWindow);
  DescribeDrillHole();
  Record("missing %d", int(MatchCurrentHoleTools()));
  CheckerLinkProc proc = nullptr;
  Handle data = nullptr;
  Record("actions %d", CheckerActions(&proc, &data));
  Record("spot action %s", proc ? "found" : "none");
  if (proc) proc(data);
  for (int32_t n = 1; n <= 999; ++n)
    if (GetToolStatus(n) != 0) Record("tool %d type %d diameter %g", int(n), int(GetMTlType(n)), 2 * GetMTlRad(n));
  Record("missing again %d", int(MatchCurrentHoleTools()));
  for (int32_t s = 0; s < kHoleStepCount; ++s)
    if (GetStepWanted(s)) Record("step %d tool %d", int(s), int(GetStepTool(s)));
  CreateCurrentHoleProcesses();
  FinishHoleWizard();
  for (int16_t op = 1; op <= 20; ++op)
    if (GetOpStatus(op) != 0) Record("op %d tool %d status %d", int(op), int(GetOpTool(op)), int(GetOpStatus(op)));
}

// After the drill page's Check: what the checker offers, then the spot drill taken from it. Making
// the tool checks the open page again, which fills the checker anew and matches the steps.
void TakeOfferedSpotDrill() {
  CheckerLinkProc proc = nullptr;
  Handle data = nullptr;
  Record("page actions %d", CheckerActions(&proc, &data));
  Record("page spot action %s", proc ? "found" : "none");
  Record("page spot tool before %d", int(GetStepTool(0)));
  Record("page hole diameter %g depth %g tip %g", GetDiameter(), GetDepth(), GetTipAngle());
  if (CChecker* c = CheckerOf(kWizardCheckerWindow))
    for (const CheckerLine& l : c->Lines()) Record("page line %s%s", l.callback ? "* " : "", l.text.c_str());
  if (proc) proc(data);
  for (int32_t n = 1; n <= 999; ++n)
    if (GetToolStatus(n) != 0) Record("page tool %d type %d diameter %g", int(n), int(GetMTlType(n)), 2 * GetMTlRad(n));
  Record("page actions after %d", CheckerActions(nullptr, nullptr));
  if (CChecker* c = CheckerOf(kWizardCheckerWindow))
    for (const CheckerLine& l : c->Lines()) Record("page line after %s%s", l.callback ? "* " : "", l.text.c_str());
  for (int32_t s = 0; s < kHoleStepCount; ++s)
    if (GetStepWanted(s)) Record("page step %d tool %d", int(s), int(GetStepTool(s)));
}

// The tap page (window 183) shows the row's tap drill in its item 28.
constexpr int16_t kTapPageWindow = 183, kTapDrillItem = 28;

void EditThreadTableRow() {
  Record("table drill before %g", GetItemReal(kTapPageWindow, kTapDrillItem));
  HoleTable* table = ProgramHoleTable(kThreadTable);
  CSpreadSheetDlg* dialog = table && IsHoleTableDialogOpen(table) ? table->dialog : nullptr;
  Record("table dialog %s", dialog ? "open" : "none");
  if (!dialog) return;
  CSpreadSheetListCtrl& grid = dialog->Grid();
  int32_t row = -1;
  for (int32_t r = 0; r < grid.RowCount() && row < 0; ++r) {
    char name[256] = "";
    grid.GetCellText(r, 1, name, sizeof name);
    if (std::string(name) == "1/4-20") row = r;
  }
  Record("table row %d", int(row));
  if (row < 0) return;
  // The list's editor opens on the cell, takes the text and loses the focus, as under the user.
  grid.BeginEdit(row, 4);
  HWND editor = grid.Editor().GetSafeHwnd();
  Record("table editor %s", editor ? "open" : "none");
  if (!editor) return;
  SetWindowTextA(editor, "0.204");
  SendMessageA(editor, WM_KILLFOCUS, 0, 0);
  char cell[256] = "";
  grid.GetCellText(row, 4, cell, sizeof cell);
  Record("table cell %s", cell);
  HWND window = dialog->GetSafeHwnd();
  SendMessageA(window, WM_COMMAND, WPARAM(kTableOkItem | (BN_CLICKED << 16)),
               reinterpret_cast<LPARAM>(GetDlgItem(window, kTableOkItem)));
  Record("table dialog after OK %s", IsHoleTableDialogOpen(table) ? "open" : "closed");
  Record("table drill after %g", GetItemReal(kTapPageWindow, kTapDrillItem));
}

// The pattern page and the geometry palette as a construction left them: whether the page (window
// 180) shows, the palette (10) is open in its point mode, and what the construction opened: the
// prompt (11) with the palette's tool state, or window 27, 28 or 190.
int gPaletteLooks = 0;
void RecordPaletteLook() {
  auto open = [](int16_t n) { return GetWindowOfNumber(n) != nullptr ? 1 : 0; };
  WindowPtr page = GetWindowOfNumber(180);
  Record("palette look %d: page %d palette %d points %d prompt %d state %d windows %d %d %d", ++gPaletteLooks,
         page && page->visible ? 1 : 0, open(10), CurrentCADSubPalette() == kPointTools ? 1 : 0, open(11),
         int(gPaletteToolState), open(27), open(28), open(190));
}

// The screen as it stands shown in the X window (when there is one) until the file
// KV_PLUGIN_SEEN names exists or 30 seconds passed: a looker outside the program has the time to
// see it while the script waits here.
void ShowScreenUntilSeen() {
  ProcessPendingUpdates();
  const char* seen = std::getenv("KV_PLUGIN_SEEN");
  const bool shown = PresentX11Screen();
  Record("screen shown %d", shown ? 1 : 0);
  if (!shown || !seen) return;
  for (int i = 0; i < 600; ++i) {
    if (FILE* f = std::fopen(seen, "r")) {
      std::fclose(f);
      Record("screen seen");
      return;
    }
    PumpX11Events();
    PresentX11Screen();
    usleep(50 * 1000);
  }
  Record("screen not seen");
}

}  // namespace

extern "C" {
int32_t init_plugin(char* title) {
  std::snprintf(title, 64, "Hole probe");
  return 0;
}
int32_t dispatch(int32_t command) {
  if (command == 5) Build();
  if (command == 6) Report();
  if (command == 7) BuildWithMissingSpotDrill();
  if (command == 8) AddTool(11, 11, 0.5, 90);
  if (command == 9) TakeOfferedSpotDrill();
  if (command == 10) EditThreadTableRow();
  if (command == 11) RecordPaletteLook();
  // The point sub-palette's item 18, as a click on it reaches the palette.
  if (command == 12) CADPalToolHit(18);
  // The actions palette's geometry button, as a click on it toggles it.
  if (command == 13) ToggleActionsItem(2);
  if (command == 14) ShowScreenUntilSeen();
  return 0;
}
int32_t unload(int32_t) { return 0; }
}
