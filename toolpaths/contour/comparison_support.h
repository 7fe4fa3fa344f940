#pragma once
// Services around one computed operation of the contour engine comparison run: comparing the
// Duz3 engine's levels with a baseline, the run report and parameter lines, the names of the
// report files, measuring and highlighting a toolpath at one Z, the negative XY offset of a
// toolpath, and the named test callbacks.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "toolpaths/nckernel/nc_loop_group.h"

struct ContourDebugKeywords;

// Keyword numbers of the contour debug record that the comparison reads.
namespace ContourKeyword {
constexpr int32_t kDump = 0;
constexpr int32_t kDoAll = 1;
constexpr int32_t kCompare = 2;
constexpr int32_t kCompareAll = 3;
constexpr int32_t kCompareAuto = 4;
constexpr int32_t kDuz3 = 5;
constexpr int32_t kGen2 = 6;
constexpr int32_t kNoDisp = 7;
constexpr int32_t kReport = 8;
constexpr int32_t kSummary = 9;
constexpr int32_t kParam = 10;
constexpr int32_t kTime = 11;
constexpr int32_t kMaster = 12;
constexpr int32_t kZRecalc = 60;
// Numeric keywords.
constexpr int32_t kToolCount = 0;
constexpr int32_t kStepCount = 1;
constexpr int32_t kTolCount = 2;
}  // namespace ContourKeyword

// The extension of part files, cut from report names without regard to case.
constexpr const char* kPartFileExtension = "ekvx";

// The open part's file name (without folder) and the same upper-cased without its extension:
// the PART every report name is built from.
std::string ContourPartDocName();
std::string ContourPartName();
// The part's file name without its extension, followed by suffix; the parameter file name.
void ContourPartFileName(char* buffer, size_t size, const char* suffix);
void ContourParamFileName(char* buffer, size_t size);

// Gives the record its own cut tolerance, so that the engines and the reports use it.
struct trOpInfo;
void SetContourRunTolerance(trOpInfo& info, double tolerance);

// One run's record: engine bits 5 and 0 (the Duz3 engine) set or bit 5 cleared (the face
// sections), the record stored into the operation and the process, and the clearance and retract
// rules taken from it.
void SetRunEngineBits(trOpInfo& info, bool duz3);
void StoreRunInfo(int16_t op, int16_t process, const trOpInfo& info);
void ApplyRunRetractSettings(const trOpInfo& info);
// One slice computation of op into a temporary region set; groups receives the Duz3 levels.
int16_t ComputeRunSlices(int16_t op, int16_t process, int32_t engineMode, bool passFlag, NC_LoopGroups& groups);

// "BALL" for a ball tool (kind 2), "FLAT" for a corner radius below 1e-6, else "BULL".
const char* ContourToolKindName(int32_t tool);

// Compares the run's levels with the baseline: the stored master file PART + "_MASTER.txt" with
// "DUZ3" (and without "COMPAREAUTO"), else the operation's own toolpath measured at each level.
// The seven totals are cleared first. True when every level compared equal.
bool AnalyseContourRun(int32_t run, const NC_LoopGroups& groups, int16_t op, int32_t& baseLoops,
                       int32_t& baseFeatures, double& baseLength, int32_t& duzLoops, int32_t& duzFeatures,
                       double& duzLength, int32_t& nets, std::ostream* result, std::ostream* log);

// The run report at the path the test-filename callback gives (the old report kept as ".bak").
// False, nothing written, without the callback.
bool WriteContourRunReport(const NC_LoopGroups& groups, double seconds, int16_t op);
// One "RADIUS ... CORNER ... TOL ... ZSTEP ..." line appended to the parameter file.
void AppendContourRunParams(int16_t op);

// The features of op's toolpath at z within tolerance (CTOOLs and corner class 2 skipped):
// their number, summed length and the loops they form. All 0 for an operation outside 1..16000.
void MeasureOpPathAtZ(int16_t op, double z, double tolerance, int32_t& loops, int32_t& features,
                      double& length);
// Highlights the features of op's toolpath starting at z within tolerance (corner class 2
// skipped); the number highlighted.
int32_t HighlightOpPathAtZ(int16_t op, double z, double tolerance);
// Offsets every shape of op's toolpath by distance (negative: towards the material left), the
// closed ones cleaned of loops; 0, or -5256 on a user stop. Nothing for an operation without a
// valid toolpath.
int16_t OffsetOpPathShapes(int16_t op, double distance);

// The buffer handed to the test-filename callback, zero included.
constexpr size_t kDuz3TestFilenameSize = 1024;
// Calls "MRK:Duz3 test filename" with its name and buffer when registered.
bool CallDuz3TestFilename(char* buffer);

// The shell's deletion of the selected geometry and solids (the one the Delete command runs),
// which the comparison runs call to remove what they made. Unset: nothing is deleted.
void SetComparisonGeometryDeleter(void (*deleter)());
void DeleteComparisonSelection();
