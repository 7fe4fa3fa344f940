#include "plugins/script/dialogs_tour.h"

#include "document/op_services.h"
#include "document/operations.h"
#include "machine/machlist/machine_list.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "services/res_access.h"

#include <cstdio>
#include <map>

namespace {

constexpr int32_t kLastTool = 998;

std::map<std::string, TourStep>& Steps() {
  static std::map<std::string, TourStep> steps;
  return steps;
}
TourQueries gQ;
std::string gLog;

void Line(const char* text) { AppendLineToFile(gLog, text); }
void Toggle(int32_t item) { RunTourStep("ToggleActionsItem", item); }
void Close(int32_t window) { RunTourStep("CloseWindowByNumber", window); }
void Flush() { FlushWindowEvents(); }

// A line, then a dialog opened by its named step and closed by its window number.
void OpenClose(const char* line, const char* step, int32_t window, int32_t argument = 0) {
  Line(line);
  RunTourStep(step, argument);
  Flush();
  if (window > 0) Close(window);
}

bool ExchangeOpen() { return gQ.exchangeFileOpen ? gQ.exchangeFileOpen() : refnums.exchangeRefNum > 0; }

void GeometryPalette() {
  Line(" open Geometry Palette");
  Toggle(2);
  Flush();
  struct Row {
    const char* line;
    const char* step;
    int32_t window;
  };
  static const Row kRows[] = {
      {"          open/close Geo Frib dialog", "GeoFribDialog", 0},
      {"          open/close Bolt Circle dialog", "BoltCircleDialog", 27},
      {"          open/close Matrix dialog", "MatrixDialog", 28},
      {"          open/close Point On Arc dialog", "PointOnArcDialog", 190},
      {"          open/close Engraving dialog", "EngravingDialog", 96},
      {"          open/close Shape Offset dialog", "ShapeOffsetDialog", 103},
      {"          open/close Rectangle dialog", "RectangleDialog", 97},
      {"          open/close Polygon dialog", "PolygonDialog", 98},
      {"          open/close Elipse dialog", "EllipseDialog", 154},
      {"          open/close Gear dialog", "GearDialog", 168},
      {"          open/close Cam dialog", "CamDialog", 169},
      {"          open/close Geometry Extraction dialog", "GeometryExtractionDialog", 114},
      {"          open/close Hole Extraction dialog", "HoleExtractionDialog", 164},
      {"          open/close outline solid dialog", "OutlineSolidDialog", 336},
      {"          open/close Geometry Expert dialog", "GeometryExpertDialog", 7},
      {"          open/close Spline dialog", "SplineDialog", 0},
      {"          open/close Fillet/Chamfer dialog", "FilletChamferDialog", 0},
      {"          open/close post targetting dialog", "PostTargetingDialog", 0},
  };
  for (const Row& r : kRows) OpenClose(r.line, r.step, r.window);
  Line(" close Geometry palette\n");
  Toggle(2);
}

void ToolsTile() {
  Line(" open Tools tile");
  Toggle(3);
  OpenToolTileDialog();
  Flush();
  RunTourStep("ToolMoveDialog");
  Flush();
  Close(167);
  RunTourStep("ToolFindDialog");
  Flush();
  Close(166);
  char text[64];
  // The tool, operation and solid lists are the open part's.
  for (int32_t t = 1; t <= kLastTool && IsScriptPartOpen(); ++t) {
    if (GetToolStatus(t) != 2) continue;
    std::snprintf(text, sizeof text, "          open tool %d", t);
    Line(text);
    RunTourStep("OpenToolDialog", t);
    Flush();
    std::snprintf(text, sizeof text, "          close tool %d", t);
    Line(text);
    RunTourStep("ReloadToolDialogModule", 4101);
  }
  Line(" close Tools tile\n");
  Toggle(3);
}

void MachiningTile() {
  Line(" open Machining tile");
  Toggle(4);
  bool first = true;
  char text[64];
  for (int16_t op = 1; op <= kMaxOps && IsScriptPartOpen(); ++op) {
    if (GetOpStatus(op) != 2) continue;
    const ScriptShellHooks& h = GetScriptShellHooks();
    if (h.openOpForRedo) h.openOpForRedo(op);
    Flush();
    if (first) {
      first = false;
      OpenClose("          open/close Scale the Toolpath dialog\n", "ScaleToolpathDialog", 170, op);
      OpenClose("          open/close Move Op. dialog\n", "OpMoveDialog", 167, op);
      OpenClose("          open/close Find Op. dialog\n", "OpFindDialog", 166, op);
      OpenClose("          open/close Utility Markers dialog\n", "UtilityMarkersDialog", 0, op);
    }
    std::snprintf(text, sizeof text, "          open op. data %d dialog", op);
    Line(text);
    RunTourStep("OpDataDialog", op);
    Flush();
  }
  Line(" close Machining tile\n");
  Toggle(4);
}

void PaletteWithDialogs(const char* open, int32_t item, const char* close,
                        std::initializer_list<std::pair<const char*, std::pair<const char*, int32_t>>> rows) {
  Line(open);
  Toggle(item);
  Flush();
  for (const auto& r : rows) OpenClose(r.first, r.second.first, r.second.second);
  Line(close);
  Toggle(item);
}

}  // namespace

void RegisterTourStep(const std::string& name, TourStep step) {
  if (step) Steps()[name] = step;
  else Steps().erase(name);
}
bool HasTourStep(const std::string& name) { return Steps().count(name) != 0; }
TourStep GetTourStep(const std::string& name) {
  auto it = Steps().find(name);
  return it == Steps().end() ? nullptr : it->second;
}
void ClearTourSteps() {
  Steps().clear();
  gQ = TourQueries{};
}
void RunTourStep(const std::string& name, int32_t argument) {
  auto it = Steps().find(name);
  if (it != Steps().end()) it->second(argument);
}
void SetTourQueries(const TourQueries& queries) { gQ = queries; }

void FlushWindowEvents() { RunTourStep("FlushWindowEvents"); }
void OpenToolTileDialog() {
  RunTourStep("OpenToolTileDialog");
  Close(123);
}

void DialogsPalettesMenusCheck(const std::string& logPath) {
  gLog = logPath;
  // 1, 2.
  WriteToScriptLog("--- Dialogs, Palettes & Menus check");
  Line("\n");
  RunTourStep("ResizeMainWindow", 0);
  Flush();
  // 3.
  Line(" open Small Tools tile");
  Toggle(3);
  Flush();
  Toggle(3);
  Line(" open Small Machining tile");
  Toggle(4);
  Flush();
  Toggle(4);
  RunTourStep("ResizeMainWindow", 1);
  Flush();
  // 4.
  Line(" open/close Action sub-dialogs\n");
  for (int32_t item = 1; item <= 16; ++item) {
    Toggle(item);
    Flush();
    Toggle(item);
  }
  // 5.
  Line(" Go to L1 for L1 specific dialogs");
  RunTourStep("SetInterfaceLevel", 1);
  Line(" open L1 Geometry Palette");
  Toggle(2);
  Flush();
  Line("          open/close L1 Geo Frib dialog");
  RunTourStep("GeoFribDialog");
  Flush();
  Line(" close L1 Geometry palette\n");
  Toggle(2);
  Line(" open L1 Machining tile");
  Toggle(4);
  Flush();
  Line(" close L1 Machining tile\n");
  Toggle(4);
  Line(" Go back to L2");
  RunTourStep("SetInterfaceLevel", 2);
  // 6 to 8.
  GeometryPalette();
  ToolsTile();
  MachiningTile();
  // 9.
  Line(" Open Collapsed View Control Dialog\n");
  Toggle(5);
  RunTourStep("ViewControlStep", 1);
  RunTourStep("ViewControlStep", 2);
  Toggle(5);
  // 10.
  Line(" open Post main dialog");
  Toggle(7);
  Flush();
  Line(" close Post main dialog\n");
  Toggle(7);
  // 11 to 13.
  PaletteWithDialogs(" open WG palette", 8, " close WG palette\n",
                     {{"          open/close WG Attributes dialog", {"WGAttributesDialog", 58}}});
  PaletteWithDialogs(" open CS palette", 9, " close CS palette\n",
                     {{"          open/close CS Preferences dialog", {"CSPreferencesDialog", 160}}});
  PaletteWithDialogs(" open CS Tools palette", 10, " close CS Tools palette\n",
                     {{"          open/close CS Origin dialog", {"CSOriginDialog", 157}},
                      {"          open/close Align H Axis dialog", {"AlignHAxisDialog", 158}},
                      {"          open/close Align V Axis dialog", {"AlignVAxisDialog", 161}},
                      {"          open/close CS Align dialog", {"CSAlignDialog", 159}}});
  // 14.
  Line(" open Surface Modeling palette");
  Toggle(11);
  Flush();
  static const std::pair<const char*, int32_t> kSurfaceTools[] = {{"          open/close Sheet Revolve dialog", 2},
                                                                  {"          open/close Sheet Loft dialog", 3},
                                                                  {"          open/close Sweep Sheet dialog", 5},
                                                                  {"          open/close Stitch Utils dialog", 8}};
  for (const auto& [line, tool] : kSurfaceTools) {
    Line(line);
    RunTourStep("ToggleSurfaceTool", tool);
    Flush();
    RunTourStep("ToggleSurfaceTool", tool);
  }
  RunTourStep("ExtendSurfaceDialog");
  Flush();
  Close(224);
  Line(" close Surface Modeling palette\n");
  Toggle(11);
  // 15.
  Line(" open Solid Modeling palette");
  Toggle(12);
  Flush();
  Line("          open Create Body palette");
  RunTourStep("CreateBodyPalette", 1);
  static const std::pair<const char*, int32_t> kBodyTools[] = {
      {"                    open/close Sphere dialog", 1},      {"                    open/close Cuboid dialog", 2},
      {"                    open/close Extrude dialog", 3},     {"                    open/close Body Revolve dialog", 4},
      {"                    open/close Body Loft dialog", 5},   {"                    open/close Sweep Body dialog", 6},
      {"                    open/close Solidify dialog", 9}};
  for (const auto& [line, tool] : kBodyTools) {
    Line(line);
    RunTourStep("ToggleBodyTool", tool);
    Flush();
    RunTourStep("ToggleBodyTool", tool);
  }
  Line("          close Create Body palette");
  RunTourStep("CreateBodyPalette", 0);
  Line("          open Advanced Solid Modeling palette");
  RunTourStep("AdvancedSolidPalette", 1);
  OpenClose("                    open/close Offset dialog", "SolidOffsetDialog", 113);
  OpenClose("                    open/close Blending dialog", "BlendingDialog", 50);
  OpenClose("                    open/close Unstitch Options dialog", "UnstitchOptionsDialog", 222);
  OpenClose("                    open/close Draft dialog", "DraftDialog", 153);
  Line("          close Advanced Solid Modeling palette");
  RunTourStep("AdvancedSolidPalette", 0);
  Line(" close Solid Modeling palette\n");
  Toggle(12);
  // 16.
  Line(" open Sync Control Dialog\n");
  Toggle(15);
  Flush();
  OpenClose(" open Sync Prefs Dialog\n", "SyncPrefsDialog", 206);
  Toggle(15);
  Line(" close Sync Control Dialog\n");
  // 17.
  Line(" open/close Profiler Depth dialog\n");
  RunTourStep("ProfilerMode", 1);
  RunTourStep("ProfilerDepthDialog");
  Flush();
  RunTourStep("ProfilerMode", 0);
  Close(334);
  OpenClose(" open/close Digitizer Calibration dialog\n", "DigitizerCalibrationDialog", 174);
  // 18.
  Line(" open Material main dialog");
  RunTourStep("MaterialDialog");
  Flush();
  OpenClose("          open/close Material Edit dialog", "MaterialEditDialog", 23);
  Line(" close Material main dialog\n");
  Close(23);
  // 19.
  OpenClose(" open/close Communication dialog (DLOG 24)\n", "CommunicationDialog", 43);
  // 20 to 22.
  const bool exchange = ExchangeOpen();
  if (exchange) {
    OpenClose(" open/close IGES import dialog (DLOG -3000)\n", "IGESImportOptionsDialog", 49);
    OpenClose(" open/close DXF import dialog (DLOG -3000)\n", "DXFImportOptionsDialog", 49);
  }
  OpenClose(" open/close SAT (ACIS) import dialog (DLOG 154)\n", "SATImportDialog", 148);
  if (exchange) {
    OpenClose(" open/close IGES export Global Section dialog (DLOG 154)\n", "IGESGlobalSectionDialog", 93);
    OpenClose(" open/close IGES and DXF export Filter dialog (DLOG -2999)\n", "ExportFilterDialog", 92);
  }
  // 23.
  static const std::pair<const char*, int32_t> kSelect[] = {
      {" open/close Select/Circles/Full, Radius dialog (DLOG 211)\n", 83},
      {" open/close Select/Circles/Full, Dia. Range dialog (DLOG 413)\n", 175},
      {" open/close Select/By Depth dialog\n", 144},
      {" open/close Select/By Reference dialog\n", 145},
      {" open/close Select/By Body Name dialog\n", 146},
      {" open/close Select/By Body Comment dialog\n", 204},
      {" open/close Select/By Body ID dialog\n", 372}};
  for (const auto& [line, window] : kSelect) OpenClose(line, "SelectionDialog", window, window);
  // 24.
  Line(" open/close Mouse Position 1 dialog\n");
  if (!(gQ.plainLathePart && gQ.plainLathePart())) {
    RunTourStep("SwitchMousePositionMode");
    RunTourStep("SwitchMousePositionMode");
  }
  RunTourStep("MousePositionDialog");
  Flush();
  Close(150);
  OpenClose(" open/close Annotation Palette\n", "AnnotationPalette", 172);
  // 25.
  Line(" open/close Duplicate And... dialog\n");
  RunTourStep("DuplicateAndDialog");
  Flush();
  Line(" open/close Abs Translate dialog\n");
  RunTourStep("AbsTranslateDialog");
  Flush();
  Line(" open/close Abs Rotate dialog\n");
  RunTourStep("AbsRotateDialog");
  Flush();
  RunTourStep("ResetDuplicateMode");
  Close(31);
  static const std::pair<const char*, int32_t> kTransforms[] = {
      {" open/close Force Depth dialog\n", 32},   {" open/close Mirror dialog\n", 33},
      {" open/close 2D Rotate dialog\n", 34},     {" open/close Scale dialog\n", 35},
      {" open/close Translate dialog\n", 36},     {" open/close Segment Spline dialog\n", 26},
      {" open/close Sort dialog\n", 82},          {" open/close Shinkage dialog\n", 16},
      {" open/close Move Part Origin dialog\n", 37}};
  for (const auto& [line, window] : kTransforms) OpenClose(line, "TransformDialog", window, window);
  // 26.
  static const std::pair<const char*, int32_t> kWindows[] = {
      {" open/close Workgroup Summary window\n", 53}, {" open/close Operation Summary window\n", 55},
      {" open/close Tooltips dialog\n", 151},         {" open/close Modifier Buttons\n", 202},
      {" open/close Shortcuts dialog\n", 162},        {" open/close About Lumenar Marsk dialog (DLOG 31)\n", 48}};
  for (const auto& [line, window] : kWindows) OpenClose(line, "OpenWindowByNumber", window, window);
  // 27, 28.
  const int32_t solids = gQ.solidCount && IsScriptPartOpen() ? gQ.solidCount() : 0;
  char text[96];
  for (int32_t s = 1; s <= solids; ++s) {
    if (gQ.solidDeleted && gQ.solidDeleted(s)) continue;
    std::snprintf(text, sizeof text, " open/close Body's %d History\n", s);
    OpenClose(text, "BodyHistoryDialog", 127, s);
    std::snprintf(text, sizeof text, " open/close Body's %d Property\n", s);
    OpenClose(text, "BodyPropertyDialog", 124, s);
  }
  RunTourStep("SelectVisibleSolids");
  if (gQ.selectedSolidCount && gQ.selectedSolidCount() > 1)
    OpenClose(" open/close Multiple Body Properties dialog\n", "MultipleBodyPropertiesDialog", 226);
  // 29: no lines.
  RunTourStep("ClearSolidSelection");
  const int32_t level = gQ.interfaceLevel ? gQ.interfaceLevel() : 2;
  for (int32_t l = 0; l <= 2; ++l) RunTourStep("SetInterfaceLevel", l);
  RunTourStep("SetInterfaceLevel", level);
  Toggle(6);
  RunTourStep("ScanForwardDialog");
  Flush();
  Close(212);
  Toggle(6);
  RunTourStep("RotaryMillAlert");
  Close(223);
  // 30.
  Line(" open/close Hole Wizard Dialogs\n");
  RunTourStep("HoleWizard", 0);
  static const int32_t kPages[] = {8, 4, 9, 4, 10, 4, 11, 4, 12, 4, 13, 4, 14, 4, 15, 1};
  for (int32_t page : kPages) RunTourStep("HoleWizardPage", page);
  Close(199);
  RunTourStep("HoleWizardPage", 1);
  Close(199);
  RunTourStep("HoleWizardPage", 2);
  // 31.
  Line(" open/close stock Wizard Dialogs\n");
  RunTourStep("StockWizardTour");
  // 32.
  Line(" loading MTKS\n");
  Toggle(1);
  for (int32_t i = 0; i < GetMachineListCount(); ++i) {
    std::string name;
    if (!GetMachineListName(i, name)) continue;
    if (name.rfind("MRK.STD.", 0) != 0 && name.rfind("MRKS.STD.", 0) != 0) continue;
    AppendLineToFile(gLog, ("\t" + name).c_str());
    GetMachineListDef(i);
    Flush();
  }
  Toggle(1);
}
