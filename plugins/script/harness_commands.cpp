// The test commands' words in the script commands' registry, and the small commands that need
// no file of their own: VALID_CHECK, TP_TEST, TP_TEST2, CHECK_BODY_VALID and the status box.
#include "document/op_services.h"
#include "document/operations.h"
#include "plugins/script/dialogs_tour.h"
#include "plugins/script/resource_editor.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/test_harness.h"
#include "services/qa_log.h"

#include <cstdio>
#include <string>
#include <vector>


namespace {

using Pairs = std::vector<std::pair<std::string, double>>;

SolidCheckHooks gSolids;

double Number(const Pairs& p, size_t n) { return n >= 1 && n <= p.size() ? p[n - 1].second : 0.0; }

bool ValidCheckCommand(const Pairs& p, const std::string&) {
  const int32_t n = int32_t(Number(p, 1));
  const bool report = p.size() > 1 && p[1].first == "ONSCREEN";
  trOpInfo info;
  if (n != 0) {
    if (n < 1 || n > kMaxOps || GetOpStatus(int16_t(n)) == 0) return true;
    GetOpInfo(&info, int16_t(n));
    return ToolpathCheck(int16_t(n), info, report) != kPathStopped;
  }
  bool ok = true;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    GetOpInfo(&info, op);
    if (ToolpathCheck(op, info, report) == kPathStopped) ok = false;
  }
  return ok;
}

bool TpTestCommand(const Pairs& p, const std::string&) {
  const int32_t n = int32_t(Number(p, 1));
  if (n < 1 || n > kMaxOps || GetOpStatus(int16_t(n)) == 0) return true;
  trOpInfo info;
  GetOpInfo(&info, int16_t(n));
  const int32_t tool = int32_t(GetOpTool(int16_t(n)));
  const std::string message = ToolpathCheckMessageItem(kTestProgramFailedItem);
  const TestFactors& f = GetTestFactors();
  RunToolpathTestProgram(f.xtRefPath, f.outputPath, message.c_str(), int16_t(n), GetMTlRad(tool),
                         GetMTlCornerRad(tool), info, f.tolFactor);
  return true;
}

bool TpTest2Command(const Pairs& p, const std::string&) {
  char text[256];
  int len = std::snprintf(text, sizeof text, "OPERATION %f", Number(p, 1));
  len += std::snprintf(text + len, sizeof text - size_t(len), " CHECK_FACTOR %f", Number(p, 4));
  len += std::snprintf(text + len, sizeof text - size_t(len), " TESS_FACTOR %f", Number(p, 5));
  if (Number(p, 2) != 0) len += std::snprintf(text + len, sizeof text - size_t(len), " DISPLAY_POINTS");
  if (Number(p, 3) != 0) std::snprintf(text + len, sizeof text - size_t(len), " DISPLAY_FACETS");
  WriteToScriptLog("--- Gouge Testing by PathProbe");
  ShowTestStatus(4, 0, 0, 0);
  RunPathProbeModule(text);
  ShowTestStatus(0, 0, 0, 0);
  return true;
}

bool RandomOpWord(const Pairs& p, const std::string&) { return RandomOpCommand(p); }
bool BodyValidWord(const Pairs&, const std::string&) {
  CheckBodyValidity();
  return true;
}
bool CompareWord(const Pairs&, const std::string& text) {
  CompareFilesCommand(text);
  return true;
}
bool ResDiffWord(const Pairs&, const std::string& text) {
  CompareResourceFiles(text);
  return true;
}
bool ResExportWord(const Pairs&, const std::string& text) {
  ExportResourceFiles(text);
  return true;
}
bool ResImportWord(const Pairs&, const std::string& text) {
  ImportResourceFiles(text);
  return true;
}
bool TourWord(const Pairs&, const std::string&) {
  DialogsPalettesMenusCheck(GetTestFactors().logPath);
  return true;
}

}  // namespace

void RegisterTestHarnessCommands() {
  RegisterScriptTestCommand("VALID_CHECK", ValidCheckCommand);
  RegisterScriptTestCommand("TP_TEST", TpTestCommand);
  RegisterScriptTestCommand("TP_TEST2", TpTest2Command);
  RegisterScriptTestCommand("RANDOM_OP", RandomOpWord);
  RegisterScriptTestCommand("CHECK_BODY_VALID", BodyValidWord);
  RegisterScriptTestCommand("COMPARE_FILES", CompareWord);
  RegisterScriptTestCommand("RESDIFF", ResDiffWord);
  RegisterScriptTestCommand("RESEXPORT", ResExportWord);
  RegisterScriptTestCommand("RESIMPORT", ResImportWord);
  RegisterScriptTestCommand("TEST_WIND_RES", TourWord);
}

void ResetTestHarness() {
  ResetPathProbeModule();
  ResetResourceEditor();
}

void ShowTestStatus(int32_t kind, int32_t op, int32_t cycle, int32_t total) {
  char text[64] = "";
  switch (kind) {
    case 1: std::snprintf(text, sizeof text, "OP #%d,    Cycle %d / %d", op, cycle, total); break;
    case 2: std::snprintf(text, sizeof text, "RENDER,    Cycle %d / %d", cycle, total); break;
    case 3: std::snprintf(text, sizeof text, "Comparing File: %d", cycle); break;
    case 4: std::snprintf(text, sizeof text, "RUNNING   TP-TEST"); break;
    default: break;
  }
  ShowTestStatus(text);
}

void SetSolidCheckHooks(const SolidCheckHooks& hooks) { gSolids = hooks; }

void CheckBodyValidity() {
  if (!IsScriptPartOpen()) return;
  if (gSolids.selectVisibleSolids) gSolids.selectVisibleSolids();
  if (!gSolids.solidCount || gSolids.solidCount() == 0) return;
  WriteToScriptLog("--- Body, Face & Machining validity checks");
  if (!gSolids.bodyFaults || !gSolids.faceFaults || !gSolids.machiningFaults) {
    WriteToScriptErrFile("CHECK_BODY_VALID: the body, face and machining checks are not available");
    return;
  }
  gSolids.selectVisibleSolids();
  const long body = gSolids.bodyFaults();
  gSolids.selectVisibleSolids();
  const long face = gSolids.faceFaults();
  gSolids.selectVisibleSolids();
  const long mach = gSolids.machiningFaults();
  char text[160];
  std::snprintf(text, sizeof text, "TOTAL Faults:    Body: %ld;    Face: %ld;    Mach: %ld;    Total: %ld;\n", body,
                face, mach, body + face + mach);
  WriteToScriptLog(text);
}
