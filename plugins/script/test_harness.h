#pragma once
// The test commands of scripts: the toolpath check of operations, randomised regeneration with
// each draw written down as a replayable REDO_OP line, the toolpath tests of the outside test
// program and the test module, the validity counts of solids, the byte comparison of result
// files with their references, and the resource editor's commands. They report through the
// LOG file, the QA log and the script error file.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/op_info.h"

// Codes of the toolpath check; each but 0 and -1000 has its message in string list 148.
enum : int16_t {
  kPathOk = 0,
  kPathUnknownElement = -1,
  kPathBroken = -2,
  kPathDiagonalRapid = -3,
  kPathBelowBottom = -4,
  kPathAboveTop = -5,
  kPathFeedMovesInXY = -7,
  kPathMarkerOff = -8,
  kPathMarkerOn = -9,
  kPathNoCut = -10,
  kPathEmpty = -11,
  kPathStopped = -1000,
};
inline constexpr int16_t kHarnessStrings = 148;
inline constexpr int16_t kTestProgramFailedItem = 10;

// Walks the operation's stored toolpath (kind 0) with the levels of the record; report shows
// the result in an alert. A failure other than a stop also goes to the script error file.
int16_t ToolpathCheck(int16_t op, const trOpInfo& info, bool report);
// The item of string list 148 for a code; empty for 0 and -1000.
std::string ToolpathCheckMessage(int16_t code);
std::string ToolpathCheckMessageItem(int16_t item);

// Writes the operation's points into the OUTPUT file and runs "PathProbe" on them through the
// shell, its output appended to the ERR_LOG file; every path is quoted for the shell. Nothing
// without an OUTPUT path (0); -1 when the points could not be written. A non-zero exit status
// puts the message in the script error file.
int32_t RunToolpathTestProgram(const std::string& refPath, const std::string& pointsPath, const char* message,
                               int16_t op, double toolRadius, double cornerRadius, const trOpInfo& info,
                               double tolFactor);
// The test module "PathProbe.so" of the program folder run with the command text; false when
// the module or its entries are missing or its "init_plugin" refused (the module then freed).
bool RunPathProbeModule(const std::string& command);
// Frees a test or resource editor module held from an earlier command (tests).
void ResetTestHarness();
void ResetPathProbeModule();
// RANDOM_OP with the command's (word, number) pairs: the operation (0 all), the cycles, the
// CHECK pairs. False when the user stopped it.
bool RandomOpCommand(const std::vector<std::pair<std::string, double>>& pairs);

// 0 equal, -1 sizes differ, -2 a read returned different lengths (or a file did not open),
// -3 contents differ.
int32_t CompareFileContents(const std::string& a, const std::string& b);
// The bytes read from each file at a time for a file of that size.
long CompareChunkSize(long size);
void CompareFilesCommand(const std::string& text);

void CheckBodyValidity();
void CompareResourceFiles(const std::string& text);
void ExportResourceFiles(const std::string& text);
void ImportResourceFiles(const std::string& text);

// The status box of the display toolbar: 1 "OP #%d,    Cycle %d / %d", 2 "RENDER,    Cycle %d /
// %d", 3 "Comparing File: %d" (cycle), 4 "RUNNING   TP-TEST", 0 empty.
void ShowTestStatus(int32_t kind, int32_t op, int32_t cycle, int32_t total);

// A text as one word of a shell command line: in single quotes, an embedded one as '\''.
std::string ShellQuote(const std::string& text);

// The words TP_TEST, TP_TEST2, VALID_CHECK, RANDOM_OP, RESDIFF, RESEXPORT, RESIMPORT,
// CHECK_BODY_VALID, COMPARE_FILES and TEST_WIND_RES in the script commands' registry.
void RegisterTestHarnessCommands();

// What the validity counts ask of the solids: their number, the selection of the visible ones
// and the three fault counts (each fault written to the script error file by the checker). Empty
// until the solid checks are built.
struct SolidCheckHooks {
  int32_t (*solidCount)() = nullptr;
  void (*selectVisibleSolids)() = nullptr;
  int32_t (*bodyFaults)() = nullptr;
  int32_t (*faceFaults)() = nullptr;
  int32_t (*machiningFaults)() = nullptr;
};
void SetSolidCheckHooks(const SolidCheckHooks& hooks);
