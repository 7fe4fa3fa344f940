// The dialog modules find the program's callbacks by name in the program binary: the dynamic
// symbol table of the built program, as nm reads it, exports each of them as a defined function.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

// Turns nm's listing of the built program into a set of function names and looks up each name the
// dialog modules need. A name that has been renamed, dropped, hidden from the dynamic table or
// given C++ linkage makes the test fail, since nm prints names here in their mangled form.
TEST(DlogModuleExports, TheProgramExportsTheModulesCallbacks) {
  // The macro must expand to a string literal, as it is joined to its neighbours at compile time.
  // The quotes keep a path with spaces in one piece, and with nm's errors discarded, an empty
  // result is the sign of failure.
  const std::string table = programrun::OutputOf("nm -D --defined-only '" KV_PROGRAM_BINARY "' 2>/dev/null");
  // Stopping here avoids reporting every name below as missing when nm itself failed.
  ASSERT_FALSE(table.empty()) << "nm could not read the program";
  std::set<std::string> functions;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string address, kind, name;
    // A line such as "0000000000001139 T qv_IsWrap" adds qv_IsWrap. Lines with fewer than three
    // words are skipped, and so are data and weak symbols, whose kind is not T.
    if (words >> address >> kind >> name && kind == "T") functions.insert(name);
  }
  // The check in this loop does not stop at a miss, so one run names every absent callback.
  for (const char* name :
       {"qv_FormatDouble2Str", "qv_GetOpGroupLoc", "qv_SetOpGroupLoc", "qv_SetDlogReady", "qv_SUPPRESS_GUI",
        "qv_IsALMTK", "qv_CleanUpOperDlg", "qv_GetOpWindowTitle", "qv_GetOpCoolants", "qv_GetOpSpindleDir",
        "qv_SetOpSpindleDir", "qv_IsRotary", "qv_CleanUpTurnContourDlg", "qv_CleanUpTurnPlungeDlg",
        "qv_GetProcessWindowTitle", "qv_GetProcCoolants", "qv_SaveCurProcess", "qv_RevertCurProcess",
        "qv_SaveProcInfo", "qv_UseSavedProcInfo", "qv_CleanUpAuxMarkerDlg", "qv_GetUtilMarkerWindowTitle",
        "qv_InitUTools", "qv_GetUToolDlogDefaults", "qv_SetUToolDlogDefaults", "qv_DragMarker", "qv_UpdateUTool",
        "qv_ChangedUToolType", "qv_ClearUtilTools", "qv_DrawUTools", "qv_TraverseUtilTools", "qv_GetFeedRates",
        "qv_AllowEntry",
        // The queries of the part.
        "qv_AllowBackSideTurn", "qv_AllowNegSideTurn", "qv_CoolFun2Men", "qv_CoolMen2Fun", "qv_GetAxisStr_Check",
        "qv_GetOpAxisStr_Check", "qv_GetTopAxisStr_Check", "qv_GetOpWGs", "qv_GetOpPatternWGMenu",
        "qv_SetOpPatternWGMenu", "qv_SetOpPatternWG", "qv_NeedPatternUpdate", "qv_ApplyPatternWG", "qv_GetOpLock",
        "qv_SetOpLock", "qv_GetAxisRotaryLabel", "qv_GetCurClearanceState", "qv_IsWrap", "qv_SetUpSpindleMenu",
        "qv_ProcSpindleHit", "qv_ChangedDefaults", "qv_LoadAdvEntryExitDefaults", "qv_LoadClearanceDefaults",
        "qv_GetMatDBFeed", "qv_GetMatDBSpeed", "qv_IsBAxisAvailable", "qv_IsGrooveTool", "qv_IsLFormTool",
        "qv_IsToolCenter", "qv_SetCheckSameAsEntry", "qv_StartCollectingVBATVectors", "qv_StopCollectingVBATVectors",
        "qv_CancelVBATVectors", "qv_IsUToolAvail", "qv_GetTlOffset", "qv_GetDeflectTlOffset"})
    EXPECT_EQ(functions.count(name), 1u) << name;
}

}  // namespace
