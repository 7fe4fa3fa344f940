#pragma once
// The run values a posting run starts from: what the set-up after loading and InitProg give
// the numbering, the comment delimiters, the repeat long-hand switches, the arc-centre labels,
// the units and tolerances, the flows and the posting status record. The built-ins, the
// operation flow and the axis output read them from here.
#include <array>
#include <cstdint>
#include <string>

// The posting status record: the fields the set-up gives a meaning to.
struct PostStatus {
  int32_t programNumber = 0;
  int32_t machineKind = 1;  // 2 for a lathe part
  int32_t moveKind = 1;     // 1 after loading, 6 once the program is set up
  int32_t secondProgramNumber = 0;
  std::array<double, 4> rememberedPositions{};
  double rememberedHole = 0.0;
  int32_t last = -1;
};

struct PostRunValues {
  bool lathePart = false;
  std::string endOfBlock;  // the line writer's end-of-block text
  bool qadStop = false;
  int32_t maxSpindleSpeed = 0;
  PostStatus status;
  // Numbering
  int32_t sequenceCeiling = 2000000;
  bool minimizeLineNumbers = true;
  uint64_t startingSequenceNumber = 0;
  uint64_t sequenceIncrement = 0;
  uint64_t sequenceNumber = 0;
  std::string sequenceLabel;
  // Repeats written out in full instead of as sub-programs
  bool longhandZLevel = false, longhandPattern = false, longhandRotary = false;
  std::string commentOpen, commentClose;
  int32_t syncStart = 0, syncEnd = 0, syncIncrement = 0;
  // Three sets of X, Y and Z arc-centre labels; the third follows the lathe's plane.
  std::array<std::array<std::string, 3>, 3> arcCentreLabels;
  double unitFactor = 1.0;  // part units to output units
  bool decimalComma = false;
  double smallTolerance = 0.001, largeTolerance = 0.1;
  int32_t legacyOutputMode = 6;  // 0 while the legacy mode commands are in force
  bool modeCommandsFlag = true;  // false for a lathe part under the legacy mode commands
  int32_t forcedFeedRateType = 0;
  int32_t currentFlow = 1, flowMarker = -1, flowCount = 1;
  double samePlaceDistance = 4.0;
  double valueLimit = 9999.0;
  double angleLimit = 359.99951171875;
  bool controlFilter = true;  // the line writer blanks control characters
};

// constinit for objects that hold a std::string: clang before 15 cannot evaluate libstdc++ 12's
// string constructor at compile time and refuses the keyword, so there such an object is
// initialised before main instead (no reader runs before main, and none needs a first-use test).
#if defined(__clang__) && __clang_major__ < 15
#define KV_CONSTINIT_STRINGS
#else
#define KV_CONSTINIT_STRINGS constinit
#endif

// Read some thirty times a feature, so the one object is constant-initialised and reached without
// a call or a first-use test.
namespace program_setup_detail {
extern PostRunValues runValues;
}
inline PostRunValues& PostRun() { return program_setup_detail::runValues; }

// The end of a definition load: the run values that depend on the definition alone, and the
// start of the root segment. Needs a loaded definition.
void SetUpAfterLoading();
// The unit factor: 1, or 25.4 / (1 / 25.4) when the definition allows mixed units and the
// part's units differ from the output units.
void SetUnitFactor();
// Output counts as metric only when the definition allows mixed units and the posting
// settings ask for metric output.
bool PostOutputIsMetric();
